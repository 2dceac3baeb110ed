/*
 * Finds a combo box's chosen row by its shown text, or makes a row current by its item data. Rows
 * that share a text are told apart by the current index or by an id, not by the text alone.
 */
#include "platform/ui/list_choice.h"

#include <QComboBox>

namespace vt::ui {

int chosenRow(const QComboBox* box, Qt::MatchFlags flags) {
    const QString text = box->currentText();
    if (text.isEmpty())
        return -1;
    const int current = box->currentIndex();
    const Qt::CaseSensitivity cs =
        flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The current row wins if its text matches exactly, or case-folded under MatchFixedString;
    // otherwise findText gives the first row with that text.
    if (current >= 0 &&
        (box->itemText(current) == text || ((flags.toInt() & Qt::MatchTypeMask) == Qt::MatchFixedString &&
                                            box->itemText(current).compare(text, cs) == 0)))
        return current;
    return box->findText(text, flags);
}

void chooseById(QComboBox* box, qint64 id) {
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toLongLong() == id) {
            box->setCurrentIndex(i);
            return;
        }
    box->setCurrentIndex(-1);
}

} // namespace vt::ui
