// Two invoicing workstations, each in its own process with its own connection,
// racing on the same held documents: a note is held by one document only, and a
// held document is recorded once, whichever workstation gets there first.
#include "invoicing/registro_timbrado.h"
#include "invoicing/timbrados_pendientes.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using vt::db::Query;
namespace inv = vt::invoicing;

namespace {

constexpr int kVeces = 400;
constexpr qint64 kPrimeraNota = 1000;

// A provider-built CFDI 3.2 invoice as its service returns it.
QString timbrado32(qint64 folio, const QString& uuid) {
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante "
           u"xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" folio=\"%1\" "
           u"fecha=\"2024-03-05T16:07:42\" noCertificado=\"30001000000500003416\"><cfdi:Complemento>"
           u"<tfd:TimbreFiscalDigital version=\"1.0\" UUID=\"%2\" FechaTimbrado=\"2024-03-05T16:08:01\" "
           u"selloCFD=\"c2VsbG8=\" noCertificadoSAT=\"30001000000400002495\" selloSAT=\"c2F0\"/>"
           u"</cfdi:Complemento></cfdi:Comprobante>"_s.arg(folio)
               .arg(uuid);
}

// What the workstations said, by kind of event.
using Informe = QMap<QString, QStringList>;

} // namespace

class TestLiquidacionEstaciones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void unaNotaUnaMarca();
    void unRegistroPorMarca();
    void marcaLevantadaSinRegistrar();

private:
    qint64 contar(const QString& sql) const { return Query(m_t->db(), sql).scalar().toLongLong(); }
    void notas();
    // A stamped provider-built invoice of one note, held by its mark.
    inv::MarcaTimbrado marcaTimbrada(int i);
    // Runs two workstations with the same arguments, started together.
    Informe correr(const QStringList& args);

    std::unique_ptr<vt::test::TempDatabase> m_t;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLiquidacionEstaciones::init() {
    m_t = std::make_unique<vt::test::TempDatabase>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestLiquidacionEstaciones::cleanup() {
    m_t.reset();
    m_dir.reset();
}

void TestLiquidacionEstaciones::notas() {
    const QSqlDatabase db = m_t->db();
    Query(db, u"INSERT INTO tblcat_clientes (Id, Nombre, NombreFiscal, RFC) VALUES "
              u"(5, 'Taller Pérez', 'Juan Pérez', 'XAXX010101000')"_s)
        .exec();
    vt::db::Transaction tx(db);
    for (qint64 n = kPrimeraNota; n < kPrimeraNota + kVeces; ++n) {
        Query(db, u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, Iva) "
                  u"VALUES (:n, :f, 5, 1160000, 0, 0, 0)"_s)
            .bind(u"n"_s, n)
            .bind(u"f"_s, QDateTime(QDate(2024, 3, 5), QTime(16, 0)))
            .exec();
        Query(db, u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, PrecioSIVA, Precio, "
                  u"TotalIVA) VALUES (:n, 'X1', 'Balata', 1, 100, 1160000, 0)"_s)
            .bind(u"n"_s, n)
            .exec();
    }
    tx.commit();
}

inv::MarcaTimbrado TestLiquidacionEstaciones::marcaTimbrada(int i) {
    inv::MarcaTimbrado m;
    m.tipo = inv::tipo_pendiente::Remota;
    m.notas = {kPrimeraNota + i};
    m.cliente = 5;
    m.estado = inv::MarcaTimbrado::Estado::Timbrado;
    m.uuid = u"AAAAAAAA-BBBB-4CCC-8DDD-%1"_s.arg(i, 12, 10, QLatin1Char('0'));
    m.cfdi = timbrado32(i + 1, m.uuid);
    m.datos = QJsonObject{{u"tasa"_s, u"16"_s}, {u"formaPagoNA"_s, true}};
    m.id = inv::marcarEnvio(m_t->db(), m);
    return m;
}

