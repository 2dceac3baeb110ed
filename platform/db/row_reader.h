#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QVariant>

namespace vt::db {

// Reads the values of an executed SELECT by position, row after row, for a copy
// of many rows (a report's dataset). Each value is what QSqlQuery::value gives,
// except a PostgreSQL timestamp in the stored form ("yyyy-MM-dd HH:mm:ss"): it
// comes packed in a whole number (packMoment), read from the driver's text, and
// unpackMoment turns it into the same moment when it is needed. The driver would
// build a QDateTime in local time for every value, which asks the C library for
// the time zone each time (a look at its file): a year of sale lines spends
// most of its reading there. SQLite holds moments as text: nothing is packed.
class RowReader {
public:
    // `query` executed (its columns known); it must outlive the reader.
    explicit RowReader(const QSqlQuery& query);

    int columns() const { return int(m_packs.size()); }
    // Whether a column's moments may come packed (a long number): a column that
    // packs also gives a null or an unusual moment as QSqlQuery::value does.
    bool packsMoments(int column) const { return m_packs.value(column, false); }
    // The value of a column in the current row.
    QVariant value(int column) const;

private:
    const QSqlQuery& m_q;
    QList<bool> m_packs;
};

// A moment of whole seconds as one number (its day and second), and back as the
// local QDateTime the driver builds from the same text.
qint64 packMoment(const QDate& day, const QTime& time);
QDateTime unpackMoment(qint64 packed);
// Its day and time alone, without the local QDateTime (nor the zone it looks up).
void unpackMoment(qint64 packed, QDate* day, QTime* time);

} // namespace vt::db
