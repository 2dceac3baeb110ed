/*
 * Builds the users screen: the users list on the left, name, user and password boxes with
 * "Aceptar" and "Cancelar", and two check lists for modules and their actions. Picking a user
 * loads its data and its top-level modules, and picking a module loads its actions. Each check
 * mark grants or withdraws that item for the picked user at once and refreshes the main window's
 * ribbon. m_modo says whether the boxes hold a new user, an edit or nothing, and m_usuario is the
 * picked id, with 0 meaning none. Each change asks the m_permiso callback at the moment it is
 * made, and a refused right turns the screen read-only.
 */
#include "core/forms/frm_usuarios.h"

#include "core/forms/frm_main.h"
#include "core/permissions.h"
#include "core/usuarios.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

QPointer<TFrmUsuarios> FrmUsuarios;

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
QLineEdit* edit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Zero or less keeps the box's default length; the password box is given 0.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}
QListWidget* list(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

TFrmUsuarios::TFrmUsuarios(const QSqlDatabase& db, std::function<bool(int)> permiso, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_permiso(std::move(permiso)) {
    setObjectName(QStringLiteral("FrmUsuarios"));
    setWindowTitle(QStringLiteral("Usuarios"));

    BtnBorrar = button(this, "BtnBorrar", QStringLiteral("Borrar Usuario"));
    BtnAgregar = button(this, "BtnAgregar", QStringLiteral("Agregar Usuario"));
    LstUsuarios = list(this, "LstUsuarios");
    TxtNombre = edit(this, "TxtNombre", 250);
    TxtUsuario = edit(this, "TxtUsuario", 50);
    TxtPassword = edit(this, "TxtPassword", 0);
    TxtPassword->setEchoMode(QLineEdit::Password);
    BtnCancelar = button(this, "BtnCancelar", QStringLiteral("Cancelar"));
    BtnAceptar = button(this, "BtnAceptar", QStringLiteral("Aceptar"));
    LstModulos = list(this, "LstModulos");
    LstAcciones = list(this, "LstAcciones");

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(BtnBorrar);
    izquierda->addWidget(BtnAgregar);
    izquierda->addWidget(LstUsuarios);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nombre:"), TxtNombre);
    form->addRow(QStringLiteral("Usuario:"), TxtUsuario);
    form->addRow(QStringLiteral("Password:"), TxtPassword);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnCancelar);
    botones->addWidget(BtnAceptar);
    auto* listas = new QHBoxLayout;
    listas->addWidget(LstModulos);
    listas->addWidget(LstAcciones);
    auto* derecha = new QVBoxLayout;
    derecha->addLayout(form);
    derecha->addLayout(botones);
    derecha->addLayout(listas, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(izquierda);
    layout->addLayout(derecha, 1);

    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmUsuarios::BtnBorrarClick);
    connect(BtnAgregar, &QPushButton::clicked, this, &TFrmUsuarios::BtnAgregarClick);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmUsuarios::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmUsuarios::BtnCancelarClick);
    connect(LstUsuarios, &QListWidget::currentRowChanged, this, &TFrmUsuarios::SeleccionarUsuario);
    // Clicking the selected user again (after "Cancelar", say) selects it again.
    connect(LstUsuarios, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int fila = LstUsuarios->row(item);
        // A click on the current row raises no currentRowChanged, so it is handled here. It
        // reloads only while m_modo is Ninguno, so text typed during a capture is not thrown away.
        if (fila == LstUsuarios->currentRow() && m_modo == Modo::Ninguno)
            SeleccionarUsuario(fila);
    });
    connect(LstModulos, &QListWidget::currentRowChanged, this, &TFrmUsuarios::LlenarAcciones);
    // Both lists are filled with signals blocked, so itemChanged reaches cambioDeMarca only for
    // changes made after filling.
    connect(LstModulos, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { cambioDeMarca(LstModulos, IdsModulos, item); });
    connect(LstAcciones, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { cambioDeMarca(LstAcciones, IdsAcciones, item); });

    // The screen opens read-only until a user is picked.
    habilitarCaptura(false);
    LstModulos->setEnabled(false);
    LstAcciones->setEnabled(false);
    // A failed fill is shown, and the window is still built with an empty list.
    try {
        LlenarUsuarios();
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "users list:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
    aplicarPermisos();
    FrmUsuarios = this;
}

void TFrmUsuarios::aplicarPermisos() {
    try {
        // A null callback hides both buttons. If the callback throws a database error, any button
        // not yet set keeps its visibility.
        BtnAgregar->setVisible(m_permiso && m_permiso(core::modulo::AgregarUsuario));
        BtnBorrar->setVisible(m_permiso && m_permiso(core::modulo::BorrarUsuario));
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "users screen rights:" << e.text();
    }
}

