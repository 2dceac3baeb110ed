#include "platform/db/sqlite_functions.h"

#include "platform/db/dialect.h"

#include "platform/errors.h"

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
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

// The Spanish order of names: letters and digits by their base letter, case and
// accents ignored, ñ after n, spaces and signs before digits and digits before
// letters; names equal so far by their bytes, so the order is total and the same
// as PostgreSQL's deterministic ICU collation "es-u-ks-level1" gives.
QCollator& collatorEs() {
    thread_local QCollator c = [] {
        QCollator k{QLocale(QLocale::Spanish, QLocale::Mexico)};
        k.setCaseSensitivity(Qt::CaseInsensitive);
        return k;
    }();
    return c;
}

constexpr char32_t kTablaHasta = 0x250;
constexpr int kDesconocido = -1;

// The primary weight of each character up to the end of Latin Extended-B, or
// kDesconocido where only the full collator can tell (signs beyond ASCII,
// ligatures, combining marks). The ASCII weights are ranked by the collator itself.
const std::array<int, kTablaHasta>& pesos() {
    static const std::array<int, kTablaHasta> tabla = [] {
        std::array<int, kTablaHasta> t;
        t.fill(kDesconocido);
        QList<QChar> ascii;
        for (char16_t c = 0x20; c < 0x7f; ++c)
            ascii << QChar(c);
        QCollator& col = collatorEs();
        std::stable_sort(ascii.begin(), ascii.end(),
                         [&](QChar a, QChar b) { return col.compare(QString(a), QString(b)) < 0; });
        int rango = 0;
        for (qsizetype i = 0; i < ascii.size(); ++i) {
            if (i > 0 && col.compare(QString(ascii[i - 1]), QString(ascii[i])) != 0)
                ++rango;
            t[ascii[i].unicode()] = 4 + rango * 4; // room for ñ after n
        }
        for (char32_t c = 0xc0; c < kTablaHasta; ++c) {
            const QChar ch{char16_t(c)};
            if (ch == u'ñ' || ch == u'Ñ') {
                t[c] = t[u'n'] + 2;
                continue;
            }
            if (ch.decompositionTag() != QChar::Canonical)
                continue;
            const QString base = ch.decomposition();
            if (!base.isEmpty() && base[0].unicode() < 0x80 && base[0].isLetter())
                t[c] = t[base[0].unicode()];
        }
        return t;
    }();
    return tabla;
}

// Reads a UTF-8 text a character at a time as primary weights.
struct PesosUtf8 {
    const unsigned char* p;
    const unsigned char* fin;
    static constexpr int kFin = -2;
    int siguiente() {
        if (p >= fin)
            return kFin;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            return b < 0x20 ? kDesconocido : pesos()[b];
        }
        if ((b & 0xe0) == 0xc0 && p + 1 < fin) {
            const char32_t c = char32_t(b & 0x1f) << 6 | char32_t(p[1] & 0x3f);
            p += 2;
            return c < kTablaHasta ? pesos()[c] : kDesconocido;
        }
        return kDesconocido;
    }
};

// What the collator alone decides: the texts without their accents (ñ kept),
// compared with case ignored.
QString sinAcentos(const QString& s) {
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (qsizetype i = 0; i < d.size(); ++i) {
        const QChar c = d[i];
        if (c.category() == QChar::Mark_NonSpacing) {
            if (c == QChar(0x0303) && !out.isEmpty() && (out.back() == u'n' || out.back() == u'N'))
                out += c;
            continue;
        }
        out += c;
    }
    return out.normalized(QString::NormalizationForm_C);
}

int porBytes(const void* a, int na, const void* b, int nb) {
    const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

int collateEs(void*, int na, const void* a, int nb, const void* b) {
    PesosUtf8 x{static_cast<const unsigned char*>(a), static_cast<const unsigned char*>(a) + na};
    PesosUtf8 y{static_cast<const unsigned char*>(b), static_cast<const unsigned char*>(b) + nb};
    for (;;) {
        const int px = x.siguiente();
        const int py = y.siguiente();
        if (px == PesosUtf8::kFin && py == PesosUtf8::kFin)
            break;
        if (px == PesosUtf8::kFin)
            return -1;
        if (py == PesosUtf8::kFin)
            return 1;
        if (px == kDesconocido || py == kDesconocido) {
            const int c = compareSpanish(QString::fromUtf8(static_cast<const char*>(a), na),
                                         QString::fromUtf8(static_cast<const char*>(b), nb));
            return c != 0 ? c : porBytes(a, na, b, nb);
        }
        if (px != py)
            return px < py ? -1 : 1;
    }
    return porBytes(a, na, b, nb);
}

} // namespace

int compareSpanish(const QString& a, const QString& b) {
    const int c = collatorEs().compare(sinAcentos(a), sinAcentos(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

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
        sqlite3_create_function(handle, "vt_fold", 1, flags, nullptr, sqlFold, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_collation(handle, kNameCollation, SQLITE_UTF8, nullptr, collateEs) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace vt::db
