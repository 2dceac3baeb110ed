/*
 * Captures a purchase order into a work table reached through the `captura` connection, turns it
 * into a stored order and shows it as a report. The history dialog lists stored orders and can
 * reprint one, load one back, or delete one. Each action in the order window writes to the table
 * first and then calls leerCaptura, which refills the grid model from the table and recomputes the
 * sums. Cell edits go back to the table through celdaEditada, and the m_leyendo flag silences that
 * path while the grid is being refilled. The history dialog acts on the order window through its
 * Padre pointer, which BtnHistorialClick sets just before running the dialog modally.
 */
#include "purchasing/forms/frm_orden_de_compra.h"

#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "core/permissions.h"
#include "inventory/forms/frm_busca_productos.h"
#include "inventory/forms/product_search_caller.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/dataset.h"
#include "platform/report/report.h"
#include "platform/report/ui/designer.h"
#include "platform/ui/activation.h"
#include "platform/ui/number_delegate.h"
#include "purchasing/consulta_compras.h"
#include "purchasing/forms/barra_maximizado.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;
using vt::Money;

// Each QPointer becomes null when its widget is destroyed, and BtnHistorialClick does nothing
// while the history handle is null.
QPointer<TFrmOrdenDeCompra> FrmOrdenDeCompra;
QPointer<TFrmHistorialOrdenesCompra> FrmHistorialOrdenesCompra;

namespace {

// The same template serves printing a processed order and the report design button.
const QString kPlantilla = u"OrdenDeCompraMexico.vtr"_s;

// The order must match the header labels set in the constructor; the line id is kept in the
// ColCantidad item under Qt::UserRole, not in a column of its own.
enum Col { ColCantidad, ColProveedor, ColNombre, ColInterno, ColBarras, ColCosto, ColImporte };

QLineEdit* caja(QWidget* parent, const QString& nombre) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nombre);
    return e;
}

// Uses the current locale and the fewest digits that still give back the value, e.g. 3.0 gives "3"
// and 2.5 gives "2.5", or "2,5" where the comma is the decimal point.
QString numero(double v) {
    return QLocale().toString(v, 'f', QLocale::FloatingPointShortest);
}

} // namespace

