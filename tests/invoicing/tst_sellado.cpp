/*
 * Exercises the sealing code: it signs text with an issuer's private key, sorts each way a key can
 * be refused into a kind, and reads an issuer certificate into its serial number and one-line
 * base64. initTestCase builds every key and certificate once with the openssl command-line tool
 * inside a temporary directory, so that tool must be on the path and that step must succeed before
 * the other tests mean anything. Each test then loads files from there through ruta. Seals are
 * checked with OpenSSL's own verify against the generated DER certificate in verifica, not against
 * stored values.
 */
#include "invoicing/openssl_sellado.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/x509.h>

using namespace Qt::StringLiterals;
using namespace vt::invoicing;

namespace {

// The password holds characters outside ASCII, so the key only opens when the
// text reaches the cipher as the Windows-1252 bytes it was encrypted with.
const QString Contrasena = u"contraseña€2"_s;
// The serial's bytes are these digits, as on the authority's certificates.
const QString Numero = u"30001000000500003416"_s;

// Kinds of refusal a test row expects; claseDe maps a caught exception onto one of them.
enum Clase { NoExiste, Formato, Lectura, ClaveIncorrecta, Fiel, Buffer };

// Tries each exception type in turn and returns the first that matches. A BusinessError of none of
// these types gives -1, which never equals a row's expected kind.
int claseDe(const vt::BusinessError& e) {
    if (dynamic_cast<const ENoExisteArchivoException*>(&e))
        return NoExiste;
    if (dynamic_cast<const ELlaveFormatoIncorrectoException*>(&e))
        return Formato;
    if (dynamic_cast<const ELlaveLecturaException*>(&e))
        return Lectura;
    if (dynamic_cast<const ELlavePrivadaClaveIncorrectaException*>(&e))
        return ClaveIncorrecta;
    if (dynamic_cast<const ELlavePareceSerFiel*>(&e))
        return Fiel;
    if (dynamic_cast<const ELongitudBufferPequenoException*>(&e))
        return Buffer;
    return -1;
}

// Checks an RSA SHA-256 signature the way a receiver of the seal would. It reads the certificate
// as DER only, takes its public key and verifies the base64-decoded seal over the exact bytes
// given. It returns false on an unreadable file, a certificate that does not parse, or a bad
// signature.
bool verifica(const QByteArray& datos, const QByteArray& selloBase64, const QString& rutaCer) {
    QFile f(rutaCer);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray der = f.readAll();
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* x = d2i_X509(nullptr, &p, long(der.size()));
    if (!x)
        return false;
    EVP_PKEY* pub = X509_get_pubkey(x);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const QByteArray sello = QByteArray::fromBase64(selloBase64);
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, pub) == 1 &&
                    EVP_DigestVerify(
                        ctx, reinterpret_cast<const unsigned char*>(sello.constData()), size_t(sello.size()),
                        reinterpret_cast<const unsigned char*>(datos.constData()), size_t(datos.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pub);
    X509_free(x);
    return ok;
}

} // namespace

class TestSellado : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sellaConLaLlaveDelEmisor();
    void erroresDeLlave_data();
    void erroresDeLlave();
    void limiteDelBuffer();
    void certificado_data();
    void certificado();
    void certificadoIlegible();

private:
    // Runs the openssl tool in the temporary directory, so relative file names in args land there.
    // A failure returns only from this helper, with the tool's stderr as the message.
    void openssl(const QStringList& args);
    QString ruta(const QString& nombre) const { return m_dir.filePath(nombre); }
    // Holds every generated file for the life of the test object; initTestCase checks isValid
    // before writing anything.
    QTemporaryDir m_dir;
};

