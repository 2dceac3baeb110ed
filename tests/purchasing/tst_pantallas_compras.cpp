/*
 * Drives the other purchasing screens against a temporary database filled through the semilla
 * helpers: the purchase query with reprint and cancel, returns to suppliers, purchase orders with
 * their history, and accounts payable. Each test builds an Entorno with a fixed clock and a
 * context that enables every module, seeds suppliers, products and purchases, then works the
 * screen through its widgets. It checks both the models behind the grids and the rows written.
 * Modal dialogs reached through global pointers are answered by alMostrarse from a zero-delay
 * timer, and the last tests check that activating a window reloads its data without losing the
 * user's place.
 */
#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/paths.h"
#include "platform/report/ui/preview.h"
#include "purchasing/forms/commands.h"
#include "purchasing/forms/frm_cuentasxpagar.h"
#include "purchasing/forms/frm_devoluciones_compra.h"
#include "purchasing/forms/frm_orden_de_compra.h"
#include "purchasing/forms/frm_reimpresion_compras.h"
#include "tests/purchasing/semilla_compras.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace purchasing::forms;
using namespace semilla;

namespace {

// Fixed time; purchases and due dates are placed relative to it, so overdue and current accounts
// come out the same on every run.
const QDateTime kAhora(QDate(2024, 3, 10), QTime(9, 0));

Money pesos(qint64 n) {
    return Money::fromPesos(n);
}

// Installs a report template from the source tree into the install's report folder; a failed
// QVERIFY returns only from this helper.
void copiarPlantilla(const QString& nombre) {
    const QString destino = vt::paths::path(u"Reportes/"_s + nombre);
    QFile::remove(destino);
    QVERIFY(QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/"_s + nombre, destino));
}

// Runs `trabajo` once the modal dialog is shown; closes it if it stays open.
void alMostrarse(QDialog* d, std::function<void()> trabajo) {
    // The timer fires inside the dialog's modal loop, which the caller's next click starts; with d
    // as the context, the timer is dropped if the dialog is deleted first.
    QTimer::singleShot(0, d, [d, trabajo] {
        QVERIFY(d->isVisible());
        trabajo();
        if (d->isVisible())
            d->reject();
    });
}

struct Entorno {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    vt::clock::ScopedFixed reloj{kAhora};
    // The permission callback reports every module as enabled.
    Contexto ctx{t.db(), [](int) { return true; }};
    QSqlDatabase db() const { return t.db(); }
};

} // namespace

class TestPantallasCompras : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void comandosAbrenSusPantallas_data();
    void comandosAbrenSusPantallas();
    void consultaDeCompras();
    void consultaDeComprasActivadaNoLeeTodo();
    void devolucionesACompras();
    void ordenDeCompraEHistorial();
    void cuentasPorPagar();
    void ordenGuardaCuatroDecimales();
    void cambiarDeVentanaLaActiva();
};

// Each command with the module whose permission row gates it and the object name of the screen it
// opens.
void TestPantallasCompras::comandosAbrenSusPantallas_data() {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<int>("modulo");
    QTest::addColumn<QString>("pantalla");
    QTest::newRow("Devoluciones") << u"Devoluciones"_s << 88 << u"FrmDevolucionesCompra"_s;
    QTest::newRow("Orden de Compra") << u"Orden de Compra"_s << 87 << u"FrmOrdenDeCompra"_s;
    QTest::newRow("Cuentas Por Pagar") << u"Cuentas Por Pagar"_s << 49 << u"FrmCuentasxPagar"_s;
}

void TestPantallasCompras::comandosAbrenSusPantallas() {
    QFETCH(QString, comando);
    QFETCH(int, modulo);
    QFETCH(QString, pantalla);
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    // A real main window supplies the MDI area that the commands open screens into; user 1 is the
    // one whose permission row is deleted.
    TFrmMain main(t.db(), t.db(), inst.dir());
    main.usuario = 1;
    registerCommands();
    // Counts the subwindows whose widget bears the screen's object name.
    const auto abiertas = [&] {
        int n = 0;
        for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
            n += w->widget() && w->widget()->objectName() == pantalla;
        return n;
    };
    // Running the command twice opens two windows rather than reusing one.
    QVERIFY(core::forms::runCommand(comando));
    QVERIFY(core::forms::runCommand(comando));
    QCOMPARE(abiertas(), 2);
    // Without the permission row the command still reports success, but it opens nothing and shows
    // no message.
    Query(t.db(), u"DELETE FROM tblrel_permisos WHERE Usuario = 1 AND Modulo = :m"_s)
        .bind(u"m"_s, modulo)
        .exec();
    QVERIFY(core::forms::runCommand(comando));
    QCOMPARE(abiertas(), 2);
    QVERIFY(dialogs.messages().isEmpty());
    main.mdiArea()->closeAllSubWindows();
}

