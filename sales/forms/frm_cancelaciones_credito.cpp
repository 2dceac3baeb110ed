/*
 * Lists recorded credit payments page by page and deletes the chosen one. llenar resets the grid
 * and m_pagos through the pager. pagina fetches the next kFilasPorPagina payments after the last
 * one held and appends grid rows and m_pagos in step, so a grid row indexes m_pagos. A hide the
 * program makes itself drops the rows. BtnCancelarClick asks first, then calls cancelarPago and
 * closes when it succeeds.
 */
#include "sales/forms/frm_cancelaciones_credito.h"

#include "platform/errors.h"
#include "platform/fechas.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/paginas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

QPointer<TFrmCancelacionesCredito> FrmCancelacionesCredito;

TFrmCancelacionesCredito::TFrmCancelacionesCredito(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db) {
    setObjectName(QStringLiteral("FrmCancelacionesCredito"));
    setWindowTitle(QStringLiteral("Cancelaciones"));
    Grid = new QTableWidget(0, 4, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Fecha"),
                                     QStringLiteral("Total"), QStringLiteral("Cliente")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid);
    layout->addLayout(botones);
    resize(560, 420);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmCancelacionesCredito::BtnCancelarClick);
    // Database errors in a page are logged and shown here, and returning false stops further
    // paging.
    m_paginas = new vt::ui::PaginasAlDesplazar(Grid, [this] {
        try {
            return pagina();
        } catch (const vt::DbError& e) {
            qCWarning(lcSales) << "credit payments:" << e.text();
            vt::ui::dialogs().error(this, e);
            return false;
        }
    });
}

void TFrmCancelacionesCredito::llenar() {
    // The reset empties the grid and the list together, keeping their rows aligned.
    m_paginas->empezar([&] {
        Grid->setRowCount(0);
        m_pagos.clear();
    });
    if (!m_pagos.isEmpty())
        Grid->setCurrentCell(0, 0);
}

bool TFrmCancelacionesCredito::pagina() {
    // The first call passes no id; later calls pass the id of the last payment held, so the next
    // page picks up after it.
    const auto pagos = sales::pagosRegistrados(
        m_db, m_pagos.isEmpty() ? std::nullopt : std::optional<qint64>(m_pagos.last().id), kFilasPorPagina);
    // r starts at the grid's current row count, which is the first new row.
    int r = Grid->rowCount();
    Grid->setRowCount(r + int(pagos.size()));
    for (const sales::PagoRegistrado& p : pagos) {
        const QStringList cells{QString::number(p.id), vt::fechas::textoCelda(p.fecha),
                                p.cantidad.toCurrencyString(), p.cliente};
        for (int c = 0; c < cells.size(); ++c)
            Grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        ++r;
    }
    m_pagos += pagos;
    // A page of exactly 200 means more may follow; fewer means that was the last.
    return pagos.size() == kFilasPorPagina;
}

void TFrmCancelacionesCredito::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, for instance when the program is minimised,
    // so the rows are kept.
    if (event->spontaneous()) // minimised with the program: still open
        return;
    Grid->setRowCount(0);
    m_pagos.clear();
}

void TFrmCancelacionesCredito::BtnCancelarClick() {
    const int fila = Grid->currentRow();
    // Does nothing without a current row inside the payments read.
    if (fila < 0 || fila >= m_pagos.size())
        return;
    if (!vt::ui::dialogs().question(this, QStringLiteral("¿Borrar este movimiento?")))
        return;
    try {
        // On error the dialog stays open and the list is unchanged.
        sales::cancelarPago(m_db, m_pagos.at(fila).id);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "cancelling a credit payment:" << e.text();
        vt::ui::dialogs().error(this, e);
        return;
    }
    // Closes only after a successful cancellation; the list shows the change only after llenar is
    // called again.
    accept();
}
