/*
 * Reads an Excel 97-2003 workbook through FreeXL into plain tables. Workbook holds the FreeXL
 * handle from construction to destruction, and every failing FreeXL call becomes a ReadError.
 * sheet() finds the sheet's index from sheetNames(), selects that worksheet on the handle, and
 * only then reads its dimensions and cells, so those reads always refer to the sheet just
 * selected. cellValue and headingText turn each cell into the QVariant or heading text that a
 * Sheet holds.
 */
#include "platform/xls_reader.h"

#include <freexl.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace vt::xls {
namespace {

QVariant cellValue(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        // Integers become doubles, so every number in a Sheet has the same type.
        return double(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return v.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(v.value.text_value);
    // Empty cells and any other cell type give a null QVariant, which the row scan below treats as
    // empty.
    default:
        return {};
    }
}

QString headingText(const QVariant& v) {
    // A numeric heading is written with up to 15 significant digits, so a heading cell holding 12
    // gives "12", not "12.0".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString().trimmed();
}

} // namespace

int Sheet::column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Workbook::Workbook(const QString& path)
    : m_path(path) {
    const QByteArray local = QFile::encodeName(path);
    const int rc = freexl_open(local.constData(), &m_handle);
    // A failed open may still have set the handle. It is closed here because the destructor does
    // not run when the constructor throws.
    if (rc != FREEXL_OK || !m_handle) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        throw ReadError(u"No se pudo leer el libro %1 (código %2)"_s.arg(path).arg(rc));
    }
}

Workbook::~Workbook() {
    if (m_handle)
        freexl_close(m_handle);
}

QStringList Workbook::sheetNames() const {
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw ReadError(u"No se pudieron leer las hojas de %1"_s.arg(m_path));
    QStringList names;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
            throw ReadError(u"No se pudieron leer las hojas de %1"_s.arg(m_path));
        names << QString::fromUtf8(name);
    }
    return names;
}

Sheet Workbook::sheet(const QString& name) const {
    // Names are matched exactly, case included, and the list is read again from the workbook on
    // each call.
    const int index = int(sheetNames().indexOf(name));
    if (index < 0)
        throw ReadError(u"El libro %1 no tiene la hoja %2"_s.arg(m_path, name));
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK)
        throw ReadError(u"No se pudo leer la hoja %1"_s.arg(name));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &cols) != FREEXL_OK)
        throw ReadError(u"No se pudo leer la hoja %1"_s.arg(name));

    auto read = [&](unsigned int r, unsigned short c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK)
            throw ReadError(u"No se pudo leer la hoja %1"_s.arg(name));
        return cellValue(v);
    };

    Sheet s;
    s.name = name;
    if (rows == 0)
        return s;
    for (unsigned short c = 0; c < cols; ++c) {
        const QString heading = headingText(read(0, c));
        // For example, an empty heading in the third column (c = 2) gives "F3".
        s.columns << (heading.isEmpty() ? u"F%1"_s.arg(c + 1) : heading);
    }
    for (unsigned int r = 1; r < rows; ++r) {
        QVariantList row;
        row.reserve(cols);
        bool any = false;
        for (unsigned short c = 0; c < cols; ++c) {
            row << read(r, c);
            any = any || !row.last().isNull();
        }
        // A row with no cell at all is not a record (the sheet's used range may
        // reach past the last filled row).
        if (any)
            s.rows << row;
    }
    return s;
}

} // namespace vt::xls
