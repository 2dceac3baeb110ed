/*
 * Checks the cash-cut report built by reports::corteDeCaja. A seeded database holds four notes,
 * two customer payments and four returns, and it is cut for one day, either for all users (usuario
 * 0) or for one user. The tests compare each block's dataset, the amounts computed for it and the
 * text of the printed CorteDeCaja template. Each test function opens and seeds its own temporary
 * database, so no case depends on another. initTestCase sets the Spanish (Mexico) locale once, and
 * the printed date depends on it. The last case builds its returns through the sales functions
 * under a fixed clock, so the report reads rows those functions wrote.
 */
#include "platform/clock.h"
#include "reports/corte_caja.h"
#include "sales/postventa.h"
#include "tests/reports/semilla.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using semilla::fila;
using semilla::M;

namespace {

// The cut day; every case reports on it unless it passes another date.
const QDate kDia(2024, 3, 5);
// The "today" against which credit debts are aged: a debt due before it is overdue, one due on it
// or later is current. Credit 3, due 20 March, therefore counts as current.
const QDate kHoy(2024, 3, 20);

// Two users, two customers, two products; on the 5th of March: cash notes 101
// (user 1) and 102 (user 2, invoiced with its tax on top), credit note 103
// (user 1); note 104 the day before. Payment 1 (user 1) covers three notes of
// customer 1, payment 2 (user 2) one of customer 2. Returns on the day: 1
// (user 1, an earlier note), 2 (user 1, a note of the same day), 3 (user 2, the
// day before's note); return 4 on 1 November 2020 of a note of 11 January 2020.
void sembrar(const QSqlDatabase& db) {
    fila(db, u"tblcat_usuarios"_s, {{u"Id"_s, 2}, {u"Nombre"_s, u"Beto Ruiz"_s}, {u"Usuario"_s, u"beto"_s}});
    fila(db, u"tblcat_clientes"_s, {{u"Id"_s, 1}, {u"Nombre"_s, u"Taller Díaz"_s}});
    fila(db, u"tblcat_clientes"_s, {{u"Id"_s, 2}, {u"Nombre"_s, u"Abarrotes Luna"_s}});
    fila(db, u"tblcat_marcas"_s, {{u"Id"_s, 1}, {u"Marca"_s, u"Chevrolet"_s}});
    fila(db, u"tblcat_modelos"_s, {{u"Id"_s, 1}, {u"Marca"_s, 1}, {u"Modelo"_s, u"Chevy"_s}});
    fila(db, u"tblcat_productos"_s,
         {{u"Id"_s, u"FIL-001"_s},
          {u"Parte"_s, u"Filtro de aceite"_s},
          {u"Marca"_s, 1},
          {u"Modelo"_s, 1},
          {u"Ano"_s, u"1994-2012"_s},
          {u"CodigoParte"_s, u"PH-2870"_s},
          {u"CodigoDeBarras"_s, u"7501001"_s},
          {u"CodigoOriginal"_s, u"GM-93"_s}});
    fila(db, u"tblcat_productos"_s, {{u"Id"_s, u"BUJ-014"_s}, {u"Parte"_s, u"Bujía platino"_s}});

    // Inserts one sale note, passing the amounts as text through M. Only note 102 gets a null
    // customer; every other note belongs to customer 1. The last two arguments fill Factura, where
    // 0 means not invoiced, and TipoIVA.
    const auto nota = [&](int id, const QString& fecha, int usuario, bool credito, const char* total,
                          const char* efectivo, const char* tarjeta, const char* pagado, int factura,
                          int tipoIva) {
        fila(db, u"tblctrl_saldosventas"_s,
             {{u"Id"_s, id},
              {u"Fecha"_s, fecha},
              {u"Cliente"_s, id == 102 ? QVariant() : QVariant(1)},
              {u"Total"_s, M(total)},
              {u"Usuario"_s, usuario},
              {u"Credito"_s, credito ? 1 : 0},
              {u"Efectivo"_s, M(efectivo)},
              {u"Tarjeta"_s, M(tarjeta)},
              {u"Cheque"_s, M("0")},
              {u"EfectivoPagado"_s, M(pagado)},
              {u"Factura"_s, factura},
              {u"Iva"_s, 16.0},
              {u"TipoIVA"_s, tipoIva}});
    };
    nota(101, u"2024-03-05 10:15:00"_s, 1, false, "170", "170", "0", "200", 0, 2);
    nota(102, u"2024-03-05 12:00:00"_s, 2, false, "100", "0", "100", "0", 55, 2);
    nota(103, u"2024-03-05 13:00:00"_s, 1, true, "300", "0", "0", "0", 0, 1);
    nota(104, u"2024-03-04 23:59:59"_s, 1, false, "50", "50", "0", "50", 0, 1);
    // One item line per note, matching each note's total: 101 sells 2 × 85 = 170 and 102 sells 4 ×
    // 25 = 100. The line prices feed the precioiva and productos columns.
    const auto linea = [&](int saldo, const QString& producto, double cantidad, const char* precio) {
        fila(db, u"tblctrl_kardexventas"_s,
             {{u"Saldo"_s, saldo},
              {u"Producto"_s, producto},
              {u"Cantidad"_s, cantidad},
              {u"Precio"_s, M(precio)}});
    };
    linea(101, u"FIL-001"_s, 2, "85");
    linea(102, u"BUJ-014"_s, 4, "25");
    linea(103, u"FIL-001"_s, 1, "300");
    linea(104, u"BUJ-014"_s, 2, "25");

    // Credit debts of customers 1 and 2; Documento ties credit 4 to note 103. Customer 1 still
    // owes 20 on credit 2 (overdue) plus 30 + 300 (current), 350 in all.
    const auto credito = [&](int id, int cliente, int documento, const char* saldo, const QString& vence,
                             const QString& status) {
        fila(db, u"tblctrl_credito"_s,
             {{u"Id"_s, id},
              {u"Cliente"_s, cliente},
              {u"Documento"_s, documento},
              {u"Saldo"_s, M(saldo)},
              {u"FechaVencimiento"_s, vence},
              {u"Status"_s, status}});
    };
    credito(1, 1, 90, "0", u"2024-02-01 00:00:00"_s, u"Pagado"_s);
    credito(2, 1, 91, "20", u"2024-03-19 00:00:00"_s, u"Abonado"_s);
    credito(3, 1, 92, "30", u"2024-03-20 00:00:00"_s, u"Abonado"_s); // due "today": current, not overdue
    credito(4, 1, 103, "300", u"2024-04-04 00:00:00"_s, u"Pendiente"_s);
    credito(5, 2, 93, "0", u"2024-02-01 00:00:00"_s, u"Pagado"_s);
    // Payment 1 is 250 from customer 1 at 16:00 on the cut day, by user 1. Payment 2 below is 40
    // from customer 2, by user 2. Total cobrado is therefore 250 + 40 = 290.
    fila(db, u"TblCtrl_SaldosCredito"_s,
         {{u"Id"_s, 1},
          {u"Fecha"_s, u"2024-03-05 16:00:00"_s},
          {u"Cantidad"_s, M("250")},
          {u"Cliente"_s, 1},
          {u"Usuario"_s, 1}});
    fila(db, u"TblCtrl_SaldosCredito"_s,
         {{u"Id"_s, 2},
          {u"Fecha"_s, u"2024-03-05 17:00:00"_s},
          {u"Cantidad"_s, M("40")},
          {u"Cliente"_s, 2},
          {u"Usuario"_s, 2}});
    // Links a payment (Saldo) to the credit it paid down. Payment 1 spreads 100 + 100 + 50 = 250
    // over three credits, which is why DSCobranza has three rows for it.
    const auto abono = [&](int pago, int credito, int documento, const char* cantidad) {
        fila(db, u"tblctrl_kardexcredito"_s,
             {{u"Saldo"_s, pago},
              {u"Credito"_s, credito},
              {u"Documento"_s, documento},
              {u"Cantidad"_s, M(cantidad)}});
    };
    abono(1, 1, 90, "100");
    abono(1, 2, 91, "100");
    abono(1, 3, 92, "50");
    abono(2, 5, 93, "40");

    // Each return is one filter unit. Fecha is when the return was made and FechaNota is the date
    // of the note it reverses; the cut compares the two to leave out returns of same-day notes.
    // Documento is 80 plus the id.
    const auto devolucion = [&](int id, const QString& fecha, const QString& fechaNota, int usuario,
                                const char* total) {
        fila(db, u"tblctrl_kardexdevoluciones"_s,
             {{u"Id"_s, id},
              {u"Fecha"_s, fecha},
              {u"FechaNota"_s, fechaNota},
              {u"Producto"_s, u"FIL-001"_s},
              {u"Cantidad"_s, 1.0},
              {u"Total"_s, M(total)},
              {u"Usuario"_s, usuario},
              {u"Documento"_s, 80 + id}});
    };
    devolucion(1, u"2024-03-05 17:00:00"_s, u"2024-02-24 09:00:00"_s, 1, "85");
    devolucion(2, u"2024-03-05 17:30:00"_s, u"2024-03-05 10:15:00"_s, 1, "85");
    devolucion(3, u"2024-03-05 18:00:00"_s, u"2024-03-04 23:59:59"_s, 2, "25");
    devolucion(4, u"2020-11-01 10:00:00"_s, u"2020-01-11 10:00:00"_s, 1, "85");
}

} // namespace

