/*
 * Keeps customer credit. Open notes live in tblctrl_credito and payments as headers in
 * TblCtrl_SaldosCredito. Each note a payment touches gets a row in tblctrl_kardexcredito whose
 * Saldo column holds the payment Id. pagarPorCantidad and pagarNotas lock the notes, insert one
 * payment through insertarPago and lower each note through aplicar, all in one transaction.
 * cancelarPago removes the header first, gives each application back and deletes its rows. The
 * remaining functions list notes and payments and fill the receipt, statement, control and history
 * reports, often copying one dataset under the several names the templates read.
 */
#include "sales/credito.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/money_cents.h"
#include "sales/num_letra.h"

#include <memory>

using vt::Money;
using vt::db::Query;
using vt::report::Dataset;
using vt::report::SqlDataset;
using vt::report::TableDataset;

namespace sales {

namespace {

// The status text of a note with nothing owed, written by aplicar and returned by statusCredito.
const QString notaPagada = QStringLiteral("Nota Pagada");

// The status text of a note still owing, with the amount in the currency format.
QString parcialmentePagada(Money adeudo) {
    return QStringLiteral("Nota Parcialmente Pagada, Adeudo: ") + adeudo.toCurrencyString();
}

} // namespace

// A zero or negative balance is paid, and a balance of at least the note's amount has no payment.
// Anything between is partial: Cantidad 500 with saldo 200 gives the partial text with Adeudo 200.
QString statusCredito(Money cantidad, Money saldo) {
    if (saldo <= Money())
        return notaPagada;
    if (saldo >= cantidad)
        return QStringLiteral("Sin Pago");
    return parcialmentePagada(saldo);
}

namespace {

// The filter of a view; fixed fragments only, values are bound.
QString filtroVista(VistaCredito vista) {
    switch (vista) {
    case VistaCredito::Vencidos:
        return QStringLiteral(" AND A.Pagado = 0 AND A.FechaVencimiento < :ahora");
    case VistaCredito::AlCorriente:
        return QStringLiteral(" AND A.Pagado = 0 AND A.FechaVencimiento >= :ahora");
    case VistaCredito::Todos:
        break;
    }
    return QStringLiteral(" AND A.Pagado = 0");
}

void bindVista(Query& q, std::optional<qint64> cliente, VistaCredito vista, const QDateTime& ahora) {
    if (cliente)
        q.bind(QStringLiteral("cliente"), *cliente);
    if (vista != VistaCredito::Todos)
        q.bind(QStringLiteral("ahora"), ahora);
}

// A sum of a currency column; empty when there was nothing to add.
QVariant suma(Query& q) {
    // SUM over no rows is NULL and is kept as an empty QVariant. Otherwise the stored integer
    // units become Money.
    const QVariant v = q.scalar();
    return v.isNull() ? QVariant() : QVariant::fromValue(Money::fromUnits(v.toLongLong()));
}

// With antes true it sums balances due before ahora; with antes false, those due at or after it.
// Only notes still owing count.
QVariant vencido(const QSqlDatabase& db, qint64 cliente, const QDateTime& ahora, bool antes) {
    Query q(db, antes ? QStringLiteral("SELECT SUM(Saldo) AS total FROM tblctrl_credito WHERE Saldo > 0 "
                                       "AND FechaVencimiento < :fecha AND Cliente = :cliente")
                      : QStringLiteral("SELECT SUM(Saldo) AS total FROM tblctrl_credito WHERE Saldo > 0 "
                                       "AND FechaVencimiento >= :fecha AND Cliente = :cliente"));
    q.bind(QStringLiteral("fecha"), ahora).bind(QStringLiteral("cliente"), cliente);
    // Nothing owed is $0.00 on the receipt and the statement, not a blank.
    const QVariant total = suma(q);
    return total.isNull() ? QVariant::fromValue(Money()) : total;
}

// Copies every row and column of `from` into a new table under `name`, so each name added to a
// report is a dataset of its own.
std::shared_ptr<TableDataset> copia(const QString& name, const Dataset& from) {
    auto t = std::make_shared<TableDataset>(name, from.columns());
    for (int r = 0; r < from.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < from.columns().size(); ++c)
            row.append(from.value(r, c));
        t->addRow(row);
    }
    return t;
}

// One dataset under several names.
void agregar(vt::report::Report& r, const Dataset& ds, const QStringList& names) {
    for (const QString& n : names)
        r.addDataset(copia(n, ds));
}

// Builds a single row with a single column named total.
void agregarTotal(vt::report::Report& r, const QVariant& total, const QStringList& names) {
    agregar(r, TableDataset(QString(), {QStringLiteral("total")}, QList<QVariantList>{QVariantList{total}}),
            names);
}

// Reads the customer's row once and adds it under every name given.
void agregarCliente(vt::report::Report& r, const QSqlDatabase& db, qint64 cliente, const QStringList& names) {
    Query q(db, QStringLiteral("SELECT * FROM tblcat_clientes WHERE Id = :id"));
    q.bind(QStringLiteral("id"), cliente).exec();
    agregar(r, SqlDataset(QString(), q.raw(), {QStringLiteral("LimiteCredito")}), names);
}

void agregarEmpresa(vt::report::Report& r, const QSqlDatabase& db, const QStringList& names) {
    Query q(db, QStringLiteral("SELECT * FROM View_App_Datos"));
    q.exec();
    agregar(r, SqlDataset(QString(), q.raw()), names);
}

// A receivable as read for a payment: its Id, customer, sale note number and stored balance.
// aplicar uses that balance both as the old balance and as the guard of its update.
struct Nota {
    qint64 id = 0;
    qint64 cliente = 0;
    qint64 documento = 0;
    Money saldo;
};

// Writes the payment header with its amount, user, extra info, payment form code and Corte 0.
// Returns the new Id for the application rows.
qint64 insertarPago(const QSqlDatabase& db, qint64 cliente, Money cantidad, const DatosPagoCredito& d,
                    const QDateTime& ahora) {
    Query q(db, QStringLiteral("INSERT INTO TblCtrl_SaldosCredito (Fecha, Cantidad, Cliente, Usuario, "
                               "InfoExtra, FormaDePago, Corte) VALUES (:fecha, :cantidad, :cliente, "
                               ":usuario, :info, :forma, 0) RETURNING Id"));
    q.bind(QStringLiteral("fecha"), ahora)
        .bind(QStringLiteral("cantidad"), cantidad)
        .bind(QStringLiteral("cliente"), cliente)
        .bind(QStringLiteral("usuario"), d.usuario)
        .bind(QStringLiteral("info"), d.infoExtra)
        .bind(QStringLiteral("forma"), codigoFormaPago(d.forma));
    return q.insertReturningId();
}

// One application of a payment to a note, and the note's new balance: the stored
// balance goes down by what was applied, only while it is still the one read.
// The balance left is written in cents: paying the balance shown (the stored one
// rounded to cents) leaves nothing owed.
void aplicar(const QSqlDatabase& db, qint64 pago, const Nota& n, Money aplicado, const DatosPagoCredito& d,
             const QDateTime& ahora) {
    // Applying more than the stored balance clamps to nothing owed rather than going negative.
    // Saldo 250.00 with 100.00 applied leaves 150.00 and the partial status.
    Money actual = vt::cents(n.saldo - aplicado);
    if (actual < Money())
        actual = Money();
    const bool pagada = actual == Money();
    const QString status = pagada ? notaPagada : parcialmentePagada(actual);

    // The application row: Credito is the note, Saldo the payment Id and Cantidad what was
    // applied, plus the balances before and after.
    Query k(db, QStringLiteral("INSERT INTO tblctrl_kardexcredito (Credito, Documento, Saldo, Cliente, "
                               "Cantidad, Fecha, Status, TipoPago, Efectivo, Tarjeta, Cheque, Referencia, "
                               "Usuario, Corte, SaldoAnterior, SaldoActual) VALUES (:credito, :documento, "
                               ":pago, :cliente, :cantidad, :fecha, :status, :tipo, :efectivo, :tarjeta, "
                               ":cheque, :referencia, :usuario, 0, :anterior, :actual)"));
    k.bind(QStringLiteral("credito"), n.id)
        .bind(QStringLiteral("documento"), n.documento)
        .bind(QStringLiteral("pago"), pago)
        .bind(QStringLiteral("cliente"), n.cliente)
        .bind(QStringLiteral("cantidad"), aplicado)
        .bind(QStringLiteral("fecha"), ahora)
        .bind(QStringLiteral("status"), status)
        .bind(QStringLiteral("tipo"), codigoFormaPago(d.forma))
        .bind(QStringLiteral("usuario"), d.usuario)
        .bind(QStringLiteral("anterior"), n.saldo)
        .bind(QStringLiteral("actual"), actual);
    QString columna;
    // Both cards share the tarjeta column, and cheque and transfer share the cheque column. The
    // amount goes only into the chosen column; the other two are written NULL.
    switch (d.forma) {
    case FormaPagoCredito::Efectivo:
        columna = QStringLiteral("efectivo");
        break;
    case FormaPagoCredito::TarjetaDebito:
    case FormaPagoCredito::TarjetaCredito:
        columna = QStringLiteral("tarjeta");
        break;
    case FormaPagoCredito::Cheque:
    case FormaPagoCredito::Transferencia:
        columna = QStringLiteral("cheque");
        break;
    }
    for (const QString& c :
         {QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("cheque")}) {
        if (c == columna)
            k.bind(c, aplicado);
        else
            k.bindNull(c);
    }
    // A reference is stored only for the cheque column, and only when one was typed.
    const bool conReferencia = columna == QStringLiteral("cheque") && !d.referencia.isEmpty();
    if (conReferencia)
        k.bind(QStringLiteral("referencia"), d.referencia);
    else
        k.bindNull(QStringLiteral("referencia"));
    k.exec();

    // Matching on the balance read earlier makes the update miss if another writer changed the
    // note in between.
    Query u(db, QStringLiteral("UPDATE tblctrl_credito SET Saldo = :actual, Pagado = :pagado, "
                               "Status = :status WHERE Id = :id AND Saldo = :leido"));
    u.bind(QStringLiteral("actual"), actual)
        .bind(QStringLiteral("pagado"), pagada)
        .bind(QStringLiteral("status"), status)
        .bind(QStringLiteral("id"), n.id)
        .bind(QStringLiteral("leido"), n.saldo)
        .exec();
    // Any count other than one throws, so the caller's transaction never reaches its commit.
    if (u.rowsAffected() != 1)
        throw vt::BusinessError(QStringLiteral("El saldo de la nota ") + QString::number(n.documento) +
                                QStringLiteral(" cambió mientras se registraba el pago, intenta de nuevo."));
}

// Locks the receivables in the order every payment takes them (by date, then Id),
// so that payments on the same notes from two workstations take turns.
void bloquearNotas(const QSqlDatabase& db, const QList<qint64>& creditos) {
    const vt::db::Dialect dialecto(db);
    // An empty list has nothing to lock, and the SQLite dialect takes no row lock here.
    if (creditos.isEmpty() || dialecto.isSqlite())
        return;
    // One named placeholder per Id: three Ids give ":c0, :c1, :c2".
    QStringList marcas;
    for (int i = 0; i < creditos.size(); ++i)
        marcas << QStringLiteral(":c%1").arg(i);
    Query q(db, QStringLiteral("SELECT Id FROM tblctrl_credito WHERE Id IN (") + marcas.join(u", ") +
                    QStringLiteral(") ORDER BY Fecha, Id") + dialecto.forUpdate());
    for (int i = 0; i < creditos.size(); ++i)
        q.bind(QStringLiteral("c%1").arg(i), creditos[i]);
    // The rows are never read; running the locking select is all that is needed.
    q.exec().finish();
}

Nota leerNota(Query& q) {
    return Nota{q.integer(QStringLiteral("Id")), q.integer(QStringLiteral("Cliente")),
                q.integer(QStringLiteral("Documento")), q.money(QStringLiteral("Saldo"))};
}

} // namespace

