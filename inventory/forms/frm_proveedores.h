/*
 * Declares the supplier window, whose boxes and buttons are public and are created, bound and
 * connected in its constructor.
 */
#pragma once

#include "inventory/forms/contexto.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
namespace vt::ui {
class RecordBinder;
}

// Suppliers, one at a time: browsing, and capture after "Agregar" or "Modificar".
class TFrmProveedores : public QWidget {
    Q_OBJECT
public:
    explicit TFrmProveedores(inventory::forms::Contexto contexto, QWidget* parent = nullptr);

    // Binder over tblcat_proveedores keyed by Id; each box below is bound to one of its columns.
    vt::ui::RecordBinder* QProveedores;
    QLineEdit *TxtId, *TxtNombre, *TxtDireccion, *TxtTelefono1, *TxtTelefono2, *TxtTelefono3, *TxtFax,
        *TxtEmail, *TxtCP;
    QLineEdit *TxtNombreFiscal, *TxtDireccionFiscal, *TxtRFC, *TxtCiudad;
    QLineEdit *TxtContactoNombre, *TxtContactoCelular;
    QLineEdit *TxtBanco, *TxtCuenta, *TxtCLABE, *TxtDiasCredito;
    QPushButton *BtnAgregar, *BtnBorrar, *BtnModificar, *BtnCerrar, *BtnGuardar, *BtnCancelar;
    QPushButton *BtnInicio, *BtnAnterior, *BtnSiguiente, *BtnFinal;

private:
    // Gives the database the binder uses and the activado check that shows or hides Agregar,
    // Borrar and Modificar.
    inventory::forms::Contexto m_ctx;
};
