/*
 * Builds SOAP 1.1 request envelopes for the stamping provider's services and reads their answers
 * into plain values. Each request builder drives an EnvelopeWriter, which opens Envelope, Body and
 * an operation element whose default namespace is the service's, writes the members in a fixed
 * order, and closes everything in finish(); the bytes travel in a Request with the service and its
 * SOAPAction. Answers go the other way: readElement loads the whole document into a Node tree,
 * readBody checks the envelope and separates a Fault from the operation's wrapper element, and
 * readAnswer picks the result element and passes it to a fill function that copies members by
 * local name. Missing or nil members come out empty, zero or false through textOf and its helpers.
 */
#include "invoicing/soap_messages.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

using namespace Qt::StringLiterals;

namespace vt::invoicing::soap {

namespace {

const QString kEnvelopeNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
const QString kXsiNs = u"http://www.w3.org/2001/XMLSchema-instance"_s;

// ---------------------------------------------------------------- writing

// An envelope whose body holds one operation element in the namespace ns;
// every element written through it is in that namespace.
class EnvelopeWriter {
public:
    // The writer is bound to m_out here, so every call below appends to that buffer and finish()
    // returns it whole.
    EnvelopeWriter(const QString& ns, const QString& operation)
        : m_writer(&m_out)
        , m_ns(ns) {
        m_writer.writeStartDocument();
        // Both prefixes are declared before Envelope is started, so the declarations go on
        // Envelope and cover the whole message.
        m_writer.writeNamespace(kEnvelopeNs, u"soap"_s);
        m_writer.writeNamespace(kXsiNs, u"xsi"_s);
        m_writer.writeStartElement(kEnvelopeNs, u"Envelope"_s);
        m_writer.writeStartElement(kEnvelopeNs, u"Body"_s);
        // The operation element declares the service namespace as default.
        m_writer.writeStartElement(operation);
        // This must come right after the operation's start tag so that the declaration lands on
        // that element, putting it and the members written below it in the service namespace.
        m_writer.writeDefaultNamespace(ns);
    }

    void text(const QString& name, const QString& value) { m_writer.writeTextElement(m_ns, name, value); }
    void optional(const QString& name, const std::optional<QString>& value) {
        if (value)
            text(name, *value);
    }
    // Unlike optional(), an absent value is still sent: as an empty element with xsi:nil="true",
    // so the service receives an explicit null instead of a missing member.
    void nillable(const QString& name, const std::optional<QString>& value) {
        if (value) {
            text(name, *value);
        } else {
            m_writer.writeEmptyElement(m_ns, name);
            m_writer.writeAttribute(kXsiNs, u"nil"_s, u"true"_s);
        }
    }
    // Writes an unqualified attribute on the element started last; it is only valid while that
    // start tag is still open, before any child or text is written.
    void attribute(const QString& name, const QString& value) { m_writer.writeAttribute(name, value); }
    void optionalAttribute(const QString& name, const std::optional<QString>& value) {
        if (value)
            attribute(name, *value);
    }
    // Every start() needs a matching end(), except the ones still open when finish() runs.
    void start(const QString& name) { m_writer.writeStartElement(m_ns, name); }
    void end() { m_writer.writeEndElement(); }

