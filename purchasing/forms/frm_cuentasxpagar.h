#pragma once

#include "purchasing/forms/finanzas_forms.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace purchasing::forms {
class BarraMaximizado;
}

// "Cuentas por Pagar": what the store owes its suppliers for credit purchases,
// by supplier or for all of them, with partial and full payments, a new due
// date, the account statement and the cancellation of payments.
class TFrmCuentasxPagar : public QWidget {
    Q_OBJECT
public:
    explicit TFrmCuentasxPagar(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    QList<qint64> indiceproveedores;

    // Rereads the list and its three totals for the current view.
    void leerLista();
    // The Ids of the selected payables (the current one when none is selected).
    QList<qint64> seleccionadas() const;

    void CmbProveedorChange();
    void ChkTodosClick();
    void DBGrid1Click();
    void BtnPagarParcialmenteClick();
    void BtnPagoTotalClick();
    void BtnReasignarFechaClick();
    void BtnEstadoDeCuentaClick();
    void BtnCancelacionPagosClick();

    purchasing::forms::BarraMaximizado* Barra;
    QComboBox* CmbProveedor;
    QCheckBox* ChkTodos;
    QTableView* DBGrid1;
    purchasing::forms::ModeloLista* QCuentas;
    QLabel* LblAdeudoTotal;
    QLabel* LblAlCorriente;
    QLabel* LblVencido;
    QLabel* LblTituloSeleccionado;
    QLabel* LblSeleccionado;
    QDateTimeEdit* DtpFechaPago;
    QPushButton* BtnReasignarFecha;
    QLabel* LblCantidadAPagar;
    QLineEdit* TxtCantidadAPagar;
    QPushButton* BtnPagarParcialmente;
    QGroupBox* GbMetodoPago;
    QComboBox* CmbMetodoPago;
    QLineEdit* TxtCuenta;
    QPushButton* BtnPagoTotal;
    QPushButton* BtnEstadoDeCuenta;
    QPushButton* BtnCancelacionPagos;

private:
    std::optional<qint64> proveedorVista() const;
    int filaActual() const;

    purchasing::forms::Contexto m_ctx;
};

// "Cancelación Pagos": every supplier payment, newest first; "Cancelar Pago"
// gives the payment back to its payable and rereads the window that opened it.
class TFrmCancelaCuentasxpagar : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCancelaCuentasxpagar(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    QPointer<TFrmCuentasxPagar> Padre;

    void leerPagos();
    void BtnCancelarPagoClick();

    QTableView* DBGrid1;
    purchasing::forms::ModeloLista* QPagos;
    QPushButton* BtnCancelarPago;

protected:
    void showEvent(QShowEvent* e) override;

private:
    purchasing::forms::Contexto m_ctx;
};

extern QPointer<TFrmCuentasxPagar> FrmCuentasxPagar;
extern QPointer<TFrmCancelaCuentasxpagar> FrmCancelaCuentasxpagar;
