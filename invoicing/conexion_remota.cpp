/*
 * Turns checked sales notes and a customer record into a CFDI 3.2 request, sends it to a
 * provider's SOAP service that builds and stamps it, and records the stamped XML. In
 * emitirFacturaRemota the flow is: datosFacturaRemota computes the figures, revisionRemota feeds
 * the pre-seal check, marcarEnvio holds the notes, llamar posts the request and sorts the outcome,
 * registrarRemota stores the result in one transaction, and enviarCfdiRemoto asks for the mail.
 * The JSON that datosRemota writes into the mark is read back by registrarFacturaRemotaPendiente,
 * so the two must keep the same keys.
 */
#include "invoicing/conexion_remota.h"

#include "core/config.h"
#include "core/install_settings.h"
#include "invoicing/antes_de_sellar.h"
#include "invoicing/cadena_original.h"
#include "invoicing/codigo_qr.h"
#include "invoicing/factura33.h"
#include "invoicing/facturacion.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "sales/num_letra.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace vt::invoicing {

namespace {

// The same text is sent as formaDePago and stored as LeyendaImpresa, so the sent and stored
// invoices agree.
const QString kLeyenda = u"Pago en una sola exhibición"_s;

double tasaPantalla(const SolicitudFacturaRemota& s) {
    return s.tasa.trimmed().toDouble();
}

// Three cases. With no tax breakdown, the price is used as is, rounded to 2 places. With the
// screen's rate and noAumentarIva, the price already holds the tax and is divided out: 116.00 at
// "16" gives 100.00. With the sales rate, the note's tax-free price is used unrounded.
// registrarRemota calls this again, so the stored unit prices match the sent ones.
Money precioRemoto(const LineaVenta& l, const SolicitudFacturaRemota& s) {
    if (s.noDesglosarIva)
        return l.precio.rounded(2);
    if (!s.impuestosDesdeVentas)
        return (s.noAumentarIva ? l.precio.dividedBy(1.0 + tasaPantalla(s) / 100.0) : l.precio).rounded(2);
    return l.precioSinIva;
}

struct Cliente {
    QString nombre, telefono, email, rfc, nombreFiscal, calle, numero, numeroInt, colonia, ciudad, municipio,
        estado, cp;
};

// When no customer row has this Id, every field comes back empty and nothing throws. The later
// pre-seal check is what reports the blanks.
Cliente leerCliente(const QSqlDatabase& db, qint64 id) {
    Query q(db, u"SELECT Nombre, Telefono1, Email, RFC, NombreFiscal, DireccionComercial, Numero, Numeroint, "
                u"ColoniaFac, Ciudad, Municipio, EstadoFAC, CPFAC FROM tblcat_Clientes WHERE Id = :c"_s);
    q.bind(u"c"_s, id).exec();
    Cliente c;
    if (q.next())
        c = {q.text(u"Nombre"_s), q.text(u"Telefono1"_s),    q.text(u"Email"_s),
             q.text(u"RFC"_s),    q.text(u"NombreFiscal"_s), q.text(u"DireccionComercial"_s),
             q.text(u"Numero"_s), q.text(u"Numeroint"_s),    q.text(u"ColoniaFac"_s),
             q.text(u"Ciudad"_s), q.text(u"Municipio"_s),    q.text(u"EstadoFAC"_s),
             q.text(u"CPFAC"_s)};
    return c;
}

// Reads the provider RFC, user and password settings, in that order, into the credentials.
soap::Credenciales credenciales(const QSqlDatabase& db, const QString& installDir) {
    return {core::readSetting(db, core::setting::RfcProveedor, installDir),
            core::readSetting(db, core::setting::UsuarioProveedor, installDir),
            core::readSetting(db, core::setting::PasswordProveedor, installDir)};
}

// One exchange with the provider-built service.
struct Intercambio {
    // NoEnviada means the request never left, so retrying is harmless. Perdida means it left
    // without a usable answer, so the invoice may exist. Respuesta means a readable answer came
    // back. NoEnviada is the default, so any early return before sending reports that nothing was
    // sent.
    enum class Fin { Respuesta, NoEnviada, Perdida };
    Fin fin = Fin::NoEnviada;
    soap::RespuestaOperacion respuesta;
    QString motivo;
};

Intercambio llamar(const ServicioRemoto& servicio, const soap::Request& request) {
    Intercambio i;
    const QUrl url = soap::serviceUrl(servicio.direccion, request.service);
    // A missing namespace or an unusable address stops the exchange before any network traffic.
    // Each empty setting is named in the reason. An invalid but non-empty address gets only the
    // general sentence.
    if (servicio.namespaces.conexionRemota.isEmpty() || !url.isValid()) {
        // Name the setting to fill where one is empty.
        i.motivo = u"El servicio de facturación remota no está configurado."_s;
        if (servicio.direccion.trimmed().isEmpty())
            i.motivo += u' ' + core::InstallSettings::missing(u"Timbrado/DireccionConexionRemota"_s);
        if (servicio.namespaces.conexionRemota.isEmpty())
            i.motivo += u' ' + core::InstallSettings::missing(u"Timbrado/NamespaceConexionRemota"_s);
        return i;
    }
    const net::SoapClient cliente(servicio.http);
    const net::HttpResult http = cliente.post(url, request.soapAction, request.envelope);
    if (!http.answered()) {
        // The client's requestSent flag is what separates a request that was never sent from one
        // that was lost.
        i.fin = http.requestSent ? Intercambio::Fin::Perdida : Intercambio::Fin::NoEnviada;
        i.motivo = http.reason;
        return i;
    }
    const auto answer = soap::readRespuestaOperacion(http.body);
    using Kind = decltype(answer)::Kind;
    // The request reached the service: only its own answer says nothing was built.
    if (answer.kind == Kind::Fault) {
        i.fin = Intercambio::Fin::Perdida;
        i.motivo = answer.fault.message.isEmpty() ? answer.fault.code : answer.fault.message;
        return i;
    }
    // A SOAP fault is checked before the HTTP status because a fault can come with an error
    // status. A non-2xx reply without a fault is still Perdida, since nothing in it proves no
    // invoice was built.
    if (http.status < 200 || http.status >= 300) {
        i.fin = Intercambio::Fin::Perdida;
        i.motivo = u"El servidor respondió con el estado HTTP %1."_s.arg(http.status);
        return i;
    }
    // A 2xx body that cannot be read as the operation's answer is also treated as possibly built.
    if (answer.kind == Kind::Malformed) {
        i.fin = Intercambio::Fin::Perdida;
        i.motivo = answer.problem;
        return i;
    }
    i.fin = Intercambio::Fin::Respuesta;
    i.respuesta = answer.result;
    return i;
}

// Joins the stamp's UUID, stamping date, CFD seal and SAT certificate number between pipe
// separators. registrarRemota stores the result as CadenaOriginalTimbre.
QString cadenaTimbre(const Timbre32& t) {
    return u"||1.0|"_s + t.uuid + u'|' + t.fechaTimbrado + u'|' + t.selloCfd + u'|' + t.noCertificadoSat +
           u"||"_s;
}

} // namespace

