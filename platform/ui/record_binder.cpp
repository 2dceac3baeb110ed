/*
 * Binds form boxes to the columns of one table and keeps a single current row, which it reads with
 * one-row queries ordered by the key column. Navigation, reload and deleteCurrent all go through
 * moveTo. moveTo stores the row with lower-cased column names and hands it to setRow, which writes
 * every bound box and emits currentChanged. beginInsert or beginEdit switch the state, and
 * applyEnabled then swaps which boxes and widgets take input. post runs checkBoxes, captured and
 * the hooks, writes an INSERT or UPDATE, returns to browsing and rereads the row. The free helpers
 * convert stored values to box text and back, and find a box's caption for messages.
 */
#include "platform/ui/record_binder.h"

#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/money.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTextEdit>

#include <optional>

namespace vt::ui {

void legibleAlNavegar(QWidget* box)
{
    if (!box)
        return;
    QPalette p = box->palette();
    // Only the three text roles are copied from Active to Disabled, so the box keeps its disabled
    // background while its text draws in the active colour.
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setBrush(QPalette::Disabled, role, p.brush(QPalette::Active, role));
    box->setPalette(p);
}

namespace {

// Table and column names are spliced into SQL text, so each must be a plain ASCII identifier: a
// letter or underscore, then letters, digits or underscores. Anything else, an empty name
// included, throws DbError before a query is built. The same reference is returned so the check
// can sit inside member initialisers.
const QString& identifier(const QString& name)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(name).hasMatch())
        throw DbError(QStringLiteral("invalid identifier: %1").arg(name));
    return name;
}

// A null value shows as empty text. Money is read as integer units and shown with two decimals,
// and reals use the shortest form that reads back the same, so 0.1 shows as "0.1". Date-times use
// the same dd/MM/yyyy HH:mm format that fromText parses.
QString shown(const QVariant& stored, RecordBinder::Kind kind)
{
    if (stored.isNull())
        return {};
    switch (kind) {
    case RecordBinder::Kind::Money:
        return Money::fromUnits(stored.toLongLong()).toString(2);
    case RecordBinder::Kind::Real:
        return QString::number(stored.toDouble(), 'g', QLocale::FloatingPointShortest);
    case RecordBinder::Kind::DateTime:
        return db::fromDbValue(stored).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    default:
        return stored.toString();
    }
}

// (text that is not a number never reaches here on a post: checkBoxes() refused it)
QVariant fromText(const QString& text, RecordBinder::Kind kind)
{
    // Text keeps the untrimmed text; every other kind parses the trimmed text, and whatever its
    // parser rejects becomes a null QVariant.
    const QString t = text.trimmed();
    switch (kind) {
    case RecordBinder::Kind::Text:
        return text;
    case RecordBinder::Kind::Integer: {
        const auto n = leerNumero(t);
        return n ? QVariant(qint64(*n)) : QVariant();
    }
    case RecordBinder::Kind::Real: {
        const auto n = leerNumero(t);
        return n ? QVariant(*n) : QVariant();
    }
    case RecordBinder::Kind::Money: {
        const auto m = Money::parse(t, QLocale());
        return m ? QVariant(m->units()) : QVariant();
    }
    case RecordBinder::Kind::Flag:
        // Only exactly "1" gives 1; any other text, empty included, gives 0.
        return QVariant(t == u"1" ? 1 : 0);
    case RecordBinder::Kind::DateTime: {
        // An invalid date-time gives null; a valid one is stored in db::toDbText form.
        const QDateTime d = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy HH:mm"));
        return d.isValid() ? QVariant(db::toDbText(d)) : QVariant();
    }
    }
    // Reached only for a kind outside the enum, which falls back to the raw text.
    return text;
}

// Removes mnemonic ampersands and trailing colons, trimming again after the chop: "&Total :"
// becomes "Total :", then "Total " and finally "Total".
QString sinAdornos(QString t)
{
    t.remove(u'&');
    t = t.trimmed();
    while (t.endsWith(u':'))
        t.chop(1);
    return t.trimmed();
}