// The code stored in FormaDePago and TipoPago. Efectivo falls through to the cash code after the
// switch.
QString codigoFormaPago(FormaPagoCredito forma) {
    switch (forma) {
    case FormaPagoCredito::TarjetaDebito:
        return QStringLiteral("28-Tarjeta de débito");
    case FormaPagoCredito::TarjetaCredito:
        return QStringLiteral("04-Tarjeta de crédito");
    case FormaPagoCredito::Cheque:
        return QStringLiteral("02-Cheque nominativo");
    case FormaPagoCredito::Transferencia:
        return QStringLiteral("03-Transferencia electrónica de fondos");
    case FormaPagoCredito::Efectivo:
        break;
    }
    return QStringLiteral("01-Efectivo");
}

// Raised when a payment exceeds what is owed, both against the caller's figure and against the
// locked balances.
QString msgPagoMayorAlAdeudo() {
    return QStringLiteral(
        "La cantidad de pago es mayor al adeudo del cliente, por favor corrige la cantidad, gracias");
}

QString msgSeleccionaAdeudo() {
    return QStringLiteral("Por favor selecciona un adeudo, gracias!");
}

// Raised when the typed amount is zero or negative after rounding to cents.
QString msgPagoSinCantidad() {
    return QStringLiteral("Por favor introduce una cantidad mayor a cero, gracias");
}

