#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

namespace vt::ui {

// An item list (QListWidget, QTreeWidget…) filled page by page, so that opening
// it costs the same however long the history behind it is: `siguiente` appends
// the next page of rows to the view and says whether more may follow. The first
// page is read by empezar(); the next ones when the user scrolls (wheel, scroll
// bar, keys) to the last page shown, the way a grid over a model fetches more.
// Each page is a statement of its own, closed once read. `siguiente` shows its
// own failures: one thrown while the user scrolls ends the reading quietly.
class PaginasAlDesplazar : public QObject {
public:
    PaginasAlDesplazar(QAbstractItemView* vista, std::function<bool()> siguiente);

    // Empties the list through `vaciar` (no page is read meanwhile, whatever
    // the emptying makes the view do) and reads its first page.
    void empezar(const std::function<void()>& vaciar);
    // Whether another page may follow.
    bool hayMas() const { return m_mas; }

private:
    void revisar();
    void leerPagina();

    QAbstractItemView* m_vista;
    std::function<bool()> m_siguiente;
    bool m_mas = false;
    bool m_leyendo = false;
};

} // namespace vt::ui
