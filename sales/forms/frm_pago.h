#pragma once

#include "platform/money.h"
#include "sales/forms/contexto_ventas.h"
#include "sales/forms/pago_caller.h"
#include "sales/pago.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Pago": what the customer pays in cash, by card and by cheque or transfer, or
// the note charged to store credit, and the seller. Built once at start-up and
// shown modally by the sale screen's "Cobrar"; "Aceptar" hands the payment back
// to the screen that opened it, which saves the sale.
class TFrmPago : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPago(sales::forms::ContextoVentas ctx, QWidget* parent = nullptr);

    // Sets the dialog for what `caller` charges and shows it modally.
    void cobrar(const sales::forms::Cobro& cobro, sales::forms::PagoCallerRef caller);
    // After a saved sale: the boxes back to "0" and no change.
    void reiniciar();

    void ChkCreditoClick();
    void BtnClienteClick();
    void BtnAceptarClick();
    // The customer chosen in the customer search.
    void setCliente(qint64 id, const QString& nombre, const QString& direccion);
    // What the boxes say now.
    sales::Pago pago() const;

    vt::Money total;
    vt::Money cambio;
    sales::forms::PagoCallerRef padre;
    qint64 Cliente = 0;
    QList<qint64> IndiceVendedores;

    QLineEdit* TxtEfectivo = nullptr;
    QLineEdit* TxtTarjeta = nullptr;
    QLineEdit* TxtCheque = nullptr;
    QLabel* LblCambio = nullptr;
    QCheckBox* ChkCredito = nullptr;
    QPushButton* BtnCliente = nullptr;
    QLabel* LblIdCliente = nullptr;
    QLabel* LblClienteNombre = nullptr;
    QLabel* LblDomicilioCliente = nullptr;
    QComboBox* CmbVendedor = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    void calcularCambio(QLineEdit* editado);
    void llenarVendedores();

    sales::forms::ContextoVentas m_ctx;
    bool m_calculando = false;
};

extern QPointer<TFrmPago> FrmPago;

namespace sales::forms {
// Builds the start-up instance.
void createFrmPago(const ContextoVentas& ctx, QWidget* parent = nullptr);
} // namespace sales::forms