    QByteArray finish() {
        // Closes every element still open, including the operation element, Body and Envelope, so
        // builders never end those themselves.
        m_writer.writeEndDocument();
        return m_out;
    }

private:
    // Declared before m_writer so that it already exists when the writer is given its address
    // during construction.
    QByteArray m_out;
    QXmlStreamWriter m_writer;
    QString m_ns;
};

// ns.servicio followed by the contract, a slash and the operation; with contract IWSCFDI33 and
// operation TimbrarCFDI, the action ends in IWSCFDI33/TimbrarCFDI.
QString wcfAction(const Namespaces& ns, const QString& contract, const QString& operation) {
    return ns.servicio + contract + u'/' + operation;
}

// A null cadenaXML or referencia leaves that member out entirely. ConsultarCreditos passes
// neither, ConsultarTimbrePorReferencia passes only referencia, and stamping passes both, always
// after usuario and password.
Request credentialsAndDocument(Service service, const QString& action, const Namespaces& ns,
                               const QString& operation, const QString& usuario, const QString& password,
                               const QString* cadenaXML, const QString* referencia) {
    EnvelopeWriter w(ns.servicio, operation);
    w.text(u"usuario"_s, usuario);
    w.text(u"password"_s, password);
    if (cadenaXML)
        w.text(u"cadenaXML"_s, *cadenaXML);
    if (referencia)
        w.text(u"referencia"_s, *referencia);
    return {service, action, w.finish()};
}

// Each credential member is written only when set; the credenciales element itself is always
// written, even when it ends up empty.
void writeCredenciales(EnvelopeWriter& w, const Credenciales& c) {
    w.start(u"credenciales"_s);
    w.optional(u"Usuario"_s, c.Usuario);
    w.optional(u"Cuenta"_s, c.Cuenta);
    w.optional(u"Password"_s, c.Password);
    w.end();
}

// PARTIDA breaks out of the switch to the final return, so that return also covers any value
// outside the three named ones.
QString tipoCalculoName(TipoCalculoPartida t) {
    switch (t) {
    case TipoCalculoPartida::IEPS_GASOLINA:
        return u"IEPS_GASOLINA"_s;
    case TipoCalculoPartida::IEPS_TABACO:
        return u"IEPS_TABACO"_s;
    case TipoCalculoPartida::PARTIDA:
        break;
    }
    return u"PARTIDA"_s;
}

// Members are written in this order and any unset one is omitted.
void writeReceptor(EnvelopeWriter& w, const ReceptorR& r) {
    w.start(u"Receptor"_s);
    w.optional(u"NombreCliente"_s, r.NombreCliente);
    w.optional(u"Contacto"_s, r.Contacto);
    w.optional(u"emailContacto"_s, r.emailContacto);
    w.optional(u"TelefonoContacto"_s, r.TelefonoContacto);
    w.optional(u"RFC"_s, r.RFC);
    w.optional(u"Nombre"_s, r.Nombre);
    w.optional(u"calle"_s, r.calle);
    w.optional(u"noExterior"_s, r.noExterior);
    w.optional(u"noInterior"_s, r.noInterior);
    w.optional(u"colonia"_s, r.colonia);
    w.optional(u"localidad"_s, r.localidad);
    w.optional(u"referencia"_s, r.referencia);
    w.optional(u"municipio"_s, r.municipio);
    w.optional(u"estado"_s, r.estado);
    w.optional(u"pais"_s, r.pais);
    w.optional(u"codigoPostal"_s, r.codigoPostal);
    w.end();
}

// The attributes must be written before DetalleConcepto, because the start tag closes as soon as a
// child starts. cantidad, valorUnitario and importe are always present.
void writeConcepto(EnvelopeWriter& w, const ConceptoR& c) {
    w.start(u"ConceptoR"_s);
    w.attribute(u"cantidad"_s, c.cantidad);
    w.optionalAttribute(u"unidad"_s, c.unidad);
    w.optionalAttribute(u"noIdentificacion"_s, c.noIdentificacion);
    w.optionalAttribute(u"descripcion"_s, c.descripcion);
    w.attribute(u"valorUnitario"_s, c.valorUnitario);
    w.attribute(u"importe"_s, c.importe);
    if (c.DetalleConcepto) {
        w.start(u"DetalleConcepto"_s);
        w.text(u"TipoCalculo"_s, tipoCalculoName(c.DetalleConcepto->TipoCalculo));
        w.text(u"Descuento"_s, c.DetalleConcepto->Descuento);
        w.end();
    }
    w.end();
}

// Both totals are always written. A Traslados list that is set but empty still produces an empty
// Traslados element, whereas an unset list produces none.
void writeImpuestos(EnvelopeWriter& w, const ImpuestosR& i) {
    w.start(u"Impuestos"_s);
    w.text(u"totalImpuestosRetenidos"_s, i.totalImpuestosRetenidos);
    w.text(u"totalImpuestosTrasladados"_s, i.totalImpuestosTrasladados);
    if (i.Traslados) {
        w.start(u"Traslados"_s);
        for (const TrasladoR& t : *i.Traslados) {
            w.start(u"TrasladoR"_s);
            w.optional(u"Impuesto"_s, t.Impuesto);
            w.text(u"Tasa"_s, t.Tasa);
            w.text(u"Importe"_s, t.Importe);
            w.optional(u"NombreImpuesto"_s, t.NombreImpuesto);
            w.end();
        }
        w.end();
    }
    w.end();
}

// Three rules apply to members: optional ones are left out when unset, nillable ones (descuento,
// FechaFolioFiscalOrig, MontoFolioFiscalOrig, FechaTipoCambio) are sent as xsi:nil, and subTotal,
// total and PorcentajeDescuento are always written.
void writeComprobante(EnvelopeWriter& w, const ComprobanteRemota& c) {
    w.start(u"comprobante"_s);
    w.optional(u"formaDePago"_s, c.formaDePago);
    w.optional(u"condicionesDePago"_s, c.condicionesDePago);
    w.text(u"subTotal"_s, c.subTotal);
    w.nillable(u"descuento"_s, c.descuento);
    w.optional(u"motivoDescuento"_s, c.motivoDescuento);
    w.optional(u"TipoCambio"_s, c.TipoCambio);
    w.optional(u"Moneda"_s, c.Moneda);
    w.text(u"total"_s, c.total);
    w.optional(u"tipoDeComprobante"_s, c.tipoDeComprobante);
    w.optional(u"metodoDePago"_s, c.metodoDePago);
    w.optional(u"LugarExpedicion"_s, c.LugarExpedicion);
    w.optional(u"NumCtaPago"_s, c.NumCtaPago);
    w.optional(u"FolioFiscalOrig"_s, c.FolioFiscalOrig);
    w.optional(u"SerieFolioFiscalOrig"_s, c.SerieFolioFiscalOrig);
    w.nillable(u"FechaFolioFiscalOrig"_s, c.FechaFolioFiscalOrig);
    w.nillable(u"MontoFolioFiscalOrig"_s, c.MontoFolioFiscalOrig);
    if (c.Receptor)
        writeReceptor(w, *c.Receptor);
    if (c.Conceptos) {
        w.start(u"Conceptos"_s);
        for (const ConceptoR& concepto : *c.Conceptos)
            writeConcepto(w, concepto);
        w.end();
    }
    if (c.Impuestos)
        writeImpuestos(w, *c.Impuestos);
    if (c.RegimenesFiscales) {
        w.start(u"RegimenesFiscales"_s);
        for (const RegimenFiscalR& r : *c.RegimenesFiscales) {
            w.start(u"RegimenFiscalR"_s);
            w.optional(u"Regimen"_s, r.Regimen);
            w.end();
        }
        w.end();
    }
    w.optional(u"Referencia"_s, c.Referencia);
    w.optional(u"ClaveCFDI"_s, c.ClaveCFDI);
    w.text(u"PorcentajeDescuento"_s, c.PorcentajeDescuento);
    w.nillable(u"FechaTipoCambio"_s, c.FechaTipoCambio);
    w.optional(u"ImporteConLetra"_s, c.ImporteConLetra);
    w.end();
}

// ---------------------------------------------------------------- reading

struct Node {
    QString ns;
    QString name;
    QString text;
    bool nil = false;
    std::vector<Node> children;

