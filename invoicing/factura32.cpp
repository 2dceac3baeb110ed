/*
 * Issues a CFDI 3.2 invoice from one or more sale notes. It reads the notes, issuer and customer,
 * checks their texts before sealing, takes a folio, builds and seals the XML with its original
 * string, records a mark, and asks the stamping service. On success it registers the stamped
 * document in the database, the files and the report. The folio is given back when nothing is
 * stamped under it: no lines, a failed mark, or a definite refusal. An uncertain answer keeps the
 * folio and annotates the mark. registrarFactura32Pendiente rebuilds the same inputs from a mark's
 * saved JSON, so a stamp recorded later takes the same after-stamp path.
 */
#include "invoicing/factura32.h"

#include "core/config.h"
#include "invoicing/antes_de_sellar.h"
#include "invoicing/cadena_original.h"
#include "invoicing/codigo_qr.h"
#include "invoicing/factura33.h"
#include "invoicing/facturacion.h"
#include "invoicing/openssl_sellado.h"
#include "invoicing/xml_ordenado.h"
#include "platform/clock.h"
#include "platform/db/counters.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/report/report.h"
#include "sales/num_letra.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace vt::invoicing {

namespace {

const QString kTablaFolio = u"Tbl_App_Consecutivos"_s;
const QString kColumnaFolio = u"FacturaConsecutivo"_s;
const QString kPais = u"México"_s;

// Creates the parent folder, then writes through QSaveFile, so the target is replaced only on
// commit. A failed open, a short write or a failed commit throws, giving the native path and the
// file error.
void escribirArchivo(const QString& ruta, const QByteArray& contenido) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size() || !f.commit())
        throw BusinessError(u"No fue posible escribir el archivo "_s + QDir::toNativeSeparators(ruta) +
                            u": "_s + f.errorString());
}

// With no company row, the issuer comes back empty. Every field is trimmed except the place of
// issue from Contacto5, which is taken as stored.
Emisor32 leerEmisor32(const QSqlDatabase& db) {
    Query q(db, u"SELECT RFC, RazonSocial, Direccion1, Direccion2, NumeroInt, Colonia, Localidad, Municipio, "
                u"Estado, CodigoPostal, Regimen, Contacto5 FROM View_App_Datos"_s);
    q.exec();
    Emisor32 e;
    if (!q.next())
        return e;
    const auto t = [&q](const QString& c) { return q.text(c).trimmed(); };
    e.rfc = t(u"RFC"_s);
    e.nombre = t(u"RazonSocial"_s);
    // Positional: the eight columns fill the address in the struct's member order.
    e.domicilio = {t(u"Direccion1"_s), t(u"Direccion2"_s), t(u"NumeroInt"_s), t(u"Colonia"_s),
                   t(u"Localidad"_s),  t(u"Municipio"_s),  t(u"Estado"_s),    t(u"CodigoPostal"_s)};
    e.regimen = t(u"Regimen"_s);
    e.lugarExpedicion = q.text(u"Contacto5"_s);
    return e;
}

struct ClienteLeido {
    Receptor32 receptor;
    QString email;
};

// An unknown customer yields an empty receptor and email. Email is not trimmed.
ClienteLeido leerCliente32(const QSqlDatabase& db, qint64 cliente) {
    Query q(db, u"SELECT RFC, NombreFiscal, DireccionComercial, Numero, Numeroint, ColoniaFac, Ciudad, "
                u"Municipio, EstadoFAC, CPFAC, Email FROM tblcat_Clientes WHERE Id = :c"_s);
    q.bind(u"c"_s, cliente).exec();
    ClienteLeido c;
    if (!q.next())
        return c;
    const auto t = [&q](const QString& n) { return q.text(n).trimmed(); };
    c.receptor.rfc = t(u"RFC"_s);
    c.receptor.nombre = t(u"NombreFiscal"_s);
    c.receptor.domicilio = {t(u"DireccionComercial"_s), t(u"Numero"_s), t(u"Numeroint"_s),
                            t(u"ColoniaFac"_s),         t(u"Ciudad"_s), t(u"Municipio"_s),
                            t(u"EstadoFAC"_s),          t(u"CPFAC"_s)};
    c.email = q.text(u"Email"_s);
    return c;
}