class TestCorteCaja : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected heading "05/marzo/2024" relies on this default locale being set before any
    // report is built.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico)); }
    void bloquesPorUsuario_data();
    void bloquesPorUsuario();
    void importesCalculados();
    void devolucionesDeOtrosDias_data();
    void devolucionesDeOtrosDias();
    void textoDelCorte();
    void devolucionParcialYTotal();
};

// One list per dataset: cash note numbers, credit note numbers, payment ids (one entry per note a
// payment covered), return ids, and the three payment-form totals.
void TestCorteCaja::bloquesPorUsuario_data() {
    QTest::addColumn<qint64>("usuario");
    QTest::addColumn<QStringList>("contado");
    QTest::addColumn<QStringList>("credito");
    QTest::addColumn<QStringList>("pagos");
    QTest::addColumn<QStringList>("devoluciones");
    QTest::addColumn<QStringList>("totales"); // efectivo, tarjeta, cheque
    // For all users, efectivo 170 comes from note 101 and tarjeta 100 from note 102. Return 2 is
    // absent because its note is from the cut day itself, and note 104 is absent because it is
    // from the day before.
    QTest::newRow("Todos") << qint64(0) << QStringList{u"101"_s, u"102"_s} << QStringList{u"103"_s}
                           << QStringList{u"1"_s, u"1"_s, u"1"_s, u"2"_s} << QStringList{u"1"_s, u"3"_s}
                           << QStringList{u"170.00"_s, u"100.00"_s, u"0.00"_s};
    QTest::newRow("usuario 1") << qint64(1) << QStringList{u"101"_s} << QStringList{u"103"_s}
                               << QStringList{u"1"_s, u"1"_s, u"1"_s} << QStringList{u"1"_s}
                               << QStringList{u"170.00"_s, u"0.00"_s, u"0.00"_s};
    // User 2 has no credit note, so that list is empty; payment 2 and return 3 are the user's own.
    QTest::newRow("usuario 2") << qint64(2) << QStringList{u"102"_s} << QStringList{} << QStringList{u"2"_s}
                               << QStringList{u"3"_s} << QStringList{u"0.00"_s, u"100.00"_s, u"0.00"_s};
}

