/*
 * Shows one customer's sales notes between two instants, the total bought in that span, and the
 * lines of the current note. llenar sets the total label and the period, then has the pager reset,
 * which empties the held notes and the grid together. siguientePagina reads notes in pages of
 * kPagina and appends each page to both m_notas and GridNotas, so grid row r always shows
 * m_notas[r]. mostrarDetalle reads the lines of the note in the current row whenever the current
 * cell changes. Cliente must be set before abrir or a refresh, because every query uses it.
 */
#include "sales/forms/frm_historial_clientes.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fechas.h"
#include "platform/logging.h"
#include "platform/ui/caja_fecha.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/paginas.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Builds a read-only grid with one column per caption and no rows, where a click selects one whole
// row; rows are added later by the callers.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& captions) {
    auto* g = new QTableWidget(0, int(captions.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(captions);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}
QString money(vt::Money m) {
    return m.toCurrencyString();
}
// The notes read at a time: a few screens of the grid.
constexpr int kPagina = 100;
} // namespace

TFrmHistorialClientes::TFrmHistorialClientes(const QSqlDatabase& db, QWidget* parent)
    : QWidget(parent)
    , m_db(db) {
    setObjectName(QStringLiteral("FrmHistorialClientes"));
    setWindowTitle(QStringLiteral("Historial Clientes"));
    // Both pickers start on today; abrir ignores them and reads the whole history anyway.
    const QDate today = vt::clock::today();
    DtpDel = new QDateEdit(today, this);
    DtpDel->setObjectName(QStringLiteral("DtpDel"));
    vt::ui::cajaFecha(DtpDel);
    DtpAl = new QDateEdit(today, this);
    DtpAl->setObjectName(QStringLiteral("DtpAl"));
    vt::ui::cajaFecha(DtpAl);
    BtnActualizar = new QPushButton(QStringLiteral("Actualizar"), this);
    BtnActualizar->setObjectName(QStringLiteral("BtnActualizar"));
    LblNombre = new QLabel(this);
    LblNombre->setObjectName(QStringLiteral("LblNombre"));
    LblTotalComprado = new QLabel(this);
    LblTotalComprado->setObjectName(QStringLiteral("LblTotalComprado"));
    GridNotas = grid(this, "GridNotas",
                     {QStringLiteral("Nota"), QStringLiteral("Tipo de Venta"), QStringLiteral("Fecha"),
                      QStringLiteral("Total"), QStringLiteral("Factura"), QStringLiteral("Efectivo"),
                      QStringLiteral("Tarjeta"), QStringLiteral("Cheque")});
    auto* detalle = new QGroupBox(QStringLiteral("Detalle de la nota"), this);
    GridDetalle = grid(detalle, "GridDetalle",
                       {QStringLiteral("Cantidad"), QStringLiteral("Nombre"), QStringLiteral("Precio")});
    GridDetalle->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(detalle))->addWidget(GridDetalle);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Del:"), this));
    top->addWidget(DtpDel);
    top->addWidget(new QLabel(QStringLiteral("Al:"), this));
    top->addWidget(DtpAl);
    top->addWidget(BtnActualizar);
    top->addStretch();
    top->addWidget(LblNombre);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Total Comprado"), this));
    total->addWidget(LblTotalComprado);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GridNotas, 2);
    layout->addLayout(total);
    layout->addWidget(detalle, 1);
    resize(760, 520);

    connect(BtnActualizar, &QPushButton::clicked, this, &TFrmHistorialClientes::BtnActualizarClick);
    connect(GridNotas, &QTableWidget::currentCellChanged, this, &TFrmHistorialClientes::mostrarDetalle);
    // The pager calls siguientePagina for more notes as the list is moved down; the bool it
    // returns tells the pager whether another page may exist.
    m_paginas = new vt::ui::PaginasAlDesplazar(GridNotas, [this] { return siguientePagina(); });
}

void TFrmHistorialClientes::abrir() {
    const auto c = sales::customerById(m_db, Cliente);
    LblNombre->setText(c ? c->nombre : QString());
    // Runs from historyZeroDate to today at 23:59:59, so every note up to the end of today is
    // listed, whatever the pickers show.
    llenar(sales::historyZeroDate(), QDateTime(vt::clock::today(), QTime(23, 59, 59)));
}

