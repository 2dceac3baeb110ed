/*
 * Tests that the invoicing code builds CFDI 3.3 invoices and payment complements the authority
 * accepts, by checking its output from the outside. Each test builds a document, reads the XML
 * back into a Nodo tree and rebuilds the original string independently with
 * cadenaSegunTransformacion. It checks the amounts with exact 128-bit fixed point in
 * erroresDeCalculo and verifies the seal with OpenSSL against the certificate the document
 * carries. It also validates the XML against the schema. initTestCase loads the key, certificate
 * and schema that every later slot shares, so it must run first, as QtTest ensures.
 */
#include "invoicing/cadena_original.h"
#include "invoicing/comprobantes.h"
#include "platform/money_cents.h"
#include "tests/support/esquema_sat.h"

#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

#include <openssl/evp.h>
#include <openssl/x509.h>

using namespace Qt::StringLiterals;
using namespace vt::invoicing;
using vt::Money;

namespace {

// The test data sits under the source tree named by VORLIM_SOURCE_DIR. If the variable is unset,
// qEnvironmentVariable returns an empty string and the path becomes "/tests/data/sat/" from the
// filesystem root, so key, certificate and schema loading would fail.
QString satDir() {
    return qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/tests/data/sat/"_s;
}

// The Money::parse result is dereferenced without a check, so every caller in this file passes
// plain decimal literals such as "116" or "1500.5" that are meant to parse.
Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// The document read back, attributes in the order they stand.
struct Nodo {
    // The qualified name with its prefix, e.g. "cfdi:Emisor", which is what hijo compares against.
    QString nombre;
    // A list of pairs rather than a map, so the attributes keep the order they were written in;
    // ordenDeAtributos compares that order through nombres().
    QList<std::pair<QString, QString>> atributos;
    // Child elements in document order; text content, comments and processing instructions are not
    // kept.
    QList<Nodo> hijos;

    // Linear search returning the first match. A missing attribute gives an empty QString, so an
    // absent attribute and an empty one look the same here; use tiene to tell them apart.
    QString valor(const QString& n) const {
        for (const auto& a : atributos) {
            if (a.first == n)
                return a.second;
        }
        return {};
    }
    // Presence test, independent of the value, so an attribute written as an empty string still
    // counts as present.
    bool tiene(const QString& n) const {
        for (const auto& a : atributos) {
            if (a.first == n)
                return true;
        }
        return false;
    }
    // Attribute names in written order, for the order assertions.
    QStringList nombres() const {
        QStringList l;
        for (const auto& a : atributos)
            l << a.first;
        return l;
    }
    // Returns a pointer to the first child with that exact qualified name, or nullptr. The pointer
    // points into hijos and stays valid only while this Nodo lives. Callers here dereference it
    // directly where the document must contain the element.
    const Nodo* hijo(const QString& n) const {
        for (const Nodo& h : hijos) {
            if (h.nombre == n)
                return &h;
        }
        return nullptr;
    }
};

// Expects the reader to sit on a StartElement. It copies the name and attributes, then reads
// tokens until an EndElement, recursing into each nested start. The recursion consumes the child's
// own end tag, so the loop only stops at this element's end, or at end of input or on a read
// error. With namespace processing on (the reader's default), xmlns declarations are not in
// attributes(), which is why the root's names begin at xsi:schemaLocation.
Nodo leerNodo(QXmlStreamReader& r) {
    Nodo n;
    n.nombre = r.qualifiedName().toString();
    for (const auto& a : r.attributes())
        n.atributos.append({a.qualifiedName().toString(), a.value().toString()});
    while (r.readNext() != QXmlStreamReader::EndElement && !r.atEnd()) {
        if (r.isStartElement())
            n.hijos.append(leerNodo(r));
    }
    return n;
}

// Skips the XML declaration and anything else before the first element, then reads that element as
// the root. With no element at all, the root comes back with an empty name.
Nodo leerDocumento(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
    }
    return leerNodo(r);
}

// The authority's transformation, rule by rule: each listed attribute, when
// present (or always when required), as "|" and its normalized value; "||" closes.
struct Campo {
    // UTF-16 literal naming the attribute, converted to QString on each use.
    const char16_t* nombre;
    // When true, the field is written even if the attribute is absent, as a bare "|" with an empty
    // value.
    bool requerido;
};

// QString::simplified trims both ends and turns each run of whitespace into one space, e.g.
// "Balatas  cerámicas\nDelanteras" becomes "Balatas cerámicas Delanteras".
QString normalizaEspacios(const QString& s) {
    return s.simplified();
}

// Walks the fields in the list's order, which is the transformation's order and not the
// document's. For each one it appends "|" and the normalized value when the attribute is present
// or required. For example, Version="3.3" adds "|3.3"; an absent optional Serie adds nothing; a
// present but empty optional attribute still adds "|".
void campos(QString& out, const Nodo& n, std::initializer_list<Campo> lista) {
    for (const Campo& c : lista) {
        const QString nombre = QString::fromUtf16(c.nombre);
        if (n.tiene(nombre) || c.requerido)
            out += u'|' + normalizaEspacios(n.valor(nombre));
    }
}

