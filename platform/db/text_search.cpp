#include "platform/db/text_search.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/sqlite_functions.h"

#include <QSqlQuery>

namespace vt::db {
namespace {

// The products' own searchable text and that of their further applications. The
// PostgreSQL trigram indexes of db/postgresql/schema.sql are built on exactly these
// expressions; the SQLite triggers of db/sqlite/schema.sql write the same columns.
const QString kProductText = QStringLiteral(
    "COALESCE(Id, '') || ' ' || COALESCE(Parte, '') || ' ' || COALESCE(Medidas, '') || ' ' || "
    "COALESCE(Ano, '') || ' ' || COALESCE(AnoDesplegado, '') || ' ' || COALESCE(CodigoParte, '') || ' ' || "
    "COALESCE(CodigoOriginal, '') || ' ' || COALESCE(CodigoDeBarras, '') || ' ' || "
    "COALESCE(Equivalencia, '') || ' ' || COALESCE(Bodega_Anaquel, '') || ' ' || "
    "COALESCE(Bodega_Linea, '') || ' ' || COALESCE(Bodega_Nivel, '')");
const QString kApplicationText =
    QStringLiteral("COALESCE(Parte, '') || ' ' || COALESCE(Ano, '') || ' ' || COALESCE(AnoDesplegado, '')");

// The product keys of the rows of the search text that match an FTS5 query on the
// index of their own text (tblsrch_trigramas) or of their whole text (tblsrch_datos).
const QString kMatchingRows =
    QStringLiteral("SELECT lower(t.Producto) AS pid FROM tblsrch_texto t WHERE t.Id IN "
                   "(SELECT rowid FROM %1 WHERE %1 MATCH :%2)");

// An FTS5 phrase of a literal: the tokenizer turns it into its trigrams, matched in sequence.
QString phrase(const QString& literal) {
    QString p = fold(literal);
    p.replace(u'"', QStringLiteral("\"\""));
    return u'"' + p + u'"';
}

// Characters below this fold alike in our `like` and in SQLite's trigram tokenizer.
constexpr char16_t kFoldAgreesBelow = 0x0370;

// The case variants of an ASCII character that SQLite's NOCASE does not fold but our
// `like` does: the long s and the Kelvin sign.
QStringList variants(QChar lower) {
    if (lower == u's')
        return {QStringLiteral("s"), QString(QChar(0x017F))};
    if (lower == u'k')
        return {QStringLiteral("k"), QString(QChar(0x212A))};
    return {QString(lower)};
}

constexpr int kMaxPrefixRanges = 8;

// The lower bounds of the ranges a prefix needs on SQLite; empty when none fits.
QStringList sqliteLowBounds(const QString& prefix) {
    QStringList out{QString()};
    for (QChar c : prefix) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return {};
        const QStringList v = variants(c.toLower());
        QStringList next;
        for (const QString& head : out)
            for (const QString& tail : v)
                next << head + tail;
        if (next.size() > kMaxPrefixRanges)
            return {};
        out = next;
    }
    return out;
}

QString upperBound(QString low) {
    low.back() = QChar(low.back().unicode() + 1);
    return low;
}

bool asciiPrintable(QStringView s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

} // namespace

TextSearch::TextSearch(const QSqlDatabase& db)
    : m_sqlite(engineOf(db) == Engine::SQLite) {}

QString TextSearch::codeEquals(const QString& column, const QString& param) const {
    if (m_sqlite)
        return QStringLiteral("%1 = :%2").arg(column, param);
    return QStringLiteral("lower(%1) = lower(:%2)").arg(column, param);
}

QString TextSearch::productsWithText(const QString& param) const {
    if (m_sqlite)
        return kMatchingRows.arg(QStringLiteral("tblsrch_trigramas"), param);
    return QStringLiteral("SELECT Id AS pid FROM tblcat_productos WHERE (%1) ILIKE :%2 "
                          "UNION SELECT Producto AS pid FROM tblcat_semejantes WHERE (%3) ILIKE :%2_s")
        .arg(kProductText, param, kApplicationText);
}

void TextSearch::bindProductsWithText(QSqlQuery& q, const QString& param, const QString& literal) const {
    if (m_sqlite) {
        q.bindValue(u':' + param, phrase(literal));
        return;
    }
    const QString pattern = u'%' + escapeLike(literal) + u'%';
    q.bindValue(u':' + param, pattern);
    q.bindValue(u':' + param + QStringLiteral("_s"), pattern);
}

QString TextSearch::productsWithWords(const QString& stem, qsizetype count) const {
    if (m_sqlite)
        return kMatchingRows.arg(QStringLiteral("tblsrch_datos"), stem);
    QStringList conds;
    for (qsizetype i = 0; i < count; ++i)
        conds << QStringLiteral("Datos ILIKE :%1_%2").arg(stem).arg(i);
    return QStringLiteral("SELECT Producto AS pid FROM tblsrch_texto WHERE ") +
           conds.join(QStringLiteral(" AND "));
}

void TextSearch::bindProductsWithWords(QSqlQuery& q, const QString& stem, const QStringList& literals) const {
    if (m_sqlite) {
        // Every phrase in the row.
        QStringList phrases;
        for (const QString& l : literals)
            phrases << phrase(l);
        q.bindValue(u':' + stem, phrases.join(QStringLiteral(" AND ")));
        return;
    }
    for (qsizetype i = 0; i < literals.size(); ++i)
        q.bindValue(QStringLiteral(":%1_%2").arg(stem).arg(i),
                    QString(u'%' + escapeLike(literals[i]) + u'%'));
}

bool TextSearch::wordUsable(QStringView literal) const {
    if (!trigramUsable(literal) || fitsYearList(fold(literal)))
        return false;
    if (m_sqlite)
        return true;
    int run = 0;
    for (QChar c : literal) {
        run = c.isLetterOrNumber() ? run + 1 : 0;
        if (run == 3)
            return true;
    }
    return false;
}

QString TextSearch::productKey(const QString& expr) const {
    // NOCASE keys are equal when their ASCII letters fold alike, which is exactly
    // what the built-in lower() of SQLite folds.
    return m_sqlite ? QStringLiteral("lower(%1)").arg(expr) : expr;
}

QString TextSearch::codePrefix(const QString& column, const QString& stem, const QString& prefix) const {
    if (prefix.isEmpty())
        return {};
    if (!m_sqlite) {
        if (!asciiPrintable(prefix))
            return {};
        return QStringLiteral("(lower(%1) COLLATE \"C\" >= :%2_lo0 AND lower(%1) COLLATE \"C\" < :%2_hi0)")
            .arg(column, stem);
    }
    const QStringList lows = sqliteLowBounds(prefix);
    if (lows.isEmpty())
        return {};
    QStringList ranges;
    for (qsizetype i = 0; i < lows.size(); ++i)
        ranges << QStringLiteral("(%1 >= :%2_lo%3 AND %1 < :%2_hi%3)").arg(column, stem).arg(i);
    return u'(' + ranges.join(QStringLiteral(" OR ")) + u')';
}

void TextSearch::bindPrefix(QSqlQuery& q, const QString& stem, const QString& prefix) const {
    const QStringList lows = m_sqlite ? sqliteLowBounds(prefix) : QStringList{prefix.toLower()};
    for (qsizetype i = 0; i < lows.size(); ++i) {
        q.bindValue(QStringLiteral(":%1_lo%2").arg(stem).arg(i), lows[i]);
        q.bindValue(QStringLiteral(":%1_hi%2").arg(stem).arg(i), upperBound(lows[i]));
    }
}

QString longestLiteral(QStringView pattern) {
    QStringView best;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= pattern.size(); ++i) {
        if (i == pattern.size() || pattern[i] == u'%' || pattern[i] == u'_' || pattern[i] == u'\\') {
            if (i - start > best.size())
                best = pattern.mid(start, i - start);
            start = i + 1;
        }
    }
    return best.toString();
}

QString literalPrefix(QStringView pattern) {
    qsizetype i = 0;
    while (i < pattern.size() && pattern[i] != u'%' && pattern[i] != u'_' && pattern[i] != u'\\')
        ++i;
    return pattern.left(i).toString();
}

bool trigramUsable(QStringView literal) {
    const QString folded = fold(literal);
    if (folded.size() < 3)
        return false;
    for (QChar c : folded)
        if (c.unicode() >= kFoldAgreesBelow)
            return false;
    return true;
}

bool fitsYearList(QStringView folded) {
    int digits = 0;
    QChar prev;
    for (QChar c : folded) {
        if (c.isDigit() && c.unicode() < 0x80) {
            if (++digits > 4)
                return false;
        } else if (c == u',') {
            if (prev == u',')
                return false;
            digits = 0;
        } else {
            return false;
        }
        prev = c;
    }
    return true;
}

} // namespace vt::db