// Only copies settings without checking them. llamar is what reports an empty address or
// namespace.
ServicioRemoto servicioRemoto(const core::InstallSettings& settings) {
    ServicioRemoto s;
    s.direccion = settings.providerBuiltAddress();
    s.namespaces.conexionRemota = settings.value(u"Timbrado/NamespaceConexionRemota"_s);
    s.http.caFile = settings.stampingCaFile();
    s.http.allowInsecureHttp = settings.stampingAllowPlainHttp();
    return s;
}

// The line count is summed over all notes, so notes that exist but hold no lines still throw
// kSinNotas. The receptor fields are trimmed copies of the customer row, with the country fixed.
DatosFacturaRemota datosFacturaRemota(const QSqlDatabase& db, const SolicitudFacturaRemota& s) {
    DatosFacturaRemota d;
    d.notas = leerNotasVenta(db, s.notas);
    qsizetype lineas = 0;
    for (const NotaVenta& n : d.notas)
        lineas += n.lineas.size();
    if (lineas == 0)
        throw BusinessError(kSinNotas);

    const Cliente c = leerCliente(db, s.cliente);
    soap::ReceptorR r;
    r.NombreCliente = c.nombre.trimmed();
    r.Contacto = c.nombre.trimmed();
    r.TelefonoContacto = c.telefono.trimmed();
    r.emailContacto = c.email.trimmed();
    r.RFC = c.rfc.trimmed();
    r.Nombre = c.nombreFiscal.trimmed();
    r.calle = c.calle.trimmed();
    r.noExterior = c.numero.trimmed();
    r.noInterior = c.numeroInt.trimmed();
    r.colonia = c.colonia.trimmed();
    r.localidad = c.ciudad.trimmed();
    r.referencia = QString();
    r.municipio = c.municipio.trimmed();
    r.estado = c.estado;
    r.pais = u"México"_s;
    r.codigoPostal = c.cp.trimmed();

    // The notes' own IVA is summed only when tax is broken out, and it is used only in the
    // sales-rate branch below.
    Money sumaIva;
    QList<soap::ConceptoR> conceptos;
    for (const NotaVenta& n : d.notas) {
        if (!s.noDesglosarIva)
            sumaIva += n.totalIva;
        for (const LineaVenta& l : n.lineas) {
            const Money p = precioRemoto(l, s);
            // The amount is unrounded price times quantity, and the subtotal accumulates it
            // unrounded. For example, 33.33 × 0.333 gives 11.09889: it is sent as "11.10" but
            // added in full.
            const Money importe = p.times(l.cantidad);
            soap::ConceptoR k;
            k.noIdentificacion = l.producto;
            // Quantity and unit value go out with 4 decimals, the amount with 2. An empty unit
            // becomes "Pza.".
            k.cantidad = vt::decimalText(l.cantidad, 4);
            k.unidad = l.unidad.isEmpty() ? u"Pza."_s : l.unidad;
            k.descripcion = l.parte + u' ' + l.marca + u' ' + l.modelo + u' ' + l.ano;
            k.valorUnitario = p.toString(4);
            k.importe = importe.rounded(2).toString(2);
            k.DetalleConcepto = soap::DetallesConcepto{soap::TipoCalculoPartida::PARTIDA, u"0.00"_s};
            conceptos.append(k);
            d.subtotal += importe;
        }
    }
    // Checked after the loop on the unrounded subtotal, so notes whose lines are all priced at
    // zero are refused here.
    if (d.subtotal <= Money())
        throw BusinessError(u"El importe de la factura debe ser mayor a cero."_s);

    // Tax is zero without breakdown. With the screen's rate it is that percent of the unrounded
    // subtotal: 100.00 at "16" gives 16.00. Otherwise it is the notes' own IVA. The total stays
    // unrounded and is rounded only where written as text.
    if (s.noDesglosarIva)
        d.iva = Money();
    else if (!s.impuestosDesdeVentas)
        d.iva = d.subtotal.percentOf(tasaPantalla(s));
    else
        d.iva = sumaIva;
    d.total = d.subtotal + d.iva;

    soap::ComprobanteRemota& cr = d.comprobante;
    cr.Receptor = r;
    cr.Conceptos = conceptos;
    // With the sales rate, the configured number is shortened to text with textoCorto. Otherwise
    // the screen's text goes out exactly as typed, untrimmed.
    const QString tasaTexto = s.impuestosDesdeVentas ? textoCorto(s.tasaConfig, 6) : s.tasa;
    soap::TrasladoR t{u"IVA"_s, tasaTexto, d.iva.rounded(2).toString(2),
                      u"IVA (IVA "_s + tasaTexto + u"%)"_s};
    // Retained tax is always "0.00". The single IVA transfer carries the same rounded amount as
    // the total transferred.
    cr.Impuestos = soap::ImpuestosR{u"0.00"_s, d.iva.rounded(2).toString(2), QList<soap::TrasladoR>{t}};
    cr.subTotal = d.subtotal.rounded(2).toString(2);
    cr.total = d.total.rounded(2).toString(2);
    // The amount in words is taken from the unrounded total.
    cr.ImporteConLetra = sales::LetraImporte(d.total);
    cr.ClaveCFDI = u"FAC"_s;
    cr.formaDePago = kLeyenda;
    cr.metodoDePago = metodoDePago32(s.formasDePago, s.formaPagoNA);
    cr.descuento = u"0.00"_s;
    cr.PorcentajeDescuento = u"0.00"_s;
    cr.Moneda = u"MXN"_s;
    // The regime and place of issue are read from View_App_Datos each time an invoice is built.
    cr.RegimenesFiscales =
        QList<soap::RegimenFiscalR>{{Query(db, u"SELECT Regimen FROM View_App_Datos"_s).scalar().toString()}};
    cr.LugarExpedicion = Query(db, u"SELECT Contacto5 FROM View_App_Datos"_s).scalar().toString();
    cr.NumCtaPago = s.cuenta;
    return d;
}

