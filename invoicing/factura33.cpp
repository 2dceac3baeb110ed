/*
 * Issues a CFDI 3.3 invoice from checked sales notes and records it once stamped. emitirFactura33
 * reads the notes, issuer, customer and series, runs the pre-seal check and loads the certificate
 * before it takes a folio. It then seals the document, writes Factura.xml and stores a mark in the
 * database before calling the stamping service. A stamp is recorded by registrarFactura, which
 * hands registrarTimbrado the callbacks for storage, QR text and report. registrarFacturaPendiente
 * rebuilds the same inputs from a mark's JSON (written by datosFactura), so a stamp whose
 * recording was left pending goes through the identical after-stamp sequence.
 */
#include "invoicing/factura33.h"

#include <QRegularExpression>

#include "core/config.h"
#include "invoicing/antes_de_sellar.h"
#include "invoicing/cadena_original.h"
#include "invoicing/codigo_qr.h"
#include "invoicing/facturacion.h"
#include "invoicing/openssl_sellado.h"
#include "platform/clock.h"
#include "platform/db/counters.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/report/report.h"
#include "sales/num_letra.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace vt::invoicing {

namespace {

// The folio counter: takeCounter and giveBackCounter in emitirFactura33 both use this pair, so a
// returned folio goes back to the same column it was drawn from.
const QString kTablaFolio = u"Tbl_App_Consecutivos"_s;
const QString kColumnaFolio = u"FacturaConsecutivo"_s;

// A sales line with what storage needs beyond the document.
struct LineaLeida {
    // The part that goes into the document; producto and codigoDeBarras are only stored and
    // checked.
    LineaNota linea;
    QString producto;
    QString codigoDeBarras;
};

struct NotaLeida {
    qint64 id = 0;
    bool credito = false;
    // The header's VAT rate; guardar falls back to the request's tasaIva when this is zero.
    double iva = 0;
    QList<LineaLeida> lineas;
};

// When the header row is missing, credito stays false and iva stays 0, but the lines are still
// read. Lines come in kardex Id order, which is also the order revisionFactura33 numbers them in.
// The LEFT JOINs keep a line whose product or SAT unit is not found, with those columns null.
NotaLeida leerNota(const QSqlDatabase& db, qint64 id) {
    NotaLeida n;
    n.id = id;
    {
        Query q(db, u"SELECT Credito, Iva FROM tblctrl_saldosventas WHERE Id = :n"_s);
        q.bind(u"n"_s, id).exec();
        if (q.next()) {
            n.credito = q.flag(u"Credito"_s);
            n.iva = q.real(u"Iva"_s);
        }
    }
    Query q(db, u"SELECT k.Id, k.Precio, k.PrecioSIVA, k.Cantidad, k.TotalIVA, k.Nombre, k.Producto, "
                u"p.ClaveSAT, p.UnidadSAT, p.CodigoOriginal, p.CodigoDeBarras, u.Simbolo, "
                u"u.Nombre AS NombreUnidad FROM tblctrl_kardexventas k "
                u"LEFT JOIN view_productos p ON p.id = k.Producto "
                u"LEFT JOIN Tbl_SAT_Unidades u ON u.ClaveUnidad = p.UnidadSAT "
                u"WHERE k.Saldo = :n ORDER BY k.Id"_s);
    q.bind(u"n"_s, id).exec();
    while (q.next()) {
        LineaLeida l;
        l.linea.precio = q.money(u"Precio"_s);
        l.linea.precioSinIva = Money::fromDouble(q.real(u"PrecioSIVA"_s));
        l.linea.cantidad = q.real(u"Cantidad"_s);
        l.linea.totalIva = Money::fromDouble(q.real(u"TotalIVA"_s));
        l.linea.nombre = q.text(u"Nombre"_s);
        l.linea.idLinea = q.integer(u"Id"_s);
        // The SAT keys are trimmed so padding in the catalogue reaches neither the document nor
        // the pre-seal check.
        l.linea.claveSat = q.text(u"ClaveSAT"_s).trimmed();
        l.linea.unidadSat = q.text(u"UnidadSAT"_s).trimmed();
        l.linea.unidadSimbolo = q.text(u"Simbolo"_s);
        l.linea.unidadNombre = q.text(u"NombreUnidad"_s);
        l.linea.codigoOriginal = q.text(u"CodigoOriginal"_s);
        l.producto = q.text(u"Producto"_s);
        l.codigoDeBarras = q.text(u"CodigoDeBarras"_s);
        n.lineas.append(l);
    }
    return n;
}

// True when at least one credit row of the note is unpaid; emitirFactura33 then asks for
// confirmation before issuing.
bool tieneCreditoSinPagar(const QSqlDatabase& db, qint64 nota) {
    Query q(db, u"SELECT COUNT(*) FROM tblctrl_credito WHERE Documento = :n AND Pagado = 0"_s);
    return q.bind(u"n"_s, nota).scalar().toLongLong() > 0;
}

// Reads only the first row of the view; with no row, all four fields stay empty.
Emisor leerEmisor(const QSqlDatabase& db) {
    Query q(db, u"SELECT RFC, RazonSocial, Regimen, CodigoPostal FROM View_App_Datos"_s);
    q.exec();
    Emisor e;
    if (q.next())
        e = {q.text(u"RFC"_s), q.text(u"RazonSocial"_s), q.text(u"Regimen"_s), q.text(u"CodigoPostal"_s)};
    return e;
}

struct Receptor {
    QString rfc;
    QString nombreFiscal;
    QString email;
};

// An unknown customer id gives an empty RFC, name and email.
Receptor leerReceptor(const QSqlDatabase& db, qint64 cliente) {
    Query q(db, u"SELECT RFC, NombreFiscal, Email FROM tblcat_Clientes WHERE Id = :c"_s);
    q.bind(u"c"_s, cliente).exec();
    Receptor r;
    if (q.next())
        r = {q.text(u"RFC"_s), q.text(u"NombreFiscal"_s), q.text(u"Email"_s)};
    return r;
}

// Creates the missing folders first. QSaveFile writes to a temporary file and only replaces the
// target on commit. Failing to open, a short write or a failed commit throws BusinessError with
// the native path and Qt's error text.
void escribirArchivo(const QString& ruta, const QByteArray& contenido) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size() || !f.commit())
        throw BusinessError(u"No fue posible escribir el archivo "_s + QDir::toNativeSeparators(ruta) +
                            u": "_s + f.errorString());
}

