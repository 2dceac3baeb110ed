#pragma once

#include "platform/db/lista_paginada.h"

#include <QHash>
#include <QSqlRecord>

namespace sales::forms {

// The sale screen's lookup rows, read a page at a time and painted: out of
// stock with a vehicle in orange, then the catalogue's marking colour. The
// columns a cell needs are found once for each search, never for each cell.
class ModeloPartes : public vt::db::ModeloPaginado {
public:
    using ModeloPaginado::ModeloPaginado;

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A row with its columns' names, as the sale rules read it.
    QSqlRecord registro(int fila) const;

protected:
    void columnasLeidas() override;

private:
    int m_existencia = -1;
    int m_marca = -1;
    int m_modelo = -1;
    int m_marcado = -1;
    int m_ano = -1;
    QHash<int, QString> m_titulos;
};

} // namespace sales::forms