Informe TestLiquidacionEstaciones::correr(const QStringList& args) {
    std::vector<std::unique_ptr<QProcess>> estaciones;
    for (int i = 0; i < 2; ++i) {
        const QString carpeta = m_dir->filePath(u"estacion%1"_s.arg(i));
        QDir().mkpath(carpeta);
        QStringList a;
        if (m_t->engine() == vt::db::Engine::SQLite)
            a << u"--sqlite"_s << m_t->spec().sqliteFile;
        else
            a << u"--postgresql"_s << m_t->spec().database;
        a << u"--carpeta"_s << carpeta << args;
        auto p = std::make_unique<QProcess>();
        p->setProgram(qEnvironmentVariable("VT_ESTACION_TIMBRADOS", QStringLiteral(VT_ESTACION_TIMBRADOS)));
        p->setArguments(a);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start();
        estaciones.push_back(std::move(p));
    }
    Informe inf;
    QByteArray salida;
    for (auto& p : estaciones) {
        // Each has connected (and read its list) before either starts.
        while (!p->canReadLine() && p->waitForReadyRead(20000)) {
        }
        const QByteArray listo = p->readLine();
        if (!listo.startsWith("LISTO")) {
            inf[u"ERROR"_s] << QString::fromUtf8(listo + p->readAll());
            return inf;
        }
    }
    const QByteArray vamos = "VAMOS " + QByteArray::number(QDateTime::currentMSecsSinceEpoch() + 200) + '\n';
    for (auto& p : estaciones) {
        p->write(vamos);
        p->waitForBytesWritten(5000);
    }
    for (auto& p : estaciones) {
        if (!p->waitForFinished(60000))
            inf[u"ERROR"_s] << u"a workstation did not finish"_s;
        salida += p->readAll();
    }
    for (const QByteArray& linea : salida.split('\n')) {
        const QString l = QString::fromUtf8(linea);
        if (!l.isEmpty())
            inf[l.section(u' ', 0, 0)] << l.section(u' ', 1);
    }
    return inf;
}

// Both workstations send an invoice for each of the same notes at the same
// moment: each note ends held by one of them, and the other is told why in the
// program's own words.
void TestLiquidacionEstaciones::unaNotaUnaMarca() {
    notas();
    const Informe inf =
        correr({u"--retener"_s, u"%1:%2"_s.arg(kPrimeraNota).arg(kVeces), u"--ritmo"_s, u"5"_s});
    QVERIFY2(!inf.contains(u"ERROR"_s), qPrintable(inf.value(u"ERROR"_s).mid(0, 5).join(u'\n')));
    QCOMPARE(inf.value(u"RETENIDA"_s).size(), kVeces);
    QCOMPARE(inf.value(u"OCUPADA"_s).size(), kVeces);
    for (const QString& o : inf.value(u"OCUPADA"_s))
        QVERIFY2(o.contains(u"pertenece a un comprobante que pudo quedar timbrado"_s), qPrintable(o));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM (SELECT Nota FROM Tbl_app_CFDIsPendientesNotas GROUP BY Nota "
                    u"HAVING COUNT(*) > 1) d"_s),
             0);
    QCOMPARE(contar(u"SELECT COUNT(DISTINCT Nota) FROM Tbl_app_CFDIsPendientesNotas"_s), qint64(kVeces));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientes"_s), qint64(kVeces));

    // The database itself refuses a second hold of a note or of a payment.
    const QSqlDatabase db = m_t->db();
    inv::MarcaTimbrado m;
    m.tipo = inv::tipo_pendiente::Pagos;
    m.pago = 50;
    inv::marcarEnvio(db, m);
    const QStringList segundas = {
        u"INSERT INTO Tbl_app_CFDIsPendientesNotas (Pendiente, Nota) VALUES (1, %1)"_s.arg(kPrimeraNota),
        u"INSERT INTO Tbl_app_CFDIsPendientes (Tipo, Pago, Estado) VALUES ('Pagos', 50, 0)"_s};
    for (const QString& sql : segundas)
        QVERIFY_THROWS_EXCEPTION(vt::DbError, Query(db, sql).exec());
    // A held payment refused before the database is asked.
    try {
        inv::marcarEnvio(db, m);
        QFAIL("a payment held twice");
    } catch (const vt::BusinessError& e) {
        QVERIFY2(e.message().contains(u"El pago 50 tiene un complemento"_s), qPrintable(e.message()));
    }
}

