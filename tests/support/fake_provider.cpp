/*
 * Builds the raw bytes a fake stamping service sends back, each one a SOAP 1.1 envelope. Most
 * public builders choose an operation name and member markup and pass them to wcfAnswer. wcfAnswer
 * wraps them in an operation Response/Result pair whose data-contract namespace depends on the
 * contract, then hands that to envelope. stampMembers writes the stamp result members in one fixed
 * order, and V33 gets two extra members. Free text goes through escaped, so it lands as XML
 * character data. respuestaOperacion skips the prefixes and uses a namespace the caller gives.
 */
#include "tests/support/fake_provider.h"

using namespace Qt::StringLiterals;

namespace vt::test::provider {

namespace {

// Qt's HTML escaping turns &, <, > and " into entities, so "<x/>" becomes "&lt;x/&gt;" and cannot
// open an element.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Only V33 gets the V33 namespace, and every other contract gets the plain one.
QString dataNamespace(Contract c) {
    return c == Contract::V33 ? u"http://schemas.datacontract.org/2004/07/TES.TFD.V33.Negocios"_s
                              : u"http://schemas.datacontract.org/2004/07/TES.TFD.Negocios"_s;
}

// %1 fills both the Response and the Result names, so "TimbrarCFDI" yields
// TimbrarCFDIResponse/TimbrarCFDIResult. The multi-argument arg fills all markers in one pass, so
// a % inside members is not expanded again. Members are inserted unescaped and must use the a: and
// i: prefixes declared here.
QByteArray wcfAnswer(Contract c, const QString& operation, const QString& members) {
    return envelope(u"<%1Response xmlns=\"http://tempuri.org/\"><%1Result xmlns:a=\"%2\" "
                    u"xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">%3</%1Result></%1Response>"_s.arg(
                        operation, dataNamespace(c), members));
}

// exitosa chooses between code 200 with "true" and code 301 with "false". An empty error, detail
// or xml becomes an i:nil element instead of an empty one.
QString stampMembers(Contract c, bool exitosa, const QString& xml, const QString& error,
                     const QString& detail) {
    QString m;
    if (c == Contract::V33)
        m += u"<a:CodigoConfirmacion i:nil=\"true\"/>"_s;
    m += u"<a:CodigoRespuesta>%1</a:CodigoRespuesta>"_s.arg(exitosa ? u"200"_s : u"301"_s);
    if (c == Contract::V33)
        m += u"<a:CreditosRestantes>95</a:CreditosRestantes>"_s;
    m += error.isEmpty() ? u"<a:MensajeError i:nil=\"true\"/>"_s
                         : u"<a:MensajeError>%1</a:MensajeError>"_s.arg(escaped(error));
    m += detail.isEmpty() ? u"<a:MensajeErrorDetallado i:nil=\"true\"/>"_s
                          : u"<a:MensajeErrorDetallado>%1</a:MensajeErrorDetallado>"_s.arg(escaped(detail));
    m += u"<a:OperacionExitosa>%1</a:OperacionExitosa>"_s.arg(exitosa ? u"true"_s : u"false"_s);
    m += u"<a:PDFResultado i:nil=\"true\"/><a:Timbre i:nil=\"true\"/>"_s;
    // The stamped document is escaped, so it travels as text inside XMLResultado rather than as
    // child elements.
    m += xml.isEmpty() ? u"<a:XMLResultado i:nil=\"true\"/>"_s
                       : u"<a:XMLResultado>%1</a:XMLResultado>"_s.arg(escaped(xml));
    return m;
}

} // namespace

// The body content goes in verbatim, and the whole envelope is encoded as UTF-8.
QByteArray envelope(const QString& bodyContent) {
    return (u"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"_s + bodyContent +
            u"</s:Body></s:Envelope>"_s)
        .toUtf8();
}

// Both the fault code and the fault text are escaped before they go into the fault.
QByteArray soapFault(const QString& code, const QString& text) {
    return envelope(
        u"<s:Fault><faultcode>%1</faultcode><faultstring xml:lang=\"es-MX\">%2</faultstring></s:Fault>"_s.arg(
            escaped(code), escaped(text)));
}

