#include "platform/ui/ventanas.h"

#include <QLayout>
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

} // namespace vt::ui
