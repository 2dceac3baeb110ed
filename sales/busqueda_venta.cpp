/*
 * Fills the sale screen's lookups from the catalogue: the choice-box lists of makes, models,
 * engines and families, read through leer; the descriptions for a model, engine and year; the year
 * list; and the price-level captions. partePorId and equivalentes run no lookup themselves. They
 * return SQL text and bound values over view_partes3, with the shared kColumnasVenta columns, for
 * the product search to run later.
 */
#include "sales/busqueda_venta.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"

using vt::db::Query;

namespace sales {

namespace {

// Runs the prepared statement and maps each row to an Opcion, with column 0 as the Id and column 1
// as the text. No rows give an empty list.
QList<Opcion> leer(Query& q) {
    q.exec();
    QList<Opcion> out;
    while (q.next())
        out << Opcion{q.value(0).toLongLong(), q.value(1).toString()};
    return out;
}

// Every view_partes3 column, plus Ubi and the make name looked up per row. Ubi joins the three
// warehouse parts with dashes, and a missing part becomes empty text: line A, no shelf and level 3
// give "A--3".
const QString kColumnasVenta = QStringLiteral(
    "v.*, COALESCE(v.bodega_linea, '') || '-' || COALESCE(v.bodega_anaquel, '') || '-' || "
    "COALESCE(v.bodega_nivel, '') AS Ubi, "
    "(SELECT mp.Marca FROM tblcat_MarcasProductos mp WHERE mp.Id = v.marcaproducto) AS MarcaProd");

} // namespace

QList<Opcion> marcas(const QSqlDatabase& db) {
    Query q(db, QStringLiteral("SELECT Id, Marca FROM tblcat_marcas ORDER BY ") +
                    vt::db::nameOrder(QStringLiteral("Marca")) + QStringLiteral(", Id"));
    return leer(q);
}

// Without a make every model is listed. With one, only the models whose Marca matches are listed,
// and the Id is bound rather than spliced into the SQL.
QList<Opcion> modelos(const QSqlDatabase& db, std::optional<qint64> marca) {
    if (!marca) {
        Query q(db, QStringLiteral("SELECT Id, Modelo FROM tblcat_modelos ORDER BY ") +
                        vt::db::nameOrder(QStringLiteral("Modelo")) + QStringLiteral(", Id"));
        return leer(q);
    }
    Query q(db, QStringLiteral("SELECT Id, Modelo FROM tblcat_modelos WHERE Marca = :marca ORDER BY ") +
                    vt::db::nameOrder(QStringLiteral("Modelo")) + QStringLiteral(", Id"));
    q.bind(QStringLiteral("marca"), *marca);
    return leer(q);
}

QList<Opcion> motores(const QSqlDatabase& db, qint64 modelo) {
    Query q(db,
            QStringLiteral("SELECT Id, Motor FROM tblcat_motores WHERE Modelo = :modelo ORDER BY Modelo, ") +
                vt::db::nameOrder(QStringLiteral("Motor")) + QStringLiteral(", Id"));
    q.bind(QStringLiteral("modelo"), modelo);
    return leer(q);
}

QList<Opcion> familias(const QSqlDatabase& db) {
    Query q(db, QStringLiteral("SELECT Id, Familia FROM tblcat_familias ORDER BY ") +
                    vt::db::nameOrder(QStringLiteral("Familia")) + QStringLiteral(", Id"));
    return leer(q);
}

QStringList descripciones(const QSqlDatabase& db, qint64 modelo, qint64 motor, const QString& ano) {
    const vt::db::Dialect d(db);
    // DISTINCT is taken in the inner query, and the name order is applied outside to its single
    // column. The typed year is escaped with escapeLike and wrapped in % so it can match anywhere
    // inside anodesplegado.
    Query q(db, QStringLiteral(
                    "SELECT parte FROM (SELECT DISTINCT parte FROM view_partes2 WHERE modeloid = :modelo "
                    "AND motorid = :motor AND ") +
                    d.likeCiEscaped(QStringLiteral("anodesplegado"), QStringLiteral("ano")) +
                    QStringLiteral(") P ORDER BY ") + vt::db::nameOrder(QStringLiteral("parte")));
    q.bind(QStringLiteral("modelo"), modelo)
        .bind(QStringLiteral("motor"), motor)
        .bind(QStringLiteral("ano"), QString(u'%' + vt::db::escapeLike(ano) + u'%'))
        .exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList anosDeCaja(const QDate& hoy) {
    QStringList out;
    // 720 months back is 60 years. From 2024 the list runs from 2024 down to 1964, 61 entries,
    // newest first.
    const int desde = hoy.addMonths(-720).year();
    for (int y = hoy.year(); y >= desde; --y)
        out << QString::number(y);
    return out;
}

inventory::ProductSearch::Statement partePorId(const QString& id) {
    inventory::ProductSearch::Statement st;
    // Only the SQL and the :id value are built here; nothing runs until the statement is executed
    // elsewhere.
    st.sql =
        QStringLiteral("SELECT ") + kColumnasVenta + QStringLiteral(" FROM view_partes3 v WHERE v.id = :id");
    st.values.insert(QStringLiteral("id"), id);
    return st;
}

inventory::ProductSearch::Statement equivalentes(const QSqlDatabase& db, const QString& id) {
    Query p(db, QStringLiteral("SELECT Equivalencia FROM tblcat_productos WHERE Id = :producto"));
    // COALESCE on the view side makes a NULL group equal the empty string. Products with no group
    // are therefore listed together when the looked-up group is empty or NULL.
    const QString grupo = p.bind(QStringLiteral("producto"), id).scalar().toString();
    inventory::ProductSearch::Statement st;
    st.sql = QStringLiteral("SELECT ") + kColumnasVenta +
             QStringLiteral(
                 " FROM view_partes3 v WHERE COALESCE(v.Equivalencia, '') = :equivalencia ORDER BY v.id");
    st.values.insert(QStringLiteral("equivalencia"), grupo);
    return st;
}

QStringList nivelesDePrecio(const std::optional<ProductoVenta>& producto, bool impuestosDesdeVentas,
                            double iva) {
    QStringList out;
    for (int n = 1; n <= 5; ++n) {
        QString item = QStringLiteral("Precio ") + QString::number(n);
        // Level 1 shows a price only in tax mode. With impuestosDesdeVentas false its caption
        // stays "Precio 1", while levels 2 to 5 show precio[1] to precio[4]. Without a product
        // every caption is bare.
        if (producto && (n > 1 || impuestosDesdeVentas)) {
            vt::Money precio = producto->precio[n - 1];
            // Tax is added only in tax mode and only for a product that is not exempt.
            if (impuestosDesdeVentas && !producto->exento)
                precio += precio.percentOf(iva);
            item += u' ' + precio.toCurrencyString();
        }
        out << item;
    }
    return out;
}

} // namespace sales
