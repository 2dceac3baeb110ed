/*
 * Reads the tax authority's product/service key catalogue and unit catalogue for the pickers, and
 * writes a chosen key onto catalogue products. The classification table gives the division, group
 * and class names. buscarClavesSat uses the deepest level the caller filled to match key prefixes.
 * The small helpers each run a prepared query and map its columns by position, so every SELECT
 * must list its columns in the order the helper reads them. The two assignment functions check
 * their input before opening a transaction and commit only after counting the changed rows.
 */
#include "invoicing/claves_sat.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vt::invoicing {

namespace {

const QString kClaves = u"Tbl_SAT_ClavesProductosYServicios"_s;
const QString kClasif = u"Tbl_SAT_Clasif_ClavesProductosYServicios"_s;

QString tipoTexto(TipoClave t) {
    return t == TipoClave::Producto ? u"Producto"_s : u"Servicio"_s;
}

// Runs the query and collects column 0 of every row; an empty result gives an empty list.
QStringList columna(vt::db::Query& q) {
    q.exec();
    QStringList r;
    while (q.next())
        r.append(q.value(0).toString());
    return r;
}

// Column 0 is the key and column 1 its description.
QList<ClaveSat> claves(vt::db::Query& q) {
    q.exec();
    QList<ClaveSat> r;
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString()});
    return r;
}

// Only the first row is read; no row gives std::nullopt.
std::optional<ProductoMasivo> producto(vt::db::Query& q) {
    q.exec();
    if (!q.next())
        return std::nullopt;
    return ProductoMasivo{q.value(0).toString(), q.value(1).toString()};
}

// Reads the four columns in the order key, name, symbol, description, matching the SELECTs of the
// unit functions.
QList<UnidadSat> unidades(vt::db::Query& q) {
    q.exec();
    QList<UnidadSat> r;
    while (q.next())
        r.append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return r;
}

} // namespace

QStringList divisionesSat(const QSqlDatabase& db, TipoClave tipo) {
    vt::db::Query q(db, u"SELECT DISTINCT division FROM "_s + kClasif +
                            u" WHERE Tipo = :tipo ORDER BY division"_s);
    q.bind(u"tipo"_s, tipoTexto(tipo));
    return columna(q);
}

QStringList gruposSat(const QSqlDatabase& db, const QString& division) {
    vt::db::Query q(db,
                    u"SELECT DISTINCT Grupo FROM "_s + kClasif + u" WHERE division = :d ORDER BY Grupo"_s);
    q.bind(u"d"_s, division);
    return columna(q);
}

QStringList clasesSat(const QSqlDatabase& db, const QString& grupo) {
    vt::db::Query q(db, u"SELECT DISTINCT Clase FROM "_s + kClasif + u" WHERE Grupo = :g ORDER BY Clase"_s);
    q.bind(u"g"_s, grupo);
    return columna(q);
}

QList<ClaveSat> buscarClavesSat(const QSqlDatabase& db, const FiltroClaves& f) {
    const vt::db::Dialect dialect(db);
    // An empty text adds no LIKE clause and binds no "texto" parameter, so the SQL and its
    // bindings stay in step.
    const bool conTexto = !f.texto.isEmpty();
    const QString porTexto = conTexto ? u" AND "_s + dialect.likeCi(u"Descripcion"_s, u"texto"_s) : QString();
    QString prefijos;
    QString nivel;
    QString valor;
    // Only the deepest filled level is used. With a class, a key such as "43211503" is matched on
    // "432115"; with a group, on "4321"; with a division, on "43", the first two characters of
    // cve_division. The type is not consulted in these branches.
    if (!f.clase.isEmpty()) {
        prefijos = u"SUBSTR(ClaveProdServ, 1, 6) IN (SELECT cve_clase FROM "_s + kClasif +
                   u" WHERE Clase = :nivel)"_s;
        valor = f.clase;
    } else if (!f.grupo.isEmpty()) {
        prefijos = u"SUBSTR(ClaveProdServ, 1, 4) IN (SELECT cve_grupo FROM "_s + kClasif +
                   u" WHERE Grupo = :nivel)"_s;
        valor = f.grupo;
    } else if (!f.division.isEmpty()) {
        prefijos = u"SUBSTR(ClaveProdServ, 1, 2) IN (SELECT SUBSTR(cve_division, 1, 2) FROM "_s + kClasif +
                   u" WHERE division = :nivel)"_s;
        valor = f.division;
    }
    if (!prefijos.isEmpty()) {
        vt::db::Query q(db, u"SELECT ClaveProdServ, Descripcion FROM "_s + kClaves + u" WHERE "_s + prefijos +
                                porTexto + u" ORDER BY ClaveProdServ"_s);
        q.bind(u"nivel"_s, valor);
        if (conTexto)
            q.bind(u"texto"_s, u'%' + f.texto + u'%');
        return claves(q);
    }

    // No level chosen: the "does not exist" key first, always; then every key
    // of the type's divisions.
    vt::db::Query primera(db, u"SELECT ClaveProdServ, Descripcion FROM "_s + kClaves +
                                  u" WHERE ClaveProdServ = :clave"_s);
    primera.bind(u"clave"_s, kClaveNoExiste);
    QList<ClaveSat> r = claves(primera);
    // The key comes first even when the table lacks it; it is then added with an empty
    // description.
    if (r.isEmpty())
        r.append({kClaveNoExiste, QString()});
    vt::db::Query q(db,
                    u"SELECT ClaveProdServ, Descripcion FROM "_s + kClaves +
                        u" WHERE SUBSTR(ClaveProdServ, 1, 2) IN (SELECT SUBSTR(cve_division, 1, 2) FROM "_s +
                        kClasif + u" WHERE Tipo = :tipo) AND ClaveProdServ <> :clave"_s + porTexto +
                        u" ORDER BY ClaveProdServ"_s);
    // Excluding the key here keeps it from appearing twice. Unlike the first row, this query is
    // narrowed by the text.
    q.bind(u"tipo"_s, tipoTexto(f.tipo)).bind(u"clave"_s, kClaveNoExiste);
    if (conTexto)
        q.bind(u"texto"_s, u'%' + f.texto + u'%');
    r += claves(q);
    return r;
}

