#pragma once

class QSqlQueryModel;

namespace vt::ui {

// Rows of a grid's query read a batch at a time. The first batch is read when the
// query is set (what the grid shows first); readRestLater() reads the rest a
// batch at a time while window messages run between batches, so a grid of a
// search that finds thousands of rows shows and answers before it has read them
// all. A model whose query is replaced meanwhile goes on with the new query.
void readRestLater(QSqlQueryModel* model);
// Reads rows until the model holds row `row` or the query has no more.
void readUpTo(QSqlQueryModel* model, int row);
// Reads every row left.
void readAll(QSqlQueryModel* model);

} // namespace vt::ui
