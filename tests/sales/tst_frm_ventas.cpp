#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/paths.h"
#include "sales/forms/frm_pago.h"
#include "sales/forms/frm_ventas.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_printers.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

const QDateTime kAhora(QDate(2024, 3, 5), QTime(17, 45, 0));

struct Entorno {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    vt::test::FakePrinters impresoras{{u"Caja"_s}, u"Caja"_s};
    vt::clock::ScopedFixed reloj{kAhora};
    core::ConfigCache conf;
    QSet<int> negados; // modules the user lacks
    sales::forms::ContextoVentas ctx;
    Entorno() {
        const QString destino = vt::paths::path(u"Reportes/NotaPI.vtr"_s);
        QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/NotaPI.vtr"_s, destino);
        vt::report::setPrinters(&impresoras);
        conf.ConfIVenta = u"Caja"_s;
        conf.ConfHVenta = 1;
        conf.ConfCVenta = 1;
        ctx.db = t.db();
        ctx.conf = &conf;
        ctx.activado = [this](int m) { return !negados.contains(m); };
        ctx.usuario = [] { return 1; };
        sales::forms::createFrmPago(ctx);
        Producto a;
        a.id = u"BAL-1"_s;
        a.codigoParte = u"BD-4471"_s;
        addProducto(t.db(), a);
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
        vt::report::setPrinters(nullptr);
    }
};

void enter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
}

void escribir(QLineEdit* e, const QString& text) {
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Runs `f` on the modal dialog once it shows; a dialog left open (a failed
// check) is closed so that the test goes on to report it.
void cuandoAbra(QDialog* dialog, std::function<void()> f) {
    QTimer::singleShot(0, dialog, [dialog, f] {
        if (dialog->isVisible())
            f();
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

class TestFrmVentas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ringUpASale();
    void removingLinesGivesStockBack();
    void paymentRefusals();
    void rightsShapeTheScreen();
    void tabLeavesTheLookupGrid();
};

void TestFrmVentas::ringUpASale() {
    Entorno e;
    TFrmVentas v(e.ctx);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));

    // A code search lists the parts whose codes hold the text; Enter in the list adds the line.
    v.txtcodigo->setFocus();
    QTest::keyClicks(v.txtcodigo, u"4471"_s);
    enter(v.txtcodigo);
    QCOMPARE(v.lookupRows(), 2);
    QCOMPARE(v.CmbPrecio->count(), 5);
    QCOMPARE(v.CmbPrecio->itemText(1), u"Precio 2 "_s + Money::fromPesos(90).toCurrencyString());
    escribir(v.TxtCantidad, u"2"_s);
    v.DBGrid1->setFocus();
    enter(v.DBGrid1);
    QCOMPARE(v.ticket().size(), 1);
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 8.0);
    QCOMPARE(v.TxtCantidad->text(), u"1"_s);

    // The second row, by Enter in the quantity box; more than there is in stock: painted red.
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(1, 0));
    escribir(v.TxtCantidad, u"2"_s);
    enter(v.TxtCantidad);
    QCOMPARE(v.ticket().size(), 2);
    QCOMPARE(v.Grid->rowCount(), 3);
    QCOMPARE(v.Grid->item(1, 3)->text(), u"Filtro de aceite"_s);
    QCOMPARE(v.Grid->item(1, 0)->background().color(), QColor(Qt::red));
    QCOMPARE(v.Grid->item(2, 0)->text(), u"3"_s);
    QCOMPARE(v.LblTotal->text(), Money::fromPesos(665).toCurrencyString());

    // Closing with lines on the ticket is refused.
    QVERIFY(!v.close());
    QCOMPARE(e.dialogs.lastMessage(), u"No puedes cerrar ventas si tienes una venta pendiente, gracias"_s);

    // "Cobrar": 700 in cash, a seller, "Aceptar".
    const qint64 vendedor = addVendedor(e.t.db(), u"Beto Ruiz"_s, 5);
    QVERIFY(FrmPago);
    cuandoAbra(FrmPago, [&] {
        QCOMPARE(FrmPago->LblCambio->text(), (-Money::fromPesos(665)).toCurrencyString());
        escribir(FrmPago->TxtEfectivo, u"700"_s);
        QCOMPARE(FrmPago->LblCambio->text(), Money::fromPesos(35).toCurrencyString());
        FrmPago->CmbVendedor->setCurrentIndex(FrmPago->IndiceVendedores.indexOf(vendedor));
        FrmPago->BtnAceptar->click();
    });
    v.BtnCobrar->click();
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
    QCOMPARE(contar(e.t.db(), u"tblctrl_kardexventas"_s), 2);
    QCOMPARE(e.impresoras.jobs.size(), 1);
    QVERIFY(e.impresoras.jobs.first().text.contains(u"Vendedor: Beto Ruiz"_s));
    QVERIFY(v.ticket().isEmpty());
    QCOMPARE(v.Grid->rowCount(), 1);
    QCOMPARE(v.LblTotal->text(), QString());
    QCOMPARE(v.lookupRows(), 0);
    QCOMPARE(FrmPago->TxtEfectivo->text(), u"0"_s);
    QCOMPARE(existencia(e.t.db(), u"FIL-7"_s), -1.0);

    // An empty ticket lets the window close.
    QVERIFY(v.close());
}

