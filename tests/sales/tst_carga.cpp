// Several workstations selling at once, each in its own OS process with its own
// connection (the seller program of bench/), on overlapping products and partly
// on credit to one customer near its limit; then the store must add up. Other
// runs kill a seller with SIGKILL (while its ticket is open, at each step of a
// ticket's life, at random moments) and start it again: the stock must still be
// what there was less what was sold.
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include "platform/db/query.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

const QStringList kProductos = {u"BAL-1"_s, u"BAL-2"_s, u"FIL-1"_s, u"FIL-2"_s, u"AMO-1"_s,
                                u"AMO-2"_s, u"BUJ-1"_s, u"BUJ-2"_s, u"BAN-1"_s, u"BAN-2"_s};
constexpr double kExistencia = 100000;
constexpr double kLimite = 5000; // each of the credit customers
constexpr int kClientes = 3;

struct Venta {
    int lineas = 0;
    bool credito = false;
    qint64 total = 0; // ten-thousandths
};

// What the sellers said they did.
struct Informe {
    QMap<qint64, Venta> ventas; // by folio
    int rechazos = 0;
    int ocupados = 0;
    QStringList errores;
    QMap<QString, double> devuelto; // stock given back at start
};

void leer(const QByteArray& salida, Informe& inf) {
    for (const QByteArray& linea : salida.split('\n')) {
        const QStringList w = QString::fromUtf8(linea).split(u' ', Qt::SkipEmptyParts);
        if (w.isEmpty())
            continue;
        if (w[0] == u"VENTA" && w.size() >= 5) {
            QVERIFY2(!inf.ventas.contains(w[1].toLongLong()), "one folio reported twice");
            inf.ventas.insert(w[1].toLongLong(), {w[2].toInt(), w[3] == u"1", w[4].toLongLong()});
        } else if (w[0] == u"RECHAZO") {
            ++inf.rechazos;
        } else if (w[0] == u"OCUPADO") {
            ++inf.ocupados;
        } else if (w[0] == u"DEVUELTO" && w.size() >= 3) {
            inf.devuelto[w[1]] += w[2].toDouble();
        } else if (w[0] == u"ERROR") {
            inf.errores << QString::fromUtf8(linea);
        }
    }
}

} // namespace

class TestCarga : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void severalWorkstationsAddUp();
    void killedSellerGivesItsStockBack();
    void killedAtEachStep_data();
    void killedAtEachStep();
    void killedAtRandomMoments_data();
    void killedAtRandomMoments();

private:
    // A seller process on the test's database with its own local database.
    std::unique_ptr<QProcess> caja(int n, const QStringList& extra);
    void verificar(const Informe& inf, bool todasReportadas);
    // Runs a seller to its end; returns whether it killed itself.
    bool correr(int n, const QStringList& extra, Informe& inf);
    // Stock against what there was less what was sold: how many products are off,
    // and the units over and under.
    QString descuadre(int& malos);

    std::unique_ptr<vt::test::TempDatabase> m_t;
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<qint64> m_clientes;
    qint64 m_base = 0;
};

void TestCarga::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_t = std::make_unique<vt::test::TempDatabase>();
    const QSqlDatabase db = m_t->db();
    const double precios[] = {101.25, 57.5, 233.1, 89.99, 412.0, 18.4, 66.0, 120.75, 45.5, 310.0};
    for (int i = 0; i < kProductos.size(); ++i) {
        Producto p;
        p.id = kProductos[i];
        p.precio[0] = precios[i];
        p.existencia = kExistencia;
        addProducto(db, p);
    }
    m_clientes.clear();
    for (int i = 0; i < kClientes; ++i) {
        Cliente c;
        c.limite = kLimite;
        m_clientes << addCliente(db, c);
    }
    m_base = contador(db);
}

void TestCarga::cleanup() {
    m_t.reset();
}

