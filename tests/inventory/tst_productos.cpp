/*
 * Tests the product catalogue rules: drawing new product keys from a family's counter, expanding
 * year ranges, checking code uniqueness, refusing incomplete or unstorable captures, saving new
 * and modified products, and deleting products and master rows. Each test builds its own
 * TempDatabase and seeds it through small helpers that insert families, master rows and products
 * with plain SQL. Key drawing also runs from three threads at once, each on its own named
 * connection, to check that no key is handed out twice. Errors are observed as BusinessError or
 * DbError messages, compared against the inventory::mensaje texts or literal wording.
 */
#include "inventory/catalogos.h"
#include "inventory/productos.h"
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using inventory::Catalogo;
using inventory::CatalogoProductos;
using inventory::ProductoCaptura;
using vt::db::Query;

// Lets Catalogo values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(inventory::Catalogo)

namespace {

// Inserts a family named "Familia " plus the prefix and returns its id. An invalid consecutivo
// binds NULL to the counter, which the key tests treat as an empty counter.
qint64 familia(const QSqlDatabase& db, const QString& prefijo, const QVariant& consecutivo = {}) {
    Query q(
        db,
        u"INSERT INTO tblcat_familias (Familia, Prefijo, Consecutivo) VALUES (:f, :p, :c) RETURNING Id"_s);
    q.bind(u"f"_s, u"Familia "_s + prefijo).bind(u"p"_s, prefijo);
    if (consecutivo.isValid())
        q.bind(u"c"_s, consecutivo);
    else
        q.bindNull(u"c"_s);
    return q.insertReturningId();
}

// Inserts one row into a master table. Table and column are spliced into the SQL text, so only the
// fixed names from the data rows are passed.
qint64 fila(const QSqlDatabase& db, const QString& tabla, const QString& columna, const QString& nombre) {
    return Query(db, u"INSERT INTO %1 (%2) VALUES (:n) RETURNING Id"_s.arg(tabla, columna))
        .bind(u"n"_s, nombre)
        .insertReturningId();
}

// Inserts a product with its id and one more column, by default Parte set to Balata;
// deletingAMasterInUse uses the column argument to point the product at a master row.
void producto(const QSqlDatabase& db, const QString& id, const QString& columna = u"Parte"_s,
              const QVariant& valor = u"Balata"_s) {
    Query(db, u"INSERT INTO tblcat_productos (Id, %1) VALUES (:id, :v)"_s.arg(columna))
        .bind(u"id"_s, id)
        .bind(u"v"_s, valor)
        .exec();
}

// Reads one column of one product as a single value; col is spliced into the SQL text.
QVariant columna(const QSqlDatabase& db, const QString& id, const QString& col) {
    return Query(db, u"SELECT %1 FROM tblcat_productos WHERE Id = :id"_s.arg(col)).bind(u"id"_s, id).scalar();
}

// A complete capture of a new product of a family.
ProductoCaptura capturaCompleta(qint64 fam, qint64 marca, qint64 modelo) {
    // A new product with every required field filled; each test changes one field from here to
    // isolate one rule.
    ProductoCaptura c;
    c.nuevo = true;
    c.parte = u"Balata delantera"_s;
    c.ano = u"2000-2005"_s;
    c.costo = u"116"_s;
    c.precio[0] = u"150"_s;
    c.precio[2] = u"99.99"_s;
    c.minimo = u"1"_s;
    c.maximo = u"10"_s;
    c.existencia = u"4"_s;
    c.familia = fam;
    c.marca = marca;
    c.modelo = modelo;
    return c;
}

// Draws keys for one family from its own thread and collects them in keys; any DbError is kept as
// text in error. Both are read only after wait() returns.
class KeyDrawer : public QThread {
public:
    KeyDrawer(vt::test::TempDatabase& t, qint64 fam, int n)
        : m_t(t)
        , m_fam(fam)
        , m_n(n) {}
    QStringList keys;
    QString error;

protected:
    void run() override {
        // The connection name includes the object's address, so three drawers running together
        // never share a connection name.
        const QString name = u"drawer-%1"_s.arg(quintptr(this));
        try {
            QSqlDatabase db = vt::db::open(m_t.spec(), name);
            for (int i = 0; i < m_n; ++i)
                keys << inventory::nuevoIdProducto(db, m_fam);
        } catch (const vt::DbError& e) {
            error = e.text();
        }
        // Placed after the try block so the named connection is closed whether or not the drawing
        // threw.
        vt::db::close(name);
    }

private:
    vt::test::TempDatabase& m_t;
    qint64 m_fam;
    int m_n;
};

} // namespace

