/*
 * Gives one user's module rights, each answer read fresh from tblrel_permisos. Permisos keeps only
 * the connection and the user id. activado asks about a single module, and modulos fetches the
 * whole set in one query.
 */
#include "core/permissions.h"

#include "platform/db/query.h"

namespace core {

Permisos::Permisos(const QSqlDatabase& db, qint64 usuario)
    : m_db(db)
    , m_usuario(usuario) {}

// Any matching row makes next() true, so duplicate rows for the pair still give a plain yes.
bool Permisos::activado(int modulo) const {
    vt::db::Query q(
        m_db, QStringLiteral("SELECT 1 FROM tblrel_permisos WHERE Usuario = :usuario AND Modulo = :modulo"));
    q.bind(QStringLiteral("usuario"), m_usuario).bind(QStringLiteral("modulo"), modulo).exec();
    return q.next();
}

QSet<int> Permisos::modulos() const {
    vt::db::Query q(m_db, QStringLiteral("SELECT Modulo FROM tblrel_permisos WHERE Usuario = :usuario"));
    q.bind(QStringLiteral("usuario"), m_usuario).exec();
    QSet<int> result;
    // Duplicate rows for one module collapse in the set. A user with no rows gets an empty set.
    while (q.next())
        result.insert(int(q.integer(QStringLiteral("Modulo"))));
    return result;
}

} // namespace core
