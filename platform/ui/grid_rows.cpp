#include "platform/ui/grid_rows.h"

#include <QMetaObject>
#include <QSqlQueryModel>

namespace vt::ui {

namespace {

// Reads one more batch; false when none came. A model without a query (or
// without columns) says it can fetch more while fetching reads nothing.
bool readBatch(QSqlQueryModel* model) {
    if (!model->canFetchMore())
        return false;
    const int before = model->rowCount();
    model->fetchMore();
    return model->rowCount() > before;
}

} // namespace

void readRestLater(QSqlQueryModel* model) {
    if (!model->canFetchMore() || model->columnCount() == 0)
        return;
    QMetaObject::invokeMethod(
        model,
        [model] {
            if (readBatch(model))
                readRestLater(model);
        },
        Qt::QueuedConnection);
}

void readUpTo(QSqlQueryModel* model, int row) {
    while (row >= model->rowCount() && readBatch(model)) {
    }
}

void readAll(QSqlQueryModel* model) {
    while (readBatch(model)) {
    }
}

} // namespace vt::ui
