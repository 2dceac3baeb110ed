#pragma once

// A certificate and key made for a test as the tax authority issues them: an
// RSA key in an encrypted PKCS#8 DER file and a DER certificate of it, valid
// between two moments. Header only: the tests that use it link OpenSSL.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace vt::test {

struct CsdDePrueba {
    QString certificado;
    QString llave;
};

// Writes `nombre`.cer and `nombre`.key into `carpeta`; empty paths when OpenSSL failed.
inline CsdDePrueba crearCsd(const QString& carpeta, const QString& nombre, const QDateTime& desde,
                            const QDateTime& hasta, const QByteArray& clave) {
    CsdDePrueba r{QDir(carpeta).filePath(nombre + QStringLiteral(".cer")),
                  QDir(carpeta).filePath(nombre + QStringLiteral(".key"))};
    EVP_PKEY* llave = EVP_RSA_gen(2048);
    X509* x = X509_new();
    bool ok = llave && x;
    if (ok) {
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        ok = ASN1_TIME_set(X509_getm_notBefore(x), time_t(desde.toSecsSinceEpoch())) &&
             ASN1_TIME_set(X509_getm_notAfter(x), time_t(hasta.toSecsSinceEpoch())) &&
             X509_set_pubkey(x, llave);
        X509_NAME* n = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("PRUEBA"),
                                   -1, -1, 0);
        ok = ok && X509_set_issuer_name(x, n) && X509_sign(x, llave, EVP_sha256()) > 0;
    }
    if (ok) {
        BIO* b = BIO_new_file(QFile::encodeName(r.certificado).constData(), "wb");
        ok = b && i2d_X509_bio(b, x) == 1;
        BIO_free(b);
    }
    if (ok) {
        BIO* b = BIO_new_file(QFile::encodeName(r.llave).constData(), "wb");
        ok = b && i2d_PKCS8PrivateKey_bio(b, llave, EVP_aes_256_cbc(), clave.constData(), int(clave.size()),
                                          nullptr, nullptr) == 1;
        BIO_free(b);
    }
    X509_free(x);
    EVP_PKEY_free(llave);
    return ok ? r : CsdDePrueba{};
}

} // namespace vt::test
