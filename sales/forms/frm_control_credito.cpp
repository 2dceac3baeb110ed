#include "sales/forms/frm_control_credito.h"

#include "core/permissions.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fechas.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/report/ui/designer.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "sales/forms/frm_busca_cliente.h"
#include "sales/forms/frm_cancelaciones_credito.h"
#include "sales/forms/frm_historial_pagos.h"

#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Set by the constructor to the newest instance; QPointer turns it null once that widget is
// destroyed.
QPointer<TFrmControlCredito> FrmControlCredito;

using sales::VistaCredito;
using vt::Money;

namespace {

// Resolves a report template by name, so "EstadoDeCuenta" becomes the application path for
// "Reportes/EstadoDeCuenta.vtr".
QString plantilla(const QString& nombre) {
    return vt::paths::path(QStringLiteral("Reportes/") + nombre + QStringLiteral(".vtr"));
}

QPushButton* boton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QString fecha(const QDateTime& d) {
    return vt::fechas::textoHora(d);
}

} // namespace

TFrmControlCredito::TFrmControlCredito(sales::forms::ContextoVentas ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(ctx)) {
    setObjectName(QStringLiteral("FrmControlCredito"));
    setWindowTitle(QStringLiteral("Control de Crédito"));
    FrmControlCredito = this;
    mostrar = [this](vt::report::Report& r) { vt::report::ui::showPreview(r, this); };

    TxtCliente = new QLineEdit(this);
    TxtCliente->setObjectName(QStringLiteral("TxtCliente"));
    // Only digits pass, so TxtClienteEnter can call toLongLong directly; an empty field is still
    // accepted and means "open the search".
    TxtCliente->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), TxtCliente));
    // Enter is intercepted in eventFilter instead of reaching the line edit.
    TxtCliente->installEventFilter(this);
    BtnBuscar = boton(this, "BtnBuscar", QStringLiteral("Buscar"));
    LblNombre = new QLabel(this);
    LblNombre->setObjectName(QStringLiteral("LblNombre"));
    LblDireccion = new QLabel(this);
    LblDireccion->setObjectName(QStringLiteral("LblDireccion"));
    ChkTodos = new QCheckBox(QStringLiteral("Mostrar Todos"), this);
    ChkTodos->setObjectName(QStringLiteral("ChkTodos"));
    BtnTodosXPagar = boton(this, "BtnTodosXPagar", QStringLiteral("Mostrar Todos X Pagar"));
    BtnVencidos = boton(this, "BtnVencidos", QStringLiteral("Mostrar Vencidos"));
    BtnCorriente = boton(this, "BtnCorriente", QStringLiteral("Mostrar al Corriente"));
    LblAdeudo = new QLabel(this);
    LblAdeudo->setObjectName(QStringLiteral("LblAdeudo"));

    const QStringList captions{QStringLiteral("Documento"),        QStringLiteral("Cliente"),
                               QStringLiteral("Cantidad"),         QStringLiteral("Fecha"),
                               QStringLiteral("FechaVencimiento"), QStringLiteral("Saldo"),
                               QStringLiteral("Vendedor"),         QStringLiteral("Usuario")};
    Grid = new QTableWidget(0, int(captions.size()), this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(captions);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->verticalHeader()->hide();
    LblTitSeleccion = new QLabel(QStringLiteral("Saldo Total Notas Seleccionadas:"), this);
    LblSeleccion = new QLabel(this);
    LblSeleccion->setObjectName(QStringLiteral("LblSeleccion"));
    // The selection total stays hidden until GridSeleccion sees two or more selected rows.
    LblTitSeleccion->hide();
    LblSeleccion->hide();

    GrpPagoCantidad = new QGroupBox(QStringLiteral("Pagar por Cantidad"), this);
    GrpPagoCantidad->setObjectName(QStringLiteral("GrpPagoCantidad"));
    TxtCantidad = new QLineEdit(GrpPagoCantidad);
    TxtCantidad->setObjectName(QStringLiteral("TxtCantidad"));
    // The locale's decimal separator is escaped for the regex; with "." the pattern accepts
    // "12.50" and "12." but rejects "12.5.0", and Money::parse in BtnPagarClick still checks the
    // result.
    const QString sep = QRegularExpression::escape(QLocale().decimalPoint());
    TxtCantidad->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*(") + sep + QStringLiteral("[0-9]*)?")), TxtCantidad));
    TxtCantidad->installEventFilter(this);
    BtnPagar = boton(GrpPagoCantidad, "BtnPagar", QStringLiteral("Pagar"));
    auto* lc = new QHBoxLayout(GrpPagoCantidad);
    lc->addWidget(TxtCantidad);
    lc->addWidget(BtnPagar);

    GrpPagoNota = new QGroupBox(QStringLiteral("Pagar por Nota"), this);
    GrpPagoNota->setObjectName(QStringLiteral("GrpPagoNota"));
    BtnPagarNotas = boton(GrpPagoNota, "BtnPagarNotas", QStringLiteral("Pagar las Notas Seleccionadas"));
    (new QHBoxLayout(GrpPagoNota))->addWidget(BtnPagarNotas);

    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Pago"), this);
    const auto radio = [tipo](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, tipo);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    RbEfectivo = radio("RbEfectivo", QStringLiteral("Efectivo"));
    RbDebito = radio("RbDebito", QStringLiteral("Tarjeta Débito"));
    RbCredito = radio("RbCredito", QStringLiteral("Tarjeta Crédito"));
    RbCheque = radio("RbCheque", QStringLiteral("Cheque"));
    RbTransferencia = radio("RbTransferencia", QStringLiteral("Transferencia"));
    // datosPago sets no form of payment for cash, so cash relies on the default value in
    // DatosPagoCredito.
    RbEfectivo->setChecked(true);
    TxtNoCheque = new QLineEdit(tipo);
    TxtNoCheque->setObjectName(QStringLiteral("TxtNoCheque"));
    TxtReferencia = new QLineEdit(tipo);
    TxtReferencia->setObjectName(QStringLiteral("TxtReferencia"));
    TxtInfoExtra = new QLineEdit(this);
    TxtInfoExtra->setObjectName(QStringLiteral("TxtInfoExtra"));
    auto* lt = new QGridLayout(tipo);
    lt->addWidget(RbEfectivo, 0, 0);
    lt->addWidget(RbDebito, 1, 0);
    lt->addWidget(RbCredito, 2, 0);
    lt->addWidget(RbCheque, 0, 1);
    lt->addWidget(new QLabel(QStringLiteral("No."), tipo), 0, 2);
    lt->addWidget(TxtNoCheque, 0, 3);
    lt->addWidget(RbTransferencia, 1, 1);
    lt->addWidget(new QLabel(QStringLiteral("Referencia:"), tipo), 1, 2);
    lt->addWidget(TxtReferencia, 1, 3);

    BtnEstadoCuenta = boton(this, "BtnEstadoCuenta", QStringLiteral("Estado de Cuenta"));
    BtnImprimir = boton(this, "BtnImprimir", QStringLiteral("Imprimir"));
    BtnModEstadoCuenta = boton(this, "BtnModEstadoCuenta", QStringLiteral("Modificar Estado de Cuenta"));
    BtnModComprobante = boton(this, "BtnModComprobante", QStringLiteral("Modificar Comprobante de Pago"));
    BtnCancelaciones = boton(this, "BtnCancelaciones", QStringLiteral("Cancelación de Pagos"));
    BtnHistorial = boton(this, "BtnHistorial", QStringLiteral("Historial de Pagos"));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("No. de Cliente"), this), 0, 0);
    top->addWidget(TxtCliente, 0, 1);
    top->addWidget(BtnBuscar, 0, 2);
    top->addWidget(ChkTodos, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Nombre"), this), 1, 0);
    top->addWidget(LblNombre, 1, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Dirección"), this), 2, 0);
    top->addWidget(LblDireccion, 2, 1, 1, 3);
    auto* vistas = new QHBoxLayout;
    vistas->addWidget(BtnTodosXPagar);
    vistas->addWidget(BtnVencidos);
    vistas->addWidget(BtnCorriente);
    vistas->addStretch();
    vistas->addWidget(new QLabel(QStringLiteral("Adeudo Total:"), this));
    vistas->addWidget(LblAdeudo);
    auto* sel = new QHBoxLayout;
    sel->addStretch();
    sel->addWidget(LblTitSeleccion);
    sel->addWidget(LblSeleccion);
    auto* pagos = new QHBoxLayout;
    pagos->addWidget(GrpPagoCantidad);
    pagos->addWidget(GrpPagoNota);
    pagos->addWidget(tipo);
    auto* info = new QHBoxLayout;
    info->addWidget(new QLabel(QStringLiteral("Info Extra:"), this));
    info->addWidget(TxtInfoExtra);
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {BtnEstadoCuenta, BtnImprimir, BtnModEstadoCuenta, BtnModComprobante,
                           BtnCancelaciones, BtnHistorial})
        botones->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(vistas);
    layout->addWidget(Grid, 1);
    layout->addLayout(sel);
    layout->addLayout(pagos);
    layout->addLayout(info);
    layout->addLayout(botones);
    resize(980, 640);

    // Rights of the user, tested once on opening.
    BtnEstadoCuenta->setVisible(m_ctx.activado(core::modulo::EstadoDeCuenta));
    BtnHistorial->setVisible(m_ctx.activado(core::modulo::HistorialPagos));
    const bool paga = m_ctx.activado(core::modulo::PagarCredito);
    GrpPagoCantidad->setVisible(paga);
    GrpPagoNota->setVisible(paga);
    BtnCancelaciones->setVisible(m_ctx.activado(core::modulo::CancelacionPagosCredito));
    const bool disena = m_ctx.activado(core::modulo::ModificarReportes);
    // The account-statement designer fills data for the currently loaded customer and the last
    // computed m_adeudo.
    vt::report::ui::setUpDesignButton(
        BtnModEstadoCuenta, disena, [] { return plantilla(QStringLiteral("EstadoDeCuenta")); },
        [this](vt::report::Report& r) {
            sales::datosEstadoDeCuenta(r, m_ctx.db, clienteCargado(), m_adeudo, vt::clock::now());
        });
    vt::report::ui::setUpDesignButton(
        BtnModComprobante, disena, [] { return plantilla(QStringLiteral("NotaPagoCredito")); },
        [this](vt::report::Report& r) {
            // The receipt designer has no real payment, so it fills with payment id 0 and an empty
            // amount.
            sales::datosReciboPago(r, m_ctx.db, 0, Money(), m_adeudo, vt::clock::now());
        });
    // Both payment groups stay disabled until AbrirCredito has filled the grid at least once.
    GrpPagoCantidad->setEnabled(false);
    GrpPagoNota->setEnabled(false);

    connect(BtnBuscar, &QPushButton::clicked, this, [this] {
        if (!FrmBuscaCliente)
            return;
        // The search may answer after this screen has been closed, so the callback checks this
        // guard before touching any widget.
        QPointer<TFrmControlCredito> self(this);
        FrmBuscaCliente->buscar(TFrmBuscaCliente::VentanaControlCredito, this,
                                [self](const sales::ChosenCustomer& c) {
                                    if (!self)
                                        return;
                                    self->TxtCliente->setText(QString::number(c.id));
                                    self->cargarCliente(c.id);
                                });
    });
    connect(ChkTodos, &QCheckBox::clicked, this, &TFrmControlCredito::ChkTodosClick);
    // The codes 1, 2 and 3 select the all, overdue and current views in AbrirCredito.
    connect(BtnTodosXPagar, &QPushButton::clicked, this, [this] { AbrirCredito(1); });
    connect(BtnVencidos, &QPushButton::clicked, this, [this] { AbrirCredito(2); });
    connect(BtnCorriente, &QPushButton::clicked, this, [this] { AbrirCredito(3); });
    connect(Grid, &QTableWidget::itemSelectionChanged, this, &TFrmControlCredito::GridSeleccion);
    connect(BtnPagar, &QPushButton::clicked, this, &TFrmControlCredito::BtnPagarClick);
    connect(BtnPagarNotas, &QPushButton::clicked, this, &TFrmControlCredito::BtnPagarNotasClick);
    connect(BtnEstadoCuenta, &QPushButton::clicked, this, &TFrmControlCredito::BtnEstadoCuentaClick);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmControlCredito::BtnImprimirClick);
    connect(BtnCancelaciones, &QPushButton::clicked, this, &TFrmControlCredito::BtnCancelacionesClick);
    connect(BtnHistorial, &QPushButton::clicked, this, &TFrmControlCredito::BtnHistorialClick);
    // The screen opens ready for a customer number and Enter.
    vt::ui::onActivation(this, [this, primera = true]() mutable {
        if (!primera)
            return;
        primera = false;
        if (TxtCliente->isEnabled())
            TxtCliente->setFocus();
    });
}