// A caption counts only when it holds a letter, so a label of just "$" or "%" is never taken as a
// field name.
bool tieneLetra(const QString& t)
{
    for (const QChar c : t)
        if (c.isLetter())
            return true;
    return false;
}

// The caption beside item `index` of `layout`: a form's label, or the label or
// option just before it in a grid's row or a box layout.
QString captionAt(QLayout* layout, int index)
{
    // In a form the field's label is used, whether the item is a widget or a nested layout. In a
    // grid it is the widget in the cell to the left in the same row. Any other layout uses the
    // previous item.
    QLayoutItem* item = layout->itemAt(index);
    QWidget* before = nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        before = item->widget() ? form->labelForField(item->widget()) : form->labelForField(item->layout());
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        // A box in the grid's first column has no caption at this level.
        if (column > 0)
            if (QLayoutItem* left = grid->itemAtPosition(row, column - 1))
                before = left->widget();
    } else if (index > 0) {
        // A spacer or nested layout in the previous slot has no widget, so it gives no caption.
        before = layout->itemAt(index - 1)->widget();
    }
    QString text;
    // Only a label's or button's text counts (a check box or radio option before the box); any
    // other widget gives an empty caption.
    if (auto* l = qobject_cast<QLabel*>(before))
        text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(before))
        text = b->text();
    text = sinAdornos(text);
    return tieneLetra(text) ? text : QString();
}

// Whether `box` stands in `layout` (or a layout within it); `caption` receives the
// caption of the innermost level that has one.
bool captionIn(QLayout* layout, const QWidget* box, QString& caption)
{
    if (!layout)
        return false;
    // A box that sits directly in this layout takes the caption beside it.
    if (const int index = layout->indexOf(box); index >= 0) {
        caption = captionAt(layout, index);
        return true;
    }
    // Nested layouts are searched depth first, and only the first one holding the box counts. When
    // the inner level found no caption, the caption beside the nested layout is used, e.g. for a
    // line edit inside a row layout that a form labels "Precio".
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            if (captionIn(inner, box, caption)) {
                if (caption.isEmpty())
                    caption = captionAt(layout, i);
                return true;
            }
    return false;
}

const Rango& rangoPorOmision(RecordBinder::Kind kind)
{
    // Integer binds start at kEntero and every other kind at kDecimal; setRange replaces this per
    // box.
    return kind == RecordBinder::Kind::Integer ? kEntero : kDecimal;
}

// The text a box holds, when it is a box typed into.
std::optional<QString> typedText(const QWidget* box)
{
    // Check boxes, spin boxes and date edits give nullopt, so checkBoxes does not inspect them.
    if (auto* e = qobject_cast<const QLineEdit*>(box))
        return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(box))
        return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(box))
        return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(box))
        return c->currentText();
    return std::nullopt;
}

} // namespace

