/*
 * Checks a fiscal document before sealing. revisarAntesDeSellar first checks the issuer's RFC,
 * regime and place of issue and then the customer's RFC, with stricter forms for CFDI 3.3 and
 * payment complements. Only after that does it run every text through revisarTexto, so missing or
 * malformed data is reported before invisible characters. The certificate checks compare its
 * validity dates with a given moment and compare the sealer's public key with the certificate's.
 * Each refusal throws a vt::BusinessError naming the field and where to correct it, and the first
 * failed check stops the rest.
 */
#include "invoicing/antes_de_sellar.h"

#include "platform/entrada.h"
#include "platform/errors.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vt::invoicing {
namespace {

const QString kDatosEmpresa = u"Configuraciones, «Datos de la Empresa»"_s;

[[noreturn]] void rechazar(const QString& mensaje) {
    throw vt::BusinessError(mensaje);
}

// Uppercase hex padded to at least four digits: 0x1F gives "U+001F".
QString codigo(char32_t c) {
    return u"U+"_s + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
}

// The empty or badly formed RFC of the issuer or of a customer.
void revisarRfc(const QString& rfc, const QString& quien, const QString& donde) {
    // A blank RFC and a malformed one get different messages. The value shown is trimmed and cut
    // to 40 characters, which keeps the message short.
    if (rfc.trimmed().isEmpty())
        rechazar(u"Falta el RFC %1. Escríbelo en %2 antes de facturar, gracias."_s.arg(quien, donde));
    if (!rfcValido(rfc.trimmed()))
        rechazar(u"El RFC %1 («%2») no es válido: deben ser 3 o 4 letras mayúsculas, la fecha (aammdd) y 3 "
                 u"letras o dígitos. Corrígelo en %3, gracias."_s.arg(quien, rfc.trimmed().left(40), donde));
}

// Converted to UTC, matching the "hora UTC" the messages announce.
QString fechaTexto(const QDateTime& t) {
    return t.toUTC().toString(u"dd/MM/yyyy HH:mm"_s);
}

} // namespace

// Delegates to the platform's XML character check; -1 means the text passes.
qsizetype caracterNoAdmitido(const QString& texto) {
    return vt::caracterFueraDeXml(texto);
}

bool rfcValido(const QString& rfc) {
    // Built once. "ABC850101AB1" matches: ABC, year 85, month 01, day 01, AB, 1. A month of 13 or
    // a day of 32 fails, and the last character must be a digit or A.
    static const QRegularExpression patron(
        u"^[A-Z&Ñ]{3,4}[0-9]{2}(0[1-9]|1[012])(0[1-9]|[12][0-9]|3[01])[A-Z0-9]{2}[0-9A]$"_s);
    return patron.match(rfc).hasMatch();
}

void revisarTexto(const TextoComprobante& t) {
    const qsizetype i = caracterNoAdmitido(t.valor);
    if (i < 0)
        return;
    // The code unit at the reported index; for an unpaired surrogate it is the surrogate itself. A
    // U+0007 at index 4 is reported at position 5, counting from one.
    const char16_t c = t.valor.at(i).unicode();
    rechazar(u"%1 contiene un carácter invisible que no puede ir en un comprobante fiscal (%2, en la "
             u"posición %3). Bórralo y escribe de nuevo el texto en %4, gracias."_s.arg(
                 t.campo, codigo(c), QString::number(i + 1), t.donde));
}