// Runs f and returns true on success. A BusinessError is shown as information; a DbError is logged
// and then shown as an error. In both cases the result is false, and any other exception type
// propagates to the caller.
bool TFrmControlCredito::intentar(const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().information(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "store credit:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
    return false;
}

// Return and keypad Enter on the two watched fields are consumed; every other event goes to the
// base filter.
bool TFrmControlCredito::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == TxtCliente) {
                TxtClienteEnter();
                return true;
            }
            if (watched == TxtCantidad) {
                BtnPagarClick();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// An empty field opens the customer search instead of doing a lookup.
void TFrmControlCredito::TxtClienteEnter() {
    if (TxtCliente->text().isEmpty()) {
        BtnBuscar->click();
        return;
    }
    // QString::toLongLong yields 0 when the digits overflow qint64, so such input is looked up as
    // customer 0.
    if (!cargarCliente(TxtCliente->text().toLongLong()))
        vt::ui::dialogs().information(this, QStringLiteral("El cliente no fue encontrado, gracias"));
}

// The result is false if the lookup throws (intentar has already shown the error) or finds no one.
// A lookup that finds no one still overwrites m_cliente with an empty value.
bool TFrmControlCredito::cargarCliente(qint64 id) {
    bool found = false;
    intentar([&] {
        m_cliente = sales::customerById(m_ctx.db, id);
        found = m_cliente.has_value();
    });
    if (!found)
        return false;
    mostrarCliente();
    AbrirCredito(1);
    return true;
}

void TFrmControlCredito::mostrarCliente() {
    LblNombre->setText(m_cliente ? m_cliente->nombre : QString());
    LblDireccion->setText(m_cliente ? m_cliente->direccion : QString());
}

void TFrmControlCredito::AbrirCredito(int Tipo) {
    const bool todos = ChkTodos->isChecked();
    if (!m_cliente && !todos) {
        vt::ui::dialogs().information(
            this, QStringLiteral("Por favor selecciona el cliente que deseas visualizar, o da click en la "
                                 "opción \"Mostrar Todos\""));
        return;
    }
    m_vista = Tipo == 2   ? VistaCredito::Vencidos
              : Tipo == 3 ? VistaCredito::AlCorriente
                          : VistaCredito::Todos;
    const std::optional<qint64> cliente = todos ? std::nullopt : std::optional<qint64>(m_cliente->id);
    // The total and the list are read with the same timestamp so that they agree. If either read
    // fails, the grid keeps its previous rows and the payment groups keep their state.
    if (!intentar([&] {
            const QDateTime ahora = vt::clock::now();
            m_adeudo = sales::totalAdeudo(m_ctx.db, cliente, m_vista, ahora);
            m_lista = sales::adeudos(m_ctx.db, cliente, m_vista, ahora);
        }))
        return;
    LblAdeudo->setText(m_adeudo.toCurrencyString());
    Grid->setColumnHidden(1, !todos);
    if (todos)
        Grid->setColumnWidth(1, 140);

    // Signals are blocked while rows are rebuilt, so GridSeleccion cannot index m_lista against a
    // half-built grid; it is called explicitly once the rebuild is done.
    const QSignalBlocker block(Grid);
    Grid->clearSelection();
    Grid->setRowCount(int(m_lista.size()));
    const QDateTime ahora = vt::clock::now();
    for (int r = 0; r < m_lista.size(); ++r) {
        const sales::Adeudo& a = m_lista.at(r);
        const QStringList cells{QString::number(a.documento),
                                a.nomCliente,
                                a.cantidad.toCurrencyString(),
                                fecha(a.fecha),
                                fecha(a.fechaVencimiento),
                                a.saldo.toCurrencyString(),
                                a.nomVendedor,
                                a.nomUsuario};
        // A note due yesterday gets an orange row; a note with an invalid due date is never marked
        // overdue.
        const bool vencida = a.fechaVencimiento.isValid() && a.fechaVencimiento < ahora;
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (vencida)
                item->setBackground(QColor(255, 128, 0));
            Grid->setItem(r, c, item);
        }
    }
    GridSeleccion();
    GrpPagoCantidad->setEnabled(true);
    GrpPagoNota->setEnabled(true);
}

