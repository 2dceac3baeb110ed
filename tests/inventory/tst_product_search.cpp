/*
 * Exercises ProductSearch against a fresh temporary database per test: init seeds makes, models,
 * families, a part brand, six products and one application row, and cleanup drops it. Most checks
 * run the same search in both Indexed and Plain mode and require identical id lists, so the text
 * index must agree with a straight scan. Other tests rewrite rows and names after the index
 * exists, try odd key shapes and a 3,000-product catalogue, and read searches a page at a time
 * through ModeloPaginado to prove the pages add up to the whole result.
 */
#include "inventory/product_search.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "tests/support/test_db.h"

#include "platform/db/lista_paginada.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTest>

using inventory::ProductFilter;
using inventory::ProductSearch;
using vt::db::Query;

// QtTest runs init before and cleanup after every other slot, and each _data slot feeds the test
// of the same name row by row.
class TestProductSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void rules_data();
    void rules();
    void nothingToSearch();
    void indexFollowsWrites();
    void wordsFollowWrites_data();
    void wordsFollowWrites();
    void yearBox();
    void keysOfAnyShape();
    void largerCatalogue();
    void pagesGiveTheWholeList();
    void salePagesGiveTheWholeList_data();
    void salePagesGiveTheWholeList();
    void indexWithPositions();

private:
    // Owns the database for one test, so no test sees another's writes.
    std::unique_ptr<vt::test::TempDatabase> m_t;
};

namespace {

void exec(const QSqlDatabase& db, const QString& sql) {
    Query(db, sql).exec();
}

// Inserts one product with Precio1 10 and Existencia 1; barcode and location default to empty
// strings and the part brand to 0, for which the seed has no row.
void product(const QSqlDatabase& db, const QString& id, const QString& parte, int familia, int marca,
             int modelo, const QString& ano, const QString& anod, const QString& codParte,
             const QString& barras = {}, const QString& bodega = {}, int marcaProd = 0) {
    Query q(db, QStringLiteral(
                    "INSERT INTO tblcat_productos (Id, Parte, Familia, Marca, Modelo, Ano, AnoDesplegado, "
                    "CodigoParte, CodigoDeBarras, Bodega_Anaquel, MarcaProducto, Precio1, Existencia) "
                    "VALUES (:id, :parte, :f, :ma, :mo, :ano, :anod, :cp, :cb, :ba, :mp, 10, 1)"));
    q.bind(QStringLiteral("id"), id).bind(QStringLiteral("parte"), parte).bind(QStringLiteral("f"), familia);
    q.bind(QStringLiteral("ma"), marca).bind(QStringLiteral("mo"), modelo).bind(QStringLiteral("ano"), ano);
    q.bind(QStringLiteral("anod"), anod)
        .bind(QStringLiteral("cp"), codParte)
        .bind(QStringLiteral("cb"), barras);
    q.bind(QStringLiteral("ba"), bodega).bind(QStringLiteral("mp"), marcaProd).exec();
}

// Lists every year from first to last, comma-joined, the form stored in AnoDesplegado: years(1995,
// 1999) gives "1995,1996,1997,1998,1999"; first > last gives an empty string.
QString years(int first, int last) {
    QStringList y;
    for (int i = first; i <= last; ++i)
        y << QString::number(i);
    return y.join(u',');
}

// Drains the query's id column and sorts it, so comparisons ignore row order but keep duplicates,
// such as a product listed once for its own row and once for an application.
QStringList ids(QSqlQuery& q) {
    QStringList out;
    while (q.next())
        out << q.value(QStringLiteral("id")).toString();
    std::sort(out.begin(), out.end());
    return out;
}

// "k=v;k=v" into a dialog filter.
ProductFilter filterOf(const QString& spec) {
    // Unknown keys are skipped, and a non-numeric make, model or family becomes 0 through
    // toLongLong; the value is everything after the first '=', so later '=' signs stay in it.
    ProductFilter f;
    for (const QString& kv : spec.split(u';', Qt::SkipEmptyParts)) {
        const QString k = kv.section(u'=', 0, 0), v = kv.section(u'=', 1);
        if (k == u"marca")
            f.marca = v.toLongLong();
        else if (k == u"modelo")
            f.modelo = v.toLongLong();
        else if (k == u"familia")
            f.familia = v.toLongLong();
        else if (k == u"ano")
            f.ano = v;
        else if (k == u"parte")
            f.parte = v;
        else if (k == u"interno")
            f.codigoInterno = v;
        else if (k == u"codparte")
            f.codigoParte = v;
        else if (k == u"marcaprod")
            f.marcaProducto = v;
        else if (k == u"bodega")
            f.bodega = v;
    }
    return f;
}

QStringList run(const ProductSearch& s, const QString& kind, const QString& arg) {
    if (kind == u"dialog") {
        std::optional<QSqlQuery> q = s.search(filterOf(arg));
        return q ? ids(*q) : QStringList{QStringLiteral("<none>")};
    }
    // "exact" asks byCode for a whole-code match and "code" for the contained form; neither
    // returns an optional.
    if (kind == u"exact" || kind == u"code") {
        QSqlQuery q = s.byCode(arg, kind == u"exact");
        return ids(q);
    }
    if (kind == u"words") {
        std::optional<QSqlQuery> q = s.byWords(arg);
        return q ? ids(*q) : QStringList{QStringLiteral("<none>")};
    }
    // Any other kind is the vehicle search, fed only the model, year and description of the parsed
    // spec; make, family and codes in the spec are dropped.
    inventory::VehicleFilter v;
    const ProductFilter f = filterOf(arg);
    v.modelo = f.modelo;
    v.ano = f.ano;
    v.descripcion = f.parte;
    QSqlQuery q = s.byVehicle(v);
    return ids(q);
}

} // namespace

