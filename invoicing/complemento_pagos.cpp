/*
 * Issues the payment complement for a credit payment. It reads the payment and the invoices it
 * settles, checks the texts and the certificate, takes a folio, seals the document and leaves a
 * mark before calling the stamping service. It then records the stamp through registrarTimbrado. A
 * stamp that stays uncertain keeps its folio and mark, and registrarComplementoPendiente later
 * rebuilds the same data from the mark's JSON and runs the same after-stamp steps. The rest of the
 * file cancels an invoice or a complement and regenerates the PDF and XML files for sending again.
 */
#include "invoicing/complemento_pagos.h"

#include "core/config.h"
#include "invoicing/antes_de_sellar.h"
#include "invoicing/codigo_qr.h"
#include "invoicing/comprobantes.h"
#include "invoicing/factura33.h"
#include "invoicing/openssl_sellado.h"
#include "platform/clock.h"
#include "platform/db/counters.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace vt::invoicing {

namespace {

// Counter that numbers complement folios; the folio text is the number followed by "P".
const QString kTablaFolio = u"Tbl_App_Consecutivos"_s;
const QString kColumnaFolio = u"FacturaPagosConsecutivo"_s;

struct Pago {
    QDateTime fecha;
    QString formaDePago;
    Money cantidad;
};

struct Receptor {
    QString rfc;
    QString nombreFiscal;
    QString email;
};

// An unknown customer gives an empty receptor rather than an error.
Receptor leerReceptor(const QSqlDatabase& db, qint64 cliente) {
    Query q(db, u"SELECT RFC, NombreFiscal, Email FROM tblcat_Clientes WHERE Id = :c"_s);
    q.bind(u"c"_s, cliente).exec();
    Receptor r;
    if (q.next())
        r = {q.text(u"RFC"_s), q.text(u"NombreFiscal"_s), q.text(u"Email"_s)};
    return r;
}

// Takes the first row of the company view; without one, every issuer field is empty.
Emisor leerEmisor(const QSqlDatabase& db) {
    Query q(db, u"SELECT RFC, RazonSocial, Regimen, CodigoPostal FROM View_App_Datos"_s);
    q.exec();
    Emisor e;
    if (q.next())
        e = {q.text(u"RFC"_s), q.text(u"RazonSocial"_s), q.text(u"Regimen"_s), q.text(u"CodigoPostal"_s)};
    return e;
}

void escribirArchivo(const QString& ruta, const QByteArray& contenido) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file untouched.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size() || !f.commit())
        throw BusinessError(u"No fue posible escribir el archivo "_s + QDir::toNativeSeparators(ruta) +
                            u": "_s + f.errorString());
}

// The invoices a payment settles, one per paid note in note order.
QList<DoctoRelacionado> relacionados(const QSqlDatabase& db, qint64 pago) {
    // All notes are read before any is checked, so the query is finished before a BusinessError
    // can be thrown.
    QList<std::pair<qint64, qint64>> notas; // note and its invoice number
    {
        Query q(db, u"SELECT Id, Factura FROM tblctrl_saldosventas WHERE Id IN "
                    u"(SELECT Documento FROM tblctrl_kardexcredito WHERE Saldo = :p) ORDER BY Id"_s);
        q.bind(u"p"_s, pago).exec();
        QList<std::pair<qint64, qint64>> leidas;
        while (q.next())
            leidas.append({q.integer(u"Id"_s), q.integer(u"Factura"_s)});
        for (const auto& [id, factura] : leidas) {
            // A note without an invoice stops the whole complement before any invoice lookup or
            // folio is taken.
            if (factura == 0)
                throw BusinessError(u"No se puede facturar el pago, por que la Nota: "_s +
                                    QString::number(id) + u" no se encuentra facturada. Gracias!"_s);
            notas.append({id, factura});
        }
    }
    QList<DoctoRelacionado> docs;
    for (const auto& [nota, factura] : notas) {
        DoctoRelacionado d;
        {
            // The invoice number is matched as text; if no stamped record exists, the UUID, series
            // and folio stay empty.
            Query q(db, u"SELECT Serie, Folio, UUID FROM Tbl_app_CFDIs WHERE Folio = :f ORDER BY ID"_s);
            q.bind(u"f"_s, QString::number(factura)).exec();
            if (q.next()) {
                d.idDocumento = q.text(u"UUID"_s);
                d.serie = q.text(u"Serie"_s).trimmed();
                d.folio = q.text(u"Folio"_s);
            }
        }
        {
            Query q(db, u"SELECT Saldo, SaldoAnterior, Cantidad, SaldoActual FROM tblctrl_kardexcredito "
                        u"WHERE Documento = :n ORDER BY Id"_s);
            q.bind(u"n"_s, nota).exec();
            // The instalment number is this note's credit movements in Id order, counted up to and
            // including the one of this payment. With rows for payments 5, 7 and 9, payment 7 is
            // instalment 2. If no row matches, the count is all rows and the amounts keep their
            // defaults.
            int cuenta = 0;
            while (q.next()) {
                ++cuenta;
                if (q.integer(u"Saldo"_s) == pago) {
                    d.impSaldoAnt = q.money(u"SaldoAnterior"_s);
                    d.impPagado = q.money(u"Cantidad"_s);
                    d.impSaldoInsoluto = q.money(u"SaldoActual"_s);
                    break;
                }
            }
            d.numParcialidad = cuenta;
        }
        docs.append(d);
    }
    return docs;
}