TFrmOrdenDeCompra::TFrmOrdenDeCompra(Contexto contexto, QSqlDatabase captura, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto))
    , m_captura(captura.isValid() ? std::move(captura) : m_ctx.db) {
    setObjectName(u"FrmOrdenDeCompra"_s);
    setWindowTitle(u"Ordenes de Compra"_s);
    Barra = new BarraMaximizado(this);
    CmbProveedor = new QComboBox(this);
    CmbProveedor->setObjectName(u"CmbProveedor"_s);
    Edit3 = caja(this, u"Edit3"_s);
    BtnBuscar = boton(this, u"BtnBuscar"_s, u"Buscar"_s);
    LblProducto = new QLabel(this);
    LblProducto->setObjectName(u"LblProducto"_s);
    TxtCantidad = caja(this, u"TxtCantidad"_s);
    soloNumeros(TxtCantidad, true);
    TxtCosto = caja(this, u"TxtCosto"_s);
    soloNumeros(TxtCosto, true);
    BtnAgregar = boton(this, u"BtnAgregar"_s, u"Agregar"_s);
    QCaptura = new QStandardItemModel(0, 7, this);
    QCaptura->setHorizontalHeaderLabels({u"Cantidad"_s, u"Codigo De Proveedor"_s, u"Producto"_s,
                                         u"Codigo Interno"_s, u"Codigo De Barras"_s, u"Costo"_s,
                                         u"Importe"_s});
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setModel(QCaptura);
    // Only Cantidad and Costo get number delegates; numeroCelda reuses them so that values written
    // at fill time look the way these columns show them.
    DBGrid1->setItemDelegateForColumn(ColCantidad, new vt::ui::NumberDelegate(4, 0, false, DBGrid1));
    DBGrid1->setItemDelegateForColumn(ColCosto, new vt::ui::NumberDelegate(4, 2, false, DBGrid1));
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    LblNumeroProductos = new QLabel(this);
    LblNumeroProductos->setObjectName(u"LblNumeroProductos"_s);
    LblTotalFactura = new QLabel(this);
    LblTotalFactura->setObjectName(u"LblTotalFactura"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"&Borrar Prod."_s);
    BtnCancelar = boton(this, u"BtnCancelar"_s, u"&Cancelar"_s);
    BtnAceptar = boton(this, u"BtnAceptar"_s, u"&Aceptar"_s);
    BtnHistorial = boton(this, u"BtnHistorial"_s, u"Historial"_s);
    BtnModificarReporte = boton(this, u"BtnModificarReporte"_s, u"Modificar Reporte"_s);

    auto* proveedor = new QHBoxLayout;
    proveedor->addWidget(new QLabel(u"Proveedor"_s, this));
    proveedor->addWidget(CmbProveedor, 1);
    proveedor->addStretch();
    proveedor->addWidget(BtnHistorial);
    proveedor->addWidget(BtnModificarReporte);
    auto* linea = new QGridLayout;
    linea->addWidget(new QLabel(u"Clave"_s, this), 0, 0);
    linea->addWidget(new QLabel(u"Producto"_s, this), 0, 2);
    linea->addWidget(new QLabel(u"Cantidad"_s, this), 0, 3);
    linea->addWidget(new QLabel(u"Costo"_s, this), 0, 4);
    linea->addWidget(Edit3, 1, 0);
    linea->addWidget(BtnBuscar, 1, 1);
    linea->addWidget(LblProducto, 1, 2);
    linea->addWidget(TxtCantidad, 1, 3);
    linea->addWidget(TxtCosto, 1, 4);
    linea->addWidget(BtnAgregar, 1, 5);
    linea->setColumnStretch(2, 1);
    auto* pie = new QHBoxLayout;
    pie->addWidget(BtnBorrar);
    pie->addWidget(BtnCancelar);
    pie->addWidget(BtnAceptar);
    pie->addStretch();
    pie->addWidget(new QLabel(u"Número Productos"_s, this));
    pie->addWidget(LblNumeroProductos);
    pie->addWidget(new QLabel(u"Total Factura"_s, this));
    pie->addWidget(LblTotalFactura);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Barra);
    v->addLayout(proveedor);
    v->addLayout(linea);
    v->addWidget(DBGrid1, 1);
    v->addLayout(pie);

    // Handed to the product search window in BtnBuscarClick as its Padre4.
    m_buscador = new inventory::forms::BoxCaller(Edit3);
    Edit3->installEventFilter(this);
    TxtCantidad->installEventFilter(this);
    TxtCosto->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    connect(BtnBuscar, &QPushButton::clicked, this, &TFrmOrdenDeCompra::BtnBuscarClick);
    connect(BtnAgregar, &QPushButton::clicked, this, &TFrmOrdenDeCompra::BtnAgregarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmOrdenDeCompra::BtnBorrarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmOrdenDeCompra::BtnCancelarClick);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmOrdenDeCompra::BtnAceptarClick);
    connect(BtnHistorial, &QPushButton::clicked, this, &TFrmOrdenDeCompra::BtnHistorialClick);
    // Grid edits are written back to the capture table; celdaEditada returns at once while
    // leerCaptura is filling.
    connect(QCaptura, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem* i) { celdaEditada(i->row()); });
    // A row change recomputes the sums from the table; leerCaptura moving to the last row also
    // triggers this.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmOrdenDeCompra::calcularSumas);
    // Enabled only when the context has an activation check and that check grants
    // ModificarReportes; the designer fills the report with datosOrden for order 0.
    vt::report::ui::setUpDesignButton(
        BtnModificarReporte, m_ctx.activado && m_ctx.activado(core::modulo::ModificarReportes),
        [] { return vt::paths::path(u"Reportes/"_s + kPlantilla); },
        [this](vt::report::Report& r) { datosOrden(r, m_ctx.db, 0); });

    // Both lists are filled at construction; on later activations only the suppliers are reread,
    // and the chosen one is kept.
    leerCaptura();
    leerProveedores();
    vt::ui::onActivation(this, [this] { leerProveedores(); });
    FrmOrdenDeCompra = this;
}

