/*
 * Sends a working-file document, or a query, to one of the provider's two stamping services and
 * turns the exchange into a result the stamping window can act on. Each Stamper operation reads
 * the account through its account callback and builds a request with the soap functions. It then
 * hands the request to exchange, which posts it with a fresh client and sorts how the exchange
 * ended into Result, Refused or Unknown before the answer is looked at. The operation then maps
 * that, with the answer's success flag and whether that flag was read, onto a StampResult,
 * LookupResult or CreditsResult. Provider and transport texts pass through ocultarSecretos before
 * they reach a message.
 */
#include "invoicing/stamping.h"

#include "core/install_settings.h"

#include "platform/errors.h"
#include "platform/logging.h"

#include <QFile>

#include <QXmlStreamReader>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vt::invoicing {

namespace {

// Titles handed to the progress callback, and the generic text that timbrar and both credit
// queries show in place of transport details.
const QString kTituloTimbrado = u"Timbrando CFDi"_s;
const QString kTituloConsulta = u"Consultando Timbres"_s;
const QString kErrorFel = u"Error de conexión con FEL, favor de checar conexión a la red"_s;

// How one exchange with a service ended, before its result is looked at.
struct Exchange {
    // Result means the answer was read into the caller's struct. Refused means nothing reached the
    // provider: the address is empty or the request was never sent. Unknown means the request was
    // sent but no trustworthy answer came back.
    enum class Kind { Result, Refused, Unknown };
    Kind kind = Kind::Unknown;
    QString errorKind; // a short name of the kind of error
    QString errorText;
};

// T is the answer struct and Reader parses the body into something carrying kind, fault, problem
// and result. The result is written only on Kind::Result, so on every other ending the caller's
// struct keeps its defaults, with both success flags false.
template <typename T, typename Reader>
Exchange exchange(const StampingServices& services, const QString& baseAddress, const soap::Request& request,
                  Reader read, T& result) {
    // An address never set names the setting to fill, not an empty value.
    if (baseAddress.trimmed().isEmpty()) {
        // The test compares addresses, not text. It names the 3.2 setting only when baseAddress is
        // the very direccionCfdi32 member of the services object passed in; any other reference
        // names the 3.3 setting.
        const QString clave =
            &baseAddress == &services.direccionCfdi32 ? u"Timbrado/Direccion32"_s : u"Timbrado/Direccion33"_s;
        return {Exchange::Kind::Refused, u"Error de conexión"_s,
                u"La dirección del servicio de timbrado está vacía "_s +
                    core::InstallSettings::missing(clave)};
    }
    // A fresh client for every call: nothing survives from one to the next.
    const net::SoapClient client(services.http);
    // serviceUrl joins the configured scheme and host with the request's service name; the SOAP
    // action travels as the header.
    const net::HttpResult http =
        client.post(soap::serviceUrl(baseAddress, request.service), request.soapAction, request.envelope);
    // A request that was sent may have been stamped even without an answer, so it is Unknown. One
    // that was never sent is Refused, which allows its folio to be given back.
    if (!http.answered())
        return {http.requestSent ? Exchange::Kind::Unknown : Exchange::Kind::Refused, u"Error de conexión"_s,
                http.reason};

    // The request reached the server: from here on only the provider's own
    // answer can say the document was not stamped. A fault (which SOAP 1.1
    // sends with status 500) or any other error status may come after the
    // document was stamped.
    const auto answer = read(http.body);
    using Kind = typename decltype(answer)::Kind;
    // The fault is checked before the status because SOAP 1.1 faults arrive with status 500;
    // checking the status first would replace the provider's fault text with a bare HTTP text. An
    // empty fault message falls back to the fault code.
    if (answer.kind == Kind::Fault)
        return {Exchange::Kind::Unknown, u"Falla SOAP"_s,
                answer.fault.message.isEmpty() ? answer.fault.code : answer.fault.message};
    // Any status outside 200 to 299 without a fault, for example 502, becomes "Error HTTP 502" and
    // the outcome Unknown.
    if (http.status < 200 || http.status >= 300)
        return {Exchange::Kind::Unknown, u"Error HTTP %1"_s.arg(http.status),
                u"El servidor respondió con el estado HTTP %1."_s.arg(http.status)};
    if (answer.kind == Kind::Malformed)
        return {Exchange::Kind::Unknown, u"Respuesta no válida"_s, answer.problem};
    // The answer is copied out only when it was well-formed and came with a 2xx status.
    result = answer.result;
    return {Exchange::Kind::Result, {}, {}};
}

// The services with their waits bounded for a look-up by reference.
StampingServices paraConsulta(StampingServices s) {
    s.http.connectTimeout = std::min<std::chrono::milliseconds>(s.http.connectTimeout, kLimiteConsulta);
    s.http.totalTimeout = std::min<std::chrono::milliseconds>(s.http.totalTimeout, kLimiteConsulta);
    return s;
}

// Only Refused keeps its meaning; every other kind passed here becomes Unknown, so the folio stays
// taken.
StampResult::Outcome outcomeOf(Exchange::Kind kind) {
    return kind == Exchange::Kind::Refused ? StampResult::Outcome::Refused : StampResult::Outcome::Unknown;
}

// Found needs both the success flag and a non-empty XML. NotFound needs an explicit false that was
// read from the answer. Success without XML, or a missing flag, falls through to Unknown with a
// fixed text. Only non-Found endings are logged.
LookupResult lookupResult(const Exchange& ex, bool exitosa, bool exitosaLeida, const QString& xml,
                          const QString& error, const QString& detalle, const CuentaTimbrado& cuenta,
                          const QString& dato) {
    LookupResult r;
    if (ex.kind != Exchange::Kind::Result) {
        r.message = ocultarSecretos(ex.errorKind + u": "_s + ex.errorText, cuenta);
    } else if (exitosa && !xml.isEmpty()) {
        r.outcome = LookupResult::Outcome::Found;
        r.xml = xml;
        return r;
    } else if (!exitosa && exitosaLeida) {
        r.outcome = LookupResult::Outcome::NotFound;
        r.message = ocultarSecretos(error + u" - "_s + detalle, cuenta);
    } else {
        r.message = u"La respuesta del proveedor no indica si el comprobante fue timbrado."_s;
    }
    qCInfo(lcInvoicing) << "Lookup of" << dato
                        << (r.outcome == LookupResult::Outcome::NotFound ? "not found:" : "unknown:")
                        << r.message;
    return r;
}

QString yesNo(bool value) {
    return value ? u"Si"_s : u"No"_s;
}

} // namespace

