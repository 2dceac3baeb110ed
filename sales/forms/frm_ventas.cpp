/*
 * Runs the sales counter. The vehicle boxes (make, then model, engine, year, family and
 * description), the code box and the word box each build a query closure; buscar stores it in
 * m_consulta and releer runs it into the lookup grid's ModeloPartes model, so a later releer
 * repeats the same search. AddProducto turns the current lookup row, with the price level,
 * quantity and special price, into a line of m_ticket, and mostrarTicket redraws Grid and the
 * totals from m_ticket. Cobrar hands the total to FrmPago, and pagoAceptado and GuardarCompra
 * save, print and reset the window. m_llenando and m_mostrando mark changes the code itself makes
 * to boxes and grid cells. The other dialogs are reached through global pointers that may be null.
 */
#include "sales/forms/frm_ventas.h"

#include "sales/forms/frm_tipo_de_cambio.h"
#include "sales/forms/modelo_partes.h"
#include "sales/tipo_de_cambio.h"

#include "core/permissions.h"
#include "inventory/product_search.h"
#include "platform/clock.h"
#include "platform/entrada.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/paginas.h"
#include "platform/ui/tamanos.h"
#include "sales/customers.h"
#include "sales/forms/frm_busca_cliente.h"
#include "sales/forms/frm_cancelaciones_ventas.h"
#include "sales/forms/frm_copiar.h"
#include "sales/forms/frm_devoluciones.h"
#include "sales/forms/frm_pago.h"
#include "sales/forms/frm_reimpresion_ventas.h"
#include "sales/nota.h"
#include "sales/venta.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

// A QPointer, so it turns null by itself when the window is destroyed.
QPointer<TFrmVentas> FrmVentas;

const QString TFrmVentas::textoSeleccionarCliente = QStringLiteral("Seleccionar Cliente Para Descuento");
const QString TFrmVentas::textoRemoverDescuento = QStringLiteral("Remover Descuento");
// Shown by GuardarCompra when saving fails with a DbError of kind Busy, in place of the general
// error dialog.
const QString TFrmVentas::textoOtraEstacionGuardando =
    QStringLiteral("Otra estación está guardando una venta en este momento y esta venta no se guardó. "
                   "Por favor vuelve a intentarlo en unos segundos, gracias.");

namespace {

namespace m = core::modulo;

// Lookup grid columns: the view's column and its caption, in order.
const QList<std::pair<QString, QString>> kColumnas = {
    {QStringLiteral("id"), QStringLiteral("Cod. Interno")},
    {QStringLiteral("codigoparte"), QStringLiteral("Codigo Prov.")},
    {QStringLiteral("parte"), QStringLiteral("Descripción Producto")},
    {QStringLiteral("medidas"), QStringLiteral("Medidas")},
    {QStringLiteral("marca"), QStringLiteral("Marca")},
    {QStringLiteral("modelo"), QStringLiteral("Modelo")},
    {QStringLiteral("ano"), QStringLiteral("Año")},
    {QStringLiteral("precio1"), QStringLiteral("Precio 1 S/IVA")},
    {QStringLiteral("moneda"), QStringLiteral("Moneda")},
    {QStringLiteral("existencia"), QStringLiteral("Exis.")},
    {QStringLiteral("codigooriginal"), QStringLiteral("Código Original")},
    {QStringLiteral("Ubi"), QStringLiteral("Ubicación")},
    {QStringLiteral("MarcaProd"), QStringLiteral("Marca Producto")},
};

// A colour value as the catalogue stores it (blue, green, red from the high byte down).
QColor colorGuardado(qint64 v) {
    // Example: v = 0x102030 gives red 0x30, green 0x20 and blue 0x10, the low byte being red.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

} // namespace

namespace sales::forms {

// Each row's background comes from its stock, make, model and "marcado" values, found through the
// column indexes that columnasLeidas keeps. Any other role, and the alignment of the other
// columns, is left to ModeloPaginado.
QVariant ModeloPartes::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole) {
        const int f = index.row();
        QVariant color;
        // A row with no stock (zero or less) whose make and model are both filled gets one fixed
        // colour. A row that fails any of the three tests gets no colour, so the view's default
        // background shows.
        if (valor(f, m_existencia).toDouble() <= 0 && !valor(f, m_marca).toString().isEmpty() &&
            !valor(f, m_modelo).toString().isEmpty())
            color = colorGuardado(33023);
        const qint64 marcado = valor(f, m_marcado).toLongLong();
        // Checked after the stock rule, so a non-zero stored colour wins over it. For example,
        // marcado 0x0000FF paints the row pure red whatever its stock.
        if (marcado != 0)
            color = colorGuardado(marcado);
        return color;
    }
    if (role == Qt::TextAlignmentRole && index.column() == m_ano)
        return int(Qt::AlignCenter);
    return ModeloPaginado::data(index, role);
}

QVariant ModeloPartes::headerData(int section, Qt::Orientation orientation, int role) const {
    // Captions are given only to the columns listed in kColumnas, found by their place in the
    // loaded result. Every other column, and the vertical header, keeps the base captions.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_titulos.contains(section))
        return m_titulos.value(section);
    return ModeloPaginado::headerData(section, orientation, role);
}

// Copies the row into a QSqlRecord, one field per column, named as in the result and typed by its
// value. This lets readers such as ProductoVenta::fromRecord take fields by name.
QSqlRecord ModeloPartes::registro(int fila) const {
    QSqlRecord r;
    for (int c = 0; c < columnCount(); ++c) {
        const QVariant v = valor(fila, c);
        QSqlField campo(nombreColumna(c), v.metaType());
        campo.setValue(v);
        r.append(campo);
    }
    return r;
}

// Looks up again, by name, the indexes that data() uses, and rebuilds the captions from kColumnas,
// keeping only the names the loaded result has (c ≥ 0).
void ModeloPartes::columnasLeidas() {
    m_existencia = columna(QStringLiteral("existencia"));
    m_marca = columna(QStringLiteral("marca"));
    m_modelo = columna(QStringLiteral("modelo"));
    m_marcado = columna(QStringLiteral("marcado"));
    m_ano = columna(QStringLiteral("ano"));
    m_titulos.clear();
    for (const auto& [campo, titulo] : kColumnas)
        if (const int c = columna(campo); c >= 0)
            m_titulos.insert(c, titulo);
}

} // namespace sales::forms

using sales::forms::ModeloPartes;

