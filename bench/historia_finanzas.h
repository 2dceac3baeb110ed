#pragma once

// Five years of a store's invoicing, quotations and finance, generated in SQL on
// either engine, on top of the sales notes and credit payments of the history
// of bench/historia.h: CFDI 3.3 invoices with their stored XML over a fifth of the notes,
// payment complements over an eighth of the payments, bank movements over four
// accounts, expenses and other income, saved quotations with their lines and
// post-dated cheques. Rows are written as the program writes them: moments as
// the engine stores them, money in ten-thousandths, signed amounts of finance,
// the invoiced markers of the notes and payments.

#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

namespace bench::historia {

using namespace Qt::StringLiterals;

struct Tamanos {
    int facturas = 108660; // at most: every fifth note
    int movimientosBanco = 36220;
    int egresos = 18110;
    int cotizaciones = 54330;
    int lineasPorCotizacion = 4;
    int cheques = 777;
};

// SQL that numbers 1..:cuantos as n.i, for an INSERT … SELECT.
inline QString serie() {
    return u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :cuantos) "_s;
}

class Generador {
public:
    Generador(const QSqlDatabase& db, bool pg, const QDateTime& ahora)
        : m_db(db)
        , m_pg(pg)
        , m_inicio(ahora.addYears(-5))
        , m_minutos(m_inicio.secsTo(ahora) / 60) {}

    // A moment `expr` minutes after the start of the history, as the engine stores it.
    QString momento(const QString& expr) const {
        return m_pg ? u"(CAST(:inicio AS TIMESTAMP) + ("_s + expr + u") * INTERVAL '1 minute')"_s
                    : u"datetime(:inicio, '+' || ("_s + expr + u") || ' minutes')"_s;
    }
    // The i-th of `cuantos` moments spread evenly over the five years.
    QString repartido(const QString& i, int cuantos) const {
        return momento(u"CAST("_s + i + u" AS BIGINT) * "_s + QString::number(m_minutos) + u" / "_s +
                       QString::number(cuantos));
    }

    void ejecutar(const QString& sql, int cuantos) {
        vt::db::Query q(m_db, sql);
        if (sql.contains(u":cuantos"_s))
            q.bind(u"cuantos"_s, cuantos);
        if (sql.contains(u":inicio"_s))
            q.bind(u"inicio"_s, m_inicio);
        q.exec().finish();
    }

    qint64 contar(const QString& tabla) {
        return vt::db::Query(m_db, u"SELECT COUNT(*) FROM "_s + tabla).scalar().toLongLong();
    }

    // CFDI 3.3 invoices: every fifth note (up to `facturas`) is invoiced, its
    // header, its stored document and the note's markers.
    void facturas(const Tamanos& t) {
        vt::db::Transaction tx(m_db);
        // Invoice k covers the note with Id 5k.
        const QString k = u"(v.Id / 5)"_s;
        ejecutar(u"UPDATE tblctrl_saldosventas SET Factura = Id / 5, FechaFactura = Fecha, "
                 u"ClienteFactura = Cliente WHERE Id % 5 = 0 AND Id / 5 <= :cuantos"_s,
                 t.facturas);
        ejecutar(u"INSERT INTO tbl_app_saldosCFDI (Folio, Cliente, RFCCliente, Subtotal, IVA, Total, "
                 u"TotalConLetra, ImpuestoNombre, Cuenta, Metodo) SELECT "_s +
                     k +
                     u", v.Cliente, 'XAXX010101000', v.Total * 100 / 116, v.Total - v.Total * 100 / 116, "
                     u"v.Total, 'CIENTO DIECISEIS PESOS 00/100 M.N.', 'IVA', '', 'PUE' "
                     u"FROM tblctrl_saldosventas v WHERE v.Factura <> 0 AND v.Id % 5 = 0 ORDER BY v.Id"_s,
                 t.facturas);
        ejecutar(u"INSERT INTO Tbl_app_CFDIs (Folio, Serie, Fecha, CFDI, VersionTimbrado, UUID, "
                 u"FechaTimbrado, SelloCFD, NumeroDeCertificadoSAT, SelloSAT, CadenaOriginalTimbre, "
                 u"CertificadoEmisor, LugarExpedicion, MetodoPago, Cuenta, UsoCFDI, Resultado) SELECT "_s +
                     documento(k, k, u"v.Total"_s, u"I"_s) +
                     u" FROM tblctrl_saldosventas v "
                     u"WHERE v.Factura <> 0 AND v.Id % 5 = 0 ORDER BY v.Id"_s,
                 t.facturas);
        ejecutar(u"UPDATE Tbl_App_Consecutivos SET FacturaConsecutivo = :cuantos"_s, t.facturas);
        tx.commit();
    }