// The account callback is stored rather than called here, so each operation reads the account
// afresh.
Stamper::Stamper(StampingServices services, AccountSource account, Progress progress)
    : m_services(std::move(services))
    , m_account(std::move(account))
    , m_progress(std::move(progress)) {}

// Without a callback the steps are skipped, which lets the look-ups run with no window.
void Stamper::step(const QString& title, const QString& text) const {
    if (m_progress)
        m_progress(title, text);
}

// The working file is read before anything is sent, so a missing or malformed file throws
// BusinessError without a network call. The answer is then judged in order: transport ending,
// missing flag, explicit refusal, success without XML, and stamped.
StampResult Stamper::timbrar33(const QString& workingFile, const QString& dato) const {
    step(kTituloTimbrado, u"Creando Xml..."_s);
    const QString documento = readWorkingFile(workingFile);
    step(kTituloTimbrado, u"Cargando Configuración..."_s);
    // Without an account source, empty credentials are sent and the provider's answer decides the
    // outcome.
    const CuentaTimbrado cuenta = m_account ? m_account() : CuentaTimbrado{};
    step(kTituloTimbrado, u"Enviando XML para timbrado..."_s);

    const soap::Request request =
        soap::timbrarCFDI33(m_services.namespaces, cuenta.usuario, cuenta.password, documento, dato);
    soap::RespuestaTFD33 respuesta;
    const Exchange ex =
        exchange(m_services, m_services.direccionCfdi33, request, soap::readTimbrarCFDI33, respuesta);

    StampResult result;
    // Shared by the failure paths that are not the provider's explicit refusal: it sets the
    // outcome, prefixes the kind, masks the password and logs a warning.
    const auto failure = [&](StampResult::Outcome outcome, const QString& kind, const QString& text) {
        result.outcome = outcome;
        result.message =
            ocultarSecretos(kind + u" Error generado en el proceso de timbrado. Mensaje: "_s + text, cuenta);
        qCWarning(lcInvoicing) << "Stamping" << dato << "failed:" << result.message;
        return result;
    };
    if (ex.kind != Exchange::Kind::Result)
        return failure(outcomeOf(ex.kind), ex.errorKind, ex.errorText);
    // The flag is false both by default and when "false" is read, so OperacionExitosaLeida tells a
    // refusal apart from an answer that never said.
    if (!respuesta.OperacionExitosa && !respuesta.OperacionExitosaLeida)
        return failure(StampResult::Outcome::Unknown, u"Respuesta no válida"_s,
                       u"La respuesta del proveedor no indica si el documento fue timbrado."_s);
    // Only an explicit false in a well-formed answer counts as Refused, and it shows the
    // provider's own error and detail texts.
    if (!respuesta.OperacionExitosa) {
        result.outcome = StampResult::Outcome::Refused;
        result.message = ocultarSecretos(
            u"Error!!!"_s + respuesta.MensajeError + u" - "_s + respuesta.MensajeErrorDetallado, cuenta);
        qCInfo(lcInvoicing) << "Stamping" << dato << "refused:" << result.message;
        return result;
    }
    if (respuesta.XMLResultado.isEmpty()) {
        // Success without the stamped document: the stamp may well exist.
        return failure(StampResult::Outcome::Unknown, u"Respuesta no válida"_s,
                       u"El proveedor informó un timbrado exitoso pero no devolvió el XML timbrado."_s);
    }
    step(kTituloTimbrado, u"Timbrado exitoso, guardando factura..."_s);
    result.outcome = StampResult::Outcome::Stamped;
    result.xml = respuesta.XMLResultado;
    return result;
}

