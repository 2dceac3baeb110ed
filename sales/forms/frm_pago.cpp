/*
 * Collects how a charge is paid and hands that payment to the screen that asked for it. cobrar
 * loads the total and the customer, resets the three amount boxes and the seller list, and runs
 * the dialog modally. Every edit of a box recomputes the change from pago(), which reads the
 * boxes, the credit flag, the customer and the chosen seller. Checking "Crédito" first validates
 * the customer's credit, then zeroes and locks the boxes. "Aceptar" may ask for the seller key,
 * validates the payment, passes it to the caller's pagoAceptado, and closes only when that reports
 * the sale saved.
 */
#include "sales/forms/frm_pago.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/money_cents.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ventanas.h"
#include "sales/customers.h"
#include "sales/forms/frm_busca_cliente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

QPointer<TFrmPago> FrmPago;

using vt::Money;

TFrmPago::TFrmPago(sales::forms::ContextoVentas ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(ctx)) {
    setObjectName(QStringLiteral("FrmPago"));
    setWindowTitle(QStringLiteral("Pago"));

    // Amounts: digits and one decimal separator.
    const QString sep = QRegularExpression::escape(QLocale().decimalPoint());
    const QRegularExpression importe(u"^[0-9]*(" + sep + u"[0-9]*)?$");
    const auto caja = [&](const char* name) {
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QLatin1StringView(name));
        e->setValidator(new QRegularExpressionValidator(importe, e));
        // Any edit to any of the three boxes recomputes the change; the box passed in is not used.
        connect(e, &QLineEdit::textChanged, this, [this, e] { calcularCambio(e); });
        return e;
    };
    TxtEfectivo = caja("TxtEfectivo");
    TxtTarjeta = caja("TxtTarjeta");
    TxtCheque = caja("TxtCheque");
    LblCambio = new QLabel(this);
    LblCambio->setObjectName(QStringLiteral("LblCambio"));
    LblCambio->setAutoFillBackground(true);
    QPalette pal = LblCambio->palette();
    pal.setColor(QPalette::Window, Qt::black);
    LblCambio->setPalette(pal);
    QFont grande = LblCambio->font();
    // Doubles the font so the change stands out on the black background.
    grande.setPointSize(grande.pointSize() * 2);
    grande.setBold(true);
    LblCambio->setFont(grande);
    ChkCredito = new QCheckBox(QStringLiteral("Crédito"), this);
    ChkCredito->setObjectName(QStringLiteral("ChkCredito"));
    BtnCliente = new QPushButton(QStringLiteral("Seleccionar Cliente"), this);
    BtnCliente->setObjectName(QStringLiteral("BtnCliente"));
    LblIdCliente = new QLabel(this);
    LblIdCliente->setObjectName(QStringLiteral("LblIdCliente"));
    LblClienteNombre = new QLabel(this);
    LblClienteNombre->setObjectName(QStringLiteral("LblClienteNombre"));
    LblDomicilioCliente = new QLabel(this);
    LblDomicilioCliente->setObjectName(QStringLiteral("LblDomicilioCliente"));
    CmbVendedor = new QComboBox(this);
    CmbVendedor->setObjectName(QStringLiteral("CmbVendedor"));
    BtnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));

    auto* montos = new QGridLayout;
    const QList<std::pair<QString, QLineEdit*>> filas{
        {QStringLiteral("Efectivo"), TxtEfectivo},
        {QStringLiteral("Tarjeta"), TxtTarjeta},
        {QStringLiteral("Cheque/Transferencia/Otro"), TxtCheque}};
    for (int i = 0; i < filas.size(); ++i) {
        montos->addWidget(new QLabel(filas[i].first, this), i, 0);
        montos->addWidget(new QLabel(QStringLiteral("$"), this), i, 1);
        montos->addWidget(filas[i].second, i, 2);
    }
    montos->addWidget(new QLabel(QStringLiteral("Cambio"), this), 3, 0);
    montos->addWidget(LblCambio, 3, 1, 1, 2);
    auto* cliente = new QGridLayout;
    cliente->addWidget(ChkCredito, 0, 0);
    cliente->addWidget(BtnCliente, 0, 1);
    cliente->addWidget(new QLabel(QStringLiteral("No. Cliente:"), this), 1, 0);
    cliente->addWidget(LblIdCliente, 1, 1);
    cliente->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 2, 0);
    cliente->addWidget(LblClienteNombre, 2, 1);
    cliente->addWidget(new QLabel(QStringLiteral("Domicilio:"), this), 3, 0);
    cliente->addWidget(LblDomicilioCliente, 3, 1);
    cliente->addWidget(new QLabel(QStringLiteral("Vendedor"), this), 4, 0);
    cliente->addWidget(CmbVendedor, 4, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(montos);
    layout->addLayout(cliente);
    layout->addLayout(botones);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ChkCredito, &QCheckBox::clicked, this, [this] { ChkCreditoClick(); });
    connect(BtnCliente, &QPushButton::clicked, this, [this] { BtnClienteClick(); });
    connect(BtnAceptar, &QPushButton::clicked, this, [this] { BtnAceptarClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    vt::ui::startEachShowingFresh(this);
}

void TFrmPago::cobrar(const sales::forms::Cobro& cobro, sales::forms::PagoCallerRef caller) {
    total = cobro.total;
    // Before any box is read, the change stands at minus the total.
    cambio = -vt::cents(total);
    ChkCredito->setChecked(false);
    for (QLineEdit* e : {TxtEfectivo, TxtTarjeta, TxtCheque})
        e->setEnabled(true);
    // Set so that the change is always worked out again.
    TxtEfectivo->setText(QString());
    TxtEfectivo->setText(QStringLiteral("0"));
    TxtTarjeta->setText(QStringLiteral("0"));
    TxtCheque->setText(QStringLiteral("0"));
    // A charge with no customer id above zero clears all three customer labels.
    if (cobro.cliente > 0)
        setCliente(cobro.cliente, cobro.nombre, cobro.direccion);
    else
        setCliente(0, {}, {});
    // Kept for BtnAceptarClick, which stops if the caller is gone by then.
    padre = caller;
    // Refilled on each charge, with no seller preselected.
    llenarVendedores();
    vt::ui::centrarSobre(this, parentWidget());
    // Blocks until the dialog is accepted or rejected.
    exec();
}

void TFrmPago::reiniciar() {
    // Stops calcularCambio from running on each of the three setText calls; the change is then
    // cleared directly rather than recomputed.
    m_calculando = true;
    for (QLineEdit* e : {TxtEfectivo, TxtTarjeta, TxtCheque})
        e->setText(QStringLiteral("0"));
    m_calculando = false;
    LblCambio->clear();
    cambio = Money();
}

void TFrmPago::setCliente(qint64 id, const QString& nombre, const QString& direccion) {
    Cliente = id;
    LblIdCliente->setText(id > 0 ? QString::number(id) : QString());
    LblClienteNombre->setText(nombre);
    LblDomicilioCliente->setText(direccion);
}

sales::Pago TFrmPago::pago() const {
    sales::Pago p;
    p.total = total;
    // A box that importeDeCaja cannot read counts as zero.
    p.efectivo = sales::importeDeCaja(TxtEfectivo->text()).value_or(Money());
    p.tarjeta = sales::importeDeCaja(TxtTarjeta->text()).value_or(Money());
    p.cheque = sales::importeDeCaja(TxtCheque->text()).value_or(Money());
    p.credito = ChkCredito->isChecked();
    p.cliente = Cliente;
    const int v = CmbVendedor->currentIndex();
    // No seller chosen (index -1) or an index past the list gives seller 0.
    p.vendedor = v >= 0 && v < IndiceVendedores.size() ? IndiceVendedores.at(v) : 0;
    return p;
}

void TFrmPago::calcularCambio(QLineEdit* editado) {
    Q_UNUSED(editado);
    // Skips the work while reiniciar is resetting the boxes.
    if (m_calculando)
        return;
    cambio = pago().cambio();
    // When this flags the change, the card and cheque boxes go back to "0". Each of those setText
    // calls runs this method again, so the change is then worked out from cash alone.
    if (sales::cambioConTarjetaOCheque(cambio, TxtTarjeta->text(), TxtCheque->text())) {
        vt::ui::dialogs().warning(
            this,
            QStringLiteral(
                "Si utilizas las opciones de pago con tarjeta ó cheque, no puede haber cambio, gracias!"));
        TxtTarjeta->setText(QStringLiteral("0"));
        TxtCheque->setText(QStringLiteral("0"));
        TxtEfectivo->setFocus();
        TxtEfectivo->selectAll();
        return;
    }
    QPalette pal = LblCambio->palette();
    // A negative change, meaning money still owed, shows in red; anything else shows in white on
    // the black label.
    pal.setColor(QPalette::WindowText, cambio < Money() ? Qt::red : Qt::white);
    LblCambio->setPalette(pal);
    LblCambio->setText(cambio.toCurrencyString());
}

void TFrmPago::llenarVendedores() {
    CmbVendedor->clear();
    IndiceVendedores.clear();
    try {
        vt::db::Query q(m_ctx.db, QStringLiteral("SELECT Id, Nombre FROM tbl_app_vendedores ORDER BY ") +
                                      vt::db::nameOrder(QStringLiteral("Nombre")) + QStringLiteral(", Id"));
        q.exec();
        while (q.next()) {
            CmbVendedor->addItem(q.text(QStringLiteral("Nombre")));
            IndiceVendedores << q.integer(QStringLiteral("Id"));
        }
    } catch (const vt::DbError& e) {
        // Without the list the sale would be saved without its seller's commission.
        qCWarning(lcSales) << "sellers list:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
    // No seller is preselected, so pago() gives seller 0 until one is picked.
    CmbVendedor->setCurrentIndex(-1);
}

bool TFrmPago::event(QEvent* event) {
    // Each activation, including the return from a message box or from the customer search,
    // refills the seller list. That resets the seller choice to none and puts the cursor in the
    // cash box with its text selected.
    if (event->type() == QEvent::WindowActivate) {
        llenarVendedores();
        TxtEfectivo->setFocus();
        TxtEfectivo->selectAll();
    }
    return QDialog::event(event);
}

void TFrmPago::ChkCreditoClick() {
    // Unchecking unlocks the boxes, which still hold the "0" set when credit was chosen.
    if (!ChkCredito->isChecked()) {
        for (QLineEdit* e : {TxtEfectivo, TxtTarjeta, TxtCheque})
            e->setEnabled(true);
        return;
    }
    // The label is empty whenever no customer id above zero has been set, so it stands for "no
    // customer".
    if (LblIdCliente->text().isEmpty()) {
        vt::ui::dialogs().warning(this, QStringLiteral("Por favor selecciona un cliente, gracias!"));
        ChkCredito->setChecked(false);
        return;
    }
    try {
        // A refusal arrives as a BusinessError; its message is shown and the box is unchecked, as
        // it is for a database error.
        sales::validarCredito(m_ctx.db, Cliente, total);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        ChkCredito->setChecked(false);
        return;
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        ChkCredito->setChecked(false);
        return;
    }
    // A credit sale carries no payment amounts: all three become "0" and locked. Each setText also
    // recomputes the change.
    for (QLineEdit* e : {TxtEfectivo, TxtTarjeta, TxtCheque}) {
        e->setText(QStringLiteral("0"));
        e->setEnabled(false);
    }
}

void TFrmPago::BtnClienteClick() {
    // Nothing happens if the customer search window was never built.
    if (!FrmBuscaCliente)
        return;
    FrmBuscaCliente->buscar(TFrmBuscaCliente::VentanaPago, this, [this](const sales::ChosenCustomer& c) {
        setCliente(c.id, c.nombre, c.direccion);
    });
    // The seller list is refilled after the search, whatever customer was chosen.
    llenarVendedores();
}

void TFrmPago::BtnAceptarClick() {
    const core::ConfigCache* conf = m_ctx.conf;
    // Without configuration both rules are off.
    const sales::ReglasPago reglas{conf && conf->ConfPedirClaveVendedor, conf && conf->ConfNoPedirCantidad};
    std::optional<QString> clave;
    if (reglas.pedirClaveVendedor) {
        clave = vt::ui::dialogs().inputLine(this, QStringLiteral("Clave Vendedor"), QStringLiteral("Clave:"),
                                            {}, true);
        // Cancelling the key prompt stops before validation, and the dialog stays open.
        if (!clave)
            return;
    }
    const sales::Pago p = pago();
    try {
        // Any refusal or database error keeps the dialog open with its entries unchanged.
        sales::validarAceptar(m_ctx.db, p, reglas, clave);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        return;
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return;
    }
    sales::forms::PagoCaller* caller = padre.get();
    // If the screen that opened the charge is gone, nothing is saved and the dialog stays open.
    if (!caller)
        return;
    // Disabled while the sale is saved; the focus it had goes back to it and it
    // stays the default button, so Enter never falls on "Cancelar".
    const bool teniaFoco = BtnAceptar->hasFocus();
    BtnAceptar->setEnabled(false);
    // The caller saves the sale and returns whether it did; false keeps the dialog open for
    // another try.
    const bool guardada = caller->pagoAceptado(p);
    BtnAceptar->setEnabled(true);
    BtnAceptar->setDefault(true);
    if (teniaFoco)
        BtnAceptar->setFocus();
    if (guardada)
        accept();
}

namespace sales::forms {
void createFrmPago(const ContextoVentas& ctx, QWidget* parent) {
    // Only the first call builds the instance; later calls ignore both ctx and parent.
    if (!FrmPago)
        FrmPago = new TFrmPago(ctx, parent);
}
} // namespace sales::forms
