// A sale note printed on a real CUPS queue. CI starts the scheduler and adds
// the queue "Caja" on the virtual PDF printer (printer-driver-cups-pdf), made
// the default; the note goes there through the program's own printing path
// and the PDF that lands in cups-pdf's output folder is read back with
// pdftotext. Where no scheduler with that queue is reachable the test is
// skipped and says so.

#include "core/config.h"
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/paths.h"
#include "platform/report/ui/printing.h"
#include "sales/forms/frm_pago.h"
#include "sales/forms/frm_ventas.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;

namespace {

const QString kCola = u"Caja"_s;

QStringList logged;
QtMessageHandler previousHandler = nullptr;
void captureLog(QtMsgType type, const QMessageLogContext& ctx, const QString& text) {
    logged.append(text);
    if (previousHandler)
        previousHandler(type, ctx, text);
}

// Where cups-pdf writes the PDFs of this process's user: its "Out" setting
// (${HOME} and ${USER} as the user's passwd entry gives them), or the
// VORLIM_TEST_CUPS_PDF_DIR override.
QString carpetaCupsPdf() {
    if (qEnvironmentVariableIsSet("VORLIM_TEST_CUPS_PDF_DIR"))
        return qEnvironmentVariable("VORLIM_TEST_CUPS_PDF_DIR");
    const passwd* pw = getpwuid(getuid());
    if (!pw)
        return {};
    QString out = u"/var/spool/cups-pdf/${USER}"_s; // cups-pdf's own default
    QFile conf(u"/etc/cups/cups-pdf.conf"_s);
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        static const QRegularExpression linea(u"^\\s*Out\\s+(\\S.*?)\\s*$"_s);
        while (!conf.atEnd()) {
            const auto m = linea.match(QString::fromUtf8(conf.readLine()));
            if (m.hasMatch())
                out = m.captured(1);
        }
    }
    out.replace(u"${HOME}"_s, QFile::decodeName(pw->pw_dir));
    out.replace(u"${USER}"_s, QFile::decodeName(pw->pw_name));
    return out;
}

