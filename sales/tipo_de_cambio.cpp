/*
 * Reads, parses and stores the exchange rate kept in tblctrl_tipodecambio. tipoDeCambioCapturado
 * and guardarTipoDeCambio refuse any rate that is not a finite number above zero, with the same
 * message, so a typed rate passes that test twice before it is written.
 */
#include "sales/tipo_de_cambio.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QLocale>

#include <cmath>

namespace sales {

QString msgTipoDeCambioInvalido() {
    return QStringLiteral("Captura un tipo de cambio mayor a cero, gracias");
}

double leerTipoDeCambio(const QSqlDatabase& db) {
    vt::db::Query q(db, QStringLiteral("SELECT TipoCambio FROM tblctrl_tipodecambio"));
    q.exec();
    // No row yields 0.0, the value read as "not set".
    return q.next() ? q.value(0).toDouble() : 0.0;
}

double tipoDeCambioCapturado(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    // The workstation's locale is tried first, then the C locale, so "17.5" is also accepted where
    // the local separator is a comma.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v) || v <= 0)
        throw vt::BusinessError(msgTipoDeCambioInvalido());
    return v;
}

void guardarTipoDeCambio(const QSqlDatabase& db, double tipoCambio) {
    if (!std::isfinite(tipoCambio) || tipoCambio <= 0)
        throw vt::BusinessError(msgTipoDeCambioInvalido());
    vt::db::Transaction tx(db);
    vt::db::Query u(db, QStringLiteral("UPDATE tblctrl_tipodecambio SET TipoCambio = :t"));
    u.bind(QStringLiteral("t"), tipoCambio).exec();
    // When the update touched no row, a row is inserted inside the same transaction, so both
    // statements commit together.
    if (u.rowsAffected() < 1)
        vt::db::Query(db, QStringLiteral("INSERT INTO tblctrl_tipodecambio (TipoCambio) VALUES (:t)"))
            .bind(QStringLiteral("t"), tipoCambio)
            .exec();
    tx.commit();
}

} // namespace sales
