/*
 * Serves the label screen. It finds a product by any of its codes, and builds the label dataset by
 * filling a work table with one row per label inside a transaction, then reading it back ordered
 * by code. columnaCodigo picks which product column becomes the printed code; kDescripcion writes
 * the description over the product, make and model tables. textoTotalEtiquetas formats the running
 * total separately.
 */
#include "reports/etiquetas.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/money.h"
#include "reports/consultas.h"

using namespace Qt::StringLiterals;
using vt::Money;

namespace reports {
namespace {

QString columnaCodigo(CodigoEtiqueta codigo) {
    switch (codigo) {
    case CodigoEtiqueta::CodBarras:
        return u"CodigoDeBarras"_s;
    case CodigoEtiqueta::CodOriginal:
        return u"CodigoOriginal"_s;
    case CodigoEtiqueta::CodProveedor:
        return u"CodigoParte"_s;
    case CodigoEtiqueta::Id:
        break;
    }
    // CodigoEtiqueta::Id, and any value the switch does not name, prints the product's Id.
    return u"Id"_s;
}

const QString kDescripcion = u"COALESCE(P.Parte, '') || ' ' || COALESCE(MA.Marca, '') || ' ' || "
                             u"COALESCE(MO.Modelo, '') || ' ' || COALESCE(P.Ano, '')"_s;

} // namespace

std::optional<ProductoEtiqueta> buscarProductoEtiqueta(const QSqlDatabase& db, const QString& codigo) {
    const vt::db::Dialect d(db);
    // Each comparison has its own placeholder, all bound to the same text. When several products
    // match, only the lowest id is returned.
    vt::db::Query q(db, u"SELECT V.id, "_s + descripcionProducto(u"V"_s) +
                            u" AS nombre FROM view_productos V WHERE "_s +
                            d.equalsCi(u"V.id"_s, u"codigo"_s) + u" OR "_s +
                            d.equalsCi(u"V.codigoparte"_s, u"codigo2"_s) + u" OR "_s +
                            d.equalsCi(u"V.CodigoOriginal"_s, u"codigo3"_s) + u" OR "_s +
                            d.equalsCi(u"V.CodigoDeBarras"_s, u"codigo4"_s) + u" ORDER BY V.id"_s);
    for (const QString& p : {u"codigo"_s, u"codigo2"_s, u"codigo3"_s, u"codigo4"_s})
        q.bind(p, codigo);
    q.exec();
    if (!q.next())
        return std::nullopt;
    ProductoEtiqueta p{q.text(u"id"_s), q.text(u"nombre"_s)};
    q.finish();
    return p;
}

Datasets etiquetas(const QSqlDatabase& db, const QList<LineaEtiquetas>& lineas, CodigoEtiqueta codigo) {
    // Nothing here commits. t is destroyed only after the return expression has read the rows, so
    // the read sees this transaction's own inserts.
    vt::db::Transaction t(db);
    vt::db::Query(db, u"DELETE FROM tbltmp_etiquetas"_s).exec();
    vt::db::Query producto(db,
                           u"SELECT P."_s + columnaCodigo(codigo) + u" AS codigo, "_s + kDescripcion +
                               u" AS nombre, P.CodigoOriginal, P.Precio1, P.Precio2, P.Precio3, P.Precio4, "
                               u"P.Precio5 FROM tblcat_productos P "
                               u"LEFT JOIN tblcat_marcas MA ON MA.Id = P.Marca "
                               u"LEFT JOIN tblcat_modelos MO ON MO.Id = P.Modelo WHERE P.Id = :id"_s);
    vt::db::Query alta(db,
                       u"INSERT INTO tbltmp_etiquetas (Codigo, Nombre, CodigoOriginal, Precio1, Precio2, "
                       u"Precio3, Precio4, Precio5) VALUES (:codigo, :nombre, :original, :p1, :p2, :p3, :p4, "
                       u":p5)"_s);
    for (const LineaEtiquetas& linea : lineas) {
        // Both prepared queries are reused for every line; producto is finished after each line so
        // that it can run again.
        producto.bind(u"id"_s, linea.producto).exec();
        if (!producto.next())
            continue;
        alta.bind(u"codigo"_s, producto.value(u"codigo"_s))
            .bind(u"nombre"_s, producto.text(u"nombre"_s))
            .bind(u"original"_s, producto.value(u"CodigoOriginal"_s));
        // Precio1 and Precio2 are kept in pesos, the others in ten-thousandths.
        for (int i = 1; i <= 5; ++i) {
            const QString col = u"Precio"_s + QString::number(i);
            const QString par = u"p"_s + QString::number(i);
            if (producto.isNull(col))
                alta.bindNull(par);
            else
                alta.bind(par, i <= 2 ? Money::fromDouble(producto.real(col)) : producto.money(col));
        }
        producto.finish();
        // The same bound row is inserted cantidad times; a cantidad of 0 or less inserts nothing,
        // though the product was still read.
        for (int n = 0; n < linea.cantidad; ++n)
            alta.exec();
    }
    alta.finish();
    // COALESCE sorts rows with a null code together with those whose code is empty.
    vt::db::Query leer(db, u"SELECT * FROM tbltmp_etiquetas ORDER BY COALESCE(Codigo, '')"_s);
    leer.exec();
    // Read back before the rows are rolled back; the work table keeps nobody's labels.
    return {fromQuery(u"DSEtiquetas"_s, leer,
                      {u"Precio1"_s, u"Precio2"_s, u"Precio3"_s, u"Precio4"_s, u"Precio5"_s})};
}

QString textoTotalEtiquetas(int total) {
    if (total == 0)
        return u"Total: 0"_s;
    // For 7 labels, 7 / 30.0 prints as 0.233333333333333 and left(6) keeps "0.2333", truncating
    // rather than rounding. 45 labels give "1.5". A total of 0 returns early and shows no page
    // count.
    return u"Total: "_s + QString::number(total) + u" Páginas: "_s +
           QString::number(total / 30.0, 'g', 15).left(6);
}

} // namespace reports