void TestCorteCaja::bloquesPorUsuario() {
    QFETCH(qint64, usuario);
    QFETCH(QStringList, contado);
    QFETCH(QStringList, credito);
    QFETCH(QStringList, pagos);
    QFETCH(QStringList, devoluciones);
    QFETCH(QStringList, totales);
    // A fresh database for each data row, so seeding again never clashes on the fixed ids.
    vt::test::TempDatabase t;
    sembrar(t.db());
    const reports::Datasets sets = reports::corteDeCaja(t.db(), kDia, usuario, kHoy);
    QCOMPARE(semilla::columna(sets, u"DSCorte"_s, u"nota"_s), contado);
    QCOMPARE(semilla::columna(sets, u"DSCorteCred"_s, u"nota"_s), credito);
    QCOMPARE(semilla::columna(sets, u"DSCobranza"_s, u"id"_s), pagos);
    QCOMPARE(semilla::columna(sets, u"DSDevoluciones"_s, u"id"_s), devoluciones);
    // The three one-row columns are joined in the order efectivo, tarjeta, cheque to line up with
    // the totales column.
    QCOMPARE(semilla::columna(sets, u"DsTotalesPago"_s, u"TotalEfectivo"_s) +
                 semilla::columna(sets, u"DsTotalesPago"_s, u"TotalTarjeta"_s) +
                 semilla::columna(sets, u"DsTotalesPago"_s, u"TotalCheque"_s),
             totales);
    // Every note ever stored, whoever the user.
    QCOMPARE(semilla::columna(sets, u"DSTotalesPagos"_s, u"PagosEfectivo"_s), QStringList{u"250.00"_s});
    // The 250.00 above is 200 + 50, the EfectivoPagado of notes 101 and 104, and this 100.00 is
    // note 102's card amount. Both values stay the same for every usuario row.
    QCOMPARE(semilla::columna(sets, u"DSTotalesPagos"_s, u"PagosTarjeta"_s), QStringList{u"100.00"_s});
    // For a template that does not print them, those totals are not summed: their columns alone.
    const reports::Datasets sinTotales = reports::corteDeCaja(t.db(), kDia, usuario, kHoy, false);
    // With the last argument false, DSTotalesPagos still exists with its three columns, but it
    // holds the placeholder "-" instead of a sum. The per-note blocks do not change.
    QCOMPARE(reports::buscar(sinTotales, u"DSTotalesPagos"_s)->columns().size(), 3);
    QCOMPARE(semilla::columna(sinTotales, u"DSTotalesPagos"_s, u"PagosEfectivo"_s), QStringList{u"-"_s});
    QCOMPARE(semilla::columna(sinTotales, u"DSCorte"_s, u"nota"_s), contado);

    // A day without activity: empty blocks and empty totals.
    const reports::Datasets vacio = reports::corteDeCaja(t.db(), QDate(2024, 3, 6), usuario, kHoy);
    // The seed has no note, payment or return on 6 March, so all four blocks have no rows and the
    // totals show "-".
    for (const QString& ds : {u"DSCorte"_s, u"DSCorteCred"_s, u"DSCobranza"_s, u"DSDevoluciones"_s})
        QCOMPARE(reports::buscar(vacio, ds)->rowCount(), 0);
    QCOMPARE(semilla::columna(vacio, u"DsTotalesPago"_s, u"TotalEfectivo"_s), QStringList{u"-"_s});
}