QByteArray timbrarStamped(Contract contract, const QString& xml) {
    return wcfAnswer(contract, u"TimbrarCFDI"_s, stampMembers(contract, true, xml, {}, {}));
}

QByteArray timbrarRefused(Contract contract, const QString& error, const QString& detail) {
    return wcfAnswer(contract, u"TimbrarCFDI"_s, stampMembers(contract, false, {}, error, detail));
}

// The members are used unchanged, so a test can send missing, extra or malformed members that
// stampMembers would never produce.
QByteArray timbrarWithMembers(Contract contract, const QString& members) {
    return wcfAnswer(contract, u"TimbrarCFDI"_s, members);
}

QByteArray consultaTimbre(Contract contract, const QString& xml) {
    return wcfAnswer(contract, u"ConsultarTimbrePorReferencia"_s, stampMembers(contract, true, xml, {}, {}));
}

QByteArray consultaSinTimbre(Contract contract, const QString& error, const QString& detail) {
    return wcfAnswer(contract, u"ConsultarTimbrePorReferencia"_s,
                     stampMembers(contract, false, {}, error, detail));
}

// Writes one DetallesPaqueteCreditos per package, in list order, and an empty list gives an empty
// Paquetes element. The activation date and Vigente are the same for every package.
QByteArray creditos(Contract contract, const QList<Paquete>& paquetes) {
    QString items;
    for (const Paquete& p : paquetes) {
        items += u"<a:DetallesPaqueteCreditos><a:EnUso>%1</a:EnUso>"
                 u"<a:FechaActivacion>2018-01-01T00:00:00</a:FechaActivacion>"_s.arg(p.enUso ? u"true"_s
                                                                                             : u"false"_s);
        // A non-empty expiry is inserted as given, without escaping.
        items += p.vencimiento.isEmpty()
                     ? u"<a:FechaVencimiento i:nil=\"true\"/>"_s
                     : u"<a:FechaVencimiento>%1</a:FechaVencimiento>"_s.arg(p.vencimiento);
        // The chained arg calls fill the markers in turn. For usados 5 and restantes 95, Timbres
        // is 100, TimbresRestantes is 95 and TimbresUsados is 5.
        items +=
            u"<a:Paquete>%1</a:Paquete><a:Timbres>%2</a:Timbres><a:TimbresRestantes>%3</a:TimbresRestantes>"
            u"<a:TimbresUsados>%4</a:TimbresUsados><a:Vigente>true</a:Vigente></a:DetallesPaqueteCreditos>"_s
                .arg(escaped(p.nombre))
                .arg(p.usados + p.restantes)
                .arg(p.restantes)
                .arg(p.usados);
    }
    return wcfAnswer(contract, u"ConsultarCreditos"_s,
                     u"<a:MensajeError i:nil=\"true\"/><a:OperacionExitosa>true</a:OperacionExitosa>"
                     u"<a:Paquetes>%1</a:Paquetes>"_s.arg(items));
}

// A refused credit query carries the escaped error, OperacionExitosa false and a nil Paquetes
// element.
QByteArray creditosRefused(Contract contract, const QString& error) {
    return wcfAnswer(contract, u"ConsultarCreditos"_s,
                     u"<a:MensajeError>%1</a:MensajeError><a:OperacionExitosa>false</a:OperacionExitosa>"
                     u"<a:Paquetes i:nil=\"true\"/>"_s.arg(escaped(error)));
}

// Uses unprefixed elements in the caller's namespace ns. All three texts are escaped, and an empty
// one gives an empty element rather than nil.
QByteArray respuestaOperacion(const QString& ns, const QString& operation, bool exitosa,
                              const QString& errorGeneral, const QString& errorDetallado,
                              const QString& xml) {
    return envelope(u"<%1Response xmlns=\"%2\"><%1Result><OperacionExitosa>%3</OperacionExitosa>"
                    u"<ErrorGeneral>%4</ErrorGeneral><ErrorDetallado>%5</ErrorDetallado><XML>%6</XML>"
                    u"</%1Result></%1Response>"_s.arg(operation, ns, exitosa ? u"true"_s : u"false"_s,
                                                      escaped(errorGeneral), escaped(errorDetallado),
                                                      escaped(xml)));
}

} // namespace vt::test::provider
