#include "platform/ui/ventanas.h"

#include <QApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vt::ui {

void centrarSobre(QWidget* ventana, const QWidget* sobre) {
    if (!ventana || !sobre)
        return;
    if (!ventana->isVisible() && !ventana->testAttribute(Qt::WA_Resized)) {
        if (QLayout* l = ventana->layout())
            l->activate();
        ventana->adjustSize();
    }
    const QRect marco = sobre->frameGeometry();
    ventana->move(marco.center() - QPoint(ventana->width() / 2, ventana->height() / 2));
}

namespace {

QMdiSubWindow* hijaQueContiene(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

} // namespace

void volverAlCerrar(QWidget* ventana) {
    if (!ventana)
        return;
    QPointer<QWidget> foco = QApplication::focusWidget();
    QPointer<QWidget> activa = foco ? foco->window() : QApplication::activeWindow();
    QPointer<QMdiSubWindow> hija = hijaQueContiene(foco);
    if (!hija && activa)
        if (auto* area = activa->findChild<QMdiArea*>())
            hija = area->activeSubWindow();
    if (!activa && !hija)
        return;
    QObject::connect(ventana, &QObject::destroyed, qApp, [foco, activa, hija] {
        // After the area and the window system have made their own choice.
        QTimer::singleShot(0, qApp, [foco, activa, hija] {
            if (activa && activa->isVisible()) {
                activa->raise();
                activa->activateWindow();
            }
            if (hija && hija->isVisible() && hija->mdiArea())
                hija->mdiArea()->setActiveSubWindow(hija);
            if (foco && foco->isVisible() && foco->isEnabled() && (!activa || foco->window() == activa))
                foco->setFocus(Qt::ActiveWindowFocusReason);
        });
    });
}

} // namespace vt::ui
