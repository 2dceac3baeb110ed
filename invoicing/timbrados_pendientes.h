#pragma once

// Documents sent for stamping and not yet recorded (their marks, see
// registro_timbrado.h): how one is settled. A kept stamped text is recorded
// through its kind's after-stamp sequence; a document whose answer was lost
// is asked for at the provider by its reference first.

#include "invoicing/registro_timbrado.h"
#include "invoicing/stamping.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vt::invoicing {

// Asks the provider for the document it stamped under the mark's reference,
// through the stamping service of the mark's kind.
using ConsultaProveedor = std::function<LookupResult(const MarcaTimbrado&)>;

struct ResultadoPendiente {
    enum class Estado {
        Registrado,   // recorded; its notes or its payment are invoiced
        NoTimbrado,   // the provider has no such document: the mark is gone
        SinRespuesta, // the provider could not tell: the mark stays
        SinRegistrar, // stamped but still not recorded: the mark stays
        YaRegistrado, // another workstation recorded it first: nothing written here
    };
    Estado estado = Estado::SinRespuesta;
    QString mensaje; // what the screen shows
    ResultadoTimbrado registro;
};

// Whether settling the mark needs the provider: its answer was lost, or the
// stamp it kept has no valid UUID.
bool requiereConsulta(const MarcaTimbrado& marca);

// Records a mark's document from a stamped text, by its kind. Throws
// DocumentoTimbradoSinRegistrar when it cannot be recorded.
ResultadoTimbrado registrarPendiente(const QSqlDatabase& db, const QString& installDir,
                                     const MarcaTimbrado& marca, const QString& timbrado);

// Settles one mark: asks the provider when needed (a document it holds is
// recorded from the XML it returns, one it does not hold gives its notes or
// its payment back), otherwise records the kept text. Database errors pass.
ResultadoPendiente resolverPendiente(const QSqlDatabase& db, const QString& installDir,
                                     const MarcaTimbrado& marca, const ConsultaProveedor& consultar);

// The text of a mark in the screen's list.
QString textoPendiente(const MarcaTimbrado& marca);

} // namespace vt::invoicing