// Rebuilds the original string independently of the library. It starts with "|", so the first
// field gives the "||3.3" opening, and it ends with "||". Order is Comprobante, Emisor, Receptor,
// each concept followed by its own transfers, document taxes, then any payment complement. Sello
// and Certificado are not listed because the seal is computed over this string. Emisor, Receptor
// and Conceptos are dereferenced unchecked, so the document must contain them.
QString cadenaSegunTransformacion(const Nodo& c) {
    QString out = u"|"_s;
    campos(out, c,
           {{u"Version", true},
            {u"Serie", false},
            {u"Folio", false},
            {u"Fecha", true},
            {u"FormaPago", false},
            {u"NoCertificado", true},
            {u"CondicionesDePago", false},
            {u"SubTotal", true},
            {u"Descuento", false},
            {u"Moneda", true},
            {u"TipoCambio", false},
            {u"Total", true},
            {u"TipoDeComprobante", true},
            {u"MetodoPago", false},
            {u"LugarExpedicion", true},
            {u"Confirmacion", false}});
    campos(out, *c.hijo(u"cfdi:Emisor"_s), {{u"Rfc", true}, {u"Nombre", false}, {u"RegimenFiscal", true}});
    campos(out, *c.hijo(u"cfdi:Receptor"_s),
           {{u"Rfc", true},
            {u"Nombre", false},
            {u"ResidenciaFiscal", false},
            {u"NumRegIdTrib", false},
            {u"UsoCFDI", true}});
    // Each concept's transfers are appended right after that concept, before the next concept
    // starts.
    for (const Nodo& k : c.hijo(u"cfdi:Conceptos"_s)->hijos) {
        campos(out, k,
               {{u"ClaveProdServ", true},
                {u"NoIdentificacion", false},
                {u"Cantidad", true},
                {u"ClaveUnidad", true},
                {u"Unidad", false},
                {u"Descripcion", true},
                {u"ValorUnitario", true},
                {u"Importe", true},
                {u"Descuento", false}});
        // Concept taxes are optional; an exempt line has no cfdi:Impuestos and adds nothing. When
        // they are present, cfdi:Traslados is assumed inside.
        if (const Nodo* imp = k.hijo(u"cfdi:Impuestos"_s)) {
            for (const Nodo& t : imp->hijo(u"cfdi:Traslados"_s)->hijos)
                campos(out, t,
                       {{u"Base", true},
                        {u"Impuesto", true},
                        {u"TipoFactor", true},
                        {u"TasaOCuota", false},
                        {u"Importe", false}});
        }
    }
    // At document level all four transfer fields are required. TotalImpuestosTrasladados, although
    // an attribute of the Impuestos parent, is appended after all its children.
    if (const Nodo* imp = c.hijo(u"cfdi:Impuestos"_s)) {
        for (const Nodo& t : imp->hijo(u"cfdi:Traslados"_s)->hijos)
            campos(out, t,
                   {{u"Impuesto", true}, {u"TipoFactor", true}, {u"TasaOCuota", true}, {u"Importe", true}});
        campos(out, *imp, {{u"TotalImpuestosTrasladados", false}});
    }
    // In a payment complement, the Pagos version comes first, then each payment with its related
    // documents. Every child of a payment is read as a related document.
    if (const Nodo* comp = c.hijo(u"cfdi:Complemento"_s)) {
        const Nodo* pagos = comp->hijo(u"pago10:Pagos"_s);
        campos(out, *pagos, {{u"Version", true}});
        for (const Nodo& p : pagos->hijos) {
            campos(out, p,
                   {{u"FechaPago", true},
                    {u"FormaDePagoP", true},
                    {u"MonedaP", true},
                    {u"TipoCambioP", false},
                    {u"Monto", true},
                    {u"NumOperacion", false}});
            for (const Nodo& d : p.hijos)
                campos(out, d,
                       {{u"IdDocumento", true},
                        {u"Serie", false},
                        {u"Folio", false},
                        {u"MonedaDR", true},
                        {u"TipoCambioDR", false},
                        {u"MetodoDePagoDR", true},
                        {u"NumParcialidad", false},
                        {u"ImpSaldoAnt", false},
                        {u"ImpPagado", false},
                        {u"ImpSaldoInsoluto", false}});
        }
    }
    return out + u"||"_s;
}

// Decodes the base64 DER certificate, parses it and takes its public key. It then checks the
// base64 signature as SHA-256 over datos, which callers pass as the UTF-8 original string. It
// returns false when the certificate does not parse or either OpenSSL call does not return 1.
// d2i_X509 advances p, so p is a copy of the buffer pointer.
bool verificaSello(const QByteArray& datos, const QString& sello, const QString& certificadoBase64) {
    const QByteArray der = QByteArray::fromBase64(certificadoBase64.toLatin1());
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* x = d2i_X509(nullptr, &p, long(der.size()));
    if (!x)
        return false;
    EVP_PKEY* pub = X509_get_pubkey(x);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const QByteArray firma = QByteArray::fromBase64(sello.toLatin1());
    // The && short-circuit means EVP_DigestVerify only runs after a successful init. A missing key
    // makes the init fail, giving false.
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, pub) == 1 &&
                    EVP_DigestVerify(
                        ctx, reinterpret_cast<const unsigned char*>(firma.constData()), size_t(firma.size()),
                        reinterpret_cast<const unsigned char*>(datos.constData()), size_t(datos.size())) == 1;
    // Context, key reference and certificate are freed on every path after the certificate parsed,
    // before the result is returned.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pub);
    X509_free(x);
    return ok;
}

// The authority's calculation rules of a CFDI 3.3 in MXN (decimals of the
// currency 2): each concept's Importe within the limits of Cantidad ×
// ValorUnitario, each transfer's Importe within the limits of Base × TasaOCuota
// (lower limit truncated, upper rounded up, to the Importe's decimals), SubTotal
// the sum of the concepts, the document's transfer the sum of the concepts'
// transfers, TotalImpuestosTrasladados its sum, Total = SubTotal + taxes, and
// no total with more decimals than the currency. Returns what breaks them.
using i128 = __int128;
// Every Escrito holds an integer count of 10^-12. A product of two of them is in 10^-24, which is
// why the products need __int128. For example, 1000.00 × 1000.00 in 10^-24 is 10^30, far beyond 64
// bits.
constexpr int kEscala = 12;

