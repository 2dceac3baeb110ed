#include "platform/ui/paginas.h"

#include <QAbstractItemView>
#include <QScrollBar>

namespace vt::ui {

PaginasAlDesplazar::PaginasAlDesplazar(QAbstractItemView* vista, std::function<bool()> siguiente)
    : QObject(vista)
    , m_vista(vista)
    , m_siguiente(std::move(siguiente)) {
    QScrollBar* barra = vista->verticalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this, &PaginasAlDesplazar::revisar);
    connect(barra, &QScrollBar::rangeChanged, this, &PaginasAlDesplazar::revisar);
}

void PaginasAlDesplazar::empezar(const std::function<void()>& vaciar) {
    m_mas = false;
    vaciar();
    m_mas = true;
    leerPagina();
}

void PaginasAlDesplazar::revisar() {
    // At the last page shown (or a list too short to scroll), the next is read.
    const QScrollBar* barra = m_vista->verticalScrollBar();
    if (!m_mas || barra->value() < barra->maximum() - barra->pageStep())
        return;
    try {
        leerPagina();
    } catch (...) {
        // Reached from scrolling: `siguiente` tells the user of its own failures.
    }
}

void PaginasAlDesplazar::leerPagina() {
    if (m_leyendo || !m_mas)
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

} // namespace vt::ui
