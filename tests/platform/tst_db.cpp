/*
 * Runs the database layer against a temporary database of whichever engine
 * `vt::test::TempDatabase` reports, checking that reads, writes, ordering and units of work behave
 * the same from the caller's side. Each slot builds its own temporary database, so rows from one
 * test never reach another. The `_data` slots fill QTest rows that their matching slots fetch with
 * `QFETCH`. Moments are checked by the text they were stored as, so the results do not depend on
 * the machine's zone. Transactions, savepoints and counters are driven through the same connection
 * that the queries use, except where threads open their own.
 */
#include "platform/db/columns_only.h"
#include "platform/db/counters.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/row_reader.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/report/dataset.h"
#include "platform/report/expression.h"
#include "tests/support/test_db.h"
#include "tests/support/zona_horaria.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

using vt::Money;
using vt::db::Query;

// QtTest runs each private slot as a test case in declaration order, and a slot named `X_data`
// supplies the rows for slot `X`.
class TestDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void likeMatcher_data();
    void likeMatcher();
    void caseBlindText_data();
    void caseBlindText();
    void dateRangeBounds();
    void storedMomentForms_data();
    void storedMomentForms();
    void columnsByNameAcrossRuns();
    void datasetCopiesWhatTheQueryReads();
    void momentsPrintAsStored();
    void momentInSummerGapReadsAsStored();
    void namesInSpanishOrder();
    void columnsOnlyReadsNoRow();
    void moneyStoredAndSummedExactly();
    void transactionRollsBackUnlessCommitted();
    void innerFailureDoomsOuter();
    void savepointFailsAlone();
    void concurrentFoliosNeverRepeat();
    void giveBackOnlyWhileUnchanged();
    void changingWriteRefusedWhenNothingChanged_data();
    void changingWriteRefusedWhenNothingChanged();
};

// Columns: a LIKE pattern, a text, and whether the pattern should match. The rows cover `%` and
// `_`, case folding across accented capitals, accents that stay distinct from plain letters, and
// quotes.
void TestDb::likeMatcher_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("prefix") << "FR%"
                            << "freno" << true;
    QTest::newRow("infix accents") << "%MUÑ%"
                                   << "Buje muñón" << true;
    QTest::newRow("accented capital") << "%ÁRBOL%"
                                      << "árbol de levas" << true;
    // Case folds but the accent does not drop, so plain "arbol" does not find "árbol".
    QTest::newRow("accent is not plain letter") << "%arbol%"
                                                << "árbol" << false;
    QTest::newRow("one char") << "A_C"
                              << "abc" << true;
    QTest::newRow("one char needs one") << "A_C"
                                        << "ac" << false;
    // The text is 200 'a's with no 'b', so every placement of the five `%` runs has to be rejected
    // before the answer is false.
    QTest::newRow("many runs") << "%a%a%a%a%a%b" << QString(200, u'a') << false;
    // An empty pattern matches empty text, with no wildcard involved.
    QTest::newRow("empty pattern") << ""
                                   << "" << true;
    QTest::newRow("quote") << "O'RING%"
                           << "o'ring 3mm" << true;
    QTest::newRow("contains, plain text") << "%REN%"
                                          << "freno" << true;
    QTest::newRow("contains, accented text") << "%homo%"
                                             << "JUNTA HOMOCINÉTICA" << true;
    QTest::newRow("contains accent, plain text") << "%ñ%"
                                                 << "nino" << false;
    // U+212A, the Kelvin sign, lowercases to the ASCII 'k' under Unicode case mapping, so `%K%`
    // finds "kit".
    QTest::newRow("Kelvin sign folds to k") << QStringLiteral("%\u212A%") << "kit" << true;
    // The text holds "TSUR U" with a space, so "tsuru" is not a contiguous run of it.
    QTest::newRow("contains, not there") << "%tsuru%"
                                         << "BALATA TSUR U" << false;
}

// The same row is checked twice: once against `likeMatch` directly, and once through SQL LIKE on a
// SQLite connection after `registerSqliteFunctions`.
void TestDb::likeMatcher() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, match);
    QCOMPARE(vt::db::likeMatch(pattern, text), match);
    // SQL's like on SQLite answers the same, every row of a statement alike.
    {
        // A named connection keeps this check apart from the test database. The braces around it
        // end `db` and `q` before `removeDatabase`, which Qt expects to run with no handle still
        // open on the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("like"));
        // `:memory:` gives a fresh, empty SQLite database for this connection only.
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        vt::db::registerSqliteFunctions(db);
        QSqlQuery q(db);
        // The UNION ALL yields two rows from one bound text, the second made by `||`, so LIKE is
        // evaluated twice within one execution.
        QVERIFY(
            q.prepare(QStringLiteral("SELECT t LIKE :p FROM (SELECT :t AS t UNION ALL SELECT :t || '')")));
        q.bindValue(QStringLiteral(":p"), pattern);
        q.bindValue(QStringLiteral(":t"), text);
        QVERIFY(q.exec());
        // Exactly two rows are read; a missing second row fails `q.next()`.
        for (int row = 0; row < 2; ++row) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toBool(), match);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("like"));
}