// WHERE 1 = 1 lets the customer and view filters each start with AND. Names come from per-row
// subqueries. The sale header is LEFT JOINed by Documento, so a note without one keeps empty
// vendor and user names. Rows come newest first, with Id breaking ties.
QList<Adeudo> adeudos(const QSqlDatabase& db, std::optional<qint64> cliente, VistaCredito vista,
                      const QDateTime& ahora) {
    Query q(db, QStringLiteral("SELECT A.*, (SELECT c.Nombre FROM tblcat_clientes c WHERE c.Id = A.Cliente) "
                               "AS NomCliente, (SELECT v.Nombre FROM tbl_app_vendedores v WHERE v.Id = "
                               "s.Vendedor) AS NomVendedor, (SELECT u.Nombre FROM tblcat_usuarios u WHERE "
                               "u.Id = s.Usuario) AS NomUsuario FROM tblctrl_credito A LEFT JOIN "
                               "tblctrl_saldosventas s ON s.Id = A.Documento WHERE 1 = 1") +
                    (cliente ? QStringLiteral(" AND A.Cliente = :cliente") : QString()) + filtroVista(vista) +
                    QStringLiteral(" ORDER BY A.Fecha DESC, A.Id DESC"));
    bindVista(q, cliente, vista, ahora);
    q.exec();
    QList<Adeudo> out;
    while (q.next()) {
        Adeudo a;
        a.id = q.integer(QStringLiteral("Id"));
        a.cliente = q.integer(QStringLiteral("Cliente"));
        a.cantidad = q.money(QStringLiteral("Cantidad"));
        a.documento = q.integer(QStringLiteral("Documento"));
        a.fecha = q.dateTime(QStringLiteral("Fecha"));
        a.fechaVencimiento = q.dateTime(QStringLiteral("FechaVencimiento"));
        a.saldo = q.money(QStringLiteral("Saldo"));
        a.pagado = q.flag(QStringLiteral("Pagado"));
        a.status = q.text(QStringLiteral("Status"));
        a.nomCliente = q.text(QStringLiteral("NomCliente"));
        a.nomVendedor = q.text(QStringLiteral("NomVendedor"));
        a.nomUsuario = q.text(QStringLiteral("NomUsuario"));
        out.append(a);
    }
    return out;
}

