/*
 * Splits a template's text into literal runs and bracketed parts, resolves each bracket once
 * against Sources (the variables and datasets, both keyed by case-folded name), and later turns
 * the parts into text for whatever the EvalContext says is the current row, the rows in scope and
 * the page. The constructor and parse decide each part's kind; partValue gives a part's raw value,
 * evaluate formats and joins every part, and value hands back a lone part unformatted. The
 * formatting helpers in the anonymous namespace are shared by formatValue and the aggregates, and
 * total pages comes out as a mark, since the count is not known while pages are still being laid
 * out.
 */
#include "platform/report/expression.h"

#include "platform/db/query.h"
#include "platform/money.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vt::report {

namespace {

// Money passes through as it is; integers are read as whole pesos, doubles and floats through
// fromDouble, and anything else as trimmed text for Money::parse, so an integer 5 becomes
// fromPesos(5) and blank text gives nullopt.
std::optional<Money> toMoney(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::fromPesos(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(v.toDouble());
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return std::nullopt;
    return Money::parse(s);
}

bool isMoney(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<Money>();
}

double toDouble(const QVariant& v) {
    if (isMoney(v))
        return v.value<Money>().toDouble();
    return v.toDouble();
}

// The day and time written in the stored form "yyyy-MM-dd HH:mm:ss", read by its
// fixed positions; false when `s` is not in that form or names no real moment.
bool storedMoment(const QString& s, QDate* day, QTime* time) {
    return s.size() == 19 && vt::db::readStoredMoment(s, day, time);
}

// The attempts run in order: the stored form read by its fixed positions, then Qt's reading of the
// same pattern, then ISO, then a bare day at midnight. An invalid QDateTime comes back when every
// one of them fails.
QDateTime toDateTime(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    QDate d;
    QTime t;
    if (storedMoment(s, &d, &t))
        return vt::db::wallMoment(d, t);
    QDateTime dt = QDateTime::fromString(s, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, u"yyyy-MM-dd"_s);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// The day and time a value names, as they stand: a moment's own fields, a date at
// midnight, a text read as toDateTime reads it. The stored text is read without
// making a local QDateTime (which asks the C library for the time zone).
bool wallTime(const QVariant& v, QDate* day, QTime* time) {
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        *day = dt.date();
        *time = dt.time();
        return dt.isValid();
    }
    case QMetaType::QDate:
        *day = v.toDate();
        *time = QTime(0, 0);
        return day->isValid();
    default:
        break;
    }
    // Only a QString is tried in the stored form here, which keeps the local-zone lookup out of
    // the common case; any other type falls through to toDateTime.
    if (v.metaType().id() == QMetaType::QString && storedMoment(v.toString().trimmed(), day, time))
        return true;
    const QDateTime dt = toDateTime(v);
    *day = dt.date();
    *time = dt.time();
    return dt.isValid();
}

// "1234567.5" → "1,234,567.5" in the workstation's separators.
QString grouped(const QString& plain) {
    const QLocale loc;
    // The sign is split off first so that it is never counted as a digit, and the fraction keeps
    // its digits as they are, with only its point swapped for the locale's.
    QString sign, whole = plain, frac;
    if (whole.startsWith(u'-')) {
        sign = u"-"_s;
        whole.remove(0, 1);
    }
    const qsizetype dot = whole.indexOf(u'.');
    if (dot >= 0) {
        frac = whole.mid(dot + 1);
        whole.truncate(dot);
    }
    QString out;
    // A separator goes before each digit whose count of digits still to come is a multiple of
    // three: for "1234567" (seven digits) that is before the '2' (6 left) and the '5' (3 left).
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += loc.groupSeparator();
        out += whole[i];
    }
    if (!frac.isEmpty())
        out += loc.decimalPoint() + frac;
    return sign + out;
}

// Used when there is no format or the value is blank: Money gets two places, doubles up to 15
// significant digits, days day/month/year, and a null or invalid value gives an empty string.
QString plainText(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    if (isMoney(v))
        return v.value<Money>().toString(2);
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(u"dd/MM/yyyy"_s);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(u"dd/MM/yyyy HH:mm:ss"_s);
    default:
        return v.toString();
    }
}

// A year that QDate and QDateTime write as text (outside it they write nothing).
bool writableYear(const QDate& d) {
    return d.isValid() && d.year() >= 0 && d.year() <= 9999;
}

