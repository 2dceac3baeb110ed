/*
 * Provides the datasets a report template reads. The base class maps case-folded column names to
 * indexes. TableDataset serves rows held in memory. SqlDataset either reads a QSqlQueryModel in
 * place or copies an executed QSqlQuery's rows; copied packed moments are unpacked lazily, and
 * money columns become Money on each read. Each constructor must fill its columns before calling
 * indexColumns, and markMoney must come after, since it looks names up through column().
 */
#include "platform/report/dataset.h"

#include "platform/db/columns_only.h"
#include "platform/db/row_reader.h"
#include "platform/money.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace vt::report {

int Dataset::column(const QString& name) const {
    return m_index.value(name.toCaseFolded(), -1);
}

bool Dataset::momentAt(int, int, QDate*, QTime*) const {
    return false;
}

// Example: for columns "Id", "ID" and "Name", the index holds "id" -> 0 and "name" -> 2.
void Dataset::indexColumns() {
    m_index.clear();
    const QStringList cols = columns();
    for (int i = 0; i < cols.size(); ++i) {
        const QString key = cols[i].toCaseFolded();
        if (!m_index.contains(key)) // the first of two equal names wins
            m_index.insert(key, i);
    }
}

TableDataset::TableDataset(QString name, QStringList columns, QList<QVariantList> rows)
    : Dataset(std::move(name))
    , m_columns(std::move(columns))
    , m_rows(std::move(rows)) {
    indexColumns();
}

void TableDataset::addRow(QVariantList row) {
    m_rows.append(std::move(row));
}

// A row shorter than the column list gives a null QVariant for the missing cells.
QVariant TableDataset::value(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    const QVariantList& r = m_rows[row];
    return column < r.size() ? r[column] : QVariant();
}

SqlDataset::SqlDataset(QString name, QSqlQueryModel* model, const QStringList& moneyColumns)
    : Dataset(std::move(name))
    , m_model(model) {
    if (m_model) {
        const QSqlRecord rec = m_model->record();
        for (int i = 0; i < rec.count(); ++i)
            m_columns.append(rec.fieldName(i));
        if (vt::db::ColumnsOnly::active())
            m_model = nullptr; // the designer: the columns, and no row asked of the model
        // Fetching every row makes rowCount() the full count rather than the first batch.
        while (m_model && m_model->canFetchMore())
            m_model->fetchMore();
    }
    indexColumns();
    markMoney(moneyColumns);
}

SqlDataset::SqlDataset(QString name, QSqlQuery& query, const QStringList& moneyColumns)
    : Dataset(std::move(name)) {
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        m_columns.append(rec.fieldName(i));
    // Sized even when no rows are copied, because value() and momentAt() index it by column.
    m_moment = QList<bool>(m_columns.size(), false);
    // The designer (ColumnsOnly): the columns, and no row copied.
    if (query.isActive() && query.isSelect() && !vt::db::ColumnsOnly::active()) {
        // A scrollable query that has already moved is rewound. A forward-only query cannot seek,
        // so rows are copied from its current position on.
        if (query.at() != QSql::BeforeFirstRow && !query.isForwardOnly())
            query.seek(QSql::BeforeFirstRow);
        const vt::db::RowReader reader(query);
        const int width = int(m_columns.size());
        for (int i = 0; i < width; ++i)
            m_moment[i] = reader.packsMoments(i);
        while (query.next()) {
            QVariantList row;
            row.reserve(width);
            for (int i = 0; i < width; ++i)
                row.append(reader.value(i));
            m_rows.append(std::move(row));
        }
    }
    indexColumns();
    markMoney(moneyColumns);
}

void SqlDataset::markMoney(const QStringList& moneyColumns) {
    // Names that match no column are ignored.
    m_money = QList<bool>(m_columns.size(), false);
    for (const QString& c : moneyColumns) {
        const int i = column(c);
        if (i >= 0)
            m_money[i] = true;
    }
}

int SqlDataset::rowCount() const {
    return m_model ? m_model->rowCount() : int(m_rows.size());
}

QVariant SqlDataset::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return {};
    QVariant v;
    if (m_model) {
        v = m_model->data(m_model->index(row, column));
    } else {
        // The cell is replaced in place, so a later read finds a QDateTime rather than a number
        // and skips the unpacking. Example: three rows packed 5, 5 and 7 in one column are
        // unpacked twice.
        QVariant& cell = m_rows[row][column];
        if (m_moment[column] && cell.typeId() == QMetaType::LongLong) {
            // Making a local moment asks the C library for the time zone: once per moment.
            const qint64 packed = cell.toLongLong();
            auto last = m_lastMoment.find(column);
            if (last == m_lastMoment.end() || last->first != packed)
                last = m_lastMoment.insert(column, {packed, vt::db::unpackMoment(packed)});
            cell = last->second;
        }
        v = cell;
    }
    // The stored integer goes to Money::fromUnits; a null stays null.
    if (m_money[column] && !v.isNull())
        return QVariant::fromValue(Money::fromUnits(v.toLongLong()));
    return v;
}

bool SqlDataset::momentAt(int row, int column, QDate* day, QTime* time) const {
    // A model-backed dataset, a column that is not a moment, and a money column all report false.
    if (m_model || row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size() ||
        !m_moment[column] || m_money[column])
        return false;
    const QVariant& cell = m_rows[row][column];
    if (cell.typeId() != QMetaType::LongLong) // a null, an unusual moment, or one already made
        return false;
    // Fills the day and time without building a QDateTime, and leaves the cell packed.
    vt::db::unpackMoment(cell.toLongLong(), day, time);
    return true;
}

} // namespace vt::report
