/*
 * GridEditor is a table view that edits one database table's rows in place. setColumns describes
 * the columns, and reload fills a QStandardItemModel from m_select with m_params bound, keeping
 * each row's Id on its first item under KeyRole. Edited and added rows are tracked as persistent
 * indexes in m_pending. They are written back (INSERT ... RETURNING Id without a key, UPDATE with
 * one) when the current row moves to another row, when Enter is pressed, or when the screen closes
 * or a dialog screen hides. A failure shows a warning and emits postFailed. m_loading mutes
 * pending-marking and row-change handling while the code changes the model itself. CellOverlay
 * floats a line edit over a cell of any table view.
 */
#include "platform/ui/grid_editor.h"

#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/number_delegate.h"
#include "platform/ui/tamanos.h"

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlRecord>
#include <QStandardItemModel>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vt::ui {
namespace {

// A row's Id lives under this role on its column-0 item. An invalid value marks a row not yet
// stored.
constexpr int KeyRole = Qt::UserRole + 1;

// Table and column names go into the SQL text rather than being bound, so anything but a plain
// identifier throws DbError before a statement is built. For example, "Clientes" passes and
// "Clientes Id" throws.
const QString& identifier(const QString& name) {
    static const QRegularExpression ident(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!ident.match(name).hasMatch())
        throw DbError(u"invalid identifier: %1"_s.arg(name));
    return name;
}

QString shown(const QVariant& stored, GridEditor::Kind kind) {
    if (stored.isNull())
        return {};
    // Shortest round-trip form with the locale's decimal point: a stored 2.5 shows as "2,5" where
    // the decimal point is a comma.
    if (kind == GridEditor::Kind::Real) {
        QString t = QString::number(stored.toDouble(), 'f', QLocale::FloatingPointShortest);
        return t.replace(u'.', QLocale().decimalPoint());
    }
    return stored.toString();
}

// A cell's text in the column's stored form; throws BusinessError, naming the
// column, for a number that is not one of its range or a text no document can carry.
QVariant stored(const QString& text, const GridEditor::Column& column) {
    comprobarTexto(text, column.title);
    if (column.kind == GridEditor::Kind::Text)
        return text;
    const QString t = text.trimmed();
    // A blank numeric cell becomes a null QString variant, which postRow binds as NULL.
    if (t.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    // A column without its own range uses kEntero for integers and kDecimal for reals.
    const Rango rango = column.range.value_or(column.kind == GridEditor::Kind::Integer ? kEntero : kDecimal);
    const double d = numeroCapturado(t, column.title, rango);
    if (column.kind == GridEditor::Kind::Integer)
        return qint64(d);
    return d;
}

} // namespace

GridEditor::GridEditor(const QSqlDatabase& db, const QString& table, QWidget* parent)
    : QTableView(parent)
    , m_db(db)
    , m_table(identifier(table))
    , m_model(new QStandardItemModel(this)) {
    // This is the default query, replaceable through setSelect. Whatever query is used must return
    // an Id column, because reload reads Id by name.
    m_select = u"SELECT * FROM %1 ORDER BY Id"_s.arg(m_table);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_loading)
            markPending(item->row());
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (m_loading)
                    return;
                // Moving within the same row posts nothing. Only leaving a row for another row
                // posts, and only if that row is pending.
                if (previous.isValid() && previous.row() != current.row())
                    rowLeft(previous.row());
                Q_EMIT currentKeyChanged(currentKey());
            });
}

void GridEditor::setColumns(const QList<Column>& columns) {
    m_columns = columns;
    QStringList titles;
    for (const Column& c : columns) {
        identifier(c.name);
        titles << c.title;
    }
    m_model->setColumnCount(int(columns.size()));
    m_model->setHorizontalHeaderLabels(titles);
    // The first text column (the name) takes the grid's spare width.
    const auto texto =
        std::find_if(columns.begin(), columns.end(), [](const Column& c) { return c.kind == Kind::Text; });
    if (texto != columns.end())
        columnaPrincipal(this, int(texto - columns.begin()));
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns.at(i);
        // The old delegate is deleted later only when the grid owns it and it was actually
        // replaced, so delegates parented elsewhere are left alone.
        QAbstractItemDelegate* old = itemDelegateForColumn(i);
        if (c.kind == Kind::Integer)
            setItemDelegateForColumn(i, new NumberDelegate(0, 0, true, this));
        else if (c.kind == Kind::Real)
            setItemDelegateForColumn(i, new NumberDelegate(c.decimals, 0, true, this));
        else
            setItemDelegateForColumn(i, nullptr);
        if (old && old->parent() == this && old != itemDelegateForColumn(i))
            old->deleteLater();
    }
}

