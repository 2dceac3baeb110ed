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
//  - a trigram index over the whole datos text of each row of view_partes2, names
//    of makes, models, engines, families and part brands included (SQLite: a second
//    FTS5 table on the same rows; PostgreSQL: a table kept by triggers), that finds
//    the rows holding several substrings at once;
//  - code lookups on the code indexes (SQLite: NOCASE columns; PostgreSQL: lower()).
// On SQLite the FTS5 tables are asked only for the rarest trigrams of what is
// looked for (their frequencies are sampled and kept in memory a while), and the
// rows they give are checked with `like` against the indexed text before their
// product keys are returned.
class TextSearch {
public:
    explicit TextSearch(const QSqlDatabase& db);

    // column = :param, without regard to case, answered from the code index.
    // On SQLite the column must be one of the NOCASE code columns.
    QString codeEquals(const QString& column, const QString& param) const;

    // A select of product keys (one column, `pid`, see productKey) holding every
    // product whose own text (code, description, sizes, years, codes, equivalence,
    // location) or whose further applications' text (description, years) contains
    // the literal bound through bindProductsWithText(). On PostgreSQL the index is
    // asked only for `terms` (wordTerms() of the literal), and the literal is checked
    // on the rows it gives.
    QString productsWithText(const QString& param, const QStringList& terms) const;
    void bindProductsWithText(QSqlQuery& q, const QString& param, const QString& literal,
                              const QStringList& terms) const;
    // A product Id expression in the form the keys above take, so that selects of
    // keys from different tables compare (on SQLite a product reference may differ
    // in the case of its letters from the product's Id; the key column ignores it).
    QString productKey(const QString& expr) const;

    // A select of product keys (column pid) holding every product that has a row
    // in view_partes2 whose datos contains each of the literals bound through
    // bindProductsWithWords() (`count` of them, each one wordUsable()). On
    // PostgreSQL the index is asked only for `terms` (see wordTerms), and the
    // literals are checked on the rows it gives.
    QString productsWithWords(const QString& stem, qsizetype count, const QStringList& terms) const;
    void bindProductsWithWords(QSqlQuery& q, const QString& stem, const QStringList& literals,
                               const QStringList& terms) const;
    // On PostgreSQL, the few pieces of three letters or digits of `literals` (the
    // rarest in the search text, whose trigram lists are the shortest; a literal
    // without such a piece whole) that narrow a search for all of them at the
    // least cost; empty on SQLite, and where every literal is asked for whole (the
    // literals' own conditions then take the index).
    QStringList wordTerms(const QStringList& literals) const;
    // Whether the datos index can narrow a search for `literal` without losing a
    // row (see trigramUsable; the index leaves out year lists; on PostgreSQL it
    // needs three letters or digits in a row to have a trigram).
    bool wordUsable(QStringView literal) const;

    // Conditions limiting a code column to the values that begin with `prefix`
    // (case-blind); empty when the prefix cannot use the index. Bind with
    // bindPrefix() under the same parameter stem.
    QString codePrefix(const QString& column, const QString& stem, const QString& prefix) const;
    void bindPrefix(QSqlQuery& q, const QString& stem, const QString& prefix) const;
    // The same values as names (without the colon) and values.
    QList<std::pair<QString, QVariant>> prefixValues(const QString& stem, const QString& prefix) const;

    // A condition keeping the rows whose `column` is one of a list of keys bound
    // as one value, keyListValue() (a long list of parameters costs more than
    // running the search does): a PostgreSQL array, a JSON array read by SQLite's
    // json_each (the column's own collation compares them).
    QString keyList(const QString& column, const QString& param) const;
    QString keyListValue(const QStringList& keys) const;

    bool isSqlite() const { return m_sqlite; }

    // After a large load of the catalogue (an import): on PostgreSQL the planner's
    // statistics of the catalogue's tables and of the search text are brought up
    // to date (see refreshStatistics); nothing on SQLite. Throws DbError.
    void catalogueLoaded() const;

private:
    QSqlDatabase m_db;
    bool m_sqlite;
};

// The longest run of plain characters of a like pattern (%, _ and the escape
// character \ of PostgreSQL end a run).
QString longestLiteral(QStringView pattern);
// The plain characters before the first wild card (or \) of a like pattern.
QString literalPrefix(QStringView pattern);
// Whether the trigram index can narrow a search for `literal` without losing a
// row: three or more characters whose case folding both engines' indexes share.
bool trigramUsable(QStringView literal);
// Whether a folded text could lie inside a year list as the program writes it
// (digits and commas, years of four digits): such lists are not in the datos indexes.
bool fitsYearList(QStringView folded);

} // namespace vt::db
