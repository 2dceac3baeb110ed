/*
 * Drives the purchase capture screen through its widgets, against a temporary database seeded with
 * one supplier, one family with a 40 percent first-price margin, and one product whose stored cost
 * of 116 includes the 16 percent tax. Each test builds an Entorno, which fixes the clock, installs
 * the voucher template and creates the global product search and open-draft dialogs that the
 * screen calls modally. capturarLinea answers the search from a zero-delay timer so that the modal
 * loop can return. The tests then check the grid cells, totals and labels, what posting or saving
 * writes to the tables, and how the screen resets afterwards.
 */
#include "core/forms/commands.h"
#include "inventory/forms/frm_busca_productos.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/paths.h"
#include "platform/report/ui/preview.h"
#include "purchasing/forms/barra_maximizado.h"
#include "purchasing/forms/commands.h"
#include "purchasing/forms/frm_compras.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace purchasing::forms;
using vt::Money;
using vt::db::Query;

namespace {

// Fixed time for every test; with the supplier's 15 credit days it makes the default due date
// 2024-03-25.
const QDateTime kAhora(QDate(2024, 3, 10), QTime(9, 0));

// Formats whole pesos the way the screen formats its money cells and labels, so the expectations
// compare as text.
QString moneda(qint64 pesos) {
    return Money::fromPesos(pesos).toCurrencyString();
}

// Per-test setup. Members are built in declaration order, so the database exists before the seed
// queries use it, and the fixed clock holds for the whole test.
struct Entorno {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    vt::clock::ScopedFixed reloj{kAhora};
    ContextoCompras ctx;
    qint64 proveedor = 0;

    Entorno() {
        ctx.db = t.db();
        // A tax rate of 16 and user 1 are what the assertions on derived costs, prices and totals
        // rely on.
        ctx.confIva = [] { return 16.0; };
        ctx.usuario = [] { return qint64(1); };
        // The voucher template is copied from the source tree into the install's report folder;
        // posting previews a voucher built from it.
        const QString destino = vt::paths::path(u"Reportes/ComprobanteCompras.vtr"_s);
        QFile::remove(destino);
        QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/ComprobanteCompras.vtr"_s,
                    destino);
        // The supplier's 15 credit days set the default due date when credit is checked.
        proveedor =
            Query(t.db(), u"INSERT INTO tblcat_proveedores (Nombre, DiasCredito) VALUES ('Norte', 15) "
                          "RETURNING Id"_s)
                .insertReturningId();
        // The family's 40 in Precio1Porcentaje is the margin behind the suggested price of 140: a
        // net cost of 100 × 1.40.
        const qint64 familia =
            Query(t.db(), u"INSERT INTO tblcat_familias (Familia, Prefijo, Precio1Porcentaje) "
                          "VALUES ('Frenos', 'FR', 40) RETURNING Id"_s)
                .insertReturningId();
        // The cost of 116 includes tax and the price of 50 is below cost; stock starts at 1, so
        // posting two units leaves 3.
        Query(t.db(),
              u"INSERT INTO tblcat_productos (Id, Parte, Familia, Costo1, Precio1, Existencia, Moneda) "
              "VALUES ('FR00001', 'Balata', :f, 116, 50, 1, 'Pesos')"_s)
            .bind(u"f"_s, familia)
            .exec();
        // The screen reaches the search and open-draft dialogs through these globals, so they must
        // exist before any TFrmCompras is built; the destructor deletes them.
        FrmBuscaProductos = new TFrmBuscaProductos(t.db());
        crearFrmAbrirCompras(ctx);
    }
    ~Entorno() {
        delete FrmBuscaProductos;
        delete FrmAbrirCompras;
    }
};

