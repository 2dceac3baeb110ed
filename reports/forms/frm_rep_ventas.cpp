/*
 * Defines four report screens built on the period screen: sales by day filtered by user, sales or
 * purchases of a hand-picked list of products, sales by client in three forms, and note detail in
 * two forms. Each screen adds its own parameter widgets in its constructor and overrides
 * plantilla() to name the template for the chosen options. It overrides agregarDatos() to fill the
 * report from its query functions. The product screen keeps the product just looked up in
 * m_producto until it is copied into the grid's entry row. The note screen sets m_usadas in
 * antesDeVer() and agregarDatos() consumes and clears it on the next call.
 */
#include "reports/forms/frm_rep_ventas.h"

#include "inventory/forms/frm_busca_productos.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using reports::forms::Contexto;
using reports::forms::TFrmReportePeriodo;

namespace {

// Builds one exclusive radio group in a box added as a full row of the form, gives each button the
// object name paired with its caption, and checks the first. The buttons come back in the order
// given, so callers can take them by index.
QList<QRadioButton*> opciones(QWidget* parent, QFormLayout* form, const QString& titulo,
                              const QList<QPair<QString, QString>>& botones) {
    auto* box = new QGroupBox(titulo, parent);
    auto* lay = new QHBoxLayout(box);
    auto* grupo = new QButtonGroup(box);
    QList<QRadioButton*> creados;
    for (const auto& [nombre, texto] : botones) {
        auto* rb = new QRadioButton(texto, box);
        rb->setObjectName(nombre);
        grupo->addButton(rb);
        lay->addWidget(rb);
        creados << rb;
    }
    creados.first()->setChecked(true);
    form->addRow(box);
    return creados;
}

} // namespace

TFrmRepVentas::TFrmRepVentas(Contexto contexto, QWidget* parent)
    : TFrmReportePeriodo(std::move(contexto), u"Reporte de Ventas"_s, parent) {
    setObjectName(u"FrmRepVentas"_s);
    // The combo's current entry, both its id and its text, feeds agregarDatos below.
    CmbUsuario = agregarUsuarios(u"Usuario:"_s, u"CmbUsuario"_s);
}

void TFrmRepVentas::agregarDatos(vt::report::Report& report) {
    // The user filter is the id stored as the combo's item data, so the query and the "usuario"
    // variable follow the same entry.
    agregar(reports::ventasPorDia(db(), periodo(), usuarioElegido(CmbUsuario)), report);
    report.addDataset(reports::datosEmpresa(db()));
    report.setVariable(u"usuario"_s, CmbUsuario->currentText());
}

TFrmRepVentasXProducto::TFrmRepVentasXProducto(Contexto contexto, QWidget* parent)
    : TFrmReportePeriodo(std::move(contexto), u"Reporte de movimientos por producto"_s, parent, Vista::Modal,
                         u"Del:"_s, u"Al:"_s) {
    setObjectName(u"FrmRepVentasXProducto"_s);
    // One form row holds the code box and its three buttons.
    auto* fila = new QHBoxLayout;
    Edit7 = new QLineEdit(this);
    Edit7->setObjectName(u"Edit7"_s);
    BtnBuscar = new QPushButton(u"..."_s, this);
    BtnBuscar->setObjectName(u"BtnBuscar"_s);
    BtnAgregar = new QPushButton(u"Agregar"_s, this);
    BtnAgregar->setObjectName(u"BtnAgregar"_s);
    BtnLimpiar = new QPushButton(u"Limpiar"_s, this);
    BtnLimpiar->setObjectName(u"BtnLimpiar"_s);
    fila->addWidget(Edit7);
    fila->addWidget(BtnBuscar);
    fila->addWidget(BtnAgregar);
    fila->addWidget(BtnLimpiar);
    parametros()->addRow(u"Codigo"_s, fila);
    LblParte = new QLabel(this);
    LblParte->setObjectName(u"LblParte"_s);
    parametros()->addRow(LblParte);
    // The grid starts with a single empty row that serves as the entry row; filled products sit
    // above it.
    StringGrid1 = new QTableWidget(1, 2, this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    StringGrid1->setHorizontalHeaderLabels({u"Codigo"_s, u"Nombre"_s});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    parametros()->addRow(StringGrid1);
    const QList<QRadioButton*> tipo = opciones(
        this, parametros(), QString(), {{u"RbVentas"_s, u"Ventas"_s}, {u"RbCompras"_s, u"Compras"_s}});
    RbVentas = tipo[0];
    RbCompras = tipo[1];

    // The search form is handed this wrapper of the code box rather than this screen.
    m_caller = new inventory::forms::BoxCaller(Edit7);
    Edit7->installEventFilter(this);
    connect(BtnBuscar, &QPushButton::clicked, this, &TFrmRepVentasXProducto::abrirBusqueda);
    connect(BtnAgregar, &QPushButton::clicked, this, &TFrmRepVentasXProducto::BtnAgregarClick);
    connect(BtnLimpiar, &QPushButton::clicked, this, &TFrmRepVentasXProducto::BtnLimpiarClick);
    // Each time the screen is activated, the cursor returns to the code box so a code can be typed
    // straight away.
    vt::ui::onActivation(this, [this] { Edit7->setFocus(); });
}

bool TFrmRepVentasXProducto::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the code box are intercepted; everything else goes on to the base class.
    if (watched == Edit7 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit7Enter();
            // Returning true consumes Enter, so it does not also reach the line edit.
            return true;
        }
        if (key == Qt::Key_Down) {
            StringGrid1->setFocus();
            // Down arrow leaves the code box for the grid's first cell.
            StringGrid1->setCurrentCell(0, 0);
            return true;
        }
    }
    return TFrmReportePeriodo::eventFilter(watched, event);
}