// 10^n by repeated multiplication, so n of zero or less gives 1. The largest power used is 10^24,
// from 2·kEscala with zero decimals, which fits in __int128.
i128 potencia10(int n) {
    i128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// A number as written: its value in 10^-12 and the decimals it was written with.
struct Escrito {
    // The value scaled by 10^12, e.g. "2.675" gives 2 675 000 000 000.
    i128 valor = 0;
    // Digits after the point as written. The tolerances depend on this, so "2.5" and "2.50" give
    // different limits.
    int decimales = 0;
    // False when the text is empty, has no integer part, has more than 12 decimals, or a part does
    // not parse; valor then stays 0.
    bool valido = false;
};

// Splits at the first '.', rejects an empty integer part and fractions longer than kEscala, then
// parses each part as a 64-bit integer. The fraction is scaled by the digits it was written with.
// For "2.675", e1=2 and f=675 with 3 digits, so valor = 2·10^12 + 675·10^9. Text without a point
// has 0 decimals, and an attribute read as empty is invalid.
Escrito escrito(const QString& texto) {
    Escrito e;
    const qsizetype punto = texto.indexOf(u'.');
    const QString entero = punto < 0 ? texto : texto.left(punto);
    const QString fraccion = punto < 0 ? QString() : texto.mid(punto + 1);
    if (entero.isEmpty() || fraccion.size() > kEscala)
        return e;
    bool ok = false;
    const qint64 e1 = entero.toLongLong(&ok);
    if (!ok)
        return e;
    qint64 f = 0;
    if (!fraccion.isEmpty()) {
        f = fraccion.toLongLong(&ok);
        if (!ok)
            return e;
    }
    e.valor = i128(e1) * potencia10(kEscala) + i128(f) * potencia10(kEscala - int(fraccion.size()));
    e.decimales = int(fraccion.size());
    e.valido = true;
    return e;
}

// Half a unit of the last decimal written, in 10^-12.
i128 mitad(const Escrito& e) {
    // Half a unit in the last written place. With 2 decimals this is 5·10^9 (0.005); with 0
    // decimals it is 0.5.
    return 5 * potencia10(kEscala - e.decimales - 1);
}

// A product in 10^-24 brought to `decimales`, down or up.
i128 truncado(i128 producto, int decimales) {
    // Integer division of a 10^-24 product down to `decimales` places, which truncates positive
    // products. For example, 0.60025 to 2 decimals gives 60.
    return producto / potencia10(2 * kEscala - decimales);
}
i128 haciaArriba(i128 producto, int decimales) {
    // Ceiling for positive products: adding d−1 before dividing carries any remainder up, so
    // 0.65025 to 2 decimals gives 66.
    const i128 d = potencia10(2 * kEscala - decimales);
    return (producto + d - 1) / d;
}
i128 enDecimales(const Escrito& e, int decimales) {
    // The written value at the given decimals, truncating. Called with the Importe's own decimals,
    // it is exact.
    return e.valor / potencia10(kEscala - decimales);
}

// Checks the document against the calculation rules described above. It reads concepts and their
// transfers, summing each kind, then compares the sums and totals with the header and document
// taxes. Every broken rule adds a message and checking goes on, so one document can yield several;
// an empty list means all rules hold.
QStringList erroresDeCalculo(const Nodo& c) {
    QStringList errores;
    // An attribute that is not a number is reported, but its invalid Escrito with value 0 is still
    // returned. Later checks therefore run too and may add their own messages.
    const auto leer = [&](const Nodo& n, const QString& atributo) {
        const Escrito e = escrito(n.valor(atributo));
        if (!e.valido)
            errores << atributo + u" no es un número: "_s + n.valor(atributo);
        return e;
    };
    const auto dosDecimales = [&](const Escrito& e, const QString& que) {
        if (e.decimales > 2)
            errores << que + u" con más decimales que la moneda"_s;
    };
    // The limits of a × b given how precisely each factor was written. The low end takes half a
    // unit off each factor and truncates, the high end adds it and rounds up, both to the
    // Importe's decimals. For Cantidad "2.5" and ValorUnitario "0.25", the low product is
    // 2.45×0.245=0.60025, giving 60, and the high is 2.55×0.255=0.65025, giving 66; Importe "0.63"
    // is 63, inside.
    const auto dentro = [&](const Escrito& importe, const Escrito& a, const Escrito& b, const QString& que) {
        const i128 bajo = truncado((a.valor - mitad(a)) * (b.valor - mitad(b)), importe.decimales);
        const i128 alto = haciaArriba((a.valor + mitad(a)) * (b.valor + mitad(b)), importe.decimales);
        const i128 v = enDecimales(importe, importe.decimales);
        if (v < bajo || v > alto)
            errores << que + u" fuera de los límites"_s;
    };
    // Tax rates are written with 6 decimals and are exact: no half unit.
    const auto dentroTasa = [&](const Escrito& importe, const Escrito& base, const Escrito& tasa,
                                const QString& que) {
        const i128 bajo = truncado((base.valor - mitad(base)) * tasa.valor, importe.decimales);
        const i128 alto = haciaArriba((base.valor + mitad(base)) * tasa.valor, importe.decimales);
        const i128 v = enDecimales(importe, importe.decimales);
        if (v < bajo || v > alto)
            errores << que + u" fuera de los límites"_s;
    };

    // Both sums keep the exact written values in 10^-12 and are rounded only when compared.
    i128 sumaImportes = 0;
    i128 sumaTraslados = 0;
    for (const Nodo& k : c.hijo(u"cfdi:Conceptos"_s)->hijos) {
        const Escrito importe = leer(k, u"Importe"_s);
        sumaImportes += importe.valor;
        dentro(importe, leer(k, u"Cantidad"_s), leer(k, u"ValorUnitario"_s),
               u"Importe del concepto "_s + k.valor(u"Descripcion"_s));
        if (const Nodo* imp = k.hijo(u"cfdi:Impuestos"_s)) {
            for (const Nodo& t : imp->hijo(u"cfdi:Traslados"_s)->hijos) {
                const Escrito ti = leer(t, u"Importe"_s);
                const Escrito base = leer(t, u"Base"_s);
                // A transfer's base must be strictly positive, so an exempt line must carry no
                // transfer at all rather than one with Base 0.
                if (base.valor <= 0)
                    errores << u"Base no mayor que cero"_s;
                dentroTasa(ti, base, leer(t, u"TasaOCuota"_s), u"Traslado del concepto"_s);
                sumaTraslados += ti.valor;
            }
        }
    }
    const Escrito subtotal = leer(c, u"SubTotal"_s);
    const Escrito total = leer(c, u"Total"_s);
    dosDecimales(subtotal, u"SubTotal"_s);
    dosDecimales(total, u"Total"_s);
    // Rounds a non-negative 10^-12 value half up to 2 decimals by adding 0.005 before dividing by
    // 10^10. For example, 0.625 is 625·10^9, plus 5·10^9 gives 630·10^9, divided by 10^10 gives
    // 63.
    const auto aDos = [](i128 v) { return (v + 5 * potencia10(kEscala - 3)) / potencia10(kEscala - 2); };
    // The concept sum is rounded while SubTotal is truncated to 2 places; a SubTotal with more
    // places has already been reported by dosDecimales.
    if (aDos(sumaImportes) != enDecimales(subtotal, 2))
        errores << u"SubTotal no es la suma de los importes"_s;
    i128 trasladosDocumento = 0;
    i128 totalImpuestos = 0;
    // Document taxes are optional. Without them totalImpuestos stays 0, so Total must equal
    // SubTotal exactly.
    if (const Nodo* imp = c.hijo(u"cfdi:Impuestos"_s)) {
        for (const Nodo& t : imp->hijo(u"cfdi:Traslados"_s)->hijos) {
            const Escrito ti = leer(t, u"Importe"_s);
            dosDecimales(ti, u"Traslado del comprobante"_s);
            trasladosDocumento += ti.valor;
        }
        const Escrito tt = leer(*imp, u"TotalImpuestosTrasladados"_s);
        dosDecimales(tt, u"TotalImpuestosTrasladados"_s);
        totalImpuestos = tt.valor;
        // Compared exactly in 10^-12, with no rounding, since both sides are written at document
        // level.
        if (tt.valor != trasladosDocumento)
            errores << u"TotalImpuestosTrasladados no es la suma de los traslados"_s;
    }
    // Concept transfers may carry more decimals than the document's, so both sides are rounded to
    // 2 places before comparing.
    if (aDos(sumaTraslados) != aDos(trasladosDocumento))
        errores << u"El traslado del comprobante no es la suma de los conceptos"_s;
    // Exact equality of the written values: Total must be SubTotal plus the taxes to the 10^-12
    // unit.
    if (total.valor != subtotal.valor + totalImpuestos)
        errores << u"Total no es SubTotal más impuestos"_s;
    return errores;
}

// The regime is given with its description, and ordenDeAtributos shows the document writes only
// the leading code.
const Emisor emisorDePrueba{u"EKU9003173C9"_s, u"ESCUELA KEMPER URGATE"_s,
                            u"601 General de Ley Personas Morales"_s, u"42501"_s};

// One note line built from decimal texts. idLinea is always 7, which ordenDeAtributos expects back
// as NoIdentificacion.
LineaNota linea(const char* precio, const char* precioSinIva, double cantidad, const char* totalIva,
                const QString& nombre = u"Balata delantera"_s) {
    LineaNota l;
    l.precio = m(precio);
    l.precioSinIva = m(precioSinIva);
    l.cantidad = cantidad;
    l.totalIva = m(totalIva);
    l.nombre = nombre;
    l.idLinea = 7;
    return l;
}

// A fixed header for every built invoice. Series "A" and folio 27 are what the original-string
// prefixes in encabezado_data expect, and the single cash payment form yields the "01" seen there.
Factura33 facturaDe(const QList<NotaFactura>& notas, const OpcionesImpuestos& o = {}) {
    Factura33 f;
    f.emisor = emisorDePrueba;
    f.rfcReceptor = u"XAXX010101000"_s;
    f.nombreReceptor = u"Refaccionaria Peñón"_s;
    f.usoCfdi = u"G03 Gastos en general"_s;
    f.serie = u"A"_s;
    f.folio = 27;
    f.fecha = QDateTime(QDate(2018, 3, 5), QTime(16, 7, 42));
    f.notas = notas;
    f.impuestos = o;
    f.formasDePago = {u"Efectivo"_s};
    return f;
}

} // namespace

