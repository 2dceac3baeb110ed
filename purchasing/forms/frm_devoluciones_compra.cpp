/*
 * Lets the user send goods of a purchase back. GridCompras lists purchases, GridLineas shows the
 * lines of one of them, and each added line goes into the grid table, whose last row is always a
 * blank entry row. Changing the chosen purchase reloads its lines only while nothing is listed, so
 * every listed row belongs to m_compraLineas. "Devolver" passes the listed rows to devolver, then
 * empties the table and rereads the purchases, and that model reset reloads the lines.
 */
#include "purchasing/forms/frm_devoluciones_compra.h"

#include "platform/ui/tamanos.h"
#include "purchasing/forms/barra_maximizado.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

namespace {

// Columns of grid. Column 0 is an untitled margin, and ColLinea (8) holds the Id of the purchase
// line: it is hidden from view but read back by listadas.
enum Col { ColCompra = 1, ColInterno, ColParte, ColOriginal, ColBarras, ColProducto, ColCantidad, ColLinea };

} // namespace

TFrmDevolucionesCompra::TFrmDevolucionesCompra(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmDevolucionesCompra"_s);
    setWindowTitle(u"Devoluciones a Compras"_s);
    Barra = new BarraMaximizado(this);
    using F = ModeloLista::Formato;
    QCompras = new ModeloLista(
        {{u"Id"_s, u"Id"_s}, {u"Fecha"_s, u"Fecha"_s, F::FechaHora}, {u"Total"_s, u"Total"_s, F::Dinero}},
        this);
    QLineas = new ModeloLista({{u"Producto"_s, u"Id Interno"_s},
                               {u"CodigoParte"_s, u"Codigo de Parte"_s},
                               {u"CodigoOriginal"_s, u"Codigo Original"_s},
                               {u"CodigoDeBarras"_s, u"Codigo De Barras"_s},
                               {u"Parte"_s, u"Parte"_s},
                               {u"Cantidad"_s, u"Cantidad"_s},
                               {u"Costo"_s, u"Costo"_s, F::Dinero}},
                              this);
    GridCompras = rejilla(this, u"GridCompras"_s, QCompras);
    GridLineas = rejilla(this, u"GridLineas"_s, QLineas);
    vt::ui::columnaPrincipal(GridLineas, 4); // "Parte"
    TxtCantidad = new QLineEdit(this);
    TxtCantidad->setObjectName(u"TxtCantidad"_s);
    BtnAgregar = boton(this, u"BtnAgregar"_s, u"Agregar"_s);
    BtnEliminarLinea = boton(this, u"BtnEliminarLinea"_s, u"Eliminar Linea"_s);
    BtnLimpiar = boton(this, u"BtnLimpiar"_s, u"Limpiar"_s);
    BtnDevolver = boton(this, u"BtnDevolver"_s, u"Devolver"_s);

    grid = new QTableWidget(this);
    grid->setObjectName(u"grid"_s);
    vt::ui::columnaPrincipal(grid, 6); // "Producto"
    grid->setColumnCount(9);
    grid->setHorizontalHeaderLabels({QString(), u"Compra"_s, u"Código Interno"_s, u"Código Parte"_s,
                                     u"Código Original"_s, u"Código De Barras"_s, u"Producto"_s,
                                     u"Cantidad"_s, QString()});
    // The eight widths cover columns 0 to 7; the hidden ColLinea keeps its default width.
    const QList<int> anchos{30, 100, 120, 120, 120, 120, 250, 100};
    for (int c = 0; c < anchos.size(); ++c)
        grid->setColumnWidth(c, anchos[c]);
    grid->setColumnHidden(ColLinea, true);
    QFont f = grid->font();
    f.setPointSize(12);
    grid->setFont(f);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* listas = new QHBoxLayout;
    auto* compras = new QVBoxLayout;
    compras->addWidget(new QLabel(u"Compras"_s, this));
    compras->addWidget(GridCompras);
    auto* productos = new QVBoxLayout;
    productos->addWidget(new QLabel(u"Productos"_s, this));
    productos->addWidget(GridLineas);
    listas->addLayout(compras, 1);
    listas->addLayout(productos, 3);
    auto* captura = new QHBoxLayout;
    captura->addWidget(new QLabel(u"Cantidad:"_s, this));
    captura->addWidget(TxtCantidad);
    captura->addWidget(BtnAgregar);
    captura->addStretch();
    captura->addWidget(BtnEliminarLinea);
    captura->addWidget(BtnLimpiar);
    captura->addWidget(BtnDevolver);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Barra);
    v->addLayout(listas, 1);
    v->addLayout(captura);
    v->addWidget(grid, 1);

    connect(GridCompras->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmDevolucionesCompra::compraCambiada);
    // A reload of the purchases also counts as a change of purchase, so after leerCompras the
    // lines follow the new current row.
    connect(QCompras, &QAbstractItemModel::modelReset, this, &TFrmDevolucionesCompra::compraCambiada);
    connect(GridLineas, &QTableView::clicked, this, &TFrmDevolucionesCompra::GridLineasClick);
    connect(BtnAgregar, &QPushButton::clicked, this, &TFrmDevolucionesCompra::BtnAgregarClick);
    // Enter in the quantity box adds the line just as the button does.
    connect(TxtCantidad, &QLineEdit::returnPressed, this, &TFrmDevolucionesCompra::BtnAgregarClick);
    connect(BtnEliminarLinea, &QPushButton::clicked, this, &TFrmDevolucionesCompra::BtnEliminarLineaClick);
    connect(BtnLimpiar, &QPushButton::clicked, this, &TFrmDevolucionesCompra::BtnLimpiarClick);
    connect(BtnDevolver, &QPushButton::clicked, this, &TFrmDevolucionesCompra::BtnDevolverClick);

    // SetupGrid must run before leerCompras. With zero rows lineasListadas would be -1, not 0, so
    // the model reset would not load the lines and could show the "limpia el listado" notice
    // instead.
    SetupGrid();
    leerCompras();
}