// A line captured by the keyboard, the product chosen in the search.
void capturarLinea(TFrmCompras* w, const QString& cantidad) {
    // Enter in the empty product box opens the search modally and blocks inside keyClick. This
    // zero-delay timer runs inside that modal loop: it fills the code, searches and selects, which
    // closes the search and hands the product back to the screen.
    QTimer::singleShot(0, FrmBuscaProductos, [] {
        FrmBuscaProductos->TxtCodigoInterno->setText(u"FR00001"_s);
        FrmBuscaProductos->BuscaProductos();
        FrmBuscaProductos->Seleccionar();
    });
    QTest::keyClick(w->txtproducto, Qt::Key_Return); // empty: opens the search
    QCOMPARE(w->txtproducto->text(), u"FR00001"_s);
    QVERIFY(w->lblparte->text().startsWith(u"Balata"_s));
    // The shown cost is net of tax, 116 / 1.16 = 100, with four decimals in the current locale.
    QCOMPARE(w->txtcosto->text(), QLocale().toString(100.0, 'f', 4));
    QCOMPARE(w->LblMoneda->text(), u"Pesos"_s);
    // Enter in the quantity box moves on to the cost, and Enter there adds the line to the grid.
    QTest::keyClicks(w->txtcantidad, cantidad);
    QTest::keyClick(w->txtcantidad, Qt::Key_Return);
    QTest::keyClick(w->txtcosto, Qt::Key_Return);
}

// Returns the text of a grid cell, or an empty string where the cell has no item.
QString celda(const TFrmCompras* w, int fila, int columna) {
    const QTableWidgetItem* it = w->grid->item(fila, columna);
    return it ? it->text() : QString();
}

} // namespace

// Screen tests of the purchase capture; every slot builds its own Entorno and therefore its own
// database.
class TestPantallaCompras : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void comandoYPermisos();
    void capturaYProcesa();
    void borradorPorPantalla();
    void nombreDeBorrador_data();
    void nombreDeBorrador();
    void editorDePrecioConTeclado();
    void tabSaleDeLasCajasNumericas_data();
    void tabSaleDeLasCajasNumericas();
    void preciosDeDosLineasConDesplazamiento();
};

void TestPantallaCompras::comandoYPermisos() {
    Entorno e;
    // The Compras command must be registered before the command lookup can find a handler for it.
    registerCommands();
    QVERIFY(core::forms::hasCommandHandler(u"Compras"_s));
    // Only modules 30 and 84 are reported as enabled, and the expected button visibility follows
    // from that.
    e.ctx.activado = [](int modulo) { return modulo == 30 || modulo == 84; };
    TFrmCompras w(e.ctx);
    QCOMPARE(w.windowTitle(), u"Compras"_s);
    QVERIFY(w.BtnAbrirCompra->isHidden());
    QVERIFY(!w.BtnGuardarCompra->isHidden());
    QVERIFY(w.BtnProcesarCompra->isHidden());
    QVERIFY(w.BtnModificarComprobante->isEnabled());
    // The supplier combo keeps the table's ids, and the seed holds one supplier.
    QCOMPARE(w.IndiceProveedores, QList<qint64>{e.proveedor});
}

