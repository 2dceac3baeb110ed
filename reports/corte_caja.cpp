/*
 * Builds the datasets of one day's cash-register cut. Every query shares the day filter that
 * delDia() writes and consulta() binds: documents dated within `dia`, narrowed to one user when
 * usuario is not 0. The note lines are built row by row so that notes invoiced with tax on top can
 * show their amounts with that tax. The payment, return and totals queries go straight to
 * fromQuery with their currency columns named. fechaCorte formats the day in Mexican Spanish.
 */
#include "reports/corte_caja.h"

#include "platform/db/query.h"
#include "platform/money.h"

#include <QLocale>

using namespace Qt::StringLiterals;
using vt::Money;

namespace reports {
namespace {

// The day's documents of `alias`, and only the user's when one is chosen.
QString delDia(const QString& alias, qint64 usuario) {
    // The placeholders f1, f2 and usuario must be bound as consulta() does; SQL using this
    // fragment elsewhere has to bind them itself.
    QString sql = alias + u".Fecha BETWEEN :f1 AND :f2"_s;
    if (usuario != 0)
        sql += u" AND "_s + alias + u".Usuario = :usuario"_s;
    return sql;
}

vt::db::Query consulta(const QSqlDatabase& db, const QString& sql, const QDate& dia, qint64 usuario) {
    vt::db::Query q(db, sql);
    q.bind(u"f1"_s, vt::db::rangeStart(dia)).bind(u"f2"_s, vt::db::rangeEnd(dia));
    // Bound only when usuario is not 0, mirroring delDia, which writes the placeholder only then.
    if (usuario != 0)
        q.bind(u"usuario"_s, usuario);
    return q;
}

Money dinero(const vt::db::Query& q, const QString& column) {
    return q.money(column);
}

// The lines of the day's cash (credito false) or credit notes. An invoice
// issued with its tax added on top (TipoIVA 2) shows the note's amounts with
// that tax. The product's names are read from its own tables for the day's
// lines only (a left join of the products' view is built whole first on SQLite).
vt::report::DatasetPtr lineasDeNotas(const QSqlDatabase& db, const QDate& dia, qint64 usuario, bool credito,
                                     const QString& name) {
    // Lines come ordered by cash or credit, then note, then kardex line, so each note's lines stay
    // together.
    vt::db::Query q = consulta(
        db,
        u"SELECT A.Id AS nota, (SELECT C.Nombre FROM tblcat_clientes C WHERE C.Id = A.Cliente) AS "
        u"nomcliente, "
        u"A.Total AS total, A.Iva AS iva, A.Factura AS factura, A.TipoIVA AS tipoiva, A.Credito AS credito, "
        u"K.Producto AS noparte, COALESCE(P.Parte, '') || ' ' || COALESCE(MA.Marca, '') || ' ' || "
        u"COALESCE(MO.Modelo, '') || ' ' || COALESCE(P.Ano, '') AS productos, K.Precio AS precio, "
        u"K.Cantidad AS cantidad, A.Fecha AS fecha, P.CodigoDeBarras AS CodigoDeBarrasProd, "
        u"P.CodigoParte AS CodigoParteProd, P.CodigoOriginal AS CodigoOriginalProd "
        u"FROM tblctrl_saldosventas A INNER JOIN tblctrl_kardexventas K ON K.Saldo = A.Id "
        u"LEFT JOIN tblcat_productos P ON P.Id = K.Producto LEFT JOIN tblcat_marcas MA ON MA.Id = P.Marca "
        u"LEFT JOIN tblcat_modelos MO ON MO.Id = P.Modelo "
        u"WHERE A.Credito "_s +
            (credito ? u"<> 0"_s : u"= 0"_s) + u" AND "_s + delDia(u"A"_s, usuario) +
            u" ORDER BY A.Credito, A.Id, K.Id"_s,
        dia, usuario);
    q.exec();
    auto set = std::make_shared<vt::report::TableDataset>(
        name, QStringList{u"nota"_s, u"nomcliente"_s, u"total"_s, u"iva"_s, u"Facturado"_s, u"total2"_s,
                          u"nomcred"_s, u"noparte"_s, u"productos"_s, u"precioiva"_s, u"subtotaliva"_s,
                          u"cantidad"_s, u"fecha"_s, u"CodigoDeBarrasProd"_s, u"CodigoParteProd"_s,
                          u"CodigoOriginalProd"_s});
    while (q.next()) {
        const qint64 factura = q.integer(u"factura"_s);
        const double iva = q.real(u"iva"_s);
        // Only an invoiced note (factura > 0) of TipoIVA 2 gets the tax factor. For example, iva
        // 16 gives 1.16, so a line price of 100.00 shows as 116.00 and, with cantidad 2,
        // subtotaliva 232.00. Every other note keeps factor 1.
        const bool masIva = factura > 0 && q.integer(u"tipoiva"_s) == 2;
        const double factor = masIva ? 1.0 + iva / 100.0 : 1.0;
        // The total is reported twice: as stored in total, and times the same factor in total2.
        const Money total = dinero(q, u"total"_s);
        const Money precioIva = dinero(q, u"precio"_s).times(factor);
        const double cantidad = q.real(u"cantidad"_s);
        set->addRow({q.value(u"nota"_s), q.value(u"nomcliente"_s), QVariant::fromValue(total),
                     q.value(u"iva"_s),
                     factura > 0 ? QVariant(u"Factura: "_s + QString::number(factura)) : QVariant(QString()),
                     QVariant::fromValue(total.times(factor)),
                     QVariant(q.flag(u"credito"_s) ? u"Crédito"_s : u"Contado"_s), q.value(u"noparte"_s),
                     q.value(u"productos"_s), QVariant::fromValue(precioIva),
                     QVariant::fromValue(precioIva.times(cantidad)), cantidad, q.dateTime(u"fecha"_s),
                     q.value(u"CodigoDeBarrasProd"_s), q.value(u"CodigoParteProd"_s),
                     q.value(u"CodigoOriginalProd"_s)});
    }
    q.finish();
    return set;
}

} // namespace

Datasets corteDeCaja(const QSqlDatabase& db, const QDate& dia, qint64 usuario, const QDate& hoy,
                     bool conTotalesPagos) {
    Datasets sets;
    sets << lineasDeNotas(db, dia, usuario, false, u"DSCorte"_s);
    sets << lineasDeNotas(db, dia, usuario, true, u"DSCorteCred"_s);

    // A receivable due before today is overdue; one due today or later is current.
    vt::db::Query cobranza = consulta(
        db,
        u"SELECT A.Id AS id, A.Cantidad AS cantidad, "
        u"(SELECT C.Nombre FROM tblcat_clientes C WHERE C.Id = A.Cliente) AS nomcliente, "
        u"B.Documento AS documento, B.Cantidad AS CantidadAplicada, "
        u"(SELECT R.Status FROM tblctrl_credito R WHERE R.Id = B.Credito) AS Statuscred, "
        u"(SELECT CAST(SUM(R.Saldo) AS BIGINT) FROM tblctrl_credito R WHERE R.Cliente = A.Cliente "
        u"AND R.FechaVencimiento < :hoy1) AS AdeudoVencido, "
        u"(SELECT CAST(SUM(R.Saldo) AS BIGINT) FROM tblctrl_credito R WHERE R.Cliente = A.Cliente "
        u"AND R.FechaVencimiento >= :hoy2) AS AdeudoCorriente "
        u"FROM TblCtrl_SaldosCredito A INNER JOIN tblctrl_kardexcredito B ON B.Saldo = A.Id WHERE "_s +
            delDia(u"A"_s, usuario) + u" ORDER BY A.Id, B.Id"_s,
        dia, usuario);
    // Both placeholders are the start of `hoy`, one for each subquery. A credit due at any moment
    // of `hoy` therefore counts as current, and only earlier dates count as overdue.
    cobranza.bind(u"hoy1"_s, vt::db::rangeStart(hoy)).bind(u"hoy2"_s, vt::db::rangeStart(hoy)).exec();
    // A customer with no credit on one side gets null there, since SUM over no rows is null.
    sets << fromQuery(u"DSCobranza"_s, cobranza,
                      {u"cantidad"_s, u"CantidadAplicada"_s, u"AdeudoVencido"_s, u"AdeudoCorriente"_s});

    // Returns of the day on notes of other days. A whole return's rows may carry
    // no amount (older rows): theirs is the quantity at the line's price.
    vt::db::Query devoluciones = consulta(
        db,
        u"SELECT A.*, B.*, COALESCE(A.Total, CAST(ROUND(A.Cantidad * A.Precio) AS BIGINT)) AS Importe "
        u"FROM tblctrl_kardexdevoluciones A INNER JOIN view_productos B ON B.id = A.Producto "
        u"WHERE "_s +
            delDia(u"A"_s, usuario) + u" AND (A.FechaNota < :n1 OR A.FechaNota > :n2) ORDER BY A.Id"_s,
        dia, usuario);
    // n1 and n2 are the day's bounds again: a return whose note falls inside the day is excluded,
    // leaving returns on earlier or later notes.
    devoluciones.bind(u"n1"_s, vt::db::rangeStart(dia)).bind(u"n2"_s, vt::db::rangeEnd(dia)).exec();
    // When Total is null, Importe is Cantidad times Precio rounded to a whole unit; for example, 3
    // at 12.5 gives 38.
    sets << fromQuery(
        u"DSDevoluciones"_s, devoluciones,
        {u"Precio"_s, u"Costo"_s, u"Total"_s, u"Importe"_s, u"precio3"_s, u"precio4"_s, u"precio5"_s});

    // Only the day's cash notes (Credito = 0) are summed by payment form; with no such note the
    // single row holds nulls.
    vt::db::Query totales = consulta(
        db,
        u"SELECT CAST(SUM(A.Efectivo) AS BIGINT) AS TotalEfectivo, CAST(SUM(A.Tarjeta) AS BIGINT) AS "
        u"TotalTarjeta, "
        u"CAST(SUM(A.Cheque) AS BIGINT) AS TotalCheque FROM tblctrl_saldosventas A WHERE A.Credito = 0 AND "_s +
            delDia(u"A"_s, usuario),
        dia, usuario);
    totales.exec();
    sets << fromQuery(u"DsTotalesPago"_s, totales, {u"TotalEfectivo"_s, u"TotalTarjeta"_s, u"TotalCheque"_s});

    // Ignores the day and the user. Without conTotalesPagos, WHERE 1 = 0 still yields one row of
    // nulls, because an aggregate without GROUP BY always returns a row, so the dataset keeps its
    // columns.
    vt::db::Query historicos(db, u"SELECT CAST(SUM(EfectivoPagado) AS BIGINT) AS PagosEfectivo, "
                                 u"CAST(SUM(Tarjeta) AS BIGINT) AS PagosTarjeta, "
                                 u"CAST(SUM(Cheque) AS BIGINT) AS PagosCheque FROM tblctrl_saldosventas"_s +
                                     (conTotalesPagos ? QString() : u" WHERE 1 = 0"_s));
    historicos.exec();
    sets << fromQuery(u"DSTotalesPagos"_s, historicos,
                      {u"PagosEfectivo"_s, u"PagosTarjeta"_s, u"PagosCheque"_s});
    return sets;
}

QString fechaCorte(const QDate& dia) {
    // Built once, on the first call. dd pads the day to two digits, and MMMM writes the month's
    // full Spanish name.
    static const QLocale spanish(QLocale::Spanish, QLocale::Mexico);
    return spanish.toString(dia, u"dd/MMMM/yyyy"_s);
}

} // namespace reports