namespace {

// Columns of the ticket grid, in order. IniciaGrid's header labels and widths, and the cells that
// mostrarTicket writes, are listed in this same order, and NCols counts them.
enum ColTicket {
    CNo,
    CClave,
    CCant,
    CParte,
    CMarca,
    CModelo,
    CAno,
    CPrecio,
    CImporte,
    CPrecioN,
    CCosto,
    CExist,
    CCodParte,
    CCodBarras,
    NCols
};

// Quantity and special price: digits, one minus sign and one decimal separator.
QValidator* validadorNumero(QObject* parent, bool signo) {
    const QString sep = QRegularExpression::escape(QLocale().decimalPoint());
    const QString s = signo ? QStringLiteral("(?!.*-.*-)") : QString();
    return new QRegularExpressionValidator(
        QRegularExpression(u'^' + s + QStringLiteral("(?!.*") + sep + QStringLiteral(".*") + sep +
                           QStringLiteral(")[0-9") + (signo ? QStringLiteral("\\-") : QString()) + sep +
                           QStringLiteral("]*$")),
        parent);
}

} // namespace

// m_ticket is built from m_ctx.db, which is read after the context has been moved into m_ctx, so
// m_ctx must be declared before m_ticket.
TFrmVentas::TFrmVentas(sales::forms::ContextoVentas ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(ctx))
    , m_ticket(m_ctx.db) {
    m_ticket.setDiario(m_ctx.diario);
    setObjectName(QStringLiteral("FrmVentas"));
    setWindowTitle(QStringLiteral("Ventas"));

    // The box and, for editable ones, its line editor both get this window's event filter, so
    // eventFilter sees focus and keys whichever of the two receives them.
    const auto combo = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1StringView(name));
        c->setEditable(editable);
        if (editable) {
            // The box holds what was typed: no completion, and Enter adds no item.
            c->setCompleter(nullptr);
            c->setInsertPolicy(QComboBox::NoInsert);
            // Nor does leaving it pick the item its text matches.
            QObject::disconnect(c->lineEdit(), SIGNAL(editingFinished()), c, nullptr);
        }
        c->installEventFilter(this);
        if (c->lineEdit())
            c->lineEdit()->installEventFilter(this);
        return c;
    };
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1StringView(name));
        e->installEventFilter(this);
        return e;
    };
    const auto boton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1StringView(name));
        return b;
    };

    CmbMarca = combo("CmbMarca", false);
    CmbModelo = combo("CmbModelo", false);
    CmbMotor = combo("CmbMotor", false);
    TxtAno = combo("TxtAno", true);
    CmbFamilia = combo("CmbFamilia", false);
    TxtDescripcion = combo("TxtDescripcion", true);
    txtcodigo = edit("txtcodigo");
    vt::ui::anchoCaja(txtcodigo, vt::ui::muestraCodigoDeBarras());
    TxtBusqueda = edit("TxtBusqueda");
    BtnEquivalencias = boton("BtnEquivalencias", QStringLiteral("Equivalencias"));
    BtnCopiar = boton("BtnCopiar", QStringLiteral("Copiar"));
    BtnFotografias = boton("BtnFotografias", QStringLiteral("Fotografías"));
    BtnInfo = boton("BtnInfo", QStringLiteral("Info"));

    m_partes = new ModeloPartes(this);
    // Read-only, selecting one whole row at a time. Enter on it is handled in eventFilter, which
    // adds the row, and Tab moves on instead of walking the cells.
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_partes);
    vt::ui::paginar(DBGrid1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->installEventFilter(this);

    CmbPrecio = combo("CmbPrecio", false);
    TxtCantidad = edit("TxtCantidad");
    // The quantity starts at 1. AddProducto puts 1 back after each line, and eventFilter does the
    // same when the box is left empty.
    TxtCantidad->setText(QStringLiteral("1"));
    TxtCantidad->setValidator(validadorNumero(TxtCantidad, true));
    LblPrecioEspecial = new QLabel(this);
    txtprecioespecial = edit("txtprecioespecial");
    txtprecioespecial->setValidator(validadorNumero(txtprecioespecial, true));
    LblMoneda = new QLabel(QStringLiteral("Pesos"), this);
    LblMoneda->setObjectName(QStringLiteral("LblMoneda"));
    LblDescuento = new QLabel(this);
    LblDescuento->setObjectName(QStringLiteral("LblDescuento"));
    // Hidden until a customer is chosen for the discount in BtnDescuentoClick.
    LblDescuento->hide();
    BtnDescuento = boton("BtnDescuento", textoSeleccionarCliente);

    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    vt::ui::columnaPrincipal(Grid, 3); // "Parte"
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->setTabKeyNavigation(false); // Tab goes on to the buttons, as in the lookup grid
    Grid->installEventFilter(this);
    LblTitSubTotal = new QLabel(QStringLiteral("Subtotal:"), this);
    LblSubTotal = new QLabel(this);
    LblSubTotal->setObjectName(QStringLiteral("LblSubTotal"));
    LblTitIVA = new QLabel(QStringLiteral("IVA:"), this);
    LblIVA = new QLabel(this);
    LblIVA->setObjectName(QStringLiteral("LblIVA"));
    LblTotal = new QLabel(this);
    LblTotal->setObjectName(QStringLiteral("LblTotal"));
    QFont grande = LblTotal->font();
    grande.setPointSize(grande.pointSize() * 2);
    grande.setBold(true);
    LblTotal->setFont(grande);

    BtnQuitar = boton("BtnQuitar", QStringLiteral("Quitar Producto"));
    BtnQuitarTodos = boton("BtnQuitarTodos", QStringLiteral("Quitar todos"));
    BtnRecargar = boton("BtnRecargar", QStringLiteral("Recargar"));
    BtnRecargar->setToolTip(QStringLiteral("Recarga el listado con nuevos precios y descuentos"));
    BtnCobrar = boton("BtnCobrar", QStringLiteral("Cobrar"));
    BtnCotizacion = boton("BtnCotizacion", QStringLiteral("Cotización"));
    BtnTraspaso = boton("BtnTraspaso", QStringLiteral("Traspaso"));
    BtnReimprimir = boton("BtnReimprimir", QStringLiteral("Reimprimir"));
    BtnCancelacion = boton("BtnCancelacion", QStringLiteral("Cancelación"));
    BtnDevolucion = boton("BtnDevolucion", QStringLiteral("Devolución"));
    BtnTipoCambio = boton("BtnTipoCambio", QStringLiteral("Tipo de Cambio"));

    // Layout: the lookup on top, the ticket below.
    auto* busqueda = new QGridLayout;
    const QStringList titulos{QStringLiteral("Marca"),   QStringLiteral("Modelo"),
                              QStringLiteral("Motor"),   QStringLiteral("Año"),
                              QStringLiteral("Familia"), QStringLiteral("Descripción")};
    const QList<QWidget*> cajas{CmbMarca, CmbModelo, CmbMotor, TxtAno, CmbFamilia, TxtDescripcion};
    for (int i = 0; i < cajas.size(); ++i) {
        busqueda->addWidget(new QLabel(titulos[i], this), 0, i);
        busqueda->addWidget(cajas[i], 1, i);
    }
    busqueda->setColumnStretch(5, 2);
    auto* codigos = new QHBoxLayout;
    codigos->addWidget(new QLabel(QStringLiteral("Código:"), this));
    codigos->addWidget(txtcodigo, 1);
    codigos->addWidget(
        new QLabel(QStringLiteral("Búsqueda General (Ejem. \"Filtro Aire Silverado 2010 V6\")"), this));
    codigos->addWidget(TxtBusqueda, 2);
    codigos->addWidget(BtnEquivalencias);
    codigos->addWidget(BtnCopiar);
    codigos->addWidget(BtnFotografias);
    codigos->addWidget(BtnInfo);
    auto* linea = new QHBoxLayout;
    linea->addWidget(new QLabel(QStringLiteral("Precio:"), this));
    linea->addWidget(CmbPrecio);
    linea->addWidget(new QLabel(QStringLiteral("Cantidad:"), this));
    linea->addWidget(TxtCantidad);
    linea->addWidget(LblPrecioEspecial);
    linea->addWidget(txtprecioespecial);
    linea->addWidget(LblMoneda);
    linea->addStretch(1);
    linea->addWidget(LblDescuento);
    linea->addWidget(BtnDescuento);
    auto* importes = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(BtnQuitar), static_cast<QWidget*>(BtnQuitarTodos),
                       static_cast<QWidget*>(BtnRecargar)})
        importes->addWidget(w);
    importes->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(LblTitSubTotal), static_cast<QWidget*>(LblSubTotal),
                       static_cast<QWidget*>(LblTitIVA), static_cast<QWidget*>(LblIVA)})
        importes->addWidget(w);
    importes->addWidget(new QLabel(QStringLiteral("Total:"), this));
    importes->addWidget(LblTotal);
    auto* botones = new QHBoxLayout;
    for (QPushButton* b :
         {BtnCobrar, BtnCotizacion, BtnTraspaso, BtnReimprimir, BtnCancelacion, BtnDevolucion, BtnTipoCambio})
        botones->addWidget(b);
    botones->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(busqueda);
    layout->addLayout(codigos);
    layout->addWidget(DBGrid1, 3);
    layout->addLayout(linea);
    layout->addWidget(Grid, 2);
    layout->addLayout(importes);
    layout->addLayout(botones);
    resize(1100, 720);

    // Opening: years, the tax labels, the boxes, the ticket, the rights.
    TxtAno->addItems(sales::anosDeCaja(vt::clock::today()));
    TxtAno->setCurrentIndex(-1);
    TxtAno->setEditText(QString());
    // When taxes are worked out at the counter, the subtotal and IVA are shown and the special
    // price label asks for the price with IVA; otherwise only the total shows.
    const bool impuestos = conf().ConfImpuestosDesdeVentas;
    for (QWidget* w : {LblTitSubTotal, LblSubTotal, LblTitIVA, LblIVA})
        w->setVisible(impuestos);
    LblPrecioEspecial->setText(impuestos ? QStringLiteral("Precio Especial C/IVA")
                                         : QStringLiteral("Precio Especial"));
    // The ticket grid and the make and family lists are filled before filaActualCambio, which,
    // with no product yet, fills the price levels and keeps the currency label's text.
    IniciaGrid();
    llenar(CmbMarca, IndiceMarcas, sales::marcas(m_ctx.db));
    llenar(CmbFamilia, IndiceFamilias, sales::familias(m_ctx.db));
    filaActualCambio();

    BtnCancelacion->setVisible(m_ctx.activado(m::Cancelacion));
    BtnDevolucion->setVisible(m_ctx.activado(m::DevolucionYMovPasivos));
    LblPrecioEspecial->setVisible(m_ctx.activado(m::PrecioEspecial));
    // isVisibleTo(this) is used rather than isVisible because the window is not shown yet, so only
    // the label's own setting counts. AddProducto uses the same test to ignore a hidden special
    // price.
    txtprecioespecial->setVisible(LblPrecioEspecial->isVisibleTo(this));
    BtnDescuento->setVisible(m_ctx.activado(m::ClienteParaDescuento));
    BtnReimprimir->setVisible(m_ctx.activado(m::Reimprimir));
    BtnCotizacion->setVisible(m_ctx.activado(m::Cotizacion));
    BtnTraspaso->setVisible(m_ctx.activado(m::Traspaso));
    BtnCobrar->setVisible(m_ctx.activado(m::Cobrar));
    BtnTipoCambio->setVisible(m_ctx.activado(m::TipoDeCambio));
    // Without the price-level right the list is still filled, but the level cannot be changed by
    // hand.
    CmbPrecio->setEnabled(m_ctx.activado(m::NivelDePrecio));

    // activated fires only on a user's choice, not on the setCurrentIndex calls made by llenar and
    // the reset code, so those never start a search.
    connect(CmbMarca, &QComboBox::activated, this, [this] { marcaElegida(); });
    connect(CmbModelo, &QComboBox::activated, this, [this] { modeloElegido(); });
    // Whether the model or engine list was dropped down since entering either box.
    for (QComboBox* c : {CmbModelo, CmbMotor})
        c->view()->window()->installEventFilter(this);
    connect(CmbMotor, &QComboBox::activated, this, [this] {
        // Only an engine picked from the dropped-down list moves on to the year;
        // one chosen with the keys waits for Enter or for leaving the box.
        if (!Desplegado)
            return;
        // The year is cleared so that the search runs with the model and engine alone.
        TxtAno->setEditText(QString());
        BuscarProductos();
        TxtAno->setFocus();
    });
    connect(TxtAno, &QComboBox::activated, this, [this] { BuscarProductos(); });
    connect(CmbFamilia, &QComboBox::activated, this, [this] { BuscarProductos(); });
    connect(BtnEquivalencias, &QPushButton::clicked, this, [this] { BtnEquivalenciasClick(); });
    connect(BtnCopiar, &QPushButton::clicked, this, [this] {
        // Nothing happens when there is no current lookup row or when the copy dialog was not
        // made.
        const QModelIndex i = DBGrid1->currentIndex();
        if (i.isValid() && FrmCopiar)
            FrmCopiar->mostrar(m_partes->registro(i.row()));
    });
    connect(BtnFotografias, &QPushButton::clicked, this, [this] { BtnFotografiasClick(); });
    connect(BtnInfo, &QPushButton::clicked, this, [this] { MasInformacion(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { agregarYVolverAlCodigo(); });
    // Moving in the lookup grid updates the currency label and the price levels for the new
    // product.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { filaActualCambio(); });
    // One click on a line of the free-text product opens its description for
    // typing, the text selected.
    connect(Grid, &QTableWidget::cellClicked, this, [this](int fila, int) {
        // Only rows that hold a line qualify. The trailing empty row (index m_ticket.size()) and
        // lines of other products are left alone.
        if (fila < 0 || fila >= m_ticket.size() ||
            m_ticket.lineas().at(fila).producto != sales::productoLibre)
            return;
        if (QTableWidgetItem* parte = Grid->item(fila, CParte))
            Grid->editItem(parte);
    });
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // m_mostrando is set while the code fills or restores cells, and those itemChanged signals
        // must not be taken for typing. Only the description column of a real line is handled.
        if (m_mostrando || item->column() != CParte || item->row() >= m_ticket.size())
            return;
        try {
            // The description goes on the note and the invoice: nothing they cannot carry.
            vt::comprobarTexto(item->text(), QStringLiteral("Parte"));
        } catch (const vt::BusinessError& e) {
            // The rejected text is replaced by the stored name, with m_mostrando set so that this
            // change does not come back here.
            m_mostrando = true;
            item->setText(m_ticket.lineas().at(item->row()).nombre);
            m_mostrando = false;
            vt::ui::dialogs().warning(this, e.message());
            return;
        }
        // Accepted text is stored as the line's name in m_ticket.
        m_ticket.setNombre(item->row(), item->text());
    });
    connect(BtnDescuento, &QPushButton::clicked, this, [this] { BtnDescuentoClick(); });
    connect(BtnQuitar, &QPushButton::clicked, this, [this] { BtnQuitarClick(); });
    connect(BtnQuitarTodos, &QPushButton::clicked, this, [this] { BtnQuitarTodosClick(); });
    connect(BtnRecargar, &QPushButton::clicked, this, [this] { BtnRecargarClick(); });
    connect(BtnCobrar, &QPushButton::clicked, this, [this] { BtnCobrarClick(); });
    connect(BtnReimprimir, &QPushButton::clicked, this, [] {
        // Each of these dialogs is a global pointer that stays null when the dialog was not made;
        // the button then does nothing.
        if (FrmReimpresionVentas)
            FrmReimpresionVentas->mostrar();
    });
    connect(BtnCancelacion, &QPushButton::clicked, this, [] {
        if (FrmCancelacionesVentas)
            FrmCancelacionesVentas->mostrar();
    });
    connect(BtnDevolucion, &QPushButton::clicked, this, [] {
        if (FrmDevoluciones)
            FrmDevoluciones->mostrar();
    });
    connect(BtnCotizacion, &QPushButton::clicked, this, [this] { BtnCotizacionClick(); });
    connect(BtnTraspaso, &QPushButton::clicked, this, [this] { BtnTraspasoClick(); });
    // The rate saved there is the one the next dollar-priced line reads.
    connect(BtnTipoCambio, &QPushButton::clicked, this, [] {
        // Modal, so the rate is saved or left alone before the counter goes on.
        if (FrmTipoDeCambio)
            FrmTipoDeCambio->exec();
    });
    // Each time the window is activated the code box takes the focus.
    vt::ui::onActivation(this, [this] { txtcodigo->setFocus(); });
}

