/*
 * Drives the sales screen TFrmVentas and its shared payment dialog FrmPago with keyboard and mouse
 * events against a temporary database, then checks tickets, stock, saved sales, print jobs and the
 * messages shown. Each test builds an Entorno. It wires the database, the fixed clock, the fake
 * dialogs and the fake printers into the ContextoVentas the screen is built from, and it creates
 * the global FrmPago and deletes it again. Modal dialogs are driven by cuandoAbra or
 * ventanasAlPulsar, whose work runs inside the dialog's own event loop, so cuandoAbra must be
 * called before the click that opens the dialog. cellsAndCaptionsShowWhole stays last because it
 * installs sizing for the whole process.
 */
#include "inventory/forms/frm_fotos.h"
#include "platform/clock.h"
#include "platform/db/counters.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/holding.h"
#include "platform/paths.h"
#include "platform/ui/tamanos.h"
#include "sales/forms/frm_busca_cliente.h"
#include "sales/forms/frm_cancelaciones_ventas.h"
#include "sales/forms/frm_copiar.h"
#include "sales/forms/frm_cotizaciones.h"
#include "sales/forms/frm_devoluciones.h"
#include "sales/forms/frm_pago.h"
#include "sales/forms/frm_reimpresion_ventas.h"
#include "sales/forms/frm_tipo_de_cambio.h"
#include "sales/forms/frm_ventas.h"
#include "sales/ticket_abierto.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_printers.h"
#include "tests/support/test_db.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

// Fixed moment the clock is held at for every Entorno through ScopedFixed, so anything the screen
// stamps with the current time repeats from run to run.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(17, 45, 0));

// One test's surroundings. Members are built in declaration order, so the database and install
// exist before the printers, clock and context that use them, and they are torn down in reverse.
struct Entorno {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    // One fake printer named Caja, also the default; the constructor sets ConfIVenta to the same
    // name, so a printed sale note lands in jobs.
    vt::test::FakePrinters impresoras{{u"Caja"_s}, u"Caja"_s};
    vt::clock::ScopedFixed reloj{kAhora};
    core::ConfigCache conf;
    QSet<int> negados; // modules the user lacks
    // Filled by the constructor. Rights are read through negados each time activado is called, so
    // a test may change negados before it builds the screen.
    sales::forms::ContextoVentas ctx;
    Entorno() {
        // Copies the note template from the source tree named by VORLIM_SOURCE_DIR into the
        // install's Reportes folder, so a saved sale has a template to print with.
        const QString destino = vt::paths::path(u"Reportes/NotaPI.vtr"_s);
        QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/NotaPI.vtr"_s, destino);
        vt::report::setPrinters(&impresoras);
        conf.ConfIVenta = u"Caja"_s;
        conf.ConfHVenta = 1;
        conf.ConfCVenta = 1;
        ctx.db = t.db();
        ctx.conf = &conf;
        // Captures this, so the context must not outlive the Entorno; a module is allowed unless
        // its number is in negados.
        ctx.activado = [this](int m) { return !negados.contains(m); };
        // Every action is done as user 1, which ringUpASale reads back from the saved sale's
        // Usuario column.
        ctx.usuario = [] { return 1; };
        // Creates the global FrmPago once per Entorno; the destructor deletes it, so tests use
        // FrmPago only while their Entorno lives.
        sales::forms::createFrmPago(ctx);
        // BAL-1 keeps the fixture's other defaults, and the tests rely on them: stock 10 and price
        // levels of 100, 90 and 80 pesos, as the totals and stock checks below show.
        Producto a;
        a.id = u"BAL-1"_s;
        a.codigoParte = u"BD-4471"_s;
        addProducto(t.db(), a);
        // FIL-7 sells at 232.50 with a single unit in stock, so selling two drives its stock to -1
        // and trips the inventory block.
        Producto b;
        b.id = u"FIL-7"_s;
        b.parte = u"Filtro de aceite"_s;
        b.codigoParte = u"PH-4471"_s;
        b.precio = {232.5, 0, 0, 0, 0};
        b.existencia = 1;
        addProducto(t.db(), b);
    }
    ~Entorno() {
        delete FrmPago;
        // Unhooks the fake printers so that no later report reaches this Entorno's printer object
        // after it is gone.
        vt::report::setPrinters(nullptr);
    }
};

void enter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
}

