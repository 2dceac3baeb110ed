#pragma once

#include "platform/entrada.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace vt::ui {

// A box that is disabled while a record screen browses keeps the normal text
// colour, so the record reads as well as it does while being captured (the
// box still takes no typing). Record binding does this for every bound box; a
// screen calls it for the other boxes it disables while browsing.
void legibleAlNavegar(QWidget* box);

// A box's name as a message gives it: its accessible name when set, else the
// label whose buddy it is, else the caption beside it in its layout (a form's
// label, the label or option just before it). Empty when it has none.
QString nombreDeCampo(const QWidget* box);

// One record at a time on a screen: the rows of a table in the order of its key,
// a current row shown in bound boxes, and the two states of the store's record
// screens — browsing (boxes disabled, navigation allowed) and capturing after
// "Agregar" or "Modificar" (boxes enabled, navigation refused) until "Aceptar"/
// "Guardar" posts or "Cancelar" drops. Posting writes only the bound columns,
// through bound parameters. Failures throw (vt::DbError, or vt::BusinessError from
// a validation hook) and leave the capture open, so nothing typed is lost.
// Only the current row is held: every move reads the one row it lands on with a
// query on the key's index (the row after, before, first, last or with a key), so a
// screen opens and moves as fast over a large table as over a small one, and shows
// rows added, changed or removed elsewhere when it reaches them.
class RecordBinder : public QObject {
    Q_OBJECT
public:
    using Rango = vt::Rango;
    enum class State { Browse, Insert, Edit };
    // How a column's stored value shows in its box.
    enum class Kind { Text, Integer, Real, Money, Flag, DateTime };

    RecordBinder(const QSqlDatabase& db, const QString& table,
                 const QString& keyColumn = QStringLiteral("Id"), QObject* parent = nullptr);

    // Binds a box to a column (shown from the beginning of its text, readable while
    // browsing): QLineEdit, QPlainTextEdit, QTextEdit, QCheckBox,
    // QComboBox (its current text), QSpinBox, QDoubleSpinBox, QDateEdit/QDateTimeEdit,
    // or a QLabel (shown only, never posted).
    //
    // What a box holds is checked when the capture is posted: a text box refuses a
    // character no document can carry (a line break too, unless the box takes
    // several lines), a number box refuses what is not a number of its range
    // (by default whole numbers that fit the column, or decimals up to
    // vt::kMayorNumero). The message names the field by the box's label (its
    // accessible name when set, else the label beside it, else the column); the
    // capture stays open with what was typed and the box takes the focus.
    void bind(QWidget* box, const QString& column, Kind kind = Kind::Text);
    // The values a bound number box takes (a percentage 0 to 100, whole days…).
    void setRange(QWidget* box, const Rango& range);
    // The field's name as messages give it.
    QString fieldName(QWidget* box) const;
    // The bound boxes, in the order they were bound.
    struct Field {
        QWidget* box;
        QString column;
        Kind kind;
    };
    QList<Field> fields() const;
    const QString& table() const { return m_table; }
    // Widgets enabled only while browsing (navigation, Agregar, Modificar, Borrar)
    // and only while capturing (Guardar, Cancelar), besides the bound boxes.
    void setBrowseWidgets(const QList<QWidget*>& widgets);
    void setCaptureWidgets(const QList<QWidget*>& widgets);

    // Hooks: values of a new row before it shows; a check before posting (throw
    // vt::BusinessError to refuse); columns to add to what is posted.
    std::function<void(QVariantMap& values)> onNewRecord;
    std::function<void(const QVariantMap& values)> validate;
    std::function<void(QVariantMap& values, State state)> beforePost;

    // Rereads the row with `key` when given (else the current one); when that row is
    // gone, the first row.
    void reload(const QVariant& key = {});
    // Whether there is a current row (false only while the table is empty).
    bool hasRow() const { return !m_row.isEmpty(); }
    QVariant currentKey() const;
    // The current row's value of a column (as stored), or of the box while capturing.
    QVariant value(const QString& column) const;
    const QVariantMap& currentRow() const;

    // Navigation: false (and nothing moves) while capturing or at the end.
    bool first();
    bool previous();
    bool next();
    bool last();
    bool seek(const QVariant& key);

    State state() const { return m_state; }
    bool isCapturing() const { return m_state != State::Browse; }
    // False while already capturing.
    bool beginInsert();
    bool beginEdit();
    // Posts the capture; returns the row's key. Throws on failure and stays capturing.
    QVariant post();
    void cancel();
    // Deletes the current row (the caller asks first). Throws on failure.
    void deleteCurrent();

    // A box's value in the column's stored form.
    static QVariant readBox(QWidget* box, Kind kind);
    static void writeBox(QWidget* box, Kind kind, const QVariant& stored);

Q_SIGNALS:
    void stateChanged(vt::ui::RecordBinder::State state);
    void currentChanged();
    void posted(const QVariant& key);

private:
    struct Binding {
        QPointer<QWidget> box;
        QString column;
        Kind kind;
        Rango range;
    };
    // Throws vt::BusinessError for the first posted box whose text cannot be stored.
    void checkBoxes() const;
    void show();
    // Reads the first row of `where` ordered by the key (descending when asked) and,
    // when there is one, makes it the current row.
    bool moveTo(const QString& where, const QVariant& key, bool descending);
    void setRow(QVariantMap row);
    void setState(State s);
    void applyEnabled();
    QVariantMap captured() const;

    QSqlDatabase m_db;
    QString m_table;
    QString m_key;
    QList<Binding> m_bindings;
    QList<QPointer<QWidget>> m_browseWidgets;
    QList<QPointer<QWidget>> m_captureWidgets;
    QVariantMap m_row; // column names in lower case
    State m_state = State::Browse;
    QVariantMap m_newValues;
};

} // namespace vt::ui
