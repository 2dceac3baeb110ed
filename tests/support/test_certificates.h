#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// A throw-away certificate authority and server certificates for the fake
// servers, made with the openssl command in a temporary folder that goes
// away with the object.
class TestCertificates {
public:
    TestCertificates();

    // False when the openssl command failed; error() tells why.
    bool isValid() const { return m_valid; }
    const QString& error() const { return m_error; }

    // The authority that signed the server certificates (a client's CA file).
    QString caFile() const { return path(u"ca.pem"); }
    // Another authority, which signed nothing the servers use.
    QString otherCaFile() const { return path(u"other-ca.pem"); }
    // A certificate for 127.0.0.1 and localhost, and its key.
    QString serverCertificate() const { return path(u"server.pem"); }
    QString serverKey() const { return path(u"server.key"); }
    // A certificate from the same authority for another host name.
    QString wrongNameCertificate() const { return path(u"wrong-name.pem"); }
    QString wrongNameKey() const { return path(u"wrong-name.key"); }

private:
    QString path(QStringView name) const;
    bool openssl(const QStringList& arguments);
    bool makeAuthority(const QString& name);
    bool issue(const QString& name, const QString& altNames);

    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
};

} // namespace vt::test