// Keyboard path of the capture line: Enter moves Clave → Cantidad → Costo → add, Down jumps from
// Clave to the grid, and Enter on the grid returns to Clave. Every handled key returns true, so
// the widget itself never receives it.
bool TFrmOrdenDeCompra::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == Edit3 && enter) {
            // An empty Clave opens the search window; text made only of spaces is consumed with no
            // lookup.
            if (Edit3->text().isEmpty())
                BtnBuscarClick();
            else if (!Edit3->text().trimmed().isEmpty())
                buscarProducto();
            return true;
        }
        if (watched == Edit3 && key == Qt::Key_Down) {
            DBGrid1->setFocus();
            return true;
        }
        if (watched == TxtCantidad && enter) {
            TxtCosto->setFocus();
            return true;
        }
        if (watched == TxtCosto && enter) {
            BtnAgregarClick();
            return true;
        }
        if (watched == DBGrid1 && enter) {
            // Rebuilds the grid from the table, so any cell still showing a value celdaEditada
            // could not store goes back to the stored value.
            leerCaptura();
            Edit3->setFocus();
            return true;
        }
    }
    if (watched == Edit3 && e->type() == QEvent::FocusOut) {
        // Leaving "Clave" with text looks it up (not when a message or popup took the focus).
        const auto razon = static_cast<QFocusEvent*>(e)->reason();
        // Skipped when the product already found has an id equal to the text. For example, after
        // Enter looks it up and moves focus to Cantidad, leaving Clave does not look it up a
        // second time.
        if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason &&
            !Edit3->text().isEmpty() && !(m_producto && m_producto->id == Edit3->text()))
            buscarProducto();
    }
    return QWidget::eventFilter(watched, e);
}

// The chosen supplier is remembered by id before the refill and chosen again afterwards; rows are
// sorted by name and then Id, so equal names keep a stable order.
void TFrmOrdenDeCompra::leerProveedores() {
    protegido(this, [this] {
        const auto actual = idElegido(CmbProveedor, indiceproveedores);
        QList<QPair<QString, qint64>> filas;
        vt::db::Query q(m_ctx.db, u"SELECT Id, Nombre FROM tblcat_proveedores ORDER BY "_s +
                                      vt::db::nameOrder(u"Nombre"_s) + u", Id"_s);
        q.exec();
        while (q.next())
            filas.append({q.text(u"Nombre"_s), q.integer(u"Id"_s)});
        llenarLista(CmbProveedor, filas, indiceproveedores);
        if (actual)
            elegirPorId(CmbProveedor, indiceproveedores, *actual);
    });
}

void TFrmOrdenDeCompra::leerCaptura() {
    // Cleared after protegido returns, whether or not the fill succeeded.
    m_leyendo = true;
    protegido(this, [this] {
        QCaptura->removeRows(0, QCaptura->rowCount());
        for (const LineaOrden& l : lineasCaptura(m_captura)) {
            const auto item = [](const QString& texto, bool editable, const QVariant& id = {}) {
                auto* i = new QStandardItem(texto);
                i->setEditable(editable);
                if (id.isValid())
                    i->setData(id, Qt::UserRole);
                return i;
            };
            // Quantity and cost in full, as their columns show them (the cost with its four decimals).
            const QString cantidad = numeroCelda(ColCantidad, l.cantidad);
            const QString costo = numeroCelda(ColCosto, QVariant::fromValue(l.costo));
            // Only Cantidad, supplier code, name and cost are editable. Importe is computed here
            // as cost times quantity, e.g. 3 at 12.50 shows 37.50 in currency format.
            QCaptura->appendRow({item(cantidad, true, l.id), item(l.codigoDeProveedor, true),
                                 item(l.nombre, true), item(l.codigoInterno, false),
                                 item(l.codigoDeBarras, false), item(costo, true),
                                 item(l.costo.times(l.cantidad).toCurrencyString(), false)});
        }
    });
    m_leyendo = false;
    // Moving to the last row emits currentRowChanged, which already runs calcularSumas; the
    // explicit call below covers an empty capture or a current row that did not change.
    if (QCaptura->rowCount() > 0)
        DBGrid1->setCurrentIndex(QCaptura->index(QCaptura->rowCount() - 1, 0));
    calcularSumas();
}

