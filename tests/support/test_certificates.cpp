/*
 * Builds a throw-away certificate authority setup by running the openssl command: two self-signed
 * P-256 authorities, then two server certificates signed by the first one. All files are written
 * as PEM and key files in the temporary folder. The constructor chains the steps with &&, so the
 * first step that fails stops the rest and leaves m_valid false. issue() signs with ca.pem and
 * ca.key, so the "ca" authority must be made before any certificate.
 */
#include "tests/support/test_certificates.h"

#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace vt::test {

TestCertificates::TestCertificates() {
    m_valid = m_dir.isValid() && makeAuthority(u"ca"_s) && makeAuthority(u"other-ca"_s) &&
              issue(u"server"_s, u"IP:127.0.0.1,DNS:localhost"_s) &&
              issue(u"wrong-name"_s, u"DNS:otro.example"_s);
}

QString TestCertificates::path(QStringView name) const {
    return m_dir.filePath(name.toString());
}

bool TestCertificates::openssl(const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"openssl"_s, arguments);
    // A process that cannot start, runs past 30 s, crashes or exits non-zero counts as a failure.
    // stdout and stderr are merged, so m_error holds the full command line and whatever openssl
    // printed.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = u"openssl %1: %2"_s.arg(arguments.join(u' '), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::makeAuthority(const QString& name) {
    return openssl(
        {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
         u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=Autoridad de prueba "_s + name, u"-addext"_s,
         u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s, u"keyUsage=critical,keyCertSign,cRLSign"_s,
         u"-keyout"_s, path(QString(name + u".key"_s)), u"-out"_s, path(QString(name + u".pem"_s))});
}

bool TestCertificates::issue(const QString& name, const QString& altNames) {
    const QString ext = path(QString(name + u".ext"_s));
    QFile f(ext);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
            "extendedKeyUsage=serverAuth\nsubjectAltName=" +
            altNames.toUtf8() + '\n');
    f.close();
    const QString key = path(QString(name + u".key"_s));
    const QString csr = path(QString(name + u".csr"_s));
    // Two openssl runs: first a new key and signing request, then that request signed by the "ca"
    // authority with the extension file. -CAcreateserial writes a serial file beside ca.pem on
    // first use.
    return openssl({u"req"_s, u"-new"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                    u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-subj"_s, u"/CN="_s + name,
                    u"-keyout"_s, key, u"-out"_s, csr}) &&
           openssl({u"x509"_s, u"-req"_s, u"-in"_s, csr, u"-CA"_s, caFile(), u"-CAkey"_s, path(u"ca.key"),
                    u"-CAcreateserial"_s, u"-days"_s, u"2"_s, u"-extfile"_s, ext, u"-out"_s,
                    path(QString(name + u".pem"_s))});
}

} // namespace vt::test
