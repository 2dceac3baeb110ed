/*
 * Checks the SOAP layer of invoicing: serviceUrl's address building, the request builders'
 * SOAPAction and envelope, and the readers that turn answers into an Answer of kind Result, Fault
 * or Malformed. Requests are parsed back with QXmlStreamReader into an Element tree. The checks
 * therefore compare namespaces, element order, nil markers and unescaped text rather than raw
 * bytes, so escaping style may differ. Answers come from the fake provider helpers, or from raw
 * bytes where a case needs a shape those helpers do not give. comprobanteDePrueba supplies one
 * complete invoice for the remote-generation request.
 */
#include "invoicing/soap_messages.h"
#include "tests/support/fake_provider.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using namespace vt::invoicing::soap;
namespace provider = vt::test::provider;

namespace {

// SOAP 1.1 envelope namespace; operationOf rejects any root or Body outside it.
const QString kEnv = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
// Schema-instance namespace, used only to spot nil markers.
const QString kXsi = u"http://www.w3.org/2001/XMLSchema-instance"_s;
// Remote connection namespace. The remote operation elements and their SOAPAction are expected to
// start from it.
const QString kRemota = u"https://proveedor.example/"_s;

// Only conexionRemota is set; every other member keeps the default Namespaces gives it.
Namespaces namespaces() {
    Namespaces ns;
    ns.conexionRemota = kRemota;
    return ns;
}

// An element of a request as the server reads it.
struct Element {
    QString ns;
    QString name;
    QStringList attributes; // "name=value", in document order
    // True only for xsi:nil="true". That attribute is kept out of attributes, so a nil marker
    // never shows up in an attribute comparison.
    bool nil = false;
    // All character data directly inside the element, joined across tokens; CDATA sections arrive
    // as character data too.
    QString text;
    QList<Element> children;

    QStringList childNames() const {
        QStringList names;
        for (const Element& c : children)
            names << c.name;
        return names;
    }
    // Returns the first child with that name, or nullptr when there is none.
    const Element* child(const QString& n) const {
        for (const Element& c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
};

// Must be called with the reader on a start element. It reads that element and, recursively,
// everything up to its end tag, leaving the reader on that end tag. At end of input or on a parse
// error it stops and returns what it has, so callers check hasError afterwards.
Element readElement(QXmlStreamReader& r) {
    Element e;
    e.ns = r.namespaceUri().toString();
    e.name = r.name().toString();
    for (const QXmlStreamAttribute& a : r.attributes()) {
        // Only the value "true" sets nil; any other value, such as "1", leaves it false.
        if (a.namespaceUri() == kXsi && a.name() == u"nil")
            e.nil = a.value() == u"true";
        else
            e.attributes << a.name().toString() + u'=' + a.value().toString();
    }
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement)
            e.children << readElement(r);
        else if (t == QXmlStreamReader::Characters)
            e.text += r.text();
        else if (t == QXmlStreamReader::EndElement)
            break;
    }
    return e;
}

// The operation element of a request's body; fails the test when the
// envelope is not a SOAP 1.1 envelope with one operation in its body.
Element operationOf(const QByteArray& envelope) {
    QXmlStreamReader r(envelope);
    // Skips the XML declaration and anything else before the root element.
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
    }
    const Element root = readElement(r);
    // Only input up to the root's end tag has been read, so trailing content is not checked here.
    if (r.hasError()) {
        QTest::qFail("request is not well-formed XML", __FILE__, __LINE__);
        // qFail records the failure but does not leave the calling test; the empty Element
        // returned fails the caller's next comparison.
        return {};
    }
    // Envelope must have Body as its only child, so an envelope with a Header is refused; Body
    // must hold exactly one element.
    if (root.ns != kEnv || root.name != u"Envelope" || root.children.size() != 1 ||
        root.children[0].ns != kEnv || root.children[0].name != u"Body" ||
        root.children[0].children.size() != 1) {
        QTest::qFail("request is not a SOAP 1.1 envelope with one operation", __FILE__, __LINE__);
        return {};
    }
    return root.children[0].children[0];
}

