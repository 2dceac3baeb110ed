/*
 * Tests the spreadsheet import of the inventory catalogue from end to end. It covers reading .xls
 * workbooks, the cell rules for years and currency, single rows run through ReglasFila, and whole
 * runs through Importacion in the Agregar, Reemplazar and Actualizar modes. Each database test
 * builds a fresh TempDatabase and seeds it with SQL. It then builds a vt::xls::Sheet, maps import
 * boxes to column positions with columnas, runs the import, and reads the stored rows back through
 * valor, filas and contar. Runs report through the Importacion::Avisos callbacks (avance, fallo,
 * cancelar), which the tests use to record progress and messages, to cancel, and to act from
 * inside a run. Several expectations differ between SQLite and PostgreSQL, as
 * vt::test::currentEngine reports.
 */
#include "inventory/importacion.h"
#include "inventory/product_search.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/holding.h"
#include "platform/xls_reader.h"
#include "tests/support/test_db.h"
#include "tests/support/xls_writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace inventory::importacion;
using vt::db::Query;

// Registers Modo with Qt's meta-type system so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(inventory::importacion::Modo)

namespace {

// "Caja=Columna" pairs; the column's name is the box's when only the box is given.
QHash<QString, QString> nombres(const QStringList& pares) {
    // Example: {"TxtProducto=Parte", "txtprecio"} gives TxtProducto→Parte and txtprecio→txtprecio.
    // Only the first '=' splits, and a box listed twice keeps its last column because
    // QHash::insert overwrites.
    QHash<QString, QString> c;
    for (const QString& p : pares) {
        // indexOf gives -1 when there is no '=', and then the whole text serves as both key and
        // column name.
        const qsizetype i = p.indexOf(u'=');
        c.insert(i < 0 ? p : p.left(i), i < 0 ? p : p.mid(i + 1));
    }
    return c;
}

// The boxes of `pares`, each at the position of its column in `s` (headings unique).
Columnas columnas(const vt::xls::Sheet& s, const QStringList& pares) {
    // Boxes are matched to headings by exact name, so the pairs must use the headings as the sheet
    // has them.
    const QHash<QString, QString> n = nombres(pares);
    Columnas c;
    for (auto it = n.cbegin(); it != n.cend(); ++it)
        c.insert(it.key(), int(s.columns.indexOf(it.value())));
    return c;
}

// A sheet whose headings are the boxes' column names and one row of cells.
vt::xls::Sheet hoja(const QHash<QString, QString>& c, const QVariantList& celdas) {
    vt::xls::Sheet s;
    s.name = u"Hoja1"_s;
    // Several boxes may share one column, so each column name is kept once.
    QStringList nombres;
    for (auto it = c.cbegin(); it != c.cend(); ++it)
        if (!nombres.contains(it.value()))
            nombres << it.value();
    // QHash iteration order is unspecified, so the headings are sorted to make the sheet the same
    // on every run; positions are later found by name.
    nombres.sort();
    s.columns = nombres;
    // One row of null cells as wide as the headings; every cell not named in `celdas` stays null,
    // as a blank cell would.
    s.rows << QVariantList(nombres.size());
    // `celdas` alternates column name and value; an odd trailing name is ignored by the i + 1
    // bound, and every named column must be among the headings.
    for (int i = 0; i + 1 < celdas.size(); i += 2)
        s.rows[0][nombres.indexOf(celdas.at(i).toString())] = celdas.at(i + 1);
    return s;
}

// Statements run in order, so a later INSERT may refer to ids an earlier one gave.
void ejecutarSql(const QSqlDatabase& db, const QStringList& sentencias) {
    for (const QString& s : sentencias)
        Query(db, s).exec();
}

// Reads the first column of the first row as text, which is how the "SQL => expected" checks
// compare numbers and strings alike.
QString valor(const QSqlDatabase& db, const QString& sql) {
    return Query(db, sql).scalar().toString();
}

// Each row of `sql`, its columns joined with `entre`.
QStringList filas(const QSqlDatabase& db, const QString& sql, QChar entre = u' ') {
    QStringList out;
    Query q(db, sql);
    q.exec();
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < q.raw().record().count(); ++i)
            f << q.value(i).toString();
        out << f.join(entre);
    }
    return out;
}

// The table name is joined into the SQL text, so callers pass only fixed table names.
int contar(const QSqlDatabase& db, const QString& tabla) {
    return Query(db, u"SELECT COUNT(*) FROM "_s + tabla).scalar().toInt();
}

} // namespace

// Each private slot is a QTest test function; a slot ending in _data supplies the data rows for
// the slot of the same name without that suffix.
class TestImportacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWorkbook();
    void refusesWhatIsNoWorkbook();
    void years_data();
    void years();
    void currency_data();
    void currency();
    void rows_data();
    void rows();
    void modesOnAWorkbook_data();
    void modesOnAWorkbook();
    void failingRowsAreReportedAndCancelStops();
    void secondRunIsRefused();
    void rowsOfOneRunGetTheirOwnKeysAndFailAlone();
    void keysAlreadyStoredArePassedOver();
    void keysWrittenAtOnceArePassedOverInAnyCase();
    void importedProductsAreFoundAsOnesAddedOneByOne();
    void aFailedRowsBoxHoldsNothing();
    void aRefusedFurtherApplicationKeepsItsProduct();
    void cellsThatCannotBeStoredFailTheirRow_data();
    void cellsThatCannotBeStoredFailTheirRow();
    void aWorkbooksUnreadableCellsAreFailedRows();
    void aLargeLoadRefreshesStatistics_data();
    void aLargeLoadRefreshesStatistics();
};

void TestImportacion::readsWorkbook() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"libro.xls"_s);
    // The first row of each written sheet becomes the headings; the third heading is empty, the
    // second data row is all null, and the last row mixes a number, an empty string and text in
    // the unnamed column.
    vt::test::writeXls(path, {{u"Hoja1"_s,
                               {{u"Código"_s, u"Descripción"_s, QVariant(), u"Precio"_s},
                                {u"A-1"_s, u"Balata cerámica ñ"_s, QVariant(), 125.5},
                                {QVariant(), QVariant(), QVariant(), QVariant()},
                                {12345.0, u""_s, u"x"_s, 3.0}}},
                              {u"Catálogo"_s, {{u"X"_s}, {1.0}}}});
    vt::xls::Workbook libro(path);
    QCOMPARE(libro.sheetNames(), QStringList({u"Hoja1"_s, u"Catálogo"_s}));
    const vt::xls::Sheet s = libro.sheet(u"Hoja1"_s);
    // The empty third heading is read back as "F3", named after its one-based position.
    QCOMPARE(s.columns, QStringList({u"Código"_s, u"Descripción"_s, u"F3"_s, u"Precio"_s}));
    // Four rows are written: one holds the headings and one is entirely null, which leaves two
    // records.
    QCOMPARE(s.rows.size(), 2); // the empty row is no record
    QCOMPARE(s.rows[0][1].toString(), u"Balata cerámica ñ"_s);
    QVERIFY(s.rows[0][2].isNull());
    QCOMPARE(s.rows[0][3].toDouble(), 125.5);
    QCOMPARE(s.rows[1][0].toDouble(), 12345.0);
    // Column lookup by heading ignores case: "precio" finds "Precio" at index 3.
    QCOMPARE(s.column(u"precio"_s), 3);
    QCOMPARE(libro.sheet(u"Catálogo"_s).rows.size(), 1);
    // Asking for a sheet the workbook does not have throws instead of returning an empty sheet.
    QVERIFY_THROWS_EXCEPTION(vt::xls::ReadError, libro.sheet(u"Otra"_s));
}