// QtTest runs the private slots in declaration order, each test after its _data slot has supplied
// the rows.
class TestComprobantes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void limpiaCampo_data();
    void limpiaCampo();
    void agregarACadenaOriginal();
    void cifras_data();
    void cifras();
    void formaDePago_data();
    void formaDePago();
    void encabezado_data();
    void encabezado();
    void ordenDeAtributos();
    void documentoValido_data();
    void documentoValido();
    void ivaIncluidoSinDesgloseNoCobraDeMas();
    void facturaIgualANotas_data();
    void facturaIgualANotas();

private:
    // Returns the schema's error text for the document, empty when it validates.
    QString validar(const QByteArray& xml) const { return m_esquema.validar(xml); }
    // Holds the private signing key; construirCfdi33 and construirPagos10 seal with it.
    TOpenSSL m_sellador;
    // The issuer's certificate, which documentoValido expects to appear with its number in
    // NoCertificado.
    CertificadoEmisor m_certificado;
    // The schema set loaded once, used by validar.
    vt::test::EsquemaSat m_esquema;
};

// Loads the signing key and certificate before any document is built, since every test seals one.
// Only the schema load is verified: if it fails, QVERIFY ends this slot and QtTest then skips the
// remaining tests.
void TestComprobantes::initTestCase() {
    m_sellador.AsignarLlavePrivada(satDir() + u"csd/EKU9003173C9.key"_s, u"12345678a"_s);
    m_certificado = CertificadoEmisor::leer(satDir() + u"csd/EKU9003173C9.cer"_s);

    // The schemas come from the copies beside the catalog, never from the network.
    QVERIFY(m_esquema.cargar(satDir(), u"cfdi33-bundle.xsd"_s));
}

// Rows show the cleaning rules: bars removed without a space in their place ("a|b" gives "ab"),
// runs of whitespace and line breaks collapsed, control characters at the ends dropped, accented
// letters kept, and a value that is only bars or spaces reduced to empty.
void TestComprobantes::limpiaCampo_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("limpio");
    QTest::newRow("plain") << u"Balata"_s << u"Balata"_s;
    QTest::newRow("all at once") << u"  Balata |de\r\nlarga   vida \t "_s << u"Balata de larga vida"_s;
    QTest::newRow("bar alone") << u"|"_s << QString();
    QTest::newRow("bar between words") << u"a|b"_s << u"ab"_s;
    QTest::newRow("control characters at the ends") << u"\x01 x \x02"_s << u"x"_s;
    QTest::newRow("accents kept") << u" Peñón  ÁÉÍ "_s << u"Peñón ÁÉÍ"_s;
    QTest::newRow("only spaces") << u"    "_s << QString();
}

// The two RemoverExcesoEspacios checks are the same for every row. They pin that it collapses and
// trims "a  \r\n b  " to "a b", yet returns a lone space unchanged.
void TestComprobantes::limpiaCampo() {
    QFETCH(QString, valor);
    QFETCH(QString, limpio);
    QCOMPARE(LimpiaCampo(valor), limpio);
    QCOMPARE(RemoverExcesoEspacios(u" "_s), u" "_s);
    QCOMPARE(RemoverExcesoEspacios(u"a  \r\n b  "_s), u"a b"_s);
}

// AgregarACadenaOriginal appends "|" and the cleaned value only when the value cleans to
// something. Here the empty, blank and bar-only values add nothing, and " A  | 27 " becomes "A
// 27". terminar closes with "||". utf8() must carry Ñ as its two-byte UTF-8 sequence, since the
// seal is computed over those bytes.
void TestComprobantes::agregarACadenaOriginal() {
    CadenaOriginal c;
    for (const QString& v : {u"3.3"_s, QString(), u"   "_s, u"|"_s, u" A  | 27 "_s, u"Ñ"_s})
        c.AgregarACadenaOriginal(v);
    c.terminar();
    QCOMPARE(c.texto(), u"||3.3|A 27|Ñ||"_s);
    QCOMPARE(c.utf8(), QByteArray("||3.3|A 27|\xc3\x91||"));
}

