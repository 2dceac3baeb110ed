#pragma once

#include <QSqlDatabase>

namespace vt::report {
class Report;
}

namespace core {

// Hands the sale-document templates (notes, returns, quotations) the datasets
// they are designed with: DSQTicket (the first sale line with its note's payments,
// its user and its product), DSConLetra (the text "letra"), and DSQClientes and
// DSDevoluciones with their columns and no rows. Database errors throw vt::DbError.
void agregarDatasetsNotas(vt::report::Report& report, const QSqlDatabase& db);

} // namespace core
