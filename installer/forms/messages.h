#pragma once

#include <QString>

class QWidget;

namespace installer {

// The message boxes of Setup; tests put a scripted one in place.
class Messages {
public:
    virtual ~Messages() = default;
    virtual bool question(QWidget* parent, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& text) = 0;
};

Messages& messages();
// Replaces the message boxes (not owned); nullptr brings them back.
void setMessages(Messages* m);

} // namespace installer