void guardar(const QSqlDatabase& db, const SolicitudComplemento& s, const Pago& pago,
             const QList<DoctoRelacionado>& docs, const Receptor& receptor, const Emisor& emisor,
             const QString& folio, const QString& timbrado, const Timbre& t, const QDateTime& ahora) {
    // All rows and the payment's folio link are written in one transaction and committed together
    // at the end.
    db::Transaction tx(db);
    Query(db,
          u"INSERT INTO Tbl_app_CFDIs (Folio, Fecha, CFDI, VersionTimbrado, UUID, FechaTimbrado, SelloCFD, "
          u"NumeroDeCertificadoSAT, SelloSAT, CadenaOriginalTimbre, CertificadoEmisor, LugarExpedicion, "
          u"MetodoPago, Cuenta, UsoCFDI, CondicionesDePago) VALUES (:folio, :fecha, :cfdi, :version, :uuid, "
          u":ft, :scfd, :nsat, :ssat, :cadena, :cert, :lugar, '', '', :uso, '')"_s)
        .bind(u"folio"_s, folio)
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
        .bind(u"uso"_s, u"P01 -\tPor definir"_s)
        .exec();

    // The header Id returned here links each related-document row written below.
    const qint64 encabezado = Query(db, u"INSERT INTO Tbl_App_SaldosCFDIPagos (Folio, Cliente, RFCCliente) "
                                        u"VALUES (:folio, :cliente, :rfc) RETURNING Id"_s)
                                  .bind(u"folio"_s, folio)
                                  .bind(u"cliente"_s, s.cliente)
                                  .bind(u"rfc"_s, receptor.rfc)
                                  .insertReturningId();
    for (const DoctoRelacionado& d : docs)
        Query(
            db,
            u"INSERT INTO Tbl_App_KardexCFDIPagos (Saldo, IdDocumento, Folio, MonedaDR, MetodoDePagoDR, "
            u"NumParcialidad, ImpSaldoAnt, ImpPago, ImpSaldoInsoluto, FormaDePagoP, Serie, FechaPago) VALUES "
            u"(:saldo, :id, :folio, 'MXN', 'PPD', :parcialidad, :anterior, :pagado, :insoluto, :forma, "
            u":serie, "
            u":fechaPago)"_s)
            .bind(u"saldo"_s, encabezado)
            .bind(u"id"_s, d.idDocumento)
            .bind(u"folio"_s, d.folio)
            .bind(u"serie"_s, d.serie)
            // As the document says it, so that the printed complement reads the same.
            .bind(u"fechaPago"_s, pago.fecha.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s))
            .bind(u"parcialidad"_s, QString::number(d.numParcialidad))
            .bind(u"anterior"_s, d.impSaldoAnt.toString(2))
            .bind(u"pagado"_s, d.impPagado.toString(2))
            .bind(u"insoluto"_s, d.impSaldoInsoluto.toString(2))
            .bind(u"forma"_s, pago.formaDePago)
            .exec();

    // Seconds and below are dropped, so 10:42:37 is stored as 10:42.
    const QDateTime marca(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute()));
    Query(db, u"UPDATE TblCtrl_SaldosCredito SET FechaFactura = :fecha, Factura = :folio WHERE Id = :p"_s)
        .bind(u"fecha"_s, marca)
        .bind(u"folio"_s, folio)
        .bind(u"p"_s, s.pago)
        .exec();
    tx.commit();
}

