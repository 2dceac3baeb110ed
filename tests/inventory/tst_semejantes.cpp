/*
 * Tests storing a product's similar vehicle applications with their year range expanded into a
 * list of years, listing and deleting them, and copying a product together with its applications.
 * Each test opens its own temporary database and seeds a make with two models and an engine of the
 * first through Vehiculos. fila adds any other row by binding its values by position and returning
 * the new Id. listado runs the module's own listing SQL for one product and flattens each row into
 * five texts, so whole listings compare at once.
 */
#include "inventory/semejantes.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "tests/support/test_db.h"

#include <QTest>

using namespace Qt::StringLiterals;
using inventory::Semejante;
using vt::db::Query;

namespace {

// There is one placeholder per value, so three values give ":v0, :v1, :v2", bound as v0..v2. The
// column list must name as many columns, in the same order. Only the values are bound; the table
// and column names go straight into the SQL text.
qint64 fila(const QSqlDatabase& db, const QString& tabla, const QString& columnas,
            const QVariantList& valores) {
    QStringList marcas;
    for (int i = 0; i < valores.size(); ++i)
        marcas << u":v%1"_s.arg(i);
    Query q(db, u"INSERT INTO %1 (%2) VALUES (%3) RETURNING Id"_s.arg(tabla, columnas, marcas.join(u", "_s)));
    for (int i = 0; i < valores.size(); ++i)
        q.bind(u"v%1"_s.arg(i), valores[i]);
    return q.insertReturningId();
}

// Built in dependency order: the make first, since both models carry its Id, and the engine last,
// since it carries the make and the first model. The second model has no engine.
struct Vehiculos {
    qint64 marca, modelo, motor, otroModelo;
    explicit Vehiculos(const QSqlDatabase& db) {
        marca = fila(db, u"tblcat_marcas"_s, u"Marca"_s, {u"Chevrolet"_s});
        modelo = fila(db, u"tblcat_modelos"_s, u"Marca, Modelo"_s, {marca, u"Silverado"_s});
        otroModelo = fila(db, u"tblcat_modelos"_s, u"Marca, Modelo"_s, {marca, u"Aveo"_s});
        motor = fila(db, u"tblcat_motores"_s, u"Marca, Modelo, Motor"_s, {marca, modelo, u"V8 5.3"_s});
    }
};

// Each row becomes make, model, year text, part and engine name, in that order. An application
// without an engine is expected to give an empty engine name.
QList<QStringList> listado(const QSqlDatabase& db, const QString& producto) {
    Query q(db, inventory::sqlSemejantes());
    q.bind(u"producto"_s, producto).exec();
    QList<QStringList> filas;
    while (q.next())
        filas << QStringList{q.text(u"Marca"_s), q.text(u"Modelo"_s), q.text(u"Ano"_s), q.text(u"Parte"_s),
                             q.text(u"NomMotor"_s)};
    return filas;
}

} // namespace

class TestSemejantes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void agregar_data();
    void agregar();
    void listarYBorrar();
    void copiar();
    void copiaRecortaLaDescripcion();
};

// An empty expectation is filled in by agregar: the open end "0000" runs from 2010 to 2060. The
// two refused ranges differ from a valid one only by length, eight and ten characters against
// nine.
void TestSemejantes::agregar_data() {
    QTest::addColumn<QString>("ano");
    QTest::addColumn<bool>("conMotor");
    QTest::addColumn<QString>("desplegado"); // "!" = refused with the year message
    QTest::newRow("range") << u"2000-2003"_s << true << u"2000,2001,2002,2003"_s;
    QTest::newRow("open end, no engine") << u"2010-0000"_s << false << u""_s;
    QTest::newRow("eight characters") << u"2000-200"_s << true << u"!"_s;
    QTest::newRow("ten characters") << u"2000-20031"_s << true << u"!"_s;
}

void TestSemejantes::agregar() {
    QFETCH(QString, ano);
    QFETCH(bool, conMotor);
    QFETCH(QString, desplegado);
    vt::test::TempDatabase t;
    const Vehiculos v(t.db());
    // With conMotor false the engine is std::nullopt, which must be stored as NULL.
    Semejante s{u"FRE00001"_s, v.marca,
                v.modelo,      conMotor ? std::optional<qint64>(v.motor) : std::nullopt,
                ano,           u"Balata trasera"_s};
    if (desplegado == u"!") {
        try {
            inventory::agregarSemejante(t.db(), s);
            QFAIL("a wrong year range was stored");
        } catch (const vt::BusinessError& e) {
            QCOMPARE(e.message(), u"Por favor verifica el año"_s);
        }
        // A refused range must leave nothing behind, so the table is counted after the exception.
        QCOMPARE(Query(t.db(), u"SELECT count(*) FROM tblcat_semejantes"_s).scalar().toInt(), 0);
        return;
    }
    const qint64 id = inventory::agregarSemejante(t.db(), s);
    Query q(t.db(), u"SELECT * FROM tblcat_semejantes WHERE Id = :id"_s);
    q.bind(u"id"_s, id).exec();
    QVERIFY(q.next());
    if (desplegado.isEmpty()) { // 2010 + 50
        QStringList anos;
        for (int a = 2010; a <= 2060; ++a)
            anos << QString::number(a);
        desplegado = anos.join(u',');
    }
    QCOMPARE(q.text(u"AnoDesplegado"_s), desplegado);
    QCOMPARE(q.text(u"Producto"_s), u"FRE00001"_s);
    QCOMPARE(q.integer(u"Modelo"_s), v.modelo);
    QCOMPARE(q.isNull(u"Motor"_s), !conMotor);
}

