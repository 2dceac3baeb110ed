/*
 * Records stamped documents and keeps the marks that hold a document's notes or payment from the
 * moment it is sent until it is recorded. A mark is a row of Tbl_app_CFDIsPendientes, and its
 * notes are rows of Tbl_app_CFDIsPendientesNotas. marcarEnvio holds them before sending.
 * registrarTimbrado reads the stamp's fields from the returned XML, keeps the stamped text in the
 * mark and writes the XML file. It then, in one transaction, removes the mark and calls the
 * caller's save step, so only the workstation that removes the mark records the document.
 * revisarDisponibles refuses notes or payments already invoiced or held by another mark; the
 * remaining functions read, annotate and remove marks for the list of documents not yet recorded.
 */
#include "invoicing/registro_timbrado.h"

#include "invoicing/codigo_qr.h"
#include "invoicing/factura33.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/logging.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using vt::db::Query;

namespace vt::invoicing {

namespace {

// Attribute names sought in the stamped XML, in the order deValores reads them; 3.3 uses
// capitalised names and any other version lower-case ones, while UUID and FechaTimbrado are alike
// in both.
QStringList nombres(VersionCfdi v) {
    if (v == VersionCfdi::V33)
        return {u"UUID"_s,          u"Fecha"_s,         u"Version"_s,
                u"FechaTimbrado"_s, u"SelloCFD"_s,      u"NoCertificadoSAT"_s,
                u"SelloSAT"_s,      u"NoCertificado"_s, u"Folio"_s};
    return {u"UUID"_s,          u"fecha"_s,         u"version"_s,
            u"FechaTimbrado"_s, u"selloCFD"_s,      u"noCertificadoSAT"_s,
            u"selloSAT"_s,      u"noCertificado"_s, u"folio"_s};
}

// Values follow the order of nombres(): index 0 is the UUID, 8 the folio; value() gives an empty
// string for a missing index.
Timbre deValores(const QStringList& v, bool bienFormado) {
    return {v.value(0), v.value(1), v.value(2), v.value(3), v.value(4),
            v.value(5), v.value(6), v.value(7), v.value(8), bienFormado};
}

// The first `nombre="…"` or `nombre='…'` of a text, the name standing on its own.
QString buscarEnTexto(const QString& texto, const QString& nombre) {
    // The name must follow the start, whitespace or '<', so a prefixed attribute such as x:UUID
    // does not match UUID; double or single quotes are accepted, and capture 2 holds the value
    // when single quotes matched.
    const QRegularExpression re(u"(?:^|[\\s<])"_s + QRegularExpression::escape(nombre) +
                                u"\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"_s);
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch())
        return {};
    return m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
}

bool escribir(const QString& ruta, const QByteArray& contenido) {
    // QSaveFile writes to a temporary file and commit replaces the target only when everything was
    // written, so a failed write leaves no partial XML under the final name.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QSaveFile f(ruta);
    if (f.open(QIODevice::WriteOnly) && f.write(contenido) == contenido.size() && f.commit())
        return true;
    qCWarning(lcInvoicing) << "stamped document not written:" << ruta << f.errorString();
    return false;
}

// A file name part of ours: letters, digits, '-' and '_' only.
QString seguro(const QString& texto) {
    // Every other character becomes '_' and the result is cut to 60: a reference "A/B 12" becomes
    // "A_B_12".
    QString r = texto;
    r.replace(QRegularExpression(u"[^A-Za-z0-9_-]"_s), u"_"_s);
    return r.left(60);
}

// Zero stands for no value in these columns and is stored as SQL NULL; marcaDeFila reads NULL back
// as 0.
void bindOpcional(Query& q, const QString& nombre, qint64 valor) {
    if (valor == 0)
        q.bindNull(nombre);
    else
        q.bind(nombre, valor);
}

// One transaction covers the mark and its note rows; with revisar the notes and payment are
// checked before inserting, and again after, excluding the mark's own id.
qint64 insertarMarca(const QSqlDatabase& db, const MarcaTimbrado& m, bool revisar) {
    try {
        vt::db::Transaction tx(db);
        if (revisar)
            revisarDisponibles(db, m.notas, m.pago);
        Query q(
            db,
            u"INSERT INTO Tbl_app_CFDIsPendientes (Tipo, Referencia, Folio, Pago, Cliente, Estado, Fecha, "
            u"UUID, CFDI, Datos, Motivo) VALUES (:tipo, :ref, :folio, :pago, :cliente, :estado, :fecha, "
            u":uuid, :cfdi, :datos, :motivo) RETURNING Id"_s);
        q.bind(u"tipo"_s, m.tipo)
            .bind(u"ref"_s, m.referencia)
            .bind(u"estado"_s, int(m.estado))
            .bind(u"fecha"_s, m.fecha.isValid() ? m.fecha : vt::clock::now())
            .bind(u"uuid"_s, m.uuid)
            .bind(u"cfdi"_s, m.cfdi)
            .bind(u"datos"_s, QString::fromUtf8(QJsonDocument(m.datos).toJson(QJsonDocument::Compact)))
            .bind(u"motivo"_s, m.motivo);
        bindOpcional(q, u"folio"_s, m.folio);
        bindOpcional(q, u"pago"_s, m.pago);
        bindOpcional(q, u"cliente"_s, m.cliente);
        const qint64 id = q.insertReturningId();
        // Each note is a row of its own pointing at the new id; an empty list adds none.
        for (qint64 n : m.notas)
            Query(db, u"INSERT INTO Tbl_app_CFDIsPendientesNotas (Pendiente, Nota) VALUES (:p, :n)"_s)
                .bind(u"p"_s, id)
                .bind(u"n"_s, n)
                .exec();
        // Checked again once held: a note or a payment is held by one mark only
        // (a unique key), so whoever recorded or held it first has committed by now.
        if (revisar)
            revisarDisponibles(db, m.notas, m.pago, id);
        tx.commit();
        return id;
    } catch (const vt::DbError&) {
        // The unique key refused the hold: another workstation holds the note
        // or the payment. Said in the program's words when it can be.
        if (revisar && !vt::db::inTransaction(db))
            revisarDisponibles(db, m.notas, m.pago);
        throw;
    }
}

// Keeps the stamped text in the mark, before the document is recorded.
void guardarTimbradoEnMarca(const QSqlDatabase& db, qint64 id, const Timbre& t, const QString& timbrado) {
    // The state becomes Timbrado so the list shows the document as stamped; the UUID is cut to 255
    // characters, the stamped text kept whole.
    vt::db::Transaction tx(db);
    Query(db, u"UPDATE Tbl_app_CFDIsPendientes SET Estado = :e, UUID = :u, CFDI = :c WHERE Id = :id"_s)
        .bind(u"e"_s, int(MarcaTimbrado::Estado::Timbrado))
        .bind(u"u"_s, t.uuid.left(255))
        .bind(u"c"_s, timbrado)
        .bind(u"id"_s, id)
        .exec();
    tx.commit();
}

// Removes a mark and its notes; false when it was no longer there.
bool borrarMarca(const QSqlDatabase& db, qint64 id) {
    // Notes go first, then the mark; rowsAffected of the second delete tells whether this call
    // removed it, which registrarTimbrado uses to decide who records the document.
    Query(db, u"DELETE FROM Tbl_app_CFDIsPendientesNotas WHERE Pendiente = :id"_s).bind(u"id"_s, id).exec();
    Query q(db, u"DELETE FROM Tbl_app_CFDIsPendientes WHERE Id = :id"_s);
    q.bind(u"id"_s, id).exec();
    return q.rowsAffected() > 0;
}

bool uuidRegistrado(const QSqlDatabase& db, const QString& uuid) {
    return Query(db, u"SELECT COUNT(*) FROM Tbl_app_CFDIs WHERE UUID = :u"_s)
               .bind(u"u"_s, uuid)
               .scalar()
               .toLongLong() > 0;
}

MarcaTimbrado marcaDeFila(const Query& q) {
    MarcaTimbrado m;
    m.id = q.integer(u"Id"_s);
    m.tipo = q.text(u"Tipo"_s);
    m.referencia = q.text(u"Referencia"_s);
    m.folio = q.isNull(u"Folio"_s) ? 0 : q.integer(u"Folio"_s);
    m.pago = q.isNull(u"Pago"_s) ? 0 : q.integer(u"Pago"_s);
    m.cliente = q.isNull(u"Cliente"_s) ? 0 : q.integer(u"Cliente"_s);
    // Any stored state other than Timbrado reads as RespuestaPerdida.
    m.estado = q.integer(u"Estado"_s) == int(MarcaTimbrado::Estado::Timbrado)
                   ? MarcaTimbrado::Estado::Timbrado
                   : MarcaTimbrado::Estado::RespuestaPerdida;
    m.fecha = q.dateTime(u"Fecha"_s);
    m.uuid = q.text(u"UUID"_s);
    m.cfdi = q.text(u"CFDI"_s);
    // Empty or invalid JSON gives an empty object.
    m.datos = QJsonDocument::fromJson(q.text(u"Datos"_s).toUtf8()).object();
    m.motivo = q.text(u"Motivo"_s);
    return m;
}

// One query per mark; notes come in the order they were inserted.
void leerNotasDeMarcas(const QSqlDatabase& db, QList<MarcaTimbrado>& marcas) {
    for (MarcaTimbrado& m : marcas) {
        Query q(db, u"SELECT Nota FROM Tbl_app_CFDIsPendientesNotas WHERE Pendiente = :p ORDER BY Id"_s);
        q.bind(u"p"_s, m.id).exec();
        while (q.next())
            m.notas.append(q.integer(u"Nota"_s));
    }
}

// The UUID appears only when known, then where the XML went or that it could not be written, then
// the rule that the notes stay held until recorded.
QString mensajeSinRegistrar(const QString& uuid, const QString& rutaXml, bool xmlGuardado,
                            const QString& motivo) {
    QString m = u"El comprobante YA ESTÁ TIMBRADO"_s;
    if (!uuid.isEmpty())
        m += u" (UUID "_s + uuid + u')';
    m += u", pero no se pudo registrar en el sistema: "_s + motivo;
    if (xmlGuardado)
        m += u"\n\nEl XML timbrado se guardó en: "_s + QDir::toNativeSeparators(rutaXml);
    else
        m += u"\n\nNo se pudo guardar el XML timbrado en "_s + QDir::toNativeSeparators(rutaXml) +
             u"; consérvalo desde el portal del proveedor."_s;
    m += u"\n\nSus notas o su pago no se ofrecerán para otro comprobante, en ninguna estación, hasta que "
         u"quede "
         u"registrado: regístralo desde la lista «Comprobantes timbrados sin registrar» de la pantalla de "
         u"facturación. No lo timbres de nuevo."_s;
    return m;
}

} // namespace