void agregarDatosComunes(vt::report::Report& r, const QSqlDatabase& db, const QString& folio);

// The after-stamp sequence of a complement: the same for a fresh stamp and
// for one recorded later from its mark.
ResultadoTimbrado registrarComplemento(const QSqlDatabase& db, const QString& installDir,
                                       const SolicitudComplemento& s, const Pago& pago,
                                       const QList<DoctoRelacionado>& docs, const Receptor& receptor,
                                       const Emisor& emisor, const QString& folio, const QString& timbrado,
                                       const QDateTime& fecha, qint64 marca) {
    // The lambdas capture locals by reference, so pasos must not be kept beyond this call.
    PasosTimbrado pasos;
    pasos.marca = marca;
    pasos.tipo = tipo_pendiente::Pagos;
    pasos.pago = s.pago;
    pasos.db = db;
    pasos.installDir = installDir;
    pasos.version = VersionCfdi::V33;
    pasos.timbrado = timbrado;
    pasos.referencia = [&folio](const Timbre&) { return folio; };
    pasos.guardar = [&](const Timbre& t) {
        guardar(db, s, pago, docs, receptor, emisor, folio, timbrado, t, fecha);
    };
    pasos.textoQr = [&](const Timbre& t) -> QString {
        return u"?re="_s + emisor.rfc + u"&rr="_s + receptor.rfc + u"&tt=0&id="_s + t.uuid;
    };
    pasos.cargarReporte = [&](vt::report::Report& reporte) {
        cargarReporteComplemento(reporte, db, installDir, folio);
    };
    return registrarTimbrado(pasos);
}

// What recording a complement later needs: the values that went into it.
QJsonObject datosComplemento(const Pago& pago, const QList<DoctoRelacionado>& docs, const QDateTime& fecha) {
    QJsonObject o;
    o[u"fechaPago"_s] = pago.fecha.toString(Qt::ISODate);
    o[u"formaDePago"_s] = pago.formaDePago;
    // Amounts are stored as Money units in strings, so the exact value returns through dinero
    // without passing through a JSON double.
    o[u"cantidad"_s] = QString::number(pago.cantidad.units());
    o[u"fecha"_s] = fecha.toString(Qt::ISODate);
    QJsonArray l;
    for (const DoctoRelacionado& d : docs) {
        QJsonObject j;
        j[u"idDocumento"_s] = d.idDocumento;
        j[u"serie"_s] = d.serie;
        j[u"folio"_s] = d.folio;
        j[u"numParcialidad"_s] = d.numParcialidad;
        j[u"impSaldoAnt"_s] = QString::number(d.impSaldoAnt.units());
        j[u"impPagado"_s] = QString::number(d.impPagado.units());
        j[u"impSaldoInsoluto"_s] = QString::number(d.impSaldoInsoluto.units());
        l.append(j);
    }
    o[u"documentos"_s] = l;
    return o;
}

Money dinero(const QJsonValue& v) {
    // A missing or non-numeric value gives zero units.
    return Money::fromUnits(v.toString().toLongLong());
}

void agregarDatosComunes(vt::report::Report& r, const QSqlDatabase& db, const QString& folio) {
    using vt::report::SqlDataset;
    {
        Query q(db, u"SELECT * FROM Tbl_app_CFDIs WHERE Folio = :f ORDER BY ID"_s);
        q.bind(u"f"_s, folio).exec();
        r.addDataset(std::make_shared<SqlDataset>(u"DSCFDi"_s, q.raw()));
    }
    {
        Query q(db, u"SELECT * FROM View_App_Datos"_s);
        q.exec();
        r.addDataset(std::make_shared<SqlDataset>(u"DSDatosEmpresa"_s, q.raw()));
    }
}

// The header of a complement folio: its Id and customer; 0 when none.
std::pair<qint64, qint64> encabezadoComplemento(const QSqlDatabase& db, const QString& folio) {
    // When a folio has several headers, the lowest Id is used; no header gives {0, 0}.
    Query q(db, u"SELECT Id, Cliente FROM Tbl_App_SaldosCFDIPagos WHERE Folio = :f ORDER BY Id"_s);
    q.bind(u"f"_s, folio).exec();
    if (!q.next())
        return {0, 0};
    return {q.integer(u"Id"_s), q.integer(u"Cliente"_s)};
}

