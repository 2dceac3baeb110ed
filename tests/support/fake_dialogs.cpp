/*
 * Implements a scripted dialog service for tests. The constructor turns on the holding check and
 * installs the object, and the destructor uninstalls it. Message boxes are only recorded in
 * m_shown. Questions, inputs and file choices are recorded too, then answered through take(),
 * which consumes the script strictly first in, first out. A call the script does not expect fails
 * the test and receives a no or empty answer.
 */
#include "tests/support/fake_dialogs.h"

#include "platform/holding.h"

#include <QTest>

namespace vt::test {

namespace {
// Names a kind for failure texts; Information, Warning and Error all fall through to "message".
const char* kindName(FakeDialogs::Kind k) {
    switch (k) {
    case FakeDialogs::Kind::Question:
        return "question";
    case FakeDialogs::Kind::Input:
        return "input line";
    case FakeDialogs::Kind::OpenFile:
        return "open-file choice";
    case FakeDialogs::Kind::SaveFile:
        return "save-file choice";
    default:
        return "message";
    }
}
} // namespace

// QTest::qFail records the failure without returning from the code that was holding, so that code
// runs on after the test is marked failed.
void failWhenHolding() {
    setHoldingHandler(
        [](const QString& message) { QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__); });
}

// The holding handler is set before the object is installed, so even the first dialog is checked.
FakeDialogs::FakeDialogs() {
    failWhenHolding();
    ui::setDialogs(this);
}

FakeDialogs::~FakeDialogs() {
    ui::setDialogs(nullptr);
}

FakeDialogs& FakeDialogs::answerYes() {
    m_script.append({Kind::Question, true, std::nullopt});
    return *this;
}

FakeDialogs& FakeDialogs::answerNo() {
    m_script.append({Kind::Question, false, std::nullopt});
    return *this;
}

FakeDialogs& FakeDialogs::answerInput(std::optional<QString> text) {
    m_script.append({Kind::Input, false, std::move(text)});
    return *this;
}

FakeDialogs& FakeDialogs::answerFile(const QString& path) {
    m_script.append({Kind::OpenFile, false, path});
    return *this;
}

QStringList FakeDialogs::messages() const {
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.kind == Kind::Information || s.kind == Kind::Warning || s.kind == Kind::Error)
            out << s.text;
    return out;
}

QString FakeDialogs::lastMessage() const {
    const QStringList m = messages();
    return m.isEmpty() ? QString() : m.last();
}

void FakeDialogs::clear() {
    m_script.clear();
    m_shown.clear();
}

// The prompt is recorded before the script is checked, so an unexpected dialog still appears in
// shown().
FakeDialogs::Answer FakeDialogs::take(Kind kind, const QString& prompt) {
    checkNotHolding(QStringLiteral("the %1 \"%2\"").arg(QLatin1StringView(kindName(kind)), prompt));
    m_shown.append({kind, prompt, {}});
    // A save-file choice consumes an OpenFile entry, so answerFile scripts both kinds:
    // answerFile("a.xml") followed by saveFile() returns "a.xml".
    const Kind wanted = kind == Kind::SaveFile ? Kind::OpenFile : kind;
    if (m_script.isEmpty() || m_script.first().kind != wanted) {
        const QByteArray msg = QByteArray("Unscripted ") + kindName(kind) + ": " + prompt.toUtf8();
        QTest::qFail(msg.constData(), __FILE__, __LINE__);
        // On a mismatch the script entry is left in place and the caller receives no, or an empty
        // text.
        return {kind, false, std::nullopt};
    }
    return m_script.takeFirst();
}

void FakeDialogs::information(QWidget*, const QString& text, const QString& title) {
    checkNotHolding(QStringLiteral("the message \"%1\"").arg(text));
    m_shown.append({Kind::Information, text, title});
}

void FakeDialogs::warning(QWidget*, const QString& text, const QString& title) {
    checkNotHolding(QStringLiteral("the message \"%1\"").arg(text));
    m_shown.append({Kind::Warning, text, title});
}

void FakeDialogs::error(QWidget*, const QString& text, const QString& title) {
    checkNotHolding(QStringLiteral("the message \"%1\"").arg(text));
    m_shown.append({Kind::Error, text, title});
}

bool FakeDialogs::question(QWidget*, const QString& text, const QString&) {
    return take(Kind::Question, text).yes;
}

std::optional<QString> FakeDialogs::inputLine(QWidget*, const QString&, const QString& label, const QString&,
                                              bool) {
    return take(Kind::Input, label).text;
}

QString FakeDialogs::openFile(QWidget*, const QString& title, const QString&, const QString&) {
    // A scripted entry without text becomes an empty path, the same as a cancelled choice.
    return take(Kind::OpenFile, title).text.value_or(QString());
}

QString FakeDialogs::saveFile(QWidget*, const QString& title, const QString&, const QString&) {
    return take(Kind::SaveFile, title).text.value_or(QString());
}

} // namespace vt::test
