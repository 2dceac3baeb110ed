#pragma once

#include "sales/forms/contexto_ventas.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class TFrmVentas;
namespace vt::ui {
class PaginasAlDesplazar;
}

// "Cotizaciones": prints the sale screen's ticket as a quotation, saves it under a
// name, lists the saved quotations, opens one back into the ticket and deletes
// them. Built once at start-up; the sale screen shows it modally over itself.
class TFrmCotizaciones : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCotizaciones(sales::forms::ContextoVentas ctx, QWidget* parent = nullptr);

    // Sets Padre and shows the dialog modally.
    void mostrar(TFrmVentas* ventas);

    void BtnImprimirClick();
    void BtnGuardarClick();      // "Guardar Cotización Actual": the save panel
    void BtnGuardarPanelClick(); // the panel's "Guardar"
    void BtnAbrirClick();
    void BtnBorrarClick();
    // Rereads the list of saved quotations: the newest page now, older ones as
    // the list scrolls to them.
    void Listar();

    QPointer<TFrmVentas> Padre;
    qint64 Cliente = 0;
    QList<qint64> IndiceCotizaciones;
    QString tmpstr; // the amount legend of the last print

    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnGuardar = nullptr;
    QPushButton* BtnAbrir = nullptr;
    QPushButton* BtnBorrar = nullptr;
    QListWidget* LstCotizaciones = nullptr;
    QWidget* PnlGuardar = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QLabel* LblCliente = nullptr;
    QPushButton* BtnBuscar = nullptr;
    QPushButton* BtnCancelarPanel = nullptr;
    QPushButton* BtnGuardarPanel = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QSqlDatabase& db() const { return m_ctx.db; }
    // Appends the next page of the list; false after the last.
    bool siguientePagina();

    // Quotations a page of the list holds.
    static constexpr int kFilasPorPagina = 200;

    sales::forms::ContextoVentas m_ctx;
    vt::ui::PaginasAlDesplazar* m_paginas = nullptr;
};

extern QPointer<TFrmCotizaciones> FrmCotizaciones;

namespace sales::forms {
// Builds the start-up instance (FrmCotizaciones); createFrmCotizaciones(parent) of
// sales_forms.h gives it the main window's context.
void createFrmCotizaciones(const ContextoVentas& ctx, QWidget* parent = nullptr);
} // namespace sales::forms