// Columns: the stored brand, what a user typed, whether `equalsCi` should find it, a LIKE pattern,
// and whether `likeCiEscaped` should find it.
void TestDb::caseBlindText_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("like");
    QTest::newRow("ñ/Ñ") << "PEÑA"
                         << "peña" << true << "%eña%" << true;
    QTest::newRow("á/Á") << "Ángel"
                         << "ÁNGEL" << true << "á%" << true;
    // "ñ" is a letter of its own, so neither comparison treats it as "n".
    QTest::newRow("different letters") << "Peña"
                                       << "Pena" << false << "%ena" << false;
    // The C++ literal gives the pattern `50\%%`: the backslash makes the first `%` literal and the
    // last one a wildcard.
    QTest::newRow("escaped percent") << "50% off"
                                     << "50% OFF" << true << "50\\%%" << true;
    // With the same pattern, "500 off" fails because its third character is '0', not the literal
    // '%'.
    QTest::newRow("escaped percent literal") << "500 off"
                                             << "500 off" << true << "50\\%%" << false;
}

// The Dialect built from the connection writes the WHERE fragments. Each fragment is filled by
// binding `:v`, and the count is 1 or 0 because only one brand is stored.
void TestDb::caseBlindText() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, equal);
    QFETCH(QString, pattern);
    QFETCH(bool, like);
    // A fresh database per data row keeps the count at exactly the one brand inserted below.
    vt::test::TempDatabase t;
    const vt::db::Dialect d(t.db());
    Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES (:m)"))
        .bind(QStringLiteral("m"), stored)
        .exec();
    // The fragment is appended to the SELECT, and the value under test is bound as `:v`.
    const auto count = [&](const QString& where, const QString& v) {
        Query q(t.db(), QStringLiteral("SELECT count(*) FROM tblcat_marcas WHERE ") + where);
        return q.bind(QStringLiteral("v"), v).scalar().toInt();
    };
    QCOMPARE(count(d.equalsCi(QStringLiteral("Marca"), QStringLiteral("v")), typed), equal ? 1 : 0);
    QCOMPARE(count(d.likeCiEscaped(QStringLiteral("Marca"), QStringLiteral("v")), pattern), like ? 1 : 0);
}

// Four moments straddle one day: its last second before, its first and last seconds, and the next
// midnight. BETWEEN is inclusive at both ends, so `rangeStart` must land on the day's midnight and
// `rangeEnd` on its 23:59:59.
void TestDb::dateRangeBounds() {
    vt::test::TempDatabase t;
    const QDate day(2026, 3, 31);
    const QList<QDateTime> moments = {QDateTime(day.addDays(-1), QTime(23, 59, 59)),
                                      QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)),
                                      QDateTime(day.addDays(1), QTime(0, 0))};
    for (const QDateTime& m : moments)
        Query(t.db(),
              QStringLiteral("INSERT INTO Tbl_Hist_CuentasXPagarXCobrar (Fecha, SaldoXPagar, SaldoXCobrar) "
                             "VALUES (:f, 0, 0)"))
            .bind(QStringLiteral("f"), m)
            .exec();
    Query q(t.db(),
            QStringLiteral("SELECT Fecha FROM Tbl_Hist_CuentasXPagarXCobrar WHERE Fecha BETWEEN :a AND :b "
                           "ORDER BY Fecha"));
    q.bind(QStringLiteral("a"), vt::db::rangeStart(day))
        .bind(QStringLiteral("b"), vt::db::rangeEnd(day))
        .exec();
    QList<QDateTime> got;
    while (q.next())
        got << q.dateTime(QStringLiteral("Fecha"));
    // Only the middle two moments may come back, in the ORDER BY order.
    QCOMPARE(got, QList<QDateTime>({moments[1], moments[2]}));
}

// `fromDbValue` is fed text with seconds, text with minutes, a day alone, a QDateTime and a QDate.
// Null, a day the month does not have, and letters in a date's shape must each give an invalid
// QDateTime.
void TestDb::storedMomentForms_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDateTime>("expected");
    const QDate d(2026, 2, 28);
    QTest::newRow("seconds") << QVariant(QStringLiteral("2026-02-28 13:05:09"))
                             << QDateTime(d, QTime(13, 5, 9));
    QTest::newRow("minutes") << QVariant(QStringLiteral("2026-02-28 13:05")) << QDateTime(d, QTime(13, 5));
    // A day with no time reads as that day's midnight.
    QTest::newRow("day only") << QVariant(QStringLiteral("2026-02-28")) << QDateTime(d, QTime(0, 0));
    QTest::newRow("timestamp") << QVariant(QDateTime(d, QTime(1, 2, 3))) << QDateTime(d, QTime(1, 2, 3));
    QTest::newRow("date") << QVariant(d) << QDateTime(d, QTime(0, 0));
    QTest::newRow("null") << QVariant() << QDateTime();
    QTest::newRow("no such day") << QVariant(QStringLiteral("2026-02-30 10:00:00")) << QDateTime();
    QTest::newRow("not a date") << QVariant(QStringLiteral("abcd-ef-gh ij:kl:mn")) << QDateTime();
}

// Equality of QDateTime decides the case, so an invalid result only equals the invalid expected
// value.
void TestDb::storedMomentForms() {
    QFETCH(QVariant, stored);
    QFETCH(QDateTime, expected);
    QCOMPARE(vt::db::fromDbValue(stored), expected);
}

