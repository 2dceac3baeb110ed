#pragma once

#include "platform/entrada.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QLineEdit;
class QStandardItemModel;

namespace vt::ui {

// An editable grid over the rows of one table, as the store's small catalogues
// use it: a row is stored when the user presses Enter or leaves it, through bound
// parameters (INSERT … RETURNING Id for a new row, UPDATE by Id otherwise). A row
// that fails to store stays pending with what was typed, and the grid tells the
// user why (the screen's own sentence first, when it set one), then emits
// postFailed(). Closing the screen while such a row is pending asks whether to
// drop it: "No" keeps the window open on the row. The Delete key asks the screen
// to delete (deleteRequested()) instead of deleting a row itself.
//
// A row is stored only when every cell can be: a number column refuses what is
// not a number of its range, a text column a character no document can carry;
// the message names the column and the row stays pending with what was typed.
class GridEditor : public QTableView {
    Q_OBJECT
public:
    using Rango = vt::Rango;
    enum class Kind { Text, Integer, Real };
    struct Column {
        QString name;  // the table's column
        QString title; // the grid's caption
        Kind kind = Kind::Text;
        // Decimals a Real column shows and takes (up to 4).
        int decimals = 4;
        // The values a number column takes; by default whole numbers that fit the
        // column, or decimals up to vt::kMayorNumero.
        std::optional<Rango> range = std::nullopt;
    };

    GridEditor(const QSqlDatabase& db, const QString& table, QWidget* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    // The rows shown: by default "SELECT * FROM <table> ORDER BY Id". It must
    // return Id and the grid's columns; its parameters come from setParam().
    void setSelect(const QString& sql);
    void setParam(const QString& name, const QVariant& value);

    // Rereads the rows (pending edits are dropped), staying on `key` when given.
    void reload(const QVariant& key = {});
    // Appends an empty row, makes it current and opens its first cell.
    void addRow();
    // Stores every pending row; false (after postFailed) when one failed.
    bool postPending();
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Closing the screen leaves the row being typed: what was typed is stored
    // (the cell still in its editor included), a new row left empty is dropped.
    // False when a row failed to store (after its message) and the user chose to
    // stay on it; true when the rows left unstored were dropped at the user's
    // word. A screen that cannot stay (a dialog already hiding) asks nothing.
    bool storeBeforeClosing(bool mayStay = true);

    int rows() const;
    const QList<Column>& columns() const { return m_columns; }
    const QString& table() const { return m_table; }
    // The current row's Id (invalid for a row not stored yet) and a column's value.
    QVariant currentKey() const;
    QVariant currentValue(const QString& column) const;
    // Makes the row with this Id current.
    bool seek(const QVariant& key);
    // Deletes the current row (the caller asks first); a row never stored is just dropped.
    void deleteCurrent();

    // The screen's own sentence for a row that could not be stored, shown before
    // the reason (empty: the reason alone).
    void setFailureSentence(const QString& sentence) { m_failureSentence = sentence; }
    // What the user reads when a row could not be stored for `reason`.
    QString failureText(const QString& reason) const;

    // Columns to add to a row before it is stored (a model's make, say).
    std::function<void(QVariantMap& values, bool inserting)> beforePost;

Q_SIGNALS:
    void postFailed(const QString& detail);
    void posted(const QVariant& key);
    // Enter was pressed in the grid (after the pending rows were posted).
    void enterPressed();
    void deleteRequested();
    // The current row moved (to the row with this Id; invalid for a new row).
    void currentKeyChanged(const QVariant& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows why a row could not be stored and emits postFailed().
    void reportFailure(const QString& reason);
    // Drops every pending row: new ones go, changed ones are read again.
    void dropPending();
    void rowLeft(int row);
    void postRow(int row);
    void markPending(int row);

    QSqlDatabase m_db;
    QString m_table;
    QString m_select;
    QVariantMap m_params;
    QList<Column> m_columns;
    QStandardItemModel* m_model;
    QList<QPersistentModelIndex> m_pending;
    bool m_loading = false;
    QString m_failureSentence;
    QPointer<QWidget> m_screen; // the window or child window the grid is on
};

// An edit box laid over one cell of a grid, the grid's in-place editor where
// the grid itself is not editable (the purchase screen's prices). Moving it to
// another cell makes that cell current and scrolls the grid to it while the box
// keeps the focus, so what is typed next goes to that cell: a scroll the move
// causes never hides the box (hiding a box that holds the focus would hand the
// focus on and move the grid's current cell as Tab does). Scrolling the grid by
// hand closes the box, the focus going to the grid.
class CellOverlay : public QObject {
    Q_OBJECT
public:
    explicit CellOverlay(QTableView* view);

    QLineEdit* edit() const { return m_edit; }
    // Makes the cell current, scrolls to it, and shows the box over it holding
    // `text`, focused and selected.
    void openAt(int row, int column, const QString& text);
    // Hides the box; when it held the focus the grid takes it.
    void close();

private:
    QTableView* m_view;
    QLineEdit* m_edit;
    bool m_moving = false;
};

} // namespace vt::ui