// Writes the address attributes and feeds the original string in the same order.
void domicilio(XmlElemento& e, const Domicilio32& d, CadenaOriginal& cadena) {
    // Each value is cleaned with LimpiaCampo first. An optional field that cleans to empty is left
    // out of both the XML and the original string, while a required one is written even when
    // empty, so both stay aligned.
    const auto poner = [&](const QString& nombre, const QString& valor, bool siempre) {
        const QString v = LimpiaCampo(valor);
        if (!siempre && v.isEmpty())
            return;
        e.atributo(nombre, v);
        cadena.AgregarACadenaOriginal(v);
    };
    poner(u"calle"_s, d.calle, true);
    poner(u"noExterior"_s, d.noExterior, true);
    // noInterior is the only optional attribute.
    poner(u"noInterior"_s, d.noInterior, false);
    poner(u"colonia"_s, d.colonia, true);
    poner(u"localidad"_s, d.localidad, true);
    poner(u"municipio"_s, d.municipio, true);
    poner(u"estado"_s, d.estado, true);
    poner(u"pais"_s, kPais, true);
    poner(u"codigoPostal"_s, d.codigoPostal, true);
}

// Matches the exact text only. An unknown payment name returns empty, and metodoDePago32 drops it.
QString codigoFormaPago(const QString& forma) {
    static const QList<std::pair<QString, QString>> codigos{
        {u"Efectivo"_s, u"01"_s},       {u"Transferencia"_s, u"03"_s}, {u"Tarjeta Crédito"_s, u"04"_s},
        {u"Tarjeta Débito"_s, u"28"_s}, {u"Cheque"_s, u"02"_s},        {u"Otros"_s, u"99"_s}};
    for (const auto& [texto, codigo] : codigos)
        if (texto == forma)
            return codigo;
    return {};
}

} // namespace

// Returns one NotaVenta per id, in the ids' order. The header query fills credit and tax only when
// the note exists. Lines come in kardex Id order, with product data from a LEFT JOIN, so a line
// without a matching product still loads. An unknown id gives a note with no lines.
QList<NotaVenta> leerNotasVenta(const QSqlDatabase& db, const QList<qint64>& ids) {
    QList<NotaVenta> notas;
    for (qint64 id : ids) {
        NotaVenta n;
        n.id = id;
        {
            Query q(db, u"SELECT Credito, TotalIVA FROM tblctrl_saldosventas WHERE Id = :n"_s);
            q.bind(u"n"_s, id).exec();
            if (q.next()) {
                n.credito = q.flag(u"Credito"_s);
                // TotalIVA is read through a double, while Precio is read as money directly.
                n.totalIva = Money::fromDouble(q.real(u"TotalIVA"_s));
            }
        }
        Query q(db, u"SELECT k.Precio, k.PrecioSIVA, k.Cantidad, k.TotalIVA, k.Nombre, k.Producto, p.Uni, "
                    u"p.parte, p.marca, p.modelo, p.ano, p.CodigoDeBarras, p.codigoparte, p.CodigoOriginal "
                    u"FROM tblctrl_kardexventas k LEFT JOIN view_productos p ON p.id = k.Producto "
                    u"WHERE k.Saldo = :n ORDER BY k.Id"_s);
        q.bind(u"n"_s, id).exec();
        while (q.next()) {
            LineaVenta l;
            l.precio = q.money(u"Precio"_s);
            l.precioSinIva = Money::fromDouble(q.real(u"PrecioSIVA"_s));
            l.cantidad = q.real(u"Cantidad"_s);
            l.totalIva = Money::fromDouble(q.real(u"TotalIVA"_s));
            l.nombre = q.text(u"Nombre"_s);
            l.unidad = q.text(u"Uni"_s);
            l.parte = q.text(u"parte"_s);
            l.marca = q.text(u"marca"_s);
            l.modelo = q.text(u"modelo"_s);
            l.ano = q.text(u"ano"_s);
            l.producto = q.text(u"Producto"_s);
            l.codigoDeBarras = q.text(u"CodigoDeBarras"_s);
            l.codigoParte = q.text(u"codigoparte"_s);
            l.codigoOriginal = q.text(u"CodigoOriginal"_s);
            n.lineas.append(l);
        }
        notas.append(n);
    }
    return notas;
}

