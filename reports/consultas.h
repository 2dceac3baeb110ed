#pragma once

#include "platform/db/query.h"
#include "platform/report/dataset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include <memory>

namespace reports {

// The placeholders of a bound IN list: ":f0, :f1, …" for `n` values.
QString marcadores(const QString& prefijo, qsizetype n);

// `columna IN (:f0, :f1, …)` for `n` values; with none, a condition no row meets,
// so that a screen with nothing chosen still gives its datasets' columns.
QString enLista(const QString& columna, const QString& prefijo, qsizetype n);

// Binds the values of an IN list written with marcadores().
template <typename T> void enlazarLista(vt::db::Query& q, const QString& prefijo, const QList<T>& valores) {
    for (qsizetype i = 0; i < valores.size(); ++i)
        q.bind(prefijo + QString::number(i), valores[i]);
}

// The rows of an executed query as a table the screen can add columns to: every
// column of the query but those in `omitir`, then `extra`; the currency columns
// named in `dinero` read as vt::Money. Each row is handed to `agregar`, which
// returns the values of the extra columns, or an empty list to leave the row out.
std::shared_ptr<vt::report::TableDataset>
copiarFilas(const QString& name, vt::db::Query& q, const QStringList& dinero, const QStringList& omitir,
            const QStringList& extra, const std::function<QVariantList(const vt::db::Query&)>& agregar = {});

// The product described by its part, make, model and years joined by single
// blanks, over a view_productos alias.
QString descripcionProducto(const QString& alias);

} // namespace reports