// Money is never blank, even at zero. Aggregates skip blank values, and COUNT over a field counts
// only the values that are not blank.
bool isBlank(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return true;
    // (a moment's or a day's text is not made only to be looked at)
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return !dt.isValid() || !writableYear(dt.date());
    }
    case QMetaType::QDate:
        return !writableYear(v.toDate());
    default:
        break;
    }
    return !isMoney(v) && v.toString().isEmpty();
}

// A function-local static, built on first use, so every date pattern gets Spanish (Mexico) month
// and day names.
const QLocale& spanish() {
    static const QLocale l(QLocale::Spanish, QLocale::Mexico);
    return l;
}

// Whether a date pattern writes the time zone ('t'), which needs the moment's zone.
bool writesZone(const QString& pattern) {
    return pattern.contains(u't');
}

} // namespace

// Four cases: no format, or a blank value, gives plainText; "currency" gives Money's currency
// text; "number:N" gives grouped digits; and "date:pattern" gives a date. Any other format, and
// any value a case cannot read, falls back to plainText.
QString formatValue(const QVariant& value, const QString& format) {
    if (format.isEmpty() || isBlank(value))
        return plainText(value);
    if (format == u"currency") {
        const auto m = toMoney(value);
        return m ? m->toCurrencyString() : plainText(value);
    }
    if (format.startsWith(u"number:")) {
        // The number of places is clamped to 0..4, so "number:7" gives 4 places and "number:x"
        // (which toInt reads as 0) gives none.
        const int places = qBound(0, format.mid(7).toInt(), 4);
        if (isMoney(value))
            return grouped(value.value<Money>().rounded(places).toString(places));
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? grouped(decimalText(d, places)) : plainText(value);
    }
    if (format.startsWith(u"date:")) {
        const QString pattern = format.mid(5);
        // A pattern without 't' takes the wall-clock path, with no local QDateTime made. Only a
        // pattern that writes the zone needs toDateTime and the whole moment.
        if (!writesZone(pattern)) {
            QDate day;
            QTime time;
            if (!wallTime(value, &day, &time))
                return plainText(value);
            return momentText(day, time, format);
        }
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid())
            return plainText(value);
        return spanish().toString(dt, pattern);
    }
    return plainText(value);
}

// True exactly for the formats momentText can write, so evaluate may take a field's day and time
// straight from the dataset for them.
bool writesMomentAsItStands(const QString& format) {
    return format.isEmpty() || (format.startsWith(u"date:") && !writesZone(format.mid(5)));
}

QString momentText(const QDate& day, const QTime& time, const QString& format) {
    // The day and the hour as they stand, in a moment that has no zone to look up:
    // a local one asks the C library for the time zone (a look at its file) each
    // time it is made, and a year report writes tens of thousands.
    const QDateTime asItStands(day, time, Qt::UTC);
    if (format.isEmpty())
        return asItStands.toString(u"dd/MM/yyyy HH:mm:ss"_s);
    // mid(5) drops "date:", so callers pass the whole format and not the bare pattern.
    return spanish().toString(asItStands, format.mid(5));
}

// Names are case-folded so that lookups ignore case; setting the same name again replaces the
// value.
void Sources::setVariable(const QString& name, const QVariant& value) {
    m_variables.insert(name.toCaseFolded(), value);
}

QVariant Sources::variable(const QString& name, bool* found) const {
    const auto it = m_variables.constFind(name.toCaseFolded());
    if (found)
        *found = it != m_variables.constEnd();
    return it != m_variables.constEnd() ? *it : QVariant();
}

// A null dataset is ignored, and a second dataset whose name differs only in case replaces the
// first.
void Sources::addDataset(DatasetPtr ds) {
    if (ds)
        m_datasets.insert(ds->name().toCaseFolded(), std::move(ds));
}

const Dataset* Sources::dataset(const QString& name) const {
    const auto it = m_datasets.constFind(name.toCaseFolded());
    return it != m_datasets.constEnd() ? it->get() : nullptr;
}

// The hash gives no order, so the list is sorted by name, case aside.
QList<const Dataset*> Sources::datasets() const {
    QList<const Dataset*> out;
    for (const auto& ds : m_datasets)
        out.append(ds.get());
    std::sort(out.begin(), out.end(), [](const Dataset* a, const Dataset* b) {
        return a->name().compare(b->name(), Qt::CaseInsensitive) < 0;
    });
    return out;
}

