#pragma once

// A CFDI 3.3 invoice from checked sales notes, from the folio to the files:
// the folio drawn (and kept), the document built, sealed and written to the
// working file, stamped, then stored in one transaction (header and lines
// under the folio, the notes marked, the stamped document), and its QR code,
// PDF and XML file written.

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

// What the screen hands over.
struct SolicitudFactura33 {
    QList<qint64> notas; // the checked notes, in list order
    qint64 cliente = 0;  // the customer chosen on the screen
    QStringList formasDePago;
    bool formaPagoNA = false;
    QString usoCfdi; // the chosen text
    QString cuenta;
    OpcionesImpuestos impuestos; // tasaIva: setting 70
};

// What the build needs from its surroundings.
struct ServiciosFactura33 {
    QString installDir; // the working folder; CBBs/, XML/ and Reportes/ inside it
    // Answers a yes/no question (unpaid credit notes); true goes ahead.
    std::function<bool(const QString& pregunta)> confirmar;
    // Stamps Factura.xml of the working folder; the argument is its reference.
    std::function<StampResult(const QString& referencia)> timbrar;
    QDateTime ahora; // the document's date; now when null
};

inline const QString kPreguntaCreditosSinPagar = QStringLiteral(
    "Existen notas a crédito que no se encuentran pagadas, estas seguro de querer facturarlas?");
inline const QString kSinNotas =
    QStringLiteral("Por favor selecciona las notas a incluir en la factura, gracias");
inline const QString kProblemaTimbrado = QStringLiteral("Problema con XML Timbrado: ");

struct ResultadoFactura33 {
    enum class Estado {
        Desistida, // the user did not go ahead; the folio was given back
        Timbrada,  // stored, files written
        Rechazada, // not stamped; the folio was given back when still the last one
        Incierta,  // the provider's answer was lost; the folio stays taken, nothing stored
    };
    Estado estado = Estado::Desistida;
    qint64 folio = 0;
    QString serie;
    QString referencia; // series followed by folio
    QString uuid;
    QString rutaQr;
    QString rutaPdf;
    QString rutaXml;
    QString correoCliente; // the customer's Email
};

// Runs the whole build. A note invoiced or held by a document not yet
// recorded, fiscal data the tax authority would refuse, a certificate out of
// date or a key that is not its pair are refused (vt::BusinessError) before
// the folio is drawn. Seal errors throw vt::BusinessError with their message
// and leave the folio taken; so do database errors before the stamp. Once stamped, a document that cannot be
// recorded throws DocumentoTimbradoSinRegistrar (its text kept in its mark).
ResultadoFactura33 emitirFactura33(const QSqlDatabase& db, const SolicitudFactura33& solicitud,
                                   const ServiciosFactura33& servicios);

// Records a stamped invoice from its mark (the notes, customer and options
// it was built with) and its stamped text, through the same after-stamp
// sequence as a fresh stamp. Throws DocumentoTimbradoSinRegistrar when it
// still cannot be recorded.
ResultadoTimbrado registrarFacturaPendiente(const QSqlDatabase& db, const QString& installDir,
                                            const MarcaTimbrado& marca, const QString& timbrado);

// The value of the first `nombre="…"` of a stamped text, found as plain text
// (the equals sign right behind the name); empty when absent.
QString valorAtributo(const QString& texto, const QString& nombre);

// Reads the stamp of a stamped CFDI 3.3 document. The UUID names files of the
// installation, so one that is not 8-4-4-4-12 hexadecimal digits is refused
// (vt::BusinessError).
Timbre leerTimbre(const QString& timbrado);
// Refuses (vt::BusinessError) a UUID that is not 8-4-4-4-12 hexadecimal digits.
void revisarUuid(const QString& uuid);

// Where a stamped document's files go in the installation folder: the QR bitmap
// CBBs/<UUID>.bmp and XML/<referencia>_<UUID>.pdf and .xml.
struct RutasTimbrado {
    QString qr, pdf, xml;
};
RutasTimbrado rutasTimbrado(const QString& installDir, const QString& referencia, const QString& uuid);

// The stamped text as the XML file keeps it: no line breaks, declaration
// version 1.0, encoding utf-8.
QByteArray xmlParaArchivo(const QString& timbrado);

// The invoice template loaded and given the datasets of one folio (DSCFDi,
// DSSaldosCFDI, FDSaldos, FDConLetra, DSKardexCFDI, FDKardex, DSDatosEmpresa)
// and the variable "cancelada"; not prepared.
void cargarReporteCfdi33(vt::report::Report& reporte, const QSqlDatabase& db, const QString& installDir,
                         qint64 folio, const QString& cancelada = {});
// The same datasets under another template of Reportes/ (its name without ".vtr").
void cargarReporteFactura(vt::report::Report& reporte, const QSqlDatabase& db, const QString& installDir,
                          const QString& plantilla, qint64 folio, const QString& cancelada = {});

} // namespace vt::invoicing
