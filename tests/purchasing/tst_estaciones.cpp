// Several back-office workstations acting on the same records at the same moment,
// each in its own OS process with its own connection (the workstation program of
// this folder), on every record of a batch in the same order. Afterwards the store
// must add up: each balance is what its movements say, each stock what was bought
// and sold, each draft one clerk's, each note whole; what one workstation did, the
// other was refused with the program's own message, never done twice.
#include "tests/purchasing/semilla_compras.h"
#include "tests/sales/postventa_fixture.h"
#include "tests/support/test_db.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "purchasing/bancos.h"
#include "purchasing/compras.h"
#include "purchasing/pasivos.h"
#include "sales/credito.h"
#include "sales/postventa.h"

#include <QProcess>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace {

constexpr int kRondas = 200;
const QDateTime kAhora(QDate(2024, 6, 3), QTime(9, 30));

// What the workstations said, all of them together.
struct Salida {
    QStringList hechos;
    QStringList rechazos; // the messages
    QStringList mezclas;
    QStringList errores;
};

qint64 entero(const QSqlDatabase& db, const QString& sql, qint64 id = 0) {
    Query q(db, sql);
    if (sql.contains(u":id"_s))
        q.bind(u"id"_s, id);
    return q.scalar().toLongLong();
}

double real(const QSqlDatabase& db, const QString& sql, const QString& id) {
    return Query(db, sql).bind(u"id"_s, id).scalar().toDouble();
}

QString lista(const QList<qint64>& ids) {
    QStringList t;
    for (qint64 id : ids)
        t << QString::number(id);
    return t.join(u',');
}

} // namespace

class TestEstaciones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void movimientos_data();
    void movimientos();
    void compras_data();
    void compras();
    void borradorGuardadoALaVez();
    void notas_data();
    void notas();
    void pagosDeUnCliente();

private:
    // Starts one workstation per argument list, lets them all go at once and
    // waits for every one to end.
    Salida correr(const QList<QStringList>& estaciones);

    std::unique_ptr<vt::test::TempDatabase> m_t;
};

void TestEstaciones::init() {
    m_t = std::make_unique<vt::test::TempDatabase>();
}

void TestEstaciones::cleanup() {
    m_t.reset();
}

Salida TestEstaciones::correr(const QList<QStringList>& estaciones) {
    QStringList base;
    if (m_t->engine() == vt::db::Engine::SQLite)
        base << u"--sqlite"_s << m_t->spec().sqliteFile;
    else
        base << u"--postgresql"_s << m_t->spec().database;
    std::vector<std::unique_ptr<QProcess>> ps;
    QList<QByteArray> salidas;
    for (const QStringList& args : estaciones) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(VT_ESTACION_TRASTIENDA), base + args);
        if (!p->waitForStarted(10000))
            qFatal("the workstation program did not start");
        ps.push_back(std::move(p));
        salidas << QByteArray();
    }
    // Every one connected before any starts.
    for (size_t i = 0; i < ps.size(); ++i) {
        while (!salidas[int(i)].contains("LISTO\n")) {
            if (!ps[i]->waitForReadyRead(30000))
                break;
            salidas[int(i)] += ps[i]->readAllStandardOutput();
        }
    }
    // Written through at once: QProcess would otherwise hold a workstation's
    // start until the test waits on that very process.
    for (auto& p : ps) {
        p->write("YA\n");
        p->waitForBytesWritten(10000);
    }
    for (auto& p : ps)
        p->closeWriteChannel();
    Salida s;
    for (size_t i = 0; i < ps.size(); ++i) {
        if (!ps[i]->waitForFinished(120000))
            s.errores << u"a workstation did not end"_s;
        salidas[int(i)] += ps[i]->readAllStandardOutput();
        if (ps[i]->exitCode() != 0 && !salidas[int(i)].contains("ERROR"))
            s.errores << u"a workstation ended with code %1"_s.arg(ps[i]->exitCode());
        bool fin = false;
        for (const QByteArray& l : salidas[int(i)].split('\n')) {
            const QString linea = QString::fromUtf8(l);
            const QString resto = linea.section(u' ', 1);
            if (linea.startsWith(u"HECHO "_s))
                s.hechos << resto;
            else if (linea.startsWith(u"RECHAZO "_s))
                s.rechazos << resto.section(u' ', 1);
            else if (linea.startsWith(u"MEZCLA "_s))
                s.mezclas << resto;
            else if (linea.startsWith(u"ERROR "_s))
                s.errores << resto;
            fin = fin || linea == u"FIN"_s;
        }
        if (!fin && s.errores.isEmpty())
            s.errores << u"a workstation did not finish its batch"_s;
    }
    return s;
}

