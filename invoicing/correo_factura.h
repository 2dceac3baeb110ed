#pragma once

// Sending the PDF and the XML of a stamped document to the customer by e-mail.
// Two channels, chosen by setting 32: SMTP switched to TLS by STARTTLS (the
// server's certificate verified), or plain SMTP with a MIME message of its own
// shape. Each caller has its own wording (VarianteCorreo).

#include "platform/net/mailer.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace core {
struct ConfigCache;
class InstallSettings;
} // namespace core

namespace vt::invoicing {

enum class VarianteCorreo {
    Factura33,          // a CFDI 3.3 invoice right after stamping
    Factura32,          // a CFDI 3.2 invoice right after stamping: files named as on disk, copy as CC
    Complemento,        // a payment complement right after stamping
    ReenvioFactura,     // resending a stored invoice
    ReenvioComplemento, // resending a stored payment complement
};

// The invoicing screen's copy of the mail settings 152 to 157.
struct CuentaCorreo {
    QString cuenta;   // sender address
    QString copia;    // copy address, may be empty
    QString servidor; // host, on the plain channel optionally ":port"
    QString usuario;
    QString password; // never logged or shown
    QString puerto;   // a number as text
};

// The account of the cache; when its sender address is empty, the fallback
// account of the installation instead: no copy address, port "587".
CuentaCorreo cuentaCorreo(const core::ConfigCache& cache, const core::InstallSettings& settings);

// The issuer as the subject names it: trimmed RFC and RazonSocial of View_App_Datos.
struct EmisorCorreo {
    QString rfc;
    QString nombre;
};
EmisorCorreo emisorCorreo(const QSqlDatabase& db);

// One document to send.
struct DocumentoCorreo {
    QString destinatario; // the customer's Email
    QString rutaPdf;
    QString rutaXml;
    // The invoice's series followed by its folio (Factura33), or the folio
    // text (Complemento); not used when resending.
    QString referencia;
    QString uuid;
};

// What stays the same for every message of a run.
struct AjustesCorreo {
    bool usarTls = false;     // setting 32
    QString mensajeCorreo;    // setting 33
    QString paginaFabricante; // the web address of the software's maker
    QString caFile;           // trusted authorities instead of the system's (tests)
};

struct CorreoArmado {
    net::SmtpServer servidor;
    net::MailMessage mensaje;
};

// Builds the message and where it goes, by channel and variant. On the TLS
// channel a port that is not a number throws vt::BusinessError.
CorreoArmado armarCorreo(VarianteCorreo variante, const AjustesCorreo& ajustes, const CuentaCorreo& cuenta,
                         const EmisorCorreo& emisor, const DocumentoCorreo& documento);

struct ResultadoCorreo {
    enum class Estado {
        SinEnvio, // setting 158 is not "1": nothing was sent
        Enviado,
        Fallido, // plain channel only: the message was not accepted
    };
    Estado estado = Estado::SinEnvio;
    // What the caller shows; empty: nothing. An error when Fallido, an
    // information otherwise.
    QString mensaje;
};

inline const QString kCorreoFallido = QStringLiteral("Envío de correo fallido!");
inline const QString kCorreoEnviado = QStringLiteral("El correo se ha enviado correctamente!");

using EnvioCorreo = std::function<net::MailResult(const net::SmtpServer&, const net::MailMessage&)>;

// Sends one document when `enviar` (setting 158 is "1"). The plain channel
// reports its outcome in the result and raises nothing; the TLS channel throws
// vt::BusinessError with the failure's own text.
ResultadoCorreo EnviarFacturaPorCorreo(bool enviar, VarianteCorreo variante, const AjustesCorreo& ajustes,
                                       const CuentaCorreo& cuenta, const EmisorCorreo& emisor,
                                       const DocumentoCorreo& documento,
                                       const EnvioCorreo& envio = net::sendMail);

} // namespace vt::invoicing
