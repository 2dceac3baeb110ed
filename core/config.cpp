/*
 * Keeps the in-memory ConfigCache in step with the rows of tbl_app_configuracion. A registry table
 * maps each setting id to its connection, to the way its text converts, and to the cache field it
 * fills. Loading walks every row of each database and sends registered rows through apply().
 * Writes update the row first and then reuse the same conversion. Secret settings pass through
 * Secrets on the way in and out, and the two path settings are stored relative to the installation
 * folder when they lie inside it.
 */
#include "core/config.h"

#include "core/secrets.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <variant>

namespace core {
namespace {

// Tells apply() which alternative of the field variant to use: Text, TextIfNotEmpty and Port write
// a QString member, Flag a bool, Whole an int and Real a double. An entry whose form and member
// type disagree makes std::get throw std::bad_variant_access.
enum class Form { Text, TextIfNotEmpty, Flag, Whole, Real, Port };

struct Entry {
    int id;
    ConfigConn conn;
    Form form;
    std::variant<QString ConfigCache::*, int ConfigCache::*, bool ConfigCache::*, double ConfigCache::*>
        field;
};

using C = ConfigCache;
constexpr ConfigConn S = ConfigConn::Shared;
constexpr ConfigConn L = ConfigConn::Local;

// Each id appears once, so find() returns the only match. S entries are read only from the first
// connection and L entries only from the second. Id 156 is the entry that isSecretSetting() also
// treats as a secret.
const Entry kRegistry[] = {
    {2, S, Form::Text, &C::ConfNombreEmpresa},
    {3, S, Form::Text, &C::ConfDireccion1},
    {4, S, Form::Text, &C::ConfDireccion2},
    {5, S, Form::Text, &C::ConfContacto1},
    {6, S, Form::Text, &C::ConfContacto2},
    {7, S, Form::Text, &C::ConfContacto3},
    {8, S, Form::Text, &C::ConfContacto4},
    {9, S, Form::Text, &C::ConfLugarDeExp},
    {15, S, Form::TextIfNotEmpty, &C::ConfRazonSocial},
    {16, S, Form::TextIfNotEmpty, &C::ConfRFC},
    {140, S, Form::Text, &C::ConfNumeroInt},
    {141, S, Form::Text, &C::ConfColonia},
    {142, S, Form::Text, &C::ConfLocalidad},
    {143, S, Form::Text, &C::ConfEstado},
    {144, S, Form::Text, &C::ConfCP},
    {145, S, Form::Text, &C::ConfMunicipio},
    {146, S, Form::Text, &C::ConfRegimen},
    {29, S, Form::Whole, &C::ConfCodigoDirecto},
    {30, S, Form::Whole, &C::ConfBloquearInv},
    {31, S, Form::Flag, &C::ConfComisionesCosto},
    {34, S, Form::Flag, &C::ConfCodigoExacto},
    {160, S, Form::Flag, &C::ConfRepetirCodigos},
    {161, S, Form::Flag, &C::ConfActExistencia},
    {163, S, Form::Flag, &C::ConfNoPedirCantidad},
    {164, S, Form::Flag, &C::ConfPedirClaveVendedor},
    {165, S, Form::Flag, &C::ConfImpuestosDesdeVentas},
    {42, L, Form::Text, &C::ConfIVenta},
    {53, L, Form::Whole, &C::ConfCVenta},
    {54, L, Form::Whole, &C::ConfHVenta},
    {46, L, Form::Text, &C::ConfIVentaCredito},
    {57, L, Form::Whole, &C::ConfCVentaCredito},
    {58, L, Form::Whole, &C::ConfHVentaCredito},
    {115, L, Form::Flag, &C::ConfIDev},
    {116, L, Form::Flag, &C::ConfPDev},
    {117, L, Form::Text, &C::ConfNIDev},
    {32, S, Form::Flag, &C::ConfUsarTLS},
    {33, S, Form::Text, &C::ConfMensajeCorreo},
    {69, S, Form::Whole, &C::ConfTipoFactura},
    {70, S, Form::Real, &C::ConfIva},
    {152, S, Form::Text, &C::ConfCuenta},
    {153, S, Form::Text, &C::ConfCuentacopia},
    {154, S, Form::Text, &C::ConfSMTPServer},
    {155, S, Form::Text, &C::ConfSMPTUser},
    {156, S, Form::Text, &C::ConfSMTPPass},
    {157, S, Form::Port, &C::ConfSMTPPuerto},
    {158, S, Form::Flag, &C::ConfCorreoAut},
    {159, S, Form::Flag, &C::ConfXMLAut},
    {162, S, Form::Flag, &C::ConfCnn2015},
};

// Scans the registry in order and returns nullptr for ids without a cache field, such as the
// setting:: ids, so loading and applySetting() skip them.
const Entry* find(int id) {
    for (const Entry& e : kRegistry)
        if (e.id == id)
            return &e;
    return nullptr;
}

// For example, " 12 " gives 12, "abc" warns and gives 0, and an empty or blank text gives 0
// without a warning.
int toWhole(int id, const QString& v) {
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    if (!ok && !v.trimmed().isEmpty())
        qCWarning(lcCore) << "setting" << id << "is not a whole number; taken as 0";
    return ok ? n : 0;
}

double toReal(int id, const QString& v) {
    bool ok = false;
    // The system locale is tried first and the C locale second, so text that either can read is
    // accepted. When both fail the value is 0, with a warning unless the text was blank.
    double d = QLocale().toDouble(v.trimmed(), &ok);
    if (!ok)
        d = QLocale::c().toDouble(v.trimmed(), &ok);
    if (!ok && !v.trimmed().isEmpty())
        qCWarning(lcCore) << "setting" << id << "is not a number; taken as 0";
    return ok ? d : 0.0;
}

// `loading`: the value comes from the table at start-up, where an empty business
// name or tax id leaves its field alone. A value written sets the field as it is.
void apply(ConfigCache& cache, const Entry& e, const QString& v, bool loading) {
    switch (e.form) {
    case Form::Text:
        cache.*std::get<QString C::*>(e.field) = v;
        break;
    case Form::TextIfNotEmpty:
        // While loading, an empty value leaves the field at its starting value; a write always
        // overwrites it, even with an empty value.
        if (!loading || !v.isEmpty())
            cache.*std::get<QString C::*>(e.field) = v;
        break;
    case Form::Port:
        // An empty stored port becomes a built-in default text rather than an empty field.
        cache.*std::get<QString C::*>(e.field) = v.isEmpty() ? QStringLiteral("3535") : v;
        break;
    case Form::Flag:
        // Only the exact text "1" is true; "0", "true" or an empty value all give false.
        cache.*std::get<bool C::*>(e.field) = v == u"1";
        break;
    case Form::Whole:
        cache.*std::get<int C::*>(e.field) = toWhole(e.id, v);
        break;
    case Form::Real:
        cache.*std::get<double C::*>(e.field) = toReal(e.id, v);
        break;
    }
}

// Keeps only rows whose registered connection matches conn, so a row for a local id found in the
// shared database is ignored. If an id appears in more than one row, the later row overwrites the
// earlier one.
void loadFrom(ConfigCache& cache, const QSqlDatabase& db, ConfigConn conn, const Secrets& secrets) {
    vt::db::Query q(db, QStringLiteral("SELECT Id, Valor FROM tbl_app_configuracion"));
    q.exec();
    while (q.next()) {
        const int id = int(q.value(0).toLongLong());
        const Entry* e = find(id);
        if (!e || e->conn != conn)
            continue;
        QString v = q.value(1).toString();
        if (isSecretSetting(id)) {
            try {
                v = secrets.reveal(v);
            } catch (const vt::BusinessError&) {
                qCWarning(lcCore) << "setting" << id << "could not be decrypted with this installation's key";
                // A value this installation cannot decrypt loads as empty, so start-up continues
                // with a blank field instead of the encrypted text.
                v.clear();
            }
        }
        apply(cache, *e, v, true);
    }
}

} // namespace

// Ids outside the registry, including the setting:: ids, report Shared.
ConfigConn connectionOf(int id) {
    const Entry* e = find(id);
    return e ? e->conn : ConfigConn::Shared;
}

bool isPathSetting(int id) {
    return id == setting::ArchivoCertificado || id == setting::ArchivoLlave;
}

// With installDir "/opt/app", the path "/opt/app/certs/a.cer" is stored as "certs/a.cer".
// "/opt/application/a.cer" fails the prefix check because the check includes the trailing slash,
// so it comes back unchanged. Relative, empty and outside paths, and the folder itself, also come
// back unchanged.
QString storedPath(const QString& path, const QString& installDir) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || installDir.isEmpty() || QDir::isRelativePath(trimmed))
        return path;
    const QString base = QDir::cleanPath(QFileInfo(installDir).absoluteFilePath());
    const QString cleaned = QDir::cleanPath(trimmed);
    if (!cleaned.startsWith(base + u'/'))
        return path;
    return cleaned.mid(base.size() + 1);
}

