/*
 * Captures a purchase and lists the saved purchases that can be reopened into it. The clerk picks
 * a supplier, invoice and parameters, then types a code; SelPro looks it up and fills the cost.
 * Agregar appends a line built by nuevaLinea to m_compra. CalcTot then rereads the header boxes,
 * recomputes m_compra with calcularCompra and redraws the grid and totals from it. Prices are
 * typed in an overlay editor over the grid cells, which writes each value back into the matching
 * line. A purchase can be saved by name, reopened through TFrmAbrirCompras, or processed, which
 * stores it, shows its receipt and resets the window.
 */
#include "purchasing/forms/frm_compras.h"

#include "core/forms/commands.h"
#include "purchasing/forms/barra_maximizado.h"
#include "purchasing/forms/frm_reimpresion_compras.h"

#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "core/mercancias.h"
#include "core/permissions.h"
#include "inventory/forms/frm_busca_productos.h"
#include "inventory/forms/frm_productos.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/dataset.h"
#include "platform/report/ui/designer.h"
#include "platform/ui/caja_fecha.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_editor.h"
#include "platform/ui/tamanos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using purchasing::Compra;
using purchasing::LineaCompra;
using vt::Money;

// Set at the end of the constructor; being QPointers, both become null once their window is
// destroyed.
QPointer<TFrmCompras> FrmCompras;
QPointer<TFrmAbrirCompras> FrmAbrirCompras;

namespace purchasing::forms {

// Copies the base context from contextoPrincipal into the base part of c. It then adds callbacks
// that read the main window each time they are called and give 0 while there is none.
ContextoCompras contextoComprasPrincipal() {
    ContextoCompras c;
    static_cast<Contexto&>(c) = contextoPrincipal();
    c.confIva = [] { return FrmMain ? FrmMain->ConfIva : 0.0; };
    c.usuario = [] { return FrmMain ? qint64(FrmMain->usuario) : qint64(0); };
    return c;
}

} // namespace purchasing::forms

using purchasing::forms::boton;
using purchasing::forms::protegido;

namespace {

const QString kFaltanDatos = u"Faltan datos o datos incorrectos, por favor intentalo de nuevo, gracias"_s;

// Only the first character of the locale's decimal point is used; the key filter compares typed
// characters against it.
QChar separadorDecimal() {
    return QLocale().decimalPoint().at(0);
}

// A number typed in a box: the workstation's decimal separator or '.'.
std::optional<double> numero(const QString& texto) {
    // Blank text gives no number. Text the workstation locale rejects is tried again with the C
    // locale, so a '.' decimal point is accepted on any workstation.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<Money> dinero(const QString& texto) {
    // Same order as numero: the workstation locale first, then Money's default parse.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (auto m = Money::parse(t, QLocale()))
        return m;
    return Money::parse(t);
}

QString numeroTexto(double v) {
    // 'g' with 15 significant digits prints 16.0 as "16" and 0.5 as "0.5", using the locale
    // separator.
    return QLocale().toString(v, 'g', 15);
}

int columnaPrecio(int nivel) {
    // Each price column is followed by its suggested column, so level k sits at ColPrecio1 + 2k;
    // for example level 2 is ColPrecio1 + 4 and its suggestion ColPrecio1 + 5.
    return TFrmCompras::ColPrecio1 + 2 * nivel;
}
// The level (0-4) of a price column, or -1.
int nivelDe(int columna) {
    // Only even offsets 0, 2, 4, 6 and 8 are price columns. For example ColPrecio1 + 6 gives level
    // 3, while ColPrecio1 + 3, a suggested column, gives -1.
    const int d = columna - TFrmCompras::ColPrecio1;
    return (d >= 0 && d < 10 && d % 2 == 0) ? d / 2 : -1;
}

QLineEdit* caja(QWidget* parent, const QString& nombre) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nombre);
    return e;
}

} // namespace

// construir must come first, because every later step uses the widgets it creates.
TFrmCompras::TFrmCompras(purchasing::forms::ContextoCompras contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmCompras"_s);
    setWindowTitle(u"Compras"_s);
    // Closing the window destroys it, which also sets FrmCompras back to null.
    setAttribute(Qt::WA_DeleteOnClose);
    construir();

    txtiva->setText(numeroTexto(m_ctx.confIva()));
    SetupGrid();
    cmbfecha->setDateTime(vt::clock::now());
    NombreCompra.clear();
    protegido(this, [this] { llenarProveedores(); });

    namespace m = core::modulo;
    BtnAbrirCompra->setVisible(m_ctx.activado(m::AbrirCompra));
    BtnGuardarCompra->setVisible(m_ctx.activado(m::GuardarCompra));
    BtnProcesarCompra->setVisible(m_ctx.activado(m::ProcesarCompra));
    // The report designer is fed the receipt of m_ultimaCompra, the last purchase processed in
    // this window, which is 0 until one is processed.
    vt::report::ui::setUpDesignButton(
        BtnModificarComprobante, m_ctx.activado(m::ModificarReportes),
        [] { return vt::paths::path(u"Reportes/ComprobanteCompras.vtr"_s); },
        [this](vt::report::Report& r) {
            vt::db::Query q(m_ctx.db, purchasing::consultaComprobante());
            q.bind(u"compra"_s, m_ultimaCompra).exec();
            r.addDataset(std::make_shared<vt::report::SqlDataset>(u"FDSTIcket"_s, q.raw(),
                                                                  purchasing::columnasDineroComprobante()));
        });
    FrmCompras = this;
}