bool TFrmUsuarios::permitido(int derecho) {
    // On a refusal the screen drops any capture in progress, turns read-only, re-checks which
    // buttons show and warns with the message for that right.
    if (m_permiso && m_permiso(derecho))
        return true;
    // What this window let the previous user do is closed to this one.
    m_modo = Modo::Ninguno;
    habilitarCaptura(false);
    LstModulos->setEnabled(false);
    LstAcciones->setEnabled(false);
    aplicarPermisos();
    vt::ui::dialogs().warning(this, core::usuarios::msgSinPermiso(derecho));
    return false;
}

void TFrmUsuarios::habilitarCaptura(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(TxtNombre), static_cast<QWidget*>(TxtUsuario),
                       static_cast<QWidget*>(TxtPassword), static_cast<QWidget*>(BtnAceptar),
                       static_cast<QWidget*>(BtnCancelar)})
        w->setEnabled(on);
}

void TFrmUsuarios::LlenarUsuarios() {
    const QList<core::usuarios::Usuario> usuarios = core::usuarios::lista(m_db);
    // Blocked so that clearing and filling raise no currentRowChanged, which would run
    // SeleccionarUsuario. Row i of the list matches IdsUsuarios[i].
    const QSignalBlocker block(LstUsuarios);
    LstUsuarios->clear();
    IdsUsuarios.clear();
    for (const core::usuarios::Usuario& u : usuarios) {
        LstUsuarios->addItem(u.nombre);
        IdsUsuarios.append(u.id);
    }
    // No row is current after a fill, and with signals blocked no user gets loaded.
    LstUsuarios->setCurrentRow(-1);
}

void TFrmUsuarios::mostrarUsuario() {
    // The password box is always emptied; the stored user's password is not shown.
    TxtPassword->clear();
    std::optional<core::usuarios::Usuario> u;
    // With no picked user, or none found, the name and user boxes are emptied.
    if (m_usuario != 0)
        u = core::usuarios::leer(m_db, m_usuario);
    TxtNombre->setText(u ? u->nombre : QString());
    TxtUsuario->setText(u ? u->usuario : QString());
}

void TFrmUsuarios::limpiarListas() {
    const QSignalBlocker b1(LstModulos);
    const QSignalBlocker b2(LstAcciones);
    LstModulos->clear();
    LstAcciones->clear();
    IdsModulos.clear();
    IdsAcciones.clear();
}