// Reverses storedPath(): "certs/a.cer" on a workstation installed in "/srv/app" gives
// "/srv/app/certs/a.cer". Absolute and empty texts come back as stored.
QString resolvedPath(const QString& stored, const QString& installDir) {
    if (stored.trimmed().isEmpty() || installDir.isEmpty() || !QDir::isRelativePath(stored.trimmed()))
        return stored;
    return QDir::cleanPath(QDir(installDir).absoluteFilePath(stored.trimmed()));
}

bool isSecretSetting(int id) {
    return id == setting::PasswordProveedor || id == setting::PasswordLlave || id == 156;
}

// Values are treated as written, not loaded, so an empty business name or tax id does overwrite
// its field.
void applySetting(ConfigCache& cache, int id, const QString& value) {
    if (const Entry* e = find(id))
        apply(cache, *e, value, false);
}

void loadConfig(ConfigCache& cache, const QSqlDatabase& cnn, const QSqlDatabase& cnn2,
                const QString& installDir) {
    // One Secrets object serves both loads, and shared rows load before local ones.
    const Secrets secrets(installDir);
    loadFrom(cache, cnn, ConfigConn::Shared, secrets);
    loadFrom(cache, cnn2, ConfigConn::Local, secrets);
}

QString readSetting(const QSqlDatabase& db, int id, const QString& installDir) {
    vt::db::Query q(db, QStringLiteral("SELECT Valor FROM tbl_app_configuracion WHERE Id = :id"));
    const QString v = q.bind(QStringLiteral("id"), id).scalar().toString();
    // A path setting is resolved and never decrypted, because the path check comes first.
    if (isPathSetting(id))
        return resolvedPath(v, installDir);
    return isSecretSetting(id) ? Secrets(installDir).reveal(v) : v;
}

void writeSetting(ConfigCache& cache, const QSqlDatabase& db, int id, const QString& value,
                  const QString& installDir) {
    // The row gets the encrypted or relative form, while applySetting() below receives the plain
    // value, so the cache holds what was typed.
    const QString stored = isSecretSetting(id) ? Secrets(installDir).protect(value)
                           : isPathSetting(id) ? storedPath(value, installDir)
                                               : value;
    vt::db::Query q(db, QStringLiteral("UPDATE tbl_app_configuracion SET Valor = :v WHERE Id = :id"));
    q.bind(QStringLiteral("v"), stored).bind(QStringLiteral("id"), id).exec();
    // The throw comes before the cache changes, so a failed write leaves the cache untouched.
    if (q.rowsAffected() < 1)
        throw vt::DbError(QStringLiteral("setting %1 has no row").arg(id));
    applySetting(cache, id, value);
}

} // namespace core