// In the expected values, concept amounts and Total drop decimals they don't need ("116", "11.6"),
// while the concept tax, SubTotal and TotalImpuestosTrasladados keep two ("16.00"). The document
// transfer's Importe is again written short ("16").
void TestComprobantes::cifras_data() {
    QTest::addColumn<bool>("desdeVentas");
    QTest::addColumn<bool>("noAumentar");
    QTest::addColumn<bool>("noDesglosar");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("precioSinIva");
    QTest::addColumn<double>("cantidad");
    QTest::addColumn<QString>("totalIva");
    // Cantidad, ValorUnitario, Importe, the concept's tax ("" none), SubTotal, Total,
    // TotalImpuestosTrasladados, the document transfer's Importe.
    QTest::addColumn<QStringList>("esperado");

    // Price 116 holding the tax: the unit value becomes 100 and the tax 16.00, so the total stays
    // 116.
    QTest::newRow("116 included, tax taken out")
        << false << true << false << u"116"_s << u"0"_s << 1.0 << u"0"_s
        << QStringList{u"1"_s, u"100"_s, u"100"_s, u"16.00"_s, u"100.00"_s, u"116"_s, u"16.00"_s, u"16"_s};
    // Price 116 taken before tax: 116 × 0.16 = 18.56 is added on top, giving 134.56.
    QTest::newRow("116 before tax") << false << false << false << u"116"_s << u"0"_s << 1.0 << u"0"_s
                                    << QStringList{u"1"_s,      u"116"_s,    u"116"_s,   u"18.56"_s,
                                                   u"116.00"_s, u"134.56"_s, u"18.56"_s, u"18.56"_s};
    QTest::newRow("taxes from sales")
        << true << false << false << u"116"_s << u"100"_s << 1.0 << u"16"_s
        << QStringList{u"1"_s, u"100"_s, u"100"_s, u"16.00"_s, u"100.00"_s, u"116"_s, u"16.00"_s, u"16"_s};
    QTest::newRow("taxes from sales, exempt")
        << true << false << false << u"100"_s << u"100"_s << 1.0 << u"0"_s
        << QStringList{u"1"_s, u"100"_s, u"100"_s, QString(), u"100.00"_s, u"100"_s, u"0.00"_s, u"0"_s};
    QTest::newRow("taxes from sales, not broken out")
        << true << false << true << u"116"_s << u"100"_s << 1.0 << u"16"_s
        << QStringList{u"1"_s, u"116"_s, u"116"_s, QString(), u"116.00"_s, u"116"_s, u"0.00"_s, u"0"_s};
    // Prices that hold the tax, not broken out: billed as sold, nothing added.
    QTest::newRow("not broken out, prices as they stand")
        << false << true << true << u"116"_s << u"0"_s << 1.0 << u"0"_s
        << QStringList{u"1"_s, u"116"_s, u"116"_s, QString(), u"116.00"_s, u"116"_s, u"0.00"_s, u"0"_s};
    // 2.5 × 10 = 25, tax 25 × 0.16 = 4.00, total 29.
    QTest::newRow("quantity 2.5") << false << false << false << u"10"_s << u"0"_s << 2.5 << u"0"_s
                                  << QStringList{u"2.5"_s,   u"10"_s, u"25"_s,   u"4.00"_s,
                                                 u"25.00"_s, u"29"_s, u"4.00"_s, u"4"_s};
    // The quantity is written as "1" and the Importe follows that written quantity (10, not
    // 10.004), so the tax is 1.60 and the total 11.6.
    QTest::newRow("quantity 1.0004") << false << false << false << u"10"_s << u"0"_s << 1.0004 << u"0"_s
                                     << QStringList{u"1"_s,     u"10"_s,   u"10"_s,   u"1.60"_s,
                                                    u"10.00"_s, u"11.6"_s, u"1.60"_s, u"1.6"_s};
    // A half cent rounds up: 2.675 gives an Importe of 2.68, tax 2.68 × 0.16 = 0.4288 gives 0.43,
    // total 3.11.
    QTest::newRow("price 2.675: the line rounds up")
        << false << false << false << u"2.675"_s << u"0"_s << 1.0 << u"0"_s
        << QStringList{u"1"_s, u"2.675"_s, u"2.68"_s, u"0.43"_s, u"2.68"_s, u"3.11"_s, u"0.43"_s, u"0.43"_s};
    // 2.5 × 0.25 = 0.625 rounds up to 0.63; tax 0.63 × 0.16 = 0.1008 gives 0.10; total 0.73.
    QTest::newRow("amount 0.625 rounds up")
        << false << false << false << u"0.25"_s << u"0"_s << 2.5 << u"0"_s
        << QStringList{u"2.5"_s, u"0.25"_s, u"0.63"_s, u"0.10"_s, u"0.63"_s, u"0.73"_s, u"0.10"_s, u"0.1"_s};
    // 10 holding the tax divides to 8.62069 (10/1.16 to five places). 3 × 8.62069 = 25.86207 gives
    // 25.86, and the tax 4.14 brings the total back to exactly 30.
    QTest::newRow("divided price") << false << true << false << u"10"_s << u"0"_s << 3.0 << u"0"_s
                                   << QStringList{u"3"_s,     u"8.62069"_s, u"25.86"_s, u"4.14"_s,
                                                  u"25.86"_s, u"30"_s,      u"4.14"_s,  u"4.14"_s};
}

// Builds one note with one line under the row's options and reads back the first concept and the
// first document transfer. The concept's tax sits at Impuestos/Traslados/Traslado, reached with
// hijos.at(0) twice. When the concept has no taxes, that column is expected empty. Document
// Impuestos and its first transfer must exist even for exempt rows, which expect "0.00" and "0".
void TestComprobantes::cifras() {
    QFETCH(bool, desdeVentas);
    QFETCH(bool, noAumentar);
    QFETCH(bool, noDesglosar);
    QFETCH(QString, precio);
    QFETCH(QString, precioSinIva);
    QFETCH(double, cantidad);
    QFETCH(QString, totalIva);
    QFETCH(QStringList, esperado);

    const OpcionesImpuestos o{16, desdeVentas, noAumentar, noDesglosar};
    const LineaNota l = linea(precio.toLatin1().constData(), precioSinIva.toLatin1().constData(), cantidad,
                              totalIva.toLatin1().constData());
    const DocumentoSellado d =
        construirCfdi33(facturaDe({NotaFactura{1, false, {l}}}, o), m_certificado, m_sellador);
    const Nodo c = leerDocumento(d.xml);
    const Nodo& k = c.hijo(u"cfdi:Conceptos"_s)->hijos.at(0);
    const Nodo* t = k.hijo(u"cfdi:Impuestos"_s);
    const Nodo& imp = *c.hijo(u"cfdi:Impuestos"_s);
    const Nodo& td = imp.hijo(u"cfdi:Traslados"_s)->hijos.at(0);

    const QStringList real{k.valor(u"Cantidad"_s),
                           k.valor(u"ValorUnitario"_s),
                           k.valor(u"Importe"_s),
                           t ? t->hijos.at(0).hijos.at(0).valor(u"Importe"_s) : QString(),
                           c.valor(u"SubTotal"_s),
                           c.valor(u"Total"_s),
                           imp.valor(u"TotalImpuestosTrasladados"_s),
                           td.valor(u"Importe"_s)};
    QCOMPARE(real, esperado);
    if (t) {
        const Nodo& traslado = t->hijos.at(0).hijos.at(0);
        // The concept transfer's base must be written exactly as the concept's Importe.
        QCOMPARE(traslado.valor(u"Base"_s), k.valor(u"Importe"_s));
        QCOMPARE(traslado.valor(u"TasaOCuota"_s), u"0.160000"_s);
    }
    QCOMPARE(td.valor(u"TasaOCuota"_s), u"0.160000"_s);
    // The library's original string must match the independent rebuild character for character.
    QCOMPARE(d.cadenaOriginal, cadenaSegunTransformacion(c));
    QCOMPARE(erroresDeCalculo(c), QStringList());
}