void TestProductSearch::init() {
    m_t = std::make_unique<vt::test::TempDatabase>();
    const QSqlDatabase db = m_t->db();
    exec(db, QStringLiteral("DELETE FROM tblcat_productos"));
    exec(db, QStringLiteral("INSERT INTO tblcat_marcas (Id, Marca) VALUES (1, 'NISSAN'), (2, 'FORD')"));
    exec(db,
         QStringLiteral(
             "INSERT INTO tblcat_modelos (Id, Marca, Modelo) VALUES (10, 1, 'TSURU'), (11, 2, 'RANGER')"));
    exec(db, QStringLiteral("INSERT INTO tblcat_familias (Id, Familia, Prefijo) VALUES (1, 'Frenos', 'FR'), "
                            "(2, 'Filtros', 'FIL')"));
    exec(db, QStringLiteral("INSERT INTO tblcat_MarcasProductos (Id, Marca) VALUES (1, 'BOSCH')"));
    // FR's Ano "2000-0000" leaves the range open and its expanded years run to 2050, so any year
    // from 2000 on matches it; only FR has a barcode, a location and a part brand.
    product(db, QStringLiteral("FR"), QStringLiteral("Balata delantera"), 1, 1, 10,
            QStringLiteral("2000-0000"), years(2000, 2050), QStringLiteral("BP-100"), QStringLiteral("7501"),
            QStringLiteral("A"), 1);
    product(db, QStringLiteral("FR001"), QStringLiteral("BALATA TRASERA"), 1, 2, 11,
            QStringLiteral("1995-1999"), years(1995, 1999), QStringLiteral("BP-200"));
    // The quote and the accented letter exercise escaping and accent-sensitive matching.
    product(db, QStringLiteral("FR002"), QStringLiteral("O'RING DE ÁRBOL"), 2, 2, 11,
            QStringLiteral("2005-2008"), years(2005, 2008), QStringLiteral("OR-300"));
    // FIL01 and FIL02 hold "100%" and "100" and codes F_1 and F-1, so typed % and _ behave as wild
    // cards rather than literals; neither has years.
    product(db, QStringLiteral("FIL01"), QStringLiteral("Filtro 100% algodón"), 2, 1, 10, {}, {},
            QStringLiteral("F_1"));
    product(db, QStringLiteral("FIL02"), QStringLiteral("Filtro 100 aire"), 2, 2, 11, {}, {},
            QStringLiteral("F-1"));
    // Accented letters in both cases, for case-insensitive matching beyond ASCII.
    product(db, QStringLiteral("XFR01"), QStringLiteral("Ñandú MUÑÓN"), 1, 2, 11, {}, {},
            QStringLiteral("X-9"));
    // On SQLite a product reference may differ in case from the product's Id (the key ignores case).
    Query app(db, QStringLiteral(
                      "INSERT INTO tblcat_semejantes (Producto, Marca, Modelo, Ano, AnoDesplegado, Parte) "
                      "VALUES (:p, 1, 10, '2010-2012', '2010,2011,2012', 'Filtro especial tsuru')"));
    app.bind(QStringLiteral("p"), vt::test::currentEngine() == vt::db::Engine::SQLite
                                      ? QStringLiteral("fil02")
                                      : QStringLiteral("FIL02"));
    app.exec();
}

void TestProductSearch::cleanup() {
    m_t.reset();
}

