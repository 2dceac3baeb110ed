#pragma once

// Where the stamping window's calls go and with which account: the service
// addresses of the installation's settings file and the stamping account of
// the configuration table.

#include "invoicing/stamping.h"

#include <QSqlDatabase>
#include <QString>

namespace core {
class InstallSettings;
}

namespace vt::invoicing {

// The stamping account: settings 72 (user) and 73 (password, stored
// encrypted with the installation's key). Read from the rows at every call.
CuentaTimbrado leerCuentaTimbrado(const QSqlDatabase& db, const QString& installDir);

// The CFDI 3.3 and CFDI 3.2 service addresses, the trusted authorities and
// whether a plain http address is allowed, from the installation's settings.
// The transport's default timeouts apply.
StampingServices stampingServices(const core::InstallSettings& settings);

} // namespace vt::invoicing
