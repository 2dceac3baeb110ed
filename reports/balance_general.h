#pragma once

#include "platform/money.h"
#include "reports/datasets.h"

#include <optional>

namespace reports {

// The snapshots the balance sheet records each time it is shown, dated now:
// the merchandise value of every family (View_App_Mercancias) into
// tbl_hist_mercancias, whatever the day's snapshot says, then the totals of
// payables and receivables into Tbl_Hist_CuentasXPagarXCobrar. The first throws
// vt::DbError; the second returns false when it could not be written.
void registrarMercancias(const QSqlDatabase& db);
bool registrarCuentasXPagarXCobrar(const QSqlDatabase& db);

// The balance sheet as of `fecha`: FDMercancias (families with ValorM),
// FDActivos (assets bought before the day with their depreciated Valor),
// FDBancos (accounts with SaldoM), FDPasivos (liabilities with SaldoM) and
// FDCuentasXPagarXCobrar, and FDTotales (TotalMercancias, TotalBancos,
// TotalActivoFijo, TotalActivo, TotalPasivos, TotalPasivo and Capital: what the
// template prints as the sums of each side). Each snapshot figure is the last one recorded (the
// highest Id) at or before the end of the day; an item without one is empty.
// An asset whose useful life is 0 throws vt::BusinessError; database failures
// throw vt::DbError.
Datasets balanceGeneral(const QSqlDatabase& db, const QDate& fecha);

// The day as the balance sheet prints it ("05/mar/2024").
QString fechaBalance(const QDate& dia);

} // namespace reports