// Two clerks act on the same 200 movements of one bank account or liability:
// both delete each one, or both modify each one (to different amounts). The
// balance always equals what its movements say; a movement is deleted once.
void TestEstaciones::movimientos_data() {
    QTest::addColumn<bool>("banco");
    QTest::addColumn<bool>("borrar");
    QTest::newRow("banco, borrar") << true << true;
    QTest::newRow("banco, modificar") << true << false;
    QTest::newRow("pasivo, borrar") << false << true;
    QTest::newRow("pasivo, modificar") << false << false;
}

void TestEstaciones::movimientos() {
    QFETCH(bool, banco);
    QFETCH(bool, borrar);
    const QSqlDatabase db = m_t->db();
    const Money diez = Money::fromUnits(100000);
    qint64 duenio = 0;
    QList<qint64> ids;
    {
        vt::db::Transaction tx(db);
        if (banco)
            duenio = Query(db, u"INSERT INTO tbl_app_cuentasbancos (Cuenta, Banco, Saldo) "
                               "VALUES ('0012', 'Banco', :s) RETURNING Id"_s)
                         .bind(u"s"_s, diez.times(kRondas))
                         .insertReturningId();
        else
            duenio = Query(db, u"INSERT INTO tbl_app_pasivos (Nombre, Cantidad, Fecha, Saldo) "
                               "VALUES ('Préstamo', :c, :f, :s) RETURNING Id"_s)
                         .bind(u"c"_s, Money::fromUnits(50000000))
                         .bind(u"f"_s, kAhora)
                         .bind(u"s"_s, Money::fromUnits(50000000) - diez.times(kRondas))
                         .insertReturningId();
        for (int i = 0; i < kRondas; ++i)
            ids << Query(db, banco
                                 ? u"INSERT INTO tbl_app_bancos (Cuenta, Tipo, Cantidad, Concepto, Fecha) "
                                   "VALUES (:d, 2, :c, 'Depósito', :f) RETURNING Id"_s
                                 : u"INSERT INTO tbl_app_movimientospasivos (Pasivo, Tipo, Cantidad, Fecha) "
                                   "VALUES (:d, 'Pago', :c, :f) RETURNING Id"_s)
                       .bind(u"d"_s, duenio)
                       .bind(u"c"_s, diez)
                       .bind(u"f"_s, kAhora)
                       .insertReturningId();
        tx.commit();
    }

    const QString tipo = banco ? u"banco-"_s : u"pasivo-"_s;
    const QString caso = tipo + (borrar ? u"borrar"_s : u"modificar"_s);
    const QStringList comun{u"--caso"_s, caso, u"--ids"_s, lista(ids), u"--otro"_s, QString::number(duenio)};
    const Salida s =
        correr({comun + QStringList{u"--valor"_s, u"20"_s}, comun + QStringList{u"--valor"_s, u"30"_s}});
    QVERIFY2(s.errores.isEmpty(), qPrintable(s.errores.join(u" | "_s)));

    const Money saldo =
        Money::fromUnits(entero(db,
                                banco ? u"SELECT Saldo FROM tbl_app_cuentasbancos WHERE Id = :id"_s
                                      : u"SELECT Saldo FROM tbl_app_pasivos WHERE Id = :id"_s,
                                duenio));
    const Money movimientos = Money::fromUnits(entero(
        db,
        banco ? u"SELECT COALESCE(SUM(Cantidad), 0) FROM tbl_app_bancos WHERE Cuenta = :id"_s
              : u"SELECT COALESCE(SUM(Cantidad), 0) FROM tbl_app_movimientospasivos WHERE Pasivo = :id"_s,
        duenio));
    if (banco)
        QCOMPARE(saldo, movimientos);
    else
        QCOMPARE(saldo, Money::fromUnits(50000000) - movimientos);

    if (borrar) {
        QCOMPARE(s.hechos.size(), kRondas);
        QCOMPARE(s.rechazos.size(), kRondas);
        QCOMPARE(s.rechazos.first(), banco ? purchasing::mensajeMovimientoEliminado()
                                           : purchasing::mensajeMovimientoPasivoEliminado());
        QCOMPARE(s.rechazos.count(s.rechazos.first()), kRondas);
        QCOMPARE(movimientos, Money());
    } else {
        QCOMPARE(s.hechos.size(), 2 * kRondas);
        QVERIFY(s.rechazos.isEmpty());
    }
}