void TestCorteCaja::importesCalculados() {
    vt::test::TempDatabase t;
    sembrar(t.db());
    const reports::Datasets sets = reports::corteDeCaja(t.db(), kDia, 0, kHoy);
    // 102 is invoiced with its 16 % on top; 101 is not invoiced.
    QCOMPARE(semilla::columna(sets, u"DSCorte"_s, u"total2"_s), (QStringList{u"170.00"_s, u"116.00"_s}));
    // Where the note is invoiced, precioiva adds the tax to the unit price: 25 × 1.16 = 29 for
    // note 102, while note 101 keeps 85. subtotaliva is quantity times that price, 4 × 29 = 116.
    QCOMPARE(semilla::columna(sets, u"DSCorte"_s, u"precioiva"_s), (QStringList{u"85.00"_s, u"29.00"_s}));
    QCOMPARE(semilla::columna(sets, u"DSCorte"_s, u"subtotaliva"_s), (QStringList{u"170.00"_s, u"116.00"_s}));
    QCOMPARE(semilla::columna(sets, u"DSCorte"_s, u"Facturado"_s),
             (QStringList{QString(), u"Factura: 55"_s}));
    // Both cash notes read "Contado"; the credit note in DSCorteCred reads "Crédito".
    QCOMPARE(semilla::columna(sets, u"DSCorte"_s, u"nomcred"_s), (QStringList{u"Contado"_s, u"Contado"_s}));
    // productos joins part, make, model and year with spaces. The spark plug has no make, model or
    // year, which leaves three trailing spaces; its missing part code shows as "-".
    QCOMPARE(semilla::columna(sets, u"DSCorte"_s, u"productos"_s),
             (QStringList{u"Filtro de aceite Chevrolet Chevy 1994-2012"_s, u"Bujía platino   "_s}));
    QCOMPARE(semilla::columna(sets, u"DSCorte"_s, u"CodigoParteProd"_s), (QStringList{u"PH-2870"_s, u"-"_s}));
    QCOMPARE(semilla::columna(sets, u"DSCorteCred"_s, u"nomcred"_s), QStringList{u"Crédito"_s});
    QCOMPARE(semilla::columna(sets, u"DSCorteCred"_s, u"nomcliente"_s), QStringList{u"Taller Díaz"_s});

    // One row per note a payment covered, each repeating the payment's amount;
    // the debts are as of today: due before today is overdue, from today on current.
    QCOMPARE(semilla::columna(sets, u"DSCobranza"_s, u"cantidad"_s),
             (QStringList{u"250.00"_s, u"250.00"_s, u"250.00"_s, u"40.00"_s}));
    // CantidadAplicada is what each credit received: 100, 100 and 50 of payment 1's 250, then all
    // 40 of payment 2.
    QCOMPARE(semilla::columna(sets, u"DSCobranza"_s, u"CantidadAplicada"_s),
             (QStringList{u"100.00"_s, u"100.00"_s, u"50.00"_s, u"40.00"_s}));
    QCOMPARE(semilla::columna(sets, u"DSCobranza"_s, u"Statuscred"_s),
             (QStringList{u"Pagado"_s, u"Abonado"_s, u"Abonado"_s, u"Pagado"_s}));
    // Customer 1's overdue debt is credit 2's 20, due 19 March, the day before kHoy. The current
    // debt is credit 3's 30, due on kHoy, plus credit 4's 300, 330 in all. Customer 2's only
    // credit is paid, so its row shows 0.
    QCOMPARE(semilla::columna(sets, u"DSCobranza"_s, u"AdeudoVencido"_s).first(), u"20.00"_s);
    QCOMPARE(semilla::columna(sets, u"DSCobranza"_s, u"AdeudoCorriente"_s).first(), u"330.00"_s);
    QCOMPARE(semilla::columna(sets, u"DSCobranza"_s, u"AdeudoVencido"_s).last(), u"0.00"_s);
    // Two rows, returns 1 and 3, both of the filter.
    QCOMPARE(semilla::columna(sets, u"DSDevoluciones"_s, u"parte"_s),
             (QStringList{u"Filtro de aceite"_s, u"Filtro de aceite"_s}));
}