// Builds the supplier, parameter and capture groups, the action column, the grid and the totals
// row. It ends by hiding the credit date rows and connecting the signals and event filters.
void TFrmCompras::construir() {
    auto* proveedor = new QGroupBox(u"Proveedor"_s, this);
    CmbProveedores = new QComboBox(proveedor);
    CmbProveedores->setObjectName(u"CmbProveedores"_s);
    txtfactura = caja(proveedor, u"txtfactura"_s);
    chkcredito = new QCheckBox(u"Crédito"_s, proveedor);
    chkcredito->setObjectName(u"chkcredito"_s);
    LblFecha = new QLabel(u"Fecha:"_s, proveedor);
    LblFechaPago = new QLabel(u"Fecha Pago:"_s, proveedor);
    cmbfecha = new QDateTimeEdit(proveedor);
    cmbfecha->setObjectName(u"cmbfecha"_s);
    vt::ui::cajaFecha(cmbfecha, true);
    CmbFecha2 = new QDateEdit(proveedor);
    CmbFecha2->setObjectName(u"CmbFecha2"_s);
    vt::ui::cajaFecha(CmbFecha2);
    auto* gp = new QGridLayout(proveedor);
    gp->addWidget(CmbProveedores, 0, 0, 1, 2);
    gp->addWidget(new QLabel(u"Factura:"_s, proveedor), 1, 0);
    gp->addWidget(txtfactura, 1, 1);
    gp->addWidget(chkcredito, 2, 0);
    gp->addWidget(LblFecha, 3, 0);
    gp->addWidget(cmbfecha, 3, 1);
    gp->addWidget(LblFechaPago, 4, 0);
    gp->addWidget(CmbFecha2, 4, 1);

    auto* parametros = new QGroupBox(u"Parámetros"_s, this);
    txtincremental = caja(parametros, u"txtincremental"_s);
    txtdescuento = caja(parametros, u"txtdescuento"_s);
    txtiva = caja(parametros, u"txtiva"_s);
    txtincremental->setText(u"0"_s);
    txtdescuento->setText(u"0"_s);
    ChkIVA = new QCheckBox(u"Precios con Impuestos"_s, parametros);
    ChkIVA->setObjectName(u"ChkIVA"_s);
    ChkPrecio1Aut = new QCheckBox(u"Precios automáticos"_s, parametros);
    ChkPrecio1Aut->setObjectName(u"ChkPrecio1Aut"_s);
    auto* gpa = new QGridLayout(parametros);
    int fila = 0;
    // Each parameter gets a caption, its box and a "%" suffix, one row apiece; fila is left on the
    // row after the last box.
    for (auto [texto, e] : {std::pair{u"Incremental"_s, txtincremental},
                            std::pair{u"Descuento"_s, txtdescuento}, std::pair{u"IVA"_s, txtiva}}) {
        gpa->addWidget(new QLabel(texto, parametros), fila, 0);
        gpa->addWidget(e, fila, 1);
        gpa->addWidget(new QLabel(u"%"_s, parametros), fila++, 2);
    }
    gpa->addWidget(ChkIVA, fila++, 0, 1, 3);
    gpa->addWidget(ChkPrecio1Aut, fila, 0, 1, 3);

    auto* captura = new QGroupBox(u"Captura"_s, this);
    txtproducto = caja(captura, u"txtproducto"_s);
    BtnBusca = boton(captura, u"BtnBusca"_s, u"..."_s);
    lblparte = new QLabel(captura);
    lblparte->setObjectName(u"lblparte"_s);
    txtcantidad = caja(captura, u"txtcantidad"_s);
    txtcosto = caja(captura, u"txtcosto"_s);
    LblMoneda = new QLabel(captura);
    LblMoneda->setObjectName(u"LblMoneda"_s);
    LblMoneda->hide();
    BtnAgregar = boton(captura, u"BtnAgregar"_s, u"Agregar"_s);
    auto* gc = new QGridLayout(captura);
    gc->addWidget(new QLabel(u"Código"_s, captura), 0, 0);
    gc->addWidget(txtproducto, 0, 1);
    gc->addWidget(BtnBusca, 0, 2);
    gc->addWidget(lblparte, 1, 0, 1, 4);
    gc->addWidget(new QLabel(u"Cantidad"_s, captura), 2, 0);
    gc->addWidget(txtcantidad, 2, 1);
    gc->addWidget(new QLabel(u"Costo S/Imptos."_s, captura), 3, 0);
    gc->addWidget(txtcosto, 3, 1);
    gc->addWidget(LblMoneda, 3, 2);
    gc->addWidget(BtnAgregar, 4, 1);

    BtnAbrirCompra = boton(this, u"BtnAbrirCompra"_s, u"Abrir Compra"_s);
    BtnGuardarCompra = boton(this, u"BtnGuardarCompra"_s, u"Guardar Compra"_s);
    BtnProcesarCompra = boton(this, u"BtnProcesarCompra"_s, u"Procesar Compra"_s);
    BtnConsultaCompras = boton(this, u"BtnConsultaCompras"_s, u"Consulta de Compras"_s);
    connect(BtnConsultaCompras, &QPushButton::clicked, this,
            [this] { core::forms::showChild(new TFrmReimpresionCompras(m_ctx)); });
    BtnModificarComprobante = boton(this, u"BtnModificarComprobante"_s, u"Modificar Comprobante"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"Borrar"_s);
    BtnBorrar->setToolTip(u"Eliminar Producto"_s);
    BtnBorrarTodo = boton(this, u"BtnBorrarTodo"_s, u"Borrar Todo"_s);
    BtnBorrarTodo->setToolTip(u"Eliminar Todos los Productos"_s);
    LblNombre = new QLabel(u"Nombre"_s, this);
    txtnombrecompras = caja(this, u"txtnombrecompras"_s);
    BtnAceptar = boton(this, u"BtnAceptar"_s, u"Aceptar"_s);
    // The name box and its Aceptar stay hidden until Guardar Compra shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{LblNombre, txtnombrecompras, BtnAceptar})
        w->hide();
    auto* acciones = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BtnAbrirCompra, BtnGuardarCompra, LblNombre,
                                                      txtnombrecompras, BtnAceptar, BtnProcesarCompra,
                                                      BtnConsultaCompras, BtnModificarComprobante})
        acciones->addWidget(w);
    acciones->addStretch();

    grid = new QTableWidget(this);
    grid->setObjectName(u"grid"_s);
    vt::ui::columnaPrincipal(grid, 5); // "Producto"
    // Cells are never edited in place; price cells are typed through the overlay editor created
    // below.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setTabKeyNavigation(false); // the arrows move in the grid; Tab goes on to the buttons
    m_precio = new vt::ui::CellOverlay(grid);
    txtprecio = m_precio->edit();
    txtprecio->setObjectName(u"txtprecio"_s);

    Label20 = new QLabel(this);
    Label22 = new QLabel(this);
    Label23 = new QLabel(this);
    Label26 = new QLabel(this);
    LblTotal = new QLabel(this);
    auto* resumen = new QHBoxLayout;
    for (auto [titulo, l, nombre] :
         {std::tuple{u"Número Productos"_s, Label20, u"Label20"_s},
          std::tuple{u"Descuento"_s, Label22, u"Label22"_s}, std::tuple{u"Subtotal"_s, Label23, u"Label23"_s},
          std::tuple{u"IVA"_s, Label26, u"Label26"_s}, std::tuple{u"Total:"_s, LblTotal, u"LblTotal"_s}}) {
        l->setObjectName(nombre);
        resumen->addWidget(new QLabel(titulo, this));
        resumen->addWidget(l);
    }
    resumen->addStretch();
    resumen->addWidget(BtnBorrar);
    resumen->addWidget(BtnBorrarTodo);

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(proveedor);
    arriba->addWidget(parametros);
    arriba->addWidget(captura);
    arriba->addLayout(acciones);
    Barra = new purchasing::forms::BarraMaximizado(this);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Barra);
    v->addLayout(arriba);
    v->addWidget(grid, 1);
    v->addLayout(resumen);

    // Runs before the checkbox is connected and with false, so it only hides the date rows and no
    // supplier check is made.
    creditoCambiado(false);

    // These boxes go through eventFilter for Enter navigation and for the character filter on the
    // numeric boxes.
    for (QLineEdit* e : {txtcantidad, txtcosto, txtprecio, txtincremental, txtdescuento, txtiva, txtproducto,
                         txtnombrecompras})
        e->installEventFilter(this);
    // Moving onto a price cell with the keys opens the price editor there too.
    grid->installEventFilter(this);

    connect(chkcredito, &QCheckBox::toggled, this, &TFrmCompras::creditoCambiado);
    connect(cmbfecha, &QDateTimeEdit::dateTimeChanged, this, &TFrmCompras::fechaCambiada);
    connect(BtnBusca, &QPushButton::clicked, this, &TFrmCompras::BtnBuscaClick);
    connect(BtnAgregar, &QPushButton::clicked, this, &TFrmCompras::BtnAgregarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmCompras::BtnBorrarClick);
    connect(BtnBorrarTodo, &QPushButton::clicked, this, &TFrmCompras::BtnBorrarTodoClick);
    connect(BtnAbrirCompra, &QPushButton::clicked, this, &TFrmCompras::BtnAbrirCompraClick);
    connect(BtnGuardarCompra, &QPushButton::clicked, this, &TFrmCompras::BtnGuardarCompraClick);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmCompras::GuardaCompra);
    connect(BtnProcesarCompra, &QPushButton::clicked, this, &TFrmCompras::BtnProcesarCompraClick);
    connect(txtprecio, &QLineEdit::textEdited, this, &TFrmCompras::precioEditado);
    connect(grid, &QTableWidget::cellClicked, this, &TFrmCompras::editorEn);
    // A parameter box left blank is put back to "0", which is also the value numero's fallback
    // gives.
    for (QLineEdit* e : {txtincremental, txtdescuento, txtiva})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            if (e->text().trimmed().isEmpty())
                e->setText(u"0"_s);
        });
}