QString nombreDeCampo(const QWidget* box)
{
    if (!box)
        return {};
    if (!box->accessibleName().trimmed().isEmpty())
        return box->accessibleName().trimmed();
    // Searches every QLabel in the box's window for one whose buddy is the box; the first whose
    // cleaned text has a letter wins.
    if (const QWidget* w = box->window())
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (l->buddy() == box)
                if (const QString t = sinAdornos(l->text()); tieneLetra(t))
                    return t;
    QString caption;
    // Walks up the parent widgets, stopping once a window has been tried. The first parent whose
    // layout holds the box at any depth decides, even when its caption comes out empty.
    for (const QWidget* p = box->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (captionIn(p->layout(), box, caption))
            return caption;
    return {};
}

// Both names are checked here, so a bad table or key name throws DbError from the constructor.
RecordBinder::RecordBinder(const QSqlDatabase& db, const QString& table, const QString& keyColumn, QObject* parent)
    : QObject(parent)
    , m_db(db)
    , m_table(identifier(table))
    , m_key(identifier(keyColumn))
{
}

void RecordBinder::bind(QWidget* box, const QString& column, Kind kind)
{
    // A box bound twice gets two bindings, and each of them is shown, read and checked.
    m_bindings.append({box, identifier(column), kind, rangoPorOmision(kind)});
    legibleAlNavegar(box);
    // The new box is enabled or disabled at once for the current state.
    applyEnabled();
}

void RecordBinder::setRange(QWidget* box, const Rango& range)
{
    // Every binding of the box gets the range; a box that is not bound is ignored.
    for (Binding& b : m_bindings)
        if (b.box == box)
            b.range = range;
}

QString RecordBinder::fieldName(QWidget* box) const
{
    // Falls back from the caption to the box's bound column, then to its object name; a null box
    // gives empty text.
    const QString name = nombreDeCampo(box);
    if (!name.isEmpty())
        return name;
    for (const Binding& b : m_bindings)
        if (b.box == box)
            return b.column;
    return box ? box->objectName() : QString();
}

QList<RecordBinder::Field> RecordBinder::fields() const
{
    QList<Field> out;
    // Boxes destroyed since binding are skipped, since their QPointer has turned null.
    for (const Binding& b : m_bindings)
        if (b.box)
            out.append({b.box, b.column, b.kind});
    return out;
}

void RecordBinder::checkBoxes() const
{
    for (const Binding& b : m_bindings) {
        // Labels, the key column (compared case-insensitively) and destroyed boxes are not
        // checked, matching what captured() posts.
        if (!b.box || qobject_cast<QLabel*>(b.box) || b.column.compare(m_key, Qt::CaseInsensitive) == 0)
            continue;
        const std::optional<QString> text = typedText(b.box);
        if (!text)
            continue;
        try {
            // Multi-line text boxes accept line breaks; single-line ones do not.
            if (b.kind == Kind::Text) {
                const bool lines = qobject_cast<QPlainTextEdit*>(b.box) || qobject_cast<QTextEdit*>(b.box);
                comprobarTexto(*text, fieldName(b.box), lines);
            } else if (b.kind == Kind::Integer || b.kind == Kind::Real || b.kind == Kind::Money) {
                comprobarTexto(*text, fieldName(b.box));
                // An empty number box passes once its text check has passed.
                if (text->trimmed().isEmpty())
                    continue;
                if (b.kind == Kind::Money) {
                    // An amount as the money boxes take it ("$" and thousands separators too).
                    const auto m = Money::parse(text->trimmed(), QLocale());
                    // For an amount that does not parse, numeroCapturado runs first so its own
                    // message can explain the problem. If it returns, the general refusal below
                    // throws.
                    if (!m) {
                        numeroCapturado(*text, fieldName(b.box), b.range); // says why
                        throw BusinessError(QStringLiteral("El valor de \"%1\" no es una cantidad: \"%2\".")
                                                .arg(fieldName(b.box), text->trimmed()));
                    }
                    // The parsed amount is range-checked as a double, with the trimmed text kept
                    // for the message.
                    comprobarNumero(m->toDouble(), text->trimmed(), fieldName(b.box), b.range);
                } else {
                    numeroCapturado(*text, fieldName(b.box), b.range);
                }
            } else {
                // Flag and DateTime columns held in a text box are checked only as single-line
                // text.
                comprobarTexto(*text, fieldName(b.box), false);
            }
        } catch (const BusinessError&) {
            // The box that holds what was refused takes the focus, its text kept.
            b.box->setFocus(Qt::OtherFocusReason);
            // Only a line edit has its text selected.
            if (auto* e = qobject_cast<QLineEdit*>(b.box))
                e->selectAll();
            // The error is rethrown unchanged, and since post calls this before any state change,
            // the capture stays open.
            throw;
        }
    }
}

void RecordBinder::setBrowseWidgets(const QList<QWidget*>& widgets)
{
    // The list is replaced, not extended. QPointer storage lets applyEnabled skip widgets
    // destroyed later.
    m_browseWidgets.clear();
    for (QWidget* w : widgets)
        m_browseWidgets << w;
    applyEnabled();
}

void RecordBinder::setCaptureWidgets(const QList<QWidget*>& widgets)
{
    m_captureWidgets.clear();
    for (QWidget* w : widgets)
        m_captureWidgets << w;
    applyEnabled();
}

bool RecordBinder::moveTo(const QString& where, const QVariant& key, bool descending)
{
    // Builds SELECT … WHERE key <op> :key ORDER BY key LIMIT 1, where `where` is spliced as SQL
    // text and callers pass "=", "<", ">" or nothing. From key 7, next() reads the smallest key
    // above 7, and previous(), sorting descending, reads the largest key below 7.
    QString sql = QStringLiteral("SELECT * FROM %1").arg(m_table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE %1 %2 :key").arg(m_key, where);
    sql += QStringLiteral(" ORDER BY %1%2 LIMIT 1").arg(m_key, descending ? QStringLiteral(" DESC") : QString());
    db::Query q(m_db, sql);
    if (!where.isEmpty())
        q.bind(QStringLiteral("key"), key);
    q.exec();
    // With no row found the current row and boxes stay as they were.
    if (!q.next())
        return false;
    const QSqlRecord r = q.raw().record();
    QVariantMap row;
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i).toLower(), r.value(i));
    q.finish();
    setRow(std::move(row));
    return true;
}