// Each row names a kind for run, its argument and the sorted ids expected.
void TestProductSearch::rules_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QStringList>("expected");
    // Splits on spaces and drops empty parts, so l("") is an empty list.
    const auto l = [](const char* s) { return QString::fromUtf8(s).split(u' ', Qt::SkipEmptyParts); };
    QTest::newRow("internal code with % lists the prefix") << "dialog"
                                                           << "interno=FR%" << l("FR FR001 FR002");
    QTest::newRow("internal code alone is exact") << "dialog"
                                                  << "interno=FR" << l("FR");
    QTest::newRow("internal code ignores case") << "dialog"
                                                << "interno=fr" << l("FR");
    QTest::newRow("internal code with _") << "dialog"
                                          << "interno=FR00_" << l("FR001 FR002");
    QTest::newRow("internal code inside") << "dialog"
                                          << "interno=%FR0%" << l("FR001 FR002 XFR01");
    // codparte BP-2 alone selects FR001 (BP-200); interno=FR would give FR and parte=muñón XFR01,
    // so both are ignored once a part code is given.
    QTest::newRow("part code wins over the rest") << "dialog"
                                                  << "interno=FR;parte=muñón;codparte=BP-2" << l("FR001");
    QTest::newRow("year inside an open range") << "dialog"
                                               << "ano=2004" << l("FR");
    // FR matches through its open year range; FIL02 only through its application's make 1, model
    // 10 and 2010–2012 years, its own row being make 2, model 11.
    QTest::newRow("make, model and year, applications too") << "dialog"
                                                            << "marca=1;modelo=10;ano=2011" << l("FIL02 FR");
    QTest::newRow("accented text without regard to case") << "dialog"
                                                          << "parte=muñón" << l("XFR01");
    QTest::newRow("accent is not the plain letter") << "dialog"
                                                    << "parte=arbol" << l("");
    QTest::newRow("quote in the text") << "dialog"
                                       << "parte=o'ring de" << l("FR002");
    QTest::newRow("typed % is a wild card") << "dialog"
                                            << "parte=100%" << l("FIL01 FIL02");
    // F_1 matches FIL01's F_1 and FIL02's F-1; FIL02 appears twice because its application row is
    // listed as well.
    QTest::newRow("typed _ is a wild card") << "dialog"
                                            << "codparte=F_1" << l("FIL01 FIL02 FIL02");
    QTest::newRow("application's own description") << "dialog"
                                                   << "parte=especial" << l("FIL02");
    QTest::newRow("part brand and location") << "dialog"
                                             << "marcaprod=bos;bodega=a" << l("FR");
    // Family 2 covers FIL01, FIL02 and FR002, and FIL02 again appears for its own row and its
    // application.
    QTest::newRow("family lists every application") << "dialog"
                                                    << "familia=2" << l("FIL01 FIL02 FIL02 FR002");
    QTest::newRow("sale: exact code ignores case") << "exact"
                                                   << "bp-100" << l("FR");
    // Exact means the whole code: BP is only a prefix of BP-100 and BP-200, so nothing matches.
    QTest::newRow("sale: exact code is not contains") << "exact"
                                                      << "BP" << l("");
    QTest::newRow("sale: code contained") << "code"
                                          << "BP-" << l("FR FR001");
    QTest::newRow("sale: barcode equal") << "code"
                                         << "7501" << l("FR");
    QTest::newRow("sale: id as a pattern") << "code"
                                           << "fr00%" << l("FR001 FR002");
    // Every word must be found in one row's text or names: balata in FR's description, tsuru as
    // its model.
    QTest::newRow("sale: words in text and model name") << "words"
                                                        << "balata tsuru" << l("FR");
    QTest::newRow("sale: words of an application") << "words"
                                                   << "FILTRO Especial" << l("FIL02");
    // frenos is family 1, bosch part brand 1 and nissan make 1; none of them is in FR's own
    // description or codes.
    QTest::newRow("sale: words only in the names") << "words"
                                                   << "frenos bosch nissan" << l("FR");
    // FIL01 matches on its own row; FIL02 only through its application to NISSAN TSURU.
    QTest::newRow("sale: an application's make and model") << "words"
                                                           << "nissan tsuru filtro" << l("FIL01 FIL02");
    // ranger fits FIL02's own row and especial only its application, and words are matched per
    // row, so nothing is found.
    QTest::newRow("sale: words of two rows of one product") << "words"
                                                            << "ranger especial" << l("");
    // 2011 comes from the application's expanded years; FIL01 has no years.
    QTest::newRow("sale: a year word") << "words"
                                       << "filtro 2011" << l("FIL02");
    // The empty word between the two spaces does not exclude anything.
    QTest::newRow("sale: two spaces give an empty word") << "words"
                                                         << "balata  delantera" << l("FR");
    QTest::newRow("sale: quote becomes hyphen") << "words"
                                                << "bp'100" << l("FR");
    // The two-digit year 11 is read as 2011, which FR's open range and FIL02's application both
    // cover.
    QTest::newRow("sale: vehicle with two-digit year") << "vehicle"
                                                       << "modelo=10;ano=11" << l("FIL02 FR");
    QTest::newRow("sale: vehicle and description") << "vehicle"
                                                   << "modelo=11;parte=balata" << l("FR001");
}

// Runs the row in both modes; a difference between them fails just as a wrong result does.
void TestProductSearch::rules() {
    QFETCH(QString, kind);
    QFETCH(QString, arg);
    QFETCH(QStringList, expected);
    const QStringList indexed = run(ProductSearch(m_t->db(), ProductSearch::Mode::Indexed), kind, arg);
    const QStringList plain = run(ProductSearch(m_t->db(), ProductSearch::Mode::Plain), kind, arg);
    QCOMPARE(indexed, expected);
    QCOMPARE(plain, expected);
}

