// Reading a grid's rows ends, also for a model that was never given a query
// or whose query found nothing.
#include "platform/ui/grid_rows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks that readAll, readUpTo and readRestLater each leave the model with every row: none when
// it never had a query or found nothing, and 1000 for a query longer than one batch.
class TestGridRows : public QObject {
    Q_OBJECT
    QSqlDatabase m_db;

private Q_SLOTS:
    void initTestCase() {
        // A named connection that stays open for the whole test, since an in-memory SQLite
        // database lasts only while its connection is open.
        m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"filas"_s);
        m_db.setDatabaseName(u":memory:"_s);
        QVERIFY(m_db.open());
        QSqlQuery q(m_db);
        QVERIFY(q.exec(u"CREATE TABLE t (n INTEGER)"_s));
        // The recursive CTE yields 1 through 1000, one row each.
        QVERIFY(q.exec(u"WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000) "
                       u"INSERT INTO t SELECT n FROM s"_s));
    }

    void ends_data() {
        QTest::addColumn<QString>("sql"); // none: the model never had a query
        QTest::addColumn<int>("rows");
        QTest::newRow("no query yet") << QString() << 0;
        QTest::newRow("nothing found") << u"SELECT n FROM t WHERE n < 0"_s << 0;
        QTest::newRow("more than a batch") << u"SELECT n FROM t"_s << 1000;
    }
    void ends() {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        for (int way = 0; way < 3; ++way) {
            // A fresh model for each way, so no way starts from rows another one read.
            QSqlQueryModel model;
            if (!sql.isEmpty())
                model.setQuery(QSqlQuery(sql, m_db));
            if (way == 0) {
                vt::ui::readAll(&model);
            } else if (way == 1) {
                vt::ui::readUpTo(&model, 5000);
            } else {
                vt::ui::readRestLater(&model);
                QTRY_COMPARE(model.rowCount(), rows);
                QTest::qWait(20); // nothing more is queued
            }
            QCOMPARE(model.rowCount(), rows);
        }
    }
};

// Runs without a GUI application; only the SQL model is needed.
QTEST_GUILESS_MAIN(TestGridRows)
#include "tst_grid_rows.moc"