// Names and ids are appended in the same order, so combo index i always maps to
// IndiceProveedores[i]. No supplier is chosen afterwards.
void TFrmCompras::llenarProveedores() {
    CmbProveedores->clear();
    IndiceProveedores.clear();
    for (const auto& [nombre, id] : purchasing::proveedoresCompra(m_ctx.db)) {
        CmbProveedores->addItem(nombre);
        IndiceProveedores.append(id);
    }
    CmbProveedores->setCurrentIndex(-1);
}

std::optional<qint64> TFrmCompras::proveedorElegido() const {
    // Also covers -1, no selection, which is what the combo holds after filling and after
    // reiniciar.
    const int i = CmbProveedores->currentIndex();
    if (i < 0 || i >= IndiceProveedores.size())
        return std::nullopt;
    return IndiceProveedores[i];
}

// Resets the grid to its columns plus one blank row and empties the lines and subtotal. IVA and
// discount totals and their labels are cleared separately by limpiarTotales.
void TFrmCompras::SetupGrid() {
    static const QStringList titulos = {QString(),
                                        u"Codigo Interno"_s,
                                        u"Codigo Parte"_s,
                                        u"Codigo Original"_s,
                                        u"Codigo de Barras"_s,
                                        u"Producto"_s,
                                        u"Marca"_s,
                                        u"Cantidad"_s,
                                        u"Costo Factura"_s,
                                        u"Total Factura"_s,
                                        u"Costo Real"_s,
                                        u"Moneda Precios"_s,
                                        u"Precio 1"_s,
                                        u"Precio1 Sugerido"_s,
                                        u"Precio 2"_s,
                                        u"Precio2 Sugerido"_s,
                                        u"Precio 3"_s,
                                        u"Precio3 Sugerido"_s,
                                        u"Precio 4"_s,
                                        u"Precio4 Sugerido"_s,
                                        u"Precio 5"_s,
                                        u"Precio5 Sugerido"_s,
                                        u"Ubicación"_s};
    static const int anchos[NumColumnas] = {10, 70, 70, 70, 70, 100, 70, 70, 70, 90, 70, 90,
                                            70, 70, 70, 70, 70, 70,  70, 70, 70, 70, 80};
    grid->clearContents();
    grid->setColumnCount(NumColumnas);
    grid->setRowCount(1); // the blank row; the titles are the header
    grid->setHorizontalHeaderLabels(titulos);
    for (int c = 0; c < NumColumnas; ++c)
        grid->setColumnWidth(c, anchos[c]);
    grid->verticalHeader()->setDefaultSectionSize(15);
    m_compra.lineas.clear();
    m_compra.subtotal = {};
}