void RecordBinder::setRow(QVariantMap row)
{
    // The boxes are redrawn before currentChanged, so connected slots see boxes and row in
    // agreement. An empty map empties them.
    m_row = std::move(row);
    show();
    Q_EMIT currentChanged();
}

void RecordBinder::reload(const QVariant& key)
{
    // With no key given the current key is used. If that row is gone the first row is read, and an
    // empty table leaves no row, so hasRow turns false.
    const QVariant keep = key.isValid() ? key : currentKey();
    if (keep.isValid() && moveTo(QStringLiteral("="), keep, false))
        return;
    if (!moveTo({}, {}, false))
        setRow({});
}

QVariant RecordBinder::currentKey() const
{
    // Null when there is no current row.
    return m_row.value(m_key.toLower());
}

const QVariantMap& RecordBinder::currentRow() const
{
    return m_row;
}

QVariant RecordBinder::value(const QString& column) const
{
    // While capturing, the first non-label box bound to the column is read, converted to stored
    // form. Otherwise the row's stored value is returned; during an insert that is still the row
    // browsed before.
    if (isCapturing()) {
        for (const Binding& b : m_bindings)
            if (b.box && b.column.compare(column, Qt::CaseInsensitive) == 0 && !qobject_cast<QLabel*>(b.box))
                return readBox(b.box, b.kind);
    }
    return currentRow().value(column.toLower());
}

bool RecordBinder::first()
{
    return !isCapturing() && moveTo({}, {}, false);
}

bool RecordBinder::last()
{
    return !isCapturing() && moveTo({}, {}, true);
}

bool RecordBinder::previous()
{
    // Both need a current row, since the neighbour is found relative to its key.
    return !isCapturing() && hasRow() && moveTo(QStringLiteral("<"), currentKey(), true);
}

bool RecordBinder::next()
{
    return !isCapturing() && hasRow() && moveTo(QStringLiteral(">"), currentKey(), false);
}

bool RecordBinder::seek(const QVariant& key)
{
    // An invalid key moves nothing.
    return !isCapturing() && key.isValid() && moveTo(QStringLiteral("="), key, false);
}

bool RecordBinder::beginInsert()
{
    if (isCapturing())
        return false;
    // Defaults from onNewRecord are looked up under the column names exactly as bound. Boxes whose
    // column has no default, labels included, are cleared. m_row keeps the previously browsed row.
    m_newValues.clear();
    if (onNewRecord)
        onNewRecord(m_newValues);
    for (const Binding& b : m_bindings)
        if (b.box)
            writeBox(b.box, b.kind, m_newValues.value(b.column));
    setState(State::Insert);
    return true;
}

bool RecordBinder::beginEdit()
{
    // The boxes keep showing the current row for editing.
    if (isCapturing() || !hasRow())
        return false;
    setState(State::Edit);
    return true;
}

