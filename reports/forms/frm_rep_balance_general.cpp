/*
 * Builds the balance-sheet screen, where one calendar picks the date. Before each view, antesDeVer
 * records the merchandise and the payables and receivables snapshots. agregarDatos then adds the
 * balance for that date and the formatted date as FechaRep.
 */
#include "reports/forms/frm_rep_balance_general.h"

#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "reports/balance_general.h"

#include <QCalendarWidget>

using namespace Qt::StringLiterals;

TFrmRepBalanceGeneral::TFrmRepBalanceGeneral(reports::forms::Contexto contexto, QWidget* parent)
    : TFrmReporte(std::move(contexto), u"Reporte de Balance General"_s, parent) {
    setObjectName(u"FrmRepBalanceGeneral"_s);
    BalanceFecha = agregarCalendario(QString(), u"BalanceFecha"_s);
}

bool TFrmRepBalanceGeneral::antesDeVer() {
    reports::registrarMercancias(db());
    // Finding no payables or receivables only brings up the warning, and the method still returns
    // true.
    if (!reports::registrarCuentasXPagarXCobrar(db()))
        vt::ui::dialogs().warning(this, u"Atención! No hay cuentas por pagar ni por cobrar"_s);
    return true;
}

void TFrmRepBalanceGeneral::agregarDatos(vt::report::Report& report) {
    const QDate fecha = BalanceFecha->selectedDate();
    agregar(reports::balanceGeneral(db(), fecha), report);
    report.setVariable(u"FechaRep"_s, reports::fechaBalance(fecha));
}
