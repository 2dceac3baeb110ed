/*
 * Dialog for switching the logged-in user. Each showing refills the user list from the main
 * window's connection, clears the password, widens itself so the title fits, centres over its
 * parent and drops the list open. The button or Enter checks the password through
 * core::login::cambiarUsuario. On success it replaces the main window's user, name and rights,
 * opens and closes a placeholder child window, and accepts. LogCor stays false until a change
 * succeeds, and reject and closeEvent refuse to leave while it is false, so Escape and the
 * window's close do nothing before a change.
 */
#include "core/forms/frm_cambia_usuario.h"

#include "core/forms/commands.h"
#include "core/forms/frm_fantasma.h"
#include "core/forms/frm_main.h"
#include "core/login.h"
#include "platform/errors.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ventanas.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

QPointer<TFrmCambiaUsuario> FrmCambiaUsuario;

TFrmCambiaUsuario::TFrmCambiaUsuario(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FrmCambiaUsuario"));
    setWindowTitle(QStringLiteral("Cambiar Usuario"));
    LstUsuario = new QComboBox(this);
    LstUsuario->setObjectName(QStringLiteral("LstUsuario"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    BitBtn1 = new QPushButton(QStringLiteral("Cambiar Usuario"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->hide();
    // With neither button a default, Enter in the password field runs the change once, through
    // returnPressed, instead of also clicking a default button and calling BitBtn1Click twice.
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Usuario:"), LstUsuario);
    form->addRow(QStringLiteral("Password:"), Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    form->addRow(buttons);
    // The fixed size constraint keeps the dialog at its size hint, which the widening loop in
    // showEvent relies on.
    form->setSizeConstraint(QLayout::SetFixedSize);

    vt::ui::onPicked(LstUsuario, Edit1, [this] { Edit1->setFocus(); });
    // The list opens dropped down; typing there is the password, not a search.
    LstUsuario->view()->installEventFilter(this);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFrmCambiaUsuario::BitBtn1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmCambiaUsuario::BitBtn1Click);
    vt::ui::startEachShowingFresh(this);
}

// Clearing first means a missing main window or a failed query leaves an empty or partly filled
// list, never stale names; each item carries the user id that BitBtn1Click reads back through
// currentData.
void TFrmCambiaUsuario::llenarUsuarios() {
    LstUsuario->clear();
    if (!FrmMain)
        return;
    try {
        for (const core::UsuarioSesion& u : core::login::usuarios(FrmMain->Cnn))
            LstUsuario->addItem(u.usuario, u.id);
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmCambiaUsuario::showEvent(QShowEvent* event) {
    // Reset on every showing, so a dialog reused after a successful change again cannot be left
    // until another change succeeds.
    LogCor = false;
    llenarUsuarios();
    Edit1->clear();
    // The dialog keeps its size fixed; the list widens it so the title shows whole.
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        layout()->activate();
        const int falta = vt::ui::anchoTitulo(this) - sizeHint().width();
        if (falta <= 0)
            break;
        LstUsuario->setMinimumWidth(std::max(LstUsuario->minimumWidth(), LstUsuario->sizeHint().width()) +
                                    falta);
    }
    vt::ui::centrarSobre(this, parentWidget());
    QDialog::showEvent(event);
    LstUsuario->setFocus();
    // Deferred to the event loop so the popup opens after the dialog is really shown and focused;
    // the visibility check skips it if the dialog was hidden meanwhile.
    QTimer::singleShot(0, LstUsuario, [list = LstUsuario] {
        if (list->isVisible())
            list->showPopup();
    });
}

void TFrmCambiaUsuario::BitBtn1Click() {
    if (!FrmMain)
        return;
    try {
        // With no user chosen, currentData is invalid and toLongLong gives 0, leaving
        // cambiarUsuario to reject it.
        const core::UsuarioSesion u =
            core::login::cambiarUsuario(FrmMain->Cnn, LstUsuario->currentData().toLongLong(), Edit1->text());
        // From here on reject and closeEvent let the dialog go.
        LogCor = true;
        FrmMain->usuario = int(u.id);
        FrmMain->UsuarioNombre = u.nombre;
        FrmMain->AplicarPermisos();
        ponerYQuitarFantasma();
        accept();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        if (e.message() == core::login::msgPasswordIncorrectoCambio())
            Edit1->setFocus();
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmCambiaUsuario::ponerYQuitarFantasma() {
    // The placeholder window comes and goes without a trace: the window that was
    // active stays active (closing an active child window would otherwise bring
    // the first one opened to the front), and no screen sees an activation.
    QMdiArea* area = FrmMain ? FrmMain->mdiArea() : nullptr;
    // Held as a QPointer so a child window destroyed while the placeholder comes and goes is not
    // reactivated through a dangling pointer.
    const QPointer<QMdiSubWindow> activa = area ? area->activeSubWindow() : nullptr;
    const QSignalBlocker quieta(area);
    auto* fantasma = new TFrmFantasma;
    FrmFantasma = fantasma;
    core::forms::showChild(fantasma);
    QPointer<QMdiSubWindow> marco;
    // Walks up from the placeholder to the MDI frame that showChild put it in; the frame is closed
    // after the placeholder itself.
    for (QWidget* p = fantasma->parentWidget(); p && !marco; p = p->parentWidget())
        marco = qobject_cast<QMdiSubWindow*>(p);
    fantasma->close();
    if (marco)
        marco->close();
    if (area && activa)
        area->setActiveSubWindow(activa);
}

// Installed on the list's popup view. Only printable keys without Ctrl, Alt or Meta (Shift is
// allowed) are taken; arrows, Enter and Escape keep their usual handling.
bool TFrmCambiaUsuario::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString text = k->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                               !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (printable) {
            // The name marked in the list stays chosen.
            const QModelIndex marcado = LstUsuario->view()->currentIndex();
            // The highlighted row is committed explicitly, because hiding the popup does not
            // select it.
            if (marcado.isValid())
                LstUsuario->setCurrentIndex(marcado.row());
            LstUsuario->hidePopup();
            Edit1->setFocus();
            Edit1->insert(text);
            // Returning true consumes the key so the combo box does no keyboard search with it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape and other dismissals come here, and are dropped while no change has succeeded.
void TFrmCambiaUsuario::reject() {
    if (LogCor)
        QDialog::reject();
}

void TFrmCambiaUsuario::closeEvent(QCloseEvent* event) {
    if (LogCor)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