QVariantMap RecordBinder::captured() const
{
    QVariantMap values;
    // Keys use the column names as bound. Labels and the key column are left out, so only a
    // beforePost hook can put the key into what is posted.
    for (const Binding& b : m_bindings)
        if (b.box && !qobject_cast<QLabel*>(b.box) && b.column.compare(m_key, Qt::CaseInsensitive) != 0)
            values.insert(b.column, readBox(b.box, b.kind));
    return values;
}

QVariant RecordBinder::post()
{
    // Outside a capture nothing is written and the current key is returned.
    if (!isCapturing())
        return currentKey();
    checkBoxes();
    QVariantMap values = captured();
    // On insert, defaults for columns with no box join the values; a bound box's value wins over
    // its default.
    if (m_state == State::Insert)
        for (auto it = m_newValues.cbegin(); it != m_newValues.cend(); ++it)
            if (!values.contains(it.key()))
                values.insert(it.key(), it.value());
    // Either hook may throw, which leaves the capture open; beforePost may add or change columns,
    // the key included.
    if (validate)
        validate(values);
    if (beforePost)
        beforePost(values, m_state);
    QStringList cols, params, sets;
    int i = 0;
    // Columns take numbered parameters in the map's sorted order, so {Nombre, Precio} gives
    // "Nombre = :v0, Precio = :v1". identifier() checks names that hooks added before they are
    // spliced in.
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        cols << identifier(it.key());
        params << QStringLiteral(":v%1").arg(i);
        sets << QStringLiteral("%1 = :v%2").arg(it.key()).arg(i);
    }
    QVariant key;
    if (m_state == State::Insert) {
        // With no columns at all a row of defaults is inserted; either form returns the new key.
        const QString sql = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(m_table, m_key)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(m_table, cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")), m_key);
        db::Query q(m_db, sql);
        i = 0;
        for (auto it = values.cbegin(); it != values.cend(); ++it, ++i)
            q.bind(QStringLiteral("v%1").arg(i), it.value());
        q.exec();
        // A missing key throws DbError while the state is still Insert.
        if (!q.next())
            throw DbError(QStringLiteral("the new row returned no key"), sql);
        key = q.value(0);
        q.finish();
    } else {
        // The UPDATE's WHERE uses the old key, but the row is reread under a new one when the key
        // column was posted.
        key = currentKey();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (it.key().compare(m_key, Qt::CaseInsensitive) == 0)
                key = it.value(); // the row is read back under the key it was given
        // With nothing to set no UPDATE runs, yet the state still returns to Browse and the row is
        // reread.
        if (!cols.isEmpty()) {
            db::Query q(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key")
                                  .arg(m_table, sets.join(QStringLiteral(", ")), m_key));
            i = 0;
            for (auto it = values.cbegin(); it != values.cend(); ++it, ++i)
                q.bind(QStringLiteral("v%1").arg(i), it.value());
            q.bind(QStringLiteral("key"), currentKey()).exec();
        }
    }
    // The state returns to Browse only after the write succeeds; reload then shows the row as
    // stored.
    setState(State::Browse);
    reload(key);
    Q_EMIT posted(key);
    return key;
}

void RecordBinder::cancel()
{
    if (!isCapturing())
        return;
    // Redrawing drops what was typed; after an insert the boxes show the row browsed before.
    setState(State::Browse);
    show();
}

