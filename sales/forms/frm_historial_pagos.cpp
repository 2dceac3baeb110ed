/*
 * Prints the payment history of the customer loaded in FrmControlCredito between two calendar
 * days. The layout file is loaded, filled by datosHistorialPagos, prepared, and passed to
 * `mostrar`. The dialog closes only after that whole sequence succeeds; a database error or a
 * failed preparation keeps it open.
 */
#include "sales/forms/frm_historial_pagos.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/dialogs.h"
#include "sales/credito.h"
#include "sales/forms/frm_control_credito.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

QPointer<TFrmHistorialPagos> FrmHistorialPagos;

TFrmHistorialPagos::TFrmHistorialPagos(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db) {
    setObjectName(QStringLiteral("FrmHistorialPagos"));
    setWindowTitle(QStringLiteral("Historial de Pagos"));
    // By default the report is previewed over this dialog; tests can assign another handler.
    mostrar = [this](vt::report::Report& r) { vt::report::ui::showPreview(r, this); };
    const QDate hoy = vt::clock::today();
    CalDe = new QCalendarWidget(this);
    CalDe->setObjectName(QStringLiteral("CalDe"));
    CalDe->setSelectedDate(hoy);
    CalA = new QCalendarWidget(this);
    CalA->setObjectName(QStringLiteral("CalA"));
    CalA->setSelectedDate(hoy);
    BtnGenerar = new QPushButton(QStringLiteral("Generar Reporte"), this);
    BtnGenerar->setObjectName(QStringLiteral("BtnGenerar"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("De:"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("A:"), this), 0, 1);
    layout->addWidget(CalDe, 1, 0);
    layout->addWidget(CalA, 1, 1);
    layout->addWidget(BtnGenerar, 2, 1, Qt::AlignRight);
    connect(BtnGenerar, &QPushButton::clicked, this, &TFrmHistorialPagos::BtnGenerarClick);
}

void TFrmHistorialPagos::BtnGenerarClick() {
    // With no credit-control window open, customer 0 is passed to the report.
    const qint64 cliente = FrmControlCredito ? FrmControlCredito->clienteCargado() : 0;
    try {
        vt::report::Report r;
        r.loadFromFile(vt::paths::path(QStringLiteral("Reportes/HistorialDePagos.vtr")));
        // Whole days: De from 00:00:00, A through 23:59:59.
        sales::datosHistorialPagos(r, m_db, cliente, QDateTime(CalDe->selectedDate(), QTime(0, 0)),
                                   QDateTime(CalA->selectedDate(), QTime(23, 59, 59)));
        // When preparation returns false nothing is shown, and the dialog stays open.
        if (!vt::report::ui::prepareReport(r, this))
            return;
        mostrar(r);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "payment history:" << e.text();
        vt::ui::dialogs().error(this, e);
        // Returning here skips accept, so the user can retry with the same days.
        return;
    }
    accept();
}