// Leaves FechaFolioFiscalOrig, MontoFolioFiscalOrig and FechaTipoCambio unset; comprobanteRemota
// expects those three written as nil.
ComprobanteRemota comprobanteDePrueba() {
    ComprobanteRemota c;
    c.formaDePago = u"Pago en una sola exhibición"_s;
    c.subTotal = u"100.00"_s;
    c.descuento = u"0.00"_s;
    c.Moneda = u"MXN"_s;
    c.total = u"116.00"_s;
    c.metodoDePago = u"01,03"_s;
    c.LugarExpedicion = u"Monterrey"_s;
    // This is empty but set, unlike the three unset members, so it must appear as an empty element
    // and not as nil.
    c.NumCtaPago = u""_s;
    ReceptorR r;
    r.NombreCliente = u"Cliente"_s;
    r.RFC = u"XAXX010101000"_s;
    r.referencia = u""_s;
    r.pais = u"México"_s;
    c.Receptor = r;
    ConceptoR concepto;
    concepto.cantidad = u"2.0000"_s;
    concepto.unidad = u"Pza."_s;
    concepto.noIdentificacion = u"FAM00001"_s;
    // The ampersand must survive escaping and read back unchanged from the attribute.
    concepto.descripcion = u"Balata & disco"_s;
    concepto.valorUnitario = u"50.0000"_s;
    concepto.importe = u"100.00"_s;
    concepto.DetalleConcepto = DetallesConcepto{TipoCalculoPartida::PARTIDA, u"0.00"_s};
    c.Conceptos = QList<ConceptoR>{concepto};
    TrasladoR traslado{u"IVA"_s, u"16"_s, u"16.00"_s, u"IVA (IVA 16%)"_s};
    c.Impuestos = ImpuestosR{u"0.00"_s, u"16.00"_s, QList<TrasladoR>{traslado}};
    c.RegimenesFiscales = QList<RegimenFiscalR>{RegimenFiscalR{u"Régimen general"_s}};
    c.ClaveCFDI = u"FAC"_s;
    c.PorcentajeDescuento = u"0.00"_s;
    c.ImporteConLetra = u"CIENTO DIECISEIS PESOS 00/100 M.N."_s;
    return c;
}

} // namespace

class TestSoapMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serviceAddresses_data();
    void serviceAddresses();
    void requests_data();
    void requests();
    void comprobanteRemota();
    void stampAnswers_data();
    void stampAnswers();
    void creditAnswers_data();
    void creditAnswers();
    void unusableAnswers_data();
    void unusableAnswers();
    void respuestaOperacion();
};

void TestSoapMessages::serviceAddresses_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("address");
    // The 3.3 row appends the path to a base without a slash; the 2015 row shows that a trailing
    // slash is not doubled.
    QTest::newRow("3.3") << "https://timbrado.example" << int(Service::Cfdi33)
                         << "https://timbrado.example/WSTimbrado33/WSCFDI33.svc";
    QTest::newRow("2015 with slash") << "https://timbrado.example/" << int(Service::Tfd2015)
                                     << "https://timbrado.example/WSTFD.svc";
    // Surrounding spaces are dropped and the port is kept.
    QTest::newRow("provider-built with port")
        << " https://timbrado.example:8443 " << int(Service::ConexionRemota)
        << "https://timbrado.example:8443/ConexionRemotaCFDI32/ConexionRemota.asmx";
    // An empty setting gives an empty address rather than a bare path.
    QTest::newRow("empty setting") << "" << int(Service::Cfdi33) << "";
}

void TestSoapMessages::serviceAddresses() {
    QFETCH(QString, base);
    QFETCH(int, service);
    QFETCH(QString, address);
    QCOMPARE(serviceUrl(base, Service(service)).toString(), address);
}