void agregarLineas(QList<TextoComprobante>& textos, const NotaVenta& n) {
    for (qsizetype i = 0; i < n.lineas.size(); ++i) {
        const LineaVenta& l = n.lineas[i];
        const QString linea = u"de la línea %1 de la nota %2"_s.arg(i + 1).arg(n.id);
        const QString producto = u"el producto %1 del catálogo de Productos"_s.arg(l.producto);
        // The pointers refer to fields of l and are used only within this iteration.
        const std::pair<const char16_t*, const QString*> campos[] = {
            {u"La parte", &l.parte},
            {u"La marca", &l.marca},
            {u"El modelo", &l.modelo},
            {u"El año", &l.ano},
            {u"La unidad", &l.unidad},
            {u"La clave", &l.producto},
            {u"El código de barras", &l.codigoDeBarras},
            {u"El código de parte", &l.codigoParte},
            {u"El código original", &l.codigoOriginal}};
        textos.append({u"La descripción "_s + linea, u"la nota %1"_s.arg(n.id), l.nombre});
        for (const auto& [campo, valor] : campos)
            textos.append({QString::fromUtf16(campo) + u' ' + linea, producto, *valor});
    }
}

// NA overrides the chosen forms. Codes keep the forms' order and are joined with commas: Efectivo
// and Cheque give "01,02". Unknown forms are skipped, so if none is known the result is an empty
// text.
QString metodoDePago32(const QStringList& formas, bool na) {
    if (na)
        return u"NA"_s;
    QStringList codigos;
    for (const QString& f : formas)
        if (const QString c = codigoFormaPago(f); !c.isEmpty())
            codigos.append(c);
    return codigos.join(u',');
}

// Three cases. With noDesglosarIva, the gross price rounded to 2. Without impuestosDesdeVentas,
// the price, divided by 1 + rate/100 when noAumentarIva, rounded to 2: 116.00 at rate 16 gives
// 100.00. Otherwise the stored price without tax, unrounded.
Money precioUnitario32(const LineaVenta& l, const OpcionesImpuestos& o) {
    if (o.noDesglosarIva)
        return l.precio.rounded(2);
    if (!o.impuestosDesdeVentas)
        return (o.noAumentarIva ? l.precio.dividedBy(1.0 + o.tasaIva / 100.0) : l.precio).rounded(2);
    return l.precioSinIva;
}