    // Matches by local name only and returns the first match; used for result members, whose
    // namespace is not checked.
    const Node* child(QStringView local) const {
        for (const Node& c : children)
            if (c.name == local)
                return &c;
        return nullptr;
    }
    // Matches namespace and local name; used for the SOAP envelope's own elements.
    const Node* child(const QString& nsUri, QStringView local) const {
        for (const Node& c : children)
            if (c.ns == nsUri && c.name == local)
                return &c;
        return nullptr;
    }
};

// Bounds the recursion of readElement; the root is read at depth 0, so an element nested 65 levels
// below it stops the read with an error.
constexpr int kMaxDepth = 64;

// Expects the reader on this element's start tag and consumes input through its matching end tag.
// It returns true there, and false on a reader error, on too deep a nesting, or when the input
// ends before the end tag.
bool readElement(QXmlStreamReader& r, Node& node, int depth) {
    if (depth > kMaxDepth) {
        r.raiseError(u"demasiados niveles de anidamiento"_s);
        return false;
    }
    node.ns = r.namespaceUri().toString();
    node.name = r.name().toString();
    const QStringView nil = r.attributes().value(kXsiNs, u"nil"_s);
    // xsi:nil counts only in the XML Schema instance namespace and only as "true" or "1"; any
    // other value leaves the node non-nil.
    node.nil = nil == u"true" || nil == u"1";
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            node.children.emplace_back();
            if (!readElement(r, node.children.back(), depth + 1))
                return false;
            break;
        case QXmlStreamReader::Characters:
            node.text += r.text();
            break;
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::DTD:
            r.raiseError(u"un mensaje SOAP no puede llevar DTD"_s);
            return false;
        default:
            break;
        }
    }
    // The input ran out before this element's end tag.
    return false;
}