// Runs every write under one transaction, committed as its last step. Each note gets a header row
// carrying the whole document's totals, followed by its own lines. Then every note is marked as
// invoiced, and a single Tbl_app_CFDIs row stores the stamp.
void guardar(const QSqlDatabase& db, const SolicitudFactura33& s, const QList<NotaLeida>& notas,
             const DocumentoSellado& doc, const Receptor& receptor, const Emisor& emisor, qint64 folio,
             const QString& serie, const QString& timbrado, const Timbre& t, const QDateTime& ahora) {
    const OpcionesImpuestos& o = s.impuestos;
    // For example, subtotal 100.00 plus transfers 16.00 gives 116.00, which is also the amount
    // written in words.
    const Money total = doc.subtotal + doc.totalTraslados;
    const QString conLetra = sales::LetraImporte(total);

    db::Transaction tx(db);
    for (const NotaLeida& n : notas) {
        // The tax label uses the note's stored rate. When the note stores 0, the request's tasaIva
        // is used instead.
        const double tasa = n.iva != 0 ? n.iva : o.tasaIva;
        Query(db,
              u"INSERT INTO tbl_app_saldosCFDI (Folio, Cliente, RFCCliente, Subtotal, IVA, Total, "
              u"TotalConLetra, ImpuestoNombre, IVARetenido, TasaIVARetenido, ISRRetenido, TasaISRRetenido) "
              u"VALUES (:folio, :cliente, :rfc, :sub, :iva, :total, :letra, :imp, 0, 0, 0, 0)"_s)
            .bind(u"folio"_s, folio)
            .bind(u"cliente"_s, s.cliente)
            .bind(u"rfc"_s, receptor.rfc)
            .bind(u"sub"_s, doc.subtotal)
            .bind(u"iva"_s, doc.totalTraslados)
            .bind(u"total"_s, total)
            .bind(u"letra"_s, conLetra)
            .bind(u"imp"_s, u"IVA (IVA "_s + textoCorto(tasa, 6) + u"%)"_s)
            .exec();
        for (const LineaLeida& ll : n.lineas) {
            const LineaNota& l = ll.linea;
            // The concept is derived again from the line and the tax options, so the stored price,
            // amount, unit key and product key match what the document states.
            const Concepto c = conceptoDeLinea(l, o);
            // The line keeps what its concept states.
            const Money precio = c.precioUnitario;
            // "Unidad" when the product has no SAT unit. Otherwise the unit's symbol, or its name
            // when the symbol is empty.
            QString unidad = u"Unidad"_s;
            if (!l.unidadSat.isEmpty())
                unidad = l.unidadSimbolo.isEmpty() ? l.unidadNombre : l.unidadSimbolo;
            Query q(db,
                    u"INSERT INTO tbl_app_KardexCFDI (Folio, Cantidad, Descripcion, PUnitario, Importe, "
                    u"ClaveUnidad, Unidad, Codigo, ClaveSAT, NoIdentificacion, IVA) VALUES (:folio, :cant, "
                    u":desc, :pu, :imp, :cu, :u, :cod, :sat, :noid, :iva)"_s);
            // Codigo is the product's original code, or the product id when that is empty.
            // NoIdentificacion is the barcode. The IVA column reads like "002 - IVA$" followed by
            // the transfer's amount at 2 decimals.
            q.bind(u"folio"_s, folio)
                .bind(u"cant"_s, l.cantidad)
                .bind(u"desc"_s, l.nombre)
                .bind(u"pu"_s, precio)
                .bind(u"imp"_s, c.importe)
                .bind(u"cu"_s, c.claveUnidad)
                .bind(u"u"_s, unidad)
                .bind(u"cod"_s, l.codigoOriginal.isEmpty() ? ll.producto : l.codigoOriginal)
                .bind(u"sat"_s, c.claveProdServ)
                .bind(u"noid"_s, ll.codigoDeBarras);
            // A concept billed without a transferred tax keeps no tax.
            if (c.traslado)
                q.bind(u"iva"_s, u"002 - IVA$"_s + c.traslado->toString(2));
            else
                q.bindNull(u"iva"_s);
            q.exec();
        }
    }
    // The invoice date cut to the minute: 10:42:37 becomes 10:42. This is the document's date, not
    // the moment of storing.
    const QDateTime marca(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute()));
    // These invoices raise no receivable; that is recorded for their cancellation.
    for (const NotaLeida& n : notas)
        aumentarCreditoNota(db, n.id, 0);
    // Each note gets the invoice folio, the date and the customer chosen for the invoice.
    for (const NotaLeida& n : notas)
        Query(db, u"UPDATE tblctrl_saldosventas SET FechaFactura = :fecha, Factura = :folio, "
                  u"ClienteFactura = :cliente WHERE Id = :n"_s)
            .bind(u"fecha"_s, marca)
            .bind(u"folio"_s, folio)
            .bind(u"cliente"_s, s.cliente)
            .bind(u"n"_s, n.id)
            .exec();

    // Only the last note decides: with notes [credit, cash] the method is PUE, and [cash, credit]
    // gives PPD. An empty list gives PUE.
    const bool credito = !notas.isEmpty() && notas.last().credito;
    // Folio is written as text in this table; cargarReporteFactura binds it the same way. The
    // stored cadena is "||1.0|" followed by UUID, stamp date, CFD seal and SAT certificate number,
    // separated by "|" and closed with "||".
    Query(db,
          u"INSERT INTO Tbl_app_CFDIs (Folio, Serie, Fecha, CFDI, VersionTimbrado, UUID, FechaTimbrado, "
          u"SelloCFD, NumeroDeCertificadoSAT, SelloSAT, CadenaOriginalTimbre, CertificadoEmisor, "
          u"LugarExpedicion, MetodoPago, Cuenta, LeyendaImpresa, UsoCFDI) VALUES (:folio, :serie, :fecha, "
          u":cfdi, :version, :uuid, :ft, :scfd, :nsat, :ssat, :cadena, :cert, :lugar, :metodo, :cuenta, "
          u":leyenda, :uso)"_s)
        .bind(u"folio"_s, QString::number(folio))
        .bind(u"serie"_s, serie)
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
        .bind(u"lugar"_s, emisor.codigoPostal.trimmed())
        .bind(u"metodo"_s, credito ? u"PPD"_s : u"PUE"_s)
        .bind(u"cuenta"_s, s.cuenta)
        .bind(u"leyenda"_s, formaDePago(s.formasDePago, s.formaPagoNA))
        .bind(u"uso"_s, s.usoCfdi)
        .exec();
    // Nothing before this point has been committed.
    tx.commit();
}