// A column looked up by name is found by position on later rows and runs,
// whatever the case the caller writes it in.
void TestDb::columnsByNameAcrossRuns() {
    // Three brands, M1 to M3, give the query something to filter.
    vt::test::TempDatabase t;
    for (int i = 1; i <= 3; ++i)
        Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES (:m)"))
            .bind(QStringLiteral("m"), QStringLiteral("M%1").arg(i))
            .exec();
    // One Query is built once and then re-bound and re-executed in the loop, so the name lookups
    // must survive a second run.
    Query q(t.db(),
            QStringLiteral("SELECT Id, Marca FROM tblcat_marcas WHERE Marca >= :desde ORDER BY Marca"));
    // ">= M1" selects all three brands and ">= M2" selects two, which is the size checked below.
    for (const QString& desde : {QStringLiteral("M1"), QStringLiteral("M2")}) {
        q.bind(QStringLiteral("desde"), desde).exec();
        QStringList got;
        while (q.next())
            got << q.text(QStringLiteral("Marca")) + q.text(QStringLiteral("marca")) +
                       (q.isNull(QStringLiteral("NoExiste")) ? QString() : QStringLiteral("?"));
        QCOMPARE(got.first(), desde + desde);
        QCOMPARE(got.size(), desde == u"M1" ? 3 : 2);
    }
}

// A report's dataset copied from a query holds every row in order, each value as
// the query gives it (moments included, read from the driver's text on
// PostgreSQL: the usual form, a missing one, a leap day, midnight, one repeated,
// and forms the driver reads itself), read forward only or scrolled, read twice;
// and thousands of rows in order.
void TestDb::datasetCopiesWhatTheQueryReads() {
    // Six rows are inserted with Id from 10 down to 5, so ORDER BY Id reads them in reverse of
    // insertion. Their Fecha values include a null and two repeats.
    vt::test::TempDatabase t;
    const QList<QVariant> fechas{
        QStringLiteral("2026-02-28 13:05:09"), QVariant(),
        QStringLiteral("2024-02-29 00:00:00"), QStringLiteral("2025-12-31 23:59:59"),
        QStringLiteral("2025-12-31 23:59:59"), QStringLiteral("2024-02-29 00:00:00")};
    for (int i = 0; i < fechas.size(); ++i) {
        Query q(t.db(),
                QStringLiteral("INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Subtotal, "
                               "FechaFactura) VALUES (:id, :f, :c, :t, :s, :ff)"));
        // With i from 0 to 5, `i + 1` stays below 10, so the single '0' in the FechaFactura text
        // still gives a two-digit day. Total runs up to 1234567 × 5 = 6172835 units.
        q.bind(QStringLiteral("id"), 10 - i)
            .bind(QStringLiteral("c"), i)
            .bind(QStringLiteral("t"), Money::fromUnits(1234567 * i))
            .bind(QStringLiteral("s"), 0.5 * i)
            .bind(QStringLiteral("ff"), QStringLiteral("2026-01-0%1 08:00:00").arg(i + 1));
        // A missing moment goes through `bindNull` rather than binding an empty QVariant.
        if (fechas[i].isNull())
            q.bindNull(QStringLiteral("f"));
        else
            q.bind(QStringLiteral("f"), fechas[i]);
        q.exec();
    }
    const bool pg = t.engine() == vt::db::Engine::PostgreSQL;
    QStringList sqls{
        QStringLiteral("SELECT Id, Fecha, Cliente, Total, Subtotal, FechaFactura, "
                       "CAST(Id AS VARCHAR(10)) AS Texto FROM tblctrl_saldosventas ORDER BY Id")};
    // Rows enough to fill several of the dataset's blocks.
    sqls << QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                           "SELECT i, 'r' || CAST(i AS VARCHAR(10)) AS t FROM n ORDER BY i");
    // These TIMESTAMP literals, with fractional seconds, a three-digit year and 'infinity', are
    // only sent to PostgreSQL.
    if (pg)
        sqls << QStringLiteral(
            "SELECT TIMESTAMP '2026-03-01 10:00:00.25' AS t UNION ALL "
            "SELECT TIMESTAMP '0900-03-01 10:00:00' UNION ALL SELECT NULL UNION ALL "
            "SELECT TIMESTAMP 'infinity' UNION ALL SELECT TIMESTAMP '2026-03-01 10:00:00'");
    // For each statement, the reference values are read straight from a plain QSqlQuery, one
    // column at a time.
    for (const QString& sql : sqls) {
        QSqlQuery esperado(t.db());
        QVERIFY(esperado.exec(sql));
        QList<QVariantList> filas;
        while (esperado.next()) {
            QVariantList fila;
            for (int c = 0; c < esperado.record().count(); ++c)
                fila << esperado.value(c);
            filas << fila;
        }
        // The dataset is built from both a forward-only query and a scrollable one, and each must
        // copy the same rows.
        for (bool forwardOnly : {true, false}) {
            QSqlQuery q(t.db());
            q.setForwardOnly(forwardOnly);
            QVERIFY(q.exec(sql));
            // Column 1 holds moments only in the first statement (Fecha). The recursive statement
            // has text there, and the last statement has a single column, so `packsMoments(1)`
            // must be false for both.
            if (pg) // the moments read from the driver's text
                QCOMPARE(vt::db::RowReader(q).packsMoments(1), sql == sqls.first());
            const vt::report::SqlDataset ds(QStringLiteral("DS"), q);
            // Row counts must agree, including the 5000 rows of the recursive statement.
            QCOMPARE(ds.rowCount(), filas.size());
            for (int vez = 0; vez < 2; ++vez) // (a moment is made the first time it is read)
                for (int r = 0; r < filas.size(); ++r)
                    for (int c = 0; c < filas[r].size(); ++c) {
                        // QDateTime equality compares instants, so the time spec and the ISO text
                        // with milliseconds are also compared; this catches a value that shows the
                        // same instant in another form.
                        const QVariant v = ds.value(r, c), e = filas[r][c];
                        QCOMPARE(v.metaType(), e.metaType());
                        QCOMPARE(v.isNull(), e.isNull());
                        QCOMPARE(v, e);
                        if (e.typeId() == QMetaType::QDateTime) {
                            QCOMPARE(v.toDateTime().timeSpec(), e.toDateTime().timeSpec());
                            QCOMPARE(v.toDateTime().toString(Qt::ISODateWithMs),
                                     e.toDateTime().toString(Qt::ISODateWithMs));
                        }
                    }
        }
    }
}

