#include "platform/db/text_search.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/sqlite_functions.h"
#include "platform/errors.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vt::db {
namespace {

// The products' own searchable text and that of their further applications. The
// PostgreSQL trigram indexes of db/postgresql/search.sql are built on exactly these
// expressions; the SQLite triggers of db/sqlite/search.sql write the same columns.
const QString kProductText = QStringLiteral(
    "COALESCE(Id, '') || ' ' || COALESCE(Parte, '') || ' ' || COALESCE(Medidas, '') || ' ' || "
    "COALESCE(Ano, '') || ' ' || COALESCE(AnoDesplegado, '') || ' ' || COALESCE(CodigoParte, '') || ' ' || "
    "COALESCE(CodigoOriginal, '') || ' ' || COALESCE(CodigoDeBarras, '') || ' ' || "
    "COALESCE(Equivalencia, '') || ' ' || COALESCE(Bodega_Anaquel, '') || ' ' || "
    "COALESCE(Bodega_Linea, '') || ' ' || COALESCE(Bodega_Nivel, '')");
const QString kApplicationText =
    QStringLiteral("COALESCE(Parte, '') || ' ' || COALESCE(Ano, '') || ' ' || COALESCE(AnoDesplegado, '')");

// The product keys of the rows of the search text that the FTS5 index (%1) finds
// for a query of a few trigrams; the conditions that follow keep the rows whose
// text holds what is looked for.
const QString kMatchingRows =
    QStringLiteral("SELECT lower(t.Producto) AS pid FROM tblsrch_texto t WHERE t.Id IN "
                   "(SELECT rowid FROM %1 WHERE %1 MATCH :%2)");

// An FTS5 term: one trigram of a folded text, quoted. (The tables keep no token
// positions, so a longer text is asked for as all its trigrams, see narrowingQuery.)
QString term(const QString& trigram) {
    QString t = trigram;
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

// About how many rows of an FTS5 table hold each trigram, kept a while per
// database: a search asks the index only for its rarest trigrams, which reads a
// small part of what a common trigram's list holds. The rows are counted in a few
// windows of rowids spread over the table, about one row in a hundred, and scaled
// up (small tables are counted whole). A count gone stale or a poor guess only
// makes a search slower, never wrong, since the exact condition checks every row
// the index gives.
constexpr int kWindows = 2;
constexpr qint64 kWindowRows = 1500;
constexpr qint64 kCountLifeMs = 15 * 60 * 1000;

// Counts kept kCountLifeMs each, by key, for every connection of the program.
class KeptCounts {
public:
    std::optional<double> find(const QString& key) const {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_counts.constFind(key);
        if (it == m_counts.cend() || it->age.hasExpired(kCountLifeMs))
            return std::nullopt;
        return it->value;
    }
    void insert(const QString& key, double value) {
        Entry e{value, {}};
        e.age.start();
        const QMutexLocker lock(&m_mutex);
        m_counts.insert(key, e);
    }

private:
    struct Entry {
        double value;
        QElapsedTimer age;
    };
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_counts;
};

class TrigramCounts {
public:
    double count(const QSqlDatabase& db, const QString& table, const QString& trigram) {
        const QString key = db.databaseName() + u'\n' + table + u'\n' + trigram;
        if (const std::optional<double> kept = m_kept.find(key))
            return *kept;
        const qint64 rows = TrigramCounts::rows(db);
        const qint64 width = std::max(kWindowRows, rows / (kWindows * 100));
        QStringList windows;
        for (int i = 0; i < kWindows; ++i)
            windows << QStringLiteral(
                           "(SELECT count(*) FROM %1 WHERE %1 MATCH :t AND rowid BETWEEN :a%2 AND :b%2)")
                           .arg(table)
                           .arg(i);
        const bool whole = rows <= kWindows * width;
        const QString sql = whole ? QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH :t").arg(table)
                                  : u"SELECT "_qs + windows.join(QStringLiteral(" + "));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(q.lastError().text(), sql);
        q.bindValue(QStringLiteral(":t"), term(trigram));
        if (!whole) {
            for (int i = 0; i < kWindows; ++i) {
                const qint64 from = rows * (2 * i + 1) / (2 * kWindows) - width / 2;
                q.bindValue(QStringLiteral(":a%1").arg(i), from);
                q.bindValue(QStringLiteral(":b%1").arg(i), from + width - 1);
            }
        }
        if (!q.exec() || !q.next())
            throw DbError(q.lastError().text(), sql);
        const double docs = q.value(0).toDouble() * (whole ? 1.0 : double(rows) / double(kWindows * width));
        m_kept.insert(key, docs);
        return docs;
    }

    // About how many rows the search text has (its last rowid).
    static qint64 rows(const QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COALESCE(max(Id), 0) FROM tblsrch_texto")) || !q.next())
            throw DbError(q.lastError().text(), q.lastQuery());
        return q.value(0).toLongLong();
    }

private:
    KeptCounts m_kept;
};

TrigramCounts& trigramCounts() {
    static TrigramCounts counts;
    return counts;
}

// Reading one more entry of a trigram's list costs about this many times less
// than checking one more row found.
constexpr double kCheckCostInEntries = 50;
// A literal whose trigrams' lists hold no more entries than this in all is asked
// for whole, as all its trigrams at once, which finds about the rows holding it.
constexpr double kPhraseEntries = 40000;
// Three trigrams of a literal or more are taken to keep this share of the rows
// holding the rarest one.
constexpr double kPhraseGain = 0.1;
constexpr int kMaxTerms = 6;

struct Trigram {
    double share; // of the rows holding it
    qsizetype at;
    QString text;
};

// The runs of letters and digits (only ASCII ones when `asciiOnly`) of a text,
// three characters or longer, as (start, length).
QList<std::pair<qsizetype, qsizetype>> runsOf(const QString& text, bool asciiOnly) {
    QList<std::pair<qsizetype, qsizetype>> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && (!asciiOnly || text[i].unicode() < 0x80) && text[i].isLetterOrNumber())
            continue;
        if (i - start >= 3)
            out << std::pair{start, i - start};
        start = i + 1;
    }
    return out;
}