void TestSoapMessages::requests_data() {
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("children"); // name=text, in order

    const Namespaces ns = namespaces();
    // A whole XML document, declaration included, must travel as text. The child's text has to
    // equal it exactly and the child may have no element children, so the builder must escape it
    // rather than embed it.
    const QString doc = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante Folio=\"27\"/>"_s;
    const QString wcf = u"http://tempuri.org/"_s;
    // The password's <, & and > test escaping the same way.
    QTest::newRow("3.3 stamp") << timbrarCFDI33(ns, u"usr"_s, u"p<&>"_s, doc, u"A27"_s)
                               << "http://tempuri.org/IWSCFDI33/TimbrarCFDI" << wcf << "TimbrarCFDI"
                               << QStringList{u"usuario=usr"_s, u"password=p<&>"_s, u"cadenaXML="_s + doc,
                                              u"referencia=A27"_s};
    QTest::newRow("3.3 credits") << consultarCreditos33(ns, u"usr"_s, u"pw"_s)
                                 << "http://tempuri.org/IWSCFDI33/ConsultarCreditos" << wcf
                                 << "ConsultarCreditos" << QStringList{u"usuario=usr"_s, u"password=pw"_s};
    // Empty user and password must still produce present, empty elements.
    QTest::newRow("2015 stamp") << timbrarCFDI2015(ns, u""_s, u""_s, doc, u"B7"_s)
                                << "http://tempuri.org/IWSTFD/TimbrarCFDI" << wcf << "TimbrarCFDI"
                                << QStringList{u"usuario="_s, u"password="_s, u"cadenaXML="_s + doc,
                                               u"referencia=B7"_s};
    QTest::newRow("2015 credits") << consultarCreditos2015(ns, u"usr"_s, u"pw"_s)
                                  << "http://tempuri.org/IWSTFD/ConsultarCreditos" << wcf
                                  << "ConsultarCreditos" << QStringList{u"usuario=usr"_s, u"password=pw"_s};
    // credenciales is a structure, so its entry reads empty: requests reports no text for a child
    // that has children.
    QTest::newRow("send by mail") << enviarCFDI(ns, Credenciales{u"RFC"_s, u"cuenta"_s, u"pw"_s}, u"UUID-1"_s,
                                                u"a@b.example"_s)
                                  << "https://proveedor.example/EnviarCFDI" << kRemota << "EnviarCFDI"
                                  << QStringList{u"credenciales="_s, u"uuid=UUID-1"_s,
                                                 u"email=a@b.example"_s};
}

