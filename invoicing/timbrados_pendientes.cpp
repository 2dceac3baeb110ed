/*
 * Resolves stamping marks, the records of documents that were sent for stamping but not
 * registered. For each mark the code decides whether the provider must be asked, asks through a
 * lookup the caller supplies, and then either clears the mark, annotates it, or registers the
 * stamped XML. Registration goes through the function that matches the mark's document type.
 * resolverPendiente drives this path and reports one of its Estado values with a message.
 * textoPendiente builds the line that lists a mark.
 */
#include "invoicing/timbrados_pendientes.h"

#include "invoicing/complemento_pagos.h"
#include "invoicing/conexion_remota.h"
#include "invoicing/factura32.h"
#include "invoicing/factura33.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vt::invoicing {

namespace {

// Only payment complements get their own name; 3.3, 3.2 and remote invoices are all "Factura".
QString nombreTipo(const QString& tipo) {
    if (tipo == tipo_pendiente::Pagos)
        return u"Complemento de pago"_s;
    return u"Factura"_s;
}

} // namespace

bool requiereConsulta(const MarcaTimbrado& m) {
    return m.estado == MarcaTimbrado::Estado::RespuestaPerdida ||
           !uuidValido(leerDatosTimbre(m.cfdi, m.tipo == tipo_pendiente::Factura32 ? VersionCfdi::V32
                                                                                   : VersionCfdi::V33)
                           .uuid);
}

// An unrecognised type throws DocumentoTimbradoSinRegistrar rather than dropping the document, and
// resolverPendiente turns that into SinRegistrar.
ResultadoTimbrado registrarPendiente(const QSqlDatabase& db, const QString& installDir,
                                     const MarcaTimbrado& m, const QString& timbrado) {
    if (m.tipo == tipo_pendiente::Factura33)
        return registrarFacturaPendiente(db, installDir, m, timbrado);
    if (m.tipo == tipo_pendiente::Pagos)
        return registrarComplementoPendiente(db, installDir, m, timbrado);
    if (m.tipo == tipo_pendiente::Factura32)
        return registrarFactura32Pendiente(db, installDir, m, timbrado);
    if (m.tipo == tipo_pendiente::Remota)
        return registrarFacturaRemotaPendiente(db, installDir, m, timbrado);
    throw DocumentoTimbradoSinRegistrar(
        u"El comprobante "_s + m.referencia +
        u" está timbrado, pero este sistema no puede registrarlo desde su XML. Consérvalo y no lo timbres de nuevo."_s);
}

ResultadoPendiente resolverPendiente(const QSqlDatabase& db, const QString& installDir,
                                     const MarcaTimbrado& m, const ConsultaProveedor& consultar) {
    using Estado = ResultadoPendiente::Estado;
    ResultadoPendiente r;
    // The mark's own text is registered unless the provider returns its stamped XML.
    QString timbrado = m.cfdi;
    if (requiereConsulta(m)) {
        // Without a lookup callback the default LookupResult is Unknown, so the mark is annotated
        // and kept.
        const LookupResult c = consultar ? consultar(m) : LookupResult{};
        switch (c.outcome) {
        case LookupResult::Outcome::Found:
            timbrado = c.xml;
            break;
        case LookupResult::Outcome::NotFound:
            if (m.estado == MarcaTimbrado::Estado::Timbrado) {
                // A stamped text is kept: the provider's word does not undo it.
                anotarMarca(db, m.id, c.message);
                r.estado = Estado::SinRegistrar;
                r.mensaje = u"El proveedor no encontró el comprobante "_s + m.referencia +
                            u", pero se recibió timbrado: no puede registrarse sin un UUID válido. "
                            u"Consulta al proveedor."_s;
                return r;
            }
            // The mark is removed only when the provider explicitly says not found and no stamped
            // text was received, which frees its notes or payment to be offered again.
            quitarMarca(db, m.id);
            qCInfo(lcInvoicing) << "document" << m.referencia << "was not stamped; its mark is gone";
            r.estado = Estado::NoTimbrado;
            r.mensaje = u"El proveedor no timbró el comprobante "_s + m.referencia +
                        (m.tipo == tipo_pendiente::Pagos ? u": su pago vuelve a ofrecerse."_s
                                                         : u": sus notas vuelven a ofrecerse."_s);
            return r;
        case LookupResult::Outcome::Unknown:
            // The mark stays and the provider's or the transport's text is written onto it for the
            // next attempt.
            anotarMarca(db, m.id, u"Sin respuesta del proveedor: "_s + c.message);
            r.estado = Estado::SinRespuesta;
            r.mensaje =
                u"No se pudo consultar al proveedor el comprobante "_s + m.referencia + u": "_s + c.message;
            return r;
        }
    }
    // Only these two exceptions become states; any other error thrown by registration propagates
    // to the caller.
    try {
        r.registro = registrarPendiente(db, installDir, m, timbrado);
    } catch (const DocumentoTimbradoSinRegistrar& e) {
        r.estado = Estado::SinRegistrar;
        r.mensaje = e.message();
        return r;
    } catch (const ComprobanteYaRegistrado& e) {
        r.estado = Estado::YaRegistrado;
        r.mensaje = e.message();
        return r;
    }
    r.estado = Estado::Registrado;
    r.mensaje = nombreTipo(m.tipo) + u' ' + m.referencia + u" timbrada con UUID "_s + r.registro.timbre.uuid +
                u" quedó registrada."_s;
    // The message is rebuilt so that the masculine "timbrado ... registrado" agrees with
    // "Complemento de pago".
    if (m.tipo == tipo_pendiente::Pagos)
        r.mensaje = nombreTipo(m.tipo) + u' ' + m.referencia + u" timbrado con UUID "_s +
                    r.registro.timbre.uuid + u" quedó registrado."_s;
    return r;
}

// For Factura A-12 with a lost answer, notes 3 and 5 and pago 0, this yields "Factura A-12 - pudo
// quedar timbrado (sin respuesta del proveedor) - notas: 3, 5". A zero pago is left out.
QString textoPendiente(const MarcaTimbrado& m) {
    QString t = nombreTipo(m.tipo) + u' ' + m.referencia + u" - "_s;
    t += m.estado == MarcaTimbrado::Estado::Timbrado
             ? u"timbrado, sin registrar"_s
             : u"pudo quedar timbrado (sin respuesta del proveedor)"_s;
    if (!m.notas.isEmpty()) {
        QStringList ids;
        for (qint64 n : m.notas)
            ids.append(QString::number(n));
        t += u" - notas: "_s + ids.join(u", "_s);
    }
    if (m.pago != 0)
        t += u" - pago: "_s + QString::number(m.pago);
    return t;
}

} // namespace vt::invoicing