// A text file that only carries an .xls name and a path with no file both throw ReadError from the
// Workbook constructor itself, before any sheet is asked for.
void TestImportacion::refusesWhatIsNoWorkbook() {
    QTemporaryDir dir;
    QFile f(dir.filePath(u"texto.xls"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Codigo,Parte\n1,Balata\n");
    f.close();
    QVERIFY_THROWS_EXCEPTION(vt::xls::ReadError, vt::xls::Workbook(f.fileName()));
    QVERIFY_THROWS_EXCEPTION(vt::xls::ReadError, vt::xls::Workbook(dir.filePath(u"no_existe.xls"_s)));
}

// texto is the cell, fin the last year a default range reaches, ano the text expected to be
// stored, primero and ultimo the first and last expanded years, and cuantos their count. A cuantos
// of -1 marks text that must throw ErrorFila.
void TestImportacion::years_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("fin");
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("primero");
    QTest::addColumn<QString>("ultimo");
    QTest::addColumn<int>("cuantos");
    // "98-05" is stored as given and expands 1998…2005, eight years.
    QTest::newRow("two digits") << u"98-05"_s << 2030 << u"98-05"_s << u"1998"_s << u"2005"_s << 8;
    // The text is kept but nothing is expanded: zero years.
    QTest::newRow("end before start") << u"30-31"_s << 2030 << u"30-31"_s << u""_s << u""_s << 0;
    // An open end "0000" is kept as given; 2010…2060 makes 51 years, the last year not being `fin`
    // here.
    QTest::newRow("open end") << u"2010-0000"_s << 2030 << u"2010-0000"_s << u"2010"_s << u"2060"_s << 51;
    // A single year is not a range, so the default "1980-0000" replaces it and expands 1980…fin:
    // 51 years for 2030, 41 for 2020.
    QTest::newRow("product default") << u"2005"_s << 2030 << u"1980-0000"_s << u"1980"_s << u"2030"_s << 51;
    QTest::newRow("application default")
        << u"2005"_s << 2020 << u"1980-0000"_s << u"1980"_s << u"2020"_s << 41;
    QTest::newRow("empty") << u""_s << 2030 << u"1980-0000"_s << u"1980"_s << u"2030"_s << 51;
    QTest::newRow("not a year") << u"19x8-2005"_s << 2030 << u""_s << u""_s << u""_s << -1;
    QTest::newRow("not two digits") << u"9x-05"_s << 2030 << u""_s << u""_s << u""_s << -1;
}

void TestImportacion::years() {
    QFETCH(QString, texto);
    QFETCH(int, fin);
    QFETCH(int, cuantos);
    // Rows with a negative count expect reglaAnos to throw rather than return.
    if (cuantos < 0) {
        QVERIFY_THROWS_EXCEPTION(ErrorFila, reglaAnos(texto, fin));
        return;
    }
    const Anos a = reglaAnos(texto, fin);
    QTEST(a.ano, "ano");
    // desplegado is a comma-joined list; splitting an empty string would give one empty item, so
    // an empty expansion is turned into an empty list first to count zero.
    const QStringList anos = a.desplegado.isEmpty() ? QStringList() : a.desplegado.split(u',');
    QCOMPARE(anos.size(), cuantos);
    // QList::value(0) returns an empty QString on an empty list, which matches the "" expected by
    // the rows that expand nothing.
    QTEST(anos.value(0), "primero");
    QTEST(anos.isEmpty() ? QString() : anos.last(), "ultimo");
}

// Only "Pe" gives Pesos, after surrounding blanks are trimmed. Lower-case "pe", the whole word
// "Pesos" and an empty cell all fall to Dólares, so the match is exact and case-sensitive.
void TestImportacion::currency_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("moneda");
    QTest::newRow("Pe between blanks") << u" Pe "_s << u"Pesos"_s;
    QTest::newRow("small letters") << u"pe"_s << u"Dólares"_s;
    QTest::newRow("Do") << u"Do"_s << u"Dólares"_s;
    QTest::newRow("whole word") << u"Pesos"_s << u"Dólares"_s;
    QTest::newRow("empty") << u""_s << u"Dólares"_s;
}

void TestImportacion::currency() {
    QFETCH(QString, texto);
    QTEST(reglaMoneda(texto), "moneda");
}

