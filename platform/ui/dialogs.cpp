#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace vt::ui {
namespace {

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
        QMessageBox::information(parent, captionOr(title), notBlank(text));
    }
    void warning(QWidget* parent, const QString& text, const QString& title) override {
        QMessageBox::warning(parent, captionOr(title), notBlank(text));
    }
    void error(QWidget* parent, const QString& text, const QString& title) override {
        QMessageBox::critical(parent, captionOr(title), notBlank(text));
    }
    bool question(QWidget* parent, const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::Question, captionOr(title), text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Sí"));
        box.button(QMessageBox::No)->setText(QStringLiteral("No"));
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    std::optional<QString> inputLine(QWidget* parent, const QString& title, const QString& label,
                                     const QString& initial, bool secret) override {
        bool ok = false;
        const QString text = QInputDialog::getText(
            parent, captionOr(title), label, secret ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }
    QString openFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    }
    QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, title, folder, filter);
    }
};

QtDialogs g_qt;
DialogService* g_current = nullptr;

} // namespace

DialogService& dialogs() {
    return g_current ? *g_current : g_qt;
}

void setDialogs(DialogService* service) {
    g_current = service;
}

} // namespace vt::ui
