#pragma once

#include <QDate>
#include <QDateTime>

namespace vt::clock {

// The program's "now": the system clock, unless a test fixed it.
QDateTime now();
QDate today();

// For tests: a fixed moment that now() returns until reset() (advance() moves it).
void setFixed(const QDateTime& moment);
void advance(qint64 seconds);
void reset();
bool isFixed();

// Fixes the clock for a scope.
class ScopedFixed {
public:
    explicit ScopedFixed(const QDateTime& moment) { setFixed(moment); }
    ~ScopedFixed() { reset(); }
    ScopedFixed(const ScopedFixed&) = delete;
    ScopedFixed& operator=(const ScopedFixed&) = delete;
};

} // namespace vt::clock