// The after-stamp sequence of an invoice: the same for a fresh stamp and for
// one recorded later from its mark.
ResultadoTimbrado registrarFactura(const QSqlDatabase& db, const QString& installDir,
                                   const SolicitudFactura33& s, const QList<NotaLeida>& notas,
                                   const DocumentoSellado& doc, const Receptor& receptor,
                                   const Emisor& emisor, qint64 folio, const QString& serie,
                                   const QString& timbrado, const QDateTime& fecha, qint64 marca) {
    // For example, serie "A" and folio 57 give "A57". The lambdas below capture this function's
    // locals and arguments by reference, so they must not be kept past registrarTimbrado's return.
    const QString referencia = serie + QString::number(folio);
    PasosTimbrado pasos;
    pasos.marca = marca;
    pasos.tipo = tipo_pendiente::Factura33;
    pasos.db = db;
    pasos.installDir = installDir;
    pasos.version = VersionCfdi::V33;
    pasos.timbrado = timbrado;
    pasos.notas = s.notas;
    // The reference comes from serie and folio, whatever the stamp says.
    pasos.referencia = [&referencia](const Timbre&) { return referencia; };
    pasos.guardar = [&](const Timbre& t) {
        guardar(db, s, notas, doc, receptor, emisor, folio, serie, timbrado, t, fecha);
    };
    // Yields "?re=<issuer RFC>&rr=<customer RFC>&tt=<subtotal plus transfers>&id=<UUID>".
    pasos.textoQr = [&](const Timbre& t) -> QString {
        return u"?re="_s + emisor.rfc + u"&rr="_s + receptor.rfc + u"&tt="_s +
               textoCorto(doc.subtotal + doc.totalTraslados) + u"&id="_s + t.uuid;
    };
    pasos.cargarReporte = [&](vt::report::Report& reporte) {
        cargarReporteCfdi33(reporte, db, installDir, folio);
    };
    return registrarTimbrado(pasos);
}