void escribir(QLineEdit* e, const QString& text) {
    // Typing after selectAll replaces the box's text, so a quantity box holding 1 becomes 2, not
    // 12.
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Runs `f` on the modal dialog once it shows; a dialog left open (a failed
// check) is closed so that the test goes on to report it.
void cuandoAbra(QDialog* dialog, std::function<void()> f) {
    // The dialog is the timer's context object, so the call is dropped if the dialog is destroyed
    // first. A zero delay runs it on the next event-loop pass, which falls inside the dialog's
    // modal loop once the opening click has started it.
    QTimer::singleShot(0, dialog, [dialog, f] {
        if (dialog->isVisible())
            f();
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Vehicles and the parts that fit them: NISSAN TSURU (1.6L, 1.8L), NISSAN SENTRA,
// FORD RANGER (2.3L).
void addVehiculos(const QSqlDatabase& db) {
    // Makes 1 and 2, with models 10 and 12 under make 1 and 11 under make 2. Engines 100 and 101
    // belong to model 10 and engine 110 to model 11; model 12 has none.
    Query(db, u"INSERT INTO tblcat_marcas (Id, Marca) VALUES (1, 'NISSAN'), (2, 'FORD')"_s).exec();
    Query(db, u"INSERT INTO tblcat_modelos (Id, Marca, Modelo) VALUES (10, 1, 'TSURU'), (11, 2, 'RANGER'), "
              "(12, 1, 'SENTRA')"_s)
        .exec();
    Query(db, u"INSERT INTO tblcat_motores (Id, Marca, Modelo, Motor) VALUES (100, 1, 10, '1.6L'), "
              "(101, 1, 10, '1.8L'), (110, 2, 11, '2.3L')"_s)
        .exec();
    // Inserts one part fitted to a make, model and engine over a span of years. Ano holds the
    // range as 1995-1999 and AnoDesplegado lists every year, 1995,1996,...,1999. The id doubles as
    // CodigoParte; price 100, stock 5, in pesos.
    const auto parte = [&db](const char* id, const char* parte, int marca, int modelo, int motor, int desde,
                             int hasta) {
        QStringList anos;
        for (int a = desde; a <= hasta; ++a)
            anos << QString::number(a);
        Query(db, u"INSERT INTO tblcat_productos (Id, Parte, Marca, Modelo, Motor, Ano, AnoDesplegado, "
                  "CodigoParte, Precio1, Existencia, Moneda) VALUES (:id, :parte, :marca, :modelo, :motor, "
                  ":ano, :anod, :id, 100, 5, 'Pesos')"_s)
            .bind(u"id"_s, QString::fromUtf8(id))
            .bind(u"parte"_s, QString::fromUtf8(parte))
            .bind(u"marca"_s, marca)
            .bind(u"modelo"_s, modelo)
            .bind(u"motor"_s, motor)
            .bind(u"ano"_s, u"%1-%2"_s.arg(desde).arg(hasta))
            .bind(u"anod"_s, anos.join(u','))
            .exec();
    };
    // The spans are chosen so that typed years split them: 1995 falls only in the first two, 2019
    // and 2020 in BAL-TT and FIL-TS, and 2016 only in BAL-TT.
    parte("BAL-TS", "Balata delantera", 1, 10, 100, 1995, 1999);
    parte("BLR-TS", "Balero de rueda", 1, 10, 100, 1995, 1999);
    parte("BAL-TT", "Balata trasera", 1, 10, 101, 2015, 2020);
    parte("FIL-TS", "Filtro de aire", 1, 10, 100, 2019, 2021);
    parte("BAL-RA", "Balata delantera", 2, 11, 110, 2005, 2012);
}

void activar(QWidget* w) {
    // Focus checks need an active window, not only a shown one, so activation is awaited before
    // the test types.
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Enters the box and picks `texto` with the mouse from its dropped-down list.
void elegir(QComboBox* box, const QString& texto) {
    // Focus is given as by a click, the way a clerk enters the box before opening its list.
    box->setFocus(Qt::MouseFocusReason);
    box->showPopup();
    QAbstractItemView* vista = box->view();
    QTRY_VERIFY(vista->isVisible());
    const int fila = box->findText(texto);
    // A missing entry fails here, with the text in the message, instead of clicking at row -1.
    QVERIFY2(fila >= 0, qPrintable(texto));
    // Clicks the centre of the item's rectangle in the popup's viewport, so the box's own mouse
    // handling makes the choice, as it does for a clerk, rather than setCurrentIndex.
    const QRect r = vista->visualRect(vista->model()->index(fila, box->modelColumn()));
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
    // Waits for the popup to close so the next step does not race the box hiding it.
    QTRY_VERIFY(!vista->isVisible());
    QCOMPARE(box->currentText(), texto);
}

// Returns the lookup grid's internal codes sorted, so the checks ignore the grid's row order.
QStringList filasDeBusqueda(const TFrmVentas& v) {
    const QAbstractItemModel* m = v.DBGrid1->model();
    // The column is found by its caption. If several match, the last wins; if none matches, col
    // stays -1 and every entry comes back empty.
    int col = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == u"Cod. Interno")
            col = c;
    QStringList ids;
    for (int r = 0; r < m->rowCount(); ++r)
        ids << m->index(r, col).data().toString();
    ids.sort();
    return ids;
}

// Clicks the button and answers every modal window it shows by closing it;
// returns the names of those windows, in order.
QStringList ventanasAlPulsar(QAbstractButton* b) {
    QStringList vistas;
    // Polls every 5 ms. click() does not return while a modal window runs its own event loop, and
    // that loop keeps firing this timer, which records the window's object name and closes it.
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&vistas] {
        QWidget* m = QApplication::activeModalWidget();
        // Before a modal opens or between two of them there is none, and the tick does nothing.
        if (!m)
            return;
        vistas << m->objectName();
        // Dialogs are rejected as Cancel would reject them; other modal widgets are closed.
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    });
    t.start();
    b->click();
    // Stopped once click() returns, so no tick lands in later steps.
    t.stop();
    return vistas;
}

} // namespace

// Each private slot is a test that QTest runs in declaration order; a _data slot feeds rows to the
// slot of the same name without _data.
class TestFrmVentas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ringUpASale();
    void twoPaymentsInARowByClickThenEnter();
    void removingLinesGivesStockBack();
    void paymentRefusals();
    void paymentGoesBackToItsCaller();
    void rightsShapeTheScreen();
    void vehicleLookup_data();
    void vehicleLookup();
    void keysInTheEngineBox();
    void buttonsOpenTheirDialogs_data();
    void buttonsOpenTheirDialogs();
    void buttonsDoTheirWork();
    void dollarPartAfterTheRateIsCaptured();
    void dollarTotalPaidAsShown_data();
    void dollarTotalPaidAsShown();
    void anotherTillSavingIsToldAndRetried();
    void codeBoxTakesTheFocusOnActivation();
    void tabLeavesTheLookupGrid();
    void aBroadLookupReadsOnlyWhatItShows();
    void freeTextLineOpensOnOneClick();
    // Last: it sizes every grid of the process from here on, as the program does.
    void cellsAndCaptionsShowWhole();
};

// Walks a sale from code lookup to a printed, saved note: 2 × 100 for BAL-1 plus 2 × 232.50 for
// FIL-7 makes 665, paid with 700 for 35 in change.
void TestFrmVentas::ringUpASale() {
    Entorno e;
    TFrmVentas v(e.ctx);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));

    // A code search lists the parts whose codes hold the text; Enter in the list adds the line.
    v.txtcodigo->setFocus();
    // 4471 appears in both BD-4471 and PH-4471, so the lookup lists two rows.
    QTest::keyClicks(v.txtcodigo, u"4471"_s);
    enter(v.txtcodigo);
    QCOMPARE(v.lookupRows(), 2);
    // Five price levels for the current lookup row; item 1 carries level 2's amount, 90 pesos.
    QCOMPARE(v.CmbPrecio->count(), 5);
    QCOMPARE(v.CmbPrecio->itemText(1), u"Precio 2 "_s + Money::fromPesos(90).toCurrencyString());
    escribir(v.TxtCantidad, u"2"_s);
    v.DBGrid1->setFocus();
    enter(v.DBGrid1);
    QCOMPARE(v.ticket().size(), 1);
    // Stock is taken when the line is added, not when the sale is saved: 10 minus 2 gives 8. The
    // quantity then goes back to 1.
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 8.0);
    QCOMPARE(v.TxtCantidad->text(), u"1"_s);

    // The second row, by Enter in the quantity box; more than there is in stock: painted red.
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(1, 0));
    escribir(v.TxtCantidad, u"2"_s);
    enter(v.TxtCantidad);
    QCOMPARE(v.ticket().size(), 2);
    // Two lines plus a trailing row whose first cell shows the next line number, 3.
    QCOMPARE(v.Grid->rowCount(), 3);
    QCOMPARE(v.Grid->item(1, 3)->text(), u"Filtro de aceite"_s);
    // FIL-7 has 1 in stock and 2 are asked for, so its row is painted red; the line is still
    // added.
    QCOMPARE(v.Grid->item(1, 0)->background().color(), QColor(Qt::red));
    QCOMPARE(v.Grid->item(2, 0)->text(), u"3"_s);
    // 2 × 100 + 2 × 232.50 = 665.
    QCOMPARE(v.LblTotal->text(), Money::fromPesos(665).toCurrencyString());

    // Closing with lines on the ticket is refused.
    QVERIFY(!v.close());
    QCOMPARE(e.dialogs.lastMessage(), u"No puedes cerrar ventas si tienes una venta pendiente, gracias"_s);

    // "Cobrar": 700 in cash, a seller, "Aceptar".
    const qint64 vendedor = addVendedor(e.t.db(), u"Beto Ruiz"_s, 5);
    // The dialog came from Entorno, so it exists before Cobrar opens it.
    QVERIFY(FrmPago);
    cuandoAbra(FrmPago, [&] {
        // Before anything is typed, the change shows minus the total.
        QCOMPARE(FrmPago->LblCambio->text(), (-Money::fromPesos(665)).toCurrencyString());
        escribir(FrmPago->TxtEfectivo, u"700"_s);
        QCOMPARE(FrmPago->LblCambio->text(), Money::fromPesos(35).toCurrencyString());
        // The combo row is found through IndiceVendedores, which maps combo rows to seller ids.
        FrmPago->CmbVendedor->setCurrentIndex(FrmPago->IndiceVendedores.indexOf(vendedor));
        FrmPago->BtnAceptar->click();
    });
    v.BtnCobrar->click();
    // click() returns only after the modal dialog has closed, and by then the sale has been saved.
    QVERIFY(!FrmPago->isVisible());

    // Saved, printed, emptied; stock stays taken.
    Query h(e.t.db(), u"SELECT * FROM tblctrl_saldosventas"_s);
    h.exec();
    QVERIFY(h.next());
    QCOMPARE(h.integer(u"Id"_s), 1);
    QCOMPARE(h.money(u"Total"_s), Money::fromPesos(665));
    QCOMPARE(h.money(u"EfectivoPagado"_s), Money::fromPesos(700));
    QCOMPARE(h.money(u"Cambio"_s), Money::fromPesos(35));
    QCOMPARE(h.integer(u"Vendedor"_s), vendedor);
    QCOMPARE(h.integer(u"Usuario"_s), 1);
    // Two kardex rows, one for each line.
    QCOMPARE(contar(e.t.db(), u"tblctrl_kardexventas"_s), 2);
    QCOMPARE(e.impresoras.jobs.size(), 1);
    QVERIFY(e.impresoras.jobs.first().text.contains(u"Vendedor: Beto Ruiz"_s));
    QVERIFY(v.ticket().isEmpty());
    QCOMPARE(v.Grid->rowCount(), 1);
    QCOMPARE(v.LblTotal->text(), QString());
    QCOMPARE(v.lookupRows(), 0);
    // The cash box is reset to 0 because the same dialog serves the next sale.
    QCOMPARE(FrmPago->TxtEfectivo->text(), u"0"_s);
    // Stock stays as taken: FIL-7 at 1 − 2 = −1.
    QCOMPARE(existencia(e.t.db(), u"FIL-7"_s), -1.0);

    // An empty ticket lets the window close.
    QVERIFY(v.close());
}

