#pragma once

// What happens to a stamped document, the same for every kind of document
// (CFDI 3.3 and 3.2 invoices, provider-built invoices, payment complements):
// its stamp is read, the stamped XML is written to XML/ before anything else,
// the document is stored in one transaction, then its QR code and PDF are
// drawn. Mailing it is the caller's last step.
//
// Once a document is stamped it is never lost: should it not be recorded, its
// XML stays on disk, the error names its UUID and file, and the notes it
// covers are kept out of the note list until it is recorded.

#include "platform/errors.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>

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

struct PasosTimbrado {
    QString installDir;
    VersionCfdi version = VersionCfdi::V33;
    QString timbrado;    // as the provider returned it
    QList<qint64> notas; // the sales notes the document covers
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
// cannot be recorded (no valid UUID, no reference, the database refused it).
ResultadoTimbrado registrarTimbrado(const PasosTimbrado& pasos);

// The notes covered by a stamped document not yet recorded. Marks of
// documents recorded since (their UUID is in Tbl_app_CFDIs) are dropped.
QSet<qint64> notasConTimbreSinRegistrar(const QSqlDatabase& db, const QString& installDir);

} // namespace vt::invoicing
