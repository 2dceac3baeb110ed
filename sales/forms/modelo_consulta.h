#pragma once

#include "platform/db/lista_paginada.h"

#include <QList>
#include <QString>

class QSqlQuery;
class QTableView;

namespace sales::forms {

// A read-only list of rows for the after-sale dialogs: some columns of a query
// shown under captions (currency columns in the currency format), the others
// hidden but readable. No statement stays open on the database while it shows.
class ModeloConsulta : public vt::db::ModeloPaginado {
    Q_OBJECT
public:
    struct Columna {
        QString campo;
        QString titulo;
        bool dinero = false;
    };
    ModeloConsulta(QList<Columna> columnas, QObject* parent = nullptr);

    // Shows every row of the query in `vista` (a short list), keeping only the
    // listed columns visible.
    void cargar(QSqlQuery&& consulta, QTableView* vista);
    // Shows a list that grows with history: its first page, the next ones as
    // `vista` scrolls. Throws vt::DbError.
    void cargar(const QSqlDatabase& db, vt::db::ListaPaginada lista, QTableView* vista);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void mostrarEn(QTableView* vista);
    const Columna* columnaListada(int section) const;
    QList<Columna> m_columnas;
};

} // namespace sales::forms
