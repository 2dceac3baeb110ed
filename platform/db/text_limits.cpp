/*
 * Refuses text the database cannot hold before a statement runs: any string holding NUL, and any
 * string bound to a parameter that goes straight into a bounded column and is longer than that
 * column's width. The widths come from a compiled-in table keyed by table and column.
 * boundedParams reads a statement's own SQL to pair its named parameters with columns, using
 * regular expressions and a comma-list splitter, and caches the result per SQL text. Callers take
 * those pairs and pass each one, with its bound value, to checkWidth.
 */
#include "platform/db/text_limits.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace vt::db {
namespace {

struct Width {
    const char16_t* table;
    const char16_t* column;
    int width;
};

// Generated from the schema at configure time (lower-case names).
constexpr Width kWidths[] = {
#include "text_widths.inc"
};

// Keys are "table.column" in lower case, so every lookup must lower both names. The map is built
// once, on first use. A repeated table and column keeps its last width.
const QHash<QString, int>& widths() {
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (const Width& w : kWidths)
            m.insert(QString::fromUtf16(w.table) + u'.' + QString::fromUtf16(w.column), w.width);
        return m;
    }();
    return map;
}

// The items of a comma-separated list at depth 0, from `pos`: up to the
// parenthesis that closes the list when `closing`, else to the end. Quoted text
// is skipped whole. `end` receives the position after the list.
QStringList items(QStringView s, qsizetype pos, bool closing, qsizetype* end = nullptr) {
    QStringList out;
    int depth = 0;
    qsizetype start = pos;
    QChar quote;
    // While inside quotes, every character up to the same quote character is skipped. A doubled ''
    // closes the quote and opens it again, which leaves the state correct.
    for (qsizetype i = pos; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // Only in closing mode does an unmatched ')' end the list; the part before it is the
            // last item.
            if (depth == 0 && closing) {
                out << s.mid(start, i - start).trimmed().toString();
                if (end)
                    *end = i + 1;
                return out;
            }
            --depth;
        } else if (c == u',' && depth == 0) {
            out << s.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
    }
    if (closing)
        return {}; // unbalanced: not a statement we understand
    out << s.mid(start).trimmed().toString();
    if (end)
        *end = s.size();
    return out;
}

QString unquoted(QString name) {
    name.remove(u'"');
    return name.trimmed();
}

// For example, INSERT INTO "Productos" (Id, Parte) VALUES (:id, :parte) splits into [Id, Parte]
// and [:id, :parte]. These pair by position, and each pair is looked up as productos.id and
// productos.parte.
QList<BoundedParam> parse(const QString& sql) {
    static const QRegularExpression insert(
        QStringLiteral(R"re(^\s*INSERT\s+INTO\s+"?(\w+)"?\s*\()re"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression values(QStringLiteral(R"re(^\s*VALUES\s*\()re"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression select(QStringLiteral(R"re(^\s*SELECT\s+)re"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(QStringLiteral(R"re(^\s*UPDATE\s+"?(\w+)"?\s+SET\s+)re"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression param(QStringLiteral(R"re(^:(\w+)$)re"));
    static const QRegularExpression lastWord(QStringLiteral(R"re(^:(\w+)\s+(FROM|WHERE|RETURNING)\b)re"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(
        QStringLiteral(R"re(^"?(\w+)"?\s*=\s*:(\w+)(\s*$|\s+(WHERE|RETURNING|FROM)\b))re"),
        QRegularExpression::CaseInsensitiveOption);

    QList<BoundedParam> out;
    // A column whose width is 0 (not bounded or not known) gives no entry.
    auto add = [&](const QString& table, const QString& column, const QString& p) {
        const int w = widths().value(table.toLower() + u'.' + column.toLower());
        if (w > 0)
            out << BoundedParam{p, column, w};
    };
    const QStringView s(sql);
    if (const auto m = insert.match(s); m.hasMatch()) {
        qsizetype after = 0;
        const QStringList columns = items(s, m.capturedEnd(), true, &after);
        const QStringView rest = s.mid(after);
        QStringList vals;
        if (const auto v = values.match(rest); v.hasMatch())
            vals = items(rest, v.capturedEnd(), true);
        else if (const auto v2 = select.match(rest); v2.hasMatch())
            vals = items(rest, v2.capturedEnd(), false);
        // If the two lists differ in length, positions cannot be paired, so the statement gives
        // nothing.
        if (vals.size() != columns.size())
            return out;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            auto pm = param.match(vals[i]);
            // The last item of an INSERT … SELECT list runs to the end of the statement, e.g.
            // ":parte FROM x WHERE …". lastWord takes the parameter that stands before that
            // keyword.
            if (!pm.hasMatch() && i == vals.size() - 1)
                pm = lastWord.match(vals[i]);
            if (pm.hasMatch())
                add(m.captured(1), unquoted(columns[i]), pm.captured(1));
        }
        return out;
    }
    if (const auto m = update.match(s); m.hasMatch()) {
        // The SET list runs to the end of the statement, so its last item carries the WHERE, FROM
        // or RETURNING tail, which the assignment pattern allows. An item such as a = :p || 'x'
        // does not match and gives nothing.
        for (const QString& item : items(s, m.capturedEnd(), false))
            if (const auto a = assignment.match(item); a.hasMatch())
                add(m.captured(1), a.captured(1), a.captured(2));
    }
    return out;
}

} // namespace

int textWidth(QStringView table, QStringView column) {
    // Gives 0 for a pair missing from the table.
    return widths().value(table.toString().toLower() + u'.' + column.toString().toLower());
}

void checkStorable(const QVariant& value) {
    // Values of any type other than a string pass unchecked.
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
        throw TextRefused(QStringLiteral("El texto contiene un carácter nulo, que no se puede guardar ni buscar. "
                                         "Quítalo e inténtalo de nuevo, por favor."));
}

QList<BoundedParam> boundedParams(const QString& sql) {
    static QMutex mutex;
    // The cache is keyed by the exact SQL text and shared by every caller, hence the mutex.
    static QHash<QString, QList<BoundedParam>> cache;
    const QMutexLocker lock(&mutex);
    const auto it = cache.constFind(sql);
    if (it != cache.cend())
        return *it;
    QList<BoundedParam> p = parse(sql);
    // Past 4000 entries the whole cache is dropped at once. A dropped statement only costs one
    // more parse.
    if (cache.size() > 4000)
        cache.clear();
    cache.insert(sql, p);
    return p;
}

void checkWidth(const BoundedParam& p, const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return;
    const QString text = value.toString();
    // size() counts UTF-16 units, which are never fewer than characters, so a text within the
    // width in units is within it in characters.
    if (text.size() <= p.width)
        return;
    // Counts code points. With width 3, "a😀b" is 4 units but 3 characters, so it passes.
    const qsizetype characters = text.toUcs4().size();
    if (characters <= p.width)
        return;
    throw TextRefused(QStringLiteral("El texto de \"%1\" es demasiado largo: admite hasta %2 caracteres y tiene %3. "
                                     "Acórtalo, por favor.")
                          .arg(p.column)
                          .arg(p.width)
                          .arg(characters));
}

} // namespace vt::db