// The text of a leaf member; empty when missing or nil.
QString textOf(const Node* n) {
    // Strings are returned untrimmed; only the number, boolean and date readers below trim.
    return n && !n->nil ? n->text : QString();
}
QString textOf(const Node& parent, QStringView member) {
    return textOf(parent.child(member));
}
// "true" or "1" after trimming; anything else, including a missing member, reads as false.
bool boolOf(const Node& parent, QStringView member) {
    const QString t = textOf(parent, member).trimmed();
    return t == u"true" || t == u"1";
}
// Whether a boolean member holds a value at all ("true", "false", "1" or "0").
bool boolRead(const Node& parent, QStringView member) {
    const QString t = textOf(parent, member).trimmed();
    return t == u"true" || t == u"1" || t == u"false" || t == u"0";
}
// An empty, missing, nil or non-numeric member fails toLongLong and gives nullopt; " 12 " gives
// 12.
std::optional<qint64> optionalWholeOf(const Node& parent, QStringView member) {
    bool ok = false;
    const qint64 v = textOf(parent, member).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}
qint64 wholeOf(const Node& parent, QStringView member) {
    return optionalWholeOf(parent, member).value_or(0);
}
QDateTime dateTimeOf(const Node& parent, QStringView member) {
    // A missing or unparsable value gives an invalid QDateTime.
    return QDateTime::fromString(textOf(parent, member).trimmed(), Qt::ISODateWithMs);
}

// The parsed body of an answer: a fault, or the operation's wrapper element.
struct Body {
    Node envelope;
    // Points into envelope's tree, so it is only read while the Body that holds that envelope is
    // alive.
    const Node* wrapper = nullptr;
    std::optional<SoapFault> fault;
    QString problem;
};

