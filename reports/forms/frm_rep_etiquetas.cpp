/*
 * Builds the barcode-label screen. The user enters a code in Edit1, either typed or picked through
 * the product search dialog, and a count in Edit2, then adds rows to StringGrid1, whose last row
 * is the empty entry row. m_producto holds the looked-up product between lookup and add, and it is
 * cleared when the code text changes. m_total keeps the running count shown in LblTotal. On view,
 * lineas reads the grid and agregarDatos sends it with the chosen code kind to the labels query.
 */
#include "reports/forms/frm_rep_etiquetas.h"

#include "inventory/forms/frm_busca_productos.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"

#include <QButtonGroup>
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

TFrmRepEtiquetas::TFrmRepEtiquetas(reports::forms::Contexto contexto, QWidget* parent)
    : TFrmReporte(std::move(contexto), u"Etiquetas"_s, parent, Vista::Hija, Diseno::Libre) {
    setObjectName(u"FrmRepEtiquetas"_s);

    auto* lista = new QGroupBox(u"Etiquetas de Código de Barras"_s, this);
    auto* caja = new QVBoxLayout(lista);
    auto* fila = new QHBoxLayout;
    Edit1 = new QLineEdit(lista);
    Edit1->setObjectName(u"Edit1"_s);
    BtnBuscar = new QPushButton(u"..."_s, lista);
    BtnBuscar->setObjectName(u"BtnBuscar"_s);
    Edit2 = new QLineEdit(lista);
    Edit2->setObjectName(u"Edit2"_s);
    // Any text is taken as typed; "Agregar" says why one that is not a number of labels adds nothing.
    BtnAgregar = new QPushButton(u"Agregar"_s, lista);
    BtnAgregar->setObjectName(u"BtnAgregar"_s);
    BtnEliminar = new QPushButton(u"Eliminar Todo"_s, lista);
    BtnEliminar->setObjectName(u"BtnEliminar"_s);
    fila->addWidget(new QLabel(u"Código"_s, lista));
    fila->addWidget(Edit1);
    fila->addWidget(BtnBuscar);
    fila->addWidget(new QLabel(u"Cantidad"_s, lista));
    fila->addWidget(Edit2);
    fila->addWidget(BtnAgregar);
    fila->addWidget(BtnEliminar);
    caja->addLayout(fila);
    LblDescripcion = new QLabel(lista);
    LblDescripcion->setObjectName(u"LblDescripcion"_s);
    caja->addWidget(LblDescripcion);

    // The grid starts with one row, the empty entry row. BtnAgregarClick fills it and appends a
    // new one, and lineas skips it.
    StringGrid1 = new QTableWidget(1, 4, lista);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    // Column 0 has no header and is never filled; columns 1 to 3 hold id, name and count.
    StringGrid1->setHorizontalHeaderLabels({QString(), u"Codigo"_s, u"Nombre"_s, u"Cantidad"_s});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(15);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int anchos[] = {10, 40, 130, 50};
    for (int c = 0; c < 4; ++c)
        StringGrid1->setColumnWidth(c, anchos[c]);
    caja->addWidget(StringGrid1);
    LblTotal = new QLabel(reports::textoTotalEtiquetas(0), lista);
    LblTotal->setObjectName(u"LblTotal"_s);
    caja->addWidget(LblTotal);
    parametros()->addRow(lista);

    auto* codigo = new QGroupBox(u"Código a Mostrar:"_s, this);
    auto* opciones = new QHBoxLayout(codigo);
    auto* grupo = new QButtonGroup(codigo);
    const auto opcion = [&](const QString& nombre, const QString& texto) {
        auto* rb = new QRadioButton(texto, codigo);
        rb->setObjectName(nombre);
        grupo->addButton(rb);
        opciones->addWidget(rb);
        return rb;
    };
    RbId = opcion(u"RbId"_s, u"Id"_s);
    RbCodBarras = opcion(u"RbCodBarras"_s, u"Cod. Barras"_s);
    RbCodOriginal = opcion(u"RbCodOriginal"_s, u"Cod. Original"_s);
    RbCodProveedor = opcion(u"RbCodProveedor"_s, u"Cod. Proveedor"_s);
    RbId->setChecked(true);
    parametros()->addRow(codigo);

    // abrirBusqueda hands this caller, built on Edit1, to the search dialog as padre3.
    m_caller = new inventory::forms::BoxCaller(Edit1);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(BtnBuscar, &QPushButton::clicked, this, &TFrmRepEtiquetas::abrirBusqueda);
    connect(BtnAgregar, &QPushButton::clicked, this, &TFrmRepEtiquetas::BtnAgregarClick);
    connect(BtnEliminar, &QPushButton::clicked, this, &TFrmRepEtiquetas::BtnEliminarClick);
}