// What the pre-seal check reads of an invoice.
RevisionPrevia revisionFactura33(const Emisor& emisor, const SolicitudFactura33& s, const Receptor& receptor,
                                 const QString& serie, const QList<NotaLeida>& notas) {
    // Each entry pairs a label, the place to correct it and the text to check. The series comes
    // first, then six texts for every line. The second line of note 15 is labelled "de la línea 2
    // de la nota 15", and its product fields point to that product's catalogue entry.
    RevisionPrevia r;
    r.tipo = TipoComprobante::Cfdi33;
    r.rfcEmisor = emisor.rfc;
    r.nombreEmisor = emisor.razonSocial;
    r.regimen = emisor.regimen;
    r.lugarExpedicion = emisor.codigoPostal;
    r.cliente = s.cliente;
    r.rfcReceptor = receptor.rfc;
    r.nombreReceptor = receptor.nombreFiscal;
    r.textos.append({u"La serie de las facturas"_s, u"la configuración de los consecutivos"_s, serie});
    for (const NotaLeida& n : notas) {
        for (qsizetype i = 0; i < n.lineas.size(); ++i) {
            const LineaLeida& l = n.lineas[i];
            const QString linea = u"de la línea %1 de la nota %2"_s.arg(i + 1).arg(n.id);
            const QString producto = u"el producto %1 del catálogo de Productos"_s.arg(l.producto);
            r.textos.append({u"La descripción "_s + linea, u"la nota %1"_s.arg(n.id), l.linea.nombre});
            r.textos.append({u"La clave SAT "_s + linea, producto, l.linea.claveSat});
            r.textos.append({u"La unidad SAT "_s + linea, producto, l.linea.unidadSat});
            r.textos.append({u"El código original "_s + linea, producto, l.linea.codigoOriginal});
            r.textos.append({u"La clave "_s + linea, producto, l.producto});
            r.textos.append({u"El código de barras "_s + linea, producto, l.codigoDeBarras});
        }
    }
    return r;
}