// The payment dialog is built once: a payment finished with a click leaves
// nothing behind that makes the next Enter cancel. After each line the code box
// takes the focus for the next code.
void TestFrmVentas::twoPaymentsInARowByClickThenEnter() {
    Entorno e;
    e.conf.ConfHVenta = 0;
    TFrmVentas v(e.ctx);
    for (int venta = 1; venta <= 2; ++venta) {
        activar(&v); // the offscreen platform does not give the window back when the dialog closes
        v.txtcodigo->setFocus();
        QTest::keyClicks(v.txtcodigo, u"PH-4471"_s);
        enter(v.txtcodigo);
        // Down in the code box moves the focus into the lookup grid.
        QTest::keyClick(v.txtcodigo, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), v.DBGrid1);
        enter(v.DBGrid1);
        QCOMPARE(v.ticket().size(), 1);
        QCOMPARE(QApplication::focusWidget(), v.txtcodigo);
        bool enEfectivo = false;
        // venta is captured by value, so the lambda sees this pass's number. Sale 1 accepts with a
        // mouse click on Aceptar, sale 2 with Enter in the cash box.
        cuandoAbra(FrmPago, [&, venta] {
            QTRY_COMPARE(QApplication::focusWidget(), FrmPago->TxtEfectivo);
            enEfectivo = true;
            escribir(FrmPago->TxtEfectivo, u"500"_s);
            if (venta == 1)
                QTest::mouseClick(FrmPago->BtnAceptar, Qt::LeftButton);
            else
                QTest::keyClick(FrmPago->TxtEfectivo, Qt::Key_Return);
        });
        v.BtnCobrar->click();
        // Proves that the dialog opened and that the focus check ran; had it not opened, the
        // lambda would never have run.
        QVERIFY(enEfectivo);
        // Each pass adds one saved sale.
        QCOMPARE(contar(e.t.db(), u"tblctrl_saldosventas"_s), venta);
        QVERIFY(v.ticket().isEmpty());
    }
}

void TestFrmVentas::removingLinesGivesStockBack() {
    Entorno e;
    TFrmVentas v(e.ctx);
    v.show();
    QTest::keyClicks(v.txtcodigo, u"BD-4471"_s);
    enter(v.txtcodigo);
    // Enter twice in the grid adds two lines of BAL-1 with quantity 1 each, so stock goes from 10
    // to 8.
    enter(v.DBGrid1);
    enter(v.DBGrid1);
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 8.0);

    // Delete in the ticket: asked first.
    v.Grid->setCurrentCell(0, 1);
    // The fake dialog answers No to the confirmation, so the first Delete keeps both lines.
    e.dialogs.answerNo();
    QTest::keyClick(v.Grid, Qt::Key_Delete);
    QCOMPARE(v.ticket().size(), 2);
    e.dialogs.answerYes();
    QTest::keyClick(v.Grid, Qt::Key_Delete);
    QCOMPARE(v.ticket().size(), 1);
    QCOMPARE(e.dialogs.shown().last().text, u"¿En verdad quieres borrar la parte: Balata delantera?"_s);
    // The removed line gives its unit back: 8 + 1 = 9.
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 9.0);
    // One line is left, so the trailing row shows 2.
    QCOMPARE(v.Grid->item(1, 0)->text(), u"2"_s);

    // A customer on a fixed level, then "Recargar": the line is priced again at level 3.
    Cliente c;
    // A negative type -n fixes the customer at price level n: here level 3, combo index 2, 80
    // pesos.
    c.tipoDescuento = -3;
    // Descuento is set straight to what addCliente returns, as if the customer had been picked.
    v.Descuento = addCliente(e.t.db(), c);
    e.dialogs.answerYes();
    // Recargar asks first; it prices the line again without touching stock, which stays at 9.
    v.BtnRecargar->click();
    QCOMPARE(v.ticket().size(), 1);
    QCOMPARE(v.ticket().lineas().first().precio, Money::fromPesos(80));
    QCOMPARE(v.CmbPrecio->currentIndex(), 2);
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 9.0);

    e.dialogs.answerYes();
    // Removing all lines gives back the last unit, so stock is 10 again, and clears the discount
    // customer.
    v.BtnQuitarTodos->click();
    QVERIFY(v.ticket().isEmpty());
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 10.0);
    QCOMPARE(v.Descuento, 0);
}