void TestSoapMessages::requests() {
    QFETCH(Request, request);
    QFETCH(QString, action);
    QFETCH(QString, ns);
    QFETCH(QString, operation);
    QFETCH(QStringList, children);

    // For the WCF contracts the SOAPAction is tempuri plus interface and operation; for the remote
    // service it is the remote namespace plus the operation.
    QCOMPARE(request.soapAction, action);
    // The envelope must begin with this exact declaration, UTF-8 encoding included.
    QVERIFY(request.envelope.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const Element op = operationOf(request.envelope);
    QCOMPARE(op.ns, ns);
    QCOMPARE(op.name, operation);
    QStringList got;
    for (const Element& c : op.children) {
        // Every parameter must sit in the operation's own namespace.
        QCOMPARE(c.ns, ns);
        // A child with element children contributes its name and an empty value, so structured
        // parameters are compared by name only.
        got << c.name + u'=' + (c.children.isEmpty() ? c.text : QString());
    }
    QCOMPARE(got, children);
}

void TestSoapMessages::comprobanteRemota() {
    const Request request =
        generarCFDIv32(namespaces(), Credenciales{u"RFC"_s, u"cuenta"_s, u"pw"_s}, comprobanteDePrueba());
    QCOMPARE(request.soapAction, u"https://proveedor.example/GenerarCFDIv32"_s);
    const Element op = operationOf(request.envelope);
    QCOMPARE(op.ns, kRemota);
    QCOMPARE(op.childNames(), (QStringList{u"credenciales"_s, u"comprobante"_s}));
    QCOMPARE(op.children[0].childNames(), (QStringList{u"Usuario"_s, u"Cuenta"_s, u"Password"_s}));

    const Element& c = op.children[1];
    // Members are compared in document order, so the builder must keep this order.
    QCOMPARE(c.childNames(),
             (QStringList{u"formaDePago"_s, u"subTotal"_s, u"descuento"_s, u"Moneda"_s, u"total"_s,
                          u"metodoDePago"_s, u"LugarExpedicion"_s, u"NumCtaPago"_s, u"FechaFolioFiscalOrig"_s,
                          u"MontoFolioFiscalOrig"_s, u"Receptor"_s, u"Conceptos"_s, u"Impuestos"_s,
                          u"RegimenesFiscales"_s, u"ClaveCFDI"_s, u"PorcentajeDescuento"_s,
                          u"FechaTipoCambio"_s, u"ImporteConLetra"_s}));
    // Each member must be in the remote namespace and nil exactly when unset. Set but empty
    // strings, such as NumCtaPago, must not turn into nil.
    for (const Element& member : c.children) {
        QCOMPARE(member.ns, kRemota);
        const bool nilExpected = member.name == u"FechaFolioFiscalOrig" ||
                                 member.name == u"MontoFolioFiscalOrig" || member.name == u"FechaTipoCambio";
        QCOMPARE(member.nil, nilExpected);
    }
    // A zero discount is still written as text, not dropped.
    QCOMPARE(c.child(u"descuento"_s)->text, u"0.00"_s);

    const Element* receptor = c.child(u"Receptor"_s);
    QCOMPARE(receptor->childNames(), (QStringList{u"NombreCliente"_s, u"RFC"_s, u"referencia"_s, u"pais"_s}));
    QCOMPARE(receptor->child(u"pais"_s)->text, u"México"_s);

    const Element* conceptos = c.child(u"Conceptos"_s);
    QCOMPARE(conceptos->childNames(), QStringList{u"ConceptoR"_s});
    const Element& concepto = conceptos->children[0];
    // The concept's values are attributes, compared in document order and unescaped, so "Balata &
    // disco" reads back with its plain ampersand.
    QCOMPARE(concepto.attributes,
             (QStringList{u"cantidad=2.0000"_s, u"unidad=Pza."_s, u"noIdentificacion=FAM00001"_s,
                          u"descripcion=Balata & disco"_s, u"valorUnitario=50.0000"_s, u"importe=100.00"_s}));
    QCOMPARE(concepto.childNames(), QStringList{u"DetalleConcepto"_s});
    QCOMPARE(concepto.children[0].childNames(), (QStringList{u"TipoCalculo"_s, u"Descuento"_s}));
    // The enum value is written by its name.
    QCOMPARE(concepto.children[0].children[0].text, u"PARTIDA"_s);

    const Element* impuestos = c.child(u"Impuestos"_s);
    QCOMPARE(impuestos->childNames(),
             (QStringList{u"totalImpuestosRetenidos"_s, u"totalImpuestosTrasladados"_s, u"Traslados"_s}));
    // value(0) gives an empty Element when Traslados has no children, so the name comparison fails
    // instead of indexing past the end.
    const Element& traslado = impuestos->child(u"Traslados"_s)->children.value(0);
    QCOMPARE(traslado.name, u"TrasladoR"_s);
    QCOMPARE(traslado.childNames(),
             (QStringList{u"Impuesto"_s, u"Tasa"_s, u"Importe"_s, u"NombreImpuesto"_s}));
    const Element& regimen = c.child(u"RegimenesFiscales"_s)->children.value(0);
    QCOMPARE(regimen.name, u"RegimenFiscalR"_s);
    QCOMPARE(regimen.child(u"Regimen"_s)->text, u"Régimen general"_s);
}

void TestSoapMessages::stampAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("v33");
    QTest::addColumn<bool>("exitosa");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("detail");

    // The stamped document holds non-ASCII text and an escaped entity; the reader must hand it
    // back character for character.
    const QString stamped =
        u"<?xml version=\"1.0\"?>\n<cfdi:Comprobante Total=\"116.00\">ñ &amp;</cfdi:Comprobante>"_s;
    // Every case is built once for each contract, since each contract has its own reader and
    // result type.
    for (const bool v33 : {true, false}) {
        const auto c = v33 ? provider::Contract::V33 : provider::Contract::Tfd2015;
        const char* tag = v33 ? "3.3" : "2015";
        QTest::addRow("%s stamped", tag)
            << provider::timbrarStamped(c, stamped) << v33 << true << stamped << ""
            << "";
        QTest::addRow("%s refused", tag)
            << provider::timbrarRefused(c, u"Error 301"_s, u"Sello inválido"_s) << v33 << false << ""
            << "Error 301"
            << "Sello inválido";
        // With no OperacionExitosa member the answer reads as unsuccessful, yet XMLResultado is
        // still read.
        QTest::addRow("%s no success member", tag)
            << provider::timbrarWithMembers(c, u"<a:XMLResultado>x</a:XMLResultado>"_s) << v33 << false << "x"
            << ""
            << "";
        // A nil XMLResultado reads as an empty string, not as a failure of the whole answer.
        QTest::addRow("%s nil document", tag)
            << provider::timbrarWithMembers(c, u"<a:OperacionExitosa>true</a:OperacionExitosa>"
                                               u"<a:XMLResultado i:nil=\"true\"/>"_s)
            << v33 << true << ""
            << ""
            << "";
    }
    // Other prefixes, the result's members in the default namespace.
    QTest::newRow("3.3 other prefixes")
        << QByteArray(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Header/>"
               "<soap:Body><t:TimbrarCFDIResponse xmlns:t=\"http://tempuri.org/\"><t:TimbrarCFDIResult>"
               "<OperacionExitosa xmlns=\"urn:x\">1</OperacionExitosa><XMLResultado xmlns=\"urn:x\">"
               "<![CDATA[<c/>]]></XMLResultado></t:TimbrarCFDIResult></t:TimbrarCFDIResponse>"
               "</soap:Body></soap:Envelope>")
        << true << true << "<c/>"
        << ""
        << "";
}