void TFrmHistorialClientes::BtnActualizarClick() {
    try {
        // Whole days on both ends: picking the 3rd and the 5th gives 3rd 00:00:00 to 5th 23:59:59.
        // A DbError thrown by the total lands here; page reads catch their own errors.
        llenar(QDateTime(DtpDel->date(), QTime(0, 0)), QDateTime(DtpAl->date(), QTime(23, 59, 59)));
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "customer history:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmHistorialClientes::llenar(const QDateTime& from, const QDateTime& to) {
    // The total is read first, so if it throws, the period and the grid keep their previous
    // contents.
    LblTotalComprado->setText(money(sales::historyTotal(m_db, Cliente, from, to)));
    // The bounds are stored because later pages, requested by the pager, must use the same period.
    m_desde = from;
    m_hasta = to;
    {
        // Blocks currentCellChanged while rows are rebuilt, so mostrarDetalle does not run once
        // per change; it runs a single time below instead.
        const QSignalBlocker block(GridNotas);
        // The reset clears m_notas and the grid in one step so the two never disagree on row
        // count.
        m_paginas->empezar([this] {
            m_notas.clear();
            GridNotas->setRowCount(0);
        });
        // With no notes there is no current row, and the call below empties the detail grid.
        if (!m_notas.isEmpty())
            GridNotas->setCurrentCell(0, 0);
    }
    // Needed because the blocked signal did not trigger it.
    mostrarDetalle();
}

bool TFrmHistorialClientes::siguientePagina() {
    QList<sales::HistoryNote> pagina;
    try {
        // The first page passes no id; later pages pass the id of the last note already held as
        // the point to continue from, asking for at most kPagina notes.
        pagina = sales::historyNotes(m_db, Cliente, m_desde, m_hasta,
                                     m_notas.isEmpty() ? std::nullopt : std::optional(m_notas.constLast().id),
                                     kPagina);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "customer history:" << e.text();
        vt::ui::dialogs().error(this, e);
        // Returning false tells the pager to stop asking; the notes already shown stay.
        return false;
    }
    const QSignalBlocker block(GridNotas);
    // New rows go after the held ones: with 100 held and 40 read, the grid grows to 140 rows and
    // the page fills rows 100 to 139.
    const int desde = int(m_notas.size());
    GridNotas->setRowCount(desde + int(pagina.size()));
    for (int r = 0; r < pagina.size(); ++r) {
        const sales::HistoryNote& n = pagina.at(r);
        const QStringList cells{QString::number(n.id),
                                n.tipoVenta(),
                                vt::fechas::textoCelda(n.fecha),
                                money(n.total),
                                QString::number(n.factura),
                                money(n.efectivo),
                                money(n.tarjeta),
                                money(n.cheque)};
        for (int c = 0; c < cells.size(); ++c)
            GridNotas->setItem(desde + r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_notas.append(pagina);
    // Only a full page suggests more: with exactly 100 notes the first call returns true, and the
    // next reads 0 notes and returns false.
    return pagina.size() == kPagina;
}

void TFrmHistorialClientes::mostrarDetalle() {
    const int row = GridNotas->currentRow();
    QList<sales::HistoryLine> lineas;
    // No current row (-1) or a row past the held notes leaves lineas empty, which clears the
    // detail grid. A failed read shows the error and also clears it.
    if (row >= 0 && row < m_notas.size()) {
        try {
            lineas = sales::historyLines(m_db, m_notas.at(row).id);
        } catch (const vt::DbError& e) {
            qCWarning(lcSales) << "customer history lines:" << e.text();
            vt::ui::dialogs().error(this, e);
        }
    }
    GridDetalle->setRowCount(int(lineas.size()));
    for (int r = 0; r < lineas.size(); ++r) {
        // The quantity is formatted in the user's locale.
        GridDetalle->setItem(r, 0, new QTableWidgetItem(QLocale().toString(lineas.at(r).cantidad)));
        GridDetalle->setItem(r, 1, new QTableWidgetItem(lineas.at(r).nombre));
        GridDetalle->setItem(r, 2, new QTableWidgetItem(money(lineas.at(r).precio)));
    }
}
