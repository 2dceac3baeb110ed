/*
 * Sends a SOAP envelope over HTTP or HTTPS with libcurl and turns the outcome into an HttpResult.
 * post() first refuses a malformed address, a plain http address that is not both allowed and a
 * loopback host, and a SOAPAction that could break its header line. It then sets up one easy
 * handle with certificate checks, timeouts and an answer-size cap, and runs the transfer. collect
 * gathers the body into an Answer. failureOf and reasonOf sort any libcurl error into a Failure
 * category with Spanish text for the user.
 */
#include "platform/net/soap_client.h"

#include "platform/holding.h"
#include "platform/logging.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace vt::net {

namespace {

// curl_global_init must run before any easy handle is made; call_once makes it run only once per
// process, even when several threads post at the same time.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The answer as it arrives, up to its limit; past it the transfer stops.
struct Answer {
    QByteArray body;
    qint64 limit = 0;
    bool tooLarge = false;
};

// libcurl's write callback. Returning a count other than size * count makes libcurl abort the
// transfer with a write error, and tooLarge records that the limit caused it. Example: with a
// limit of 100 and 90 bytes held, a 20-byte chunk gives 110 > 100, so nothing of it is appended. A
// body of exactly the limit is accepted.
size_t collect(char* data, size_t size, size_t count, void* target) {
    auto* answer = static_cast<Answer*>(target);
    const qint64 n = qint64(size * count);
    if (answer->body.size() + n > answer->limit) {
        answer->tooLarge = true;
        return 0; // libcurl ends the transfer with a write error
    }
    answer->body.append(data, qsizetype(n));
    return size * count;
}

// Used with unique_ptr so that the handle and the header list are freed on every return path of
// post().
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

HttpResult failed(HttpResult::Failure failure, const QString& reason) {
    HttpResult r;
    r.failure = failure;
    r.reason = reason;
    return r;
}

// Any code not listed here falls to Other, whose reason text carries libcurl's own message.
HttpResult::Failure failureOf(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return HttpResult::Failure::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpResult::Failure::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpResult::Failure::Tls;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HttpResult::Failure::ConnectionLost;
    default:
        return HttpResult::Failure::Other;
    }
}

// Only the default branch adds libcurl's description of the code. The other branches name just the
// host.
QString reasonOf(HttpResult::Failure failure, const QString& host, CURLcode code) {
    switch (failure) {
    case HttpResult::Failure::CannotConnect:
        return u"No se pudo conectar con el servidor %1."_s.arg(host);
    case HttpResult::Failure::Timeout:
        return u"El servidor %1 no respondió a tiempo."_s.arg(host);
    case HttpResult::Failure::Tls:
        return u"No se pudo establecer una conexión segura con el servidor %1: su certificado no es válido o "
               u"no es de confianza."_s.arg(host);
    case HttpResult::Failure::ConnectionLost:
        return u"Se perdió la conexión con el servidor %1."_s.arg(host);
    case HttpResult::Failure::TooLarge:
        return u"La respuesta del servidor %1 excede el tamaño permitido, por lo que no se leyó."_s.arg(host);
    default:
        return u"Error de comunicación con el servidor %1.\n\nDetalle: %2"_s.arg(
            host, QString::fromUtf8(curl_easy_strerror(code)));
    }
}

} // namespace

bool isLoopbackHost(const QString& host) {
    QString h = host.trimmed().toLower();
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    if (h == u"localhost"_s || h == u"::1"_s || h == u"0:0:0:0:0:0:0:1"_s)
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    const QStringList parts = h.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || p.isEmpty() || p.size() > 3 || v < 0 || v > 255)
            return false;
    }
    return parts.first().toInt() == 127;
}

SoapClient::SoapClient(HttpOptions options)
    : m_options(std::move(options)) {}

HttpResult SoapClient::post(const QUrl& address, const QString& soapAction,
                            const QByteArray& envelope) const {
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return failed(HttpResult::Failure::InvalidAddress,
                      u"La dirección del servicio no es válida: %1"_s.arg(address.toDisplayString()));
    // Plain http passes only when the option is set and the host is a loopback address. Otherwise
    // the request is refused before any connection is made.
    if (scheme == u"http"_s && (!m_options.allowInsecureHttp || !isLoopbackHost(address.host())))
        return failed(
            HttpResult::Failure::InsecureAddress,
            u"La dirección del servicio %1 no usa una conexión segura (https); la conexión fue rechazada."_s
                .arg(address.toDisplayString()));
    // The action is written inside a quoted header line. A CR or LF would split that line, and a
    // quote would close the value early.
    if (soapAction.contains(u'\r') || soapAction.contains(u'\n') || soapAction.contains(u'"'))
        return failed(HttpResult::Failure::InvalidAddress, u"La acción SOAP no es válida."_s);

    initCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return failed(HttpResult::Failure::Other, u"No se pudo preparar la conexión."_s);

    HttpResult result;
    const QByteArray url = address.toEncoded();
    const QByteArray action = "SOAPAction: \"" + soapAction.toUtf8() + '"';
    const QByteArray caFile = m_options.caFile.toLocal8Bit();

    curl_slist* raw = nullptr;
    raw = curl_slist_append(raw, "Content-Type: text/xml; charset=utf-8");
    raw = curl_slist_append(raw, action.constData());
    // An empty "Expect:" removes libcurl's default "Expect: 100-continue" on larger POSTs, so the
    // client does not wait for an interim reply before sending the envelope.
    raw = curl_slist_append(raw, "Expect:");
    std::unique_ptr<curl_slist, SlistDeleter> headers(raw);

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Redirects are not followed, so a 3xx reply comes back as an answered status.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, m_options.allowInsecureHttp ? "http,https" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals, for example for name-lookup timeouts, which matters when
    // several threads post.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 is the setting that checks the certificate's name against the host.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(m_options.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS. The caller's envelope stays alive across curl_easy_perform
    // because it is held by reference for the whole call. The explicit size means the body is not
    // measured with strlen.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, envelope.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(envelope.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    Answer answer;
    answer.limit = m_options.maxAnswerBytes;
    // MAXFILESIZE lets libcurl stop early when the server announces a larger length
    // (CURLE_FILESIZE_EXCEEDED). collect catches bodies that arrive without one. Both cases end as
    // TooLarge below.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_options.maxAnswerBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);

    checkNotHolding(QStringLiteral("a SOAP call to ") + address.host());
    const CURLcode code = curl_easy_perform(c);

    // The request size counts bytes actually sent. It is zero when, for example, the connection
    // was never made, and nonzero when a timeout struck after sending. This tells the caller
    // whether the server may have acted on the request.
    long requestSize = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestSize);
    result.requestSent = requestSize > 0;

    // A write error caused by the size cap is reported as TooLarge rather than Other. Any libcurl
    // success, whatever the HTTP status (a 500 fault included), counts as answered.
    if (code != CURLE_OK) {
        result.failure = answer.tooLarge || code == CURLE_FILESIZE_EXCEEDED ? HttpResult::Failure::TooLarge
                                                                            : failureOf(code);
        result.reason = reasonOf(result.failure, address.host(), code);
        qCWarning(lcNet) << "POST" << address.toDisplayString() << "failed:" << curl_easy_strerror(code);
        return result;
    }

    result.body = std::move(answer.body);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    char* type = nullptr;
    // The string belongs to the handle and is freed with it at return, so it is copied first. It
    // is null when the answer had no Content-Type.
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
    if (type)
        result.contentType = QByteArray(type);
    qCDebug(lcNet) << "POST" << address.toDisplayString() << "answered" << result.status;
    return result;
}

} // namespace vt::net