class TestProductos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nuevoIdProducto_data();
    void nuevoIdProducto();
    void concurrentKeysNeverCollide();
    void expandeRangoAnos_data();
    void expandeRangoAnos();
    void codeUniqueness_data();
    void codeUniqueness();
    void missingDataIsRefused();
    void unstorableValuesAreRefused_data();
    void unstorableValuesAreRefused();
    void yearErrorKeepsTheDrawnKey();
    void modifyKeepsStockAndDateOfUnchangedCost();
    void productDeletedByAnotherWorkstation();
    void deleteProductAndReservedOne();
    void deletingAMasterInUse_data();
    void deletingAMasterInUse();
};

// The key is the prefix followed by the counter's last five digits, and the counter then advances
// by one. For example, 7 gives ABC00007 and leaves 8, 123456 gives ABC23456, and 100000 wraps to
// ABC00000. A NULL counter acts as 0.
void TestProductos::nuevoIdProducto_data() {
    QTest::addColumn<QVariant>("consecutivo");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("after");
    QTest::newRow("empty counter") << QVariant() << u"ABC00000"_s << 1;
    QTest::newRow("7") << QVariant(7) << u"ABC00007"_s << 8;
    QTest::newRow("123456 keeps five digits") << QVariant(123456) << u"ABC23456"_s << 123457;
    QTest::newRow("100000") << QVariant(100000) << u"ABC00000"_s << 100001;
}

void TestProductos::nuevoIdProducto() {
    QFETCH(QVariant, consecutivo);
    QFETCH(QString, key);
    QFETCH(int, after);
    vt::test::TempDatabase t;
    const qint64 fam = familia(t.db(), u"ABC"_s, consecutivo);
    QCOMPARE(inventory::nuevoIdProducto(t.db(), fam), key);
    QCOMPARE(Query(t.db(), u"SELECT Consecutivo FROM tblcat_familias WHERE Id = :f"_s)
                 .bind(u"f"_s, fam)
                 .scalar()
                 .toInt(),
             after);
}

// Three threads drawing 40 keys each from one family must yield 120 distinct keys. Starting from a
// NULL counter the range runs from FRE00000 to FRE00119, and both ends are checked.
void TestProductos::concurrentKeysNeverCollide() {
    vt::test::TempDatabase t;
    const qint64 fam = familia(t.db(), u"FRE"_s);
    constexpr int kEach = 40;
    KeyDrawer a(t, fam, kEach), b(t, fam, kEach), c(t, fam, kEach);
    a.start();
    b.start();
    c.start();
    a.wait();
    b.wait();
    c.wait();
    QVERIFY2(a.error.isEmpty() && b.error.isEmpty() && c.error.isEmpty(),
             qPrintable(a.error + b.error + c.error));
    QSet<QString> all;
    for (const auto* d : {&a, &b, &c})
        for (const QString& k : d->keys)
            all.insert(k);
    QCOMPARE(all.size(), 3 * kEach);
    QVERIFY(all.contains(u"FRE00000"_s) && all.contains(u"FRE00119"_s));
}

