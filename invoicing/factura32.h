#pragma once

// A CFDI 3.2 invoice from checked sales notes: the folio drawn, the document
// built and sealed (SHA-1) into CFDi/Factura.xml, stamped through the 3.2
// service, then stored in one transaction (header and lines under the folio,
// the notes marked, the stamped document), and its QR code, PDF and XML file
// written as XML/<folio>_<UUID>.

#include "invoicing/antes_de_sellar.h"
#include "invoicing/comprobantes.h"
#include "invoicing/registro_timbrado.h"
#include "invoicing/stamping.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace vt::report {
class Report;
}

namespace vt::invoicing {

inline const QString NamespaceCfdi32 = QStringLiteral("http://www.sat.gob.mx/cfd/3");
inline const QString EsquemaCfdi32 = QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv32.xsd");

// A fiscal address as the 3.2 document writes it.
struct Domicilio32 {
    QString calle;
    QString noExterior;
    QString noInterior; // written only when not empty
    QString colonia;
    QString localidad;
    QString municipio;
    QString estado;
    QString codigoPostal;
};

struct Emisor32 {
    QString rfc;
    QString nombre;
    Domicilio32 domicilio;
    QString regimen;
    QString lugarExpedicion; // Contacto5 as stored
};

struct Receptor32 {
    QString rfc;
    QString nombre;
    Domicilio32 domicilio;
};

// One sales line as both 3.2 modes read it.
struct LineaVenta {
    vt::Money precio;
    vt::Money precioSinIva;
    double cantidad = 0;
    vt::Money totalIva;
    QString nombre;
    QString unidad; // Uni of the product, as stored
    QString parte, marca, modelo, ano;
    QString producto; // the product's id
    QString codigoDeBarras, codigoParte, codigoOriginal;
};

struct NotaVenta {
    qint64 id = 0;
    bool credito = false;
    vt::Money totalIva; // of the note's header
    QList<LineaVenta> lineas;
};

// The checked notes with their lines, in the order given.
QList<NotaVenta> leerNotasVenta(const QSqlDatabase& db, const QList<qint64>& notas);
// The texts of the notes' lines a document carries, for the pre-seal check.
void agregarLineas(QList<TextoComprobante>& textos, const NotaVenta& nota);

// The payment-method codes of the screen's list joined by commas ("01,02"),
// "NA" when NA is checked; entries of other texts add nothing.
QString metodoDePago32(const QStringList& formasElegidas, bool na);

// The unit price of a line in the 3.2 document, before its 4-decimal text.
vt::Money precioUnitario32(const LineaVenta& linea, const OpcionesImpuestos& o);

struct Factura32 {
    Emisor32 emisor;
    Receptor32 receptor;
    QString serie;
    qint64 folio = 0;
    QDateTime fecha;
    QList<NotaVenta> notas; // in list order
    OpcionesImpuestos impuestos;
    QString metodoDePago;
    QString cuenta;
};

struct DocumentoSellado32 {
    QByteArray xml;
    QString cadenaOriginal;
    QString sello;
    vt::Money subtotal; // sum of the amounts, 2 decimals
    vt::Money traslado; // T, 2 decimals
    QString total;      // the document's total text
};

// Builds and seals (SHA-1) the document. The sealer must hold the issuer's key.
DocumentoSellado32 construirCfdi32(const Factura32& factura, const CertificadoEmisor& certificado,
                                   const IOpenSSL& sellador);

struct SolicitudFactura32 {
    QList<qint64> notas;
    qint64 cliente = 0;       // the customer chosen on the screen
    QStringList formasDePago; // in list order
    bool formaPagoNA = false;
    QString cuenta;
    OpcionesImpuestos impuestos; // tasaIva: setting 70
};

struct ServiciosFactura32 {
    QString installDir;
    // Stamps CFDi/Factura.xml of the working folder; the argument is its reference.
    std::function<StampResult(const QString& referencia)> timbrar;
    QDateTime ahora; // now when null
};

struct ResultadoFactura32 {
    enum class Estado {
        Timbrada,  // stored, files written
        Rechazada, // not stamped; the folio was given back when still the last one
        Incierta,  // the provider's answer was lost; the folio stays taken
    };
    Estado estado = Estado::Rechazada;
    qint64 folio = 0;
    QString serie;
    QString referencia;
    QString uuid;
    QString rutaQr;
    QString rutaPdf;
    QString rutaXml;
    QString correoCliente;
};

// Runs the whole build. Fiscal data the tax authority would refuse, a
// certificate out of date or a key that is not its pair throw
// vt::BusinessError before the folio is drawn. No lines: throws
// vt::BusinessError(kSinNotas) after giving the folio back. Seal errors throw
// with their message and leave the folio taken; so do database errors.
ResultadoFactura32 emitirFactura32(const QSqlDatabase& db, const SolicitudFactura32& solicitud,
                                   const ServiciosFactura32& servicios);

// Records a stamped CFDI 3.2 invoice from its mark and its stamped text,
// through the same after-stamp sequence as a fresh stamp. Throws
// DocumentoTimbradoSinRegistrar when it still cannot be recorded.
ResultadoTimbrado registrarFactura32Pendiente(const QSqlDatabase& db, const QString& installDir,
                                              const MarcaTimbrado& marca, const QString& timbrado);

// The stamp values of a stamped 3.2 text, by the 3.2 attribute names.
using Timbre32 = Timbre;

// The invoice template of the 3.2 modes (Reportes/CFDi.vtr) loaded with the
// datasets of one folio; not prepared.
void cargarReporteCfdi(vt::report::Report& reporte, const QSqlDatabase& db, const QString& installDir,
                       qint64 folio);

} // namespace vt::invoicing