// Each data row runs one sheet row through ReglasFila on a fresh database. Every "revisar" item is
// a query and the text its first value must equal, split at " => ".
void TestImportacion::rows_data() {
    QTest::addColumn<Modo>("modo");
    QTest::addColumn<QStringList>("antes");   // statements run first
    QTest::addColumn<QStringList>("cajas");   // chosen boxes ("Caja=Columna" or the box's own name)
    QTest::addColumn<QVariantList>("celdas"); // column, value, column, value…
    QTest::addColumn<QString>("resultado");   // hecho, omitido, falla
    QTest::addColumn<QStringList>("revisar"); // "SQL => expected"

    // The two boxes almost every row needs: description and price.
    const QStringList minimas{u"TxtProducto"_s, u"txtprecio"_s};
    // Subquery for the default family that the run's defaults refer to.
    const QString familia1 = u"(SELECT Id FROM tblcat_familias WHERE Familia = 'Familia 1')"_s;

    // With only description and price, the product gets key Fm1_1 in the default family, zero cost
    // and stock, minimum 5, maximum 10, Pesos, years 1980-0000 expanded to 2030, Pieza, and the
    // make, model, engine, supplier and product make whose names end in " 1". The family's counter
    // moves from 1 to 2.
    QTest::newRow("new product with the run's defaults")
        << Modo::Agregar << QStringList() << minimas
        << QVariantList{u"TxtProducto"_s, u"Balata"_s, u"txtprecio"_s, 100.0} << u"hecho"_s
        << QStringList{
               u"SELECT COUNT(*) FROM tblcat_productos WHERE Id = 'Fm1_1' AND Familia = "_s + familia1 +
                   u" AND Costo1 = 0 AND Existencia = 0 AND Minimo = 5 AND Maximo = 10 AND Precio1 = 100 "
                   u"AND Moneda = 'Pesos' AND Ano = '1980-0000' AND Presentacion = 'Pieza' AND Precio2 IS "
                   u"NULL AND AnoDesplegado LIKE '1980,%,2030' => 1"_s,
               u"SELECT COUNT(*) FROM tblcat_productos p JOIN tblcat_marcas m ON m.Id = p.Marca JOIN "
               u"tblcat_modelos o ON o.Id = p.Modelo JOIN tblcat_motores e ON e.Id = p.Motor JOIN "
               u"tblcat_proveedores v ON v.Id = p.Proveedor JOIN tblcat_MarcasProductos b ON b.Id = "
               u"p.MarcaProducto WHERE m.Marca = 'Marca 1' AND o.Modelo = 'Modelo 1' AND e.Motor = 'Motor 1' "
               u"AND v.Nombre = 'Proveedor 1' AND b.Marca = 'Marca 1' => 1"_s,
               u"SELECT Consecutivo FROM tblcat_familias => 2"_s};

    // An empty description skips the row: the count stays at the one product the fresh database
    // already holds, and no key is drawn, since the counter stays 1.
    QTest::newRow("empty description is skipped")
        << Modo::Agregar << QStringList() << minimas
        << QVariantList{u"TxtProducto"_s, u""_s, u"txtprecio"_s, 100.0} << u"omitido"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_productos => 1"_s,
                       u"SELECT Consecutivo FROM tblcat_familias => 1"_s};

    // The stored 'ORIG-1' is matched by 'orig-1' regardless of case. The empty price and null
    // currency leave Precio1 10 and Dólares, the 2.5 minimum is stored as 2, Presentacion becomes
    // Pieza, and the stored original code keeps its case.
    QTest::newRow("existing product in update mode")
        << Modo::Actualizar
        << QStringList{u"INSERT INTO tblcat_productos (Id, Parte, CodigoOriginal, Precio1, Existencia, "
                       u"Moneda, "
                       u"Presentacion, Minimo) VALUES ('FRE00001', 'Viejo', 'ORIG-1', 10, 3, 'Dólares', "
                       u"'Caja', 2)"_s}
        << QStringList{u"TxtCodOriginal"_s, u"TxtProducto"_s, u"txtprecio"_s,
                       u"txtexistencia"_s,  u"TxtMoneda"_s,   u"TxtMinimo"_s}
        << QVariantList{u"TxtCodOriginal"_s, u"orig-1"_s, u"TxtProducto"_s, u"Nuevo"_s, u"txtprecio"_s, u""_s,
                        u"txtexistencia"_s,  7.0,         u"TxtMoneda"_s,   QVariant(), u"TxtMinimo"_s, 2.5}
        << u"hecho"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_productos => 2"_s,
                       u"SELECT COUNT(*) FROM tblcat_productos WHERE Id = 'FRE00001' AND Parte = 'Nuevo' AND "
                       u"Precio1 = 10 AND Existencia = 7 AND Moneda = 'Dólares' AND Presentacion = 'Pieza' "
                       u"AND CodigoOriginal = 'ORIG-1' AND Minimo = 2 => 1"_s};

    // An original code with no stored match adds a product in update mode, with zero amounts, no
    // family and Pesos.
    QTest::newRow("new product in update mode")
        << Modo::Actualizar << QStringList()
        << QStringList{u"TxtCodOriginal"_s, u"TxtProducto"_s, u"txtprecio"_s}
        << QVariantList{u"TxtCodOriginal"_s, u"N-9"_s, u"TxtProducto"_s, u"Bomba"_s} << u"hecho"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_productos WHERE Id = 'Fm1_1' AND CodigoOriginal = 'N-9' "
                       u"AND Familia IS NULL AND Precio1 = 0 AND Precio3 = 0 AND Minimo = 0 AND Maximo = 0 "
                       u"AND Moneda = 'Pesos' AND Existencia = 0 => 1"_s};

    // Update mode needs the original code to match on, so a row without one is skipped and nothing
    // is added.
    QTest::newRow("update mode without an original code")
        << Modo::Actualizar << QStringList()
        << QStringList{u"TxtCodOriginal"_s, u"TxtProducto"_s, u"txtprecio"_s}
        << QVariantList{u"TxtProducto"_s, u"Bomba"_s} << u"omitido"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_productos => 1"_s};

    // 'NISSAN' finds the stored 'Nissan' regardless of case, so no make is added. Tsuru and 1.6
    // are created and chained to it, as the joins on o.Marca and e.Modelo check.
    QTest::newRow("missing make, model and engine are added")
        << Modo::Agregar << QStringList{u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s}
        << (minimas + QStringList{u"TxtMarca"_s, u"TxtModelo"_s, u"TxtMotor"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s,    u"txtprecio"_s, 1.0,           u"TxtMarca"_s,
                        u"NISSAN"_s,      u"TxtModelo"_s, u"Tsuru"_s,     u"TxtMotor"_s, u"1.6"_s}
        << u"hecho"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_marcas => 1"_s,
                       u"SELECT COUNT(*) FROM tblcat_productos p JOIN tblcat_marcas m ON m.Id = p.Marca JOIN "
                       u"tblcat_modelos o ON o.Id = p.Modelo AND o.Marca = m.Id JOIN tblcat_motores e ON "
                       u"e.Id = p.Motor AND e.Modelo = o.Id AND e.Marca = m.Id WHERE m.Marca = 'Nissan' AND "
                       u"o.Modelo = 'Tsuru' AND e.Motor = '1.6' => 1"_s};

    // 'Nissan ' is not trimmed for makes and counts as a third make. 'focus' reuses Ford's model
    // 800 although it belongs to another make. With no engine box, the product's Motor is null,
    // and so is product 0's, which makes two.
    QTest::newRow("make with a trailing blank is new; model of another make is reused")
        << Modo::Agregar
        << QStringList{u"INSERT INTO tblcat_marcas (Id, Marca) VALUES (700, 'Ford')"_s,
                       u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s,
                       u"INSERT INTO tblcat_modelos (Id, Marca, Modelo) VALUES (800, 700, 'Focus')"_s}
        << (minimas + QStringList{u"TxtMarca"_s, u"TxtModelo"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s,  u"txtprecio"_s, 1.0,
                        u"TxtMarca"_s,    u"Nissan "_s, u"TxtModelo"_s, u"focus"_s}
        << u"hecho"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_marcas => 3"_s,
                       u"SELECT Modelo FROM tblcat_productos "
                       u"WHERE Id = 'Fm1_1' => 800"_s,
                       u"SELECT COUNT(*) FROM tblcat_productos WHERE Motor IS NULL => 2"_s};

    // Unlike the make, the supplier is trimmed ('acme ') and then found as 'ACME', so no supplier
    // is added and the product links to id 900.
    QTest::newRow("supplier trimmed and found without regard to case")
        << Modo::Agregar << QStringList{u"INSERT INTO tblcat_proveedores (Id, Nombre) VALUES (900, 'ACME')"_s}
        << (minimas + QStringList{u"txtproveedor"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s, u"txtprecio"_s, 1.0, u"txtproveedor"_s, u"acme "_s}
        << u"hecho"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_proveedores => 1"_s,
                       u"SELECT Proveedor FROM tblcat_productos WHERE Id = 'Fm1_1' => 900"_s};

    // The year text is stored as given in Ano, with its expansion in AnoDesplegado.
    QTest::newRow("year range expanded")
        << Modo::Agregar << QStringList() << (minimas + QStringList{u"TxtAnos"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s, u"txtprecio"_s, 1.0, u"TxtAnos"_s, u"98-05"_s}
        << u"hecho"_s
        << QStringList{u"SELECT AnoDesplegado FROM tblcat_productos WHERE Ano = '98-05' => "
                       u"1998,1999,2000,2001,2002,2003,2004,2005"_s};

    // ' frenos' is trimmed and matched without case to the stored family. The key is
    // Prefijo_Consecutivo, here ABC_12, and the counter moves to 13.
    QTest::newRow("key from the family's prefix and running number")
        << Modo::Agregar
        << QStringList{u"INSERT INTO tblcat_familias (Familia, Prefijo, Consecutivo) VALUES ('Frenos', "
                       u"'ABC', "
                       u"12)"_s}
        << (minimas + QStringList{u"txtfamilia"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s, u"txtprecio"_s, 1.0, u"txtfamilia"_s, u" frenos"_s}
        << u"hecho"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_productos WHERE Id = 'ABC_12' => 1"_s,
                       u"SELECT Consecutivo FROM tblcat_familias WHERE Prefijo = 'ABC' => 13"_s,
                       u"SELECT COUNT(*) FROM tblcat_familias => 1"_s};

    // An unknown family is added with its name as prefix and Porcentaje 50. The first key is
    // therefore Suspensión_1, and the counter is left at 2.
    QTest::newRow("family added from the sheet")
        << Modo::Agregar << QStringList() << (minimas + QStringList{u"txtfamilia"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s, u"txtprecio"_s, 1.0, u"txtfamilia"_s, u"Suspensión"_s}
        << u"hecho"_s
        << QStringList{
               u"SELECT COUNT(*) FROM tblcat_productos WHERE Id = 'Suspensión_1' => 1"_s,
               u"SELECT COUNT(*) FROM tblcat_familias WHERE Prefijo = 'Suspensión' AND Porcentaje = 50 "
               u"AND Consecutivo = 2 => 1"_s};

    // The further application's single year falls back to 1980-0000 like the product's, but its
    // expansion is expected to end at 2020, and no engine box leaves Motor null.
    QTest::newRow("further application with the default years")
        << Modo::Agregar << QStringList()
        << (minimas + QStringList{u"TxtDesc1"_s, u"TxtMarca1"_s, u"TxtModelo1"_s, u"TxtAno1"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s,      u"txtprecio"_s, 1.0,
                        u"TxtDesc1"_s,    u"Balata tras"_s, u"TxtMarca1"_s, u"VW"_s,
                        u"TxtModelo1"_s,  u"Golf"_s,        u"TxtAno1"_s,   u"2005"_s}
        << u"hecho"_s
        << QStringList{
               u"SELECT COUNT(*) FROM tblcat_semejantes s JOIN tblcat_marcas m ON m.Id = s.Marca JOIN "
               u"tblcat_modelos o ON o.Id = s.Modelo AND o.Marca = m.Id WHERE s.Producto = 'Fm1_1' AND "
               u"s.Parte = 'Balata tras' AND m.Marca = 'VW' AND o.Modelo = 'Golf' AND s.Ano = "
               u"'1980-0000' AND s.AnoDesplegado LIKE '%,2020' AND s.Motor IS NULL => 1"_s};

    // The cost 'abc' fails before anything is written: no product is added and the family counter
    // stays 1, so no key was drawn.
    QTest::newRow("bad number fails the row before anything is written")
        << Modo::Agregar << QStringList() << (minimas + QStringList{u"TxtCosto"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s, u"txtprecio"_s, 1.0, u"TxtCosto"_s, u"abc"_s}
        << u"falla"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_productos => 1"_s,
                       u"SELECT Consecutivo FROM tblcat_familias => 1"_s};

    // The product is saved before its further applications: one that fails fails
    // the row, and what was saved before it stays.
    QTest::newRow("application without its make box keeps the product")
        << Modo::Agregar << QStringList() << (minimas + QStringList{u"TxtDesc2"_s, u"TxtAno2"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s, u"txtprecio"_s, 1.0,
                        u"TxtDesc2"_s,    u"Otra"_s,   u"TxtAno2"_s,   u"2001-2003"_s}
        << u"falla"_s
        << QStringList{
               u"SELECT COUNT(*) FROM tblcat_productos => 2"_s,
               u"SELECT COUNT(*) FROM tblcat_productos WHERE Id = 'Fm1_1' AND Parte = 'Balata' => 1"_s,
               u"SELECT COUNT(*) FROM tblcat_semejantes => 0"_s};

    // Application 1 is complete and stored; application 2 lacks its make box and fails the row,
    // leaving one application behind.
    QTest::newRow("application failing after another keeps the product and the first")
        << Modo::Agregar << QStringList()
        << (minimas + QStringList{u"TxtDesc1"_s, u"TxtMarca1"_s, u"TxtModelo1"_s, u"TxtAno1"_s, u"TxtDesc2"_s,
                                  u"TxtAno2"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s,      u"txtprecio"_s, 1.0,
                        u"TxtDesc1"_s,    u"Balata tras"_s, u"TxtMarca1"_s, u"VW"_s,
                        u"TxtModelo1"_s,  u"Golf"_s,        u"TxtAno1"_s,   u"2005"_s,
                        u"TxtDesc2"_s,    u"Otra"_s,        u"TxtAno2"_s,   u"2001-2003"_s}
        << u"falla"_s
        << QStringList{u"SELECT COUNT(*) FROM tblcat_productos WHERE Id = 'Fm1_1' => 1"_s,
                       u"SELECT COUNT(*) FROM tblcat_semejantes WHERE Producto = 'Fm1_1' AND Parte = "
                       u"'Balata tras' => 1"_s,
                       u"SELECT COUNT(*) FROM tblcat_semejantes => 1"_s};

    // A make without a model fails the row, and this happens before the product is saved.
    QTest::newRow("make chosen without model fails")
        << Modo::Agregar << QStringList() << (minimas + QStringList{u"TxtMarca"_s})
        << QVariantList{u"TxtProducto"_s, u"Balata"_s, u"txtprecio"_s, 1.0, u"TxtMarca"_s, u"VW"_s}
        << u"falla"_s << QStringList{u"SELECT COUNT(*) FROM tblcat_productos => 1"_s};
}

void TestImportacion::rows() {
    QFETCH(Modo, modo);
    QFETCH(QStringList, antes);
    QFETCH(QStringList, cajas);
    QFETCH(QVariantList, celdas);
    QFETCH(QString, resultado);
    QFETCH(QStringList, revisar);

    // A new database for each data row, so counters and keys start from the same state every time.
    vt::test::TempDatabase t;
    ejecutarSql(t.db(), antes);
    const vt::xls::Sheet s = hoja(nombres(cajas), celdas);
    ReglasFila reglas(t.db(), columnas(s, cajas), modo);
    // iniciar runs before importar here and in every direct use of ReglasFila.
    reglas.iniciar();
    QString obtenido;
    try {
        // Any result other than Hecho counts as "omitido"; an ErrorFila counts as "falla".
        obtenido = reglas.importar(s, 0) == ReglasFila::Resultado::Hecho ? u"hecho"_s : u"omitido"_s;
    } catch (const ErrorFila&) {
        obtenido = u"falla"_s;
    }
    QCOMPARE(obtenido, resultado);
    for (const QString& r : revisar) {
        // Splitting at " => " assumes no query or expected text holds that sequence.
        const QStringList partes = r.split(u" => "_s);
        QCOMPARE(valor(t.db(), partes[0]), partes[1]);
    }
}

// productos lists every stored key afterwards, sorted, with the seeded product '0' included;
// familias is the family count; parteViejo is the description left on FRE00001; hechas is the last
// progress count.
void TestImportacion::modesOnAWorkbook_data() {
    QTest::addColumn<Modo>("modo");
    QTest::addColumn<QStringList>("productos"); // every key afterwards, in order
    QTest::addColumn<int>("familias");
    QTest::addColumn<QString>("parteViejo");
    QTest::addColumn<int>("hechas");

    // Adding leaves FRE00001 and its description untouched and writes three products, one of them
    // a new default family, which makes two families.
    QTest::newRow("add") << Modo::Agregar
                         << QStringList{u"0"_s, u"FRE00001"_s, u"Fm1_1"_s, u"Fm1_2"_s, u"Fm1_3"_s} << 2
                         << u"Viejo"_s << 3;
    // Replacing removes FRE00001, its application and the Frenos family, leaving one family.
    QTest::newRow("replace") << Modo::Reemplazar << QStringList{u"0"_s, u"Fm1_1"_s, u"Fm1_2"_s, u"Fm1_3"_s}
                             << 1 << QString() << 3;
    // Updating matches B-1 to FRE00001 and rewrites its description; two more products are added
    // under the default family.
    QTest::newRow("update") << Modo::Actualizar << QStringList{u"0"_s, u"FRE00001"_s, u"Fm1_1"_s, u"Fm1_2"_s}
                            << 2 << u"Balata nueva"_s << 3;
}

void TestImportacion::modesOnAWorkbook() {
    QFETCH(Modo, modo);
    vt::test::TempDatabase t;
    // Frenos starts at counter 2, and FRE00001 has one application, so every mode can be checked
    // against what it keeps.
    ejecutarSql(t.db(),
                {u"INSERT INTO tblcat_familias (Familia, Prefijo, Consecutivo) VALUES ('Frenos', 'FRE', 2)"_s,
                 u"INSERT INTO tblcat_productos (Id, Parte, CodigoOriginal) VALUES ('FRE00001', 'Viejo', "
                 u"'B-1')"_s,
                 u"INSERT INTO tblcat_semejantes (Producto, Parte) VALUES ('FRE00001', 'Viejo')"_s});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"catalogo.xls"_s);
    // The third data row has no description and no stock; the fourth has no original code. These
    // are the rows each mode treats differently.
    vt::test::writeXls(path, {{u"Productos"_s,
                               {{u"Descripcion"_s, u"Precio"_s, u"Original"_s, u"Existencia"_s},
                                {u"Balata nueva"_s, 120.0, u"B-1"_s, 4.0},
                                {u"Bomba de agua"_s, 300.0, u"B-2"_s, 1.0},
                                {QVariant(), 5.0, u"B-3"_s, QVariant()},
                                {u"Filtro"_s, 50.0, QVariant(), 2.0}}}});
    vt::xls::Workbook libro(path);
    const vt::xls::Sheet leida = libro.sheet(u"Productos"_s);
    const Columnas c = columnas(leida, {u"TxtProducto=Descripcion"_s, u"txtprecio=Precio"_s,
                                        u"TxtCodOriginal=Original"_s, u"txtexistencia=Existencia"_s});
    Importacion imp(t.db(), leida, c, modo);
    int avances = 0;
    Importacion::Avisos avisos;
    // Keeps the second argument of the latest progress call, the number of rows done so far.
    avisos.avance = [&](int, int hechas) { avances = hechas; };
    // No row of this workbook is expected to fail in any mode.
    avisos.fallo = [](const QString& m) { QFAIL(qPrintable(m)); };
    QCOMPARE(imp.ejecutar(avisos), Importacion::Fin::Terminado);

    QStringList ids;
    Query q(t.db(), u"SELECT Id FROM tblcat_productos ORDER BY Id"_s);
    q.exec();
    while (q.next())
        ids << q.value(0).toString();
    // The ids are sorted again after ORDER BY so the order compared is QString's, whatever
    // collation the engine applies.
    ids.sort();
    QTEST(ids, "productos");
    QTEST(avances, "hechas");
    QTEST(contar(t.db(), u"tblcat_familias"_s), "familias");
    QTEST(valor(t.db(), u"SELECT Parte FROM tblcat_productos WHERE Id = 'FRE00001'"_s), "parteViejo");
    // Only Reemplazar empties the applications; the other modes keep the seeded one.
    QCOMPARE(contar(t.db(), u"tblcat_semejantes"_s), modo == Modo::Reemplazar ? 0 : 1);
    // The last key is not a whole number: the product counter stays.
    QCOMPARE(valor(t.db(), u"SELECT IdProductos FROM tblctrl_consecutivos"_s), u"0"_s);
}

void TestImportacion::failingRowsAreReportedAndCancelStops() {
    vt::test::TempDatabase t;
    vt::xls::Sheet s;
    s.columns = {u"Parte"_s, u"Precio"_s};
    // The second row's price is the text 'caro', which cannot be read as a number.
    s.rows = {{u"Uno"_s, 1.0}, {u"Dos"_s, u"caro"_s}, {u"Tres"_s, 3.0}, {u"Cuatro"_s, 4.0}};
    const Columnas c = columnas(s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s});

    QStringList fallos;
    QList<int> filas;
    Importacion::Avisos avisos;
    avisos.fallo = [&](const QString& m) { fallos << m; };
    // Progress is reported only for rows that did not fail, so the failed row 1 is absent from
    // `filas`.
    avisos.avance = [&](int fila, int) { filas << fila; };
    // Cancel is asked for once two rows have reported progress (rows 0 and 2), so row 3 is never
    // imported.
    avisos.cancelar = [&] { return filas.size() == 2; };
    QCOMPARE(Importacion(t.db(), s, c, Modo::Agregar).ejecutar(avisos), Importacion::Fin::Cancelado);
    QCOMPARE(filas, QList<int>({0, 2}));
    QCOMPARE(fallos,
             QStringList({u"EConvertError error raised, with message : 'caro' no es un número válido"_s}));
    // Three products: the seeded '0', Uno and Tres.
    QCOMPARE(contar(t.db(), u"tblcat_productos"_s), 3);
}

void TestImportacion::secondRunIsRefused() {
    vt::test::TempDatabase t;
    vt::xls::Sheet s;
    s.columns = {u"Parte"_s, u"Precio"_s};
    s.rows = {{u"Uno"_s, 1.0}};
    const Columnas c = columnas(s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s});
    bool rechazada = false;
    Importacion::Avisos avisos;
    // Runs inside the first run's progress callback, while that run is still going, so the second
    // Importacion must be refused with a BusinessError.
    avisos.avance = [&](int, int) {
        QVERIFY(Importacion::enCurso());
        try {
            Importacion(t.db(), s, c, Modo::Reemplazar).ejecutar({});
        } catch (const vt::BusinessError&) {
            rechazada = true;
        }
    };
    // With the refused run thrown away, only Uno is written: product '0' plus Fm1_1 makes two.
    Importacion(t.db(), s, c, Modo::Agregar).ejecutar(avisos);
    QVERIFY(rechazada);
    QVERIFY(!Importacion::enCurso());
    QCOMPARE(contar(t.db(), u"tblcat_productos"_s), 2);
    // Once the first run ended another may start; its own default family draws
    // past the key the first run gave.
    Importacion(t.db(), s, c, Modo::Agregar).ejecutar({});
    QCOMPARE(valor(t.db(), u"SELECT COUNT(*) FROM tblcat_productos WHERE Id IN ('Fm1_1', 'Fm1_2')"_s),
             u"2"_s);
}

// The products of a run go in together: two families of one prefix still draw
// keys no other product has, and a row whose text no column holds is refused
// alone, its neighbours and their further applications written.
void TestImportacion::rowsOfOneRunGetTheirOwnKeysAndFailAlone() {
    // Two families whose prefixes differ only in case, both starting at counter 1.
    vt::test::TempDatabase t;
    ejecutarSql(
        t.db(),
        {u"INSERT INTO tblcat_familias (Familia, Prefijo, Consecutivo) VALUES ('Frenos', 'FRE', 1)"_s,
         u"INSERT INTO tblcat_familias (Familia, Prefijo, Consecutivo) VALUES ('Frenado', 'fre', 1)"_s});
    vt::xls::Sheet s;
    s.columns = {u"Parte"_s, u"Precio"_s, u"Familia"_s, u"Medidas"_s,
                 u"Desc"_s,  u"Marca"_s,  u"Modelo"_s,  u"Ano"_s};
    // A 300-character measure the database refuses, which fails row Tres with an EDatabaseError.
    const QString largo(300, u'x');
    s.rows = {
        {u"Uno"_s, 1.0, u"Frenos"_s, QVariant(), u"Otra uno"_s, u"VW"_s, u"Jetta"_s, u"2001-2003"_s},
        {u"Dos"_s, 2.0, u"Frenado"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {u"Tres"_s, 3.0, u"Frenos"_s, largo, u"Otra tres"_s, u"VW"_s, u"Golf"_s, u"2001-2003"_s},
        {u"Cuatro"_s, 4.0, u"Frenado"_s, u"10 mm"_s, u"Otra cuatro"_s, u"VW"_s, u"Jetta"_s, u"2005-2006"_s}};
    const Columnas c = columnas(s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s, u"txtfamilia=Familia"_s,
                                    u"TxtMedidas=Medidas"_s, u"TxtDesc1=Desc"_s, u"TxtMarca1=Marca"_s,
                                    u"TxtModelo1=Modelo"_s, u"TxtAno1=Ano"_s});
    QStringList fallos;
    Importacion::Avisos avisos;
    avisos.fallo = [&](const QString& m) { fallos << m; };
    // Only the row with the long measure is expected to fail; the other three and their
    // applications are written.
    QCOMPARE(Importacion(t.db(), s, c, Modo::Agregar).ejecutar(avisos), Importacion::Fin::Terminado);
    QCOMPARE(fallos.size(), 1);
    QVERIFY2(fallos[0].startsWith(u"EDatabaseError error raised, with message : "_s), qPrintable(fallos[0]));
    // Uno draws FRE_1. Dos, in Frenado, skips fre_1 because FRE_1 is taken regardless of case, and
    // gets fre_2. Cuatro gets fre_3. Only the rows with an application count one.
    QCOMPARE(filas(t.db(),
                   u"SELECT p.Parte, p.Id, (SELECT COUNT(*) FROM tblcat_semejantes s WHERE "
                   u"s.Producto = p.Id) FROM tblcat_productos p WHERE p.Id <> '0' ORDER BY p.Parte"_s),
             QStringList({u"Cuatro fre_3 1"_s, u"Dos fre_2 0"_s, u"Uno FRE_1 1"_s}));
    QCOMPARE(contar(t.db(), u"tblcat_semejantes"_s), 2);
    // The families' running numbers stay past every key drawn: the refused
    // row's FRE_3 too, but where the engine undoes the whole row.
    QCOMPARE(valor(t.db(), u"SELECT Consecutivo FROM tblcat_familias WHERE Familia = 'Frenado'"_s), u"4"_s);
    QCOMPARE(valor(t.db(), u"SELECT Consecutivo FROM tblcat_familias WHERE Familia = 'Frenos'"_s),
             vt::test::currentEngine() == vt::db::Engine::SQLite ? u"4"_s : u"2"_s);
    // So does the model the refused row added.
    QCOMPARE(valor(t.db(), u"SELECT COUNT(*) FROM tblcat_modelos WHERE Modelo = 'Golf'"_s),
             vt::test::currentEngine() == vt::db::Engine::SQLite ? u"1"_s : u"0"_s);
}

// A key some stored product already has, in any case, is passed over, also among
// the keys a batch draws one after another.
void TestImportacion::keysAlreadyStoredArePassedOver() {
    // Stored keys buj_2 and BUJ_4 clash, regardless of case, with keys the Bujias counter would
    // draw.
    vt::test::TempDatabase t;
    ejecutarSql(t.db(),
                {u"INSERT INTO tblcat_familias (Familia, Prefijo, Consecutivo) VALUES ('Bujias', 'BUJ', 1)"_s,
                 u"INSERT INTO tblcat_productos (Id, Parte) VALUES ('buj_2', 'Guardada dos')"_s,
                 u"INSERT INTO tblcat_productos (Id, Parte) VALUES ('BUJ_4', 'Guardada cuatro')"_s});
    vt::xls::Sheet s;
    s.columns = {u"Parte"_s, u"Precio"_s, u"Familia"_s};
    for (const QString& parte : {u"Uno"_s, u"Dos"_s, u"Tres"_s, u"Cuatro"_s})
        s.rows << QVariantList{parte, 1.0, u"Bujias"_s};
    const Columnas c = columnas(s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s, u"txtfamilia=Familia"_s});
    QStringList fallos;
    Importacion::Avisos avisos;
    avisos.fallo = [&](const QString& m) { fallos << m; };
    QCOMPARE(Importacion(t.db(), s, c, Modo::Agregar).ejecutar(avisos), Importacion::Fin::Terminado);
    QCOMPARE(fallos, QStringList());
    // The four rows draw BUJ_1, BUJ_3, BUJ_5 and BUJ_6, skipping 2 and 4; the stored products keep
    // their own case.
    QCOMPARE(filas(t.db(), u"SELECT Id, Parte FROM tblcat_productos WHERE Id <> '0' ORDER BY Parte"_s),
             QStringList({u"BUJ_6 Cuatro"_s, u"BUJ_3 Dos"_s, u"BUJ_4 Guardada cuatro"_s,
                          u"buj_2 Guardada dos"_s, u"BUJ_5 Tres"_s, u"BUJ_1 Uno"_s}));
    // Six numbers were used or skipped from 1, so the counter is left at 7.
    QCOMPARE(valor(t.db(), u"SELECT Consecutivo FROM tblcat_familias WHERE Familia = 'Bujias'"_s), u"7"_s);
}

