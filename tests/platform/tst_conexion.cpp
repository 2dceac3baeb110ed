// A connection that meets another workstation's lock gives up within its time
// limit, one that breaks is opened again on its next use, and a database failure
// always reaches the user with a Spanish text.
#include "platform/db/connection.h"
#include "platform/db/counters.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/ui/dialogs.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using vt::DbError;
using vt::db::Engine;
using vt::db::Query;

class TestConexion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureTextIsNeverBlank_data();
    void failureTextIsNeverBlank();
    void heldLockIsToldWithinSeconds();
    void serverLimitsAreSet();
    void brokenConnectionOpensAgainOnNextUse();
    void stoppedWorkstationReleasesItsLocks();
};

void TestConexion::failureTextIsNeverBlank_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("begins");
    QTest::newRow("empty") << QString() << int(DbError::Kind::General)
                           << u"No fue posible completar la operación en la base de datos."_s;
    QTest::newRow("lost") << u"terminating connection due to administrator command"_s
                          << int(DbError::Kind::ConnectionLost) << u"Se perdió la conexión"_s;
    QTest::newRow("busy") << u"canceling statement due to lock timeout"_s << int(DbError::Kind::Busy)
                          << u"Otra estación está guardando"_s;
}

void TestConexion::failureTextIsNeverBlank() {
    QFETCH(QString, driver);
    QFETCH(int, kind);
    QFETCH(QString, begins);
    const DbError e(driver, {}, DbError::Kind(kind));
    vt::test::FakeDialogs dialogs;
    vt::ui::dialogs().error(nullptr, e);
    const QString shown = dialogs.lastMessage();
    QVERIFY2(shown.startsWith(begins), qPrintable(shown));
    // The driver's text is the detail, when there is one.
    QCOMPARE(shown.contains(u"Detalle: "_s), !driver.isEmpty());
    if (!driver.isEmpty())
        QVERIFY(shown.endsWith(driver));
}

void TestConexion::heldLockIsToldWithinSeconds() {
    vt::test::TempDatabase t;
    vt::db::ConnectionSpec spec = t.spec();
    spec.timeouts.lockWaitMs = 1000;
    const QSqlDatabase otra = vt::db::open(spec, u"otra-caja"_s);
    {
        // This workstation is saving: it holds the note counter.
        vt::db::Transaction tx(t.db());
        vt::db::nextCounter(t.db(), u"tblctrl_consecutivos"_s, u"IdNotaVenta"_s);
        QElapsedTimer reloj;
        reloj.start();
        try {
            vt::db::nextCounter(otra, u"tblctrl_consecutivos"_s, u"IdNotaVenta"_s);
            QFAIL("the second workstation got the counter while it was held");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), int(DbError::Kind::Busy));
        }
        QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
    }
    // Once the first one is done the other goes on.
    QCOMPARE(vt::db::nextCounter(otra, u"tblctrl_consecutivos"_s, u"IdNotaVenta"_s), 1);
    vt::db::close(u"otra-caja"_s);
}

void TestConexion::serverLimitsAreSet() {
    if (vt::test::currentEngine() != Engine::PostgreSQL)
        QSKIP("PostgreSQL's own limits");
    vt::test::TempDatabase t;
    vt::db::ConnectionSpec spec = t.spec();
    spec.timeouts = {2000, 60000, 15000, 20, 5, 4};
    const QSqlDatabase db = vt::db::open(spec, u"limites"_s);
    const auto setting = [&](const QString& name) {
        return Query(db, u"SELECT current_setting(:n)"_s).bind(u"n"_s, name).scalar().toString();
    };
    QCOMPARE(setting(u"lock_timeout"_s), u"2s"_s);
    QCOMPARE(setting(u"statement_timeout"_s), u"1min"_s);
    QCOMPARE(setting(u"idle_in_transaction_session_timeout"_s), u"15s"_s);
    vt::db::close(u"limites"_s);
}

void TestConexion::brokenConnectionOpensAgainOnNextUse() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = vt::db::open(t.spec(), u"caja"_s);
    if (t.engine() == Engine::PostgreSQL) {
        // The server ends the session, as a restart does.
        const qint64 pid = Query(db, u"SELECT pg_backend_pid()"_s).scalar().toLongLong();
        Query(t.db(), u"SELECT pg_terminate_backend(:p)"_s).bind(u"p"_s, pid).exec();
        QThread::msleep(200);
        // A statement outside a transaction that meets it runs once more on the
        // connection opened again: the user sees nothing.
        QCOMPARE(Query(db, u"SELECT COUNT(*) FROM tblctrl_consecutivos WHERE 1 = :uno"_s)
                     .bind(u"uno"_s, 1)
                     .scalar()
                     .toInt(),
                 1);
        QVERIFY(Query(db, u"SELECT pg_backend_pid()"_s).scalar().toLongLong() != pid);
        // Inside a transaction what ran before is gone with the session: it fails, and says so.
        {
            vt::db::Transaction tx(db);
            Query(db, u"SELECT COUNT(*) FROM tblcat_productos"_s).scalar();
            const qint64 otro = Query(db, u"SELECT pg_backend_pid()"_s).scalar().toLongLong();
            Query(t.db(), u"SELECT pg_terminate_backend(:p)"_s).bind(u"p"_s, otro).exec();
            QThread::msleep(200);
            try {
                Query(db, u"SELECT COUNT(*) FROM tblcat_productos"_s).scalar();
                QFAIL("a terminated session answered inside its transaction");
            } catch (const DbError& e) {
                QCOMPARE(int(e.kind()), int(DbError::Kind::ConnectionLost));
                QVERIFY(e.message().startsWith(u"Se perdió la conexión con la base de datos"_s));
            }
        }
    } else {
        // The workstation's file was let go underneath.
        QSqlDatabase copia = db;
        copia.close();
    }
    // The next one finds the connection open again.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Query(db, u"SELECT COUNT(*) FROM tblctrl_consecutivos"_s).scalar().toInt(), 1);
    vt::db::Transaction tx(db);
    vt::db::nextCounter(db, u"tblctrl_consecutivos"_s, u"IdNotaVenta"_s);
    tx.commit();
    vt::db::close(u"caja"_s);
}

void TestConexion::stoppedWorkstationReleasesItsLocks() {
    if (vt::test::currentEngine() != Engine::PostgreSQL)
        QSKIP("a stopped SQLite writer holds the file until its process ends");
    vt::test::TempDatabase t;
    vt::db::ConnectionSpec spec = t.spec();
    spec.timeouts.idleInTransactionMs = 500;
    const QSqlDatabase parada = vt::db::open(spec, u"parada"_s);
    spec.timeouts = {};
    spec.timeouts.lockWaitMs = 5000;
    const QSqlDatabase otra = vt::db::open(spec, u"otra"_s);
    {
        // A workstation stops in the middle of a save, holding the counter.
        vt::db::Transaction tx(parada);
        vt::db::nextCounter(parada, u"tblctrl_consecutivos"_s, u"IdNotaVenta"_s);
        QThread::msleep(1500);
        // The server ended its session: the others go on.
        QCOMPARE(vt::db::nextCounter(otra, u"tblctrl_consecutivos"_s, u"IdNotaVenta"_s), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
    }
    // When it wakes up it reconnects on its next action; its half-done save is gone.
    QCOMPARE(vt::db::nextCounter(parada, u"tblctrl_consecutivos"_s, u"IdNotaVenta"_s), 2);
    vt::db::close(u"parada"_s);
    vt::db::close(u"otra"_s);
}

VT_DB_TEST_MAIN_IMPL(QApplication, TestConexion)
#include "tst_conexion.moc"