// An empty filter and a blank word string both give an empty optional rather than a query over the
// whole catalogue.
void TestProductSearch::nothingToSearch() {
    const ProductSearch s(m_t->db());
    QVERIFY(!s.search(ProductFilter{}));
    QVERIFY(!s.byWords(QStringLiteral("   ")));
    // This ten-word input yields nine words.
    QCOMPARE(ProductSearch::freeWords(QStringLiteral("a b c d e f g h i j")).size(), 9);
}

// Writes made after the index exists must show in the next search: an updated description, an
// updated application text, and deletions of both.
void TestProductSearch::indexFollowsWrites() {
    const QSqlDatabase db = m_t->db();
    const ProductSearch s(db);
    // Dereferences the optional unchecked, so every text passed here is non-blank.
    auto parte = [&](const char* text) {
        ProductFilter f;
        f.parte = QString::fromUtf8(text);
        std::optional<QSqlQuery> q = s.search(f);
        return ids(*q);
    };
    Query(db, QStringLiteral("UPDATE tblcat_productos SET Parte = 'Bomba de agua' WHERE Id = 'FR001'"))
        .exec();
    QCOMPARE(parte("trasera"), QStringList{});
    QCOMPARE(parte("bomba de"), QStringList{QStringLiteral("FR001")});
    Query(db, QStringLiteral("UPDATE tblcat_semejantes SET Parte = 'Filtro turbo' WHERE Ano = '2010-2012'"))
        .exec();
    QCOMPARE(parte("especial"), QStringList{});
    QCOMPARE(parte("turbo"), QStringList{QStringLiteral("FIL02")});
    // With the application and the product both deleted, neither text is found any more.
    Query(db, QStringLiteral("DELETE FROM tblcat_semejantes")).exec();
    Query(db, QStringLiteral("DELETE FROM tblcat_productos WHERE Id = 'FR001'")).exec();
    QCOMPARE(parte("bomba"), QStringList{});
    QCOMPARE(parte("turbo"), QStringList{});
}

// Each row's writes are '|'-separated SQL statements, run in order before the word search.
void TestProductSearch::wordsFollowWrites_data() {
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("expected");
    const auto l = [](const char* s) { return QString::fromUtf8(s).split(u'|', Qt::SkipEmptyParts); };
    QTest::newRow("make renamed") << l("UPDATE tblcat_marcas SET Marca = 'DATSUN' WHERE Id = 1")
                                  << "datsun filtro" << l("FIL01|FIL02");
    QTest::newRow("old make name gone")
        << l("UPDATE tblcat_marcas SET Marca = 'DATSUN' WHERE Id = 1") << "nissan" << l("");
    QTest::newRow("model renamed, application row")
        << l("UPDATE tblcat_modelos SET Modelo = 'SENTRA' WHERE Id = 10") << "sentra especial" << l("FIL02");
    QTest::newRow("family renamed") << l("UPDATE tblcat_familias SET Familia = 'Suspensión' WHERE Id = 1")
                                    << "suspensión" << l("FR|FR001|XFR01");
    QTest::newRow("part brand renamed")
        << l("UPDATE tblcat_MarcasProductos SET Marca = 'BREMBO' WHERE Id = 1") << "brembo balata" << l("FR");
    // The product points at make 7 before that make exists; the later insert must still make DODGE
    // searchable for it.
    QTest::newRow("make added after its products")
        << l("UPDATE tblcat_productos SET Marca = 7 WHERE Id = 'FR001'|"
             "INSERT INTO tblcat_marcas (Id, Marca) VALUES (7, 'DODGE')")
        << "dodge trasera" << l("FR001");
    QTest::newRow("make removed") << l("DELETE FROM tblcat_marcas WHERE Id = 2") << "ford" << l("");
    // The engine is inserted, attached to every application, then renamed, so only the latest name
    // matches; 1.8l finds 1.8L because matching ignores case.
    QTest::newRow("engine added and renamed")
        << l("INSERT INTO tblcat_motores (Id, Modelo, Motor) VALUES (5, 10, '1.6L')|"
             "UPDATE tblcat_semejantes SET Motor = 5|UPDATE tblcat_motores SET Motor = '1.8L L4' WHERE Id = "
             "5")
        << "1.8l especial" << l("FIL02");
    QTest::newRow("product's make changed")
        << l("UPDATE tblcat_productos SET Marca = 2 WHERE Id = 'FR'") << "ford delantera" << l("FR");
    // Changing the product's code must reach its application's row too: zx-77 is on the product,
    // tsuru only on the application.
    QTest::newRow("product changed, its application follows")
        << l("UPDATE tblcat_productos SET CodigoParte = 'ZX-77' WHERE Id = 'FIL02'") << "zx-77 tsuru"
        << l("FIL02");
    // The application references NEW1 before the product row exists; ford comes from the
    // application's make 2 and motor from its description.
    QTest::newRow("product added after its application")
        << l("INSERT INTO tblcat_semejantes (Producto, Marca, Parte) VALUES ('NEW1', 2, 'Soporte motor')|"
             "INSERT INTO tblcat_productos (Id, Parte, Marca) VALUES ('NEW1', 'Soporte', 1)")
        << "soporte ford motor" << l("NEW1");
    QTest::newRow("product removed") << l("DELETE FROM tblcat_productos WHERE Id = 'FIL02'") << "especial"
                                     << l("");
}