// Follows the same checks as timbrar33 against the 2015 service. Transport and unreadable-answer
// failures show only kErrorFel, and their details go to the log alone.
StampResult Stamper::timbrar(const QString& workingFile, const QString& dato) const {
    step(kTituloTimbrado, u"Creando Xml..."_s);
    const QString documento = readWorkingFile(workingFile);
    step(kTituloTimbrado, u"Cargando Configuración..."_s);
    const CuentaTimbrado cuenta = m_account ? m_account() : CuentaTimbrado{};
    step(kTituloTimbrado, u"Enviando XML para timbrado..."_s);

    const soap::Request request =
        soap::timbrarCFDI2015(m_services.namespaces, cuenta.usuario, cuenta.password, documento, dato);
    soap::RespuestaTFD respuesta;
    const Exchange ex =
        exchange(m_services, m_services.direccionCfdi32, request, soap::readTimbrarCFDI2015, respuesta);

    StampResult result;
    if (ex.kind != Exchange::Kind::Result) {
        qCWarning(lcInvoicing) << "Stamping" << dato << "failed:" << ex.errorKind
                               << ocultarSecretos(ex.errorText, cuenta);
        result.outcome = outcomeOf(ex.kind);
        result.message = kErrorFel;
        if (m_services.direccionCfdi32.trimmed().isEmpty()) // says which setting to fill
            result.message += u"\n\n"_s + ex.errorText;
        return result;
    }
    // No flag read means the provider may still have stamped the document, so the outcome is
    // Unknown, not Refused.
    if (!respuesta.OperacionExitosa && !respuesta.OperacionExitosaLeida) {
        qCWarning(lcInvoicing) << "Stamping" << dato << "answered without a success flag";
        result.outcome = StampResult::Outcome::Unknown;
        result.message = kErrorFel;
        return result;
    }
    if (!respuesta.OperacionExitosa) {
        result.outcome = StampResult::Outcome::Refused;
        result.message = ocultarSecretos(
            u"Error!!!"_s + respuesta.MensajeError + u" - "_s + respuesta.MensajeErrorDetallado, cuenta);
        qCInfo(lcInvoicing) << "Stamping" << dato << "refused:" << result.message;
        return result;
    }
    if (respuesta.XMLResultado.isEmpty()) {
        qCWarning(lcInvoicing) << "Stamping" << dato << "succeeded without a stamped document";
        result.outcome = StampResult::Outcome::Unknown;
        result.message = kErrorFel;
        return result;
    }
    step(kTituloTimbrado, u"Timbrado exitoso, guardando factura..."_s);
    result.outcome = StampResult::Outcome::Stamped;
    result.xml = respuesta.XMLResultado;
    return result;
}