// Valid input is exactly nine characters: a four-digit start, a fifth character that is not
// checked (2000/2002 passes), and a four-digit end. An end of 0000 means the start plus 50, so
// 1998-0000 lists 1998 through 2048, 51 years. A reversed range is valid but expands to nothing.
void TestProductos::expandeRangoAnos_data() {
    QTest::addColumn<QString>("ano");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expanded");
    QStringList fifty;
    for (int y = 1998; y <= 2048; ++y)
        fifty << QString::number(y);
    QTest::newRow("range") << u"2000-2003"_s << true << u"2000,2001,2002,2003"_s;
    QTest::newRow("one year") << u"2010-2010"_s << true << u"2010"_s;
    QTest::newRow("0000 is start + 50") << u"1998-0000"_s << true << fifty.join(u',');
    QTest::newRow("reversed is empty") << u"2005-2001"_s << true << QString();
    QTest::newRow("fifth character ignored") << u"2000/2002"_s << true << u"2000,2001,2002"_s;
    QTest::newRow("too short") << u"00-05"_s << false << QString();
    QTest::newRow("too long") << u"2000-20050"_s << false << QString();
    QTest::newRow("not a year") << u"20X0-2005"_s << false << QString();
}

void TestProductos::expandeRangoAnos() {
    QFETCH(QString, ano);
    QFETCH(bool, valid);
    QFETCH(QString, expanded);
    const auto r = inventory::expandeRangoAnos(ano);
    QCOMPARE(r.has_value(), valid);
    if (valid)
        QCOMPARE(*r, expanded);
}

// Rows cover the check order (barcode, then part code, then original code) and the cross-checks. A
// barcode is checked against other products' Ids ignoring case, a part code against other
// products' barcodes, and an original code against other original codes. idActual keeps a product
// from clashing with itself, whitespace-only codes pass, and unicos false skips the checks.
void TestProductos::codeUniqueness_data() {
    QTest::addColumn<bool>("unicos");
    QTest::addColumn<QString>("idActual");
    QTest::addColumn<QStringList>("codes"); // barcode, part code, original code
    QTest::addColumn<QString>("message");
    const QString barras = inventory::mensaje::codigoBarrasRepetido();
    const QString parte = inventory::mensaje::codigoParteRepetido();
    const QString original = inventory::mensaje::codigoOriginalRepetido();
    QTest::newRow("barcode equal to another key, any case")
        << true << QString() << QStringList{u"abc00001"_s, u""_s, u""_s} << barras;
    QTest::newRow("part code equal to another barcode")
        << true << u"ABC00002"_s << QStringList{u""_s, u"750100"_s, u""_s} << parte;
    QTest::newRow("original code equal to another original")
        << true << u"ABC00002"_s << QStringList{u"nuevo"_s, u"otro"_s, u"OR-9"_s} << original;
    QTest::newRow("barcode checked first")
        << true << QString() << QStringList{u"P-1"_s, u"P-1"_s, u"P-1"_s} << barras;
    QTest::newRow("blanks pass") << true << QString() << QStringList{u"  "_s, u""_s, u""_s} << QString();
    QTest::newRow("own codes never clash")
        << true << u"ABC00001"_s << QStringList{u"750100"_s, u"P-1"_s, u"OR-9"_s} << QString();
    QTest::newRow("repeated codes allowed")
        << false << QString() << QStringList{u"ABC00001"_s, u"750100"_s, u"OR-9"_s} << QString();
}

// One stored product, ABC00001, carries barcode 750100, part code P-1 and original code OR-9. got
// stays empty when no BusinessError is thrown, which matches the rows that expect acceptance.
void TestProductos::codeUniqueness() {
    QFETCH(bool, unicos);
    QFETCH(QString, idActual);
    QFETCH(QStringList, codes);
    QFETCH(QString, message);
    vt::test::TempDatabase t;
    Query(t.db(), u"INSERT INTO tblcat_productos (Id, CodigoDeBarras, CodigoParte, CodigoOriginal) "
                  u"VALUES ('ABC00001', '750100', 'P-1', 'OR-9')"_s)
        .exec();
    QString got;
    try {
        CatalogoProductos(t.db()).revisarCodigos(idActual, codes[0], codes[1], codes[2], unicos);
    } catch (const vt::BusinessError& e) {
        got = e.message();
    }
    QCOMPARE(got, message);
}