// Only positive balances are summed. No matching note gives NULL, which converts to 0 and so to
// zero Money.
Money totalAdeudo(const QSqlDatabase& db, std::optional<qint64> cliente, VistaCredito vista,
                  const QDateTime& ahora) {
    Query q(db, QStringLiteral("SELECT SUM(A.Saldo) AS total FROM tblctrl_credito A WHERE A.Saldo > 0") +
                    (cliente ? QStringLiteral(" AND A.Cliente = :cliente") : QString()) + filtroVista(vista));
    bindVista(q, cliente, vista, ahora);
    return Money::fromUnits(q.scalar().toLongLong());
}

// vencido already turns "no notes" into zero Money, so the value read here is always a Money.
Money adeudoVencido(const QSqlDatabase& db, qint64 cliente, const QDateTime& ahora) {
    return vencido(db, cliente, ahora, true).value<Money>();
}

Money adeudoCorriente(const QSqlDatabase& db, qint64 cliente, const QDateTime& ahora) {
    return vencido(db, cliente, ahora, false).value<Money>();
}

// Example: notes of 300 and 500, oldest first, and a payment of 400 leave the first paid and the
// second owing 400.
qint64 pagarPorCantidad(const QSqlDatabase& db, qint64 cliente, Money tecleada, Money tope,
                        const DatosPagoCredito& datos, const QDateTime& ahora) {
    // What the clerk typed and the debt as the screen shows it, both in cents.
    const Money cantidad = vt::cents(tecleada);
    if (cantidad <= Money())
        throw vt::BusinessError(msgPagoSinCantidad());
    // An amount above the caller's figure is rejected before any lock is taken; the debt is
    // checked again below against the locked balances.
    if (cantidad > vt::cents(tope))
        throw vt::BusinessError(msgPagoMayorAlAdeudo());

    vt::db::Transaction tx(db);
    // The open notes are locked as they are read (in the order every payment takes
    // them): a payment from another workstation waits for this one and then reads
    // the balances it left, instead of failing.
    Query open(db, QStringLiteral("SELECT * FROM tblctrl_credito WHERE Saldo > 0 AND Cliente = :cliente "
                                  "ORDER BY Fecha, Id") +
                       vt::db::Dialect(db).forUpdate());
    open.bind(QStringLiteral("cliente"), cliente).exec();
    QList<Nota> notas;
    Money debe;
    while (open.next()) {
        notas.append(leerNota(open));
        // Each balance is counted in cents, the same way aplicar settles it, so paying the whole
        // sum clears every note.
        debe += vt::cents(notas.constLast().saldo);
    }
    open.finish();
    // Another payment may have lowered the balances after the caller read them, so the typed
    // amount must still fit.
    if (cantidad > debe)
        throw vt::BusinessError(msgPagoMayorAlAdeudo());

    const qint64 pago = insertarPago(db, cliente, cantidad, datos, ahora);
    Money abono = cantidad;
    // Notes are taken oldest first. A note takes its whole balance in cents while the amount
    // covers it, and the last one touched takes the rest.
    for (const Nota& n : std::as_const(notas)) {
        // Once the amount is used up, the remaining notes are left untouched.
        if (abono == Money())
            break;
        const Money debeNota = vt::cents(n.saldo);
        if (abono > debeNota) {
            aplicar(db, pago, n, debeNota, datos, ahora);
            abono -= debeNota;
        } else {
            aplicar(db, pago, n, abono, datos, ahora);
            abono = Money();
        }
    }
    tx.commit();
    return pago;
}

