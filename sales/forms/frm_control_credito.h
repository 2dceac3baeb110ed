#pragma once

#include "sales/credito.h"
#include "sales/customers.h"
#include "sales/forms/contexto_ventas.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vt::report {
class Report;
}

// What customers owe on credit notes, and their payments.
class TFrmControlCredito : public QWidget {
    Q_OBJECT
public:
    explicit TFrmControlCredito(sales::forms::ContextoVentas ctx, QWidget* parent = nullptr);

    // Refills the total and the list: 1 every unpaid note, 2 the overdue, 3 the current.
    void AbrirCredito(int Tipo);
    // Loads a customer by number as Enter in the number box does; false when not found.
    bool cargarCliente(qint64 id);
    // The loaded customer's Id; 0 when none is loaded.
    qint64 clienteCargado() const { return m_cliente ? m_cliente->id : 0; }

    void BtnPagarClick();      // "Pagar" of "Pagar por Cantidad"
    void BtnPagarNotasClick(); // "Pagar las Notas Seleccionadas"
    void BtnEstadoCuentaClick();
    void BtnImprimirClick();
    void BtnCancelacionesClick();
    void BtnHistorialClick();
    void ChkTodosClick();

    // Shows a prepared report; the preview window unless a test replaces it.
    std::function<void(vt::report::Report&)> mostrar;

    QLineEdit* TxtCliente = nullptr;
    QPushButton* BtnBuscar = nullptr;
    QLabel* LblNombre = nullptr;
    QLabel* LblDireccion = nullptr;
    QCheckBox* ChkTodos = nullptr;
    QPushButton* BtnTodosXPagar = nullptr;
    QPushButton* BtnVencidos = nullptr;
    QPushButton* BtnCorriente = nullptr;
    QLabel* LblAdeudo = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* LblTitSeleccion = nullptr;
    QLabel* LblSeleccion = nullptr;
    QGroupBox* GrpPagoCantidad = nullptr;
    QLineEdit* TxtCantidad = nullptr;
    QPushButton* BtnPagar = nullptr;
    QGroupBox* GrpPagoNota = nullptr;
    QPushButton* BtnPagarNotas = nullptr;
    QRadioButton* RbEfectivo = nullptr;
    QRadioButton* RbDebito = nullptr;
    QRadioButton* RbCredito = nullptr;
    QRadioButton* RbCheque = nullptr;
    QRadioButton* RbTransferencia = nullptr;
    QLineEdit* TxtNoCheque = nullptr;
    QLineEdit* TxtReferencia = nullptr;
    QLineEdit* TxtInfoExtra = nullptr;
    QPushButton* BtnEstadoCuenta = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnModEstadoCuenta = nullptr;
    QPushButton* BtnModComprobante = nullptr;
    QPushButton* BtnCancelaciones = nullptr;
    QPushButton* BtnHistorial = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TxtClienteEnter();
    void GridSeleccion();
    QList<int> filasSeleccionadas() const;
    sales::DatosPagoCredito datosPago() const;
    void imprimirRecibo(qint64 pago, vt::Money cantidad, vt::Money adeudoAntes);
    void despuesDePago(qint64 pago, vt::Money cantidad, vt::Money adeudoAntes);
    void mostrarCliente();
    bool intentar(const std::function<void()>& f);

    sales::forms::ContextoVentas m_ctx;
    std::optional<sales::ChosenCustomer> m_cliente;
    sales::VistaCredito m_vista = sales::VistaCredito::Todos;
    QList<sales::Adeudo> m_lista;
    vt::Money m_adeudo;
    vt::Money CantidadAbono;
};

// The newest store-credit window (what the payment history reads its customer from).
extern QPointer<TFrmControlCredito> FrmControlCredito;
