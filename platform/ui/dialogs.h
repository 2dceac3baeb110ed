#pragma once

#include "platform/errors.h"

#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

namespace vt::ui {

// Every message box, confirmation, input line and file choice of the program
// goes through this service, so tests can answer them from a script. None is
// shown while a unit of work is open (vt::checkNotHolding): commit or roll back
// first, then ask.
class DialogService {
public:
    virtual ~DialogService() = default;

    virtual void information(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    virtual void warning(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    virtual void error(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    // A database failure as the user reads it: a Spanish sentence for its kind
    // with the driver's text as detail; the box is never blank.
    void error(QWidget* parent, const vt::DbError& failure) { error(parent, failure.message()); }
    // A yes/no confirmation; true for "Sí".
    virtual bool question(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    // One line of text; nullopt when cancelled. `secret` hides what is typed.
    virtual std::optional<QString> inputLine(QWidget* parent, const QString& title, const QString& label,
                                             const QString& initial = {}, bool secret = false) = 0;
    // A file to open or save; empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter) = 0;
};

// Writes a database failure (driver text and statement) to the log.
void logDbFailure(const vt::DbError& failure);

// A dialog built once and shown many times starts every showing as it was built:
// the button it was built with as default is the default again (not the one a
// click or a disabled button handed Qt's automatic default to), a button left
// holding the focus does not keep it, and the buttons are enabled as they were
// built. Call it at the end of the dialog's constructor; calling it again does
// nothing.
void startEachShowingFresh(QDialog* dialog);

// The service in use: the Qt one unless a test installed its own.
DialogService& dialogs();

// Runs a handler's work so that nothing it throws crosses the event loop: a rule
// that refuses shows its own message, a database failure shows the program's
// sentence for its kind (DbError::message(), the driver's text only as detail)
// and is logged. False when the work failed. Every screen's handlers go
// through this or say the same in their own words.
template <typename F> bool protegido(QWidget* parent, F&& work) {
    try {
        work();
        return true;
    } catch (const vt::BusinessError& e) {
        dialogs().warning(parent, e.message());
    } catch (const vt::DbError& e) {
        logDbFailure(e);
        dialogs().error(parent, e);
    }
    return false;
}
// Installs a service (not owned); nullptr restores the Qt one.
void setDialogs(DialogService* service);

} // namespace vt::ui
