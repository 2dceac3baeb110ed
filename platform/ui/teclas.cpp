#include "platform/ui/teclas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPushButton>

namespace vt::ui {
namespace {

// Set on a grid whose Tab this filter handed to the window, so that it gets
// it back if its cells become editable later.
constexpr char kTabSoltado[] = "vtTabSoltado";

void soltarTab(QAbstractItemView* grid) {
    const bool soloLectura = gridDeSoloLectura(grid);
    if (soloLectura && grid->tabKeyNavigation()) {
        grid->setTabKeyNavigation(false);
        grid->setProperty(kTabSoltado, true);
    } else if (!soloLectura && grid->property(kTabSoltado).toBool()) {
        grid->setTabKeyNavigation(true);
        grid->setProperty(kTabSoltado, false);
    }
}

bool esEnter(const QKeyEvent* k) {
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool gridDeSoloLectura(const QAbstractItemView* grid) {
    if (grid->editTriggers() == QAbstractItemView::NoEditTriggers)
        return true;
    const QAbstractItemModel* m = grid->model();
    if (!m)
        return true;
    // A grid that is typed in but has no rows yet keeps its own keys.
    if (m->rowCount(grid->rootIndex()) == 0)
        return false;
    const QModelIndex actual = grid->currentIndex();
    const int fila = actual.isValid() ? actual.row() : 0;
    for (int c = 0; c < m->columnCount(grid->rootIndex()); ++c)
        if (m->flags(m->index(fila, c, grid->rootIndex())) & Qt::ItemIsEditable)
            return false;
    return true;
}

void Teclas::install(QApplication* app) {
    if (app->findChild<Teclas*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new Teclas(app));
}

bool Teclas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* grid = qobject_cast<QAbstractItemView*>(watched))
            soltarTab(grid);
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            if (auto* grid = qobject_cast<QAbstractItemView*>(watched))
                soltarTab(grid);
            // A date box is one stop: from its last part (its first, going
            // back) the box's own Tab goes on to the next control.
            if (auto* fecha = qobject_cast<QDateTimeEdit*>(watched); fecha && fecha->sectionCount() > 0) {
                const bool atras = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
                fecha->setCurrentSectionIndex(atras ? 0 : fecha->sectionCount() - 1);
            }
        } else if (esEnter(k)) {
            auto* boton = qobject_cast<QPushButton*>(watched);
            if (boton && boton->isEnabled() && boton->isVisible()) {
                if (!k->isAutoRepeat()) {
                    if (boton->menu())
                        boton->showMenu();
                    else
                        boton->click();
                }
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vt::ui