// The runs of letters and digits of a text, three characters or longer (the
// whole text when it has none).
QList<std::pair<qsizetype, qsizetype>> wordsOf(const QString& text) {
    QList<std::pair<qsizetype, qsizetype>> out = runsOf(text, false);
    if (out.isEmpty())
        out << std::pair{qsizetype(0), text.size()};
    return out;
}

// `%text%`, with the wild cards of the text itself taken literally.
QString containsPattern(const QString& text) {
    return u'%' + escapeLike(text) + u'%';
}

// The FTS5 query that narrows a search for `literals` (each one folded and
// trigramUsable) at the least cost. A literal whose trigrams are rare enough is
// asked for whole, as all its trigrams at once; any other gives, for each of its words, the
// word's rarest trigram and then one more of the word's trigrams two characters
// or more away from it. The most selective parts go first, and a part is taken
// only while the rows it may spare cost more to check than its list costs to
// read. Different words are taken to hold independently; a second trigram of a
// word is taken to narrow far less than alone, since the rows holding one of a
// word's trigrams mostly hold the others.
QString narrowingQuery(const QSqlDatabase& db, const QString& table, const QStringList& literals) {
    const double rows = std::max<double>(1, TrigramCounts::rows(db));
    struct Part {
        double share;   // of the rows it keeps
        double entries; // read from the index
        QString query;
    };
    QList<Part> parts;
    auto byShare = [](const auto& x, const auto& y) { return x.share < y.share; };
    for (const QString& l : literals) {
        QList<Trigram> all;
        double entries = 0;
        for (qsizetype i = 0; i + 3 <= l.size(); ++i) {
            const double docs = trigramCounts().count(db, table, l.mid(i, 3));
            all << Trigram{docs / rows, i, l.mid(i, 3)};
            entries += docs;
        }
        if (entries <= kPhraseEntries) {
            const auto rarest = std::min_element(all.cbegin(), all.cend(), byShare);
            QStringList each;
            for (const Trigram& t : all)
                if (!each.contains(term(t.text)))
                    each << term(t.text);
            parts << Part{rarest->share * (all.size() >= 3 ? kPhraseGain : 1), entries,
                          each.join(QStringLiteral(" AND "))};
            continue;
        }
        for (const auto& [start, length] : wordsOf(l)) {
            QList<Trigram> word;
            for (const Trigram& t : all)
                if (t.at >= start && t.at + 3 <= start + length)
                    word << t;
            if (word.isEmpty())
                continue;
            std::stable_sort(word.begin(), word.end(), byShare);
            parts << Part{word.first().share, word.first().share * rows, term(word.first().text)};
            for (const Trigram& t : word.mid(1)) {
                if (std::abs(t.at - word.first().at) >= 2) {
                    parts << Part{std::sqrt(t.share), t.share * rows, term(t.text)};
                    break;
                }
            }
        }
    }
    std::stable_sort(parts.begin(), parts.end(), byShare);
    QStringList terms;
    double expected = rows;
    for (const Part& p : parts) {
        if (terms.contains(p.query))
            continue;
        if (!terms.isEmpty() &&
            (terms.size() == kMaxTerms || expected * (1 - p.share) < p.entries / kCheckCostInEntries))
            continue;
        expected *= p.share;
        terms << p.query;
    }
    return terms.join(QStringLiteral(" AND "));
}