// Returns the indexes of fully selected rows in ascending order; these match m_lista positions
// because each grid row is built from the list row with the same index.
QList<int> TFrmControlCredito::filasSeleccionadas() const {
    QList<int> rows;
    for (const QModelIndex& i : Grid->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// With two selected rows whose balances are 100.00 and 250.50, CantidadAbono becomes 350.50 and
// the pay-by-amount group is hidden. With fewer than two rows, the total is hidden and the group's
// visibility follows the PagarCredito right again.
void TFrmControlCredito::GridSeleccion() {
    const QList<int> rows = filasSeleccionadas();
    if (rows.size() < 2) {
        LblTitSeleccion->hide();
        LblSeleccion->hide();
        GrpPagoCantidad->setVisible(m_ctx.activado(core::modulo::PagarCredito));
        return;
    }
    CantidadAbono = Money();
    for (int r : rows)
        CantidadAbono += m_lista.at(r).saldo;
    LblSeleccion->setText(CantidadAbono.toCurrencyString());
    LblTitSeleccion->show();
    LblSeleccion->show();
    GrpPagoCantidad->hide();
}

// Collects who is paying, the extra info and the form of payment; only cheque and transfer copy a
// reference, each from its own field.
sales::DatosPagoCredito TFrmControlCredito::datosPago() const {
    sales::DatosPagoCredito d;
    d.usuario = m_ctx.usuario();
    d.infoExtra = TxtInfoExtra->text();
    if (RbDebito->isChecked()) {
        d.forma = sales::FormaPagoCredito::TarjetaDebito;
    } else if (RbCredito->isChecked()) {
        d.forma = sales::FormaPagoCredito::TarjetaCredito;
    } else if (RbCheque->isChecked()) {
        d.forma = sales::FormaPagoCredito::Cheque;
        d.referencia = TxtNoCheque->text();
    } else if (RbTransferencia->isChecked()) {
        d.forma = sales::FormaPagoCredito::Transferencia;
        d.referencia = TxtReferencia->text();
    }
    return d;
}

void TFrmControlCredito::BtnPagarClick() {
    if (!vt::ui::dialogs().question(this, QStringLiteral("¿Estas seguro de realizar el pago?")))
        return;
    const std::optional<Money> cantidad = Money::parse(TxtCantidad->text(), QLocale());
    if (!cantidad) {
        vt::ui::dialogs().error(this, QStringLiteral("'") + TxtCantidad->text() +
                                          QStringLiteral("' no es un valor numérico válido"));
        return;
    }
    const int fila = Grid->currentRow();
    const bool todos = ChkTodos->isChecked();
    if (todos && (fila < 0 || fila >= m_lista.size())) {
        vt::ui::dialogs().information(this, sales::msgSeleccionaAdeudo());
        return;
    }
    if (!todos && !m_cliente) {
        vt::ui::dialogs().information(this, QStringLiteral("Por favor selecciona un cliente!"));
        return;
    }
    const qint64 cliente = todos ? m_lista.at(fila).cliente : m_cliente->id;
    qint64 pago = 0;
    Money antes;
    if (!intentar([&] {
            const QDateTime ahora = vt::clock::now();
            antes = sales::totalAdeudo(m_ctx.db, cliente, m_vista, ahora);
            const Money tope = todos ? m_lista.at(fila).saldo : antes;
            pago = sales::pagarPorCantidad(m_ctx.db, cliente, *cantidad, tope, datosPago(), ahora);
        }))
        return;
    despuesDePago(pago, *cantidad, antes);
}

void TFrmControlCredito::BtnPagarNotasClick() {
    const bool todos = ChkTodos->isChecked();
    QList<int> rows = filasSeleccionadas();
    if (todos) {
        const int fila = Grid->currentRow();
        rows = fila >= 0 && fila < m_lista.size() ? QList<int>{fila} : QList<int>{};
    }
    if (rows.isEmpty() && !todos) {
        vt::ui::dialogs().information(this, sales::msgSeleccionaAdeudo());
        return;
    }
    if (!vt::ui::dialogs().question(this, QStringLiteral("¿Estas seguro de realizar el pago?")))
        return;
    if (!m_cliente && !todos) {
        vt::ui::dialogs().information(this, QStringLiteral("Por favor selecciona un cliente!"));
        return;
    }
    QList<qint64> ids;
    for (int r : std::as_const(rows))
        ids.append(m_lista.at(r).id);
    qint64 pago = 0;
    Money cantidad;
    Money antes;
    if (!intentar([&] {
            const QDateTime ahora = vt::clock::now();
            // The customer for the pre-payment total comes from the first selected row, and the
            // amount shown on the receipt is read back from the stored payment.
            const qint64 cliente = ids.isEmpty() ? 0 : m_lista.at(rows.constFirst()).cliente;
            antes = sales::totalAdeudo(m_ctx.db, cliente, m_vista, ahora);
            pago = sales::pagarNotas(m_ctx.db, ids, datosPago(), ahora);
            cantidad = sales::importePago(m_ctx.db, pago);
        }))
        return;
    despuesDePago(pago, cantidad, antes);
}

// The receipt is printed first, using the debt captured before payment. Then the customer is
// reloaded, the view is reset to "all pending" and the amount field is cleared. Failures inside
// these steps are reported, not rethrown.
void TFrmControlCredito::despuesDePago(qint64 pago, Money cantidad, Money adeudoAntes) {
    imprimirRecibo(pago, cantidad, adeudoAntes);
    if (m_cliente)
        intentar([&] { m_cliente = sales::customerById(m_ctx.db, m_cliente->id); });
    mostrarCliente();
    AbrirCredito(1);
    TxtCantidad->clear();
}

// The configured credit-sale printer is selected only when a configuration exists; otherwise the
// report keeps its default printer.
void TFrmControlCredito::imprimirRecibo(qint64 pago, Money cantidad, Money adeudoAntes) {
    intentar([&] {
        vt::report::Report r;
        if (m_ctx.conf)
            r.selectPrinter(m_ctx.conf->ConfIVentaCredito);
        r.loadFromFile(plantilla(QStringLiteral("NotaPagoCredito")));
        sales::datosReciboPago(r, m_ctx.db, pago, cantidad, adeudoAntes, vt::clock::now());
        r.prepare();
        mostrar(r);
    });
}

// Does nothing without a loaded customer. The total is recomputed now for the current m_vista
// rather than reusing m_adeudo.
void TFrmControlCredito::BtnEstadoCuentaClick() {
    if (!m_cliente)
        return;
    intentar([&] {
        vt::report::Report r;
        r.loadFromFile(plantilla(QStringLiteral("EstadoDeCuenta")));
        const QDateTime ahora = vt::clock::now();
        sales::datosEstadoDeCuenta(r, m_ctx.db, m_cliente->id,
                                   sales::totalAdeudo(m_ctx.db, m_cliente->id, m_vista, ahora), ahora);
        // A false result from prepareReport skips the preview.
        if (!vt::report::ui::prepareReport(r, this))
            return;
        mostrar(r);
    });
}

void TFrmControlCredito::BtnImprimirClick() {
    intentar([&] {
        vt::report::Report r;
        r.loadFromFile(plantilla(QStringLiteral("ControlDeCredito")));
        const QString nombre =
            ChkTodos->isChecked() || !m_cliente ? QStringLiteral("Todos") : m_cliente->nombre;
        sales::datosControlCredito(r, m_ctx.db, m_lista, m_adeudo, nombre);
        if (!vt::report::ui::prepareReport(r, this))
            return;
        mostrar(r);
    });
}

// The list is reloaded after the dialog because cancelling a payment can change balances, but only
// when there is something to show.
void TFrmControlCredito::BtnCancelacionesClick() {
    if (FrmCancelacionesCredito) {
        FrmCancelacionesCredito->llenar();
        FrmCancelacionesCredito->exec();
    }
    if (m_cliente || ChkTodos->isChecked())
        AbrirCredito(1);
}

void TFrmControlCredito::BtnHistorialClick() {
    if (FrmHistorialPagos)
        FrmHistorialPagos->exec();
}

// Checking loads every customer's debts and switches to single selection, so pay-by-notes handles
// one note. Unchecking empties the list and grid with signals blocked, then calls GridSeleccion
// directly to reset the selection total.
void TFrmControlCredito::ChkTodosClick() {
    const bool todos = ChkTodos->isChecked();
    if (todos) {
        TxtCliente->clear();
        m_cliente.reset();
        AbrirCredito(1);
        LblNombre->setText(QStringLiteral("TODOS"));
        LblDireccion->clear();
        Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    } else {
        const QSignalBlocker block(Grid);
        m_lista.clear();
        Grid->setRowCount(0);
        TxtCliente->clear();
        LblNombre->clear();
        LblDireccion->clear();
        LblAdeudo->clear();
        TxtCliente->setFocus();
        Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        GridSeleccion();
    }
    BtnBuscar->setEnabled(!todos);
    BtnEstadoCuenta->setEnabled(!todos);
    BtnHistorial->setEnabled(!todos);
    BtnPagar->setEnabled(!todos);
}