void TestProductSearch::wordsFollowWrites() {
    QFETCH(QStringList, writes);
    QFETCH(QString, words);
    QFETCH(QStringList, expected);
    // Writes run before either ProductSearch is built, and each row starts from the seed init
    // made.
    for (const QString& sql : writes)
        exec(m_t->db(), sql);
    const QStringList indexed =
        run(ProductSearch(m_t->db(), ProductSearch::Mode::Indexed), QStringLiteral("words"), words);
    const QStringList plain =
        run(ProductSearch(m_t->db(), ProductSearch::Mode::Plain), QStringLiteral("words"), words);
    QCOMPARE(indexed, expected);
    QCOMPARE(plain, expected);
}

// Two digits map into a century (05 to 2005, 31 to 1931), four digits pass through unchanged,
// three give an empty string, and a non-digit throws BusinessError.
void TestProductSearch::yearBox() {
    QCOMPARE(ProductSearch::yearOfBox(QStringLiteral("05")), QStringLiteral("2005"));
    QCOMPARE(ProductSearch::yearOfBox(QStringLiteral("31")), QStringLiteral("1931"));
    QCOMPARE(ProductSearch::yearOfBox(QStringLiteral("2010")), QStringLiteral("2010"));
    QCOMPARE(ProductSearch::yearOfBox(QStringLiteral("201")), QString());
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, ProductSearch::yearOfBox(QStringLiteral("x1")));
}

// Product keys hold whatever the store typed: a search narrowed by the list of
// keys its index gives finds each of them, and leaves the connection's settings as
// they were before it ran.
void TestProductSearch::keysOfAnyShape() {
    const QSqlDatabase db = m_t->db();
    // Keys with a comma, a double quote, a backslash, braces, a space and the bare word NULL.
    QStringList keys{QStringLiteral("K,1"),  QStringLiteral("K\"2"), QStringLiteral("K\\3"),
                     QStringLiteral("{K4}"), QStringLiteral("K 5"),  QStringLiteral("NULL")};
    for (const QString& k : keys)
        product(db, k, QStringLiteral("Manguera radiador ") + k, 1, 1, 10, {}, {}, QStringLiteral("M-1"));
    // Sorted to compare with run's sorted ids.
    std::sort(keys.begin(), keys.end());
    // On SQLite this yields an empty string, so the final check holds trivially; elsewhere it
    // reads join_collapse_limit and enable_hashjoin as one string.
    auto settings = [&] {
        if (vt::test::currentEngine() == vt::db::Engine::SQLite)
            return QString();
        return Query(db, QStringLiteral("SELECT current_setting('join_collapse_limit') || ' ' || "
                                        "current_setting('enable_hashjoin')"))
            .scalar()
            .toString();
    };
    const QString before = settings();
    const ProductSearch s(db, ProductSearch::Mode::Indexed);
    QCOMPARE(run(s, QStringLiteral("dialog"), QStringLiteral("parte=manguera radiador")), keys);
    QCOMPARE(run(s, QStringLiteral("words"), QStringLiteral("radiador manguera")), keys);
    // The vehicle description "guera radia" matches inside words, not only at their starts.
    QCOMPARE(run(s, QStringLiteral("vehicle"), QStringLiteral("parte=guera radia")), keys);
    QCOMPARE(settings(), before);
}

