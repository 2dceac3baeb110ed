#pragma once

#include "reports/forms/frm_reporte.h"
#include "reports/ventas.h"

// The report screens that only list data.

// "Reportes de Pagos por Vencimiento": the unpaid payables, soonest due first.
class TFrmRepPagosVencimiento : public reports::forms::TFrmReporte {
    Q_OBJECT
public:
    explicit TFrmRepPagosVencimiento(reports::forms::Contexto contexto, QWidget* parent = nullptr);

protected:
    QString plantilla() const override { return QStringLiteral("PagosXVencimiento"); }
    void agregarDatos(vt::report::Report& report) override;
};

// "Historial de Pagos": the payments to suppliers of a period.
class TFrmHistPagos : public reports::forms::TFrmReportePeriodo {
    Q_OBJECT
public:
    explicit TFrmHistPagos(reports::forms::Contexto contexto, QWidget* parent = nullptr);

protected:
    QString plantilla() const override { return QStringLiteral("PagosAProveedores"); }
    void agregarDatos(vt::report::Report& report) override;
};

// "Catálogo para Exportación a Excel": every product, shown in a modal preview.
class TFrmRepCatExpExcel : public reports::forms::TFrmReporte {
    Q_OBJECT
public:
    explicit TFrmRepCatExpExcel(reports::forms::Contexto contexto, QWidget* parent = nullptr);

protected:
    QString plantilla() const override { return QStringLiteral("CatExcel"); }
    bool antesDeVer() override;
    void agregarDatos(vt::report::Report& report) override;
    std::optional<Conteo> filasPorLeer() override;

private:
    // The columns the template prints, read by "Ver Reporte" (the designer gets every one).
    std::optional<reports::ColumnasUsadas> m_usadas;
};

// "Reporte de Popularidad por Familia": quantities sold per product, by family.
class TFrmRepPopFamilia : public reports::forms::TFrmReportePeriodo {
    Q_OBJECT
public:
    explicit TFrmRepPopFamilia(reports::forms::Contexto contexto, QWidget* parent = nullptr);

protected:
    QString plantilla() const override { return QStringLiteral("PopFamilias"); }
    void agregarDatos(vt::report::Report& report) override;
};

// "Reporte de Ganancias": sales and profit per product, by family.
class TFrmRepGanancias : public reports::forms::TFrmReportePeriodo {
    Q_OBJECT
public:
    explicit TFrmRepGanancias(reports::forms::Contexto contexto, QWidget* parent = nullptr);

protected:
    QString plantilla() const override { return QStringLiteral("Ganancias"); }
    void agregarDatos(vt::report::Report& report) override;
};

// "Reporte de Comisiones por Vendedor": commissions per note and seller.
class TFrmRepComVendedores : public reports::forms::TFrmReportePeriodo {
    Q_OBJECT
public:
    explicit TFrmRepComVendedores(reports::forms::Contexto contexto, QWidget* parent = nullptr);

protected:
    QString plantilla() const override { return QStringLiteral("ComVendedores"); }
    void agregarDatos(vt::report::Report& report) override;
};

// "Reporte de Flujo de Efectivo": cash sales, payments, expenses and income of a
// period, with a pie chart of the categories.
class TFrmRepFlujoEfectivo : public reports::forms::TFrmReportePeriodo {
    Q_OBJECT
public:
    explicit TFrmRepFlujoEfectivo(reports::forms::Contexto contexto, QWidget* parent = nullptr);

protected:
    QString plantilla() const override { return QStringLiteral("FlujoDeEfectivo"); }
    void agregarDatos(vt::report::Report& report) override;
};
