/*
 * Guards deleting a family, make, model or motor: describir maps each catalogue to the product
 * column that names its rows, its refusal message and its question, and both public functions read
 * from that one mapping.
 */
#include "inventory/catalogos.h"

#include "platform/db/query.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace inventory {
namespace {

// The column of tblcat_productos holding the catalogue's id, the refusal text, and the opening of
// the question that preguntaBorrado closes.
struct Descripcion {
    QString columna;
    QString mensaje;
    QString pregunta;
};

Descripcion describir(Catalogo catalogo) {
    switch (catalogo) {
    case Catalogo::Familia:
        return {u"Familia"_s, u"No se puede borrar una familia si todavia tiene productos asignados"_s,
                u"¿En realidad quieres borrar la familia: "_s};
    case Catalogo::Marca:
        return {u"Marca"_s, u"No se puede borrar una marca si todavia tiene productos asignados"_s,
                u"¿En realidad quieres borrar la marca: "_s};
    case Catalogo::Modelo:
        return {u"Modelo"_s, u"No se puede borrar un modelo si todavia tiene productos asignados"_s,
                u"¿En realidad quieres borrar el modelo: "_s};
    case Catalogo::Motor:
        return {u"Motor"_s, u"No se puede borrar un motor si todavia tiene productos asignados"_s,
                u"¿En realidad quieres borrar el motor: "_s};
    }
    return {};
}

} // namespace

void revisarBorrado(const QSqlDatabase& db, Catalogo catalogo, qint64 id) {
    const Descripcion d = describir(catalogo);
    // The column is spliced into the text, since only values can be bound; it comes from
    // describir's fixed cases.
    vt::db::Query q(db, u"SELECT count(*) FROM tblcat_productos WHERE %1 = :id"_s.arg(d.columna));
    if (q.bind(u"id"_s, id).scalar().toLongLong() > 0)
        throw vt::BusinessError(d.mensaje);
}

// Example: Modelo and X give: ¿En realidad quieres borrar el modelo: "X"?
QString preguntaBorrado(Catalogo catalogo, const QString& nombre) {
    return describir(catalogo).pregunta + u'"' + nombre + u"\"?"_s;
}

} // namespace inventory
