/*
 * Gives Setup one way to ask and inform. messages() returns the replacement installed by
 * setMessages() when there is one, else a static set of standard Qt message boxes.
 */
#include "installer/forms/messages.h"

#include <QMessageBox>
#include <QWidget>

namespace installer {

namespace {

// Uses the parent's top-level window title, or "Setup" without a parent.
QString title(QWidget* parent) {
    return parent ? parent->window()->windowTitle() : QStringLiteral("Setup");
}

class Boxes final : public Messages {
public:
    // No is the default button, so pressing Enter does not confirm; the result is true only for
    // Yes.
    bool question(QWidget* parent, const QString& text) override {
        return QMessageBox::question(parent, title(parent), text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    void information(QWidget* parent, const QString& text) override {
        QMessageBox::information(parent, title(parent), text);
    }
    void warning(QWidget* parent, const QString& text) override {
        QMessageBox::warning(parent, title(parent), text);
    }
};

// Not owned; null means the standard boxes are used.
Messages* g_replacement = nullptr;

} // namespace

Messages& messages() {
    static Boxes boxes;
    return g_replacement ? *g_replacement : boxes;
}

void setMessages(Messages* m) {
    g_replacement = m;
}

} // namespace installer
