#pragma once

#include "reports/forms/frm_reporte.h"
#include "reports/ventas.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

// "Reporte de Ventas": sales by day of a period, for every user or one.
class TFrmRepVentas : public reports::forms::TFrmReportePeriodo {
    Q_OBJECT
public:
    explicit TFrmRepVentas(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    QComboBox* CmbUsuario = nullptr;

protected:
    QString plantilla() const override { return QStringLiteral("Ventas"); }
    void agregarDatos(vt::report::Report& report) override;
};

// "Reporte de movimientos por producto": the sales or purchases of a list of
// products in a period, shown in a modal preview.
class TFrmRepVentasXProducto : public reports::forms::TFrmReportePeriodo {
    Q_OBJECT
public:
    explicit TFrmRepVentasXProducto(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    // Enter in the code box: looks the code up and adds the product, or opens
    // the product search when the box is empty.
    void Edit7Enter();
    void BtnAgregarClick();
    void BtnLimpiarClick();
    QStringList productos() const;

    QLineEdit* Edit7 = nullptr;
    QLabel* LblParte = nullptr;
    QPushButton* BtnBuscar = nullptr;
    QPushButton* BtnAgregar = nullptr;
    QPushButton* BtnLimpiar = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QRadioButton* RbVentas = nullptr;
    QRadioButton* RbCompras = nullptr;

protected:
    QString plantilla() const override;
    void agregarDatos(vt::report::Report& report) override;
    bool antesDeVer() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void abrirBusqueda();

    std::optional<reports::ProductoMovimientos> m_producto;
    QObject* m_caller = nullptr;
};

// "Reporte Ventas por Cliente": general, by month or by family.
class TFrmRepVentasPorCliente : public reports::forms::TFrmReportePeriodo {
    Q_OBJECT
public:
    explicit TFrmRepVentasPorCliente(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    QRadioButton* RbGeneral = nullptr;
    QRadioButton* RbMensual = nullptr;
    QRadioButton* RbFamilia = nullptr;

protected:
    QString plantilla() const override;
    void agregarDatos(vt::report::Report& report) override;

private:
    reports::FormaVentasCliente forma() const;
};

// "Detalle de Notas": the notes of a period, general or with their lines,
// shown in a modal preview.
class TFrmRepDetalleNotas : public reports::forms::TFrmReportePeriodo {
    Q_OBJECT
public:
    explicit TFrmRepDetalleNotas(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    QRadioButton* RbGeneral = nullptr;
    QRadioButton* RbDetallado = nullptr;

protected:
    QString plantilla() const override;
    bool antesDeVer() override;
    void agregarDatos(vt::report::Report& report) override;

private:
    // For the preview: the columns its template reads (the designer gets them all).
    std::optional<reports::ColumnasUsadas> m_usadas;
};
