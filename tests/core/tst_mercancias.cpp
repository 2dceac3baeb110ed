/*
 * Checks that the goods snapshot writes one list per calendar day, with one row per family, and
 * that a workstation whose clock runs behind adds no second list for a day already covered. Each
 * step fixes the clock and calls core::saveMercancias. It then checks the running row count of
 * tbl_hist_mercancias and the FechaActual stamp.
 */
#include "core/mercancias.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/money.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QTest>

using vt::Money;
using vt::db::Query;

class TestMercancias : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneListACalendarDay();
};

void TestMercancias::oneListACalendarDay() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    // Rows one snapshot should add: the families already seeded plus the two inserted next, one
    // row per family.
    const int familias =
        Query(db, QStringLiteral("SELECT count(*) FROM tblcat_familias")).scalar().toInt() + 2;
    Query(db, QStringLiteral(
                  "INSERT INTO tblcat_familias (Id, Familia) VALUES (501, 'Frenos'), (502, 'Filtros')"))
        .exec();
    Query(db, QStringLiteral("INSERT INTO tblcat_productos (Id, Parte, Familia, Existencia, Costo1, Moneda) "
                             "VALUES ('F1', 'Balata', 501, 3, 100.5, 'Pesos')"))
        .exec();

    struct Step {
        QDateTime moment;
        int inserted;
    };
    const QDate day(2026, 3, 9);
    // Only the first call on a day that has no list yet writes rows. The 23:52 and 23:54 calls
    // fall on the earlier day after the next day's list exists, so they add nothing.
    const QList<Step> steps = {
        {QDateTime(day, QTime(9, 15)), familias},               // first change of the day
        {QDateTime(day, QTime(17, 40)), 0},                     // second change of the day
        {QDateTime(day, QTime(23, 59, 0)), 0},                  // a minute before midnight
        {QDateTime(day.addDays(1), QTime(0, 0, 30)), familias}, // just after midnight
        {QDateTime(day.addDays(1), QTime(0, 1)), 0},
        {QDateTime(day, QTime(23, 52)), 0}, // a workstation 10 minutes behind
        {QDateTime(day.addDays(1), QTime(0, 3)), 0},
        {QDateTime(day, QTime(23, 54)), 0},
    };
    int total = 0;
    QDateTime lastSnapshot;
    for (const Step& s : steps) {
        vt::clock::ScopedFixed fixed(s.moment);
        // The return value says whether rows were written, so it must be true exactly on the steps
        // that insert.
        QCOMPARE(core::saveMercancias(db), s.inserted > 0);
        total += s.inserted;
        if (s.inserted > 0)
            lastSnapshot = s.moment;
        QCOMPARE(Query(db, QStringLiteral("SELECT count(*) FROM tbl_hist_mercancias")).scalar().toInt(),
                 total);
        // FechaActual follows the moment of the last call that wrote rows, not the moment of the
        // last call.
        QCOMPARE(vt::db::fromDbValue(
                     Query(db, QStringLiteral("SELECT FechaActual FROM Tbl_App_Consecutivos")).scalar()),
                 lastSnapshot);
    }
    Query q(db, QStringLiteral(
                    "SELECT total, fecha FROM tbl_hist_mercancias WHERE familia = 501 ORDER BY fecha"));
    q.exec();
    QVERIFY(q.next());
    // Stock 3 at cost 100.5 gives 3 × 100.5 = 301.5 for family 501.
    QCOMPARE(q.money(QStringLiteral("total")), *Money::parse(u"301.5"));
    QCOMPARE(q.dateTime(QStringLiteral("fecha")), steps.first().moment);
    QVERIFY(q.next());
    QCOMPARE(q.dateTime(QStringLiteral("fecha")), steps.at(3).moment);
}

VT_DB_TEST_MAIN(TestMercancias)
#include "tst_mercancias.moc"