DocumentoSellado32 construirCfdi32(const Factura32& f, const CertificadoEmisor& certificado,
                                   const IOpenSSL& sellador) {
    const OpcionesImpuestos& o = f.impuestos;
    DocumentoSellado32 d;

    struct Linea {
        QString cantidad, unidad, descripcion, valorUnitario, importe;
    };
    QList<Linea> lineas;
    Money impuestoLineas;
    // Each line's amount is the unit price times the quantity rounded to 3 decimals, kept at 2
    // decimals: price 100.00 and quantity 1.5 give 150.00. The subtotal sums these, while the line
    // taxes are summed apart for the sales-driven mode.
    for (const NotaVenta& n : f.notas)
        for (const LineaVenta& l : n.lineas) {
            const Money p = precioUnitario32(l, o);
            const double q = vt::decimalRound(l.cantidad, 3);
            const Money a = p.times(q, 2);
            d.subtotal += a;
            impuestoLineas += l.totalIva;
            lineas.append({textoCorto(q, 3), LimpiaCampo(l.unidad), LimpiaCampo(l.nombre),
                           textoCorto(p.rounded(4)), textoCorto(a)});
        }
    d.subtotal = d.subtotal.rounded(2);
    // With noDesglosarIva the summed line taxes are dropped.
    impuestoLineas = o.noDesglosarIva ? Money() : impuestoLineas.rounded(2);
    // In rate mode the tax is the rate percent of the rounded subtotal: 100.00 at 16 gives 16.00
    // and a total of "116.00". In sales mode the tax is the summed line tax, and the total is
    // their sum.
    if (!o.impuestosDesdeVentas) {
        d.traslado = o.noDesglosarIva ? Money() : d.subtotal.percentOf(o.tasaIva, 2);
        // The total is what the document declares: subtotal plus the
        // transferred tax, so it never claims a tax it does not carry.
        d.total = (d.subtotal + d.traslado).toString(2);
    } else {
        d.traslado = impuestoLineas;
        d.total = textoCorto(d.subtotal + impuestoLineas);
    }
    const QString tasa = textoCorto(o.tasaIva, 6);
    const QString traslado = textoCorto(d.traslado);
    const QString fecha = f.fecha.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
    // Payment terms follow the last note only. With no notes they are Contado.
    const QString condiciones = !f.notas.isEmpty() && f.notas.last().credito ? u"Crédito"_s : u"Contado"_s;
    const QString formaDePago = u"Pago en una sola exhibición"_s;
    const QString lugar = LimpiaCampo(f.emisor.lugarExpedicion);
    const QString cuenta = LimpiaCampo(f.cuenta);
    const QString metodo = LimpiaCampo(f.metodoDePago);

    // Each dato call writes the attribute and feeds the original string together, so both keep the
    // same order. version is fed by hand. serie, folio, noCertificado and certificado never enter
    // the string.
    CadenaOriginal c;
    XmlElemento r(u"cfdi:Comprobante"_s);
    r.atributo(u"xmlns:cfdi"_s, NamespaceCfdi32);
    r.atributo(u"xmlns:xsi"_s, u"http://www.w3.org/2001/XMLSchema-instance"_s);
    r.atributo(u"xsi:schemaLocation"_s, NamespaceCfdi32 + u' ' + EsquemaCfdi32);
    r.atributo(u"version"_s, u"3.2"_s);
    c.AgregarACadenaOriginal(u"3.2"_s);
    if (!f.serie.isEmpty())
        r.atributo(u"serie"_s, LimpiaCampo(f.serie));
    r.atributo(u"folio"_s, QString::number(f.folio));
    const auto dato = [&](const QString& nombre, const QString& valor) {
        r.atributo(nombre, valor);
        c.AgregarACadenaOriginal(valor);
    };
    dato(u"fecha"_s, fecha);
    dato(u"tipoDeComprobante"_s, u"ingreso"_s);
    dato(u"formaDePago"_s, formaDePago);
    dato(u"condicionesDePago"_s, condiciones);
    dato(u"subTotal"_s, textoCorto(d.subtotal));
    dato(u"Moneda"_s, u"MXN"_s);
    dato(u"total"_s, d.total);
    dato(u"metodoDePago"_s, metodo);
    dato(u"LugarExpedicion"_s, lugar);
    if (!cuenta.isEmpty())
        dato(u"NumCtaPago"_s, cuenta);
    r.atributo(u"noCertificado"_s, certificado.noCertificado);
    r.atributo(u"certificado"_s, certificado.certificado);

    // The issuer's rfc and nombre enter the string right after their attributes, then the fiscal
    // address, then the regime.
    XmlElemento& emisor = r.hijo(u"cfdi:Emisor"_s);
    emisor.atributo(u"rfc"_s, LimpiaCampo(f.emisor.rfc)).atributo(u"nombre"_s, LimpiaCampo(f.emisor.nombre));
    c.AgregarACadenaOriginal(LimpiaCampo(f.emisor.rfc));
    c.AgregarACadenaOriginal(LimpiaCampo(f.emisor.nombre));
    domicilio(emisor.hijo(u"cfdi:DomicilioFiscal"_s), f.emisor.domicilio, c);
    emisor.hijo(u"cfdi:RegimenFiscal"_s).atributo(u"Regimen"_s, LimpiaCampo(f.emisor.regimen));
    c.AgregarACadenaOriginal(LimpiaCampo(f.emisor.regimen));

    XmlElemento& receptor = r.hijo(u"cfdi:Receptor"_s);
    receptor.atributo(u"rfc"_s, LimpiaCampo(f.receptor.rfc))
        .atributo(u"nombre"_s, LimpiaCampo(f.receptor.nombre));
    c.AgregarACadenaOriginal(LimpiaCampo(f.receptor.rfc));
    c.AgregarACadenaOriginal(LimpiaCampo(f.receptor.nombre));
    domicilio(receptor.hijo(u"cfdi:Domicilio"_s), f.receptor.domicilio, c);

    XmlElemento& conceptos = r.hijo(u"cfdi:Conceptos"_s);
    for (const Linea& l : lineas) {
        conceptos.hijo(u"cfdi:Concepto"_s)
            .atributo(u"cantidad"_s, l.cantidad)
            .atributo(u"unidad"_s, l.unidad)
            .atributo(u"descripcion"_s, l.descripcion)
            .atributo(u"valorUnitario"_s, l.valorUnitario)
            .atributo(u"importe"_s, l.importe);
        // Each concept feeds its five values in attribute order.
        for (const QString& v : {l.cantidad, l.unidad, l.descripcion, l.valorUnitario, l.importe})
            c.AgregarACadenaOriginal(v);
    }

    XmlElemento& impuestos = r.hijo(u"cfdi:Impuestos"_s);
    impuestos.atributo(u"totalImpuestosRetenidos"_s, u"0"_s)
        .atributo(u"totalImpuestosTrasladados"_s, traslado);
    impuestos.hijo(u"cfdi:Traslados"_s)
        .hijo(u"cfdi:Traslado"_s)
        .atributo(u"impuesto"_s, u"IVA"_s)
        .atributo(u"tasa"_s, tasa)
        .atributo(u"importe"_s, traslado);
    // Feeds the retained 0, then IVA, the rate, and the transferred amount twice.
    for (const QString& v : {u"0"_s, u"IVA"_s, tasa, traslado, traslado})
        c.AgregarACadenaOriginal(v);
    // The string is closed before it is read and digested.
    c.terminar();

    d.cadenaOriginal = c.texto();
    // The seal is the sealer's SHA-1 HacerDigestion over the string's UTF-8 bytes, taken as
    // Latin-1 text. It is added only once the string is final.
    d.sello = QString::fromLatin1(sellador.HacerDigestion(c.utf8(), TMetodoDigestion::tdSHA1));
    r.atributo(u"sello"_s, d.sello);
    d.xml = r.documento();
    return d;
}