void TestCorteCaja::devolucionesDeOtrosDias_data() {
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<QStringList>("ids");
    // On the cut day, return 2 is dropped because its note is from that same day.
    QTest::newRow("same-day note left out") << kDia << QStringList{u"1"_s, u"3"_s};
    // A return made long after its note is still listed on the day the return was made.
    QTest::newRow("1 Nov 2020 return of an 11 Jan 2020 note") << QDate(2020, 11, 1) << QStringList{u"4"_s};
}

void TestCorteCaja::devolucionesDeOtrosDias() {
    QFETCH(QDate, dia);
    QFETCH(QStringList, ids);
    vt::test::TempDatabase t;
    sembrar(t.db());
    QCOMPARE(semilla::columna(reports::corteDeCaja(t.db(), dia, 0, kHoy), u"DSDevoluciones"_s, u"id"_s), ids);
}

void TestCorteCaja::textoDelCorte() {
    vt::test::TempDatabase t;
    sembrar(t.db());
    // Row 2 of the configuration holds the company name; datosEmpresa adds it and the template
    // prints it at the top.
    vt::db::Query(t.db(), u"UPDATE tbl_app_configuracion SET Valor = :v WHERE Id = 2"_s)
        .bind(u"v"_s, u"REFACCIONARIA EL PISTÓN"_s)
        .exec();
    reports::Datasets sets = reports::corteDeCaja(t.db(), kDia, 0, kHoy);
    sets << reports::datosEmpresa(t.db());
    // The two parameters fill the user and date headings; fechaCorte(kDia) supplies the
    // "05/marzo/2024" text.
    const QString text = semilla::comoTexto(
        u"CorteDeCaja"_s, sets, {{u"usuario"_s, u"Todos"_s}, {u"FechaCorte"_s, reports::fechaCorte(kDia)}});
    // Expected from the seed: contado 170 + 116 = 286 (note 102 with its tax), crédito 300, and
    // cobrado 250 + 40 = 290. Devuelto is 85 + 25 = 110 (returns 1 and 3), and 330 is customer 1's
    // current debt.
    for (const QString& expected :
         {u"\"REFACCIONARIA EL PISTÓN\""_s, u"\"Corte de Caja del 05/marzo/2024\""_s, u"\"Usuario: Todos\""_s,
          u"\"Nota 102\""_s, u"\"Factura: 55\""_s, u"\"Total: $116.00\""_s,
          u"\"Total de contado: $286.00\""_s, u"\"Total a crédito: $300.00\""_s,
          u"\"Total cobrado: $290.00\""_s, u"\"Total devuelto: $110.00\""_s, u"\"$330.00\""_s,
          u"\"Filtro de aceite Chevrolet Chevy 1994-2012\""_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_s + text));
    // The cash notes by payment form.
    QVERIFY(text.contains(u"text Efectivo"_s) && text.contains(u"\"$170.00\""_s));
}