// Every ending other than Result shows kErrorFel. A read answer whose flag is false, whether
// explicit or missing, is a failure carrying the provider's masked error text.
CreditsResult Stamper::consultar33(const QLocale& locale) const {
    const CuentaTimbrado cuenta = m_account ? m_account() : CuentaTimbrado{};
    step(kTituloConsulta, u"Solicitando Información..."_s);
    soap::RespuestaCreditos respuesta;
    const Exchange ex =
        exchange(m_services, m_services.direccionCfdi33,
                 soap::consultarCreditos33(m_services.namespaces, cuenta.usuario, cuenta.password),
                 soap::readConsultarCreditos33, respuesta);
    if (ex.kind != Exchange::Kind::Result)
        return {false, {}, kErrorFel};
    if (!respuesta.OperacionExitosa)
        return {false,
                {},
                ocultarSecretos(u"Error en solicitud de timbres: "_s + respuesta.MensajeError, cuenta)};
    return {true, listadoCreditos33(respuesta, locale), {}};
}

// The 2015 counterpart of consultar33, listed without expiry dates and with no locale involved.
CreditsResult Stamper::consultar() const {
    const CuentaTimbrado cuenta = m_account ? m_account() : CuentaTimbrado{};
    step(kTituloConsulta, u"Solicitando Información..."_s);
    soap::RespuestaCreditos respuesta;
    const Exchange ex =
        exchange(m_services, m_services.direccionCfdi32,
                 soap::consultarCreditos2015(m_services.namespaces, cuenta.usuario, cuenta.password),
                 soap::readConsultarCreditos2015, respuesta);
    if (ex.kind != Exchange::Kind::Result)
        return {false, {}, kErrorFel};
    if (!respuesta.OperacionExitosa)
        return {false,
                {},
                ocultarSecretos(u"Error en solicitud de timbres: "_s + respuesta.MensajeError, cuenta)};
    return {true, listadoCreditos2015(respuesta), {}};
}

// Uses the bounded copy of the services, so the look-up waits at most kLimiteConsulta.
LookupResult Stamper::consultarReferencia33(const QString& dato) const {
    const CuentaTimbrado cuenta = m_account ? m_account() : CuentaTimbrado{};
    step(kTituloConsulta, u"Consultando comprobante "_s + dato + u"..."_s);
    soap::RespuestaTFD33 respuesta;
    const Exchange ex = exchange(
        paraConsulta(m_services), m_services.direccionCfdi33,
        soap::consultarTimbrePorReferencia33(m_services.namespaces, cuenta.usuario, cuenta.password, dato),
        soap::readConsultarTimbrePorReferencia33, respuesta);
    return lookupResult(ex, respuesta.OperacionExitosa, respuesta.OperacionExitosaLeida,
                        respuesta.XMLResultado, respuesta.MensajeError, respuesta.MensajeErrorDetallado,
                        cuenta, dato);
}