// The first form listed decides the code, so debit card before cash gives a code other than cash's
// "01". The second argument set to true gives "99" whatever the forms.
void TestComprobantes::formaDePago_data() {
    QTest::addColumn<QStringList>("formas");
    QTest::addColumn<bool>("na");
    QTest::addColumn<QString>("codigo");
    QTest::newRow("cash") << QStringList{u"Efectivo"_s} << false << u"01"_s;
    QTest::newRow("debit card first, then cash")
        << QStringList{u"Tarjeta Débito"_s, u"Efectivo"_s} << false << u"28"_s;
    QTest::newRow("transfer") << QStringList{u"Transferencia"_s} << false << u"03"_s;
    QTest::newRow("credit card") << QStringList{u"Tarjeta Crédito"_s} << false << u"04"_s;
    QTest::newRow("cheque") << QStringList{u"Cheque"_s} << false << u"02"_s;
    QTest::newRow("others") << QStringList{u"Otros"_s} << false << u"99"_s;
    QTest::newRow("NA wins") << QStringList{u"Efectivo"_s} << true << u"99"_s;
}

void TestComprobantes::formaDePago() {
    QFETCH(QStringList, formas);
    QFETCH(bool, na);
    QFETCH(QString, codigo);
    QCOMPARE(vt::invoicing::formaDePago(formas, na), codigo);
}

// In these rows the payment conditions and method follow the last note's credit flag: a credit
// note last gives Crédito and PPD, a credit note first gives Contado and PUE. With no series, the
// original string goes straight from "3.3" to the folio, since an absent optional Serie adds
// nothing.
void TestComprobantes::encabezado_data() {
    QTest::addColumn<QString>("serie");
    QTest::addColumn<QList<bool>>("creditos"); // of the checked notes, in order
    QTest::addColumn<QString>("condiciones");
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QString>("inicioCadena");
    QTest::newRow("series A") << u"A"_s << QList<bool>{false} << u"Contado"_s << u"PUE"_s
                              << u"||3.3|A|27|2018-03-05T16:07:42|01|30001000000500003416|Contado|"_s;
    QTest::newRow("empty series") << QString() << QList<bool>{false} << u"Contado"_s << u"PUE"_s
                                  << u"||3.3|27|2018-03-05T16:07:42|01|"_s;
    QTest::newRow("credit note last") << u"A"_s << QList<bool>{false, false, true} << u"Crédito"_s << u"PPD"_s
                                      << u"||3.3|A|27|2018-03-05T16:07:42|01|30001000000500003416|Crédito|"_s;
    QTest::newRow("credit note first")
        << u"A"_s << QList<bool>{true, false} << u"Contado"_s << u"PUE"_s << u"||3.3|A|27|"_s;
}

// One note per flag, numbered from 1, each with a single line, so the concept count must equal the
// number of flags. QVERIFY2 prints the whole original string when its start does not match.
void TestComprobantes::encabezado() {
    QFETCH(QString, serie);
    QFETCH(QList<bool>, creditos);
    QFETCH(QString, condiciones);
    QFETCH(QString, metodo);
    QFETCH(QString, inicioCadena);
    QList<NotaFactura> notas;
    for (bool credito : creditos)
        notas.append({qint64(notas.size() + 1), credito, {linea("116", "100", 1, "16")}});
    Factura33 f = facturaDe(notas);
    f.serie = serie;
    const DocumentoSellado d = construirCfdi33(f, m_certificado, m_sellador);
    const Nodo c = leerDocumento(d.xml);
    QCOMPARE(c.tiene(u"Serie"_s), !serie.isEmpty());
    QCOMPARE(c.valor(u"CondicionesDePago"_s), condiciones);
    QCOMPARE(c.valor(u"MetodoPago"_s), metodo);
    QCOMPARE(c.hijo(u"cfdi:Conceptos"_s)->hijos.size(), creditos.size());
    QVERIFY2(d.cadenaOriginal.startsWith(inicioCadena), qPrintable(d.cadenaOriginal));
    QCOMPARE(d.cadenaOriginal, cadenaSegunTransformacion(c));
}

// The library writes attributes in its own fixed order, neither alphabetical nor the
// transformation's, and this test pins it. The byte prefix also pins the declaration directly
// followed by the root, with its namespace declarations and schemaLocation before Version.
// nombres() skips xmlns declarations, so the root list starts at xsi:schemaLocation.
void TestComprobantes::ordenDeAtributos() {
    LineaNota l = linea("116", "100", 1, "16");
    l.unidadSat = u"XKI"_s;
    l.unidadNombre = u"Juego"_s;
    const DocumentoSellado d =
        construirCfdi33(facturaDe({NotaFactura{1, false, {l}}}), m_certificado, m_sellador);
    QVERIFY(
        d.xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante "
                         "xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 "
                         "http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd\" Version=\"3.3\" Serie="));
    const Nodo c = leerDocumento(d.xml);
    QCOMPARE(c.nombres(),
             (QStringList{u"xsi:schemaLocation"_s, u"Version"_s, u"Serie"_s, u"Folio"_s, u"Fecha"_s,
                          u"FormaPago"_s, u"TipoDeComprobante"_s, u"CondicionesDePago"_s, u"SubTotal"_s,
                          u"Moneda"_s, u"Total"_s, u"MetodoPago"_s, u"LugarExpedicion"_s, u"NoCertificado"_s,
                          u"Certificado"_s, u"Sello"_s}));
    QCOMPARE(c.hijo(u"cfdi:Emisor"_s)->nombres(), (QStringList{u"RegimenFiscal"_s, u"Nombre"_s, u"Rfc"_s}));
    QCOMPARE(c.hijo(u"cfdi:Emisor"_s)->valor(u"RegimenFiscal"_s), u"601"_s);
    QCOMPARE(c.hijo(u"cfdi:Receptor"_s)->nombres(), (QStringList{u"Nombre"_s, u"Rfc"_s, u"UsoCFDI"_s}));
    QCOMPARE(c.hijo(u"cfdi:Receptor"_s)->valor(u"UsoCFDI"_s), u"G03"_s);
    const Nodo& k = c.hijo(u"cfdi:Conceptos"_s)->hijos.at(0);
    QCOMPARE(k.nombres(),
             (QStringList{u"Cantidad"_s, u"Unidad"_s, u"Descripcion"_s, u"ValorUnitario"_s, u"Importe"_s,
                          u"NoIdentificacion"_s, u"ClaveUnidad"_s, u"ClaveProdServ"_s}));
    // The written unit name is "Kit", not the unidadNombre "Juego" the line was given. With no
    // claveSat set, ClaveProdServ comes out as "01010101".
    QCOMPARE(k.valor(u"Unidad"_s), u"Kit"_s);
    QCOMPARE(k.valor(u"NoIdentificacion"_s), u"7"_s);
    QCOMPARE(k.valor(u"ClaveProdServ"_s), u"01010101"_s);
    // The concept transfer at Impuestos/Traslados/Traslado lists its attributes in the reverse of
    // the document-level transfer's order checked below.
    QCOMPARE(k.hijos.at(0).hijos.at(0).hijos.at(0).nombres(),
             (QStringList{u"Importe"_s, u"TasaOCuota"_s, u"TipoFactor"_s, u"Impuesto"_s, u"Base"_s}));
    const Nodo& imp = *c.hijo(u"cfdi:Impuestos"_s);
    QCOMPARE(imp.nombres(), QStringList{u"TotalImpuestosTrasladados"_s});
    QCOMPARE(imp.hijos.at(0).hijos.at(0).nombres(),
             (QStringList{u"Impuesto"_s, u"TipoFactor"_s, u"TasaOCuota"_s, u"Importe"_s}));
    QCOMPARE(c.valor(u"Sello"_s), d.sello);
}

