/*
 * A modal seller search in which each edit of the name box reruns findSellers with its text and
 * refills the grid. Enter or a double click on a row moves the seller catalogue window,
 * FrmCatVendedores, to that seller and closes the dialog. m_rows holds the same sellers in the
 * same order as the grid rows. The search has no paging, and showing the dialog does not refill
 * the list: the grid and the text keep what they last had.
 */
#include "sales/forms/frm_busca_vendedores.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "sales/forms/frm_cat_vendedores.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

QPointer<TFrmBuscaVendedores> FrmBuscaVendedores;

TFrmBuscaVendedores::TFrmBuscaVendedores(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db) {
    setObjectName(QStringLiteral("FrmBuscaVendedores"));
    setWindowTitle(QStringLiteral("Buscar Vendedores"));
    TxtNombre = new QLineEdit(this);
    TxtNombre->setObjectName(QStringLiteral("TxtNombre"));
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Nombre")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Nombre"), this));
    top->addWidget(TxtNombre);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid);
    resize(480, 360);

    // textEdited fires only on the user's typing, so the first showing has an empty grid until the
    // first keystroke.
    connect(TxtNombre, &QLineEdit::textEdited, this, &TFrmBuscaVendedores::llenar);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { entregar(); });
    TxtNombre->installEventFilter(this);
    Grid->installEventFilter(this);
}

void TFrmBuscaVendedores::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TxtNombre->setFocus();
}

void TFrmBuscaVendedores::llenar() {
    try {
        // On error m_rows is emptied, and the grid below is shrunk to match it.
        m_rows = sales::findSellers(m_db, TxtNombre->text());
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "seller search:" << e.text();
        m_rows.clear();
        vt::ui::dialogs().error(this, e);
    }
    // setRowCount trims or grows the grid to the new list, so no rows from an earlier search are
    // left behind.
    Grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        Grid->setItem(r, 0, new QTableWidgetItem(QString::number(m_rows.at(r).id)));
        Grid->setItem(r, 1, new QTableWidgetItem(m_rows.at(r).nombre));
    }
    if (!m_rows.isEmpty())
        Grid->setCurrentCell(0, 0);
}

void TFrmBuscaVendedores::entregar() {
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    // With no catalogue window open, the dialog still closes and nothing is moved.
    if (FrmCatVendedores)
        FrmCatVendedores->irA(m_rows.at(row).id);
    accept();
}

bool TFrmBuscaVendedores::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == Grid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            entregar();
            return true;
        }
        // Only the name box's Down key moves focus to the grid.
        if (watched == TxtNombre && key == Qt::Key_Down) {
            Grid->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