void TestSoapMessages::stampAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, v33);
    QFETCH(bool, exitosa);
    QFETCH(QString, xml);
    QFETCH(QString, error);
    QFETCH(QString, detail);

    // The same checks run against each reader; the branches stay separate because the result types
    // differ.
    if (v33) {
        const auto a = readTimbrarCFDI33(answer);
        // Every case here is a Result, even a refusal: the provider's success flag carries the
        // outcome.
        QCOMPARE(a.kind, Answer<RespuestaTFD33>::Kind::Result);
        QCOMPARE(a.result.OperacionExitosa, exitosa);
        QCOMPARE(a.result.XMLResultado, xml);
        QCOMPARE(a.result.MensajeError, error);
        QCOMPARE(a.result.MensajeErrorDetallado, detail);
    } else {
        const auto a = readTimbrarCFDI2015(answer);
        QCOMPARE(a.kind, Answer<RespuestaTFD>::Kind::Result);
        QCOMPARE(a.result.OperacionExitosa, exitosa);
        QCOMPARE(a.result.XMLResultado, xml);
        QCOMPARE(a.result.MensajeError, error);
        QCOMPARE(a.result.MensajeErrorDetallado, detail);
    }
}

void TestSoapMessages::creditAnswers_data() {
    QTest::addColumn<bool>("v33");
    QTest::newRow("3.3") << true;
    QTest::newRow("2015") << false;
}

void TestSoapMessages::creditAnswers() {
    QFETCH(bool, v33);
    const auto c = v33 ? provider::Contract::V33 : provider::Contract::Tfd2015;
    // This ternary compiles only because both readers have the same function type.
    const auto read = v33 ? readConsultarCreditos33 : readConsultarCreditos2015;

    // Each package is name, used, remaining, in use and expiry; the second package has no expiry.
    const auto a = read(provider::creditos(c, {{u"Paquete 100"_s, 40, 60, true, u"2019-03-05T23:59:59"_s},
                                               {u"Paquete 50"_s, 0, 50, false, {}}}));
    QCOMPARE(a.kind, Answer<RespuestaCreditos>::Kind::Result);
    QVERIFY(a.result.OperacionExitosa);
    QCOMPARE(a.result.Paquetes.size(), 2);
    const DetallesPaqueteCreditos& p = a.result.Paquetes[0];
    QCOMPARE(p.Paquete, u"Paquete 100"_s);
    QCOMPARE(p.TimbresUsados, 40);
    QCOMPARE(p.TimbresRestantes, 60);
    // The row gives no total; 100 is 40 used plus 60 remaining.
    QCOMPARE(p.Timbres, 100);
    QVERIFY(p.EnUso);
    // Only the date is compared, so the expiry's time part does not matter here.
    QCOMPARE(p.FechaVencimiento.date(), QDate(2019, 3, 5));
    QVERIFY(!a.result.Paquetes[1].EnUso);
    // A missing expiry reads as an invalid QDateTime.
    QVERIFY(!a.result.Paquetes[1].FechaVencimiento.isValid());

    const auto refused = read(provider::creditosRefused(c, u"Usuario inválido"_s));
    // A refusal is still a Result, carrying the message and no packages.
    QCOMPARE(refused.kind, Answer<RespuestaCreditos>::Kind::Result);
    QVERIFY(!refused.result.OperacionExitosa);
    QCOMPARE(refused.result.MensajeError, u"Usuario inválido"_s);
    QVERIFY(refused.result.Paquetes.isEmpty());
}

