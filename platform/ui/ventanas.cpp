#include "platform/ui/ventanas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace vt::ui {

namespace {

QMdiSubWindow* hijaQueContiene(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

// Where `w`'s window lies on the screen: the child window of an area that holds
// it, else its top-level window with its frame.
QRect marcoDe(const QWidget* w) {
    QMdiSubWindow* sub = hijaQueContiene(const_cast<QWidget*>(w));
    if (sub && sub->isVisible() && !sub->isMinimized() && sub->parentWidget())
        return QRect(sub->parentWidget()->mapToGlobal(sub->pos()), sub->size());
    return w->window()->frameGeometry();
}

// The frame the window manager puts around a top-level window; before its
// first showing a window has none yet, so it takes that of `otra`.
QMargins marcoDeVentana(const QWidget* ventana, const QWidget* otra) {
    if (ventana->windowFlags() & Qt::FramelessWindowHint)
        return {};
    for (const QWidget* v : {ventana, otra}) {
        if (!v)
            continue;
        const QRect g = v->window()->geometry(), f = v->window()->frameGeometry();
        const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                         f.bottom() - g.bottom());
        if (!m.isNull())
            return m;
    }
    return {};
}

} // namespace

void centrarSobre(QWidget* ventana, const QWidget* sobre) {
    if (!ventana)
        return;
    if (!ventana->isVisible() && !ventana->testAttribute(Qt::WA_Resized)) {
        if (QLayout* l = ventana->layout())
            l->activate();
        ventana->adjustSize();
    }
    QScreen* pantalla = sobre ? sobre->window()->screen() : ventana->screen();
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    const QRect espacio = pantalla ? pantalla->availableGeometry() : QRect();
    const QRect centro = sobre && sobre->isVisible() ? marcoDe(sobre) : espacio;
    const QSize tamano = ventana->size().grownBy(marcoDeVentana(ventana, sobre));
    QRect g(QPoint(0, 0), tamano);
    g.moveCenter(centro.center());
    if (!espacio.isEmpty()) {
        g.moveLeft(std::max(espacio.left(), std::min(g.left(), espacio.right() + 1 - g.width())));
        g.moveTop(std::max(espacio.top(), std::min(g.top(), espacio.bottom() + 1 - g.height())));
    }
    // A window's position is that of its frame.
    ventana->move(g.topLeft());
}

int anchoTitulo(const QWidget* ventana) {
    if (!ventana || ventana->windowTitle().isEmpty())
        return 0;
    QString titulo = ventana->windowTitle();
    titulo.remove(QStringLiteral("[*]"));
    const QString programa = QGuiApplication::applicationDisplayName();
    if (!programa.isEmpty() && titulo != programa)
        titulo += QStringLiteral(" \u2014 ") + programa;
    QFont negrita = ventana->font();
    negrita.setBold(true);
    // The icon at the left, up to three buttons at the right, and the bar's margins.
    constexpr int kIconoYBotones = 4 * 28 + 16;
    return QFontMetrics(negrita).horizontalAdvance(titulo) + kIconoYBotones;
}

QWidget* quienPide(const QWidget* dialogo) {
    if (!dialogo)
        return nullptr;
    if (QWidget* p = dialogo->parentWidget(); p && p->isVisible())
        return p;
    QWidget* foco = QApplication::focusWidget();
    if (foco && foco->window() != dialogo && !dialogo->isAncestorOf(foco))
        return foco;
    QWidget* activa = QApplication::activeWindow();
    if (activa && activa != dialogo && activa->isVisible())
        return activa;
    return dialogo->parentWidget();
}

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