void GridEditor::setSelect(const QString& sql) {
    m_select = sql;
}

void GridEditor::setParam(const QString& name, const QVariant& value) {
    m_params.insert(name, value);
}

void GridEditor::reload(const QVariant& key) {
    // Keeps the same record selected by comparing Ids as strings, and falls back to the first row
    // when the record is gone.
    const QVariant keep = key.isValid() ? key : currentKey();
    db::Query q(m_db, m_select);
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    // Reloading clears m_pending, so edits not yet posted are discarded rather than written.
    m_loading = true;
    m_pending.clear();
    m_model->setRowCount(0);
    int keepRow = -1;
    while (q.next()) {
        const QSqlRecord r = q.raw().record();
        QList<QStandardItem*> items;
        for (const Column& c : m_columns) {
            // Fields match the column name case-insensitively, and the last match wins. A column
            // the query does not return shows as empty.
            int i = -1;
            for (int f = 0; f < r.count(); ++f)
                if (r.fieldName(f).compare(c.name, Qt::CaseInsensitive) == 0)
                    i = f;
            items << new QStandardItem(i < 0 ? QString() : shown(r.value(i), c.kind));
        }
        const QVariant id = q.value(u"Id"_s);
        // reload builds one item per entry of m_columns, so setColumns must come first.
        items.first()->setData(id, KeyRole);
        if (keep.isValid() && id.toString() == keep.toString())
            keepRow = m_model->rowCount();
        m_model->appendRow(items);
    }
    if (keepRow < 0 && m_model->rowCount() > 0)
        keepRow = 0;
    if (keepRow >= 0)
        setCurrentIndex(m_model->index(keepRow, 0));
    m_loading = false;
    Q_EMIT currentKeyChanged(currentKey());
}

void GridEditor::addRow() {
    QList<QStandardItem*> items;
    for (int i = 0; i < m_columns.size(); ++i)
        items << new QStandardItem();
    // The append itself is muted, and the row is marked pending explicitly, so a new row is posted
    // when left even if it was never edited.
    m_loading = true;
    m_model->appendRow(items);
    m_loading = false;
    const int row = m_model->rowCount() - 1;
    markPending(row);
    setFocus();
    setCurrentIndex(m_model->index(row, 0));
    edit(m_model->index(row, 0));
}

void GridEditor::markPending(int row) {
    // A persistent index follows its row when rows above it are removed, and a row already listed
    // is not added twice.
    const QPersistentModelIndex idx(m_model->index(row, 0));
    if (!m_pending.contains(idx))
        m_pending << idx;
}

void GridEditor::rowLeft(int row) {
    for (const QPersistentModelIndex& p : std::as_const(m_pending))
        if (p.isValid() && p.row() == row) {
            postPending();
            return;
        }
}

// Posts pending rows in order and stops at the first failure, leaving that row and all later ones
// pending. Entries whose rows were removed are dropped. For example, with rows 2 and 5 pending, a
// refusal on row 2 returns false with both still listed.
bool GridEditor::postPending() {
    while (!m_pending.isEmpty()) {
        const QPersistentModelIndex idx = m_pending.first();
        if (!idx.isValid()) {
            m_pending.removeFirst();
            continue;
        }
        try {
            postRow(idx.row());
        } catch (const BusinessError& e) {
            reportFailure(e.message());
            return false;
        } catch (const DbError& e) {
            reportFailure(e.message());
            return false;
        }
        m_pending.removeFirst();
    }
    return true;
}

// With the sentence "No se guardó" and the reason "x", the result is "No se guardó\n\nx". A blank
// reason gives the sentence alone.
QString GridEditor::failureText(const QString& reason) const {
    if (m_failureSentence.isEmpty())
        return reason;
    if (reason.trimmed().isEmpty())
        return m_failureSentence;
    return m_failureSentence + u"\n\n"_s + reason;
}

