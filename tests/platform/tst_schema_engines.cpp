// The empty database is the same on SQLite and PostgreSQL: the same tables and
// views, the same columns holding the same class of value with the same nullness,
// default and autonumber, the same primary keys and the same indexes. What an
// engine's own files of db/ make (its case-insensitive lookups, its catalogue
// search) is that engine's own and is left out.
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using vt::db::Engine;
using vt::db::Query;
using vt::test::TempDatabase;

namespace {

// Facts about one database, by kind, each a line of lower-case names.
using Facts = QMap<QString, QStringList>;

// The five kinds of fact compared. They give sameOnBothEngines its data rows, and the upgrade test
// checks them one by one against a new database.
const QStringList kKinds = {QStringLiteral("tables"), QStringLiteral("views"), QStringLiteral("columns"),
                            QStringLiteral("primary keys"), QStringLiteral("indexes")};

// Tables whose key is a number the program always gives (the note folio), which
// SQLite nonetheless makes its row id.
const QSet<QString> kGivenIntegerKeys = {QStringLiteral("tblctrl_saldosventas")};

// The class of value a column holds, from the type each engine declares; empty
// when the type is none of those the schema may use. SQLite keeps date-times as
// text, so its text stands for a PostgreSQL date-time too (see sameClass).
QString typeClass(Engine engine, const QString& declared) {
    // The declared type is trimmed and lower-cased, so SQLite's "INTEGER " and PostgreSQL's
    // "integer" both find the same map key.
    const QString t = declared.trimmed().toLower();
    // SQLite types as the schema declares them; "numeric" maps to "decimal" so it matches
    // PostgreSQL's numeric.
    static const QMap<QString, QString> sqlite = {
        {QStringLiteral("integer"), QStringLiteral("integer")},
        {QStringLiteral("real"), QStringLiteral("real")},
        {QStringLiteral("text"), QStringLiteral("text")},
        {QStringLiteral("blob"), QStringLiteral("blob")},
        {QStringLiteral("numeric"), QStringLiteral("decimal")},
    };
    // PostgreSQL names as information_schema.columns reports data_type. smallint, integer and
    // bigint all fold into one "integer" class, so a difference in width alone is never reported.
    static const QMap<QString, QString> postgresql = {
        {QStringLiteral("smallint"), QStringLiteral("integer")},
        {QStringLiteral("integer"), QStringLiteral("integer")},
        {QStringLiteral("bigint"), QStringLiteral("integer")},
        {QStringLiteral("double precision"), QStringLiteral("real")},
        {QStringLiteral("real"), QStringLiteral("real")},
        {QStringLiteral("character varying"), QStringLiteral("text")},
        {QStringLiteral("text"), QStringLiteral("text")},
        {QStringLiteral("timestamp without time zone"), QStringLiteral("date-time")},
        {QStringLiteral("numeric"), QStringLiteral("decimal")},
        {QStringLiteral("bytea"), QStringLiteral("blob")},
        {QStringLiteral("boolean"), QStringLiteral("boolean")},
    };
    // value() gives an empty string for a type in neither map. The fact then has a blank where its
    // class belongs, which everyTypeKnown looks for.
    return (engine == Engine::SQLite ? sqlite : postgresql).value(t);
}

// A default as both engines can show it: PostgreSQL's casts and parentheses dropped.
QString plainDefault(QString d) {
    // This matches one trailing cast, with an optional length: "'x'::character varying(20)" loses
    // "::character varying(20)". It is anchored at the end, so only the last cast goes each time.
    static const QRegularExpression cast(QStringLiteral("::[a-z ]+(\\(\\d+\\))?$"));
    // Enclosing parentheses are stripped while both ends are parentheses, so "((0))" becomes "0".
    d = d.trimmed();
    while (d.startsWith(u'(') && d.endsWith(u')'))
        d = d.mid(1, d.size() - 2).trimmed();
    // The loop repeats until nothing changes, because each pass removes only the last cast. For
    // example, "'0'::numeric::text" first loses "::text" and then "::numeric".
    for (QString before; before != d;) {
        before = d;
        d.remove(cast);
    }
    return d;
}

// A plain column name is kept, lower-cased. Anything else, such as "lower(usuario)", becomes
// "<expression>", so the two engines' different spellings of an expression key compare equal.
QString keyPart(const QString& name) {
    static const QRegularExpression column(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    const QString n = name.toLower();
    return column.match(n).hasMatch() ? n : QStringLiteral("<expression>");
}

// The tables, views and indexes that the engines' own files of db/ make.
QSet<QString> engineOwnObjects() {
    // This captures the name after CREATE [VIRTUAL] TABLE|VIEW|INDEX [IF NOT EXISTS].
    // MultilineOption lets ^ match at each line start, so only statements that begin a line are
    // found, and triggers are not collected.
    static const QRegularExpression created(
        QStringLiteral(
            "^CREATE\\s+(?:VIRTUAL\\s+)?(?:TABLE|VIEW|INDEX)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // One set serves both engines, so a name made by either engine's own files is left out of both
    // engines' facts.
    QSet<QString> names;
    const QDir dir(vt::test::schemaDir());
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        const QStringList files = vt::db::tableFiles(e);
        // Starting at 1 skips the first file each engine lists; its objects are kept in the facts.
        for (qsizetype i = 1; i < files.size(); ++i) {
            QFile f(dir.filePath(files[i]));
            // qFatal ends the whole test run, not just this test.
            if (!f.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(f.fileName()));
            // Names are lower-cased to match the lower-cased table and index names the two fact
            // readers produce.
            for (const auto& m : created.globalMatch(QString::fromUtf8(f.readAll())))
                names << m.captured(1).toLower();
        }
    }
    return names;
}

Facts sqliteFacts(const QSqlDatabase& db, const QSet<QString>& own) {
    Facts f;
    // The underscore is escaped because in LIKE a bare "_" matches any character. Only names that
    // really begin "sqlite_" are dropped.
    Query tables(db,
                 QStringLiteral("SELECT name, type FROM pragma_table_list WHERE schema = 'main' "
                                "AND type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    tables.exec();
    QStringList views;
    QStringList bases;
    while (tables.next()) {
        const QString name = tables.value(0).toString().toLower();
        if (!own.contains(name))
            (tables.value(1).toString() == u"view" ? views : bases) << name;
    }
    // Views are still told apart by membership in views; the order here does not matter, since the
    // lists are sorted afterwards.
    for (const QString& t : bases + views) {
        const bool view = views.contains(t);
        f[view ? QStringLiteral("views") : QStringLiteral("tables")] << t;
        Query cols(db,
                   QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(:t) "
                                  "ORDER BY cid"));
        cols.bind(QStringLiteral("t"), t).exec();
        QStringList names;
        QMap<int, QString> key;
        QStringList& columns = f[QStringLiteral("columns")];
        // This records which fact line holds key column 1. " autonumber" can only be decided after
        // the loop, once the key's size is known.
        qsizetype firstKeyFact = -1;
        bool integerKey = false;
        while (cols.next()) {
            const QString c = cols.value(0).toString().toLower();
            names << c;
            // A view's fact lists only its column names, not their types.
            if (view)
                continue;
            const int pk = cols.value(4).toInt();
            const QString type = cols.value(1).toString();
            if (pk > 0)
                key[pk] = c;
            if (pk == 1) {
                firstKeyFact = columns.size();
                integerKey = type.toUpper() == u"INTEGER";
            }
            QString fact = t + u'.' + c + u' ' + typeClass(Engine::SQLite, type);
            // Key columns are counted as not null even when SQLite's notnull flag is 0, because
            // PostgreSQL reports primary-key columns as not nullable.
            if (cols.value(2).toInt() != 0 || pk > 0)
                fact += QStringLiteral(" not null");
            // dflt_value is null when the column has no default, so such columns get no " default"
            // part.
            if (!cols.value(3).isNull())
                fact += QStringLiteral(" default ") + plainDefault(cols.value(3).toString());
            columns << fact;
        }
        if (view) {
            // This gives, for example, "v_x a,b,c": the view name followed by its columns in cid
            // order.
            f[QStringLiteral("views")].last() += u' ' + names.join(u',');
            continue;
        }
        if (!key.isEmpty())
            f[QStringLiteral("primary keys")] << t + u' ' + key.values().join(u',');
        // An INTEGER PRIMARY KEY of one column is SQLite's row id: a new row gets the next number.
        if (key.size() == 1 && integerKey && !kGivenIntegerKeys.contains(t))
            columns[firstKeyFact] += QStringLiteral(" autonumber");
        // origin 'pk' is the index SQLite makes for a primary key. Excluding it stops the key
        // appearing both here and under "primary keys".
        Query idx(db,
                  QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(:t) WHERE origin <> 'pk'"));
        idx.bind(QStringLiteral("t"), t).exec();
        while (idx.next()) {
            const QString name = idx.value(0).toString().toLower();
            if (own.contains(name))
                continue;
            Query parts(db, QStringLiteral("SELECT name FROM pragma_index_info(:i) ORDER BY seqno"));
            parts.bind(QStringLiteral("i"), name).exec();
            QStringList keys;
            while (parts.next())
                keys << (parts.value(0).isNull() ? QStringLiteral("<expression>")
                                                 : keyPart(parts.value(0).toString()));
            // The fact has the form "name on table(a,b)", with " unique" added for a unique index,
            // the same as postgresqlFacts writes.
            f[QStringLiteral("indexes")]
                << name + QStringLiteral(" on ") + t + u'(' + keys.join(u',') + u')' +
                       (idx.value(1).toInt() ? QStringLiteral(" unique") : QString());
        }
    }
    return f;
}

// This reads the PostgreSQL facts from information_schema and the pg_ catalogues, restricted to
// the public schema and to tables not in own.
Facts postgresqlFacts(const QSqlDatabase& db, const QSet<QString>& own) {
    Facts f;
    // lower() makes mixed-case names such as Tbl_app_CFDIsPendientes match SQLite's lower-cased
    // ones.
    Query tables(db, QStringLiteral("SELECT lower(table_name), table_type FROM information_schema.tables "
                                    "WHERE table_schema = 'public'"));
    tables.exec();
    QSet<QString> views;
    QSet<QString> wanted;
    while (tables.next()) {
        const QString name = tables.value(0).toString();
        if (own.contains(name))
            continue;
        wanted << name;
        if (tables.value(1).toString() == u"VIEW")
            views << name;
        f[views.contains(name) ? QStringLiteral("views") : QStringLiteral("tables")] << name;
    }
    // Ordering by ordinal_position keeps each view's columns in the same order as SQLite's cid.
    Query cols(db, QStringLiteral("SELECT lower(table_name), lower(column_name), data_type, is_nullable, "
                                  "column_default, is_identity FROM information_schema.columns "
                                  "WHERE table_schema = 'public' ORDER BY table_name, ordinal_position"));
    cols.exec();
    // View columns are gathered here and appended to the view facts once every row is read.
    QMap<QString, QStringList> viewColumns;
    while (cols.next()) {
        const QString t = cols.value(0).toString();
        if (!wanted.contains(t))
            continue;
        const QString c = cols.value(1).toString();
        if (views.contains(t)) {
            viewColumns[t] << c;
            continue;
        }
        QString fact = t + u'.' + c + u' ' + typeClass(Engine::PostgreSQL, cols.value(2).toString());
        if (cols.value(3).toString() == u"NO")
            fact += QStringLiteral(" not null");
        if (!cols.value(4).isNull())
            fact += QStringLiteral(" default ") + plainDefault(cols.value(4).toString());
        // Only identity columns count as autonumber. A column filled by a nextval default shows
        // that default instead.
        if (cols.value(5).toString() == u"YES")
            fact += QStringLiteral(" autonumber");
        f[QStringLiteral("columns")] << fact;
    }
    for (QString& v : f[QStringLiteral("views")])
        v += u' ' + viewColumns.value(v).join(u',');
    // Each row gives the table, the index, whether it is unique, whether it is the primary key,
    // and its key columns joined by "|". pg_get_indexdef is taken for 1 to indnkeyatts, so INCLUDE
    // columns are left out.
    Query idx(
        db,
        QStringLiteral(
            "SELECT lower(t.relname), lower(i.relname), x.indisunique, x.indisprimary, "
            "array_to_string(ARRAY(SELECT pg_get_indexdef(x.indexrelid, k, true) "
            "FROM generate_series(1, x.indnkeyatts) k ORDER BY k), '|') "
            "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
            "JOIN pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = 'public'"));
    idx.exec();
    while (idx.next()) {
        const QString t = idx.value(0).toString();
        const QString name = idx.value(1).toString();
        if (!wanted.contains(t) || own.contains(name))
            continue;
        QStringList keys;
        for (const QString& k : idx.value(4).toString().split(u'|'))
            keys << keyPart(k);
        // The primary-key index becomes a "table a,b" fact in the same form SQLite's key map
        // produces; any other index becomes an index fact.
        if (idx.value(3).toBool())
            f[QStringLiteral("primary keys")] << t + u' ' + keys.join(u',');
        else
            f[QStringLiteral("indexes")]
                << name + QStringLiteral(" on ") + t + u'(' + keys.join(u',') + u')' +
                       (idx.value(2).toBool() ? QStringLiteral(" unique") : QString());
    }
    return f;
}

// PostgreSQL's date-times are SQLite's text.
QString asOnSqlite(QString fact) {
    // This is applied to a whole fact, so "t.fecha date-time not null" becomes "t.fecha text not
    // null".
    return fact.replace(QStringLiteral(" date-time"), QStringLiteral(" text"));
}

// Only the first 12 facts are shown, one per indented line. With 15 facts, the last line reads "…
// and 3 more".
QString listed(const QStringList& facts) {
    constexpr qsizetype kShown = 12;
    QString s = facts.mid(0, kShown).join(QStringLiteral("\n    "));
    if (facts.size() > kShown)
        s += QStringLiteral("\n    … and %1 more").arg(facts.size() - kShown);
    return s;
}

} // namespace

class TestSchemaEngines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyTypeKnown_data();
    void everyTypeKnown();
    void sameOnBothEngines_data();
    void sameOnBothEngines();
    void upgradeAddsWhatIsMissing_data();
    void upgradeAddsWhatIsMissing();
    void upgradeFromAnEarlierVersion_data();
    void upgradeFromAnEarlierVersion();

private:
    // The facts of a new database per engine, read once in initTestCase with every list sorted.
    // They are the reference the later tests compare against.
    QMap<Engine, Facts> m_facts;
};

void TestSchemaEngines::initTestCase() {
    const QSet<QString> own = engineOwnObjects();
    // tblsrch_texto must be among the engine-own names, or the db/ files were not found and
    // nothing would be filtered.
    QVERIFY2(own.contains(QStringLiteral("tblsrch_texto")), "the engines' own files were not read");
    for (Engine e : vt::test::testEngines()) {
        try {
            // The temporary database lives only inside this try block; its facts are copied out
            // first.
            TempDatabase t(e);
            m_facts[e] = e == Engine::SQLite ? sqliteFacts(t.db(), own) : postgresqlFacts(t.db(), own);
        } catch (const std::exception& err) {
            // QFAIL ends initTestCase, so no test of the case runs.
            QFAIL(qPrintable(vt::test::engineName(e) + QStringLiteral(": ") + QString::fromUtf8(err.what())));
        }
        // Sorting makes every later comparison independent of catalogue order.
        for (QStringList& l : m_facts[e])
            l.sort();
        QVERIFY(m_facts[e].value(QStringLiteral("tables")).contains(QStringLiteral("tblcat_productos")));
    }
}

void TestSchemaEngines::everyTypeKnown_data() {
    QTest::addColumn<int>("engine");
    for (Engine e : vt::test::testEngines())
        QTest::newRow(qPrintable(vt::test::engineName(e))) << static_cast<int>(e);
}

// SQLite takes any word as a type: a misspelt one would quietly change how values are kept.
void TestSchemaEngines::everyTypeKnown() {
    QFETCH(int, engine);
    QStringList unknown;
    // This matches the first word (table.column), a space, then another space or the end of the
    // line. That is exactly the shape of a fact whose typeClass came back empty.
    static const QRegularExpression noClass(QStringLiteral("^\\S+ ( |$)"));
    for (const QString& c : m_facts[static_cast<Engine>(engine)].value(QStringLiteral("columns")))
        if (noClass.match(c).hasMatch())
            unknown << c;
    QVERIFY2(unknown.isEmpty(),
             qPrintable(QStringLiteral("columns of no known type:\n    ") + listed(unknown)));
}

void TestSchemaEngines::sameOnBothEngines_data() {
    QTest::addColumn<QString>("kind");
    for (const QString& k : kKinds)
        QTest::newRow(qPrintable(k)) << k;
}

void TestSchemaEngines::sameOnBothEngines() {
    // m_facts lacks PostgreSQL when initTestCase did not test it.
    if (!m_facts.contains(Engine::PostgreSQL))
        QSKIP("set VORLIM_TEST_PG=1 (with a PostgreSQL server) to compare the engines");
    QFETCH(QString, kind);
    const QStringList lite = m_facts[Engine::SQLite].value(kind);
    QStringList pg;
    // PostgreSQL's date-times are first written as SQLite's text. The list is then sorted again,
    // since that rewrite can change the order.
    for (const QString& fact : m_facts[Engine::PostgreSQL].value(kind))
        pg << asOnSqlite(fact);
    pg.sort();
    // Only "primary keys" may be empty; an empty list for any other kind means nothing was read.
    QVERIFY2(!lite.isEmpty() || kind == u"primary keys", "nothing read");
    QStringList onlyLite;
    QStringList onlyPg;
    // Each side is checked against the other, so a fact missing on either engine is reported with
    // its engine.
    for (const QString& f : lite)
        if (!pg.contains(f))
            onlyLite << f;
    for (const QString& f : pg)
        if (!lite.contains(f))
            onlyPg << f;
    QVERIFY2(onlyLite.isEmpty() && onlyPg.isEmpty(),
             qPrintable(QStringLiteral("%1 differ.\n  only on SQLite:\n    %2\n  only on PostgreSQL:\n    %3")
                            .arg(kind, listed(onlyLite), listed(onlyPg))));
}

void TestSchemaEngines::upgradeAddsWhatIsMissing_data() {
    // This gives the same one-row-per-engine data as everyTypeKnown.
    everyTypeKnown_data();
}

// A database made by an earlier version lacks what was added since: the upgrade
// makes it equal to a new one and keeps its rows; a second run adds nothing.
void TestSchemaEngines::upgradeAddsWhatIsMissing() {
    QFETCH(int, engine);
    const Engine e = static_cast<Engine>(engine);
    TempDatabase t(e);
    const QSqlDatabase db = t.db();
    // The case-insensitive user lookup index has a different name on each engine.
    const QString lookup = e == Engine::SQLite ? QStringLiteral("ix_tblcat_usuarios_usuario")
                                               : QStringLiteral("ix_tblcat_usuarios_usuario_lower");
    // Dropping a table also drops its indexes. That is why the expected list below names the
    // indexes of both dropped tables. The inserted row is checked after the upgrade.
    for (const QString& sql : QStringList{
             QStringLiteral("DROP TABLE Tbl_app_CFDIsPendientesNotas"),
             QStringLiteral("DROP TABLE Tbl_app_CFDIsPendientes"),
             QStringLiteral("DROP INDEX ix_tblctrl_kardexventas_producto_fecha"),
             QStringLiteral("DROP INDEX ix_tblctrl_credito_pagado"),
             QStringLiteral("DROP VIEW View_App_Mercancias"), QStringLiteral("DROP INDEX ") + lookup,
             QStringLiteral("INSERT INTO tblcat_familias (Familia, Prefijo) VALUES ('Frenos', 'FRE')")})
        vt::db::execRaw(db, sql);

    const vt::db::UpgradeResult r = vt::db::upgradeDatabase(db, vt::test::schemaDir());
    // An empty replaced list means the upgrade only added objects and redefined none.
    QCOMPARE(r.replaced, QStringList());
    // Names are lower-cased because the upgrade may report them as written in the files.
    QStringList added = r.added;
    for (QString& a : added)
        a = a.toLower();
    added.sort();
    QStringList expected = {QStringLiteral("tbl_app_cfdispendientes"),
                            QStringLiteral("ix_tbl_app_cfdispendientes_pago"),
                            QStringLiteral("tbl_app_cfdispendientesnotas"),
                            QStringLiteral("ix_tbl_app_cfdispendientesnotas_nota"),
                            QStringLiteral("ix_tbl_app_cfdispendientesnotas_pendiente"),
                            QStringLiteral("ux_tbl_app_cfdispendientes_pago"),
                            QStringLiteral("ux_tbl_app_cfdispendientesnotas_nota"),
                            QStringLiteral("ix_tblctrl_kardexventas_producto_fecha"),
                            QStringLiteral("ix_tblctrl_credito_pagado"),
                            QStringLiteral("view_app_mercancias"),
                            lookup};
    expected.sort();
    QCOMPARE(added, expected);

    const QSet<QString> own = engineOwnObjects();
    // The facts are read the same way as in initTestCase and must equal a new database's for every
    // kind.
    Facts now = e == Engine::SQLite ? sqliteFacts(db, own) : postgresqlFacts(db, own);
    for (QStringList& l : now)
        l.sort();
    for (const QString& kind : kKinds)
        QCOMPARE(now.value(kind), m_facts[e].value(kind));
    // The lookup index is checked by name in the engine's own catalogue, apart from the facts and
    // their filtering of engine-own names.
    Query has(db, e == Engine::SQLite
                      ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = :n")
                      : QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = :n"));
    has.bind(QStringLiteral("n"), lookup).exec();
    QVERIFY(has.next());
    QCOMPARE(has.value(0).toInt(), 1);
    // finish() releases the count result before the upgrade runs again on the same connection.
    has.finish();

    // The second run must report no change, and the row inserted before the upgrade must still be
    // there once.
    QVERIFY(!vt::db::upgradeDatabase(db, vt::test::schemaDir()).changed());
    Query kept(db, QStringLiteral("SELECT count(*) FROM tblcat_familias WHERE Prefijo = 'FRE'"));
    kept.exec();
    QVERIFY(kept.next());
    QCOMPARE(kept.value(0).toInt(), 1);
}

void TestSchemaEngines::upgradeFromAnEarlierVersion_data() {
    everyTypeKnown_data();
}

// A database made by an earlier version's files (tests/data/db-anterior: db/ as
// it was before the search's deferred writes, the stamped documents not yet
// recorded and the history indexes) lacks tables, views, indexes, triggers and
// functions, and has triggers and full-text tables of an older definition. The
// upgrade makes it the same as a new database, keeps its rows and its search
// working, and a second run changes nothing.
void TestSchemaEngines::upgradeFromAnEarlierVersion() {
    QFETCH(int, engine);
    const Engine e = static_cast<Engine>(engine);
    // If VORLIM_SOURCE_DIR is unset, the path starts at "/tests" and the exists check below fails.
    const QString anterior =
        qEnvironmentVariable("VORLIM_SOURCE_DIR") + QStringLiteral("/tests/data/db-anterior");
    QVERIFY(QFile::exists(anterior + QStringLiteral("/schema.sql")));
    TempDatabase nueva(e);
    // On SQLite this connection's spec is only a base; the database goes into a new file in dir
    // instead.
    TempDatabase lugar(e); // on PostgreSQL, emptied and made again from the earlier files
    QTemporaryDir dir;
    vt::db::ConnectionSpec spec = lugar.spec();
    if (e == Engine::SQLite) {
        spec.sqliteFile = dir.filePath(QStringLiteral("anterior.sqlite"));
    } else {
        // On PostgreSQL the public schema is dropped and made again, so createDatabase starts from
        // empty.
        vt::db::execRaw(lugar.db(), QStringLiteral("DROP SCHEMA public CASCADE"));
        vt::db::execRaw(lugar.db(), QStringLiteral("CREATE SCHEMA public"));
    }
    vt::db::InitOptions o;
    o.schemaDir = anterior;
    o.adminPassword = vt::test::adminPassword();
    o.loadSatCatalogues = false;
    vt::db::createDatabase(spec, o);
    // The connection opened under this name is used only inside the block. Its handle is gone
    // before close(name) runs at the end.
    const QString name = QStringLiteral("vt-test-anterior");
    {
        const QSqlDatabase db = vt::db::open(spec, name);
        const QMap<QString, QString> antes = vt::db::schemaObjects(db);
        // Before the upgrade, the earlier database must differ from a new one and must report
        // missing objects, or the test would prove nothing.
        QVERIFY(antes != vt::db::schemaObjects(nueva.db()));
        QVERIFY(!vt::db::missingObjects(db).isEmpty());
        // The product takes the Id of the one brand just inserted, so it has a row before the
        // upgrade replaces the search triggers.
        for (const QString& sql : {QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"),
                                   QStringLiteral("INSERT INTO tblcat_productos (Id, Parte, Marca) SELECT "
                                                  "'BAL1', 'Balata delantera', Id FROM tblcat_marcas")})
            vt::db::execRaw(db, sql);

        const vt::db::UpgradeResult r = vt::db::upgradeDatabase(db, vt::test::schemaDir());
        QVERIFY(r.added.contains(QStringLiteral("tbl_app_cfdispendientes")));
        // The replaced trigger may appear under either name.
        QVERIFY2(r.replaced.contains(QStringLiteral("trg_productos_texto")) ||
                     r.replaced.contains(QStringLiteral("trg_productos_texto_insert")),
                 qPrintable(r.replaced.join(u' ')));
        const QMap<QString, QString> despues = vt::db::schemaObjects(db),
                                     esperado = vt::db::schemaObjects(nueva.db());
        // Comparing key by key names the object that differs. "(missing)" marks one absent after
        // the upgrade, and the keys comparison below then catches any extra.
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QCOMPARE(despues.value(it.key(), QStringLiteral("(missing)")), it.value());
        QCOMPARE(despues.keys(), esperado.keys());
        QCOMPARE(vt::db::missingObjects(db), QStringList());
        QVERIFY(!vt::db::upgradeDatabase(db, vt::test::schemaDir()).changed());

        // The rows stay, and the search text of what was there and of what is added is kept.
        vt::db::execRaw(db,
                        QStringLiteral("INSERT INTO tblcat_productos (Id, Parte) VALUES ('DIS1', 'Disco')"));
        Query q(db, QStringLiteral(
                        "SELECT Producto FROM tblsrch_texto WHERE Producto IN ('BAL1', 'DIS1') ORDER BY "
                        "Producto"));
        q.exec();
        QStringList productos;
        while (q.next())
            productos << q.value(0).toString();
        q.finish();
        QCOMPARE(productos, QStringList({QStringLiteral("BAL1"), QStringLiteral("DIS1")}));
        // SQLite only: the trigram table must still find text. "lan" occurs in "Balata delantera",
        // so the match gives BAL1.
        if (e == Engine::SQLite) {
            const QString hallado =
                Query(db, QStringLiteral(
                              "SELECT t.Producto FROM tblsrch_trigramas f JOIN tblsrch_texto t ON t.Id = "
                              "f.rowid WHERE tblsrch_trigramas MATCH 'lan'"))
                    .scalar()
                    .toString();
            QCOMPARE(hallado, QStringLiteral("BAL1"));
        }
    }
    vt::db::close(name);
}

int main(int argc, char** argv) {
    // The QCoreApplication exists before any test slot runs. qExec runs initTestCase first, then
    // each test slot in declaration order.
    QCoreApplication app(argc, argv);
    TestSchemaEngines t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_schema_engines.moc"
