/*
 * Sends one e-mail over SMTP with libcurl. sendMail first refuses a bad server, address or
 * attachment with a Spanish reason, then builds the envelope, the headers and a MIME body of text
 * and file parts, and runs a single blocking transfer. The helpers keep header values on one line,
 * decide when TLS must be required and map a libcurl failure code to a sentence the user reads.
 * Each libcurl object is owned by a unique_ptr, so it is freed on every return path.
 */
#include "platform/net/mailer.h"
#include "platform/net/soap_client.h"

#include "platform/clock.h"
#include "platform/holding.h"
#include "platform/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace vt::net {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so call_once runs it a single time however many threads
    // send mail.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

MailResult refused(const QString& reason) {
    return {false, reason, false};
}

// An address that cannot change the SMTP commands or headers it goes into.
bool isSafeAddress(const QString& address) {
    // Whitespace, angle brackets, quotes, parentheses, commas and semicolons could close the
    // "<...>" an address is wrapped in or start another address, so any of them refuses it. Beyond
    // needing an '@', the form is not checked.
    static const QRegularExpression bad(u"[\\s<>\"(),;]"_s);
    return !address.isEmpty() && address.contains(u'@') && !address.contains(bad);
}

QByteArray oneLine(const QString& value) {
    QString v = value;
    // A CR or LF in a value would start a new header line, so spaces take their place.
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    return v.toUtf8();
}

QByteArray rfc2822Date(const QDateTime& when) {
    // Converts seconds to minutes: an offset of -21600 seconds gives -360 and the zone "-0600".
    const int offset = when.offsetFromUtc() / 60;
    const QString zone =
        QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60);
    // The C locale keeps day and month names in English, as the Date header requires.
    return (QLocale::c().toString(when, u"ddd, dd MMM yyyy HH:mm:ss"_s) + u' ' + zone).toLatin1();
}

// On the plain channel a login to another machine must go over TLS.
bool needsTls(const SmtpServer& server) {
    // A Plain server on loopback, or one without a user, only tries TLS; see where CURLOPT_USE_SSL
    // is set.
    return server.security == SmtpServer::Security::StartTls ||
           (!server.user.isEmpty() && !isLoopbackHost(server.host.trimmed()));
}

QString reasonFor(CURLcode code, const SmtpServer& server, const char* detail) {
    const QString where = server.host + u':' + QString::number(server.port);
    const QString extra =
        detail && *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return u"No fue posible conectar con el servidor de correo "_s + where + u'.';
    case CURLE_OPERATION_TIMEDOUT:
        return u"El servidor de correo "_s + where + u" no respondió a tiempo."_s;
    case CURLE_USE_SSL_FAILED:
        // Only on the plain channel is this failure the program's own demand for TLS before a
        // login, so only then does the message say the credentials were kept back.
        if (server.security == SmtpServer::Security::Plain)
            return u"El servidor de correo "_s + where +
                   u" no ofrece una conexión segura (STARTTLS); el usuario y la contraseña no se envían sin "
                   u"cifrar, por lo que el correo no se envió."_s;
        return u"El servidor de correo no ofrece una conexión segura (STARTTLS)."_s;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
        return u"No fue posible establecer una conexión segura con el servidor de correo "_s + where +
               u".\n\nDetalle: "_s + extra;
    case CURLE_LOGIN_DENIED:
        return u"El servidor de correo rechazó el usuario o la contraseña."_s;
    default:
        return u"El servidor de correo "_s + where + u" no aceptó el mensaje.\n\nDetalle: "_s + extra;
    }
}

} // namespace

QByteArray encodeHeaderValue(const QString& value) {
    const QByteArray line = oneLine(value);
    bool ascii = true;
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    // Any byte of 0x80 or above makes the whole line a base64 encoded word, so a subject with 'ñ'
    // goes as =?UTF-8?B?...?=. Pure ASCII goes as is.
    return ascii ? line : "=?UTF-8?B?" + line.toBase64() + "?=";
}