// In the update mode each new product is written at once: a key another family
// wrote in another case is passed over, also where the keys were looked up ahead.
void TestImportacion::keysWrittenAtOnceArePassedOverInAnyCase() {
    vt::test::TempDatabase t;
    ejecutarSql(
        t.db(),
        {u"INSERT INTO tblcat_familias (Familia, Prefijo, Consecutivo) VALUES ('Frenos', 'FRE', 1)"_s,
         u"INSERT INTO tblcat_familias (Familia, Prefijo, Consecutivo) VALUES ('Frenado', 'fre', 1)"_s});
    vt::xls::Sheet s;
    s.columns = {u"Parte"_s, u"Precio"_s, u"Familia"_s, u"Original"_s};
    // The original codes make update mode add each row as a new product, written as soon as its
    // row is done.
    s.rows = {{u"Uno"_s, 1.0, u"Frenos"_s, u"O-1"_s},
              {u"Dos"_s, 2.0, u"Frenado"_s, u"O-2"_s},
              {u"Tres"_s, 3.0, u"Frenos"_s, u"O-3"_s}};
    const Columnas c = columnas(s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s, u"txtfamilia=Familia"_s,
                                    u"TxtCodOriginal=Original"_s});
    QStringList fallos;
    Importacion::Avisos avisos;
    avisos.fallo = [&](const QString& m) { fallos << m; };
    QCOMPARE(Importacion(t.db(), s, c, Modo::Actualizar).ejecutar(avisos), Importacion::Fin::Terminado);
    QCOMPARE(fallos, QStringList());
    // Uno takes FRE_1. Dos, in Frenado, finds fre_1 taken as FRE_1 and takes fre_2. Tres, in
    // Frenos at counter 2, finds FRE_2 taken as fre_2 and takes FRE_3.
    QCOMPARE(filas(t.db(), u"SELECT Id, Parte FROM tblcat_productos WHERE Id <> '0' ORDER BY Parte"_s),
             QStringList({u"fre_2 Dos"_s, u"FRE_3 Tres"_s, u"FRE_1 Uno"_s}));
}

