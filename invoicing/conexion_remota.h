#pragma once

// Invoices built by the provider: the invoice data of the checked notes sent
// to the provider's service, which builds, seals and stamps a CFDI 3.2 and
// numbers it; then the provider is asked to mail it, and the invoice is
// stored from the stamped XML in one transaction (receivables of credit notes
// raised, header and lines, notes marked, the stamped document) and its QR
// code drawn. The invoice counter is not used: the folio is the provider's.

#include "invoicing/factura32.h"
#include "invoicing/soap_messages.h"
#include "platform/net/soap_client.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace core {
class InstallSettings;
}

namespace vt::invoicing {

// Where the provider-built service is: the installation's address and the
// service's namespace URI (both settings of the installation).
struct ServicioRemoto {
    QString direccion;
    soap::Namespaces namespaces;
    net::HttpOptions http;
};
ServicioRemoto servicioRemoto(const core::InstallSettings& settings);

struct SolicitudFacturaRemota {
    QList<qint64> notas; // in list order
    qint64 cliente = 0;
    QStringList formasDePago;
    bool formaPagoNA = false;
    QString cuenta;
    QString tasa;           // the screen's rate text
    double tasaConfig = 16; // setting 70
    bool impuestosDesdeVentas = false;
    bool noAumentarIva = false;
    bool noDesglosarIva = false;
};

inline const QString kErrorConexionFel =
    QStringLiteral("Error de conexión con FEL, por favor intente de nuevo");

// The invoice data as it is sent, with the figures storage needs.
struct DatosFacturaRemota {
    soap::ComprobanteRemota comprobante;
    QList<NotaVenta> notas;
    vt::Money subtotal; // S, not rounded
    vt::Money iva;      // X
    vt::Money total;    // the sent total
};

// Reads the notes and builds what is sent. Throws vt::BusinessError(kSinNotas)
// without lines, and when the amount is not above zero.
DatosFacturaRemota datosFacturaRemota(const QSqlDatabase& db, const SolicitudFacturaRemota& solicitud);

struct ResultadoFacturaRemota {
    enum class Estado {
        SinConexion, // the service was not reached; nothing stored
        Incierta,    // the request reached it without a readable answer; its notes stay held
        Rechazada,   // the provider refused the data; nothing stored
        Generada,    // stored
    };
    Estado estado = Estado::SinConexion;
    QString mensaje; // what the screen shows for the invoice (refusal, connection)
    bool correoEnviado = false;
    QString mensajeCorreo; // what the screen shows for the mail
    qint64 folio = 0;
    QString uuid;
    QString rutaQr;
    QString rutaXml; // the provider's stamped XML, kept as XML/<folio>_<UUID>.xml
};

// The whole mode. Credentials are settings 71 to 73; place of issue setting 9.
// Once the provider built the invoice it goes through the after-stamp
// sequence (registrarTimbrado): one it cannot record throws
// DocumentoTimbradoSinRegistrar; the mail is asked for last.
ResultadoFacturaRemota emitirFacturaRemota(const QSqlDatabase& db, const QString& installDir,
                                           const SolicitudFacturaRemota& solicitud,
                                           const ServicioRemoto& servicio, const QDateTime& ahora);

// Records a provider-built invoice from its mark (what the screen asked for)
// and its stamped text, through the same after-stamp sequence. Throws
// DocumentoTimbradoSinRegistrar when it still cannot be recorded.
ResultadoTimbrado registrarFacturaRemotaPendiente(const QSqlDatabase& db, const QString& installDir,
                                                  const MarcaTimbrado& marca, const QString& timbrado);

// The provider's mail of one of its invoices (EnviarCFDI).
struct ResultadoEnvioRemoto {
    bool respondio = false; // the service answered
    bool enviado = false;
    QString mensaje; // what the screen shows: information when sent, an error otherwise
};
ResultadoEnvioRemoto enviarCfdiRemoto(const ServicioRemoto& servicio, const soap::Credenciales& credenciales,
                                      const QString& uuid, const QString& email);
// Resends stored invoice `factura` through the provider (its UUID, its
// customer's Email); nothing is asked when no such invoice is stored.
ResultadoEnvioRemoto reenviarFacturaRemota(const QSqlDatabase& db, const QString& installDir, qint64 factura,
                                           const ServicioRemoto& servicio);

} // namespace vt::invoicing
