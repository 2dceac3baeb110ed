#pragma once

#include "platform/money.h"

#include <QString>

namespace sales {

// The text of an amount the routines below refuse.
QString msgErrorEnArgumentos(); // "ERROR EN ARGUMENTOS"

// The whole part of an amount in upper-case words, single blanks, no cents:
// 1234.56 → "MIL DOSCIENTOS TREINTA Y CUATRO". `iIdioma` 1 Spanish, 2 Catalan;
// `iModo` 1 masculine, 2 feminine (the hundreds of the millions stay masculine).
// An amount below 0 or above 999999999999.99, or another language or mode,
// throws vt::BusinessError with msgErrorEnArgumentos().
QString NumLetra(vt::Money mNum, int iIdioma = 1, int iModo = 1);

// The amount legend of printed notes, quotations and invoices: the amount rounded
// to cents, its pesos in words, " PESOS ", the two cent digits of the currency
// format and "/100 M.N." (1234.56 → "MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N.").
QString LetraImporte(vt::Money importe);

// The amount in words of credit-payment receipts, cents spelled out too: the
// amount rounded to cents, then "<pesos> Pesos" and, when there are cents,
// "CON <cents> Pesos" (0.5 → "CERO Pesos CON CINCUENTA Pesos"). Same limits as NumLetra.
QString NumLetraConCentavos(vt::Money importe);

} // namespace sales