// The search text of the products a run writes together is what each product
// and application writes on its own (here: what the triggers write again when
// every row is rewritten), and the indexed searches find them as a plain scan does.
void TestImportacion::importedProductsAreFoundAsOnesAddedOneByOne() {
    vt::test::TempDatabase t;
    vt::xls::Sheet s;
    s.columns = {u"Parte"_s,  u"Precio"_s,  u"Familia"_s,  u"Marca"_s,    u"Modelo"_s,
                 u"Motor"_s,  u"Anos"_s,    u"Barras"_s,   u"Original"_s, u"Medidas"_s,
                 u"Bodega"_s, u"Desc"_s,    u"MarcaS"_s,   u"ModeloS"_s,  u"AnoS"_s,
                 u"Desc2"_s,  u"MarcaS2"_s, u"ModeloS2"_s, u"AnoS2"_s};
    // Forty rows that vary by i modulo 2, 3, 4 and 5, so products with and without engine,
    // measures, warehouse, barcode range and applications all occur.
    for (int i = 0; i < 40; ++i) {
        const QString n = QString::number(i);
        s.rows << QVariantList{
            QVariant(i % 2 ? u"BALATA DELANTERA "_s + n : u"Bomba de agua cerámica "_s + n),
            10.0 + i,
            QVariant(i % 3 ? u"Frenos"_s : u"Bombas"_s),
            QVariant(i % 2 ? u"Nissan"_s : u"VW"_s),
            QVariant(i % 2 ? u"Tsuru"_s : u"Jetta"_s),
            i % 4 ? QVariant(u"1.6L"_s) : QVariant(),
            i % 5 ? QVariant(u"2001-2004"_s) : QVariant(u"1990,1991"_s),
            double(7501000000000LL + i),
            QVariant(u"ORIG-"_s + n),
            i % 3 ? QVariant(u"32x67 mm"_s) : QVariant(),
            i % 2 ? QVariant(u"B"_s + n) : QVariant(),
            i % 3 ? QVariant(u"Otra aplicación "_s + n) : QVariant(),
            u"Ford"_s,
            u"Ranger"_s,
            u"98-02"_s,
            i % 2 ? QVariant(u"Segunda "_s + n) : QVariant(),
            u"VW"_s,
            u"Golf"_s,
            u"2010-2012"_s};
    }
    const Columnas c = columnas(
        s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s, u"txtfamilia=Familia"_s, u"TxtMarca=Marca"_s,
            u"TxtModelo=Modelo"_s, u"TxtMotor=Motor"_s, u"TxtAnos=Anos"_s, u"txtcodigobarras=Barras"_s,
            u"TxtCodOriginal=Original"_s, u"TxtMedidas=Medidas"_s, u"TxtBodega=Bodega"_s, u"TxtDesc1=Desc"_s,
            u"TxtMarca1=MarcaS"_s, u"TxtModelo1=ModeloS"_s, u"TxtAno1=AnoS"_s, u"TxtDesc2=Desc2"_s,
            u"TxtMarca2=MarcaS2"_s, u"TxtModelo2=ModeloS2"_s, u"TxtAno2=AnoS2"_s});
    QStringList fallos;
    Importacion::Avisos avisos;
    avisos.fallo = [&](const QString& m) { fallos << m; };
    QCOMPARE(Importacion(t.db(), s, c, Modo::Agregar).ejecutar(avisos), Importacion::Fin::Terminado);
    QCOMPARE(fallos, QStringList());
    // Forty rows plus the seeded product '0'.
    QCOMPARE(contar(t.db(), u"tblcat_productos"_s), 41);
    // The first application appears where i % 3 ≠ 0 (26 of 40 rows), the second where i is odd (20
    // rows): 46 in all.
    QCOMPARE(contar(t.db(), u"tblcat_semejantes"_s), 46);

    const bool sqlite = vt::test::currentEngine() == vt::db::Engine::SQLite;
    // Only the SQLite layout has a Texto column in tblsrch_texto, so it is read only there; rows
    // are sorted for an order-free comparison.
    auto texto = [&] {
        QStringList f = filas(t.db(),
                              u"SELECT Producto, Semejante, "_s + (sqlite ? u"Texto, "_s : QString()) +
                                  u"Datos FROM tblsrch_texto WHERE Producto <> '0'"_s,
                              u'|');
        f.sort();
        return f;
    };
    const QStringList importado = texto();
    // One search row per imported product (40) and one per application (46); product '0' is left
    // out by the query.
    QCOMPARE(importado.size(), 40 + 46);
    const inventory::ProductSearch indexed(t.db(), inventory::ProductSearch::Mode::Indexed);
    const inventory::ProductSearch plain(t.db(), inventory::ProductSearch::Mode::Plain);
    auto encontrados = [&](const inventory::ProductSearch& b) {
        QStringList r;
        for (const QString& palabras :
             {u"balata tsuru"_s, u"cerámica jetta"_s, u"ranger 1999"_s, u"golf segunda"_s, u"7501000000007"_s,
              u"orig-3 b3"_s, u"32x67 bombas"_s, u"aplicación 1.6L"_s}) {
            // byWords returns an empty optional when it has no query, which leaves that phrase's
            // id list empty.
            std::optional<QSqlQuery> q = b.byWords(palabras);
            QStringList ids;
            while (q && q->next())
                ids << q->value(u"id"_s).toString();
            ids.sort();
            r << palabras + u": "_s + ids.join(u' ');
        }
        return r;
    };
    const QStringList hallados = encontrados(indexed);
    QCOMPARE(hallados, encontrados(plain));
    // The first and fourth results must be longer than 20 characters: "balata tsuru: " alone is
    // 14, so at least one id was found for each, and the two searches cannot agree merely by
    // finding nothing.
    QVERIFY2(hallados[0].size() > 20 && hallados[3].size() > 20, qPrintable(hallados.join(u'\n')));

    // Every product's rows written again, one product at a time.
    ejecutarSql(t.db(), {u"UPDATE tblcat_productos SET Parte = Parte WHERE Id <> '0'"_s});
    QCOMPARE(texto(), importado);
    QCOMPARE(encontrados(indexed), hallados);
}

