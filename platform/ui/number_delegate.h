#pragma once

#include <QStyledItemDelegate>

namespace vt::ui {

// Shows and edits one numeric column of a grid with the column's own decimals:
// at least `minDecimals` and at most `decimals` places (4 for costs and prices
// of four decimals, 0 for whole numbers), in the workstation's decimal
// separator, without thousands separators and never in scientific notation.
// The editor accepts digits, one decimal separator and, when allowed, a leading
// minus sign. The value goes back in the type the cell held (vt::Money, a
// double, a whole number or text), and only when the user changed it, so an
// edit writes the edited cell and nothing else.
class NumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit NumberDelegate(int decimals, QObject* parent = nullptr);
    NumberDelegate(int decimals, int minDecimals, bool negatives, QObject* parent = nullptr);

    // The text a cell holding `value` shows (text that is not a number is shown as it is).
    QString text(const QVariant& value) const;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_decimals;
    int m_minDecimals;
    bool m_negatives;
};

} // namespace vt::ui