// Each attribute name takes its first occurrence in any element; later repeats are ignored. On any
// XML error the values found are discarded and the whole text is searched with regular expressions
// instead, marked bienFormado false.
Timbre leerDatosTimbre(const QString& timbrado, VersionCfdi version) {
    const QStringList buscados = nombres(version);
    QStringList valores(buscados.size());
    QList<bool> hallado(buscados.size(), false);
    QXmlStreamReader r(timbrado);
    // Prefixes the provider may leave undeclared must not stop the reading.
    r.setNamespaceProcessing(false);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes atributos = r.attributes();
        for (const QXmlStreamAttribute& a : atributos) {
            // qualifiedName keeps any prefix, so a prefixed attribute does not match an unprefixed
            // name.
            const qsizetype i = buscados.indexOf(a.qualifiedName().toString());
            if (i >= 0 && !hallado[i]) {
                hallado[i] = true;
                valores[i] = a.value().toString();
            }
        }
    }
    if (!r.hasError())
        return deValores(valores, true);

    valores.clear();
    for (const QString& nombre : buscados)
        valores.append(buscarEnTexto(timbrado, nombre));
    return deValores(valores, false);
}

// Only the 8-4-4-4-12 hexadecimal form passes; braces, spaces or a missing group fail.
bool uuidValido(const QString& uuid) {
    static const QRegularExpression forma(
        u"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"_s);
    return forma.match(uuid).hasMatch();
}