// Names sort in the program's one order on both engines: case and accents
// ignored, ñ after n, signs before digits before letters, names equal so far by
// their bytes; the same whatever locale the PostgreSQL server was made with.
void TestDb::namesInSpanishOrder() {
    // The list is the expected order itself, from signs and digits through accented and ñ names.
    vt::test::TempDatabase t;
    const QStringList orden{u"(A)"_s,
                            u"$5"_s,
                            u"10"_s,
                            u"9"_s,
                            u"A 1"_s,
                            u"A_1"_s,
                            u"A-1"_s,
                            u"A.1"_s,
                            u"A1"_s,
                            u"Accesorios"_s,
                            u"amortiguadores"_s,
                            u"Ana"_s,
                            u"ana"_s,
                            u"Ana María"_s,
                            u"Anab"_s,
                            u"Ángel Ruiz"_s,
                            u"Árboles de Levas"_s,
                            u"Beto"_s,
                            u"Bujías"_s,
                            u"Érika"_s,
                            u"Nube"_s,
                            u"NUÑEZ"_s,
                            u"Nuñez"_s,
                            u"Núñez"_s,
                            u"nz"_s,
                            u"Ñandú"_s,
                            u"ño"_s,
                            u"Ópticos"_s,
                            u"Óscar Núñez"_s,
                            u"Suspensión"_s,
                            u"taller el güero"_s,
                            u"Zapatas"_s,
                            u"Zúñiga Refacciones"_s};
    // With 33 names, reversing and then rotating by 11 makes insertion start at the 22nd expected
    // name and walk back to the first. It then runs from the last name back to the 23rd, so
    // neither insertion order nor its reverse can pass as sorted.
    QStringList revueltos = orden;
    std::reverse(revueltos.begin(), revueltos.end());
    std::rotate(revueltos.begin(), revueltos.begin() + 11, revueltos.end());
    for (const QString& n : revueltos)
        Query(t.db(), QStringLiteral("INSERT INTO tblcat_familias (Familia) VALUES (:f)"))
            .bind(QStringLiteral("f"), n)
            .exec();
    // `nameOrder` supplies the ORDER BY expression for the column; the engine does the sorting.
    Query q(t.db(), QStringLiteral("SELECT Familia FROM tblcat_familias ORDER BY ") +
                        vt::db::nameOrder(QStringLiteral("Familia")));
    q.exec();
    QStringList leidos;
    // Rows not in the expected list are skipped, so only the relative order of these names is
    // compared.
    while (q.next())
        if (orden.contains(q.text(QStringLiteral("Familia"))))
            leidos << q.text(QStringLiteral("Familia"));
    QCOMPARE(leidos, orden);
}

// A moment another workstation stored inside the hour this zone skips when
// summer time starts reads back as stored, by the query layer, its value and a
// report's dataset alike, and is written back the same.
void TestDb::momentInSummerGapReadsAsStored() {
    // `ScopedTimeZone` sets the process zone for this test's scope. The stored 02:30 is a local
    // time this zone does not have on that day.
    vt::test::ScopedTimeZone tijuana("America/Tijuana");
    vt::test::TempDatabase t;
    const QString guardado = QStringLiteral("2027-03-14 02:30:00");
    // The moment is bound as text, the form another workstation's write would leave in the row.
    Query(t.db(), QStringLiteral("INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total) "
                                 "VALUES (1, :f, 1, 0)"))
        .bind(QStringLiteral("f"), guardado)
        .exec();
    Query q(t.db(), QStringLiteral("SELECT Fecha FROM tblctrl_saldosventas"));
    q.exec();
    QVERIFY(q.next());
    // Three paths must round-trip to the stored text through `toDbText`: the Query's `dateTime`,
    // `fromDbValue` on the raw value, and `fromDbValue` on a dataset's copy.
    QCOMPARE(vt::db::toDbText(q.dateTime(QStringLiteral("Fecha"))), guardado);
    QCOMPARE(vt::db::toDbText(vt::db::fromDbValue(q.value(QStringLiteral("Fecha")))), guardado);
    QSqlQuery leida(t.db());
    QVERIFY(leida.exec(QStringLiteral("SELECT Fecha FROM tblctrl_saldosventas")));
    const vt::report::SqlDataset ds(QStringLiteral("DS"), leida);
    QCOMPARE(vt::db::toDbText(vt::db::fromDbValue(ds.value(0, 0))), guardado);
}

