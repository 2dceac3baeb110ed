/*
 * Builds the SQL pieces and table copies that the report screens share. A bound IN list is written
 * by marcadores() or enLista() and bound by enlazarLista() under the same prefix.
 * descripcionProducto() joins a product's description over a view alias. copiarFilas() turns an
 * executed query into a table, converting the money columns and appending screen-supplied columns.
 */
#include "reports/consultas.h"

#include "platform/money.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace reports {

QString marcadores(const QString& prefijo, qsizetype n) {
    QStringList list;
    for (qsizetype i = 0; i < n; ++i)
        list << u":"_s + prefijo + QString::number(i);
    return list.join(u", "_s);
}

QString enLista(const QString& columna, const QString& prefijo, qsizetype n) {
    return n == 0 ? u"1 = 0"_s : columna + u" IN ("_s + marcadores(prefijo, n) + u")"_s;
}

std::shared_ptr<vt::report::TableDataset>
copiarFilas(const QString& name, vt::db::Query& q, const QStringList& dinero, const QStringList& omitir,
            const QStringList& extra, const std::function<QVariantList(const vt::db::Query&)>& agregar) {
    // Field names are read once, before any row, so each row copies by index and the money test is
    // not repeated per row.
    const QSqlRecord rec = q.raw().record();
    QStringList columnas;
    QList<int> indices;
    QList<bool> esDinero;
    for (int i = 0; i < rec.count(); ++i) {
        const QString n = rec.fieldName(i);
        if (omitir.contains(n, Qt::CaseInsensitive))
            continue;
        columnas << n;
        indices << i;
        esDinero << dinero.contains(n, Qt::CaseInsensitive);
    }
    auto set = std::make_shared<vt::report::TableDataset>(name, columnas + extra);
    while (q.next()) {
        QVariantList mas;
        if (agregar) {
            mas = agregar(q);
            // An empty result drops the row, so a callback meant to keep every row must return at
            // least one value.
            if (mas.isEmpty())
                continue;
        }
        QVariantList row;
        for (qsizetype c = 0; c < indices.size(); ++c) {
            const QVariant v = q.value(indices[c]);
            // A money column holds integer units; a null stays null rather than becoming zero
            // Money.
            row << (esDinero[c] && !v.isNull() ? QVariant::fromValue(vt::Money::fromUnits(v.toLongLong()))
                                               : v);
        }
        set->addRow(row + mas);
    }
    q.finish();
    return set;
}

QString descripcionProducto(const QString& alias) {
    return u"COALESCE(%1.parte, '') || ' ' || COALESCE(%1.marca, '') || ' ' || COALESCE(%1.modelo, '') || ' "
           u"' "
           u"|| COALESCE(%1.ano, '')"_s.arg(alias);
}

} // namespace reports