void TestFrmVentas::paymentRefusals() {
    Entorno e;
    // With ConfBloquearInv on, selling 2 of FIL-7 against 1 in stock is refused at Cobrar.
    e.conf.ConfBloquearInv = 1;
    TFrmVentas v(e.ctx);
    v.show();
    QTest::keyClicks(v.txtcodigo, u"FIL-7"_s);
    enter(v.txtcodigo);
    escribir(v.TxtCantidad, u"2"_s);
    enter(v.TxtCantidad);
    // Stock below 0 with the block on: the dialog does not open.
    v.BtnCobrar->click();
    QCOMPARE(e.dialogs.lastMessage(), u"No puedes vender si no hay existencia, lo siento!"_s);
    QVERIFY(!FrmPago->isVisible());

    e.conf.ConfBloquearInv = 0;
    bool abierto = false;
    e.conf.ConfPedirClaveVendedor = true;
    // Ana's key "1234" was stored by an earlier version (first form of the hash, 60,000 iterations).
    const qint64 ana = addVendedor(e.t.db(), u"Ana"_s, 5);
    // Puts a key in the older hash form into the seller's CampoExtra1. The test only checks that
    // the right key passes and is then stored again in the current form.
    vt::db::Query(e.t.db(), u"UPDATE tbl_app_vendedores SET CampoExtra1 = :k WHERE Id = :id"_s)
        .bind(u"k"_s,
              u"pbkdf2-sha256$60000$MjM0NTY3ODk6Ozw9Pj9AQQ==$GsmqqdvF0WADdwDvHYK2m8kqPjOm7bWNTqTuOEXgAHc="_s)
        .bind(u"id"_s, ana)
        .exec();
    cuandoAbra(FrmPago, [&] {
        abierto = true;
        // Card with change: refused and set back to "0".
        escribir(FrmPago->TxtTarjeta, u"500"_s);
        QCOMPARE(e.dialogs.lastMessage(),
                 u"Si utilizas las opciones de pago con tarjeta ó cheque, no puede haber cambio, gracias!"_s);
        QCOMPARE(FrmPago->TxtTarjeta->text(), u"0"_s);
        // Credit without a customer.
        FrmPago->ChkCredito->click();
        QCOMPARE(e.dialogs.lastMessage(), u"Por favor selecciona un cliente, gracias!"_s);
        QVERIFY(!FrmPago->ChkCredito->isChecked());
        // Paid, a seller but the wrong key, then the right key.
        escribir(FrmPago->TxtEfectivo, u"465"_s);
        FrmPago->CmbVendedor->setCurrentIndex(0);
        // The fake input dialog answers the key prompt with 1111; after the refusal the dialog
        // stays open so the clerk can try again.
        e.dialogs.answerInput(u"1111"_s);
        FrmPago->BtnAceptar->click();
        QCOMPARE(e.dialogs.lastMessage(),
                 u"La clave del vendedor es incorrecta, por favor inténtalo de nuevo!"_s);
        QVERIFY(FrmPago->isVisible());
        e.dialogs.answerInput(u"1234"_s);
        FrmPago->BtnAceptar->click();
    });
    v.BtnCobrar->click();
    QVERIFY(abierto);
    QCOMPARE(contar(e.t.db(), u"tblctrl_saldosventas"_s), 1);
    // The accepted key is stored afresh in the current form.
    QVERIFY(vt::db::Query(e.t.db(), u"SELECT CampoExtra1 FROM tbl_app_vendedores WHERE Id = :id"_s)
                .bind(u"id"_s, ana)
                .scalar()
                .toString()
                .startsWith(u"$pbkdf2-sha256$i=600000$"_s));
    QVERIFY(v.ticket().isEmpty());
}

void TestFrmVentas::tabLeavesTheLookupGrid() {
    Entorno e;
    TFrmVentas v(e.ctx);
    v.show();
    QApplication::setActiveWindow(&v);
    QVERIFY(QTest::qWaitForWindowActive(&v));
    QTest::keyClicks(v.txtcodigo, u"4471"_s);
    enter(v.txtcodigo);
    QCOMPARE(v.lookupRows(), 2);
    v.DBGrid1->setFocus();
    QVERIFY(v.DBGrid1->hasFocus());
    // Tab and Shift+Tab must take the focus out of the grid instead of stepping between its cells.
    QTest::keyClick(v.DBGrid1, Qt::Key_Tab);
    QVERIFY(!v.DBGrid1->hasFocus());
    v.DBGrid1->setFocus();
    QTest::keyClick(v.DBGrid1, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!v.DBGrid1->hasFocus());
}

// A broad search at the counter reads the rows its grid shows, a page at a time:
// nothing more is read while the clerk does something else, another workstation
// writes meanwhile, and the code box answers at once.
void TestFrmVentas::aBroadLookupReadsOnlyWhatItShows() {
    Entorno e;
    {
        vt::db::Transaction tx(e.t.db());
        // 1200 extra parts are committed in one transaction; their names cycle through Balata 0 to
        // Balata 8, so every one matches the search for balata.
        for (int i = 0; i < 1200; ++i) {
            Producto p;
            // Zero-padded to four digits, for example BL-0007.
            p.id = u"BL-%1"_s.arg(i, 4, 10, QChar(u'0'));
            p.parte = u"Balata %1"_s.arg(i % 9);
            addProducto(e.t.db(), p);
        }
        tx.commit();
    }
    vt::test::fixtureLoaded(e.t.db());
    TFrmVentas v(e.ctx);
    v.resize(1000, 600);
    activar(&v);
    escribir(v.TxtBusqueda, u"balata"_s);
    enter(v.TxtBusqueda);
    // Gives any background reading 200 ms to happen before the count is taken.
    QTest::qWait(200);
    const int leidas = v.lookupRows();
    // More than 20 rows but at most 400 of the 1200 or more matches may have been read; on failure
    // the message prints the count.
    QVERIFY2(leidas > 20 && leidas <= 400, qPrintable(QString::number(leidas)));
    QCOMPARE(v.DBGrid1->model()->index(0, 0).data().toString(), u"BAL-1"_s);

    vt::db::ConnectionSpec otra = e.t.spec();
    // Bounds how long the other connection's update may wait for a lock.
    otra.timeouts.lockWaitMs = 300;
    {
        const QSqlDatabase db = vt::db::open(otra, u"otra-estacion"_s);
        vt::db::Transaction tx(db);
        Query(db, u"UPDATE tblcat_productos SET Existencia = 3 WHERE Id = :id"_s)
            .bind(u"id"_s, u"FIL-7"_s)
            .exec();
        tx.commit();
    }
    // The connection is removed by name after its handle has gone out of scope.
    vt::db::close(u"otra-estacion"_s);
    // Neither the write nor the time spent made the grid read more rows.
    QCOMPARE(v.lookupRows(), leidas);

    // A code search right after replaces the broad result with the single part.
    escribir(v.txtcodigo, u"PH-4471"_s);
    enter(v.txtcodigo);
    QCOMPARE(v.lookupRows(), 1);
    QCOMPARE(v.DBGrid1->model()->index(0, 0).data().toString(), u"FIL-7"_s);
}

// The payment dialog hands what was paid back to whichever window opened it
// (here not a sale screen), with the customer it carries, and stays open while
// that window refuses it.
// The free-text product's line: one click on it opens its description for
// typing, the text selected; a click on another line opens nothing; what it
// cannot carry is refused.
void TestFrmVentas::freeTextLineOpensOnOneClick() {
    Entorno e;
    // The free-text product comes with the database.
    Query(e.t.db(), u"UPDATE tblcat_productos SET Parte = :parte, CodigoParte = 'LIBRE-77' WHERE Id = :id"_s)
        .bind(u"parte"_s, u"Pieza sin catálogo"_s)
        .bind(u"id"_s, sales::productoLibre)
        .exec();
    TFrmVentas v(e.ctx);
    activar(&v);
    // Adds the first row of each lookup: a part matching 4471, then the free-text product.
    for (const QString& codigo : {u"4471"_s, u"LIBRE-77"_s}) {
        v.txtcodigo->setFocus();
        v.txtcodigo->clear();
        QTest::keyClicks(v.txtcodigo, codigo);
        enter(v.txtcodigo);
        v.DBGrid1->setFocus();
        enter(v.DBGrid1);
    }
    QCOMPARE(v.ticket().size(), 2);
    QCOMPARE(v.ticket().lineas().at(1).producto, sales::productoLibre);
    // Clicks the description column of a ticket row and lets the resulting events settle.
    auto clic = [&](int fila) {
        QTest::mouseClick(v.Grid->viewport(), Qt::LeftButton, {},
                          v.Grid->visualItemRect(v.Grid->item(fila, 3)).center());
        QApplication::processEvents();
    };
    // True when a line editor inside the ticket grid has the focus, that is, while a cell is being
    // edited.
    auto editando = [&] {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return e && v.Grid->isAncestorOf(e);
    };
    // Row 0 is an ordinary part, so no editor opens.
    clic(0);
    QVERIFY(!editando());
    clic(1);
    QVERIFY(editando());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor && v.Grid->isAncestorOf(editor));
    // The editor opens with the whole description selected, so typing replaces it.
    QCOMPARE(editor->selectedText(), u"Pieza sin catálogo"_s);
    QTest::keyClicks(editor, u"Soporte de escape"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter commits the new text to the ticket line; QTRY waits in case it is applied on a later
    // event.
    QTRY_COMPARE(v.ticket().lineas().at(1).nombre, u"Soporte de escape"_s);
    // A description pasted with a character no note or invoice can carry is
    // refused, naming the column, and the line keeps its description.
    clic(1);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor && v.Grid->isAncestorOf(editor));
    // The new text holds a control character between the words.
    editor->setText(u"Soporte\x1D"_s + u"de escape"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(e.dialogs.messages().size(), 1);
    // The message names the column, Parte, in quotes.
    QVERIFY2(e.dialogs.lastMessage().contains(u"\"Parte\""_s), qPrintable(e.dialogs.lastMessage()));
    QCOMPARE(v.ticket().lineas().at(1).nombre, u"Soporte de escape"_s);
    QCOMPARE(v.Grid->item(1, 3)->text(), u"Soporte de escape"_s);
    QVERIFY(v.BtnQuitarTodos->isEnabled());
    // Yes to the confirmation; calling the click handler directly then empties the ticket.
    e.dialogs.answerYes();
    v.BtnQuitarTodosClick();
}