void RecordBinder::deleteCurrent()
{
    if (isCapturing() || !hasRow())
        return;
    // The key is kept because the neighbouring rows are found relative to it after the delete.
    const QVariant key = currentKey();
    db::Query(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = :key").arg(m_table, m_key))
        .bind(QStringLiteral("key"), key)
        .exec();
    // The row that followed takes its place; after the last row, the one before.
    if (!moveTo(QStringLiteral(">"), key, false) && !moveTo(QStringLiteral("<"), key, true))
        setRow({});
}

void RecordBinder::show()
{
    // Columns missing from the row show as null, so an empty row clears every box.
    const QVariantMap& row = currentRow();
    for (const Binding& b : m_bindings)
        if (b.box)
            writeBox(b.box, b.kind, row.value(b.column.toLower()));
}

void RecordBinder::setState(State s)
{
    // The state is set first so that applyEnabled's isCapturing check sees it.
    m_state = s;
    applyEnabled();
    Q_EMIT stateChanged(s);
}

void RecordBinder::applyEnabled()
{
    // Bound boxes other than labels are enabled only while capturing, and the key column's box
    // stays disabled in every state. Browse widgets take the opposite setting, capture widgets the
    // same.
    const bool capturing = isCapturing();
    for (const Binding& b : m_bindings)
        if (b.box && !qobject_cast<QLabel*>(b.box))
            b.box->setEnabled(capturing && b.column.compare(m_key, Qt::CaseInsensitive) != 0);
    for (const auto& w : m_browseWidgets)
        if (w)
            w->setEnabled(!capturing);
    for (const auto& w : m_captureWidgets)
        if (w)
            w->setEnabled(capturing);
}

QVariant RecordBinder::readBox(QWidget* box, Kind kind)
{
    // A check box gives 1 or 0 and a spin box an integer, whatever the kind. A date edit gives the
    // db::toDbText form. Any other widget, a QLabel included, gives null.
    if (auto* e = qobject_cast<QLineEdit*>(box))
        return fromText(e->text(), kind);
    if (auto* e = qobject_cast<QPlainTextEdit*>(box))
        return fromText(e->toPlainText(), kind);
    if (auto* e = qobject_cast<QTextEdit*>(box))
        return fromText(e->toPlainText(), kind);
    if (auto* c = qobject_cast<QCheckBox*>(box))
        return QVariant(c->isChecked() ? 1 : 0);
    if (auto* c = qobject_cast<QComboBox*>(box))
        return fromText(c->currentText(), kind);
    if (auto* s = qobject_cast<QSpinBox*>(box))
        return QVariant(qint64(s->value()));
    if (auto* s = qobject_cast<QDoubleSpinBox*>(box))
        return kind == Kind::Money ? QVariant(Money::fromDouble(s->value()).units()) : QVariant(s->value());
    if (auto* d = qobject_cast<QDateTimeEdit*>(box))
        return QVariant(db::toDbText(d->dateTime()));
    return {};
}

void RecordBinder::writeBox(QWidget* box, Kind kind, const QVariant& stored)
{
    // A long value shows its beginning, not its end where setting a text leaves
    // the cursor.
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        // Null shows as empty text, an unchecked box or a zero spin box.
        e->setText(shown(stored, kind));
        e->setCursorPosition(0);
    }
    else if (auto* e = qobject_cast<QPlainTextEdit*>(box))
        e->setPlainText(shown(stored, kind));
    else if (auto* e = qobject_cast<QTextEdit*>(box))
        e->setPlainText(shown(stored, kind));
    else if (auto* c = qobject_cast<QCheckBox*>(box))
        c->setChecked(stored.toLongLong() != 0);
    else if (auto* c = qobject_cast<QComboBox*>(box)) {
        // An editable combo shows any text from its start; one that is not editable changes its
        // current item only when an item has this text.
        c->setCurrentText(shown(stored, kind));
        if (c->lineEdit())
            c->lineEdit()->setCursorPosition(0);
    }
    else if (auto* s = qobject_cast<QSpinBox*>(box))
        s->setValue(stored.toInt());
    else if (auto* s = qobject_cast<QDoubleSpinBox*>(box))
        s->setValue(kind == Kind::Money ? Money::fromUnits(stored.toLongLong()).toDouble() : stored.toDouble());
    else if (auto* d = qobject_cast<QDateTimeEdit*>(box))
        d->setDateTime(stored.isNull() ? QDateTime() : db::fromDbValue(stored));
    else if (auto* l = qobject_cast<QLabel*>(box))
        l->setText(shown(stored, kind));
}

} // namespace vt::ui