    // Payment complements: every payment whose Id is a multiple of eight, its
    // folio the payment's Id and "P".
    void complementos() {
        vt::db::Transaction tx(m_db);
        const QString k = u"p.Id"_s;
        ejecutar(u"UPDATE TblCtrl_SaldosCredito SET Factura = CAST(Id AS VARCHAR(20)) || 'P', "
                 u"FechaFactura = Fecha WHERE Id % 8 = 0"_s,
                 0);
        ejecutar(
            u"INSERT INTO Tbl_App_SaldosCFDIPagos (Folio, Cliente, RFCCliente) SELECT p.Factura, "
            u"p.Cliente, 'XAXX010101000' FROM TblCtrl_SaldosCredito p WHERE p.Id % 8 = 0 ORDER BY p.Id"_s,
            0);
        ejecutar(u"INSERT INTO Tbl_app_CFDIs (Folio, Serie, Fecha, CFDI, VersionTimbrado, UUID, "
                 u"FechaTimbrado, SelloCFD, NumeroDeCertificadoSAT, SelloSAT, CadenaOriginalTimbre, "
                 u"CertificadoEmisor, LugarExpedicion, MetodoPago, Cuenta, UsoCFDI, Resultado) SELECT "_s +
                     documento(k, u"p.Factura"_s, u"p.Cantidad"_s, u"P"_s) +
                     u" FROM TblCtrl_SaldosCredito p WHERE p.Id % 8 = 0 ORDER BY p.Id"_s,
                 0);
        ejecutar(u"UPDATE Tbl_App_Consecutivos SET FacturaPagosConsecutivo = "
                 u"(SELECT COALESCE(MAX(Id), 0) FROM TblCtrl_SaldosCredito)"_s,
                 0);
        tx.commit();
    }

    // Four accounts and their movements (a third withdrawals), balances to match.
    void bancos(const Tamanos& t) {
        vt::db::Transaction tx(m_db);
        ejecutar(u"INSERT INTO tbl_app_cuentasbancos (Cuenta, Banco, Saldo) VALUES "
                 u"('0143256781', 'BANORTE', 0), ('6550123489', 'BBVA', 0), "
                 u"('0201987654', 'SANTANDER', 0), ('4011223344', 'HSBC', 0)"_s,
                 0);
        ejecutar(serie() +
                     u"INSERT INTO tbl_app_bancos (Cuenta, Tipo, Cantidad, Concepto, Fecha) SELECT "
                     u"(SELECT MIN(Id) FROM tbl_app_cuentasbancos) + (i * 7) % 4, "
                     u"CASE WHEN i % 3 = 0 THEN 1 ELSE 2 END, "
                     u"CASE WHEN i % 3 = 0 THEN -1 ELSE 1 END * (10000 + (i * 7919) % 250000000), "
                     u"CASE WHEN i % 3 = 0 THEN 'Pago a proveedor ' ELSE 'Depósito de ventas ' END || i, "_s +
                     repartido(u"i"_s, t.movimientosBanco) + u" FROM n"_s,
                 t.movimientosBanco);
        ejecutar(u"UPDATE tbl_app_cuentasbancos SET Saldo = (SELECT COALESCE(SUM(m.Cantidad), 0) "
                 u"FROM tbl_app_bancos m WHERE m.Cuenta = tbl_app_cuentasbancos.Id)"_s,
                 0);
        tx.commit();
    }

    // Twelve categories and the expenses and other income (four in five expenses).
    void egresos(const Tamanos& t) {
        vt::db::Transaction tx(m_db);
        ejecutar(serie() + u"INSERT INTO tbl_app_categoriasfinanzas (Categoria) "
                           u"SELECT 'Categoría ' || i FROM n"_s,
                 12);
        ejecutar(
            serie() +
                u"INSERT INTO tbl_app_movimientosfinanzas (Titulo, Categoria, Tipo, Cantidad, "
                u"Descripcion, Fecha) SELECT CASE WHEN i % 5 = 0 THEN 'Ingreso ' ELSE 'Gasto ' END || i, "
                u"(SELECT MIN(Id) FROM tbl_app_categoriasfinanzas) + (i * 5) % 12, "
                u"CASE WHEN i % 5 = 0 THEN 2 ELSE 1 END, "
                u"CASE WHEN i % 5 = 0 THEN 1 ELSE -1 END * (5000 + (i * 104729) % 80000000), "
                u"'Movimiento del día ' || i, "_s +
                repartido(u"i"_s, t.egresos) + u" FROM n"_s,
            t.egresos);
        tx.commit();
    }

    // Saved quotations (a third without customer) and their lines.
    void cotizaciones(const Tamanos& t) {
        vt::db::Transaction tx(m_db);
        ejecutar(
            serie() + u"INSERT INTO tblctrl_saldoscotizaciones (Fecha, Cliente, Total, Nombre) SELECT "_s +
                repartido(u"i"_s, t.cotizaciones) +
                u", CASE WHEN i % 3 = 0 THEN 0 ELSE 1 + (i * 37) % (SELECT COUNT(*) FROM tblcat_clientes) "
                u"END, 100000 + (i * 7919) % 30000000, 'Cotización ' || i FROM n"_s,
            t.cotizaciones);
        ejecutar(serie() +
                     u"INSERT INTO tblctrl_kardexcotizaciones (Saldo, Producto, Cantidad, Precio, Costo, "
                     u"Fecha, Nombre) SELECT c.Id, 'BAL' || (1000 + (c.Id * n.i) % 5000), n.i, "
                     u"10000 + (c.Id * 31 + n.i) % 9000000, 5000 + (c.Id * 17) % 4000000, c.Fecha, "
                     u"'BALATA DELANTERA ' || n.i FROM tblctrl_saldoscotizaciones c CROSS JOIN n "
                     u"ORDER BY c.Id, n.i"_s,
                 t.lineasPorCotizacion);
        tx.commit();
    }