void TestFrmVentas::paymentGoesBackToItsCaller() {
    Entorno e;
    // A caller that is not a sale screen. It records every payment handed back and accepts it only
    // while guardar is true; returning false keeps the dialog open.
    struct Caja : QObject, sales::forms::PagoCaller {
        QList<sales::Pago> recibidos;
        bool guardar = false;
        bool pagoAceptado(const sales::Pago& p) override {
            recibidos << p;
            return guardar;
        }
    } caja;
    cuandoAbra(FrmPago, [&] {
        QCOMPARE(FrmPago->LblIdCliente->text(), u"7"_s);
        QCOMPARE(FrmPago->LblClienteNombre->text(), u"Juan Pérez"_s);
        QCOMPARE(FrmPago->LblCambio->text(), (-Money::fromPesos(300)).toCurrencyString());
        escribir(FrmPago->TxtEfectivo, u"500"_s);
        FrmPago->BtnAceptar->click();
        QVERIFY(FrmPago->isVisible());
        caja.guardar = true;
        FrmPago->BtnAceptar->click();
        QVERIFY(!FrmPago->isVisible());
    });
    // Total 300 for customer 7. The dialog opens modally, and cobrar returns once it has closed.
    FrmPago->cobrar({Money::fromPesos(300), 7, u"Juan Pérez"_s, u"Hidalgo 5"_s}, &caja);
    // Both Aceptar clicks reached the caller: the refused one and the saved one.
    QCOMPARE(caja.recibidos.size(), 2);
    QCOMPARE(caja.recibidos.last().total, Money::fromPesos(300));
    QCOMPARE(caja.recibidos.last().efectivo, Money::fromPesos(500));
    QCOMPARE(caja.recibidos.last().cliente, qint64(7));
    QVERIFY(e.dialogs.messages().isEmpty());
}

void TestFrmVentas::rightsShapeTheScreen() {
    Entorno e;
    // With these three modules denied and taxes taken from sales, the special-price box and Cobrar
    // are hidden and the price level is locked, while the discount button and the subtotal stay
    // visible.
    e.negados = {4, 11, 89};
    e.conf.ConfImpuestosDesdeVentas = true;
    TFrmVentas v(e.ctx);
    v.show();
    QVERIFY(!v.txtprecioespecial->isVisible());
    QVERIFY(!v.BtnCobrar->isVisible());
    QVERIFY(!v.CmbPrecio->isEnabled());
    QVERIFY(v.BtnDescuento->isVisible());
    QVERIFY(v.LblSubTotal->isVisible());
    QCOMPARE(v.CmbPrecio->itemText(0), u"Precio 1"_s);
}

void TestFrmVentas::vehicleLookup_data() {
    QTest::addColumn<QString>("marca");
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("descripcion");
    // "enter": Enter after typing the year and after typing the description;
    // "modelo" / "motor": both typed without Enter, then the box entered and left.
    QTest::addColumn<QString>("fin");
    // filas lists the expected internal codes sorted, as filasDeBusqueda returns them.
    QTest::addColumn<QStringList>("filas");
    const QStringList tsuru{u"BAL-TS"_s, u"BAL-TT"_s, u"BLR-TS"_s, u"FIL-TS"_s};
    // nada is an empty string, and an empty field means the step is skipped.
    const QString n = u"NISSAN"_s, t = u"TSURU"_s, e16 = u"1.6L"_s, nada;
    const QString enter = u"enter"_s;
    QTest::newRow("model picked without a make") << nada << t << nada << nada << nada << enter << tsuru;
    QTest::newRow("make then model") << n << t << nada << nada << nada << enter << tsuru;
    // A two-digit year is read as 20xx: 19 is 2019, which falls in BAL-TT (2015-2020) and FIL-TS
    // (2019-2021).
    QTest::newRow("19 is 2019") << nada << t << nada << u"19"_s << nada << enter
                                << QStringList{u"BAL-TT"_s, u"FIL-TS"_s};
    QTest::newRow("20 is 2020") << n << t << nada << u"20"_s << nada << enter
                                << QStringList{u"BAL-TT"_s, u"FIL-TS"_s};
    // 95 is read as 1995, inside BAL-TS and BLR-TS (1995-1999).
    QTest::newRow("95 is 1995") << n << t << nada << u"95"_s << nada << enter
                                << QStringList{u"BAL-TS"_s, u"BLR-TS"_s};
    QTest::newRow("four digits") << n << t << nada << u"2016"_s << nada << enter << QStringList{u"BAL-TT"_s};
    // Three digits are not taken as a year, so the search stays on the model alone.
    QTest::newRow("201 adds no year") << n << t << nada << u"201"_s << nada << enter << tsuru;
    // Engine 1.6L drops BAL-TT, which fits engine 101.
    QTest::newRow("engine picked") << n << t << e16 << nada << nada << enter
                                   << QStringList{u"BAL-TS"_s, u"BLR-TS"_s, u"FIL-TS"_s};
    // 1.6L and 2020 leave FIL-TS only, because BAL-TS and BLR-TS end in 1999.
    QTest::newRow("engine and year") << n << t << e16 << u"20"_s << nada << enter << QStringList{u"FIL-TS"_s};
    // bal also matches BLR-TS (Balero) and make 2's BAL-RA, since no vehicle narrows the search.
    QTest::newRow("description alone")
        << nada << nada << nada << nada << u"bal"_s << enter
        << QStringList{u"BAL-1"_s, u"BAL-RA"_s, u"BAL-TS"_s, u"BAL-TT"_s, u"BLR-TS"_s};
    // The year search fills the description list first; "bal" must stay "bal".
    QTest::newRow("description fragment with its list filled")
        << n << t << e16 << u"97"_s << u"bal"_s << enter << QStringList{u"BAL-TS"_s, u"BLR-TS"_s};
    // Without Enter, leaving the model box runs the search with make 1, model 10 and bal, so
    // FIL-TS (Filtro) is left out.
    QTest::newRow("leaving the model box") << n << t << nada << nada << u"bal"_s << u"modelo"_s
                                           << QStringList{u"BAL-TS"_s, u"BAL-TT"_s, u"BLR-TS"_s};
    // Leaving the engine box searches with 1.6L and 95.
    QTest::newRow("leaving the engine box")
        << n << t << e16 << u"95"_s << nada << u"motor"_s << QStringList{u"BAL-TS"_s, u"BLR-TS"_s};
}

