/*
 * Keeps one installation's settings in an INI file read through QSettings. Every getter goes
 * through value(), which syncs first, so an edit made to the file while the program runs takes
 * effect at once. Every write goes through setValue(), which first makes the file private to its
 * owner and syncs after writing. Secret keys are stored protected by Secrets and revealed on
 * reading. writeDefaultsIfMissing seeds a new file with every key and the timeouts in seconds, the
 * same units databaseTimeouts() reads back.
 */
#include "core/install_settings.h"

#include "core/private_file.h"
#include "core/secrets.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QDir>
#include <QFileInfo>

namespace core {

// The QSettings object points at Vorlim.ini in the given folder; the file need not exist yet.
InstallSettings::InstallSettings(const QString& installDir)
    : m_dir(installDir)
    , m_settings(std::make_unique<QSettings>(QDir(installDir).filePath(fileName()), QSettings::IniFormat)) {}

QString InstallSettings::filePath() const {
    return QDir(m_dir).filePath(fileName());
}

QString InstallSettings::value(const QString& key, const QString& fallback) const {
    // Read when used: a line written into the file while the program runs (the
    // stamping address a message asked for) counts at once. The file is read
    // again only when it changed on disk.
    m_settings->sync();
    // The fallback is used only when the key is absent. A key present with an empty value returns
    // that empty string.
    return m_settings->value(key, fallback).toString();
}

void InstallSettings::setValue(const QString& key, const QString& value) {
    // The file holds the database password: it is written for its owner only.
    if (!makePrivate(filePath()))
        qCWarning(lcCore) << "cannot make" << filePath() << "private";
    m_settings->setValue(key, value);
    m_settings->sync();
}

QString InstallSettings::databasePassword() const {
    return Secrets(m_dir).reveal(value(QStringLiteral("BaseDeDatos/Password")));
}

vt::db::Timeouts InstallSettings::databaseTimeouts() const {
    vt::db::Timeouts t;
    // Trims the text and parses it as an integer; a value that does not parse, or is negative,
    // gives the fallback. For example, " 30 " gives 30, while "-5" or "abc" gives the default.
    const auto seconds = [this](const char* key, int fallback) {
        bool ok = false;
        const int v = value(QStringLiteral("BaseDeDatos/") + QLatin1StringView(key)).trimmed().toInt(&ok);
        return ok && v >= 0 ? v : fallback;
    };
    // These three limits are kept in seconds in the file but in milliseconds in Timeouts: the
    // default is divided by 1000 to serve as the fallback, and the result is multiplied back. A
    // file value of 30 therefore gives 30000 ms.
    t.lockWaitMs = seconds("EsperaBloqueo", t.lockWaitMs / 1000) * 1000;
    t.statementMs = seconds("LimiteSentencia", t.statementMs / 1000) * 1000;
    t.idleInTransactionMs = seconds("LimiteTransaccionInactiva", t.idleInTransactionMs / 1000) * 1000;
    // The keepalive values are already in seconds or counts, so they pass through unchanged.
    t.keepaliveIdleS = seconds("KeepaliveInactivo", t.keepaliveIdleS);
    t.keepaliveIntervalS = seconds("KeepaliveIntervalo", t.keepaliveIntervalS);
    t.keepaliveCount = seconds("KeepaliveIntentos", t.keepaliveCount);
    return t;
}

// Splits at the first slash: "Timbrado/ArchivoCA" gives the name "ArchivoCA" and the section
// "Timbrado". A key with no slash gets an empty section.
QString InstallSettings::missing(const QString& key) {
    const qsizetype slash = key.indexOf(u'/');
    const QString section = slash < 0 ? QString() : key.left(slash);
    const QString name = slash < 0 ? key : key.mid(slash + 1);
    return QStringLiteral("(sin configurar: escribe el valor en la línea \"%1=\" de la sección [%2] del "
                          "archivo %3 de la instalación)")
        .arg(name, section, fileName());
}

QString InstallSettings::valueOrMissing(const QString& key) const {
    // A value of only spaces counts as empty, and a value that is returned comes back trimmed.
    const QString v = value(key).trimmed();
    return v.isEmpty() ? missing(key) : v;
}

QString InstallSettings::stampingAddress33() const {
    return value(QStringLiteral("Timbrado/Direccion33"));
}

QString InstallSettings::stampingAddress32() const {
    return value(QStringLiteral("Timbrado/Direccion32"));
}

QString InstallSettings::providerBuiltAddress() const {
    return value(QStringLiteral("Timbrado/DireccionConexionRemota"));
}

QString InstallSettings::stampingCaFile() const {
    return value(QStringLiteral("Timbrado/ArchivoCA"));
}

bool InstallSettings::stampingAllowPlainHttp() const {
    // Only the exact text "1" turns this on. The value is not trimmed, so "true" or " 1" leave it
    // off.
    return value(QStringLiteral("Timbrado/PermitirHttpSinCifrar")) == u"1";
}

QString InstallSettings::supportEmail() const {
    return value(QStringLiteral("Soporte/Correo"));
}

QString InstallSettings::supportPhones() const {
    return value(QStringLiteral("Soporte/Telefonos"));
}

QString InstallSettings::remoteAssistanceCommand() const {
    return value(QStringLiteral("Soporte/AsistenciaRemota"));
}

QString InstallSettings::makerWebAddress() const {
    return value(QStringLiteral("Soporte/PaginaWeb"));
}

QString InstallSettings::fallbackMailSender() const {
    return value(QStringLiteral("CorreoAlterno/Remitente"));
}

QString InstallSettings::fallbackMailServer() const {
    return value(QStringLiteral("CorreoAlterno/Servidor"));
}

QString InstallSettings::fallbackMailUser() const {
    return value(QStringLiteral("CorreoAlterno/Usuario"));
}

QString InstallSettings::fallbackMailPassword() const {
    const QString key = QStringLiteral("CorreoAlterno/Password");
    const QString stored = value(key);
    // A non-empty value that Secrets does not see as protected is refused rather than used. An
    // empty value goes on to reveal.
    if (!stored.isEmpty() && !Secrets::isProtected(stored))
        throw vt::BusinessError(
            QStringLiteral("La contraseña de la cuenta de correo alterna (línea \"Password=\" de la sección "
                           "[CorreoAlterno] del archivo %1) está escrita sin cifrar, por lo que no se usó. "
                           "Guárdala cifrada con el comando: Vorlim_Tamberio_2 %2 %3 (escribe la contraseña "
                           "y Enter), gracias")
                .arg(fileName(), secretOption(), key));
    return Secrets(m_dir).reveal(stored);
}

QStringList InstallSettings::secretKeys() {
    return {QStringLiteral("CorreoAlterno/Password"), QStringLiteral("BaseDeDatos/Password")};
}

void InstallSettings::setSecret(const QString& key, const QString& plain) {
    // The key must match an entry of secretKeys() exactly, case included.
    if (!secretKeys().contains(key))
        throw vt::BusinessError(
            QStringLiteral("«%1» no es un dato protegido del archivo %2; los protegidos son: %3")
                .arg(key, fileName(), secretKeys().join(QStringLiteral(", "))));
    setValue(key, Secrets(m_dir).protect(plain));
}

int InstallSettings::storeSecretFromInput(const QString& installDir, const QString& key, QIODevice& in,
                                          QString& mensaje) {
    // Takes only the first line and strips any trailing CR and LF characters, so both "x\n" and
    // "x\r\n" store "x".
    QByteArray linea = in.readLine();
    while (linea.endsWith('\n') || linea.endsWith('\r'))
        linea.chop(1);
    // An empty line writes nothing and returns exit code 1.
    if (linea.isEmpty()) {
        mensaje = QStringLiteral("No se escribió ningún valor; %1 quedó como estaba.").arg(key);
        return 1;
    }
    try {
        // Creates the file, private, first if it is missing, so the secret is never written into a
        // file that others can read.
        writeDefaultsIfMissing(installDir);
        InstallSettings(installDir).setSecret(key, QString::fromUtf8(linea));
    } catch (const vt::BusinessError& e) {
        mensaje = e.message();
        return 1;
    }
    mensaje =
        QStringLiteral("%1 quedó guardado cifrado en %2.").arg(key, QDir(installDir).filePath(fileName()));
    return 0;
}

void InstallSettings::writeDefaultsIfMissing(const QString& installDir) {
    const QString path = QDir(installDir).filePath(fileName());
    // Existence is checked before makePrivate, so a file that already exists is only narrowed,
    // never overwritten with defaults.
    const bool existed = QFileInfo::exists(path);
    // The file holds the database password: made for its owner only, and one that
    // an earlier version left readable by others is narrowed.
    if (!makePrivate(path))
        qCWarning(lcCore) << "cannot make" << path << "private";
    if (existed)
        return;
    QSettings s(path, QSettings::IniFormat);
    // Every key is written empty, so the user finds each line to fill. The SAT keys have no named
    // getter in this class.
    for (const char* key : {"BaseDeDatos/Password", "Timbrado/Direccion33", "Timbrado/Direccion32",
                            "Timbrado/DireccionConexionRemota", "Timbrado/ArchivoCA", "Soporte/Correo",
                            "Soporte/Telefonos", "Soporte/AsistenciaRemota", "Soporte/PaginaWeb",
                            "SAT/PaginaWeb", "SAT/PortalCFDI", "CorreoAlterno/Remitente",
                            "CorreoAlterno/Servidor", "CorreoAlterno/Usuario", "CorreoAlterno/Password"})
        s.setValue(QLatin1StringView(key), QString());
    s.setValue(QStringLiteral("Timbrado/PermitirHttpSinCifrar"), QStringLiteral("0"));
    // A default-constructed Timeouts supplies the shipped limits. The millisecond ones are written
    // divided by 1000, to match how databaseTimeouts() reads them.
    const vt::db::Timeouts t;
    s.setValue(QStringLiteral("BaseDeDatos/EsperaBloqueo"), QString::number(t.lockWaitMs / 1000));
    s.setValue(QStringLiteral("BaseDeDatos/LimiteSentencia"), QString::number(t.statementMs / 1000));
    s.setValue(QStringLiteral("BaseDeDatos/LimiteTransaccionInactiva"),
               QString::number(t.idleInTransactionMs / 1000));
    s.setValue(QStringLiteral("BaseDeDatos/KeepaliveInactivo"), QString::number(t.keepaliveIdleS));
    s.setValue(QStringLiteral("BaseDeDatos/KeepaliveIntervalo"), QString::number(t.keepaliveIntervalS));
    s.setValue(QStringLiteral("BaseDeDatos/KeepaliveIntentos"), QString::number(t.keepaliveCount));
    s.sync();
}

} // namespace core