// P1 gets one application with an engine and one on the second model without an engine, and P2
// gets one. This shows that listing and deleting stay within one product.
void TestSemejantes::listarYBorrar() {
    vt::test::TempDatabase t;
    const Vehiculos v(t.db());
    const qint64 a = inventory::agregarSemejante(
        t.db(), {u"P1"_s, v.marca, v.modelo, v.motor, u"2000-2003"_s, u"Balata"_s});
    inventory::agregarSemejante(t.db(), {u"P1"_s, v.marca, v.otroModelo, {}, u"2005-2008"_s, u"Disco"_s});
    inventory::agregarSemejante(t.db(), {u"P2"_s, v.marca, v.modelo, {}, u"2005-2008"_s, u"Otro"_s});
    // A make and a model are needed.
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, inventory::agregarSemejante(
                                                    t.db(), {u"P1"_s, v.marca, {}, {}, u"2000-2003"_s, {}}));

    // The comparison is order-sensitive: Silverado first, then Aveo with an empty engine name.
    QCOMPARE(listado(t.db(), u"P1"_s),
             (QList<QStringList>{{u"Chevrolet"_s, u"Silverado"_s, u"2000-2003"_s, u"Balata"_s, u"V8 5.3"_s},
                                 {u"Chevrolet"_s, u"Aveo"_s, u"2005-2008"_s, u"Disco"_s, u""_s}}));
    // A row whose model was deleted is not listed.
    Query(t.db(), u"DELETE FROM tblcat_modelos WHERE Id = :id"_s).bind(u"id"_s, v.otroModelo).exec();
    QCOMPARE(listado(t.db(), u"P1"_s).size(), 1);
    // Deleting by the Id that agregarSemejante returned removes only that row. P1 then lists
    // nothing, because its other row's model is gone, and P2 keeps its one row.
    inventory::borrarSemejante(t.db(), a);
    QCOMPARE(listado(t.db(), u"P1"_s).size(), 0);
    QCOMPARE(listado(t.db(), u"P2"_s).size(), 1);
}