Body readBody(const QByteArray& answer) {
    Body b;
    QXmlStreamReader r(answer);
    bool rootRead = false;
    // Reading continues after the root element so that any error in the rest of the input, such as
    // extra content, still makes the answer malformed.
    while (!r.atEnd() && !r.hasError()) {
        const auto token = r.readNext();
        // Only the first start element is parsed as the root; readElement consumes everything up
        // to the root's end tag.
        if (token == QXmlStreamReader::StartElement && !rootRead) {
            rootRead = readElement(r, b.envelope, 0);
        } else if (token == QXmlStreamReader::DTD) {
            r.raiseError(u"un mensaje SOAP no puede llevar DTD"_s);
        }
    }
    // Without a reader error, a missing root element is reported as an empty document.
    if (r.hasError() || !rootRead) {
        b.problem = u"La respuesta del servicio no es un XML válido: %1"_s.arg(
            r.hasError() ? r.errorString() : u"documento vacío"_s);
        return b;
    }
    if (b.envelope.ns != kEnvelopeNs || b.envelope.name != u"Envelope") {
        b.problem = u"La respuesta del servicio no es un mensaje SOAP."_s;
        return b;
    }
    const Node* body = b.envelope.child(kEnvelopeNs, u"Body");
    if (!body || body->children.empty()) {
        b.problem = u"La respuesta del servicio no tiene contenido."_s;
        return b;
    }
    // Only Body's first child is considered: either a Fault or the operation's wrapper. Any later
    // children are ignored.
    const Node& first = body->children.front();
    if (first.ns == kEnvelopeNs && first.name == u"Fault") {
        // faultcode and faultstring are unqualified members, so they are matched by local name and
        // then trimmed.
        b.fault = SoapFault{textOf(first, u"faultcode").trimmed(), textOf(first, u"faultstring").trimmed()};
        return b;
    }
    b.wrapper = &first;
    return b;
}

const QString kNoResult = u"La respuesta del servicio no contiene el resultado esperado."_s;

// Reads the body and finds the result element: the wrapper's child named
// resultName, or its single child when resultName is empty.
template <typename T, typename Fill>
Answer<T> readAnswer(const QByteArray& text, QStringView resultName, Fill fill) {
    // Kind starts as Malformed, so every early return except the fault leaves the answer
    // malformed, with problem set.
    Answer<T> a;
    const Body body = readBody(text);
    if (body.fault) {
        a.kind = Answer<T>::Kind::Fault;
        a.fault = *body.fault;
        return a;
    }
    if (!body.wrapper) {
        a.problem = body.problem;
        return a;
    }
    const Node* result = nullptr;
    // With no result name, the wrapper's first child is taken whatever its name; a wrapper with no
    // children gives kNoResult.
    if (resultName.isEmpty()) {
        if (!body.wrapper->children.empty())
            result = &body.wrapper->children.front();
    } else {
        result = body.wrapper->child(resultName);
    }
    // A nil result counts the same as a missing one, and fill never runs in either case.
    if (!result || result->nil) {
        a.problem = kNoResult;
        return a;
    }
    fill(*result, a.result);
    a.kind = Answer<T>::Kind::Result;
    return a;
}

void fillTimbre(const Node* n, Timbre33& t) {
    // With no Timbre element, the stamp keeps its default values.
    if (!n)
        return;
    t.Estado = textOf(*n, u"Estado");
    t.FechaTimbrado = dateTimeOf(*n, u"FechaTimbrado");
    t.NumeroCertificadoSAT = textOf(*n, u"NumeroCertificadoSAT");
    t.SelloCFD = textOf(*n, u"SelloCFD");
    t.SelloSAT = textOf(*n, u"SelloSAT");
    t.UUID = textOf(*n, u"UUID");
}

// The fields of a stamping answer, those of both services.
template <class Respuesta> void fillTFD(const Node& n, Respuesta& r) {
    r.CodigoRespuesta = textOf(n, u"CodigoRespuesta");
    r.MensajeError = textOf(n, u"MensajeError");
    r.MensajeErrorDetallado = textOf(n, u"MensajeErrorDetallado");
    r.OperacionExitosa = boolOf(n, u"OperacionExitosa");
    // Records whether the flag was present with a readable value, so a missing OperacionExitosa is
    // not taken for a plain false.
    r.OperacionExitosaLeida = boolRead(n, u"OperacionExitosa");
    r.PDFResultado = textOf(n, u"PDFResultado");
    fillTimbre(n.child(u"Timbre"), r.Timbre);
    r.XMLResultado = textOf(n, u"XMLResultado");
}

void fillTFD33(const Node& n, RespuestaTFD33& r) {
    fillTFD(n, r);
    r.CodigoConfirmacion = textOf(n, u"CodigoConfirmacion");
    // nullopt when the member is missing, nil or not a whole number.
    r.CreditosRestantes = optionalWholeOf(n, u"CreditosRestantes");
}

