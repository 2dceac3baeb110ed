#pragma once

#include <QObject>
#include <QPointer>

namespace vt::ui {

// A window held by a dialog it opened, through the interface the dialog calls
// back on (the product search's caller, the payment dialog's caller): null once
// that window is gone.
template <class Interface> class CallerRef {
public:
    CallerRef() = default;
    template <class T>
    CallerRef(T* caller)
        : m_object(caller)
        , m_caller(caller) {}
    Interface* get() const { return m_object ? m_caller : nullptr; }

private:
    QPointer<QObject> m_object;
    Interface* m_caller = nullptr;
};

} // namespace vt::ui
