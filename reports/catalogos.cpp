/*
 * Produces the datasets for the parts catalogue, the maximum/minimum list and the stock list. Each
 * is limited to a list of families, whose placeholders enLista builds and enlazarLista binds.
 * Product prices are kept in two scales, and precio reads both into Money. The catalogue also adds
 * computed price columns to each row through copiarFilas, and plantillaCatalogo names the report
 * template that matches the chosen order.
 */
#include "reports/catalogos.h"

#include "platform/db/dialect.h"
#include "platform/money.h"
#include "reports/consultas.h"

using namespace Qt::StringLiterals;
using vt::Money;

namespace reports {
namespace {

// A product's price of level 1 to 5: the first two are kept in pesos, the
// others in ten-thousandths.
Money precio(const vt::db::Query& q, int nivel) {
    static const QString columnas[] = {u"precio1"_s, u"precio2"_s, u"precio3"_s, u"precio4"_s, u"precio5"_s};
    // The level is clamped, so 0 reads precio1 and 9 reads precio5.
    const QVariant v = q.value(columnas[qBound(1, nivel, 5) - 1]);
    if (v.isNull())
        return Money();
    // A null price gives zero Money. Levels 1 and 2 go through the double conversion; levels 3 to
    // 5 are read as integers.
    return nivel <= 2 ? Money::fromDouble(v.toDouble()) : Money::fromUnits(v.toLongLong());
}

} // namespace

Datasets catalogoPartes(const QSqlDatabase& db, const QList<qint64>& familias, int nivelPrecio,
                        OrdenCatalogo orden, double iva) {
    // The level is clamped so that the index used in the row callback stays in range: 0 picks
    // level 1 and 8 picks level 5.
    nivelPrecio = qBound(1, nivelPrecio, 5);
    // The CodigoParte order sorts by part code. Any other order sorts by make, model, displayed
    // year and part, with null text treated as empty and id as the tiebreak.
    vt::db::Query q(db, u"SELECT A.* FROM view_partes2 A WHERE "_s +
                            enLista(u"A.familia"_s, u"f"_s, familias.size()) + u" ORDER BY "_s +
                            (orden == OrdenCatalogo::CodigoParte
                                 ? u"COALESCE(A.codigoparte, ''), A.id"_s
                                 : u"COALESCE(A.marca, ''), COALESCE(A.modelo, ''), "
                                   u"COALESCE(A.anodesplegado, ''), COALESCE(A.parte, ''), A.id"_s));
    // The query is forward-only because its rows are read once, in order.
    q.raw().setForwardOnly(true);
    enlazarLista(q, u"f"_s, familias);
    q.exec();
    // For example, an iva of 16 gives a factor of 1.16, so a price of 100.00 becomes 116.00 unless
    // the row is exempt.
    const double factor = 1.0 + iva / 100.0;
    // precio3 to precio5 are named as the ten-thousandths columns. Seven computed columns are
    // appended: the chosen level's price without and with tax, then all five prices with tax.
    return {copiarFilas(u"DSCatalogo"_s, q, {u"precio3"_s, u"precio4"_s, u"precio5"_s}, {},
                        {u"PrecioMostrar"_s, u"PrecioCIvaMostrar"_s, u"Precio1CIva"_s, u"Precio2CIva"_s,
                         u"Precio3CIva"_s, u"Precio4CIva"_s, u"Precio5CIva"_s},
                        [&](const vt::db::Query& fila) {
                            // A true IVA flag marks the product as exempt, so its taxed columns
                            // repeat the plain price.
                            const bool exento = fila.flag(u"IVA"_s);
                            QList<Money> precios, conIva;
                            for (int n = 1; n <= 5; ++n) {
                                precios << precio(fila, n);
                                conIva << (exento ? precios.last() : precios.last().times(factor));
                            }
                            // The clamped level is used as the index, so nivelPrecio 3 fills
                            // PrecioMostrar from precio3.
                            QVariantList extra{QVariant::fromValue(precios[nivelPrecio - 1]),
                                               QVariant::fromValue(conIva[nivelPrecio - 1])};
                            for (const Money& m : conIva)
                                extra << QVariant::fromValue(m);
                            return extra;
                        })};
}

QString plantillaCatalogo(OrdenCatalogo orden) {
    return orden == OrdenCatalogo::CodigoParte ? u"CatalogoDePartesCodParte"_s : u"CatalogoDePartes"_s;
}

Datasets maximosMinimos(const QSqlDatabase& db, const QList<qint64>& familias) {
    // Left joins keep products whose family, make or model row is missing; those names sort as
    // empty.
    vt::db::Query q(
        db, u"SELECT E.CodigoParte AS codigoparte, F.Familia AS familia, E.Minimo AS minimo, "
            u"E.Maximo AS maximo, E.Existencia AS existencia, E.Id AS id, E.Parte AS parte, "
            u"MA.Marca AS marca, MO.Modelo AS modelo, E.Ano AS ano, E.AnoDesplegado AS anodesplegado "
            u"FROM tblcat_productos E LEFT JOIN tblcat_familias F ON F.Id = E.Familia "
            u"LEFT JOIN tblcat_marcas MA ON MA.Id = E.Marca "
            u"LEFT JOIN tblcat_modelos MO ON MO.Id = E.Modelo WHERE "_s +
                enLista(u"E.Familia"_s, u"f"_s, familias.size()) + u" ORDER BY "_s +
                vt::db::nameOrder(u"COALESCE(F.Familia, '')"_s) + u", "_s +
                vt::db::nameOrder(u"COALESCE(MA.Marca, '')"_s) + u", "_s +
                vt::db::nameOrder(u"COALESCE(MO.Modelo, '')"_s) + u", COALESCE(E.AnoDesplegado, ''), E.Id"_s);
    enlazarLista(q, u"f"_s, familias);
    q.exec();
    return {fromQuery(u"DSMAxYMin"_s, q)};
}

Datasets existencias(const QSqlDatabase& db, const FiltroExistencias& filtro) {
    const vt::db::Dialect d(db);
    // Each optional filter adds a case-insensitive LIKE only when its box is filled. The binds
    // below follow the same tests, so placeholders and bound values stay paired.
    QString donde = enLista(u"E.Familia"_s, u"f"_s, filtro.familias.size());
    if (!filtro.bodega.isEmpty())
        donde += u" AND "_s + d.likeCi(u"E.Bodega_Anaquel"_s, u"bodega"_s);
    if (!filtro.pasillo.isEmpty())
        donde += u" AND "_s + d.likeCi(u"E.Bodega_Linea"_s, u"pasillo"_s);
    if (!filtro.nivel.isEmpty())
        donde += u" AND "_s + d.likeCi(u"E.Bodega_Nivel"_s, u"nivel"_s);
    // Setting both zero flags leaves no rows, since stock cannot be both above zero and equal to
    // zero.
    if (filtro.ignorarCeros)
        donde += u" AND E.Existencia > 0"_s;
    if (filtro.soloCeros)
        donde += u" AND E.Existencia = 0"_s;
    // Within each family, rows sort by Id or by part code, depending on porId.
    vt::db::Query q(
        db,
        u"SELECT E.CodigoOriginal AS codigooriginal, E.CodigoParte AS codigoparte, "
        u"E.CodigoDeBarras AS codigodebarras, F.Familia AS familia, E.Minimo AS minimo, E.Maximo AS maximo, "
        u"E.Existencia AS existencia, E.Id AS id, E.Parte AS parte, MA.Marca AS marca, MO.Modelo AS modelo, "
        u"E.Ano AS ano, E.Costo1 AS costo1, MP.Marca AS NomMarcaProd, E.Bodega_Anaquel AS Bodega, "
        u"E.Bodega_Linea AS Pasillo, E.Bodega_Nivel AS Nivel, E.Precio1, E.Precio2, E.Precio3, E.Precio4, "
        u"E.Precio5 FROM tblcat_productos E LEFT JOIN tblcat_familias F ON F.Id = E.Familia "
        u"LEFT JOIN tblcat_marcas MA ON MA.Id = E.Marca LEFT JOIN tblcat_modelos MO ON MO.Id = E.Modelo "
        u"LEFT JOIN tblcat_MarcasProductos MP ON MP.Id = E.MarcaProducto WHERE "_s +
            donde + u" ORDER BY "_s + vt::db::nameOrder(u"COALESCE(F.Familia, '')"_s) + u", "_s +
            (filtro.porId ? u"E.Id"_s : u"COALESCE(E.CodigoParte, ''), E.Id"_s));
    enlazarLista(q, u"f"_s, filtro.familias);
    if (!filtro.bodega.isEmpty())
        q.bind(u"bodega"_s, filtro.bodega);
    if (!filtro.pasillo.isEmpty())
        q.bind(u"pasillo"_s, filtro.pasillo);
    if (!filtro.nivel.isEmpty())
        q.bind(u"nivel"_s, filtro.nivel);
    q.exec();
    // Precio3 to Precio5 are passed as the ten-thousandths columns, as in the catalogue.
    return {fromQuery(u"DSExistencias"_s, q, {u"Precio3"_s, u"Precio4"_s, u"Precio5"_s})};
}

} // namespace reports