QString textoPdf(const QString& pdf) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs `f` on the modal dialog once it shows; a dialog left open is closed so
// that the test goes on to report what failed.
void cuandoAbra(QDialog* dialog, std::function<void()> f) {
    QTimer::singleShot(0, dialog, [dialog, f] {
        if (dialog->isVisible())
            f();
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

class TestImpresoraCups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void notaEnLaCola_data();
    void notaEnLaCola();

private:
    // The PDF written since `desde` whose text holds `marca`; empty after `ms`.
    QString esperarPdf(const QDateTime& desde, const QString& marca, int ms);

    QString m_salida;
    QStringList m_hechos; // PDFs this test made, removed at the end
};

void TestImpresoraCups::initTestCase() {
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the printed PDF cannot be read back");
    const QStringList colas = QPrinterInfo::availablePrinterNames();
    if (!colas.contains(kCola))
        QSKIP(qPrintable(u"No CUPS scheduler with a queue named \"Caja\" is reachable (printers seen: "_s +
                         (colas.isEmpty() ? u"none"_s : colas.join(u", "_s)) +
                         u"); .ci/run starts one with printer-driver-cups-pdf"_s));
    m_salida = carpetaCupsPdf();
    if (m_salida.isEmpty())
        QSKIP("The output folder of cups-pdf could not be worked out");
    previousHandler = qInstallMessageHandler(captureLog);
}

void TestImpresoraCups::cleanupTestCase() {
    qInstallMessageHandler(previousHandler);
    for (const QString& f : std::as_const(m_hechos))
        QFile::remove(f);
}

QString TestImpresoraCups::esperarPdf(const QDateTime& desde, const QString& marca, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const QFileInfoList pdfs = QDir(m_salida).entryInfoList({u"*.pdf"_s}, QDir::Files, QDir::Time);
        for (const QFileInfo& f : pdfs) {
            if (f.lastModified() < desde.addSecs(-1) || m_hechos.contains(f.absoluteFilePath()))
                continue;
            const QString texto = textoPdf(f.absoluteFilePath());
            if (texto.contains(marca)) {
                m_hechos.append(f.absoluteFilePath());
                return f.absoluteFilePath();
            }
        }
        QTest::qWait(200);
    }
    return {};
}

void TestImpresoraCups::notaEnLaCola_data() {
    QTest::addColumn<QString>("impresora"); // the ticket printer of the workstation's settings
    QTest::addColumn<qint64>("folio");
    QTest::newRow("the queue named in the ticket settings") << kCola << qint64(4180);
    QTest::newRow("a printer that is not installed: the printer in use") << u"Caja 9"_s << qint64(4181);
}

void TestImpresoraCups::notaEnLaCola() {
    QFETCH(QString, impresora);
    QFETCH(qint64, folio);
    if (impresora != kCola && QPrinterInfo::defaultPrinterName() != kCola)
        QSKIP(qPrintable(u"The default printer is \""_s + QPrinterInfo::defaultPrinterName() +
                         u"\", not the cups-pdf queue \"Caja\": where the note goes cannot be read back"_s));

    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    vt::clock::ScopedFixed reloj(QDateTime(QDate(2024, 3, 5), QTime(17, 45, 0)));
    QVERIFY(QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/NotaPI.vtr"_s,
                        vt::paths::path(u"Reportes/NotaPI.vtr"_s)));
    vt::report::setPrinters(&vt::report::ui::systemPrinters());
    const auto sinImpresoras = qScopeGuard([] { vt::report::setPrinters(nullptr); });

    // The workstation's ticket settings, in its own database, loaded as at start-up.
    core::ConfigCache conf;
    {
        QSqlDatabase cnn2 = vt::db::open(vt::db::localSpec(inst.dir()), u"cups-cnn2"_s);
        core::writeSetting(conf, cnn2, 42, impresora, inst.dir()); // cash-note printer
        core::writeSetting(conf, cnn2, 53, u"1"_s, inst.dir());    // copies
        core::writeSetting(conf, cnn2, 54, u"1"_s, inst.dir());    // print directly
        conf = core::ConfigCache{};
        core::loadConfig(conf, t.db(), cnn2, inst.dir());
    }
    vt::db::close(u"cups-cnn2"_s);
    QCOMPARE(conf.ConfIVenta, impresora);

    sales::forms::ContextoVentas ctx;
    ctx.db = t.db();
    ctx.conf = &conf;
    ctx.usuario = [] { return 1; };
    sales::forms::createFrmPago(ctx);
    const auto sinPago = qScopeGuard([] { delete FrmPago; });
    Producto p;
    p.id = u"BAL-1"_s;
    p.codigoParte = u"BD-4471"_s;
    addProducto(t.db(), p);
    setContador(t.db(), folio - 1);

    TFrmVentas v(ctx);
    v.show();
    QTest::keyClicks(v.txtcodigo, u"BD-4471"_s);
    QTest::keyClick(v.txtcodigo, Qt::Key_Return);
    v.TxtCantidad->selectAll();
    QTest::keyClicks(v.TxtCantidad, u"2"_s);
    QTest::keyClick(v.TxtCantidad, Qt::Key_Return);
    QCOMPARE(v.ticket().size(), 1);

    logged.clear();
    const QDateTime desde = QDateTime::currentDateTime();
    cuandoAbra(FrmPago, [] {
        FrmPago->TxtEfectivo->selectAll();
        QTest::keyClicks(FrmPago->TxtEfectivo, u"500"_s);
        FrmPago->BtnAceptar->click();
    });
    v.BtnCobrar->click();
    QCOMPARE(contador(t.db()), folio);
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u" | "_s)));

    const QString pdf = esperarPdf(desde, u"Nota: "_s + QString::number(folio), 30000);
    QVERIFY2(!pdf.isEmpty(),
             qPrintable(u"no PDF of note "_s + QString::number(folio) + u" in "_s + m_salida));
    const QString texto = textoPdf(pdf);
    QVERIFY2(texto.contains(u"BAL-1 Balata delantera"_s), qPrintable(texto));
    QVERIFY2(texto.contains(Money::fromPesos(200).toCurrencyString()), qPrintable(texto));
    QVERIFY2(texto.contains(u"DOSCIENTOS"_s), qPrintable(texto));

    if (impresora != kCola) {
        // Printed on the printer in use, and the log says which was missing.
        const QString aviso = u"printing on \"Caja\" instead of \"Caja 9\", which is not installed"_s;
        QVERIFY2(logged.contains(aviso), qPrintable(logged.join(u'\n')));
    }
}

VT_DB_TEST_MAIN_WIDGETS(TestImpresoraCups)
#include "tst_impresora_cups.moc"