void TestFrmVentas::vehicleLookup() {
    QFETCH(QString, marca);
    QFETCH(QString, modelo);
    QFETCH(QString, motor);
    QFETCH(QString, ano);
    QFETCH(QString, descripcion);
    QFETCH(QString, fin);
    QFETCH(QStringList, filas);
    Entorno e;
    addVehiculos(e.t.db());
    TFrmVentas v(e.ctx);
    activar(&v);

    if (!marca.isEmpty())
        elegir(v.CmbMarca, marca);
    if (!modelo.isEmpty())
        elegir(v.CmbModelo, modelo);
    if (!motor.isEmpty()) {
        elegir(v.CmbMotor, motor);
        QCOMPARE(QApplication::focusWidget(), v.TxtAno); // picked from the list: on to the year
    }
    const bool conEnter = fin == u"enter";
    if (!ano.isEmpty()) {
        v.TxtAno->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(v.TxtAno, ano);
        // The year box keeps the text as typed, not a completion of it.
        QCOMPARE(v.TxtAno->currentText(), ano);
        if (conEnter)
            enter(v.TxtAno);
    }
    if (!descripcion.isEmpty()) {
        v.TxtDescripcion->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(v.TxtDescripcion, descripcion);
        // The description box must keep exactly the fragment typed, even when an earlier search
        // has filled its list.
        QCOMPARE(v.TxtDescripcion->currentText(), descripcion);
        if (conEnter)
            enter(v.TxtDescripcion);
    }
    if (!conEnter) {
        // Tab out of the named box, which must run the search by itself.
        QComboBox* caja = fin == u"modelo" ? v.CmbModelo : v.CmbMotor;
        caja->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(caja, Qt::Key_Tab);
        QVERIFY(!caja->hasFocus());
    }
    QCOMPARE(filasDeBusqueda(v), filas);
    // The search must not reset the model or the year the clerk chose.
    if (!modelo.isEmpty())
        QCOMPARE(v.CmbModelo->currentText(), modelo);
    if (!ano.isEmpty())
        QCOMPARE(v.TxtAno->currentText(), ano);
    QVERIFY(e.dialogs.messages().isEmpty());
}

void TestFrmVentas::keysInTheEngineBox() {
    Entorno e;
    addVehiculos(e.t.db());
    TFrmVentas v(e.ctx);
    activar(&v);
    elegir(v.CmbMarca, u"NISSAN"_s);
    elegir(v.CmbModelo, u"TSURU"_s);
    // An engine chosen by typing stays in its box; Enter searches and moves on.
    v.TxtAno->setEditText(u"2016"_s);
    v.CmbMotor->setFocus(Qt::TabFocusReason);
    // Typing 1.8 completes to 1.8L without moving the focus or touching the year.
    QTest::keyClicks(v.CmbMotor, u"1.8"_s);
    QCOMPARE(v.CmbMotor->currentText(), u"1.8L"_s);
    QVERIFY(v.CmbMotor->hasFocus());
    QCOMPARE(v.TxtAno->currentText(), u"2016"_s);
    enter(v.CmbMotor);
    QVERIFY(v.TxtAno->hasFocus());
    // 1.8L and 2016 leave BAL-TT (2015-2020) only.
    QCOMPARE(filasDeBusqueda(v), QStringList{u"BAL-TT"_s});
    // Left and Right move between the boxes.
    QTest::keyClick(v.TxtAno, Qt::Key_Left);
    QVERIFY(v.CmbModelo->hasFocus());
    QTest::keyClick(v.CmbModelo, Qt::Key_Right);
    QVERIFY(v.CmbMotor->hasFocus());
}

void TestFrmVentas::buttonsOpenTheirDialogs_data() {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("ventana");
    QTest::newRow("Cobrar") << u"BtnCobrar"_s << u"FrmPago"_s;
    QTest::newRow("Cotización") << u"BtnCotizacion"_s << u"FrmCotizaciones"_s;
    QTest::newRow("Reimprimir") << u"BtnReimprimir"_s << u"FrmReimpresionVentas"_s;
    QTest::newRow("Cancelación") << u"BtnCancelacion"_s << u"FrmCancelacionesVentas"_s;
    QTest::newRow("Devolución") << u"BtnDevolucion"_s << u"FrmDevoluciones"_s;
    QTest::newRow("Tipo de Cambio") << u"BtnTipoCambio"_s << u"FrmTipoDeCambio"_s;
    QTest::newRow("Copiar") << u"BtnCopiar"_s << u"FrmCopiar"_s;
    QTest::newRow("Fotografías") << u"BtnFotografias"_s << u"FrmFotProductos"_s;
    QTest::newRow("Info") << u"BtnInfo"_s << u"FrmMasInfo"_s;
    QTest::newRow("discount customer") << u"BtnDescuento"_s << u"FrmBuscaCliente"_s;
}

void TestFrmVentas::buttonsOpenTheirDialogs() {
    QFETCH(QString, boton);
    QFETCH(QString, ventana);
    Entorno e;
    // Each new dialog goes into its global pointer, which the screen opens, and into dialogos,
    // which deletes it after v, since v is declared later.
    std::vector<std::unique_ptr<QWidget>> dialogos;
    dialogos.emplace_back(FrmCotizaciones = new TFrmCotizaciones(e.ctx));
    dialogos.emplace_back(FrmReimpresionVentas = new TFrmReimpresionVentas(e.ctx));
    dialogos.emplace_back(FrmCancelacionesVentas = new TFrmCancelacionesVentas(e.ctx));
    dialogos.emplace_back(FrmDevoluciones = new TFrmDevoluciones(e.ctx));
    dialogos.emplace_back(FrmTipoDeCambio = new TFrmTipoDeCambio(e.t.db()));
    dialogos.emplace_back(FrmCopiar = new TFrmCopiar);
    dialogos.emplace_back(FrmFotProductos = new TFrmFotProductos);
    dialogos.emplace_back(FrmMasInfo = new TFrmMasInfo);
    dialogos.emplace_back(FrmBuscaCliente = new TFrmBuscaCliente(e.t.db()));
    TFrmVentas v(e.ctx);
    FrmVentas = &v;
    activar(&v);
    // A lookup and a line on the ticket, which some of them need.
    QTest::keyClicks(v.txtcodigo, u"4471"_s);
    enter(v.txtcodigo);
    enter(v.DBGrid1);
    QCOMPARE(v.ticket().size(), 1);

    auto* b = v.findChild<QPushButton*>(boton);
    QVERIFY(b && b->isVisible() && b->isEnabled());
    // Exactly one modal window opens, and it is the one named for the button.
    QCOMPARE(ventanasAlPulsar(b), QStringList{ventana});
    QVERIFY(e.dialogs.messages().isEmpty());
    // Yes to the confirmation, then empty the ticket.
    e.dialogs.answerYes();
    v.BtnQuitarTodos->click();
}