void cargarReporteCfdi(vt::report::Report& reporte, const QSqlDatabase& db, const QString& installDir,
                       qint64 folio) {
    cargarReporteFactura(reporte, db, installDir, u"CFDi"_s, folio);
}

namespace {

// Writes the stamped invoice inside one transaction committed after every write. Each note gets a
// balance row carrying the whole document's totals, kardex rows per line, a zero credit increase
// and the invoice stamp, and one CFDI row is written.
void guardar32(const QSqlDatabase& db, const SolicitudFactura32& s, const QList<NotaVenta>& notas,
               const DocumentoSellado32& doc, const Emisor32& emisor, const QString& metodo, qint64 folio,
               const QString& timbrado, const Timbre32& t, const QDateTime& ahora) {
    const OpcionesImpuestos& o = s.impuestos;
    const Money total = doc.subtotal + doc.traslado;
    // The amount in words is taken from subtotal plus transferred tax.
    const QString conLetra = sales::LetraImporte(total);

    db::Transaction tx(db);
    for (const NotaVenta& n : notas) {
        Query(db, u"INSERT INTO tbl_app_saldosCFDI (Folio, Cliente, Subtotal, IVA, Total, TotalConLetra, "
                  u"ImpuestoNombre) VALUES (:folio, :cliente, :sub, :iva, :total, :letra, :imp)"_s)
            .bind(u"folio"_s, folio)
            .bind(u"cliente"_s, s.cliente)
            .bind(u"sub"_s, doc.subtotal)
            .bind(u"iva"_s, doc.traslado)
            .bind(u"total"_s, total)
            .bind(u"letra"_s, conLetra)
            .bind(u"imp"_s, u"IVA (IVA "_s + textoCorto(o.tasaIva, 6) + u"%)"_s)
            .exec();
        for (const LineaVenta& l : n.lineas) {
            // The kardex importe is the price times the quantity as stored, without the 3-decimal
            // rounding used for the XML amounts.
            const Money p = precioUnitario32(l, o);
            Query(db, u"INSERT INTO tbl_app_KardexCFDI (Folio, Cantidad, Descripcion, Marca, Modelo, Ano, "
                      u"PUnitario, Importe, Unidad, Codigo, CodigoDeBarras, CodigoParte, CodigoOriginal) "
                      u"VALUES (:folio, :cant, :desc, :marca, :modelo, :ano, :pu, :imp, :u, :cod, :cb, :cp, "
                      u":co)"_s)
                .bind(u"folio"_s, folio)
                .bind(u"cant"_s, l.cantidad)
                .bind(u"desc"_s, l.nombre)
                .bind(u"marca"_s, l.marca)
                .bind(u"modelo"_s, l.modelo)
                .bind(u"ano"_s, l.ano)
                .bind(u"pu"_s, p)
                .bind(u"imp"_s, p.times(l.cantidad))
                .bind(u"u"_s, l.unidad)
                .bind(u"cod"_s, l.producto)
                .bind(u"cb"_s, l.codigoDeBarras)
                .bind(u"cp"_s, l.codigoParte)
                .bind(u"co"_s, l.codigoOriginal)
                .exec();
        }
    }
    // The invoice date on the notes is the given time cut to the minute.
    const QDateTime marca(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute()));
    // These invoices raise no receivable; that is recorded for their cancellation.
    for (const NotaVenta& n : notas)
        aumentarCreditoNota(db, n.id, 0);
    for (const NotaVenta& n : notas)
        Query(db, u"UPDATE tblctrl_saldosventas SET FechaFactura = :fecha, Factura = :folio, "
                  u"ClienteFactura = :cliente WHERE Id = :n"_s)
            .bind(u"fecha"_s, marca)
            .bind(u"folio"_s, folio)
            .bind(u"cliente"_s, s.cliente)
            .bind(u"n"_s, n.id)
            .exec();
    // The stored stamp string is assembled as
    // ||1.0|uuid|fechaTimbrado|selloCfd|noCertificadoSat||.
    Query(db,
          u"INSERT INTO Tbl_app_CFDIs (Folio, Fecha, CFDI, VersionTimbrado, UUID, FechaTimbrado, SelloCFD, "
          u"NumeroDeCertificadoSAT, SelloSAT, CadenaOriginalTimbre, CertificadoEmisor, LugarExpedicion, "
          u"MetodoPago, Cuenta) VALUES (:folio, :fecha, :cfdi, :version, :uuid, :ft, :scfd, :nsat, :ssat, "
          u":cadena, :cert, :lugar, :metodo, :cuenta)"_s)
        .bind(u"folio"_s, QString::number(folio))
        .bind(u"fecha"_s, t.fecha)
        .bind(u"cfdi"_s, timbrado)
        .bind(u"version"_s, t.version)
        .bind(u"uuid"_s, t.uuid)
        .bind(u"ft"_s, t.fechaTimbrado)
        .bind(u"scfd"_s, t.selloCfd)
        .bind(u"nsat"_s, t.noCertificadoSat)
        .bind(u"ssat"_s, t.selloSat)
        .bind(u"cadena"_s, u"||1.0|"_s + t.uuid + u'|' + t.fechaTimbrado + u'|' + t.selloCfd + u'|' +
                               t.noCertificadoSat + u"||"_s)
        .bind(u"cert"_s, t.noCertificado)
        .bind(u"lugar"_s, emisor.domicilio.noExterior)
        .bind(u"metodo"_s, metodo)
        .bind(u"cuenta"_s, s.cuenta)
        .exec();
    tx.commit();
}

