// A product priced in dollars, sold at the counter at two exchange rates: the
// profits, popularity and note-detail reports agree with the calculator, every
// figure of a line in pesos.

#include "platform/clock.h"
#include "platform/db/query.h"
#include "reports/listados.h"
#include "reports/ventas.h"
#include "sales/venta.h"
#include "tests/reports/semilla.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/test_db.h"

#include <QTest>

using namespace Qt::StringLiterals;
using semilla::columna;

class TestGananciasDolares : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dosTiposDeCambio();
};

void TestGananciasDolares::dosTiposDeCambio() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    semilla::fila(db, u"tblcat_familias"_s, {{u"Id"_s, 1}, {u"Familia"_s, u"Frenos"_s}});
    salefixture::Producto p;
    p.id = u"BAL-USD"_s;
    p.familia = 1;
    p.precio = {10, 10, 10, 10, 10};
    p.costo1 = 6;
    p.moneda = u"Dólares"_s;
    salefixture::addProducto(db, p);

    // 2 at 17.50 pesos a dollar, then 3 at 18.25.
    const QList<std::pair<double, QString>> ventas{{17.5, u"2"_s}, {18.25, u"3"_s}};
    for (const auto& [tipoCambio, cantidad] : ventas) {
        vt::clock::ScopedFixed reloj(QDateTime(QDate(2024, 3, 4), QTime(10, 0)));
        sales::Ticket ticket(db);
        ticket.agregar(*sales::productoVenta(db, p.id), cantidad, {}, {false, 16, tipoCambio});
        sales::Pago pago;
        pago.total = ticket.total();
        pago.efectivo = ticket.total();
        sales::guardarVenta(db, ticket, pago, {1, false});
    }
    const reports::Periodo marzo{QDate(2024, 3, 1), QDate(2024, 3, 5)};

    // By hand: 2 × (175 − 105) + 3 × (182.50 − 109.50) = 140 + 219 = 359;
    // sold 2 × 175 + 3 × 182.50 = 897.50.
    const reports::Datasets g = reports::ganancias(db, marzo);
    QCOMPARE(columna(g, u"DSGanancias"_s, u"vendidos"_s), QStringList{u"5"_s});
    QCOMPARE(columna(g, u"DSGanancias"_s, u"total"_s), QStringList{u"897.50"_s});
    QCOMPARE(columna(g, u"DSGanancias"_s, u"ganancia"_s), QStringList{u"359.00"_s});

    const reports::Datasets pop = reports::popularidadFamilias(db, marzo);
    QCOMPARE(columna(pop, u"DSPopFamilias"_s, u"total"_s), QStringList{u"5"_s});

    // Each line of the note detail: its price and its cost in pesos.
    const reports::Datasets d = reports::detalleNotas(db, marzo, true);
    QCOMPARE(columna(d, u"DSSFacturaDetalle"_s, u"Precio"_s), (QStringList{u"175.00"_s, u"182.50"_s}));
    QCOMPARE(columna(d, u"DSSFacturaDetalle"_s, u"Costo"_s), (QStringList{u"105.00"_s, u"109.50"_s}));
}

VT_DB_TEST_MAIN(TestGananciasDolares)
#include "tst_ganancias_dolares.moc"