void revisarAntesDeSellar(const RevisionPrevia& r) {
    // Payment complements follow the 3.3 rules; Cfdi32 and Remota only need a non-empty place of
    // issue.
    const bool v33 = r.tipo == TipoComprobante::Cfdi33 || r.tipo == TipoComprobante::Pagos;
    const QString empresa = u"de la empresa"_s;
    revisarRfc(r.rfcEmisor, empresa, kDatosEmpresa + u", campo «RFC»"_s);
    const QString regimen = r.regimen.trimmed();
    if (regimen.isEmpty())
        rechazar(u"Falta el régimen fiscal de la empresa. Elígelo en %1, campo «Regimen Fiscal», antes de "
                 u"facturar, gracias."_s.arg(kDatosEmpresa));
    // Only the start is checked: "601 General de Ley" passes, while "General 601" fails.
    if (v33 && !QRegularExpression(u"^[0-9]{3}"_s).match(regimen).hasMatch())
        rechazar(u"El régimen fiscal de la empresa («%1») no empieza con su clave del SAT de 3 dígitos. "
                 u"Elígelo de la lista en %2, campo «Regimen Fiscal», gracias."_s.arg(regimen.left(60),
                                                                                      kDatosEmpresa));
    const QString lugar = r.lugarExpedicion.trimmed();
    if (v33) {
        if (lugar.isEmpty())
            rechazar(u"Falta el código postal de la empresa, que es el lugar de expedición de la factura. "
                     u"Escríbelo en %1, campo «C.P.», antes de facturar, gracias."_s.arg(kDatosEmpresa));
        // Exactly five digits after trimming: "06600" passes, while "6600" and "06600-1" fail.
        if (!QRegularExpression(u"^[0-9]{5}$"_s).match(lugar).hasMatch())
            rechazar(u"El código postal de la empresa («%1») debe tener 5 dígitos. Corrígelo en %2, campo "
                     u"«C.P.», gracias."_s.arg(lugar.left(40), kDatosEmpresa));
    } else if (lugar.isEmpty()) {
        rechazar(u"Falta el lugar de expedición de la factura. Escríbelo en %1, campo «Lugar de Expedición», "
                 u"antes de facturar, gracias."_s.arg(kDatosEmpresa));
    }
    const QString cliente = u"del cliente %1"_s.arg(r.cliente);
    const QString fichaCliente = u"su ficha del catálogo de Clientes (cliente %1)"_s.arg(r.cliente);
    revisarRfc(r.rfcReceptor, cliente, fichaCliente);

    // The character checks see the untrimmed values, so a control character among surrounding
    // blanks is still refused.
    revisarTexto({u"El RFC de la empresa"_s, kDatosEmpresa, r.rfcEmisor});
    revisarTexto({u"La razón social de la empresa"_s, kDatosEmpresa, r.nombreEmisor});
    revisarTexto({u"El régimen fiscal de la empresa"_s, kDatosEmpresa, r.regimen});
    revisarTexto({u"El lugar de expedición"_s, kDatosEmpresa, r.lugarExpedicion});
    revisarTexto({u"El RFC "_s + cliente, fichaCliente, r.rfcReceptor});
    revisarTexto({u"El nombre fiscal "_s + cliente, fichaCliente, r.nombreReceptor});
    // The caller's texts are checked last, in the order given.
    for (const TextoComprobante& t : r.textos)
        revisarTexto(t);
}

void revisarCertificadoYLlave(const CertificadoEmisor& c, const TOpenSSL& sellador,
                              const QDateTime& momento) {
    const QString configuracion = u"la configuración de facturación"_s;
    // An invalid start date skips the start check. An invalid end date always refuses, and is
    // reported as expired.
    if (c.validoDesde.isValid() && momento < c.validoDesde)
        rechazar(
            u"El certificado de sello digital (CSD) aún no es válido: su vigencia empieza el %1 (hora "
            u"UTC). Revisa el certificado en %2, gracias."_s.arg(fechaTexto(c.validoDesde), configuracion));
    if (!c.validoHasta.isValid() || momento > c.validoHasta)
        rechazar(u"El certificado de sello digital (CSD) venció el %1 (hora UTC). Elige en %2 el certificado "
                 u"vigente y su llave privada, gracias."_s.arg(fechaTexto(c.validoHasta), configuracion));
    // Compared byte for byte. An empty certificate key refuses even when the sealer's key is empty
    // too.
    const QByteArray llave = sellador.llavePublica();
    if (c.llavePublica.isEmpty() || llave != c.llavePublica)
        rechazar(u"La llave privada no corresponde al certificado de sello digital (CSD). Elige en %1 la "
                 u"llave privada que se emitió junto con ese certificado, gracias."_s.arg(configuracion));
}

CertificadoEmisor cargarCertificadoYLlave(const QString& rutaCertificado, const QString& rutaLlave,
                                          const QString& clave, const QDateTime& momento,
                                          TOpenSSL& sellador) {
    CertificadoEmisor c = CertificadoEmisor::leer(rutaCertificado);
    // The key is loaded into the caller's sealer before the checks, so it stays loaded when a
    // check throws.
    sellador.AsignarLlavePrivada(rutaLlave, clave);
    revisarCertificadoYLlave(c, sellador, momento);
    return c;
}

} // namespace vt::invoicing