// The family's counter is 7, so the copy must be numbered from the prefix plus that counter padded
// to five digits, FRE00007, and must leave the counter at 8.
void TestSemejantes::copiar() {
    vt::test::TempDatabase t;
    const Vehiculos v(t.db());
    const qint64 fam =
        fila(t.db(), u"tblcat_familias"_s, u"Familia, Prefijo, Consecutivo"_s, {u"Frenos"_s, u"FRE"_s, 7});
    // The source holds values the copy must reset (Existencia, Marcado, FechaUltCompra) and values
    // it must keep (prices, codes, years, engine, IVA, Comision, ClaveSAT). The checks after the
    // copy go through both groups.
    Query(t.db(),
          u"INSERT INTO tblcat_productos (Id, Parte, Familia, Marca, Modelo, Motor, Ano, AnoDesplegado, "
          u"Existencia, Precio1, Precio3, CodigoDeBarras, CodigoParte, CodigoOriginal, Marcado, "
          u"FechaUltCompra, IVA, Comision, ClaveSAT) VALUES ('FRE00003', 'Balata', :fam, :marca, "
          u":modelo, :motor, '2000-2001', '2000,2001', 12, 150.5, 995000, 'CB1', 'CP1', 'CO1', 255, "
          u"'2024-01-02 10:00:00', 1, 1, '25101503')"_s)
        .bind(u"fam"_s, fam)
        .bind(u"marca"_s, v.marca)
        .bind(u"modelo"_s, v.modelo)
        .bind(u"motor"_s, v.motor)
        .exec();
    inventory::agregarSemejante(t.db(), {u"FRE00003"_s, v.marca, v.modelo, v.motor, u"2000-2003"_s, u"A"_s});
    inventory::agregarSemejante(t.db(), {u"FRE00003"_s, v.marca, v.otroModelo, {}, u"2010-0000"_s, u"B"_s});
    // An application whose model is gone still goes with the copy.
    Query(t.db(), u"DELETE FROM tblcat_modelos WHERE Id = :id"_s).bind(u"id"_s, v.otroModelo).exec();

    const QString nuevo = inventory::copiarProducto(t.db(), u"FRE00003"_s, fam);
    QCOMPARE(nuevo, u"FRE00007"_s);
    QCOMPARE(Query(t.db(), u"SELECT Consecutivo FROM tblcat_familias WHERE Id = :id"_s)
                 .bind(u"id"_s, fam)
                 .scalar()
                 .toInt(),
             8);
    Query q(t.db(), u"SELECT * FROM tblcat_productos WHERE Id = :id"_s);
    q.bind(u"id"_s, nuevo).exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(u"Parte"_s), u"COPIA DE Balata"_s);
    QCOMPARE(q.real(u"Existencia"_s), 0.0);
    QCOMPARE(q.value(u"Marcado"_s).toInt(), 0);
    QVERIFY(q.isNull(u"FechaUltCompra"_s));
    QCOMPARE(q.real(u"Precio1"_s), 150.5);
    QCOMPARE(q.money(u"Precio3"_s), vt::Money::fromUnits(995000));
    QCOMPARE(q.text(u"CodigoDeBarras"_s), u"CB1"_s);
    QCOMPARE(q.text(u"CodigoParte"_s), u"CP1"_s);
    QCOMPARE(q.text(u"CodigoOriginal"_s), u"CO1"_s);
    QCOMPARE(q.text(u"AnoDesplegado"_s), u"2000,2001"_s);
    QCOMPARE(q.integer(u"Motor"_s), v.motor);
    QVERIFY(q.flag(u"IVA"_s) && q.flag(u"Comision"_s));
    QCOMPARE(q.text(u"ClaveSAT"_s), u"25101503"_s);

    // Ordering by Parte puts "A" before "B", whatever order the copy inserted them in.
    Query s(t.db(),
            u"SELECT Modelo, Motor, Ano, AnoDesplegado, Parte FROM tblcat_semejantes WHERE Producto = :p "
            u"ORDER BY Parte"_s);
    s.bind(u"p"_s, nuevo).exec();
    QVERIFY(s.next());
    QCOMPARE(s.text(u"Parte"_s), u"A"_s);
    QCOMPARE(s.integer(u"Motor"_s), v.motor);
    QCOMPARE(s.text(u"AnoDesplegado"_s), u"2000,2001,2002,2003"_s);
    QVERIFY(s.next());
    QCOMPARE(s.integer(u"Modelo"_s), v.otroModelo);
    QVERIFY(s.isNull(u"Motor"_s));
    QVERIFY(s.text(u"AnoDesplegado"_s).endsWith(u"2060"_s));
    QVERIFY(!s.next());
    // The original keeps its own.
    QCOMPARE(Query(t.db(), u"SELECT count(*) FROM tblcat_semejantes WHERE Producto = 'FRE00003'"_s)
                 .scalar()
                 .toInt(),
             2);
}

// The source description has 250 x's plus five characters outside the basic plane: 255 code points
// but 260 UTF-16 units. With no counter given, the copy is expected to be FRE00000.
void TestSemejantes::copiaRecortaLaDescripcion() {
    vt::test::TempDatabase t;
    const qint64 fam = fila(t.db(), u"tblcat_familias"_s, u"Familia, Prefijo"_s, {u"Frenos"_s, u"FRE"_s});
    // 255 characters, the last ones outside the basic plane.
    const QString larga =
        QString(250, u'x') + QString::fromUcs4(U"\U0001F697\U0001F697\U0001F697\U0001F697\U0001F697");
    Query(t.db(), u"INSERT INTO tblcat_productos (Id, Parte, Familia) VALUES ('L', :p, :f)"_s)
        .bind(u"p"_s, larga)
        .bind(u"f"_s, fam)
        .exec();
    const QString nuevo = inventory::copiarProducto(t.db(), u"L"_s, fam);
    QCOMPARE(nuevo, u"FRE00000"_s);
    const QString parte = Query(t.db(), u"SELECT Parte FROM tblcat_productos WHERE Id = :id"_s)
                              .bind(u"id"_s, nuevo)
                              .scalar()
                              .toString();
    // The nine-character prefix leaves room for 246 of the x's, 255 code points in all, so every
    // character outside the basic plane is dropped.
    QCOMPARE(parte, u"COPIA DE "_s + QString(246, u'x'));
    // Here the input is 245 x's plus the five pairs from larga.right(10). The prefix plus the x's
    // make 254 code points, so exactly one whole pair fits as the 255th and must not be split.
    const QString conPares = inventory::descripcionCopia(QString(245, u'x') + larga.right(10));
    // toUcs4 counts code points; the QString itself holds 256 UTF-16 units.
    QCOMPARE(conPares.toUcs4().size(), 255);
    QVERIFY(conPares.endsWith(QString::fromUcs4(U"x\U0001F697")));
}

VT_DB_TEST_MAIN(TestSemejantes)
#include "tst_semejantes.moc"