// findChildren is recursive, so grids, models and the line editors inside boxes are disconnected
// too.
TFrmVentas::~TFrmVentas() {
    // The boxes signal while the window is torn down (focus leaving them): nothing
    // of this window may answer by then.
    for (QObject* o : findChildren<QObject*>())
        QObject::disconnect(o, nullptr, this, nullptr);
}

const core::ConfigCache& TFrmVentas::conf() const {
    // A static empty configuration, so a context with no conf still gives a reference that stays
    // valid.
    static const core::ConfigCache vacia;
    return m_ctx.conf ? *m_ctx.conf : vacia;
}

// The number of rows the lookup model holds now.
int TFrmVentas::lookupRows() const {
    return m_partes->rowCount();
}

// Fills a box and its parallel id list, where item i's id is ids[i]. Example: options (7, "A") and
// (9, "B") give items A and B and ids 7 and 9, and picking B (index 1) makes elegido return 9. No
// item is left chosen, and m_llenando is set while the box changes.
void TFrmVentas::llenar(QComboBox* box, QList<qint64>& ids, const QList<sales::Opcion>& opciones) {
    m_llenando = true;
    box->clear();
    ids.clear();
    for (const sales::Opcion& o : opciones) {
        box->addItem(o.texto);
        ids << o.id;
    }
    box->setCurrentIndex(-1);
    m_llenando = false;
}

