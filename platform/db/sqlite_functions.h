#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vt::db {

// Gives an SQLite connection the case rules of the store's data: `like` that folds
// case on all of Unicode (ñ matches Ñ, á matches Á) and `vt_fold(text)` for
// case-blind equality. Neither replaces a function an index depends on.
void registerSqliteFunctions(QSqlDatabase& db);

// The matcher behind `like`, for tests and for code that filters in memory:
// % any run, _ one character, both compared case-blind; `escape` quotes the next one.
bool likeMatch(QStringView pattern, QStringView text, QChar escape = QChar());
// Case folding used by vt_fold.
QString fold(QStringView text);

} // namespace vt::db
