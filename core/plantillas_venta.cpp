/*
 * Builds the datasets that the sale-document templates are designed against. It runs one query per
 * dataset and hands each to the report after exec(), so the templates see real column names.
 * DSQTicket holds a single real sale line with its joins. DSConLetra is a fixed one-row table.
 * DSQClientes and DSDevoluciones are queried with a key of 0, so they carry their columns and no
 * rows.
 */
#include "core/plantillas_venta.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

using vt::report::SqlDataset;
using vt::report::TableDataset;

namespace core {

void agregarDatasetsNotas(vt::report::Report& report, const QSqlDatabase& db) {
    // The subquery picks the lowest Id in tblctrl_kardexventas, so the sample is the first sale
    // line ever written. With no sales at all it yields no rows but still the columns. The LEFT
    // JOINs keep that line when its note, user or product row is missing.
    vt::db::Query ticket(
        db, QStringLiteral(
                "SELECT s.Efectivo AS PagoEfectivo, s.Tarjeta AS PagoTarjeta, s.Cheque AS PagoCheque, "
                "s.EfectivoPagado AS EfectivoPagado, s.Cambio AS Cambio, u.Nombre AS NomUsuario, "
                "'' AS NomVendedor, a.Nombre AS nombre, a.Cantidad * a.Precio AS subtotal, a.Id AS id, "
                "a.Producto AS producto, a.Cantidad AS cantidad, a.Precio AS precio, a.Costo AS costo, "
                "a.Fecha AS fecha, a.Cancelado AS cancelado, a.Saldo AS saldo, a.PrecioSIVA AS precioSIVA, "
                "a.TotalIVA AS TotalIVA, b.* "
                "FROM tblctrl_kardexventas a "
                "LEFT JOIN tblctrl_saldosventas s ON s.Id = a.Saldo "
                "LEFT JOIN tblcat_usuarios u ON u.Id = a.Usuario "
                "LEFT JOIN view_productos b ON b.id = a.Producto "
                "WHERE a.Id = (SELECT min(Id) FROM tblctrl_kardexventas)"));
    // The query runs here, before its handle is passed on, so the dataset receives an executed
    // result.
    ticket.exec();
    report.addDataset(std::make_shared<SqlDataset>(
        QStringLiteral("DSQTicket"), ticket.raw(),
        QStringList{QStringLiteral("PagoEfectivo"), QStringLiteral("PagoTarjeta"),
                    QStringLiteral("PagoCheque"), QStringLiteral("EfectivoPagado"), QStringLiteral("Cambio"),
                    QStringLiteral("subtotal"), QStringLiteral("precio"), QStringLiteral("costo"),
                    QStringLiteral("precio3"), QStringLiteral("precio4"), QStringLiteral("precio5")}));

    // One row with one column, conletra, whose value is the text "letra", so the template has a
    // field to place.
    report.addDataset(std::make_shared<TableDataset>(QStringLiteral("DSConLetra"),
                                                     QStringList{QStringLiteral("conletra")},
                                                     QList<QVariantList>{{QStringLiteral("letra")}}));

    // No customer and no note while designing: the columns only.
    vt::db::Query clientes(db, QStringLiteral("SELECT * FROM tblcat_clientes WHERE Id = :id"));
    clientes.bind(QStringLiteral("id"), 0).exec();
    report.addDataset(std::make_shared<SqlDataset>(QStringLiteral("DSQClientes"), clientes.raw()));

    // The a.* and b.* columns come back under the names the driver gives them. Binding folio 0
    // leaves the result with columns and no rows.
    vt::db::Query devoluciones(db, QStringLiteral("SELECT a.*, b.* FROM tblctrl_kardexventas a "
                                                  "LEFT JOIN view_productos b ON b.id = a.Producto "
                                                  "WHERE a.Saldo = :folio"));
    devoluciones.bind(QStringLiteral("folio"), 0).exec();
    report.addDataset(std::make_shared<SqlDataset>(
        QStringLiteral("DSDevoluciones"), devoluciones.raw(),
        QStringList{QStringLiteral("Precio"), QStringLiteral("Costo"), QStringLiteral("precio3"),
                    QStringLiteral("precio4"), QStringLiteral("precio5")}));
}

} // namespace core
