#pragma once

#include "reports/forms/frm_reporte.h"

class QCalendarWidget;

// "Reporte de Balance General": the balance sheet as of a date. Each "Ver
// Reporte" first records the merchandise and the payables and receivables
// snapshots, so a balance for today shows the current state.
class TFrmRepBalanceGeneral : public reports::forms::TFrmReporte {
    Q_OBJECT
public:
    explicit TFrmRepBalanceGeneral(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    QCalendarWidget* BalanceFecha = nullptr;

protected:
    QString plantilla() const override { return QStringLiteral("BalanceGeneral"); }
    bool antesDeVer() override;
    void agregarDatos(vt::report::Report& report) override;
};