void TestPantallasCompras::consultaDeCompras() {
    Entorno e;
    const qint64 p = proveedor(e.db(), u"Norte"_s);
    producto(e.db(), u"A1"_s, 10);
    // One cash purchase from yesterday whose invoice holds a quote, and one credit purchase made
    // now; A1 starts with 10 in stock.
    compra(e.db(), p, u"F'1"_s, {{u"A1"_s, 3, pesos(116)}}, false, kAhora.addDays(-1));
    const Compra nueva = compra(e.db(), p, u"F-2"_s, {{u"A1"_s, 2, pesos(116)}}, true, kAhora);
    TFrmReimpresionCompras w(e.ctx);
    QCOMPARE(w.QCompras->rowCount(), 2);
    QCOMPARE(w.QCompras->valor(0, u"Id"_s).toLongLong(), nueva.id); // newest first
    QCOMPARE(w.QCompras->valor(0, u"NomProv"_s).toString(), u"Norte"_s);
    // The lines grid follows the current purchase, the newest, with its single line; Parte shows
    // the product's seeded name.
    QCOMPARE(w.QLineas->rowCount(), 1);
    QCOMPARE(w.QLineas->valor(0, u"Parte"_s).toString(), u"Balata A1"_s);

    // An invoice number with a quote finds exactly its purchase; emptying the box lists all.
    w.TxtFactura->setText(u"F'1"_s);
    w.BtnBuscar->click();
    QCOMPARE(w.QCompras->rowCount(), 1);
    w.TxtFactura->clear();
    QCOMPARE(w.QCompras->rowCount(), 2);

    w.BtnReimprimir->click(); // no voucher template installed: an empty preview
    QVERIFY(w.findChild<vt::report::ui::ReportPreview*>(u"VistaComprobanteCompras"_s));

    // Answering No keeps both purchases. Yes cancels the current one, the newest, which takes its
    // 2 units from the seeded 10 and deletes its account payable.
    e.dialogs.answerNo();
    w.BtnCancelar->click();
    QCOMPARE(e.dialogs.shown().last().text, u"De verdad quieres cencelar la compra No. %1"_s.arg(nueva.id));
    QCOMPARE(w.QCompras->rowCount(), 2);
    e.dialogs.answerYes();
    w.BtnCancelar->click();
    QCOMPARE(w.QCompras->rowCount(), 1);
    QCOMPARE(existencia(e.db(), u"A1"_s), 8.0);
    QCOMPARE(contar(e.db(), u"SELECT COUNT(*) FROM tblctrl_cuentasxpagar"_s), qint64(0));
}

// Years of purchases: the query shows a page, and each activation reads the
// list again only up to the purchase the user stands on, which stays selected
// (also when a purchase posted meanwhile moved it down a row).
void TestPantallasCompras::consultaDeComprasActivadaNoLeeTodo() {
    Entorno e;
    const qint64 p = proveedor(e.db(), u"Norte"_s);
    const auto insertar = [&](const QDateTime& fecha) {
        return Query(e.db(), u"INSERT INTO tblctrl_saldoscompras (Fecha, Cliente, Usuario, Credito, Total, "
                             u"Factura) VALUES (:f, :p, 1, 0, 10000, 'F') RETURNING Id"_s)
            .bind(u"f"_s, fecha)
            .bind(u"p"_s, p)
            .insertReturningId();
    };
    {
        vt::db::Transaction tx(e.db());
        // 900 purchases, ten minutes apart, ending the day before now, written inside one
        // transaction.
        for (int i = 0; i < 900; ++i)
            insertar(kAhora.addDays(-1).addSecs(-600 * i));
        tx.commit();
    }
    TFrmReimpresionCompras w(e.ctx);
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Fewer rows than exist shows that the model loads a page at a time.
    QVERIFY(w.QCompras->rowCount() < 900);
    // leerHasta loads rows up to row 400 so that it can become the current row.
    w.QCompras->leerHasta(400);
    w.GridCompras->setCurrentIndex(w.QCompras->index(400, 0));
    const qint64 elegida = w.compraActual();

    // Passing true reloads as activation does; the current purchase and its row are kept, and the
    // model still holds only part of the list.
    w.leerCompras(true); // as on activation
    QCOMPARE(w.compraActual(), elegida);
    QCOMPARE(w.GridCompras->currentIndex().row(), 400);
    QVERIFY(w.QCompras->rowCount() < 900);

    // A purchase at kAhora is newer than all the others, so it takes row 0 and the chosen purchase
    // moves from row 400 to 401.
    insertar(kAhora);
    w.leerCompras(true);
    QCOMPARE(w.compraActual(), elegida);
    QCOMPARE(w.GridCompras->currentIndex().row(), 401);
    QVERIFY(w.QCompras->rowCount() < 900);
}