QString correoDe(const QSqlDatabase& db, qint64 cliente) {
    return Query(db, u"SELECT Email FROM tblcat_Clientes WHERE Id = :c"_s)
        .bind(u"c"_s, cliente)
        .scalar()
        .toString();
}

ArchivosReenvio escribirReenvio(const QSqlDatabase& db, const QString& installDir, const QString& folio,
                                vt::report::Report& reporte, qint64 cliente) {
    ArchivosReenvio a;
    Query q(db, u"SELECT UUID, CFDI FROM Tbl_app_CFDIs WHERE Folio = :f ORDER BY ID"_s);
    q.bind(u"f"_s, folio).exec();
    // No stamped record for the folio returns with encontrado false and no files written.
    if (!q.next())
        return a;
    a.encontrado = true;
    a.uuid = q.text(u"UUID"_s);
    const QString cfdi = q.text(u"CFDI"_s);
    const QDir carpeta(installDir);
    // Both files are named by the UUID inside the XML folder of the install directory, which is
    // created just below.
    a.rutaPdf = carpeta.filePath(u"XML/"_s + a.uuid + u".pdf"_s);
    a.rutaXml = carpeta.filePath(u"XML/"_s + a.uuid + u".xml"_s);
    a.correoCliente = correoDe(db, cliente);
    QDir().mkpath(carpeta.filePath(u"XML"_s));
    reporte.prepare();
    // A PDF that cannot be exported is only logged; the XML is still written.
    if (!reporte.exportPdf(a.rutaPdf))
        qCWarning(lcInvoicing) << "PDF not written:" << a.rutaPdf;
    // A stamped text that was not well-formed was stored as it came; so is its file.
    escribirArchivo(a.rutaXml, leerDatosTimbre(cfdi, VersionCfdi::V33).bienFormado ? xmlParaArchivo(cfdi)
                                                                                   : cfdi.toUtf8());
    return a;
}

} // namespace

void cargarReporteComplemento(vt::report::Report& r, const QSqlDatabase& db, const QString& installDir,
                              const QString& folio) {
    using vt::report::SqlDataset;
    // The report must be loaded before its datasets are added.
    r.loadFromFile(QDir(installDir).filePath(u"Reportes/CFDI33Pagos.vtr"_s));
    // A complement loaded here is never shown as cancelled.
    r.setVariable(u"cancelada"_s, QString());
    agregarDatosComunes(r, db, folio);
    {
        Query q(
            db,
            u"SELECT s.*, c.Nombre, c.NombreFiscal, c.RFC, c.DireccionComercial, c.Numero, "
            u"c.Numeroint, c.ColoniaFac, c.CiudadFAC, c.Ciudad, c.Municipio, c.EstadoFAC, c.CPFAC, c.Email "
            u"FROM Tbl_App_SaldosCFDIPagos s LEFT JOIN TblCat_Clientes c ON c.Id = s.Cliente "
            u"WHERE s.Folio = :f ORDER BY s.Id"_s);
        q.bind(u"f"_s, folio).exec();
        r.addDataset(std::make_shared<SqlDataset>(u"DSSaldosCFDIPagos"_s, q.raw()));
    }
    {
        Query q(db, u"SELECT * FROM Tbl_App_KardexCFDIPagos WHERE Saldo = :s ORDER BY Id"_s);
        // Lines are taken from the folio's first header; with no header the Id is 0 and the
        // dataset is empty.
        q.bind(u"s"_s, encabezadoComplemento(db, folio).first).exec();
        r.addDataset(std::make_shared<SqlDataset>(u"DSKardexCFDIPagos"_s, q.raw()));
    }
}

