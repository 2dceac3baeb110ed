/*
 * Lists a supplier's unpaid documents, or every supplier's, colouring overdue rows, and shows the
 * total, current and overdue debt. Partial payment of one row, total payment of one or more rows,
 * due-date reassignment, a statement report and a payment-cancellation dialog all act on that
 * list. leerLista is the single refresh point: it reruns the query, recomputes the totals and then
 * calls DBGrid1Click so the selection summary and the partial-payment controls match the new rows.
 * Actions run their database work inside protegido and then call leerLista. The cancellation
 * dialog holds the list window in Padre so it can refresh it after cancelling a payment.
 */
#include "purchasing/forms/frm_cuentasxpagar.h"

#include "core/permissions.h"
#include "platform/clock.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/money_cents.h"
#include "platform/report/dataset.h"
#include "platform/ui/caja_fecha.h"
#include "purchasing/cuentas_por_pagar.h"
#include "purchasing/forms/barra_maximizado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;
using vt::Money;

// The constructor of each list window assigns FrmCuentasxPagar, and the QPointer becomes null when
// that window is destroyed. BtnCancelacionPagosClick does nothing while FrmCancelaCuentasxpagar is
// null.
QPointer<TFrmCuentasxPagar> FrmCuentasxPagar;
QPointer<TFrmCancelaCuentasxpagar> FrmCancelaCuentasxpagar;

namespace {

// Builds a named label. A non-empty colour makes it bold in that colour, and an empty one leaves
// the default style.
QLabel* etiqueta(QWidget* parent, const QString& nombre, const QString& color = {}) {
    auto* l = new QLabel(parent);
    l->setObjectName(nombre);
    if (!color.isEmpty())
        l->setStyleSheet(u"color: %1; font-weight: bold;"_s.arg(color));
    return l;
}

// The orange of an overdue payable.
const QColor kVencida(0xFF, 0x80, 0x00);

} // namespace

