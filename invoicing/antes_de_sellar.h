#pragma once

// What every fiscal document (CFDI 3.3 and 3.2 invoices, provider-built
// invoices, payment complements) is checked for before its folio is drawn:
// the issuer's and the customer's fiscal data present and well formed, the
// certificate in force and the key its pair, and every text free of
// characters an XML document cannot carry. Each refusal is a
// vt::BusinessError naming the setting or the record to correct.

#include "invoicing/openssl_sellado.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vt::invoicing {

// The first character of `texto` that an XML document cannot carry (controls
// below U+0020 other than tab, CR and LF; a surrogate without its pair;
// U+FFFE and U+FFFF): its position, or -1.
qsizetype caracterNoAdmitido(const QString& texto);

// Whether `rfc` has the form the tax authority gives an RFC: 3 or 4 capital
// letters (Ñ and & included), a date yymmdd and 3 letters or digits.
bool rfcValido(const QString& rfc);

enum class TipoComprobante { Cfdi33, Cfdi32, Pagos, Remota };

// A text a document carries, with what the user corrects to change it.
struct TextoComprobante {
    QString campo; // "La descripción de la línea 2 de la nota 15"
    QString donde; // "el producto FR-9 del catálogo de Productos"
    QString valor;
};

struct RevisionPrevia {
    TipoComprobante tipo = TipoComprobante::Cfdi33;
    // The issuer, as the company data hold it.
    QString rfcEmisor;
    QString nombreEmisor;
    QString regimen;
    // The postal code (3.3, complements) or the place (3.2, provider-built)
    // the document is issued at.
    QString lugarExpedicion;
    // The customer, as the customer record holds it.
    qint64 cliente = 0;
    QString rfcReceptor;
    QString nombreReceptor;
    // Every other text the document carries.
    QList<TextoComprobante> textos;
};

// Refuses (vt::BusinessError) a document whose data the tax authority would refuse.
void revisarAntesDeSellar(const RevisionPrevia& revision);

// Refuses (vt::BusinessError) a text holding a character the XML cannot carry.
void revisarTexto(const TextoComprobante& texto);

// Reads the issuer's certificate, loads its key into `sellador` and checks
// that the certificate is in force at `momento` and that the key is its pair.
// Every failure throws vt::BusinessError with the invoicing settings' words.
CertificadoEmisor cargarCertificadoYLlave(const QString& rutaCertificado, const QString& rutaLlave,
                                          const QString& clave, const QDateTime& momento, TOpenSSL& sellador);

// The same checks for a certificate and key already loaded.
void revisarCertificadoYLlave(const CertificadoEmisor& certificado, const TOpenSSL& sellador,
                              const QDateTime& momento);

} // namespace vt::invoicing