// Checking credit needs a supplier. Without one, setChecked(false) re-enters this method with
// false, which hides the date rows, and the outer call then returns.
void TFrmCompras::creditoCambiado(bool marcado) {
    if (marcado) {
        const std::optional<qint64> proveedor = proveedorElegido();
        if (!proveedor) {
            vt::ui::dialogs().warning(this, u"Por favor selecciona un proveedor"_s);
            chkcredito->setChecked(false);
            return;
        }
        // The supplier's credit days are read once, at check time. Changing the supplier later
        // keeps the old days until credit is checked again.
        protegido(this, [&] { m_diasCredito = purchasing::diasCredito(m_ctx.db, *proveedor); });
        fechaCambiada();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{LblFecha, LblFechaPago, cmbfecha, CmbFecha2})
        w->setVisible(marcado);
}

void TFrmCompras::fechaCambiada() {
    // Called whenever the purchase date changes, so the payment date follows it using the last
    // credit days read.
    CmbFecha2->setDate(purchasing::fechaDePago(cmbfecha->dateTime(), m_diasCredito).date());
}

// CodigoDeBusqueda makes the next lookup search by id only.
void TFrmCompras::productChosen(const QString& id) {
    txtproducto->setText(id);
    CodigoDeBusqueda = true;
    txtcantidad->setFocus();
    SelPro();
}

void TFrmCompras::SelPro() {
    const QString codigo = txtproducto->text();
    // The flag is cleared before the lookup, so a code typed later is searched normally.
    const bool soloId = CodigoDeBusqueda;
    CodigoDeBusqueda = false;
    std::optional<purchasing::ProductoCompra> p;
    // If the lookup fails, m_codigoConsultado is not updated, so leaving the code box tries the
    // same code again.
    if (!protegido(this, [&] { p = purchasing::buscarProductoCompra(m_ctx.db, codigo, soloId); }))
        return;
    // Recorded even when nothing is found, so leaving the box with the same code does not ask
    // again.
    m_codigoConsultado = codigo;
    m_producto = p;
    if (!p) {
        if (vt::ui::dialogs().question(this, u"No existe el producto, gustas darlo de alta?"_s)) {
            // Without the main window, registration uses this window's database and module
            // switches instead of the main context's.
            inventory::forms::Contexto ctx = inventory::forms::contextoPrincipal();
            if (!FrmMain) {
                ctx.db = m_ctx.db;
                ctx.activado = m_ctx.activado;
            }
            TFrmProductos::registrarCodigo(QString(), {}, ctx);
        } else {
            txtproducto->setFocus();
            txtproducto->selectAll();
        }
        return;
    }
    lblparte->setText(p->descripcion());
    // The cost box gets the product's cost without taxes at the configured IVA, shown with 4
    // decimals.
    txtcosto->setText(
        QLocale().toString(purchasing::costoSinImpuestos(*p, m_ctx.confIva()).toDouble(), 'f', 4));
    // Any currency other than "Pesos" is shown as dollars.
    LblMoneda->setText(p->moneda == u"Pesos" ? u"Pesos"_s : u"Dólares"_s);
    LblMoneda->show();
    txtcantidad->setFocus();
}

