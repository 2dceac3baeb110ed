/*
 * A modal customer search in which three filter boxes drive a paged grid, and picking a row hands
 * that customer to the receiver the caller set. Typing in one box disables the other two and
 * reruns the search for that box's filter; emptying the box goes back to all customers. Rows
 * arrive kPagina at a time through siguientePagina and are appended to m_rows in the same order as
 * the grid rows, so a grid row indexes m_rows directly. entregar takes the receiver out once,
 * accepts the dialog and then runs the receiver, reporting its errors against the calling window.
 */
#include "sales/forms/frm_busca_cliente.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/paginas.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

// Global handle to the single search; being a QPointer, it reads null once the dialog is deleted.
QPointer<TFrmBuscaCliente> FrmBuscaCliente;

namespace {
// A blocked customer's row is drawn on orange; one without store credit in silver.
const QColor colorBloqueado(255, 128, 0);
// Both colours can apply at once: a blocked customer without credit gets an orange background and
// silver text.
const QColor colorSinCredito(192, 192, 192);
// The customers read at a time: a few screens of the grid.
constexpr int kPagina = 100;
} // namespace

TFrmBuscaCliente::TFrmBuscaCliente(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db) {
    setObjectName(QStringLiteral("FrmBuscaCliente"));
    setWindowTitle(QStringLiteral("Buscar Cliente"));
    TxtId = new QLineEdit(this);
    TxtId->setObjectName(QStringLiteral("TxtId"));
    TxtNombre = new QLineEdit(this);
    TxtNombre->setObjectName(QStringLiteral("TxtNombre"));
    TxtRFC = new QLineEdit(this);
    TxtRFC->setObjectName(QStringLiteral("TxtRFC"));
    Grid = new QTableWidget(0, 4, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Id"), QStringLiteral("Nombre"), QStringLiteral("RFC"), QStringLiteral("Dirección")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Id"), this), 0, 0);
    filtros->addWidget(new QLabel(QStringLiteral("Nombre"), this), 0, 1);
    filtros->addWidget(new QLabel(QStringLiteral("RFC"), this), 0, 2);
    filtros->addWidget(TxtId, 1, 0);
    filtros->addWidget(TxtNombre, 1, 1);
    filtros->addWidget(TxtRFC, 1, 2);
    filtros->setColumnStretch(1, 3);
    filtros->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filtros);
    layout->addWidget(Grid);
    resize(720, 420);

    // textEdited fires only on the user's typing, so the clear() calls in showEvent do not start
    // searches of their own.
    connect(TxtId, &QLineEdit::textEdited, this, [this] { filtrar(TxtId, sales::CustomerFilter::ById); });
    connect(TxtNombre, &QLineEdit::textEdited, this,
            [this] { filtrar(TxtNombre, sales::CustomerFilter::ByName); });
    connect(TxtRFC, &QLineEdit::textEdited, this, [this] { filtrar(TxtRFC, sales::CustomerFilter::ByRfc); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { entregar(); });
    // One filter for all four widgets: Down in any filter box moves focus to the grid, and Enter
    // in the grid picks the row.
    for (QWidget* w : {static_cast<QWidget*>(TxtId), static_cast<QWidget*>(TxtNombre),
                       static_cast<QWidget*>(TxtRFC), static_cast<QWidget*>(Grid)})
        w->installEventFilter(this);
    // siguientePagina's return value tells the pager whether to ask for another page.
    m_paginas = new vt::ui::PaginasAlDesplazar(Grid, [this] { return siguientePagina(); });
    vt::ui::startEachShowingFresh(this);
}

void TFrmBuscaCliente::setCaller(int ventana, QWidget* padre, Receptor receptor, int opcion) {
    Ventana = ventana;
    Padre = padre;
    Opcion = opcion;
    m_receptor = std::move(receptor);
}

bool TFrmBuscaCliente::buscar(int ventana, QWidget* padre, Receptor receptor, int opcion) {
    setCaller(ventana, padre, std::move(receptor), opcion);
    // Only entregar calls accept(), so this is true only when a row was actually handed over.
    return exec() == QDialog::Accepted;
}

