/*
 * Exercises the inventory adjustment functions on a temporary database: percentage price changes
 * by family and their checks of input, the quick count by barcode, listing with filters and saving
 * a row, and sorting by make, read whole or page by page. Each test builds its own TempDatabase;
 * the helpers insert families and products and read the five prices back, Precio1 and Precio2 as
 * plain reals and Precio3 to Precio5 through Money. Tests meant for PostgreSQL's storage skip
 * themselves on any other engine.
 */
#include "inventory/ajustes.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace inventory::ajustes;
using vt::db::Query;

namespace {

// Every family gets the prefix 'P'; the new Id comes back through RETURNING.
qint64 familia(const QSqlDatabase& db, const QString& nombre) {
    return Query(db, u"INSERT INTO tblcat_familias (Familia, Prefijo) VALUES (:f, 'P') RETURNING Id"_s)
        .bind(u"f"_s, nombre)
        .insertReturningId();
}

// precios needs at least five entries; the first two are bound as doubles and the last three are
// converted to Money, as the money columns store them.
void producto(const QSqlDatabase& db, const QString& id, qint64 fam, const QList<double>& precios) {
    Query(
        db,
        u"INSERT INTO tblcat_productos (Id, Parte, Familia, Existencia, Precio1, Precio2, Precio3, Precio4, "
        u"Precio5) VALUES (:id, :id, :f, 1, :p1, :p2, :p3, :p4, :p5)"_s)
        .bind(u"id"_s, id)
        .bind(u"f"_s, fam)
        .bind(u"p1"_s, precios[0])
        .bind(u"p2"_s, precios[1])
        .bind(u"p3"_s, vt::Money::fromDouble(precios[2]))
        .bind(u"p4"_s, vt::Money::fromDouble(precios[3]))
        .bind(u"p5"_s, vt::Money::fromDouble(precios[4]))
        .exec();
}

// Reads the first matching row, in column order, with the Money columns turned back into doubles
// so iguales can compare all five the same way.
QList<double> precios(const QSqlDatabase& db, const QString& id) {
    Query q(db, u"SELECT Precio1, Precio2, Precio3, Precio4, Precio5 FROM tblcat_productos WHERE Id = :id"_s);
    q.bind(u"id"_s, id).exec();
    q.next();
    return {q.real(u"Precio1"_s), q.real(u"Precio2"_s), q.money(u"Precio3"_s).toDouble(),
            q.money(u"Precio4"_s).toDouble(), q.money(u"Precio5"_s).toDouble()};
}

// Compares element by element with qFuzzyCompare, so money values read back through doubles still
// match their decimal literals.
bool iguales(const QList<double>& a, const QList<double>& b) {
    for (int i = 0; i < a.size(); ++i)
        if (!qFuzzyCompare(a[i], b[i]))
            return false;
    return a.size() == b.size();
}

} // namespace

class TestAjustes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pricesByFamily();
    void priceChangeKeepsRowsInTheirPages();
    void priceChangeNeedsEveryChoice_data();
    void priceChangeNeedsEveryChoice();
    void quickCount();
    void listingAndGrid();
    void sortByMake_data();
    void sortByMake();
};

void TestAjustes::pricesByFamily() {
    vt::test::TempDatabase t;
    // A second family shows that the change touches only the chosen one.
    const qint64 frenos = familia(t.db(), u"Frenos"_s), otra = familia(t.db(), u"Otra"_s);
    producto(t.db(), u"A"_s, frenos, {100, 200, 300, 400, 500});
    producto(t.db(), u"B"_s, otra, {100, 200, 300, 400, 500});

    ajustarPrecios(t.db(), frenos, Accion::Aumentar, u"10"_s);
    QVERIFY(iguales(precios(t.db(), u"A"_s), {110, 220, 330, 440, 550}));
    // The ten percent comes off the raised prices, so the two steps do not cancel: 110 becomes 99
    // and 550 becomes 495.
    ajustarPrecios(t.db(), frenos, Accion::Decrementar, u"10"_s);
    QVERIFY(iguales(precios(t.db(), u"A"_s), {99, 198, 297, 396, 495}));
    QVERIFY(iguales(precios(t.db(), u"B"_s), {100, 200, 300, 400, 500}));

    // Currency prices keep four decimals, rounded half away from zero.
    producto(t.db(), u"C"_s, frenos, {1, 1, 0.0001, 1.2345, 0});
    ajustarPrecios(t.db(), frenos, Accion::Aumentar, u"50"_s);
    const QList<double> c = precios(t.db(), u"C"_s);
    QCOMPARE(c[2], 0.0002);
    QCOMPARE(c[3], 1.8518);
}

