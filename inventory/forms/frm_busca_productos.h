#pragma once

#include "inventory/forms/product_search_caller.h"
#include "inventory/product_search.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace vt::db {
class ModeloPaginado;
}

// "Buscar Producto": the shared product search. The caller sets its code
// `Ventana` and the one caller field that code names, then shows the dialog; the
// chosen product's Id goes to that caller and the dialog closes.
//   1 purchase entry (padre)          2 product catalogue (padre2)
//   3 barcode labels (padre3)         4 sales or purchases by product (Padre5)
//   5 SAT key picker, bulk (Padre6)  10 purchase orders (Padre4)
// Any other code keeps the dialog open and hands nothing back.
class TFrmBuscaProductos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBuscaProductos(const QSqlDatabase& db, QWidget* parent = nullptr);

    int Ventana = 0;
    inventory::forms::CallerRef padre, padre2, padre3, Padre4, Padre5, Padre6;

    QList<qint64> indicemarcas, indicemodelos, indicefamilias;

    QComboBox* CmbMarca;
    QComboBox* CmbModelo;
    QLineEdit* TxtAno;
    QLineEdit* TxtParte;
    QLineEdit* TxtCodigoInterno;
    QComboBox* CmbFamilia;
    QLineEdit* TxtCodigoParte;
    QLineEdit* TxtMarcaProducto;
    QLineEdit* TxtBodega;
    QLineEdit* TxtPasillo;
    QLineEdit* TxtNivel;
    QCheckBox* ChkModelo;
    QCheckBox* ChkParte;
    QCheckBox* ChkFamilia;
    QPushButton* BtnLimpiar;
    QTableView* DBGrid1;

    // Runs the search with the filled boxes (nothing when none is filled).
    void BuscaProductos();
    // Hands the current row's Id to the caller (Enter or a double click on a row).
    void Seleccionar();
    void LimpiarTodo();
    int rowCount() const;

    // How long the make box waits after a change before it searches.
    static constexpr int kPausaMarcaMs = 300;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillMakes();
    void fillModels(std::optional<qint64> make);
    void closeResults();
    void makeChanged();
    std::optional<qint64> chosen(const QComboBox* box, const QList<qint64>& ids) const;

    QSqlDatabase m_db;
    vt::db::ModeloPaginado* m_model; // read a page at a time as the grid shows it
    QTimer* m_esperaMarca; // the search after a change of the make, once the typing pauses
    bool m_filling = false;
};

// The start-up instance, or the newest one a purchase order opened.
extern QPointer<TFrmBuscaProductos> FrmBuscaProductos;

namespace inventory::forms {
// Builds the start-up instance on the main window's connection.
void createFrmBuscaProductos();
// A fresh instance, shown without blocking by the purchase-order screen (code 10);
// it becomes the global instance. Closing it hides it.
TFrmBuscaProductos* newFrmBuscaProductos(QWidget* parent = nullptr);
} // namespace inventory::forms