ResultadoComplemento emitirComplementoPago(const QSqlDatabase& db, const SolicitudComplemento& s,
                                           const ServiciosComplemento& servicios) {
    // Ids of 0 or below are rejected before anything is read.
    if (s.pago <= 0)
        throw BusinessError(kSinPagoElegido);
    const QDir carpeta(servicios.installDir);
    const QString rutaCertificado =
        core::readSetting(db, core::setting::ArchivoCertificado, servicios.installDir);
    const QString rutaLlave = core::readSetting(db, core::setting::ArchivoLlave, servicios.installDir);
    const QString claveLlave = core::readSetting(db, core::setting::PasswordLlave, servicios.installDir);

    Pago pago;
    {
        Query q(db, u"SELECT Fecha, FormaDePago, Cantidad FROM TblCtrl_SaldosCredito WHERE Id = :p"_s);
        q.bind(u"p"_s, s.pago).exec();
        if (!q.next())
            throw BusinessError(kSinPagoElegido);
        pago = {q.dateTime(u"Fecha"_s), q.text(u"FormaDePago"_s), q.money(u"Cantidad"_s)};
    }
    // May throw for a note without an invoice; nothing has been written yet at this point.
    const QList<DoctoRelacionado> docs = relacionados(db, s.pago);

    // A payment given a complement, or held by one not yet recorded, takes no
    // folio; neither does a document the tax authority would refuse.
    revisarDisponibles(db, {}, s.pago);
    const Emisor emisor = leerEmisor(db);
    const Receptor receptor = leerReceptor(db, s.cliente);
    // A valid time from the services is used instead of the clock.
    const QDateTime fecha = servicios.ahora.isValid() ? servicios.ahora : vt::clock::now();
    {
        RevisionPrevia rev;
        rev.tipo = TipoComprobante::Pagos;
        rev.rfcEmisor = emisor.rfc;
        rev.nombreEmisor = emisor.razonSocial;
        rev.regimen = emisor.regimen;
        rev.lugarExpedicion = emisor.codigoPostal;
        rev.cliente = s.cliente;
        rev.rfcReceptor = receptor.rfc;
        rev.nombreReceptor = receptor.nombreFiscal;
        const QString elPago = u"el pago %1 del control de crédito"_s.arg(s.pago);
        // Each text that will go into the document is checked with a label naming it and the place
        // where it can be corrected.
        rev.textos.append({u"La forma de pago del pago %1"_s.arg(s.pago), elPago, pago.formaDePago});
        for (const DoctoRelacionado& d : docs) {
            const QString factura = u"La factura %1 que paga el pago %2"_s.arg(d.folio).arg(s.pago);
            rev.textos.append({factura + u" (su serie)"_s, u"sus datos de timbrado"_s, d.serie});
            rev.textos.append({factura + u" (su folio)"_s, u"sus datos de timbrado"_s, d.folio});
            rev.textos.append({factura + u" (su UUID)"_s, u"sus datos de timbrado"_s, d.idDocumento});
        }
        revisarAntesDeSellar(rev);
    }
    TOpenSSL sellador;
    // The certificate and key are loaded before the folio is taken, so a failure here consumes no
    // number.
    const CertificadoEmisor certificado =
        cargarCertificadoYLlave(rutaCertificado, rutaLlave, claveLlave, fecha, sellador);

    ResultadoComplemento r;
    r.numero = vt::db::takeCounter(db, kTablaFolio, kColumnaFolio);
    // For example, counter value 57 gives folio "57P".
    r.folio = QString::number(r.numero) + u'P';
    r.correoCliente = receptor.email;

    ComplementoPago10 c;
    c.emisor = emisor;
    // Receptor RFC and name are trimmed for the document, while the review above saw them
    // untrimmed.
    c.rfcReceptor = receptor.rfc.trimmed();
    c.nombreReceptor = receptor.nombreFiscal.trimmed();
    c.folio = r.folio;
    c.fecha = fecha;
    c.fechaPago = pago.fecha;
    c.formaDePago = pago.formaDePago;
    c.monto = pago.cantidad;
    c.documentos = docs;

    // Seal errors leave the folio taken.
    const DocumentoSellado doc = construirPagos10(c, certificado, sellador);
    // The sealed XML is written to a fixed Factura.xml in the install directory, replacing any
    // earlier one.
    escribirArchivo(carpeta.filePath(u"Factura.xml"_s), doc.xml);

    // The mark goes to the shared database before the document leaves.
    MarcaTimbrado marca;
    marca.tipo = tipo_pendiente::Pagos;
    marca.referencia = r.folio;
    marca.folio = r.numero;
    marca.pago = s.pago;
    marca.cliente = s.cliente;
    marca.datos = datosComplemento(pago, docs, c.fecha);
    try {
        marca.id = marcarEnvio(db, marca);
    } catch (const BusinessError&) {
        // If the mark cannot be saved, the folio number is returned to the counter and the error
        // is passed on.
        vt::db::giveBackCounter(db, kTablaFolio, kColumnaFolio, r.numero);
        throw;
    }

    const StampResult sello = servicios.timbrar(r.folio);
    if (!sello.stamped() || sello.xml.isEmpty()) {
        // Only a refusal undoes the mark and the folio. Any other failure, including a stamp with
        // empty XML, notes the message on the mark and keeps both, so the stamp can be recorded
        // later as pending.
        if (sello.outcome == StampResult::Outcome::Refused) {
            quitarMarca(db, marca.id);
            vt::db::giveBackCounter(db, kTablaFolio, kColumnaFolio, r.numero);
            r.estado = ResultadoComplemento::Estado::Rechazado;
        } else {
            anotarMarca(db, marca.id, sello.message);
            r.estado = ResultadoComplemento::Estado::Incierto;
        }
        return r;
    }

    const ResultadoTimbrado registro = registrarComplemento(db, servicios.installDir, s, pago, docs, receptor,
                                                            emisor, r.folio, sello.xml, c.fecha, marca.id);
    r.estado = ResultadoComplemento::Estado::Timbrado;
    r.uuid = registro.timbre.uuid;
    r.rutaQr = registro.rutaQr;
    r.rutaPdf = registro.rutaPdf;
    r.rutaXml = registro.rutaXml;
    return r;
}

