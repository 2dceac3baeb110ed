#include "platform/ui/grid_rows.h"

#include <QMetaObject>
#include <QSqlQueryModel>

namespace vt::ui {

void readRestLater(QSqlQueryModel* model)
{
    if (!model->canFetchMore())
        return;
    QMetaObject::invokeMethod(
        model,
        [model] {
            if (!model->canFetchMore())
                return;
            model->fetchMore();
            readRestLater(model);
        },
        Qt::QueuedConnection);
}

void readUpTo(QSqlQueryModel* model, int row)
{
    while (row >= model->rowCount() && model->canFetchMore())
        model->fetchMore();
}

void readAll(QSqlQueryModel* model)
{
    while (model->canFetchMore())
        model->fetchMore();
}

} // namespace vt::ui
