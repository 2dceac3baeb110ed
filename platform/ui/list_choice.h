#pragma once

#include <Qt>

class QComboBox;

namespace vt::ui {

// The row of a list box the user chose. Two rows may show the same text (two
// makes' "Pickup", two customers of one name): the row picked is the current
// row, kept while the box still shows its text. Only a text typed by hand that
// is not the current row's is looked up, as the first row with that text
// (`flags`: how texts compare). -1 when the box names no row.
int chosenRow(const QComboBox* box, Qt::MatchFlags flags = Qt::MatchExactly);

// Makes the row whose item data (Qt::UserRole) is `id` the current one; none when
// no row has it. A refilled list keeps its choice this way, never by its text.
void chooseById(QComboBox* box, qint64 id);

} // namespace vt::ui
