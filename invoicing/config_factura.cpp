/*
 * Validates and stores the invoicing settings through a writer the caller supplies, and registers
 * empty datasets for the invoice template designer. Both save functions parse the tax rate with
 * ivaDeTexto before any write, so a rate that is not a number throws with nothing changed.
 * guardarTimbrado also loads the certificate and key when either is named, so a failing pair
 * throws before the first write too. Passwords reach the writer only when typed, which leaves the
 * stored ones as they were.
 */
#include "invoicing/config_factura.h"

#include "core/config.h"
#include "invoicing/antes_de_sellar.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/report/dataset.h"
#include "platform/report/report.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace vt::invoicing {

// Tries the default locale first, then the C locale, both on the trimmed text, so a point is
// accepted as well as the workstation's separator. A text that neither reading accepts, such as
// "abc" or an empty or blank string, throws BusinessError.
double ivaDeTexto(const QString& texto) {
    bool ok = false;
    double v = QLocale().toDouble(texto.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toDouble(texto.trimmed(), &ok);
    if (!ok)
        throw BusinessError(u"'"_s + texto + u"' no es un valor numérico válido para el IVA."_s);
    return v;
}

void guardarConexionRemota(const EscritorConfig& escribir, const DatosConexionRemota& d) {
    // Called only for its throw, and the value is discarded. It runs before the first write, so a
    // bad rate leaves every setting untouched.
    ivaDeTexto(d.iva);
    escribir(core::setting::RfcProveedor, d.rfc);
    escribir(core::setting::UsuarioProveedor, d.cuenta);
    // An empty password is skipped so the stored one stays.
    if (!d.password.isEmpty())
        escribir(core::setting::PasswordProveedor, d.password);
    escribir(70, d.iva);
    escribir(9, d.lugarExpedicion);
}

void guardarTimbrado(const EscritorConfig& escribir, const DatosTimbradoConfig& d) {
    ivaDeTexto(d.iva);
    // Runs when either path is non-blank, using the typed key password or, when none is typed, the
    // stored one. Any error thrown here stops the save before anything is written. The sealer is
    // local and is discarded afterwards.
    if (!d.certificado.trimmed().isEmpty() || !d.llave.trimmed().isEmpty()) {
        TOpenSSL sellador;
        cargarCertificadoYLlave(d.certificado, d.llave,
                                d.claveLlave.isEmpty() ? d.claveLlaveGuardada : d.claveLlave,
                                vt::clock::now(), sellador);
    }
    escribir(core::setting::UsuarioProveedor, d.usuario);
    if (!d.password.isEmpty())
        escribir(core::setting::PasswordProveedor, d.password);
    escribir(70, d.iva);
    escribir(core::setting::ArchivoCertificado, d.certificado);
    escribir(core::setting::ArchivoLlave, d.llave);
    if (!d.claveLlave.isEmpty())
        escribir(core::setting::PasswordLlave, d.claveLlave);
    escribir(152, d.correo);
    escribir(153, d.copia);
    escribir(154, d.servidorSmtp);
    escribir(155, d.usuarioSmtp);
    if (!d.passwordSmtp.isEmpty())
        escribir(156, d.passwordSmtp);
    escribir(157, d.puertoSmtp);
    escribir(33, d.mensajeCorreo);
    // The flag is stored as the text "1" or "0".
    escribir(158, d.correoAutomatico ? u"1"_s : u"0"_s);
}

void agregarDatasetsFormato(vt::report::Report& report, const QSqlDatabase& db) {
    // Each query ends in WHERE 1 = 0, so it yields the columns of its table or join with no rows.
    // The designer gets the fields without loading any data.
    const std::pair<QString, QString> fuentes[] = {
        {u"DSFacturas"_s, u"SELECT * FROM tblCtrl_Facturas WHERE 1 = 0"_s},
        {u"DSCFDi"_s, u"SELECT * FROM Tbl_app_CFDIs WHERE 1 = 0"_s},
        {u"DSSaldosCFDI"_s,
         u"SELECT * FROM tbl_app_saldosCFDI s LEFT JOIN tblcat_clientes c ON s.Cliente = c.Id "
         u"WHERE 1 = 0"_s},
        {u"DSKardexCFDI"_s, u"SELECT * FROM tbl_app_KardexCFDI WHERE 1 = 0"_s},
        {u"DSSaldosCFDIPagos"_s, u"SELECT * FROM tbl_app_saldosCFDIPagos s LEFT JOIN tblcat_clientes c "
                                 u"ON s.Cliente = c.Id WHERE 1 = 0"_s},
        {u"DSKardexCFDIPagos"_s, u"SELECT * FROM tbl_app_kardexCFDIPagos WHERE 1 = 0"_s},
        {u"DSDatosEmpresa"_s, u"SELECT * FROM View_App_Datos WHERE 1 = 0"_s},
    };
    // Each query is executed, and its raw result is wrapped as a dataset under the name the
    // templates use.
    for (const auto& [nombre, sql] : fuentes) {
        vt::db::Query q(db, sql);
        q.exec();
        report.addDataset(std::make_shared<vt::report::SqlDataset>(nombre, q.raw()));
    }
}

} // namespace vt::invoicing