// Holds what registrarFacturaPendiente needs to run guardar later. The totals are saved as decimal
// strings of their unit counts and parsed back with toLongLong; a JSON number would pass through
// double.
QJsonObject datosFactura(const SolicitudFactura33& s, const QString& serie, const DocumentoSellado& doc,
                         const QDateTime& fecha) {
    QJsonObject o;
    o[u"formasDePago"_s] = QJsonArray::fromStringList(s.formasDePago);
    o[u"formaPagoNA"_s] = s.formaPagoNA;
    o[u"usoCfdi"_s] = s.usoCfdi;
    o[u"cuenta"_s] = s.cuenta;
    guardarImpuestos(o, s.impuestos);
    o[u"serie"_s] = serie;
    o[u"subtotal"_s] = QString::number(doc.subtotal.units());
    o[u"traslados"_s] = QString::number(doc.totalTraslados.units());
    o[u"fecha"_s] = fecha.toString(Qt::ISODate);
    return o;
}

} // namespace

// Notes and customer come from the mark's own fields, the rest from its JSON. Only the totals of
// the sealed document are restored, which is all guardar and the QR text read. The notes' lines
// are read again from the database as they stand now.
ResultadoTimbrado registrarFacturaPendiente(const QSqlDatabase& db, const QString& installDir,
                                            const MarcaTimbrado& m, const QString& timbrado) {
    const QJsonObject o = m.datos;
    SolicitudFactura33 s;
    s.notas = m.notas;
    s.cliente = m.cliente;
    for (const QJsonValue& v : o[u"formasDePago"_s].toArray())
        s.formasDePago.append(v.toString());
    s.formaPagoNA = o[u"formaPagoNA"_s].toBool();
    s.usoCfdi = o[u"usoCfdi"_s].toString();
    s.cuenta = o[u"cuenta"_s].toString();
    s.impuestos = impuestosGuardados(o);
    DocumentoSellado doc;
    // A missing key gives an empty string, and so a zero total.
    doc.subtotal = Money::fromUnits(o[u"subtotal"_s].toString().toLongLong());
    doc.totalTraslados = Money::fromUnits(o[u"traslados"_s].toString().toLongLong());
    doc.total = doc.subtotal + doc.totalTraslados;
    QDateTime fecha = QDateTime::fromString(o[u"fecha"_s].toString(), Qt::ISODate);
    // Date fallback order: the JSON date, then the mark's date, then the current clock.
    if (!fecha.isValid())
        fecha = m.fecha.isValid() ? m.fecha : vt::clock::now();
    QList<NotaLeida> notas;
    for (qint64 id : s.notas)
        notas.append(leerNota(db, id));
    return registrarFactura(db, installDir, s, notas, doc, leerReceptor(db, s.cliente), leerEmisor(db),
                            m.folio, o[u"serie"_s].toString(), timbrado, fecha, m.id);
}

