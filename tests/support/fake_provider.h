#pragma once

// Answers of the stamping provider's services, as a test server sends them:
// WCF-style envelopes with prefixed data-contract members.

#include <QByteArray>
#include <QList>
#include <QString>

namespace vt::test::provider {

enum class Contract {
    V33,    // IWSCFDI33
    Tfd2015 // IWSTFD
};

// One package of stamp credits; an empty expiry is sent as nil.
struct Paquete {
    QString nombre;
    int usados = 0;
    int restantes = 0;
    bool enUso = false;
    QString vencimiento; // xs:dateTime text
};

// A SOAP 1.1 envelope around the given body content.
QByteArray envelope(const QString& bodyContent);
// A SOAP 1.1 fault.
QByteArray soapFault(const QString& code, const QString& text);

// A TimbrarCFDI answer: stamped (xml) or refused (error and detail).
QByteArray timbrarStamped(Contract contract, const QString& xml);
QByteArray timbrarRefused(Contract contract, const QString& error, const QString& detail);
// A TimbrarCFDI answer whose result holds exactly the given member markup
// (members in the "a" prefix, the xsi namespace as "i").
QByteArray timbrarWithMembers(Contract contract, const QString& members);

// A ConsultarTimbrePorReferencia answer: the document stamped under the
// reference, or none (the provider's error and detail).
QByteArray consultaTimbre(Contract contract, const QString& xml);
QByteArray consultaSinTimbre(Contract contract, const QString& error, const QString& detail);

// A ConsultarCreditos answer.
QByteArray creditos(Contract contract, const QList<Paquete>& paquetes);
QByteArray creditosRefused(Contract contract, const QString& error);

// The answer of GenerarCFDIv32 or EnviarCFDI of the provider-built service.
QByteArray respuestaOperacion(const QString& ns, const QString& operation, bool exitosa,
                              const QString& errorGeneral = {}, const QString& errorDetallado = {},
                              const QString& xml = {});

} // namespace vt::test::provider
