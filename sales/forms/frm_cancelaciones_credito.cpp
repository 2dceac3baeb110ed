#include "sales/forms/frm_cancelaciones_credito.h"

#include "platform/fechas.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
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
}

void TFrmCancelacionesCredito::llenar() {
    try {
        m_pagos = sales::pagosRegistrados(m_db);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "credit payments:" << e.text();
        vt::ui::dialogs().error(this, e);
        m_pagos.clear();
    }
    Grid->setRowCount(int(m_pagos.size()));
    for (int r = 0; r < m_pagos.size(); ++r) {
        const sales::PagoRegistrado& p = m_pagos.at(r);
        const QStringList cells{QString::number(p.id), vt::fechas::textoCelda(p.fecha),
                                p.cantidad.toCurrencyString(), p.cliente};
        for (int c = 0; c < cells.size(); ++c)
            Grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    if (!m_pagos.isEmpty())
        Grid->setCurrentCell(0, 0);
}

void TFrmCancelacionesCredito::BtnCancelarClick() {
    const int fila = Grid->currentRow();
    if (fila < 0 || fila >= m_pagos.size())
        return;
    if (!vt::ui::dialogs().question(this, QStringLiteral("¿Borrar este movimiento?")))
        return;
    try {
        sales::cancelarPago(m_db, m_pagos.at(fila).id);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "cancelling a credit payment:" << e.text();
        vt::ui::dialogs().error(this, e);
        return;
    }
    accept();
}