// Parses with the 3.3 attribute names and throws BusinessError when the UUID is not valid.
Timbre leerTimbre(const QString& t) {
    Timbre r = leerDatosTimbre(t, VersionCfdi::V33);
    revisarUuid(r.uuid);
    return r;
}

RutasTimbrado rutasTimbrado(const QString& installDir, const QString& referencia, const QString& uuid) {
    const QDir carpeta(installDir);
    const QString base = u"XML/"_s + referencia + u'_' + uuid;
    return {carpeta.filePath(u"CBBs/"_s + uuid + u".bmp"_s), carpeta.filePath(base + u".pdf"_s),
            carpeta.filePath(base + u".xml"_s)};
}

// The message quotes at most the first 60 characters of what was received.
void revisarUuid(const QString& uuid) {
    if (!uuidValido(uuid))
        throw vt::BusinessError(u"El timbre recibido no tiene un UUID válido: «%1»"_s.arg(uuid.left(60)));
}

// A plain text search, not an XML parse. It takes the first occurrence of name=" anywhere,
// including the end of a longer attribute name. It returns empty when not found and the rest of
// the text when there is no closing quote. Single-quoted values are not found.
QString valorAtributo(const QString& texto, const QString& nombre) {
    const QString marca = nombre + u"=\""_s;
    const qsizetype inicio = texto.indexOf(marca);
    if (inicio < 0)
        return {};
    const qsizetype desde = inicio + marca.size();
    const qsizetype fin = texto.indexOf(u'"', desde);
    return fin < 0 ? texto.mid(desde) : texto.mid(desde, fin - desde);
}

// Every CR and LF is removed, including those inside values. Any existing declaration is dropped
// and replaced by a UTF-8 one. A declaration with no "?>" leaves only the new declaration.
QByteArray xmlParaArchivo(const QString& timbrado) {
    QString t = timbrado;
    t.remove(u'\n').remove(u'\r');
    t = t.trimmed();
    if (t.startsWith(u"<?xml"_s)) {
        const qsizetype fin = t.indexOf(u"?>"_s);
        t = fin < 0 ? QString() : t.mid(fin + 2);
    }
    return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s + t).toUtf8();
}

void cargarReporteCfdi33(vt::report::Report& r, const QSqlDatabase& db, const QString& installDir,
                         qint64 folio, const QString& cancelada) {
    cargarReporteFactura(r, db, installDir, u"CFDi33"_s, folio, cancelada);
}

