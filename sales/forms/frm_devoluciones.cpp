/*
 * Drives the returns dialog. The top grid lists sale notes, all of them or the one whose number is
 * typed. The second grid shows the lines of the current note, and the current line's sold quantity
 * fills the quantity box. Returning part of a line writes it through sales::devolverProducto and
 * adds a row to the bottom grid, which collects this session's returns for one printed voucher;
 * returning a whole note writes it and, when configured, prints a return ticket. After each
 * partial return the grids reload from the database and keep the note row the user was on.
 */
#include "sales/forms/frm_devoluciones.h"

#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/ui/designer.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/dialogs.h"
#include "sales/forms/modelo_consulta.h"
#include "sales/postventa.h"
#include "sales/ticket.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

using sales::forms::ModeloConsulta;

QPointer<TFrmDevoluciones> FrmDevoluciones;

namespace {
// Read-only grids where a click selects one whole row, so the current index's row is the row acted
// on.
QTableView* rejilla(QWidget* parent, const char* nombre) {
    auto* t = new QTableView(parent);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
}

QPushButton* boton(QWidget* parent, const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nombre));
    // With autoDefault off, a focused button does not become the dialog's default when Enter is
    // pressed in the id box.
    b->setAutoDefault(false);
    return b;
}

// For example, "Devolucion" gives vt::paths::path of Reportes/Devolucion.vtr.
QString plantilla(const QString& nombre) {
    return vt::paths::path(QStringLiteral("Reportes/") + nombre + QStringLiteral(".vtr"));
}

} // namespace