void TestFrmVentas::buttonsDoTheirWork() {
    Entorno e;
    // Traspaso needs its own report template, copied the same way as NotaPI.
    QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/Traspaso.vtr"_s,
                vt::paths::path(u"Reportes/Traspaso.vtr"_s));
    Producto eq;
    eq.id = u"BAL-2"_s;
    eq.parte = u"Balata de otra marca"_s;
    addProducto(e.t.db(), eq);
    // Both parts share equivalence group B1.
    Query(e.t.db(), u"UPDATE tblcat_productos SET Equivalencia = 'B1' WHERE Id IN ('BAL-1', 'BAL-2')"_s)
        .exec();
    TFrmVentas v(e.ctx);
    activar(&v);
    QTest::keyClicks(v.txtcodigo, u"BD-4471"_s);
    enter(v.txtcodigo);
    QCOMPARE(filasDeBusqueda(v), QStringList{u"BAL-1"_s});

    // "Equivalencias": the parts of the row's equivalence group.
    v.BtnEquivalencias->click();
    QCOMPARE(filasDeBusqueda(v), (QStringList{u"BAL-1"_s, u"BAL-2"_s}));

    // The price level picked from its list prices the next line.
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(0, 0));
    // Level 3 sits at combo index 2: 80 pesos for BAL-1.
    elegir(v.CmbPrecio, v.CmbPrecio->itemText(2));
    enter(v.DBGrid1);
    QCOMPARE(v.ticket().size(), 1);
    QCOMPARE(v.ticket().lineas().first().precio, Money::fromPesos(80));

    // The discount customer: picked in the customer search, its fixed level chosen;
    // pressed again, removed.
    std::unique_ptr<TFrmBuscaCliente> busca(FrmBuscaCliente = new TFrmBuscaCliente(e.t.db()));
    Cliente c;
    // -4 fixes the customer at level 4, combo index 3.
    c.tipoDescuento = -4;
    addCliente(e.t.db(), c);
    // Enter on the first row picks the customer.
    cuandoAbra(FrmBuscaCliente, [&] {
        FrmBuscaCliente->Grid->setFocus();
        FrmBuscaCliente->Grid->setCurrentCell(0, 0);
        enter(FrmBuscaCliente->Grid);
    });
    v.BtnDescuento->click();
    QCOMPARE(v.BtnDescuento->text(), u"Remover Descuento"_s);
    QVERIFY(v.LblDescuento->isVisible());
    QCOMPARE(v.CmbPrecio->currentIndex(), 3);
    QVERIFY(v.Descuento != 0);
    v.BtnDescuento->click();
    QCOMPARE(v.BtnDescuento->text(), u"Seleccionar Cliente Para Descuento"_s);
    QVERIFY(!v.LblDescuento->isVisible());
    QCOMPARE(v.Descuento, 0);

    // "Traspaso": asked first, saved, its voucher shown, the ticket emptied.
    e.dialogs.answerYes();
    // After the confirmation exactly one window opens, the transfer voucher.
    QCOMPARE(ventanasAlPulsar(v.BtnTraspaso).size(), 1);
    QCOMPARE(contar(e.t.db(), u"tblctrl_saldostraspasos"_s), 1);
    QVERIFY(v.ticket().isEmpty());
    // The queued Yes was used up by the confirmation.
    QCOMPARE(e.dialogs.pendingAnswers(), 0);
}

void TestFrmVentas::dollarPartAfterTheRateIsCaptured() {
    Entorno e;
    // Put in the global the Tipo de Cambio button opens and owned by tc.
    std::unique_ptr<TFrmTipoDeCambio> tc(FrmTipoDeCambio = new TFrmTipoDeCambio(e.t.db()));
    Producto d;
    d.id = u"USD-1"_s;
    d.parte = u"Sensor importado"_s;
    // Level 1 is 10 dollars.
    d.precio = {10, 9, 8, 7, 6};
    d.moneda = u"Dólares"_s;
    addProducto(e.t.db(), d);
    TFrmVentas v(e.ctx);
    activar(&v);
    QTest::keyClicks(v.txtcodigo, u"USD-1"_s);
    enter(v.txtcodigo);
    QCOMPARE(v.LblMoneda->text(), u"Dólares"_s);
    // No rate yet: refused.
    enter(v.DBGrid1);
    QVERIFY(v.ticket().isEmpty());
    QVERIFY(e.dialogs.lastMessage().startsWith(u"Captura primero el tipo de cambio"_s));

    // "Tipo de Cambio": 17.50 and Enter.
    bool abierto = false;
    cuandoAbra(FrmTipoDeCambio, [&] {
        abierto = true;
        escribir(FrmTipoDeCambio->TxtTipoCambio, u"17.50"_s);
        enter(FrmTipoDeCambio->TxtTipoCambio);
    });
    v.BtnTipoCambio->click();
    QVERIFY(abierto);
    QVERIFY(!FrmTipoDeCambio->isVisible());

    // The next line is priced at once at the new rate.
    v.DBGrid1->setFocus();
    enter(v.DBGrid1);
    QCOMPARE(v.ticket().size(), 1);
    // 10 dollars × 17.50 = 175 pesos.
    QCOMPARE(v.ticket().lineas().first().precio, Money::fromPesos(175));
    e.dialogs.answerYes();
    v.BtnQuitarTodos->click();
}

// 10.10 dollars at 17.25 is 174.225 pesos: the screen shows $174.23, and the
// clerk who types that by card, by cheque or split with cash gets the sale saved
// for exactly that.
void TestFrmVentas::dollarTotalPaidAsShown_data() {
    QTest::addColumn<QString>("efectivo");
    QTest::addColumn<QString>("tarjeta");
    QTest::addColumn<QString>("cheque");
    QTest::newRow("card") << u"0"_s << u"174.23"_s << u"0"_s;
    QTest::newRow("cheque") << u"0"_s << u"0"_s << u"174.23"_s;
    // 100 in cash + 74.23 by card = 174.23.
    QTest::newRow("cash and card") << u"100"_s << u"74.23"_s << u"0"_s;
}

void TestFrmVentas::dollarTotalPaidAsShown() {
    QFETCH(QString, efectivo);
    QFETCH(QString, tarjeta);
    QFETCH(QString, cheque);
    Entorno e;
    // The rate is stored before the screen is built.
    setTipoDeCambio(e.t.db(), 17.25);
    Producto d;
    d.id = u"USD-1"_s;
    d.parte = u"Sensor importado"_s;
    d.precio = {10.10, 9, 8, 7, 6};
    d.moneda = u"Dólares"_s;
    addProducto(e.t.db(), d);
    TFrmVentas v(e.ctx);
    activar(&v);
    QTest::keyClicks(v.txtcodigo, u"USD-1"_s);
    enter(v.txtcodigo);
    enter(v.DBGrid1);
    QCOMPARE(v.ticket().size(), 1);
    QCOMPARE(v.LblTotal->text(), Money::parse(u"174.23"_s)->toCurrencyString());

    bool abierto = false;
    cuandoAbra(FrmPago, [&] {
        abierto = true;
        escribir(FrmPago->TxtEfectivo, efectivo);
        escribir(FrmPago->TxtTarjeta, tarjeta);
        escribir(FrmPago->TxtCheque, cheque);
        // Each split covers the shown total, so the change reads zero and not a fraction of a
        // cent.
        QCOMPARE(FrmPago->LblCambio->text(), Money().toCurrencyString());
        FrmPago->BtnAceptar->click();
    });
    v.BtnCobrar->click();
    QVERIFY(abierto);
    QCOMPARE(e.dialogs.messages().size(), 0);
    QVERIFY(!FrmPago->isVisible());
    Query h(e.t.db(), u"SELECT Total, Efectivo, Tarjeta, Cheque, Cambio FROM tblctrl_saldosventas"_s);
    h.exec();
    QVERIFY(h.next());
    // The saved total is the rounded 174.2300 at four decimals, not 174.2250.
    QCOMPARE(h.money(u"Total"_s).toString(4), u"174.2300"_s);
    // The parts add up to the shown 174.23, whatever the split.
    QCOMPARE(h.money(u"Efectivo"_s) + h.money(u"Tarjeta"_s) + h.money(u"Cheque"_s),
             *Money::parse(u"174.23"_s));
    QCOMPARE(h.money(u"Cambio"_s), Money());
}