void TestPantallasCompras::devolucionesACompras() {
    Entorno e;
    const qint64 p = proveedor(e.db(), u"Norte"_s);
    producto(e.db(), u"A1"_s, 10);
    // An older cash purchase of 1 unit, and the newest credit purchase of 5 at 116, whose account
    // payable starts at 580.
    compra(e.db(), p, u"F-0"_s, {{u"A1"_s, 1, pesos(50)}}, false, kAhora.addDays(-2));
    const Compra c = compra(e.db(), p, u"F-1"_s, {{u"A1"_s, 5, pesos(116)}}, true, kAhora);
    TFrmDevolucionesCompra w(e.ctx);
    // The newest purchase heads the list, and its single line is shown.
    QCOMPARE(w.QCompras->valor(0, u"Id"_s).toLongLong(), c.id);
    QCOMPARE(w.QLineas->rowCount(), 1);

    w.GridLineas->setCurrentIndex(w.QLineas->index(0, 0));
    // Clicking the line fills the quantity with what was bought, 5.
    w.GridLineasClick();
    QCOMPARE(w.TxtCantidad->text(), u"5"_s);
    // 6 exceeds the 5 bought, so it is refused and nothing is listed; 2 is then accepted as one
    // listed line plus the trailing empty row.
    w.TxtCantidad->setText(u"6"_s);
    w.BtnAgregar->click();
    QCOMPARE(e.dialogs.lastMessage(),
             u"La cantidad excede lo capturado en la compra, por favor verifícalo, Gracias!"_s);
    QCOMPARE(w.lineasListadas(), 0);
    w.TxtCantidad->setText(u"2"_s);
    w.BtnAgregar->click();
    QCOMPARE(w.lineasListadas(), 1);
    QCOMPARE(w.grid->rowCount(), 2);
    QCOMPARE(w.grid->item(0, 6)->text(), u"Balata A1"_s);

    // Another purchase cannot be chosen while the list holds returns.
    w.GridCompras->setCurrentIndex(w.QCompras->index(1, 0));
    QCOMPARE(e.dialogs.lastMessage(),
             u"Para seleccionar una compra diferente, por favor limpia el listado, gracias!"_s);
    QCOMPARE(w.QLineas->valor(0, u"Saldo"_s).toLongLong(), c.id);

    // Returning clears the list, takes the 2 units from the seeded 10, and lowers the account by 2
    // × 116 = 232, from 580 to 348.
    e.dialogs.answerYes();
    w.BtnDevolver->click();
    QCOMPARE(e.dialogs.lastMessage(), u"Devolución realizada!"_s);
    QCOMPARE(w.lineasListadas(), 0);
    QCOMPARE(existencia(e.db(), u"A1"_s), 8.0);
    QCOMPARE(dinero(e.db(), u"SELECT Saldo FROM tblctrl_cuentasxpagar WHERE Id = :id"_s, c.cuenta),
             pesos(580 - 232));
}