// A catalogue large enough that the index statistics are sampled rather than
// counted whole: every search finds what a plain scan finds, also for text that
// arrived after the statistics were taken, and for words whose pieces are written
// in other cases or hold accented letters.
void TestProductSearch::largerCatalogue() {
    const QSqlDatabase db = m_t->db();
    const QStringList nouns{QStringLiteral("BALATA"),
                            QStringLiteral("FILTRO DE AIRE"),
                            QStringLiteral("BOMBA DE AGUA"),
                            QStringLiteral("KIT DE CLUTCH"),
                            QStringLiteral("JUNTA HOMOCINÉTICA"),
                            QStringLiteral("BUJÍA")};
    const QStringList sides{QStringLiteral("DELANTERA"), QStringLiteral("TRASERA"),
                            QStringLiteral("IZQUIERDA"), QStringLiteral("CERÁMICA"),
                            QStringLiteral("\"PREMIUM\"")};
    // Seed 7 makes the catalogue the same on every run.
    QRandomGenerator rng(7);
    {
        // One transaction around the 3,000 inserts; the application statement is prepared once and
        // rebound for each product.
        vt::db::Transaction tx(db);
        Query app(db, QStringLiteral(
                          "INSERT INTO tblcat_semejantes (Producto, Marca, Modelo, Ano, "
                          "AnoDesplegado, Parte) VALUES (:p, 2, 11, '2001-2003', '2001,2002,2003', '')"));
        for (int i = 0; i < 3000; ++i) {
            const QString id = QStringLiteral("P%1").arg(i, 5, 10, QChar(u'0'));
            // Even i gives family 1, make 1 and model 10 (TSURU), odd i family 2, make 2 and model
            // 11 (RANGER); each description pairs one noun with one side.
            product(db, id, nouns[rng.bounded(nouns.size())] + u' ' + sides[rng.bounded(sides.size())],
                    1 + i % 2, 1 + i % 2, 10 + i % 2, {}, {},
                    QStringLiteral("C-%1").arg(rng.bounded(100000)));
            // Every third product, 1,000 in all, gets an application to make 2, model 11 for
            // 2001–2003 with an empty description.
            if (i % 3 == 0)
                app.bind(QStringLiteral("p"), id).exec();
        }
        tx.commit();
    }
    // Called once the load has committed and before either search object exists.
    vt::test::fixtureLoaded(db);
    const ProductSearch indexed(db, ProductSearch::Mode::Indexed);
    const ProductSearch plain(db, ProductSearch::Mode::Plain);
    const QStringList searches{QStringLiteral("words:balata delantera tsuru"),
                               QStringLiteral("words:bomba ranger"),
                               QStringLiteral("words:\"premium\" clutch"),
                               QStringLiteral("words:c-123"),
                               QStringLiteral("words:homocinética nissan"),
                               QStringLiteral("words:HomoCinÉtica DelanTERA"),
                               QStringLiteral("words:cerámica junta"),
                               QStringLiteral("dialog:parte=filtro de aire izq"),
                               QStringLiteral("dialog:parte=a de"),
                               QStringLiteral("code:C-99"),
                               QStringLiteral("dialog:codparte=-4"),
                               QStringLiteral("words:zzzrare balata")};
    // Compares both modes over every search and logs the first differing search with the two
    // result sizes.
    auto same = [&] {
        for (const QString& s : searches) {
            const QString kind = s.section(u':', 0, 0), arg = s.section(u':', 1);
            const QStringList a = run(indexed, kind, arg), b = run(plain, kind, arg);
            if (a != b) {
                qWarning() << s << a.size() << b.size();
                return false;
            }
        }
        return true;
    };
    QVERIFY(same());
    // Keeps both modes from agreeing on a tiny result: about one in thirty of the 1,500 TSURU
    // products is a BALATA DELANTERA.
    QVERIFY(run(indexed, QStringLiteral("words"), QStringLiteral("balata delantera tsuru")).size() > 10);
    // Text that was rare when the statistics were taken.
    product(db, QStringLiteral("NEW"), QStringLiteral("ZZZRARE BALATA"), 1, 1, 10, {}, {},
            QStringLiteral("Q"));
    // NEW is the only product holding zzzrare, and it was added after fixtureLoaded; the indexed
    // search must still narrow to it.
    QCOMPARE(run(indexed, QStringLiteral("words"), QStringLiteral("zzzrare balata")), QStringList{u"NEW"_qs});
    // Reruns the full comparison, which now includes the zzzrare search with NEW present.
    QVERIFY(same());
}

namespace {

// 2,300 products of make 1, model 10, year 2002, whose descriptions many share
// ("BALATA 0" to "BALATA 6"); every fifth has two applications of make 2, model 11
// without a description of their own (one empty, one null), every eleventh one
// with "BALATA 3".
void loadPagingFixture(const QSqlDatabase& db) {
    {
        // Bulk insert under one transaction, followed by fixtureLoaded after the commit, as in
        // largerCatalogue.
        vt::db::Transaction tx(db);
        Query app(db, QStringLiteral(
                          "INSERT INTO tblcat_semejantes (Producto, Marca, Modelo, Ano, "
                          "AnoDesplegado, Parte) VALUES (:p, 2, 11, '2001-2003', '2001,2002,2003', :parte)"));
        for (int i = 0; i < 2300; ++i) {
            const QString id = QStringLiteral("P%1").arg(i, 5, 10, QChar(u'0'));
            // Descriptions cycle through BALATA 0 to BALATA 6 by i % 7, so about 330 products
            // share each; the codes C-i are unique.
            product(db, id, QStringLiteral("BALATA %1").arg(i % 7), 1, 1, 10, QStringLiteral("2002-2002"),
                    QStringLiteral("2002"), QStringLiteral("C-%1").arg(i));
            // The two applications differ only in how the description is bound; both are make 2,
            // model 11.
            if (i % 5 == 0) {
                app.bind(QStringLiteral("p"), id).bind(QStringLiteral("parte"), QString()).exec();
                app.bind(QStringLiteral("p"), id).bind(QStringLiteral("parte"), QVariant()).exec();
            }
            // i divisible by 55 (0, 55, 110, …) gets all three applications.
            if (i % 11 == 0)
                app.bind(QStringLiteral("p"), id)
                    .bind(QStringLiteral("parte"), QStringLiteral("BALATA 3"))
                    .exec();
        }
        tx.commit();
    }
    vt::test::fixtureLoaded(db);
}

} // namespace

