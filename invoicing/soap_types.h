#pragma once

// The data carried by the stamping provider's services, member by member and
// in the order they travel. Members that the provider treats as optional are
// std::optional: unset ones are not sent. "Nillable" members are always sent,
// as an empty nil element when unset. Decimals are text the caller formats.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vt::invoicing::soap {

// --- CFDI 3.3 (IWSCFDI33) and 2015 CFDI 3.2 (IWSTFD) stamping services ---

struct Timbre33 {
    QString Estado;
    QDateTime FechaTimbrado; // null when missing
    QString NumeroCertificadoSAT;
    QString SelloCFD;
    QString SelloSAT;
    QString UUID;
};
using Timbre = Timbre33; // the 2015 service's stamp has the same members

struct RespuestaTFD33 {
    QString CodigoConfirmacion;
    QString CodigoRespuesta;
    std::optional<qint64> CreditosRestantes;
    QString MensajeError;
    QString MensajeErrorDetallado;
    bool OperacionExitosa = false;
    // OperacionExitosa came as an explicit "true" or "false".
    bool OperacionExitosaLeida = false;
    QString PDFResultado;
    Timbre33 Timbre;
    QString XMLResultado;
};

struct RespuestaTFD {
    QString CodigoRespuesta;
    QString MensajeError;
    QString MensajeErrorDetallado;
    bool OperacionExitosa = false;
    bool OperacionExitosaLeida = false; // as in RespuestaTFD33
    QString PDFResultado;
    soap::Timbre Timbre;
    QString XMLResultado;
};

struct DetallesPaqueteCreditos {
    bool EnUso = false;
    QDateTime FechaActivacion;
    QDateTime FechaVencimiento; // null when missing, nil or unreadable
    QString Paquete;
    qint64 Timbres = 0;
    qint64 TimbresRestantes = 0;
    qint64 TimbresUsados = 0;
    bool Vigente = false;
};

struct RespuestaCreditos {
    QString MensajeError;
    bool OperacionExitosa = false;
    QList<DetallesPaqueteCreditos> Paquetes;
};

// --- Provider-built invoices (ConexionRemotaSoap) ---

struct Credenciales {
    std::optional<QString> Usuario;
    std::optional<QString> Cuenta;
    std::optional<QString> Password;
};

struct ReceptorR {
    std::optional<QString> NombreCliente;
    std::optional<QString> Contacto;
    std::optional<QString> emailContacto;
    std::optional<QString> TelefonoContacto;
    std::optional<QString> RFC;
    std::optional<QString> Nombre;
    std::optional<QString> calle;
    std::optional<QString> noExterior;
    std::optional<QString> noInterior;
    std::optional<QString> colonia;
    std::optional<QString> localidad;
    std::optional<QString> referencia;
    std::optional<QString> municipio;
    std::optional<QString> estado;
    std::optional<QString> pais;
    std::optional<QString> codigoPostal;
};

enum class TipoCalculoPartida { PARTIDA, IEPS_GASOLINA, IEPS_TABACO };

struct DetallesConcepto {
    TipoCalculoPartida TipoCalculo = TipoCalculoPartida::PARTIDA;
    QString Descuento; // decimal, required
};

// One invoice line: the six first members are attributes of the element.
struct ConceptoR {
    QString cantidad; // decimal, required
    std::optional<QString> unidad;
    std::optional<QString> noIdentificacion;
    std::optional<QString> descripcion;
    QString valorUnitario; // decimal, required
    QString importe;       // decimal, required
    std::optional<DetallesConcepto> DetalleConcepto;
};

struct TrasladoR {
    std::optional<QString> Impuesto;
    QString Tasa;    // decimal, required
    QString Importe; // decimal, required
    std::optional<QString> NombreImpuesto;
};

struct ImpuestosR {
    QString totalImpuestosRetenidos;   // decimal, required
    QString totalImpuestosTrasladados; // decimal, required
    std::optional<QList<TrasladoR>> Traslados;
};

struct RegimenFiscalR {
    std::optional<QString> Regimen;
};

// The invoice data the provider builds, seals and stamps. The complements and
// the other members this system never sets are not modelled.
struct ComprobanteRemota {
    std::optional<QString> formaDePago;
    std::optional<QString> condicionesDePago;
    QString subTotal;                 // decimal, required
    std::optional<QString> descuento; // decimal, nillable
    std::optional<QString> motivoDescuento;
    std::optional<QString> TipoCambio;
    std::optional<QString> Moneda;
    QString total; // decimal, required
    std::optional<QString> tipoDeComprobante;
    std::optional<QString> metodoDePago;
    std::optional<QString> LugarExpedicion;
    std::optional<QString> NumCtaPago;
    std::optional<QString> FolioFiscalOrig;
    std::optional<QString> SerieFolioFiscalOrig;
    std::optional<QString> FechaFolioFiscalOrig; // date-time, nillable
    std::optional<QString> MontoFolioFiscalOrig; // decimal, nillable
    std::optional<ReceptorR> Receptor;
    std::optional<QList<ConceptoR>> Conceptos;
    std::optional<ImpuestosR> Impuestos;
    std::optional<QList<RegimenFiscalR>> RegimenesFiscales;
    std::optional<QString> Referencia;
    std::optional<QString> ClaveCFDI;
    QString PorcentajeDescuento;            // decimal, required
    std::optional<QString> FechaTipoCambio; // date-time, nillable
    std::optional<QString> ImporteConLetra;
};

struct RespuestaOperacion {
    bool OperacionExitosa = false;
    QString ErrorGeneral;
    QString ErrorDetallado;
    QString XML;
    QString CBB;
    QString PDF;
};

} // namespace vt::invoicing::soap