// About how many rows of PostgreSQL's search text hold each piece of three
// letters or digits, or each word (lower case), kept a while per database as on
// SQLite: the rows of a sample of the table's pages are counted, the pieces not yet
// known in one statement. The pages are drawn all over the table (a catalogue is often written
// family by family, so that the rows of a window of Ids share their words), and
// always the same ones while the table stays as it is. Only a piece written all in
// capitals or all in small letters is counted (reading each row case-blind costs
// several times more): a count is only a guess that orders the pieces, never what
// decides a row.
constexpr double kPgSampleRows = 2000;

class PgPieceCounts {
public:
    QHash<QString, double> shares(const QSqlDatabase& db, const QStringList& pieces) {
        QHash<QString, double> out;
        QStringList missing;
        for (const QString& p : pieces) {
            if (const std::optional<double> kept = m_kept.find(db.databaseName() + u'\n' + p))
                out.insert(p, *kept);
            else if (!missing.contains(p))
                missing << p;
        }
        if (missing.isEmpty())
            return out;
        const qint64 rows = TrigramCounts::rows(db);
        QStringList counts;
        for (qsizetype i = 0; i < missing.size(); ++i)
            counts << QStringLiteral(
                          "count(*) FILTER (WHERE strpos(Datos, :u%1) > 0 OR strpos(Datos, :l%1) > 0)")
                          .arg(i);
        const QString sql =
            QStringLiteral("SELECT count(*), %1 FROM tblsrch_texto TABLESAMPLE SYSTEM (CAST(:share AS REAL)) "
                           "REPEATABLE (7)")
                .arg(counts.join(QStringLiteral(", ")));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(q.lastError().text(), sql);
        for (qsizetype i = 0; i < missing.size(); ++i) {
            q.bindValue(QStringLiteral(":u%1").arg(i), missing[i].toUpper());
            q.bindValue(QStringLiteral(":l%1").arg(i), missing[i]);
        }
        q.bindValue(QStringLiteral(":share"),
                    std::min(100.0, 100.0 * kPgSampleRows / double(std::max<qint64>(1, rows))));
        if (!q.exec() || !q.next())
            throw DbError(q.lastError().text(), sql);
        const double sampled = std::max(1.0, q.value(0).toDouble());
        for (qsizetype i = 0; i < missing.size(); ++i) {
            // A piece not met in the sample is taken as rare, not as absent.
            const double share = std::max(0.5, q.value(int(i) + 1).toDouble()) / sampled;
            m_kept.insert(db.databaseName() + u'\n' + missing[i], share);
            out.insert(missing[i], share);
        }
        return out;
    }

private:
    KeptCounts m_kept; // shares of the rows
};

PgPieceCounts& pgPieceCounts() {
    static PgPieceCounts counts;
    return counts;
}

// Reading one more entry of a trigram's list costs about this many times less on
// PostgreSQL than fetching and checking one more row it finds.
constexpr double kPgCheckCostInEntries = 500;
// A literal whose pieces' lists hold no more than this share of the rows in all is
// asked for whole.
constexpr double kPgWholeShare = 0.02;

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
    : m_db(db)
    , m_sqlite(engineOf(db) == Engine::SQLite) {}

void TextSearch::catalogueLoaded() const {
    if (m_sqlite)
        return;
    refreshStatistics(m_db, {QStringLiteral("tblcat_productos"), QStringLiteral("tblcat_semejantes"),
                             QStringLiteral("tblsrch_texto"), QStringLiteral("tblcat_familias"),
                             QStringLiteral("tblcat_proveedores"), QStringLiteral("tblcat_marcas"),
                             QStringLiteral("tblcat_modelos"), QStringLiteral("tblcat_motores"),
                             QStringLiteral("tblcat_MarcasProductos")});
}

QString TextSearch::codeEquals(const QString& column, const QString& param) const {
    if (m_sqlite)
        return QStringLiteral("%1 = :%2").arg(column, param);
    return QStringLiteral("lower(%1) = lower(:%2)").arg(column, param);
}