// On PostgreSQL a family's price change rewrites each row in its own page, so no
// index of the products is written (each would take a new entry for every row
// that moved): the table's pages keep room for it.
void TestAjustes::priceChangeKeepsRowsInTheirPages() {
    vt::test::TempDatabase t;
    if (t.engine() != vt::db::Engine::PostgreSQL)
        QSKIP("pages and indexes of PostgreSQL's tables");
    QList<qint64> familias;
    // Family i gets the products whose n % 20 equals i, which assumes the 20 Ids run consecutively
    // from the first; family 7 thus gets 100 products scattered through the table.
    for (int i = 0; i < 20; ++i)
        familias << familia(t.db(), u"Familia "_s + QString::number(i));
    // Products of the families in turn, as a store adds them over the years.
    Query(t.db(), u"INSERT INTO tblcat_productos (Id, Parte, Familia, Existencia, Precio1, Precio2, Precio3, "
                  u"Precio4, Precio5) SELECT 'P' || n, 'PIEZA DE PRUEBA ' || n, :primera + n % 20, 1, 100, "
                  u"200, 3000000, 4000000, 5000000 FROM generate_series(1, 2000) n"_s)
        .bind(u"primera"_s, familias.first())
        .exec();
    // ctid's first coordinate is the page holding the row; each entry pairs an Id with its page,
    // sorted by Id so the before and after lists line up row for row.
    auto paginas = [&] {
        Query q(t.db(), u"SELECT Id, (ctid::text::point)[0] AS pagina FROM tblcat_productos WHERE Familia = "
                        u":f ORDER BY Id"_s);
        q.bind(u"f"_s, familias[7]).exec();
        QStringList r;
        while (q.next())
            r << q.text(u"Id"_s) + u'@' + q.text(u"pagina"_s);
        return r;
    };
    const QStringList antes = paginas();
    QCOMPARE(antes.size(), 100);
    ajustarPrecios(t.db(), familias[7], Accion::Aumentar, u"10"_s);
    const QStringList despues = paginas();
    int movidas = 0;
    // Counts the rows whose current version sits on a different page than before the update.
    for (int i = 0; i < antes.size(); ++i)
        movidas += antes[i] != despues[i];
    QCOMPARE(movidas, 0);
    // The money columns were inserted as raw values, so 3000000 reads back as 300 and is 330 after
    // the ten percent.
    QVERIFY(iguales(precios(t.db(), u"P7"_s), {110, 220, 330, 440, 550}));
}

// Each row leaves out one input or gives a percentage that is not a number.
void TestAjustes::priceChangeNeedsEveryChoice_data() {
    QTest::addColumn<bool>("conFamilia");
    QTest::addColumn<bool>("conAccion");
    QTest::addColumn<QString>("porcentaje");
    QTest::newRow("no family") << false << true << u"10"_s;
    QTest::newRow("no action") << true << false << u"10"_s;
    QTest::newRow("no percentage") << true << true << u""_s;
    QTest::newRow("not a number") << true << true << u"diez"_s;
}

void TestAjustes::priceChangeNeedsEveryChoice() {
    QFETCH(bool, conFamilia);
    QFETCH(bool, conAccion);
    QFETCH(QString, porcentaje);
    vt::test::TempDatabase t;
    const qint64 frenos = familia(t.db(), u"Frenos"_s);
    producto(t.db(), u"A"_s, frenos, {100, 200, 300, 400, 500});
    QVERIFY_THROWS_EXCEPTION(
        vt::BusinessError,
        ajustarPrecios(t.db(), conFamilia ? std::optional<qint64>(frenos) : std::nullopt,
                       conAccion ? std::optional<Accion>(Accion::Aumentar) : std::nullopt, porcentaje));
    // The rejected call must leave every price as it was.
    QVERIFY(iguales(precios(t.db(), u"A"_s), {100, 200, 300, 400, 500}));
}