void TFrmDevolucionesCompra::SetupGrid() {
    // clearContents keeps the rows and headers; setRowCount(1) then drops every row but the first,
    // leaving only the blank entry row.
    grid->clearContents();
    grid->setRowCount(1);
    grid->setCurrentCell(0, ColCompra);
}

int TFrmDevolucionesCompra::lineasListadas() const {
    // The last row is the blank entry row, so 3 rows mean 2 listed lines.
    return grid->rowCount() - 1;
}

QList<LineaDevolucion> TFrmDevolucionesCompra::listadas() const {
    QList<LineaDevolucion> out;
    // A cell never filled gives an empty string, which toLongLong turns into an Id of 0.
    const auto celda = [this](int r, int c) {
        return grid->item(r, c) ? grid->item(r, c)->text() : QString();
    };
    for (int r = 0; r < lineasListadas(); ++r)
        out.append({celda(r, ColCompra).toLongLong(), celda(r, ColLinea).toLongLong(),
                    leerNumero(celda(r, ColCantidad))});
    return out;
}

void TFrmDevolucionesCompra::leerCompras() {
    protegido(this, [this] { QCompras->ejecutar(m_ctx.db, consultaComprasDevolucion()); });
}

void TFrmDevolucionesCompra::leerLineas(qint64 compra) {
    // Stored before the query runs, so it names the requested purchase even when the read fails.
    m_compraLineas = compra;
    // The purchase Id is bound as the query's :saldo parameter.
    protegido(this, [&] { QLineas->ejecutar(m_ctx.db, consultaLineasDevolucion(), {{u"saldo"_s, compra}}); });
}