// Rebuilds the payment and related documents from the mark's JSON; the folio comes from the mark's
// reference.
ResultadoTimbrado registrarComplementoPendiente(const QSqlDatabase& db, const QString& installDir,
                                                const MarcaTimbrado& m, const QString& timbrado) {
    const QJsonObject o = m.datos;
    const SolicitudComplemento s{m.pago, m.cliente};
    const Pago pago{QDateTime::fromString(o[u"fechaPago"_s].toString(), Qt::ISODate),
                    o[u"formaDePago"_s].toString(), dinero(o[u"cantidad"_s])};
    QList<DoctoRelacionado> docs;
    for (const QJsonValue& v : o[u"documentos"_s].toArray()) {
        const QJsonObject j = v.toObject();
        DoctoRelacionado d;
        d.idDocumento = j[u"idDocumento"_s].toString();
        d.serie = j[u"serie"_s].toString();
        d.folio = j[u"folio"_s].toString();
        // A missing instalment number reads as 1.
        d.numParcialidad = j[u"numParcialidad"_s].toInt(1);
        d.impSaldoAnt = dinero(j[u"impSaldoAnt"_s]);
        d.impPagado = dinero(j[u"impPagado"_s]);
        d.impSaldoInsoluto = dinero(j[u"impSaldoInsoluto"_s]);
        docs.append(d);
    }
    QDateTime fecha = QDateTime::fromString(o[u"fecha"_s].toString(), Qt::ISODate);
    // An unreadable saved date falls back to the mark's date, then to the current time.
    if (!fecha.isValid())
        fecha = m.fecha.isValid() ? m.fecha : vt::clock::now();
    // The customer and issuer are read again from the database now, not taken from the mark.
    return registrarComplemento(db, installDir, s, pago, docs, leerReceptor(db, s.cliente), leerEmisor(db),
                                m.referencia, timbrado, fecha, m.id);
}