void TestPantallasCompras::ordenDeCompraEHistorial() {
    Entorno e;
    copiarPlantilla(u"OrdenDeCompraMexico.vtr"_s);
    // The order capture is written to this local database, which both order windows are given.
    vt::test::TempDatabase local;
    const qint64 p = proveedor(e.db(), u"Norte"_s);
    // A1 with no stock and a cost of 116.
    producto(e.db(), u"A1"_s, 0, 116);
    // The global history dialog must exist before BtnHistorial is clicked; it is deleted at the
    // end.
    crearFrmHistorialOrdenesCompra(e.ctx);
    TFrmOrdenDeCompra w(e.ctx, local.db());
    TFrmOrdenDeCompra otra(e.ctx, local.db()); // the same workstation shares its capture

    // An unknown code is refused with a message, while CP-A1 finds A1.
    w.Edit3->setText(u"NO-EXISTE"_s);
    QVERIFY(!w.buscarProducto());
    QCOMPARE(e.dialogs.lastMessage(), u"No existe el producto"_s);
    w.Edit3->setText(u"CP-A1"_s);
    QVERIFY(w.buscarProducto());
    QCOMPARE(w.LblProducto->text(), u"Balata A1"_s);
    // A quantity of zero is refused.
    w.TxtCantidad->setText(u"0"_s);
    w.BtnAgregar->click();
    QCOMPARE(e.dialogs.lastMessage(), u"La cantidad debe de ser mayor a cero, gracias."_s);
    w.TxtCantidad->setText(u"3"_s);
    w.TxtCosto->setText(u"1"_s); // the stored cost is used
    w.BtnAgregar->click();
    // The line uses the stored 116, so the total is 3 × 116 = 348 for 3 pieces; the capture goes
    // to the local database, not the shared one.
    QCOMPARE(w.QCaptura->rowCount(), 1);
    QCOMPARE(w.LblTotalFactura->text(), pesos(348).toCurrencyString());
    QCOMPARE(w.LblNumeroProductos->text(), u"3"_s);
    QCOMPARE(contar(e.db(), u"SELECT COUNT(*) FROM tbl_tmp_ordenesdecompra"_s), qint64(0));

    // A cost changed in the grid is stored at once.
    w.QCaptura->item(0, 5)->setText(u"100"_s);
    QCOMPARE(w.LblTotalFactura->text(), pesos(300).toCurrencyString());

    // Accepting needs a supplier. With one chosen and Yes answered, the order is saved with its
    // total of 300, previewed from the installed template, and the capture is emptied.
    w.BtnAceptar->click();
    QCOMPARE(e.dialogs.lastMessage(), u"Por favor selecciona un proveedor!"_s);
    w.CmbProveedor->setCurrentIndex(0);
    e.dialogs.answerYes();
    w.BtnAceptar->click();
    QCOMPARE(w.QCaptura->rowCount(), 0);
    QVERIFY(w.findChild<vt::report::ui::ReportPreview*>(u"VistaOrdenDeCompraMexico"_s));
    QCOMPARE(contar(e.db(), u"SELECT COUNT(*) FROM Tbl_App_Saldos_OrdenesDeCompra"_s), qint64(1));
    QCOMPARE(dinero(e.db(), u"SELECT Total FROM Tbl_App_Saldos_OrdenesDeCompra WHERE Cliente = :id"_s, p),
             pesos(300));

    // From the history of the other window: loaded into that window's capture at once (it is empty).
    alMostrarse(FrmHistorialOrdenesCompra, [] {
        QCOMPARE(FrmHistorialOrdenesCompra->QOrdenes->rowCount(), 1);
        QCOMPARE(FrmHistorialOrdenesCompra->QDetalle->rowCount(), 1);
        FrmHistorialOrdenesCompra->BtnCargar->click();
    });
    otra.BtnHistorial->click();
    QCOMPARE(otra.QCaptura->rowCount(), 1);
    QCOMPARE(otra.QCaptura->item(0, 5)->text(), u"100.00"_s);

    // Deleting it from the history asks, deletes and says so.
    alMostrarse(FrmHistorialOrdenesCompra, [&] {
        e.dialogs.answerYes();
        FrmHistorialOrdenesCompra->BtnBorrar->click();
        QCOMPARE(FrmHistorialOrdenesCompra->QOrdenes->rowCount(), 0);
    });
    w.BtnHistorial->click();
    QCOMPARE(e.dialogs.lastMessage(), u"Se ha borrado la orden de compra seleccionada!"_s);
    // The global is held by a guarded pointer, so the raw dialog is taken with data() and deleted
    // before Entorno drops the database.
    delete FrmHistorialOrdenesCompra.data();
}