// A failed row's box is shown with nothing held: the rows before it are stored
// (another workstation sees them and can write at once), and so are the rows
// after it.
void TestImportacion::aFailedRowsBoxHoldsNothing() {
    vt::test::TempDatabase t;
    // The Frenos family that the other workstation updates while the run is stopped at its failed
    // row.
    ejecutarSql(t.db(), {u"INSERT INTO tblcat_familias (Familia, Prefijo, Porcentaje, Consecutivo) VALUES "
                         u"('Frenos', 'FRE', 50, 1)"_s});
    // A second connection, so the test can see what other sessions see while the run is still
    // going.
    QSqlDatabase otra = t.connect(u"otra-estacion"_s);
    vt::xls::Sheet s;
    s.columns = {u"Parte"_s, u"Precio"_s, u"Familia"_s};
    for (int i = 1; i <= 10; ++i)
        s.rows << QVariantList{u"Parte %1"_s.arg(i), i == 5 ? QVariant(u"abc"_s) : QVariant(double(i)),
                               u"Frenos"_s};
    const Columnas c = columnas(s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s, u"txtfamilia=Familia"_s});
    QStringList fallos;
    int vistos = -1, abiertas = -1;
    qint64 espera = -1;
    Importacion::Avisos avisos;
    avisos.fallo = [&](const QString& m) {
        fallos << m;
        // Zero open transactions at the moment of failure means nothing of the run is held
        // uncommitted.
        abiertas = vt::openTransactions();
        // Rows 1 to 4 are committed before row 5 fails, so the other connection counts four
        // products.
        vistos = Query(otra, u"SELECT COUNT(*) FROM tblcat_productos WHERE Id <> '0'"_s).scalar().toInt();
        // Another workstation saves a product of a family the sheet names.
        QElapsedTimer reloj;
        reloj.start();
        // If the run still held a lock on the family row, this update would wait; under one second
        // shows it did not.
        vt::db::Transaction tx(otra);
        Query(otra, u"UPDATE tblcat_familias SET Porcentaje = 40 WHERE Familia = 'Frenos'"_s).exec();
        tx.commit();
        espera = reloj.elapsed();
    };
    QCOMPARE(Importacion(t.db(), s, c, Modo::Agregar).ejecutar(avisos), Importacion::Fin::Terminado);
    QCOMPARE(fallos,
             QStringList({u"EConvertError error raised, with message : 'abc' no es un número válido"_s}));
    QCOMPARE(abiertas, 0);
    QCOMPARE(vistos, 4);
    QVERIFY2(espera >= 0 && espera < 1000, qPrintable(QString::number(espera)));
    // The seeded '0' plus the nine rows that did not fail.
    QCOMPARE(contar(t.db(), u"tblcat_productos"_s), 10);
}