// Two workstations post the same 200 saved purchases (each opens a draft and
// posts it), or cancel the same 200 posted purchases: each is posted or
// cancelled once, the other clerk is refused, and the stock is what the
// purchases still standing brought in.
void TestEstaciones::compras_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("registrar borradores") << u"compra-registrar"_s;
    QTest::newRow("cancelar compras") << u"compra-cancelar"_s;
}

void TestEstaciones::compras() {
    QFETCH(QString, caso);
    const QSqlDatabase db = m_t->db();
    vt::clock::ScopedFixed reloj(kAhora);
    constexpr double kInicial = 1000;
    const qint64 prov = semilla::proveedor(db, u"Norte"_s);
    semilla::producto(db, u"P1"_s, kInicial);
    QStringList ids;
    const bool registrar = caso == u"compra-registrar";
    {
        vt::db::Transaction tx(db);
        for (int i = 0; i < kRondas; ++i) {
            if (registrar) {
                purchasing::Compra c;
                c.proveedor = prov;
                c.factura = u"F-%1"_s.arg(i);
                c.fecha = kAhora;
                c.fechaPago = kAhora;
                purchasing::LineaCompra l;
                l.producto = u"P1"_s;
                l.cantidad = 5;
                l.costo = Money::fromUnits(1000000);
                for (auto& p : l.precio)
                    p = Money::fromUnits(1500000);
                c.lineas << l;
                const QString nombre = u"Semana-%1"_s.arg(i);
                purchasing::guardarCompra(db, nombre, c);
                ids << nombre;
            } else {
                ids << QString::number(semilla::compra(db, prov, u"F-%1"_s.arg(i),
                                                       {{u"P1"_s, 5, Money::fromUnits(1000000)}}, false,
                                                       kAhora)
                                           .id);
            }
        }
        if (!registrar)
            Query(db, u"UPDATE tblcat_productos SET Existencia = Existencia + :n WHERE Id = 'P1'"_s)
                .bind(u"n"_s, 5.0 * kRondas)
                .exec();
        tx.commit();
    }

    const QStringList args{u"--caso"_s, caso, u"--ids"_s, ids.join(u',')};
    const Salida s = correr({args, args});
    QVERIFY2(s.errores.isEmpty(), qPrintable(s.errores.join(u" | "_s)));

    const double comprado = real(
        db, u"SELECT COALESCE(SUM(Cantidad), 0) FROM tblctrl_kardexcompras WHERE Producto = :id"_s, u"P1"_s);
    QCOMPARE(semilla::existencia(db, u"P1"_s), kInicial + comprado);
    QCOMPARE(s.hechos.size(), kRondas);
    QCOMPARE(s.rechazos.size(), kRondas);
    QCOMPARE(s.rechazos.count(registrar ? purchasing::mensajeCompraGuardadaTomada()
                                        : u"La compra ya fue cancelada por otra estación, gracias"_s),
             kRondas);
    QCOMPARE(entero(db, u"SELECT COUNT(*) FROM TblTmp_ComprasGuardadas"_s), qint64(0));
    QCOMPARE(entero(db, u"SELECT COUNT(*) FROM tblctrl_saldoscompras"_s), registrar ? qint64(kRondas) : 0);
    QCOMPARE(comprado, registrar ? 5.0 * kRondas : 0.0);
}

