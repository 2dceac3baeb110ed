#pragma once

#include "platform/errors.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace vt::db {

// Text the database cannot hold, refused before the statement runs: a NUL
// character (PostgreSQL stores none, SQLite cuts text at it in places) or more
// characters than a bounded column takes. The text is the message the user reads.
class TextRefused : public DbError {
public:
    explicit TextRefused(const QString& message)
        : DbError(message, {}, Kind::Refused) {}
};

// The width of a bounded text column of the schema (table and column in any
// case); 0 when the column is not bounded or not known.
int textWidth(QStringView table, QStringView column);

// Throws TextRefused when `value` is text holding a NUL character.
void checkStorable(const QVariant& value);

// A parameter of a statement that is written as a whole into a bounded column.
struct BoundedParam {
    QString param; // without the colon
    QString column;
    int width;
};

// The parameters of an INSERT (… VALUES or … SELECT) or UPDATE … SET statement
// that go straight into a bounded column (`col = :param`, or `:param` in the
// column's place). Other statements, and parameters inside expressions, give none.
QList<BoundedParam> boundedParams(const QString& sql);

// Throws TextRefused when `value` is text longer than `p.width` characters.
void checkWidth(const BoundedParam& p, const QVariant& value);

} // namespace vt::db
