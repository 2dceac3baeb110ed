#include "platform/ui/caja_fecha.h"

#include <QDateTimeEdit>

namespace vt::ui {

void cajaFecha(QDateTimeEdit* caja, bool conHora) {
    if (!caja)
        return;
    caja->setDisplayFormat(conHora ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
    caja->setCalendarPopup(true);
}

} // namespace vt::ui