// "Page [Page#] of [TotalPages#]" becomes a literal "Page ", a Page part, a literal " of " and a
// TotalPages part. A '[' with no matching ']' makes the rest of the text literal.
Expression::Expression(const QString& text, const Sources& sources) {
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0) {
            m_parts.append({Kind::Literal, text.mid(pos), {}, nullptr, -1});
            break;
        }
        // Brackets nest in aggregates ([SUM(<DS."F">)] holds none, but a field name may).
        qsizetype close = -1;
        int depth = 0;
        bool quoted = false;
        // Double quotes turn bracket counting off, so a ']' inside a quoted field name does not
        // end the part. The part closes when the depth comes back to zero.
        for (qsizetype i = open; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && c == u'[')
                ++depth;
            else if (!quoted && c == u']' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close < 0) {
            m_parts.append({Kind::Literal, text.mid(pos), {}, nullptr, -1});
            break;
        }
        if (open > pos)
            m_parts.append({Kind::Literal, text.mid(pos, open - pos), {}, nullptr, -1});
        m_parts.append(parse(text.mid(open + 1, close - open - 1), sources));
        pos = close + 1;
    }
}

// The order of tries: Page#, TotalPages#, an aggregate, a quoted DS."F" field, a variable (with
// its surrounding quotes stripped), and last a bare DS.F field, so a variable with the same text
// wins over a bare field. What resolves to nothing stays Empty and keeps its text for
// unresolved().
Expression::Part Expression::parse(const QString& innerText, const Sources& sources) {
    // The aggregate pattern captures the function name and the reference, with optional angle
    // brackets around the reference. Only COUNT takes a bare dataset name.
    static const QRegularExpression aggregate(u"^(SUM|AVG|MIN|MAX|COUNT)\\s*\\(\\s*<?(.*?)>?\\s*\\)$"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression field(u"^([^.\"]+)\\.\"(.*)\"$"_s);
    static const QRegularExpression bareField(u"^([^.\" ]+)\\.([^.\" ]+)$"_s);

    const QString inner = innerText.trimmed();
    Part p;
    p.kind = Kind::Empty;
    p.text = inner; // what unresolved() names while the part stays empty
    if (inner.compare(u"Page#", Qt::CaseInsensitive) == 0) {
        p.kind = Kind::Page;
        return p;
    }
    if (inner.compare(u"TotalPages#", Qt::CaseInsensitive) == 0) {
        p.kind = Kind::TotalPages;
        return p;
    }
    auto resolveField = [&](const QString& ref, bool allowBareDataset) {
        QRegularExpressionMatch m = field.match(ref);
        if (!m.hasMatch())
            m = bareField.match(ref);
        if (m.hasMatch()) {
            p.ds = sources.dataset(m.captured(1).trimmed());
            p.column = p.ds ? p.ds->column(m.captured(2)) : -1;
            return p.ds && p.column >= 0;
        }
        if (allowBareDataset) {
            p.ds = sources.dataset(ref.trimmed());
            return p.ds != nullptr;
        }
        return false;
    };
    if (const auto m = aggregate.match(inner); m.hasMatch()) {
        const QString fn = m.captured(1).toUpper();
        const QString ref = m.captured(2).trimmed();
        if (fn == u"COUNT") {
            if (resolveField(ref, true))
                p.kind = Kind::Count;
        } else if (resolveField(ref, false)) {
            p.kind = fn == u"SUM"   ? Kind::Sum
                     : fn == u"AVG" ? Kind::Avg
                     : fn == u"MIN" ? Kind::Min
                                    : Kind::Max;
        }
        // When the lookup fails, ds is cleared, so an Empty part never points at a dataset.
        if (p.kind == Kind::Empty)
            p.ds = nullptr;
        return p;
    }
    if (field.match(inner).hasMatch()) {
        if (resolveField(inner, false))
            p.kind = Kind::Field;
        return p;
    }
    bool found = false;
    QString name = inner;
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    const QVariant v = sources.variable(name, &found);
    if (found) {
        p.kind = Kind::Variable;
        p.constant = v;
        return p;
    }
    if (resolveField(inner, false))
        p.kind = Kind::Field;
    return p;
}

QVariant Expression::partValue(const Part& p, const EvalContext& ctx) const {
    switch (p.kind) {
    case Kind::Literal:
        return p.text;
    case Kind::Variable:
        return p.constant;
    case Kind::Field:
        return p.ds->value(ctx.currentRow(p.ds), p.column);
    case Kind::Page:
        return ctx.pageNumber();
    case Kind::TotalPages:
        // The mark stands in the text until the pages are counted, and is then swapped for the
        // total.
        return QString(kTotalPagesMark);
    case Kind::Empty:
        return {};
    case Kind::Count: {
        const QList<int> rows = ctx.scopeRows(p.ds);
        // Without a column, COUNT is the number of rows in scope; with one, it is the number of
        // rows whose value is not blank.
        if (p.column < 0)
            return int(rows.size());
        int n = 0;
        for (int r : rows)
            n += isBlank(p.ds->value(r, p.column)) ? 0 : 1;
        return n;
    }
    case Kind::Sum:
    case Kind::Avg:
    case Kind::Min:
    case Kind::Max: {
        // Blank values are skipped. Money is added apart from plain numbers so that it stays
        // exact, and SUM or AVG comes back as Money only when every counted value was Money: Money
        // 10.50 plus an integer 2 gives the double 12.5. MIN and MAX compare as doubles but return
        // the original value with its type; on ties the first one is kept, and with nothing
        // counted they return an invalid QVariant. AVG over no values gives zero, as Money or as
        // 0.0.
        const QList<int> rows = ctx.scopeRows(p.ds);
        Money money;
        double sum = 0;
        bool anyMoney = false, anyDouble = false;
        int n = 0;
        QVariant best;
        double bestValue = 0;
        for (int r : rows) {
            const QVariant v = p.ds->value(r, p.column);
            if (isBlank(v))
                continue;
            ++n;
            if (isMoney(v)) {
                anyMoney = true;
                money += v.value<Money>();
            } else {
                anyDouble = true;
                sum += toDouble(v);
            }
            const double d = toDouble(v);
            if (!best.isValid() || (p.kind == Kind::Min ? d < bestValue : d > bestValue)) {
                best = v;
                bestValue = d;
            }
        }
        if (p.kind == Kind::Min || p.kind == Kind::Max)
            return best;
        if (anyMoney && !anyDouble)
            return p.kind == Kind::Sum ? QVariant::fromValue(money)
                                       : QVariant::fromValue(money.dividedBy(qMax(n, 1)));
        const double total = sum + money.toDouble();
        if (p.kind == Kind::Sum)
            return total;
        return n > 0 ? total / n : 0.0;
    }
    }
    return {};
}

// Page parts are written as plain text whatever the format. A field whose format writes the moment
// as it stands is taken from the dataset's own day and time when momentAt finds one, and every
// other part goes through formatValue.
QString Expression::evaluate(const EvalContext& ctx, const QString& format) const {
    QString out;
    QDate day;
    QTime time;
    for (const Part& p : m_parts) {
        if (p.kind == Kind::Literal)
            out += p.text;
        else if (p.kind == Kind::Page || p.kind == Kind::TotalPages)
            out += partValue(p, ctx).toString();
        else if (p.kind == Kind::Field && writesMomentAsItStands(format) &&
                 p.ds->momentAt(ctx.currentRow(p.ds), p.column, &day, &time))
            out += momentText(day, time, format);
        else
            out += formatValue(partValue(p, ctx), format);
    }
    return out;
}

// A lone non-literal part returns its raw value, so byte data for a picture or a Money total keeps
// its type; anything else is the joined, unformatted text.
QVariant Expression::value(const EvalContext& ctx) const {
    if (m_parts.size() == 1 && m_parts[0].kind != Kind::Literal)
        return partValue(m_parts[0], ctx);
    return evaluate(ctx, {});
}

QStringList Expression::unresolved() const {
    QStringList out;
    for (const Part& p : m_parts)
        if (p.kind == Kind::Empty)
            out.append(p.text);
    return out;
}

// True when no part depends on a row, a scope or the page, and for an expression with no parts at
// all.
bool Expression::isConstant() const {
    for (const Part& p : m_parts)
        if (p.kind != Kind::Literal && p.kind != Kind::Variable && p.kind != Kind::Empty)
            return false;
    return true;
}

} // namespace vt::report