void GridEditor::reportFailure(const QString& reason) {
    QWidget* over = m_screen ? m_screen.data() : window();
    dialogs().warning(over, failureText(reason));
    Q_EMIT postFailed(reason);
}

// Stored rows among the pending ones are reread from the database to undo their edits. New rows
// are removed from the bottom up so the remaining row numbers stay valid: rows 3 and 7 are removed
// as 7, then 3.
void GridEditor::dropPending() {
    bool reread = false;
    for (const QPersistentModelIndex& p : std::as_const(m_pending))
        if (p.isValid() && m_model->item(p.row(), 0)->data(KeyRole).isValid())
            reread = true;
    QList<int> nuevas;
    for (const QPersistentModelIndex& p : std::as_const(m_pending))
        if (p.isValid() && !m_model->item(p.row(), 0)->data(KeyRole).isValid())
            nuevas << p.row();
    m_pending.clear();
    std::sort(nuevas.begin(), nuevas.end(), std::greater<>());
    m_loading = true;
    for (int row : std::as_const(nuevas))
        m_model->removeRow(row);
    m_loading = false;
    if (reread) {
        try {
            reload(currentKey());
        } catch (const DbError&) {
            // The window is closing: what was stored stays as it is.
        }
    }
}

void GridEditor::postRow(int row) {
    // A QVariantMap iterates its keys in sorted order, so both loops below pair the same column
    // with the same :vN placeholder. beforePost may change or add values, and each added name
    // still passes through identifier.
    QVariantMap values;
    for (int c = 0; c < m_columns.size(); ++c)
        values.insert(m_columns[c].name, stored(m_model->item(row, c)->text(), m_columns[c]));
    QStandardItem* first = m_model->item(row, 0);
    const QVariant key = first->data(KeyRole);
    const bool inserting = !key.isValid();
    if (beforePost)
        beforePost(values, inserting);
    QStringList cols, params, sets;
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        cols << identifier(it.key());
        params << u":v%1"_s.arg(i);
        sets << u"%1 = :v%2"_s.arg(it.key()).arg(i);
    }
    // Inserts return the new Id. Updates address the row by the Id it was loaded with.
    const QString sql = inserting ? u"INSERT INTO %1 (%2) VALUES (%3) RETURNING Id"_s.arg(
                                        m_table, cols.join(u", "_s), params.join(u", "_s))
                                  : u"UPDATE %1 SET %2 WHERE Id = :key"_s.arg(m_table, sets.join(u", "_s));
    db::Query q(m_db, sql);
    i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        if (it.value().isNull())
            q.bindNull(u"v%1"_s.arg(i));
        else
            q.bind(u"v%1"_s.arg(i), it.value());
    }
    QVariant newKey = key;
    if (inserting) {
        newKey = q.insertReturningId();
        m_loading = true;
        // Muted, because setData emits itemChanged, which would mark the row pending again.
        first->setData(newKey, KeyRole);
        m_loading = false;
    } else {
        q.bind(u"key"_s, key).exec();
    }
    Q_EMIT posted(newKey);
}

int GridEditor::rows() const {
    return m_model->rowCount();
}

QVariant GridEditor::currentKey() const {
    const QModelIndex idx = currentIndex();
    return idx.isValid() ? m_model->item(idx.row(), 0)->data(KeyRole) : QVariant();
}

QVariant GridEditor::currentValue(const QString& column) const {
    const QModelIndex idx = currentIndex();
    if (!idx.isValid())
        return {};
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].name.compare(column, Qt::CaseInsensitive) == 0)
            return m_model->item(idx.row(), c)->text();
    return {};
}

bool GridEditor::seek(const QVariant& key) {
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r, 0)->data(KeyRole).toString() == key.toString()) {
            setCurrentIndex(m_model->index(r, 0));
            return true;
        }
    return false;
}