void TestSellado::openssl(const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(u"openssl"_s, args);
    QVERIFY2(p.waitForFinished(60000), "openssl did not finish");
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

void TestSellado::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The password file holds Windows-1252 bytes, so openssl encrypts the keys with the same bytes
    // the library must derive from Contrasena.
    QFile pw(ruta(u"pw.txt"_s));
    QVERIFY(pw.open(QIODevice::WriteOnly));
    pw.write(textoEnWindows1252(Contrasena));
    pw.close();
    // The serial is the hex of Numero's Latin-1 bytes: the leading "30" becomes 0x33 0x30, written
    // "3330". The certificate's serial bytes therefore spell the digits that
    // CertificadoEmisor::leer must give back.
    const QString serial = u"0x"_s + QString::fromLatin1(Numero.toLatin1().toHex());
    openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, u"llave.pem"_s,
             u"-out"_s, u"cert.pem"_s, u"-days"_s, u"30"_s, u"-subj"_s, u"/CN=Emisor de prueba"_s,
             u"-set_serial"_s, serial});
    openssl({u"x509"_s, u"-in"_s, u"cert.pem"_s, u"-outform"_s, u"DER"_s, u"-out"_s, u"csd.cer"_s});
    // The main test key is encrypted PKCS#8 in binary DER under a PBES2 triple-DES scheme.
    openssl({u"pkcs8"_s, u"-topk8"_s, u"-in"_s, u"llave.pem"_s, u"-outform"_s, u"DER"_s, u"-out"_s,
             u"csd.key"_s, u"-v2"_s, u"des3"_s, u"-passout"_s, u"file:pw.txt"_s});
    // Not encrypted at all.
    openssl({u"pkcs8"_s, u"-topk8"_s, u"-nocrypt"_s, u"-in"_s, u"llave.pem"_s, u"-outform"_s, u"DER"_s,
             u"-out"_s, u"abierta.key"_s});
    // Encrypted with a cipher this library does not offer.
    openssl({u"pkcs8"_s, u"-topk8"_s, u"-in"_s, u"llave.pem"_s, u"-outform"_s, u"DER"_s, u"-out"_s,
             u"otra.key"_s, u"-v1"_s, u"PBE-SHA1-RC2-40"_s, u"-passout"_s, u"file:pw.txt"_s, u"-provider"_s,
             u"legacy"_s, u"-provider"_s, u"default"_s});
    // These copies have the same binary content under names containing .pem, so the rows using
    // them can only be refused for the name, not for the bytes.
    QVERIFY(QFile::copy(ruta(u"csd.key"_s), ruta(u"CSD.PEM"_s)));
    QVERIFY(QFile::copy(ruta(u"csd.key"_s), ruta(u"csd.pem.key"_s)));
}

void TestSellado::sellaConLaLlaveDelEmisor() {
    TOpenSSL s;
    s.AsignarLlavePrivada(ruta(u"csd.key"_s), Contrasena);
    // Non-ASCII text checks that the seal covers the UTF-8 bytes exactly as given.
    const QByteArray cadena = u"||3.3|A|27|Ñandú|"_s.toUtf8();
    const QByteArray sello = s.HacerDigestion(cadena, TMetodoDigestion::tdSHA256);
    QVERIFY(!sello.contains('\n'));
    // A 256-byte RSA-2048 signature takes ceil(256 / 3) = 86 base64 groups of 4 characters, 344 in
    // all, with no line breaks.
    QCOMPARE(sello.size(), 344); // 256 bytes
    QVERIFY(verifica(cadena, sello, ruta(u"csd.cer"_s)));
    // One extra byte must break verification, showing that verifica does not accept just anything.
    QVERIFY(!verifica(cadena + 'x', sello, ruta(u"csd.cer"_s)));
    // Sealing the same text again gives the same seal, so the key stays usable after one use.
    QCOMPARE(s.HacerDigestion(cadena, TMetodoDigestion::tdSHA256), sello);
}

void TestSellado::erroresDeLlave_data() {
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<int>("clase");
    QTest::addColumn<QString>("mensaje"); // empty: the class is all that can be told

    const QString vacia = u"La clave de la llave privada esta vacia"_s;
    const QString pem =
        u"La llave privada debe de ser el archivo binario (.key, .cer) y no el formato base64 .pem"_s;
    // The missing-file row only needs the message to start or end with the file name.
    QTest::newRow("missing") << u"no.key"_s << Contrasena << int(NoExiste) << u"no.key"_s;
    QTest::newRow("CSD.PEM") << u"CSD.PEM"_s << Contrasena << int(Formato) << pem;
    QTest::newRow("csd.pem.key") << u"csd.pem.key"_s << Contrasena << int(Formato) << pem;
    // Both an empty password and an all-space password are refused with the same message.
    QTest::newRow("empty password") << u"csd.key"_s << QString() << int(ClaveIncorrecta) << vacia;
    QTest::newRow("blank password") << u"csd.key"_s << u"   "_s << int(ClaveIncorrecta) << vacia;
    // This differs from Contrasena only in n for ñ. Its empty expected message leaves only the
    // kind to check, since every message starts with an empty string.
    QTest::newRow("wrong password") << u"csd.key"_s << u"contrasena€2"_s << int(ClaveIncorrecta) << QString();
    QTest::newRow("another wrong password") << u"csd.key"_s << u"x"_s << int(ClaveIncorrecta) << QString();
    // A key under a cipher the library does not offer is reported as a FIEL key.
    QTest::newRow("unknown cipher") << u"otra.key"_s << Contrasena << int(Fiel)
                                    << u"Al parecer la llave privada pertenece a la FIEL"_s;
    // An unencrypted key and a certificate both fail as unreadable keys. Only the fixed part of
    // the message is checked, since the reported error follows it.
    QTest::newRow("not encrypted") << u"abierta.key"_s << Contrasena << int(Lectura)
                                   << u"Error al leer llave privada. Error reportado: "_s;
    QTest::newRow("certificate as key")
        << u"csd.cer"_s << Contrasena << int(Lectura) << u"Error al leer llave privada. Error reportado: "_s;
}

