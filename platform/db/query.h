#pragma once

#include "platform/money.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vt::db {

// A prepared statement with named parameters (:name) whose failures throw
// DbError. Values are bound in the stored forms of both engines: Money as its
// count of ten-thousandths, a moment as "yyyy-MM-dd HH:mm:ss", a flag as 0/1.
// Text no column can hold is refused with TextRefused (a DbError whose text the
// user reads) before the statement runs: a NUL when bound, text longer than its
// bounded column when an INSERT or UPDATE runs (see text_limits.h).
class Query {
public:
    Query(const QSqlDatabase& db, const QString& sql);

    Query& bind(const QString& name, const QVariant& value);
    Query& bind(const QString& name, const QString& value) { return bind(name, QVariant(value)); }
    Query& bind(const QString& name, const char16_t* value) {
        return bind(name, QVariant(QString::fromUtf16(value)));
    }
    Query& bind(const QString& name, int value) { return bind(name, QVariant(value)); }
    Query& bind(const QString& name, qint64 value) { return bind(name, QVariant(value)); }
    Query& bind(const QString& name, double value) { return bind(name, QVariant(value)); }
    Query& bind(const QString& name, bool value) { return bind(name, QVariant(value ? 1 : 0)); }
    Query& bind(const QString& name, Money value) { return bind(name, QVariant(value.units())); }
    Query& bind(const QString& name, const QDateTime& value);
    Query& bind(const QString& name, const QDate& value);
    // SQL NULL.
    Query& bindNull(const QString& name);

    // Runs the statement; returns *this so a caller can chain next().
    Query& exec();
    bool next() { return m_q.next(); }
    // Runs a write on a row that another workstation may have changed or removed
    // first: a conditional UPDATE or DELETE, or one with RETURNING (left on its
    // first row). When it changed no row it throws vt::BusinessError(refusal), so
    // the caller's transaction rolls back and nothing is done twice.
    Query& execChanging(const QString& refusal);
    // Runs and returns the first column of the first row (null when no row).
    QVariant scalar();
    // Runs an INSERT … RETURNING Id and gives the new id.
    qint64 insertReturningId();
    int rowsAffected() const { return m_q.numRowsAffected(); }
    // Lets the engine release the statement (needed before COMMIT on SQLite).
    void finish() { m_q.finish(); }

    QVariant value(const QString& column) const;
    QVariant value(int index) const { return m_q.value(index); }
    QString text(const QString& column) const { return value(column).toString(); }
    qint64 integer(const QString& column) const { return value(column).toLongLong(); }
    double real(const QString& column) const { return value(column).toDouble(); }
    bool flag(const QString& column) const { return value(column).toLongLong() != 0; }
    Money money(const QString& column) const { return Money::fromUnits(value(column).toLongLong()); }
    QDateTime dateTime(const QString& column) const;
    bool isNull(const QString& column) const { return value(column).isNull(); }

    QSqlQuery& raw() { return m_q; }

private:
    // Position of a column by name, looked up in the result's record once per
    // run and remembered for every later row (names match without regard to
    // case, as QSqlRecord matches them).
    int columnIndex(const QString& column) const;

    QSqlQuery m_q;
    QSqlDatabase m_db;
    QString m_sql;
    mutable QHash<QString, int> m_columns;
};

// Text of a moment as both engines store and compare it.
QString toDbText(const QDateTime& moment);
// A moment read back from either engine (text on SQLite, a timestamp on PostgreSQL).
// The stored text form is read by its fixed positions, without a format parse.
QDateTime fromDbValue(const QVariant& value);
// The day and time of the stored text form ("yyyy-MM-dd", "yyyy-MM-dd HH:mm" or
// "yyyy-MM-dd HH:mm:ss", read by position, no local date-time made); false for any
// other text or a moment that does not exist.
bool readStoredMoment(QStringView text, QDate* day, QTime* time);
// A stored day and time as a moment of this workstation. A wall time that the
// local zone skips (the hour lost when summer time starts) stays as it was
// stored, at the offset in force the day before, instead of becoming invalid.
QDateTime wallMoment(const QDate& day, const QTime& time);
// The date-range convention: the first day at 00:00:00 and the last at 23:59:59.
QString rangeStart(const QDate& day);
QString rangeEnd(const QDate& day);

// Runs one statement without parameters (DDL, BEGIN…); throws DbError.
void execRaw(const QSqlDatabase& db, const QString& sql);

// After a large load: PostgreSQL's planner statistics of `tables` (every table
// when empty) brought up to date, so that the next statements are planned for
// the rows now there rather than for an empty table. Nothing on SQLite, whose
// store tables keep no statistics (see db/README.md). Throws DbError.
void refreshStatistics(const QSqlDatabase& db, const QStringList& tables = {});

} // namespace vt::db
