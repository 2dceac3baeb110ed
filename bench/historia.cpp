/*
 * Builds a store's sales, receivables, purchases and payables history entirely with INSERT …
 * SELECT statements, each driven by small temporary tables of days, hours, line numbers, products
 * and run constants. generarHistoria works out the date range and daily rates, then runs
 * catalogosDeGente, tablasDeTrabajo, notas, creditos and compras in that order inside one
 * transaction. The order matters because each step reads rows the earlier ones wrote: note lines
 * are summed into headers, headers become receivables, and receivables become payments. Momento
 * renders a day and an hour column in the form the engine stores moments in. After commit the
 * tables are analysed, and the counts are read back through resumenHistoria.
 */
#include "bench/historia.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTime>

#include <cmath>

namespace bench {

using namespace Qt::StringLiterals;
using vt::db::Query;

namespace {

// A statement without values (DDL is never prepared on PostgreSQL).
void ejecutar(const QSqlDatabase& db, const QString& sql) {
    // This is used for the INSERT … SELECT and DROP statements below as well, since none of them
    // binds a value.
    vt::db::execRaw(db, sql);
}

qint64 contar(const QSqlDatabase& db, const QString& tabla) {
    // The table name is concatenated into the SQL, so only the literal names of this file are
    // passed.
    return Query(db, u"SELECT COUNT(*) FROM "_s + tabla).scalar().toLongLong();
}

// The moment of a day's text "yyyy-MM-dd" and a time's "HH:mm:ss" in the stored
// form of the engine: the text itself on SQLite, a timestamp on PostgreSQL.
class Momento {
public:
    // The engine is checked once here, and the same object then renders every moment of a run.
    explicit Momento(const QSqlDatabase& db)
        : m_pg(vt::db::engineOf(db) == vt::db::Engine::PostgreSQL) {}
    QString operator()(const QString& dia, const QString& hora) const {
        // Both arguments are SQL expressions, not values: ("x.dia", "x.hora") gives the text x.dia
        // || ' ' || x.hora, such as 2022-03-01 08:02:13.
        const QString texto = dia + u" || ' ' || "_s + hora;
        // On PostgreSQL the joined text is cast to TIMESTAMP; on SQLite the text itself is the
        // stored form.
        return m_pg ? u"CAST("_s + texto + u" AS TIMESTAMP)"_s : texto;
    }

private:
    bool m_pg;
};

// The people and suppliers the documents point at, where the database has none.
void catalogosDeGente(const QSqlDatabase& db) {
    // Each catalogue is filled only when empty, so a catalogue that already has rows is left as it
    // is. Customers 1–200 have credit and 201–400 do not, and notas relies on that split: credit
    // notes take 1 + n*13 % 200 and the others 201 + n*17 % 200.
    if (contar(db, u"tblcat_clientes"_s) == 0) {
        Query c(db, u"INSERT INTO tblcat_clientes (Id, Nombre, RFC, Credito, LimiteCredito, DiasCredito, "
                    "Bloqueado, TipoDescuento, Porcentaje) VALUES (:id, :nombre, :rfc, :credito, :limite, "
                    ":dias, 0, 0, 0)"_s);
        for (int i = 1; i <= 400; ++i)
            c.bind(u"id"_s, qint64(i))
                .bind(u"nombre"_s, u"CLIENTE %1 DE REFACCIONES"_s.arg(i, 3, 10, QChar(u'0')))
                .bind(u"rfc"_s, u"XAXX0101%1"_s.arg(i, 4, 10, QChar(u'0')))
                .bind(u"credito"_s, i <= 200)
                .bind(u"limite"_s, vt::Money::fromUnits(i <= 200 ? qint64(50000) * 10000 : 0))
                .bind(u"dias"_s, i <= 200 ? 30 : 0)
                .exec();
    }
    // Ids 2 to 4 are added when at most one user exists; notes use user 1 + n % 4 and purchases 1
    // + k % 4, so users 1 to 4.
    if (contar(db, u"tblcat_usuarios"_s) <= 1) {
        Query u(db,
                u"INSERT INTO tblcat_usuarios (Id, Nombre, Usuario, Password) VALUES (:id, :n, :u, '')"_s);
        for (int i = 2; i <= 4; ++i)
            u.bind(u"id"_s, qint64(i))
                .bind(u"n"_s, u"Cajero %1"_s.arg(i))
                .bind(u"u"_s, u"cajero%1"_s.arg(i))
                .exec();
    }
    // Notes take seller n*11 % 7, a value from 0 to 6, where 0 means a note without a seller and 1
    // to 6 are the sellers written here.
    if (contar(db, u"tbl_app_vendedores"_s) == 0) {
        Query v(db, u"INSERT INTO tbl_app_vendedores (Id, Nombre, Sobrecomision) VALUES (:id, :n, 2)"_s);
        for (int i = 1; i <= 6; ++i)
            v.bind(u"id"_s, qint64(i)).bind(u"n"_s, u"Vendedor %1"_s.arg(i)).exec();
    }
    // Purchases pick supplier 1 + (c - 1) % 30, so all 30 Ids are used.
    if (contar(db, u"tblcat_proveedores"_s) == 0) {
        Query p(db, u"INSERT INTO tblcat_proveedores (Id, Nombre, DiasCredito) VALUES (:id, :n, 30)"_s);
        for (int i = 1; i <= 30; ++i)
            p.bind(u"id"_s, qint64(i)).bind(u"n"_s, u"PROVEEDOR %1"_s.arg(i, 2, 10, QChar(u'0'))).exec();
    }
}

// The small tables the history is drawn from: the days (and 40 more, for due
// dates and payments), the moments of a day's notes, line numbers, the products
// numbered, and the constants of this run.
void tablasDeTrabajo(const QSqlDatabase& db, const ResumenHistoria& r, int notasDia, int comprasDia) {
    // All seven temporary tables are dropped by generarHistoria before commit.
    ejecutar(db, u"CREATE TEMP TABLE bench_dias (d BIGINT NOT NULL PRIMARY KEY, dia TEXT NOT NULL)"_s);
    ejecutar(db, u"CREATE TEMP TABLE bench_horas (k BIGINT NOT NULL PRIMARY KEY, hora TEXT NOT NULL)"_s);
    ejecutar(db, u"CREATE TEMP TABLE bench_l (l BIGINT NOT NULL PRIMARY KEY)"_s);
    ejecutar(db, u"CREATE TEMP TABLE bench_p (i BIGINT NOT NULL PRIMARY KEY, id TEXT, nombre TEXT, "
                 "precio BIGINT, costo BIGINT)"_s);
    ejecutar(db,
             u"CREATE TEMP TABLE bench_k (dias BIGINT, p BIGINT, np BIGINT, compras BIGINT, ancho BIGINT)"_s);
    ejecutar(db,
             u"CREATE TEMP TABLE bench_notas (n BIGINT NOT NULL PRIMARY KEY, d BIGINT, dia TEXT, hora TEXT, "
             "cliente BIGINT, credito INTEGER, usuario BIGINT, vendedor BIGINT, nl BIGINT, forma INTEGER)"_s);
    ejecutar(db, u"CREATE TEMP TABLE bench_compras (c BIGINT NOT NULL PRIMARY KEY, d BIGINT, dia TEXT, "
                 "hora TEXT, proveedor BIGINT, credito INTEGER, usuario BIGINT)"_s);

    // Both ends are counted: 2021-12-16 to 2026-12-15 gives 1825 + 1 = 1826 days, including one
    // leap day.
    const qint64 dias = r.desde.daysTo(r.hasta) + 1;
    Query dia(db, u"INSERT INTO bench_dias (d, dia) VALUES (:d, :dia)"_s);
    // Day d is desde plus d days. The 40 extra days let the joins on d + 7 and d + 30 find a row
    // for a note or purchase on the last day.
    for (qint64 d = 0; d < dias + 40; ++d)
        dia.bind(u"d"_s, d).bind(u"dia"_s, r.desde.addDays(d).toString(u"yyyy-MM-dd"_s)).exec();
    // From 08:00 to 19:00, evenly.
    Query hora(db, u"INSERT INTO bench_horas (k, hora) VALUES (:k, :hora)"_s);
    // The purchases need comprasDia + 1 slots on every fourth day, so the slot table covers the
    // larger of the two needs.
    const int horas = std::max(notasDia, comprasDia + 1);
    for (int k = 0; k < horas; ++k)
        hora.bind(u"k"_s, qint64(k))
            .bind(u"hora"_s, QTime(8, 0).addSecs(qint64(k) * 11 * 3600 / horas).toString(u"HH:mm:ss"_s))
            .exec();
    Query linea(db, u"INSERT INTO bench_l (l) VALUES (:l)"_s);
    // Notes use the first nl of these ten numbers (1 to 5 lines); purchases use all ten.
    for (int l = 0; l < 10; ++l)
        linea.bind(u"l"_s, qint64(l)).exec();
    // Products are numbered 0 to np−1 in Id order, skipping Id '0'. Cost is scaled by 10000 and
    // rounded to an integer, while Precio3 is copied as it is.
    ejecutar(
        db, u"INSERT INTO bench_p (i, id, nombre, precio, costo) SELECT ROW_NUMBER() OVER (ORDER BY Id) - 1, "
            "Id, Parte, COALESCE(Precio3, 0), CAST(ROUND(COALESCE(Costo1, 0) * 10000) AS BIGINT) "
            "FROM tblcat_productos WHERE Id <> '0'"_s);
    const qint64 productos = contar(db, u"bench_p"_s);
    // Without this check, the later % K.np would be a modulo by zero.
    if (productos == 0)
        throw vt::DbError(u"the history sells the catalogue's products: load a catalogue first"_s);
    // This single row is cross-joined into every generating query. ancho, one more than compras,
    // is the stride of purchase numbers per day, leaving room for the extra purchase on every
    // fourth day.
    Query(db,
          u"INSERT INTO bench_k (dias, p, np, compras, ancho) VALUES (:dias, :p, :np, :compras, :ancho)"_s)
        .bind(u"dias"_s, dias)
        .bind(u"p"_s, qint64(notasDia))
        .bind(u"np"_s, productos)
        .bind(u"compras"_s, qint64(comprasDia))
        .bind(u"ancho"_s, qint64(comprasDia + 1))
        .exec();
}

// Note n = d·p + k numbers each day's p slots without gaps, and its Id is n + 1. Each line's
// product index is h·h/np, with h roughly even over 0..np−1, so low indexes come up more often:
// with np = 1000, h = 500 gives 250. Lines go in first, because headers are their sums grouped by
// Saldo. For forma (n*3 % 10), 0–6 is cash paid up to the next multiple of 1000000 with the
// difference as change, 7–8 is card and 9 is cheque.
void notas(const QSqlDatabase& db, const Momento& momento) {
    // One note in five on credit (a customer with credit), three in ten of the
    // others to a customer without credit, the rest to the public; four users,
    // six sellers and notes without one; 1 to 5 lines; cash, card or cheque.
    ejecutar(db, u"INSERT INTO bench_notas (n, d, dia, hora, cliente, credito, usuario, vendedor, nl, forma) "
                 "SELECT x.n, x.d, x.dia, x.hora, "
                 "CASE WHEN x.n * 37 % 100 < 20 THEN 1 + x.n * 13 % 200 "
                 "WHEN x.n * 29 % 100 < 30 THEN 201 + x.n * 17 % 200 ELSE 0 END, "
                 "CASE WHEN x.n * 37 % 100 < 20 THEN 1 ELSE 0 END, 1 + x.n % 4, x.n * 11 % 7, "
                 "1 + (x.n * 7 + x.n / 3) % 5, x.n * 3 % 10 "
                 "FROM (SELECT D.d * K.p + H.k AS n, D.d, D.dia, H.hora FROM bench_dias D "
                 "CROSS JOIN bench_horas H CROSS JOIN bench_k K WHERE D.d < K.dias AND H.k < K.p) x"_s);
    // The lines, as the sale writes them; the best sellers are the first products
    // of the catalogue (the square of an even draw).
    ejecutar(
        db,
        u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, PrecioSIVA, Precio, "
        "TotalIVA, Costo, Fecha, Usuario, Vendedor, Comision) "
        "SELECT x.n + 1, P.id, P.nombre, x.cantidad, P.precio / 10000.0, P.precio * 116 / 100, "
        "(P.precio * 16 / 100) / 10000.0, P.costo, "_s +
            momento(u"x.dia"_s, u"x.hora"_s) +
            u", x.usuario, x.vendedor, "
            "CASE WHEN x.vendedor = 0 THEN 0 ELSE (P.precio * 116 / 100) * x.cantidad * 2 / 1000000.0 END "
            "FROM (SELECT N.n, N.dia, N.hora, N.usuario, N.vendedor, L.l, 1.0 * (1 + (N.n + L.l) % 3) "
            "AS cantidad, (N.n * 7919 + L.l * 104729) % K.np AS h, K.np FROM bench_notas N "
            "JOIN bench_l L ON L.l < N.nl CROSS JOIN bench_k K) x "
            "JOIN bench_p P ON P.i = x.h * x.h / x.np ORDER BY x.n, x.l"_s);
    // The headers, with the totals of their lines.
    ejecutar(
        db,
        u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Subtotal, TotalIVA, Usuario, "
        "Credito, Tipo, Efectivo, Tarjeta, Cheque, EfectivoPagado, Cambio, Vendedor) "
        "SELECT N.n + 1, "_s +
            momento(u"N.dia"_s, u"N.hora"_s) +
            u", N.cliente, T.total, T.subtotal, T.iva, N.usuario, N.credito, 1, "
            "CASE WHEN N.credito = 0 AND N.forma < 7 THEN T.total ELSE 0 END, "
            "CASE WHEN N.credito = 0 AND N.forma IN (7, 8) THEN T.total ELSE 0 END, "
            "CASE WHEN N.credito = 0 AND N.forma = 9 THEN T.total ELSE 0 END, "
            "CASE WHEN N.credito = 0 AND N.forma < 7 THEN (T.total / 1000000 + 1) * 1000000 ELSE 0 END, "
            "CASE WHEN N.credito = 0 AND N.forma < 7 THEN (T.total / 1000000 + 1) * 1000000 - T.total "
            "ELSE 0 END, N.vendedor "
            "FROM bench_notas N JOIN (SELECT Saldo, CAST(ROUND(SUM(Precio * Cantidad)) AS BIGINT) AS total, "
            "SUM(PrecioSIVA * Cantidad) AS subtotal, SUM(TotalIVA * Cantidad) AS iva "
            "FROM tblctrl_kardexventas GROUP BY Saldo) T ON T.Saldo = N.n + 1 ORDER BY N.n"_s);
    // The next note number continues after the largest header Id, or after 0 when there are none.
    ejecutar(db, u"UPDATE tblctrl_consecutivos SET IdNotaVenta = (SELECT COALESCE(MAX(Id), 0) FROM "
                 "tblctrl_saldosventas)"_s);
}

// This reads the headers written by notas. Each receivable shares its note's Id, and its amount is
// the total rounded to the nearest 100: 123456 gives 123500. A receivable counts as paid, with a
// balance of 0, only when day d + 7 falls inside the history (N.d + 7 < dias). The due date is the
// bench_dias row for d + 30, one of the 40 extra days near the end.
void creditos(const QSqlDatabase& db, const Momento& momento) {
    // A receivable per credit note, due in 30 days; paid whole a week after the
    // sale, when that day has come.
    ejecutar(
        db,
        u"INSERT INTO tblctrl_credito (Id, Cliente, Documento, Cantidad, Saldo, Fecha, Pagado, "
        "FechaVencimiento, Status) "
        "SELECT N.n + 1, N.cliente, N.n + 1, (S.Total + 50) / 100 * 100, "
        "CASE WHEN N.d + 7 < K.dias THEN 0 ELSE (S.Total + 50) / 100 * 100 END, S.Fecha, "
        "CASE WHEN N.d + 7 < K.dias THEN 1 ELSE 0 END, "_s +
            momento(u"V.dia"_s, u"N.hora"_s) +
            u", CASE WHEN N.d + 7 < K.dias THEN 'Nota Pagada' ELSE 'Sin Pago' END "
            "FROM bench_notas N JOIN tblctrl_saldosventas S ON S.Id = N.n + 1 "
            "JOIN bench_dias V ON V.d = N.d + 30 CROSS JOIN bench_k K WHERE N.credito = 1 ORDER BY N.n"_s);
    // A payment is written only for a paid receivable and takes its Id; it is dated day d + 7 at
    // the note's hour.
    ejecutar(db, u"INSERT INTO TblCtrl_SaldosCredito (Id, Fecha, Cantidad, Cliente, Usuario, InfoExtra, "
                 "FormaDePago, Corte) SELECT C.Id, "_s +
                     momento(u"V.dia"_s, u"N.hora"_s) +
                     u", C.Cantidad, C.Cliente, N.usuario, '', '01-Efectivo', 1 FROM tblctrl_credito C "
                     "JOIN bench_notas N ON N.n + 1 = C.Documento JOIN bench_dias V ON V.d = N.d + 7 "
                     "WHERE C.Pagado <> 0 ORDER BY C.Id"_s);
    // Each payment is matched to its receivable by equal Id, so there is one movement per payment,
    // going from the full amount to 0.
    ejecutar(db,
             u"INSERT INTO tblctrl_kardexcredito (Credito, Documento, Saldo, Cliente, Cantidad, Fecha, "
             "Status, TipoPago, Efectivo, Usuario, Corte, SaldoAnterior, SaldoActual) "
             "SELECT C.Id, C.Documento, P.Id, C.Cliente, C.Cantidad, P.Fecha, 'Nota Pagada', '01-Efectivo', "
             "C.Cantidad, P.Usuario, 1, C.Cantidad, 0 FROM tblctrl_credito C "
             "JOIN TblCtrl_SaldosCredito P ON P.Id = C.Id ORDER BY C.Id"_s);
}

// Purchase c = d·ancho + k + 1. With compras 4 and ancho 5, day 0 (d % 4 = 0) uses slots 0–4 for c
// 1–5 and day 1 uses slots 0–3 for c 6–9, so 10 stays unused. Credit applies when (c − 1) % 3 = 0.
void compras(const QSqlDatabase& db, const Momento& momento) {
    // About four purchases a day (five every fourth day) from 30 suppliers, one in
    // three on credit, 10 lines each.
    ejecutar(db, u"INSERT INTO bench_compras (c, d, dia, hora, proveedor, credito, usuario) "
                 "SELECT D.d * K.ancho + H.k + 1, D.d, D.dia, H.hora, 1 + (D.d * K.ancho + H.k) % 30, "
                 "CASE WHEN (D.d * K.ancho + H.k) % 3 = 0 THEN 1 ELSE 0 END, 1 + H.k % 4 "
                 "FROM bench_dias D CROSS JOIN bench_horas H CROSS JOIN bench_k K "
                 "WHERE D.d < K.dias AND H.k < K.compras + CASE WHEN D.d % 4 = 0 THEN 1 ELSE 0 END"_s);
    // Unlike the sales, the product index h is used directly, without squaring. Quantities run
    // from 5 to 24, and Precio is cost times quantity, rounded.
    ejecutar(db,
             u"INSERT INTO tblctrl_kardexcompras (Producto, Cantidad, Costo, Precio, Fecha, Saldo, Factura) "
             "SELECT P.id, x.cantidad, P.costo, CAST(ROUND(P.costo * x.cantidad) AS BIGINT), "_s +
                 momento(u"x.dia"_s, u"x.hora"_s) +
                 u", x.c, 'F-' || CAST(x.c AS TEXT) FROM (SELECT B.c, B.dia, B.hora, L.l, "
                 "1.0 * (5 + (B.c + L.l) % 20) AS cantidad, (B.c * 7919 + L.l * 104729) % K.np AS h "
                 "FROM bench_compras B CROSS JOIN bench_l L CROSS JOIN bench_k K) x "
                 "JOIN bench_p P ON P.i = x.h ORDER BY x.c, x.l"_s);
    // The subtotal is the sum of the purchase's line Precio. IVA is 16% by integer division, and
    // the total is their sum; the invoice text F-c repeats the purchase number.
    ejecutar(
        db,
        u"INSERT INTO tblctrl_saldoscompras (Id, Fecha, Cliente, Usuario, Credito, Subtotal, IVA, Total, "
        "Descuento, Factura) SELECT B.c, "_s +
            momento(u"B.dia"_s, u"B.hora"_s) +
            u", B.proveedor, B.usuario, B.credito, T.sub, T.sub * 16 / 100, T.sub + T.sub * 16 / 100, 0, "
            "'F-' || CAST(B.c AS TEXT) FROM bench_compras B JOIN (SELECT Saldo, CAST(SUM(Precio) AS BIGINT) "
            "AS sub FROM tblctrl_kardexcompras GROUP BY Saldo) T ON T.Saldo = B.c ORDER BY B.c"_s);
    // A payable per credit purchase, due in 30 days and paid that day when it has come.
    ejecutar(
        db,
        u"INSERT INTO tblctrl_cuentasxpagar (Id, Proveedor, Documento, Compra, Cantidad, Saldo, Fecha, "
        "FechaVencimiento, Pagado, Status) "
        "SELECT S.Id, S.Cliente, S.Factura, S.Id, (S.Total + 50) / 100 * 100, "
        "CASE WHEN B.d + 30 < K.dias THEN 0 ELSE (S.Total + 50) / 100 * 100 END, S.Fecha, "_s +
            momento(u"V.dia"_s, u"'00:00:00'"_s) +
            u", CASE WHEN B.d + 30 < K.dias THEN 1 ELSE 0 END, "
            "CASE WHEN B.d + 30 < K.dias THEN 'Nota Pagada' ELSE 'Nota sin pago' END "
            "FROM tblctrl_saldoscompras S JOIN bench_compras B ON B.c = S.Id "
            "JOIN bench_dias V ON V.d = B.d + 30 CROSS JOIN bench_k K WHERE S.Credito <> 0 ORDER BY S.Id"_s);
    // Each paid payable gets one supplier payment dated its due date. The LEFT JOIN keeps the row
    // even when the supplier is not in the catalogue, leaving the name null.
    ejecutar(db,
             u"INSERT INTO tblCtrl_Kardexcuentasxpagar (Cuenta, Cantidad, Fecha, Proveedor, ProveedorNom, "
             "MetodoPago, NoCuenta) SELECT A.Id, A.Cantidad, A.FechaVencimiento, A.Proveedor, R.Nombre, "
             "'Transferencia', '' FROM tblctrl_cuentasxpagar A LEFT JOIN tblcat_proveedores R "
             "ON R.Id = A.Proveedor WHERE A.Pagado <> 0 ORDER BY A.Id"_s);
}

} // namespace

// Rows are counted whoever wrote them, so rows already in these tables are included.
ResumenHistoria resumenHistoria(const QSqlDatabase& db) {
    ResumenHistoria r;
    r.notas = contar(db, u"tblctrl_saldosventas"_s);
    r.lineas = contar(db, u"tblctrl_kardexventas"_s);
    r.creditos = contar(db, u"tblctrl_credito"_s);
    r.pagos = contar(db, u"TblCtrl_SaldosCredito"_s);
    r.compras = contar(db, u"tblctrl_saldoscompras"_s);
    r.lineasCompra = contar(db, u"tblctrl_kardexcompras"_s);
    r.cuentasPorPagar = contar(db, u"tblctrl_cuentasxpagar"_s);
    // Fecha is converted by fromDbValue, because the two engines store moments in different forms.
    Query q(db, u"SELECT MIN(Fecha), MAX(Fecha) FROM tblctrl_saldosventas"_s);
    q.exec();
    if (q.next()) {
        r.desde = vt::db::fromDbValue(q.value(0)).date();
        r.hasta = vt::db::fromDbValue(q.value(1)).date();
    }
    return r;
}

ResumenHistoria generarHistoria(const QSqlDatabase& db, const OpcionesHistoria& opciones) {
    QElapsedTimer reloj;
    reloj.start();
    ResumenHistoria r;
    r.hasta = opciones.hasta;
    // With hasta 2026-12-15 and anos 5, desde is 2021-12-16; anos below 1 is treated as 1.
    r.desde = opciones.hasta.addYears(-std::max(1, opciones.anos)).addDays(1);
    // Both rates are rounded and kept at 1 or more: escala 0.5 gives 148 notes and 2 purchases a
    // day.
    const int notasDia = std::max(1, int(std::lround(296 * opciones.escala)));
    const int comprasDia = std::max(1, int(std::lround(4 * opciones.escala)));
    const bool pg = vt::db::engineOf(db) == vt::db::Engine::PostgreSQL;
    const Momento momento(db);
    {
        // The steps must keep this order, since each reads tables the previous ones filled; commit
        // is reached only after all of them.
        vt::db::Transaction tx(db);
        catalogosDeGente(db);
        tablasDeTrabajo(db, r, notasDia, comprasDia);
        notas(db, momento);
        creditos(db, momento);
        compras(db, momento);
        // The temporary tables are dropped inside the transaction, so a later run on the same
        // connection can create them again.
        for (const QString& t : {u"bench_dias"_s, u"bench_horas"_s, u"bench_l"_s, u"bench_p"_s, u"bench_k"_s,
                                 u"bench_notas"_s, u"bench_compras"_s})
            ejecutar(db, u"DROP TABLE "_s + t);
        // setval with false makes the next drawn value exactly max(Id) + 1, for example 401 after
        // customers 1–400, or 1 for an empty table.
        if (pg) // rows written with their own Ids: new ones are drawn past them
            for (const QString& t :
                 {u"tblcat_clientes"_s, u"tblcat_usuarios"_s, u"tbl_app_vendedores"_s,
                  u"tblcat_proveedores"_s, u"tblctrl_credito"_s, u"tblctrl_saldoscredito"_s,
                  u"tblctrl_saldoscompras"_s, u"tblctrl_cuentasxpagar"_s})
                ejecutar(db, u"SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                             "(SELECT COALESCE(max(Id), 0) + 1 FROM %1), false)"_s.arg(t));
        tx.commit();
    }
    // This runs after commit so the planner's statistics include the new rows.
    vt::db::execRaw(db, u"ANALYZE"_s);
    // The counts are read back from the tables, while desde and hasta keep the requested range.
    const ResumenHistoria hecho = resumenHistoria(db);
    r.notas = hecho.notas;
    r.lineas = hecho.lineas;
    r.creditos = hecho.creditos;
    r.pagos = hecho.pagos;
    r.compras = hecho.compras;
    r.lineasCompra = hecho.lineasCompra;
    r.cuentasPorPagar = hecho.cuentasPorPagar;
    // The elapsed time covers the whole run, including ANALYZE and the counting.
    r.segundos = reloj.elapsed() / 1000.0;
    return r;
}

} // namespace bench