// What the pre-seal check reads of a provider-built invoice.
RevisionPrevia revisionRemota(const QSqlDatabase& db, const SolicitudFacturaRemota& s,
                              const DatosFacturaRemota& d) {
    // The check reads the comprobante about to be sent rather than the customer row, so it sees
    // exactly the trimmed values the provider would receive.
    const soap::ComprobanteRemota& c = d.comprobante;
    RevisionPrevia r;
    r.tipo = TipoComprobante::Remota;
    {
        // When View_App_Datos has no row, the emitter RFC and name stay empty for the check to
        // report.
        Query q(db, u"SELECT RFC, RazonSocial FROM View_App_Datos"_s);
        q.exec();
        if (q.next()) {
            r.rfcEmisor = q.text(u"RFC"_s);
            r.nombreEmisor = q.text(u"RazonSocial"_s);
        }
    }
    // Only the first regime is checked. An absent or empty list leaves it blank.
    if (c.RegimenesFiscales && !c.RegimenesFiscales->isEmpty())
        r.regimen = c.RegimenesFiscales->first().Regimen.value_or(QString());
    r.lugarExpedicion = c.LugarExpedicion.value_or(QString());
    r.cliente = s.cliente;
    // A missing receptor is replaced by an empty one, so every field below is still checked and
    // reported as blank.
    const soap::ReceptorR receptor = c.Receptor.value_or(soap::ReceptorR{});
    r.rfcReceptor = receptor.RFC.value_or(QString());
    r.nombreReceptor = receptor.Nombre.value_or(QString());
    const QString cliente = u"del cliente %1"_s.arg(s.cliente);
    const QString ficha = u"su ficha del catálogo de Clientes"_s;
    // The pointers refer into the local receptor copy, which lives until the function returns,
    // beyond the loop that reads them.
    const std::pair<const char16_t*, const std::optional<QString>*> campos[] = {
        {u"El nombre", &receptor.NombreCliente},
        {u"El correo", &receptor.emailContacto},
        {u"El teléfono", &receptor.TelefonoContacto},
        {u"La calle", &receptor.calle},
        {u"El número exterior", &receptor.noExterior},
        {u"El número interior", &receptor.noInterior},
        {u"La colonia", &receptor.colonia},
        {u"La ciudad", &receptor.localidad},
        {u"El municipio", &receptor.municipio},
        {u"El estado", &receptor.estado},
        {u"El código postal", &receptor.codigoPostal}};
    // Each entry pairs a label naming the customer id with the place to fix it and the value sent.
    for (const auto& [campo, valor] : campos)
        r.textos.append({QString::fromUtf16(campo) + u' ' + cliente, ficha, valor->value_or(QString())});
    r.textos.append({u"La cuenta de pago"_s, u"la caja «Cuenta» de la pantalla de facturación"_s,
                     c.NumCtaPago.value_or(QString())});
    // Each note's lines are appended after the customer fields and the account.
    for (const NotaVenta& n : d.notas)
        agregarLineas(r.textos, n);
    return r;
}