TFrmDevoluciones::TFrmDevoluciones(sales::forms::ContextoVentas ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(ctx)) {
    setObjectName(QStringLiteral("FrmDevoluciones"));
    setWindowTitle(QStringLiteral("Devoluciones"));
    setModal(true);
    // Prepared reports go through vista, both the voucher and the return ticket when it is set to
    // be shown. By default it opens the preview window over this dialog.
    vista = [this](vt::report::Report& r) { vt::report::ui::showPreview(r, this); };
    m_notas = new ModeloConsulta({{QStringLiteral("Id"), QStringLiteral("Id")},
                                  {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
                                  {QStringLiteral("NomCliente"), QStringLiteral("Cliente")},
                                  {QStringLiteral("Total"), QStringLiteral("Total"), true},
                                  {QStringLiteral("Factura"), QStringLiteral("Factura")},
                                  {QStringLiteral("NomUsuario"), QStringLiteral("Usuario")},
                                  {QStringLiteral("Cred"), QStringLiteral("Crédito")}},
                                 this);
    m_lineas = new ModeloConsulta({{QStringLiteral("Producto"), QStringLiteral("Clave")},
                                   {QStringLiteral("Cantidad"), QStringLiteral("Cantidad")},
                                   {QStringLiteral("Parte"), QStringLiteral("Parte")},
                                   {QStringLiteral("Marca"), QStringLiteral("Marca")},
                                   {QStringLiteral("Modelo"), QStringLiteral("Modelo")},
                                   {QStringLiteral("Ano"), QStringLiteral("Año")},
                                   {QStringLiteral("Precio"), QStringLiteral("Precio"), true},
                                   {QStringLiteral("MarcaProducto"), QStringLiteral("Marca Producto")},
                                   {QStringLiteral("CodigoParte"), QStringLiteral("Código Parte")},
                                   {QStringLiteral("CodigoOriginal"), QStringLiteral("Código Original")},
                                   {QStringLiteral("CodigoDeBarras"), QStringLiteral("Código De Barras")}},
                                  this);
    TxtId = new QLineEdit(this);
    TxtId->setObjectName(QStringLiteral("TxtId"));
    // Only digits can be typed. An empty box fails to parse in buscar, which then lists every
    // note.
    TxtId->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), TxtId));
    BtnBuscar = boton(this, "BtnBuscar", QStringLiteral("Buscar"));
    DBGrid1 = rejilla(this, "DBGrid1");
    DBGrid2 = rejilla(this, "DBGrid2");
    DBGrid1->setModel(m_notas);
    DBGrid2->setModel(m_lineas);
    TxtCantidad = new QLineEdit(this);
    TxtCantidad->setObjectName(QStringLiteral("TxtCantidad"));
    BtnDevolverProducto = boton(this, "BtnDevolverProducto", QStringLiteral("Devolver el Producto"));
    BtnDevolucionTotal = boton(this, "BtnDevolucionTotal", QStringLiteral("Devolución Total"));
    BtnImprimir = boton(this, "BtnImprimir", QStringLiteral("Imprimir Comprobante"));
    BtnModificar = boton(this, "BtnModificar", QStringLiteral("Modificar Reporte"));

    // The grid starts with one row. The last row is kept as the open, empty row that the next
    // return fills.
    StringGrid1 = new QTableWidget(1, NColumnas, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Clave"), QStringLiteral("Cantidad"), QStringLiteral("Parte"),
         QStringLiteral("Marca"), QStringLiteral("Modelo"), QStringLiteral("Año"), QStringLiteral("Precio"),
         QStringLiteral("Marca Producto"), QStringLiteral("Código de Barras"),
         QStringLiteral("Código Original"), QStringLiteral("Código Parte"), QStringLiteral("Id")});
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 10);
    StringGrid1->setColumnWidth(CClave, 55);
    for (int c = CCantidad; c <= CCodigoParte; ++c)
        StringGrid1->setColumnWidth(c, 100);
    // The hidden Id column holds each listed return's id, which devolucionesListadas reads; the
    // open row has none.
    StringGrid1->setColumnHidden(CId, true);

    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Id:"), this));
    busca->addWidget(TxtId);
    busca->addWidget(BtnBuscar);
    busca->addStretch(1);
    auto* acciones = new QHBoxLayout;
    acciones->addWidget(new QLabel(QStringLiteral("Cantidad a Cancelar:"), this));
    acciones->addWidget(TxtCantidad);
    acciones->addWidget(BtnDevolverProducto);
    acciones->addStretch(1);
    acciones->addWidget(BtnDevolucionTotal);
    auto* comprobante = new QHBoxLayout;
    comprobante->addStretch(1);
    comprobante->addWidget(BtnModificar);
    comprobante->addWidget(BtnImprimir);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(busca);
    layout->addWidget(DBGrid1, 2);
    layout->addWidget(DBGrid2, 2);
    layout->addLayout(acciones);
    layout->addWidget(StringGrid1, 2);
    layout->addLayout(comprobante);
    resize(980, 720);

    // The design button edits the CancelacionMini template with the same data the print uses: the
    // returns listed in the bottom grid.
    vt::report::ui::setUpDesignButton(
        BtnModificar, true, [] { return plantilla(QStringLiteral("CancelacionMini")); },
        [this](vt::report::Report& r) { datosComprobante(r); });

    // Moving in the notes grid reloads the lines, and moving in the lines grid refills the
    // quantity box.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { cargarLineas(); });
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { lineaActualCambio(); });
    connect(TxtId, &QLineEdit::returnPressed, this, [this] { buscar(); });
    // Clearing the box lists every note again at once, without pressing Enter.
    connect(TxtId, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            buscar();
    });
    connect(BtnBuscar, &QPushButton::clicked, this, [this] { buscar(); });
    connect(BtnDevolverProducto, &QPushButton::clicked, this, [this] { BtnDevolverProductoClick(); });
    connect(BtnDevolucionTotal, &QPushButton::clicked, this, [this] { BtnDevolucionTotalClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
}

const core::ConfigCache& TFrmDevoluciones::conf() const {
    // With no configuration, a static default-built cache is returned, so callers need no null
    // check.
    static const core::ConfigCache vacia;
    return m_ctx.conf ? *m_ctx.conf : vacia;
}

void TFrmDevoluciones::mostrar() {
    try {
        // Signals are blocked so that clearing the box does not fire the textChanged link and run
        // buscar a second time. A database error here keeps the dialog from opening.
        TxtId->blockSignals(true);
        TxtId->clear();
        TxtId->blockSignals(false);
        buscar();
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return;
    }
    exec();
    // Between showings the single dialog keeps none of the rows it read.
    m_notas->limpiar();
    m_lineas->limpiar();
}

void TFrmDevoluciones::buscar(int fila) {
    bool numero = false;
    const qint64 id = TxtId->text().toLongLong(&numero);
    // A number in the box narrows the list to that note; otherwise every note is paged in.
    m_notas->cargar(m_ctx.db, numero ? sales::notasPaginadas(id) : sales::notasPaginadas(), DBGrid1);
    // The row the user was on, even past the first page.
    m_notas->leerHasta(fila);
    // qBound keeps the row inside what was read: asking for row 5 when only 3 rows came back lands
    // on row 2. With no rows, no row is made current.
    if (m_notas->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_notas->index(qBound(0, fila, m_notas->rowCount() - 1), 0));
    cargarLineas();
}

qint64 TFrmDevoluciones::notaActual() const {
    // The return handlers take 0 as meaning there is no note.
    return m_notas->valor(DBGrid1->currentIndex().row(), QStringLiteral("Id")).toLongLong();
}

void TFrmDevoluciones::cargarLineas() {
    // The first line is made current so the quantity box fills at once. The explicit
    // lineaActualCambio call also clears the box when the note has no lines.
    m_lineas->cargar(sales::lineasNota(m_ctx.db, notaActual()), DBGrid2);
    if (m_lineas->rowCount() > 0)
        DBGrid2->setCurrentIndex(m_lineas->index(0, 0));
    lineaActualCambio();
}

void TFrmDevoluciones::lineaActualCambio() {
    const QVariant c = m_lineas->valor(DBGrid2->currentIndex().row(), QStringLiteral("Cantidad"));
    // The sold quantity is shown in the locale's format with up to 15 significant digits, so 2.5
    // shows as 2,5 under a comma-decimal locale. With no current line, the box is left empty.
    TxtCantidad->setText(c.isValid() ? QLocale().toString(c.toDouble(), 'g', 15) : QString());
}

void TFrmDevoluciones::BtnDevolverProductoClick() {
    const int filaNota = DBGrid1->currentIndex().row();
    const int fila = DBGrid2->currentIndex().row();
    const qint64 folio = notaActual();
    // Nothing happens without both a note and a line.
    if (folio == 0 || fila < 0)
        return;
    const qint64 linea = m_lineas->valor(fila, QStringLiteral("Id")).toLongLong();
    const double vendida = m_lineas->valor(fila, QStringLiteral("Cantidad")).toDouble();
    try {
        // The typed quantity is read the same way the ticket reads quantities.
        const double q = sales::Ticket::leerCantidad(TxtCantidad->text());
        if (q > vendida)
            throw vt::BusinessError(sales::textoExcedeCantidad);
        // Returning exactly the sold quantity of a note's only line is also refused. For example,
        // with a single line of 3, returning 2 passes but returning 3 is refused.
        if (m_lineas->rowCount() == 1 && q == vendida)
            throw vt::BusinessError(sales::textoDevuelveToda);
        const QString pregunta = QStringLiteral("Estas seguro de querer cancelar el producto \"") +
                                 m_lineas->valor(fila, QStringLiteral("Parte")).toString() +
                                 QStringLiteral("\" de la venta No. \"") + QString::number(folio) +
                                 QStringLiteral("???");
        if (!vt::ui::dialogs().question(this, pregunta))
            return;
        // The return is written first. Only then is it listed in the bottom grid and the grids
        // reloaded at the same note row, since the line's quantity has changed.
        const qint64 id = sales::devolverProducto(m_ctx.db, folio, linea, q, m_ctx.usuario());
        agregarDevuelto(fila, id);
        buscar(filaNota);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "returning from note" << folio << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmDevoluciones::agregarDevuelto(int filaLinea, qint64 idDevolucion) {
    auto valor = [&](const char* campo) {
        return m_lineas->valor(filaLinea, QString::fromLatin1(campo)).toString();
    };
    // The product's description as it stands now.
    const QString parte =
        vt::db::Query(m_ctx.db, QStringLiteral("SELECT Parte FROM tblcat_productos WHERE Id = :id"))
            .bind(QStringLiteral("id"), valor("Producto"))
            .scalar()
            .toString();
    const int r = StringGrid1->rowCount() - 1; // the open row
    // The cells follow the bottom grid's column order. The quantity is the box's text as typed,
    // and the price is converted from stored units to a currency string.
    const QStringList celdas{
        QString(),
        valor("Producto"),
        TxtCantidad->text(),
        parte,
        valor("Marca"),
        valor("Modelo"),
        valor("Ano"),
        vt::Money::fromUnits(m_lineas->valor(filaLinea, QStringLiteral("Precio")).toLongLong())
            .toCurrencyString(),
        valor("MarcaProducto"),
        valor("CodigoDeBarras"),
        valor("CodigoOriginal"),
        valor("CodigoParte"),
        QString::number(idDevolucion)};
    for (int c = 0; c < celdas.size(); ++c)
        StringGrid1->setItem(r, c, new QTableWidgetItem(celdas[c]));
    // A fresh empty row after the filled one keeps the open row last, and the cursor moves to it.
    StringGrid1->insertRow(r + 1);
    StringGrid1->setCurrentCell(r + 1, CClave);
}

QList<qint64> TFrmDevoluciones::devolucionesListadas() const {
    QList<qint64> ids;
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (const QTableWidgetItem* i = StringGrid1->item(r, CId); i && !i->text().isEmpty())
            ids << i->text().toLongLong();
    return ids;
}

void TFrmDevoluciones::limpiarDevueltos() {
    // Dropping to zero rows and then back to one discards every item and leaves only the open row.
    StringGrid1->setRowCount(0);
    StringGrid1->setRowCount(1);
}

void TFrmDevoluciones::BtnDevolucionTotalClick() {
    const int fila = DBGrid1->currentIndex().row();
    const qint64 folio = notaActual();
    if (folio == 0)
        return;
    const bool credito = m_notas->valor(fila, QStringLiteral("Credito")).toLongLong() != 0;
    try {
        // A credit note that already has payments is refused before the user is asked anything.
        if (credito && sales::notaConPagos(m_ctx.db, folio)) {
            vt::ui::dialogs().warning(this, sales::textoNotaConPagos);
            return;
        }
        if (!vt::ui::dialogs().question(this, QStringLiteral("Devolver los productos???"))) {
            // Answering no closes the whole dialog as rejected.
            reject();
            return;
        }
        // The return ticket is laid out from the note before it goes, and printed
        // only once the return is written.
        std::unique_ptr<vt::report::Report> ticket;
        // The ticket is built only when ConfIDev is set, and on the printer that ConfNIDev names.
        if (conf().ConfIDev) {
            ticket = std::make_unique<vt::report::Report>();
            ticket->selectPrinter(conf().ConfNIDev);
            if (!ticket->loadFromFile(plantilla(QStringLiteral("Devolucion"))))
                qCWarning(lcSales) << "return ticket template missing";
            sales::datosDevolucion(*ticket, m_ctx.db, folio);
            ticket->prepare();
        }
        // If this throws, the prepared ticket is dropped unprinted and the dialog stays open.
        sales::devolucionTotal(m_ctx.db, folio, m_ctx.usuario());
        if (ticket) {
            // With ConfPDev, the ticket goes to vista instead of being printed once directly. A
            // print failure is shown, but the return stays written and the dialog still closes.
            if (conf().ConfPDev) {
                if (vista)
                    vista(*ticket);
            } else {
                QString error;
                if (!ticket->print(1, nullptr, &error))
                    vt::ui::dialogs().error(this, error);
            }
        }
        accept();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "returning note" << folio << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmDevoluciones::datosComprobante(vt::report::Report& r) {
    // Both the print and the design button use this, so they see the same returns.
    sales::datosComprobanteDevoluciones(r, m_ctx.db, devolucionesListadas());
}

void TFrmDevoluciones::BtnImprimirClick() {
    // The open row alone lists no returns, so there is nothing to print.
    if (devolucionesListadas().isEmpty()) {
        vt::ui::dialogs().information(this, QStringLiteral("No hay devoluciones por imprimir."));
        return;
    }
    try {
        vt::report::Report r;
        // A missing template is only logged; the report is still filled and prepared.
        if (!r.loadFromFile(plantilla(QStringLiteral("CancelacionMini"))))
            qCWarning(lcSales) << "return voucher template missing";
        datosComprobante(r);
        r.prepare();
        if (vista)
            vista(r);
        // The list is emptied only after the voucher has been handed to vista, so a database error
        // keeps the returns for another try.
        limpiarDevueltos();
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "return voucher" << e.text();
        vt::ui::dialogs().error(this, e);
    }
}