// The after-stamp sequence of a CFDI 3.2 invoice: the same for a fresh stamp
// and for one recorded later from its mark.
ResultadoTimbrado registrarFactura32(const QSqlDatabase& db, const QString& installDir,
                                     const SolicitudFactura32& s, const QList<NotaVenta>& notas,
                                     const DocumentoSellado32& doc, const Emisor32& emisor,
                                     const QString& rfcReceptor, const QString& metodo, qint64 folio,
                                     const QString& timbrado, const QDateTime& fecha, qint64 marca) {
    // Fills the shared after-stamp steps for 3.2 and hands them to registrarTimbrado. The lambdas
    // capture by reference, so they are valid only during that call.
    PasosTimbrado pasos;
    pasos.marca = marca;
    pasos.tipo = tipo_pendiente::Factura32;
    pasos.db = db;
    pasos.installDir = installDir;
    pasos.version = VersionCfdi::V32;
    pasos.timbrado = timbrado;
    pasos.notas = s.notas;
    // The files carry the folio without the series.
    pasos.referencia = [folio](const Timbre&) { return QString::number(folio); };
    pasos.guardar = [&](const Timbre& t) {
        guardar32(db, s, notas, doc, emisor, metodo, folio, timbrado, t, fecha);
    };
    // The QR text holds the issuer and receiver RFCs, the total as subtotal plus tax, and the
    // stamp UUID.
    pasos.textoQr = [&](const Timbre& t) -> QString {
        return u"?re="_s + emisor.rfc + u"&rr="_s + rfcReceptor + u"&tt="_s +
               textoCorto(doc.subtotal + doc.traslado) + u"&id="_s + t.uuid;
    };
    pasos.cargarReporte = [&](vt::report::Report& reporte) {
        cargarReporteCfdi(reporte, db, installDir, folio);
    };
    return registrarTimbrado(pasos);
}

// Adds eight address texts, each labelled with its field and owner and pointing to where it is
// edited.
void agregarDomicilio(QList<TextoComprobante>& textos, const Domicilio32& d, const QString& de,
                      const QString& donde) {
    const std::pair<const char16_t*, const QString*> campos[] = {{u"La calle", &d.calle},
                                                                 {u"El número exterior", &d.noExterior},
                                                                 {u"El número interior", &d.noInterior},
                                                                 {u"La colonia", &d.colonia},
                                                                 {u"La localidad", &d.localidad},
                                                                 {u"El municipio", &d.municipio},
                                                                 {u"El estado", &d.estado},
                                                                 {u"El código postal", &d.codigoPostal}};
    for (const auto& [campo, valor] : campos)
        textos.append({QString::fromUtf16(campo) + u' ' + de, donde, *valor});
}