// Columns with no NumberDelegate fall back to QVariant::toString.
QString TFrmOrdenDeCompra::numeroCelda(int columna, const QVariant& valor) const {
    if (const auto* d = qobject_cast<const vt::ui::NumberDelegate*>(DBGrid1->itemDelegateForColumn(columna)))
        return d->text(valor);
    return valor.toString();
}

// Sums are read from the capture table through sumasOrden, not added up from the grid cells.
void TFrmOrdenDeCompra::calcularSumas() {
    protegido(this, [this] {
        const SumasOrden s = sumasOrden(m_captura);
        LblTotalFactura->setText(s.total.toCurrencyString());
        LblNumeroProductos->setText(numero(s.productos));
    });
}

// Gives 0 when no row is current, and BtnBorrarClick passes that value straight to
// borrarLineaOrden.
qint64 TFrmOrdenDeCompra::lineaActual() const {
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? QCaptura->item(i.row(), ColCantidad)->data(Qt::UserRole).toLongLong() : 0;
}

// All four editable fields of the row are written together, whatever cell changed. The sums are
// recomputed even when the write fails; the Importe cell is not touched here and is refreshed by
// the next leerCaptura.
void TFrmOrdenDeCompra::celdaEditada(int fila) {
    if (m_leyendo)
        return;
    const auto texto = [&](int c) { return QCaptura->item(fila, c)->text(); };
    // A value that cannot be stored is left out: the row keeps what it had.
    // The cells hold the stored values in full, so the ones not edited are written as they were read.
    try {
        LineaOrden l;
        l.id = QCaptura->item(fila, ColCantidad)->data(Qt::UserRole).toLongLong();
        l.cantidad = leerNumero(texto(ColCantidad));
        l.codigoDeProveedor = texto(ColProveedor);
        l.nombre = texto(ColNombre);
        l.costo = leerCantidad(texto(ColCosto));
        actualizarLineaOrden(m_captura, l);
    } catch (const vt::BusinessError& e) {
        qCInfo(lcPurchasing) << "order line not stored:" << e.message();
    } catch (const vt::DbError& e) {
        qCWarning(lcPurchasing) << "order line not stored:" << e.text();
    }
    calcularSumas();
}

// Returns false both when protegido catches an error and when nothing matches. Only a missing
// product resets m_producto, so after an error the product found earlier is kept.
bool TFrmOrdenDeCompra::buscarProducto() {
    std::optional<ProductoOrden> p;
    if (!protegido(this, [&] { p = buscarProductoOrden(m_ctx.db, Edit3->text()); }))
        return false;
    if (!p) {
        m_producto.reset();
        vt::ui::dialogs().warning(this, u"No existe el producto"_s);
        Edit3->setFocus();
        Edit3->selectAll();
        return false;
    }
    m_producto = p;
    LblProducto->setText(p->parte);
    // Two decimals with the locale's decimal point, e.g. a cost of 12.5 shows "12,50" where the
    // comma is the separator.
    TxtCosto->setText(p->costo.toString(2).replace(u'.', QLocale().decimalPoint()));
    TxtCantidad->setFocus();
    return true;
}

void TFrmOrdenDeCompra::BtnBuscarClick() {
    TFrmBuscaProductos* f = inventory::forms::newFrmBuscaProductos(this);
    // The search window deletes itself when closed and is tied to Clave through m_buscador.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Ventana = 10;
    f->Padre4 = m_buscador;
    f->show();
}

