#include "platform/db/sqlite_functions.h"

#include "platform/errors.h"

#include <QList>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace vt::db {
namespace {

QString argText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// A pattern as tokens: -1 any run, -2 one character, else a literal code unit.
QList<int> tokens(QStringView p, QChar esc) {
    QList<int> out;
    out.reserve(p.size());
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (!esc.isNull() && c == esc && i + 1 < p.size())
            out.append(p[++i].unicode());
        else if (c == u'%')
            out.append(-1);
        else if (c == u'_')
            out.append(-2);
        else
            out.append(c.unicode());
    }
    return out;
}

int unit(QChar c) {
    return c.unicode();
}
int unit(unsigned char c) {
    return c;
}

// Wildcard matching with one backtrack point: linear in practice, never exponential.
// `Text` is a view of code units (folded UTF-16, or bytes of ASCII text folded).
template <typename Text> bool likeTokens(const QList<int>& p, const Text& t) {
    const qsizetype size = qsizetype(t.size());
    qsizetype pi = 0, ti = 0, star = -1, mark = 0;
    while (ti < size) {
        if (pi < p.size() && (p[pi] == -2 || (p[pi] >= 0 && p[pi] == unit(t[ti])))) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == -1) {
            star = pi++;
            mark = ti;
        } else if (star >= 0) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == -1)
        ++pi;
    return pi == p.size();
}

// A pattern made ready once per statement: SQLite keeps it with the statement as
// long as the pattern's value does not change.
struct Compiled {
    QChar escape;
    QList<int> tokens; // folded
    // For the common %text% with no other wild card: the text, folded.
    bool contains = false;
    QString needle;
    std::optional<std::string> asciiNeedle; // the needle when it is all ASCII
};

Compiled compile(sqlite3_value* pattern, QChar esc) {
    Compiled c;
    c.escape = esc;
    c.tokens = tokens(fold(argText(pattern)), esc.isNull() ? QChar() : esc.toCaseFolded());
    const QList<int>& t = c.tokens;
    if (t.size() >= 3 && t.first() == -1 && t.last() == -1 &&
        std::all_of(t.cbegin() + 1, t.cend() - 1, [](int k) { return k >= 0; })) {
        c.contains = true;
        for (auto it = t.cbegin() + 1; it != t.cend() - 1; ++it)
            c.needle += QChar(char16_t(*it));
        if (std::all_of(t.cbegin() + 1, t.cend() - 1, [](int k) { return k < 0x80; }))
            c.asciiNeedle = c.needle.toStdString();
    }
    return c;
}

bool matches(const Compiled& c, const char* text, int bytes) {
    const auto* u = reinterpret_cast<const unsigned char*>(text);
    if (std::all_of(u, u + bytes, [](unsigned char b) { return b < 0x80; })) {
        // ASCII text folds byte by byte; no non-ASCII pattern character can match it.
        thread_local std::string lowered;
        lowered.assign(text, size_t(bytes));
        for (char& ch : lowered)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch - 'A' + 'a');
        if (c.contains)
            return c.asciiNeedle && lowered.find(*c.asciiNeedle) != std::string::npos;
        return likeTokens(c.tokens,
                          std::basic_string_view<unsigned char>(
                              reinterpret_cast<const unsigned char*>(lowered.data()), lowered.size()));
    }
    const QString t = QString::fromUtf8(text, bytes).toCaseFolded();
    if (c.contains)
        return t.contains(c.needle);
    return likeTokens(c.tokens, QStringView(t));
}

void sqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar esc;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
    }
    const auto* c = static_cast<const Compiled*>(sqlite3_get_auxdata(ctx, 0));
    Compiled local;
    if (!c || c->escape != esc) {
        local = compile(argv[0], esc);
        c = &local;
        // Kept with the statement while the pattern stays the same (SQLite frees it
        // at once when the pattern is not a constant or a parameter).
        sqlite3_set_auxdata(ctx, 0, new Compiled(local), [](void* d) { delete static_cast<Compiled*>(d); });
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(ctx, text && matches(*c, text, sqlite3_value_bytes(argv[1])) ? 1 : 0);
}

void sqlFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray out = fold(argText(argv[0])).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

QString fold(QStringView text) {
    return text.toString().toCaseFolded();
}

bool likeMatch(QStringView pattern, QStringView text, QChar escape) {
    const QString p = fold(pattern);
    const QString t = fold(text);
    return likeTokens(tokens(p, escape.isNull() ? QChar() : escape.toCaseFolded()), QStringView(t));
}

void registerSqliteFunctions(QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("not an SQLite connection"));
    auto* handle = *static_cast<sqlite3* const*>(v.data());
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function(handle, "like", 2, flags, nullptr, sqlLike, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(handle, "like", 3, flags, nullptr, sqlLike, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(handle, "vt_fold", 1, flags, nullptr, sqlFold, nullptr, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace vt::db