// Example: Ids 7 and 9 of one customer, owing 120.00 and 80.00, make one payment of 200.00 that
// clears both.
qint64 pagarNotas(const QSqlDatabase& db, const QList<qint64>& creditos, const DatosPagoCredito& datos,
                  const QDateTime& ahora) {
    vt::db::Transaction tx(db);
    // Locking first means the balances read below cannot change before aplicar's guarded update.
    bloquearNotas(db, creditos);
    QList<Nota> notas;
    Money total;
    for (qint64 id : creditos) {
        Query q(db, QStringLiteral("SELECT * FROM tblctrl_credito WHERE Id = :id"));
        q.bind(QStringLiteral("id"), id).exec();
        // An Id with no note is skipped without error.
        if (!q.next())
            continue;
        const Nota n = leerNota(q);
        q.finish();
        // One customer per payment; a note already paid adds nothing.
        if (n.saldo <= Money() || (!notas.isEmpty() && n.cliente != notas.constFirst().cliente))
            continue;
        notas.append(n);
        total += vt::cents(n.saldo);
    }
    // When every Id was skipped, nothing is written and the clerk is asked to choose a debt.
    if (notas.isEmpty())
        throw vt::BusinessError(msgSeleccionaAdeudo());

    // The payment belongs to the first kept note's customer and equals the sum of the kept
    // balances in cents.
    const qint64 pago = insertarPago(db, notas.constFirst().cliente, total, datos, ahora);
    for (const Nota& n : std::as_const(notas))
        aplicar(db, pago, n, vt::cents(n.saldo), datos, ahora);
    tx.commit();
    return pago;
}

Money importePago(const QSqlDatabase& db, qint64 pago) {
    Query q(db, QStringLiteral("SELECT Cantidad FROM TblCtrl_SaldosCredito WHERE Id = :id"));
    return Money::fromUnits(q.bind(QStringLiteral("id"), pago).scalar().toLongLong());
}

// Pages by Id rather than by offset: pass the lowest Id of the previous page as antesDe. Rows come
// newest first, and cuantas 0 means no limit.
QList<PagoRegistrado> pagosRegistrados(const QSqlDatabase& db, std::optional<qint64> antesDe, int cuantas) {
    Query q(db, QStringLiteral("SELECT a.Id, a.Fecha, a.Cantidad, b.Nombre FROM TblCtrl_SaldosCredito a "
                               "LEFT JOIN tblcat_clientes b ON a.Cliente = b.Id") +
                    (antesDe ? QStringLiteral(" WHERE a.Id < :antes") : QString()) +
                    QStringLiteral(" ORDER BY a.Id DESC") +
                    (cuantas > 0 ? QStringLiteral(" LIMIT :cuantas") : QString()));
    if (antesDe)
        q.bind(QStringLiteral("antes"), *antesDe);
    if (cuantas > 0)
        q.bind(QStringLiteral("cuantas"), cuantas);
    q.exec();
    QList<PagoRegistrado> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), vt::db::fromDbValue(q.value(1)),
                    vt::Money::fromUnits(q.value(2).toLongLong()), q.value(3).toString()});
    q.finish();
    return out;
}