std::unique_ptr<QProcess> TestCarga::caja(int n, const QStringList& extra) {
    const QString local = m_dir->filePath(u"caja%1/local.sqlite"_s.arg(n));
    if (!QFile::exists(local)) {
        QDir().mkpath(QFileInfo(local).absolutePath());
        QFile::copy(vt::test::emptySqliteFile(), local);
        QFile::setPermissions(local, QFile::ReadOwner | QFile::WriteOwner);
    }
    QStringList clientes;
    for (qint64 c : m_clientes)
        clientes << QString::number(c);
    QStringList args;
    if (m_t->engine() == vt::db::Engine::SQLite)
        args << u"--sqlite"_s << m_t->spec().sqliteFile;
    else
        args << u"--postgresql"_s << m_t->spec().database;
    args << u"--local"_s << local << u"--productos"_s << kProductos.join(u',') << u"--cliente"_s
         << clientes.join(u',') << u"--semilla"_s << QString::number(1000 + n) << extra;
    auto p = std::make_unique<QProcess>();
    p->setProgram(qEnvironmentVariable("VT_CAJA_VENTAS", QStringLiteral(VT_CAJA_VENTAS)));
    p->setArguments(args);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start();
    return p;
}

void TestCarga::verificar(const Informe& inf, bool todasReportadas) {
    const QSqlDatabase db = m_t->db();
    QVERIFY2(inf.errores.isEmpty(), qPrintable(inf.errores.join(u'\n')));

    // Folios unique and without gaps: every number the counter gave is one note.
    const qint64 ultimo = contador(db);
    QList<qint64> folios;
    Query f(db, u"SELECT Id FROM tblctrl_saldosventas ORDER BY Id"_s);
    f.exec();
    while (f.next())
        folios << f.value(0).toLongLong();
    QCOMPARE(qint64(folios.size()), ultimo - m_base);
    for (int i = 0; i < folios.size(); ++i)
        QCOMPARE(folios[i], m_base + 1 + i);

    // Nothing reported as saved is missing, and each is whole.
    for (auto it = inf.ventas.cbegin(); it != inf.ventas.cend(); ++it) {
        Query h(db, u"SELECT Total, Credito FROM tblctrl_saldosventas WHERE Id = :id"_s);
        h.bind(u"id"_s, it.key()).exec();
        QVERIFY2(h.next(), qPrintable(u"note %1 reported as saved is missing"_s.arg(it.key())));
        QCOMPARE(h.money(u"Total"_s).units(), it->total);
        QCOMPARE(h.flag(u"Credito"_s), it->credito);
        QCOMPARE(Query(db, u"SELECT COUNT(*) FROM tblctrl_kardexventas WHERE Saldo = :id"_s)
                     .bind(u"id"_s, it.key())
                     .scalar()
                     .toInt(),
                 it->lineas);
    }
    if (todasReportadas)
        QCOMPARE(qint64(inf.ventas.size()), ultimo - m_base);
    QCOMPARE(Query(db, u"SELECT COUNT(*) FROM tblctrl_saldosventas s WHERE NOT EXISTS (SELECT 1 FROM "
                       "tblctrl_kardexventas k WHERE k.Saldo = s.Id)"_s)
                 .scalar()
                 .toInt(),
             0);

    // Receivables: one per credit note for its total, none for a cash note.
    QCOMPARE(Query(db, u"SELECT COUNT(*) FROM tblctrl_saldosventas s WHERE s.Credito <> 0 AND (SELECT "
                       "COUNT(*) FROM tblctrl_credito c WHERE c.Documento = s.Id) <> 1"_s)
                 .scalar()
                 .toInt(),
             0);
    QCOMPARE(Query(db, u"SELECT COUNT(*) FROM tblctrl_credito c JOIN tblctrl_saldosventas s ON s.Id = "
                       "c.Documento WHERE s.Credito = 0"_s)
                 .scalar()
                 .toInt(),
             0);
    Money credito;
    Query cs(db, u"SELECT Total FROM tblctrl_saldosventas WHERE Credito <> 0"_s);
    cs.exec();
    while (cs.next())
        credito += cs.money(u"Total"_s).rounded(2);
    const Money cxc = Money::fromUnits(
        Query(db, u"SELECT COALESCE(SUM(Saldo), 0) FROM tblctrl_credito"_s).scalar().toLongLong());
    QCOMPARE(cxc.units(), credito.units());
    // Each customer's limit held.
    for (qint64 c : m_clientes) {
        const Money saldo = Money::fromUnits(
            Query(db, u"SELECT COALESCE(SUM(Saldo), 0) FROM tblctrl_credito WHERE Cliente = :c"_s)
                .bind(u"c"_s, c)
                .scalar()
                .toLongLong());
        QVERIFY2(saldo <= Money::fromDouble(kLimite),
                 qPrintable(u"receivables %1 over the limit %2"_s.arg(saldo.toString(2)).arg(kLimite)));
    }

    // Stock: what there was less what was sold, nothing more, nothing less.
    for (const QString& p : kProductos) {
        const double vendido = Query(db, u"SELECT COALESCE(SUM(Cantidad), 0) FROM tblctrl_kardexventas "
                                         "WHERE Producto = :p"_s)
                                   .bind(u"p"_s, p)
                                   .scalar()
                                   .toDouble();
        QCOMPARE(existencia(db, p), kExistencia - vendido);
    }
}