// Runs in a fixed order: parse, keep the text in the database, write the XML, record in one
// transaction, then QR and PDF. An invalid UUID, an empty reference or a failure to record throws
// DocumentoTimbradoSinRegistrar naming the XML's place; QR and PDF failures only log.
ResultadoTimbrado registrarTimbrado(const PasosTimbrado& p) {
    ResultadoTimbrado r;
    r.timbre = leerDatosTimbre(p.timbrado, p.version);
    const Timbre& t = r.timbre;
    // A text that is not well-formed is kept exactly as it came.
    const QByteArray contenido = t.bienFormado ? xmlParaArchivo(p.timbrado) : p.timbrado.toUtf8();
    const QString referencia = p.referencia ? p.referencia(t) : QString();
    const QDir carpeta(p.installDir);

    // The stamped text goes into the shared database first: any workstation
    // can record it from there, whatever happens next.
    qint64 marca = p.marca;
    // Writes the failure reason into the mark when there is one; a database error here is only
    // logged so it never replaces the error being reported.
    const auto anotar = [&](const QString& motivo) {
        if (marca == 0)
            return;
        try {
            anotarMarca(p.db, marca, motivo);
        } catch (const vt::DbError& e) {
            qCWarning(lcInvoicing) << "stamped document: mark" << marca << "not noted:" << e.text();
        }
    };
    try {
        // An existing mark gets the stamped text; without one, a mark is made only when there are
        // notes, and without availability checks since the document is already stamped.
        if (marca != 0) {
            guardarTimbradoEnMarca(p.db, marca, t, p.timbrado);
        } else if (!p.notas.isEmpty()) {
            MarcaTimbrado m;
            m.tipo = p.tipo;
            m.referencia = referencia;
            m.notas = p.notas;
            m.cliente = p.cliente;
            m.datos = p.datos;
            m.estado = MarcaTimbrado::Estado::Timbrado;
            m.uuid = t.uuid.left(255);
            m.cfdi = p.timbrado;
            marca = insertarMarca(p.db, m, false);
        }
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "stamped document" << t.uuid << "not kept in its mark:" << e.text();
    }

    // Without a valid UUID or a reference the document's usual paths cannot be built; e.g. an
    // empty reference and bad UUID give Timbrado_SinUUID_ plus the timestamp.
    if (!uuidValido(t.uuid) || referencia.isEmpty()) {
        // Kept under a name of ours: nothing of the stamp can name a file.
        const QString nombre = (referencia.isEmpty() ? u"Timbrado"_s : seguro(referencia)) +
                               (uuidValido(t.uuid) ? u'_' + t.uuid : u"_SinUUID"_s) + u'_' +
                               vt::clock::now().toString(u"yyyyMMdd-HHmmss-zzz"_s);
        r.rutaXml = carpeta.filePath(u"XML/"_s + nombre + u".xml"_s);
        const bool guardado = escribir(r.rutaXml, contenido);
        // The received text is cut to 60 characters before it goes into the reason.
        const QString motivo = !uuidValido(t.uuid) ? u"el timbre recibido no tiene un UUID válido («"_s +
                                                         t.uuid.left(60) + u"»)."_s
                                                   : u"el comprobante timbrado no tiene folio."_s;
        anotar(motivo);
        qCWarning(lcInvoicing) << "stamped document not recorded:" << motivo << r.rutaXml;
        throw DocumentoTimbradoSinRegistrar(
            mensajeSinRegistrar(uuidValido(t.uuid) ? t.uuid : QString(), r.rutaXml, guardado, motivo));
    }

    const RutasTimbrado rutas = rutasTimbrado(p.installDir, referencia, t.uuid);
    r.rutaQr = rutas.qr;
    r.rutaPdf = rutas.pdf;
    r.rutaXml = rutas.xml;

    // A failed write does not stop the recording; guardado only changes the messages.
    const bool guardado = escribir(r.rutaXml, contenido);
    // At most two passes: the second follows a re-held mark, and losing that one too throws
    // instead of looping.
    for (int intento = 0;; ++intento) {
        try {
            // The document and the end of its mark: one transaction. Removing
            // the mark decides which workstation records the document; one
            // that finds it gone records nothing.
            vt::db::Transaction tx(p.db);
            if (marca == 0 || borrarMarca(p.db, marca)) {
                if (p.guardar)
                    p.guardar(t);
                tx.commit();
                break;
            }
            // The mark was gone; if the UUID is already in Tbl_app_CFDIs another workstation
            // recorded it, and this one throws rather than record it twice.
            if (uuidRegistrado(p.db, t.uuid)) {
                qCInfo(lcInvoicing) << "stamped document" << t.uuid << "was recorded by another workstation";
                throw ComprobanteYaRegistrado(u"El comprobante "_s + referencia + u" (UUID "_s + t.uuid +
                                              u") ya quedó registrado en otra estación."_s);
            }
        } catch (const vt::DbError& e) {
            qCWarning(lcInvoicing) << "stamped document" << t.uuid << "not recorded:" << e.text();
            anotar(e.text());
            throw DocumentoTimbradoSinRegistrar(mensajeSinRegistrar(t.uuid, r.rutaXml, guardado, e.text()));
        }
        // The mark was lifted without recording the document (the provider had
        // not yet stamped it when another workstation asked): its notes or its
        // payment are held again, if still free, and it is recorded under that.
        const QString motivo = u"sus notas o su pago dejaron de estar reservados para él."_s;
        if (intento > 0)
            throw DocumentoTimbradoSinRegistrar(mensajeSinRegistrar(t.uuid, r.rutaXml, guardado, motivo));
        MarcaTimbrado m;
        m.tipo = p.tipo;
        m.referencia = referencia;
        m.notas = p.notas;
        m.pago = p.pago;
        m.cliente = p.cliente;
        m.datos = p.datos;
        m.estado = MarcaTimbrado::Estado::Timbrado;
        m.uuid = t.uuid;
        m.cfdi = p.timbrado;
        try {
            // Held with checks: if another document took a note or the payment meanwhile, the
            // BusinessError explaining it is added to the reason.
            marca = insertarMarca(p.db, m, true);
        } catch (const vt::BusinessError& e) {
            throw DocumentoTimbradoSinRegistrar(
                mensajeSinRegistrar(t.uuid, r.rutaXml, guardado, motivo + u' ' + e.message()));
        } catch (const vt::DbError& e) {
            throw DocumentoTimbradoSinRegistrar(
                mensajeSinRegistrar(t.uuid, r.rutaXml, guardado, e.message()));
        }
    }

    // QR and PDF come after the record, so their failures only log; without the caller's callback,
    // the path is cleared so callers see none.
    if (p.textoQr) {
        QDir().mkpath(QFileInfo(r.rutaQr).absolutePath());
        if (!guardarQrBmp(p.textoQr(t), r.rutaQr))
            qCWarning(lcInvoicing) << "QR code not written:" << r.rutaQr;
    } else {
        r.rutaQr.clear();
    }
    if (p.cargarReporte) {
        try {
            vt::report::Report reporte;
            p.cargarReporte(reporte);
            reporte.prepare();
            if (!reporte.exportPdf(r.rutaPdf))
                qCWarning(lcInvoicing) << "PDF not written:" << r.rutaPdf;
        } catch (const vt::DbError& e) {
            // The document is recorded; its PDF can be written again by a resend.
            qCWarning(lcInvoicing) << "PDF not written:" << r.rutaPdf << e.text();
        }
    } else {
        r.rutaPdf.clear();
    }
    return r;
}