// A minimum made only of spaces is refused with the missing-data message before any key is drawn.
// The capture keeps an empty id, and the family counter, NULL at creation, still reads as 0.
void TestProductos::missingDataIsRefused() {
    vt::test::TempDatabase t;
    const qint64 fam = familia(t.db(), u"ABC"_s);
    ProductoCaptura c = capturaCompleta(fam, 1, 1);
    c.minimo = u"  "_s;
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, CatalogoProductos(t.db()).guardar(c, true));
    // Saved a second time to read the message; the first call only proved the exception type.
    try {
        CatalogoProductos(t.db()).guardar(c, true);
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), inventory::mensaje::faltanDatos());
    }
    // Refused before a key is drawn.
    QVERIFY(c.id.isEmpty());
    QCOMPARE(Query(t.db(), u"SELECT Consecutivo FROM tblcat_familias WHERE Id = :f"_s)
                 .bind(u"f"_s, fam)
                 .scalar()
                 .toInt(),
             0);
}

// Text fields holding control characters or U+FFFE are refused with a message naming the field in
// quotes. A price, cost or minimum that is not finite or is too large is refused with the
// missing-data message.
void TestProductos::unstorableValuesAreRefused_data() {
    QTest::addColumn<QString>("campo"); // the capture's box
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("mensaje"); // what the refusal says ("" for the missing data message)
    QTest::newRow("description with 0x1D") << u"parte"_s << u"Balata\x1D"_s << u"\"Descripción Producto\""_s;
    QTest::newRow("description with 0x0B")
        << u"parte"_s << u"Bal\x0B"_s + u"ata"_s << u"\"Descripción Producto\""_s;
    QTest::newRow("description with U+FFFE")
        << u"parte"_s << u"Balata"_s + QChar(0xFFFE) << u"\"Descripción Producto\""_s;
    QTest::newRow("original code with an escape")
        << u"codigoOriginal"_s << u"\x1B"_s + u"A-1"_s << u"\"Código Original\""_s;
    QTest::newRow("SAT key with 0x01") << u"claveSat"_s << u"25101503\x01"_s << u"\"Clave SAT\""_s;
    QTest::newRow("price inf") << u"precio1"_s << u"inf"_s << QString();
    QTest::newRow("price 1e308") << u"precio1"_s << u"1e308"_s << QString();
    QTest::newRow("cost NaN") << u"costo"_s << u"NaN"_s << QString();
    QTest::newRow("minimum past any figure") << u"minimo"_s << u"99999999999999999"_s << QString();
    QTest::newRow("price 3 past any amount") << u"precio3"_s << u"99999999999999999999"_s << QString();
}

// A product holding a text no note or invoice can carry, or a number that is not
// finite or past any figure, is refused before a key is drawn and nothing is stored.
void TestProductos::unstorableValuesAreRefused() {
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    QFETCH(QString, mensaje);
    vt::test::TempDatabase t;
    const qint64 fam = familia(t.db(), u"ABC"_s);
    ProductoCaptura c = capturaCompleta(fam, 1, 1);
    // Maps each data row's field name to the capture member it overwrites; campo must be one of
    // these seven names.
    const QHash<QString, QString*> cajas{
        {u"parte"_s, &c.parte},       {u"codigoOriginal"_s, &c.codigoOriginal},
        {u"claveSat"_s, &c.claveSat}, {u"precio1"_s, &c.precio[0]},
        {u"precio3"_s, &c.precio[2]}, {u"costo"_s, &c.costo},
        {u"minimo"_s, &c.minimo}};
    *cajas.value(campo) = valor;
    try {
        CatalogoProductos(t.db()).guardar(c, true);
        QFAIL("the product was stored");
    } catch (const vt::BusinessError& e) {
        if (mensaje.isEmpty())
            QCOMPARE(e.message(), inventory::mensaje::faltanDatos());
        else
            QVERIFY2(e.message().contains(mensaje), qPrintable(e.message()));
    }
    // The capture's id staying empty shows the refusal came before a key was drawn.
    QVERIFY(c.id.isEmpty());
    QCOMPARE(Query(t.db(), u"SELECT COUNT(*) FROM tblcat_productos"_s).scalar().toInt(), 1); // product "0"
}

