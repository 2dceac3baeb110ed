#include "platform/db/sqlite_functions.h"

#include "platform/errors.h"

#include <QList>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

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

// Wildcard matching with one backtrack point: linear in practice, never exponential.
bool likeTokens(const QList<int>& p, QStringView t) {
    qsizetype pi = 0, ti = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == -2 || (p[pi] >= 0 && p[pi] == t[ti].unicode()))) {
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
    sqlite3_result_int(ctx, likeMatch(argText(argv[0]), argText(argv[1]), esc) ? 1 : 0);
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
    return likeTokens(tokens(p, escape.isNull() ? QChar() : escape.toCaseFolded()), t);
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