void TFrmRepVentasXProducto::abrirBusqueda() {
    // With no product search form available the button does nothing.
    if (!FrmBuscaProductos)
        return;
    // The fields are set on each call because the search form is shared and other screens may have
    // set them differently.
    FrmBuscaProductos->Ventana = 4;
    FrmBuscaProductos->Padre5 = static_cast<inventory::forms::BoxCaller*>(m_caller);
    FrmBuscaProductos->exec();
}

void TFrmRepVentasXProducto::Edit7Enter() {
    // An empty box opens the search instead of querying with an empty code.
    if (Edit7->text().isEmpty()) {
        abrirBusqueda();
        return;
    }
    try {
        m_producto = reports::buscarProductoMovimientos(db(), Edit7->text());
    } catch (const vt::DbError& e) {
        // On a database error the lookup assignment never runs, so m_producto keeps whatever it
        // held before.
        vt::ui::dialogs().error(this, e);
        return;
    }
    if (!m_producto) {
        LblParte->clear();
        vt::ui::dialogs().warning(this, u"No existe el producto"_s);
        Edit7->setFocus();
        // The bad code stays selected so typing replaces it.
        Edit7->selectAll();
        return;
    }
    LblParte->setText(m_producto->parte);
    // A found code is added at once, so Enter alone both looks up and adds.
    BtnAgregarClick();
}

void TFrmRepVentasXProducto::BtnAgregarClick() {
    // With no product looked up, clicking Agregar adds nothing.
    if (!m_producto)
        return;
    // With rows 0 (filled) and 1 (entry), rowCount is 2, so row 1 is written and a new empty row 2
    // is inserted below it.
    const int fila = StringGrid1->rowCount() - 1; // the entry row
    StringGrid1->setItem(fila, 0, new QTableWidgetItem(m_producto->id));
    StringGrid1->setItem(fila, 1, new QTableWidgetItem(m_producto->parte));
    StringGrid1->insertRow(fila + 1);
    // Clearing the product means a second click adds nothing until another lookup, so one lookup
    // is never added twice.
    m_producto.reset();
    Edit7->clear();
    Edit7->setFocus();
}

void TFrmRepVentasXProducto::BtnLimpiarClick() {
    // Dropping every row and then restoring one leaves just an empty entry row.
    StringGrid1->setRowCount(0);
    StringGrid1->setRowCount(1);
}

QStringList TFrmRepVentasXProducto::productos() const {
    QStringList ids;
    // The last row is the entry row and is skipped; empty cells are skipped too, while a product
    // added twice is listed twice.
    for (int r = 0; r < StringGrid1->rowCount() - 1; ++r)
        if (const QTableWidgetItem* item = StringGrid1->item(r, 0); item && !item->text().isEmpty())
            ids << item->text();
    return ids;
}

QString TFrmRepVentasXProducto::plantilla() const {
    return RbCompras->isChecked() ? u"ComprasXProducto"_s : u"VentasXProducto"_s;
}