// Loads Reportes/<plantilla>.vtr and sets the "cancelada" variable. It then adds the folio's CFDI
// row, its header rows joined to the customer (under three names), its lines (under two names) and
// the company data. Each name runs its own query.
void cargarReporteFactura(vt::report::Report& r, const QSqlDatabase& db, const QString& installDir,
                          const QString& plantilla, qint64 folio, const QString& cancelada) {
    using vt::report::SqlDataset;
    r.loadFromFile(QDir(installDir).filePath(u"Reportes/"_s + plantilla + u".vtr"_s));
    r.setVariable(u"cancelada"_s, cancelada);
    {
        Query q(db, u"SELECT * FROM Tbl_app_CFDIs WHERE Folio = :f ORDER BY ID"_s);
        q.bind(u"f"_s, QString::number(folio)).exec();
        r.addDataset(std::make_shared<SqlDataset>(u"DSCFDi"_s, q.raw()));
    }
    const QStringList dineroSaldos{u"Subtotal"_s,    u"IVA"_s,         u"Total"_s,
                                   u"IVARetenido"_s, u"ISRRetenido"_s, u"DescuentoAplicado"_s,
                                   u"IEPS"_s,        u"ISH"_s,         u"LimiteCredito"_s};
    for (const QString& nombre : {u"DSSaldosCFDI"_s, u"FDSaldos"_s, u"FDConLetra"_s}) {
        Query q(db, u"SELECT * FROM tbl_app_saldosCFDI s LEFT JOIN tblcat_clientes c ON c.Id = s.Cliente "
                    u"WHERE s.Folio = :f ORDER BY s.Id"_s);
        q.bind(u"f"_s, folio).exec();
        r.addDataset(std::make_shared<SqlDataset>(nombre, q.raw(), dineroSaldos));
    }
    for (const QString& nombre : {u"DSKardexCFDI"_s, u"FDKardex"_s}) {
        Query q(db, u"SELECT * FROM tbl_app_KardexCFDI WHERE Folio = :f ORDER BY Id"_s);
        q.bind(u"f"_s, folio).exec();
        r.addDataset(
            std::make_shared<SqlDataset>(nombre, q.raw(), QStringList{u"PUnitario"_s, u"Importe"_s}));
    }
    {
        Query q(db, u"SELECT * FROM View_App_Datos"_s);
        q.exec();
        r.addDataset(std::make_shared<SqlDataset>(u"DSDatosEmpresa"_s, q.raw()));
    }
}

