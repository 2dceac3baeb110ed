#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>

class QSqlQuery;

namespace vt::db {

// A list that grows with history (notes, invoices, payments…) as a grid shows it:
// newest first, read a page at a time as the user scrolls, so that opening it costs
// the same on the first day and after years. Each page is one statement, read
// whole and finished at once (nothing stays open on the database between pages):
// the rows after the last one read, in the list's order, up to a page.
struct ListaPaginada {
    // A key of the order: an expression of the statement and the result column
    // that carries its value. Every key is read descending; together they tell
    // every row apart (the last is an Id), and none of them is ever null.
    struct Clave {
        QString expresion;
        QString columna;
    };
    // "SELECT <columns> FROM <tables and joins>", without WHERE or ORDER BY.
    QString select;
    // What rows the list holds (empty: all); values bound through `valores`.
    QString donde;
    QList<std::pair<QString, QVariant>> valores;
    QList<Clave> claves;

    bool operator==(const ListaPaginada& o) const {
        return select == o.select && donde == o.donde && valores == o.valores &&
               claves.size() == o.claves.size() &&
               std::equal(claves.cbegin(), claves.cend(), o.claves.cbegin(),
                          [](const Clave& a, const Clave& b) {
                              return a.expresion == b.expresion && a.columna == b.columna;
                          });
    }
};

// The rows of a list that grows, read a page at a time: the columns of the
// statement under their own names, the values as the database gives them. A view
// shows it through vt::ui::PaginasAlDesplazar, which asks for the next page
// (canFetchMore / fetchMore) until the view is full and whenever the user reaches
// the last rows read. Two forms of list:
//  - a ListaPaginada: each page continues after the keys of the last row read, so
//    that an index on the keys serves every page;
//  - a statement with its own ORDER BY (a list the user sorts by any column, or
//    ordered by a text that may be null): pages by LIMIT and OFFSET.
class ModeloPaginado : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPagina = 200;

    explicit ModeloPaginado(QObject* parent = nullptr);

    // Reads the first page of `lista` in place of whatever was shown. Throws
    // DbError (the rows shown stay as they were).
    void cargar(const QSqlDatabase& db, ListaPaginada lista, int pagina = kPagina);
    // The same for `sql`, which ends in an ORDER BY that gives every row one place,
    // with its parameters. Each page appends LIMIT :vt_limite OFFSET :vt_desde; the
    // statement may use both itself (a union that reads each part only up to
    // :vt_limite + :vt_desde rows).
    void cargar(const QSqlDatabase& db, const QString& sql, const QVariantMap& parametros,
                int pagina = kPagina);
    // Whether the last load read the list it replaced again (same statement, same
    // values): a view then keeps its current row (see vt::ui::PaginasAlDesplazar).
    bool releida() const { return m_releida; }
    // Every row of an executed query at once, for a short list (a note's lines);
    // the query is finished.
    void cargarTodo(QSqlQuery& consulta);
    // No rows (the columns stay).
    void limpiar();
    // Reads further pages until row `fila` is there or the list ends. Throws DbError.
    void leerHasta(int fila);
    // The list entered from its end (Ctrl+End): its rows counted and its last page
    // read, the rows count being the list's; the rows between those read from the
    // start and that page are unread (no values) until leerDesde reads them, a
    // page at a time going up. A list already read to its end is left as it is.
    // Throws DbError (the rows stay as they were).
    void leerFinal();
    // Whether rows not yet read lie before the last page read by leerFinal.
    bool hayAntes() const { return m_antes; }
    // Whether row `fila` has its values (it is not between the rows read from the
    // start and those read from the end).
    bool leida(int fila) const { return !m_antes || fila < m_leidas || fila >= m_desde; }
    // The page before the first row read from the end; how many rows came.
    // Throws DbError.
    int leerAntes();
    // Reads the pages before those read from the end until row `fila` is read.
    // Throws DbError.
    void leerDesde(int fila);

    QString nombreColumna(int columna) const;
    // The column of a name (without regard to case); -1 when there is none.
    int columna(const QString& nombre) const;
    // A row's raw value; invalid outside the rows or columns.
    QVariant valor(int fila, int columna) const;
    QVariant valor(int fila, const QString& campo) const { return valor(fila, columna(campo)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    // A page that cannot be read ends the list (logged): the view's scrolling is
    // no place for an error to travel.
    void fetchMore(const QModelIndex& parent = {}) override;

protected:
    // Called inside each reset of the rows, once the columns of the new load are
    // known, before the views hear of it.
    virtual void columnasLeidas() {}

private:
    struct Pagina {
        QStringList columnas;
        QList<QVariantList> filas;
    };
    // The page after `ultima` (the first page without one).
    Pagina leerPagina(const QVariantList* ultima) const;
    // Rows of the list in its own order, `cuantos` at most: after `ultima` (none:
    // from the start), or before `primera` read from the end (keys ascending, given
    // back in the list's order); a statement with its own order reads from row `desde`.
    Pagina leer(const QVariantList* ultima, const QVariantList* primera, int desde, int cuantos,
                bool alReves) const;
    void reiniciar(Pagina pagina, int desde, bool antes, bool fin);
    void agregar(Pagina pagina);
    void cargarLista(const QSqlDatabase& db, ListaPaginada lista, int pagina);

    QSqlDatabase m_db;
    ListaPaginada m_lista;
    int m_pagina = kPagina;
    bool m_fin = true;
    bool m_releida = false;
    bool m_antes = false;
    int m_desde = 0;  // entered from its end: the first row read from the end
    int m_leidas = 0; // entered from its end: the rows read from the start
    QList<int> m_indiceClaves;
    QStringList m_columnas;
    QList<QVariantList> m_filas;
};

} // namespace vt::db