void TestAjustes::quickCount() {
    vt::test::TempDatabase t;
    // Fixes the clock, so the day's snapshot checked at the end is dated on a known day.
    vt::clock::ScopedFixed hoy(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    const qint64 fam = familia(t.db(), u"Frenos"_s);
    producto(t.db(), u"A1"_s, fam, {1, 1, 1, 1, 1});
    producto(t.db(), u"A2"_s, fam, {1, 1, 1, 1, 1});
    // Both products get the same lower-case barcode, so the search below has two matches and must
    // ignore case.
    Query(t.db(),
          u"UPDATE tblcat_productos SET CodigoDeBarras = 'x-75', Ano = '2001-2003' WHERE Id IN ('A1', "
          u"'A2')"_s)
        .exec();

    QVERIFY(!buscarConteo(t.db(), u"nada"_s));
    const auto c = buscarConteo(t.db(), u"X-75"_s);
    QVERIFY(c);
    QCOMPARE(c->id, u"A1"_s);
    // The label is the Id, two spaces and the year range.
    QCOMPARE(c->etiqueta, u"A1  2001-2003"_s);
    QCOMPARE(c->existencia, 1.0);

    // A quantity that is not a number throws before anything is written, so no history row exists
    // yet.
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, actualizarExistencia(t.db(), c->id, u"cinco"_s));
    QCOMPARE(Query(t.db(), u"SELECT COUNT(*) FROM tbl_hist_mercancias"_s).scalar().toInt(), 0);
    actualizarExistencia(t.db(), c->id, u"7"_s);
    QCOMPARE(Query(t.db(), u"SELECT Existencia FROM tblcat_productos WHERE Id = 'A1'"_s).scalar().toDouble(),
             7.0);
    QCOMPARE(Query(t.db(), u"SELECT Existencia FROM tblcat_productos WHERE Id = 'A2'"_s).scalar().toDouble(),
             1.0);
    // The day's snapshot follows the adjustment.
    QVERIFY(Query(t.db(), u"SELECT COUNT(*) FROM tbl_hist_mercancias"_s).scalar().toInt() > 0);
}

void TestAjustes::listingAndGrid() {
    vt::test::TempDatabase t;
    const qint64 fam = familia(t.db(), u"Frenos"_s);
    producto(t.db(), u"B7"_s, fam, {100, 200, 300, 400, 500});
    producto(t.db(), u"C8"_s, fam, {1, 1, 1, 1, 1});
    Query(t.db(), u"UPDATE tblcat_productos SET CodigoOriginal = 'ORI_5', Parte = 'Bomba' WHERE Id = 'C8'"_s)
        .exec();

    auto ids = [](const QList<FilaAjuste>& filas) {
        QStringList r;
        for (const FilaAjuste& f : filas)
            r << f.id;
        return r;
    };
    QCOMPARE(ids(listar(t.db(), Filtro::Codigo, u"i_5"_s)), QStringList({u"C8"_s}));
    QCOMPARE(ids(listar(t.db(), Filtro::Codigo, u"b"_s)), QStringList({u"B7"_s}));
    QCOMPARE(ids(listar(t.db(), Filtro::Nombre, u"BOM"_s)), QStringList({u"C8"_s}));
    // An empty name lists every row, including the fixed row "0" that the database already holds.
    QCOMPARE(ids(listar(t.db(), Filtro::Nombre, u""_s)), QStringList({u"0"_s, u"B7"_s, u"C8"_s}));
    QCOMPARE(listar(t.db(), Filtro::Todos, {}, Orden::Marca).size(), 3);

    FilaAjuste f = listar(t.db(), Filtro::Codigo, u"B7"_s).first();
    QCOMPARE(f.familia, u"Frenos"_s);
    f.costo = 42;
    f.existencia = 9;
    // guardar stores the edited cost and stock and leaves all five prices as they were.
    guardar(t.db(), f);
    QVERIFY(iguales(precios(t.db(), u"B7"_s), {100, 200, 300, 400, 500}));
    const FilaAjuste g = listar(t.db(), Filtro::Codigo, u"B7"_s).first();
    QCOMPARE(g.costo, 42.0);
    QCOMPARE(g.existencia, 9.0);
}

