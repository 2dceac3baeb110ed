#pragma once

#include <QSqlDatabase>
#include <QString>

namespace core {

// The configuration cache: one field per cached setting of tbl_app_configuracion,
// loaded once at start (shared settings through Cnn, this workstation's ticket
// settings through Cnn2). Screens read the fields; configuration screens write a
// setting through writeSetting(), which updates the row and the field together.
struct ConfigCache {
    // Company data.
    QString ConfNombreEmpresa, ConfDireccion1, ConfDireccion2;
    QString ConfContacto1, ConfContacto2, ConfContacto3, ConfContacto4;
    QString ConfLugarDeExp, ConfRazonSocial, ConfRFC;
    QString ConfNumeroInt, ConfColonia, ConfLocalidad, ConfEstado, ConfCP, ConfMunicipio, ConfRegimen;
    // Sale and catalogue options.
    int ConfCodigoDirecto = 0;
    int ConfBloquearInv = 0;
    bool ConfComisionesCosto = false;
    bool ConfCodigoExacto = false;
    bool ConfRepetirCodigos = false;
    bool ConfActExistencia = false;
    bool ConfNoPedirCantidad = false;
    bool ConfPedirClaveVendedor = false;
    bool ConfImpuestosDesdeVentas = false;
    // Ticket printing of this workstation (Cnn2).
    QString ConfIVenta;
    int ConfCVenta = 0;
    int ConfHVenta = 0;
    QString ConfIVentaCredito;
    int ConfCVentaCredito = 0;
    int ConfHVentaCredito = 0;
    bool ConfIDev = false;
    bool ConfPDev = false;
    QString ConfNIDev;
    // Electronic invoicing.
    bool ConfUsarTLS = false;
    QString ConfMensajeCorreo;
    int ConfTipoFactura = 0;
    double ConfIva = 0;
    QString ConfCuenta, ConfCuentacopia, ConfSMTPServer, ConfSMPTUser;
    QString ConfSMTPPass; // decrypted in memory only; never logged or shown
    QString ConfSMTPPuerto;
    bool ConfCorreoAut = false;
    bool ConfXMLAut = false;
    bool ConfCnn2015 = false;
};

enum class ConfigConn { Shared, Local };

// Setting ids without a cache field that screens read from the table.
namespace setting {
constexpr int RfcProveedor = 71;
constexpr int UsuarioProveedor = 72;
constexpr int PasswordProveedor = 73;
constexpr int ArchivoCertificado = 147;
constexpr int ArchivoLlave = 148;
constexpr int PasswordLlave = 149;
} // namespace setting

// Which connection holds a setting (the nine ticket settings are local).
ConfigConn connectionOf(int id);
// Whether a setting is a secret stored encrypted (key, stamping and mail passwords).
bool isSecretSetting(int id);
// Whether a setting is the path of a file of the installation (the certificate
// and the private key). Workstations that share the database install into folders
// of their own: a path inside the installation folder is stored relative to it
// and read back inside the reading workstation's folder; any other path is kept
// as written.
bool isPathSetting(int id);
// The text stored for a path setting written on the installation `installDir`.
QString storedPath(const QString& path, const QString& installDir);
// The path a stored text names on the installation `installDir`.
QString resolvedPath(const QString& stored, const QString& installDir);

// Fills the cache: every registered shared row from `cnn`, then the ticket rows
// from `cnn2`. Rows of other ids are skipped; a missing row leaves its field at its
// starting value; a number that is not one loads as 0.
void loadConfig(ConfigCache& cache, const QSqlDatabase& cnn, const QSqlDatabase& cnn2,
                const QString& installDir);

// The text of one setting, read from its row (decrypted when it is a secret; a
// path setting resolved against the installation folder).
QString readSetting(const QSqlDatabase& db, int id, const QString& installDir);
// Updates the row (encrypting a secret, a path setting relative to the
// installation folder when inside it) and, when the id has a cache field, sets
// the field to the value written (an empty business name or tax id included).
// Throws DbError when no row was written.
void writeSetting(ConfigCache& cache, const QSqlDatabase& db, int id, const QString& value,
                  const QString& installDir);

// Converts a value written into its cache field.
void applySetting(ConfigCache& cache, int id, const QString& value);

} // namespace core
