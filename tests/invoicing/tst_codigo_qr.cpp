/*
 * Checks that guardarQrBmp writes a square bitmap with a white quiet zone and black finder
 * corners, and that the external zbarimg decoder reads back exactly the text that was encoded, for
 * invoice, payment-complement and digits-only payloads.
 */
#include "invoicing/codigo_qr.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vt::invoicing;

class TestCodigoQr : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodifica_data();
    void decodifica();
};

void TestCodigoQr::decodifica_data() {
    QTest::addColumn<QString>("texto");
    QTest::newRow("invoice")
        << u"?re=EKU9003173C9&rr=XAXX010101000&tt=116&id=0B5AD6F9-8A8C-4CBE-9B3F-2A6F9D3E1C11"_s;
    QTest::newRow("payment complement") << u"?re=EKU9003173C9&rr=XAXX010101000&tt=0&id=6f1c2e07"_s;
    QTest::newRow("digits only") << u"0123456789"_s;
}

void TestCodigoQr::decodifica() {
    QFETCH(QString, texto);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString archivo = dir.filePath(u"qr.bmp"_s);
    QVERIFY(guardarQrBmp(texto, archivo));

    const QImage img(archivo);
    QVERIFY(!img.isNull());
    QCOMPARE(img.width(), img.height());
    // Each QR module is drawn as 3 by 3 pixels, so the side must be a whole multiple of 3.
    QCOMPARE(img.width() % 3, 0);
    // 4 modules of 3 pixels of white around, then the finder pattern's black corner.
    QCOMPARE(img.pixelColor(11, 11), QColor(Qt::white));
    QCOMPARE(img.pixelColor(12, 12), QColor(Qt::black));
    // The same corner check mirrored: the top-right finder starts 13 pixels from the right edge,
    // 12 of quiet zone plus one.
    QCOMPARE(img.pixelColor(img.width() - 13, 12), QColor(Qt::black));

    QProcess zbar;
    // zbarimg must be on the PATH; --raw prints only the decoded payload, which must equal the
    // input after trimming the newline.
    zbar.start(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, archivo});
    QVERIFY(zbar.waitForFinished(30000));
    QCOMPARE(zbar.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), texto);
}

QTEST_GUILESS_MAIN(TestCodigoQr)
#include "tst_codigo_qr.moc"