// A bad year is detected only after the key is drawn, so the capture keeps ABC00000. Saving again
// with a valid year reuses that key, so the counter ends at 1, not 2.
void TestProductos::yearErrorKeepsTheDrawnKey() {
    vt::test::TempDatabase t;
    const qint64 fam = familia(t.db(), u"ABC"_s);
    CatalogoProductos reglas(t.db());
    ProductoCaptura c = capturaCompleta(fam, 3, 4);
    c.ano = u"00-05"_s;
    try {
        reglas.guardar(c, true);
        QFAIL("a short year was accepted");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), inventory::mensaje::anoInvalido());
    }
    QCOMPARE(c.id, u"ABC00000"_s);
    // 2000-0000 expands to 2000 through 2050, the 51 years counted below.
    c.ano = u"2000-0000"_s;
    QCOMPARE(reglas.guardar(c, true), u"ABC00000"_s);
    QCOMPARE(Query(t.db(), u"SELECT Consecutivo FROM tblcat_familias WHERE Id = :f"_s)
                 .bind(u"f"_s, fam)
                 .scalar()
                 .toInt(),
             1);
    QCOMPARE(columna(t.db(), c.id, u"AnoDesplegado"_s).toString().split(u',').size(), 51);
    QCOMPARE(columna(t.db(), c.id, u"Existencia"_s).toDouble(), 4.0);
    // Price 3, captured as 99.99, is stored as 999900, that is, scaled by 10000.
    QCOMPARE(columna(t.db(), c.id, u"Precio3"_s).toLongLong(), 999900);
    // capturaCompleta sets no currency; Pesos is what gets stored.
    QCOMPARE(columna(t.db(), c.id, u"Moneda"_s).toString(), u"Pesos"_s);
    QVERIFY(!columna(t.db(), c.id, u"FechaUltCompra"_s).isNull());
}

// Modifying a product whose row another connection has deleted fails with a DbError, not a
// BusinessError, and the message names the product id.
void TestProductos::productDeletedByAnotherWorkstation() {
    vt::test::TempDatabase t;
    const qint64 fam = familia(t.db(), u"ABC"_s);
    CatalogoProductos reglas(t.db());
    ProductoCaptura c = capturaCompleta(fam, 3, 4);
    const QString id = reglas.guardar(c, true);
    Query(t.db(), u"DELETE FROM tblcat_productos WHERE Id = :id"_s).bind(u"id"_s, id).exec();
    c.nuevo = false;
    c.parte = u"Balata trasera"_s;
    try {
        reglas.guardar(c, true);
        QFAIL("saved");
    } catch (const vt::DbError& e) {
        QCOMPARE(e.message(),
                 u"El producto "_s + id +
                     u" ya no existe: otra estación lo borró. Los cambios no se guardaron, gracias"_s);
    }
}

void TestProductos::modifyKeepsStockAndDateOfUnchangedCost() {
    vt::test::TempDatabase t;
    const qint64 fam = familia(t.db(), u"ABC"_s);
    CatalogoProductos reglas(t.db());
    // The clock is fixed so FechaUltCompra is predictable; advancing it by an hour below makes any
    // rewrite of the date visible.
    vt::clock::ScopedFixed reloj(QDateTime(QDate(2023, 5, 1), QTime(10, 0)));
    ProductoCaptura c = capturaCompleta(fam, 3, 4);
    const QString id = reglas.guardar(c, true);
    const QVariant fecha = columna(t.db(), id, u"FechaUltCompra"_s);

    vt::clock::advance(3600);
    ProductoCaptura m = capturaCompleta(fam, 3, 4);
    m.nuevo = false;
    m.id = id;
    // costoActual equal to the captured cost of 116 marks the cost as unchanged.
    m.costoActual = 116;
    m.existencia = u"99"_s;
    m.parte = u"Balata trasera"_s;
    reglas.guardar(m, true);
    QCOMPARE(columna(t.db(), id, u"Parte"_s).toString(), u"Balata trasera"_s);
    // The stock typed as 99 is not applied on modification; it stays at the 4 saved at creation,
    // and the purchase date stays too.
    QCOMPARE(columna(t.db(), id, u"Existencia"_s).toDouble(), 4.0);
    QCOMPARE(columna(t.db(), id, u"FechaUltCompra"_s), fecha);

    m.costo = u"120"_s;
    reglas.guardar(m, true);
    // A cost of 120, which differs from costoActual 116, rewrites the purchase date with the
    // advanced clock.
    QVERIFY(columna(t.db(), id, u"FechaUltCompra"_s) != fecha);
}