void TestFrmVentas::codeBoxTakesTheFocusOnActivation() {
    Entorno e;
    QMainWindow main;
    // The MDI area is parented to main and is deleted with it.
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1200, 900);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // A second subwindow to switch activation to and back from.
    QMdiSubWindow* otra = area->addSubWindow(new QLineEdit);
    otra->show();
    auto* v = new TFrmVentas(e.ctx);
    QMdiSubWindow* sub = area->addSubWindow(v);
    sub->show();
    area->setActiveSubWindow(sub);
    QTRY_VERIFY(v->txtcodigo->hasFocus()); // a scanned code lands in it

    // Focus is moved elsewhere in the screen; activating it again still sends the focus to the
    // code box.
    v->CmbMarca->setFocus();
    area->setActiveSubWindow(otra);
    QVERIFY(!v->txtcodigo->hasFocus());
    area->setActiveSubWindow(sub);
    QTRY_VERIFY(v->txtcodigo->hasFocus());
    // Closes both subwindows while the Entorno still lives.
    area->closeAllSubWindows();
}

VT_DB_TEST_MAIN_WIDGETS(TestFrmVentas)
// Another workstation holds the note counter while this one accepts a payment:
// within a second the cashier is told, the ticket stays, and "Aceptar" again
// saves once the other is done. The ticket's line is journalled meanwhile.
void TestFrmVentas::anotherTillSavingIsToldAndRetried() {
    Entorno e;
    vt::db::ConnectionSpec spec = e.t.spec();
    // This connection waits up to 1000 ms for a lock, so a held counter is reported within a
    // second.
    spec.timeouts.lockWaitMs = 1000;
    sales::forms::ContextoVentas ctx = e.ctx;
    // The screen gets its own named connection, so a transaction held on the test connection can
    // block it.
    ctx.db = vt::db::open(spec, u"caja"_s);
    // With a journal, the added line shows up as one row of tbltmp_ticketsabiertos.
    ctx.diario = std::make_shared<sales::DiarioTickets>(e.inst.dir());
    {
        TFrmVentas v(ctx);
        v.show();
        QTest::keyClicks(v.txtcodigo, u"BD-4471"_s);
        enter(v.txtcodigo);
        enter(v.DBGrid1);
        QCOMPARE(v.ticket().size(), 1);
        QCOMPARE(contar(e.t.db(), u"tbltmp_ticketsabiertos"_s), 1);

        // Another workstation's save under way; this process holds it only to play
        // that workstation, so it is left out of what this program holds.
        struct OtraEstacion {
            // Held in an optional so that reset can end the transaction early and the destructor
            // then does nothing.
            std::optional<vt::db::Transaction> tx;
            explicit OtraEstacion(const QSqlDatabase& db) {
                tx.emplace(db);
                // Right after opening, the transaction is marked closed in the process's own
                // count, so it is not counted as held by this program.
                vt::noteTransactionClosed();
            }
            ~OtraEstacion() { reset(); }
            void reset() {
                if (!tx)
                    return;
                // Marked open again just before it ends, so the count stays balanced when tx is
                // reset.
                vt::noteTransactionOpened();
                tx.reset();
            }
        } otra(e.t.db());
        // Takes the note counter inside the held transaction, which keeps it locked until reset.
        vt::db::nextCounter(e.t.db(), u"tblctrl_consecutivos"_s, u"IdNotaVenta"_s);
        cuandoAbra(FrmPago, [&] {
            escribir(FrmPago->TxtEfectivo, u"500"_s);
            FrmPago->BtnAceptar->click();
            // The save waits out the 1000 ms lock wait, then tells the clerk that another till is
            // saving.
            QCOMPARE(e.dialogs.lastMessage(), TFrmVentas::textoOtraEstacionGuardando);
            QVERIFY(FrmPago->isVisible());
            QCOMPARE(v.ticket().size(), 1);
            otra.reset(); // the other workstation is done (its save rolled back)
            FrmPago->BtnAceptar->click();
            QVERIFY(!FrmPago->isVisible());
        });
        v.BtnCobrar->click();
        QVERIFY(v.ticket().isEmpty());
        QCOMPARE(contar(e.t.db(), u"tblctrl_saldosventas"_s), 1);
        // The saved sale clears its journalled ticket.
        QCOMPARE(contar(e.t.db(), u"tbltmp_ticketsabiertos"_s), 0);
    }
    // Drops the context's copy of the caja connection and of the journal before the connection is
    // closed by name.
    ctx = {};
    vt::db::close(u"caja"_s);
}

// The columns of a grid whose caption or cell text is wider than the column.
QStringList cortadas(const QTableView* grid) {
    QStringList cortes;
    const QHeaderView* h = grid->horizontalHeader();
    const QAbstractItemModel* m = grid->model();
    // Header text needs the header margin on both sides.
    const int margenCaption = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    // Cell text needs the focus-frame margin plus one pixel on each side.
    const int margenCelda = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    for (int c = 0; c < m->columnCount(); ++c) {
        // Hidden columns are not checked.
        if (h->isSectionHidden(c))
            continue;
        const QString caption = m->headerData(c, Qt::Horizontal).toString();
        if (h->fontMetrics().horizontalAdvance(caption) + margenCaption > h->sectionSize(c))
            cortes << u"caption \"%1\" (%2 px)"_s.arg(caption).arg(h->sectionSize(c));
        // Every row is measured with the grid's font against the column's current width.
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString texto = m->index(r, c).data().toString();
            if (grid->fontMetrics().horizontalAdvance(texto) + margenCelda > h->sectionSize(c))
                cortes << u"\"%1\" under \"%2\" (%3 px)"_s.arg(texto, caption).arg(h->sectionSize(c));
        }
    }
    return cortes;
}

// A part whose key and year range are longer than the ticket's columns of the
// Part's widths: the lookup grid and the ticket show captions and cells whole.
void TestFrmVentas::cellsAndCaptionsShowWhole() {
    // Installs sizing on the application before anything is built, so the screen's grids get it.
    vt::ui::instalarTamanos(qApp);
    Entorno e;
    // A long internal key and a nine-year range make the widest cells.
    Query(e.t.db(), u"INSERT INTO tblcat_productos (Id, Parte, Ano, AnoDesplegado, CodigoParte, Precio1, "
                    "Existencia, Moneda) VALUES ('FIL00001', 'Filtro de gasolina', '1992-2000', "
                    "'1992,1993,1994,1995,1996,1997,1998,1999,2000', 'GF-61', 100, 5, 'Pesos')"_s)
        .exec();
    TFrmVentas v(e.ctx);
    v.resize(1100, 720);
    activar(&v);
    v.txtcodigo->setFocus();
    QTest::keyClicks(v.txtcodigo, u"GF-61"_s);
    enter(v.txtcodigo);
    QCOMPARE(v.lookupRows(), 1);
    v.DBGrid1->setFocus();
    enter(v.DBGrid1);
    QCOMPARE(v.ticket().size(), 1);
    // Column 1 of the ticket holds the internal key.
    QCOMPARE(v.Grid->item(0, 1)->text(), u"FIL00001"_s);
    // QTRY gives column sizing done on later events time to settle before the check.
    QTRY_COMPARE(cortadas(v.DBGrid1), QStringList());
    QTRY_COMPARE(cortadas(v.Grid), QStringList());
}

#include "tst_frm_ventas.moc"