void TestPantallasCompras::cuentasPorPagar() {
    Entorno e;
    const qint64 p = proveedor(e.db(), u"Norte"_s);
    proveedor(e.db(), u"Sur"_s);
    producto(e.db(), u"A1"_s, 0);
    // F-1 is 10 × 116 = 1160 due yesterday, so it is overdue; F-2 is 100 due tomorrow, so it is
    // current.
    const Compra vencida =
        compra(e.db(), p, u"F-1"_s, {{u"A1"_s, 10, pesos(116)}}, true, kAhora, kAhora.addDays(-1));
    const Compra alDia =
        compra(e.db(), p, u"F-2"_s, {{u"A1"_s, 1, pesos(100)}}, true, kAhora, kAhora.addDays(1));
    crearFrmCancelaCuentasxpagar(e.ctx);
    TFrmCuentasxPagar w(e.ctx);
    // No supplier is chosen at first, so no accounts are listed.
    QCOMPARE(w.QCuentas->rowCount(), 0);
    w.CmbProveedor->setCurrentIndex(0); // "Norte"
    QCOMPARE(w.QCuentas->rowCount(), 2);
    // The overdue account comes first and is painted orange, while the current one has no
    // background.
    QCOMPARE(w.QCuentas->valor(0, u"Id"_s).toLongLong(), vencida.cuenta);
    QCOMPARE(w.QCuentas->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0x80, 0x00));
    QVERIFY(!w.QCuentas->index(1, 0).data(Qt::BackgroundRole).isValid());
    // Totals: 1160 + 100 = 1260 owed, of which 1160 is overdue and 100 current.
    QCOMPARE(w.LblAdeudoTotal->text(), pesos(1260).toCurrencyString());
    QCOMPARE(w.LblVencido->text(), pesos(1160).toCurrencyString());
    QCOMPARE(w.LblAlCorriente->text(), pesos(100).toCurrencyString());

    w.DBGrid1->setCurrentIndex(w.QCuentas->index(0, 0));
    // 1161 is one over F-1's balance of 1160 and is refused. Paying 160 asks with the document,
    // supplier and amount, then leaves 1100 owed.
    w.TxtCantidadAPagar->setText(u"1161"_s);
    w.BtnPagarParcialmente->click();
    QCOMPARE(e.dialogs.lastMessage(), u"La cantidad es mayor al saldo del documento, gracias"_s);
    w.TxtCantidadAPagar->setText(u"160"_s);
    e.dialogs.answerYes();
    w.BtnPagarParcialmente->click();
    QCOMPARE(e.dialogs.shown().last().text,
             u"¿Realizar pago del documento: F-1 del proveedor: Norte por la cantidad de: "_s +
                 pesos(160).toCurrencyString() + u"?"_s);
    QCOMPARE(w.LblAdeudoTotal->text(), pesos(1100).toCurrencyString());

    // Both selected: their sum shows and the partial payment is off; both are paid in full.
    w.DBGrid1->selectAll();
    QVERIFY(w.LblSeleccionado->isVisibleTo(&w));
    QCOMPARE(w.LblSeleccionado->text(), pesos(1100).toCurrencyString());
    QVERIFY(!w.BtnPagarParcialmente->isEnabled());
    e.dialogs.answerYes();
    w.BtnPagoTotal->click();
    QCOMPARE(e.dialogs.shown().last().text, u"¿Realizar pago de los DOCUMENTOS seleccionados?"_s);
    QCOMPARE(w.QCuentas->rowCount(), 0);
    QCOMPARE(w.LblAdeudoTotal->text(), Money().toCurrencyString());

    // Cancelling the newest payment (the full one of F-2) reopens it in this window.
    alMostrarse(FrmCancelaCuentasxpagar, [&] {
        QCOMPARE(FrmCancelaCuentasxpagar->QPagos->rowCount(), 3);
        e.dialogs.answerYes();
        FrmCancelaCuentasxpagar->BtnCancelarPago->click();
        QVERIFY(!FrmCancelaCuentasxpagar->isVisible());
    });
    w.BtnCancelacionPagos->click();
    QCOMPARE(w.QCuentas->rowCount(), 1);
    QCOMPARE(w.QCuentas->valor(0, u"Id"_s).toLongLong(), alDia.cuenta);
    QCOMPARE(w.LblAdeudoTotal->text(), pesos(100).toCurrencyString());

    // ChkTodos shows column 5, and the account statement is then previewed.
    w.ChkTodos->click();
    QVERIFY(!w.DBGrid1->isColumnHidden(5));
    w.BtnEstadoDeCuenta->click();
    QVERIFY(w.findChild<vt::report::ui::ReportPreview*>(u"VistaEstadoDeCuentaxPagar"_s));
    delete FrmCancelaCuentasxpagar.data();
}