void TFrmBuscaCliente::entregar() {
    const int row = Grid->currentRow();
    // Nothing is chosen when the grid has no current row, or the row lies outside the rows read.
    if (row < 0 || row >= m_rows.size())
        return;
    // Only the listed caller codes get the customer; with any other Ventana the dialog stays open
    // and keeps its receiver.
    switch (Ventana) {
    case VentanaClientes:
    case VentanaControlCredito:
    case VentanaFacturacion:
    case VentanaVentas:
    case VentanaCotizaciones:
    case VentanaPago:
        break;
    default:
        return; // an unknown caller gets nothing; the search stays open
    }
    const sales::ChosenCustomer chosen = m_rows.at(row);
    // The receiver is moved out and cleared before accept(), so it runs at most once and a later
    // caller cannot inherit it.
    Receptor receptor = std::move(m_receptor);
    m_receptor = nullptr;
    accept();
    if (!receptor)
        return;
    // The search has already closed, so errors from the receiver are shown against Padre, the
    // calling window.
    try {
        receptor(chosen);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(Padre, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "customer handover:" << e.text();
        vt::ui::dialogs().error(Padre, e);
    }
}

void TFrmBuscaCliente::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing starts with empty, enabled boxes, the full list and focus on the name box.
    for (QLineEdit* box : {TxtId, TxtNombre, TxtRFC}) {
        box->clear();
        box->setEnabled(true);
    }
    llenar(sales::CustomerFilter::All);
    TxtNombre->setFocus();
}

void TFrmBuscaCliente::filtrar(QLineEdit* box, sales::CustomerFilter filter) {
    // For example, typing "a" in TxtNombre disables TxtId and TxtRFC and lists names containing
    // "a"; deleting back to empty enables them again and lists every customer.
    const bool filtering = !box->text().isEmpty();
    for (QLineEdit* other : {TxtId, TxtNombre, TxtRFC})
        if (other != box)
            other->setEnabled(!filtering);
    if (filtering)
        llenar(filter, box->text());
    else
        llenar(sales::CustomerFilter::All);
}

void TFrmBuscaCliente::llenar(sales::CustomerFilter filter, const QString& text) {
    // Filter and text are kept so every later page asked for by siguientePagina repeats the same
    // query.
    m_filter = filter;
    m_text = text;
    // The reset empties m_rows and the grid together, so row indexes in both stay aligned.
    m_paginas->empezar([this] {
        m_rows.clear();
        Grid->setRowCount(0);
    });
    if (!m_rows.isEmpty())
        Grid->setCurrentCell(0, 0);
}

bool TFrmBuscaCliente::siguientePagina() {
    QList<sales::ChosenCustomer> pagina;
    try {
        // The offset is the number of rows already held; after two full pages it is 200, so the
        // third call asks for rows 200 to 299.
        pagina = sales::findCustomers(m_db, m_filter, m_text, int(m_rows.size()), kPagina);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "customer search:" << e.text();
        vt::ui::dialogs().error(this, e);
        // Returning false stops further pages; the grid keeps the rows it already had.
        return false;
    }
    // Taken before the append below, this is the grid index of the first new row.
    const int desde = int(m_rows.size());
    Grid->setRowCount(desde + int(pagina.size()));
    for (int r = 0; r < pagina.size(); ++r) {
        const sales::ChosenCustomer& c = pagina.at(r);
        const QStringList cells{QString::number(c.id), c.nombre, c.rfc, c.direccion};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells.at(col));
            if (c.bloqueado)
                item->setBackground(colorBloqueado);
            if (!c.credito)
                item->setForeground(colorSinCredito);
            Grid->setItem(desde + r, col, item);
        }
    }
    m_rows.append(pagina);
    // A full page of 100 means more may follow, while 37 ends the list; when the total is an exact
    // multiple of 100, one more call returns an empty page and then false.
    return pagina.size() == kPagina;
}

bool TFrmBuscaCliente::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The Enter key is consumed here so nothing else in the dialog reacts to it.
        if (watched == Grid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            entregar();
            return true;
        }
        // Down from any filter box jumps to the grid so the user can move through the results.
        if (watched != Grid && key == Qt::Key_Down) {
            Grid->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