void TFrmCompras::leerParametros() {
    // Text that is not a number counts as 0.
    m_compra.incremental = numero(txtincremental->text()).value_or(0);
    m_compra.descuento = numero(txtdescuento->text()).value_or(0);
    m_compra.iva = numero(txtiva->text()).value_or(0);
    m_compra.preciosConImpuestos = ChkIVA->isChecked();
    m_compra.preciosAutomaticos = ChkPrecio1Aut->isChecked();
    m_compra.proveedor = proveedorElegido();
    m_compra.factura = txtfactura->text();
    m_compra.credito = chkcredito->isChecked();
    m_compra.fecha = cmbfecha->dateTime();
    // The payment date is stored at midnight of the date box, and it is read even when the
    // purchase is not on credit.
    m_compra.fechaPago = QDateTime(CmbFecha2->date(), QTime(0, 0));
}

void TFrmCompras::BtnAgregarClick() {
    const std::optional<double> cantidad = numero(txtcantidad->text());
    const std::optional<Money> costo = dinero(txtcosto->text());
    // A line needs a looked-up product and a quantity and cost that both parse; otherwise nothing
    // changes beyond the warning.
    if (!m_producto || !cantidad || !costo) {
        vt::ui::dialogs().warning(this, kFaltanDatos);
        return;
    }
    // The header is read before nuevaLinea so the new line uses the parameters as they are now.
    leerParametros();
    m_compra.lineas.append(purchasing::nuevaLinea(*m_producto, *cantidad, *costo, m_compra));
    CalcTot();
    txtcosto->clear();
    txtcantidad->clear();
    lblparte->clear();
    txtproducto->clear();
    m_producto.reset();
    m_codigoConsultado.clear();
    LblMoneda->hide();
    txtproducto->setFocus();
    Label20->setText(QString::number(numeroLineas()));
}

void TFrmCompras::CalcTot() {
    leerParametros();
    // If the discount typed exceeded 100, the box is set back to "0" after the computation, so the
    // next computation reads 0.
    const double descuentoAntes = m_compra.descuento;
    // Painting is paused while every cell is replaced, and resumed before the totals are written.
    grid->setUpdatesEnabled(false);
    protegido(this, [this] { purchasing::calcularCompra(m_ctx.db, m_compra); });
    if (descuentoAntes > 100)
        txtdescuento->setText(u"0"_s);
    mostrarLineas();
    grid->setUpdatesEnabled(true);
    mostrarTotales();
}

void TFrmCompras::mostrarTotales() {
    Label22->setText(m_compra.totalDescuento.toCurrencyString());
    Label26->setText(m_compra.totalIva.toCurrencyString());
    Label23->setText(m_compra.subtotal.toCurrencyString());
    LblTotal->setText(m_compra.total().toCurrencyString());
}

void TFrmCompras::limpiarTotales() {
    m_compra.subtotal = {};
    m_compra.totalIva = {};
    m_compra.totalDescuento = {};
    for (QLabel* l : {Label20, Label22, Label23, Label26, LblTotal})
        l->clear();
}

void TFrmCompras::mostrarLineas() {
    // One row per line plus the blank last row; column 0 stays empty.
    grid->setRowCount(numeroLineas() + 1);
    for (int i = 0; i < numeroLineas(); ++i) {
        const LineaCompra& l = m_compra.lineas[i];
        const QStringList celdas = {QString(),
                                    l.producto,
                                    l.codigoParte,
                                    l.codigoOriginal,
                                    l.codigoDeBarras,
                                    l.parte,
                                    l.marca,
                                    numeroTexto(l.cantidad),
                                    l.costo.toCurrencyString(),
                                    l.totalFactura().toCurrencyString(),
                                    l.costoReal.toCurrencyString(),
                                    l.moneda};
        for (int c = 1; c < celdas.size(); ++c)
            grid->setItem(i, c, new QTableWidgetItem(celdas[c]));
        for (int k = 0; k < 5; ++k) {
            const QTableWidgetItem* anterior = grid->item(i, columnaPrecio(k));
            // A price typed as something other than a number keeps its text.
            const QString precio = l.precio[k] ? l.precio[k]->toString(2)
                                   : anterior  ? anterior->text()
                                               : QString();
            grid->setItem(i, columnaPrecio(k), new QTableWidgetItem(precio));
            grid->setItem(i, columnaPrecio(k) + 1, new QTableWidgetItem(l.sugerido[k].toCurrencyString()));
        }
        grid->setItem(i, ColUbicacion, new QTableWidgetItem(l.ubicacion));
        colorear(i);
    }
    // The blank row is cleared because it held the last line's cells before a delete. For example,
    // with 3 lines, deleting one leaves row 2 as the blank row still showing the old third line
    // until cleared here.
    for (int c = 0; c < NumColumnas; ++c)
        grid->setItem(numeroLineas(), c, nullptr);
}

