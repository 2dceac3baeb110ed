#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace vt::xls {

// A workbook that could not be read (missing, not an Excel 97-2003 file, damaged).
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One worksheet read as a table: the first row gives the column names (an empty
// heading becomes "F" and the column's number, counting from 1), every further
// row is a record. A cell is null when empty, a double for a number, and text
// otherwise (dates as "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or "HH:mm:ss").
struct Sheet {
    QString name;
    QStringList columns;
    QList<QVariantList> rows; // each as long as `columns`

    // Index of a column by its name, case-blind; -1 when none.
    int column(const QString& name) const;
};

// An Excel 97-2003 workbook (.xls) opened for reading.
class Workbook {
public:
    // Throws ReadError when the file cannot be read.
    explicit Workbook(const QString& path);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    const QString& path() const { return m_path; }
    // The worksheets' names, in workbook order.
    QStringList sheetNames() const;
    // Reads a worksheet by name; throws ReadError when there is none.
    Sheet sheet(const QString& name) const;

private:
    QString m_path;
    const void* m_handle = nullptr;
};

} // namespace vt::xls