// A further application the database refuses fails its row as any other failed
// application: the row is reported, its product and the applications before it
// stay, and the run goes on.
void TestImportacion::aRefusedFurtherApplicationKeepsItsProduct() {
    vt::test::TempDatabase t;
    vt::xls::Sheet s;
    s.columns = {u"Parte"_s, u"Precio"_s, u"Desc1"_s,  u"Marca1"_s,  u"Modelo1"_s,
                 u"Ano1"_s,  u"Desc2"_s,  u"Marca2"_s, u"Modelo2"_s, u"Ano2"_s};
    // A 300-character make in the second application of the first row, which the database refuses
    // as too long.
    const QString larga(300, u'M');
    s.rows = {{u"Balata"_s, 10.0, u"Balata Sentra"_s, u"Nissan"_s, u"Sentra"_s, u"2001-2003"_s,
               u"Balata larga"_s, larga, u"Largo"_s, u"2001-2003"_s},
              {u"Disco"_s, 20.0, u"Disco Focus"_s, u"Ford"_s, u"Focus"_s, u"2010-2012"_s, QVariant(),
               QVariant(), QVariant(), QVariant()}};
    const Columnas c =
        columnas(s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s, u"TxtDesc1=Desc1"_s,
                     u"TxtMarca1=Marca1"_s, u"TxtModelo1=Modelo1"_s, u"TxtAno1=Ano1"_s, u"TxtDesc2=Desc2"_s,
                     u"TxtMarca2=Marca2"_s, u"TxtModelo2=Modelo2"_s, u"TxtAno2=Ano2"_s});
    QStringList fallos;
    Importacion::Avisos avisos;
    avisos.fallo = [&](const QString& m) { fallos << m; };
    QCOMPARE(Importacion(t.db(), s, c, Modo::Agregar).ejecutar(avisos), Importacion::Fin::Terminado);
    QCOMPARE(fallos.size(), 1);
    QVERIFY2(fallos[0].startsWith(u"EDatabaseError error raised, with message : "_s) &&
                 fallos[0].contains(u"demasiado largo"_s),
             qPrintable(fallos[0]));
    // Balata keeps its first application; Disco and its one application are written in full.
    QCOMPARE(filas(t.db(), u"SELECT p.Parte, s.Parte FROM tblcat_productos p JOIN tblcat_semejantes s ON "
                           u"s.Producto = p.Id ORDER BY s.Id"_s),
             QStringList({u"Balata Balata Sentra"_s, u"Disco Disco Focus"_s}));
    // The model named with the long make is not left behind.
    QCOMPARE(valor(t.db(), u"SELECT COUNT(*) FROM tblcat_modelos WHERE Modelo = 'Largo'"_s), u"0"_s);
}

// The test slots defined below this line were declared in the class, so their place after it does
// not matter to the build.
VT_DB_TEST_MAIN(TestImportacion)
void TestImportacion::aLargeLoadRefreshesStatistics_data() {
    QTest::addColumn<Modo>("modo");
    QTest::addColumn<int>("renglones");
    QTest::addColumn<bool>("refrescadas");
    QTest::newRow("a few rows added") << Modo::Agregar << 20 << false;
    QTest::newRow("a thousand rows added") << Modo::Agregar << 1000 << true;
    QTest::newRow("the catalogue replaced") << Modo::Reemplazar << 20 << true;
}

// A new database, or one a large import has just filled, has no statistics of
// its catalogue: PostgreSQL would plan the next searches for empty tables.
void TestImportacion::aLargeLoadRefreshesStatistics() {
    // Planner statistics and pg_stat_user_tables exist only on PostgreSQL.
    if (vt::test::currentEngine() != vt::db::Engine::PostgreSQL)
        QSKIP("PostgreSQL's planner statistics");
    QFETCH(Modo, modo);
    QFETCH(int, renglones);
    QFETCH(bool, refrescadas);
    vt::test::TempDatabase t;
    vt::xls::Sheet s;
    s.columns = {u"Parte"_s, u"Precio"_s};
    for (int i = 0; i < renglones; ++i)
        s.rows << QVariantList{u"Balata %1"_s.arg(i), 1.0 + i};
    const Columnas c = columnas(s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s});
    QCOMPARE(Importacion(t.db(), s, c, modo).ejecutar({}), Importacion::Fin::Terminado);
    // last_analyze in pg_stat_user_tables is set by an explicit ANALYZE, not by autovacuum, which
    // records last_autoanalyze.
    for (const QString& tabla : {u"tblcat_productos"_s, u"tblsrch_texto"_s})
        QCOMPARE(Query(t.db(), u"SELECT COUNT(*) FROM pg_stat_user_tables WHERE relname = :t "
                               "AND last_analyze IS NOT NULL"_s)
                     .bind(u"t"_s, tabla)
                     .scalar()
                     .toInt(),
                 refrescadas ? 1 : 0);
}

