/*
 * Builds the cash-register cut screen from a day calendar and a user combo. agregarDatos passes
 * the chosen day, the user from usuarioElegido and today's date to the cut query. It then adds the
 * company data and sets the user and cut-date variables.
 */
#include "reports/forms/frm_rep_corte_caja.h"

#include "platform/clock.h"
#include "platform/report/report.h"
#include "reports/corte_caja.h"

#include <QCalendarWidget>
#include <QComboBox>

using namespace Qt::StringLiterals;

TFrmRepCorteCaja::TFrmRepCorteCaja(reports::forms::Contexto contexto, QWidget* parent)
    : TFrmReporte(std::move(contexto), u"Corte de Caja"_s, parent) {
    setObjectName(u"FrmRepCorteCaja"_s);
    MonthCalendar1 = agregarCalendario(QString(), u"MonthCalendar1"_s);
    CmbUsuario = agregarUsuarios(u"Usuario:"_s, u"CmbUsuario"_s);
}

void TFrmRepCorteCaja::agregarDatos(vt::report::Report& report) {
    const QDate dia = MonthCalendar1->selectedDate();
    // The totals of every note ever stored are summed only when the template prints them.
    agregar(reports::corteDeCaja(db(), dia, usuarioElegido(CmbUsuario), vt::clock::today(),
                                 report.namesDataset(u"DSTotalesPagos"_s)),
            report);
    report.addDataset(reports::datosEmpresa(db()));
    // The variable takes the combo's shown text, not the value usuarioElegido derives from it.
    report.setVariable(u"usuario"_s, CmbUsuario->currentText());
    report.setVariable(u"FechaCorte"_s, reports::fechaCorte(dia));
}
