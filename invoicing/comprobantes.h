#pragma once

#include "invoicing/openssl_sellado.h"
#include "platform/money.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt::invoicing {

inline const QString NamespaceCfdi33 = QStringLiteral("http://www.sat.gob.mx/cfd/3");
inline const QString EsquemaCfdi33 = QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd");
inline const QString NamespacePagos10 = QStringLiteral("http://www.sat.gob.mx/Pagos");
inline const QString EsquemaPagos10 =
    QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos10.xsd");

// The issuer, as the store's data row holds it.
struct Emisor {
    QString rfc;
    QString razonSocial;
    QString regimen; // its first 3 characters are the SAT code
    QString codigoPostal;
};

// How the tax of a sales line is read (settings and options of the invoicing screen).
struct OpcionesImpuestos {
    double tasaIva = 16;               // percent
    bool impuestosDesdeVentas = false; // the taxes-from-sales setting is "1"
    bool noAumentarIva = false;
    bool noDesglosarIva = false;
};

// The tax options as a document held for recording keeps them (its Datos), and back.
void guardarImpuestos(QJsonObject& datos, const OpcionesImpuestos& impuestos);
OpcionesImpuestos impuestosGuardados(const QJsonObject& datos);

// One sales line as the invoice reads it, with its product's SAT data.
struct LineaNota {
    vt::Money precio;
    vt::Money precioSinIva;
    double cantidad = 0;
    vt::Money totalIva;
    QString nombre;
    qint64 idLinea = 0;
    QString claveSat;
    QString unidadSat;
    // Simbolo and Nombre of the SAT unit row of unidadSat (empty when it has none).
    QString unidadSimbolo;
    QString unidadNombre;
    QString codigoOriginal;
};

struct NotaFactura {
    qint64 id = 0;
    bool credito = false;
    QList<LineaNota> lineas;
};

// One concept of the invoice: unit price P, quantity Q, amount A = P × Q and its
// optional transferred tax, with the texts the document carries. A and its tax
// are what the sales line charged, in cents.
struct Concepto {
    qint64 valorUnitario = 0;          // P in millionths (the document's 6 decimals)
    vt::Money precioUnitario;          // P to 4 decimals, as the invoice's lines keep it
    double cantidad = 0;               // Q, 3 decimals
    vt::Money importe;                 // A, in cents
    std::optional<vt::Money> traslado; // tax on A, in cents

    QString claveProdServ;
    QString noIdentificacion;
    QString claveUnidad;
    QString unidad;
    QString descripcion;
};

Concepto conceptoDeLinea(const LineaNota& linea, const OpcionesImpuestos& opciones);

// The unit name a concept carries for a SAT unit: its symbol, or its name when
// the symbol is empty or longer than the 20 characters the document allows,
// cut at the last word that fits when still too long; "Kit" for XKI. Empty when
// the unit has neither (a code not in the catalogue).
QString nombreUnidadSat(const QString& clave, const QString& simbolo, const QString& nombre);

// The SAT payment-form code of the first form chosen on the screen ("99" for "NA").
QString formaDePago(const QStringList& formasElegidas, bool na);

struct Factura33 {
    Emisor emisor;
    QString rfcReceptor;
    QString nombreReceptor;
    QString usoCfdi; // the chosen text; its first 3 characters are the SAT code
    QString serie;
    qint64 folio = 0;
    QDateTime fecha;
    QList<NotaFactura> notas; // in the order they were checked
    OpcionesImpuestos impuestos;
    QStringList formasDePago; // in the order they were checked
    bool formaPagoNA = false;
};

// A sealed document: its XML text (UTF-8), its original string and its seal.
struct DocumentoSellado {
    QByteArray xml;
    QString cadenaOriginal;
    QString sello;
    // The invoice's figures, for storage and the QR code.
    vt::Money subtotal;
    vt::Money totalTraslados;
    vt::Money total;
    QList<Concepto> conceptos;
};

// Builds, seals (SHA-256) and writes an invoice. The sealer must hold the issuer's
// key; its errors pass through unchanged.
DocumentoSellado construirCfdi33(const Factura33& factura, const CertificadoEmisor& certificado,
                                 const IOpenSSL& sellador);

// One invoice settled by a payment.
struct DoctoRelacionado {
    QString idDocumento; // the invoice's UUID
    QString serie;
    QString folio;
    int numParcialidad = 1;
    vt::Money impSaldoAnt;
    vt::Money impPagado;
    vt::Money impSaldoInsoluto;
};

struct ComplementoPago10 {
    Emisor emisor;
    QString rfcReceptor;
    QString nombreReceptor;
    QString folio; // the complement's folio text, "12P"
    QDateTime fecha;
    QDateTime fechaPago;
    QString formaDePago; // the payment's text; its first 2 characters are the SAT code
    vt::Money monto;
    QList<DoctoRelacionado> documentos;
};

DocumentoSellado construirPagos10(const ComplementoPago10& pago, const CertificadoEmisor& certificado,
                                  const IOpenSSL& sellador);

} // namespace vt::invoicing