QString TextSearch::productsWithText(const QString& param, const QStringList& terms) const {
    if (m_sqlite)
        return kMatchingRows.arg(QStringLiteral("tblsrch_trigramas"), param) + QStringLiteral(" AND ") +
               Dialect(m_db).likeCiEscaped(QStringLiteral("t.Texto"), param + QStringLiteral("_l"));
    // The index answers for the terms; the literal is checked on the rows it gives,
    // written so that the index does not take it (it would read the lists of all its
    // trigrams, common ones included).
    auto conditions = [&](const QString& text, const QString& suffix) {
        if (terms.isEmpty())
            return QStringLiteral("(%1) ILIKE :%2%3").arg(text, param, suffix);
        QStringList conds;
        for (qsizetype i = 0; i < terms.size(); ++i)
            conds << QStringLiteral("(%1) ILIKE :%2_r%3%4").arg(text, param).arg(i).arg(suffix);
        conds << QStringLiteral("((%1) || '') ILIKE :%2%3").arg(text, param, suffix);
        return conds.join(QStringLiteral(" AND "));
    };
    return QStringLiteral("SELECT Id AS pid FROM tblcat_productos WHERE %1 "
                          "UNION SELECT Producto AS pid FROM tblcat_semejantes WHERE %2")
        .arg(conditions(kProductText, {}), conditions(kApplicationText, QStringLiteral("_s")));
}

void TextSearch::bindProductsWithText(QSqlQuery& q, const QString& param, const QString& literal,
                                      const QStringList& terms) const {
    if (m_sqlite) {
        q.bindValue(u':' + param, narrowingQuery(m_db, QStringLiteral("tblsrch_trigramas"), {fold(literal)}));
        q.bindValue(u':' + param + QStringLiteral("_l"), containsPattern(literal));
        return;
    }
    for (const QString& suffix : {QString(), QStringLiteral("_s")}) {
        q.bindValue(u':' + param + suffix, containsPattern(literal));
        for (qsizetype i = 0; i < terms.size(); ++i)
            q.bindValue(QStringLiteral(":%1_r%2%3").arg(param).arg(i).arg(suffix), containsPattern(terms[i]));
    }
}

QString TextSearch::keyList(const QString& column, const QString& param) const {
    if (m_sqlite)
        return QStringLiteral("%1 IN (SELECT value FROM json_each(:%2))").arg(column, param);
    return QStringLiteral("%1 = ANY(CAST(:%2 AS VARCHAR[]))").arg(column, param);
}

QString TextSearch::keyListValue(const QStringList& keys) const {
    if (m_sqlite)
        return QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
    // An array's text form, each element quoted: a key may hold commas, braces,
    // spaces or quotes.
    QStringList quoted;
    quoted.reserve(keys.size());
    for (QString k : keys) {
        k.replace(u'\\', QStringLiteral("\\\\"));
        k.replace(u'"', QStringLiteral("\\\""));
        quoted << u'"' + k + u'"';
    }
    return u'{' + quoted.join(u',') + u'}';
}

QString TextSearch::productsWithWords(const QString& stem, qsizetype count, const QStringList& terms) const {
    const Dialect dialect(m_db);
    QStringList conds;
    for (qsizetype i = 0; i < terms.size(); ++i)
        conds << dialect.likeCiEscaped(QStringLiteral("t.Datos"), QStringLiteral("%1_r%2").arg(stem).arg(i));
    // Written so that the index does not take them: it would read every trigram's list.
    const QString column = terms.isEmpty() ? QStringLiteral("t.Datos") : QStringLiteral("(t.Datos || '')");
    for (qsizetype i = 0; i < count; ++i)
        conds << dialect.likeCiEscaped(column, QStringLiteral("%1_%2").arg(stem).arg(i));
    if (m_sqlite)
        return kMatchingRows.arg(QStringLiteral("tblsrch_datos"), stem) + QStringLiteral(" AND ") +
               conds.join(QStringLiteral(" AND "));
    return QStringLiteral("SELECT Producto AS pid FROM tblsrch_texto t WHERE ") +
           conds.join(QStringLiteral(" AND "));
}

void TextSearch::bindProductsWithWords(QSqlQuery& q, const QString& stem, const QStringList& literals,
                                       const QStringList& terms) const {
    for (qsizetype i = 0; i < terms.size(); ++i)
        q.bindValue(QStringLiteral(":%1_r%2").arg(stem).arg(i), containsPattern(terms[i]));
    if (m_sqlite) {
        QStringList folded;
        for (const QString& l : literals)
            folded << fold(l);
        q.bindValue(u':' + stem, narrowingQuery(m_db, QStringLiteral("tblsrch_datos"), folded));
    }
    for (qsizetype i = 0; i < literals.size(); ++i)
        q.bindValue(QStringLiteral(":%1_%2").arg(stem).arg(i), containsPattern(literals[i]));
}