// Product "0" cannot be deleted: borrar returns false and its Parte stays Producto Libre. Deleting
// ABC00001 returns true and also removes its tblcat_semejantes row.
void TestProductos::deleteProductAndReservedOne() {
    vt::test::TempDatabase t;
    producto(t.db(), u"ABC00001"_s);
    Query(t.db(), u"INSERT INTO tblcat_semejantes (Producto, Marca) VALUES ('ABC00001', 1)"_s).exec();
    CatalogoProductos reglas(t.db());
    QVERIFY(!reglas.borrar(u"0"_s));
    QCOMPARE(columna(t.db(), u"0"_s, u"Parte"_s).toString(), u"Producto Libre"_s);
    QVERIFY(reglas.borrar(u"ABC00001"_s));
    QCOMPARE(Query(t.db(), u"SELECT count(*) FROM tblcat_productos WHERE Id = 'ABC00001'"_s).scalar().toInt(),
             0);
    QCOMPARE(Query(t.db(), u"SELECT count(*) FROM tblcat_semejantes"_s).scalar().toInt(), 0);
}

// Each row names a master catalogue, its table and name column, and the refusal text for deleting
// a row that a product still uses.
void TestProductos::deletingAMasterInUse_data() {
    QTest::addColumn<Catalogo>("catalogo");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("message");
    QTest::newRow("family") << Catalogo::Familia << u"tblcat_familias"_s << u"Familia"_s
                            << u"No se puede borrar una familia si todavia tiene productos asignados"_s;
    QTest::newRow("make") << Catalogo::Marca << u"tblcat_marcas"_s << u"Marca"_s
                          << u"No se puede borrar una marca si todavia tiene productos asignados"_s;
    QTest::newRow("model") << Catalogo::Modelo << u"tblcat_modelos"_s << u"Modelo"_s
                           << u"No se puede borrar un modelo si todavia tiene productos asignados"_s;
    QTest::newRow("engine") << Catalogo::Motor << u"tblcat_motores"_s << u"Motor"_s
                            << u"No se puede borrar un motor si todavia tiene productos asignados"_s;
}

// Two master rows are made, and the product uses Usada. The free row passes the check and the used
// one is refused; once the product moves to Libre, Usada passes too.
void TestProductos::deletingAMasterInUse() {
    QFETCH(Catalogo, catalogo);
    QFETCH(QString, tabla);
    QFETCH(QString, columna);
    QFETCH(QString, message);
    vt::test::TempDatabase t;
    const qint64 usada = fila(t.db(), tabla, columna, u"Usada"_s);
    const qint64 libre = fila(t.db(), tabla, columna, u"Libre"_s);
    producto(t.db(), u"ABC00001"_s, columna, usada);
    // A further application naming the free row does not stop its deletion.
    if (catalogo != Catalogo::Familia)
        Query(t.db(), u"INSERT INTO tblcat_semejantes (Producto, %1) VALUES ('ABC00001', :v)"_s.arg(columna))
            .bind(u"v"_s, libre)
            .exec();
    try {
        inventory::revisarBorrado(t.db(), catalogo, usada);
        QFAIL("a row in use may be deleted");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), message);
    }
    // No exception here means the deletion is allowed.
    inventory::revisarBorrado(t.db(), catalogo, libre);
    // Once the product moves away the row can go.
    Query(t.db(), u"UPDATE tblcat_productos SET %1 = :v WHERE Id = 'ABC00001'"_s.arg(columna))
        .bind(u"v"_s, libre)
        .exec();
    inventory::revisarBorrado(t.db(), catalogo, usada);
}

VT_DB_TEST_MAIN(TestProductos)
#include "tst_productos.moc"
