#pragma once

// The SOAP 1.1 messages of the stamping provider's three services, written
// and read as pure functions: values in, envelope text out; answer text in,
// values out. Nothing here talks to the network.

#include "invoicing/soap_types.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace vt::invoicing::soap {

enum class Service {
    Cfdi33,        // IWSCFDI33: CFDI 3.3 stamping
    Tfd2015,       // IWSTFD: CFDI 3.2 stamping (2015)
    ConexionRemota // ConexionRemotaSoap: invoices built by the provider
};

// The namespace URIs travel with the service addresses (installation
// settings). The defaults are the ones the provider's WCF services get from
// their framework; the provider-built service has its own URI and no default.
struct Namespaces {
    QString servicio = QStringLiteral("http://tempuri.org/");
    QString datosV33 = QStringLiteral("http://schemas.datacontract.org/2004/07/TES.TFD.V33.Negocios");
    QString datos2015 = QStringLiteral("http://schemas.datacontract.org/2004/07/TES.TFD.Negocios");
    QString conexionRemota; // ends in a slash, e.g. "https://proveedor.example/"
};

// The fixed path of a service.
QString servicePath(Service service);
// A service's address: the installation's base address (scheme and host,
// optionally a port) followed by the service's path.
QUrl serviceUrl(const QString& baseAddress, Service service);

// One request, ready to post.
struct Request {
    Service service;
    QString soapAction;
    QByteArray envelope;
};

Request timbrarCFDI33(const Namespaces& ns, const QString& usuario, const QString& password,
                      const QString& cadenaXML, const QString& referencia);
Request consultarCreditos33(const Namespaces& ns, const QString& usuario, const QString& password);
Request timbrarCFDI2015(const Namespaces& ns, const QString& usuario, const QString& password,
                        const QString& cadenaXML, const QString& referencia);
Request consultarCreditos2015(const Namespaces& ns, const QString& usuario, const QString& password);
// Asks a stamping service for the document it stamped under a reference
// (ConsultarTimbrePorReferencia): usuario, password, referencia.
Request consultarTimbrePorReferencia33(const Namespaces& ns, const QString& usuario, const QString& password,
                                       const QString& referencia);
Request consultarTimbrePorReferencia2015(const Namespaces& ns, const QString& usuario,
                                         const QString& password, const QString& referencia);
Request generarCFDIv32(const Namespaces& ns, const Credenciales& credenciales,
                       const ComprobanteRemota& comprobante);
Request enviarCFDI(const Namespaces& ns, const Credenciales& credenciales, const QString& uuid,
                   const QString& email);

struct SoapFault {
    QString code;
    QString message;
};

// What an answer's text turned out to be.
template <typename T> struct Answer {
    enum class Kind {
        Result,   // a readable result; see result
        Fault,    // the service answered with a SOAP fault; see fault
        Malformed // not a SOAP answer of the expected shape; see problem
    };
    Kind kind = Kind::Malformed;
    T result{};
    SoapFault fault;
    QString problem;
};

// Readers of the answers. Elements are matched by namespace URI and local
// name, whatever prefixes the server chose; members of a result are matched
// by local name. A missing or nil member reads as empty, 0 or false.
Answer<RespuestaTFD33> readTimbrarCFDI33(const QByteArray& answer);
Answer<RespuestaCreditos> readConsultarCreditos33(const QByteArray& answer);
Answer<RespuestaTFD> readTimbrarCFDI2015(const QByteArray& answer);
Answer<RespuestaCreditos> readConsultarCreditos2015(const QByteArray& answer);
// The answers of ConsultarTimbrePorReferencia carry the stamping answer's type.
Answer<RespuestaTFD33> readConsultarTimbrePorReferencia33(const QByteArray& answer);
Answer<RespuestaTFD> readConsultarTimbrePorReferencia2015(const QByteArray& answer);
// The answer of GenerarCFDIv32 and of EnviarCFDI.
Answer<RespuestaOperacion> readRespuestaOperacion(const QByteArray& answer);

} // namespace vt::invoicing::soap
