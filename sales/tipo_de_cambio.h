#pragma once

#include <QSqlDatabase>
#include <QString>

namespace sales {

// "Captura un tipo de cambio mayor a cero, gracias"
QString msgTipoDeCambioInvalido();

// The stored exchange rate (pesos per dollar) of the one row of
// tblctrl_tipodecambio; 0 means that none has been set yet (also when the row is
// missing or empty). Database errors throw vt::DbError.
double leerTipoDeCambio(const QSqlDatabase& db);

// A rate typed in a box, with the workstation's decimal separator or '.'.
// Throws vt::BusinessError with msgTipoDeCambioInvalido() when it is not a number
// above 0.
double tipoDeCambioCapturado(const QString& text);

// Stores the rate in the one row (made when missing). Throws vt::BusinessError with
// msgTipoDeCambioInvalido() for a rate not above 0, vt::DbError when not written.
void guardarTipoDeCambio(const QSqlDatabase& db, double tipoCambio);

} // namespace sales