// A moment of a report's dataset prints the day and time stored, in every date
// pattern the shipped templates use and as plain text, the same from
// PostgreSQL's timestamps (packed from the driver's text) as from SQLite's text
// (with a pattern) and as from the local QDateTime the dataset gives; again once that QDateTime
// was made; a pattern with the zone still names it; a missing moment prints empty.
void TestDb::momentsPrintAsStored() {
    // Rows with Id 1 to 4; the fourth stores a null Fecha.
    vt::test::TempDatabase t;
    const QStringList guardados{QStringLiteral("2024-03-05 13:07:09"), QStringLiteral("2024-02-29 00:00:00"),
                                QStringLiteral("2026-12-31 23:59:59"), QString()};
    for (int i = 0; i < guardados.size(); ++i) {
        Query q(t.db(), QStringLiteral("INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total) "
                                       "VALUES (:id, :f, 1, 0)"));
        q.bind(QStringLiteral("id"), i + 1);
        if (guardados[i].isEmpty())
            q.bindNull(QStringLiteral("f"));
        else
            q.bind(QStringLiteral("f"), guardados[i]);
        q.exec();
    }
    const bool pg = t.engine() == vt::db::Engine::PostgreSQL;
    Query q(t.db(), QStringLiteral("SELECT Id, Fecha FROM tblctrl_saldosventas ORDER BY Id"));
    q.exec();
    // On PostgreSQL, the reader must take column 1 from the driver's text.
    if (pg)
        QVERIFY(vt::db::RowReader(q.raw()).packsMoments(1));
    // The dataset copies the rows, and `q.finish()` then releases the query, so every later
    // evaluation reads the dataset alone.
    auto ds = std::make_shared<vt::report::SqlDataset>(QStringLiteral("DS"), q.raw());
    q.finish();
    vt::report::Sources fuentes;
    fuentes.addDataset(ds);
    // The expression names column Fecha of the dataset registered as "DS" in `fuentes`.
    const vt::report::Expression fecha(QStringLiteral("[DS.\"Fecha\"]"), fuentes);
    // A minimal context pinned to one row, whose scope is that row alone, on page 1; the loop
    // moves it by setting `fila`.
    struct Fila : vt::report::EvalContext {
        int fila = 0;
        int currentRow(const vt::report::Dataset*) const override { return fila; }
        QList<int> scopeRows(const vt::report::Dataset*) const override { return {fila}; }
        int pageNumber() const override { return 1; }
    } ctx;
    // An empty format prints the value unpatterned. The others are date patterns, the last with
    // the zone letter `t`.
    const QStringList formatos{QString(),
                               QStringLiteral("date:dd/MM/yyyy HH:mm"),
                               QStringLiteral("date:dd/MMM/yyyy HH:mm"),
                               QStringLiteral("date:dd/MM/yyyy"),
                               QStringLiteral("date:dd/MMMM/yyyy"),
                               QStringLiteral("date:HH:mm"),
                               QStringLiteral("date:HH:mm t")};
    for (int vez = 0; vez < 2; ++vez) // the second time, after the dataset made its QDateTime
        for (int r = 0; r < guardados.size(); ++r) {
            ctx.fila = r;
            // `texto` is what SQLite hands back, and `local` is the same moment parsed into a
            // QDateTime, as PostgreSQL's driver would give it.
            const QVariant texto = guardados[r].isEmpty() ? QVariant() : QVariant(guardados[r]);
            const QVariant local = guardados[r].isEmpty()
                                       ? QVariant()
                                       : QVariant(QDateTime::fromString(guardados[r], Qt::ISODate));
            // What the dataset gives: PostgreSQL's driver gives a local QDateTime, SQLite the text.
            const QVariant dado = pg ? local : texto;
            for (const QString& formato : formatos) {
                // The evaluated text must equal `formatValue` applied to what the dataset gives.
                // With a pattern, it must also equal `formatValue` on both the text form and the
                // local form.
                const QString escrito = fecha.evaluate(ctx, formato);
                QCOMPARE(escrito, vt::report::formatValue(dado, formato));
                if (!formato.isEmpty()) { // (without one, SQLite's text prints as it is stored)
                    QCOMPARE(escrito, vt::report::formatValue(texto, formato));
                    QCOMPARE(escrito, vt::report::formatValue(local, formato));
                }
            }
            // The dataset's own value must equal what the driver gives, null included.
            if (dado.isNull())
                QVERIFY(ds->value(r, 1).isNull());
            else
                QCOMPARE(ds->value(r, 1), dado);
        }
    // Fixed spot checks on row 0: with no pattern, PostgreSQL prints `dd/MM/yyyy HH:mm:ss` and
    // SQLite prints the stored text. `MMMM` yields the Spanish month name.
    ctx.fila = 0;
    QCOMPARE(fecha.evaluate(ctx, QString()),
             pg ? QStringLiteral("05/03/2024 13:07:09") : QStringLiteral("2024-03-05 13:07:09"));
    QCOMPARE(fecha.evaluate(ctx, QStringLiteral("date:dd/MM/yyyy HH:mm")),
             QStringLiteral("05/03/2024 13:07"));
    QCOMPARE(fecha.evaluate(ctx, QStringLiteral("date:dd/MMMM/yyyy")), QStringLiteral("05/marzo/2024"));
    // Row 3 holds no moment, so even a date pattern prints empty.
    ctx.fila = 3;
    QCOMPARE(fecha.evaluate(ctx, QStringLiteral("date:dd/MM/yyyy HH:mm")), QString());
}

