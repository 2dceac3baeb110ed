/*
 * Builds and sends the mail for one stamped document. cuentaCorreo and emisorCorreo gather the
 * account and the issuer's names. armarCorreo turns these and a document into an SMTP server
 * description and a message. EnviarFacturaPorCorreo builds both and hands them to the injected
 * sender. The TLS and plain channels differ in port parsing, recipients, subject, body and
 * attachment naming, and in how they fail: TLS throws, while plain returns a Fallido result.
 */
#include "invoicing/correo_factura.h"

#include "core/config.h"
#include "core/install_settings.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vt::invoicing {

namespace {

bool esReenvio(VarianteCorreo v) {
    return v == VarianteCorreo::ReenvioFactura || v == VarianteCorreo::ReenvioComplemento;
}

// Every line, the last included, ends with CRLF.
QString unirLineas(const QStringList& lineas) {
    QString texto;
    for (const QString& l : lineas)
        texto += l + u"\r\n"_s;
    return texto;
}

// The base name of the two attachments, by variant.
QString nombreAdjunto(VarianteCorreo v, const DocumentoCorreo& d) {
    // Factura32 keeps the PDF's own base name, and resends use the UUID alone. The other variants
    // join reference and UUID: referencia "A15" and uuid "X" give "A15_X", so the files are named
    // A15_X.pdf and A15_X.xml.
    if (v == VarianteCorreo::Factura32)
        return QFileInfo(d.rutaPdf).completeBaseName();
    return esReenvio(v) ? d.uuid : d.referencia + u'_' + d.uuid;
}

QString asuntoTls(VarianteCorreo v, const EmisorCorreo& e, const DocumentoCorreo& d) {
    // Resends name only the UUID. The other variants name the reference and the issuer's RFC and
    // name.
    if (esReenvio(v))
        return u"Factura generada: "_s + d.uuid;
    return u"Factura: "_s + d.referencia + u" Enviada por: "_s + e.rfc + u" - "_s + e.nombre;
}

} // namespace

CuentaCorreo cuentaCorreo(const core::ConfigCache& cache, const core::InstallSettings& settings) {
    // The cache account is used whenever its sender address is set. The fallback has no copy
    // address and a fixed port.
    if (!cache.ConfCuenta.isEmpty())
        return {cache.ConfCuenta,   cache.ConfCuentacopia, cache.ConfSMTPServer,
                cache.ConfSMPTUser, cache.ConfSMTPPass,    cache.ConfSMTPPuerto};
    return {settings.fallbackMailSender(),   QString(),
            settings.fallbackMailServer(),   settings.fallbackMailUser(),
            settings.fallbackMailPassword(), u"587"_s};
}

EmisorCorreo emisorCorreo(const QSqlDatabase& db) {
    vt::db::Query q(db, u"SELECT RFC, RazonSocial FROM View_App_Datos"_s);
    q.exec();
    // With no issuer row, the RFC and name are empty, which leaves the subject's issuer part blank
    // instead of failing.
    if (!q.next())
        return {};
    return {q.text(u"RFC"_s).trimmed(), q.text(u"RazonSocial"_s).trimmed()};
}