void TestCarga::severalWorkstationsAddUp() {
    constexpr int kCajas = 6;
    constexpr int kVentas = 25;
    QList<std::shared_ptr<QProcess>> cajas;
    for (int n = 0; n < kCajas; ++n)
        cajas << caja(n, {u"--ventas"_s, QString::number(kVentas), u"--credito"_s, u"50"_s});
    Informe inf;
    for (const auto& p : cajas) {
        QVERIFY(p->waitForFinished(240000));
        leer(p->readAllStandardOutput(), inf);
        QCOMPARE(p->exitCode(), 0);
    }
    verificar(inf, true);
    QCOMPARE(int(inf.ventas.size()) + inf.rechazos, kCajas * kVentas);
    // The limit was reached: some credit sales were refused, none slipped past it.
    QVERIFY(inf.rechazos > 0);
    qInfo("%lld sales, %d refused on credit, %d lock waits retried", qint64(inf.ventas.size()), inf.rechazos,
          inf.ocupados);
    // Every ticket was sold or given back: the journal is empty.
    QCOMPARE(contar(m_t->db(), u"tbltmp_ticketsabiertos"_s), 0);
}

void TestCarga::killedSellerGivesItsStockBack() {
    constexpr int kCajas = 4;
    QList<std::shared_ptr<QProcess>> cajas;
    for (int n = 1; n < kCajas; ++n)
        cajas << caja(n, {u"--ventas"_s, u"30"_s, u"--credito"_s, u"30"_s, u"--pausa"_s, u"5"_s});
    Informe inf;
    // Seller 0 is killed three times while a ticket holds its lines, and started
    // again each time as the workstation would be.
    int devoluciones = 0;
    for (int vez = 0; vez < 3; ++vez) {
        auto victima = caja(
            0, {u"--ventas"_s, u"1000"_s, u"--credito"_s, u"30"_s, u"--pausa"_s, u"500"_s, u"--recuperar"_s});
        QByteArray salida;
        int abiertos = 0;
        while (abiertos < 3 + vez) {
            QVERIFY(victima->waitForReadyRead(60000));
            salida += victima->readAllStandardOutput();
            abiertos = int(salida.count("ABIERTO"));
        }
        victima->kill(); // SIGKILL: no handler runs
        QVERIFY(victima->waitForFinished(30000));
        salida += victima->readAllStandardOutput();
        Informe suyo;
        leer(salida, suyo);
        if (!suyo.devuelto.isEmpty())
            ++devoluciones;
        leer(salida, inf);
    }
    // The last start gives back the ticket of the last kill, then sells a little.
    auto ultima = caja(0, {u"--ventas"_s, u"3"_s, u"--recuperar"_s});
    QVERIFY(ultima->waitForFinished(120000));
    {
        const QByteArray salida = ultima->readAllStandardOutput();
        Informe suyo;
        leer(salida, suyo);
        if (!suyo.devuelto.isEmpty())
            ++devoluciones;
        leer(salida, inf);
        QCOMPARE(ultima->exitCode(), 0);
    }
    for (const auto& p : cajas) {
        QVERIFY(p->waitForFinished(240000));
        leer(p->readAllStandardOutput(), inf);
        QCOMPARE(p->exitCode(), 0);
    }
    // Each of the three kills left an open ticket, and each restart gave it back.
    QCOMPARE(devoluciones, 3);
    verificar(inf, false);
}