MailResult sendMail(const SmtpServer& server, const MailMessage& message) {
    // Every check that needs no network comes before libcurl is touched, so a message refused here
    // never opens a connection.
    if (server.host.trimmed().isEmpty())
        return refused(u"No se ha configurado el servidor de correo."_s);
    if (server.port < 1 || server.port > 65535)
        return refused(u"El puerto del servidor de correo no es válido: "_s + QString::number(server.port));
    QUrl url;
    url.setScheme(u"smtp"_s);
    url.setHost(server.host.trimmed(), QUrl::StrictMode);
    url.setPort(server.port);
    if (!url.isValid() || url.host().isEmpty())
        return refused(u"El servidor de correo no es válido: "_s + server.host);
    if (!isSafeAddress(message.from))
        return refused(u"La cuenta de correo de envío no es válida: "_s + message.from);
    const QStringList recipients = message.recipients();
    if (recipients.isEmpty())
        return refused(u"El correo no tiene destinatario."_s);
    for (const QString& r : recipients)
        if (!isSafeAddress(r))
            return refused(u"La dirección de correo no es válida: "_s + r);
    // A missing or unreadable attachment is refused now with its path named, instead of failing
    // midway through the transfer.
    for (const MailPart& p : message.parts)
        if (p.kind == MailPart::Kind::File && !QFileInfo(p.file.path).isReadable())
            return refused(u"No se encontró el archivo adjunto: "_s + p.file.path);

    initCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return refused(u"No fue posible preparar el envío de correo."_s);
    CURL* c = curl.get();

    const QByteArray urlText = url.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray from = '<' + message.from.toUtf8() + '>';
    const QByteArray caFile = QFile::encodeName(server.caFile);
    // Zero-filled, so a buffer still empty after a failure lets reasonFor fall back to
    // curl_easy_strerror.
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // Stops libcurl from using signals for its timeouts, which a multithreaded program needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(server.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(server.totalTimeout.count()));
    // The plain channel still switches to TLS whenever the server offers it,
    // and insists on it before logging in to another machine.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(needsTls(server) ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // Both the certificate chain and the host name are verified; a non-empty caFile replaces the
    // default CA bundle.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());

    curl_slist* rcpt = nullptr;
    QList<QByteArray> rcptTexts;
    // The envelope goes to every address recipients() returns, while the To and Cc headers below
    // name only the to and cc lists.
    for (const QString& r : recipients)
        rcptTexts.append('<' + r.toUtf8() + '>');
    for (const QByteArray& r : rcptTexts)
        rcpt = curl_slist_append(rcpt, r.constData());
    std::unique_ptr<curl_slist, SlistDeleter> rcptList(rcpt);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);

    QList<QByteArray> headerTexts;
    // With a MIME body, libcurl sends these entries as the message's own header lines.
    headerTexts.append("Date: " + rfc2822Date(vt::clock::now()));
    headerTexts.append("From: " + from);
    if (!message.to.isEmpty()) {
        QByteArrayList to;
        for (const QString& a : message.to)
            to.append('<' + a.toUtf8() + '>');
        headerTexts.append("To: " + to.join(", "));
    }
    if (!message.cc.isEmpty()) {
        QByteArrayList cc;
        for (const QString& a : message.cc)
            cc.append('<' + a.toUtf8() + '>');
        headerTexts.append("Cc: " + cc.join(", "));
    }
    headerTexts.append("Subject: " + encodeHeaderValue(message.subject));
    for (const QString& h : message.extraHeaders)
        headerTexts.append(oneLine(h));
    curl_slist* headers = nullptr;
    for (const QByteArray& h : headerTexts)
        headers = curl_slist_append(headers, h.constData());
    std::unique_ptr<curl_slist, SlistDeleter> headerList(headers);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    QList<QByteArray> keep; // texts the parts point at until the transfer ends
    for (const MailPart& p : message.parts) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        if (p.kind == MailPart::Kind::Text) {
            keep.append(p.text.toUtf8());
            curl_mime_data(part, keep.last().constData(), size_t(keep.last().size()));
            curl_mime_type(part, "text/plain; charset=UTF-8");
        } else {
            keep.append(QFile::encodeName(p.file.path));
            curl_mime_filedata(part, keep.last().constData());
            const QString name =
                p.file.displayName.isEmpty() ? QFileInfo(p.file.path).fileName() : p.file.displayName;
            // A double quote in the attachment name would end the quoted filename parameter, so it
            // becomes '_'.
            keep.append(oneLine(name).replace('"', '_'));
            curl_mime_filename(part, keep.last().constData());
            keep.append(p.file.mimeType.isEmpty() ? QByteArray("application/octet-stream")
                                                  : oneLine(p.file.mimeType));
            curl_mime_type(part, keep.last().constData());
        }
        // Every part, text included, is base64-encoded, so 8-bit text and binary files can pass
        // through any server.
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    // This only logs the violation or hands it to the installed handler; the send still goes
    // ahead.
    checkNotHolding(QStringLiteral("sending mail"));
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        // The log names the server and the number of recipients, not their addresses.
        qCWarning(lcNet) << "mail to" << recipients.size() << "recipients through" << server.host
                         << server.port << "failed:" << curl_easy_strerror(code);
        MailResult r = refused(reasonFor(code, server, errorText));
        // insecure marks the one case where a Plain server lacked STARTTLS after TLS had been
        // required for its login.
        r.insecure = code == CURLE_USE_SSL_FAILED && server.security == SmtpServer::Security::Plain;
        return r;
    }
    qCInfo(lcNet) << "mail sent to" << recipients.size() << "recipients through" << server.host
                  << server.port;
    return {true, {}, false};
}

} // namespace vt::net