// Returns false, having changed nothing, when there was no header to delete.
bool cancelarPago(const QSqlDatabase& db, qint64 pago) {
    vt::db::Transaction tx(db);
    // The header goes first: a payment cancelled meanwhile elsewhere gives nothing back twice.
    Query header(db, QStringLiteral("DELETE FROM TblCtrl_SaldosCredito WHERE Id = :id"));
    header.bind(QStringLiteral("id"), pago).exec();
    if (header.rowsAffected() < 1)
        return false;

    struct Aplicacion {
        qint64 credito;
        Money cantidad;
    };
    QList<Aplicacion> apps;
    // The notes it was applied to are locked first, in the order payments take them.
    Query(db, QStringLiteral("SELECT Id FROM tblctrl_credito WHERE Id IN (SELECT Credito FROM "
                             "tblctrl_kardexcredito WHERE Saldo = :saldo) ORDER BY Fecha, Id") +
                  vt::db::Dialect(db).forUpdate())
        .bind(QStringLiteral("saldo"), pago)
        .exec()
        .finish();
    // Applications are read in the order they were written; each one restores what it took from
    // its note.
    Query k(db, QStringLiteral("SELECT Credito, Cantidad FROM tblctrl_kardexcredito WHERE Saldo = :saldo "
                               "ORDER BY Id"));
    k.bind(QStringLiteral("saldo"), pago).exec();
    while (k.next())
        apps.append({k.integer(QStringLiteral("Credito")), k.money(QStringLiteral("Cantidad"))});
    k.finish();

    for (const Aplicacion& a : std::as_const(apps)) {
        Query c(db, QStringLiteral("SELECT Cantidad, Saldo FROM tblctrl_credito WHERE Id = :credito"));
        c.bind(QStringLiteral("credito"), a.credito).exec();
        if (!c.next())
            continue; // the note's receivable is gone; nothing to give back to
        const Money cantidadNota = c.money(QStringLiteral("Cantidad"));
        const Money nuevo = c.money(QStringLiteral("Saldo")) + a.cantidad;
        c.finish();
        // A note given back its full amount is again Sin Pago. Otherwise the status shows the
        // restored balance: Cantidad 500, Saldo 0 and 300 returned give the partial text with
        // Adeudo 300.
        const QString status =
            a.cantidad == cantidadNota ? QStringLiteral("Sin Pago") : parcialmentePagada(nuevo);
        // Adds the amount inside the SQL, to the balance as it stands now, and marks the note
        // unpaid.
        Query(db, QStringLiteral("UPDATE tblctrl_credito SET Saldo = Saldo + :cantidad, Pagado = 0, "
                                 "Status = :status WHERE Id = :credito"))
            .bind(QStringLiteral("cantidad"), a.cantidad)
            .bind(QStringLiteral("status"), status)
            .bind(QStringLiteral("credito"), a.credito)
            .exec();
    }
    // The application rows are deleted last, after every note has been restored from them.
    Query(db, QStringLiteral("DELETE FROM tblctrl_kardexcredito WHERE Saldo = :saldo"))
        .bind(QStringLiteral("saldo"), pago)
        .exec();
    tx.commit();
    return true;
}

// The amount in the currency format, followed directly by its legend in parentheses.
QString conLetraPago(Money cantidad) {
    return cantidad.toCurrencyString() + QStringLiteral("(") + NumLetraConCentavos(cantidad) +
           QStringLiteral(")");
}

