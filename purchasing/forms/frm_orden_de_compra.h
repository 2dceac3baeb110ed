#pragma once

#include "purchasing/forms/finanzas_forms.h"
#include "purchasing/ordenes_compra.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace inventory::forms {
class BoxCaller;
}
namespace purchasing::forms {
class BarraMaximizado;
}

// "Ordenes de Compra": the order being captured, processed into a stored order
// and printed for the supplier. The capture lives in the work table of the
// connection given as `captura` (this workstation's own database in the
// program), so it survives closing the window and other workstations do not
// see it.
class TFrmOrdenDeCompra : public QWidget {
    Q_OBJECT
public:
    TFrmOrdenDeCompra(purchasing::forms::Contexto contexto, QSqlDatabase captura, QWidget* parent = nullptr);

    QList<qint64> indiceproveedores;

    const QSqlDatabase& captura() const { return m_captura; }
    // Rereads the capture into the grid and recomputes the two sums.
    void leerCaptura();
    void calcularSumas();
    void leerProveedores();
    // Looks the product in "Clave" up; false when there is none.
    bool buscarProducto();
    // Shows an order with its lines in the preview.
    void imprimirOrden(qint64 orden);

    void BtnBuscarClick();
    void BtnAgregarClick();
    void BtnBorrarClick();
    void BtnCancelarClick();
    void BtnAceptarClick();
    void BtnHistorialClick();

    purchasing::forms::BarraMaximizado* Barra;
    QComboBox* CmbProveedor;
    QLineEdit* Edit3; // "Clave"
    QPushButton* BtnBuscar;
    QLabel* LblProducto;
    QLineEdit* TxtCantidad;
    QLineEdit* TxtCosto;
    QPushButton* BtnAgregar;
    QTableView* DBGrid1;
    QStandardItemModel* QCaptura;
    QLabel* LblNumeroProductos;
    QLabel* LblTotalFactura;
    QPushButton* BtnBorrar;
    QPushButton* BtnCancelar;
    QPushButton* BtnAceptar;
    QPushButton* BtnHistorial;
    QPushButton* BtnModificarReporte;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void celdaEditada(int fila);
    qint64 lineaActual() const;
    // A value as the grid's column shows it.
    QString numeroCelda(int columna, const QVariant& valor) const;

    purchasing::forms::Contexto m_ctx;
    QSqlDatabase m_captura;
    inventory::forms::BoxCaller* m_buscador;
    std::optional<purchasing::ProductoOrden> m_producto;
    bool m_leyendo = false;
};

// "Historial Órdenes de Compra": the stored orders, newest first, with the lines
// of the selected one; reprints, loads back into or deletes from the order
// window that opened it (`Padre`).
class TFrmHistorialOrdenesCompra : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHistorialOrdenesCompra(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    QPointer<TFrmOrdenDeCompra> Padre;

    void leerOrdenes();
    qint64 ordenActual() const;

    void BtnReimprimirClick();
    void BtnCargarClick();
    void BtnBorrarClick();

    QTableView* GridOrdenes;
    QTableView* GridDetalle;
    QPushButton* BtnReimprimir;
    QPushButton* BtnCargar;
    QPushButton* BtnBorrar;
    purchasing::forms::ModeloLista* QOrdenes;
    purchasing::forms::ModeloLista* QDetalle;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void leerDetalle();

    purchasing::forms::Contexto m_ctx;
};

extern QPointer<TFrmOrdenDeCompra> FrmOrdenDeCompra;
extern QPointer<TFrmHistorialOrdenesCompra> FrmHistorialOrdenesCompra;
