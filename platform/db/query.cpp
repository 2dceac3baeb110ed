#include "platform/db/query.h"

#include "platform/db/columns_only.h"
#include "platform/db/connection.h"
#include "platform/db/text_limits.h"
#include "platform/db/transaction.h"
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

// A connection found broken by a statement outside a transaction (the server
// restarted while the workstation sat idle) is opened again and the statement
// runs once more; a second failure is the caller's. Inside a transaction the
// statements before it are lost with the connection, so it is never run again.
bool otraVez(const QSqlDatabase& db, const DbError& e) {
    return e.kind() == DbError::Kind::ConnectionLost && !inTransaction(db);
}

// Only reads run again after exec failed: a write may have been done by the
// server before the connection died.
bool soloLee(const QString& sql) {
    const QString s = sql.trimmed();
    return s.startsWith(u"SELECT", Qt::CaseInsensitive) || s.startsWith(u"WITH", Qt::CaseInsensitive);
}

thread_local int t_columnsOnly = 0;

QString statementToRun(const QString& sql) {
    if (t_columnsOnly == 0 || !soloLee(sql))
        return sql;
    QString inner = sql.trimmed();
    while (inner.endsWith(u';'))
        inner.chop(1);
    return QStringLiteral("SELECT * FROM (") + inner + QStringLiteral(") vt_columnas WHERE 1 = 0");
}
} // namespace

ColumnsOnly::ColumnsOnly() {
    ++t_columnsOnly;
}

ColumnsOnly::~ColumnsOnly() {
    --t_columnsOnly;
}

bool ColumnsOnly::active() {
    return t_columnsOnly > 0;
}

Query::Query(const QSqlDatabase& db, const QString& sql)
    : m_q(usable(db))
    , m_db(db)
    , m_sql(sql) {
    if (m_q.prepare(statementToRun(sql)))
        return;
    // Nothing ran yet: the statement may be made again on the reopened connection.
    const DbError error = failure(m_db, m_q.lastError(), sql);
    if (!otraVez(m_db, error))
        throw error;
    qCInfo(lcDb) << "connection lost, the statement is made once more:" << error.text();
    m_q = QSqlQuery(usable(m_db));
    if (!m_q.prepare(statementToRun(sql)))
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
    m_columns.clear();
    for (const BoundedParam& p : boundedParams(m_sql))
        checkWidth(p, m_q.boundValue(u':' + p.param));
    if (m_q.exec())
        return *this;
    DbError error = failure(m_db, m_q.lastError(), m_sql);
    if (otraVez(m_db, error) && soloLee(m_sql)) {
        qCInfo(lcDb) << "connection lost, the read runs once more:" << error.text();
        const QVariantList valores = m_q.boundValues(); // in the order of the placeholders
        m_q = QSqlQuery(usable(m_db));
        if (m_q.prepare(statementToRun(m_sql))) {
            for (qsizetype i = 0; i < valores.size(); ++i)
                m_q.bindValue(int(i), valores[i]);
            if (m_q.exec())
                return *this;
        }
        error = failure(m_db, m_q.lastError(), m_sql);
    }
    qCWarning(lcDb) << "failed:" << error.text() << "in" << m_sql;
    throw error;
}

Query& Query::execChanging(const QString& refusal) {
    exec();
    const bool changed = m_q.isSelect() ? m_q.next() : m_q.numRowsAffected() > 0;
    if (!changed) {
        m_q.finish();
        throw BusinessError(refusal);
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

int Query::columnIndex(const QString& column) const {
    const auto found = m_columns.constFind(column);
    if (found != m_columns.constEnd())
        return found.value();
    const int i = m_q.record().indexOf(column);
    m_columns.insert(column, i);
    return i;
}

QVariant Query::value(const QString& column) const {
    const int i = columnIndex(column);
    return i < 0 ? QVariant() : m_q.value(i);
}

QDateTime Query::dateTime(const QString& column) const {
    return fromDbValue(value(column));
}

QString toDbText(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {
// Digits at [from, from + n) of s as a number, or -1 when one is not a digit.
int digitsAt(QStringView s, qsizetype from, qsizetype n) {
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

} // namespace

bool readStoredMoment(QStringView s, QDate* day, QTime* time) {
    if (s.size() != 10 && s.size() != 16 && s.size() != 19)
        return false;
    if (s[4] != u'-' || s[7] != u'-')
        return false;
    *day = QDate(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2));
    if (!day->isValid())
        return false;
    if (s.size() == 10) {
        *time = QTime(0, 0);
        return true;
    }
    if (s[10] != u' ' || s[13] != u':' || (s.size() == 19 && s[16] != u':'))
        return false;
    *time = QTime(digitsAt(s, 11, 2), digitsAt(s, 14, 2), s.size() == 19 ? digitsAt(s, 17, 2) : 0);
    return time->isValid();
}

namespace {
// The stored text read by position; an invalid moment for any other text.
QDateTime parseStored(QStringView s) {
    QDate day;
    QTime time;
    return readStoredMoment(s, &day, &time) ? wallMoment(day, time) : QDateTime();
}
} // namespace

QDateTime wallMoment(const QDate& day, const QTime& time) {
    QDateTime local(day, time);
    if (local.isValid() || !day.isValid() || !time.isValid())
        return local;
    const int before = QDateTime(day.addDays(-1), QTime(12, 0)).offsetFromUtc();
    return QDateTime(day, time, Qt::OffsetFromUTC, before);
}

QDateTime fromDbValue(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime) {
        // The driver's moment keeps the stored day and time even where the local
        // zone skips them.
        const QDateTime read = value.toDateTime();
        return read.isValid() ? read : wallMoment(read.date(), read.time());
    }
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString s = value.toString();
    if (QDateTime fast = parseStored(s); fast.isValid())
        return fast;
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

void refreshStatistics(const QSqlDatabase& db, const QStringList& tables) {
    if (engineOf(db) != Engine::PostgreSQL)
        return;
    execRaw(db,
            tables.isEmpty() ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE ") + tables.join(u", "));
}

} // namespace vt::db