bool TestCarga::correr(int n, const QStringList& extra, Informe& inf) {
    auto p = caja(n, extra);
    if (!p->waitForFinished(120000)) {
        qWarning("seller %d did not finish", n);
        return false;
    }
    leer(p->readAllStandardOutput(), inf);
    return p->exitStatus() == QProcess::CrashExit;
}

QString TestCarga::descuadre(int& malos) {
    const QSqlDatabase db = m_t->db();
    malos = 0;
    double sobra = 0, falta = 0;
    for (const QString& p : kProductos) {
        const double vendido = Query(db, u"SELECT COALESCE(SUM(Cantidad), 0) FROM tblctrl_kardexventas "
                                         "WHERE Producto = :p"_s)
                                   .bind(u"p"_s, p)
                                   .scalar()
                                   .toDouble();
        const double d = existencia(db, p) - (kExistencia - vendido);
        if (d != 0)
            ++malos;
        (d > 0 ? sobra : falta) += d;
    }
    return u"%1 of %2 products wrong (+%3 / %4 units)"_s.arg(malos)
        .arg(kProductos.size())
        .arg(sobra)
        .arg(falta == 0 ? u"-0"_s : QString::number(falta));
}

// A seller stopped at each moment of a ticket's life, then started again as the
// workstation would be: its stock comes back exactly once, a sold ticket's never.
void TestCarga::killedAtEachStep_data() {
    QTest::addColumn<QStringList>("muertes"); // the steps at which successive runs die
    // What a start killed while it took a dead run's lock leaves beside that lock:
    // a removal guard just made, still empty.
    QTest::addColumn<bool>("guardaVacia");
    QTest::newRow("stock taken, journal row not yet") << QStringList{u"existencia-tomada:2"_s} << false;
    QTest::newRow("journal row written") << QStringList{u"renglon-anotado:2"_s} << false;
    QTest::newRow("sale committed") << QStringList{u"venta-guardada:1"_s} << false;
    QTest::newRow("sale committed, later ticket open")
        << QStringList{u"venta-guardada:1"_s, u"renglon-anotado:1"_s} << false;
    QTest::newRow("during recovery") << QStringList{u"renglon-anotado:2"_s, u"recuperando:1"_s} << false;
    QTest::newRow("twice during recovery")
        << QStringList{u"renglon-anotado:3"_s, u"recuperando:1"_s, u"recuperando:1"_s} << false;
    QTest::newRow("start killed taking a dead run's lock") << QStringList{u"renglon-anotado:2"_s} << true;
}

