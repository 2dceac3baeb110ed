/*
 * Checks leerTimbre against one stamp element per data row. A well-formed UUID, in either letter
 * case, comes back unchanged; a path, a slash inside the value or an empty value throws
 * vt::BusinessError.
 */
#include "invoicing/factura33.h"
#include "platform/errors.h"

#include <QTest>

class TestTimbre : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uuidNamesFilesOnlyWhenWellFormed_data();
    void uuidNamesFilesOnlyWhenWellFormed();
};

void TestTimbre::uuidNamesFilesOnlyWhenWellFormed_data() {
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("well formed") << "5FB2822E-396D-4725-8521-CDC4BDD20CCF" << true;
    QTest::newRow("lower case") << "5fb2822e-396d-4725-8521-cdc4bdd20ccf" << true;
    // A relative path that climbs out of its directory must be refused, not returned as a UUID.
    QTest::newRow("path") << "../../Db/Vorlim_Autopartes_DB" << false;
    QTest::newRow("separator inside") << "5FB2822E-396D-4725-8521-CDC4BDD2/CCF" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTimbre::uuidNamesFilesOnlyWhenWellFormed() {
    QFETCH(QString, uuid);
    QFETCH(bool, accepted);
    // The UUID goes into the attribute unescaped, so each row's text reaches leerTimbre exactly as
    // written, and only that attribute differs between rows.
    const QString timbrado =
        QStringLiteral("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\"><cfdi:Complemento>"
                       "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
                       "Version=\"1.1\" UUID=\"%1\" FechaTimbrado=\"2026-12-16T10:00:00\"/>"
                       "</cfdi:Complemento></cfdi:Comprobante>")
            .arg(uuid);
    if (accepted)
        QCOMPARE(vt::invoicing::leerTimbre(timbrado).uuid, uuid);
    else
        QVERIFY_THROWS_EXCEPTION(vt::BusinessError, vt::invoicing::leerTimbre(timbrado));
}

QTEST_APPLESS_MAIN(TestTimbre)
#include "tst_timbre.moc"
