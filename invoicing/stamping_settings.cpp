/*
 * Builds the Stamper's inputs: the stamping account from two configuration rows, and the service
 * addresses and transport options from the installation settings.
 */
#include "invoicing/stamping_settings.h"

#include "core/config.h"
#include "core/install_settings.h"

namespace vt::invoicing {

// Both rows are read on every call, so a changed account reaches the next operation.
CuentaTimbrado leerCuentaTimbrado(const QSqlDatabase& db, const QString& installDir) {
    return {core::readSetting(db, core::setting::UsuarioProveedor, installDir),
            core::readSetting(db, core::setting::PasswordProveedor, installDir)};
}

// Only the two addresses, the CA file and the plain http allowance are set; the namespaces and the
// timeouts keep their defaults.
StampingServices stampingServices(const core::InstallSettings& settings) {
    StampingServices s;
    s.direccionCfdi33 = settings.stampingAddress33();
    s.direccionCfdi32 = settings.stampingAddress32();
    s.http.caFile = settings.stampingCaFile();
    s.http.allowInsecureHttp = settings.stampingAllowPlainHttp();
    return s;
}

} // namespace vt::invoicing
