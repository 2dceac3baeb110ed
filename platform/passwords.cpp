/*
 * Makes and checks PBKDF2-HMAC-SHA-256 password hashes with OpenSSL. parse() takes a stored string
 * apart, in either the current "$scheme$i=N$salt$hash" form or the earlier "scheme$N$salt$hash"
 * form. verifyPassword, isPasswordHash and passwordNeedsRehash all rest on it. hashPassword writes
 * the current form, using the iteration count held in g_iterations.
 */
#include "platform/passwords.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <optional>

namespace vt {
namespace {

constexpr int kIterations = 600000;
// parse() refuses stored counts outside these bounds, and the test setter clamps to them.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

// Read by every hashPassword and passwordNeedsRehash call. It is atomic so that setting and
// reading it from different threads is defined.
std::atomic<int> g_iterations{kIterations};

// Returns empty when OpenSSL fails. hashPassword treats that as fatal. verifyPassword sees a size
// that differs from the stored 32 bytes and reports no match.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray pw = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), n) != 1)
        qFatal("no random bytes available");
    return b;
}

std::optional<QByteArray> fromBase64(const QString& text) {
    const auto r = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.isEmpty())
        return std::nullopt;
    return r.decoded;
}

// A stored hash taken apart; `current` is false for the earlier form.
struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
    bool current = false;
};

// Example: "$pbkdf2-sha256$i=600000$S$H" splits into five parts with an empty first one, while the
// earlier "pbkdf2-sha256$600000$S$H" gives four. After mid(), parts[0] is the salt and parts[1]
// the hash in both branches. The salt only has to decode to something non-empty; the hash must be
// exactly 32 bytes.
std::optional<Parsed> parse(const QString& stored) {
    Parsed p;
    QStringList parts = stored.split(u'$');
    QString iterations;
    if (parts.size() == 5 && parts[0].isEmpty() && parts[1] == kScheme && parts[2].startsWith(u"i=")) {
        iterations = parts[2].mid(2);
        p.current = true;
        parts = parts.mid(3);
    } else if (parts.size() == 4 && parts[0] == kScheme) {
        iterations = parts[1];
        parts = parts.mid(2);
    } else {
        return std::nullopt;
    }
    bool ok = false;
    p.iterations = iterations.toInt(&ok);
    if (!ok || p.iterations < kMinIterations || p.iterations > kMaxIterations)
        return std::nullopt;
    const auto salt = fromBase64(parts[0]);
    const auto hash = fromBase64(parts[1]);
    if (!salt || !hash || hash->size() != kHashBytes)
        return std::nullopt;
    p.salt = *salt;
    p.hash = *hash;
    return p;
}

} // namespace

int passwordIterations() {
    return g_iterations.load();
}

void setPasswordIterationsForTests(int iterations) {
    // Example: 10 is raised to 1000.
    g_iterations = qBound(kMinIterations, iterations, kMaxIterations);
}

QString hashPassword(const QString& password) {
    const int iterations = passwordIterations();
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray hash = derive(password, salt, iterations);
    if (hash.isEmpty())
        qFatal("PBKDF2 failed");
    const auto b64 = [](const QByteArray& b) {
        return QString::fromLatin1(b.toBase64(QByteArray::OmitTrailingEquals));
    };
    // 16 salt bytes give 22 Base64 characters without padding, and 32 hash bytes give 43.
    return u'$' + kScheme + QStringLiteral("$i=") + QString::number(iterations) + u'$' + b64(salt) + u'$' +
           b64(hash);
}

bool isPasswordHash(const QString& stored) {
    return parse(stored).has_value();
}

bool passwordNeedsRehash(const QString& stored) {
    const std::optional<Parsed> p = parse(stored);
    // An unparseable value also counts as needing a rehash. A count above the current one does
    // not.
    return !p || !p->current || p->iterations < passwordIterations();
}

bool verifyPassword(const QString& password, const QString& stored) {
    const std::optional<Parsed> p = parse(stored);
    if (!p)
        return false;
    const QByteArray got = derive(password, p->salt, p->iterations);
    // The size check comes first because derive() may return empty. CRYPTO_memcmp takes the same
    // time wherever the bytes differ.
    return got.size() == p->hash.size() &&
           CRYPTO_memcmp(got.constData(), p->hash.constData(), size_t(got.size())) == 0;
}

QString randomPassword(int length) {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const QByteArray r = randomBytes(length);
    QString out;
    for (char c : r)
        out += QLatin1Char(alphabet[static_cast<unsigned char>(c) % (sizeof(alphabet) - 1)]);
    return out;
}

} // namespace vt
