#pragma once

#include "reports/datasets.h"

namespace reports {

// The cash-register cut of one day, for every user (usuario 0) or one user:
// DSCorte and DSCorteCred (the lines of the day's cash and credit notes),
// DSCobranza (the applications of the day's customer payments, with each
// customer's overdue and current debt as of `hoy`), DSDevoluciones (the day's
// returns on notes of other days), DsTotalesPago (the cash notes of the day by
// payment form) and DSTotalesPagos (every note ever stored by payment form; a
// sum over the whole history, read only `conTotalesPagos`, else its columns
// alone: the screen reads it when its template prints it).
// Database failures throw vt::DbError.
Datasets corteDeCaja(const QSqlDatabase& db, const QDate& dia, qint64 usuario, const QDate& hoy,
                     bool conTotalesPagos = true);

// The day as the cut prints it ("05/marzo/2024").
QString fechaCorte(const QDate& dia);

} // namespace reports
