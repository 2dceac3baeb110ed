#pragma once

// The payment complement of a credit payment, from the folio to the files, and
// what the invoicing screen does afterwards with issued documents: cancelling
// an invoice or a complement in this system only, rewriting their files for a
// resend, and the report of a complement.

#include "invoicing/registro_timbrado.h"
#include "invoicing/stamping.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vt::report {
class Report;
}

namespace vt::invoicing {

inline const QString kSinPagoElegido = QStringLiteral("Por favor selecciona un pago para facturar, gracias!");

// What the Pagos tab hands over.
struct SolicitudComplemento {
    qint64 pago = 0;    // Id of the payment in TblCtrl_SaldosCredito
    qint64 cliente = 0; // the receiver chosen on the tab
};

struct ServiciosComplemento {
    QString installDir; // the working folder; CBBs/, XML/ and Reportes/ inside it
    // Stamps Factura.xml of the working folder; the argument is its reference.
    std::function<StampResult(const QString& referencia)> timbrar;
    QDateTime ahora; // the document's date; now when null
};

struct ResultadoComplemento {
    enum class Estado {
        Timbrado,  // stored, payment marked, files written
        Rechazado, // not stamped; the folio was given back when still the last one
        Incierto,  // the answer was lost; the folio stays taken, nothing stored
    };
    Estado estado = Estado::Rechazado;
    qint64 numero = 0;
    QString folio; // number followed by "P"
    QString uuid;
    QString rutaQr;
    QString rutaPdf;
    QString rutaXml;
    QString correoCliente;
};

// Builds, seals, stamps and stores the complement of one payment. A paid note
// not yet invoiced, fiscal data the tax authority would refuse, a certificate
// out of date or a key that is not its pair throw vt::BusinessError before any
// folio is taken; seal errors throw it with the folio taken.
ResultadoComplemento emitirComplementoPago(const QSqlDatabase& db, const SolicitudComplemento& solicitud,
                                           const ServiciosComplemento& servicios);

// Records a stamped complement from its mark (its payment, receiver and the
// values it was built with) and its stamped text, through the same
// after-stamp sequence as a fresh stamp. Throws DocumentoTimbradoSinRegistrar
// when it still cannot be recorded.
ResultadoTimbrado registrarComplementoPendiente(const QSqlDatabase& db, const QString& installDir,
                                                const MarcaTimbrado& marca, const QString& timbrado);

// The complement template (Reportes/CFDI33Pagos.vtr) loaded with the datasets
// of one folio text (DSCFDi, DSSaldosCFDIPagos, DSKardexCFDIPagos,
// DSDatosEmpresa) and the variable "cancelada" empty; not prepared.
void cargarReporteComplemento(vt::report::Report& reporte, const QSqlDatabase& db, const QString& installDir,
                              const QString& folio);

// Undoes in this system only, in one transaction, the link of invoice number
// `factura` with its notes: the credit notes' receivables are lowered by
// exactly what the invoice raised them by (whatever was paid since), the
// notes' Factura set to 0 and the printed invoice's rows deleted.
void cancelarFactura(const QSqlDatabase& db, qint64 factura);

// Unlinks every payment carrying complement `folio`; they can then receive a
// new one.
void cancelarComplemento(const QSqlDatabase& db, const QString& folio);

// A stored document whose files were written again: XML/<UUID>.pdf and
// XML/<UUID>.xml, with its customer's address.
struct ArchivosReenvio {
    bool encontrado = false;
    QString uuid;
    QString rutaPdf;
    QString rutaXml;
    QString correoCliente;
};

// A stored CFDI invoice of folio `factura`, its PDF drawn with `plantilla`
// (a template base name of Reportes/).
ArchivosReenvio archivosFactura(const QSqlDatabase& db, const QString& installDir, qint64 factura,
                                const QString& plantilla);
ArchivosReenvio archivosComplemento(const QSqlDatabase& db, const QString& installDir, const QString& folio);

} // namespace vt::invoicing
