#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vt::db {

// Index support for the catalogue's text searches. A search keeps its own exact
// `like` condition; what this adds is a narrower condition that the engine answers
// from an index and that never drops a row the exact condition keeps:
//  - a trigram index over the products' own text and their further applications'
//    text (SQLite: FTS5 `trigram` table kept by triggers; PostgreSQL: pg_trgm GIN
//    expression indexes), for substrings of three or more characters;
//  - code lookups on the code indexes (SQLite: NOCASE columns; PostgreSQL: lower()).
class TextSearch {
public:
    explicit TextSearch(const QSqlDatabase& db);

    // column = :param, without regard to case, answered from the code index.
    // On SQLite the column must be one of the NOCASE code columns.
    QString codeEquals(const QString& column, const QString& param) const;

    // A select of product keys (one column, `pid`, see productKey) holding every
    // product whose own text (code, description, sizes, years, codes, equivalence,
    // location) or whose further applications' text (description, years) contains
    // the literal bound through bindProductsWithText().
    QString productsWithText(const QString& param) const;
    void bindProductsWithText(QSqlQuery& q, const QString& param, const QString& literal) const;
    // A product Id expression in the form the keys above take, so that selects of
    // keys from different tables compare (on SQLite a product reference may differ
    // in the case of its letters from the product's Id; the key column ignores it).
    QString productKey(const QString& expr) const;

    // Conditions limiting a code column to the values that begin with `prefix`
    // (case-blind); empty when the prefix cannot use the index. Bind with
    // bindPrefix() under the same parameter stem.
    QString codePrefix(const QString& column, const QString& stem, const QString& prefix) const;
    void bindPrefix(QSqlQuery& q, const QString& stem, const QString& prefix) const;

    bool isSqlite() const { return m_sqlite; }

private:
    bool m_sqlite;
};

// The longest run of plain characters of a like pattern (% and _ end a run).
QString longestLiteral(QStringView pattern);
// The plain characters before the first wild card of a like pattern.
QString literalPrefix(QStringView pattern);
// Whether the trigram index can narrow a search for `literal` without losing a
// row: three or more characters whose case folding both engines' indexes share.
bool trigramUsable(QStringView literal);

} // namespace vt::db