// What the pre-seal check reads of a 3.2 invoice.
RevisionPrevia revisionFactura32(const Emisor32& emisor, const SolicitudFactura32& s,
                                 const Receptor32& receptor, const QString& serie,
                                 const QList<NotaVenta>& notas) {
    // Gathers the issuer, the customer, both addresses, the series, the account and every product
    // text, so a single pre-seal check covers all of them.
    RevisionPrevia r;
    r.tipo = TipoComprobante::Cfdi32;
    r.rfcEmisor = emisor.rfc;
    r.nombreEmisor = emisor.nombre;
    r.regimen = emisor.regimen;
    r.lugarExpedicion = emisor.lugarExpedicion;
    r.cliente = s.cliente;
    r.rfcReceptor = receptor.rfc;
    r.nombreReceptor = receptor.nombre;
    const QString empresa = u"Configuraciones, «Datos de la Empresa»"_s;
    agregarDomicilio(r.textos, emisor.domicilio, u"de la empresa"_s, empresa);
    agregarDomicilio(r.textos, receptor.domicilio, u"del cliente %1"_s.arg(s.cliente),
                     u"su ficha del catálogo de Clientes"_s);
    r.textos.append({u"La serie de las facturas"_s, u"la configuración de los consecutivos"_s, serie});
    r.textos.append({u"La cuenta de pago"_s, u"la caja «Cuenta» de la pantalla de facturación"_s, s.cuenta});
    for (const NotaVenta& n : notas)
        agregarLineas(r.textos, n);
    return r;
}

// Amounts are saved as integer units in strings, so registrarFactura32Pendiente restores them
// exactly. The date is saved in ISO form.
QJsonObject datosFactura32(const SolicitudFactura32& s, const DocumentoSellado32& doc, const QString& metodo,
                           const QDateTime& fecha) {
    QJsonObject o;
    o[u"cuenta"_s] = s.cuenta;
    guardarImpuestos(o, s.impuestos);
    o[u"metodo"_s] = metodo;
    o[u"subtotal"_s] = QString::number(doc.subtotal.units());
    o[u"traslado"_s] = QString::number(doc.traslado.units());
    o[u"fecha"_s] = fecha.toString(Qt::ISODate);
    return o;
}

} // namespace