// Returns made at the counter on the cut day, of notes of earlier days: one unit
// of a line (partial) and a whole note of two units. The cut lists both with their
// note and amount, and its total is everything that went back.
void TestCorteCaja::devolucionParcialYTotal() {
    vt::test::TempDatabase t;
    const QSqlDatabase db = t.db();
    // This case starts from an empty database and seeds only what the sales functions need.
    fila(db, u"tblcat_productos"_s, {{u"Id"_s, u"FIL-001"_s}, {u"Parte"_s, u"Filtro de aceite"_s}});
    fila(db, u"tblcat_productos"_s, {{u"Id"_s, u"BUJ-014"_s}, {u"Parte"_s, u"Bujía platino"_s}});
    const auto nota = [&](int id, const QString& fecha, const char* total) {
        fila(db, u"tblctrl_saldosventas"_s,
             {{u"Id"_s, id},
              {u"Fecha"_s, fecha},
              {u"Total"_s, M(total)},
              {u"Usuario"_s, 1},
              {u"Credito"_s, 0},
              {u"Efectivo"_s, M(total)},
              {u"Factura"_s, 0}});
    };
    const auto linea = [&](int saldo, const QString& producto, double cantidad, const char* precio) {
        fila(db, u"tblctrl_kardexventas"_s,
             {{u"Saldo"_s, saldo},
              {u"Producto"_s, producto},
              {u"Cantidad"_s, cantidad},
              {u"Precio"_s, M(precio)},
              {u"Fecha"_s, u"2024-03-01 10:00:00"_s}});
    };
    // Note 201 is 3 filters at 100 plus 1 plug at 50, 350 in all; note 202 is 2 filters at 100,
    // 200 in all.
    nota(201, u"2024-03-01 10:00:00"_s, "350");
    linea(201, u"FIL-001"_s, 3, "100");
    linea(201, u"BUJ-014"_s, 1, "50");
    nota(202, u"2024-03-02 11:00:00"_s, "200");
    linea(202, u"FIL-001"_s, 2, "100");
    // The lowest line Id of note 201, which the test takes to be the filter line inserted first.
    const qint64 lineaFiltro =
        vt::db::Query(db, u"SELECT MIN(Id) FROM tblctrl_kardexventas WHERE Saldo = 201"_s)
            .scalar()
            .toLongLong();
    {
        // Fixes the clock at 17:00 on the cut day, so both returns carry that date. advance then
        // moves the clock ten minutes (600 s) forward before the whole-note return.
        vt::clock::ScopedFixed ahora(kDia.startOfDay().addSecs(17 * 3600));
        sales::devolverProducto(db, 201, lineaFiltro, 1, 1);
        vt::clock::advance(600);
        sales::devolucionTotal(db, 202, 1);
    }

    reports::Datasets sets = reports::corteDeCaja(db, kDia, 0, kHoy);
    // Documento lists the returned notes in order, 201 then 202.
    QCOMPARE(semilla::columna(sets, u"DSDevoluciones"_s, u"Documento"_s), (QStringList{u"201"_s, u"202"_s}));
    sets << reports::datosEmpresa(db);
    const QString text = semilla::comoTexto(
        u"CorteDeCaja"_s, sets, {{u"usuario"_s, u"Todos"_s}, {u"FechaCorte"_s, reports::fechaCorte(kDia)}});
    // One filter unit of note 201 is $100.00 and the whole of note 202 is $200.00, so the total
    // returned is $300.00.
    for (const QString& expected :
         {u"\"Total devuelto: $300.00\""_s, u"\"$100.00\""_s, u"\"$200.00\""_s, u"\"201\""_s, u"\"202\""_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_s + text));
}

VT_DB_TEST_MAIN_WIDGETS(TestCorteCaja)
#include "tst_corte_caja.moc"