// Both workstations read the list of stamped documents not yet recorded, then
// record each of them at the same moment: each is recorded once, and the
// workstation that comes second writes nothing and says so.
void TestLiquidacionEstaciones::unRegistroPorMarca() {
    notas();
    const QSqlDatabase db = m_t->db();
    vt::db::Transaction tx(db);
    for (int i = 0; i < kVeces; ++i)
        marcaTimbrada(i);
    tx.commit();
    const Informe inf = correr({u"--registrar"_s});
    QVERIFY2(!inf.contains(u"ERROR"_s), qPrintable(inf.value(u"ERROR"_s).mid(0, 5).join(u'\n')));
    QCOMPARE(inf.value(u"REGISTRADA"_s).size(), kVeces);
    QCOMPARE(inf.value(u"YA"_s).size(), kVeces);
    QVERIFY2(inf.value(u"YA"_s).first().contains(u"ya quedó registrado en otra estación"_s),
             qPrintable(inf.value(u"YA"_s).first()));

    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientes"_s), 0);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientesNotas"_s), 0);
    const QStringList unaVez = {u"SELECT COUNT(*) FROM Tbl_app_CFDIs"_s,
                                u"SELECT COUNT(DISTINCT UUID) FROM Tbl_app_CFDIs"_s,
                                u"SELECT COUNT(*) FROM tbl_app_saldosCFDI"_s,
                                u"SELECT COUNT(DISTINCT Folio) FROM tbl_app_saldosCFDI"_s,
                                u"SELECT COUNT(*) FROM tbl_app_KardexCFDI"_s};
    for (const QString& sql : unaVez)
        QVERIFY2(contar(sql) == kVeces, qPrintable(sql + u" gave "_s + QString::number(contar(sql))));
    // Each note carries its own invoice's folio.
    QCOMPARE(Query(db, u"SELECT COUNT(*) FROM tblctrl_saldosventas WHERE Factura <> Id - :d"_s)
                 .bind(u"d"_s, kPrimeraNota - 1)
                 .scalar()
                 .toLongLong(),
             0);
}

// A workstation about to record a document finds its mark lifted by another
// one that heard from the provider it held no such document (the answer was
// still on its way): the document is recorded under a fresh hold while its
// note is free, and left unrecorded, saying why, once the note is held anew.
void TestLiquidacionEstaciones::marcaLevantadaSinRegistrar() {
    notas();
    const QSqlDatabase db = m_t->db();
    const QString carpeta = m_dir->path();
    const inv::MarcaTimbrado libre = marcaTimbrada(0);
    inv::quitarMarca(db, libre.id);
    inv::ResultadoPendiente r = inv::resolverPendiente(db, carpeta, libre, {});
    QCOMPARE(int(r.estado), int(inv::ResultadoPendiente::Estado::Registrado));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIs"_s), 1);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientes"_s), 0);

    const inv::MarcaTimbrado tomada = marcaTimbrada(1);
    marcaTimbrada(2);
    inv::quitarMarca(db, tomada.id);
    inv::MarcaTimbrado otra;
    otra.tipo = inv::tipo_pendiente::Remota;
    otra.notas = tomada.notas;
    inv::marcarEnvio(db, otra);
    r = inv::resolverPendiente(db, carpeta, tomada, {});
    QCOMPARE(int(r.estado), int(inv::ResultadoPendiente::Estado::SinRegistrar));
    QVERIFY2(r.mensaje.contains(u"YA ESTÁ TIMBRADO"_s) && r.mensaje.contains(u"pertenece a un comprobante"_s),
             qPrintable(r.mensaje));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIs"_s), 1);
    QCOMPARE(Query(db, u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientesNotas WHERE Nota = :n"_s)
                 .bind(u"n"_s, kPrimeraNota + 1)
                 .scalar()
                 .toLongLong(),
             1);
}

VT_DB_TEST_MAIN(TestLiquidacionEstaciones)
#include "tst_liquidacion_estaciones.moc"