// The caller supplies cantidad and adeudoAntes; the customer is read from the payment header.
void datosReciboPago(vt::report::Report& r, const QSqlDatabase& db, qint64 pago, Money cantidad,
                     Money adeudoAntes, const QDateTime& ahora) {
    Query h(db, QStringLiteral("SELECT Cliente FROM TblCtrl_SaldosCredito WHERE Id = :id"));
    const qint64 cliente = h.bind(QStringLiteral("id"), pago).scalar().toLongLong();
    agregarCliente(r, db, cliente,
                   {QStringLiteral("DSClientesCredit"), QStringLiteral("FDCliente"),
                    QStringLiteral("FDClientesCredito")});
    // Overdue and current debt are read at ahora from the notes' balances as they stand now.
    agregarTotal(r, vencido(db, cliente, ahora, true),
                 {QStringLiteral("fDSVencido"), QStringLiteral("FDAdeudoVencido")});
    agregarTotal(r, vencido(db, cliente, ahora, false),
                 {QStringLiteral("FdsCorriente"), QStringLiteral("FDAdeudoCorriente")});
    agregarTotal(r, QVariant::fromValue(adeudoAntes),
                 {QStringLiteral("FdsTotal"), QStringLiteral("FDAdeudo")});
    r.addDataset(std::make_shared<TableDataset>(QStringLiteral("FDCantidadConLetra"),
                                                QStringList{QStringLiteral("conletra")},
                                                QList<QVariantList>{{conLetraPago(cantidad)}}));

    // The receipt's lines are built here, not in a shared work table another
    // workstation could overwrite; the columns are those of the ticket table.
    Query k(db, QStringLiteral("SELECT Id, Documento, Cantidad, Fecha, Saldo, Status FROM "
                               "tblctrl_kardexcredito WHERE Saldo = :saldo ORDER BY Id"));
    k.bind(QStringLiteral("saldo"), pago).exec();
    auto lineas = std::make_shared<TableDataset>(
        QStringLiteral("FDDatosNotas"),
        QStringList{QStringLiteral("id"), QStringLiteral("producto"), QStringLiteral("cantidad"),
                    QStringLiteral("precio"), QStringLiteral("costo"), QStringLiteral("fecha"),
                    QStringLiteral("cancelado"), QStringLiteral("saldo"), QStringLiteral("factura")});
    // Values are mapped onto the ticket columns: producto is "0", cantidad holds the note number,
    // precio the amount applied, costo zero, saldo the payment Id and factura the note's status
    // text.
    while (k.next())
        lineas->addRow({k.integer(QStringLiteral("Id")), QStringLiteral("0"),
                        double(k.integer(QStringLiteral("Documento"))),
                        QVariant::fromValue(k.money(QStringLiteral("Cantidad"))),
                        QVariant::fromValue(Money()), k.dateTime(QStringLiteral("Fecha")), 0,
                        k.integer(QStringLiteral("Saldo")), k.text(QStringLiteral("Status"))});
    r.addDataset(lineas);
    agregarEmpresa(r, db, {QStringLiteral("FDDatosEmpresa"), QStringLiteral("DSDatosEmpresa")});
}

void datosEstadoDeCuenta(vt::report::Report& r, const QSqlDatabase& db, qint64 cliente, Money adeudo,
                         const QDateTime& ahora) {
    agregarCliente(r, db, cliente,
                   {QStringLiteral("DSClientesCredit"), QStringLiteral("FDCliente"),
                    QStringLiteral("FDClientesCredito")});
    agregarTotal(r, vencido(db, cliente, ahora, true),
                 {QStringLiteral("fDSVencido"), QStringLiteral("FDAdeudoVencido")});
    agregarTotal(r, vencido(db, cliente, ahora, false),
                 {QStringLiteral("FdsCorriente"), QStringLiteral("FDAdeudoCorriente")});
    agregarTotal(r, QVariant::fromValue(adeudo), {QStringLiteral("FdsTotal"), QStringLiteral("FDAdeudo")});
    // One row per sale line of each unpaid note of the customer, joined by Documento to the lines'
    // Saldo. Importe is quantity times price, rounded in the database to whole stored units. A
    // note with no sale lines drops out of the inner join.
    Query q(db,
            QStringLiteral("SELECT c.*, d.parte, d.marca, d.modelo, d.ano, d.CodigoDeBarras AS "
                           "codigodebarras, d.codigoparte, d.CodigoOriginal AS codigooriginal FROM "
                           "(SELECT a.Id, a.Cliente, a.Cantidad, a.Documento, a.Fecha, a.Pagado, "
                           "a.FechaVencimiento, a.Saldo, a.Status, b.Producto AS productoid, b.Cantidad AS "
                           "CantidadProd, b.Precio AS PrecioProd, CAST(ROUND(b.Cantidad * b.Precio) AS "
                           "BIGINT) AS Importe, b.Id AS lineaid FROM "
                           "tblctrl_credito a INNER JOIN tblctrl_kardexventas b ON a.Documento = b.Saldo) "
                           "c LEFT JOIN view_productos d ON c.productoid = d.id WHERE c.Cliente = "
                           ":cliente AND c.Pagado = 0 ORDER BY c.Fecha, c.Id, c.lineaid"));
    q.bind(QStringLiteral("cliente"), cliente).exec();
    r.addDataset(
        std::make_shared<SqlDataset>(QStringLiteral("DSEstadoDeCuenta"), q.raw(),
                                     QStringList{QStringLiteral("Cantidad"), QStringLiteral("Saldo"),
                                                 QStringLiteral("PrecioProd"), QStringLiteral("Importe")}));
    agregarEmpresa(r, db, {QStringLiteral("FDDatosEmpresa"), QStringLiteral("DSDatosEmpresa")});
}