// All three documents are built here, once per run, and the rows carry their XML, original string
// and seal. The second row reuses the same invoice with the series cleared, the prices taken as
// holding the tax and formaPagoNA set. In the payment complement the amounts in second position,
// 1000 and 500.5, add up to the monto 1500.5. In each entry the third amount is the first minus
// the second.
void TestComprobantes::documentoValido_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("cadena");
    QTest::addColumn<QString>("sello");

    // Taxes from sales: an accented description, a bar in a description, a
    // quantity with decimals, a unit from the catalogue and an exempt line.
    LineaNota a = linea("232", "200", 1, "32", u"Balatas  cerámicas\nDelanteras"_s);
    a.claveSat = u"25174800"_s;
    a.codigoOriginal = u"BAL-100"_s;
    LineaNota b = linea("58", "50", 2.5, "20", u"Aceite | sintético 5W-30"_s);
    b.unidadSat = u"E48"_s;
    b.unidadNombre = u"Unidad de servicio"_s;
    LineaNota c = linea("35", "35", 1, "0", u"Libro de mantenimiento"_s);
    c.unidadSat = u"H87"_s;
    c.unidadNombre = u"Pieza"_s;
    Factura33 f =
        facturaDe({NotaFactura{1, false, {a, b}}, NotaFactura{2, true, {c}}}, {16, true, false, false});
    const DocumentoSellado factura = construirCfdi33(f, m_certificado, m_sellador);
    QTest::newRow("invoice") << factura.xml << factura.cadenaOriginal << factura.sello;

    f.serie.clear();
    f.impuestos = {16, false, true, false};
    f.formaPagoNA = true;
    const DocumentoSellado sinSerie = construirCfdi33(f, m_certificado, m_sellador);
    QTest::newRow("invoice without series") << sinSerie.xml << sinSerie.cadenaOriginal << sinSerie.sello;

    ComplementoPago10 p;
    p.emisor = emisorDePrueba;
    p.rfcReceptor = u"XAXX010101000"_s;
    p.nombreReceptor = u"Refaccionaria Peñón"_s;
    p.folio = u"12P"_s;
    p.fecha = QDateTime(QDate(2018, 4, 2), QTime(10, 0, 1));
    p.fechaPago = QDateTime(QDate(2018, 4, 1), QTime(9, 30, 0));
    p.formaDePago = u"01-Efectivo"_s;
    p.monto = m("1500.5");
    p.documentos = {
        {u"0b5ad6f9-8a8c-4cbe-9b3f-2a6f9d3e1c11"_s, u"A"_s, u"27"_s, 3, m("2000"), m("1000"), m("1000")},
        {u"6F1C2E07-1A3B-4C5D-8E9F-001122334455"_s, QString(), u"31"_s, 1, m("500.5"), m("500.5"), m("0")}};
    const DocumentoSellado pago = construirPagos10(p, m_certificado, m_sellador);
    QTest::newRow("payment complement") << pago.xml << pago.cadenaOriginal << pago.sello;
}

// Each row must pass the schema and match the independent original string. The calculation rules
// apply only to documents of type "I", so the payment complement skips them. The seal must verify
// with the certificate embedded in the document over the UTF-8 original string, equal the seal
// returned by the builder, and be tied to the test certificate's number.
void TestComprobantes::documentoValido() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, cadena);
    QFETCH(QString, sello);
    const QString errores = validar(xml);
    QVERIFY2(errores.isEmpty(), qPrintable(errores));

    const Nodo c = leerDocumento(xml);
    QCOMPARE(cadena, cadenaSegunTransformacion(c));
    if (c.valor(u"TipoDeComprobante"_s) == u"I")
        QCOMPARE(erroresDeCalculo(c), QStringList());
    QVERIFY(verificaSello(cadena.toUtf8(), c.valor(u"Sello"_s), c.valor(u"Certificado"_s)));
    QCOMPARE(c.valor(u"Sello"_s), sello);
    QCOMPARE(c.valor(u"NoCertificado"_s), u"30001000000500003416"_s);
}

// "No Aumentar IVA" and "No Desglosar IVA" together: the prices already hold the
// tax and it is not broken out, so the invoice bills exactly what the notes did.
void TestComprobantes::ivaIncluidoSinDesgloseNoCobraDeMas() {
    // Both lines hold the tax and nothing is added: 501 × 1 + 112.51 × 3 = 501 + 337.53 = 838.53,
    // which must be SubTotal and Total alike with no tax.
    const LineaNota a = linea("501", "501", 1, "0");
    const LineaNota b = linea("112.51", "112.51", 3, "0");
    const Factura33 f =
        facturaDe({NotaFactura{1, false, {a}}, NotaFactura{2, false, {b}}}, {16, false, true, true});
    const DocumentoSellado d = construirCfdi33(f, m_certificado, m_sellador);
    QCOMPARE(d.subtotal, m("838.53"));
    QCOMPARE(d.totalTraslados, Money());
    QCOMPARE(d.total, m("838.53"));
    const QString errores = validar(d.xml);
    QVERIFY2(errores.isEmpty(), qPrintable(errores));
    const Nodo c = leerDocumento(d.xml);
    QCOMPARE(c.valor(u"Total"_s), u"838.53"_s);
    for (const Nodo& k : c.hijo(u"cfdi:Conceptos"_s)->hijos) {
        QVERIFY(!k.hijo(u"cfdi:Impuestos"_s));
        // The line is identified by its Importe: 501 for the first, otherwise the second, whose
        // Importe is 337.53. ValorUnitario must be the price as sold.
        QCOMPARE(k.valor(u"ValorUnitario"_s), k.valor(u"Importe"_s) == u"501"_s ? u"501"_s : u"112.51"_s);
    }
    QCOMPARE(c.hijo(u"cfdi:Impuestos"_s)->valor(u"TotalImpuestosTrasladados"_s), u"0.00"_s);
    QCOMPARE(cadenaSegunTransformacion(c), d.cadenaOriginal);
}

