#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

namespace vt::net {

// How a SOAP call reaches its server. The server's certificate is always
// verified; a plain http address is refused unless a test server allows it.
struct HttpOptions {
    // Time allowed to open the connection (TCP and TLS handshake).
    std::chrono::milliseconds connectTimeout{15000};
    // Time allowed for the whole exchange, connection included. Stamping a
    // document can take the provider a while, so this is generous.
    std::chrono::milliseconds totalTimeout{120000};
    // A PEM file of trusted authorities used instead of the system's list
    // (a private provider, or the test authority). Empty: the system's list.
    QString caFile;
    // Only for a test server on this machine: lets a plain http address
    // through when its host is a loopback address ("localhost", 127.x.x.x,
    // ::1); any other host is refused whatever this says. The stamping
    // account travels in the request, so a real provider is always reached
    // over https.
    bool allowInsecureHttp = false;
    // The largest answer read, in bytes: a larger one is cut off as it
    // arrives (TooLarge), never held whole.
    qint64 maxAnswerBytes = 64 * 1024 * 1024;
};

// Whether a host names this machine itself: "localhost", 127.x.x.x or ::1.
// Plain connections that carry credentials are only ever allowed to it.
bool isLoopbackHost(const QString& host);

// The outcome of one POST: either the server answered (any HTTP status), or
// the exchange failed before a whole answer arrived.
struct HttpResult {
    enum class Failure {
        None,            // the server answered; see status and body
        InvalidAddress,  // the address is not an http(s) address with a host
        InsecureAddress, // plain http refused
        CannotConnect,   // name not found, connection refused or unreachable
        Tls,             // the secure connection was refused (certificate, handshake)
        Timeout,         // no whole answer within the time allowed
        ConnectionLost,  // the connection broke during the exchange
        TooLarge,        // the answer was longer than HttpOptions::maxAnswerBytes
        Other,
    };

    Failure failure = Failure::None;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // Spanish text for the user when the exchange failed.
    QString reason;
    // False when the request certainly never reached the server (nothing
    // was sent); true when the server may have received it.
    bool requestSent = false;

    bool answered() const { return failure == Failure::None; }
};

// Posts one SOAP 1.1 envelope (text/xml; charset=utf-8, with the SOAPAction
// header) and waits for the answer. Blocking; one call, one connection.
class SoapClient {
public:
    explicit SoapClient(HttpOptions options = {});

    HttpResult post(const QUrl& address, const QString& soapAction, const QByteArray& envelope) const;

    const HttpOptions& options() const { return m_options; }

private:
    HttpOptions m_options;
};

} // namespace vt::net