void cancelarFactura(const QSqlDatabase& db, qint64 factura) {
    db::Transaction tx(db);
    struct Credito {
        qint64 id;
        Money cantidad;
        Money saldo;
        Money aumento;
        Money aumentoSaldo;
    };
    QList<Credito> creditos;
    {
        // An invoice with rows in the printed-invoices table is treated as printed, which matters
        // only for credits without a recorded raise.
        const bool impresa = Query(db, u"SELECT COUNT(*) FROM tblCtrl_Facturas WHERE Factura = :f"_s)
                                 .bind(u"f"_s, QString::number(factura))
                                 .scalar()
                                 .toLongLong() > 0;
        Query q(db, u"SELECT c.Id, c.Cantidad, c.Saldo, c.AumentoFactura, c.AumentoSaldoFactura, v.Iva, "
                    u"v.TipoIVA FROM tblctrl_saldosventas v JOIN tblctrl_credito c ON c.Documento = v.Id "
                    u"WHERE v.Factura = :f AND v.Credito <> 0 ORDER BY c.Id"_s);
        // Only credit notes of this invoice are read, each joined to its credit rows.
        q.bind(u"f"_s, factura).exec();
        while (q.next()) {
            Credito c{q.integer(u"Id"_s), q.money(u"Cantidad"_s), q.money(u"Saldo"_s), {}, {}};
            if (!q.isNull(u"AumentoFactura"_s)) {
                // What the invoice recorded when it raised the receivable.
                c.aumento = q.money(u"AumentoFactura"_s);
                c.aumentoSaldo = q.money(u"AumentoSaldoFactura"_s);
            } else {
                // Invoiced before the raise was recorded: a printed invoice
                // raised it by the note's rate always, a provider-built one
                // unless the prices held the tax (TipoIVA 1); the stamped
                // modes raised nothing and stored no TipoIVA.
                const double iva = q.real(u"Iva"_s);
                const qint64 tipo = q.isNull(u"TipoIVA"_s) ? 0 : q.integer(u"TipoIVA"_s);
                if (iva != 0 && (impresa || tipo == 2)) {
                    // Removes the tax held in the amount. For example, 116 at a 16% rate gives 116
                    // − 116/1.16 = 16, and the same 16 comes off the balance.
                    c.aumento = c.cantidad - c.cantidad.dividedBy(1 + iva / 100);
                    c.aumentoSaldo = c.aumento;
                }
            }
            creditos.append(c);
        }
    }
    // The debt goes back to what it was before the invoice, payments since kept.
    for (const Credito& c : creditos)
        Query(db, u"UPDATE tblctrl_credito SET Cantidad = :c, Saldo = :s, AumentoFactura = 0, "
                  u"AumentoSaldoFactura = 0 WHERE Id = :id"_s)
            .bind(u"c"_s, c.cantidad - c.aumento)
            .bind(u"s"_s, c.saldo - c.aumentoSaldo)
            .bind(u"id"_s, c.id)
            .exec();
    // Unlinking the notes lets them be invoiced again.
    Query(db, u"UPDATE tblctrl_saldosventas SET Factura = 0 WHERE Factura = :f"_s)
        .bind(u"f"_s, factura)
        .exec();
    Query(db, u"DELETE FROM tblCtrl_Facturas WHERE Factura = :f"_s)
        .bind(u"f"_s, QString::number(factura))
        .exec();
    tx.commit();
}

void cancelarComplemento(const QSqlDatabase& db, const QString& folio) {
    db::Transaction tx(db);
    // Only the payment's link to the folio is cleared, so it can take a new complement; the
    // stamped record stays.
    Query(db, u"UPDATE TblCtrl_SaldosCredito SET Factura = NULL WHERE Factura = :f"_s)
        .bind(u"f"_s, folio)
        .exec();
    tx.commit();
}

ArchivosReenvio archivosFactura(const QSqlDatabase& db, const QString& installDir, qint64 factura,
                                const QString& plantilla) {
    vt::report::Report reporte;
    // The CFDI 3.3 report is loaded first to set its datasets and variables; any other template
    // then replaces only the layout.
    cargarReporteCfdi33(reporte, db, installDir, factura);
    // Loading another template keeps the datasets and the variables.
    if (plantilla != u"CFDi33"_s)
        reporte.loadFromFile(QDir(installDir).filePath(u"Reportes/"_s + plantilla + u".vtr"_s));
    // The customer is the first balance row of the invoice's folio; it sets the e-mail of the
    // result.
    const qint64 cliente = Query(db, u"SELECT Cliente FROM tbl_app_saldosCFDI WHERE Folio = :f ORDER BY Id"_s)
                               .bind(u"f"_s, factura)
                               .scalar()
                               .toLongLong();
    return escribirReenvio(db, installDir, QString::number(factura), reporte, cliente);
}

ArchivosReenvio archivosComplemento(const QSqlDatabase& db, const QString& installDir, const QString& folio) {
    vt::report::Report reporte;
    cargarReporteComplemento(reporte, db, installDir, folio);
    // The customer comes from the complement's first header and is 0 when the folio has none.
    return escribirReenvio(db, installDir, folio, reporte, encabezadoComplemento(db, folio).second);
}

} // namespace vt::invoicing
