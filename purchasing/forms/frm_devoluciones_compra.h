#pragma once

#include "purchasing/consulta_compras.h"
#include "purchasing/forms/finanzas_forms.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace purchasing::forms {
class BarraMaximizado;
}

// "Devoluciones a Compras": goods of a posted purchase sent back to the
// supplier. The user lists lines and quantities; "Devolver" lowers the lines,
// the stock, the purchase's total and, on credit, its payable.
class TFrmDevolucionesCompra : public QWidget {
    Q_OBJECT
public:
    explicit TFrmDevolucionesCompra(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    void leerCompras();
    // Title row apart, one blank row.
    void SetupGrid();
    // The listed returns (the rows before the blank one).
    QList<purchasing::LineaDevolucion> listadas() const;
    int lineasListadas() const;

    void GridLineasClick();
    void BtnAgregarClick();
    void BtnEliminarLineaClick();
    void BtnLimpiarClick();
    void BtnDevolverClick();

    purchasing::forms::BarraMaximizado* Barra;
    QTableView* GridCompras;
    QTableView* GridLineas;
    QLineEdit* TxtCantidad;
    QPushButton* BtnAgregar;
    QTableWidget* grid;
    QPushButton* BtnEliminarLinea;
    QPushButton* BtnLimpiar;
    QPushButton* BtnDevolver;
    purchasing::forms::ModeloLista* QCompras;
    purchasing::forms::ModeloLista* QLineas;

private:
    void compraCambiada();
    void leerLineas(qint64 compra);

    purchasing::forms::Contexto m_ctx;
    qint64 m_compraLineas = 0;
};
