/*
 * Encrypts and decrypts stored secrets with AES-256-GCM under a 32-byte key. The key is kept
 * Base64-encoded in a file of the installation folder. protect makes sure the key file exists,
 * reads the key back from disk, draws a fresh 12-byte nonce and returns "enc1:" plus Base64 of
 * nonce, cipher text and 16-byte tag. reveal reverses that layout and lets GCM reject any value
 * whose tag does not match the key. Values without the prefix pass through both ways unchanged,
 * and failures throw BusinessError.
 */
#include "core/secrets.h"

#include "core/private_file.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace core {
namespace {

// Key size for AES-256: 32 bytes, stored as 44 Base64 characters.
constexpr int kKeyBytes = 32;
// 12 bytes is the nonce length set on the context through EVP_CTRL_GCM_SET_IVLEN.
constexpr int kNonceBytes = 12;
// Length of the GCM tag appended after the cipher text.
constexpr int kTagBytes = 16;
// Marks a protected value. Stored text without it is taken to be plain.
const QString kPrefix = QStringLiteral("enc1:");

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// The same text is thrown for a missing or mismatched key, malformed stored data and any OpenSSL
// failure.
const QString kUnreadable = QStringLiteral(
    "No se pudo leer un dato protegido de la configuración: falta o no corresponde el archivo de clave de la "
    "instalación, gracias");

} // namespace

Secrets::Secrets(const QString& installDir)
    : m_dir(installDir) {}

bool Secrets::isProtected(const QString& stored) {
    return stored.startsWith(kPrefix);
}

// An existing key file is never replaced: doing so would make every value protected under it
// unreadable.
void Secrets::ensureKeyFile(const QString& installDir) {
    const QString path = QDir(installDir).filePath(keyFileName());
    if (QFileInfo::exists(path))
        return;
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1)
        throw vt::BusinessError(
            QStringLiteral("No hay datos aleatorios para crear la clave de la instalación"));
    // Another start may have made it a moment ago: its key is the one to keep.
    if (writeNewPrivateFile(path, key.toBase64()) == NewFile::Failed)
        throw vt::BusinessError(QStringLiteral("No se pudo crear el archivo de clave %1").arg(path));
}

// Returns empty when the file cannot be opened or its decoded contents are not exactly 32 bytes.
// Callers treat empty as "no usable key".
QByteArray Secrets::key() const {
    QFile f(QDir(m_dir).filePath(keyFileName()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray k = QByteArray::fromBase64(f.readAll().trimmed());
    return k.size() == kKeyBytes ? k : QByteArray();
}

QString Secrets::protect(const QString& plain) const {
    // An empty secret stays empty and unprefixed, so reveal() later returns it as it is.
    if (plain.isEmpty())
        return {};
    ensureKeyFile(m_dir);
    // The key is read back from the file rather than taken from ensureKeyFile. This way a key
    // written by a concurrent start is the one used.
    const QByteArray k = key();
    if (k.isEmpty())
        throw vt::BusinessError(kUnreadable);
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    // A nonce used twice under one key gives the secret away: never go on without a fresh one.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
        throw vt::BusinessError(QStringLiteral("No hay datos aleatorios para proteger el dato, gracias"));
    const QByteArray in = plain.toUtf8();
    // GCM output is as long as its input. The extra 16 bytes are only spare room, and truncate()
    // below cuts the buffer to the real length.
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    QByteArray tag(kTagBytes, Qt::Uninitialized);
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(in.constData()),
                          int(in.size())) != 1)
        throw vt::BusinessError(kUnreadable);
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), o + total, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        throw vt::BusinessError(kUnreadable);
    total += len;
    out.truncate(total);
    // Example: a 5-byte password gives 12 + 5 + 16 = 33 bytes. That becomes 44 Base64 characters
    // after the five-character prefix.
    const QByteArray all = nonce + out + tag;
    return kPrefix + QString::fromLatin1(all.toBase64());
}

QString Secrets::reveal(const QString& stored) const {
    if (!isProtected(stored))
        return stored;
    const QByteArray k = key();
    const QByteArray all = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // Anything shorter than 28 bytes cannot hold a nonce and a tag, so it is refused before any
    // slicing.
    if (k.isEmpty() || all.size() < kNonceBytes + kTagBytes)
        throw vt::BusinessError(kUnreadable);
    const QByteArray nonce = all.left(kNonceBytes);
    const QByteArray tag = all.right(kTagBytes);
    // The cipher text is whatever lies between the first 12 and the last 16 bytes, possibly
    // nothing.
    const QByteArray body = all.mid(kNonceBytes, all.size() - kNonceBytes - kTagBytes);
    QByteArray out(body.size() + 16, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(body.constData()),
                          int(body.size())) != 1)
        throw vt::BusinessError(kUnreadable);
    total = len;
    // The expected tag must be set before DecryptFinal. Final then fails on a wrong key or altered
    // data, and nothing decrypted is returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, const_cast<char*>(tag.constData())) !=
            1 ||
        EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1)
        throw vt::BusinessError(kUnreadable);
    total += len;
    return QString::fromUtf8(out.constData(), total);
}

} // namespace core