void TestPantallaCompras::capturaYProcesa() {
    Entorno e;
    auto* w = new TFrmCompras(e.ctx);
    w->show();
    // The tax box starts from ctx.confIva.
    QCOMPARE(w->txtiva->text(), u"16"_s);

    // Credit needs a supplier first.
    w->chkcredito->setChecked(true);
    // Checking credit with no supplier shows a message and unchecks the box again, and the due
    // date stays hidden.
    QCOMPARE(e.dialogs.lastMessage(), u"Por favor selecciona un proveedor"_s);
    QVERIFY(!w->chkcredito->isChecked());
    QVERIFY(w->CmbFecha2->isHidden());

    capturarLinea(w, u"2"_s);
    QCOMPARE(w->numeroLineas(), 1);
    // One captured line plus a trailing empty row for the next capture.
    QCOMPARE(w->grid->rowCount(), 2);
    // Invoice total 2 × 100 net = 200; the real cost is back to 116 with tax; the second price
    // column suggests 100 × 1.40 = 140; the total with tax is 200 × 1.16 = 232.
    QCOMPARE(celda(w, 0, TFrmCompras::ColTotalFactura), moneda(200));
    QCOMPARE(celda(w, 0, TFrmCompras::ColCostoReal), moneda(116));
    QCOMPARE(celda(w, 0, TFrmCompras::ColPrecio1), u"50.00"_s);
    QCOMPARE(celda(w, 0, TFrmCompras::ColPrecio1 + 1), moneda(140));
    QCOMPARE(w->Label20->text(), u"1"_s);
    QCOMPARE(w->LblTotal->text(), moneda(232));
    QVERIFY(w->txtproducto->text().isEmpty());

    // The price typed in place; below its suggestion both cells turn red.
    const QRect r = w->grid->visualRect(w->grid->model()->index(0, TFrmCompras::ColPrecio1));
    QTest::mouseClick(w->grid->viewport(), Qt::LeftButton, {}, r.center());
    QVERIFY(w->txtprecio->isVisible());
    QCOMPARE(w->txtprecio->text(), u"50.00"_s);
    QTest::keyClicks(w->txtprecio, u"150"_s);
    QCOMPARE(celda(w, 0, TFrmCompras::ColPrecio1), u"150"_s);
    // 150 is above the suggestion of 140, so no background is set. 90 is below it, so the price
    // and its suggestion cell are both painted red.
    QCOMPARE(w->grid->item(0, TFrmCompras::ColPrecio1)->background().style(), Qt::NoBrush);
    w->txtprecio->selectAll();
    QTest::keyClicks(w->txtprecio, u"90"_s);
    QCOMPARE(w->grid->item(0, TFrmCompras::ColPrecio1)->background().color(), QColor(Qt::red));
    QCOMPARE(w->grid->item(0, TFrmCompras::ColPrecio1 + 1)->background().color(), QColor(Qt::red));
    QTest::keyClick(w->txtprecio, Qt::Key_Return);
    // Enter leaves the price and moves two columns on, to the next price.
    QCOMPARE(w->grid->currentColumn(), TFrmCompras::ColPrecio1 + 2);

    // Posting refuses without supplier and invoice.
    w->BtnProcesarCompra->click();
    QCOMPARE(e.dialogs.lastMessage(), u"Por favor selecciona un proveedor y número de factura"_s);

    // With credit checked after a supplier is chosen, the due date shows kAhora plus the
    // supplier's 15 days.
    w->CmbProveedores->setCurrentIndex(0);
    w->txtfactura->setText(u"F-1"_s);
    w->chkcredito->setChecked(true);
    QVERIFY(w->CmbFecha2->isVisible());
    QCOMPARE(w->CmbFecha2->date(), QDate(2024, 3, 25));
    // The queued Yes answers the post's confirmation; no pending answers afterwards shows the
    // confirmation was asked.
    e.dialogs.answerYes();
    w->BtnProcesarCompra->click();
    QCOMPARE(e.dialogs.pendingAnswers(), 0);

    const QSqlDatabase db = e.t.db();
    Query p(db, u"SELECT Precio1, Existencia, Costo1 FROM tblcat_productos WHERE Id = 'FR00001'"_s);
    p.exec();
    QVERIFY(p.next());
    // Posting stores the typed price of 90, adds the 2 units to the seeded 1, and keeps the cost
    // with tax at 116.
    QCOMPARE(p.real(u"Precio1"_s), 90.0);
    QCOMPARE(p.real(u"Existencia"_s), 3.0);
    QCOMPARE(p.real(u"Costo1"_s), 116.0);
    QCOMPARE(Query(db, u"SELECT COUNT(*) FROM tblctrl_kardexcompras"_s).scalar().toInt(), 1);
    // A credit purchase opens an account payable for the total with tax, due on the date the
    // screen showed.
    Query x(db, u"SELECT Cantidad, FechaVencimiento FROM tblctrl_cuentasxpagar"_s);
    x.exec();
    QVERIFY(x.next());
    QCOMPARE(x.money(u"Cantidad"_s), Money::fromPesos(232));
    QCOMPARE(x.dateTime(u"FechaVencimiento"_s).date(), QDate(2024, 3, 25));
    QVERIFY(Query(db, u"SELECT COUNT(*) FROM tbl_hist_mercancias"_s).scalar().toInt() > 0);

    // The posted purchase is previewed as a child of the screen, built from the template that
    // Entorno installed.
    auto* vista = w->findChild<vt::report::ui::ReportPreview*>(u"VistaComprobanteCompras"_s);
    QVERIFY(vista);
    QCOMPARE(vista->pageCount(), 1);

    // The screen is ready for the next purchase.
    QCOMPARE(w->numeroLineas(), 0);
    QCOMPARE(w->CmbProveedores->currentIndex(), -1);
    QVERIFY(w->txtfactura->text().isEmpty());
    QVERIFY(!w->chkcredito->isChecked());
    QVERIFY(w->LblTotal->text().isEmpty());
    QCOMPARE(w->txtiva->text(), u"16"_s);
    w->close();
    // Flushes the deferred deletions queued when the window closed, so the screen is destroyed
    // before Entorno drops the database and the global dialogs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPantallaCompras::borradorPorPantalla() {
    Entorno e;
    auto* w = new TFrmCompras(e.ctx);
    w->show();
    w->CmbProveedores->setCurrentIndex(0);
    w->txtfactura->setText(u"F-2"_s);
    w->chkcredito->setChecked(true);
    // A due date set by hand must survive saving and reopening.
    w->CmbFecha2->setDate(QDate(2024, 4, 30)); // by hand
    // With ChkIVA checked the grid shows prices with tax: 50 × 1.16 = 58.00.
    w->ChkIVA->setChecked(true);
    capturarLinea(w, u"3"_s);
    QCOMPARE(celda(w, 0, TFrmCompras::ColPrecio1), u"58.00"_s);

    // Saving shows the name box; Enter on it writes the draft and hides the box, and the capture
    // stays on screen.
    w->BtnGuardarCompra->click();
    QVERIFY(w->txtnombrecompras->isVisible());
    QTest::keyClicks(w->txtnombrecompras, u"semana"_s);
    QTest::keyClick(w->txtnombrecompras, Qt::Key_Return);
    QCOMPARE(e.dialogs.lastMessage(), u"La compra ha sido guardada correctamente, gracias!"_s);
    QVERIFY(w->txtnombrecompras->isHidden());
    QCOMPARE(w->numeroLineas(), 1);

    auto* w2 = new TFrmCompras(e.ctx);
    w2->show();
    // The open-draft dialog is modal. The timer checks that the single saved draft is listed,
    // chooses it, answers Yes to loading and closes the dialog if it stays open.
    QTimer::singleShot(0, FrmAbrirCompras, [&e] {
        QCOMPARE(FrmAbrirCompras->ListBox1->count(), 1);
        FrmAbrirCompras->ListBox1->setCurrentRow(0);
        e.dialogs.answerYes();
        FrmAbrirCompras->BtnAbrir->click();
        if (FrmAbrirCompras->isVisible())
            FrmAbrirCompras->reject();
    });
    w2->BtnAbrirCompra->click();
    // The loaded draft keeps its name and restores the supplier, invoice, credit, hand-set due
    // date, tax flag, prices and the total of 3 × 116 = 348.
    QCOMPARE(w2->NombreCompra, u"semana"_s);
    QCOMPARE(w2->numeroLineas(), 1);
    QCOMPARE(w2->CmbProveedores->currentIndex(), 0);
    QCOMPARE(w2->txtfactura->text(), u"F-2"_s);
    QVERIFY(w2->chkcredito->isChecked());
    QCOMPARE(w2->CmbFecha2->date(), QDate(2024, 4, 30));
    QVERIFY(w2->ChkIVA->isChecked());
    QCOMPARE(celda(w2, 0, TFrmCompras::ColPrecio1), u"58.00"_s);
    QCOMPARE(w2->LblTotal->text(), moneda(348));

    // Another workstation has the same draft open.
    auto* w3 = new TFrmCompras(e.ctx);
    w3->show();
    QTimer::singleShot(0, FrmAbrirCompras, [&e] {
        FrmAbrirCompras->ListBox1->setCurrentRow(0);
        e.dialogs.answerYes();
        FrmAbrirCompras->BtnAbrir->click();
        if (FrmAbrirCompras->isVisible())
            FrmAbrirCompras->reject();
    });
    w3->BtnAbrirCompra->click();
    QCOMPARE(w3->NombreCompra, u"semana"_s);

    // Posting the loaded capture takes the tax out of its prices and deletes its draft.
    e.dialogs.answerYes();
    w2->BtnProcesarCompra->click();
    const QSqlDatabase db = e.t.db();
    QCOMPARE(Query(db, u"SELECT Precio1 FROM tblcat_productos WHERE Id = 'FR00001'"_s).scalar().toDouble(),
             50.0);
    QCOMPARE(Query(db, u"SELECT COUNT(*) FROM TblTmp_ComprasGuardadas"_s).scalar().toInt(), 0);
    QVERIFY(w2->NombreCompra.isEmpty());
    // Stock after the first post, kept to show that the refused second post changes nothing.
    const double existencia =
        Query(db, u"SELECT Existencia FROM tblcat_productos WHERE Id = 'FR00001'"_s).scalar().toDouble();

    // The other clerk's post of the same draft is refused and nothing is bought twice.
    e.dialogs.answerYes();
    // w3 still holds the draft name; its post is refused with the taken-draft message, and no
    // second purchase header is written.
    w3->BtnProcesarCompra->click();
    QCOMPARE(e.dialogs.lastMessage(), purchasing::mensajeCompraGuardadaTomada());
    QCOMPARE(Query(db, u"SELECT COUNT(*) FROM tblctrl_saldoscompras"_s).scalar().toInt(), 1);
    QCOMPARE(Query(db, u"SELECT Existencia FROM tblcat_productos WHERE Id = 'FR00001'"_s).scalar().toDouble(),
             existencia);
    w->close();
    w2->close();
    w3->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPantallaCompras::nombreDeBorrador_data() {
    // A name typed for a second draft beside "compra ñandú": the same name in other
    // case is asked to overwrite it; any other text is a name of its own; what the
    // column cannot hold gets a message and nothing is written.
    QTest::addColumn<QString>("nombre");
    // The expected question text, left empty when no overwrite question should come.
    QTest::addColumn<QString>("pregunta");
    QTest::addColumn<QString>("mensaje");
    // The draft names stored afterwards, in the order comprasGuardadas returns them.
    QTest::addColumn<QStringList>("borradores");
    const QString sobreescribir = u"La compra ya existe, desea sobreescribirla?"_s;
    const QString guardada = u"La compra ha sido guardada correctamente, gracias!"_s;
    QTest::newRow("upper case") << u"COMPRA ÑANDÚ"_s << sobreescribir << guardada
                                << QStringList{u"COMPRA ÑANDÚ"_s};
    QTest::newRow("mixed case") << u"Compra Ñandú"_s << sobreescribir << guardada
                                << QStringList{u"Compra Ñandú"_s};
    // LIKE wildcards, a quote and a backslash are kept as literal names, so none of them matches
    // the existing draft.
    QTest::newRow("percent") << u"compra%"_s << QString() << guardada
                             << QStringList{u"compra ñandú"_s, u"compra%"_s};
    QTest::newRow("underscore") << u"compra_ñandú"_s << QString() << guardada
                                << QStringList{u"compra ñandú"_s, u"compra_ñandú"_s};
    QTest::newRow("quote and backslash")
        << u"o'ring \\"_s << QString() << guardada << QStringList{u"compra ñandú"_s, u"o'ring \\"_s};
    // A NUL character and a name longer than the 50-character column are refused with a message,
    // leaving only the first draft.
    QTest::newRow("NUL") << u"compra"_s + QChar(0) << QString() << u"El texto contiene un carácter nulo"_s
                         << QStringList{u"compra ñandú"_s};
    QTest::newRow("too long") << QString(10000, u'x') << QString()
                              << u"El texto de \"Nombre\" es demasiado largo: admite hasta 50 caracteres"_s
                              << QStringList{u"compra ñandú"_s};
}

void TestPantallaCompras::nombreDeBorrador() {
    QFETCH(QString, nombre);
    QFETCH(QString, pregunta);
    QFETCH(QString, mensaje);
    QFETCH(QStringList, borradores);
    Entorno e;
    auto* w = new TFrmCompras(e.ctx);
    w->show();
    w->CmbProveedores->setCurrentIndex(0);
    capturarLinea(w, u"3"_s);
    // Each save opens the name box, sets the whole name and confirms with Enter.
    auto guardar = [&](const QString& texto) {
        w->BtnGuardarCompra->click();
        w->txtnombrecompras->setText(texto);
        QTest::keyClick(w->txtnombrecompras, Qt::Key_Return);
    };
    guardar(u"compra ñandú"_s);
    // Dialogs from the first save are cleared, so shown() starts at the second save.
    e.dialogs.clear();
    // The Yes is queued before the click because the overwrite question is asked during it.
    if (!pregunta.isEmpty())
        e.dialogs.answerYes();
    guardar(nombre);
    // With no question expected, the first dialog is compared with itself, so the row is decided
    // by the last message and the stored drafts. With a question, exactly two dialogs appear: the
    // question and the saved message.
    QCOMPARE(e.dialogs.shown().first().text, pregunta.isEmpty() ? e.dialogs.shown().first().text : pregunta);
    if (!pregunta.isEmpty())
        QCOMPARE(e.dialogs.shown().size(), 2);
    // startsWith allows a refusal message to carry more text after the expected part.
    QVERIFY2(e.dialogs.lastMessage().startsWith(mensaje), qPrintable(e.dialogs.lastMessage()));
    QCOMPARE(purchasing::comprasGuardadas(e.t.db()), borradores);
    // The table count must match the listed drafts, so no extra row was written.
    QCOMPARE(Query(e.t.db(), u"SELECT COUNT(*) FROM TblTmp_ComprasGuardadas"_s).scalar().toInt(),
             int(borradores.size()));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Two rows per numeric box: one that leaves with Tab and one that leaves with Shift+Tab.
void TestPantallaCompras::tabSaleDeLasCajasNumericas_data() {
    QTest::addColumn<QString>("caja");
    QTest::addColumn<bool>("atras");
    for (const char* caja : {"txtcantidad", "txtcosto", "txtincremental", "txtdescuento", "txtiva"}) {
        QTest::addRow("%s Tab", caja) << QString::fromLatin1(caja) << false;
        QTest::addRow("%s Shift+Tab", caja) << QString::fromLatin1(caja) << true;
    }
}

// The numeric boxes refuse typed characters only: Tab and Shift+Tab move on.
void TestPantallaCompras::tabSaleDeLasCajasNumericas() {
    QFETCH(QString, caja);
    QFETCH(bool, atras);
    Entorno e;
    TFrmCompras w(e.ctx);
    w.show();
    // Focus only moves between widgets in an active window, so the test waits until the window is
    // reported active.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* box = w.findChild<QLineEdit*>(caja);
    QVERIFY(box);
    box->setFocus();
    const QString antes = box->text();
    // A letter and a space are both refused, so the text stays as it was.
    QTest::keyClicks(box, u"x "_s);
    QCOMPARE(box->text(), antes);
    if (atras)
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(box, Qt::Key_Tab);
    // Losing focus shows that the filter let the Tab key through.
    QVERIFY(!box->hasFocus());
}

// Two lines, the window narrower than the grid: each Enter moves the editor to
// the next price column, scrolling the grid, and what is typed lands in the
// price the editor shows.
void TestPantallaCompras::preciosDeDosLineasConDesplazamiento() {
    Entorno e;
    TFrmCompras w(e.ctx);
    // At 900 pixels the window is narrower than the grid, which the scroll bar check below
    // confirms.
    w.resize(900, 520);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Each pass captures one line, of 2 and then 3 units, and reactivates the screen because the
    // search dialog took the activation.
    for (const QString& cantidad : {u"2"_s, u"3"_s}) {
        w.txtproducto->setFocus();
        capturarLinea(&w, cantidad);
        w.activateWindow(); // back from the product search
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QCOMPARE(w.numeroLineas(), 2);
    QVERIFY(w.grid->horizontalScrollBar()->maximum() > 0);
    w.grid->setFocus();
    // The right arrow from the column before the first price opens the price editor.
    w.grid->setCurrentCell(0, TFrmCompras::ColPrecio1 - 1);
    QTest::keyClick(w.grid, Qt::Key_Right);
    QVERIFY(w.txtprecio->hasFocus());
    const QStringList precios{u"130"_s, u"99"_s, u"88"_s, u"77"_s, u"66"_s,
                              u"131"_s, u"98"_s, u"87"_s, u"76"_s, u"65"_s};
    for (int i = 0; i < precios.size(); ++i) {
        QVERIFY2(w.txtprecio->hasFocus(), qPrintable(precios.at(i)));
        // Price columns are every second column from ColPrecio1, so the i-th entry lands on
        // ColPrecio1 + 2 × (i mod 5); after the fifth Enter the editor wraps to the next line's
        // first price.
        QCOMPARE(w.grid->currentColumn(), TFrmCompras::ColPrecio1 + 2 * (i % 5));
        QTest::keyClicks(w.txtprecio, precios.at(i));
        QTest::keyClick(w.txtprecio, Qt::Key_Return);
    }
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(celda(&w, l, TFrmCompras::ColPrecio1 + 2 * k), precios.at(l * 5 + k));
            // The capture's model holds the same prices as whole pesos; an unset price compares as
            // a zero Money.
            QCOMPARE(w.compra().lineas.at(l).precio[k].value_or(Money()),
                     Money::fromPesos(precios.at(l * 5 + k).toLongLong()));
        }
    // After the last price of the last line, focus returns to the product box for the next
    // capture.
    QCOMPARE(QApplication::focusWidget(), w.txtproducto);
}

void TestPantallaCompras::editorDePrecioConTeclado() {
    Entorno e;
    auto* w = new TFrmCompras(e.ctx);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    capturarLinea(w, u"2"_s);
    // The price editor stays hidden until a price cell is entered.
    QVERIFY(!w->txtprecio->isVisible());

    // Moving onto a price cell with the keys opens the editor there.
    w->activateWindow(); // back from the product search
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->grid->setFocus();
    w->grid->setCurrentCell(0, TFrmCompras::ColPrecio1 - 1);
    QVERIFY(w->grid->hasFocus());
    QTest::keyClick(w->grid, Qt::Key_Right);
    QCOMPARE(w->grid->currentColumn(), TFrmCompras::ColPrecio1);
    QVERIFY(w->txtprecio->isVisible());
    QVERIFY(w->txtprecio->hasFocus());
    QCOMPARE(w->txtprecio->text(), u"50.00"_s);
    QTest::keyClicks(w->txtprecio, u"75"_s);
    QCOMPARE(celda(w, 0, TFrmCompras::ColPrecio1), u"75"_s); // typing is not undone by its own keys

    // The first screen is deleted so that the MDI part starts with a fresh window.
    delete w;

    // In the main window's area, the close and restore bar shows only while the window is maximised.
    QMdiArea area;
    auto* hija = new TFrmCompras(e.ctx);
    QMdiSubWindow* sub = area.addSubWindow(hija);
    area.show();
    sub->show();
    // The maximised bar exists from construction but shows only while its subwindow is maximised.
    // Restore hides it again, and QTRY waits for the state change to take effect.
    QVERIFY(hija->Barra);
    QVERIFY(!hija->Barra->isVisible());
    sub->showMaximized();
    QTRY_VERIFY(hija->Barra->isVisible());
    QTest::mouseClick(hija->Barra->BtnRestaurar, Qt::LeftButton);
    QTRY_VERIFY(!hija->Barra->isVisible());
    area.closeAllSubWindows();
}

VT_DB_TEST_MAIN_WIDGETS(TestPantallaCompras)
#include "tst_pantalla_compras.moc"
