#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSqlQuery;
class QSqlQueryModel;

namespace vt::report {

// The rows a template reads under a dataset name (DSQTicket, DSDatosEmpresa…).
// Column names are matched without regard to case; rows are addressed by index.
class Dataset {
public:
    explicit Dataset(QString name)
        : m_name(std::move(name)) {}
    virtual ~Dataset() = default;

    QString name() const { return m_name; }
    virtual int rowCount() const = 0;
    virtual QStringList columns() const = 0;
    // -1 when the dataset has no such column.
    int column(const QString& name) const;
    virtual QVariant value(int row, int column) const = 0;
    // The day and time of the moment value() gives at (row, column), read without
    // making that QDateTime, where the dataset holds them so; false otherwise
    // (value() then says what is there).
    virtual bool momentAt(int row, int column, QDate* day, QTime* time) const;

protected:
    void indexColumns();

private:
    QString m_name;
    QHash<QString, int> m_index; // case-folded column name -> column
};

// A table held in memory: what a screen computes itself (an amount in words, a
// chart's slices, totals) or a copy of a query's rows.
class TableDataset : public Dataset {
public:
    TableDataset(QString name, QStringList columns, QList<QVariantList> rows = {});

    void addRow(QVariantList row);
    int rowCount() const override { return int(m_rows.size()); }
    QStringList columns() const override { return m_columns; }
    QVariant value(int row, int column) const override;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

// The result of a screen's query. Built from a QSqlQueryModel (read in place, the
// model fetches all its rows first) or from an executed QSqlQuery (its rows are
// copied; moments are made when the template reads them, see vt::db::RowReader).
// Currency columns hold ten-thousandths in the database: name them in
// `moneyColumns` and they reach the template as vt::Money.
class SqlDataset : public Dataset {
public:
    SqlDataset(QString name, QSqlQueryModel* model, const QStringList& moneyColumns = {});
    SqlDataset(QString name, QSqlQuery& query, const QStringList& moneyColumns = {});

    int rowCount() const override;
    QStringList columns() const override { return m_columns; }
    QVariant value(int row, int column) const override;
    bool momentAt(int row, int column, QDate* day, QTime* time) const override;

private:
    void markMoney(const QStringList& moneyColumns);

    QSqlQueryModel* m_model = nullptr;
    QStringList m_columns;
    // When copied from a query (mutable: a packed moment is replaced by its QDateTime
    // the first time it is read; a report reads its datasets from one thread).
    mutable QList<QVariantList> m_rows;
    QList<bool> m_money;
    QList<bool> m_moment; // a packed moment (a long number) reaches the template as QDateTime
    // Per moment column, the last moment made: the lines of a note share their moment.
    mutable QHash<int, std::pair<qint64, QVariant>> m_lastMoment;
};

using DatasetPtr = std::shared_ptr<const Dataset>;

} // namespace vt::report