void TestSoapMessages::unusableAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("fault");
    QTest::addColumn<QString>("faultText");
    // A SOAP fault is the only row of kind Fault; its fault text becomes the message.
    QTest::newRow("fault") << provider::soapFault(u"s:Client"_s, u"Usuario bloqueado"_s) << true
                           << "Usuario bloqueado";
    // The other rows must all come back Malformed with a problem text. They are truncated HTML,
    // empty input, an envelope outside the SOAP namespace, an empty Body, a result element with
    // another name, and a nil result.
    QTest::newRow("not xml") << QByteArray("<html><body>Bad gateway") << false << "";
    QTest::newRow("empty") << QByteArray() << false << "";
    QTest::newRow("not soap") << QByteArray("<Envelope><Body/></Envelope>") << false << "";
    QTest::newRow("empty body") << provider::envelope({}) << false << "";
    QTest::newRow("other operation's result")
        << provider::envelope(u"<TimbrarCFDIResponse xmlns=\"http://tempuri.org/\"><OtroResult/>"
                              u"</TimbrarCFDIResponse>"_s)
        << false << "";
    QTest::newRow("nil result")
        << provider::envelope(
               u"<TimbrarCFDIResponse xmlns=\"http://tempuri.org/\"><TimbrarCFDIResult "
               u"xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\"/></TimbrarCFDIResponse>"_s)
        << false << "";
    // A document type declaration with an entity is refused as malformed, even though the envelope
    // after it is well formed.
    QTest::newRow("dtd") << QByteArray("<!DOCTYPE x [<!ENTITY a \"b\">]><s:Envelope "
                                       "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>")
                         << false << "";
}

void TestSoapMessages::unusableAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, fault);
    QFETCH(QString, faultText);
    // Only the 3.3 reader is exercised here.
    const auto a = readTimbrarCFDI33(answer);
    if (fault) {
        QCOMPARE(a.kind, Answer<RespuestaTFD33>::Kind::Fault);
        QCOMPARE(a.fault.message, faultText);
    } else {
        QCOMPARE(a.kind, Answer<RespuestaTFD33>::Kind::Malformed);
        // A Malformed answer must explain itself with a non-empty problem.
        QVERIFY(!a.problem.isEmpty());
    }
}

void TestSoapMessages::respuestaOperacion() {
    // The fake is given the namespace, operation and outcome; a success carries the generated XML
    // and no error texts.
    const auto ok = readRespuestaOperacion(provider::respuestaOperacion(
        kRemota, u"GenerarCFDIv32"_s, true, {}, {}, u"<cfdi:Comprobante folio=\"9\"/>"_s));
    QCOMPARE(ok.kind, Answer<RespuestaOperacion>::Kind::Result);
    QVERIFY(ok.result.OperacionExitosa);
    QCOMPARE(ok.result.XML, u"<cfdi:Comprobante folio=\"9\"/>"_s);

    const auto refused = readRespuestaOperacion(
        provider::respuestaOperacion(kRemota, u"EnviarCFDI"_s, false, u"Correo inválido"_s, u"Sin arroba"_s));
    // The kind is not checked here, only the refusal's flag and its two error texts.
    QVERIFY(!refused.result.OperacionExitosa);
    QCOMPARE(refused.result.ErrorGeneral, u"Correo inválido"_s);
    QCOMPARE(refused.result.ErrorDetallado, u"Sin arroba"_s);
}

// No application object is created; these tests use neither events nor processes.
QTEST_APPLESS_MAIN(TestSoapMessages)
#include "tst_soap_messages.moc"