// The provider numbers the invoice: its folio names the files (0 when none).
qint64 folioRemoto(const Timbre& t) {
    // Takes the first run of digits, so "A-0123" gives 123, and "" or "ABC" gives 0. A run too
    // long for qint64 makes toLongLong return 0, which also gives 0.
    const QRegularExpressionMatch numero = QRegularExpression(u"\\d+"_s).match(t.folio);
    return numero.hasMatch() ? qMax<qint64>(0, numero.captured().toLongLong()) : 0;
}

// What recording a provider-built invoice later needs: what the screen asked for.
QJsonObject datosRemota(const SolicitudFacturaRemota& s, const QDateTime& ahora) {
    // These keys are read back by registrarFacturaRemotaPendiente. The date is kept in ISO form so
    // the invoice is recorded with the moment it was asked for.
    QJsonObject o;
    o[u"formasDePago"_s] = QJsonArray::fromStringList(s.formasDePago);
    o[u"formaPagoNA"_s] = s.formaPagoNA;
    o[u"cuenta"_s] = s.cuenta;
    o[u"tasa"_s] = s.tasa;
    o[u"tasaConfig"_s] = s.tasaConfig;
    o[u"impuestosDesdeVentas"_s] = s.impuestosDesdeVentas;
    o[u"noAumentarIva"_s] = s.noAumentarIva;
    o[u"noDesglosarIva"_s] = s.noDesglosarIva;
    o[u"fecha"_s] = ahora.toString(Qt::ISODate);
    return o;
}