// Text that leerNumero rejects counts as 0 and gets the same warning as zero or a negative number;
// the !(x > 0) test also rejects NaN.
void TFrmOrdenDeCompra::BtnAgregarClick() {
    double cantidad = 0;
    try {
        cantidad = leerNumero(TxtCantidad->text());
    } catch (const vt::BusinessError&) {
    }
    if (!(cantidad > 0)) {
        vt::ui::dialogs().warning(this, msgCantidadMayorACero());
        TxtCantidad->setFocus();
        TxtCantidad->selectAll();
        return;
    }
    // Requires a product from buscarProducto; a lookup that found nothing has already reset
    // m_producto.
    if (!m_producto) {
        vt::ui::dialogs().warning(this, u"No existe el producto"_s);
        Edit3->setFocus();
        return;
    }
    // On failure the inputs stay for another try; on success they are cleared and focus returns to
    // Clave before the capture is reread.
    if (!protegido(this, [&] { agregarLineaOrden(m_captura, *m_producto, cantidad); }))
        return;
    m_producto.reset();
    TxtCosto->clear();
    Edit3->clear();
    TxtCantidad->clear();
    LblProducto->clear();
    Edit3->setFocus();
    leerCaptura();
}

void TFrmOrdenDeCompra::BtnBorrarClick() {
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid())
        return;
    const QString nombre = QCaptura->item(i.row(), ColNombre)->text();
    if (!vt::ui::dialogs().question(this,
                                    u"Estas seguro de querer eliminar el producto "_s + nombre + u"?"_s))
        return;
    // The capture is reread even when the delete failed, so the grid keeps matching the table.
    protegido(this, [&] { borrarLineaOrden(m_captura, lineaActual()); });
    leerCaptura();
}

void TFrmOrdenDeCompra::BtnCancelarClick() {
    if (!vt::ui::dialogs().question(this, u"Estas seguro de querer cancelar toda la compra?"_s))
        return;
    protegido(this, [&] { cancelarCapturaOrden(m_captura); });
    leerCaptura();
    // Blanked after leerCaptura, so the labels end empty instead of showing the zero sums it has
    // just written.
    LblTotalFactura->clear();
    LblNumeroProductos->clear();
}

void TFrmOrdenDeCompra::BtnAceptarClick() {
    const auto proveedor = idElegido(CmbProveedor, indiceproveedores);
    if (!proveedor) {
        vt::ui::dialogs().warning(this, u"Por favor selecciona un proveedor!"_s);
        return;
    }
    if (!vt::ui::dialogs().question(this, u"Estas seguro de procesar la orden de compra?"_s))
        return;
    // The capture is reread whether processing worked or not; the preview opens only on success,
    // for the order id that procesarOrden returned.
    qint64 orden = 0;
    const bool hecho = protegido(
        this, [&] { orden = procesarOrden(m_ctx.db, m_captura, *proveedor, CmbProveedor->currentText()); });
    leerCaptura();
    if (!hecho)
        return;
    LblTotalFactura->clear();
    LblNumeroProductos->clear();
    imprimirOrden(orden);
}

void TFrmOrdenDeCompra::imprimirOrden(qint64 orden) {
    protegido(this, [&] {
        mostrarReporte(
            kPlantilla, [&](vt::report::Report& r) { datosOrden(r, m_ctx.db, orden); }, this);
    });
}

void TFrmOrdenDeCompra::BtnHistorialClick() {
    if (!FrmHistorialOrdenesCompra)
        return;
    // The dialog acts on this window until Padre is set again or the window is destroyed.
    FrmHistorialOrdenesCompra->Padre = this;
    FrmHistorialOrdenesCompra->exec();
}