// A database file written by an earlier version keeps token positions in its
// SQLite text indexes; the searches ask them the same way and find the same rows.
// The dialog reads its list a page at a time: the pages, one after the other, are
// the whole list in the same order, where many rows share a description and a
// product (its own row and applications without a description of their own), and
// where a make or family holds enough products to be walked in description order.
void TestProductSearch::pagesGiveTheWholeList() {
    const QSqlDatabase db = m_t->db();
    loadPagingFixture(db);
    const ProductSearch search(db);
    // The specs cover a make and a family holding all 2,300 products, a shared description, a
    // year, make 2 reached only through applications, an id prefix and a contained code.
    for (const QString& spec :
         {QStringLiteral("marca=1"), QStringLiteral("familia=1"), QStringLiteral("parte=balata 3"),
          QStringLiteral("ano=2002"), QStringLiteral("marca=2"), QStringLiteral("interno=P00%"),
          QStringLiteral("codparte=C-1")}) {
        const ProductFilter f = filterOf(spec);
        std::optional<QSqlQuery> whole = search.search(f);
        QVERIFY(whole);
        // Each row is keyed by id and aplicacion; the uniqueness check below shows this pair tells
        // every row apart, so a repeated or skipped row on a page is visible.
        QStringList expected;
        while (whole->next())
            expected << whole->value(QStringLiteral("id")).toString() + u'/' +
                            whole->value(QStringLiteral("aplicacion")).toString();
        // More than 40 rows makes sure the 37-row pages break at least once.
        QVERIFY2(expected.size() > 40, qPrintable(spec));
        QStringList unique = expected;
        unique.removeDuplicates();
        QCOMPARE(unique.size(), expected.size());

        const std::optional<ProductSearch::Statement> st = search.searchStatement(f);
        QVERIFY(st);
        vt::db::ModeloPaginado pages;
        // 37 rows a page, a size that cuts through runs of equal descriptions and of one product's
        // rows.
        pages.cargar(db, st->sql, st->values, 37);
        // Reads pages until as many rows as the whole query gave are loaded.
        pages.leerHasta(int(expected.size()));
        QStringList paged;
        for (int r = 0; r < pages.rowCount(); ++r)
            paged << pages.valor(r, QStringLiteral("id")).toString() + u'/' +
                         pages.valor(r, QStringLiteral("aplicacion")).toString();
        // The same order, not just the same rows: each page must continue exactly where the
        // previous one stopped.
        QCOMPARE(paged, expected);

        // Plain mode must give the same row count; its order is not compared.
        std::optional<QSqlQuery> plain = ProductSearch(db, ProductSearch::Mode::Plain).search(f);
        int n = 0;
        while (plain->next())
            ++n;
        QCOMPARE(n, int(expected.size()));
    }
}

void TestProductSearch::salePagesGiveTheWholeList_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("arg");
    QTest::newRow("a word") << QStringLiteral("words") << QStringLiteral("balata");
    QTest::newRow("two words") << QStringLiteral("words") << QStringLiteral("balata 3");
    QTest::newRow("a year among the words") << QStringLiteral("words") << QStringLiteral("2002 P0");
    QTest::newRow("code contained") << QStringLiteral("code") << QStringLiteral("C-1");
    QTest::newRow("a model") << QStringLiteral("vehicle") << QStringLiteral("modelo=10");
    QTest::newRow("an application's model") << QStringLiteral("vehicle") << QStringLiteral("modelo=11");
    QTest::newRow("a year alone") << QStringLiteral("vehicle") << QStringLiteral("ano=2002");
    QTest::newRow("a description") << QStringLiteral("vehicle") << QStringLiteral("parte=balata 3");
}

