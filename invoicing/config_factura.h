#pragma once

// Saving the invoicing configuration: the stamping account, the issuer's
// certificate and key, the mail account. Secrets (ids 73, 149, 156) are
// stored encrypted by the configuration store; an empty password means
// "unchanged".

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vt::report {
class Report;
}

namespace vt::invoicing {

// Writes one setting (row and cache field together).
using EscritorConfig = std::function<void(int id, const QString& valor)>;

// The tax rate typed in an "IVA" box, read as a number with the workstation's
// decimal separator (a point is also taken). Throws vt::BusinessError when it
// is not one.
double ivaDeTexto(const QString& texto);

// Mode 3, the provider-built invoices: settings 71, 72, 73, 70 and 9.
struct DatosConexionRemota {
    QString rfc;
    QString cuenta;
    QString password; // empty: unchanged
    QString iva;
    QString lugarExpedicion;
};

// Modes 5 and 6, stamping: settings 72, 73, 70, 147, 148, 149, 152 to 158 and 33.
struct DatosTimbradoConfig {
    QString usuario;
    QString password; // empty: unchanged
    QString iva;
    QString certificado;
    QString llave;
    QString claveLlave;         // empty: unchanged
    QString claveLlaveGuardada; // the stored one, with which an unchanged password is checked
    QString correo;
    QString copia;
    QString servidorSmtp;
    QString usuarioSmtp;
    QString passwordSmtp; // empty: unchanged
    QString puertoSmtp;
    QString mensajeCorreo;
    bool correoAutomatico = false;
};

// Both check the tax rate before writing anything, so a rate that is not a
// number leaves every setting as it was. Stamping settings that name a
// certificate or a key are checked the same way: the certificate in force
// now, the key its pair and opened by its password (the typed one, or the
// stored one when none is typed).
void guardarConexionRemota(const EscritorConfig& escribir, const DatosConexionRemota& datos);
void guardarTimbrado(const EscritorConfig& escribir, const DatosTimbradoConfig& datos);

// The datasets the invoice templates print from, by the invoicing screen's
// names and without rows, so that the designer offers their fields:
// DSFacturas, DSCFDi, DSSaldosCFDI, DSKardexCFDI, DSSaldosCFDIPagos, DSKardexCFDIPagos and
// the issuer's DSDatosEmpresa.
void agregarDatasetsFormato(vt::report::Report& report, const QSqlDatabase& db);

inline const QString kCambiosGuardados = QStringLiteral("Cambios Guardados!");

} // namespace vt::invoicing
