#include "platform/db/dialect.h"

#include "platform/db/connection.h"

#include <QLocale>

namespace vt::db {

Dialect::Dialect(const QSqlDatabase& db)
    : m_sqlite(engineOf(db) == Engine::SQLite) {}

QString Dialect::equalsCi(const QString& column, const QString& param) const {
    if (m_sqlite)
        return QStringLiteral("vt_fold(%1) = vt_fold(:%2)").arg(column, param);
    return QStringLiteral("lower(%1) = lower(:%2)").arg(column, param);
}

QString Dialect::forUpdate(const QString& of) const {
    if (m_sqlite)
        return {};
    return of.isEmpty() ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" FOR UPDATE OF ") + of;
}

QString Dialect::likeCi(const QString& column, const QString& param) const {
    if (m_sqlite)
        return QStringLiteral("%1 LIKE :%2").arg(column, param);
    // PostgreSQL's like takes a backslash as its escape character unless told otherwise;
    // SQLite's (ours, with two arguments) has none.
    return QStringLiteral("%1 ILIKE :%2 ESCAPE ''").arg(column, param);
}

QString Dialect::likeCiEscaped(const QString& column, const QString& param) const {
    if (m_sqlite)
        return QStringLiteral("%1 LIKE :%2 ESCAPE '\\'").arg(column, param);
    return QStringLiteral("%1 ILIKE :%2 ESCAPE '\\'").arg(column, param);
}

QString Dialect::toText(const QString& expr) const {
    return m_sqlite ? QStringLiteral("CAST(%1 AS TEXT)").arg(expr)
                    : QStringLiteral("CAST(%1 AS VARCHAR)").arg(expr);
}

QString nameOrder(const QString& expr) {
    // The same words on both engines: the collation has one name on each.
    return expr + QStringLiteral(" COLLATE ") + QLatin1StringView(kNameCollation);
}

QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString Dialect::moneyTimes(const QString& column, const QString& param) const {
    if (m_sqlite)
        return {};
    // numeric's round() takes halves away from zero.
    return QStringLiteral("CAST(round(%1 * CAST(:%2 AS NUMERIC)) AS BIGINT)").arg(column, param);
}

QString decimalText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace vt::db
