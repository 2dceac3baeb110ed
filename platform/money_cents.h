#pragma once

#include "platform/money.h"

namespace vt {

// Money the customer sees. Amounts keep 4 decimals inside a line (a unit price, a
// price converted from dollars, a discount), but what the program shows, prints,
// stores as owed or asks to be paid is the amount in cents, and an amount a clerk
// typed is compared with a computed one in cents.

// The amount as the customer sees it: in cents, half away from zero.
inline Money cents(Money m) {
    return m.rounded(2);
}

// A line of a document (a note, a quotation, an invoice concept) in cents: the
// unit price × quantity keeps its 4 decimals only inside the line; the amount
// before tax is rounded to cents, and the tax is taken on that amount and
// rounded to cents. A document's total is the sum of its lines' totals, so the
// printed lines add up to the printed total and an invoice of the same lines
// states the same total.
struct LineInCents {
    Money amount; // unit price × quantity, in cents
    Money tax;    // amount × tax percent, in cents
    Money total() const { return amount + tax; }
};
LineInCents lineInCents(Money unitPrice, double quantity, double taxPercent);

} // namespace vt