ResultadoFactura33 emitirFactura33(const QSqlDatabase& db, const SolicitudFactura33& s,
                                   const ServiciosFactura33& servicios) {
    const QDir carpeta(servicios.installDir);
    // All three key settings are read before any check, so a missing file path surfaces in
    // cargarCertificadoYLlave, still ahead of the folio.
    const QString rutaCertificado =
        core::readSetting(db, core::setting::ArchivoCertificado, servicios.installDir);
    const QString rutaLlave = core::readSetting(db, core::setting::ArchivoLlave, servicios.installDir);
    const QString claveLlave = core::readSetting(db, core::setting::PasswordLlave, servicios.installDir);

    // Notes invoiced or held since the list was filled take no folio; neither
    // does a document the tax authority would refuse.
    revisarDisponibles(db, s.notas, 0);
    QList<NotaLeida> notas;
    bool creditoSinPagar = false;
    int lineas = 0;
    for (qint64 id : s.notas) {
        notas.append(leerNota(db, id));
        // The query is written first, so it runs for every note even after one has already set the
        // flag.
        creditoSinPagar = tieneCreditoSinPagar(db, id) || creditoSinPagar;
        // Lines are counted across all notes. Zero lines makes the call throw kSinNotas, but only
        // after the folio is drawn and given back.
        lineas += int(notas.last().lineas.size());
    }
    const Emisor emisor = leerEmisor(db);
    const Receptor receptor = leerReceptor(db, s.cliente);
    // The series is the first row's FacturaSerie.
    const QString serie = Query(db, u"SELECT FacturaSerie FROM Tbl_App_Consecutivos"_s).scalar().toString();
    // One date serves the certificate load, the document, the mark's JSON and the stored
    // FechaFactura.
    const QDateTime fecha = servicios.ahora.isValid() ? servicios.ahora : vt::clock::now();
    // Throws before any folio is taken when a text would be refused.
    revisarAntesDeSellar(revisionFactura33(emisor, s, receptor, serie, notas));
    TOpenSSL sellador;
    // The key goes into sellador, which construirCfdi33 then signs with.
    const CertificadoEmisor certificado =
        cargarCertificadoYLlave(rutaCertificado, rutaLlave, claveLlave, fecha, sellador);

    ResultadoFactura33 r;
    // From here on, the folio is given back on four paths: a declined confirmation, no lines, a
    // failed mark, or a refused stamp. Seal, file and database errors leave it taken.
    r.folio = vt::db::takeCounter(db, kTablaFolio, kColumnaFolio);
    r.serie = serie;
    r.referencia = r.serie + QString::number(r.folio);
    const auto devolverFolio = [&] { vt::db::giveBackCounter(db, kTablaFolio, kColumnaFolio, r.folio); };

    // Asks only when some note has unpaid credit. A missing confirmar callback counts as a no,
    // giving Desistida with the folio returned.
    if (creditoSinPagar && !(servicios.confirmar && servicios.confirmar(kPreguntaCreditosSinPagar))) {
        devolverFolio();
        r.estado = ResultadoFactura33::Estado::Desistida;
        return r;
    }
    if (lineas == 0) {
        devolverFolio();
        throw BusinessError(kSinNotas);
    }
    r.correoCliente = receptor.email;

    Factura33 f;
    f.emisor = emisor;
    // The customer's RFC and name are trimmed for the document only; guardar stores receptor.rfc
    // untrimmed.
    f.rfcReceptor = receptor.rfc.trimmed();
    f.nombreReceptor = receptor.nombreFiscal.trimmed();
    f.usoCfdi = s.usoCfdi;
    f.serie = r.serie;
    f.folio = r.folio;
    f.fecha = fecha;
    for (const NotaLeida& n : notas) {
        // Only each note's id, credit flag and document lines go into the invoice.
        NotaFactura nf{n.id, n.credito, {}};
        for (const LineaLeida& l : n.lineas)
            nf.lineas.append(l.linea);
        f.notas.append(nf);
    }
    f.impuestos = s.impuestos;
    f.formasDePago = s.formasDePago;
    f.formaPagoNA = s.formaPagoNA;

    // Seal errors leave the folio taken.
    const DocumentoSellado doc = construirCfdi33(f, certificado, sellador);
    // Factura.xml in installDir is overwritten on every issue. A failed write throws with the
    // folio still taken.
    escribirArchivo(carpeta.filePath(u"Factura.xml"_s), doc.xml);

    // The mark goes to the shared database before the document leaves.
    MarcaTimbrado marca;
    marca.tipo = tipo_pendiente::Factura33;
    marca.referencia = r.referencia;
    marca.folio = r.folio;
    marca.cliente = s.cliente;
    marca.notas = s.notas;
    marca.datos = datosFactura(s, r.serie, doc, f.fecha);
    // Only a BusinessError from marking gives the folio back; it is then rethrown.
    try {
        marca.id = marcarEnvio(db, marca);
    } catch (const BusinessError&) {
        devolverFolio();
        throw;
    }

    const StampResult sello = servicios.timbrar(r.referencia);
    // Refused removes the mark, returns the folio and gives Rechazada. Any other failure,
    // including stamped with an empty text, keeps the folio and the annotated mark for a later
    // registrarFacturaPendiente, giving Incierta.
    if (!sello.stamped() || sello.xml.isEmpty()) {
        if (sello.outcome == StampResult::Outcome::Refused) {
            quitarMarca(db, marca.id);
            devolverFolio();
            r.estado = ResultadoFactura33::Estado::Rechazada;
        } else {
            anotarMarca(db, marca.id, sello.message);
            r.estado = ResultadoFactura33::Estado::Incierta;
        }
        return r;
    }

    // Uses the same notes, sealed totals and date as the document, so storage matches what was
    // stamped.
    const ResultadoTimbrado registro =
        registrarFactura(db, servicios.installDir, s, notas, doc, receptor, emisor, r.folio, r.serie,
                         sello.xml, f.fecha, marca.id);
    r.estado = ResultadoFactura33::Estado::Timbrada;
    r.uuid = registro.timbre.uuid;
    r.rutaQr = registro.rutaQr;
    r.rutaPdf = registro.rutaPdf;
    r.rutaXml = registro.rutaXml;
    return r;
}

} // namespace vt::invoicing
