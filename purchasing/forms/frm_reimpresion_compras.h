#pragma once

#include "purchasing/forms/finanzas_forms.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableView;

// "Consulta de Compras": the posted purchases, newest first, with the lines of
// the selected one; finds by the supplier's invoice number, reprints the
// voucher and cancels a purchase. Opened by the purchase screen.
class TFrmReimpresionCompras : public QWidget {
    Q_OBJECT
public:
    explicit TFrmReimpresionCompras(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    // Rereads the purchases (those of the invoice in the box, or all); with
    // `conservar` (on activation) the selected purchase stays selected.
    void leerCompras(bool conservar = false);
    void leerLineas();
    qint64 compraActual() const;

    void BtnBuscarClick();
    void BtnReimprimirClick();
    void BtnCancelarClick();

    QLineEdit* TxtFactura;
    QPushButton* BtnBuscar;
    QTableView* GridCompras;
    QTableView* GridLineas;
    QPushButton* BtnReimprimir;
    QPushButton* BtnCancelar;
    purchasing::forms::ModeloLista* QCompras;
    purchasing::forms::ModeloLista* QLineas;

private:
    purchasing::forms::Contexto m_ctx;
    bool m_leyendoCompras = false;
};

extern QPointer<TFrmReimpresionCompras> FrmReimpresionCompras;