TFrmCuentasxPagar::TFrmCuentasxPagar(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmCuentasxPagar"_s);
    setWindowTitle(u"Cuentas por Pagar"_s);
    Barra = new BarraMaximizado(this);
    CmbProveedor = new QComboBox(this);
    CmbProveedor->setObjectName(u"CmbProveedor"_s);
    ChkTodos = new QCheckBox(u"Todos"_s, this);
    ChkTodos->setObjectName(u"ChkTodos"_s);
    using F = ModeloLista::Formato;
    QCuentas = new ModeloLista({{u"Documento"_s, u"Documento"_s},
                                {u"Cantidad"_s, u"Cantidad"_s, F::Dinero},
                                {u"Fecha"_s, u"Fecha"_s, F::Fecha},
                                {u"FechaVencimiento"_s, u"FechaVencimiento"_s, F::Fecha},
                                {u"Saldo"_s, u"Saldo"_s, F::Dinero},
                                {u"nomproveedor"_s, u"Proveedor"_s}},
                               this);
    // A row is painted kVencida only when its due date parses as valid and is already before the
    // current clock. A missing or invalid date gives a default QColor, so the row keeps its normal
    // colour.
    QCuentas->colorFila = [](const ModeloLista& m, int fila) {
        const QDateTime vence = vt::db::fromDbValue(m.valor(fila, u"FechaVencimiento"_s));
        return vence.isValid() && vence < vt::clock::now() ? kVencida : QColor();
    };
    DBGrid1 = rejilla(this, u"DBGrid1"_s, QCuentas);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setColumnHidden(5, true);
    LblAdeudoTotal = etiqueta(this, u"LblAdeudoTotal"_s);
    LblAlCorriente = etiqueta(this, u"LblAlCorriente"_s, u"green"_s);
    LblVencido = etiqueta(this, u"LblVencido"_s, u"red"_s);
    LblTituloSeleccionado = etiqueta(this, u"LblTituloSeleccionado"_s);
    LblTituloSeleccionado->setText(u"Adeudo Seleccionado:"_s);
    LblSeleccionado = etiqueta(this, u"LblSeleccionado"_s);
    LblTituloSeleccionado->hide();
    LblSeleccionado->hide();
    DtpFechaPago = new QDateTimeEdit(vt::clock::now(), this);
    DtpFechaPago->setObjectName(u"DtpFechaPago"_s);
    vt::ui::cajaFecha(DtpFechaPago);
    BtnReasignarFecha = boton(this, u"BtnReasignarFecha"_s, u"Reasignar Fecha"_s);
    LblCantidadAPagar = new QLabel(u"Cantidad a Pagar:"_s, this);
    LblCantidadAPagar->setObjectName(u"LblCantidadAPagar"_s);
    TxtCantidadAPagar = new QLineEdit(this);
    TxtCantidadAPagar->setObjectName(u"TxtCantidadAPagar"_s);
    soloNumeros(TxtCantidadAPagar, true);
    BtnPagarParcialmente = boton(this, u"BtnPagarParcialmente"_s, u"Pagar Parcialmente"_s);
    GbMetodoPago = new QGroupBox(u"Método de Pago"_s, this);
    GbMetodoPago->setObjectName(u"GbMetodoPago"_s);
    CmbMetodoPago = new QComboBox(GbMetodoPago);
    CmbMetodoPago->setObjectName(u"CmbMetodoPago"_s);
    CmbMetodoPago->addItems(metodosDePago());
    TxtCuenta = new QLineEdit(GbMetodoPago);
    TxtCuenta->setObjectName(u"TxtCuenta"_s);
    auto* metodo = new QFormLayout(GbMetodoPago);
    metodo->addRow(CmbMetodoPago);
    metodo->addRow(u"Cuenta:"_s, TxtCuenta);
    BtnPagoTotal = boton(this, u"BtnPagoTotal"_s, u"Pago Total"_s);
    BtnEstadoDeCuenta = boton(this, u"BtnEstadoDeCuenta"_s, u"Estado de Cuenta"_s);
    BtnCancelacionPagos = boton(this, u"BtnCancelacionPagos"_s, u"Cancelación de Pagos"_s);

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(new QLabel(u"Proveedor"_s, this));
    arriba->addWidget(CmbProveedor, 1);
    arriba->addWidget(ChkTodos);
    arriba->addStretch();
    arriba->addWidget(BtnEstadoDeCuenta);
    arriba->addWidget(BtnCancelacionPagos);
    auto* totales = new QGridLayout;
    totales->addWidget(new QLabel(u"Adeudo Total:"_s, this), 0, 0);
    totales->addWidget(LblAdeudoTotal, 0, 1);
    totales->addWidget(new QLabel(u"Adeudo al corriente:"_s, this), 1, 0);
    totales->addWidget(LblAlCorriente, 1, 1);
    totales->addWidget(new QLabel(u"Adeudo Vencido:"_s, this), 2, 0);
    totales->addWidget(LblVencido, 2, 1);
    totales->addWidget(LblTituloSeleccionado, 3, 0);
    totales->addWidget(LblSeleccionado, 3, 1);
    auto* pagos = new QGridLayout;
    pagos->addWidget(new QLabel(u"Fecha Pago:"_s, this), 0, 0);
    pagos->addWidget(DtpFechaPago, 0, 1);
    pagos->addWidget(BtnReasignarFecha, 0, 2);
    pagos->addWidget(LblCantidadAPagar, 1, 0);
    pagos->addWidget(TxtCantidadAPagar, 1, 1);
    pagos->addWidget(BtnPagarParcialmente, 1, 2);
    pagos->addWidget(GbMetodoPago, 2, 0, 1, 2);
    pagos->addWidget(BtnPagoTotal, 2, 2);
    auto* abajo = new QHBoxLayout;
    abajo->addLayout(totales);
    abajo->addStretch();
    abajo->addLayout(pagos);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Barra);
    v->addLayout(arriba);
    v->addWidget(DBGrid1, 1);
    v->addLayout(abajo);

    // Both the button and Enter in the amount field lead to the same partial-payment handler.
    // Selection changes keep the selected-debt summary in step with the grid.
    connect(CmbProveedor, &QComboBox::currentIndexChanged, this, &TFrmCuentasxPagar::CmbProveedorChange);
    connect(ChkTodos, &QCheckBox::clicked, this, &TFrmCuentasxPagar::ChkTodosClick);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFrmCuentasxPagar::DBGrid1Click);
    connect(BtnPagarParcialmente, &QPushButton::clicked, this, &TFrmCuentasxPagar::BtnPagarParcialmenteClick);
    connect(TxtCantidadAPagar, &QLineEdit::returnPressed, this,
            &TFrmCuentasxPagar::BtnPagarParcialmenteClick);
    connect(BtnPagoTotal, &QPushButton::clicked, this, &TFrmCuentasxPagar::BtnPagoTotalClick);
    connect(BtnReasignarFecha, &QPushButton::clicked, this, &TFrmCuentasxPagar::BtnReasignarFechaClick);
    connect(BtnEstadoDeCuenta, &QPushButton::clicked, this, &TFrmCuentasxPagar::BtnEstadoDeCuentaClick);
    connect(BtnCancelacionPagos, &QPushButton::clicked, this, &TFrmCuentasxPagar::BtnCancelacionPagosClick);

    // When the context has no permission test, the lambda answers false, so the optional buttons
    // and the partial-payment controls stay hidden.
    const auto tiene = [this](int m) { return m_ctx.activado && m_ctx.activado(m); };
    namespace mod = core::modulo;
    protegido(this, [&] {
        BtnEstadoDeCuenta->setVisible(tiene(mod::EstadoDeCuentaProveedores));
        const bool parcial = tiene(mod::PagarParcialmente);
        LblCantidadAPagar->setVisible(parcial);
        TxtCantidadAPagar->setVisible(parcial);
        BtnPagarParcialmente->setVisible(parcial);
        BtnCancelacionPagos->setVisible(tiene(mod::CancelacionPagosProveedores));
        QList<QPair<QString, qint64>> filas;
        // Sorting by name uses the dialect's name ordering, with Id as a tie-break so suppliers
        // with equal names keep a stable order. indiceproveedores is filled with the combo so
        // proveedorVista can map the chosen entry back to its id.
        vt::db::Query q(m_ctx.db, u"SELECT Id, Nombre FROM tblcat_proveedores ORDER BY "_s +
                                      vt::db::nameOrder(u"Nombre"_s) + u", Id"_s);
        q.exec();
        while (q.next())
            filas.append({q.text(u"Nombre"_s), q.integer(u"Id"_s)});
        llenarLista(CmbProveedor, filas, indiceproveedores);
    });
    FrmCuentasxPagar = this;
}

