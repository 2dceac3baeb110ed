/*
 * Builds and seals the two CFDI 3.3 documents the invoicing code emits: an income invoice from
 * sales notes and a payment complement (Pagos 1.0) for a credit payment. Each builder cleans the
 * issuer and receiver texts once through Valores. It then writes the XML tree with XmlElemento
 * and, step by step, appends the same strings to a CadenaOriginal in the order the original string
 * lists them. Last, sellar closes that string, digests it with SHA-256 through the sealer, sets
 * the Sello attribute and serializes the tree. conceptoDeLinea turns each sales line into a
 * concept whose amount and tax equal what the note charged, with the unit price kept in
 * millionths. The tax options can be stored in and read back from JSON, so a held document can be
 * rebuilt with the values it was made with.
 */
#include "invoicing/comprobantes.h"

#include "invoicing/cadena_original.h"
#include "invoicing/xml_ordenado.h"
#include "platform/money_cents.h"

using namespace Qt::StringLiterals;

namespace vt::invoicing {
namespace {

// The document's date form: seconds precision, a literal T, and no zone or fraction.
QString fechaTexto(const QDateTime& d) {
    return d.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
}

// The rate as a fraction with 6 decimals, the TasaOCuota text: a tasaIva of 16 gives "0.160000".
QString tasaTexto(double tasaIva) {
    return vt::decimalText(tasaIva / 100.0, 6);
}

// Values go through LimpiaCampo once, so the document carries exactly what the
// original string holds and the seal matches it.
struct Valores {
    Emisor emisor;
    QString rfcReceptor;
    QString nombreReceptor;

