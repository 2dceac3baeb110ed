// A short month of a store replayed through the program's own rules, on both
// engines: sales in pesos and in dollars at rates of two decimals, with the tax
// added and without, paid in cash, by card, by cheque, mixed and on credit, a
// partial return, customer payments, a seller's commission, an invoice and its
// payment complement, a purchase on credit of a peso part and a dollar part and a
// partial payment to the supplier, bank movements, an expense paid from the bank,
// a post-dated cheque and a fixed asset. Every figure the reports give is checked
// against a ledger this test keeps apart, in whole numbers of cents.

#include "invoicing/comprobantes.h"
#include "invoicing/openssl_sellado.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/money_cents.h"
#include "purchasing/activos.h"
#include "purchasing/bancos.h"
#include "purchasing/cheques.h"
#include "purchasing/compras.h"
#include "purchasing/cuentas_por_pagar.h"
#include "purchasing/egresos.h"
#include "reports/balance_general.h"
#include "reports/corte_caja.h"
#include "reports/listados.h"
#include "reports/ventas.h"
#include "sales/credito.h"
#include "sales/pago.h"
#include "sales/postventa.h"
#include "sales/venta.h"
#include "tests/reports/semilla.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QTest>

#include <map>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

// ---- the ledger: amounts in cents, prices in ten-thousandths, quantities in thousandths

qint64 redondeo(qint64 n, qint64 d) { // n / d, half away from zero (n >= 0)
    return (2 * n + d) / (2 * d);
}

struct Articulo {
    QString id;
    qint64 precioCentavos; // in its currency
    bool dolares;
    bool exento;
};

const Articulo kBalata{u"USD-1010"_s, 1010, true, false};
const Articulo kSensor{u"USD-0333"_s, 333, true, false};
const Articulo kBomba{u"USD-1234"_s, 1234, true, false};
const Articulo kFaro{u"USD-0777"_s, 777, true, false};
const Articulo kBanda{u"MXN-3333"_s, 3333, false, false};
const Articulo kFusible{u"MXN-0099"_s, 99, false, false};
const Articulo kManual{u"MXN-5828"_s, 5828, false, true}; // exempt

struct Renglon {
    Articulo articulo;
    qint64 milesimas; // quantity
};

// The unit price in pesos (ten-thousandths) at a rate in hundredths.
qint64 unitario(const Articulo& a, qint64 tipo) {
    return a.dolares ? a.precioCentavos * tipo : a.precioCentavos * 100;
}
qint64 importe(const Renglon& r, qint64 tipo) {
    return redondeo(unitario(r.articulo, tipo) * r.milesimas, 100'000);
}
qint64 impuesto(qint64 centavos) {
    return redondeo(centavos * 16, 100);
}
qint64 totalDe(const QList<Renglon>& renglones, qint64 tipo, bool conIva) {
    qint64 t = 0;
    for (const Renglon& r : renglones) {
        const qint64 a = importe(r, tipo);
        t += a + (conIva && !r.articulo.exento ? impuesto(a) : 0);
    }
    return t;
}

QString centavos(qint64 c) {
    return Money::fromUnits(c * 100).toString(2);
}

enum class Forma { Efectivo, Tarjeta, Cheque, Mixto, Credito };

struct Venta {
    QDate dia;
    int usuario;
    qint64 tipo; // rate in hundredths
    bool conIva;
    Forma forma;
    QList<Renglon> renglones;
    bool vendedor = false;
    qint64 entregado = 0; // cash handed over, cents (cash and mixed)
};

const QDate kDia1(2024, 3, 4);
const QDate kDia2(2024, 3, 5);
const QDate kDia3(2024, 3, 6);

QList<Venta> ventas() {
    return {
        {kDia1, 1, 1725, true, Forma::Efectivo, {{kBalata, 1000}, {kBanda, 3000}}, false, 50000},
        {kDia1, 2, 1725, true, Forma::Tarjeta, {{kSensor, 2500}}},
        {kDia1, 1, 1725, true, Forma::Cheque, {{kBomba, 7000}}},
        {kDia1, 2, 1725, true, Forma::Mixto, {{kFusible, 7000}, {kBalata, 2000}}, true, 10000},
        {kDia1, 1, 1725, true, Forma::Credito, {{kBalata, 3000}, {kManual, 2500}}, true},
        {kDia2, 2, 1750, true, Forma::Efectivo, {{kSensor, 1000}}, false, 6760},
        {kDia2, 1, 1750, true, Forma::Tarjeta, {{kFaro, 1000}}, true},
        {kDia3, 1, 1875, false, Forma::Efectivo, {{kBalata, 1000}, {kBanda, 3000}}, false, 100000},
        {kDia3, 2, 1875, false, Forma::Cheque, {{kFaro, 3000}}},
        {kDia3, 1, 1875, false, Forma::Credito, {{kSensor, 1000}}, true},
        // A counter order of 150 fuses, one line each: a cent of commission
        // hangs on how the lines' commissions are summed.
        {kDia3, 1, 1875, false, Forma::Efectivo, QList<Renglon>(150, {kFusible, 1000}), true, 20000},
    };
}

QString cantidadTexto(qint64 milesimas) {
    return QString::number(double(milesimas) / 1000.0);
}

QStringList columna(const reports::Datasets& sets, const QString& dataset, const QString& col) {
    return semilla::columna(sets, dataset, col);
}

} // namespace

