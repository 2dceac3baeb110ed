/*
 * Loads the issuer's encrypted PKCS#8 key and seals original strings with it, and reads the
 * issuer's X.509 certificate, all through OpenSSL. AsignarLlavePrivada must succeed before
 * HacerDigestion. It reads the DER file and decrypts it with the password turned into Windows-1252
 * bytes. When decryption fails, it scans OpenSSL's error queue to sort the failure into an unknown
 * cipher, a wrong password or another error. HacerDigestion signs with the loaded key and returns
 * Base64, and CertificadoEmisor::leer accepts DER or PEM. The error queue is cleared around each
 * call so that one call's errors are not read by the next.
 */
#include "invoicing/openssl_sellado.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/proverr.h>
#include <openssl/x509.h>

using namespace Qt::StringLiterals;

namespace vt::invoicing {
namespace {

// Deleters for std::unique_ptr, so each OpenSSL object below is freed on every way out of a
// function, the throws included.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct SigFree {
    void operator()(X509_SIG* s) const { X509_SIG_free(s); }
};
struct P8Free {
    void operator()(PKCS8_PRIV_KEY_INFO* p) const { PKCS8_PRIV_KEY_INFO_free(p); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Zero means no error and gives an empty string; ERR_error_string_n writes at most sizeof buf
// bytes, terminator included, cutting longer text.
QString errorText(unsigned long code) {
    if (code == 0)
        return {};
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

// The first error of OpenSSL's queue as text; the queue is emptied.
QString takeErrorText() {
    const unsigned long first = ERR_get_error();
    // Only the first code is reported; the rest are dropped so a later call does not mistake them
    // for its own failure.
    ERR_clear_error();
    return errorText(first);
}

// The cipher of the key is one this library does not know or does not offer.
bool isUnknownAlgorithm(unsigned long e) {
    // ERR_R_UNSUPPORTED is a reason shared by all libraries, so it counts whoever raised it; the
    // other reasons are numbers of the EVP library and would mean something else elsewhere, hence
    // the library check.
    const int reason = ERR_GET_REASON(e);
    if (reason == ERR_R_UNSUPPORTED)
        return true;
    if (ERR_GET_LIB(e) != ERR_LIB_EVP)
        return false;
    return reason == EVP_R_UNKNOWN_PBE_ALGORITHM || reason == EVP_R_UNSUPPORTED_CIPHER ||
           reason == EVP_R_UNKNOWN_CIPHER || reason == EVP_R_UNSUPPORTED_PRF ||
           reason == EVP_R_UNSUPPORTED_KEY_DERIVATION_FUNCTION;
}

// Decryption ran but its result is not a key: the padding did not check out, or
// by chance it did and the bytes do not decode. Either way the password was wrong.
bool isWrongPassword(unsigned long e) {
    const int lib = ERR_GET_LIB(e);
    const int reason = ERR_GET_REASON(e);
    // A wrong password surfaces in whichever library failed: EVP or the provider at the padding
    // check, PKCS12 at the final step or while decoding the result.
    return (lib == ERR_LIB_EVP && reason == EVP_R_BAD_DECRYPT) ||
           (lib == ERR_LIB_PROV && reason == PROV_R_BAD_DECRYPT) ||
           (lib == ERR_LIB_PKCS12 &&
            (reason == PKCS12_R_PKCS12_CIPHERFINAL_ERROR || reason == PKCS12_R_DECODE_ERROR));
}

// A certificate's moment as UTC; invalid when it cannot be read.
QDateTime momentoAsn1(const ASN1_TIME* t) {
    // struct tm counts years from 1900 and months from 0, hence the +1900 and +1; ASN1_TIME_to_tm
    // gives UTC, so the moment is built as UTC.
    struct tm partes {};
    if (!t || ASN1_TIME_to_tm(t, &partes) != 1)
        return {};
    return QDateTime(QDate(partes.tm_year + 1900, partes.tm_mon + 1, partes.tm_mday),
                     QTime(partes.tm_hour, partes.tm_min, partes.tm_sec), Qt::UTC);
}

// The DER SubjectPublicKeyInfo of a key; empty without one.
QByteArray llavePublicaDer(const EVP_PKEY* llave) {
    if (!llave)
        return {};
    unsigned char* der = nullptr;
    // With *der null, i2d_PUBKEY allocates the buffer itself; it is copied into the array and then
    // freed with OPENSSL_free.
    const int n = i2d_PUBKEY(const_cast<EVP_PKEY*>(llave), &der);
    if (n <= 0) {
        ERR_clear_error();
        return {};
    }
    QByteArray r(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return r;
}

// Anything but MD5 or SHA1 falls through to SHA-256, tdSHA256 included.
const EVP_MD* digest(TMetodoDigestion tipo) {
    switch (tipo) {
    case TMetodoDigestion::tdMD5:
        return EVP_md5();
    case TMetodoDigestion::tdSHA1:
        return EVP_sha1();
    case TMetodoDigestion::tdSHA256:
        break;
    }
    return EVP_sha256();
}

} // namespace

// Code points below 0x80 and from 0xA0 to 0xFF are one byte of the same value, so 'ñ' (0xF1) gives
// byte 0xF1; any other character is looked up in the table, whose index i stands for byte 0x80 +
// i, and zero entries are skipped so no character maps to those bytes.
QByteArray textoEnWindows1252(const QString& text) {
    // 0x80..0x9F of the code page; 0 marks the five unused positions.
    static constexpr char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (high[i] != 0 && high[i] == u) {
                mapped = char(0x80 + i);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

TOpenSSL::TOpenSSL() = default;

TOpenSSL::~TOpenSSL() {
    EVP_PKEY_free(fLlavePrivadaDesencriptada);
}

void TOpenSSL::AsignarLlavePrivada(const QString& aRutaArchivoLlavePrivada, const QString& aContrasena) {
    // The previous key is dropped first, so a failed call leaves the object with no key
    // (tieneLlave false) rather than with the old one.
    EVP_PKEY_free(fLlavePrivadaDesencriptada);
    fLlavePrivadaDesencriptada = nullptr;
    // Stale errors are cleared so the queue scanned after decryption holds only this call's.
    ERR_clear_error();

    const QString& ruta = aRutaArchivoLlavePrivada;
    if (!QFileInfo::exists(ruta))
        throw ENoExisteArchivoException(u"El archivo de llave privada no existe: "_s + ruta);
    // Any path that has .PEM anywhere, in any case, is refused, not only a .pem extension.
    if (ruta.toUpper().contains(u".PEM"_s))
        throw ELlaveFormatoIncorrectoException(
            u"La llave privada debe de ser el archivo binario (.key, .cer) y no el formato base64 .pem"_s);

    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(QFile::encodeName(ruta).constData(), "rb"));
    if (!bio)
        throw ELlaveLecturaException(u"Error al leer llave privada. Error reportado: "_s + takeErrorText());

    // Checked after the file is opened, so a missing or unreadable file is reported before an
    // empty password; a password of only spaces counts as empty.
    if (aContrasena.trimmed().isEmpty())
        throw ELlavePrivadaClaveIncorrectaException(u"La clave de la llave privada esta vacia"_s);

    std::unique_ptr<X509_SIG, SigFree> cifrada(d2i_PKCS8_bio(bio.get(), nullptr));
    if (!cifrada)
        throw ELlaveLecturaException(u"Error al leer llave privada. Error reportado: "_s + takeErrorText());

    QByteArray clave = textoEnWindows1252(aContrasena);
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, P8Free> descifrada(
        PKCS8_decrypt(cifrada.get(), clave.constData(), int(clave.size())));
    // The password bytes are wiped right after decryption, whether it worked or not.
    OPENSSL_cleanse(clave.data(), size_t(clave.size()));
    if (!descifrada) {
        bool desconocido = false;
        bool incorrecta = false;
        // The first code is peeked before the loop drains the queue so the generic message can
        // still name it; every code is examined, and an unknown algorithm wins over a wrong
        // password when both appear.
        const unsigned long first = ERR_peek_error();
        unsigned long e;
        while ((e = ERR_get_error()) != 0) {
            desconocido = desconocido || isUnknownAlgorithm(e);
            incorrecta = incorrecta || isWrongPassword(e);
        }
        if (desconocido)
            throw ELlavePareceSerFiel(u"Al parecer la llave privada pertenece a la FIEL"_s);
        if (incorrecta)
            throw ELlavePrivadaClaveIncorrectaException(u"La clave de la llave privada fue incorrecta"_s);
        throw ELlaveLecturaException(u"Error desconocido al desencriptar llave privada. Error reportado: "_s +
                                     errorText(first));
    }

    // EVP_PKCS82PKEY makes a new key owned by this object and freed in the destructor or the next
    // AsignarLlavePrivada.
    fLlavePrivadaDesencriptada = EVP_PKCS82PKEY(descifrada.get());
    ERR_clear_error();
    if (!fLlavePrivadaDesencriptada)
        throw ELlaveLecturaException(u"No fue posible leer la llave privada"_s);
}

QByteArray TOpenSSL::HacerDigestion(const QByteArray& aCadena, TMetodoDigestion aTipoDigestion) const {
    if (!fLlavePrivadaDesencriptada)
        throw ELlaveLecturaException(
            u"No se tiene asiganada la llave privada, favor de asignarla con el metodo AsignarLlavePrivada"_s);
    // TamanoBuffer bounds the input, not the signature: a string of 1,000,001 bytes is refused
    // before any signing.
    if (aCadena.size() > TamanoBuffer)
        throw ELongitudBufferPequenoException(
            u"Error de sellado digital: La cadena original fue mas grande que el tamaño del buffer,por favor "
            u"intente aumentando el tamaño del buffer."_s);

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // EVP_PKEY_get_size gives the largest signature (256 bytes for a 2048-bit RSA key);
    // EVP_DigestSign writes the real length back, and the buffer is cut to it.
    size_t length = size_t(EVP_PKEY_get_size(fLlavePrivadaDesencriptada));
    QByteArray firma(qsizetype(length), Qt::Uninitialized);
    if (!ctx ||
        EVP_DigestSignInit(ctx.get(), nullptr, digest(aTipoDigestion), nullptr, fLlavePrivadaDesencriptada) !=
            1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(firma.data()), &length,
                       reinterpret_cast<const unsigned char*>(aCadena.constData()),
                       size_t(aCadena.size())) != 1)
        throw vt::BusinessError(u"Error de sellado digital: "_s + takeErrorText());
    firma.truncate(qsizetype(length));
    // toBase64 adds no line breaks, so the seal is one line.
    return firma.toBase64();
}

// DER is tried first, then PEM on the same bytes; every failure, from opening the file to
// re-encoding, throws the same screen message.
CertificadoEmisor CertificadoEmisor::leer(const QString& rutaArchivo) {
    const QString problema = u"Hay un problema con la ubicación del certificado, por favor revisa la "
                             u"configuración de facturación, "
                             u"gracias!"_s;
    QFile file(rutaArchivo);
    if (!file.open(QIODevice::ReadOnly))
        throw vt::BusinessError(problema);
    const QByteArray bytes = file.readAll();

    ERR_clear_error();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    std::unique_ptr<X509, X509Free> x509(d2i_X509(nullptr, &p, long(bytes.size())));
    if (!x509) {
        std::unique_ptr<BIO, BioFree> mem(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
        if (mem)
            x509.reset(PEM_read_bio_X509(mem.get(), nullptr, nullptr, nullptr));
    }
    ERR_clear_error();
    if (!x509)
        throw vt::BusinessError(problema);

    CertificadoEmisor c;
    const ASN1_INTEGER* serial = X509_get0_serialNumber(x509.get());
    // Only the serial's first 20 content bytes are taken, each read as a Latin-1 character.
    const int n = std::min(ASN1_STRING_length(serial), 20);
    c.noCertificado = QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)), n);

    unsigned char* der = nullptr;
    const int derLength = i2d_X509(x509.get(), &der);
    if (derLength <= 0)
        throw vt::BusinessError(problema);
    // Re-encoded to DER even when read from PEM, so certificado holds DER in Base64 either way.
    c.certificado = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(der), derLength).toBase64());
    OPENSSL_free(der);

    c.validoDesde = momentoAsn1(X509_get0_notBefore(x509.get()));
    c.validoHasta = momentoAsn1(X509_get0_notAfter(x509.get()));
    // X509_get0_pubkey returns a key the certificate owns, so nothing is freed here.
    c.llavePublica = llavePublicaDer(X509_get0_pubkey(x509.get()));
    ERR_clear_error();
    return c;
}

// Same DER form as CertificadoEmisor::llavePublica, so the two arrays can be compared byte for
// byte to tell whether key and certificate belong together.
QByteArray TOpenSSL::llavePublica() const {
    return llavePublicaDer(fLlavePrivadaDesencriptada);
}

} // namespace vt::invoicing