std::optional<ProductoMasivo> buscarProductoMasivo(const QSqlDatabase& db, const QString& codigo) {
    // An empty code returns nothing without running a query.
    if (codigo.isEmpty())
        return std::nullopt;
    const vt::db::Dialect d(db);
    vt::db::Query q(db, u"SELECT Id, Parte FROM tblcat_productos WHERE "_s + d.likeCi(u"Id"_s, u"c1"_s) +
                            u" OR "_s + d.likeCi(u"CodigoParte"_s, u"c2"_s) + u" OR "_s +
                            d.likeCi(u"CodigoOriginal"_s, u"c3"_s) + u" ORDER BY Id LIMIT 1"_s);
    // The same code is bound three times because each column's test has its own named parameter.
    // With "ORDER BY Id LIMIT 1", the lowest Id among all matches wins.
    q.bind(u"c1"_s, codigo).bind(u"c2"_s, codigo).bind(u"c3"_s, codigo);
    return producto(q);
}

std::optional<ProductoMasivo> productoMasivoPorId(const QSqlDatabase& db, const QString& id) {
    vt::db::Query q(db, u"SELECT Id, Parte FROM tblcat_productos WHERE Id = :id"_s);
    q.bind(u"id"_s, id);
    return producto(q);
}

QList<FamiliaSat> familiasSat(const QSqlDatabase& db) {
    vt::db::Query q(db, u"SELECT Id, Familia FROM TblCat_Familias ORDER BY "_s +
                            vt::db::nameOrder(u"Familia"_s) + u", Id"_s);
    q.exec();
    QList<FamiliaSat> r;
    while (q.next())
        r.append({q.value(0).toLongLong(), q.value(1).toString()});
    return r;
}

int asignarClaveAFamilia(const QSqlDatabase& db, const QString& clave, qint64 familia) {
    // Checked before the transaction opens, so an empty key touches nothing.
    if (clave.isEmpty())
        throw BusinessError(kSeleccionaClave);
    vt::db::Transaction t(db);
    vt::db::Query q(db, u"UPDATE tblcat_productos SET ClaveSAT = :clave WHERE Familia = :familia"_s);
    q.bind(u"clave"_s, clave).bind(u"familia"_s, familia).exec();
    // The count is read before the query is finished and the transaction committed. It can be 0
    // when the family has no products.
    const int n = q.rowsAffected();
    q.finish();
    t.commit();
    return n;
}

int asignarClaveAProductos(const QSqlDatabase& db, const QString& clave, const QStringList& ids) {
    if (clave.isEmpty())
        throw BusinessError(kSeleccionaClave);
    QStringList unicos;
    // Empty ids are skipped and repeats dropped, keeping first-seen order: ["A", "", "A", "B"]
    // becomes ["A", "B"].
    for (const QString& id : ids)
        if (!id.isEmpty() && !unicos.contains(id))
            unicos.append(id);
    if (unicos.isEmpty())
        throw BusinessError(kSeleccionaProductos);
    vt::db::Transaction t(db);
    int n = 0;
    for (const QString& id : unicos) {
        vt::db::Query q(db, u"UPDATE tblcat_productos SET ClaveSAT = :clave WHERE Id = :id"_s);
        q.bind(u"clave"_s, clave).bind(u"id"_s, id).exec();
        // Each id contributes the rows its UPDATE changed; an id with no product adds 0.
        n += q.rowsAffected();
        q.finish();
    }
    t.commit();
    return n;
}

QList<UnidadSat> unidadesSatComunes(const QSqlDatabase& db) {
    // Only SAT units referenced by the store's own units table are returned.
    vt::db::Query q(db, u"SELECT ClaveUnidad, Nombre, Simbolo, Descripcion FROM Tbl_SAT_Unidades "
                        u"WHERE ClaveUnidad IN (SELECT ClaveSAT FROM tbl_app_Unidades) ORDER BY "_s +
                            vt::db::nameOrder(u"Nombre"_s));
    return unidades(q);
}

QList<UnidadSat> unidadesSatPorNombre(const QSqlDatabase& db, const QString& texto) {
    vt::db::Query q(db, u"SELECT ClaveUnidad, Nombre, Simbolo, Descripcion FROM Tbl_SAT_Unidades WHERE "_s +
                            vt::db::Dialect(db).likeCi(u"Nombre"_s, u"texto"_s) + u" ORDER BY "_s +
                            vt::db::nameOrder(u"Nombre"_s));
    // The text is wrapped in "%", so an empty text gives "%%" and matches every named unit.
    q.bind(u"texto"_s, u'%' + texto + u'%');
    return unidades(q);
}

} // namespace vt::invoicing