LookupResult Stamper::consultarReferencia(const QString& dato) const {
    const CuentaTimbrado cuenta = m_account ? m_account() : CuentaTimbrado{};
    step(kTituloConsulta, u"Consultando comprobante "_s + dato + u"..."_s);
    soap::RespuestaTFD respuesta;
    const Exchange ex = exchange(
        paraConsulta(m_services), m_services.direccionCfdi32,
        soap::consultarTimbrePorReferencia2015(m_services.namespaces, cuenta.usuario, cuenta.password, dato),
        soap::readConsultarTimbrePorReferencia2015, respuesta);
    return lookupResult(ex, respuesta.OperacionExitosa, respuesta.OperacionExitosaLeida,
                        respuesta.XMLResultado, respuesta.MensajeError, respuesta.MensajeErrorDetallado,
                        cuenta, dato);
}

// An empty password leaves the text unchanged. A password such as a&b also appears inside XML text
// as a&amp;b, so the escaped form is replaced as well, but only when escaping changes the
// password.
QString ocultarSecretos(const QString& texto, const CuentaTimbrado& cuenta) {
    QString r = texto;
    const QString secreto = cuenta.password;
    if (!secreto.isEmpty()) {
        r.replace(secreto, u"********"_s);
        // The same secret as it travels inside XML text.
        const QString escapado = secreto.toHtmlEscaped();
        if (escapado != secreto)
            r.replace(escapado, u"********"_s);
    }
    return r;
}

// Drops a leading UTF-8 byte order mark, then parses the whole document just to prove that it is
// well-formed and has at least one element. The text returned is the UTF-8 decoding of the bytes
// without the mark.
QString readWorkingFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BusinessError(u"No se pudo leer el archivo %1: %2"_s.arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    QXmlStreamReader reader(bytes);
    bool hasRoot = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            hasRoot = true;
    }
    // A parse error is reported with the reader's own text; a file without any element is reported
    // as having no content.
    if (reader.hasError() || !hasRoot)
        throw BusinessError(u"El archivo %1 no es un XML válido: %2"_s.arg(
            path, reader.hasError() ? reader.errorString() : u"no tiene contenido"_s));
    return QString::fromUtf8(bytes);
}

// The header line is always present. Only the last five packages are considered: with 8 packages
// the loop covers indices 3 to 7. Those without a valid expiry date are skipped, so fewer than
// five lines can follow. Dates use the locale's short month name, as in 05/ene/2024 for Spanish.
QString listadoCreditos33(const soap::RespuestaCreditos& respuesta, const QLocale& locale) {
    QString listado = u"-- ÚLTIMOS 5 PAQUETES ADQUIRIDOS --\r\n"_s;
    const qsizetype count = respuesta.Paquetes.size();
    for (qsizetype i = qMax<qsizetype>(0, count - 5); i < count; ++i) {
        const soap::DetallesPaqueteCreditos& p = respuesta.Paquetes.at(i);
        if (!p.FechaVencimiento.isValid())
            continue; // its line cannot be formed
        listado += u"*"_s + p.Paquete + u". Usados: "_s + QString::number(p.TimbresUsados) +
                   u", Restantes: "_s + QString::number(p.TimbresRestantes) + u", En Uso: "_s +
                   yesNo(p.EnUso) + u", Expiración: "_s +
                   locale.toString(p.FechaVencimiento.date(), u"dd/MMM/yyyy"_s) + u"\r\n"_s;
    }
    return listado;
}

// Lists only packages with stamps left, each entry ending in " - ", so the listing is empty when
// no package has any left.
QString listadoCreditos2015(const soap::RespuestaCreditos& respuesta) {
    QString listado;
    for (const soap::DetallesPaqueteCreditos& p : respuesta.Paquetes) {
        if (p.TimbresRestantes <= 0)
            continue;
        listado += p.Paquete + u" Timbres Usados: "_s + QString::number(p.TimbresUsados) + u" Restantes: "_s +
                   QString::number(p.TimbresRestantes) + u" En Uso: "_s + yesNo(p.EnUso) + u" - "_s;
    }
    return listado;
}

} // namespace vt::invoicing