// A price under its suggestion turns both of its cells red; a missing or unparsed price counts as
// zero, so it is red whenever the suggestion is above zero.
void TFrmCompras::colorear(int fila) {
    if (fila < 0 || fila >= numeroLineas())
        return;
    const LineaCompra& l = m_compra.lineas[fila];
    for (int k = 0; k < 5; ++k) {
        const Money precio = l.precio[k].value_or(Money());
        const bool bajo = precio < l.sugerido[k];
        for (int c : {columnaPrecio(k), columnaPrecio(k) + 1})
            if (QTableWidgetItem* it = grid->item(fila, c))
                it->setBackground(bajo ? QBrush(Qt::red) : QBrush());
    }
}

void TFrmCompras::editorEn(int fila, int columna) {
    // Only the price columns of real lines open the editor, which starts from the cell's current
    // text.
    if (fila >= 0 && fila < numeroLineas() && nivelDe(columna) >= 0) {
        const QTableWidgetItem* it = grid->item(fila, columna);
        m_precio->openAt(fila, columna, it ? it->text() : QString());
        return;
    }
    grid->setCurrentCell(fila, columna);
    m_precio->close();
    // On the blank row or outside the grid the editor text is emptied and the focus goes back to
    // the grid.
    if (fila < 0 || fila >= numeroLineas()) {
        txtprecio->clear();
        grid->setFocus();
    }
}

// Runs on every keystroke. The cell shows the text as typed, and the line gets the parsed money
// value, or none if it does not parse.
void TFrmCompras::precioEditado(const QString& texto) {
    const int fila = grid->currentRow();
    const int nivel = nivelDe(grid->currentColumn());
    // Emptying the editor leaves both the cell and the line's price as they were.
    if (texto.isEmpty() || fila < 0 || fila >= numeroLineas() || nivel < 0)
        return;
    grid->item(fila, columnaPrecio(nivel))->setText(texto);
    m_compra.lineas[fila].precio[nivel] = dinero(texto);
    colorear(fila);
}

void TFrmCompras::BtnBorrarClick() {
    // The question comes before the selection check, so it is asked even when no line is selected.
    if (!vt::ui::dialogs().question(this, u"Estas seguro de querer borrar la linea?"_s))
        return;
    const int fila = grid->currentRow();
    if (fila < 0 || fila >= numeroLineas())
        return;
    m_compra.lineas.removeAt(fila);
    // The totals and grid are rebuilt from the remaining lines, then the editor is closed.
    CalcTot();
    txtprecio->clear();
    m_precio->close();
    Label20->setText(QString::number(numeroLineas()));
}

void TFrmCompras::BtnBorrarTodoClick() {
    if (!vt::ui::dialogs().question(this, u"¿Estas seguro de querer cancelar la compra?"_s))
        return;
    // Only the lines and totals are cleared; supplier, invoice, parameters and NombreCompra stay
    // as they were.
    SetupGrid();
    limpiarTotales();
    m_precio->close();
}

void TFrmCompras::BtnBuscaClick() {
    if (!FrmBuscaProductos)
        return;
    FrmBuscaProductos->Ventana = 1;
    FrmBuscaProductos->padre = this;
    FrmBuscaProductos->exec();
}

void TFrmCompras::BtnAbrirCompraClick() {
    if (!FrmAbrirCompras)
        return;
    FrmAbrirCompras->Padre = this;
    FrmAbrirCompras->exec();
}

void TFrmCompras::BtnGuardarCompraClick() {
    for (QWidget* w : std::initializer_list<QWidget*>{LblNombre, txtnombrecompras, BtnAceptar})
        w->show();
    txtnombrecompras->setFocus();
}

void TFrmCompras::GuardaCompra() {
    // An empty name does nothing and the name box stays shown.
    const QString nombre = txtnombrecompras->text();
    if (nombre.isEmpty())
        return;
    bool guardada = false;
    protegido(this, [&] {
        // Refusing to overwrite an existing name returns the focus to the name box and keeps it
        // shown for another name.
        if (purchasing::existeCompraGuardada(m_ctx.db, nombre) &&
            !vt::ui::dialogs().question(this, u"La compra ya existe, desea sobreescribirla?"_s)) {
            txtnombrecompras->setFocus();
            txtnombrecompras->selectAll();
            return;
        }
        // The header boxes are read again so the saved purchase carries the parameters shown now.
        leerParametros();
        purchasing::guardarCompra(m_ctx.db, nombre, m_compra);
        guardada = true;
    });
    if (!guardada)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{LblNombre, txtnombrecompras, BtnAceptar})
        w->hide();
    txtnombrecompras->clear();
    vt::ui::dialogs().information(this, u"La compra ha sido guardada correctamente, gracias!"_s);
}

