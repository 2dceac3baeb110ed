/*
 * Prints a sales note through a report template. impresionNota picks the template, printer, copies
 * and mode from the cash or credit settings. cargarNota selects the printer, loads the template
 * and calls datosNota, which runs the note's queries and adds the DSQTicket, DSQClientes,
 * DSConLetra and DSDatosEmpresa datasets plus the NomCliente variable. imprimirNota runs this
 * chain and then prints copies or hands the prepared report to a preview callback. LineasNota
 * wraps the lines' SQL dataset and replaces its subtotal column with amounts computed once, when
 * the dataset is built.
 */
#include "sales/nota.h"

#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/money_cents.h"
#include "platform/paths.h"
#include "sales/venta.h"

#include <memory>

using vt::Money;
using vt::db::Query;
using vt::report::SqlDataset;
using vt::report::TableDataset;

namespace sales {

namespace {

// The note's lines as a template reads them, with each line's `subtotal` as the
// customer pays it: its amount before tax in cents plus its tax in cents. So the
// printed amounts add up to the printed total (their sum) and to the note.
class LineasNota : public vt::report::Dataset {
public:
    // Every subtotal is computed here, once, so value() only looks them up.
    explicit LineasNota(std::shared_ptr<SqlDataset> lineas)
        : Dataset(lineas->name())
        , m_lineas(std::move(lineas)) {
        // The column positions are looked up by name once for the whole loop, not once per row.
        m_subtotal = m_lineas->column(QStringLiteral("subtotal"));
        const int cantidad = m_lineas->column(QStringLiteral("cantidad"));
        const int precioSinIva = m_lineas->column(QStringLiteral("precioSIVA"));
        const int iva = m_lineas->column(QStringLiteral("TotalIVA"));
        for (int r = 0; r < m_lineas->rowCount(); ++r) {
            const QVariant sinIva = m_lineas->value(r, precioSinIva);
            Money importe;
            // With no PrecioSIVA, the query's subtotal (the quantity times the stored price) is
            // only rounded to cents.
            if (sinIva.isNull()) {
                // A line that kept only its price as sold: the quantity times it.
                importe = vt::cents(m_lineas->value(r, m_subtotal).value<Money>());
            } else {
                // The pre-tax price times the quantity, plus the line's tax, rounded to cents:
                // price before tax 100.00, quantity 2 and tax 32.00 give 232.00.
                const Money antes =
                    Money::fromDouble(sinIva.toDouble()).times(m_lineas->value(r, cantidad).toDouble(), 2);
                importe = vt::cents(antes + Money::fromDouble(m_lineas->value(r, iva).toDouble()));
            }
            // One entry per row, in row order, so value() can index the list by row.
            m_importes.append(QVariant::fromValue(importe));
        }
        indexColumns();
    }
    int rowCount() const override { return m_lineas->rowCount(); }
    QStringList columns() const override { return m_lineas->columns(); }
    QVariant value(int row, int column) const override {
        // Only the subtotal column is replaced. Every other column, and any row outside the list,
        // is read from the wrapped dataset.
        if (column == m_subtotal && row >= 0 && row < m_importes.size())
            return m_importes.at(row);
        return m_lineas->value(row, column);
    }
    bool momentAt(int row, int column, QDate* day, QTime* time) const override {
        return m_lineas->momentAt(row, column, day, time);
    }

private:
    std::shared_ptr<SqlDataset> m_lineas;
    int m_subtotal = -1;
    QList<QVariant> m_importes;
};

} // namespace

// Credit notes use the NotaPICredito template and the credit printer, copies and mode; cash notes
// use NotaPI and the cash settings.
ImpresionNota impresionNota(const core::ConfigCache& conf, bool credito) {
    ImpresionNota n;
    if (credito) {
        n.plantilla = QStringLiteral("NotaPICredito");
        n.impresora = conf.ConfIVentaCredito;
        n.copias = conf.ConfCVentaCredito;
        n.modo = conf.ConfHVentaCredito;
    } else {
        n.plantilla = QStringLiteral("NotaPI");
        n.impresora = conf.ConfIVenta;
        n.copias = conf.ConfCVenta;
        n.modo = conf.ConfHVenta;
    }
    return n;
}

void datosNota(vt::report::Report& r, const QSqlDatabase& db, qint64 folio, bool precioSinIva) {
    // With precioSinIva, the pre-tax price is scaled by 10000 and rounded to a whole number, which
    // is the same ten-thousandths unit as Money: 86.2069 becomes 862069.
    const QString precio = precioSinIva ? QStringLiteral("CAST(ROUND(a.PrecioSIVA * 10000) AS BIGINT)")
                                        : QStringLiteral("a.Precio");
    Query ticket(
        db,
        QStringLiteral(
            // Only the note's products: a plain join of the view would read the
            // whole catalogue into a temporary table on SQLite.
            "WITH b AS MATERIALIZED (SELECT * FROM view_productos WHERE id IN "
            "(SELECT k.Producto FROM tblctrl_kardexventas k WHERE k.Saldo = :folio)) "
            "SELECT s.Efectivo AS PagoEfectivo, s.Tarjeta AS PagoTarjeta, s.Cheque AS PagoCheque, "
            "s.EfectivoPagado AS EfectivoPagado, s.Cambio AS Cambio, "
            "(SELECT u.Nombre FROM tblcat_usuarios u WHERE u.Id = a.Usuario) AS NomUsuario, "
            "(SELECT v.Nombre FROM tbl_app_vendedores v WHERE v.Id = a.Vendedor) AS NomVendedor, "
            "a.Nombre AS nombre, CAST(ROUND(a.Cantidad * a.Precio) AS BIGINT) AS subtotal, a.Id AS id, "
            "a.Producto AS producto, a.Cantidad AS cantidad, ") +
            precio +
            QStringLiteral(
                " AS precio, a.Costo AS costo, "
                "a.Fecha AS fecha, a.Cancelado AS cancelado, a.Saldo AS saldo, a.PrecioSIVA AS precioSIVA, "
                "a.TotalIVA AS TotalIVA, b.* "
                "FROM tblctrl_kardexventas a "
                "LEFT JOIN tblctrl_saldosventas s ON s.Id = a.Saldo "
                "LEFT JOIN b ON b.id = a.Producto "
                "WHERE a.Saldo = :folio ORDER BY a.Id"));
    // The ticket query selects the header's payments, the user and seller names, each line and its
    // product's catalogue columns, in line-id order.
    ticket.bind(QStringLiteral("folio"), folio).exec();
    r.addDataset(std::make_shared<LineasNota>(std::make_shared<SqlDataset>(
        QStringLiteral("DSQTicket"), ticket.raw(),
        QStringList{QStringLiteral("PagoEfectivo"), QStringLiteral("PagoTarjeta"),
                    QStringLiteral("PagoCheque"), QStringLiteral("EfectivoPagado"), QStringLiteral("Cambio"),
                    QStringLiteral("subtotal"), QStringLiteral("precio"), QStringLiteral("costo"),
                    QStringLiteral("precio3"), QStringLiteral("precio4"), QStringLiteral("precio5")})));

    Query nota(db, QStringLiteral("SELECT Cliente, Total FROM tblctrl_saldosventas WHERE Id = :folio"));
    nota.bind(QStringLiteral("folio"), folio).exec();
    // A folio with no header row gives customer 0 and a zero total, so the legend reads zero.
    const bool hay = nota.next();
    const qint64 cliente = hay ? nota.integer(QStringLiteral("Cliente")) : 0;
    const Money total = hay ? nota.money(QStringLiteral("Total")) : Money();

    Query clientes(db, QStringLiteral("SELECT * FROM tblcat_clientes WHERE Id = :cliente"));
    clientes.bind(QStringLiteral("cliente"), cliente).exec();
    auto dsClientes = std::make_shared<SqlDataset>(QStringLiteral("DSQClientes"), clientes.raw(),
                                                   QStringList{QStringLiteral("LimiteCredito")});
    const int nombre = dsClientes->column(QStringLiteral("Nombre"));
    // The customer's name comes from the first row's Nombre. When no customer row is found, the
    // generic name is used.
    const QString nomCliente = dsClientes->rowCount() > 0 ? dsClientes->value(0, nombre).toString()
                                                          : QStringLiteral("Publico En General");
    r.addDataset(dsClientes);
    r.setVariable(QStringLiteral("NomCliente"), nomCliente);

    // A one-row, one-column table that holds the legend for the note's total.
    r.addDataset(std::make_shared<TableDataset>(QStringLiteral("DSConLetra"),
                                                QStringList{QStringLiteral("conletra")},
                                                QList<QVariantList>{{conLetra(total)}}));

    // The company view is read whole, with no filter.
    Query empresa(db, QStringLiteral("SELECT * FROM View_App_Datos"));
    empresa.exec();
    r.addDataset(std::make_shared<SqlDataset>(QStringLiteral("DSDatosEmpresa"), empresa.raw()));
}

void cargarNota(vt::report::Report& r, const QSqlDatabase& db, qint64 folio, const ImpresionNota& como,
                bool precioSinIva) {
    r.selectPrinter(como.impresora);
    // A missing template is only logged, and the data is loaded anyway, so the failure shows up
    // later when the report is prepared or printed.
    if (!r.loadFromFile(
            vt::paths::path(QStringLiteral("Reportes/") + como.plantilla + QStringLiteral(".vtr"))))
        qCWarning(lcSales) << "note template missing:" << como.plantilla;
    datosNota(r, db, folio, precioSinIva);
}

void imprimirNota(const QSqlDatabase& db, qint64 folio, const ImpresionNota& como,
                  const std::function<void()>& entreCopias,
                  const std::function<void(vt::report::Report&)>& vista) {
    // Any mode other than direct printing or preview returns before any query runs.
    if (como.modo != ImpresionNota::Directo && como.modo != ImpresionNota::Vista)
        return;
    vt::report::Report r;
    // Printing always uses the price as sold, because precioSinIva keeps its default of false
    // here.
    cargarNota(r, db, folio, como);
    if (como.modo == ImpresionNota::Vista) {
        // A preview is prepared once and ignores the copy count. With no vista callback, the
        // prepared report is simply dropped.
        r.prepare();
        if (vista)
            vista(r);
        return;
    }
    // A copy count of zero or less prints nothing. Each copy is prepared again before one copy is
    // printed.
    for (int i = 0; i < como.copias; ++i) {
        r.prepare();
        QString error;
        // A refused copy throws at once, after any earlier copies have already printed.
        if (!r.print(1, nullptr, &error))
            throw vt::BusinessError(QStringLiteral("No fue posible imprimir la nota ") +
                                    QString::number(folio) + QStringLiteral(": ") + error);
        // The callback runs between copies only, never after the last one.
        if (i + 1 < como.copias && entreCopias)
            entreCopias();
    }
}

} // namespace sales