void TestPantallasCompras::ordenGuardaCuatroDecimales() {
    Entorno e;
    vt::test::TempDatabase local;
    // The cost of 86.2069 has four decimals; Money counts ten-thousandths of a peso, so it is
    // stored as 862069 units.
    producto(e.db(), u"A1"_s, 0, 86.2069);
    TFrmOrdenDeCompra w(e.ctx, local.db());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Edit3->setText(u"CP-A1"_s);
    QVERIFY(w.buscarProducto());
    w.TxtCantidad->setText(u"3"_s);
    w.BtnAgregar->click();
    QCOMPARE(w.QCaptura->rowCount(), 1);
    const auto costoGuardado = [&] {
        return Money::fromUnits(
            Query(local.db(), u"SELECT Costo FROM tbl_tmp_ordenesdecompra"_s).scalar().toLongLong());
    };
    QCOMPARE(costoGuardado(), Money::fromUnits(862069));

    // Edits a cell through the grid's delegate: the last QLineEdit in the viewport is the editor
    // just opened, and Tab commits it.
    const auto editar = [&](int columna, const QString& texto) {
        const QModelIndex i = w.QCaptura->index(0, columna);
        w.DBGrid1->setCurrentIndex(i);
        w.DBGrid1->edit(i);
        auto editores = w.DBGrid1->viewport()->findChildren<QLineEdit*>();
        QVERIFY(!editores.isEmpty());
        QLineEdit* celda = editores.last();
        // The cost editor must show all four decimals.
        if (columna == 5)
            QCOMPARE(celda->text(), u"86.2069"_s); // the cost in full
        celda->selectAll();
        QTest::keyClicks(celda, texto);
        QTest::keyClick(celda, Qt::Key_Tab);
    };
    // Editing the quantity leaves the cost as it was.
    editar(0, u"5"_s);
    QCOMPARE(Query(local.db(), u"SELECT Cantidad FROM tbl_tmp_ordenesdecompra"_s).scalar().toDouble(), 5.0);
    QCOMPARE(costoGuardado(), Money::fromUnits(862069));
    // A cost of four decimals is stored as typed.
    editar(5, u"123.4567"_s);
    QCOMPARE(costoGuardado(), Money::fromUnits(1234567));
}

void TestPantallasCompras::cambiarDeVentanaLaActiva() {
    Entorno e;
    vt::test::TempDatabase local;
    const qint64 norte = proveedor(e.db(), u"Norte"_s);
    producto(e.db(), u"A1"_s, 0);
    QMainWindow principal;
    // A main window with an MDI area, so that setActiveSubWindow drives the activation the screens
    // react to.
    auto* area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    principal.resize(1200, 900);
    principal.show();
    principal.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&principal));
    auto* orden = new TFrmOrdenDeCompra(e.ctx, local.db());
    QMdiSubWindow* subOrden = area->addSubWindow(orden);
    subOrden->show();
    auto* consulta = new TFrmReimpresionCompras(e.ctx);
    QMdiSubWindow* subConsulta = area->addSubWindow(consulta);
    subConsulta->show();
    area->setActiveSubWindow(subOrden);
    QCOMPARE(orden->CmbProveedor->count(), 1);
    orden->CmbProveedor->setCurrentIndex(0);
    // Nothing has been purchased yet, so the query is empty.
    QCOMPARE(consulta->QCompras->rowCount(), 0);

    // Meanwhile a supplier is added and a purchase posted elsewhere.
    proveedor(e.db(), u"Altamira"_s);
    compra(e.db(), norte, u"F-9"_s, {{u"A1"_s, 1, pesos(10)}}, false, kAhora);

    // Activating the query reloads it and finds F-9; activating the order reloads the suppliers,
    // now two, while keeping Norte chosen.
    area->setActiveSubWindow(subConsulta);
    QCOMPARE(consulta->QCompras->rowCount(), 1);
    area->setActiveSubWindow(subOrden);
    QCOMPARE(orden->CmbProveedor->count(), 2);
    QCOMPARE(orden->CmbProveedor->currentText(), u"Norte"_s); // the choice stays
    area->closeAllSubWindows();
}

VT_DB_TEST_MAIN_WIDGETS(TestPantallasCompras)
#include "tst_pantallas_compras.moc"