    // The regime is cut to its 3-character code before cleaning. Both the XML and the original
    // string read these members, so the two can never differ.
    Valores(const Emisor& e, const QString& rfcR, const QString& nombreR) {
        emisor.rfc = LimpiaCampo(e.rfc);
        emisor.razonSocial = LimpiaCampo(e.razonSocial);
        emisor.regimen = LimpiaCampo(e.regimen.left(3));
        emisor.codigoPostal = LimpiaCampo(e.codigoPostal);
        rfcReceptor = LimpiaCampo(rfcR);
        nombreReceptor = LimpiaCampo(nombreR);
    }
};

// The root for both documents. The Pagos namespace and its schema pair are added only for the
// complement, appended after the CFDI pair in xsi:schemaLocation.
XmlElemento raiz(bool conPagos) {
    XmlElemento r(u"cfdi:Comprobante"_s);
    r.atributo(u"xmlns:cfdi"_s, NamespaceCfdi33);
    r.atributo(u"xmlns:xsi"_s, u"http://www.w3.org/2001/XMLSchema-instance"_s);
    QString ubicacion = NamespaceCfdi33 + u' ' + EsquemaCfdi33;
    if (conPagos) {
        r.atributo(u"xmlns:pago10"_s, NamespacePagos10);
        ubicacion += u' ' + NamespacePagos10 + u' ' + EsquemaPagos10;
    }
    r.atributo(u"xsi:schemaLocation"_s, ubicacion);
    r.atributo(u"Version"_s, u"3.3"_s);
    return r;
}

void emisorYReceptor(XmlElemento& r, const Valores& v, const QString& usoCfdi) {
    r.hijo(u"cfdi:Emisor"_s)
        .atributo(u"RegimenFiscal"_s, v.emisor.regimen)
        .atributo(u"Nombre"_s, v.emisor.razonSocial)
        .atributo(u"Rfc"_s, v.emisor.rfc);
    // The receiver's Nombre attribute is left out when empty; its Rfc and UsoCFDI are always
    // written.
    auto& receptor = r.hijo(u"cfdi:Receptor"_s);
    if (!v.nombreReceptor.isEmpty())
        receptor.atributo(u"Nombre"_s, v.nombreReceptor);
    receptor.atributo(u"Rfc"_s, v.rfcReceptor).atributo(u"UsoCFDI"_s, usoCfdi);
}

// The seal depends on this order (issuer RFC, name, regime, then receiver RFC, name, use), not on
// the attribute order written in emisorYReceptor.
void emisorYReceptorEnCadena(CadenaOriginal& c, const Valores& v, const QString& usoCfdi) {
    c.AgregarACadenaOriginal(v.emisor.rfc);
    c.AgregarACadenaOriginal(v.emisor.razonSocial);
    c.AgregarACadenaOriginal(v.emisor.regimen);
    c.AgregarACadenaOriginal(v.rfcReceptor);
    c.AgregarACadenaOriginal(v.nombreReceptor);
    c.AgregarACadenaOriginal(usoCfdi);
}

// Must run after every attribute is set. Anything added to the tree later would be neither sealed
// nor in d.xml, because the tree is serialized here, right after Sello is added.
void sellar(XmlElemento& r, CadenaOriginal& c, const IOpenSSL& sellador, DocumentoSellado& d) {
    c.terminar();
    d.cadenaOriginal = c.texto();
    d.sello = QString::fromLatin1(sellador.HacerDigestion(c.utf8(), TMetodoDigestion::tdSHA256));
    r.atributo(u"Sello"_s, d.sello);
    d.xml = r.documento();
}

using i128 = __int128;
constexpr qint64 kMillon = 1'000'000;

// n / d rounded half away from zero.
qint64 dividido(i128 n, i128 d) {
    // Division truncates toward zero, so the remainder decides the rounding. For 7/2, q=3 and r=1;
    // 2·1 ≥ 2 gives 4. For -7/2, q=-3 and r=-1; the signs differ, giving -4.
    i128 q = n / d;
    const i128 r = n % d;
    if ((r < 0 ? -r : r) * 2 >= (d < 0 ? -d : d))
        q += (n < 0) == (d < 0) ? 1 : -1;
    return qint64(q);
}

qint64 millonesimas(vt::Money m) {
    // Money keeps four decimals in its units (the cent check below divides them by 100), so ×100
    // gives millionths.
    return m.units() * 100;
}

// A decimal number in millionths (a rate, a percent).
qint64 millonesimas(double v) {
    // This goes through the 6-decimal text rather than multiplying the double, so binary error
    // cannot shift the last digit. 16 gives "16.000000", which becomes 16000000. It relies on the
    // text always carrying exactly 6 decimals.
    return vt::decimalText(v, 6).remove(u'.').toLongLong();
}

// A quantity of 3 decimals in thousandths.
qint64 milesimas(double v) {
    // 2.5 gives "2.500", which becomes 2500 thousandths.
    return vt::decimalText(v, 3).remove(u'.').toLongLong();
}

// The shortest text of an amount in millionths: no trailing zeros, '.'.
QString textoMillonesimas(qint64 v) {
    const bool negativo = v < 0;
    // Negating through unsigned avoids overflow on the smallest qint64. Examples: 1500000 gives
    // "1.5", 2000000 gives "2", and -250000 gives "-0.25".
    const quint64 a = negativo ? quint64(0) - quint64(v) : quint64(v);
    QString t = QString::number(a / kMillon);
    QString decimales = QString::number(a % kMillon).rightJustified(6, u'0');
    while (decimales.endsWith(u'0'))
        decimales.chop(1);
    if (!decimales.isEmpty())
        t += u'.' + decimales;
    return negativo && a != 0 ? u'-' + t : t;
}

// The longest unit name a concept carries.
constexpr qsizetype kLargoUnidad = 20;

// A name cut to what a concept's unit holds: at the last word that fits when
// there is one, without a separator left hanging at its end.
QString recortarUnidad(const QString& nombre) {
    if (nombre.size() <= kLargoUnidad)
        return nombre;
    // Keeping 21 characters lets a word that ends exactly at 20 survive when a space follows it.
    // For "Kilogramo por metro cuadrado", the last space in "Kilogramo por metro c" is at 19,
    // giving "Kilogramo por metro".
    QString r = nombre.left(kLargoUnidad + 1);
    const qsizetype espacio = r.lastIndexOf(u' ');
    r = espacio > 0 ? r.left(espacio) : r.left(kLargoUnidad);
    while (!r.isEmpty() && QStringView(u" ,;:(-/").contains(r.back()))
        r.chop(1);
    // When only separators remained, a hard cut at 20 is used instead.
    return r.isEmpty() ? nombre.left(kLargoUnidad) : r;
}

} // namespace

QString nombreUnidadSat(const QString& clave, const QString& simbolo, const QString& nombre) {
    if (clave == u"XKI")
        return u"Kit"_s;
    // Cleaning happens before the length test, so the 20-character limit is measured on the text
    // the document carries.
    const QString s = LimpiaCampo(simbolo);
    const QString n = LimpiaCampo(nombre);
    if (!s.isEmpty() && s.size() <= kLargoUnidad)
        return s;
    return recortarUnidad(n.isEmpty() ? s : n);
}

Concepto conceptoDeLinea(const LineaNota& linea, const OpcionesImpuestos& o) {
    Concepto c;
    // The quantity is kept to the 3 decimals the document shows. The note's amount below still
    // uses the unrounded quantity.
    c.cantidad = vt::decimalRound(linea.cantidad, 3);

    // What the note charged for the line, in cents: its amount before tax and,
    // when the sale added it, its tax. The concept states exactly that, so the
    // invoice's total is its notes' total (and their receivables').
    const bool ivaEnNota = o.impuestosDesdeVentas && linea.totalIva > vt::Money();
    const vt::LineInCents nota = vt::lineInCents(o.impuestosDesdeVentas ? linea.precioSinIva : linea.precio,
                                                 linea.cantidad, ivaEnNota ? o.tasaIva : 0);
    // Prices that already hold the tax, with the tax not broken out: the
    // concept is billed as sold, nothing is added on top of the notes.
    const bool precioConIvaSinDesglose = o.noAumentarIva && o.noDesglosarIva;
    // Without taxes from sales, a transferred tax is added unless the prices hold the tax and it
    // is not broken out. With taxes from sales, it is added only when the line carried tax and
    // breaking it out is allowed.
    const bool conTraslado =
        (!o.impuestosDesdeVentas && !precioConIvaSinDesglose) || (ivaEnNota && !o.noDesglosarIva);
    // The prices hold the tax and it is broken out: amount and tax split the line.
    const bool ivaIncluido = !o.impuestosDesdeVentas && o.noAumentarIva && !o.noDesglosarIva;

    qint64 p; // the unit price, in millionths
    if (o.noDesglosarIva) {
        p = millonesimas(linea.precio);
        c.importe = nota.total();
    } else if (ivaIncluido) {
        // The tax is taken out of a price that holds it. For 116.00 at 16, p = 116e6·1e8 / 116e6 =
        // 1e8, that is 100.000000. The tax is then the total minus the amount, so together they
        // always equal the note's total.
        p = dividido(i128(millonesimas(linea.precio)) * kMillon * 100,
                     kMillon * 100 + millonesimas(o.tasaIva));
        c.importe = nota.total().dividedBy(1.0 + o.tasaIva / 100.0, 2);
    } else if (!o.impuestosDesdeVentas) {
        p = millonesimas(linea.precio);
        c.importe = nota.total();
    } else {
        p = millonesimas(linea.precioSinIva);
        // Here the amount is the note's pre-tax amount, and its tax is recomputed at the rate
        // below.
        c.importe = nota.amount;
    }
    if (conTraslado)
        c.traslado = ivaIncluido ? nota.total() - c.importe : c.importe.percentOf(o.tasaIva, 2);

    // Importe must be Cantidad × ValorUnitario within the authority's
    // tolerance. The line's own price gives it unless the quantity was written
    // shorter than it was sold; then the price is the amount over the quantity,
    // to the 6 decimals the document allows.
    const qint64 q = milesimas(c.cantidad);
    c.valorUnitario = p;
    // The check compares thousandths × millionths, scaled to cents, with the amount in cents. Take
    // quantity 0.333 (q=333), price 30.00 and amount 10.00: the check gives 999 against 1000. The
    // price becomes 10^10/333 = 30030030, that is 30.030030. A zero quantity keeps the line's
    // price and avoids dividing by zero.
    if (q != 0 && dividido(i128(q) * p, 10'000'000) != c.importe.units() / 100)
        c.valorUnitario = dividido(i128(c.importe.units()) * 100 * 1000, q);
    // Millionths over 100 give the four-decimal units, rounded half away from zero.
    c.precioUnitario = vt::Money::fromUnits(dividido(c.valorUnitario, 100));

    if (!linea.unidadSat.isEmpty()) {
        // The catalogue delivered with the database spells one key in another
        // case than the authority's schema does.
        c.claveUnidad = linea.unidadSat == u"Dx" ? u"DX"_s : linea.unidadSat;
        c.unidad = nombreUnidadSat(linea.unidadSat, linea.unidadSimbolo, linea.unidadNombre);
    } else {
        // Lines without a SAT unit get the fixed key XUN and the name "Unidad".
        c.claveUnidad = u"XUN"_s;
        c.unidad = u"Unidad"_s;
    }
    // A fixed product key is used when the product has none. The identification falls back to the
    // line's id when there is no original code.
    c.claveProdServ = linea.claveSat.isEmpty() ? u"01010101"_s : linea.claveSat;
    c.noIdentificacion =
        linea.codigoOriginal.isEmpty() ? QString::number(linea.idLinea) : linea.codigoOriginal;
    c.descripcion = linea.nombre.trimmed();
    return c;
}

QString formaDePago(const QStringList& formasElegidas, bool na) {
    // Only the first form chosen counts. NA, an empty choice or an unmapped text all give "99".
    if (na || formasElegidas.isEmpty())
        return u"99"_s;
    const QString& primera = formasElegidas.first();
    if (primera == u"Efectivo")
        return u"01"_s;
    if (primera == u"Transferencia")
        return u"03"_s;
    if (primera == u"Tarjeta Crédito")
        return u"04"_s;
    if (primera == u"Tarjeta Débito")
        return u"28"_s;
    if (primera == u"Cheque")
        return u"02"_s;
    return u"99"_s;
}

DocumentoSellado construirCfdi33(const Factura33& f, const CertificadoEmisor& certificado,
                                 const IOpenSSL& sellador) {
    DocumentoSellado d;
    const Valores v(f.emisor, f.rfcReceptor, f.nombreReceptor);
    // Only the last note decides between credit and cash. With no notes the invoice is cash
    // (Contado, PUE).
    const bool credito = !f.notas.isEmpty() && f.notas.last().credito;
    const QString condiciones = credito ? u"Crédito"_s : u"Contado"_s;
    const QString metodo = credito ? u"PPD"_s : u"PUE"_s;
    const QString forma = formaDePago(f.formasDePago, f.formaPagoNA);
    const QString serie = LimpiaCampo(f.serie);
    const QString folio = QString::number(f.folio);
    const QString fecha = fechaTexto(f.fecha);
    const QString uso = LimpiaCampo(f.usoCfdi.left(3));
    const QString tasa = tasaTexto(f.impuestos.tasaIva);

    for (const NotaFactura& nota : f.notas) {
        for (const LineaNota& linea : nota.lineas) {
            Concepto c = conceptoDeLinea(linea, f.impuestos);
            // Concept texts are cleaned here, after conceptoDeLinea. Subtotal and tax totals are
            // summed from the same concepts the XML lists.
            c.claveProdServ = LimpiaCampo(c.claveProdServ);
            c.noIdentificacion = LimpiaCampo(c.noIdentificacion);
            c.claveUnidad = LimpiaCampo(c.claveUnidad);
            c.unidad = LimpiaCampo(c.unidad);
            c.descripcion = LimpiaCampo(c.descripcion);
            d.subtotal += c.importe;
            if (c.traslado)
                d.totalTraslados += *c.traslado;
            d.conceptos.append(std::move(c));
        }
    }
    d.total = d.subtotal + d.totalTraslados;
    // SubTotal always has two decimals while Total goes through textoCorto. Each string is built
    // once and fed to both the XML and the original string.
    const QString subtotal = d.subtotal.toString(2);
    const QString total = textoCorto(d.total);

    XmlElemento r = raiz(false);
    if (!serie.isEmpty())
        r.atributo(u"Serie"_s, serie);
    r.atributo(u"Folio"_s, folio)
        .atributo(u"Fecha"_s, fecha)
        .atributo(u"FormaPago"_s, forma)
        .atributo(u"TipoDeComprobante"_s, u"I"_s)
        .atributo(u"CondicionesDePago"_s, condiciones)
        .atributo(u"SubTotal"_s, subtotal)
        .atributo(u"Moneda"_s, u"MXN"_s)
        .atributo(u"Total"_s, total)
        .atributo(u"MetodoPago"_s, metodo)
        .atributo(u"LugarExpedicion"_s, v.emisor.codigoPostal)
        .atributo(u"NoCertificado"_s, certificado.noCertificado)
        .atributo(u"Certificado"_s, certificado.certificado);
    emisorYReceptor(r, v, uso);

    // These values follow the original string's fixed order. A field added to the XML must also be
    // added here, in its place, or the seal will not match the document.
    CadenaOriginal c;
    c.AgregarACadenaOriginal(u"3.3"_s);
    c.AgregarACadenaOriginal(serie);
    c.AgregarACadenaOriginal(folio);
    c.AgregarACadenaOriginal(fecha);
    c.AgregarACadenaOriginal(forma);
    c.AgregarACadenaOriginal(certificado.noCertificado);
    c.AgregarACadenaOriginal(condiciones);
    c.AgregarACadenaOriginal(subtotal);
    c.AgregarACadenaOriginal(u"MXN"_s);
    c.AgregarACadenaOriginal(total);
    c.AgregarACadenaOriginal(u"I"_s);
    c.AgregarACadenaOriginal(metodo);
    c.AgregarACadenaOriginal(v.emisor.codigoPostal);
    emisorYReceptorEnCadena(c, v, uso);

    auto& conceptos = r.hijo(u"cfdi:Conceptos"_s);
    for (const Concepto& k : std::as_const(d.conceptos)) {
        const QString cantidad = textoCorto(k.cantidad, 3);
        const QString valorUnitario = textoMillonesimas(k.valorUnitario);
        const QString importe = textoCorto(k.importe);
        auto& e = conceptos.hijo(u"cfdi:Concepto"_s);
        e.atributo(u"Cantidad"_s, cantidad)
            .atributo(u"Unidad"_s, k.unidad)
            .atributo(u"Descripcion"_s, k.descripcion)
            .atributo(u"ValorUnitario"_s, valorUnitario)
            .atributo(u"Importe"_s, importe)
            .atributo(u"NoIdentificacion"_s, k.noIdentificacion)
            .atributo(u"ClaveUnidad"_s, k.claveUnidad)
            .atributo(u"ClaveProdServ"_s, k.claveProdServ);
        c.AgregarACadenaOriginal(k.claveProdServ);
        c.AgregarACadenaOriginal(k.noIdentificacion);
        c.AgregarACadenaOriginal(cantidad);
        c.AgregarACadenaOriginal(k.claveUnidad);
        c.AgregarACadenaOriginal(k.unidad);
        c.AgregarACadenaOriginal(k.descripcion);
        c.AgregarACadenaOriginal(valorUnitario);
        c.AgregarACadenaOriginal(importe);
        // The tax's Base is the concept's own Importe text. Its five values follow the concept's
        // eight in the original string.
        if (k.traslado) {
            const QString monto = k.traslado->toString(2);
            e.hijo(u"cfdi:Impuestos"_s)
                .hijo(u"cfdi:Traslados"_s)
                .hijo(u"cfdi:Traslado"_s)
                .atributo(u"Importe"_s, monto)
                .atributo(u"TasaOCuota"_s, tasa)
                .atributo(u"TipoFactor"_s, u"Tasa"_s)
                .atributo(u"Impuesto"_s, u"002"_s)
                .atributo(u"Base"_s, importe);
            c.AgregarACadenaOriginal(importe);
            c.AgregarACadenaOriginal(u"002"_s);
            c.AgregarACadenaOriginal(u"Tasa"_s);
            c.AgregarACadenaOriginal(tasa);
            c.AgregarACadenaOriginal(monto);
        }
    }

    // The invoice-level tax node is written even when no concept carries a tax, with a total of
    // zero.
    const QString totalTraslados = d.totalTraslados.toString(2);
    const QString importeTraslado = textoCorto(d.totalTraslados);
    auto& impuestos = r.hijo(u"cfdi:Impuestos"_s);
    impuestos.hijo(u"cfdi:Traslados"_s)
        .hijo(u"cfdi:Traslado"_s)
        .atributo(u"Impuesto"_s, u"002"_s)
        .atributo(u"TipoFactor"_s, u"Tasa"_s)
        .atributo(u"TasaOCuota"_s, tasa)
        .atributo(u"Importe"_s, importeTraslado);
    impuestos.atributo(u"TotalImpuestosTrasladados"_s, totalTraslados);
    c.AgregarACadenaOriginal(u"002"_s);
    c.AgregarACadenaOriginal(u"Tasa"_s);
    c.AgregarACadenaOriginal(tasa);
    c.AgregarACadenaOriginal(importeTraslado);
    c.AgregarACadenaOriginal(totalTraslados);

    sellar(r, c, sellador, d);
    return d;
}

DocumentoSellado construirPagos10(const ComplementoPago10& p, const CertificadoEmisor& certificado,
                                  const IOpenSSL& sellador) {
    DocumentoSellado d;
    const Valores v(p.emisor, p.rfcReceptor, p.nombreReceptor);
    const QString folio = LimpiaCampo(p.folio);
    const QString fecha = fechaTexto(p.fecha);
    const QString fechaPago = fechaTexto(p.fechaPago);
    // Only the first 2 characters of the payment's text, its SAT code, are kept.
    const QString forma = LimpiaCampo(p.formaDePago.left(2));
    const QString monto = p.monto.toString(2);

    XmlElemento r = raiz(true);
    // A payment complement states no sale: SubTotal and Total are 0, the currency is XXX, the use
    // is P01, and one fixed concept follows.
    r.atributo(u"Folio"_s, folio)
        .atributo(u"Fecha"_s, fecha)
        .atributo(u"TipoDeComprobante"_s, u"P"_s)
        .atributo(u"SubTotal"_s, u"0"_s)
        .atributo(u"Moneda"_s, u"XXX"_s)
        .atributo(u"Total"_s, u"0"_s)
        .atributo(u"LugarExpedicion"_s, v.emisor.codigoPostal)
        .atributo(u"NoCertificado"_s, certificado.noCertificado)
        .atributo(u"Certificado"_s, certificado.certificado);
    emisorYReceptor(r, v, u"P01"_s);
    r.hijo(u"cfdi:Conceptos"_s)
        .hijo(u"cfdi:Concepto"_s)
        .atributo(u"Cantidad"_s, u"1"_s)
        .atributo(u"Descripcion"_s, u"Pago"_s)
        .atributo(u"ValorUnitario"_s, u"0"_s)
        .atributo(u"Importe"_s, u"0"_s)
        .atributo(u"ClaveUnidad"_s, u"ACT"_s)
        .atributo(u"ClaveProdServ"_s, u"84111506"_s);

    CadenaOriginal c;
    for (const QString& valor : {u"3.3"_s, folio, fecha, certificado.noCertificado, u"0"_s, u"XXX"_s, u"0"_s,
                                 u"P"_s, v.emisor.codigoPostal})
        c.AgregarACadenaOriginal(valor);
    emisorYReceptorEnCadena(c, v, u"P01"_s);
    // These are the fixed concept's values, then the Pagos version "1.0", then the payment's date,
    // form, currency and amount, matching the attributes written below.
    for (const QString& valor : {u"84111506"_s, u"1"_s, u"ACT"_s, u"Pago"_s, u"0"_s, u"0"_s, u"1.0"_s,
                                 fechaPago, forma, u"MXN"_s, monto})
        c.AgregarACadenaOriginal(valor);

    auto& pago = r.hijo(u"cfdi:Complemento"_s)
                     .hijo(u"pago10:Pagos"_s)
                     .atributo(u"Version"_s, u"1.0"_s)
                     .hijo(u"pago10:Pago"_s);
    pago.atributo(u"FechaPago"_s, fechaPago)
        .atributo(u"FormaDePagoP"_s, forma)
        .atributo(u"MonedaP"_s, u"MXN"_s)
        .atributo(u"Monto"_s, monto);
    // Each invoice settled by the payment appends nine values. Its Serie is appended even when
    // empty, though the XML then omits the attribute.
    for (const DoctoRelacionado& doc : p.documentos) {
        const QString id = LimpiaCampo(doc.idDocumento);
        const QString serie = LimpiaCampo(doc.serie);
        const QString folioDoc = LimpiaCampo(doc.folio);
        const QString parcialidad = QString::number(doc.numParcialidad);
        const QString anterior = doc.impSaldoAnt.toString(2);
        const QString pagado = doc.impPagado.toString(2);
        const QString insoluto = doc.impSaldoInsoluto.toString(2);
        auto& e = pago.hijo(u"pago10:DoctoRelacionado"_s);
        e.atributo(u"IdDocumento"_s, id);
        if (!serie.isEmpty())
            e.atributo(u"Serie"_s, serie);
        e.atributo(u"Folio"_s, folioDoc)
            .atributo(u"MonedaDR"_s, u"MXN"_s)
            .atributo(u"MetodoDePagoDR"_s, u"PPD"_s)
            .atributo(u"NumParcialidad"_s, parcialidad)
            .atributo(u"ImpSaldoAnt"_s, anterior)
            .atributo(u"ImpPagado"_s, pagado)
            .atributo(u"ImpSaldoInsoluto"_s, insoluto);
        for (const QString& valor :
             {id, serie, folioDoc, u"MXN"_s, u"PPD"_s, parcialidad, anterior, pagado, insoluto})
            c.AgregarACadenaOriginal(valor);
    }

    sellar(r, c, sellador, d);
    return d;
}

void guardarImpuestos(QJsonObject& datos, const OpcionesImpuestos& impuestos) {
    datos[u"tasaIva"_s] = impuestos.tasaIva;
    datos[u"impuestosDesdeVentas"_s] = impuestos.impuestosDesdeVentas;
    datos[u"noAumentarIva"_s] = impuestos.noAumentarIva;
    datos[u"noDesglosarIva"_s] = impuestos.noDesglosarIva;
}

OpcionesImpuestos impuestosGuardados(const QJsonObject& datos) {
    OpcionesImpuestos i;
    // A stored object without the rate reads back as 16. Missing flags read as false.
    i.tasaIva = datos[u"tasaIva"_s].toDouble(16);
    i.impuestosDesdeVentas = datos[u"impuestosDesdeVentas"_s].toBool();
    i.noAumentarIva = datos[u"noAumentarIva"_s].toBool();
    i.noDesglosarIva = datos[u"noDesglosarIva"_s].toBool();
    return i;
}

} // namespace vt::invoicing
