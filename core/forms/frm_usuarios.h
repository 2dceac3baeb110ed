#pragma once

#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The users of the program and the modules granted to each. Passwords are typed
// masked and kept as salted hashes: the box never shows one back, and an empty box
// while editing keeps the stored password.
class TFrmUsuarios : public QWidget {
    Q_OBJECT
public:
    // `permiso` is the current user's module test, asked again at each selection.
    TFrmUsuarios(const QSqlDatabase& db, std::function<bool(int)> permiso, QWidget* parent = nullptr);

    // "Agregar Usuario" is shown to holders of module 42, "Borrar Usuario" to those of 41.
    void aplicarPermisos();
    void LlenarUsuarios();
    // Shows the user at a row of the list; with module 43 the user and the user's
    // modules can be edited.
    void SeleccionarUsuario(int fila);
    void LlenarModulos();
    void LlenarAcciones(int filaModulo);

    void BtnAgregarClick();
    void BtnAceptarClick();
    void BtnCancelarClick();
    void BtnBorrarClick();

    QPushButton* BtnBorrar = nullptr;
    QPushButton* BtnAgregar = nullptr;
    QListWidget* LstUsuarios = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QLineEdit* TxtUsuario = nullptr;
    QLineEdit* TxtPassword = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QListWidget* LstModulos = nullptr;  // top-level modules
    QListWidget* LstAcciones = nullptr; // children of the chosen module

    // Ids at the positions of the lists.
    QList<qint64> IdsUsuarios;
    QList<qint64> IdsModulos;
    QList<qint64> IdsAcciones;

private:
    // Whether the user logged in now holds the right; when not, says so and
    // closes the editing the window had open.
    bool permitido(int derecho);
    enum class Modo { Ninguno, Nuevo, Edicion };
    void habilitarCaptura(bool on);
    void mostrarUsuario();
    void limpiarListas();
    void llenar(QListWidget* list, QList<qint64>& ids, qint64 padre);
    void cambioDeMarca(QListWidget* list, const QList<qint64>& ids, QListWidgetItem* item);

    QSqlDatabase m_db;
    std::function<bool(int)> m_permiso;
    Modo m_modo = Modo::Ninguno;
    qint64 m_usuario = 0; // the selected user, 0 for none
};

// The newest users window.
extern QPointer<TFrmUsuarios> FrmUsuarios;
