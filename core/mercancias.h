#pragma once

#include <QSqlDatabase>

namespace core {

// The day's merchandise snapshot: when the last one (Tbl_App_Consecutivos.FechaActual)
// was taken on another calendar day than the program's clock says, or never,
// appends every row of View_App_Mercancias to tbl_hist_mercancias dated now and
// stamps FechaActual. True when a snapshot was taken. Database errors throw
// vt::DbError and leave nothing half written.
bool saveMercancias(const QSqlDatabase& db);

} // namespace core
