#pragma once

#include "purchasing/finanzas.h"

// Post-dated cheques: a reminder list that never moves a balance.
namespace purchasing {

struct Cheque {
    QString noCheque;
    qint64 cuenta = 0;
    vt::Money cantidad;
    QString proveedor;
    QDateTime fechaEmision;
    QDateTime fechaVencimiento;
};

// The message when the number, the amount or the payee is missing.
QString mensajeFaltanDatosCheque();
// The number, the typed amount and the payee must be there; throws with the message.
void revisarDatosCheque(const QString& noCheque, const QString& cantidad, const QString& proveedor);

// Saved with Status "Activo".
qint64 agregarCheque(const QSqlDatabase& db, const Cheque& c);
void modificarCheque(const QSqlDatabase& db, qint64 id, const Cheque& c);
void borrarCheque(const QSqlDatabase& db, qint64 id);

// The list: every cheque with NomCuenta ("cuenta banco") and SaldoCuenta (the
// account's balance now; null for a deleted account).
QString consultaCheques();

enum class ColorCheque { Normal, Descubierto, Cubierto };
// Cheques due from five days (120 hours) before `ahora` onwards are coloured:
// uncovered when the account's balance (none counts as 0) is below the amount.
ColorCheque colorCheque(const QDateTime& vencimiento, std::optional<vt::Money> saldoCuenta,
                        vt::Money cantidad, const QDateTime& ahora);

} // namespace purchasing