void TestAjustes::sortByMake_data() {
    QTest::addColumn<int>("pagina");
    // -1 means a single call without paging.
    QTest::newRow("whole listing") << -1;
    QTest::newRow("pages of 2") << 2;
    QTest::newRow("pages of 3") << 3;
}

// Sorted by make, the rows are those of the plain join in the order of the make's
// name then the key, whatever the makes' own keys, with makes that share a name,
// a make without a name and products without a make (or with a make that does
// not exist) where the engine sorts an empty name; pages read one after another
// give the same rows.
void TestAjustes::sortByMake() {
    QFETCH(int, pagina);
    vt::test::TempDatabase t;
    const qint64 fam = familia(t.db(), u"Frenos"_s);
    QList<qint64> marcas;
    // Seven makes, including two named "ACME", one "acme" and one with a null name, added out of
    // alphabetical order so their Ids do not follow their names.
    for (const QVariant& nombre :
         {QVariant(u"ZAPATA"_s), QVariant(u"ACME"_s), QVariant(u"Moto"_s), QVariant(u"ACME"_s),
          QVariant(QMetaType(QMetaType::QString)), QVariant(u"acme"_s), QVariant(u"BOSCH"_s)})
        marcas << Query(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES (:m) RETURNING Id"_s)
                      .bind(u"m"_s, nombre)
                      .insertReturningId();
    // Keys whose order differs from the order they were added in, spread over the makes.
    const QStringList claves = {u"K9"_s, u"a3"_s, u"K10"_s, u"B1"_s, u"k2"_s, u"Z0"_s, u"K1"_s,
                                u"C5"_s, u"K7"_s, u"b2"_s,  u"KA"_s, u"A4"_s, u"K3"_s, u"Y8"_s};
    for (int i = 0; i < claves.size(); ++i) {
        producto(t.db(), claves[i], fam, {1, 1, 1, 1, 1});
        // Every eighth without a make, every eighth with a make that does not exist.
        const QVariant marca = i % 8 == 3   ? QVariant(QMetaType(QMetaType::LongLong))
                               : i % 8 == 6 ? QVariant(qint64(999999))
                                            : QVariant(marcas[i % marcas.size()]);
        Query(t.db(), u"UPDATE tblcat_productos SET Marca = :m WHERE Id = :id"_s)
            .bind(u"m"_s, marca)
            .bind(u"id"_s, claves[i])
            .exec();
    }
    // The expected order comes from the engine itself, so its collation and its placement of null
    // names are what listar must match.
    Query q(t.db(), u"SELECT p.Id, ma.Marca FROM tblcat_productos p LEFT JOIN tblcat_marcas ma ON ma.Id = "
                    u"p.Marca ORDER BY ma.Marca, p.Id"_s);
    q.exec();
    QStringList esperadas;
    while (q.next())
        esperadas << q.text(u"Id"_s) + u'|' + q.text(u"Marca"_s);
    QCOMPARE(esperadas.size(), claves.size() + 1); // and the fixed row "0"

    QStringList leidas;
    if (pagina < 0) {
        for (const FilaAjuste& r : listar(t.db(), Filtro::Todos, {}, Orden::Marca))
            leidas << r.id + u'|' + r.marca;
    } else {
        // Stops at the first short page, so with 15 rows, pages of 2 end with a page of 1, while
        // pages of 3 need a sixth, empty page to stop.
        for (int desde = 0;; desde += pagina) {
            const QList<FilaAjuste> filas = listar(t.db(), Filtro::Todos, {}, Orden::Marca, desde, pagina);
            QVERIFY(filas.size() <= pagina);
            for (const FilaAjuste& r : filas)
                leidas << r.id + u'|' + r.marca;
            if (filas.size() < pagina)
                break;
        }
    }
    QCOMPARE(leidas, esperadas);
}

VT_DB_TEST_MAIN(TestAjustes)
#include "tst_ajustes.moc"
