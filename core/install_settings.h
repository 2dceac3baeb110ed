#pragma once

#include "platform/db/connection.h"

#include <QIODevice>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace core {

// What belongs to one installation rather than to the database: the database
// password, the stamping provider's addresses, support contacts, the
// remote-assistance command, the fallback mail account. One file, `Vorlim.ini`,
// beside BaseDeDatos.ini in the installation folder.
class InstallSettings {
public:
    explicit InstallSettings(const QString& installDir);

    static QString fileName() { return QStringLiteral("Vorlim.ini"); }
    QString filePath() const;

    // The database password (for a PostgreSQL server; an SQLite file has none).
    // Shipped empty, so that libpq's own sources (~/.pgpass, PGPASSWORD) are used
    // unless the installation names one.
    QString databasePassword() const;

    // How long the database connections wait before giving up (section
    // [BaseDeDatos], in seconds: EsperaBloqueo, LimiteSentencia,
    // LimiteTransaccionInactiva, KeepaliveInactivo, KeepaliveIntervalo,
    // KeepaliveIntentos). A missing or unreadable value keeps its default; 0 turns
    // a server limit off.
    vt::db::Timeouts databaseTimeouts() const;

    // The base addresses (scheme and host) of the stamping provider's services.
    QString stampingAddress33() const;
    QString stampingAddress32() const;
    QString providerBuiltAddress() const;
    QString stampingCaFile() const;
    bool stampingAllowPlainHttp() const;

    QString supportEmail() const;
    QString supportPhones() const;
    QString remoteAssistanceCommand() const;
    QString makerWebAddress() const;

    QString fallbackMailSender() const;
    QString fallbackMailServer() const;
    QString fallbackMailUser() const;
    // Decrypted. A value written in the clear is refused (vt::BusinessError
    // naming the command that stores it encrypted).
    QString fallbackMailPassword() const;

    // The secrets this file holds, which setSecret() stores encrypted.
    static QStringList secretKeys();
    // Stores a secret of secretKeys() encrypted with the installation's key.
    void setSecret(const QString& key, const QString& plain);
    // The program's option that stores a secret read from its standard input.
    static QString secretOption() { return QStringLiteral("--guardar-secreto"); }
    // What that option does: the first line of `in` stored encrypted as `key`
    // of the installation in `installDir`. Returns the exit code; `mensaje`
    // says, in Spanish, what was done or why not.
    static int storeSecretFromInput(const QString& installDir, const QString& key, QIODevice& in,
                                    QString& mensaje);

    // Every value is read from the file as it is when asked for, not as it was
    // when the program started.
    QString value(const QString& key, const QString& fallback = {}) const;
    // What a message says in place of a setting left empty ("Seccion/Clave"):
    // the line to fill and the file that holds it, never an empty value.
    static QString missing(const QString& key);
    // The setting's value, or missing(key) where it is empty.
    QString valueOrMissing(const QString& key) const;
    void setValue(const QString& key, const QString& value);

    // Writes the file with its shipped values where it does not exist yet. The file
    // is kept readable by its owner only, as it holds the database password: so is
    // every write of setValue(), and an existing file readable by others is narrowed.
    static void writeDefaultsIfMissing(const QString& installDir);

private:
    QString m_dir;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace core