// Without at least one listed product the report does not run.
bool TFrmRepVentasXProducto::antesDeVer() {
    if (!productos().isEmpty())
        return true;
    vt::ui::dialogs().warning(this, u"Por favor selecciona los productos que deseas, gracias!"_s);
    return false;
}

void TFrmRepVentasXProducto::agregarDatos(vt::report::Report& report) {
    // The period is read once, so the query and both date variables use the same dates.
    const reports::Periodo p = periodo();
    agregar(reports::movimientosPorProducto(db(), productos(), p, RbCompras->isChecked()), report);
    report.setVariable(u"Fecha1"_s, reports::fechaReporte(p.del));
    report.setVariable(u"Fecha2"_s, reports::fechaReporte(p.al));
}

TFrmRepVentasPorCliente::TFrmRepVentasPorCliente(Contexto contexto, QWidget* parent)
    : TFrmReportePeriodo(std::move(contexto), u"Reporte Ventas por Cliente"_s, parent) {
    setObjectName(u"FrmRepVentasPorCliente"_s);
    // Preview pages of this report cannot be edited.
    edicionDeVista(vt::report::PageEditing::NotAllowed); // its pages cannot be edited
    const QList<QRadioButton*> formas = opciones(
        this, parametros(), QString(),
        {{u"RbGeneral"_s, u"General"_s}, {u"RbMensual"_s, u"Mensual"_s}, {u"RbFamilia"_s, u"Por Familia"_s}});
    RbGeneral = formas[0];
    RbMensual = formas[1];
    RbFamilia = formas[2];
}

// Mensual wins over PorFamilia; with neither checked the form is General.
reports::FormaVentasCliente TFrmRepVentasPorCliente::forma() const {
    if (RbMensual->isChecked())
        return reports::FormaVentasCliente::Mensual;
    if (RbFamilia->isChecked())
        return reports::FormaVentasCliente::PorFamilia;
    return reports::FormaVentasCliente::General;
}

QString TFrmRepVentasPorCliente::plantilla() const {
    return reports::plantillaVentasCliente(forma());
}

void TFrmRepVentasPorCliente::agregarDatos(vt::report::Report& report) {
    const reports::Periodo p = periodo();
    agregar(reports::ventasPorCliente(db(), p, forma()), report);
    // Only the family form receives the period text, for example " Del " plus the first date, then
    // " Al " plus the last, each formatted by fechaReporte with its second argument set.
    if (forma() == reports::FormaVentasCliente::PorFamilia)
        report.setVariable(u"fecharep"_s, QString(u" Del "_s + reports::fechaReporte(p.del, true) +
                                                  u" Al "_s + reports::fechaReporte(p.al, true)));
}

TFrmRepDetalleNotas::TFrmRepDetalleNotas(Contexto contexto, QWidget* parent)
    : TFrmReportePeriodo(std::move(contexto), u"Detalle de Notas"_s, parent, Vista::Modal) {
    setObjectName(u"FrmRepDetalleNotas"_s);
    const QList<QRadioButton*> formas = opciones(
        this, parametros(), QString(), {{u"RbGeneral"_s, u"General"_s}, {u"RbDetallado"_s, u"Detallado"_s}});
    RbGeneral = formas[0];
    RbDetallado = formas[1];
}

QString TFrmRepDetalleNotas::plantilla() const {
    return reports::plantillaDetalleNotas(RbDetallado->isChecked());
}

bool TFrmRepDetalleNotas::antesDeVer() {
    // The list is cleared first so a template that cannot be read leaves no list from an earlier
    // run.
    m_usadas.reset();
    // A long period's rows are read only in the columns the template prints.
    QFile archivo(rutaPlantilla());
    // If the file does not open, m_usadas stays empty and the report still runs.
    if (archivo.open(QIODevice::ReadOnly))
        m_usadas = reports::columnasUsadas(QString::fromUtf8(archivo.readAll()),
                                           reports::datasetsDetalleNotas(RbDetallado->isChecked()));
    // This hook never stops the report; it only prepares the column list.
    return true;
}

void TFrmRepDetalleNotas::agregarDatos(vt::report::Report& report) {
    // Without a list from antesDeVer, an empty ColumnasUsadas is passed instead.
    const reports::ColumnasUsadas usadas = m_usadas.value_or(reports::ColumnasUsadas());
    // Clearing here means a later call that is not preceded by antesDeVer, such as the designer's,
    // does not reuse this run's list.
    m_usadas.reset();
    agregar(reports::detalleNotas(db(), periodo(), RbDetallado->isChecked(), usadas), report);
}
