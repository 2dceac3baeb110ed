#pragma once

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vt::ui {
class RecordBinder;
}

// The sellers and delivery staff catalogue, one seller at a time. The seller key
// is typed masked and kept as a hash: the box never shows it back, and an empty box
// while modifying leaves the stored key unchanged.
class TFrmCatVendedores : public QWidget {
    Q_OBJECT
public:
    // `permiso` is the current user's module test.
    TFrmCatVendedores(const QSqlDatabase& db, std::function<bool(int)> permiso, QWidget* parent = nullptr);

    // Moves to a seller (the seller search calls it); false while capturing or when absent.
    bool irA(qint64 vendedor);
    // Enables "Nuevo", "Modificar" and "Borrar" as the user's rights say.
    void aplicarPermisos();

    void BtnNuevoClick();
    void BtnModificarClick();
    void BtnBorrarClick();
    void BtnAceptarClick();
    void BtnCancelarClick();
    void BtnBuscarClick();

    vt::ui::RecordBinder* QVendedores = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QLineEdit* TxtDireccion = nullptr;
    QLineEdit* TxtTelCasa = nullptr;
    QLineEdit* TxtTelCelular = nullptr;
    QLineEdit* TxtTelAlterno1 = nullptr;
    QLineEdit* TxtTelAlterno2 = nullptr;
    QLineEdit* TxtCorreo = nullptr;
    QLineEdit* TxtClave = nullptr;
    QLineEdit* TxtCampoExtra2 = nullptr;
    QLineEdit* TxtComision = nullptr;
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
    QLabel* ImgModo = nullptr; // the picture of the current mode

private:
    // Shows `modo` ("borrar" while a deletion is asked), or the binder's mode when empty.
    void mostrarModo(const QString& modo = {});

    QSqlDatabase m_db;
    std::function<bool(int)> m_permiso;
};

// The newest seller catalogue window.
extern QPointer<TFrmCatVendedores> FrmCatVendedores;
