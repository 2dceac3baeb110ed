#include "platform/ui/paginas.h"

#include "platform/db/lista_paginada.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

namespace vt::ui {

PaginasAlDesplazar::PaginasAlDesplazar(QAbstractItemView* vista, std::function<bool()> siguiente)
    : QObject(vista)
    , m_vista(vista)
    , m_siguiente(std::move(siguiente)) {
    vigilar();
}

PaginasAlDesplazar::PaginasAlDesplazar(QAbstractItemView* vista)
    : QObject(vista)
    , m_vista(vista) {
    vigilar();
}

void PaginasAlDesplazar::vigilar() {
    // Scrolling reads once the view is done with it: the range changes while the
    // view lays its rows out, which cannot be done again from inside.
    QScrollBar* barra = m_vista->verticalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this, &PaginasAlDesplazar::llenarLuego);
    connect(barra, &QScrollBar::rangeChanged, this, &PaginasAlDesplazar::llenarLuego);
    // Shown, resized, a key or the wheel: the rows may no longer fill the view,
    // also where nothing scrolls (a list without a scroll bar).
    m_vista->installEventFilter(this);
    m_vista->viewport()->installEventFilter(this);
}

void PaginasAlDesplazar::seguirModelo() {
    QAbstractItemModel* modelo = m_vista->model();
    if (modelo == m_modelo)
        return;
    if (m_modelo)
        m_modelo->disconnect(this);
    m_modelo = modelo;
    if (!modelo)
        return;
    m_siguiente = [this] {
        if (m_modelo && m_modelo->canFetchMore({}))
            m_modelo->fetchMore({});
        return m_modelo && m_modelo->canFetchMore({});
    };
    connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this, &PaginasAlDesplazar::antesDeReleer);
    connect(modelo, &QAbstractItemModel::modelReset, this, &PaginasAlDesplazar::alReleer);
}

PaginasAlDesplazar* paginar(QAbstractItemView* vista) {
    PaginasAlDesplazar* p = vista->findChild<PaginasAlDesplazar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!p)
        p = new PaginasAlDesplazar(vista);
    p->seguirModelo();
    p->llenarLuego();
    return p;
}

bool PaginasAlDesplazar::hayMas() const {
    if (m_modelo)
        return m_modelo->canFetchMore({});
    return m_mas;
}

void PaginasAlDesplazar::empezar(const std::function<void()>& vaciar) {
    m_mas = false;
    vaciar();
    // A list started again is seen from its top.
    m_vista->verticalScrollBar()->setValue(0);
    m_mas = true;
    leerPagina();
    llenar();
}

namespace {
// The layout a view puts off until it next paints (rows just added), done now;
// nothing when none is pending.
struct VistaConAcceso : QAbstractItemView {
    using QAbstractItemView::executeDelayedItemsLayout;
};
} // namespace

bool PaginasAlDesplazar::faltanFilas() const {
    // The rows read should reach a page past the bottom of the view; a list too
    // short to scroll needs more as well. The scroll range is the view's once it
    // has laid out the rows it holds.
    (m_vista->*(&VistaConAcceso::executeDelayedItemsLayout))();
    const QScrollBar* barra = m_vista->verticalScrollBar();
    return barra->value() >= barra->maximum() - barra->pageStep();
}

void PaginasAlDesplazar::llenarArriba() {
    auto* paginado = qobject_cast<vt::db::ModeloPaginado*>(m_modelo.data());
    if (!paginado || !paginado->hayAntes() || m_leyendo || !m_vista->isVisible())
        return;
    (m_vista->*(&VistaConAcceso::executeDelayedItemsLayout))();
    const QModelIndex arriba = m_vista->indexAt(QPoint(1, 1));
    if (!arriba.isValid())
        return;
    const QModelIndex abajo = m_vista->indexAt(QPoint(1, m_vista->viewport()->height() - 1));
    const int ultima = abajo.isValid() ? abajo.row() : paginado->rowCount() - 1;
    int falta = arriba.row();
    while (falta <= ultima && paginado->leida(falta))
        ++falta;
    if (falta > ultima)
        return;
    m_leyendo = true;
    try {
        paginado->leerDesde(falta);
    } catch (const DbError& e) {
        qCWarning(lcDb) << "reading the rows before a list's last page:" << e.text();
    }
    m_leyendo = false;
}