void TFrmUsuarios::SeleccionarUsuario(int fila) {
    // Rows outside the list, such as -1 after a clear, are ignored.
    if (fila < 0 || fila >= IdsUsuarios.size())
        return;
    try {
        m_usuario = IdsUsuarios.at(fila);
        mostrarUsuario();
        // Editing is allowed by the right the current user holds right now.
        const bool editar = m_permiso && m_permiso(core::modulo::ModificarUsuarios);
        m_modo = editar ? Modo::Edicion : Modo::Ninguno;
        habilitarCaptura(editar);
        LstModulos->setEnabled(editar);
        LstAcciones->setEnabled(editar);
        if (editar)
            TxtNombre->setFocus();
        // Clearing first leaves the actions list empty until a module is picked in the new list.
        limpiarListas();
        LlenarModulos();
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "selecting a user:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmUsuarios::llenar(QListWidget* l, QList<qint64>& ids, qint64 padre) {
    // Reads the items under padre, with whether m_usuario holds each. padre 0 gives the modules
    // list, and a module's id gives its actions.
    const QList<core::usuarios::Modulo> modulos = core::usuarios::modulos(m_db, padre, m_usuario);
    const QSignalBlocker block(l);
    l->clear();
    ids.clear();
    for (const core::usuarios::Modulo& m : modulos) {
        auto* item = new QListWidgetItem(m.nombre, l);
        // Checkable but not editable, so the only change the user can make to an item is its check
        // mark.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(m.otorgado ? Qt::Checked : Qt::Unchecked);
        ids.append(m.id);
    }
}

void TFrmUsuarios::LlenarModulos() {
    if (m_usuario == 0)
        return;
    llenar(LstModulos, IdsModulos, 0);
}

void TFrmUsuarios::LlenarAcciones(int filaModulo) {
    // Errors are handled here because this runs from a signal; LlenarModulos leaves them to
    // SeleccionarUsuario.
    if (m_usuario == 0 || filaModulo < 0 || filaModulo >= IdsModulos.size())
        return;
    try {
        llenar(LstAcciones, IdsAcciones, IdsModulos.at(filaModulo));
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "module list:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmUsuarios::cambioDeMarca(QListWidget* l, const QList<qint64>& ids, QListWidgetItem* item) {
    const int fila = l->row(item);
    if (m_usuario == 0 || fila < 0 || fila >= ids.size())
        return;
    // This is the state after the click. deshacer flips it back with signals blocked, so undoing
    // does not run this method again.
    const bool otorgado = item->checkState() == Qt::Checked;
    const auto deshacer = [&] {
        const QSignalBlocker block(l);
        item->setCheckState(otorgado ? Qt::Unchecked : Qt::Checked);
    };
    try {
        // The right is that of the user logged in now: another may have
        // logged in (F12) since this window was opened.
        if (!permitido(core::modulo::ModificarUsuarios)) {
            deshacer();
            return;
        }
        // Grants the item when it is checked and withdraws it when it is unchecked.
        core::usuarios::otorgar(m_db, m_usuario, ids.at(fila), otorgado);
        // The current user's ribbon follows at once.
        if (FrmMain)
            FrmMain->AplicarPermisos();
    } catch (const vt::BusinessError& e) {
        deshacer();
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "granting module" << ids.at(fila) << e.text();
        const QSignalBlocker block(l);
        // The same undo as deshacer, written out.
        item->setCheckState(otorgado ? Qt::Unchecked : Qt::Checked);
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmUsuarios::BtnAgregarClick() {
    // m_usuario keeps the previously picked id, so "Cancelar" shows that user again.
    m_modo = Modo::Nuevo;
    TxtNombre->clear();
    TxtUsuario->clear();
    TxtPassword->clear();
    habilitarCaptura(true);
    // Modules are granted once the new user is saved and selected.
    LstModulos->setEnabled(false);
    LstAcciones->setEnabled(false);
    TxtNombre->setFocus();
}

void TFrmUsuarios::BtnAceptarClick() {
    // Nothing is being captured, so there is nothing to save.
    if (m_modo == Modo::Ninguno)
        return;
    try {
        // A new user needs AgregarUsuario and an edit needs ModificarUsuarios; on a refusal,
        // permitido has already reset the screen.
        if (!permitido(m_modo == Modo::Nuevo ? core::modulo::AgregarUsuario
                                             : core::modulo::ModificarUsuarios))
            return;
        if (m_modo == Modo::Nuevo)
            core::usuarios::agregar(m_db, TxtNombre->text(), TxtUsuario->text(), TxtPassword->text());
        else
            core::usuarios::modificar(m_db, m_usuario, TxtNombre->text(), TxtUsuario->text(),
                                      TxtPassword->text());
    } catch (const vt::BusinessError& e) {
        // The mode and the boxes are kept, so the entry can be corrected and saved again.
        vt::ui::dialogs().warning(this, e.message());
        return;
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "saving a user:" << e.text();
        vt::ui::dialogs().error(this, e);
        return;
    }
    // After a save nothing is picked; a new user must be picked from the refreshed list before its
    // modules can be granted.
    m_modo = Modo::Ninguno;
    m_usuario = 0;
    TxtNombre->clear();
    TxtUsuario->clear();
    TxtPassword->clear();
    habilitarCaptura(false);
    limpiarListas();
    try {
        LlenarUsuarios();
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "users list:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmUsuarios::BtnCancelarClick() {
    // Returns to read-only and shows m_usuario's stored data, or empty boxes when none is picked.
    m_modo = Modo::Ninguno;
    habilitarCaptura(false);
    try {
        mostrarUsuario(); // the selected user as stored
    } catch (const vt::DbError& e) {
        // A read failure here is only logged.
        qCWarning(lcCore) << "reading a user:" << e.text();
    }
}

void TFrmUsuarios::BtnBorrarClick() {
    if (m_usuario == 0)
        return;
    try {
        // The administrator is refused before the right is checked or the question is asked;
        // throwing sends it to the warning below.
        if (m_usuario == core::usuarios::kAdministrador)
            throw vt::BusinessError(core::usuarios::msgNoBorrarAdmin());
        // The right is checked before asking, and answering no leaves everything unchanged.
        if (!permitido(core::modulo::BorrarUsuario) ||
            !vt::ui::dialogs().question(this, core::usuarios::msgBorrarUsuario()))
            return;
        core::usuarios::borrar(m_db, m_usuario);
        m_modo = Modo::Ninguno;
        m_usuario = 0;
        TxtNombre->clear();
        TxtUsuario->clear();
        TxtPassword->clear();
        habilitarCaptura(false);
        limpiarListas();
        // The user is already deleted here; a failure in refilling the list is shown by the
        // database handler below.
        LlenarUsuarios();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "deleting a user:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
}