    // Post-dated cheques, the last few falling due around now.
    void cheques(const Tamanos& t) {
        vt::db::Transaction tx(m_db);
        ejecutar(serie() +
                     u"INSERT INTO tbl_app_cheques (NoCheque, Cuenta, Cantidad, Proveedor, FechaEmision, "
                     u"FechaVencimiento, Status) SELECT CAST(100000 + i AS VARCHAR(20)), "
                     u"(SELECT MIN(Id) FROM tbl_app_cuentasbancos) + i % 4, 100000 + (i * 7919) % 900000000, "
                     u"'PROVEEDOR ' || (i % 40), "_s +
                     repartido(u"i"_s, t.cheques) + u", "_s + repartido(u"i + 30"_s, t.cheques) +
                     u", 'Activo' FROM n"_s,
                 t.cheques);
        tx.commit();
    }

    void todo(const Tamanos& t, QTextStream& out) {
        const auto paso = [&](const char* que, auto&& f) {
            QElapsedTimer r;
            r.start();
            f();
            out << "  " << que << ": " << r.elapsed() << " ms" << Qt::endl;
        };
        paso("invoices", [&] { facturas(t); });
        paso("payment complements", [&] { complementos(); });
        paso("bank movements", [&] { bancos(t); });
        paso("expenses", [&] { egresos(t); });
        paso("quotations", [&] { cotizaciones(t); });
        paso("cheques", [&] { cheques(t); });
    }

private:
    // The columns of a stored CFDI numbered `numero` with folio `folio` (SQL
    // expressions) of amount `total`, of kind I (invoice) or P (payment complement):
    // the whole stamped XML, as long as a one-line invoice is.
    QString documento(const QString& numero, const QString& folio, const QString& total,
                      const QString& tipo) const {
        const QString f = u"CAST("_s + folio + u" AS VARCHAR(30))"_s;
        const QString uuid = u"'5F1C2D3E-AAAA-4BBB-8CC"_s + tipo + u"-' || SUBSTR(CAST(1000000000000 + "_s +
                             numero + u" AS VARCHAR(20)), 2, 12)"_s;
        const QString xml =
            u"'<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante "
            u"xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
            u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            u"xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 "
            u"http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd\" "
            u"Version=\"3.3\" Serie=\"A\" Folio=\"' || "_s +
            f + u" || '\" Fecha=\"2024-03-05T16:07:42\" Sello=\"' || "_s + sello() +
            u" || '\" FormaPago=\"01\" NoCertificado=\"30001000000400002434\" Certificado=\"' || "_s +
            sello() + u" || '\" SubTotal=\"100.00\" Moneda=\"MXN\" Total=\"' || CAST("_s + total +
            u" AS VARCHAR(30)) || '\" TipoDeComprobante=\""_s + tipo +
            u"\" MetodoPago=\"PUE\" LugarExpedicion=\"64000\"><cfdi:Emisor Rfc=\"EKU9003173C9\" "
            u"Nombre=\"REFACCIONARIA\" RegimenFiscal=\"601\"/><cfdi:Receptor Rfc=\"XAXX010101000\" "
            u"UsoCFDI=\"G01\"/><cfdi:Conceptos><cfdi:Concepto ClaveProdServ=\"25174800\" Cantidad=\"1\" "
            u"ClaveUnidad=\"H87\" Descripcion=\"BALATA DELANTERA CERAMICA\" ValorUnitario=\"100.00\" "
            u"Importe=\"100.00\"/></cfdi:Conceptos><cfdi:Complemento><tfd:TimbreFiscalDigital "
            u"Version=\"1.1\" UUID=\"' || "_s +
            uuid + u" || '\" FechaTimbrado=\"2024-03-05T16:08:01\" SelloSAT=\"' || "_s + sello() +
            u" || '\"/></cfdi:Complemento></cfdi:Comprobante>'"_s;
        return f + u", 'A', '2024-03-05T16:07:42', "_s + xml + u", '1.1', "_s + uuid +
               u", '2024-03-05T16:08:01', "_s + sello() + u", '30001000000400002495', "_s + sello() +
               u", '||1.1|' || "_s + uuid +
               u" || '|', '30001000000400002434', '64000', 'PUE', '', 'G01', 'OK'"_s;
    }
    // A seal-sized text (344 characters of base64).
    static QString sello() {
        return u"'"_s + QString(u"TWFudWVsIGRlIGxhIFZlZ2EgQ29ydGF6YXIgZXN0dXZvIGFxdWkg"_s).repeated(6) +
               u"QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQQ=='"_s;
    }

    QSqlDatabase m_db;
    bool m_pg;
    QDateTime m_inicio;
    qint64 m_minutos;
};

} // namespace bench::historia