// While a ColumnsOnly scope lives (the designer), a read gives the columns it
// would give, named as they would be, and no row; a write still runs; once the
// scope ends, reads give their rows again.
void TestDb::columnsOnlyReadsNoRow() {
    // `nota(id)` stores a sale on day `id` of the month at 10:00, with a Total of 10000 × id
    // units.
    vt::test::TempDatabase t;
    const auto nota = [&](int id) {
        Query(t.db(), QStringLiteral("INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total) "
                                     "VALUES (:id, :f, 1, :t)"))
            .bind(QStringLiteral("id"), id)
            .bind(QStringLiteral("f"), QDateTime(QDate(2024, 3, id), QTime(10, 0)))
            .bind(QStringLiteral("t"), Money::fromUnits(10000 * id))
            .exec();
    };
    for (int id = 1; id <= 3; ++id)
        nota(id);
    // One grouped aggregate and one CTE, both filtered on a `:f1`/`:f2` range that covers the
    // whole year.
    const QStringList sqls{
        QStringLiteral("SELECT A.Cliente, CAST(SUM(A.Total) AS BIGINT) AS venta, COUNT(*) FROM "
                       "tblctrl_saldosventas A WHERE A.Fecha BETWEEN :f1 AND :f2 GROUP BY A.Cliente "
                       "ORDER BY venta DESC"),
        QStringLiteral("WITH n AS (SELECT Id, Total FROM tblctrl_saldosventas WHERE Fecha >= :f1 AND Fecha "
                       "<= :f2) SELECT n.Id, n.Total AS importe FROM n ORDER BY n.Id")};
    // The Query is returned in a `unique_ptr` so it outlives the lambda, which keeps its raw
    // QSqlQuery alive for the dataset built from it.
    const auto run = [&](const QString& sql) {
        auto q = std::make_unique<Query>(t.db(), sql);
        q->bind(QStringLiteral("f1"), QStringLiteral("2024-01-01 00:00:00"))
            .bind(QStringLiteral("f2"), QStringLiteral("2024-12-31 23:59:59"))
            .exec();
        return q;
    };
    // Names are lowercased before comparing, since engines may fold unquoted aliases differently.
    const auto names = [](const QSqlRecord& r) {
        QStringList out;
        for (int i = 0; i < r.count(); ++i)
            out << r.fieldName(i).toLower();
        return out;
    };
    // Each statement is first run outside the scope, to record its columns and confirm it has
    // rows. It is then run again while a ColumnsOnly scope lives.
    for (const QString& sql : sqls) {
        const auto whole = run(sql);
        const QStringList columns = names(whole->raw().record());
        const vt::report::SqlDataset wholeSet(QStringLiteral("DS"), whole->raw());
        QVERIFY(wholeSet.rowCount() > 0);
        // The scope is declared inside the loop body, so it ends at each iteration and the next
        // `whole` run reads rows again.
        const vt::db::ColumnsOnly columnsOnly;
        QVERIFY(vt::db::ColumnsOnly::active());
        const auto alone = run(sql);
        QCOMPARE(names(alone->raw().record()), columns);
        const vt::report::SqlDataset set(QStringLiteral("DS"), alone->raw());
        QCOMPARE(set.columns().size(), columns.size());
        QCOMPARE(set.rowCount(), 0);
        // A third run in the same scope must also give no row through `next()`.
        QVERIFY(!run(sql)->next());
    }
    // A model the screen already filled lends its columns and is asked for no row.
    QSqlQueryModel model;
    // The model runs its query before any scope opens, so it already holds the three rows.
    model.setQuery(QStringLiteral("SELECT Id, Total FROM tblctrl_saldosventas ORDER BY Id"), t.db());
    {
        const vt::db::ColumnsOnly columnsOnly;
        const vt::report::SqlDataset fromModel(QStringLiteral("DSM"), &model);
        QCOMPARE(fromModel.columns().size(), 2);
        QCOMPARE(fromModel.rowCount(), 0);
        nota(4); // a write runs as usual
    }
    // Leaving the braces ended the scope.
    QVERIFY(!vt::db::ColumnsOnly::active());
    // Four rows show that the write made inside the scope was kept.
    QCOMPARE(Query(t.db(), QStringLiteral("SELECT COUNT(*) FROM tblctrl_saldosventas")).scalar().toInt(), 4);
    // The model still holds the three rows it read before the fourth was inserted, and the dataset
    // built from it now copies them.
    QCOMPARE(vt::report::SqlDataset(QStringLiteral("DSM"), &model).rowCount(), 3);
}