bool PaginasAlDesplazar::alFinal() {
    auto* paginado = qobject_cast<vt::db::ModeloPaginado*>(m_modelo.data());
    if (!paginado || m_leyendo || !paginado->canFetchMore())
        return false;
    const int columna = std::max(0, m_vista->currentIndex().column());
    m_leyendo = true;
    try {
        paginado->leerFinal();
    } catch (const DbError& e) {
        qCWarning(lcDb) << "reading the end of a list:" << e.text();
    }
    m_leyendo = false;
    if (paginado->rowCount() > 0) {
        const QModelIndex i = paginado->index(paginado->rowCount() - 1, columna);
        m_vista->setCurrentIndex(i);
        m_vista->scrollTo(i);
    }
    return true;
}

void PaginasAlDesplazar::llenar() {
    m_pendiente = false;
    llenarArriba();
    if (m_leyendo || !hayMas() || !m_vista->isVisible())
        return;
    try {
        while (hayMas() && faltanFilas()) {
            const int antes = m_vista->model() ? m_vista->model()->rowCount() : 0;
            leerPagina();
            if (m_vista->model() && m_vista->model()->rowCount() == antes)
                break; // nothing came: the next move of the user tries again
        }
    } catch (...) {
        // Reached from the user's moves: the list's reader tells the user of its
        // own failures, and the list ends where it is.
        m_mas = false;
    }
}

void PaginasAlDesplazar::llenarLuego() {
    if (m_pendiente)
        return;
    m_pendiente = true;
    QTimer::singleShot(0, this, &PaginasAlDesplazar::llenar);
}

void PaginasAlDesplazar::leerPagina() {
    if (m_leyendo || !hayMas() || !m_siguiente)
        return;
    m_leyendo = true;
    try {
        m_mas = m_siguiente();
    } catch (...) {
        m_mas = false;
        m_leyendo = false;
        throw;
    }
    m_leyendo = false;
}

void PaginasAlDesplazar::antesDeReleer() {
    const QModelIndex actual = m_vista->currentIndex();
    m_filaAntes = actual.isValid() ? actual.row() : -1;
    m_columnaAntes = actual.isValid() ? actual.column() : 0;
}

void PaginasAlDesplazar::alReleer() {
    const int fila = m_filaAntes;
    m_filaAntes = -1;
    auto* paginado = qobject_cast<vt::db::ModeloPaginado*>(m_modelo.data());
    if (paginado && paginado->releida() && fila >= 0) {
        // The same list read again: the clerk stays on his row (the next one
        // when his own was the one taken away).
        try {
            paginado->leerHasta(fila);
        } catch (const DbError& e) {
            qCWarning(lcDb) << "reading a list up to its current row:" << e.text();
        }
        const int filas = paginado->rowCount();
        if (filas > 0) {
            const QModelIndex i = paginado->index(std::min(fila, filas - 1), m_columnaAntes);
            m_vista->setCurrentIndex(i);
            m_vista->scrollTo(i);
        }
    }
    llenarLuego();
}

bool PaginasAlDesplazar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // The list's end read at once, and the view on its last row.
        if (watched == m_vista) {
            const auto* tecla = static_cast<const QKeyEvent*>(event);
            if (tecla->modifiers().testFlag(Qt::ControlModifier) && tecla->key() == Qt::Key_End &&
                alFinal()) {
                llenarLuego();
                return true;
            }
        }
        llenarLuego();
        break;
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Wheel:
        llenarLuego();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vt::ui