// Holds a document's notes and payment before it is sent, checking each is free; throws
// vt::BusinessError naming the first one taken.
qint64 marcarEnvio(const QSqlDatabase& db, const MarcaTimbrado& marca) {
    return insertarMarca(db, marca, true);
}

// Each note is refused when tblctrl_saldosventas names an invoice for it or a mark other than
// propia holds it; then a nonzero payment is refused the same way against TblCtrl_SaldosCredito
// and the marks.
void revisarDisponibles(const QSqlDatabase& db, const QList<qint64>& notas, qint64 pago, qint64 propia) {
    for (qint64 n : notas) {
        const qint64 factura = Query(db, u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = :n"_s)
                                   .bind(u"n"_s, n)
                                   .scalar()
                                   .toLongLong();
        if (factura != 0)
            throw vt::BusinessError(u"La nota "_s + QString::number(n) +
                                    u" ya se encuentra en la factura "_s + QString::number(factura) +
                                    u". Actualice la lista, gracias."_s);
        if (Query(db,
                  u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientesNotas WHERE Nota = :n AND Pendiente <> :m"_s)
                .bind(u"n"_s, n)
                .bind(u"m"_s, propia)
                .scalar()
                .toLongLong() > 0)
            throw vt::BusinessError(
                u"La nota "_s + QString::number(n) +
                u" pertenece a un comprobante que pudo quedar timbrado y aún no se registra. "
                u"Revísalo en la lista «Comprobantes timbrados sin registrar», gracias."_s);
    }
    if (pago == 0)
        return;
    const QString factura = Query(db, u"SELECT Factura FROM TblCtrl_SaldosCredito WHERE Id = :p"_s)
                                .bind(u"p"_s, pago)
                                .scalar()
                                .toString()
                                .trimmed();
    // Factura is read as text and trimmed, so empty, spaces or "0" all count as no complement.
    if (!factura.isEmpty() && factura != u"0"_s)
        throw vt::BusinessError(u"El pago "_s + QString::number(pago) + u" ya tiene el complemento "_s +
                                factura + u". Actualice la lista, gracias."_s);
    if (Query(db, u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientes WHERE Pago = :p AND Id <> :m"_s)
            .bind(u"p"_s, pago)
            .bind(u"m"_s, propia)
            .scalar()
            .toLongLong() > 0)
        throw vt::BusinessError(u"El pago "_s + QString::number(pago) +
                                u" tiene un complemento que pudo quedar timbrado y aún no se registra. "
                                u"Revísalo en la lista «Comprobantes timbrados sin registrar», gracias."_s);
}

// Removes the mark in its own transaction, whether or not it was still there.
void quitarMarca(const QSqlDatabase& db, qint64 id) {
    vt::db::Transaction tx(db);
    borrarMarca(db, id);
    tx.commit();
}

// Only the reason changes; state, UUID and stamped text stay.
void anotarMarca(const QSqlDatabase& db, qint64 id, const QString& motivo) {
    vt::db::Transaction tx(db);
    Query(db, u"UPDATE Tbl_app_CFDIsPendientes SET Motivo = :m WHERE Id = :id"_s)
        .bind(u"m"_s, motivo)
        .bind(u"id"_s, id)
        .exec();
    tx.commit();
}

QList<MarcaTimbrado> marcasPendientes(const QSqlDatabase& db) {
    QList<MarcaTimbrado> l;
    {
        // The block ends this query before the notes of each mark are queried.
        Query q(db, u"SELECT * FROM Tbl_app_CFDIsPendientes ORDER BY Id"_s);
        q.exec();
        while (q.next())
            l.append(marcaDeFila(q));
    }
    leerNotasDeMarcas(db, l);
    return l;
}

std::optional<MarcaTimbrado> leerMarca(const QSqlDatabase& db, qint64 id) {
    QList<MarcaTimbrado> l;
    {
        Query q(db, u"SELECT * FROM Tbl_app_CFDIsPendientes WHERE Id = :id"_s);
        q.bind(u"id"_s, id).exec();
        if (q.next())
            l.append(marcaDeFila(q));
    }
    // An id with no row gives nullopt, not an empty mark.
    if (l.isEmpty())
        return std::nullopt;
    leerNotasDeMarcas(db, l);
    return l.first();
}

// For a send whose answer was lost: the document may be stamped, and its notes or payment stay
// held until the provider is asked.
QString mensajePosibleTimbrado(const QString& referencia) {
    return u"No se recibió una respuesta clara del proveedor de timbrado: el comprobante "_s + referencia +
           u" PUDO HABER QUEDADO TIMBRADO. Sus notas o su pago no se ofrecerán de nuevo hasta que el sistema "
           u"consulte al proveedor: si lo timbró, se registrará con su XML; si no, volverán a ofrecerse. "
           u"No lo emitas de nuevo."_s;
}

} // namespace vt::invoicing