void TFrmDevolucionesCompra::compraCambiada() {
    const qint64 compra = idActual(GridCompras, QCompras, u"Id"_s);
    // With an empty list the lines simply follow the selected purchase. Otherwise the lines stay
    // on m_compraLineas, and choosing a different purchase only brings the notice, because all
    // listed rows must share one purchase.
    if (lineasListadas() == 0) {
        leerLineas(compra);
        return;
    }
    if (compra != m_compraLineas)
        vt::ui::dialogs().information(
            this, u"Para seleccionar una compra diferente, por favor limpia el listado, gracias!"_s);
}

void TFrmDevolucionesCompra::GridLineasClick() {
    const QModelIndex i = GridLineas->currentIndex();
    if (!i.isValid())
        return;
    // Proposes the whole quantity of the clicked line and selects it, so typing replaces it.
    TxtCantidad->setText(QLineas->valor(i.row(), u"Cantidad"_s).toString());
    TxtCantidad->setFocus();
    TxtCantidad->selectAll();
}

void TFrmDevolucionesCompra::BtnAgregarClick() {
    const QModelIndex i = GridLineas->currentIndex();
    if (!i.isValid())
        return;
    const int r = i.row();
    const qint64 linea = QLineas->valor(r, u"Id"_s).toLongLong();
    // verificarDevolucion checks the quantity for this line against the lines already listed. When
    // protegido reports failure, nothing is added and the quantity is selected for retyping.
    const bool valida = protegido(
        this, [&] { verificarDevolucion(m_ctx.db, listadas(), linea, leerNumero(TxtCantidad->text())); });
    if (!valida) {
        TxtCantidad->setFocus();
        TxtCantidad->selectAll();
        return;
    }
    // The new line goes into the blank row. With 2 lines listed, fila is 2, the values fill row 2
    // from column 1 to 8, the row count grows to 4, and row 3 becomes the new blank row.
    const int fila = lineasListadas();
    // The purchase comes from m_compraLineas, whose lines are on screen, not from the current row
    // of GridCompras. The last value, the line Id, lands in the hidden ColLinea.
    const QStringList valores{QString::number(m_compraLineas),
                              QLineas->valor(r, u"Producto"_s).toString(),
                              QLineas->valor(r, u"CodigoParte"_s).toString(),
                              QLineas->valor(r, u"CodigoOriginal"_s).toString(),
                              QLineas->valor(r, u"CodigoDeBarras"_s).toString(),
                              QLineas->valor(r, u"Parte"_s).toString(),
                              TxtCantidad->text(),
                              QString::number(linea)};
    for (int c = 0; c < valores.size(); ++c)
        grid->setItem(fila, ColCompra + c, new QTableWidgetItem(valores[c]));
    grid->setRowCount(fila + 2);
    grid->setCurrentCell(fila + 1, ColCompra);
    TxtCantidad->clear();
    GridLineas->setFocus();
}

void TFrmDevolucionesCompra::BtnEliminarLineaClick() {
    if (!vt::ui::dialogs().question(this, u"Estas seguro de querer eliminar la linea?"_s))
        return;
    // Nothing is removed when there is no current row (-1) or when the current row is the blank
    // row (r equal to lineasListadas).
    const int r = grid->currentRow();
    if (r < 0 || r >= lineasListadas())
        return;
    grid->removeRow(r);
}

void TFrmDevolucionesCompra::BtnLimpiarClick() {
    if (!vt::ui::dialogs().question(this, u"Estas seguro de querer limpiar el listado?"_s))
        return;
    SetupGrid();
}

void TFrmDevolucionesCompra::BtnDevolverClick() {
    if (!vt::ui::dialogs().question(this, u"Estas seguro de querer devolver los productos seleccionados?"_s))
        return;
    // When devolver fails, the list stays as it was so the user can correct it and retry.
    if (!protegido(this, [this] { devolver(m_ctx.db, listadas()); }))
        return;
    vt::ui::dialogs().information(this, u"Devolución realizada!"_s);
    // Emptying the table before leerCompras lets the model reset reload the lines of the current
    // purchase.
    SetupGrid();
    leerCompras();
}