void fillCreditos(const Node& n, RespuestaCreditos& r) {
    r.MensajeError = textOf(n, u"MensajeError");
    r.OperacionExitosa = boolOf(n, u"OperacionExitosa");
    if (const Node* paquetes = n.child(u"Paquetes")) {
        // Every non-nil child of Paquetes becomes one entry, whatever its element name; missing
        // counts read as 0, and missing dates read as invalid.
        for (const Node& p : paquetes->children) {
            if (p.nil)
                continue;
            DetallesPaqueteCreditos d;
            d.EnUso = boolOf(p, u"EnUso");
            d.FechaActivacion = dateTimeOf(p, u"FechaActivacion");
            d.FechaVencimiento = dateTimeOf(p, u"FechaVencimiento");
            d.Paquete = textOf(p, u"Paquete");
            d.Timbres = wholeOf(p, u"Timbres");
            d.TimbresRestantes = wholeOf(p, u"TimbresRestantes");
            d.TimbresUsados = wholeOf(p, u"TimbresUsados");
            d.Vigente = boolOf(p, u"Vigente");
            r.Paquetes.append(d);
        }
    }
}

} // namespace

QString servicePath(Service service) {
    // ConexionRemota breaks to the final return, which also covers any value outside the enum.
    switch (service) {
    case Service::Cfdi33:
        return u"/WSTimbrado33/WSCFDI33.svc"_s;
    case Service::Tfd2015:
        return u"/WSTFD.svc"_s;
    case Service::ConexionRemota:
        break;
    }
    return u"/ConexionRemotaCFDI32/ConexionRemota.asmx"_s;
}

QUrl serviceUrl(const QString& baseAddress, Service service) {
    // Surrounding whitespace and every trailing slash are removed, so " x/ " and "x//" both become
    // "x" before the path is appended.
    QString base = baseAddress.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    // An empty or all-blank address gives an empty QUrl instead of a URL made of the path alone.
    if (base.isEmpty())
        return {};
    // StrictMode makes a malformed address produce an invalid QUrl instead of being silently
    // corrected.
    return QUrl(base + servicePath(service), QUrl::StrictMode);
}

Request timbrarCFDI33(const Namespaces& ns, const QString& usuario, const QString& password,
                      const QString& cadenaXML, const QString& referencia) {
    // The 2015 builders below send the same envelope shape; only the service and the contract in
    // the action (IWSTFD) differ.
    return credentialsAndDocument(Service::Cfdi33, wcfAction(ns, u"IWSCFDI33"_s, u"TimbrarCFDI"_s), ns,
                                  u"TimbrarCFDI"_s, usuario, password, &cadenaXML, &referencia);
}

Request consultarCreditos33(const Namespaces& ns, const QString& usuario, const QString& password) {
    return credentialsAndDocument(Service::Cfdi33, wcfAction(ns, u"IWSCFDI33"_s, u"ConsultarCreditos"_s), ns,
                                  u"ConsultarCreditos"_s, usuario, password, nullptr, nullptr);
}

Request timbrarCFDI2015(const Namespaces& ns, const QString& usuario, const QString& password,
                        const QString& cadenaXML, const QString& referencia) {
    return credentialsAndDocument(Service::Tfd2015, wcfAction(ns, u"IWSTFD"_s, u"TimbrarCFDI"_s), ns,
                                  u"TimbrarCFDI"_s, usuario, password, &cadenaXML, &referencia);
}

Request consultarCreditos2015(const Namespaces& ns, const QString& usuario, const QString& password) {
    return credentialsAndDocument(Service::Tfd2015, wcfAction(ns, u"IWSTFD"_s, u"ConsultarCreditos"_s), ns,
                                  u"ConsultarCreditos"_s, usuario, password, nullptr, nullptr);
}

