#pragma once

// What happens to a stamped document, the same for every kind of document
// (CFDI 3.3 and 3.2 invoices, provider-built invoices, payment complements):
// its stamp is read, the stamped XML is written to XML/ before anything else,
// the document is stored in one transaction, then its QR code and PDF are
// drawn. Mailing it is the caller's last step.
//
// Once a document is stamped it is never lost: a mark of it is written to the
// shared database before it is sent (Tbl_app_CFDIsPendientes), holding its
// notes or its payment back on every workstation, and is removed in the very
// transaction that records it. Should it not be recorded, the mark keeps the
// stamped text, the XML stays on disk and the error names its UUID and file;
// should the answer be lost, the mark says it may be stamped until the
// provider is asked (timbrados_pendientes.h).

#include "platform/errors.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace vt::report {
class Report;
}

namespace vt::invoicing {

// The attribute names a stamp is read by.
enum class VersionCfdi {
    V33, // UUID, Fecha, Version, FechaTimbrado, SelloCFD, NoCertificadoSAT, SelloSAT, NoCertificado, Folio
    V32, // UUID, fecha, version, FechaTimbrado, selloCFD, noCertificadoSAT, selloSAT, noCertificado, folio
};

// The stamp data of a stamped document: each value is the first attribute of
// that name in document order (empty when none).
struct Timbre {
    QString uuid, fecha, version, fechaTimbrado, selloCfd, noCertificadoSat, selloSat, noCertificado, folio;
    // The text is well-formed XML; otherwise the values were found in the
    // text itself and the document is kept exactly as it came.
    bool bienFormado = true;
};

// Reads a stamped text with an XML parser (quotes of either kind); a text
// that is not well-formed is searched as plain text instead.
Timbre leerDatosTimbre(const QString& timbrado, VersionCfdi version);

// Whether a UUID is 8-4-4-4-12 hexadecimal digits (it names files).
bool uuidValido(const QString& uuid);

// A stamped document that could not be recorded in the database. The message
// says it is stamped and names its UUID and the XML file kept on disk.
class DocumentoTimbradoSinRegistrar : public vt::BusinessError {
public:
    using vt::BusinessError::BusinessError;
};

// A stamped document another workstation recorded first: nothing was written.
class ComprobanteYaRegistrado : public vt::BusinessError {
public:
    using vt::BusinessError::BusinessError;
};

// The kinds of documents a mark is kept for.
namespace tipo_pendiente {
inline const QString Factura33 = QStringLiteral("Factura33");
inline const QString Factura32 = QStringLiteral("Factura32");
inline const QString Pagos = QStringLiteral("Pagos");
inline const QString Remota = QStringLiteral("Remota");
} // namespace tipo_pendiente

// A document sent for stamping and not yet recorded.
struct MarcaTimbrado {
    enum class Estado {
        RespuestaPerdida = 0, // sent; the answer was lost: it may be stamped
        Timbrado = 1,         // stamped, its text kept; not recorded
    };
    qint64 id = 0;
    QString tipo;       // tipo_pendiente
    QString referencia; // what it was stamped under (series and folio, "12P")
    qint64 folio = 0;   // the invoice folio or the complement's number
    qint64 pago = 0;    // a complement's payment
    qint64 cliente = 0;
    QList<qint64> notas; // an invoice's notes
    QJsonObject datos;   // what recording it needs, as its kind keeps it
    Estado estado = Estado::RespuestaPerdida;
    QDateTime fecha;
    QString uuid;
    QString cfdi; // the stamped text as it came
    QString motivo;
};

// Writes the mark of a document about to be sent, in its own transaction, and
// returns its Id. Refuses (vt::BusinessError) when one of its notes or its
// payment is already invoiced or held by another mark: nothing is written then.
qint64 marcarEnvio(const QSqlDatabase& db, const MarcaTimbrado& marca);
// The same check without writing; `propia` is a mark whose own hold is not counted.
void revisarDisponibles(const QSqlDatabase& db, const QList<qint64>& notas, qint64 pago, qint64 propia = 0);
// Removes a mark (the provider is known not to have stamped the document).
void quitarMarca(const QSqlDatabase& db, qint64 id);
// Notes why a mark is still open.
void anotarMarca(const QSqlDatabase& db, qint64 id, const QString& motivo);
// Every open mark, oldest first; one mark.
QList<MarcaTimbrado> marcasPendientes(const QSqlDatabase& db);
std::optional<MarcaTimbrado> leerMarca(const QSqlDatabase& db, qint64 id);

struct PasosTimbrado {
    // The mark written before the document was sent; with none, one of kind
    // `tipo` holding `notas` is written when the document cannot be recorded.
    qint64 marca = 0;
    QString tipo = tipo_pendiente::Remota;
    qint64 cliente = 0;
    QJsonObject datos;
    QSqlDatabase db; // where the document and its mark are written
    QString installDir;
    VersionCfdi version = VersionCfdi::V33;
    QString timbrado;    // as the provider returned it
    QList<qint64> notas; // the sales notes the document covers
    qint64 pago = 0;     // a complement's payment
    // The prefix of the document's files (XML/<prefix>_<UUID>.xml); empty
    // when the stamp gives none (the document then cannot be recorded).
    std::function<QString(const Timbre&)> referencia;
    // Stores the document in one transaction.
    std::function<void(const Timbre&)> guardar;
    // The QR code's text; no QR code when empty.
    std::function<QString(const Timbre&)> textoQr;
    // Loads the PDF's template and datasets; no PDF when empty.
    std::function<void(vt::report::Report&)> cargarReporte;
};

struct ResultadoTimbrado {
    Timbre timbre;
    QString rutaQr, rutaPdf, rutaXml;
};

// Runs the sequence. Throws DocumentoTimbradoSinRegistrar when the document
// cannot be recorded (no valid UUID, no reference, the database refused it),
// and ComprobanteYaRegistrado when another workstation removed its mark first
// and recorded it.
ResultadoTimbrado registrarTimbrado(const PasosTimbrado& pasos);

// The message of a document that may be stamped (its answer was lost).
QString mensajePosibleTimbrado(const QString& referencia);

} // namespace vt::invoicing
