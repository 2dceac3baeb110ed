#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace vt::test {

// A worksheet to write: each row a list of cells (null: empty; a number; text).
struct XlsSheet {
    QString name;
    QList<QVariantList> rows;
};

// Writes a minimal Excel 97-2003 workbook (BIFF8 inside a compound file), enough
// for the import's tests: worksheets of numbers and Unicode text, no formats.
// Throws std::runtime_error when the file cannot be written.
void writeXls(const QString& path, const QList<XlsSheet>& sheets);

} // namespace vt::test