// The after-stamp sequence of a provider-built invoice: the same for a fresh
// one and for one recorded later from its mark.
ResultadoTimbrado registrarRemota(const QSqlDatabase& db, const QString& installDir,
                                  const SolicitudFacturaRemota& s, const DatosFacturaRemota& d,
                                  const QString& xml, const QDateTime& ahora, qint64 marca = 0) {
    // Rate and rate text are derived from the request exactly as in datosFacturaRemota, so a later
    // recording from the mark gives the same figures.
    const bool tasaDeVentas = s.impuestosDesdeVentas;
    const double tasa = tasaPantalla(s);
    const QString tasaTexto = tasaDeVentas ? textoCorto(s.tasaConfig, 6) : s.tasa;
    const QString lugar = core::readSetting(db, 9, installDir);
    const QString rfcEmisor = Query(db, u"SELECT RFC FROM View_App_Datos"_s).scalar().toString();

    // The callbacks below capture this function's locals by reference, so registrarTimbrado must
    // run them before this call returns.
    PasosTimbrado pasos;
    pasos.tipo = tipo_pendiente::Remota;
    pasos.db = db;
    pasos.installDir = installDir;
    pasos.version = VersionCfdi::V32;
    pasos.timbrado = xml;
    pasos.notas = s.notas;
    pasos.cliente = s.cliente;
    pasos.datos = datosRemota(s, ahora);
    // The provider numbers the invoice: its folio names the files.
    pasos.referencia = [](const Timbre& t) {
        const qint64 folio = folioRemoto(t);
        return folio > 0 ? QString::number(folio) : QString();
    };
    pasos.guardar = [&](const Timbre& t) {
        // An empty folio, or a reference that comes back empty, stores folio 0 in every table
        // below.
        const qint64 folio = t.folio.isEmpty() ? 0 : pasos.referencia(t).toLongLong();
        // Everything up to commit belongs to one transaction, so header, lines, note updates and
        // the stamped document are committed together.
        db::Transaction tx(db);
        for (const NotaVenta& n : d.notas) {
            // The receivable is raised only when the prices did not hold the tax.
            aumentarCreditoNota(db, n.id, !tasaDeVentas && n.credito && !s.noAumentarIva ? tasa : 0);
            Query(db, u"INSERT INTO tbl_app_saldosCFDI (Folio, Cliente, Subtotal, IVA, Total, TotalConLetra, "
                      u"ImpuestoNombre, Cuenta) VALUES (:folio, :cliente, :sub, :iva, :total, :letra, :imp, "
                      u":cuenta)"_s)
                .bind(u"folio"_s, folio)
                .bind(u"cliente"_s, s.cliente)
                .bind(u"sub"_s, d.subtotal)
                .bind(u"iva"_s, d.iva)
                .bind(u"total"_s, d.total)
                .bind(u"letra"_s, d.comprobante.ImporteConLetra.value_or(QString()))
                .bind(u"imp"_s, u"IVA (IVA "_s + tasaTexto + u"%)"_s)
                .bind(u"cuenta"_s, s.cuenta)
                .exec();
            // Unit prices are recomputed with precioRemoto, so they equal the sent valorUnitario.
            // The amount is stored unrounded.
            for (const LineaVenta& l : n.lineas) {
                const Money p = precioRemoto(l, s);
                Query(db,
                      u"INSERT INTO tbl_app_KardexCFDI (Folio, Cantidad, Descripcion, Marca, Modelo, Ano, "
                      u"PUnitario, Importe, Unidad, Codigo, CodigoDeBarras, CodigoParte, CodigoOriginal) "
                      u"VALUES (:folio, :cant, :desc, :marca, :modelo, :ano, :pu, :imp, :u, :cod, :cb, "
                      u":cp, :co)"_s)
                    .bind(u"folio"_s, folio)
                    .bind(u"cant"_s, l.cantidad)
                    .bind(u"desc"_s, l.parte)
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
        // Seconds are dropped: 10:42:37 is stored as 10:42.
        const QDateTime marca(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute()));
        for (const NotaVenta& n : d.notas)
            Query(db, u"UPDATE tblctrl_saldosventas SET FechaFactura = :fecha, Factura = :folio, Iva = :iva, "
                      u"TipoIVA = :tipo, Cliente = :cliente WHERE Id = :n"_s)
                .bind(u"fecha"_s, marca)
                .bind(u"folio"_s, folio)
                .bind(u"iva"_s, tasa)
                .bind(u"tipo"_s, s.noAumentarIva ? 1 : 2)
                .bind(u"cliente"_s, s.cliente)
                .bind(u"n"_s, n.id)
                .exec();
        // The folio is bound here as text, while the other tables get a number.
        // reenviarFacturaRemota matches both forms.
        Query(db, u"INSERT INTO Tbl_app_CFDIs (Folio, Fecha, CFDI, VersionTimbrado, UUID, FechaTimbrado, "
                  u"SelloCFD, NumeroDeCertificadoSAT, SelloSAT, CadenaOriginalTimbre, CertificadoEmisor, "
                  u"LugarExpedicion, MetodoPago, Cuenta, LeyendaImpresa) VALUES (:folio, :fecha, :cfdi, "
                  u":version, :uuid, :ft, :scfd, :nsat, :ssat, :cadena, :cert, :lugar, :metodo, :cuenta, "
                  u":leyenda)"_s)
            .bind(u"folio"_s, QString::number(folio))
            .bind(u"fecha"_s, t.fecha)
            .bind(u"cfdi"_s, xml)
            .bind(u"version"_s, t.version)
            .bind(u"uuid"_s, t.uuid)
            .bind(u"ft"_s, t.fechaTimbrado)
            .bind(u"scfd"_s, t.selloCfd)
            .bind(u"nsat"_s, t.noCertificadoSat)
            .bind(u"ssat"_s, t.selloSat)
            .bind(u"cadena"_s, cadenaTimbre(t))
            .bind(u"cert"_s, t.noCertificado)
            .bind(u"lugar"_s, lugar)
            .bind(u"metodo"_s, d.comprobante.metodoDePago.value_or(QString()))
            .bind(u"cuenta"_s, s.cuenta)
            .bind(u"leyenda"_s, kLeyenda)
            .exec();
        tx.commit();
    };
    // The QR text carries the emitter RFC, the receptor RFC, the sent total (parsed back from its
    // text, 0 if unreadable) and the UUID. datosFacturaRemota always sets Receptor, so the
    // dereference has a value.
    pasos.textoQr = [&](const Timbre& t) -> QString {
        return u"?re="_s + rfcEmisor + u"&rr="_s + d.comprobante.Receptor->RFC.value_or(QString()) +
               u"&tt="_s + textoCorto(Money::parse(d.comprobante.total).value_or(Money())) + u"&id="_s +
               t.uuid;
    };
    // The mark's id from marcarEnvio, or the pending mark's id, ties this record to the mark
    // holding its notes.
    pasos.marca = marca;
    return registrarTimbrado(pasos);
}

ResultadoFacturaRemota emitirFacturaRemota(const QSqlDatabase& db, const QString& installDir,
                                           const SolicitudFacturaRemota& s, const ServicioRemoto& servicio,
                                           const QDateTime& ahora) {
    // Building and checking come before any mark, so a business error or a failed check leaves no
    // notes held.
    const DatosFacturaRemota d = datosFacturaRemota(db, s);
    revisarAntesDeSellar(revisionRemota(db, s, d));
    const soap::Credenciales cred = credenciales(db, installDir);

    // The mark goes to the shared database before the data leaves: notes
    // invoiced or held since the list was filled are not sent, and once sent
    // they are held until the provider's answer is known.
    MarcaTimbrado marca;
    marca.tipo = tipo_pendiente::Remota;
    marca.cliente = s.cliente;
    marca.notas = s.notas;
    marca.datos = datosRemota(s, ahora);
    marca.id = marcarEnvio(db, marca);

    ResultadoFacturaRemota r;
    const Intercambio generado =
        llamar(servicio, soap::generarCFDIv32(servicio.namespaces, cred, d.comprobante));
    // NoEnviada removes the mark and reports SinConexion. Perdida keeps the mark with the reason
    // noted and reports Incierta, warning the user not to generate the invoice again.
    if (generado.fin != Intercambio::Fin::Respuesta) {
        qCWarning(lcInvoicing) << "provider-built invoice: no answer:" << generado.motivo;
        r.estado = ResultadoFacturaRemota::Estado::SinConexion;
        r.mensaje = kErrorConexionFel;
        if (generado.fin == Intercambio::Fin::Perdida) {
            // The request reached the provider: it may have built the invoice,
            // so its notes stay held.
            anotarMarca(db, marca.id, u"Sin respuesta del proveedor: "_s + generado.motivo);
            r.estado = ResultadoFacturaRemota::Estado::Incierta;
            r.mensaje +=
                u"\n\nNo se recibió la respuesta del proveedor, por lo que la factura pudo haberse "
                u"creado. Sus notas no se ofrecerán de nuevo hasta que lo verifiques con el proveedor "
                u"y lo indiques en la lista «Comprobantes timbrados sin registrar» de esta pantalla. "
                u"No la generes de nuevo."_s;
        } else {
            quitarMarca(db, marca.id);
        }
        return r;
    }
    const soap::RespuestaOperacion& g = generado.respuesta;
    // A readable refusal means nothing was built, so the notes are released and both provider
    // error texts are shown.
    if (!g.OperacionExitosa) {
        quitarMarca(db, marca.id);
        r.estado = ResultadoFacturaRemota::Estado::Rechazada;
        r.mensaje = u"Creación de la factura fallida Error: "_s + g.ErrorGeneral +
                    u", por favor intente de nuevo, gracias. Mas Detalles: "_s + g.ErrorDetallado;
        return r;
    }

    // The provider built and stamped the invoice: from here on it is never lost.
    const QString xml = g.XML;
    // A recording failure propagates as an exception from here, before any mail is requested.
    const ResultadoTimbrado registro = registrarRemota(db, installDir, s, d, xml, ahora, marca.id);
    r.estado = ResultadoFacturaRemota::Estado::Generada;
    r.uuid = registro.timbre.uuid;
    r.folio = folioRemoto(registro.timbre);
    r.rutaQr = registro.rutaQr;
    r.rutaXml = registro.rutaXml;

    // Last, the provider is asked to mail every invoice it built.
    const ResultadoEnvioRemoto envio =
        enviarCfdiRemoto(servicio, cred, r.uuid, d.comprobante.Receptor->emailContacto.value_or(QString()));
    r.correoEnviado = envio.enviado;
    r.mensajeCorreo = envio.mensaje;
    return r;
}

// Rebuilds the request from the mark's JSON; the rate setting falls back to 16 when absent. The
// notes and customer are re-read now through datosFacturaRemota, so current catalog data is used
// and the same business errors can throw.
ResultadoTimbrado registrarFacturaRemotaPendiente(const QSqlDatabase& db, const QString& installDir,
                                                  const MarcaTimbrado& m, const QString& timbrado) {
    const QJsonObject o = m.datos;
    SolicitudFacturaRemota s;
    s.notas = m.notas;
    s.cliente = m.cliente;
    for (const QJsonValue& v : o[u"formasDePago"_s].toArray())
        s.formasDePago.append(v.toString());
    s.formaPagoNA = o[u"formaPagoNA"_s].toBool();
    s.cuenta = o[u"cuenta"_s].toString();
    s.tasa = o[u"tasa"_s].toString();
    s.tasaConfig = o[u"tasaConfig"_s].toDouble(16);
    s.impuestosDesdeVentas = o[u"impuestosDesdeVentas"_s].toBool();
    s.noAumentarIva = o[u"noAumentarIva"_s].toBool();
    s.noDesglosarIva = o[u"noDesglosarIva"_s].toBool();
    // The date falls back from the stored ISO text to the mark's own date, then to the current
    // clock.
    QDateTime ahora = QDateTime::fromString(o[u"fecha"_s].toString(), Qt::ISODate);
    if (!ahora.isValid())
        ahora = m.fecha.isValid() ? m.fecha : vt::clock::now();
    return registrarRemota(db, installDir, s, datosFacturaRemota(db, s), timbrado, ahora, m.id);
}

ResultadoEnvioRemoto enviarCfdiRemoto(const ServicioRemoto& servicio, const soap::Credenciales& cred,
                                      const QString& uuid, const QString& email) {
    const Intercambio envio = llamar(servicio, soap::enviarCFDI(servicio.namespaces, cred, uuid, email));
    ResultadoEnvioRemoto r;
    // Both NoEnviada and Perdida count as no answer and get the connection message. A readable
    // refusal gets the provider's error texts instead.
    r.respondio = envio.fin == Intercambio::Fin::Respuesta;
    r.enviado = r.respondio && envio.respuesta.OperacionExitosa;
    if (r.enviado) {
        r.mensaje = u"Factura enviada correctamente al correo: "_s + email;
    } else if (r.respondio) {
        r.mensaje = u"El envío de la factura al correo: "_s + email +
                    u" ha fallado, por las siguientes razones: "_s + envio.respuesta.ErrorGeneral + u", "_s +
                    envio.respuesta.ErrorDetallado +
                    u", Por favor corrige los datos y presiona el botón \"Enviar de Nuevo\", Gracias!"_s;
    } else {
        qCWarning(lcInvoicing) << "provider mail: no answer:" << envio.motivo;
        r.mensaje = u"Error de conexión con FEL, por favor verifica tu conexión a internet!"_s;
    }
    return r;
}

ResultadoEnvioRemoto reenviarFacturaRemota(const QSqlDatabase& db, const QString& installDir, qint64 factura,
                                           const ServicioRemoto& servicio) {
    const soap::Credenciales cred = credenciales(db, installDir);
    // CFDIs are matched on the folio as text and balances on the number. The ORDER BY makes the
    // first stored row win when several match.
    Query q(db,
            u"SELECT c.UUID, cl.Email FROM Tbl_app_CFDIs c LEFT JOIN tbl_app_saldosCFDI s ON s.Folio = :n "
            u"LEFT JOIN tblcat_Clientes cl ON cl.Id = s.Cliente WHERE c.Folio = :f ORDER BY c.ID, s.Id"_s);
    q.bind(u"n"_s, factura).bind(u"f"_s, QString::number(factura)).exec();
    // No stored invoice returns the default result: not answered, not sent, empty message.
    if (!q.next())
        return {};
    const QString uuid = q.text(u"UUID"_s);
    const QString email = q.text(u"Email"_s);
    // The query is finished before the network call, so it is not kept open while waiting on the
    // provider.
    q.finish();
    return enviarCfdiRemoto(servicio, cred, uuid, email);
}

} // namespace vt::invoicing
