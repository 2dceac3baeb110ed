#pragma once

#include "platform/ui/dialogs.h"

#include <QList>
#include <QString>

#include <optional>

namespace vt::test {

// From now on a dialog or a network call made while a unit of work is open fails
// the running test (FakeDialogs and every test database turn it on).
void failWhenHolding();

// A dialog service that answers from a script and records every message.
// A dialog shown while a unit of work is open fails the running test.
// A question, input or file choice that the script does not expect fails the
// running test; installing it replaces the real dialogs until it is destroyed.
class FakeDialogs final : public ui::DialogService {
public:
    enum class Kind { Information, Warning, Error, Question, Input, OpenFile, SaveFile };
    struct Shown {
        Kind kind;
        QString text;
        QString title;
    };

    FakeDialogs();
    ~FakeDialogs() override;

    // Script the next answers, in order.
    FakeDialogs& answerYes();
    FakeDialogs& answerNo();
    FakeDialogs& answerInput(std::optional<QString> text);
    FakeDialogs& answerFile(const QString& path);

    const QList<Shown>& shown() const { return m_shown; }
    QStringList messages() const; // the texts of information, warning and error boxes
    QString lastMessage() const;
    int pendingAnswers() const { return int(m_script.size()); }
    void clear();

    void information(QWidget*, const QString& text, const QString& title) override;
    void warning(QWidget*, const QString& text, const QString& title) override;
    void error(QWidget*, const QString& text, const QString& title) override;
    bool question(QWidget*, const QString& text, const QString& title) override;
    std::optional<QString> inputLine(QWidget*, const QString& title, const QString& label,
                                     const QString& initial, bool secret) override;
    QString openFile(QWidget*, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget*, const QString& title, const QString& folder, const QString& filter) override;

private:
    struct Answer {
        Kind kind;
        bool yes = false;
        std::optional<QString> text;
    };
    Answer take(Kind kind, const QString& prompt);

    QList<Answer> m_script;
    QList<Shown> m_shown;
};

} // namespace vt::test