// The notes as the counter makes them (a unit price of 4 decimals from a price
// level, a discount or a dollar price at a rate; any quantity; tax added per line
// or not) invoiced under every tax setting: the invoice states the notes' total
// to the cent, or the notes' total plus the tax when the store adds it on top of
// prices taken as they stand, and passes the schema and the calculation rules.
void TestComprobantes::facturaIgualANotas_data() {
    QTest::addColumn<bool>("desdeVentas");
    QTest::addColumn<bool>("noAumentar");
    QTest::addColumn<bool>("noDesglosar");
    QTest::addColumn<QStringList>("lineas"); // unit price before tax | quantity | "exento"
    QTest::addColumn<QString>("notas");      // the notes' total, worked out apart
    QTest::addColumn<QString>("total");      // the invoice's

    const QStringList tres3333{u"33.33|1"_s, u"33.33|1"_s, u"33.33|1"_s};
    QTest::newRow("three lines of 33.33, tax added")
        << true << false << false << tres3333 << u"115.98"_s << u"115.98"_s;
    QTest::newRow("2 × 33.33 holding the tax")
        << false << true << false << QStringList{u"33.33|2"_s} << u"66.66"_s << u"66.66"_s;
    // 10.10 and 3.38 dollars at 17.25; an exempt line.
    const QStringList dolares{u"174.225|1"_s, u"174.225|3"_s, u"58.275|2.5|exento"_s};
    QTest::newRow("dollars at 17.25, tax added")
        << true << false << false << dolares << u"954.11"_s << u"954.11"_s;
    QTest::newRow("dollars at 17.25, tax added, not broken out")
        << true << false << true << dolares << u"954.11"_s << u"954.11"_s;
    // Level 3 less 7.5 %, and a customer's discount of 12.5 % on 22.8428.
    const QStringList descuentos{u"85.5475|4"_s, u"19.9875|1.5"_s};
    QTest::newRow("discounts, tax added")
        << true << false << false << descuentos << u"431.72"_s << u"431.72"_s;
    QTest::newRow("discounts, not broken out")
        << true << false << true << descuentos << u"431.72"_s << u"431.72"_s;
    const QStringList varias{u"174.225|1"_s, u"33.33|3"_s, u"0.99|7"_s, u"1234.5678|1.25"_s};
    QTest::newRow("prices holding the tax")
        << false << true << false << varias << u"1824.36"_s << u"1824.36"_s;
    QTest::newRow("prices holding the tax, not broken out")
        << false << true << true << varias << u"1824.36"_s << u"1824.36"_s;
    const QStringList dos{u"174.225|1"_s, u"33.33|3"_s};
    QTest::newRow("tax added on top") << false << false << false << dos << u"274.22"_s << u"318.10"_s;
    QTest::newRow("tax added on top, not broken out")
        << false << false << true << dos << u"274.22"_s << u"318.10"_s;
    // Quantities the document writes with 3 decimals.
    const QStringList cantidades{u"12.3456|2.0004"_s, u"7.77|0.3335"_s};
    QTest::newRow("quantities shortened, tax added")
        << true << false << false << cantidades << u"31.65"_s << u"31.65"_s;
    QTest::newRow("quantities shortened, holding the tax")
        << false << true << false << cantidades << u"27.29"_s << u"27.29"_s;
}

void TestComprobantes::facturaIgualANotas() {
    QFETCH(bool, desdeVentas);
    QFETCH(bool, noAumentar);
    QFETCH(bool, noDesglosar);
    QFETCH(QStringList, lineas);
    QFETCH(QString, notas);
    QFETCH(QString, total);

    // Each line as the sale stores it: its price before tax, its price as sold
    // and its tax.
    QList<NotaFactura> facturadas;
    // Under desdeVentas, a taxed line's price as sold is the unit price plus 16 %, and its tax
    // comes from vt::lineInCents over the whole quantity. Otherwise, and for exempt lines, the
    // price as sold is the unit price and the tax is zero. Each line gets its own note, with ids
    // and names numbered from 1.
    for (const QString& texto : lineas) {
        const QStringList partes = texto.split(u'|');
        const Money u = m(partes.at(0).toLatin1().constData());
        const double cantidad = partes.at(1).toDouble();
        const bool exento = partes.size() > 2;
        LineaNota l;
        l.precioSinIva = u;
        l.precio = desdeVentas && !exento ? u + u.percentOf(16) : u;
        l.cantidad = cantidad;
        l.totalIva = desdeVentas && !exento ? vt::lineInCents(u, cantidad, 16).tax : Money();
        l.nombre = u"Refacción "_s + QString::number(facturadas.size() + 1);
        l.idLinea = facturadas.size() + 1;
        facturadas.append({qint64(facturadas.size() + 1), false, {l}});
    }
    const DocumentoSellado d = construirCfdi33(
        facturaDe(facturadas, {16, desdeVentas, noAumentar, noDesglosar}), m_certificado, m_sellador);
    const Nodo c = leerDocumento(d.xml);
    // The Total attribute must be the expected total in textoCorto's form, while the returned
    // Money is compared at two decimals.
    QCOMPARE(c.valor(u"Total"_s), textoCorto(m(total.toLatin1().constData())));
    QCOMPARE(d.total.toString(2), total);
    // Tax added on top: the subtotal is the notes' total; otherwise the total is.
    QCOMPARE((notas == total ? d.total : d.subtotal).toString(2), notas);
    const QString errores = validar(d.xml);
    QVERIFY2(errores.isEmpty(), qPrintable(errores));
    QCOMPARE(erroresDeCalculo(c), QStringList());
    QCOMPARE(d.cadenaOriginal, cadenaSegunTransformacion(c));
}

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for the
// class defined in this file.
QTEST_GUILESS_MAIN(TestComprobantes)
#include "tst_comprobantes.moc"
