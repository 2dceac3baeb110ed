#pragma once

// The stamping operations: a document sent to the provider's stamping
// services, and the query of the stamp credits left. Plain logic over the
// SOAP transport, without widgets: the stamping window calls these, shows
// the step texts handed to its progress callback, and shows `message` when
// an operation fails.

#include "invoicing/soap_messages.h"
#include "platform/net/soap_client.h"

#include <QLocale>
#include <QString>

#include <chrono>
#include <functional>

namespace vt::invoicing {

// Where the provider's stamping services are (installation settings).
struct StampingServices {
    QString direccionCfdi33; // scheme and host of the CFDI 3.3 service
    QString direccionCfdi32; // scheme and host of the CFDI 3.2 (2015) service
    soap::Namespaces namespaces;
    net::HttpOptions http;
};

// The stamping account (settings 72 and 73), read afresh for every call.
struct CuentaTimbrado {
    QString usuario;
    QString password;
};

struct StampResult {
    enum class Outcome {
        // The provider stamped the document: xml holds it exactly as received.
        Stamped,
        // The document was certainly not stamped: the provider refused it
        // with its own error in a well-formed answer, or the request never
        // reached it. Its folio may be given back.
        Refused,
        // Anything else after the request was sent (lost connection, timeout,
        // SOAP fault, error status, unreadable answer, no success flag): the
        // provider may have stamped it. The folio must stay taken.
        Unknown,
    };
    Outcome outcome = Outcome::Unknown;
    QString xml;
    // What the window shows the user when not stamped.
    QString message;

    bool stamped() const { return outcome == Outcome::Stamped; }
};

// What a stamping service says of a reference it was sent before.
struct LookupResult {
    enum class Outcome {
        // The provider holds a stamped document under the reference: xml.
        Found,
        // The provider answered, in a well-formed answer, that it has none.
        NotFound,
        // No telling (no answer, fault, error status, unreadable answer).
        Unknown,
    };
    Outcome outcome = Outcome::Unknown;
    QString xml;
    QString message; // the provider's or the transport's text, secrets masked
};

struct CreditsResult {
    bool ok = false;
    QString listado; // may be empty even when ok (no package with stamps left)
    QString message; // what the window shows when not ok
};

// The longest a look-up by reference waits for the provider (connection and
// answer): it runs while the clerk works, and an unanswered one is asked
// again at the next activation of the invoicing screen.
inline constexpr std::chrono::milliseconds kLimiteConsulta{5000};

class Stamper {
public:
    // Receives the window's title and step texts between the steps.
    using Progress = std::function<void(const QString& title, const QString& step)>;
    using AccountSource = std::function<CuentaTimbrado()>;

    Stamper(StampingServices services, AccountSource account, Progress progress = {});

    // Stamps the CFDI 3.3 document of the working file through the CFDI 3.3
    // service; dato is its reference (series and folio, or the complement's).
    // Throws vt::BusinessError, before any call, when the working file is
    // missing or not well-formed.
    StampResult timbrar33(const QString& workingFile, const QString& dato) const;
    // Stamps the CFDI 3.2 document of the working file through the 2015
    // service. Whatever the "Timbrado 2015" setting says, the 2015 answer
    // form is the one read: no other service is called.
    StampResult timbrar(const QString& workingFile, const QString& dato) const;

    // Asks the CFDI 3.3 service, or the 2015 one, for the document it stamped
    // under the reference dato (ConsultarTimbrePorReferencia), waiting at most
    // kLimiteConsulta. Runs on any thread when no progress callback is given.
    LookupResult consultarReferencia33(const QString& dato) const;
    LookupResult consultarReferencia(const QString& dato) const;

    // The credits left, listed as the CFDI 3.3 and the CFDI 3.2 screens show
    // them. The locale gives the short month names of the expiry dates.
    CreditsResult consultar33(const QLocale& locale = QLocale()) const;
    CreditsResult consultar() const;

private:
    void step(const QString& title, const QString& text) const;

    StampingServices m_services;
    AccountSource m_account;
    Progress m_progress;
};

// A text of the provider's (or of the transport's) with the account's own
// password masked: a provider may echo the request back in its error texts.
QString ocultarSecretos(const QString& texto, const CuentaTimbrado& cuenta);

// The document text of a working file as it is sent for stamping. Throws
// vt::BusinessError when the file cannot be read or is not well-formed XML.
QString readWorkingFile(const QString& path);

// The credit listings.
QString listadoCreditos33(const soap::RespuestaCreditos& respuesta, const QLocale& locale = QLocale());
QString listadoCreditos2015(const soap::RespuestaCreditos& respuesta);

} // namespace vt::invoicing