// Focus leaving a non-empty Edit1 with no product looked up triggers a lookup. Enter is consumed
// in Edit1: an empty box opens the search, and a filled one looks the code up and moves to Edit2
// on success. Enter is also consumed in a non-empty Edit2, where it adds the row. Other events go
// on to the base filter.
bool TFrmRepEtiquetas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::FocusOut && !Edit1->text().isEmpty() && !m_producto) {
        BuscarCodigo();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1) {
                if (Edit1->text().isEmpty())
                    abrirBusqueda();
                else if (BuscarCodigo())
                    Edit2->setFocus();
                return true;
            }
            if (watched == Edit2 && !Edit2->text().isEmpty()) {
                BtnAgregarClick();
                return true;
            }
        }
    }
    // Any key reaching here in Edit1 other than Tab or Backtab drops the looked-up product, arrow
    // keys included. Enter never gets here because it returned above.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
            m_producto.reset(); // the code changes: look it up again
    }
    return TFrmReporte::eventFilter(watched, event);
}

// Does nothing without the search form. It sets Ventana to 3 and padre3 before the modal exec,
// then clears m_producto so the code the box holds afterwards is looked up again before an add.
void TFrmRepEtiquetas::abrirBusqueda() {
    if (!FrmBuscaProductos)
        return;
    FrmBuscaProductos->Ventana = 3;
    FrmBuscaProductos->padre3 = static_cast<inventory::forms::BoxCaller*>(m_caller);
    FrmBuscaProductos->exec();
    m_producto.reset();
}

// On a database error the dialog shows it and false is returned, with m_producto keeping its value
// from before the call and the box left untouched.
bool TFrmRepEtiquetas::BuscarCodigo() {
    try {
        m_producto = reports::buscarProductoEtiqueta(db(), Edit1->text());
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return false;
    }
    if (!m_producto) {
        LblDescripcion->clear();
        Edit1->clear();
        vt::ui::dialogs().warning(this, u"El codigo no existe, favor de checarlo, gracias"_s);
        Edit1->setFocus();
        return false;
    }
    LblDescripcion->setText(m_producto->nombre);
    return true;
}

// An add needs either a product already looked up or a successful lookup of a non-empty Edit1; an
// empty code returns silently. Example: a found code with "3" on a grid of one empty row fills row
// 0, appends row 1 as the entry row and raises m_total from 0 to 3.
void TFrmRepEtiquetas::BtnAgregarClick() {
    if (!m_producto && (Edit1->text().isEmpty() || !BuscarCodigo()))
        return;
    bool ok = false;
    // Text such as "2.5" or "abc" fails toInt and gets the not-an-integer message. "0" or "-1"
    // parse but get the greater-than-zero message.
    const int cantidad = Edit2->text().toInt(&ok);
    if (!ok || cantidad < 1) {
        // Nothing is added without saying why.
        vt::ui::dialogs().warning(this, ok ? u"La cantidad de etiquetas debe ser mayor que cero, gracias"_s
                                           : u"\"%1\" no es un número entero válido"_s.arg(Edit2->text()));
        Edit2->setFocus();
        Edit2->selectAll();
        return;
    }
    const int fila = StringGrid1->rowCount() - 1; // the entry row
    StringGrid1->setItem(fila, 1, new QTableWidgetItem(m_producto->id));
    StringGrid1->setItem(fila, 2, new QTableWidgetItem(m_producto->nombre));
    StringGrid1->setItem(fila, 3, new QTableWidgetItem(QString::number(cantidad)));
    // The row is inserted after filling so the empty entry row stays last, which lineas relies on.
    StringGrid1->insertRow(fila + 1);
    StringGrid1->selectRow(fila + 1);
    m_total += cantidad;
    LblTotal->setText(reports::textoTotalEtiquetas(m_total));
    Edit1->clear();
    Edit2->clear();
    LblDescripcion->clear();
    m_producto.reset();
    Edit1->setFocus();
}

void TFrmRepEtiquetas::BtnEliminarClick() {
    if (!vt::ui::dialogs().question(this, u"Estas seguro de querer borrar todo?"_s))
        return;
    limpiarLista();
}

// Going to zero rows drops every item, and then one fresh empty entry row is added back.
void TFrmRepEtiquetas::limpiarLista() {
    StringGrid1->setRowCount(0);
    StringGrid1->setRowCount(1);
    m_total = 0;
    LblTotal->setText(reports::textoTotalEtiquetas(0));
}

// Stops before the last row, the entry row. A row missing its code or count cell is skipped, and
// the count written by QString::number reads back through toInt.
QList<reports::LineaEtiquetas> TFrmRepEtiquetas::lineas() const {
    QList<reports::LineaEtiquetas> list;
    for (int r = 0; r < StringGrid1->rowCount() - 1; ++r) {
        const QTableWidgetItem* codigo = StringGrid1->item(r, 1);
        const QTableWidgetItem* cantidad = StringGrid1->item(r, 3);
        if (codigo && cantidad)
            list.append({codigo->text(), cantidad->text().toInt()});
    }
    return list;
}

// The buttons share one group, so at most one branch applies. Id stays when none of the others is
// checked.
void TFrmRepEtiquetas::agregarDatos(vt::report::Report& report) {
    reports::CodigoEtiqueta codigo = reports::CodigoEtiqueta::Id;
    if (RbCodBarras->isChecked())
        codigo = reports::CodigoEtiqueta::CodBarras;
    else if (RbCodOriginal->isChecked())
        codigo = reports::CodigoEtiqueta::CodOriginal;
    else if (RbCodProveedor->isChecked())
        codigo = reports::CodigoEtiqueta::CodProveedor;
    agregar(reports::etiquetas(db(), lineas(), codigo), report);
}
