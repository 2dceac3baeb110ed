#pragma once

#include <QByteArray>
#include <QString>

namespace core {

// Secrets kept in the database or the settings file (the key password, the
// stamping account's password, mail passwords) are stored encrypted with a key
// held in a file of the installation folder. Every workstation that shares a
// database gets a copy of that file. Never log or show what reveal() returns.
class Secrets {
public:
    explicit Secrets(const QString& installDir);

    static QString keyFileName() { return QStringLiteral("Vorlim.key"); }

    // "enc1:" followed by Base64 of nonce, cipher text and tag (AES-256-GCM).
    QString protect(const QString& plain) const;
    // The plain text of a protected value; a value stored before protection
    // (without the prefix) is returned as it is. Throws BusinessError when the key
    // file is missing or does not match.
    QString reveal(const QString& stored) const;
    static bool isProtected(const QString& stored);

    // Makes the key file where it does not exist.
    static void ensureKeyFile(const QString& installDir);

private:
    QByteArray key() const;
    QString m_dir;
};

} // namespace core