#include "tst_importacion.moc"

// caja is the box that gets the bad cell, celda its value, and nombrada the box label the failure
// message must contain.
void TestImportacion::cellsThatCannotBeStoredFailTheirRow_data() {
    QTest::addColumn<Modo>("modo");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QVariant>("celda");
    QTest::addColumn<QString>("nombrada"); // the box the message names

    const QString precio = u"Precio 1"_s, parte = u"Parte (Descripción)"_s;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("price inf") << Modo::Agregar << u"txtprecio"_s << QVariant(u"inf"_s) << precio;
    QTest::newRow("price NaN") << Modo::Agregar << u"txtprecio"_s << QVariant(u"NaN"_s) << precio;
    // 1e308 is finite as a double but is still refused as a price, both as text and as a number.
    QTest::newRow("price 1e308 as text") << Modo::Agregar << u"txtprecio"_s << QVariant(u"1e308"_s) << precio;
    QTest::newRow("price 1e308") << Modo::Agregar << u"txtprecio"_s << QVariant(1e308) << precio;
    QTest::newRow("price an infinite number") << Modo::Agregar << u"txtprecio"_s << QVariant(inf) << precio;
    QTest::newRow("price not a number") << Modo::Agregar << u"txtprecio"_s << QVariant(nan) << precio;
    QTest::newRow("price 3 1e308") << Modo::Agregar << u"txtprecio3"_s << QVariant(1e308) << u"Precio 3"_s;
    QTest::newRow("price 3 -inf") << Modo::Agregar << u"txtprecio3"_s << QVariant(u"-inf"_s) << u"Precio 3"_s;
    QTest::newRow("stock inf") << Modo::Agregar << u"txtexistencia"_s << QVariant(u"inf"_s)
                               << u"Existencia"_s;
    QTest::newRow("minimum 1e308") << Modo::Agregar << u"TxtMinimo"_s << QVariant(1e308) << u"Minimo"_s;
    QTest::newRow("update: cost NaN")
        << Modo::Actualizar << u"TxtCosto"_s << QVariant(u"NaN"_s) << u"Costo"_s;
    // Control characters, NUL, the noncharacter U+FFFE, a lone surrogate and even a line break in
    // text cells must all fail the row.
    QTest::newRow("description with 0x1D")
        << Modo::Agregar << u"TxtProducto"_s << QVariant(u"Bal\x1D"_s + u"ata"_s) << parte;
    QTest::newRow("description with 0x0B")
        << Modo::Agregar << u"TxtProducto"_s << QVariant(u"Bal\x0B"_s + u"ata"_s) << parte;
    QTest::newRow("description with NUL")
        << Modo::Agregar << u"TxtProducto"_s << QVariant(u"Bal"_s + QChar(0) + u"ata"_s) << parte;
    QTest::newRow("description with U+FFFE")
        << Modo::Agregar << u"TxtProducto"_s << QVariant(u"Balata"_s + QChar(0xFFFE)) << parte;
    QTest::newRow("description with a lone surrogate")
        << Modo::Agregar << u"TxtProducto"_s << QVariant(u"Balata"_s + QChar(0xD800)) << parte;
    QTest::newRow("description with a line break")
        << Modo::Agregar << u"TxtProducto"_s << QVariant(u"Balata\ntrasera"_s) << parte;
    QTest::newRow("original code with an escape")
        << Modo::Agregar << u"TxtCodOriginal"_s << QVariant(u"\x1B"_s + u"A-1"_s) << u"Código Original"_s;
    QTest::newRow("update: original code with 0x01")
        << Modo::Actualizar << u"TxtCodOriginal"_s << QVariant(u"A-1\x01"_s) << u"Código Original"_s;
    // A further application's make, which is checked only after the product has been saved.
    QTest::newRow("application's make with 0x1D")
        << Modo::Agregar << u"TxtMarca1"_s << QVariant(u"VW\x1D"_s) << u"Marca 1"_s;
}

// A number that is not finite or past any figure of the store, and a text no
// document can carry, fail their row: nothing of what they carry is stored.
void TestImportacion::cellsThatCannotBeStoredFailTheirRow() {
    QFETCH(Modo, modo);
    QFETCH(QString, caja);
    QFETCH(QVariant, celda);
    QFETCH(QString, nombrada);
    vt::test::TempDatabase t;
    QStringList cajas{u"TxtProducto"_s, u"txtprecio"_s, u"TxtCodOriginal"_s};
    QVariantList celdas{u"TxtProducto"_s, u"Balata"_s, u"txtprecio"_s, 100.0, u"TxtCodOriginal"_s, u"A-1"_s};
    // Boxes ending in '1' belong to the first further application, so its description, model and
    // years are added too; without them the row would fail for a different reason.
    if (caja.endsWith(u'1') && caja != u"txtprecio"_s) {
        // A further application: its description, model and years too.
        cajas << u"TxtDesc1"_s << u"TxtModelo1"_s << u"TxtAno1"_s;
        celdas << u"TxtDesc1"_s << u"Otra"_s << u"TxtModelo1"_s << u"Golf"_s << u"TxtAno1"_s
               << u"2001-2003"_s;
    }
    // A box not in the base row, such as txtprecio3, is added so the sheet has a column for it.
    if (!cajas.contains(caja))
        cajas << caja;
    // indexOf finds the box's name in the alternating list, so i + 1 holds its value; a box not
    // listed gets a new name and value pair.
    const qsizetype i = celdas.indexOf(caja);
    if (i >= 0)
        celdas[i + 1] = celda;
    else
        celdas << caja << celda;
    const vt::xls::Sheet s = hoja(nombres(cajas), celdas);
    ReglasFila reglas(t.db(), columnas(s, cajas), modo);
    reglas.iniciar();
    try {
        reglas.importar(s, 0);
        QFAIL("the row was imported");
    } catch (const ErrorFila& e) {
        // The message must name the box as the user sees it, e.g. "Precio 3", not the internal box
        // name.
        QVERIFY2(e.mensaje().contains(nombrada), qPrintable(e.mensaje()));
    }
    // Product "0" alone; a further application fails after its product was saved.
    QCOMPARE(contar(t.db(), u"tblcat_productos"_s), caja == u"TxtMarca1"_s ? 2 : 1);
    QCOMPARE(contar(t.db(), u"tblcat_semejantes"_s), 0);
}

// Through the workbook and the run: the rows whose cells cannot be stored are
// reported as failed rows, one message each, and the others are imported.
void TestImportacion::aWorkbooksUnreadableCellsAreFailedRows() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"libro.xls"_s);
    // Dos (the text 'inf'), Tres (1e308) and Cua\x1Dtro (a control character) carry cells that
    // cannot be stored; Uno and Cinco can.
    const QList<QVariantList> filas{{u"Parte"_s, u"Precio"_s}, {u"Uno"_s, 1.0},        {u"Dos"_s, u"inf"_s},
                                    {u"Tres"_s, 1e308},        {u"Cua\x1Dtro"_s, 4.0}, {u"Cinco"_s, 5.0}};
    vt::test::writeXls(path, {{u"Hoja1"_s, filas}});
    vt::xls::Workbook libro(path);
    const vt::xls::Sheet s = libro.sheet(u"Hoja1"_s);
    vt::test::TempDatabase t;
    QStringList fallos;
    Importacion::Avisos avisos;
    avisos.fallo = [&](const QString& m) { fallos << m; };
    const Columnas c = columnas(s, {u"TxtProducto=Parte"_s, u"txtprecio=Precio"_s});
    QCOMPARE(Importacion(t.db(), s, c, Modo::Agregar).ejecutar(avisos), Importacion::Fin::Terminado);
    // Three failed rows, one message each, all conversion errors rather than database errors.
    QCOMPARE(fallos.size(), 3);
    for (const QString& f : fallos)
        QVERIFY2(f.startsWith(u"EConvertError error raised, with message : "_s), qPrintable(f));
    QCOMPARE(valor(t.db(), u"SELECT COUNT(*) FROM tblcat_productos WHERE Parte IN ('Uno', 'Cinco')"_s),
             u"2"_s);
    // Product '0' plus Uno and Cinco: nothing from the failed rows is stored.
    QCOMPARE(contar(t.db(), u"tblcat_productos"_s), 3);
}
