#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;

namespace vt::ui {

// How every list that grows with history is read page by page, so that opening it
// costs the same however long the history behind it is. It watches a view and
// reads the next page whenever the rows shown do not reach a page past the bottom
// of the view: when the list is (re)started, when the view is shown or resized,
// and whenever the user moves in it — scroll bar, wheel or keys alike. It keeps
// reading until the view is full or the list ends, so a first page whose rows fit
// in the view is followed by the next ones. Each page is a statement of its own,
// closed once read.
//
// Two kinds of list:
//  - an item list (QListWidget, QTreeWidget, QTableWidget): `siguiente` appends
//    the next page of rows to the view and says whether more may follow;
//    empezar() reads the first page. `siguiente` shows its own failures: one
//    thrown while the user scrolls ends the reading quietly;
//  - a view over a model that fetches more (vt::db::ModeloPaginado and the models
//    built on it), attached by paginar(). A list read again (same statement, same
//    values) keeps the view's current row: the pages up to it are read and it
//    stays current and in sight. Ctrl+End goes to its last row in one press,
//    counting the list and reading its last page alone (the rows between are
//    read as they come in sight); Ctrl+Home goes back to its first row.
class PaginasAlDesplazar : public QObject {
    Q_OBJECT
public:
    PaginasAlDesplazar(QAbstractItemView* vista, std::function<bool()> siguiente);

    // Empties the list through `vaciar` (no page is read meanwhile, whatever
    // the emptying makes the view do) and reads its first page, then as many as
    // the view shows. A failure of the first page is thrown.
    void empezar(const std::function<void()>& vaciar);
    // Whether another page may follow.
    bool hayMas() const;
    // Reads pages until the rows reach past the bottom of the view or the list
    // ends (a hidden view waits until it is shown).
    void llenar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend PaginasAlDesplazar* paginar(QAbstractItemView* vista);
    explicit PaginasAlDesplazar(QAbstractItemView* vista);
    void vigilar();
    void seguirModelo();
    bool faltanFilas() const;
    // Reads the rows in sight not read yet of a list entered from its end, a page
    // at a time from those read from the end.
    void llenarArriba();
    // Ctrl+End on a view over a list read a page at a time whose end is not read
    // yet: the list's last row becomes current. False when the view's own move does.
    bool alFinal();
    void leerPagina();
    // llenar() once the events being handled are done (a key, a resize).
    void llenarLuego();
    void antesDeReleer();
    void alReleer();

    QAbstractItemView* m_vista;
    std::function<bool()> m_siguiente;
    QPointer<QAbstractItemModel> m_modelo; // the model form's model
    bool m_mas = false;
    bool m_leyendo = false;
    bool m_pendiente = false;
    int m_filaAntes = -1;
    int m_columnaAntes = 0;
};

// Attaches the mechanism to a view over a model that fetches more (once per view;
// again after the view is given another model). Returns it.
PaginasAlDesplazar* paginar(QAbstractItemView* vista);

} // namespace vt::ui