// A thousand rows of 0.1 and 1234567.0001 are inserted. Their sums must come out exactly 100 and
// 1234567000.1, which a running sum of binary doubles for 0.1 would not give.
void TestDb::moneyStoredAndSummedExactly() {
    vt::test::TempDatabase t;
    for (int i = 0; i < 1000; ++i)
        Query(t.db(),
              QStringLiteral("INSERT INTO tblctrl_credito (Cliente, Cantidad, Saldo) VALUES (1, :c, :s)"))
            .bind(QStringLiteral("c"), *Money::parse(u"0.1"))
            .bind(QStringLiteral("s"), *Money::parse(u"1234567.0001"))
            .exec();
    Query q(t.db(), QStringLiteral("SELECT sum(Cantidad) AS c, sum(Saldo) AS s FROM tblctrl_credito"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.money(QStringLiteral("c")), Money::fromPesos(100));
    // 1000 × 1234567.0001 = 1234567000.1, printed with four decimals as shown.
    QCOMPARE(q.money(QStringLiteral("s")).toString(4), QStringLiteral("1234567000.1000"));
}

void TestDb::transactionRollsBackUnlessCommitted() {
    vt::test::TempDatabase t;
    const QString insert = QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('X')");
    // The throw leaves the scope before `commit()`, so the Transaction's destructor must undo the
    // insert.
    try {
        vt::db::Transaction tx(t.db());
        Query(t.db(), insert).exec();
        throw vt::BusinessError(QStringLiteral("algo falló"));
    } catch (const vt::BusinessError&) {
    }
    QCOMPARE(Query(t.db(), QStringLiteral("SELECT count(*) FROM tblcat_marcas")).scalar().toInt(), 0);
    {
        // The same insert, committed this time, remains: the count goes from 0 to 1.
        vt::db::Transaction tx(t.db());
        Query(t.db(), insert).exec();
        tx.commit();
    }
    QCOMPARE(Query(t.db(), QStringLiteral("SELECT count(*) FROM tblcat_marcas")).scalar().toInt(), 1);
}

// The inner Transaction joins the outer one. Dropping it uncommitted must make the outer
// `commit()` throw DbError and undo both 'A' and 'B'.
void TestDb::innerFailureDoomsOuter() {
    vt::test::TempDatabase t;
    {
        vt::db::Transaction outer(t.db());
        Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('A')")).exec();
        {
            vt::db::Transaction inner(t.db());
            Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('B')")).exec();
            // no commit: the inner part failed
        }
        QVERIFY_THROWS_EXCEPTION(vt::DbError, outer.commit());
    }
    QCOMPARE(Query(t.db(), QStringLiteral("SELECT count(*) FROM tblcat_marcas")).scalar().toInt(), 0);
    // After the failed commit, no transaction is left open on the connection.
    QVERIFY(!vt::db::inTransaction(t.db()));
}

// A savepoint not released undoes only its own part, a refused statement and a
// failed inner unit of work included, and the outer unit of work still commits.
void TestDb::savepointFailsAlone() {
    vt::test::TempDatabase t;
    // Reads the brands sorted and joined by commas, so a whole table state compares as one string.
    auto marcas = [&] {
        QStringList m;
        Query q(t.db(), QStringLiteral("SELECT Marca FROM tblcat_marcas ORDER BY Marca"));
        q.exec();
        while (q.next())
            m << q.value(0).toString();
        return m.join(u',');
    };
    {
        vt::db::Transaction outer(t.db());
        Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('A')")).exec();
        try {
            // 'B' and everything after it belong to this savepoint. At the latest, the second
            // insert of Id 1 is refused, and the DbError leaves both `inner` and `sp` uncommitted.
            vt::db::Savepoint sp(t.db());
            Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('B')")).exec();
            vt::db::Transaction inner(t.db()); // joins, then fails
            Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Id, Marca) VALUES (1, 'dup')")).exec();
            Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Id, Marca) VALUES (1, 'dup')")).exec();
            inner.commit();
            sp.release();
        } catch (const vt::DbError&) {
        }
        {
            // A second savepoint, released, keeps 'C' inside the outer unit of work.
            vt::db::Savepoint sp(t.db());
            Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('C')")).exec();
            sp.release();
        }
        outer.commit();
    }
    QCOMPARE(marcas(), QStringLiteral("A,C"));
    QVERIFY(!vt::db::inTransaction(t.db()));
    {
        // Never released, so 'D' is undone on leaving the braces, and the table still reads "A,C".
        vt::db::Savepoint alone(t.db()); // outside a unit of work: one of its own
        Query(t.db(), QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('D')")).exec();
    }
    QCOMPARE(marcas(), QStringLiteral("A,C"));
}

namespace {
// Draws `m_n` folios on a connection of its own, opened and closed in `run()`, because a Qt SQL
// connection is used only from the thread that created it.
class FolioTaker : public QThread {
public:
    FolioTaker(vt::test::TempDatabase& t, int n)
        : m_t(t)
        , m_n(n) {}
    // Filled on the worker thread; the test reads `folios` and `error` only after `wait()`
    // returns.
    QList<qint64> folios;
    QString error;

protected:
    void run() override {
        // The object's address names the connection, so the three takers running at once get
        // distinct names.
        const QString name = QStringLiteral("taker-%1").arg(quintptr(this));
        try {
            QSqlDatabase db = vt::db::open(m_t.spec(), name);
            for (int i = 0; i < m_n; ++i)
                folios << vt::db::nextCounter(db, QStringLiteral("tblctrl_consecutivos"),
                                              QStringLiteral("IdNotaVenta"));
        } catch (const vt::DbError& e) {
            // Only a DbError is captured as text for the main thread to report.
            error = e.text();
        }
        // `db` was declared inside the try, so it is already gone when the named connection is
        // closed.
        vt::db::close(name);
    }

private:
    vt::test::TempDatabase& m_t;
    int m_n;
};
} // namespace