// Prints the list as given, in the caller's order, without querying the notes again; the
// customer's name goes in as a report variable.
void datosControlCredito(vt::report::Report& r, const QSqlDatabase& db, const QList<Adeudo>& lista,
                         Money adeudo, const QString& nomCliente) {
    auto ds = std::make_shared<TableDataset>(
        QStringLiteral("DSImprimir"),
        QStringList{QStringLiteral("Id"), QStringLiteral("Cliente"), QStringLiteral("Cantidad"),
                    QStringLiteral("Documento"), QStringLiteral("Fecha"), QStringLiteral("FechaVencimiento"),
                    QStringLiteral("Saldo"), QStringLiteral("Pagado"), QStringLiteral("Status"),
                    QStringLiteral("NomCliente"), QStringLiteral("NomVendedor"),
                    QStringLiteral("NomUsuario")});
    for (const Adeudo& a : lista)
        ds->addRow({a.id, a.cliente, QVariant::fromValue(a.cantidad), a.documento, a.fecha,
                    a.fechaVencimiento, QVariant::fromValue(a.saldo), a.pagado, a.status, a.nomCliente,
                    a.nomVendedor, a.nomUsuario});
    r.addDataset(ds);
    agregarTotal(r, QVariant::fromValue(adeudo), {QStringLiteral("FdsTotal"), QStringLiteral("FDAdeudo")});
    agregarEmpresa(r, db, {QStringLiteral("FDDatosEmpresa"), QStringLiteral("DSDatosEmpresa")});
    r.setVariable(QStringLiteral("NomCliente"), nomCliente);
}

void datosHistorialPagos(vt::report::Report& r, const QSqlDatabase& db, qint64 cliente,
                         const QDateTime& desde, const QDateTime& hasta) {
    // The LEFT JOIN keeps a payment with no application rows as one row with empty note fields.
    // BETWEEN includes both ends of the range.
    Query q(db,
            QStringLiteral("SELECT a.Cliente AS clienteid, (SELECT Nombre FROM tblcat_clientes WHERE Id = "
                           "a.Cliente) AS nomcliente, a.Id AS PagoId, a.Fecha AS FechaPago, a.Cantidad AS "
                           "TotalPago, b.Documento AS Nota, b.Cantidad AS Cantidadabono, b.Status AS "
                           "status FROM TblCtrl_SaldosCredito a LEFT JOIN tblctrl_kardexcredito b ON "
                           "a.Id = b.Saldo WHERE a.Fecha BETWEEN :fecha1 AND :fecha2 AND a.Cliente = "
                           ":cliente ORDER BY a.Id, b.Id"));
    q.bind(QStringLiteral("fecha1"), desde).bind(QStringLiteral("fecha2"), hasta);
    q.bind(QStringLiteral("cliente"), cliente).exec();
    r.addDataset(std::make_shared<SqlDataset>(
        QStringLiteral("FDSHistorial"), q.raw(),
        QStringList{QStringLiteral("TotalPago"), QStringLiteral("Cantidadabono")}));
    Query t(db, QStringLiteral("SELECT SUM(Cantidad) AS total FROM TblCtrl_SaldosCredito WHERE Fecha BETWEEN "
                               ":fecha1 AND :fecha2 AND Cliente = :cliente"));
    t.bind(QStringLiteral("fecha1"), desde).bind(QStringLiteral("fecha2"), hasta);
    t.bind(QStringLiteral("cliente"), cliente);
    // suma leaves the total empty when the customer made no payment in the range.
    agregarTotal(r, suma(t), {QStringLiteral("FDSTotalPAgos")});
    agregarEmpresa(r, db, {QStringLiteral("FDDatosEmpresa"), QStringLiteral("DSDatosEmpresa")});
}

} // namespace sales
