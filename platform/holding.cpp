#include "platform/holding.h"

#include "platform/logging.h"

namespace vt {
namespace {
// Per thread: a connection belongs to the thread that opened it, and a thread
// waits only for what it holds itself.
thread_local int g_open = 0;
std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}
} // namespace

int openTransactions() {
    return g_open;
}

void noteTransactionOpened() {
    ++g_open;
}

void noteTransactionClosed() {
    --g_open;
}

void checkNotHolding(const QString& what) {
    const int open = g_open;
    if (open == 0)
        return;
    const QString message =
        QStringLiteral("%1 while %2 unit(s) of work are open: nothing may be held while waiting")
            .arg(what)
            .arg(open);
    qCWarning(lcPlatform).noquote() << message;
    if (handler())
        handler()(message);
}

void setHoldingHandler(std::function<void(const QString&)> h) {
    handler() = std::move(h);
}

} // namespace vt
