/*
 * Builds the choice lists of the report screens. leer runs a two-column query and turns each row
 * into an Opcion, with column 0 as the id and column 1 as the text; usuarios and familias only
 * supply that query and its order.
 */
#include "reports/parametros.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"

using namespace Qt::StringLiterals;

namespace reports {
namespace {
QList<Opcion> leer(const QSqlDatabase& db, const QString& sql) {
    QList<Opcion> list;
    vt::db::Query q(db, sql);
    q.exec();
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString()});
    return list;
}
} // namespace

QList<Opcion> usuarios(const QSqlDatabase& db) {
    return QList<Opcion>{{0, u"Todos"_s}} + leer(db, u"SELECT Id, Nombre FROM tblcat_usuarios ORDER BY "_s +
                                                         vt::db::nameOrder(u"Nombre"_s) + u", Id"_s);
}

QList<Opcion> familias(const QSqlDatabase& db) {
    return leer(db, u"SELECT Id, Familia FROM tblcat_familias ORDER BY "_s + vt::db::nameOrder(u"Familia"_s) +
                        u", Id"_s);
}

} // namespace reports
