#pragma once

#include <QList>
#include <QSqlQueryModel>
#include <QString>

class QTableView;

namespace sales::forms {

// A read-only list of rows for the after-sale dialogs: some columns of a query
// shown under captions (currency columns in the currency format), the others
// hidden but readable.
class ModeloConsulta : public QSqlQueryModel {
    Q_OBJECT
public:
    struct Columna {
        QString campo;
        QString titulo;
        bool dinero = false;
    };
    ModeloConsulta(QList<Columna> columnas, QObject* parent = nullptr);

    // Shows the query's rows in `vista`, keeping only the listed columns visible.
    // Every row is read at once, so no statement stays open on the database.
    void cargar(QSqlQuery&& consulta, QTableView* vista);
    // The raw value of a column of a row; invalid outside the rows.
    QVariant valor(int fila, const QString& campo) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Columna* columna(int section) const;
    QList<Columna> m_columnas;
};

} // namespace sales::forms