// Two clerks save a capture under the same name 200 times each, with lines of
// different invoices, and read it back each time: every read-back and the draft
// left at the end are one clerk's lines, whole.
void TestEstaciones::borradorGuardadoALaVez() {
    const QStringList comun{u"--caso"_s, u"compra-guardar"_s, u"--nombre"_s,
                            u"Semana"_s, u"--veces"_s,        QString::number(kRondas)};
    const Salida s = correr({comun + QStringList{u"--productos"_s, u"A1,A2,A3"_s},
                             comun + QStringList{u"--productos"_s, u"B1,B2,B3"_s}});
    QVERIFY2(s.errores.isEmpty(), qPrintable(s.errores.join(u" | "_s)));
    QVERIFY2(s.mezclas.isEmpty(),
             qPrintable(u"%1 mixed read-backs, first: %2"_s.arg(s.mezclas.size()).arg(s.mezclas.value(0))));
    QCOMPARE(s.hechos.size(), 2 * kRondas);
    const auto guardada = purchasing::abrirCompraGuardada(m_t->db(), u"Semana"_s);
    QVERIFY(guardada);
    QCOMPARE(guardada->lineas.size(), 3);
    for (const purchasing::LineaCompra& l : guardada->lineas)
        QCOMPARE(l.producto.at(0), guardada->lineas.first().producto.at(0));
}

// Two clerks act on the same 200 notes at once, each note of two lines. After
// any mix of cancellations and returns the stock is what was there less what the
// notes still hold, no note is left without lines or with a line of nothing, a
// note's total is its lines', and what cannot be done twice is refused.
void TestEstaciones::notas_data() {
    QTest::addColumn<double>("primera");  // the first line's quantity (product P)
    QTest::addColumn<QString>("segundo"); // the second line's product (quantity 1)
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("rechazos"); // -1: any
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("devolución y cancelación")
        << 2.0 << u"P"_s << u"devolver:0:1"_s << u"cancelar"_s << -1 << QString();
    QTest::newRow("cada uno una partida entera")
        << 1.0 << u"Q"_s << u"devolver:0:1"_s << u"devolver:1:1"_s << kRondas << sales::textoDevuelveToda;
    QTest::newRow("una unidad cada uno de la misma partida")
        << 2.0 << u"Q"_s << u"devolver:0:1"_s << u"devolver:0:1"_s << 0 << QString();
    QTest::newRow("doble cancelación")
        << 1.0 << u"Q"_s << u"cancelar"_s << u"cancelar"_s << kRondas << QString();
    QTest::newRow("doble devolución total")
        << 1.0 << u"Q"_s << u"total"_s << u"total"_s << kRondas << QString();
    QTest::newRow("devolución total y devolución")
        << 2.0 << u"Q"_s << u"total"_s << u"devolver:0:1"_s << -1 << QString();
}

