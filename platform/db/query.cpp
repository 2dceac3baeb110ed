#include "platform/db/query.h"

#include "platform/db/connection.h"
#include "platform/db/text_limits.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QSqlError>
#include <QSqlRecord>

namespace vt::db {
namespace {
// A connection that broke is opened again before a new statement is made on it.
const QSqlDatabase& usable(const QSqlDatabase& db) {
    ensureUsable(db);
    return db;
}
} // namespace

Query::Query(const QSqlDatabase& db, const QString& sql)
    : m_q(usable(db))
    , m_db(db)
    , m_sql(sql) {
    if (!m_q.prepare(sql))
        throw failure(m_db, m_q.lastError(), sql);
}

Query& Query::bind(const QString& name, const QVariant& value) {
    checkStorable(value);
    m_q.bindValue(name.startsWith(u':') ? name : u':' + name, value);
    return *this;
}

Query& Query::bind(const QString& name, const QDateTime& value) {
    return value.isValid() ? bind(name, QVariant(toDbText(value))) : bindNull(name);
}

Query& Query::bind(const QString& name, const QDate& value) {
    return value.isValid() ? bind(name, QVariant(toDbText(QDateTime(value, QTime(0, 0))))) : bindNull(name);
}

Query& Query::bindNull(const QString& name) {
    return bind(name, QVariant(QMetaType::fromType<QString>()));
}

Query& Query::exec() {
    for (const BoundedParam& p : boundedParams(m_sql))
        checkWidth(p, m_q.boundValue(u':' + p.param));
    if (!m_q.exec()) {
        const DbError error = failure(m_db, m_q.lastError(), m_sql);
        qCWarning(lcDb) << "failed:" << error.text() << "in" << m_sql;
        throw error;
    }
    return *this;
}

QVariant Query::scalar() {
    exec();
    return next() ? m_q.value(0) : QVariant();
}

qint64 Query::insertReturningId() {
    exec();
    if (!next())
        throw DbError(QStringLiteral("INSERT returned no id"), m_sql);
    const qint64 id = m_q.value(0).toLongLong();
    m_q.finish();
    return id;
}

QVariant Query::value(const QString& column) const {
    const int i = m_q.record().indexOf(column);
    return i < 0 ? QVariant() : m_q.value(i);
}

QDateTime Query::dateTime(const QString& column) const {
    return fromDbValue(value(column));
}

QString toDbText(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime fromDbValue(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString s = value.toString();
    QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!t.isValid())
        t = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return t;
}

QString rangeStart(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString rangeEnd(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

void execRaw(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(usable(db));
    if (!q.exec(sql))
        throw failure(db, q.lastError(), sql);
}

} // namespace vt::db
