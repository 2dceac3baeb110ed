/*
 * Holds the rules the payment dialog applies before a sale is saved. They parse the cash typed in,
 * flag change given alongside card or cheque, reject products with negative stock, and check the
 * customer's credit flag, block and limit against the open balance. validarAceptar combines the
 * seller-key check with either the credit check or the paid-amount check. validarCreditoAlGuardar
 * repeats the credit check with a row lock and must run inside the sale's transaction.
 */
#include "sales/pago.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/money_cents.h"
#include "sales/sellers.h"

#include <QLocale>
#include <QSet>

using vt::Money;
using vt::db::Query;

namespace sales {

std::optional<Money> importeDeCaja(const QString& text) {
    // A blank box counts as zero paid, not as invalid input.
    if (text.trimmed().isEmpty())
        return Money();
    // What the customer hands over is money in cents.
    if (auto m = Money::parse(text, QLocale()))
        return vt::cents(*m);
    if (auto m = Money::parse(text))
        return vt::cents(*m);
    return std::nullopt;
}

bool cambioConTarjetaOCheque(Money cambio, const QString& tarjeta, const QString& cheque) {
    // A box counts as used when it is not empty and not exactly "0", so "0.00" counts as used.
    const auto usada = [](const QString& box) { return !box.isEmpty() && box != u"0"; };
    return cambio > Money() && (usada(tarjeta) || usada(cheque));
}

void validarExistencias(const QSqlDatabase& db, const Ticket& ticket) {
    QSet<QString> vistos;
    for (const LineaTicket& l : ticket.lineas()) {
        // Free-text lines are skipped, and each product is queried only once however many lines
        // repeat it.
        if (l.producto == productoLibre || vistos.contains(l.producto))
            continue;
        vistos.insert(l.producto);
        Query q(db, QStringLiteral("SELECT Existencia FROM tblcat_productos WHERE Id = :producto"));
        q.bind(QStringLiteral("producto"), l.producto).exec();
        // Only negative stock is rejected. Zero stock passes, and so does a product with no
        // catalogue row.
        if (q.next() && q.value(0).toDouble() < 0)
            throw vt::BusinessError(QStringLiteral("No puedes vender si no hay existencia, lo siento!"));
    }
}

Money saldoCredito(const QSqlDatabase& db, qint64 cliente) {
    Query q(db,
            QStringLiteral("SELECT SUM(Saldo) FROM tblctrl_credito WHERE Cliente = :cliente AND Saldo > 0"));
    q.bind(QStringLiteral("cliente"), cliente);
    return Money::fromUnits(q.scalar().toLongLong());
}

namespace {
void revisarCredito(const QSqlDatabase& db, qint64 cliente, Money total, bool bloquear) {
    // A customer id of zero or below is treated as no customer chosen.
    if (cliente <= 0)
        throw vt::BusinessError(QStringLiteral("Por favor selecciona un cliente, gracias!"));
    Query q(db, QStringLiteral(
                    "SELECT Credito, Bloqueado, LimiteCredito FROM tblcat_clientes WHERE Id = :cliente") +
                    (bloquear ? vt::db::Dialect(db).forUpdate() : QString()));
    q.bind(QStringLiteral("cliente"), cliente).exec();
    // A missing customer and a customer without credit get the same message.
    if (!q.next() || !q.flag(QStringLiteral("Credito")))
        throw vt::BusinessError(QStringLiteral("El cliente no cuenta con crédito"));
    if (q.flag(QStringLiteral("Bloqueado")))
        throw vt::BusinessError(QStringLiteral("El cliente se encuentra bloqueado"));
    const Money limite = q.money(QStringLiteral("LimiteCredito"));
    // The statement is finished before the balance query runs on the same connection.
    q.finish();
    // In cents: the limit and the balances as the customer sees them.
    if (vt::cents(limite) < vt::cents(saldoCredito(db, cliente) + total))
        throw vt::BusinessError(
            QStringLiteral("Con el total de esta nota, el cliente excede su límite de crédito, Gracias!"));
}
} // namespace

void validarCredito(const QSqlDatabase& db, qint64 cliente, Money total) {
    revisarCredito(db, cliente, total, false);
}

void validarCreditoAlGuardar(const QSqlDatabase& db, qint64 cliente, Money total) {
    // A row lock only lasts while a transaction is open, so this check refuses to run outside one.
    if (!vt::db::inTransaction(db))
        throw vt::DbError(QStringLiteral("the credit check at saving runs inside the sale's transaction"));
    revisarCredito(db, cliente, total, true);
}

void validarAceptar(const QSqlDatabase& db, const Pago& pago, const ReglasPago& reglas,
                    const std::optional<QString>& clave) {
    if (reglas.pedirClaveVendedor) {
        if (pago.vendedor <= 0)
            throw vt::BusinessError(QStringLiteral("Por favor selecciona un vendedor!"));
        // A key that was never entered (nullopt) is treated the same as a wrong key.
        if (!clave || !checkSellerKey(db, pago.vendedor, *clave))
            throw vt::BusinessError(
                QStringLiteral("La clave del vendedor es incorrecta, por favor inténtalo de nuevo!"));
    }
    // A credit sale gets the credit check without a lock. A cash sale with a negative cambio() is
    // rejected unless the rules allow skipping the amount paid.
    if (pago.credito)
        validarCredito(db, pago.cliente, pago.total);
    else if (pago.cambio() < Money() && !reglas.noPedirCantidad)
        throw vt::BusinessError(QStringLiteral("Por favor captura primero la cantidad pagada, gracias!"));
}

} // namespace sales
