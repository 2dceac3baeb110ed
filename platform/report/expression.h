#pragma once

#include "platform/report/dataset.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace vt::report {

// A value written in a template's display format: "" (as it stands),
// "currency" ($1,234.56), "number:N" (grouped, N decimals, half away from
// zero), "date:PATTERN" (Qt date pattern, Spanish month and day names).
QString formatValue(const QVariant& value, const QString& format);

// A moment given by its day and time, written as formatValue writes a QDateTime
// of that day and time in `format`, for the formats that write it as it stands
// (writesMomentAsItStands: none, or a date pattern without the zone 't').
bool writesMomentAsItStands(const QString& format);
QString momentText(const QDate& day, const QTime& time, const QString& format);

// The datasets and variables a template is filled from; names are matched
// without regard to case.
class Sources {
public:
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name, bool* found = nullptr) const;
    void clearVariables() { m_variables.clear(); }

    void addDataset(DatasetPtr ds);
    void clearDatasets() { m_datasets.clear(); }
    const Dataset* dataset(const QString& name) const;
    // Every dataset, ordered by name.
    QList<const Dataset*> datasets() const;

private:
    QHash<QString, QVariant> m_variables;
    QHash<QString, DatasetPtr> m_datasets;
};

// What an expression needs while a report is laid out: the row each dataset
// stands on and the rows an aggregate adds up.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual int currentRow(const Dataset* ds) const = 0;
    // The rows of `ds` in the innermost band that iterates it; all its rows outside one.
    virtual QList<int> scopeRows(const Dataset* ds) const = 0;
    virtual int pageNumber() const = 0;
};

// Marks [TotalPages#] until the number of pages is known.
inline constexpr QChar kTotalPagesMark = QChar(0xE000);

// A text with [expressions], parsed once and evaluated per row. Inside brackets:
// Dataset."Field", a variable, Page#, TotalPages#, SUM/AVG/MIN/MAX(<Dataset."Field">),
// COUNT(<Dataset>) or COUNT(<Dataset."Field">). Anything unknown gives an empty text.
class Expression {
public:
    Expression() = default;
    Expression(const QString& text, const Sources& sources);

    QString evaluate(const EvalContext& ctx, const QString& format) const;
    // The single value of a text that is one expression (pictures, grouping); else the text.
    QVariant value(const EvalContext& ctx) const;
    bool isConstant() const;
    // The bracketed parts that name no field, variable or known function of the
    // sources (each prints empty), as written between the brackets.
    QStringList unresolved() const;

private:
    enum class Kind { Literal, Field, Variable, Page, TotalPages, Sum, Avg, Min, Max, Count, Empty };
    struct Part {
        Kind kind = Kind::Literal;
        QString text;
        QVariant constant;
        const Dataset* ds = nullptr;
        int column = -1;
    };
    static Part parse(const QString& inner, const Sources& sources);
    QVariant partValue(const Part& p, const EvalContext& ctx) const;

    QList<Part> m_parts;
};

} // namespace vt::report
