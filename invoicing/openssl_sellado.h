#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

namespace vt::invoicing {

// Failures of loading the issuer's key and of sealing. Each carries the Spanish
// text the invoicing screen shows; none ever contains the key's password.
class ENoExisteArchivoException : public vt::BusinessError {
public:
    using BusinessError::BusinessError;
};
class ELlaveFormatoIncorrectoException : public vt::BusinessError {
public:
    using BusinessError::BusinessError;
};
class ELlaveLecturaException : public vt::BusinessError {
public:
    using BusinessError::BusinessError;
};
class ELlavePrivadaClaveIncorrectaException : public vt::BusinessError {
public:
    using BusinessError::BusinessError;
};
class ELlavePareceSerFiel : public vt::BusinessError {
public:
    using BusinessError::BusinessError;
};
class ELongitudBufferPequenoException : public vt::BusinessError {
public:
    using BusinessError::BusinessError;
};

enum class TMetodoDigestion { tdMD5 = 0, tdSHA1 = 1, tdSHA256 = 2 };

// What the document builders need of a sealing object.
class IOpenSSL {
public:
    virtual ~IOpenSSL() = default;
    virtual void AsignarLlavePrivada(const QString& aRutaArchivoLlavePrivada, const QString& aContrasena) = 0;
    // The Base64 RSA (PKCS#1 v1.5) signature of the bytes, one line.
    virtual QByteArray HacerDigestion(const QByteArray& aCadena, TMetodoDigestion aTipoDigestion) const = 0;
};

// Seals original strings with the issuer's CSD key: an encrypted PKCS#8 file in
// DER form and its password. One object per document build.
class TOpenSSL final : public IOpenSSL {
public:
    // The largest original string that is sealed, in bytes.
    static constexpr qsizetype TamanoBuffer = 1000000;

    TOpenSSL();
    ~TOpenSSL() override;
    TOpenSSL(const TOpenSSL&) = delete;
    TOpenSSL& operator=(const TOpenSSL&) = delete;

    void AsignarLlavePrivada(const QString& aRutaArchivoLlavePrivada, const QString& aContrasena) override;
    QByteArray HacerDigestion(const QByteArray& aCadena, TMetodoDigestion aTipoDigestion) const override;

    bool tieneLlave() const { return fLlavePrivadaDesencriptada != nullptr; }
    // The public half of the loaded key (DER SubjectPublicKeyInfo); empty without a key.
    QByteArray llavePublica() const;

private:
    EVP_PKEY* fLlavePrivadaDesencriptada = nullptr;
};

// The password as the bytes of the Windows-1252 code page, the form in which the
// issuer's keys have always been encrypted. Characters outside it become '?'.
QByteArray textoEnWindows1252(const QString& text);

// The issuer's X.509 certificate, read from a .cer file (DER or PEM).
struct CertificadoEmisor {
    // The certificate number: the serial's bytes read as characters, at most 20.
    QString noCertificado;
    // The DER certificate in Base64, one line.
    QString certificado;
    // The period in which it may seal (UTC).
    QDateTime validoDesde;
    QDateTime validoHasta;
    // Its public key (DER SubjectPublicKeyInfo), to be matched with the issuer's key.
    QByteArray llavePublica;

    // Throws vt::BusinessError with the invoicing screen's message when the file
    // cannot be read as a certificate.
    static CertificadoEmisor leer(const QString& rutaArchivo);
};

} // namespace vt::invoicing
