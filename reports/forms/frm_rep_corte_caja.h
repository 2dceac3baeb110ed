#pragma once

#include "reports/forms/frm_reporte.h"

class QCalendarWidget;
class QComboBox;

// "Corte de Caja": the cash-register cut of one day, for every user or one.
class TFrmRepCorteCaja : public reports::forms::TFrmReporte {
    Q_OBJECT
public:
    explicit TFrmRepCorteCaja(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    QCalendarWidget* MonthCalendar1 = nullptr;
    QComboBox* CmbUsuario = nullptr;

protected:
    QString plantilla() const override { return QStringLiteral("CorteDeCaja"); }
    void agregarDatos(vt::report::Report& report) override;
};