ResultadoFactura32 emitirFactura32(const QSqlDatabase& db, const SolicitudFactura32& s,
                                   const ServiciosFactura32& servicios) {
    const QDir carpeta(servicios.installDir);
    const QString rutaCertificado =
        core::readSetting(db, core::setting::ArchivoCertificado, servicios.installDir);
    const QString rutaLlave = core::readSetting(db, core::setting::ArchivoLlave, servicios.installDir);
    const QString claveLlave = core::readSetting(db, core::setting::PasswordLlave, servicios.installDir);

    // Notes invoiced or held since the list was filled take no folio; neither
    // does a document the tax authority would refuse.
    revisarDisponibles(db, s.notas, 0);
    // Notes, issuer, customer and series are read only after the availability check has passed.
    const QList<NotaVenta> notas = leerNotasVenta(db, s.notas);
    const Emisor32 emisor = leerEmisor32(db);
    const ClienteLeido cliente = leerCliente32(db, s.cliente);
    const QString serie = Query(db, u"SELECT FacturaSerie FROM Tbl_App_Consecutivos"_s).scalar().toString();
    // An invalid time in the services means the clock is used.
    const QDateTime fecha = servicios.ahora.isValid() ? servicios.ahora : vt::clock::now();
    // The pre-seal check and the certificate loading both run before a folio is taken, so their
    // failures cost no number.
    revisarAntesDeSellar(revisionFactura32(emisor, s, cliente.receptor, serie, notas));
    TOpenSSL sellador;
    const CertificadoEmisor certificado =
        cargarCertificadoYLlave(rutaCertificado, rutaLlave, claveLlave, fecha, sellador);

    ResultadoFactura32 r;
    // From here on, devolverFolio returns this folio on the paths that leave nothing stamped under
    // it.
    r.folio = vt::db::takeCounter(db, kTablaFolio, kColumnaFolio);
    r.serie = serie;
    // The reference is series followed by folio: "A" and 15 give "A15".
    r.referencia = r.serie + QString::number(r.folio);
    const auto devolverFolio = [&] { vt::db::giveBackCounter(db, kTablaFolio, kColumnaFolio, r.folio); };

    qsizetype lineas = 0;
    for (const NotaVenta& n : notas)
        lineas += n.lineas.size();
    // When the notes have no lines at all, the folio is given back and the call throws.
    if (lineas == 0) {
        devolverFolio();
        throw BusinessError(kSinNotas);
    }
    r.correoCliente = cliente.email;

    Factura32 f;
    f.emisor = emisor;
    f.receptor = cliente.receptor;
    f.serie = r.serie;
    f.folio = r.folio;
    f.fecha = fecha;
    f.notas = notas;
    f.impuestos = s.impuestos;
    f.metodoDePago = metodoDePago32(s.formasDePago, s.formaPagoNA);
    f.cuenta = s.cuenta;

    // Seal errors leave the folio taken.
    const DocumentoSellado32 doc = construirCfdi32(f, certificado, sellador);
    // The sealed XML is written to CFDi/Factura.xml under the installation folder.
    escribirArchivo(carpeta.filePath(u"CFDi/Factura.xml"_s), doc.xml);

    // The mark goes to the shared database before the document leaves.
    MarcaTimbrado marca;
    marca.tipo = tipo_pendiente::Factura32;
    marca.referencia = r.referencia;
    marca.folio = r.folio;
    marca.cliente = s.cliente;
    marca.notas = s.notas;
    marca.datos = datosFactura32(s, doc, f.metodoDePago, f.fecha);
    // If the mark cannot be stored, the folio is given back and the error is rethrown.
    try {
        marca.id = marcarEnvio(db, marca);
    } catch (const BusinessError&) {
        devolverFolio();
        throw;
    }

    const StampResult sello = servicios.timbrar(r.referencia);
    // A stamped outcome with empty XML also counts as a failure.
    if (!sello.stamped() || sello.xml.isEmpty()) {
        // Only a certain refusal frees the number: after a lost answer the
        // provider may hold a stamped invoice under it.
        if (sello.outcome == StampResult::Outcome::Refused) {
            quitarMarca(db, marca.id);
            devolverFolio();
            r.estado = ResultadoFactura32::Estado::Rechazada;
        } else {
            // The mark stays, annotated with the message, so that a stamp found later can be
            // recorded from it.
            anotarMarca(db, marca.id, sello.message);
            r.estado = ResultadoFactura32::Estado::Incierta;
        }
        return r;
    }

    // Only a stamped answer with XML reaches registration; the rutas and UUID in the result come
    // from it.
    const ResultadoTimbrado registro =
        registrarFactura32(db, servicios.installDir, s, notas, doc, emisor, cliente.receptor.rfc,
                           f.metodoDePago, r.folio, sello.xml, f.fecha, marca.id);
    r.estado = ResultadoFactura32::Estado::Timbrada;
    r.uuid = registro.timbre.uuid;
    r.rutaQr = registro.rutaQr;
    r.rutaPdf = registro.rutaPdf;
    r.rutaXml = registro.rutaXml;
    return r;
}

// Rebuilds the request and the sealed totals from the mark's JSON. Notes, issuer and customer RFC
// are read again now. A missing or unreadable saved date falls back to the mark's date, then to
// the clock.
ResultadoTimbrado registrarFactura32Pendiente(const QSqlDatabase& db, const QString& installDir,
                                              const MarcaTimbrado& m, const QString& timbrado) {
    const QJsonObject o = m.datos;
    SolicitudFactura32 s;
    s.notas = m.notas;
    s.cliente = m.cliente;
    s.cuenta = o[u"cuenta"_s].toString();
    s.impuestos = impuestosGuardados(o);
    DocumentoSellado32 doc;
    // Absent keys read as 0 units.
    doc.subtotal = Money::fromUnits(o[u"subtotal"_s].toString().toLongLong());
    doc.traslado = Money::fromUnits(o[u"traslado"_s].toString().toLongLong());
    QDateTime fecha = QDateTime::fromString(o[u"fecha"_s].toString(), Qt::ISODate);
    if (!fecha.isValid())
        fecha = m.fecha.isValid() ? m.fecha : vt::clock::now();
    return registrarFactura32(db, installDir, s, leerNotasVenta(db, s.notas), doc, leerEmisor32(db),
                              leerCliente32(db, s.cliente).receptor.rfc, o[u"metodo"_s].toString(), m.folio,
                              timbrado, fecha, m.id);
}

} // namespace vt::invoicing
