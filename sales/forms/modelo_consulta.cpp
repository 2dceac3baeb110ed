#include "sales/forms/modelo_consulta.h"

#include "platform/fechas.h"
#include "platform/money.h"
#include "platform/ui/paginas.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>

namespace sales::forms {

ModeloConsulta::ModeloConsulta(QList<Columna> columnas, QObject* parent)
    : vt::db::ModeloPaginado(parent)
    , m_columnas(std::move(columnas)) {}

const ModeloConsulta::Columna* ModeloConsulta::columnaListada(int section) const {
    const QString nombre = nombreColumna(section);
    for (const Columna& c : m_columnas)
        if (c.campo.compare(nombre, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void ModeloConsulta::cargar(QSqlQuery&& consulta, QTableView* vista) {
    QSqlQuery q = std::move(consulta);
    // Read to the end and finished: a result left half-read keeps the database
    // file's read lock (SQLite) for as long as the dialog stays open.
    cargarTodo(q);
    mostrarEn(vista);
}

void ModeloConsulta::cargar(const QSqlDatabase& db, vt::db::ListaPaginada lista, QTableView* vista) {
    vt::db::ModeloPaginado::cargar(db, std::move(lista));
    mostrarEn(vista);
}

void ModeloConsulta::mostrarEn(QTableView* vista) {
    if (!vista)
        return;
    if (vista->model() != this)
        vista->setModel(this);
    // Its pages as the grid needs them; a list read again keeps its row.
    vt::ui::paginar(vista);
    QHeaderView* h = vista->horizontalHeader();
    for (int i = 0; i < columnCount(); ++i)
        vista->setColumnHidden(i, columnaListada(i) == nullptr);
    // The listed order, whatever the query's.
    for (int destino = 0; destino < m_columnas.size(); ++destino) {
        const int i = columna(m_columnas[destino].campo);
        if (i >= 0)
            h->moveSection(h->visualIndex(i), destino);
    }
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
    const QVariant v = vt::db::ModeloPaginado::data(index, role);
    if (role == Qt::DisplayRole && !v.isNull()) {
        const Columna* c = columnaListada(index.column());
        if (c && c->dinero)
            return vt::Money::fromUnits(v.toLongLong()).toCurrencyString();
        return vt::fechas::textoCelda(v);
    }
    return v;
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const Columna* c = columnaListada(section))
            return c->titulo;
    return vt::db::ModeloPaginado::headerData(section, orientation, role);
}

} // namespace sales::forms
