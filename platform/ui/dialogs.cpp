/*
 * Backs dialogs() with a Qt implementation unless setDialogs has installed another service, which
 * tests use to answer boxes from a script. Each Qt method first calls vt::checkNotHolding and then
 * opens a standard Qt box, using the application's display name as the caption when no title is
 * given. FirstState is an event filter parented to one dialog. It records, at construction,
 * whether each of the dialog's own push buttons is enabled and which one is the default, then puts
 * that default back on every Show and Hide and the enabled states back on every Hide.
 * startEachShowingFresh attaches at most one FirstState to a dialog.
 */
#include "platform/ui/dialogs.h"

#include "platform/holding.h"
#include "platform/logging.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHash>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vt::ui {

void logDbFailure(const vt::DbError& failure) {
    qCWarning(lcDb) << "database failure shown to the user:" << failure.text() << failure.statement();
}

namespace {

// An empty title falls back to the application's display name, so boxes opened with the default
// title argument still carry a caption.
QString captionOr(const QString& title) {
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

// A message box is never blank: a failure that brought no text of its own still
// says, in Spanish, that the action did not complete.
QString notBlank(const QString& text) {
    return text.trimmed().isEmpty() ? vt::dbErrorSentence(vt::DbError::Kind::General) : text;
}

class QtDialogs final : public DialogService {
public:
    void information(QWidget* parent, const QString& text, const QString& title) override {
        vt::checkNotHolding(QStringLiteral("a message box"));
        QMessageBox::information(parent, captionOr(title), notBlank(text));
    }
    void warning(QWidget* parent, const QString& text, const QString& title) override {
        vt::checkNotHolding(QStringLiteral("a message box"));
        QMessageBox::warning(parent, captionOr(title), notBlank(text));
    }
    void error(QWidget* parent, const QString& text, const QString& title) override {
        vt::checkNotHolding(QStringLiteral("a message box"));
        QMessageBox::critical(parent, captionOr(title), notBlank(text));
    }
    bool question(QWidget* parent, const QString& text, const QString& title) override {
        vt::checkNotHolding(QStringLiteral("a question"));
        // The text is not passed through notBlank here, unlike the three message boxes above.
        QMessageBox box(QMessageBox::Question, captionOr(title), text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Sí"));
        box.button(QMessageBox::No)->setText(QStringLiteral("No"));
        // "No" is the default button, so pressing Enter refuses rather than confirms; only an
        // explicit Yes makes the result true.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    std::optional<QString> inputLine(QWidget* parent, const QString& title, const QString& label,
                                     const QString& initial, bool secret) override {
        vt::checkNotHolding(QStringLiteral("an input box"));
        bool ok = false;
        const QString text = QInputDialog::getText(
            parent, captionOr(title), label, secret ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
        // A cancelled box gives nullopt even if something was typed, so an accepted empty line
        // stays distinguishable from a cancel.
        if (!ok)
            return std::nullopt;
        return text;
    }
    QString openFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter) override {
        vt::checkNotHolding(QStringLiteral("a file dialog"));
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    }
    QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter) override {
        vt::checkNotHolding(QStringLiteral("a file dialog"));
        return QFileDialog::getSaveFileName(parent, title, folder, filter);
    }
};

QtDialogs g_qt;
// Not owned. Null means dialogs() hands out g_qt.
DialogService* g_current = nullptr;

// What a dialog looked like when it was built, put back around each showing.
class FirstState final : public QObject {
public:
    // Parented to the dialog so it is destroyed with it. The snapshot is taken here, so the
    // dialog's buttons, their enabled states and its default must already be set when this runs.
    explicit FirstState(QDialog* dialog)
        : QObject(dialog)
        , m_dialog(dialog) {
        setObjectName(QStringLiteral("vtFirstState"));
        for (QPushButton* b : buttons()) {
            m_enabled.insert(b, b->isEnabled());
            if (b->isDefault())
                m_default = b;
        }
        dialog->installEventFilter(this);
    }

protected:
    // Always returns false, so the dialog still receives every Show and Hide itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_dialog)
            return false;
        if (event->type() == QEvent::Show) {
            // A button keeps the focus of the last showing only as a memory of
            // the window; the box the dialog focuses (or the first in its tab
            // order) takes it instead, and no button is made default by it.
            if (QWidget* f = m_dialog->focusWidget(); qobject_cast<QAbstractButton*>(f))
                f->clearFocus();
            restoreDefault();
        } else if (event->type() == QEvent::Hide) {
            for (QPushButton* b : buttons())
                if (auto it = m_enabled.constFind(b); it != m_enabled.constEnd())
                    b->setEnabled(it.value());
            restoreDefault();
        }
        return false;
    }

private:
    // Only buttons whose window is this dialog count, so buttons inside a nested child window are
    // left alone.
    QList<QPushButton*> buttons() const {
        QList<QPushButton*> own;
        for (QPushButton* b : m_dialog->findChildren<QPushButton*>())
            if (b->window() == m_dialog)
                own << b;
        return own;
    }
    // Every other own button loses the default first. If no button was default at build time, or
    // that button has since been deleted (m_default is then null), all buttons end up non-default.
    void restoreDefault() {
        for (QPushButton* b : buttons())
            if (b != m_default)
                b->setDefault(false);
        if (m_default)
            m_default->setDefault(true);
    }

    QDialog* m_dialog;
    QPointer<QPushButton> m_default;
    QHash<const QPushButton*, bool> m_enabled;
};

} // namespace

void startEachShowingFresh(QDialog* dialog) {
    // The object name lets a second call find the existing filter among the dialog's direct
    // children and return, so a dialog gets one FirstState. A null dialog is ignored.
    if (!dialog || dialog->findChild<QObject*>(QStringLiteral("vtFirstState"), Qt::FindDirectChildrenOnly))
        return;
    new FirstState(dialog);
}

DialogService& dialogs() {
    return g_current ? *g_current : g_qt;
}

void setDialogs(DialogService* service) {
    g_current = service;
}

} // namespace vt::ui
