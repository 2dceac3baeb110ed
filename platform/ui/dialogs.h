#pragma once

#include "platform/errors.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace vt::ui {

// Every message box, confirmation, input line and file choice of the program
// goes through this service, so tests can answer them from a script.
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

// The service in use: the Qt one unless a test installed its own.
DialogService& dialogs();
// Installs a service (not owned); nullptr restores the Qt one.
void setDialogs(DialogService* service);

} // namespace vt::ui
