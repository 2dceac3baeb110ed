/*
 * Builds the balance sheet's datasets for a day from the snapshot tables, and writes two of those
 * snapshots. balanceGeneral runs one query per section and binds the end of the day, so each item
 * picks its snapshot row with the highest Id on or before that moment. Assets are valued in code
 * instead, through purchasing::valorActivo. totales then reads the sections already in the list
 * back by name, so it has to run last.
 */
#include "reports/balance_general.h"

#include "core/startup.h"
#include "platform/clock.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "purchasing/activos.h"

#include <QLocale>

using namespace Qt::StringLiterals;
using vt::Money;

namespace reports {

namespace {

// A missing dataset or column gives zero, and null cells are skipped, so an item without a
// snapshot adds nothing. For example, values 100, null and 50 sum to 150.
Money suma(const Datasets& sets, const QString& name, const QString& column) {
    Money total;
    const vt::report::Dataset* set = buscar(sets, name);
    const int c = set ? set->column(column) : -1;
    if (c < 0)
        return total;
    for (int r = 0; r < set->rowCount(); ++r) {
        const QVariant v = set->value(r, c);
        if (v.canConvert<Money>() && !v.isNull())
            total += v.value<Money>();
    }
    return total;
}

// FDTotales: the sums of each side of the balance and the capital.
vt::report::DatasetPtr totales(const Datasets& sets) {
    const Money mercancias = suma(sets, u"FDMercancias"_s, u"ValorM"_s);
    const Money bancos = suma(sets, u"FDBancos"_s, u"SaldoM"_s);
    const Money cobrar = suma(sets, u"FDCuentasXPagarXCobrar"_s, u"SaldoXCobrar"_s);
    const Money activoFijo = suma(sets, u"FDActivos"_s, u"Valor"_s);
    const Money pasivos = suma(sets, u"FDPasivos"_s, u"SaldoM"_s);
    const Money pagar = suma(sets, u"FDCuentasXPagarXCobrar"_s, u"SaldoXPagar"_s);
    // Receivables count on the assets side and payables on the liabilities side, both taken from
    // the one FDCuentasXPagarXCobrar row. Capital is the difference: assets of 1,000 and
    // liabilities of 400 give 600.
    const Money activo = mercancias + bancos + cobrar + activoFijo;
    const Money pasivo = pasivos + pagar;
    const auto m = [](Money v) { return QVariant::fromValue(v); };
    return std::make_shared<vt::report::TableDataset>(
        u"FDTotales"_s,
        QStringList{u"TotalMercancias"_s, u"TotalBancos"_s, u"TotalActivoFijo"_s, u"TotalActivo"_s,
                    u"TotalPasivos"_s, u"TotalPasivo"_s, u"Capital"_s},
        QList<QVariantList>{
            {m(mercancias), m(bancos), m(activoFijo), m(activo), m(pasivos), m(pasivo), m(activo - pasivo)}});
}

} // namespace

void registrarMercancias(const QSqlDatabase& db) {
    vt::db::Transaction tx(db);
    // All of the view's rows are copied with one timestamp inside a transaction, so a snapshot is
    // stored either complete or not at all.
    vt::db::Query(db, u"INSERT INTO tbl_hist_mercancias (familia, total, fecha) "
                      u"SELECT familia, total, :fecha FROM View_App_Mercancias"_s)
        .bind(u"fecha"_s, vt::clock::now())
        .exec()
        .finish();
    tx.commit();
}

bool registrarCuentasXPagarXCobrar(const QSqlDatabase& db) {
    return core::writeClosingSnapshot(db);
}

Datasets balanceGeneral(const QSqlDatabase& db, const QDate& fecha) {
    // The end of the day, bound as :fin by every snapshot query below.
    const QString fin = vt::db::rangeEnd(fecha);
    Datasets sets;
    // Runs one section query with :fin bound and appends the result, naming the columns that hold
    // money.
    const auto ultimo = [&](const QString& name, const QString& sql, const QStringList& money) {
        vt::db::Query q(db, sql);
        q.bind(u"fin"_s, fin).exec();
        sets << fromQuery(name, q, money);
    };
    ultimo(u"FDMercancias"_s,
           u"SELECT F.Id AS Id, F.Familia AS Nombre, (SELECT H.total FROM tbl_hist_mercancias H WHERE H.Id = "
           u"(SELECT MAX(G.Id) FROM tbl_hist_mercancias G WHERE G.familia = F.Id AND G.fecha <= :fin)) AS "
           u"ValorM "
           u"FROM tblcat_familias F ORDER BY "_s +
               vt::db::nameOrder(u"F.Familia"_s) + u", F.Id"_s,
           {u"ValorM"_s});

    vt::db::Query activos(db,
                          u"SELECT Id, Nombre, Precio, PrecioReVenta, TiempoVida, Fecha FROM tbl_app_activos "
                          u"WHERE Fecha <= :dia ORDER BY Fecha, Id"_s);
    // Assets are filtered by the start of the day, so one bought on the report day itself is left
    // out. Each asset's Valor comes from valorActivo, given its purchase date and the report day.
    activos.bind(u"dia"_s, vt::db::rangeStart(fecha)).exec();
    auto tabla = std::make_shared<vt::report::TableDataset>(
        u"FDActivos"_s, QStringList{u"Id"_s, u"Nombre"_s, u"Precio"_s, u"Precioreventa"_s, u"TiempoVida"_s,
                                    u"fecha"_s, u"Valor"_s});
    while (activos.next()) {
        const QString nombre = activos.text(u"Nombre"_s);
        const Money precio = activos.money(u"Precio"_s);
        const Money reventa = activos.money(u"PrecioReVenta"_s);
        // A null TiempoVida stays nullopt instead of becoming 0, so valorActivo can tell an unset
        // useful life from a zero one.
        const std::optional<int> vida = activos.isNull(u"TiempoVida"_s)
                                            ? std::nullopt
                                            : std::optional<int>(int(activos.integer(u"TiempoVida"_s)));
        const QDateTime compra = activos.dateTime(u"Fecha"_s);
        const std::optional<Money> valor =
            purchasing::valorActivo(nombre, precio, reventa, vida, compra.date(), fecha);
        // A nullopt Valor becomes an empty cell, which suma skips.
        tabla->addRow({activos.value(u"Id"_s), nombre, QVariant::fromValue(precio),
                       QVariant::fromValue(reventa), activos.value(u"TiempoVida"_s), compra,
                       valor ? QVariant::fromValue(*valor) : QVariant()});
    }
    activos.finish();
    sets << tabla;

    ultimo(u"FDBancos"_s,
           u"SELECT C.Id AS Id, C.Cuenta AS Cuenta, C.Banco AS Banco, (SELECT H.saldo FROM tbl_hist_bancos H "
           u"WHERE "
           u"H.Id = (SELECT MAX(G.Id) FROM tbl_hist_bancos G WHERE G.cuenta = C.Id AND G.fecha <= :fin)) AS "
           u"SaldoM "
           u"FROM tbl_app_cuentasbancos C ORDER BY C.Banco, C.Cuenta, C.Id"_s,
           {u"SaldoM"_s});
    ultimo(u"FDPasivos"_s,
           u"SELECT P.Id AS Id, P.Nombre AS Nombre, (SELECT H.saldo FROM tbl_hist_pasivos H WHERE H.Id = "
           u"(SELECT MAX(G.Id) FROM tbl_hist_pasivos G WHERE G.pasivo = P.Id AND G.fecha <= :fin)) AS SaldoM "
           u"FROM tbl_app_pasivos P ORDER BY "_s +
               vt::db::nameOrder(u"P.Nombre"_s) + u", P.Id"_s,
           {u"SaldoM"_s});
    // This section has at most one row: the latest whole snapshot at or before the end of the day.
    // If there is none, both receivables and payables sum to zero.
    ultimo(u"FDCuentasXPagarXCobrar"_s,
           u"SELECT Id, Fecha, SaldoXPagar, SaldoXCobrar FROM Tbl_Hist_CuentasXPagarXCobrar WHERE Id = "
           u"(SELECT MAX(G.Id) FROM Tbl_Hist_CuentasXPagarXCobrar G WHERE G.Fecha <= :fin)"_s,
           {u"SaldoXPagar"_s, u"SaldoXCobrar"_s});
    // This has to come after every section, so that suma finds them all by name.
    sets << totales(sets);
    return sets;
}

QString fechaBalance(const QDate& dia) {
    // The locale is built once; MMM gives the short Spanish month name.
    static const QLocale spanish(QLocale::Spanish, QLocale::Mexico);
    return spanish.toString(dia, u"dd/MMM/yyyy"_s);
}

} // namespace reports