void TestSellado::erroresDeLlave() {
    QFETCH(QString, archivo);
    QFETCH(QString, contrasena);
    QFETCH(int, clase);
    QFETCH(QString, mensaje);
    TOpenSSL s;
    // A valid key is loaded first, so the test can see that the failing call also drops it.
    s.AsignarLlavePrivada(ruta(u"csd.key"_s), Contrasena);
    try {
        s.AsignarLlavePrivada(ruta(archivo), contrasena);
        QFAIL("the key was accepted");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(claseDe(e), clase);
        // The message must begin or end with the row's text; an empty text matches any message.
        QVERIFY2(e.message().startsWith(mensaje) || e.message().endsWith(mensaje), qPrintable(e.message()));
        // The password must never show up in the error text.
        QVERIFY(!e.message().contains(Contrasena));
    }
    QVERIFY(!s.tieneLlave()); // a failed assignment leaves no key, not even the earlier one
    try {
        (void)s.HacerDigestion("abc", TMetodoDigestion::tdSHA256);
        QFAIL("sealed without a key");
    } catch (const ELlaveLecturaException& e) {
        QVERIFY(e.message().startsWith(u"No se tiene asiganada la llave privada"_s));
    }
}

void TestSellado::limiteDelBuffer() {
    TOpenSSL s;
    s.AsignarLlavePrivada(ruta(u"csd.key"_s), Contrasena);
    // Exactly TamanoBuffer bytes is the largest input that still seals and verifies; one more byte
    // must throw.
    const QByteArray justa(TOpenSSL::TamanoBuffer, 'a');
    QVERIFY(verifica(justa, s.HacerDigestion(justa, TMetodoDigestion::tdSHA256), ruta(u"csd.cer"_s)));
    QVERIFY_THROWS_EXCEPTION(ELongitudBufferPequenoException,
                             s.HacerDigestion(justa + 'a', TMetodoDigestion::tdSHA256));
}

void TestSellado::certificado_data() {
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("numero");
    // Both encodings of the generated certificate and the authority's sample, found under the
    // source directory named by an environment variable, must yield the same number.
    QTest::newRow("DER") << ruta(u"csd.cer"_s) << Numero;
    QTest::newRow("PEM") << ruta(u"cert.pem"_s) << Numero;
    QTest::newRow("authority's test certificate")
        << qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/tests/data/sat/csd/EKU9003173C9.cer"_s
        << u"30001000000500003416"_s;
}

void TestSellado::certificado() {
    QFETCH(QString, archivo);
    QFETCH(QString, numero);
    const CertificadoEmisor c = CertificadoEmisor::leer(archivo);
    QCOMPARE(c.noCertificado, numero);
    // certificado must be one line of base64 DER. It must decode to a single certificate, and
    // after parsing the read pointer must sit exactly at the end, so no bytes trail it.
    QVERIFY(!c.certificado.contains(u'\n'));
    const QByteArray der = QByteArray::fromBase64(c.certificado.toLatin1());
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* x = d2i_X509(nullptr, &p, long(der.size()));
    QVERIFY(x);
    X509_free(x);
    QCOMPARE(p, reinterpret_cast<const unsigned char*>(der.constData()) + der.size());
}

void TestSellado::certificadoIlegible() {
    // A missing file and a file holding a key instead of a certificate both produce the same fixed
    // message.
    for (const QString& archivo : {ruta(u"no.cer"_s), ruta(u"csd.key"_s)}) {
        try {
            (void)CertificadoEmisor::leer(archivo);
            QFAIL("read a certificate that is not there");
        } catch (const vt::BusinessError& e) {
            QCOMPARE(e.message(), u"Hay un problema con la ubicación del certificado, por favor revisa la "
                                  u"configuración de facturación, gracias!"_s);
        }
    }
}

// The GUI-less main creates a core application, which is enough to run the openssl processes.
QTEST_GUILESS_MAIN(TestSellado)
#include "tst_sellado.moc"