void TFrmCompras::cargarCompra(const Compra& c, const QString& nombre) {
    // SetupGrid empties the lines first, so the loaded lines replace the capture instead of being
    // added to it.
    SetupGrid();
    limpiarTotales();
    m_compra.lineas = c.lineas;
    mostrarLineas();
    if (c.proveedor) {
        // A supplier no longer in the combo leaves the current selection as it was.
        const int i = IndiceProveedores.indexOf(*c.proveedor);
        if (i >= 0)
            CmbProveedores->setCurrentIndex(i);
    }
    txtincremental->setText(numeroTexto(c.incremental));
    txtdescuento->setText(numeroTexto(c.descuento));
    txtiva->setText(numeroTexto(c.iva));
    txtfactura->setText(c.factura);
    // Checking credit can recompute the payment date, and so can setting the purchase date. The
    // saved payment date is set after both, so it wins.
    chkcredito->setChecked(c.credito);
    if (c.fecha.isValid())
        cmbfecha->setDateTime(c.fecha);
    if (c.fechaPago.isValid())
        CmbFecha2->setDate(c.fechaPago.date());
    ChkIVA->setChecked(c.preciosConImpuestos);
    ChkPrecio1Aut->setChecked(c.preciosAutomaticos);
    // The totals are recomputed from the loaded lines and the restored parameters.
    CalcTot();
    Label20->clear();
    // The name is passed to procesarCompra; it is empty when the purchase was captured from
    // scratch.
    NombreCompra = nombre;
}

void TFrmCompras::BtnProcesarCompraClick() {
    if (!proveedorElegido() || txtfactura->text().isEmpty()) {
        vt::ui::dialogs().warning(this, u"Por favor selecciona un proveedor y número de factura"_s);
        return;
    }
    if (!vt::ui::dialogs().question(this, u"¿Estas seguro de querer guardar la compra?"_s))
        return;
    // The totals stay those of the last computation; the rest is read now.
    const Money subtotal = m_compra.subtotal, iva = m_compra.totalIva, descuento = m_compra.totalDescuento;
    leerParametros();
    m_compra.subtotal = subtotal;
    m_compra.totalIva = iva;
    m_compra.totalDescuento = descuento;
    qint64 id = 0;
    if (!protegido(this, [&] {
            // On failure the capture stays as it is so it can be processed again.
            id = purchasing::procesarCompra(m_ctx.db, m_compra, m_ctx.usuario(), NombreCompra);
        }))
        return;
    // Kept for the design button's preview.
    m_ultimaCompra = id;
    NombreCompra.clear();
    // The receipt has its own protegido, so a failure there does not stop the window reset or
    // saveMercancias.
    protegido(this, [&] { mostrarComprobante(id); });
    reiniciar();
    protegido(this, [this] { core::saveMercancias(m_ctx.db); });
}

void TFrmCompras::mostrarComprobante(qint64 compra) {
    vt::db::Query q(m_ctx.db, purchasing::consultaComprobante());
    q.bind(u"compra"_s, compra).exec();
    // The dataset is named "FDSTIcket", the same name the design button gives, so one report file
    // serves both.
    purchasing::forms::mostrarReporte(u"ComprobanteCompras.vtr"_s,
                                      {std::make_shared<vt::report::SqlDataset>(
                                          u"FDSTIcket"_s, q.raw(), purchasing::columnasDineroComprobante())},
                                      this);
}

// Restores the defaults of a new capture, IVA from the configuration. The supplier list and
// NombreCompra are left alone.
void TFrmCompras::reiniciar() {
    CmbProveedores->setCurrentIndex(-1);
    txtfactura->clear();
    chkcredito->setChecked(false);
    ChkIVA->setChecked(false);
    ChkPrecio1Aut->setChecked(false);
    txtdescuento->setText(u"0"_s);
    txtincremental->setText(u"0"_s);
    txtiva->setText(numeroTexto(m_ctx.confIva()));
    SetupGrid();
    limpiarTotales();
    m_precio->close();
}