void TestEstaciones::notas() {
    QFETCH(double, primera);
    QFETCH(QString, segundo);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, rechazos);
    QFETCH(QString, mensaje);
    const QSqlDatabase db = m_t->db();
    vt::clock::ScopedFixed reloj(kAhora);
    constexpr double kInicial = 1000;
    const QStringList productos{u"P"_s, u"Q"_s};
    QList<qint64> folios;
    QList<QList<qint64>> lineas;
    {
        vt::db::Transaction tx(db);
        for (const QString& p : productos)
            semilla::producto(db, p, kInicial);
        for (int i = 0; i < kRondas; ++i) {
            const qint64 folio = 1000 + i;
            postventafixture::nota(db, folio, false, {{u"P"_s, primera, 100}, {segundo, 1, 50}});
            folios << folio;
            QList<qint64> ls;
            Query q(db, u"SELECT Id FROM tblctrl_kardexventas WHERE Saldo = :f ORDER BY Id"_s);
            q.bind(u"f"_s, folio).exec();
            while (q.next())
                ls << q.value(0).toLongLong();
            lineas << ls;
        }
        for (const QString& p : productos)
            Query(
                db,
                u"UPDATE tblcat_productos SET Existencia = Existencia - COALESCE((SELECT SUM(Cantidad) FROM "
                "tblctrl_kardexventas WHERE Producto = :p), 0) WHERE Id = :p2"_s)
                .bind(u"p"_s, p)
                .bind(u"p2"_s, p)
                .exec();
        tx.commit();
    }
    const auto estacion = [&](const QString& accion) {
        if (accion == u"cancelar" || accion == u"total")
            return QStringList{u"--caso"_s,
                               accion == u"cancelar" ? u"nota-cancelar"_s : u"nota-devolucion-total"_s,
                               u"--ids"_s, lista(folios)};
        const QStringList partes = accion.split(u':');
        QStringList ids;
        for (int i = 0; i < folios.size(); ++i)
            ids << u"%1:%2"_s.arg(folios[i]).arg(lineas[i][partes[1].toInt()]);
        return QStringList{u"--caso"_s,    u"nota-devolver"_s, u"--ids"_s,
                           ids.join(u','), u"--valor"_s,       partes[2]};
    };
    const Salida s = correr({estacion(a), estacion(b)});
    QVERIFY2(s.errores.isEmpty(), qPrintable(s.errores.join(u" | "_s)));

    for (const QString& p : productos)
        QCOMPARE(semilla::existencia(db, p),
                 kInicial - real(db,
                                 u"SELECT COALESCE(SUM(Cantidad), 0) FROM tblctrl_kardexventas "
                                 "WHERE Producto = :id"_s,
                                 p));
    QCOMPARE(entero(db, u"SELECT COUNT(*) FROM tblctrl_kardexventas WHERE Cantidad <= 0"_s), qint64(0));
    QCOMPARE(entero(db, u"SELECT COUNT(*) FROM tblctrl_saldosventas s WHERE NOT EXISTS (SELECT 1 FROM "
                        "tblctrl_kardexventas k WHERE k.Saldo = s.Id)"_s),
             qint64(0));
    Query notas(db, u"SELECT s.Id, s.Total, (SELECT SUM(k.Cantidad * k.Precio) FROM tblctrl_kardexventas k "
                    "WHERE k.Saldo = s.Id) AS lineas FROM tblctrl_saldosventas s ORDER BY s.Id"_s);
    notas.exec();
    while (notas.next())
        QCOMPARE(notas.value(1).toDouble(), notas.value(2).toDouble());
    notas.finish();
    QCOMPARE(entero(db, u"SELECT COUNT(*) FROM tblctrl_saldosventas"_s) +
                 entero(db, u"SELECT COUNT(*) FROM tblctrl_saldosventascancelaciones"_s),
             qint64(kRondas));
    if (rechazos >= 0)
        QCOMPARE(s.rechazos.size(), rechazos);
    if (!mensaje.isEmpty())
        QCOMPARE(s.rechazos.count(mensaje), s.rechazos.size());
}

// Four workstations take 30 payments of 1.00 each from one customer who owes
// 100.00 on three notes: every payment goes through while there is debt, and only
// the ones after it is paid are refused, as more than is owed.
void TestEstaciones::pagosDeUnCliente() {
    const QSqlDatabase db = m_t->db();
    constexpr qint64 kCliente = 7;
    {
        vt::db::Transaction tx(db);
        semilla::producto(db, u"P"_s, 1000);
        postventafixture::nota(db, 501, true, {{u"P"_s, 1, 40}}, kCliente);
        postventafixture::nota(db, 502, true, {{u"P"_s, 1, 35}}, kCliente);
        postventafixture::nota(db, 503, true, {{u"P"_s, 1, 25}}, kCliente);
        tx.commit();
    }
    const QStringList args{u"--caso"_s,  u"pago-cliente"_s, u"--otro"_s,  QString::number(kCliente),
                           u"--veces"_s, u"30"_s,           u"--valor"_s, u"1"_s};
    const Salida s = correr({args, args, args, args});
    QVERIFY2(s.errores.isEmpty(), qPrintable(s.errores.join(u" | "_s)));

    QCOMPARE(s.hechos.size(), 100);
    QCOMPARE(s.rechazos.size(), 20);
    QCOMPARE(s.rechazos.count(sales::msgPagoMayorAlAdeudo()), 20);
    const auto suma = [&](const QString& sql) { return Money::fromUnits(entero(db, sql)); };
    QCOMPARE(suma(u"SELECT SUM(Saldo) FROM tblctrl_credito"_s), Money());
    QCOMPARE(suma(u"SELECT SUM(Cantidad) FROM TblCtrl_SaldosCredito"_s), Money::fromUnits(1000000));
    QCOMPARE(entero(db,
                    u"SELECT COUNT(*) FROM tblctrl_credito c WHERE c.Saldo <> c.Cantidad - (SELECT "
                    "COALESCE(SUM(k.Cantidad), 0) FROM tblctrl_kardexcredito k WHERE k.Credito = c.Id)"_s),
             qint64(0));
}

VT_DB_TEST_MAIN(TestEstaciones)
#include "tst_estaciones.moc"
