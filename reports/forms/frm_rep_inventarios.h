#pragma once

#include "reports/forms/frm_reporte.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "Reporte de Sugerencia de Pedido": what to reorder, from the stock limits or
// from the sales rate, by family or by supplier.
class TFrmRepSugerenciaPedido : public reports::forms::TFrmReporte {
    Q_OBJECT
public:
    explicit TFrmRepSugerenciaPedido(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    QRadioButton* RbFamilia = nullptr;
    QRadioButton* RbProveedor = nullptr;
    QRadioButton* RbMinMax = nullptr;
    QRadioButton* RbVentas = nullptr;
    QSpinBox* SpnDiasVentas = nullptr;
    QSpinBox* SpnDiasStock = nullptr;
    reports::forms::ListaFamilias* Familias = nullptr;

protected:
    QString plantilla() const override;
    void agregarDatos(vt::report::Report& report) override;
    bool antesDeVer() override;
};

// "Reporte de Catálogo de Partes": the products of the chosen families with a
// chosen price level and their prices with tax.
class TFrmRepCatPartes : public reports::forms::TFrmReporte {
    Q_OBJECT
public:
    explicit TFrmRepCatPartes(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    reports::forms::ListaFamilias* Familias = nullptr;
    QRadioButton* RbMarcaModelo = nullptr;
    QRadioButton* RbCodigoParte = nullptr;
    QList<QRadioButton*> RbPrecios; // "Precio 1" to "Precio 5"

protected:
    QString plantilla() const override;
    void agregarDatos(vt::report::Report& report) override;
    bool antesDeVer() override;
};

// "Reporte de Máximos y Mínimos": the stock limits of the chosen families.
class TFrmRepMaxyMin : public reports::forms::TFrmReporte {
    Q_OBJECT
public:
    explicit TFrmRepMaxyMin(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    reports::forms::ListaFamilias* Familias = nullptr;

protected:
    QString plantilla() const override { return QStringLiteral("MaximosyMinimos"); }
    void agregarDatos(vt::report::Report& report) override;
    bool antesDeVer() override;
};

// "Reporte de Existencias": the stock of the chosen families with its location.
class TFrmRepExistencias : public reports::forms::TFrmReporte {
    Q_OBJECT
public:
    explicit TFrmRepExistencias(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    reports::forms::ListaFamilias* Familias = nullptr;
    QLineEdit* TxtBodega = nullptr;
    QLineEdit* TxtPasillo = nullptr;
    QLineEdit* TxtNivel = nullptr;
    QCheckBox* ChkIgnorarCeros = nullptr;
    QCheckBox* ChkSoloCeros = nullptr;
    QRadioButton* RbCodigoParte = nullptr;
    QRadioButton* RbId = nullptr;

protected:
    QString plantilla() const override { return QStringLiteral("Existencias"); }
    void agregarDatos(vt::report::Report& report) override;
    bool antesDeVer() override;
};
