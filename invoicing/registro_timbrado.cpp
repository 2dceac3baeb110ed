#include "invoicing/registro_timbrado.h"

#include "invoicing/codigo_qr.h"
#include "invoicing/factura33.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/logging.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace vt::invoicing {

namespace {

// Where the marks of stamped documents not yet recorded are kept.
const QString kCarpetaPendientes = u"XML/SinRegistrar"_s;

QStringList nombres(VersionCfdi v) {
    if (v == VersionCfdi::V33)
        return {u"UUID"_s,     u"Fecha"_s,            u"Version"_s,  u"FechaTimbrado"_s, u"SelloCFD"_s,
                u"NoCertificadoSAT"_s, u"SelloSAT"_s, u"NoCertificado"_s, u"Folio"_s};
    return {u"UUID"_s,     u"fecha"_s,            u"version"_s,  u"FechaTimbrado"_s, u"selloCFD"_s,
            u"noCertificadoSAT"_s, u"selloSAT"_s, u"noCertificado"_s, u"folio"_s};
}

Timbre deValores(const QStringList& v, bool bienFormado) {
    return {v.value(0), v.value(1), v.value(2), v.value(3), v.value(4),
            v.value(5), v.value(6), v.value(7), v.value(8), bienFormado};
}

// The first `nombre="…"` or `nombre='…'` of a text, the name standing on its own.
QString buscarEnTexto(const QString& texto, const QString& nombre) {
    const QRegularExpression re(u"(?:^|[\\s<])"_s + QRegularExpression::escape(nombre) +
                                u"\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"_s);
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch())
        return {};
    return m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
}

bool escribir(const QString& ruta, const QByteArray& contenido) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QSaveFile f(ruta);
    if (f.open(QIODevice::WriteOnly) && f.write(contenido) == contenido.size() && f.commit())
        return true;
    qCWarning(lcInvoicing) << "stamped document not written:" << ruta << f.errorString();
    return false;
}

// A file name part of ours: letters, digits, '-' and '_' only.
QString seguro(const QString& texto) {
    QString r = texto;
    r.replace(QRegularExpression(u"[^A-Za-z0-9_-]"_s), u"_"_s);
    return r.left(60);
}

// Writes the mark of a stamped document not yet recorded: its UUID, its XML
// file and the notes it covers. Returns its path (empty when not written).
QString marcar(const QString& installDir, const QString& nombre, const Timbre& t, const QString& rutaXml,
               const QList<qint64>& notas) {
    if (notas.isEmpty())
        return {};
    QString texto = u"uuid="_s + t.uuid + u"\nxml="_s + rutaXml + u'\n';
    for (qint64 n : notas)
        texto += u"nota="_s + QString::number(n) + u'\n';
    const QString ruta = QDir(installDir).filePath(kCarpetaPendientes + u'/' + nombre + u".txt"_s);
    return escribir(ruta, texto.toUtf8()) ? ruta : QString();
}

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
             u"; consérvelo desde el portal del proveedor."_s;
    m += u"\n\nLas notas de este comprobante no se ofrecerán para otra factura hasta que quede registrado. "
         u"No lo timbre de nuevo."_s;
    return m;
}

} // namespace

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

bool uuidValido(const QString& uuid) {
    static const QRegularExpression forma(
        u"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"_s);
    return forma.match(uuid).hasMatch();
}

ResultadoTimbrado registrarTimbrado(const PasosTimbrado& p) {
    ResultadoTimbrado r;
    r.timbre = leerDatosTimbre(p.timbrado, p.version);
    const Timbre& t = r.timbre;
    // A text that is not well-formed is kept exactly as it came.
    const QByteArray contenido = t.bienFormado ? xmlParaArchivo(p.timbrado) : p.timbrado.toUtf8();
    const QString referencia = p.referencia ? p.referencia(t) : QString();
    const QDir carpeta(p.installDir);

    if (!uuidValido(t.uuid) || referencia.isEmpty()) {
        // Kept under a name of ours: nothing of the stamp can name a file.
        const QString nombre = (referencia.isEmpty() ? u"Timbrado"_s : seguro(referencia)) +
                               (uuidValido(t.uuid) ? u'_' + t.uuid : u"_SinUUID"_s) + u'_' +
                               vt::clock::now().toString(u"yyyyMMdd-HHmmss-zzz"_s);
        r.rutaXml = carpeta.filePath(u"XML/"_s + nombre + u".xml"_s);
        const bool guardado = escribir(r.rutaXml, contenido);
        marcar(p.installDir, nombre, t, r.rutaXml, p.notas);
        const QString motivo =
            !uuidValido(t.uuid)
                ? u"el timbre recibido no tiene un UUID válido («"_s + t.uuid.left(60) + u"»)."_s
                : u"el comprobante timbrado no tiene folio."_s;
        qCWarning(lcInvoicing) << "stamped document not recorded:" << motivo << r.rutaXml;
        throw DocumentoTimbradoSinRegistrar(
            mensajeSinRegistrar(uuidValido(t.uuid) ? t.uuid : QString(), r.rutaXml, guardado, motivo));
    }

    const RutasTimbrado rutas = rutasTimbrado(p.installDir, referencia, t.uuid);
    r.rutaQr = rutas.qr;
    r.rutaPdf = rutas.pdf;
    r.rutaXml = rutas.xml;

    // The stamped document goes to disk first, with a mark that holds its
    // notes back until it is recorded.
    const bool guardado = escribir(r.rutaXml, contenido);
    const QString marca = marcar(p.installDir, seguro(referencia) + u'_' + t.uuid, t, r.rutaXml, p.notas);
    try {
        if (p.guardar)
            p.guardar(t);
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "stamped document" << t.uuid << "not recorded:" << e.text();
        throw DocumentoTimbradoSinRegistrar(mensajeSinRegistrar(t.uuid, r.rutaXml, guardado, e.text()));
    }
    if (!marca.isEmpty())
        QFile::remove(marca);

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

QSet<qint64> notasConTimbreSinRegistrar(const QSqlDatabase& db, const QString& installDir) {
    QSet<qint64> notas;
    const QDir carpeta(QDir(installDir).filePath(kCarpetaPendientes));
    if (!carpeta.exists())
        return notas;
    for (const QString& nombre : carpeta.entryList({u"*.txt"_s}, QDir::Files)) {
        QFile f(carpeta.filePath(nombre));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString uuid;
        QList<qint64> deEsta;
        for (const QString& linea : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (linea.startsWith(u"uuid="_s))
                uuid = linea.mid(5).trimmed();
            else if (linea.startsWith(u"nota="_s))
                deEsta.append(linea.mid(5).trimmed().toLongLong());
        }
        f.close();
        bool registrado = false;
        if (uuidValido(uuid)) {
            try {
                registrado = vt::db::Query(db, u"SELECT COUNT(*) FROM Tbl_app_CFDIs WHERE UUID = :u"_s)
                                 .bind(u"u"_s, uuid)
                                 .scalar()
                                 .toLongLong() > 0;
            } catch (const vt::DbError& e) {
                qCWarning(lcInvoicing) << "stamped documents not recorded: cannot check" << uuid << e.text();
            }
        }
        if (registrado) {
            QFile::remove(carpeta.filePath(nombre));
            continue;
        }
        for (qint64 n : deEsta)
            notas.insert(n);
    }
    return notas;
}

} // namespace vt::invoicing
