#pragma once

#include "platform/money.h"
#include "platform/ui/caller_ref.h"
#include "sales/pago.h"

#include <QString>

namespace sales::forms {

// What the payment dialog is opened for: the amount due and the customer the
// calling screen already has (id 0: none).
struct Cobro {
    vt::Money total;
    qint64 cliente = 0;
    QString nombre;
    QString direccion;
};

// A screen that opens the payment dialog and saves what the customer paid (the
// sale screen). The dialog hands the accepted payment back through this.
class PagoCaller {
public:
    virtual ~PagoCaller() = default;
    // Saves the sale paid as `pago` says (its customer is the one chosen in the
    // dialog); false when nothing was saved, and the dialog stays open.
    virtual bool pagoAceptado(const sales::Pago& pago) = 0;
};

// A caller held by the dialog for as long as its window lives.
using PagoCallerRef = vt::ui::CallerRef<PagoCaller>;

} // namespace sales::forms