TFrmHistorialOrdenesCompra::TFrmHistorialOrdenesCompra(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmHistorialOrdenesCompra"_s);
    setWindowTitle(u"Historial Órdenes de Compra"_s);
    using F = ModeloLista::Formato;
    // The Tipo field is shown under the heading Proveedor.
    QOrdenes = new ModeloLista(
        {{u"Id"_s, u"Orden"_s}, {u"Fecha"_s, u"Fecha"_s, F::FechaHora}, {u"Tipo"_s, u"Proveedor"_s}}, this);
    QDetalle = new ModeloLista({{u"Cantidad"_s, u"Cantidad"_s},
                                {u"Nombre"_s, u"Nombre"_s},
                                {u"CodigoInterno"_s, u"CodigoInterno"_s},
                                {u"CodigoDeProveedor"_s, u"CodigoDeProveedor"_s},
                                {u"Costo"_s, u"Costo"_s, F::Dinero}},
                               this);
    GridOrdenes = rejilla(this, u"GridOrdenes"_s, QOrdenes);
    GridDetalle = rejilla(this, u"GridDetalle"_s, QDetalle);
    BtnReimprimir = boton(this, u"BtnReimprimir"_s, u"Reimprimir"_s);
    BtnCargar = boton(this, u"BtnCargar"_s, u"Cargar"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"Borrar"_s);
    auto* botones = new QHBoxLayout;
    botones->addWidget(BtnReimprimir);
    botones->addWidget(BtnCargar);
    botones->addWidget(BtnBorrar);
    botones->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(botones);
    v->addWidget(GridOrdenes, 2);
    v->addWidget(new QLabel(u"Detalle"_s, this));
    v->addWidget(GridDetalle, 1);
    resize(640, 480);

    connect(BtnReimprimir, &QPushButton::clicked, this, &TFrmHistorialOrdenesCompra::BtnReimprimirClick);
    connect(BtnCargar, &QPushButton::clicked, this, &TFrmHistorialOrdenesCompra::BtnCargarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmHistorialOrdenesCompra::BtnBorrarClick);
    connect(GridOrdenes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmHistorialOrdenesCompra::leerDetalle);
    // Also refreshes the detail after every reread of QOrdenes, because a model reset may change
    // the current row without sending currentRowChanged.
    connect(QOrdenes, &QAbstractItemModel::modelReset, this, &TFrmHistorialOrdenesCompra::leerDetalle);
}

void TFrmHistorialOrdenesCompra::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Orders are reread each time the dialog is shown, so every exec from BtnHistorialClick starts
    // from current data.
    leerOrdenes();
}

void TFrmHistorialOrdenesCompra::leerOrdenes() {
    protegido(this, [this] { QOrdenes->ejecutar(m_ctx.db, consultaHistorialOrdenes()); });
}

void TFrmHistorialOrdenesCompra::leerDetalle() {
    protegido(this, [this] {
        // The detail query takes the id under GridOrdenes' current row as its saldo parameter.
        QDetalle->ejecutar(m_ctx.db, consultaDetalleOrden(), {{u"saldo"_s, ordenActual()}});
    });
}

qint64 TFrmHistorialOrdenesCompra::ordenActual() const {
    return idActual(GridOrdenes, QOrdenes, u"Id"_s);
}

void TFrmHistorialOrdenesCompra::BtnReimprimirClick() {
    const qint64 orden = ordenActual();
    // Padre is a QPointer, so once the order window is gone this button and Cargar do nothing.
    if (orden == 0 || !Padre)
        return;
    Padre->imprimirOrden(orden);
}

void TFrmHistorialOrdenesCompra::BtnCargarClick() {
    const qint64 orden = ordenActual();
    if (orden == 0 || !Padre)
        return;
    bool conFilas = false;
    // Confirmation is asked only when the capture already has lines; a read error stops before
    // anything is loaded.
    if (!protegido(this, [&] { conFilas = !lineasCaptura(Padre->captura()).isEmpty(); }))
        return;
    if (conFilas && !vt::ui::dialogs().question(
                        this, u"Estas seguro de querer borrar la captura actual y cargar la seleccionada?"_s))
        return;
    // Loads into the parent's capture connection, not m_ctx.db, and the parent's grid is reread
    // even if loading failed.
    protegido(this, [&] { cargarOrden(m_ctx.db, Padre->captura(), orden); });
    Padre->leerCaptura();
}

void TFrmHistorialOrdenesCompra::BtnBorrarClick() {
    const qint64 orden = ordenActual();
    // Unlike Reimprimir and Cargar, this needs no Padre; the list is reread and the notice shown
    // only after a successful delete.
    if (orden == 0)
        return;
    if (!vt::ui::dialogs().question(this, u"Estas seguro de querer eliminar la orden de compra: "_s +
                                              QString::number(orden) + u"?"_s))
        return;
    if (!protegido(this, [&] { borrarOrden(m_ctx.db, orden); }))
        return;
    leerOrdenes();
    vt::ui::dialogs().information(this, u"Se ha borrado la orden de compra seleccionada!"_s);
}