bool TFrmCompras::eventFilter(QObject* watched, QEvent* event) {
    // A key released in the grid itself (not one the price editor passed on).
    // The release of the Tab or Shift+Tab that brought the focus into the grid
    // opens nothing: the clerk is walking the window's controls.
    if (watched == grid) {
        // The cast is only dereferenced after the type is known to be a key release.
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool deTab =
            event->type() == QEvent::KeyRelease &&
            (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Shift);
        if (event->type() == QEvent::KeyRelease && grid->hasFocus() && !k->isAutoRepeat() && !deTab)
            editorEn(grid->currentRow(), grid->currentColumn());
        // Grid events are never consumed; the grid still gets every key.
        return QWidget::eventFilter(watched, event);
    }
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e)
        return QWidget::eventFilter(watched, event);
    // Leaving the code box looks it up only if the text changed since the last lookup. The event
    // is never consumed.
    if (event->type() == QEvent::FocusOut && e == txtproducto) {
        if (!txtproducto->text().isEmpty() && txtproducto->text() != m_codigoConsultado)
            SelPro();
        return false;
    }
    // From here on only key presses are handled; every other event passes.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (e == txtproducto) {
        if (enter) {
            // Enter in an empty code box opens the product search; otherwise it moves on to the
            // quantity. Enter is consumed either way.
            if (txtproducto->text().isEmpty())
                BtnBuscaClick();
            else
                txtcantidad->setFocus();
            return true;
        }
        return false;
    }
    if (e == txtnombrecompras) {
        // Enter is consumed even when the name is empty and nothing is saved.
        if (enter && !txtnombrecompras->text().isEmpty())
            GuardaCompra();
        return enter;
    }
    // Enter walks quantity to cost, and Enter on the cost adds the line.
    if (enter && e == txtcantidad) {
        txtcosto->setFocus();
        return true;
    }
    if (enter && e == txtcosto) {
        BtnAgregarClick();
        return true;
    }
    if (e == txtprecio) {
        const int fila = grid->currentRow(), columna = grid->currentColumn();
        // Up on the first line stays put but is still consumed.
        if (k->key() == Qt::Key_Up) {
            if (fila > 0)
                editorEn(fila - 1, columna);
            return true;
        }
        if (k->key() == Qt::Key_Down) {
            // Down stops at the blank row, where editorEn closes the editor.
            editorEn(std::min(fila + 1, numeroLineas()), columna);
            return true;
        }
        if (enter) {
            // Enter moves to the next price level, since the suggested column between them is
            // skipped. After the fifth price it goes to the next line's first price; after the
            // last line it closes the editor and returns to the code box.
            if (columna < columnaPrecio(4))
                editorEn(fila, columna + 2);
            else if (fila + 1 < numeroLineas())
                editorEn(fila + 1, columnaPrecio(0));
            else {
                m_precio->close();
                txtproducto->setFocus();
            }
            return true;
        }
    }
    // The numeric boxes: digits, backspace, one decimal separator and, in the
    // quantity, cost and price boxes, one minus sign. Only typed characters are
    // refused: Tab, Shift+Tab and the other keys that move or edit pass.
    const QString t = k->text();
    // Only reached by the quantity, cost, price and parameter boxes, since the code and name boxes
    // returned above.
    if (t.size() != 1 || k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QChar c = t.at(0);
    if (!c.isPrint() || c.isDigit())
        return false;
    const bool conSigno = e == txtcantidad || e == txtcosto || e == txtprecio;
    // The separator is let through only once per box; for example, in "12.5" a second '.' is
    // refused.
    if (c == separadorDecimal() && !e->text().contains(c))
        return false;
    // A minus is allowed once, anywhere in the text, and only in the three boxes listed. The
    // parameter boxes refuse it.
    if (conSigno && c == u'-' && !e->text().contains(c))
        return false;
    return true;
}

// ---------------------------------------------------------------------------

TFrmAbrirCompras::TFrmAbrirCompras(purchasing::forms::Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmAbrirCompras"_s);
    setWindowTitle(u"Abrir Compras"_s);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(u"ListBox1"_s);
    BtnAbrir = boton(this, u"BtnAbrir"_s, u"Abrir Archivo"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"Borrar Archivo"_s);
    BtnBorrar->setToolTip(u"Eliminar Todos los Productos"_s);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->hide();
    auto* botones = new QHBoxLayout;
    botones->addWidget(BtnAbrir);
    botones->addWidget(BtnBorrar);
    auto* v = new QVBoxLayout(this);
    v->addWidget(ListBox1);
    v->addWidget(ProgressBar1);
    v->addLayout(botones);
    connect(BtnAbrir, &QPushButton::clicked, this, &TFrmAbrirCompras::BtnAbrirClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmAbrirCompras::BtnBorrarClick);
    // Double-clicking an entry does the same as Abrir Archivo, question included.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFrmAbrirCompras::BtnAbrirClick);
}

void TFrmAbrirCompras::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is read each time the dialog is shown, so names saved or taken since the last time
    // appear correctly.
    Listar();
}

void TFrmAbrirCompras::Listar() {
    protegido(this, [this] {
        ListBox1->clear();
        ListBox1->addItems(purchasing::comprasGuardadas(m_ctx.db));
    });
}

void TFrmAbrirCompras::BtnAbrirClick() {
    QListWidgetItem* it = ListBox1->currentItem();
    // Needs both a selected entry and a capture window to load into.
    if (!it || !Padre)
        return;
    if (!vt::ui::dialogs().question(
            this,
            u"Estas seguro de querer cargar la compra seleccionada?, esto reemplazará la captura actual."_s))
        return;
    const QString nombre = it->text();
    std::optional<Compra> c;
    if (!protegido(this, [&] { c = purchasing::abrirCompraGuardada(m_ctx.db, nombre); }))
        return;
    if (!c) {
        // Another workstation posted or deleted it since the list was read.
        vt::ui::dialogs().warning(this, purchasing::mensajeCompraGuardadaTomada());
        Listar();
        return;
    }
    // The capture window replaces its current purchase and remembers the name, then this dialog
    // closes.
    Padre->cargarCompra(*c, nombre);
    accept();
}

void TFrmAbrirCompras::BtnBorrarClick() {
    QListWidgetItem* it = ListBox1->currentItem();
    if (!it)
        return;
    if (!vt::ui::dialogs().question(this, u"¿Estas seguro de querer borrar este archivo?"_s))
        return;
    const QString nombre = it->text();
    // The list is reread whether or not the delete succeeded.
    protegido(this, [&] { purchasing::borrarCompraGuardada(m_ctx.db, nombre); });
    Listar();
}