std::optional<qint64> TFrmVentas::elegido(const QComboBox* box, const QList<qint64>& ids) const {
    // Nothing chosen (index -1), or an index that has no id, gives nullopt.
    const int i = box->currentIndex();
    if (i < 0 || i >= ids.size())
        return std::nullopt;
    return ids.at(i);
}

// The engines belong to the previous model, so their list is emptied. Family and the lookup are
// cleared too; a database error is shown, but the clearing still happens.
void TFrmVentas::marcaElegida() {
    const auto marca = elegido(CmbMarca, IndiceMarcas);
    if (!marca)
        return;
    try {
        llenar(CmbModelo, IndiceModelos, sales::modelos(m_ctx.db, marca));
        llenar(CmbMotor, IndiceMotores, {});
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
    CmbFamilia->setCurrentIndex(-1);
    cerrarPartes();
}

// llenar leaves no engine chosen, so the search right after runs with the model alone. Family is
// cleared first so that it does not narrow that search.
void TFrmVentas::modeloElegido() {
    const auto modelo = elegido(CmbModelo, IndiceModelos);
    if (!modelo)
        return;
    try {
        llenar(CmbMotor, IndiceMotores, sales::motores(m_ctx.db, *modelo));
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
    CmbFamilia->setCurrentIndex(-1);
    BuscarProductos();
}

void TFrmVentas::BuscarProductos() {
    // Unchosen boxes give nullopt in the filter, and empty boxes give empty text.
    inventory::VehicleFilter f;
    f.modelo = elegido(CmbModelo, IndiceModelos);
    f.motor = elegido(CmbMotor, IndiceMotores);
    f.familia = elegido(CmbFamilia, IndiceFamilias);
    f.ano = TxtAno->currentText();
    f.descripcion = TxtDescripcion->currentText();
    try {
        // The closure copies db and the filter, so releer can run exactly this search again after
        // the boxes change.
        buscar([db = m_ctx.db, f] { return inventory::ProductSearch(db).byVehicleStatement(f); });
        // With model, engine and year all set, the description box is refilled with that vehicle's
        // descriptions, and the text typed in it is kept. clear() also empties the edit text,
        // which is why it is saved and restored.
        if (f.modelo && f.motor && !f.ano.isEmpty()) {
            const QString texto = TxtDescripcion->currentText();
            m_llenando = true;
            TxtDescripcion->clear();
            TxtDescripcion->addItems(sales::descripciones(m_ctx.db, *f.modelo, *f.motor, f.ano));
            TxtDescripcion->setCurrentIndex(-1);
            TxtDescripcion->setEditText(texto);
            m_llenando = false;
        }
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmVentas::BuscarCodigo() {
    // Apostrophes become hyphens, in the box as well: "AB'12" is searched for and shown as
    // "AB-12".
    QString t = txtcodigo->text();
    t.replace(u'\'', u'-');
    txtcodigo->setText(t);
    try {
        // ConfCodigoExacto is read now and kept in the closure, so a later releer repeats the same
        // kind of match.
        buscar([db = m_ctx.db, t, exacto = conf().ConfCodigoExacto] {
            return inventory::ProductSearch(db).byCodeStatement(t, exacto);
        });
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return;
    }
    if (m_partes->rowCount() == 0) {
        vt::ui::dialogs().warning(this, QStringLiteral("El codigo no existe, gracias"));
        return;
    }
    // releer made row 0 current for a new search, so with ConfCodigoDirecto at 1 that first row
    // goes straight onto the ticket.
    if (conf().ConfCodigoDirecto == 1)
        AddProducto();
}

void TFrmVentas::BuscarPalabras() {
    QString t = TxtBusqueda->text();
    t.replace(u'\'', u'-');
    TxtBusqueda->setText(t);
    try {
        // A text with no free words keeps the list already shown; the statement is only taken once
        // that check has passed.
        if (!inventory::ProductSearch::freeWords(t).isEmpty())
            buscar([db = m_ctx.db, t] { return *inventory::ProductSearch(db).byWordsStatement(t); });
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmVentas::BtnEquivalenciasClick() {
    // Needs a current product; the equivalents of its id replace the lookup list.
    const auto p = productoActual();
    if (!p)
        return;
    try {
        buscar([db = m_ctx.db, id = p->id] { return sales::equivalentes(db, id); });
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmVentas::buscar(std::function<inventory::ProductSearch::Statement()> consulta) {
    // Kept so that releer can run the same search again, for example after a line is added or
    // removed.
    m_consulta = std::move(consulta);
    releer();
}

void TFrmVentas::releer() {
    // After cerrarPartes there is no stored search, so nothing is read.
    if (!m_consulta)
        return;
    const inventory::ProductSearch::Statement st = m_consulta();
    m_partes->cargar(m_ctx.db, st.sql, st.values);
    QHeaderView* h = DBGrid1->horizontalHeader();
    // All columns are hidden first; then only those named in kColumnas are shown and moved into
    // that list's order. For example, if "codigoparte" is column 5 of the result, it goes to
    // visual position 1. The rest, such as "marcado", stay hidden but remain in each row's record.
    for (int c = 0; c < m_partes->columnCount(); ++c)
        h->setSectionHidden(c, true);
    vt::ui::columnaPrincipal(DBGrid1, m_partes->columna(QStringLiteral("parte")));
    for (int i = 0; i < kColumnas.size(); ++i) {
        const int c = m_partes->columna(kColumnas[i].first);
        if (c < 0)
            continue;
        h->setSectionHidden(c, false);
        h->moveSection(h->visualIndex(c), i);
    }
    // The same search read again keeps its row (see vt::ui::PaginasAlDesplazar).
    if (!m_partes->releida() && m_partes->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_partes->index(0, m_partes->columna(QStringLiteral("id"))));
    filaActualCambio();
}

void TFrmVentas::cerrarPartes() {
    // Dropping the stored search keeps releer, which is called after line changes, from bringing
    // the list back.
    m_consulta = nullptr;
    m_partes->limpiar();
    filaActualCambio();
}

std::optional<sales::ProductoVenta> TFrmVentas::productoActual() const {
    const QModelIndex i = DBGrid1->currentIndex();
    // No current row, a row past the loaded ones, or a record with an empty id all mean there is
    // no product.
    if (!i.isValid() || i.row() >= m_partes->rowCount())
        return std::nullopt;
    sales::ProductoVenta p = sales::ProductoVenta::fromRecord(m_partes->registro(i.row()));
    if (p.id.isEmpty())
        return std::nullopt;
    return p;
}

void TFrmVentas::filaActualCambio() {
    const auto p = productoActual();
    // Only a moneda of exactly "Pesos" shows Pesos; any other value shows Dólares. With no
    // product, the label keeps its text.
    LblMoneda->setText(p && p->moneda == u"Pesos" ? QStringLiteral("Pesos")
                                                  : (p ? QStringLiteral("Dólares") : LblMoneda->text()));
    // The level list is rebuilt for the product, keeping the index (at least 0) unless a customer
    // fixes the level. m_nivelFijo is 1-based, so a fixed level 3 selects index 2.
    int nivel = std::max(0, CmbPrecio->currentIndex());
    m_llenando = true;
    CmbPrecio->clear();
    CmbPrecio->addItems(sales::nivelesDePrecio(p, conf().ConfImpuestosDesdeVentas, conf().ConfIva));
    if (m_nivelFijo)
        nivel = *m_nivelFijo - 1;
    CmbPrecio->setCurrentIndex(nivel);
    m_llenando = false;
}

void TFrmVentas::IniciaGrid() {
    // One empty row numbered 1 stands for the next line. Columns of width 0 (CPrecioN, CCosto and
    // CExist) are hidden, and m_mostrando keeps itemChanged out while the cells are made.
    m_mostrando = true;
    Grid->clear();
    Grid->setColumnCount(NCols);
    Grid->setRowCount(1);
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("Clave"), QStringLiteral("Cant."), QStringLiteral("Parte"),
         QStringLiteral("Marca"), QStringLiteral("Modelo"), QStringLiteral("Año"), QStringLiteral("Precio"),
         QStringLiteral("Importe"), QStringLiteral("Precio"), QStringLiteral("costo"),
         QStringLiteral("Existencia"), QStringLiteral("Código Parte"), QStringLiteral("Código Barras")});
    const int anchos[NCols] = {30, 40, 30, 190, 100, 100, 70, 64, 64, 0, 0, 0, 80, 80};
    for (int c = 0; c < NCols; ++c) {
        Grid->setColumnWidth(c, anchos[c]);
        Grid->setColumnHidden(c, anchos[c] == 0);
    }
    Grid->verticalHeader()->setDefaultSectionSize(17);
    Grid->setItem(0, CNo, new QTableWidgetItem(QStringLiteral("1")));
    m_mostrando = false;
}

void TFrmVentas::mostrarTicket() {
    m_mostrando = true;
    const QList<sales::LineaTicket>& lineas = m_ticket.lineas();
    // There is one row per line plus a trailing empty row: with 2 lines there are 3 rows, the
    // third numbered 3 and left blank. Each call makes new items for every cell.
    Grid->setRowCount(int(lineas.size()) + 1);
    for (int r = 0; r <= lineas.size(); ++r) {
        for (int c = 0; c < NCols; ++c)
            Grid->setItem(r, c, new QTableWidgetItem);
        Grid->item(r, CNo)->setText(QString::number(r + 1));
        if (r == lineas.size())
            break;
        const sales::LineaTicket& l = lineas.at(r);
        const QStringList celdas{QString::number(r + 1),
                                 l.producto,
                                 l.cantidadTexto,
                                 l.nombre,
                                 l.marca,
                                 l.modelo,
                                 l.ano,
                                 l.precio.toCurrencyString(),
                                 l.importe.toCurrencyString(),
                                 l.precio.toString(4),
                                 l.costo.toString(4),
                                 QString::number(l.existencia),
                                 l.codigoParte,
                                 l.codigoDeBarras};
        for (int c = 0; c < NCols; ++c) {
            QTableWidgetItem* item = Grid->item(r, c);
            item->setText(celdas[c]);
            // Only the free-text product's description is typed at the counter.
            if (!(c == CParte && l.producto == sales::productoLibre))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // A line that is short of stock is painted red across all its cells.
            if (l.faltaExistencia())
                item->setBackground(Qt::red);
        }
    }
    // The trailing row can be selected but not edited, and the cursor is left on its Clave cell,
    // ready for the next line.
    for (int c = 0; c < NCols; ++c)
        Grid->item(int(lineas.size()), c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Grid->setCurrentCell(int(lineas.size()), CClave);
    m_mostrando = false;
    mostrarImportes();
}

void TFrmVentas::mostrarImportes() {
    // An empty ticket shows blank amounts, not zeros.
    if (m_ticket.isEmpty()) {
        LblSubTotal->clear();
        LblIVA->clear();
        LblTotal->clear();
        return;
    }
    LblSubTotal->setText(m_ticket.subtotal().toCurrencyString());
    LblIVA->setText(m_ticket.iva().toCurrencyString());
    LblTotal->setText(m_ticket.total().toCurrencyString());
}

void TFrmVentas::AddProducto() {
    const auto p = productoActual();
    if (!p)
        return;
    // The row is taken before releer, which may move the current index, so that it can be selected
    // again afterwards.
    const int fila = DBGrid1->currentIndex().row();
    // A hidden special price box counts as empty, whatever it holds.
    const QString especial = txtprecioespecial->isVisibleTo(this) ? txtprecioespecial->text() : QString();
    try {
        sales::PrecioSolicitado pedido;
        // Levels are 1-based while the list index is 0-based, so index 0 asks for level 1.
        pedido.nivel = CmbPrecio->currentIndex() + 1;
        pedido.clienteDescuento = Descuento;
        pedido.precioEspecial = especial;
        // Selling below price 1 is a right tested at the moment of the sale.
        pedido.venderAbajoPrecio1 = !especial.isEmpty() && m_ctx.activado(core::modulo::VenderAbajoPrecio1);
        sales::Ajustes ajustes{conf().ConfImpuestosDesdeVentas, conf().ConfIva, 0};
        // Only dollar-priced products need the rate. It is the start-up dialog's rate when that
        // dialog exists, otherwise the stored one, read now; pesos products keep 0.
        if (p->enDolares())
            ajustes.tipoCambio =
                FrmTipoDeCambio ? sales::forms::tipoDeCambio() : sales::leerTipoDeCambio(m_ctx.db);
        const sales::LineaTicket& l = m_ticket.agregar(*p, TxtCantidad->text(), pedido, ajustes);
        // The ticket may settle on a level other than the one asked for. The list is moved to show
        // it, under m_llenando, so the move does not count as a user's choice.
        if (l.nivel != pedido.nivel) {
            m_llenando = true;
            CmbPrecio->setCurrentIndex(l.nivel - 1);
            m_llenando = false;
        }
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        // When a special price was typed, the focus goes back to that box with its text selected
        // so it can be typed again.
        if (!especial.isEmpty()) {
            txtprecioespecial->setFocus();
            txtprecioespecial->selectAll();
        }
        return;
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return;
    }
    txtprecioespecial->clear();
    mostrarTicket();
    if (conf().ConfActExistencia && m_consulta) {
        // Shows the stock the line left.
        try {
            releer();
            // leerHasta loads the list up to the remembered row; the check below skips selecting
            // it when the reread list is shorter.
            m_partes->leerHasta(fila);
        } catch (const vt::DbError& e) {
            vt::ui::dialogs().error(this, e);
        }
        if (fila < m_partes->rowCount())
            DBGrid1->setCurrentIndex(m_partes->index(fila, DBGrid1->currentIndex().column()));
    }
    // After a line is added, the code box is emptied and the quantity goes back to 1; after an
    // error, both are left as they were.
    txtcodigo->clear();
    TxtCantidad->setText(QStringLiteral("1"));
}

void TFrmVentas::agregarYVolverAlCodigo() {
    // AddProducto returns nothing, so the ticket's size before and after tells whether a line was
    // added. On failure the focus stays where AddProducto's error handling put it.
    const int antes = m_ticket.size();
    AddProducto();
    if (m_ticket.size() == antes)
        return;
    // The next code typed or scanned goes to the code box.
    txtcodigo->setFocus();
    txtcodigo->selectAll();
}

void TFrmVentas::BtnQuitarClick() {
    const int r = Grid->currentRow();
    // Only a row that holds a line counts; the trailing empty row, or no selection, does nothing.
    if (r < 0 || r >= m_ticket.size())
        return;
    if (!vt::ui::dialogs().question(this, QStringLiteral("¿En verdad quieres borrar la parte: ") +
                                              m_ticket.lineas().at(r).nombre + u'?'))
        return;
    try {
        m_ticket.quitar(r);
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
    // The grid is redrawn from m_ticket even after an error, and the lookup is read again to
    // refresh its stock.
    mostrarTicket();
    try {
        releer();
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmVentas::BtnQuitarTodosClick() {
    if (!vt::ui::dialogs().question(
            this,
            QStringLiteral(
                "¿Estas seguro de querer borrar todos los productos seleccionados en la ventana de ventas?")))
        return;
    try {
        m_ticket.quitarTodos();
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        // On failure the grid is redrawn with whatever the ticket still holds, and the rest of the
        // window is left as it was.
        mostrarTicket();
        return;
    }
    // Success empties the grid and totals, clears the make, model, year and code, drops the
    // discount customer and closes the lookup.
    IniciaGrid();
    mostrarImportes();
    CmbMarca->setCurrentIndex(-1);
    CmbModelo->setCurrentIndex(-1);
    TxtAno->setEditText(QString());
    txtcodigo->clear();
    quitarDescuento();
    cerrarPartes();
}

void TFrmVentas::BtnRecargarClick() {
    if (!vt::ui::dialogs().question(this,
                                    QStringLiteral("Estas seguro de querer volver a carga el listado?")))
        return;
    // The product and quantity text of each line are taken before the ticket is emptied. Example:
    // lines (A, "2") and (B, "1") are re-added as search A, quantity 2, add; then search B,
    // quantity 1, add. This way the current prices and discount apply.
    QList<std::pair<QString, QString>> lineas;
    for (const sales::LineaTicket& l : m_ticket.lineas())
        lineas << std::pair{l.producto, l.cantidadTexto};
    try {
        m_ticket.quitarTodos();
        IniciaGrid();
        mostrarImportes();
        for (const auto& [producto, cantidad] : lineas) {
            buscar([id = producto] { return sales::partePorId(id); });
            // Set before each AddProducto, which resets the quantity to 1 after adding.
            TxtCantidad->setText(cantidad);
            AddProducto();
        }
    } catch (const vt::DbError& e) {
        // A database error from emptying the ticket or from a search stops the loop. Lines already
        // re-added stay, and the grid is redrawn below.
        vt::ui::dialogs().error(this, e);
    }
    mostrarTicket();
}

void TFrmVentas::BtnCobrarClick() {
    try {
        // The stock check runs only when ConfBloquearInv is 1; an error from it is reported and
        // nothing is charged.
        if (conf().ConfBloquearInv == 1)
            sales::validarExistencias(m_ctx.db, m_ticket);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        return;
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return;
    }
    // A zero or negative total charges nothing.
    if (m_ticket.total() <= vt::Money())
        return;
    if (FrmPago)
        FrmPago->cobrar({m_ticket.total(), Cliente, Nombre, Direccion}, this);
}

// The payment's customer becomes the window's before saving. The result is GuardarCompra's, which
// is true only when the sale was saved.
bool TFrmVentas::pagoAceptado(const sales::Pago& pago) {
    Cliente = pago.cliente;
    return GuardarCompra(pago);
}

bool TFrmVentas::GuardarCompra(const sales::Pago& pago) {
    qint64 folio = 0;
    try {
        // guardarVenta returns the note's folio, which is used below to print it. On either error
        // nothing has been reset and false is returned, so the ticket stays for another try.
        folio = sales::guardarVenta(m_ctx.db, m_ticket, pago, {m_ctx.usuario(), conf().ConfComisionesCosto});
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        return false;
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "saving a sale:" << e.text();
        if (e.kind() == vt::DbError::Kind::Busy)
            vt::ui::dialogs().warning(this, textoOtraEstacionGuardando);
        else
            vt::ui::dialogs().error(this, e);
        return false;
    }
    // The sale is saved: a printing failure is told but changes nothing.
    try {
        sales::imprimirNota(
            m_ctx.db, folio, sales::impresionNota(conf(), pago.credito),
            [this] { vt::ui::dialogs().information(this, QStringLiteral("Imprimir la siguiente copia")); },
            [this](vt::report::Report& r) { vt::report::ui::showPreview(r, this); });
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "printing note" << folio << e.text();
        vt::ui::dialogs().error(this, e);
    }
    // Reached whether printing failed or not: the sale is saved, so the window is cleared, the
    // payment dialog is reset and true is returned.
    limpiarTrasVenta();
    if (FrmPago)
        FrmPago->reiniciar();
    return true;
}

void TFrmVentas::limpiarTrasVenta() {
    // vaciarTrasVenta empties the ticket after a sale. The grid, totals, vehicle boxes and lookup
    // follow, and the customer and discount are dropped.
    m_ticket.vaciarTrasVenta();
    IniciaGrid();
    mostrarImportes();
    CmbMarca->setCurrentIndex(-1);
    CmbModelo->setCurrentIndex(-1);
    TxtAno->setEditText(QString());
    cerrarPartes();
    CmbMarca->setFocus();
    // The window is activated again once the payment and its preview close, and
    // each activation hands the code box the focus: the next scanned code lands
    // there, not in the make box.
    vt::ui::alVolverActiva(this, [this] { txtcodigo->setFocus(); });
    Cliente = 0;
    quitarDescuento();
}

void TFrmVentas::BtnDescuentoClick() {
    // The button's text is its state: any text other than textoSeleccionarCliente means a discount
    // is on, and a click removes it.
    if (BtnDescuento->text() != textoSeleccionarCliente) {
        quitarDescuento();
        return;
    }
    if (!FrmBuscaCliente)
        return;
    // The callback copies the chosen customer into the window; Descuento and Cliente both take its
    // id.
    FrmBuscaCliente->buscar(TFrmBuscaCliente::VentanaVentas, this, [this](const sales::ChosenCustomer& c) {
        Descuento = c.id;
        Cliente = c.id;
        Nombre = c.nombre;
        Direccion = c.direccion;
        Telefono = c.telefono1;
        LblDescuento->setText(QStringLiteral("Aplicando descuento de: ") + c.nombre);
        LblDescuento->show();
        BtnDescuento->setText(textoRemoverDescuento);
        // A level fixed by the previous customer is dropped first. The new customer fixes a level
        // only when its pricing scheme is PriceLevel, and a read error just leaves no level fixed.
        m_nivelFijo.reset();
        try {
            const sales::PricingScheme e = sales::pricingSchemeOf(m_ctx.db, c.id);
            if (e.kind == sales::PricingScheme::Kind::PriceLevel)
                m_nivelFijo = e.priceLevel;
        } catch (const vt::DbError& e) {
            qCWarning(lcSales) << "pricing scheme of customer" << c.id << e.text();
        }
        // Applies the fixed level, if any, to the price list at once.
        filaActualCambio();
    });
}

void TFrmVentas::quitarDescuento() {
    // Resets the button text so that the next click chooses a customer again; Descuento and
    // Cliente go to 0, and no level stays fixed.
    BtnDescuento->setText(textoSeleccionarCliente);
    LblDescuento->hide();
    Descuento = 0;
    Cliente = 0;
    m_nivelFijo.reset();
}

void TFrmVentas::closeEvent(QCloseEvent* event) {
    // A window that has ticket lines refuses to close.
    if (!m_ticket.isEmpty()) {
        vt::ui::dialogs().warning(
            this, QStringLiteral("No puedes cerrar ventas si tienes una venta pendiente, gracias"));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TFrmVentas::eventFilter(QObject* watched, QEvent* event) {
    // The boxes of the vehicle search, whether the event reached the box or its editor.
    QObject* caja = watched;
    // An event on an editable box's line editor is treated as the box's own: caja is then the box
    // itself.
    if (auto* e = qobject_cast<QLineEdit*>(watched); e && qobject_cast<QComboBox*>(e->parent()))
        caja = e->parent();
    const bool deBusqueda = caja == CmbMarca || caja == CmbModelo || caja == CmbMotor || caja == CmbFamilia ||
                            caja == TxtAno || caja == TxtDescripcion;
    // The CmbModelo and CmbMotor tests are needed because CmbMarca's filter is installed, and may
    // see events, before those boxes exist. Showing either list sets Desplegado, which CmbMotor's
    // activated handler requires.
    if (event->type() == QEvent::Show && CmbModelo && CmbMotor &&
        (watched == CmbModelo->view()->window() || watched == CmbMotor->view()->window())) {
        Desplegado = true;
        return false;
    }
    // Focus that comes and goes with a box's own drop-down list or with the window
    // losing and regaining activation is not entering or leaving the box.
    if (vt::ui::focusOfPopupOrWindow(event))
        return false;
    // This comes after the popup check, so closing a box's own list does not count as leaving it.
    // An item chosen when the model or engine box is left starts a search; an editable box first
    // gets that item's exact text.
    if (event->type() == QEvent::FocusOut && (watched == CmbModelo || watched == CmbMotor)) {
        // Leaving the model or engine box with an item chosen searches.
        auto* box = static_cast<QComboBox*>(watched);
        if (elegido(box, box == CmbModelo ? IndiceModelos : IndiceMotores)) {
            if (box->isEditable())
                box->setEditText(box->itemText(box->currentIndex()));
            BuscarProductos();
        }
        return false;
    }
    // Entering any vehicle box clears the code box, and entering the model or engine box resets
    // Desplegado. The popup check above keeps a list's own focus changes from doing either.
    if (event->type() == QEvent::FocusIn) {
        if (deBusqueda)
            txtcodigo->clear();
        if (caja == CmbModelo || caja == CmbMotor)
            Desplegado = false;
        // Entering the model box with no make chosen lists every model (make nullopt) and closes
        // the lookup.
        if (caja == CmbModelo && !elegido(CmbMarca, IndiceMarcas) && watched == caja) {
            try {
                llenar(CmbModelo, IndiceModelos, sales::modelos(m_ctx.db, std::nullopt));
            } catch (const vt::DbError& e) {
                vt::ui::dialogs().error(this, e);
            }
            cerrarPartes();
        }
        return false;
    }
    // An empty quantity goes back to 1 when the box is left.
    if (event->type() == QEvent::FocusOut && watched == TxtCantidad && TxtCantidad->text().isEmpty())
        TxtCantidad->setText(QStringLiteral("1"));
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Moves the focus and returns true, so the key is consumed.
    const auto ir = [](QWidget* w) {
        w->setFocus();
        return true;
    };
    // Right moves from make or family to model, then to engine, then to year; Left moves back,
    // going from year or description straight to model. Enter in make or family only moves to
    // model, while in the other boxes it searches. Example: Enter in the model box runs
    // BuscarProductos and moves to the engine box.
    if (caja == CmbMarca || caja == CmbFamilia) {
        if (enter || key == Qt::Key_Right)
            return ir(CmbModelo);
    } else if (caja == CmbModelo) {
        if (key == Qt::Key_Left)
            return ir(CmbMarca);
        if (key == Qt::Key_Right)
            return ir(CmbMotor);
        if (enter) {
            BuscarProductos();
            return ir(CmbMotor);
        }
    } else if (caja == CmbMotor) {
        if (key == Qt::Key_Left)
            return ir(CmbModelo);
        if (key == Qt::Key_Right)
            return ir(TxtAno);
        if (enter) {
            BuscarProductos();
            return ir(TxtAno);
        }
    } else if (caja == TxtAno || caja == TxtDescripcion) {
        if (key == Qt::Key_Left)
            return ir(CmbModelo);
        if (enter) {
            BuscarProductos();
            return true;
        }
    } else if (watched == txtcodigo) {
        if (enter) {
            BuscarCodigo();
            return true;
        }
        if (key == Qt::Key_Down)
            return ir(DBGrid1);
    } else if (watched == TxtBusqueda && enter) {
        BuscarPalabras();
        return true;
    } else if (watched == DBGrid1 && enter) {
        agregarYVolverAlCodigo();
        return true;
    } else if ((watched == TxtCantidad || watched == txtprecioespecial) && enter) {
        agregarYVolverAlCodigo();
        return true;
    } else if (watched == Grid && key == Qt::Key_Delete) {
        BtnQuitarClick();
        return true;
    }
    // Any other key goes on to the widget.
    return false;
}