void TestCarga::killedAtEachStep() {
    QFETCH(QStringList, muertes);
    QFETCH(bool, guardaVacia);
    Informe inf;
    for (const QString& m : muertes)
        QVERIFY2(correr(0, {u"--ventas"_s, u"5"_s, u"--recuperar"_s, u"--morir-en"_s, m}, inf),
                 qPrintable(u"the seller did not die at "_s + m));
    if (guardaVacia) {
        const QDir carpeta(m_dir->filePath(u"caja0"_s));
        const QStringList bloqueos = carpeta.entryList({u"ventas-*.lock"_s}, QDir::Files);
        QVERIFY(!bloqueos.isEmpty());
        for (const QString& b : bloqueos) {
            QFile guarda(carpeta.filePath(b + u".rmlock"_s));
            QVERIFY(guarda.open(QIODevice::WriteOnly));
        }
    }
    QVERIFY(!correr(0, {u"--ventas"_s, u"0"_s, u"--recuperar"_s}, inf));
    int malos = 0;
    const QString cifras = descuadre(malos);
    qInfo("%s", qPrintable(cifras));
    QVERIFY2(malos == 0, qPrintable(cifras));
    verificar(inf, false);
}

// Sellers at work while one of them is killed at random moments (starting again
// each time, recovering first); then every workstation starts once more. The
// stock must be exactly what there was less what was sold.
void TestCarga::killedAtRandomMoments_data() {
    QTest::addColumn<int>("muertes");
    QTest::newRow("15 kills") << 15;
    QTest::newRow("25 kills") << 25;
}

void TestCarga::killedAtRandomMoments() {
    QFETCH(int, muertes);
    const quint32 semilla = qEnvironmentVariableIsSet("VT_SEMILLA")
                                ? qEnvironmentVariableIntValue("VT_SEMILLA")
                                : QRandomGenerator::global()->generate();
    qInfo("seed %u (VT_SEMILLA)", semilla);
    QRandomGenerator azar(semilla);
    constexpr int kCajas = 3;
    QList<std::shared_ptr<QProcess>> cajas;
    for (int n = 1; n < kCajas; ++n)
        cajas << caja(n, {u"--ventas"_s, u"60"_s, u"--credito"_s, u"30"_s, u"--recuperar"_s});
    Informe inf;
    for (int vez = 0; vez < muertes; ++vez) {
        auto victima = caja(0, {u"--ventas"_s, u"100000"_s, u"--credito"_s, u"30"_s, u"--recuperar"_s});
        QByteArray salida;
        while (!salida.contains("LISTO")) {
            const bool hay = victima->waitForReadyRead(60000);
            salida += victima->readAllStandardOutput();
            QVERIFY2(hay || salida.contains("LISTO"), salida.constData());
        }
        QThread::msleep(azar.bounded(250));
        victima->kill();
        QVERIFY(victima->waitForFinished(30000));
        salida += victima->readAllStandardOutput();
        leer(salida, inf);
    }
    for (const auto& p : cajas) {
        QVERIFY(p->waitForFinished(240000));
        leer(p->readAllStandardOutput(), inf);
        QCOMPARE(p->exitCode(), 0);
    }
    for (int n = 0; n < kCajas; ++n)
        QVERIFY(!correr(n, {u"--ventas"_s, u"0"_s, u"--recuperar"_s}, inf));
    int malos = 0;
    const QString cifras = descuadre(malos);
    qInfo("%d kills: %s", muertes, qPrintable(cifras));
    if (malos != 0) {
        // What was left behind, to tell a row never given back from stock never recorded.
        Query r(m_t->db(), u"SELECT Sesion, Ticket, Producto, Cantidad FROM tbltmp_ticketsabiertos"_s);
        r.exec();
        while (r.next())
            qInfo("journal row left: %s %s %s %s", qPrintable(r.value(0).toString()),
                  qPrintable(r.value(1).toString()), qPrintable(r.value(2).toString()),
                  qPrintable(r.value(3).toString()));
        for (int n = 0; n < kCajas; ++n)
            qInfo("locks of workstation %d: %s", n,
                  qPrintable(QDir(m_dir->filePath(u"caja%1"_s.arg(n))).entryList(QDir::Files).join(u' ')));
    }
    QVERIFY2(malos == 0, qPrintable(cifras));
    verificar(inf, false);
}

VT_DB_TEST_MAIN(TestCarga)
#include "tst_carga.moc"
