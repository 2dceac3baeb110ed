/*
 * A clock shared by the whole process: now() returns the fixed moment while one is set, otherwise
 * the system time cut to whole seconds.
 */
#include "platform/clock.h"

namespace vt::clock {
namespace {
QDateTime g_fixed;
}

QDateTime now() {
    if (g_fixed.isValid())
        return g_fixed;
    QDateTime t = QDateTime::currentDateTime();
    // Stored moments have whole seconds.
    return t.addMSecs(-t.time().msec());
}

QDate today() {
    return now().date();
}

void setFixed(const QDateTime& moment) {
    g_fixed = moment;
}

// Does nothing while the clock is not fixed.
void advance(qint64 seconds) {
    if (g_fixed.isValid())
        g_fixed = g_fixed.addSecs(seconds);
}

void reset() {
    g_fixed = QDateTime();
}

bool isFixed() {
    return g_fixed.isValid();
}

} // namespace vt::clock