QStringList TextSearch::wordTerms(const QStringList& literals) const {
    if (m_sqlite)
        return {};
    struct Piece {
        double share;   // of the rows it keeps
        double entries; // read from the index, as a share of the rows
        QString text;
    };
    struct Word {
        QString text;                                // lower case
        QList<std::pair<qsizetype, QString>> pieces; // position in the word, text
    };
    QList<Piece> pieces;
    QStringList whole; // literals without a piece: asked for whole, as before
    QList<QList<Word>> byLiteral;
    QStringList all;
    for (const QString& l : literals) {
        QList<Word> words;
        // (PostgreSQL's trigrams of a run of ASCII letters and digits never depend on the locale)
        for (const auto& [start, length] : runsOf(l, true)) {
            Word w{l.mid(start, length).toLower(), {}};
            for (qsizetype i = 0; i + 3 <= length; ++i)
                w.pieces << std::pair{i, w.text.mid(i, 3)};
            for (const auto& p : w.pieces)
                all << p.second;
            if (length > 3)
                all << w.text;
            words << w;
        }
        if (words.isEmpty())
            whole << l;
        byLiteral << words;
    }
    const QHash<QString, double> shares = pgPieceCounts().shares(m_db, all);
    auto byShare = [](const Piece& x, const Piece& y) { return x.share < y.share; };
    for (qsizetype k = 0; k < byLiteral.size(); ++k) {
        const QList<Word>& words = byLiteral[k];
        if (words.isEmpty())
            continue;
        // A literal whose pieces are all rare costs little to ask for whole, and
        // then the index finds exactly the rows holding it.
        double sum = 0;
        for (const Word& w : words)
            for (const auto& p : w.pieces)
                sum += shares.value(p.second);
        if (sum <= kPgWholeShare) {
            whole << literals[k];
            continue;
        }
        // The rarest piece of each word, then one more, two characters or more away
        // from it where the word is long enough (else the next one). The rows holding
        // the rarest piece are those holding the whole word and some others; the
        // second piece keeps all of the first and, of the others, about its own share.
        for (const Word& w : words) {
            const auto rarest =
                std::min_element(w.pieces.cbegin(), w.pieces.cend(), [&](const auto& x, const auto& y) {
                    return shares.value(x.second) < shares.value(y.second);
                });
            const double first = shares.value(rarest->second);
            pieces << Piece{first, first, rarest->second};
            const std::pair<qsizetype, QString>* second = nullptr;
            for (const qsizetype away : {2, 1}) {
                for (const auto& o : w.pieces)
                    if (std::abs(o.first - rarest->first) >= away && o.second != rarest->second &&
                        (!second || shares.value(o.second) < shares.value(second->second)))
                        second = &o;
                if (second)
                    break;
            }
            if (!second) // (a word of one piece; every share is above 0)
                continue;
            const double own = std::min(first, shares.value(w.text));
            const double kept = (own + (first - own) * shares.value(second->second)) / first;
            pieces << Piece{kept, shares.value(second->second), second->second};
        }
    }
    // Every literal asked for whole: its own condition takes the index.
    if (pieces.isEmpty())
        return {};
    std::stable_sort(pieces.begin(), pieces.end(), byShare);
    QStringList terms = whole;
    double expected = 1; // share of the rows the terms keep
    for (const Piece& p : pieces) {
        if (terms.contains(p.text))
            continue;
        if (!terms.isEmpty() && expected * (1 - p.share) * kPgCheckCostInEntries < p.entries)
            continue;
        expected *= p.share;
        terms << p.text;
    }
    return terms;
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
    for (const auto& [name, value] : prefixValues(stem, prefix))
        q.bindValue(u':' + name, value);
}

QList<std::pair<QString, QVariant>> TextSearch::prefixValues(const QString& stem,
                                                             const QString& prefix) const {
    const QStringList lows = m_sqlite ? sqliteLowBounds(prefix) : QStringList{prefix.toLower()};
    QList<std::pair<QString, QVariant>> out;
    for (qsizetype i = 0; i < lows.size(); ++i) {
        out.append({QStringLiteral("%1_lo%2").arg(stem).arg(i), lows[i]});
        out.append({QStringLiteral("%1_hi%2").arg(stem).arg(i), upperBound(lows[i])});
    }
    return out;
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
