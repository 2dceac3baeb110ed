#include "sales/forms/contexto_ventas.h"

#include "core/forms/frm_main.h"
#include "sales/forms/sales_forms.h"

namespace sales::forms {

ContextoVentas contextoVentas() {
    ContextoVentas c;
    if (FrmMain) {
        c.db = FrmMain->Cnn;
        c.conf = FrmMain.data();
    }
    c.activado = &activado;
    c.usuario = [] { return FrmMain ? FrmMain->usuario : 0; };
    return c;
}

} // namespace sales::forms