// Returns no value when the combo has no supplier chosen, which leerLista uses to decide whether
// anything can be listed.
std::optional<qint64> TFrmCuentasxPagar::proveedorVista() const {
    return idElegido(CmbProveedor, indiceproveedores);
}

void TFrmCuentasxPagar::leerLista() {
    protegido(this, [this] {
        const bool todos = ChkTodos->isChecked();
        const auto proveedor = proveedorVista();
        DBGrid1->setColumnHidden(5, !todos);
        // The query still runs, with supplier id -1, so the grid is replaced rather than left
        // showing the previous supplier's rows. The three totals show a zero Money.
        if (!todos && !proveedor) {
            // No supplier chosen: nothing to show.
            QCuentas->ejecutar(m_ctx.db, consultaCuentasxPagar(false), {{u"proveedor"_s, qint64(-1)}});
            for (QLabel* l : {LblAdeudoTotal, LblAlCorriente, LblVencido})
                l->setText(Money().toCurrencyString());
            return;
        }
        QVariantMap params;
        if (!todos)
            params.insert(u"proveedor"_s, *proveedor);
        QCuentas->ejecutar(m_ctx.db, consultaCuentasxPagar(todos), params);
        // The totals are taken against the same current clock that decides the overdue row colour.
        const Adeudos a = adeudos(m_ctx.db, todos ? std::nullopt : proveedor, vt::clock::now());
        LblAdeudoTotal->setText(a.total.toCurrencyString());
        LblAlCorriente->setText(a.alCorriente.toCurrencyString());
        LblVencido->setText(a.vencido.toCurrencyString());
    });
    // This call sits outside protegido, so the summary and the partial-payment controls are reset
    // even when the reload fails.
    DBGrid1Click();
}

void TFrmCuentasxPagar::CmbProveedorChange() {
    // Choosing a supplier narrows the list back to it. setChecked does not emit clicked, so
    // ChkTodosClick is not triggered and leerLista runs only once.
    ChkTodos->setChecked(false);
    leerLista();
}

