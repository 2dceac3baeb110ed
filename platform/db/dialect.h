#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vt::db {

// The few places where the two engines need different SQL. Each returns a piece
// of statement text for a column (an identifier the program chose) and a named
// parameter; values always stay bound.
class Dialect {
public:
    explicit Dialect(const QSqlDatabase& db);

    // column = :param, case-blind on all of Unicode.
    QString equalsCi(const QString& column, const QString& param) const;
    // column LIKE :param, case-blind on all of Unicode (% and _ as wild cards; no
    // escape character on either engine, so a backslash is an ordinary character).
    QString likeCi(const QString& column, const QString& param) const;
    // The same with '\' escaping % and _ in the bound value (see escapeLike).
    QString likeCiEscaped(const QString& column, const QString& param) const;
    // Appended to a SELECT of one table's rows: they stay locked against other
    // writers until the transaction ends (PostgreSQL). SQLite needs nothing: a
    // writing transaction holds the whole file from its start. With `of` (a table's
    // name or alias in the FROM) only that table's rows are locked, as a SELECT
    // with an outer join needs.
    QString forUpdate(const QString& of = {}) const;
    // Cast of an expression to text.
    QString toText(const QString& expr) const;
    // A currency column (ten-thousandths) times a decimal factor bound as its text
    // (decimalText), rounded half away from zero to whole ten-thousandths, as the
    // money type multiplies; empty where the engine has no exact decimal arithmetic
    // (SQLite): the program then reckons each value itself.
    QString moneyTimes(const QString& column, const QString& param) const;

    bool isSqlite() const { return m_sqlite; }

private:
    bool m_sqlite;
};

// The shortest decimal text of a number, as moneyTimes() takes a factor.
QString decimalText(double value);

// The program's one order of names on both engines, for ORDER BY: Spanish,
// case and accents ignored, ñ after n, names equal so far by their bytes. SQLite
// connections get the collation from the program (registerSqliteFunctions), a
// PostgreSQL database from its files (an ICU collation, whatever locale the
// server was made with). No table or index is declared with it, so a database
// still opens in any tool; an ORDER BY with it is a sort, not an index walk.
inline constexpr char kNameCollation[] = "vt_es";
// `expr` COLLATE vt_es.
QString nameOrder(const QString& expr);

// A user's text made literal inside a like pattern (for likeCiEscaped).
QString escapeLike(const QString& text);

} // namespace vt::db