class TestMesCentavos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mes();
};

void TestMesCentavos::mes() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    semilla::fila(db, u"tblcat_usuarios"_s,
                  {{u"Id"_s, 2}, {u"Nombre"_s, u"Beto Ruiz"_s}, {u"Usuario"_s, u"beto"_s}});
    for (const Articulo& a : {kBalata, kSensor, kBomba, kFaro, kBanda, kFusible, kManual}) {
        Producto p;
        p.id = a.id;
        p.precio = {double(a.precioCentavos) / 100.0, 0, 0, 0, 0};
        p.moneda = a.dolares ? u"Dólares"_s : u"Pesos"_s;
        p.exento = a.exento;
        p.existencia = 1000;
        addProducto(db, p);
    }
    Cliente c;
    c.nombre = u"Taller Gómez"_s;
    c.limite = 100000;
    const qint64 taller = addCliente(db, c);
    const qint64 ana = addVendedor(db, u"Ana"_s, 3.5);

    // ---- the sales, each paid exactly as the payment dialog shows it
    QList<qint64> folios;
    QList<qint64> totales;                                        // the ledger's, cents
    std::map<std::pair<QDate, int>, std::array<qint64, 3>> corte; // cash, card, cheque of cash notes
    std::map<QDate, qint64> porDia;
    qint64 credito = 0;
    int hora = 9;
    for (const Venta& v : ventas()) {
        vt::clock::ScopedFixed reloj(QDateTime(v.dia, QTime(hora++ % 12 + 8, 15)));
        sales::Ticket ticket(db);
        for (const Renglon& r : v.renglones)
            ticket.agregar(*sales::productoVenta(db, r.articulo.id), cantidadTexto(r.milesimas), {},
                           {v.conIva, 16, double(v.tipo) / 100.0});
        const qint64 total = totalDe(v.renglones, v.tipo, v.conIva);
        QCOMPARE(ticket.total().toString(2), centavos(total));
        const QString mostrado = centavos(total);
        sales::Pago pago;
        pago.total = ticket.total();
        pago.vendedor = v.vendedor ? ana : 0;
        std::array<qint64, 3> formas{0, 0, 0};
        switch (v.forma) {
        case Forma::Efectivo:
            pago.efectivo = *sales::importeDeCaja(centavos(v.entregado));
            formas[0] = total;
            break;
        case Forma::Tarjeta:
            pago.tarjeta = *sales::importeDeCaja(mostrado);
            formas[1] = total;
            break;
        case Forma::Cheque:
            pago.cheque = *sales::importeDeCaja(mostrado);
            formas[2] = total;
            break;
        case Forma::Mixto:
            pago.efectivo = *sales::importeDeCaja(centavos(v.entregado));
            pago.tarjeta = *sales::importeDeCaja(centavos(total - v.entregado));
            formas = {v.entregado, total - v.entregado, 0};
            break;
        case Forma::Credito:
            pago.credito = true;
            pago.cliente = taller;
            credito += total;
            break;
        }
        const auto caja = [](Money m) { return m.isZero() ? u"0"_s : m.toString(2); };
        QCOMPARE(sales::cambioConTarjetaOCheque(pago.cambio(), caja(pago.tarjeta), caja(pago.cheque)), false);
        sales::validarAceptar(db, pago, {}, std::nullopt);
        folios << sales::guardarVenta(db, ticket, pago, {v.usuario, false});
        totales << total;
        if (!pago.credito) {
            auto& f = corte[{v.dia, v.usuario}];
            for (int i = 0; i < 3; ++i)
                f[i] += formas[i];
        }
        porDia[v.dia] += total;
    }
    // 10.10 dollars at 17.25 with its tax, and three of 33.33 with theirs; then three
    // of those dollar parts with their tax and 2.5 exempt manuals of 58.28.
    QCOMPARE(centavos(totales.at(0)), u"318.10"_s);
    QCOMPARE(centavos(totales.at(4)), u"752.01"_s);

    // ---- day 2: user 2 takes back one of the three 33.33 of the first note; user 1
    // receives 300.00 from the workshop. Day 3: user 2 receives what is shown.
    {
        vt::clock::ScopedFixed reloj(QDateTime(kDia2, QTime(17, 0)));
        const qint64 linea =
            Query(db, u"SELECT Id FROM tblctrl_kardexventas WHERE Saldo = :f AND Producto = :p"_s)
                .bind(u"f"_s, folios.at(0))
                .bind(u"p"_s, kBanda.id)
                .scalar()
                .toLongLong();
        sales::devolverProducto(db, folios.at(0), linea, 1, 2);
    }
    // The line's price as sold, 33.33 with its 16 %, for one unit.
    const qint64 devuelto = redondeo(unitario(kBanda, 0) * 116 / 100, 100);
    QCOMPARE(centavos(devuelto), u"38.66"_s);
    totales[0] -= devuelto;
    corte[{kDia1, 1}][0] -= devuelto;
    porDia[kDia1] -= devuelto;
    {
        const QDateTime ahora(kDia2, QTime(18, 0));
        vt::clock::ScopedFixed reloj(ahora);
        const Money tope = sales::totalAdeudo(db, taller, sales::VistaCredito::Todos, ahora);
        sales::pagarPorCantidad(db, taller, Money::fromPesos(300), tope,
                                {sales::FormaPagoCredito::Efectivo, {}, {}, 1}, ahora);
    }
    {
        const QDateTime ahora(kDia3, QTime(18, 0));
        vt::clock::ScopedFixed reloj(ahora);
        const Money tope = sales::totalAdeudo(db, taller, sales::VistaCredito::Todos, ahora);
        QCOMPARE(tope.toString(2), centavos(credito - 30000));
        sales::pagarPorCantidad(db, taller, *Money::parse(tope.toCurrencyString(QLocale::c()).remove(u'$')),
                                tope, {sales::FormaPagoCredito::TarjetaCredito, {}, {}, 2}, ahora);
    }

    // ---- the notes as stored
    for (int i = 0; i < folios.size(); ++i) {
        const Money guardado =
            Money::fromUnits(Query(db, u"SELECT Total FROM tblctrl_saldosventas WHERE Id = :f"_s)
                                 .bind(u"f"_s, folios.at(i))
                                 .scalar()
                                 .toLongLong());
        QCOMPARE(guardado.toString(4), Money::fromUnits(totales.at(i) * 100).toString(4));
    }

    // ---- the cash cut of every day and user
    const QDate hoy(2024, 3, 31);
    for (const auto& [clave, f] : corte) {
        const auto& [dia, usuario] = clave;
        const reports::Datasets sets = reports::corteDeCaja(db, dia, usuario, hoy, false);
        const QString donde = dia.toString(Qt::ISODate) + u" usuario "_s + QString::number(usuario);
        const QStringList esperado{centavos(f[0]), centavos(f[1]), centavos(f[2])};
        const QStringList real = columna(sets, u"DsTotalesPago"_s, u"TotalEfectivo"_s) +
                                 columna(sets, u"DsTotalesPago"_s, u"TotalTarjeta"_s) +
                                 columna(sets, u"DsTotalesPago"_s, u"TotalCheque"_s);
        QVERIFY2(real == esperado,
                 qPrintable(donde + u": "_s + real.join(u' ') + u" <> "_s + esperado.join(u' ')));
    }
    // The return is in the cut of the user who made it, on the day it was made.
    QCOMPARE(columna(reports::corteDeCaja(db, kDia2, 2, hoy, false), u"DSDevoluciones"_s, u"Importe"_s),
             QStringList{centavos(devuelto)});
    QCOMPARE(columna(reports::corteDeCaja(db, kDia2, 1, hoy, false), u"DSDevoluciones"_s, u"Importe"_s),
             QStringList());
    QCOMPARE(columna(reports::corteDeCaja(db, kDia2, 1, hoy, false), u"DSCobranza"_s, u"CantidadAplicada"_s),
             QStringList{u"300.00"_s});
    QCOMPARE(columna(reports::corteDeCaja(db, kDia3, 2, hoy, false), u"DSCobranza"_s, u"CantidadAplicada"_s),
             (QStringList{centavos(totales.at(4) - 30000), centavos(totales.at(9))}));

    // ---- sales by day, and what the workshop owes
    QStringList dias;
    for (const auto& [dia, total] : porDia)
        dias << centavos(total);
    QCOMPARE(columna(reports::ventasPorDia(db, {kDia1, kDia3}, 0), u"DSVEntas"_s, u"venta"_s), dias);
    QCOMPARE(sales::totalAdeudo(db, taller, sales::VistaCredito::Todos, QDateTime(hoy, QTime(12, 0))),
             Money());

    // ---- the seller's commission: the plain products summed, then shown in cents
    {
        // In 10^-10 of a peso: price (10^-4) × quantity (10^-3) × 35 (3.5 % is 35 × 10^-3).
        qint64 exacto = 0;
        for (const Venta& v : ventas()) {
            if (!v.vendedor)
                continue;
            for (const Renglon& r : v.renglones) {
                qint64 precio = unitario(r.articulo, v.tipo);
                if (v.conIva && !r.articulo.exento)
                    precio = redondeo(precio * 116, 100);
                exacto += precio * r.milesimas * 35;
            }
        }
        const reports::Datasets sets = reports::comisionesVendedores(db, {kDia1, kDia3});
        double suma = 0;
        for (const QString& v : columna(sets, u"FdComVendedores"_s, u"totalComision"_s))
            suma += v.toDouble();
        QCOMPARE(Money::fromDouble(suma).toString(2), centavos(redondeo(exacto, 100'000'000)));
        QCOMPARE(centavos(redondeo(exacto, 100'000'000)), u"53.65"_s);
    }

    // ---- the credit note invoiced, and its payments in the complement
    {
        const qint64 folio = folios.at(4);
        vt::invoicing::NotaFactura nota{folio, true, {}};
        Query q(db, u"SELECT Id, Precio, PrecioSIVA, Cantidad, TotalIVA, Nombre FROM tblctrl_kardexventas "
                    u"WHERE Saldo = :f ORDER BY Id"_s);
        q.bind(u"f"_s, folio).exec();
        while (q.next()) {
            vt::invoicing::LineaNota l;
            l.precio = q.money(u"Precio"_s);
            l.precioSinIva = Money::fromDouble(q.real(u"PrecioSIVA"_s));
            l.cantidad = q.real(u"Cantidad"_s);
            l.totalIva = Money::fromDouble(q.real(u"TotalIVA"_s));
            l.nombre = q.text(u"Nombre"_s);
            l.idLinea = q.integer(u"Id"_s);
            nota.lineas << l;
        }
        q.finish();
        const QString sat = qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/tests/data/sat/csd/"_s;
        vt::invoicing::TOpenSSL sellador;
        sellador.AsignarLlavePrivada(sat + u"EKU9003173C9.key"_s, u"12345678a"_s);
        const auto certificado = vt::invoicing::CertificadoEmisor::leer(sat + u"EKU9003173C9.cer"_s);
        vt::invoicing::Factura33 f;
        f.emisor = {u"EKU9003173C9"_s, u"ESCUELA KEMPER URGATE"_s, u"601"_s, u"42501"_s};
        f.rfcReceptor = u"GOTM800101XY1"_s;
        f.usoCfdi = u"G03"_s;
        f.folio = 1;
        f.fecha = QDateTime(kDia1, QTime(19, 0));
        f.notas = {nota};
        f.impuestos = {16, true, false, false};
        const auto factura = vt::invoicing::construirCfdi33(f, certificado, sellador);
        QCOMPARE(factura.total.toString(2), centavos(totales.at(4)));

        // The receivable is the invoice's amount, so each payment's previous
        // balance, amount and balance left are the invoice's.
        Query k(
            db,
            u"SELECT SaldoAnterior, Cantidad, SaldoActual FROM tblctrl_kardexcredito WHERE Documento = :f "
            u"ORDER BY Id"_s);
        k.bind(u"f"_s, folio).exec();
        Money saldo = factura.total;
        int pagos = 0;
        while (k.next()) {
            ++pagos;
            QCOMPARE(k.money(u"SaldoAnterior"_s).toString(2), saldo.toString(2));
            saldo -= k.money(u"Cantidad"_s);
            QCOMPARE(k.money(u"SaldoActual"_s).toString(2), saldo.toString(2));
        }
        QCOMPARE(pagos, 2);
        QCOMPARE(saldo, Money());
    }

    // ---- day 2: a credit purchase of 4 belts at 123.35 and 4 pads invoiced at 12.34
    // dollars each at 17.35 (214.10 a piece), with 16 % on the subtotal: the lines'
    // taxes rounded one by one would come a cent short
    const qint64 proveedor = Query(db, u"INSERT INTO tblcat_proveedores (Nombre, DiasCredito) "
                                       u"VALUES ('Refacciones del Norte', 30) RETURNING Id"_s)
                                 .insertReturningId();
    const qint64 costoBalata = redondeo(1234 * 1735, 100);
    QCOMPARE(centavos(costoBalata), u"214.10"_s);
    const std::array<std::tuple<Articulo, qint64, qint64>, 2> compradas{
        {{kBanda, 4, 12335}, {kBalata, 4, costoBalata}}};
    qint64 subtotalCompra = 0;
    purchasing::Compra compra;
    compra.iva = 16;
    for (const auto& [a, cantidad, costo] : compradas) {
        compra.lineas << purchasing::nuevaLinea(*purchasing::buscarProductoCompra(db, a.id, true),
                                                double(cantidad), Money::fromUnits(costo * 100), compra);
        subtotalCompra += cantidad * costo;
    }
    purchasing::calcularCompra(db, compra);
    const qint64 totalCompra = subtotalCompra + impuesto(subtotalCompra);
    QCOMPARE(compra.total().toString(2), centavos(totalCompra));
    QCOMPARE(centavos(totalCompra), u"1565.77"_s);
    compra.proveedor = proveedor;
    compra.factura = u"RN-5521"_s;
    compra.credito = true;
    compra.fecha = QDateTime(kDia2, QTime(10, 0));
    compra.fechaPago = purchasing::fechaDePago(compra.fecha, 30);
    {
        vt::clock::ScopedFixed reloj(compra.fecha);
        purchasing::procesarCompra(db, compra, 1);
    }
    // Stock: what was there, less what was sold, plus the return and the purchase.
    std::map<QString, qint64> existencia; // thousandths
    for (const Articulo& a : {kBanda, kBalata})
        existencia[a.id] = 1'000'000;
    for (const Venta& v : ventas())
        for (const Renglon& r : v.renglones)
            if (existencia.count(r.articulo.id))
                existencia[r.articulo.id] -= r.milesimas;
    existencia[kBanda.id] += 1000;
    for (const auto& [a, cantidad, costo] : compradas)
        existencia[a.id] += cantidad * 1000;
    for (const auto& [id, milesimas] : existencia)
        QCOMPARE(qRound64(Query(db, u"SELECT Existencia FROM tblcat_productos WHERE Id = :id"_s)
                              .bind(u"id"_s, id)
                              .scalar()
                              .toDouble() *
                          1000),
                 milesimas);

    // ---- day 3: 500.00 paid on the payable
    const qint64 pagoProveedor = 50000;
    {
        vt::clock::ScopedFixed reloj(QDateTime(kDia3, QTime(11, 0)));
        const qint64 cxp = Query(db, u"SELECT Id FROM tblctrl_cuentasxpagar WHERE Proveedor = :p"_s)
                               .bind(u"p"_s, proveedor)
                               .scalar()
                               .toLongLong();
        purchasing::pagarParcialmente(db, cxp, Money::fromUnits(pagoProveedor * 100), {u"Efectivo"_s, {}});
    }
    const qint64 porPagar = totalCompra - pagoProveedor;
    QCOMPARE(purchasing::adeudos(db, proveedor, QDateTime(kDia3, QTime(12, 0))).total.toString(2),
             centavos(porPagar));
    const reports::Datasets vencimientos = reports::pagosPorVencimiento(db);
    QCOMPARE(columna(vencimientos, u"DSEstadoCuenta"_s, u"Cantidad"_s), QStringList{centavos(totalCompra)});
    QCOMPARE(columna(vencimientos, u"DSEstadoCuenta"_s, u"Saldo"_s), QStringList{centavos(porPagar)});
    const reports::Datasets pagos = reports::historialPagos(db, {kDia1, kDia3});
    QCOMPARE(columna(pagos, u"DSPagos"_s, u"Cantidad"_s), QStringList{centavos(pagoProveedor)});
    QCOMPARE(columna(pagos, u"DSPagos"_s, u"Saldo"_s), QStringList{centavos(porPagar)});

    // ---- day 3: the bank account of 10,000.00 takes a deposit, a withdrawal and
    // the light bill paid from it; a post-dated cheque moves nothing
    const qint64 cuenta =
        Query(db, u"INSERT INTO tbl_app_cuentasbancos (Cuenta, Banco, Saldo) VALUES ('0101', 'Banco', :s) "
                  u"RETURNING Id"_s)
            .bind(u"s"_s, Money::fromPesos(10000))
            .insertReturningId();
    const qint64 luz =
        Query(db, u"INSERT INTO tbl_app_categoriasfinanzas (Categoria) VALUES ('Luz') RETURNING Id"_s)
            .insertReturningId();
    const qint64 deposito = 250055, retiro = 123456, gasto = 34567;
    const qint64 banco = 1'000'000 + deposito - retiro - gasto;
    const QDateTime tarde(kDia3, QTime(13, 0));
    {
        vt::clock::ScopedFixed reloj(tarde);
        purchasing::agregarMovimientoBanco(
            db, {cuenta, purchasing::Deposito, Money::fromUnits(deposito * 100), u"Depósito"_s, tarde});
        purchasing::agregarMovimientoBanco(
            db, {cuenta, purchasing::Retiro, Money::fromUnits(retiro * 100), u"Retiro"_s, tarde});
        purchasing::agregarMovimientoFinanzas(
            db, {u"Luz"_s, luz, purchasing::Retiro, Money::fromUnits(gasto * 100), u"Bimestre"_s, tarde},
            cuenta);
        purchasing::agregarCheque(db, {u"000123"_s, cuenta, *Money::parse(u"9999.99"_s),
                                       u"Refacciones del Norte"_s, tarde, tarde.addDays(3)});
    }
    QCOMPARE(purchasing::totalCuentas(db).toString(2), centavos(banco));
    QCOMPARE(purchasing::colorCheque(tarde.addDays(3), purchasing::totalCuentas(db),
                                     *Money::parse(u"9999.99"_s), tarde),
             purchasing::ColorCheque::Cubierto);

    // ---- the cash flow of the three days
    {
        qint64 contado = 0;
        for (int i = 0; i < folios.size(); ++i)
            if (ventas().at(i).forma != Forma::Credito)
                contado += totales.at(i);
        const reports::Datasets flujo = reports::flujoEfectivo(db, {kDia1, kDia3});
        QCOMPARE(columna(flujo, u"FDFlujoVentas"_s, u"totalventas"_s), QStringList{centavos(contado)});
        QCOMPARE(columna(flujo, u"FDPagosCredito"_s, u"total"_s), QStringList{centavos(credito)});
        QCOMPARE(columna(flujo, u"FDKardexCXP"_s, u"total"_s), QStringList{centavos(pagoProveedor)});
        QCOMPARE(columna(flujo, u"FDFlujoMovimientos"_s, u"Cantidad"_s), QStringList{centavos(-gasto)});
        QCOMPARE(columna(flujo, u"FDGrafica"_s, u"total"_s), QStringList{centavos(gasto)});
    }

    // ---- the balance sheet of day 3: the bank as last recorded, the payable
    // left, and a truck past its life worth its resale value
    purchasing::agregarActivo(db,
                              {u"Camión de reparto"_s, *Money::parse(u"1234567.89"_s),
                               *Money::parse(u"150000"_s), 12, QDateTime(QDate(2022, 1, 10), QTime(9, 0))});
    {
        vt::clock::ScopedFixed reloj(QDateTime(kDia3, QTime(19, 0)));
        QVERIFY(reports::registrarCuentasXPagarXCobrar(db));
    }
    const reports::Datasets balance = reports::balanceGeneral(db, kDia3);
    const qint64 activoFijo = 15'000'000;
    const QStringList esperado{centavos(banco), centavos(activoFijo), centavos(banco + activoFijo),
                               centavos(porPagar), centavos(banco + activoFijo - porPagar)};
    QStringList real;
    for (const QString& col :
         {u"TotalBancos"_s, u"TotalActivoFijo"_s, u"TotalActivo"_s, u"TotalPasivo"_s, u"Capital"_s})
        real += columna(balance, u"FDTotales"_s, col);
    QCOMPARE(real, esperado);
}

VT_DB_TEST_MAIN(TestMesCentavos)
#include "tst_mes_centavos.moc"
