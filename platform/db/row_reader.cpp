#include "platform/db/row_reader.h"

#include "platform/db/query.h"

#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

namespace vt::db {
namespace {

// The type PostgreSQL gives a timestamp without time zone (pg_type.h).
constexpr Oid kTimestampOid = 1114;

PGresult* pgResult(const QSqlQuery& q) {
    const QSqlResult* r = q.result();
    if (!r)
        return nullptr;
    const QVariant h = r->handle();
    // (the driver registers the type under libpq's name for the struct)
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_result*") != 0 && qstrcmp(h.typeName(), "PGresult*") != 0))
        return nullptr;
    return *static_cast<PGresult* const*>(h.constData());
}

// Two or four digits at s as a number; -1 when one is not a digit.
int digits(const char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

qint64 packMoment(const QDate& day, const QTime& time) {
    return day.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000;
}

QDateTime unpackMoment(qint64 packed) {
    QDate day;
    QTime time;
    unpackMoment(packed, &day, &time);
    return wallMoment(day, time);
}

void unpackMoment(qint64 packed, QDate* day, QTime* time) {
    const qint64 d = packed / 86400;
    *day = QDate::fromJulianDay(d);
    *time = QTime::fromMSecsSinceStartOfDay(int(packed - d * 86400) * 1000);
}

RowReader::RowReader(const QSqlQuery& query)
    : m_q(query) {
    const QSqlRecord rec = query.record();
    m_packs = QList<bool>(rec.count(), false);
    PGresult* res = pgResult(query);
    if (!res)
        return;
    for (int i = 0; i < rec.count() && i < PQnfields(res); ++i)
        m_packs[i] = PQftype(res, i) == kTimestampOid;
}

QVariant RowReader::value(int column) const {
    if (!packsMoments(column))
        return m_q.value(column);
    // The driver's current row: the only one of its result when it reads row by row.
    PGresult* res = pgResult(m_q);
    const int row = m_q.isForwardOnly() ? 0 : m_q.at();
    if (!res || row < 0 || row >= PQntuples(res) || PQgetisnull(res, row, column) ||
        PQgetlength(res, row, column) != 19)
        return m_q.value(column);
    const char* s = PQgetvalue(res, row, column);
    if (s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return m_q.value(column);
    const QDate day(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2));
    const QTime time(digits(s + 11, 2), digits(s + 14, 2), digits(s + 17, 2));
    if (!day.isValid() || !time.isValid())
        return m_q.value(column);
    return packMoment(day, time);
}

} // namespace vt::db
