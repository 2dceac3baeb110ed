/*
 * Validates, saves and deletes rows of tblcat_productos, and converts the values a product form
 * holds. guardar runs a fixed order: required fields and number checks, allowed text, duplicate
 * codes via revisarCodigos, a new key drawn through nuevoIdProducto, year-range expansion, then
 * one INSERT or UPDATE built from a column list. Because the key is drawn in its own committed
 * transaction before the year check, a failure after that point leaves the family counter
 * advanced. The messages in mensaje are thrown as vt::BusinessError text. The file also looks up
 * names by SAT key and packs mark colors into an int.
 */
#include "inventory/productos.h"

#include "platform/clock.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/text_search.h"
#include "platform/db/transaction.h"
#include "platform/entrada.h"
#include "platform/errors.h"
#include "platform/money.h"

#include <QLocale>
#include <QVariant>

#include <utility>

using namespace Qt::StringLiterals;

namespace inventory {
namespace {

// Whitespace-only text counts as empty, unlike ProductFilter's untrimmed boxes.
bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// A number typed in a box (the workstation's decimal point or '.'), finite and
// within the figures the store takes: "inf", "NaN" and "1e308" are none.
std::optional<double> numero(const QString& text) {
    const auto d = vt::leerNumero(text);
    if (!d || *d < vt::kDecimal.minimo || *d > vt::kDecimal.maximo)
        return std::nullopt;
    return d;
}

// Tries the workstation locale first, then the parse without a locale. An empty or whitespace-only
// box gives no amount.
std::optional<vt::Money> dinero(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (auto m = vt::Money::parse(t, QLocale()))
        return m;
    return vt::Money::parse(t);
}

// A box that may stay empty but, when filled, must hold a number.
bool numeroValido(const QString& text) {
    return blank(text) || numero(text).has_value();
}

// A null value that still carries a string type, so a missing number or Id binds as a typed null.
// guardar sends such values through bindNull.
QVariant nulo() {
    return QVariant(QMetaType::fromType<QString>());
}

QVariant comoReal(const QString& text) {
    const auto d = numero(text);
    return d ? QVariant(*d) : nulo();
}

QVariant comoId(const std::optional<qint64>& id) {
    return id ? QVariant(*id) : nulo();
}

} // namespace

// Zero-pads the counter to five digits after the prefix. For example, prefix "AB" and 42 give
// "AB00042".
QString formatIdProducto(const QString& prefijo, qint64 consecutivo) {
    return prefijo + QString(u"00000"_s + QString::number(consecutivo)).right(5);
}

// Refuses to run inside an open transaction, so the counter increment commits on its own and is
// never rolled back with a document. The UPDATE … RETURNING gives the incremented value, and the
// key uses the value before it. With a null Consecutivo, COALESCE gives 1, so the key ends in
// 00000. A missing family matches no row and throws.
QString nuevoIdProducto(const QSqlDatabase& db, qint64 familia) {
    if (vt::db::inTransaction(db))
        throw vt::DbError(u"a product key must be drawn outside the document's transaction"_s);
    vt::db::Transaction tx(db);
    vt::db::Query q(db, u"UPDATE tblcat_familias SET Consecutivo = COALESCE(Consecutivo, 0) + 1 "
                        u"WHERE Id = :familia RETURNING Consecutivo, Prefijo"_s);
    q.bind(u"familia"_s, familia).exec();
    if (!q.next())
        throw vt::DbError(u"the family %1 does not exist"_s.arg(familia));
    const qint64 usado = q.value(0).toLongLong() - 1;
    const QString prefijo = q.value(1).toString();
    q.finish();
    tx.commit();
    return formatIdProducto(prefijo, usado);
}

// Expects nine characters such as "2005-2010". The first four and last four must be integers; the
// middle character is not checked. That example gives "2005,2006,…,2010". An end of "0000" means
// start plus 50, so "2000-0000" lists 2000 through 2050.
std::optional<QString> expandeRangoAnos(const QString& ano) {
    if (ano.size() != 9)
        return std::nullopt;
    bool okInicio = false, okFin = false;
    const int inicio = ano.left(4).toInt(&okInicio);
    const QString finTexto = ano.right(4);
    int fin = finTexto.toInt(&okFin);
    if (!okInicio || !okFin)
        return std::nullopt;
    if (finTexto == u"0000")
        fin = inicio + 50;
    QStringList anos;
    for (int a = inicio; a <= fin; ++a)
        anos << QString::number(a);
    return anos.join(u',');
}

namespace mensaje {
// The texts the product form shows when guardar rejects a capture.
QString faltanDatos() {
    return u"Faltan datos importantes, por favor revisa que hallas seleccionado la familia, marca y modelo "
           u"del "
           u"listado, y que hallas capturado correctamente el nombre de la parte, costo, precio 1, Años, "
           u"Mínimo, "
           u"Máximo y Unidad. Gracias! "_s;
}
QString anoInvalido() {
    return u"Por favor verifica el año, recuerda que tiene que ser el formato adecuado"_s;
}
QString codigoBarrasRepetido() {
    return u"Ya existe un producto con el código de barras que capturaste, por favor chécalo y modifícalo. "
           u"Gracias!"_s;
}
QString codigoParteRepetido() {
    return u"Ya existe un producto con el código de parte que capturaste, por favor chécalo y modifícalo. "
           u"Gracias!"_s;
}
QString codigoOriginalRepetido() {
    return u"Ya existe un producto con el código original que capturaste, por favor chécalo y modifícalo. "
           u"Gracias!"_s;
}
} // namespace mensaje

CatalogoProductos::CatalogoProductos(QSqlDatabase db)
    : m_db(std::move(db)) {}

// Product Id "0" is held back; borrar refuses to delete it.
bool CatalogoProductos::esReservado(const QString& id) {
    return id == u"0";
}

// Each filled code is compared, case-insensitively, with all four columns of every other product.
// A barcode equal to another row's part code therefore counts as a repeat. Codes are checked in
// the order barcode, part, original, and the first hit throws its own message. Nothing is checked
// when codigosUnicos is false.
void CatalogoProductos::revisarCodigos(const QString& idActual, const QString& codigoDeBarras,
                                       const QString& codigoParte, const QString& codigoOriginal,
                                       bool codigosUnicos) const {
    if (!codigosUnicos)
        return;
    const vt::db::Dialect d(m_db);
    const vt::db::TextSearch text(m_db);
    const QStringList columnas{u"Id"_s, u"CodigoDeBarras"_s, u"CodigoParte"_s, u"CodigoOriginal"_s};
    const QStringList parametros{u"id"_s, u"codigobarras"_s, u"codigoparte"_s, u"codigooriginal"_s};
    // The portable statement, used on other engines and whenever a prefix range cannot be built.
    const QString sql = u"SELECT count(*) FROM tblcat_productos WHERE Id <> :idprod AND ("_s +
                        d.equalsCi(u"Id"_s, u"id"_s) + u" OR "_s +
                        d.equalsCi(u"CodigoDeBarras"_s, u"codigobarras"_s) + u" OR "_s +
                        d.equalsCi(u"CodigoParte"_s, u"codigoparte"_s) + u" OR "_s +
                        d.equalsCi(u"CodigoOriginal"_s, u"codigooriginal"_s) + u")"_s;
    // Each code paired with the message thrown when it repeats.
    const std::pair<const QString*, QString (*)()> codigos[] = {
        {&codigoDeBarras, mensaje::codigoBarrasRepetido},
        {&codigoParte, mensaje::codigoParteRepetido},
        {&codigoOriginal, mensaje::codigoOriginalRepetido},
    };
    for (const auto& [codigo, texto] : codigos) {
        if (blank(*codigo))
            continue;
        // On SQLite the folded comparison reads every row; each code column's index
        // first gives the rows that begin with the code without regard to case (a
        // superset of the equal ones), and the same comparison decides among them.
        QStringList ramas;
        if (text.isSqlite()) {
            for (qsizetype i = 0; i < columnas.size(); ++i) {
                const QString rango = text.codePrefix(columnas[i], u"r%1"_s.arg(i), *codigo);
                // If any column yields no range, the whole union is dropped. A union missing a
                // column would miss matches there, so the portable statement is used instead.
                if (rango.isEmpty()) {
                    ramas.clear();
                    break;
                }
                ramas << u"SELECT 1 FROM tblcat_productos WHERE %1 AND %2 AND Id <> :idprod"_s.arg(
                    rango, d.equalsCi(columnas[i], parametros[i]));
            }
        }
        // UNION ALL may count one row more than once, which is harmless because only a count above
        // zero matters.
        vt::db::Query q(m_db, ramas.isEmpty()
                                  ? sql
                                  : u"SELECT count(*) FROM ("_s + ramas.join(u" UNION ALL "_s) + u") r"_s);
        // Binds r0…r3, the prefix parameters each branch's range refers to.
        if (!ramas.isEmpty())
            for (qsizetype i = 0; i < columnas.size(); ++i)
                text.bindPrefix(q.raw(), u"r%1"_s.arg(i), *codigo);
        // A new product has no key yet: every other row counts (a null would match none).
        q.bind(u"idprod"_s, idActual.isEmpty() ? QStringLiteral("") : idActual)
            .bind(u"id"_s, *codigo)
            .bind(u"codigobarras"_s, *codigo)
            .bind(u"codigoparte"_s, *codigo)
            .bind(u"codigooriginal"_s, *codigo);
        if (q.scalar().toLongLong() > 0)
            throw vt::BusinessError(texto());
    }
}

// Changes its argument: a new product gets its Id, and nuevo is cleared after the write, so
// calling again updates the same row instead of inserting. Returns the saved Id.
QString CatalogoProductos::guardar(ProductoCaptura& c, bool codigosUnicos) const {
    // 1. The data every product needs.
    const bool completo = !blank(c.parte) && !blank(c.costo) && !blank(c.precio[0]) && !blank(c.ano) &&
                          c.familia && c.marca && c.modelo && !blank(c.minimo) && !blank(c.maximo);
    // Cost, price 1, minimum and maximum must be numbers. Stock and price 2 may be blank. Prices
    // 3–5 may be blank or a money amount, and each percentage may be blank or a number.
    bool numerosValidos = numero(c.costo) && numero(c.precio[0]) && numero(c.minimo) && numero(c.maximo) &&
                          numeroValido(c.existencia) && numeroValido(c.precio[1]);
    for (int i = 2; i < 5; ++i)
        numerosValidos = numerosValidos && (blank(c.precio[i]) || dinero(c.precio[i]));
    for (const QString& p : c.porcentaje)
        numerosValidos = numerosValidos && numeroValido(p);
    if (!completo || !numerosValidos)
        throw vt::BusinessError(mensaje::faltanDatos());
    // Texts that go on notes and invoices: nothing they cannot carry.
    for (const auto& [texto, campo] : {std::pair{&c.parte, u"Descripción Producto"_s},
                                       {&c.ano, u"Años"_s},
                                       {&c.codigoDeBarras, u"Código de Barras"_s},
                                       {&c.codigoParte, u"Código Parte/Proveedor"_s},
                                       {&c.codigoOriginal, u"Código Original"_s},
                                       {&c.medidas, u"Medidas"_s},
                                       {&c.equivalencia, u"Equivalencia"_s},
                                       {&c.bodegaAnaquel, u"Bodega"_s},
                                       {&c.bodegaLinea, u"Pasillo"_s},
                                       {&c.bodegaNivel, u"Nivel"_s},
                                       {&c.claveSat, u"Clave SAT"_s},
                                       {&c.unidadSat, u"Unidad"_s}})
        vt::comprobarTexto(*texto, campo);

    // 2. Codes shared with another product.
    revisarCodigos(c.id, c.codigoDeBarras, c.codigoParte, c.codigoOriginal, codigosUnicos);

    // 3.-4. A new product draws its key once; it stays drawn if a later check fails.
    if (c.nuevo && c.id.isEmpty())
        c.id = nuevoIdProducto(m_db, *c.familia);

    // 5. The year range.
    if (c.ano.size() != 9)
        throw vt::BusinessError(mensaje::anoInvalido());
    // Size is already nine here, so this rejects halves that are not integers, for example
    // "20a5-2010", with the same message.
    const auto anoDesplegado = expandeRangoAnos(c.ano);
    if (!anoDesplegado)
        throw vt::BusinessError(mensaje::anoInvalido());

    // Column and value pairs. Their position i names the parameter :v<i> in both the INSERT and
    // UPDATE forms.
    QList<std::pair<QString, QVariant>> columnas = {
        {u"Parte"_s, c.parte},
        {u"Familia"_s, *c.familia},
        {u"Marca"_s, *c.marca},
        {u"Modelo"_s, *c.modelo},
        {u"Ano"_s, c.ano},
        {u"AnoDesplegado"_s, *anoDesplegado},
        {u"CodigoDeBarras"_s, c.codigoDeBarras},
        {u"CodigoParte"_s, c.codigoParte},
        {u"CodigoOriginal"_s, c.codigoOriginal},
        {u"MarcaProducto"_s, comoId(c.marcaProducto)},
        {u"Medidas"_s, c.medidas},
        {u"Equivalencia"_s, c.equivalencia},
        {u"Bodega_Anaquel"_s, c.bodegaAnaquel},
        {u"Bodega_Linea"_s, c.bodegaLinea},
        {u"Bodega_Nivel"_s, c.bodegaNivel},
        {u"Minimo"_s, comoReal(c.minimo)},
        {u"Maximo"_s, comoReal(c.maximo)},
        {u"Costo1"_s, comoReal(c.costo)},
        {u"Precio1"_s, comoReal(c.precio[0])},
        {u"Precio2"_s, comoReal(c.precio[1])},
        {u"Moneda"_s, c.dolares ? u"Dólares"_s : u"Pesos"_s},
        {u"IVA"_s, c.noCausaIva ? 1 : 0},
        {u"ClaveSAT"_s, c.claveSat},
        {u"UnidadSAT"_s, c.unidadSat},
        {u"Marcado"_s, c.marcado},
    };
    // Prices 3–5 (columns Precio3…Precio5) are stored as the Money's units rather than a double. A
    // blank box stores null.
    for (int i = 2; i < 5; ++i) {
        const auto m = dinero(c.precio[i]);
        columnas.append({u"Precio%1"_s.arg(i + 1), m ? QVariant(m->units()) : nulo()});
    }
    // Precio1Porcentaje…Precio5Porcentaje. A blank or non-numeric box stores null through
    // comoReal.
    for (int i = 0; i < 5; ++i)
        columnas.append({u"Precio%1Porcentaje"_s.arg(i + 1), comoReal(c.porcentaje[i])});
    // Engine and supplier are written only when one is chosen; otherwise the row keeps its own.
    if (c.motor)
        columnas.append({u"Motor"_s, *c.motor});
    if (c.proveedor)
        columnas.append({u"Proveedor"_s, *c.proveedor});
    // Stock is typed only for a new product; a modification never changes it.
    if (c.nuevo)
        columnas.append({u"Existencia"_s, numero(c.existencia).value_or(0.0)});
    // The date of the last cost change: always for a new product, else when the cost changed.
    if (c.nuevo || numero(c.costo).value_or(0.0) != c.costoActual)
        columnas.append({u"FechaUltCompra"_s, vt::db::toDbText(vt::clock::now())});

    // The three lists are filled in step, so index i refers to the same column and parameter in
    // every form.
    QStringList nombres, parametros, asignaciones;
    for (int i = 0; i < columnas.size(); ++i) {
        nombres << columnas[i].first;
        parametros << u":v%1"_s.arg(i);
        asignaciones << u"%1 = :v%2"_s.arg(columnas[i].first).arg(i);
    }
    // Id is bound apart as :id. It is a column value for an insert and the row selector for an
    // update.
    const QString sql =
        c.nuevo ? u"INSERT INTO tblcat_productos (Id, %1) VALUES (:id, %2)"_s.arg(nombres.join(u", "_s),
                                                                                  parametros.join(u", "_s))
                : u"UPDATE tblcat_productos SET %1 WHERE Id = :id"_s.arg(asignaciones.join(u", "_s));
    vt::db::Query q(m_db, sql);
    q.bind(u"id"_s, c.id);
    // Null values take bindNull so the column gets SQL NULL, not an empty string.
    for (int i = 0; i < columnas.size(); ++i) {
        const QVariant& v = columnas[i].second;
        if (v.isNull())
            q.bindNull(u"v%1"_s.arg(i));
        else
            q.bind(u"v%1"_s.arg(i), v);
    }
    q.exec();
    // An update that touches no row means the product was deleted elsewhere, so nothing was saved
    // and the error is marked Refused. Inserts are not checked this way.
    if (!c.nuevo && q.rowsAffected() == 0)
        throw vt::DbError(
            u"El producto %1 ya no existe: otra estación lo borró. Los cambios no se guardaron, "
            u"gracias"_s.arg(c.id),
            sql, vt::DbError::Kind::Refused);
    c.nuevo = false;
    return c.id;
}

// Returns false without touching the database for the reserved or empty Id. Otherwise it deletes
// the tblcat_semejantes rows first, then the product, in one transaction. It returns true even
// when no row existed.
bool CatalogoProductos::borrar(const QString& id) const {
    if (esReservado(id) || id.isEmpty())
        return false;
    vt::db::Transaction tx(m_db);
    vt::db::Query(m_db, u"DELETE FROM tblcat_semejantes WHERE Producto = :id"_s).bind(u"id"_s, id).exec();
    vt::db::Query(m_db, u"DELETE FROM tblcat_productos WHERE Id = :id"_s).bind(u"id"_s, id).exec();
    tx.commit();
    return true;
}

// Returns the Id as stored for a text equal to it regardless of case, for example "abc" finding
// "ABC".
QString CatalogoProductos::buscarId(const QString& id) const {
    const vt::db::Dialect d(m_db);
    vt::db::Query q(m_db, u"SELECT Id FROM tblcat_productos WHERE "_s + d.equalsCi(u"Id"_s, u"id"_s));
    return q.bind(u"id"_s, id).scalar().toString();
}

// Gives "NO ENCONTRADA" when the query returns an invalid value.
QString nombreClaveSat(const QSqlDatabase& db, const QString& clave) {
    vt::db::Query q(db,
                    u"SELECT Descripcion FROM Tbl_SAT_ClavesProductosYServicios WHERE ClaveProdServ = :c"_s);
    const QVariant v = q.bind(u"c"_s, clave).scalar();
    return v.isValid() ? v.toString() : u"NO ENCONTRADA"_s;
}

QString nombreUnidadSat(const QSqlDatabase& db, const QString& clave) {
    vt::db::Query q(db, u"SELECT Nombre FROM Tbl_SAT_Unidades WHERE ClaveUnidad = :c"_s);
    const QVariant v = q.bind(u"c"_s, clave).scalar();
    return v.isValid() ? v.toString() : u"NO ENCONTRADA"_s;
}

} // namespace inventory

namespace inventory {

// Red is in the low byte, green in the next and blue in the third. Zero means no mark and gives an
// invalid QColor.
QColor colorDeMarcado(int marcado) {
    if (marcado == 0)
        return {};
    return QColor(marcado & 0xFF, (marcado >> 8) & 0xFF, (marcado >> 16) & 0xFF);
}

// The inverse of colorDeMarcado. An invalid color gives 0, and for example RGB 255,128,0 gives 255
// | 128<<8 = 33023.
int marcadoDeColor(const QColor& color) {
    if (!color.isValid())
        return 0;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

} // namespace inventory
