/*
 * A bar of restore and close buttons over a screen, shown only while the MDI child window holding
 * that screen is maximised. The constructor starts it hidden and filters the screen's own events.
 * When the screen gets a new parent, eventFilter moves its watch to that QMdiSubWindow, then
 * follows that window's state changes.
 */
#include "purchasing/forms/barra_maximizado.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace purchasing::forms {

BarraMaximizado::BarraMaximizado(QWidget* pantalla)
    : QWidget(pantalla)
    , m_pantalla(pantalla) {
    setObjectName(u"BarMaximizado"_s);
    BtnRestaurar = new QToolButton(this);
    BtnRestaurar->setObjectName(u"BtnRestaurar"_s);
    BtnRestaurar->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    BtnRestaurar->setAutoRaise(true);
    BtnCerrar = new QToolButton(this);
    BtnCerrar->setObjectName(u"BtnCerrar"_s);
    BtnCerrar->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    BtnCerrar->setAutoRaise(true);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    h->addWidget(BtnRestaurar);
    h->addWidget(BtnCerrar);
    hide();
    // When no MDI child window holds the screen, the screen itself is closed instead.
    connect(BtnCerrar, &QToolButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(m_pantalla->parentWidget()))
            sub->close();
        else
            m_pantalla->close();
    });
    // Restoring does nothing when the screen is not inside an MDI child window.
    connect(BtnRestaurar, &QToolButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(m_pantalla->parentWidget()))
            sub->showNormal();
    });
    pantalla->installEventFilter(this);
}

bool BarraMaximizado::eventFilter(QObject* watched, QEvent* event) {
    // The bar follows the state of the child window that holds the screen.
    if (watched == m_pantalla && event->type() == QEvent::ParentChange) {
        // The previous window is released first, so only the current one is watched; m_ventana is
        // a QPointer, so a destroyed window reads as null here.
        if (m_ventana)
            m_ventana->removeEventFilter(this);
        m_ventana = qobject_cast<QMdiSubWindow*>(m_pantalla->parentWidget());
        if (m_ventana) {
            m_ventana->installEventFilter(this);
            // The bar takes the new window's state at once rather than waiting for its next state
            // change.
            setVisible(m_ventana->isMaximized());
        }
    } else if (watched == m_ventana && event->type() == QEvent::WindowStateChange) {
        setVisible(m_ventana->isMaximized());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace purchasing::forms