void TFrmCuentasxPagar::ChkTodosClick() {
    leerLista();
}

// Returns -1 when the grid has no current index.
int TFrmCuentasxPagar::filaActual() const {
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Collects the ids of the selected rows. If nothing is selected, it falls back to the current row
// alone, and it returns an empty list when there is neither. The ids are sorted ascending, so
// selecting rows with ids 42 and 7 gives [7, 42].
QList<qint64> TFrmCuentasxPagar::seleccionadas() const {
    QList<qint64> ids;
    const QModelIndexList filas = DBGrid1->selectionModel()->selectedRows();
    for (const QModelIndex& i : filas)
        ids << QCuentas->valor(i.row(), u"Id"_s).toLongLong();
    if (ids.isEmpty() && filaActual() >= 0)
        ids << QCuentas->valor(filaActual(), u"Id"_s).toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// With two or more rows selected, the Saldo values are summed and the sum is shown, and partial
// payment is disabled because it works on a single row. With zero or one row, the summary is
// hidden and partial payment is enabled again.
void TFrmCuentasxPagar::DBGrid1Click() {
    const QModelIndexList filas = DBGrid1->selectionModel()->selectedRows();
    const bool varias = filas.size() >= 2;
    if (varias) {
        Money suma;
        for (const QModelIndex& i : filas)
            suma += Money::fromUnits(QCuentas->valor(i.row(), u"Saldo"_s).toLongLong());
        LblSeleccionado->setText(suma.toCurrencyString());
    }
    LblTituloSeleccionado->setVisible(varias);
    LblSeleccionado->setVisible(varias);
    TxtCantidadAPagar->setEnabled(!varias);
    BtnPagarParcialmente->setEnabled(!varias);
}

// Acts only on the current row, and not while several rows are selected.
void TFrmCuentasxPagar::BtnPagarParcialmenteClick() {
    const int fila = filaActual();
    if (fila < 0 || !BtnPagarParcialmente->isEnabled())
        return;
    const qint64 cuenta = QCuentas->valor(fila, u"Id"_s).toLongLong();
    Money cantidad;
    // The typed amount is parsed and rounded to cents. A parse failure reported by protegido ends
    // the handler here.
    if (!protegido(this, [&] { cantidad = vt::cents(leerCantidad(TxtCantidadAPagar->text())); }))
        return;
    // Zero and negative amounts are refused.
    if (cantidad <= Money()) {
        vt::ui::dialogs().warning(this, msgPagoMayorACero());
        return;
    }
    // In cents: the balance as the grid shows it.
    if (cantidad > vt::cents(Money::fromUnits(QCuentas->valor(fila, u"Saldo"_s).toLongLong()))) {
        vt::ui::dialogs().warning(this, msgCantidadMayorAlSaldo());
        return;
    }
    if (!vt::ui::dialogs().question(
            this, textoPagoDocumento(QCuentas->valor(fila, u"Documento"_s).toString(),
                                     QCuentas->valor(fila, u"nomproveedor"_s).toString(), cantidad)))
        return;
    // If the payment fails, the handler returns early, so the amount stays in the field and the
    // grid is not reloaded.
    if (!protegido(this, [&] {
            pagarParcialmente(m_ctx.db, cuenta, cantidad, {CmbMetodoPago->currentText(), TxtCuenta->text()});
        }))
        return;
    TxtCantidadAPagar->clear();
    leerLista();
}

void TFrmCuentasxPagar::BtnPagoTotalClick() {
    const QList<qint64> cuentas = seleccionadas();
    if (cuentas.isEmpty())
        return;
    QString pregunta = u"¿Realizar pago de los DOCUMENTOS seleccionados?"_s;
    // For a single document, the question names the document, the supplier and its full balance
    // instead of the generic wording.
    if (cuentas.size() < 2) {
        const int fila = filaActual();
        pregunta = textoPagoDocumento(QCuentas->valor(fila, u"Documento"_s).toString(),
                                      QCuentas->valor(fila, u"nomproveedor"_s).toString(),
                                      Money::fromUnits(QCuentas->valor(fila, u"Saldo"_s).toLongLong()));
    }
    if (!vt::ui::dialogs().question(this, pregunta))
        return;
    // Unlike the partial path, the list is reloaded whether or not the payment succeeded.
    protegido(this, [&] {
        pagarTotal(m_ctx.db, cuentas, {CmbMetodoPago->currentText(), TxtCuenta->text()});
    });
    leerLista();
}

void TFrmCuentasxPagar::BtnReasignarFechaClick() {
    const int fila = filaActual();
    if (fila < 0)
        return;
    if (!vt::ui::dialogs().question(this,
                                    u"Estas seguro de querer reasignar la fecha de pago del documento: "_s +
                                        QCuentas->valor(fila, u"Documento"_s).toString() + u"?"_s))
        return;
    const qint64 cuenta = QCuentas->valor(fila, u"Id"_s).toLongLong();
    // Only the date part of DtpFechaPago is passed, so any time it shows is dropped.
    protegido(this, [&] { reasignarFecha(m_ctx.db, cuenta, DtpFechaPago->date()); });
    leerLista();
}

void TFrmCuentasxPagar::BtnEstadoDeCuentaClick() {
    const bool todos = ChkTodos->isChecked();
    protegido(this, [&] {
        vt::db::Query q(m_ctx.db, consultaEstadoDeCuentaxPagar(todos));
        // When no supplier is chosen, the report is bound to id -1.
        if (!todos)
            q.bind(u"proveedor"_s, proveedorVista().value_or(-1));
        q.exec();
        mostrarReporte(u"EstadoDeCuentaxPagar.vtr"_s,
                       {std::make_shared<vt::report::SqlDataset>(u"FDSEsstadoDECuenta"_s, q.raw(),
                                                                 QStringList{u"Cantidad"_s, u"Saldo"_s})},
                       this);
    });
}

void TFrmCuentasxPagar::BtnCancelacionPagosClick() {
    if (!FrmCancelaCuentasxpagar)
        return;
    // Padre is set before the modal exec so a cancellation made in the dialog can refresh this
    // list.
    FrmCancelaCuentasxpagar->Padre = this;
    FrmCancelaCuentasxpagar->exec();
}

TFrmCancelaCuentasxpagar::TFrmCancelaCuentasxpagar(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmCancelaCuentasxpagar"_s);
    setWindowTitle(u"Cancelación Pagos"_s);
    using F = ModeloLista::Formato;
    QPagos = new ModeloLista({{u"Id"_s, u"Id"_s},
                              {u"Fecha"_s, u"Fecha"_s, F::FechaHora},
                              {u"ProveedorNom"_s, u"Proveedor"_s},
                              {u"Cantidad"_s, u"Cantidad"_s, F::Dinero},
                              {u"MetodoPago"_s, u"Método de Pago"_s},
                              {u"NoCuenta"_s, u"Cuenta"_s}},
                             this);
    DBGrid1 = rejilla(this, u"DBGrid1"_s, QPagos);
    BtnCancelarPago = boton(this, u"BtnCancelarPago"_s, u"Cancelar Pago"_s);
    auto* v = new QVBoxLayout(this);
    v->addWidget(DBGrid1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(BtnCancelarPago);
    v->addLayout(h);
    resize(640, 400);
    connect(BtnCancelarPago, &QPushButton::clicked, this, &TFrmCancelaCuentasxpagar::BtnCancelarPagoClick);
}

// The payments are reloaded every time the dialog is shown, so payments made since it was last
// open appear.
void TFrmCancelaCuentasxpagar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    leerPagos();
}

void TFrmCancelaCuentasxpagar::leerPagos() {
    protegido(this, [this] { QPagos->ejecutar(m_ctx.db, consultaPagosProveedores()); });
}

void TFrmCancelaCuentasxpagar::BtnCancelarPagoClick() {
    // A result of 0 is treated as no payment chosen, and the handler stops before asking.
    const qint64 pago = idActual(DBGrid1, QPagos, u"Id"_s);
    if (pago == 0 || !vt::ui::dialogs().question(this, u"Cancelar el Pago?"_s))
        return;
    // On failure the dialog stays open. On success the list window is refreshed if it still
    // exists, and the dialog is then closed with accept.
    if (!protegido(this, [&] { cancelarPagoProveedor(m_ctx.db, pago); }))
        return;
    if (Padre)
        Padre->leerLista();
    accept();
}