void GridEditor::deleteCurrent() {
    const QModelIndex idx = currentIndex();
    if (!idx.isValid())
        return;
    const QVariant key = currentKey();
    // A row never stored is only removed from the model. Its pending entry becomes invalid and
    // postPending skips it.
    if (key.isValid())
        db::Query(m_db, u"DELETE FROM %1 WHERE Id = :key"_s.arg(m_table)).bind(u"key"_s, key).exec();
    m_model->removeRow(idx.row());
    Q_EMIT currentKeyChanged(currentKey());
}

void GridEditor::keyPressEvent(QKeyEvent* event) {
    // Enter and Delete are taken over only outside editing. Delete just emits deleteRequested,
    // leaving confirmation and deleteCurrent to the screen.
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            postPending();
            Q_EMIT enterPressed();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            Q_EMIT deleteRequested();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridEditor::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    // The screen is the grid's window, or the widget an MDI child window shows.
    QWidget* screen = parentWidget();
    // Climbs until it reaches a window or the widget that a QMdiSubWindow shows. The filter moves
    // when the grid is reparented, and this is checked on each show.
    while (screen && !screen->isWindow() && !qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        screen = screen->parentWidget();
    if (screen == m_screen)
        return;
    if (m_screen)
        m_screen->removeEventFilter(this);
    m_screen = screen;
    if (screen)
        screen->installEventFilter(this);
}

bool GridEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_screen && m_screen) {
        // The close is vetoed only when storing failed and the user chose to stay on the screen.
        if (event->type() == QEvent::Close && !storeBeforeClosing(true)) {
            event->ignore(); // the row that failed stays on screen with the message
            return true;
        }
        // A dialog closed with Esc or its buttons is hidden without a close event.
        if (event->type() == QEvent::Hide && qobject_cast<QDialog*>(m_screen.data()))
            storeBeforeClosing(false);
    }
    return QTableView::eventFilter(watched, event);
}

bool GridEditor::storeBeforeClosing(bool mayStay) {
    // The open editor's text is committed first, so the cell being typed counts. New rows whose
    // cells are all blank are then dropped, bottom up, instead of being posted.
    if (state() == QAbstractItemView::EditingState)
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        if (m_model->item(row, 0)->data(KeyRole).isValid())
            continue;
        bool vacia = true;
        for (int c = 0; c < m_model->columnCount() && vacia; ++c)
            vacia = m_model->item(row, c)->text().trimmed().isEmpty();
        if (vacia) {
            m_loading = true;
            m_model->removeRow(row);
            m_loading = false;
        }
    }
    // With mayStay false (a dialog already hidden), a failed post is neither asked about nor
    // dropped.
    if (postPending() || !mayStay)
        return true;
    QWidget* over = m_screen ? m_screen.data() : window();
    if (!dialogs().question(over, u"La fila que estás capturando no se guardó. ¿Cerrar de todos modos y "
                                  "descartarla?"_s))
        return false;
    dropPending();
    return true;
}

void GridEditor::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Enter in a cell being edited ends the edit with SubmitModelCache.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        postPending();
        Q_EMIT enterPressed();
    }
}

// The line edit is a child of the viewport so it scrolls and clips with the cells. Any scrolling
// closes it, except the scrolling that openAt does itself while m_moving is set.
CellOverlay::CellOverlay(QTableView* view)
    : QObject(view)
    , m_view(view)
    , m_edit(new QLineEdit(view->viewport())) {
    m_edit->setFrame(false);
    // Opened over a cell by the screen, never a Tab stop of its own: Tab and
    // Shift+Tab walk the window's controls, not back into the grid's editor.
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_edit->hide();
    for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_moving)
                close();
        });
}

void CellOverlay::openAt(int row, int column, const QString& text) {
    const QModelIndex index = m_view->model()->index(row, column);
    m_moving = true;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
    m_moving = false;
    // Inset 3 pixels from the cell's top-left corner, so the cell's edge stays visible.
    m_edit->setGeometry(m_view->visualRect(index).adjusted(3, 3, 0, 0));
    m_edit->setText(text);
    m_edit->show();
    m_edit->raise();
    m_edit->setFocus();
    m_edit->selectAll();
}

void CellOverlay::close() {
    // Focus goes back to the view before hiding, so it does not jump to another control.
    if (m_edit->hasFocus())
        m_view->setFocus();
    m_edit->hide();
}

} // namespace vt::ui
