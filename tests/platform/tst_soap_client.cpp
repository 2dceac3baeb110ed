/*
 * Checks the SOAP client's POST against a local fake server that records every request it
 * receives. A verified HTTPS call must deliver the body, content type and SOAP action unchanged.
 * Untrusted certificates and plain http are refused before any byte is sent, and the empty request
 * log proves it. A hang, a dropped connection and a closed port must each map to their own failure
 * kind within a bounded time. Each test builds its own server and client, so the only shared state
 * is the certificate set checked once in initTestCase.
 */
#include "platform/net/soap_client.h"
#include "tests/support/fake_soap_server.h"
#include "tests/support/test_certificates.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vt::net::HttpOptions;
using vt::net::HttpResult;
using vt::net::SoapClient;
using vt::test::FakeSoapServer;

// Registers the failure enum with the meta-type system so QFETCH can carry it as a column in
// failures_data.
Q_DECLARE_METATYPE(HttpResult::Failure)

class TestSoapClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void postsOverVerifiedHttps();
    void refusesUntrustedServer_data();
    void refusesUntrustedServer();
    void plainHttpOnlyWhenAllowed();
    void plainHttpOnlyToThisMachine_data();
    void plainHttpOnlyToThisMachine();
    void failures_data();
    void failures();

private:
    // Options that trust the test authority. The one-second total timeout ends the hanging-server
    // row quickly, well inside the five-second bound that failures checks.
    HttpOptions trusting() const {
        HttpOptions o;
        o.caFile = m_certs.caFile();
        o.connectTimeout = 2s;
        o.totalTimeout = 1s;
        return o;
    }
    vt::test::TestCertificates m_certs;
};

void TestSoapClient::initTestCase() {
    // Every test depends on the generated certificates. Stopping here with the loader's own error
    // avoids a run of misleading TLS failures later.
    QVERIFY2(m_certs.isValid(), qPrintable(m_certs.error()));
}

void TestSoapClient::postsOverVerifiedHttps() {
    FakeSoapServer server(m_certs.serverCertificate(), m_certs.serverKey());
    QVERIFY(server.isListening());
    server.enqueue(FakeSoapServer::Reply::answer("<respuesta/>", 200));

    const HttpResult r = SoapClient(trusting())
                             .post(QUrl(server.baseAddress() + u"/Servicio.svc"_s),
                                   u"http://tempuri.org/IServicio/Operar"_s, "<sobre>ñ</sobre>");
    QVERIFY2(r.answered(), qPrintable(r.reason));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, QByteArray("<respuesta/>"));

    const auto requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].path, QByteArray("/Servicio.svc"));
    QCOMPARE(requests[0].contentType, QByteArray("text/xml; charset=utf-8"));
    QCOMPARE(requests[0].soapAction, QByteArray("http://tempuri.org/IServicio/Operar"));
    QCOMPARE(requests[0].body, QByteArray("<sobre>ñ</sobre>"));
}

// The true row serves the right certificate but trusts a different authority. The false row trusts
// the right authority, but the server presents a certificate issued for another name.
void TestSoapClient::refusesUntrustedServer_data() {
    QTest::addColumn<bool>("otherAuthority");
    QTest::newRow("unknown authority") << true;
    QTest::newRow("certificate for another name") << false;
}

void TestSoapClient::refusesUntrustedServer() {
    QFETCH(bool, otherAuthority);
    FakeSoapServer server(otherAuthority ? m_certs.serverCertificate() : m_certs.wrongNameCertificate(),
                          otherAuthority ? m_certs.serverKey() : m_certs.wrongNameKey());
    server.enqueue(FakeSoapServer::Reply::answer("<respuesta/>"));
    HttpOptions options = trusting();
    if (otherAuthority)
        options.caFile = m_certs.otherCaFile();

    const HttpResult r = SoapClient(options).post(QUrl(server.baseAddress() + u"/x"_s), u"a"_s, "<sobre/>");
    QCOMPARE(r.failure, HttpResult::Failure::Tls);
    // requestSent false means the handshake failed before the envelope went out, so no request
    // reached the server.
    QVERIFY(!r.requestSent);
    QVERIFY(!r.reason.isEmpty());
    QVERIFY(server.requests().isEmpty());
}