void TestFrmVentas::removingLinesGivesStockBack() {
    Entorno e;
    TFrmVentas v(e.ctx);
    v.show();
    QTest::keyClicks(v.txtcodigo, u"BD-4471"_s);
    enter(v.txtcodigo);
    enter(v.DBGrid1);
    enter(v.DBGrid1);
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 8.0);

    // Delete in the ticket: asked first.
    v.Grid->setCurrentCell(0, 1);
    e.dialogs.answerNo();
    QTest::keyClick(v.Grid, Qt::Key_Delete);
    QCOMPARE(v.ticket().size(), 2);
    e.dialogs.answerYes();
    QTest::keyClick(v.Grid, Qt::Key_Delete);
    QCOMPARE(v.ticket().size(), 1);
    QCOMPARE(e.dialogs.shown().last().text, u"¿En verdad quieres borrar la parte: Balata delantera?"_s);
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 9.0);
    QCOMPARE(v.Grid->item(1, 0)->text(), u"2"_s);

    // A customer on a fixed level, then "Recargar": the line is priced again at level 3.
    Cliente c;
    c.tipoDescuento = -3;
    v.Descuento = addCliente(e.t.db(), c);
    e.dialogs.answerYes();
    v.BtnRecargar->click();
    QCOMPARE(v.ticket().size(), 1);
    QCOMPARE(v.ticket().lineas().first().precio, Money::fromPesos(80));
    QCOMPARE(v.CmbPrecio->currentIndex(), 2);
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 9.0);

    e.dialogs.answerYes();
    v.BtnQuitarTodos->click();
    QVERIFY(v.ticket().isEmpty());
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 10.0);
    QCOMPARE(v.Descuento, 0);
}

void TestFrmVentas::paymentRefusals() {
    Entorno e;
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
    addVendedor(e.t.db(), u"Ana"_s, 5, u"4321"_s);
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
        e.dialogs.answerInput(u"1111"_s);
        FrmPago->BtnAceptar->click();
        QCOMPARE(e.dialogs.lastMessage(),
                 u"La clave del vendedor es incorrecta, por favor inténtalo de nuevo!"_s);
        QVERIFY(FrmPago->isVisible());
        e.dialogs.answerInput(u"4321"_s);
        FrmPago->BtnAceptar->click();
    });
    v.BtnCobrar->click();
    QVERIFY(abierto);
    QCOMPARE(contar(e.t.db(), u"tblctrl_saldosventas"_s), 1);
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
    QTest::keyClick(v.DBGrid1, Qt::Key_Tab);
    QVERIFY(!v.DBGrid1->hasFocus());
    v.DBGrid1->setFocus();
    QTest::keyClick(v.DBGrid1, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!v.DBGrid1->hasFocus());
}

void TestFrmVentas::rightsShapeTheScreen() {
    Entorno e;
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

VT_DB_TEST_MAIN_WIDGETS(TestFrmVentas)
#include "tst_frm_ventas.moc"
