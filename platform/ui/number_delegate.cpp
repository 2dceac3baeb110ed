/*
 * Reads grid cell values as exact decimals and writes them back, for showing and editing numeric
 * cells. asDecimal turns any cell value (Money, floating point, integer, or text in the
 * workstation's separator) into a Money rounded to the column's decimals. plainText writes that
 * Money with its trailing zeros trimmed. displayText and setEditorData both go through these two.
 * setModelData compares the old and typed decimals first, so a cell the user did not change is not
 * written.
 */
#include "platform/ui/number_delegate.h"

#include "platform/money.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <optional>

using namespace Qt::StringLiterals;

namespace vt::ui {
namespace {

// A cell's value as an exact decimal, when it is a number.
std::optional<Money> asDecimal(const QVariant& value, int decimals) {
    // An invalid or null cell has no number; blank text also ends with none further down.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Only a cell that really holds Money takes this path; other types that can convert to Money
    // go on to the switch.
    if (value.canConvert<Money>() && value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().rounded(decimals);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(value.toDouble()).rounded(decimals);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers are taken as they are, with no rounding.
        return Money::fromPesos(value.toLongLong());
    default:
        break;
    }
    QString t = value.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Text uses the locale's separator and is turned into '.' for the pattern and for
    // Money::parse. For example, "12,5" under a comma locale becomes "12.5".
    t.replace(QLocale().decimalPoint(), u"."_s);
    static const QRegularExpression plain(u"^-?[0-9]*(\\.[0-9]*)?$"_s);
    // Only an optional minus, digits and one point get through, so "1e3" and "1,234.5" are not
    // numbers. A lone "." or "-" matches the pattern but is refused here.
    if (!plain.match(t).hasMatch() || t == u"."_s || t == u"-"_s)
        return std::nullopt;
    if (const auto m = Money::parse(t))
        return m->rounded(decimals);
    return std::nullopt;
}

// "1234.5000" → "1234.50" with at least two places; '.' as written by Money.
QString plainText(Money m, int decimals, int minDecimals) {
    QString t = m.toString(decimals);
    if (decimals > 0) {
        int keep = t.size();
        const int point = int(t.indexOf(u'.'));
        // With decimals 4 and minDecimals 2, "1234.5000" trims to "1234.50". With minDecimals 0,
        // "12.0000" trims to "12.", and the next step drops the point to give "12".
        while (keep > point + 1 + minDecimals && t.at(keep - 1) == u'0')
            --keep;
        if (keep == point + 1)
            --keep;
        t.truncate(keep);
    }
    return t;
}

} // namespace

NumberDelegate::NumberDelegate(int decimals, QObject* parent)
    : NumberDelegate(decimals, 0, false, parent) {}

// Decimals are clamped to 0..4 and minDecimals to 0..decimals. For example, (6, 5) becomes 4 and
// 4.
NumberDelegate::NumberDelegate(int decimals, int minDecimals, bool negatives, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_decimals(qBound(0, decimals, 4))
    , m_minDecimals(qBound(0, minDecimals, qBound(0, decimals, 4)))
    , m_negatives(negatives) {}

QString NumberDelegate::text(const QVariant& value) const {
    const auto m = asDecimal(value, m_decimals);
    // Text that is not a number is shown as it is, not as a blank.
    if (!m)
        return value.toString();
    QString t = plainText(*m, m_decimals, m_minDecimals);
    t.replace(u'.', QLocale().decimalPoint());
    return t;
}

QString NumberDelegate::displayText(const QVariant& value, const QLocale&) const {
    return text(value);
}

void NumberDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Numbers line up on the right, whatever type the cell holds.
    if (!index.data(Qt::TextAlignmentRole).isValid())
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

QWidget* NumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex&) const {
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    // The pattern takes the locale's separator or '.', followed by up to m_decimals places. With 2
    // decimals, negatives allowed and a comma locale, "-12,34" is accepted and "12,345" is
    // refused.
    const QString point = QRegularExpression::escape(QLocale().decimalPoint());
    const QString sign = m_negatives ? u"-?"_s : QString();
    const QString pattern = m_decimals > 0
                                ? u"^%1[0-9]*((%2|\\.)[0-9]{0,%3})?$"_s.arg(sign, point).arg(m_decimals)
                                : u"^%1[0-9]*$"_s.arg(sign);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    return e;
}

void NumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e)
        return;
    const QVariant v = index.data(Qt::EditRole);
    const auto m = asDecimal(v, m_decimals);
    // The editor starts without minimum padding and with all its text selected, so typing replaces
    // the value.
    QString t = m ? plainText(*m, m_decimals, 0) : QString();
    t.replace(u'.', QLocale().decimalPoint());
    e->setText(t);
    e->selectAll();
}

void NumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e)
        return;
    const QVariant before = index.data(Qt::EditRole);
    const auto old = asDecimal(before, m_decimals);
    const auto typed = asDecimal(e->text(), m_decimals);
    if (!typed && !e->text().trimmed().isEmpty()) {
        // What cannot be read as a number never becomes an empty cell: a text cell
        // keeps it as typed (what stores the row refuses it, saying why), any
        // other cell keeps the value it had.
        if (before.typeId() != QMetaType::QString && before.isValid() && !before.isNull())
            return;
        model->setData(index, e->text(), Qt::EditRole);
        return;
    }
    // Both values are rounded to the column's decimals before this comparison, so typing "2.50"
    // over 2.5 writes nothing.
    if (old == typed)
        return; // nothing changed: nothing is written
    QVariant value;
    if (!typed) {
        // A cleared cell becomes an empty string if it held text, and a null value for any other
        // type.
        value = before.typeId() == QMetaType::QString ? QVariant(QString()) : QVariant();
    } else if (before.metaType() == QMetaType::fromType<Money>()) {
        value = QVariant::fromValue(*typed);
    } else if (before.typeId() == QMetaType::Double || before.typeId() == QMetaType::Float) {
        value = typed->toDouble();
    } else if (before.typeId() == QMetaType::Int || before.typeId() == QMetaType::LongLong ||
               before.typeId() == QMetaType::UInt || before.typeId() == QMetaType::ULongLong) {
        // A typed value with no fraction stays a whole number; a fraction typed into an integer
        // cell is stored as a double. For example, 3 stays 3 and 3.5 becomes 3.5.
        if (typed->units() % Money::Scale == 0)
            value = qint64(typed->units() / Money::Scale);
        else
            value = typed->toDouble();
    } else {
        // A text cell keeps text, in the form it shows.
        QString t = plainText(*typed, m_decimals, 0);
        t.replace(u'.', QLocale().decimalPoint());
        value = t;
    }
    model->setData(index, value, Qt::EditRole);
}

} // namespace vt::ui