CorreoArmado armarCorreo(VarianteCorreo variante, const AjustesCorreo& ajustes, const CuentaCorreo& cuenta,
                         const EmisorCorreo& emisor, const DocumentoCorreo& documento) {
    CorreoArmado c;
    net::MailMessage& m = c.mensaje;
    m.from = cuenta.cuenta;
    c.servidor.user = cuenta.usuario;
    c.servidor.password = cuenta.password;
    c.servidor.caFile = ajustes.caFile;
    // Both attachments share one base name and differ only in extension and MIME type.
    const QString base = nombreAdjunto(variante, documento);
    const net::MailAttachment pdf{documento.rutaPdf, base + u".pdf"_s, u"application/pdf"_s};
    const net::MailAttachment xml{documento.rutaXml, base + u".xml"_s, u"text/xml"_s};

    // The server text is "host" or "host:port" on both channels; without a
    // port in it, the account's port.
    QString host = cuenta.servidor.trimmed();
    QString puerto = cuenta.puerto.trimmed();
    // Splits at the last colon: "mail.host:2525" gives host "mail.host" and port "2525".
    // "mail.host:" drops the colon but keeps the account's port.
    if (const qsizetype dos = host.lastIndexOf(u':'); dos >= 0) {
        if (!host.mid(dos + 1).isEmpty())
            puerto = host.mid(dos + 1);
        host = host.left(dos);
    }
    c.servidor.host = host;

    if (ajustes.usarTls) {
        c.servidor.security = net::SmtpServer::Security::StartTls;
        bool ok = false;
        // The port comes from the server text or the account. A non-number throws here, before
        // anything is sent.
        c.servidor.port = puerto.toInt(&ok);
        if (!ok)
            throw BusinessError(u"'"_s + puerto + u"' no es un número de puerto válido"_s);
        // An empty customer address or copy is left out, so the message may go to the copy only,
        // or to nobody.
        if (!documento.destinatario.isEmpty())
            m.to.append(documento.destinatario);
        if (!cuenta.copia.isEmpty())
            m.to.append(cuenta.copia);
        m.subject = asuntoTls(variante, emisor, documento);
        const QString cuerpo =
            unirLineas({u"Hola buen día!"_s, u" "_s, ajustes.mensajeCorreo, u" "_s,
                        u"Factura generada en Vorlim Tamberio 2.0"_s, u" "_s, ajustes.paginaFabricante});
        // Text first, then the PDF, then the XML, attached under the shared base name.
        m.parts = {net::MailPart::textPart(cuerpo), net::MailPart::filePart(pdf),
                   net::MailPart::filePart(xml)};
        return c;
    }

    c.servidor.security = net::SmtpServer::Security::Plain;
    c.servidor.port = puerto.toInt(); // not a number: 0, which the sender refuses
    // The customer address is added even when empty, but EnviarFacturaPorCorreo does not call the
    // sender on this channel without one.
    m.to.append(documento.destinatario);
    if (!cuenta.copia.isEmpty()) {
        // Resends and Factura32 carry the copy as CC. Factura33 and Complemento put it among the
        // To recipients.
        if (esReenvio(variante) || variante == VarianteCorreo::Factura32)
            m.cc.append(cuenta.copia);
        else
            m.to.append(cuenta.copia);
    }
    m.subject = u"Factura Generada"_s;
    m.extraHeaders = {u"X-Mailer: Cliente"_s};
    const QString cierre = esReenvio(variante) ? u"Factura creada con Vorlim Cambrelino 4.0"_s
                                               : u"Factura creada con Vorlim Tamberio 2.0"_s;
    const QString cuerpo = unirLineas({u"Hola buen día!"_s, u" "_s, ajustes.mensajeCorreo, u" "_s,
                                       cierre + u", "_s + ajustes.paginaFabricante});
    // Files go by their full paths, so the recipient sees their own names.
    const net::MailAttachment pdfRuta{documento.rutaPdf, {}, pdf.mimeType};
    const net::MailAttachment xmlRuta{documento.rutaXml, {}, xml.mimeType};
    // The body part appears twice, once before each file.
    m.parts = {net::MailPart::textPart(cuerpo), net::MailPart::filePart(pdfRuta),
               net::MailPart::textPart(cuerpo), net::MailPart::filePart(xmlRuta)};
    return c;
}

ResultadoCorreo EnviarFacturaPorCorreo(bool enviar, VarianteCorreo variante, const AjustesCorreo& ajustes,
                                       const CuentaCorreo& cuenta, const EmisorCorreo& emisor,
                                       const DocumentoCorreo& documento, const EnvioCorreo& envio) {
    // When disabled, nothing is built or sent, and the default result is SinEnvio with no message.
    if (!enviar)
        return {};
    const CorreoArmado c = armarCorreo(variante, ajustes, cuenta, emisor, documento);
    // On TLS a failed send throws the sender's reason. On success, a message to show is returned
    // only for Factura32.
    if (ajustes.usarTls) {
        const net::MailResult r = envio(c.servidor, c.mensaje);
        if (!r.sent)
            throw BusinessError(r.reason);
        return {ResultadoCorreo::Estado::Enviado,
                variante == VarianteCorreo::Factura32 ? kCorreoEnviado : QString()};
    }
    // A customer without an address is a failure on this channel, copy or not.
    net::MailResult r{false, u"El cliente no tiene correo electrónico."_s, false};
    // r holds the prefilled failure and is replaced only by a real attempt.
    if (!documento.destinatario.isEmpty())
        r = envio(c.servidor, c.mensaje);
    // The failure is logged with its reason and returned, not thrown.
    if (!r.sent) {
        qCWarning(lcInvoicing) << "invoice mail not sent:" << r.reason;
        // Refusing to send the login in the clear is the user's to fix: say so.
        return {ResultadoCorreo::Estado::Fallido, r.insecure ? kCorreoFallido + u' ' + r.reason : kCorreoFallido};
    }
    // On plain success, a message to show is returned for resends and Factura32. Factura33 and
    // Complemento get an empty message.
    return {ResultadoCorreo::Estado::Enviado,
            esReenvio(variante) || variante == VarianteCorreo::Factura32 ? kCorreoEnviado : QString()};
}

} // namespace vt::invoicing