Request consultarTimbrePorReferencia33(const Namespaces& ns, const QString& usuario, const QString& password,
                                       const QString& referencia) {
    return credentialsAndDocument(Service::Cfdi33,
                                  wcfAction(ns, u"IWSCFDI33"_s, u"ConsultarTimbrePorReferencia"_s), ns,
                                  u"ConsultarTimbrePorReferencia"_s, usuario, password, nullptr, &referencia);
}

Request consultarTimbrePorReferencia2015(const Namespaces& ns, const QString& usuario,
                                         const QString& password, const QString& referencia) {
    return credentialsAndDocument(Service::Tfd2015,
                                  wcfAction(ns, u"IWSTFD"_s, u"ConsultarTimbrePorReferencia"_s), ns,
                                  u"ConsultarTimbrePorReferencia"_s, usuario, password, nullptr, &referencia);
}

Request generarCFDIv32(const Namespaces& ns, const Credenciales& credenciales,
                       const ComprobanteRemota& comprobante) {
    // The provider-built service uses ns.conexionRemota both as the default namespace and as the
    // SOAPAction prefix. The action is that prefix followed by the bare operation, with no
    // contract, which is why the prefix is expected to end in a slash.
    EnvelopeWriter w(ns.conexionRemota, u"GenerarCFDIv32"_s);
    writeCredenciales(w, credenciales);
    writeComprobante(w, comprobante);
    return {Service::ConexionRemota, ns.conexionRemota + u"GenerarCFDIv32"_s, w.finish()};
}

Request enviarCFDI(const Namespaces& ns, const Credenciales& credenciales, const QString& uuid,
                   const QString& email) {
    EnvelopeWriter w(ns.conexionRemota, u"EnviarCFDI"_s);
    writeCredenciales(w, credenciales);
    w.text(u"uuid"_s, uuid);
    w.text(u"email"_s, email);
    return {Service::ConexionRemota, ns.conexionRemota + u"EnviarCFDI"_s, w.finish()};
}

Answer<RespuestaTFD33> readTimbrarCFDI33(const QByteArray& answer) {
    // The 3.3 readers look for a result element by name inside the wrapper, whereas the 2015
    // readers take the wrapper's first child.
    return readAnswer<RespuestaTFD33>(answer, u"TimbrarCFDIResult", fillTFD33);
}

Answer<RespuestaTFD33> readConsultarTimbrePorReferencia33(const QByteArray& answer) {
    return readAnswer<RespuestaTFD33>(answer, u"ConsultarTimbrePorReferenciaResult", fillTFD33);
}

Answer<RespuestaCreditos> readConsultarCreditos33(const QByteArray& answer) {
    return readAnswer<RespuestaCreditos>(answer, u"ConsultarCreditosResult", fillCreditos);
}

Answer<RespuestaTFD> readTimbrarCFDI2015(const QByteArray& answer) {
    return readAnswer<RespuestaTFD>(answer, {}, fillTFD<RespuestaTFD>);
}

Answer<RespuestaTFD> readConsultarTimbrePorReferencia2015(const QByteArray& answer) {
    return readAnswer<RespuestaTFD>(answer, {}, fillTFD<RespuestaTFD>);
}

Answer<RespuestaCreditos> readConsultarCreditos2015(const QByteArray& answer) {
    return readAnswer<RespuestaCreditos>(answer, {}, fillCreditos);
}

Answer<RespuestaOperacion> readRespuestaOperacion(const QByteArray& answer) {
    // One reader serves both GenerarCFDIv32 and EnviarCFDI; members that are absent in a given
    // answer read as empty or false.
    return readAnswer<RespuestaOperacion>(answer, {}, [](const Node& n, RespuestaOperacion& r) {
        r.OperacionExitosa = boolOf(n, u"OperacionExitosa");
        r.ErrorGeneral = textOf(n, u"ErrorGeneral");
        r.ErrorDetallado = textOf(n, u"ErrorDetallado");
        r.XML = textOf(n, u"XML");
        r.CBB = textOf(n, u"CBB");
        r.PDF = textOf(n, u"PDF");
    });
}

} // namespace vt::invoicing::soap
