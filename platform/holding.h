#pragma once

#include <QString>

#include <functional>

namespace vt {

// No waiting while holding: the program never waits for a person (a message box,
// a question, a file dialog) or a network peer (a SOAP or mail call) while a unit
// of work is open on one of its connections, since the locks it holds would make
// every other workstation wait as long as the person or the peer.
//
// The database layer counts the units of work open in this process; the dialog
// service and the network layer call checkNotHolding() before they wait.

// Units of work open now on the connections of the calling thread (outermost
// ones only).
int openTransactions();
void noteTransactionOpened();
void noteTransactionClosed();

// Logs a warning naming `what` when a unit of work is open, and hands the same
// text to the handler installed (the tests make it a failure).
void checkNotHolding(const QString& what);

// Installs the handler checkNotHolding() calls on a violation; nullptr removes it.
void setHoldingHandler(std::function<void(const QString& message)> handler);

} // namespace vt