// Three threads draw 60 folios each at the same time, from the same counter.
void TestDb::concurrentFoliosNeverRepeat() {
    vt::test::TempDatabase t;
    constexpr int kEach = 60;
    FolioTaker a(t, kEach), b(t, kEach), c(t, kEach);
    a.start();
    b.start();
    c.start();
    a.wait();
    b.wait();
    c.wait();
    QVERIFY2(a.error.isEmpty() && b.error.isEmpty() && c.error.isEmpty(),
             qPrintable(a.error + b.error + c.error));
    QSet<qint64> all;
    for (const auto* taker : {&a, &b, &c})
        for (qint64 f : taker->folios)
            all.insert(f);
    // 180 distinct values means no folio was handed out twice.
    QCOMPARE(all.size(), 3 * kEach);
    // A highest folio of 3 × 60 = 180, among 180 distinct values, ties the top folio to the count
    // drawn.
    QCOMPARE(*std::max_element(all.begin(), all.end()), qint64(3 * kEach));
}

void TestDb::giveBackOnlyWhileUnchanged() {
    vt::test::TempDatabase t;
    const QString table = QStringLiteral("Tbl_App_Consecutivos");
    const QString col = QStringLiteral("FacturaConsecutivo");
    // A folio can be given back only while it is still the latest drawn, and the next take then
    // hands out the same value.
    const qint64 first = vt::db::takeCounter(t.db(), table, col);
    QVERIFY(vt::db::giveBackCounter(t.db(), table, col, first));
    const qint64 again = vt::db::takeCounter(t.db(), table, col);
    QCOMPARE(again, first);
    // Once a later folio has been drawn, giving back the earlier one must be refused.
    vt::db::takeCounter(t.db(), table, col); // someone else drew the next one
    QVERIFY(!vt::db::giveBackCounter(t.db(), table, col, again));
    {
        // Inside an open Transaction, `takeCounter` must throw DbError rather than draw.
        vt::db::Transaction tx(t.db());
        QVERIFY_THROWS_EXCEPTION(vt::DbError, vt::db::takeCounter(t.db(), table, col));
    }
}

// A write that must change a row throws the caller's message when it changed
// none (another workstation got there first), and the unit of work it ran in
// keeps nothing; with RETURNING it is left on the row it changed.
void TestDb::changingWriteRefusedWhenNothingChanged_data() {
    // Each row is a write aimed at the bank row inserted with Cantidad 5, and whether it should
    // change that row.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("changes");
    QTest::newRow("update, row there")
        << QStringLiteral("UPDATE tbl_app_bancos SET Cantidad = 7 WHERE Id = :id") << true;
    // The row holds Cantidad 5, so the condition `Cantidad = 3` matches nothing.
    QTest::newRow("update, condition no longer holds")
        << QStringLiteral("UPDATE tbl_app_bancos SET Cantidad = 7 WHERE Id = :id AND Cantidad = 3") << false;
    QTest::newRow("delete, row there") << QStringLiteral("DELETE FROM tbl_app_bancos WHERE Id = :id") << true;
    // `:id + 1000` targets an Id no row has.
    QTest::newRow("delete, row gone")
        << QStringLiteral("DELETE FROM tbl_app_bancos WHERE Id = :id + 1000") << false;
    QTest::newRow("delete returning, row there")
        << QStringLiteral("DELETE FROM tbl_app_bancos WHERE Id = :id RETURNING Cantidad") << true;
    QTest::newRow("delete returning, row gone")
        << QStringLiteral("DELETE FROM tbl_app_bancos WHERE Id = :id + 1000 RETURNING Cantidad") << false;
}

// The target row is inserted outside the Transaction. The Cuenta 2 row inserted inside it shows
// whether the unit of work was kept.
void TestDb::changingWriteRefusedWhenNothingChanged() {
    QFETCH(QString, sql);
    QFETCH(bool, changes);
    vt::test::TempDatabase t;
    const qint64 id = Query(t.db(), QStringLiteral("INSERT INTO tbl_app_bancos (Cuenta, Tipo, Cantidad) "
                                                   "VALUES (1, 2, 5) RETURNING Id"))
                          .insertReturningId();
    const QString refusal = QStringLiteral("Ya lo hizo otra estación");
    QString message;
    {
        vt::db::Transaction tx(t.db());
        Query(t.db(), QStringLiteral("INSERT INTO tbl_app_bancos (Cuenta, Tipo, Cantidad) VALUES (2, 2, 9)"))
            .exec();
        try {
            Query q(t.db(), sql);
            // When no row changed, `execChanging` throws BusinessError carrying `refusal`, which
            // skips `commit()` and lets the Transaction undo the Cuenta 2 insert.
            q.bind(QStringLiteral("id"), id).execChanging(refusal);
            // With RETURNING, the query stands on the deleted row, whose Cantidad was 5.
            if (sql.contains(QStringLiteral("RETURNING")))
                QCOMPARE(q.value(0).toLongLong(), qint64(5));
            // The RETURNING result is released before the commit.
            q.finish();
            tx.commit();
        } catch (const vt::BusinessError& e) {
            message = e.message();
        }
    }
    // The message is empty when the write changed its row, and equals `refusal` otherwise.
    QCOMPARE(message, changes ? QString() : refusal);
    // The Cuenta 2 row survives only when the Transaction committed.
    QCOMPARE(Query(t.db(), QStringLiteral("SELECT COUNT(*) FROM tbl_app_bancos WHERE Cuenta = 2"))
                 .scalar()
                 .toInt(),
             changes ? 1 : 0);
}

// The moc include follows because the Q_OBJECT class is declared in this .cpp file.
VT_DB_TEST_MAIN(TestDb)
#include "tst_db.moc"