// The sale screen reads its lookup a page at a time: the pages, one after the
// other, hold every row of the whole search once, and the vehicle search's pages
// keep its order by description, where many rows share one.
void TestProductSearch::salePagesGiveTheWholeList() {
    QFETCH(QString, kind);
    QFETCH(QString, arg);
    const QSqlDatabase db = m_t->db();
    loadPagingFixture(db);
    const ProductSearch search(db);
    // A row as the clerk sees it.
    auto row = [](const QVariant& id, const QVariant& parte, const QVariant& modelo, const QVariant& ano) {
        return QStringList{id.toString(), parte.toString(), modelo.toString(), ano.toString()}.join(u'/');
    };
    // The direct query and the paged statement come from the same input, so their rows can be
    // compared.
    std::optional<QSqlQuery> whole;
    ProductSearch::Statement st;
    inventory::VehicleFilter v;
    const ProductFilter f = filterOf(arg);
    v.modelo = f.modelo;
    v.ano = f.ano;
    v.descripcion = f.parte;
    if (kind == u"words") {
        whole = search.byWords(arg);
        // Every words argument here is non-blank, so the statement exists.
        st = *search.byWordsStatement(arg);
    } else if (kind == u"code") {
        whole = search.byCode(arg, false);
        st = search.byCodeStatement(arg, false);
    } else {
        // Everything else is the vehicle search, built from the model, year and description of the
        // spec.
        whole = search.byVehicle(v);
        st = search.byVehicleStatement(v);
    }
    QStringList expected, descriptions;
    while (whole->next()) {
        expected << row(whole->value(QStringLiteral("id")), whole->value(QStringLiteral("parte")),
                        whole->value(QStringLiteral("modelo")), whole->value(QStringLiteral("ano")));
        descriptions << whole->value(QStringLiteral("parte")).toString();
    }
    // More than 300 rows, so the first 300-row page cannot be the whole result.
    QVERIFY(expected.size() > 300);

    vt::db::ModeloPaginado pages;
    // Pages end inside runs of rows that share a description.
    pages.cargar(db, st.sql, st.values, 300);
    // The first load fetches exactly one page.
    QCOMPARE(pages.rowCount(), 300);
    pages.leerHasta(int(expected.size()));
    QStringList paged, pagedDescriptions, keys;
    for (int r = 0; r < pages.rowCount(); ++r) {
        paged << row(pages.valor(r, QStringLiteral("id")), pages.valor(r, QStringLiteral("parte")),
                     pages.valor(r, QStringLiteral("modelo")), pages.valor(r, QStringLiteral("ano")));
        pagedDescriptions << pages.valor(r, QStringLiteral("parte")).toString();
        // Code search rows are not keyed here, so keys stays empty for them and the check below
        // expects 0.
        if (kind != u"code")
            keys << pages.valor(r, QStringLiteral("clave")).toString() + u'/' +
                        pages.valor(r, QStringLiteral("aplicacion")).toString();
    }
    // Only the vehicle search is held to an order, by description; the other kinds are compared as
    // sorted lists below.
    if (kind == u"vehicle")
        QCOMPARE(pagedDescriptions, descriptions);
    // If any clave/aplicacion pair repeats, removing duplicates shrinks the list and the size
    // check fails.
    keys.removeDuplicates();
    QCOMPARE(keys.size(), kind == u"code" ? 0 : paged.size());
    // Sorted on both sides: the pages must hold each row of the whole search exactly once, in any
    // order.
    std::sort(expected.begin(), expected.end());
    std::sort(paged.begin(), paged.end());
    QCOMPARE(paged, expected);
}

// Replaces both text indexes with fts5 tables that keep token positions, fts5's default detail,
// then checks that the searches still find the seed rows.
void TestProductSearch::indexWithPositions() {
    if (vt::test::currentEngine() != vt::db::Engine::SQLite)
        QSKIP("SQLite's text indexes only");
    const QSqlDatabase db = m_t->db();
    // tblsrch_datos indexes column Datos and tblsrch_trigramas column Texto; both take their
    // content from tblsrch_texto, keyed by Id.
    for (const char* table : {"tblsrch_trigramas", "tblsrch_datos"}) {
        const QString t = QString::fromLatin1(table);
        const QString column = t == u"tblsrch_datos" ? QStringLiteral("Datos") : QStringLiteral("Texto");
        exec(db, QStringLiteral("DROP TABLE %1").arg(t));
        exec(db, QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content = 'tblsrch_texto', "
                                "content_rowid = 'Id', tokenize = 'trigram')")
                     .arg(t, column));
        // fts5's 'rebuild' command refills an external-content index from its content table.
        exec(db, QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(t));
    }
    // Built after the tables are replaced, in the default mode.
    const ProductSearch s(db);
    const auto l = [](const char* text) { return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts); };
    QCOMPARE(run(s, QStringLiteral("dialog"), QStringLiteral("parte=o'ring de")), l("FR002"));
    QCOMPARE(run(s, QStringLiteral("dialog"), QStringLiteral("parte=especial")), l("FIL02"));
    QCOMPARE(run(s, QStringLiteral("words"), QStringLiteral("nissan tsuru filtro")), l("FIL01 FIL02"));
    QCOMPARE(run(s, QStringLiteral("code"), QStringLiteral("BP-")), l("FR FR001"));
}

VT_DB_TEST_MAIN(TestProductSearch)
#include "tst_product_search.moc"
