#pragma once

// Rows for the report tests, written column by column with bound values.

#include "platform/db/query.h"
#include "platform/money.h"
#include "platform/report/dataset.h"
#include "platform/report/report.h"
#include "reports/datasets.h"

#include <QFontDatabase>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace semilla {

using Columnas = QList<QPair<QString, QVariant>>;

// A currency value as the database holds it (ten-thousandths).
inline QVariant M(const char* pesos) {
    return QVariant(vt::Money::parse(QString::fromLatin1(pesos))->units());
}

inline void fila(const QSqlDatabase& db, const QString& tabla, const Columnas& cols) {
    QStringList nombres, marcas;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        nombres << cols[i].first;
        marcas << QStringLiteral(":p%1").arg(i);
    }
    vt::db::Query q(db,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(tabla, nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))));
    for (qsizetype i = 0; i < cols.size(); ++i)
        q.bind(QStringLiteral("p%1").arg(i), cols[i].second);
    q.exec();
}

// The values of one column of a dataset, row by row (Money as its text with 2
// decimals, null as "-", everything else as text).
inline QStringList columna(const reports::Datasets& sets, const QString& dataset, const QString& column) {
    const vt::report::Dataset* set = reports::buscar(sets, dataset);
    if (!set)
        return {QStringLiteral("<sin dataset>")};
    const int c = set->column(column);
    if (c < 0)
        return {QStringLiteral("<sin columna>")};
    QStringList values;
    for (int r = 0; r < set->rowCount(); ++r) {
        const QVariant v = set->value(r, c);
        if (v.isNull())
            values << QStringLiteral("-");
        else if (v.metaType() == QMetaType::fromType<vt::Money>())
            values << v.value<vt::Money>().toString(2);
        else
            values << v.toString();
    }
    return values;
}

// The shipped template filled with the datasets and variables, as text.
inline QString comoTexto(const QString& plantilla, const reports::Datasets& sets,
                         const QList<QPair<QString, QString>>& variables) {
    static const bool fuentes = [] {
        for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") +
                                              QString::fromLatin1(f));
        return true;
    }();
    Q_UNUSED(fuentes);
    vt::report::Report r;
    for (const auto& s : sets)
        r.addDataset(s);
    for (const auto& v : variables)
        r.setVariable(v.first, v.second);
    if (!r.loadFromFile(qEnvironmentVariable("VORLIM_SOURCE_DIR") + QStringLiteral("/templates/") +
                        plantilla + QStringLiteral(".vtr")))
        return {};
    r.prepare();
    return r.toText();
}

} // namespace semilla
