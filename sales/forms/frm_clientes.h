/*
 * Declares the customer catalogue screen as a QWidget that exposes its fields, its pricing-scheme
 * radio buttons, its discount grid and its action buttons as public pointers. It also exposes
 * public click handlers for new, modify, delete, accept, cancel, search, history and block.
 * Private helpers cover showing a record, loading discounts, choosing the scheme, enabling
 * controls, showing the block state, saving one discount row and reporting an exception. The
 * constructor takes the database handle and a permission callback that receives an int.
 */
#pragma once

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

#include <functional>

// Forward declarations are enough because only pointers to these widget types appear in this
// header.
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vt::ui {
class RecordBinder;
}

// The customer catalogue: contact and fiscal data, credit terms and the pricing
// scheme, with the per-family discount grid.
class TFrmClientes : public QWidget {
    Q_OBJECT
public:
    // `permiso` is the current user's module test, asked when the screen opens.
    TFrmClientes(const QSqlDatabase& db, std::function<bool(int)> permiso, QWidget* parent = nullptr);

    // These two class-wide captions are defined outside this header and are shared by every
    // instance.
    static const QString textoBloquear;
    static const QString textoDesbloquear;

    // The handlers are public, so code outside the class can call them directly as well as through
    // connected signals.
    void BtnNuevoClick();
    void BtnModificarClick();
    void BtnBorrarClick();
    void BtnAceptarClick();
    void BtnCancelarClick();
    void BtnBuscarClick();
    void BtnHistorialClick();
    void BtnBloquearClick();

    // Only a pointer is held, so the forward declaration above is enough and this header does not
    // need RecordBinder's definition.
    vt::ui::RecordBinder* QClientes = nullptr;

    // Every widget pointer starts out null and is usable only after it has been assigned.
    QLineEdit* TxtId = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QLineEdit* TxtDireccion = nullptr;
    QLineEdit* TxtCP = nullptr;
    QLineEdit* TxtColonia = nullptr;
    QLineEdit* TxtTelefono1 = nullptr;
    QLineEdit* TxtTelefono2 = nullptr;
    QLineEdit* TxtTelefono3 = nullptr;
    QLineEdit* TxtEmail = nullptr;
    QLineEdit* TxtContactoNombre = nullptr;
    QLineEdit* TxtContactoCelular = nullptr;

    // marcarEsquema and esquemaClick each take one of these scheme buttons as their argument.
    QRadioButton* RbGeneral = nullptr;
    QRadioButton* RbCosto = nullptr;
    QRadioButton* RbFamilia = nullptr;
    QRadioButton* RbPrecio = nullptr;
    QComboBox* CmbPrecio = nullptr;
    QLineEdit* TxtPorcentaje = nullptr;
    QWidget* PnlDescuentos = nullptr; // the three cascaded discounts with their signs
    QLineEdit* TxtDescuento1 = nullptr;
    QLineEdit* TxtDescuento2 = nullptr;
    QLineEdit* TxtDescuento3 = nullptr;
    QTableWidget* GridFamilias = nullptr;

    QCheckBox* ChkCredito = nullptr;
    QLineEdit* TxtLimiteCredito = nullptr;
    QLineEdit* TxtDiasCredito = nullptr;
    QPushButton* BtnBloquear = nullptr;

    QLineEdit* TxtNombreFiscal = nullptr;
    QLineEdit* TxtRFC = nullptr;
    QLineEdit* TxtDireccionComercial = nullptr;
    QLineEdit* TxtNumero = nullptr;
    QLineEdit* TxtNumeroint = nullptr;
    QLineEdit* TxtColoniaFac = nullptr;
    QLineEdit* TxtCPFAC = nullptr;
    QLineEdit* TxtMunicipio = nullptr;
    QComboBox* CmbEstadoFAC = nullptr;
    QLineEdit* TxtCiudad = nullptr;

    QPushButton* BtnNuevo = nullptr;
    QPushButton* BtnModificar = nullptr;
    QPushButton* BtnBorrar = nullptr;
    QPushButton* BtnInicio = nullptr;
    QPushButton* BtnAnterior = nullptr;
    QPushButton* BtnSiguiente = nullptr;
    QPushButton* BtnFinal = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QPushButton* BtnBuscar = nullptr;
    QPushButton* BtnHistorial = nullptr;

private:
    void mostrarCliente();
    void cargarDescuentos();
    void marcarEsquema(QRadioButton* boton);
    void esquemaClick(QRadioButton* boton);
    void habilitar();
    void mostrarBloqueo(bool bloqueado);
    void guardarDescuento(int row);
    void reportar(const std::exception& e);

    // Holds the connection handle received by the constructor.
    QSqlDatabase m_db;
};