void TestSoapClient::plainHttpOnlyWhenAllowed() {
    // Built without certificates, the server listens in plain http.
    FakeSoapServer server;
    server.enqueue(FakeSoapServer::Reply::answer("<respuesta/>"));
    const QUrl address(server.baseAddress() + u"/x"_s);

    HttpOptions options = trusting();
    // Default options refuse http even when the server runs on this machine.
    const HttpResult refused = SoapClient(options).post(address, u"a"_s, "<sobre>secreto</sobre>");
    QCOMPARE(refused.failure, HttpResult::Failure::InsecureAddress);
    QVERIFY(!refused.requestSent);
    QVERIFY(server.requests().isEmpty());

    // With allowInsecureHttp set, the same local address is accepted.
    options.allowInsecureHttp = true;
    const HttpResult allowed = SoapClient(options).post(address, u"a"_s, "<sobre/>");
    QVERIFY2(allowed.answered(), qPrintable(allowed.reason));
    QCOMPARE(server.requests().size(), 1);
}

void TestSoapClient::plainHttpOnlyToThisMachine_data() {
    QTest::addColumn<QString>("address");
    // Neither row is an address of this machine, so both must be refused even with plain http
    // allowed.
    QTest::newRow("another machine") << u"http://192.0.2.10:8080/x"_s;
    QTest::newRow("a name") << u"http://proveedor.invalid/x"_s;
}

// Allowing plain http never lets the account travel in the clear to another host.
void TestSoapClient::plainHttpOnlyToThisMachine() {
    QFETCH(QString, address);
    HttpOptions options = trusting();
    options.allowInsecureHttp = true;
    // The short timeouts keep each row quick even if a connection attempt is made.
    options.connectTimeout = std::chrono::milliseconds(300);
    options.totalTimeout = std::chrono::milliseconds(300);
    const HttpResult r = SoapClient(options).post(QUrl(address), u"a"_s, "<sobre>secreto</sobre>");
    QCOMPARE(r.failure, HttpResult::Failure::InsecureAddress);
    QVERIFY(!r.requestSent);
    // The reason must point the user to https.
    QVERIFY(r.reason.contains(u"https"_s));
}

void TestSoapClient::failures_data() {
    // The reply column holds a Reply::Kind as an int, so -1 can stand for no server at all.
    QTest::addColumn<int>("reply"); // -1: nothing listening
    QTest::addColumn<HttpResult::Failure>("failure");
    QTest::addColumn<bool>("sent");
    QTest::newRow("server hangs") << int(FakeSoapServer::Reply::Kind::Hang) << HttpResult::Failure::Timeout
                                  << true;
    QTest::newRow("connection dropped")
        << int(FakeSoapServer::Reply::Kind::Drop) << HttpResult::Failure::ConnectionLost << true;
    QTest::newRow("nothing listening") << -1 << HttpResult::Failure::CannotConnect << false;
}

void TestSoapClient::failures() {
    QFETCH(int, reply);
    QFETCH(HttpResult::Failure, failure);
    QFETCH(bool, sent);

    QString base;
    std::unique_ptr<FakeSoapServer> server;
    if (reply < 0) {
        // The temporary server is used only to obtain an address. It is destroyed at the end of
        // this statement, so nothing is left listening there when the client connects.
        base = FakeSoapServer(m_certs.serverCertificate(), m_certs.serverKey()).baseAddress();
    } else {
        server = std::make_unique<FakeSoapServer>(m_certs.serverCertificate(), m_certs.serverKey());
        // A reply of the row's kind, with its other fields zero and empty.
        server->enqueue({FakeSoapServer::Reply::Kind(reply), 0, {}});
        base = server->baseAddress();
    }

    QElapsedTimer timer;
    timer.start();
    const HttpResult r = SoapClient(trusting()).post(QUrl(base + u"/x"_s), u"a"_s, "<sobre/>");
    QCOMPARE(r.failure, failure);
    QCOMPARE(r.requestSent, sent);
    QVERIFY(!r.reason.isEmpty());
    // A hang must end through the client's own timeout, not the test runner's.
    QVERIFY(timer.elapsed() < 5000);
}

QTEST_GUILESS_MAIN(TestSoapClient)
#include "tst_soap_client.moc"
