#include "sales/forms/modelo_consulta.h"

#include "platform/fechas.h"
#include "platform/money.h"

#include <QHeaderView>
#include <QSqlRecord>
#include <QTableView>

namespace sales::forms {

ModeloConsulta::ModeloConsulta(QList<Columna> columnas, QObject* parent)
    : QSqlQueryModel(parent)
    , m_columnas(std::move(columnas)) {}

const ModeloConsulta::Columna* ModeloConsulta::columna(int section) const {
    const QString nombre = record().fieldName(section);
    for (const Columna& c : m_columnas)
        if (c.campo.compare(nombre, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void ModeloConsulta::cargar(QSqlQuery&& consulta, QTableView* vista) {
    setQuery(std::move(consulta));
    // Read to the end: a result left half-read keeps the database file's read lock
    // (SQLite) for as long as the dialog stays open, and other workstations wait.
    while (canFetchMore())
        fetchMore();
    if (!vista)
        return;
    if (vista->model() != this)
        vista->setModel(this);
    QHeaderView* h = vista->horizontalHeader();
    for (int i = 0; i < columnCount(); ++i)
        vista->setColumnHidden(i, columna(i) == nullptr);
    // The listed order, whatever the query's.
    for (int destino = 0; destino < m_columnas.size(); ++destino) {
        const int i = record().indexOf(m_columnas[destino].campo);
        if (i >= 0)
            h->moveSection(h->visualIndex(i), destino);
    }
}

QVariant ModeloConsulta::valor(int fila, const QString& campo) const {
    const int i = record().indexOf(campo);
    if (i < 0 || fila < 0 || fila >= rowCount())
        return {};
    return QSqlQueryModel::data(index(fila, i));
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
    const QVariant v = QSqlQueryModel::data(index, role);
    if (role == Qt::DisplayRole && !v.isNull()) {
        const Columna* c = columna(index.column());
        if (c && c->dinero)
            return vt::Money::fromUnits(v.toLongLong()).toCurrencyString();
        return vt::fechas::textoCelda(v);
    }
    return v;
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const Columna* c = columna(section))
            return c->titulo;
    return QSqlQueryModel::headerData(section, orientation, role);
}

} // namespace sales::forms
