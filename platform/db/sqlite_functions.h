#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vt::db {

// Gives an SQLite connection the case rules of the store's data: `like` that folds
// case on all of Unicode (ñ matches Ñ, á matches Á), `vt_fold(text)` for
// case-blind equality and the collation `vt_es`, the Spanish order of names
// (see nameOrder() in dialect.h). None replaces a function or collation an index
// or a table depends on: the schema never names them.
void registerSqliteFunctions(QSqlDatabase& db);

// The Spanish order of names without the final tie on bytes: case and accents
// ignored, ñ after n (-1, 0 or 1). For code that sorts in memory.
int compareSpanish(const QString& a, const QString& b);

// The matcher behind `like`, for tests and for code that filters in memory:
// % any run, _ one character, both compared case-blind; `escape` quotes the next one.
bool likeMatch(QStringView pattern, QStringView text, QChar escape = QChar());
// Case folding used by vt_fold.
QString fold(QStringView text);

} // namespace vt::db
