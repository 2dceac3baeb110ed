/*
 * Holds a process-wide map from command names to handlers that the ribbon runs by name. It also
 * opens screens as self-deleting child windows of the main window's MDI area. Every insert and
 * lookup goes through key(), so a caption works with or without its '&' marker.
 */
#include "core/forms/commands.h"

#include "core/forms/frm_cambia_usuario.h"
#include "core/forms/frm_main.h"
#include "platform/ui/tamanos.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace core::forms {
namespace {
// A function-local static, built on first use, so handlers can be registered from any start-up
// code.
QHash<QString, CommandHandler>& handlers() {
    static QHash<QString, CommandHandler> h;
    return h;
}
// For example, "&Clientes " and "Clientes" give the same key.
QString key(const QString& command) {
    QString k = command;
    k.remove(u'&');
    return k.trimmed();
}
} // namespace

void setCommandHandler(const QString& command, CommandHandler handler) {
    // Registering the same key again replaces the earlier handler.
    handlers().insert(key(command), std::move(handler));
}

bool runCommand(const QString& command) {
    const auto it = handlers().constFind(key(command));
    // An empty function counts as no handler here, though hasCommandHandler() still reports it.
    if (it == handlers().constEnd() || !*it)
        return false;
    (*it)();
    return true;
}

bool hasCommandHandler(const QString& command) {
    return handlers().contains(key(command));
}

void showChild(QWidget* screen) {
    screen->setAttribute(Qt::WA_DeleteOnClose);
    if (FrmMain && FrmMain->mdiArea()) {
        // A main window smaller than the screen scrolls it instead of squashing it.
        vt::ui::desplazable(screen);
        QMdiSubWindow* sub = FrmMain->mdiArea()->addSubWindow(screen);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A screen that closes itself takes its frame with it.
        QObject::connect(
            screen, &QObject::destroyed, sub,
            [frame = QPointer<QMdiSubWindow>(sub)] {
                if (frame)
                    frame->close();
            },
            Qt::QueuedConnection);
        sub->show();
        screen->show();
        return;
    }
    screen->show();
}

void registerCoreCommands() {
    setCommandHandler(QStringLiteral("Cambiar Usuario"), [] {
        if (!FrmCambiaUsuario)
            FrmCambiaUsuario = new TFrmCambiaUsuario(FrmMain);
        FrmCambiaUsuario->exec();
    });
}

} // namespace core::forms
