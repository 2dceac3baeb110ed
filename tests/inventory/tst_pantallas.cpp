/*
 * Drives the inventory screens through their own widgets, one scenario per slot, each against a
 * fresh TempDatabase with FakeDialogs recording every message and supplying answers queued
 * beforehand. Helpers in the anonymous namespace insert rows and return their Ids, build the
 * Contexto that every screen gets, pick combo entries either by emitting activated or by real
 * mouse clicks in the popup, and host a screen in an MDI area inside a main window. Tests type,
 * click and press keys as a user would, then check both the boxes and the stored rows: product
 * capture with four-decimal prices, the families, units and makes grids, stock adjustments read a
 * page at a time, and the quick count.
 */
#include "inventory/forms/frm_ajustes.h"
#include "inventory/forms/frm_busca_productos.h"
#include "inventory/forms/frm_catalogos.h"
#include "inventory/forms/frm_productos.h"
#include "inventory/pricing_model.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/grid_editor.h"
#include "platform/ui/record_binder.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using vt::db::Query;

namespace {

// Appends RETURNING Id, so the insert and the fetch of its new key are one statement; the SQL
// passed in must not carry its own RETURNING clause.
qint64 insertar(const QSqlDatabase& db, const QString& sql) {
    return Query(db, sql + u" RETURNING Id"_s).insertReturningId();
}

// Every screen here gets this context; codigosUnicos always answers true, which is what makes a
// repeated part code a refusal in addProductThroughTheScreen.
inventory::forms::Contexto contexto(const QSqlDatabase& db) {
    inventory::forms::Contexto c;
    c.db = db;
    c.codigosUnicos = [] { return true; };
    return c;
}

// A text missing from the list fails the test and names that text. QVERIFY2 returns from this
// helper only, so the calling test keeps running after such a failure. activated is emitted by
// hand because setCurrentIndex never emits it.
void elegir(QComboBox* caja, const QString& texto) {
    const int i = caja->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    caja->setCurrentIndex(i);
    Q_EMIT caja->activated(i);
}

// keyClicks adds to whatever the box already holds, so the box is cleared first; TxtAno, for one,
// can already hold years.
void escribir(QLineEdit* caja, const QString& texto) {
    caja->clear();
    QTest::keyClicks(caja, texto);
}

// The cell editor the grid opened.
QLineEdit* editor(QWidget* grid) {
    // Takes the last QLineEdit child as the editor just opened; returns null when the grid has
    // none open.
    const auto editores = grid->findChildren<QLineEdit*>();
    return editores.isEmpty() ? nullptr : editores.last();
}

// Reads the first column of the first row as an int; used both for counts and for single stored
// values.
int contar(const QSqlDatabase& db, const QString& sql) {
    return Query(db, sql).scalar().toInt();
}

// The user enters the box and picks an entry of its drop-down list with the mouse.
void elegirConRaton(QComboBox* caja, const QString& texto) {
    // Focus comes first, as when the user enters the box, so whatever the screen does on entering
    // it runs before the pick.
    caja->setFocus();
    QVERIFY(caja->hasFocus());
    caja->showPopup();
    QAbstractItemView* lista = caja->view();
    // The popup appears asynchronously, so the test waits for it before it looks for the entry.
    QTRY_VERIFY(lista->isVisible());
    const int i = caja->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    // The item is looked up in the popup's own view and model column and scrolled into view, so
    // its rectangle is on screen for the click.
    const QModelIndex indice = lista->model()->index(i, caja->modelColumn());
    lista->scrollTo(indice);
    const QPoint punto = lista->visualRect(indice).center();
    QTest::mouseMove(lista->viewport(), punto);
    // A press and release at the item's centre make a real click, which the popup handles as a
    // user's choice; waiting for it to close shows that the click was taken.
    QTest::mousePress(lista->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, punto);
    QTRY_VERIFY(!lista->isVisible());
}

// The main window's area with one screen in it, shown and active.
struct Principal {
    QMainWindow ventana;
    // Owned by ventana, so it is destroyed together with the window.
    QMdiArea* area = new QMdiArea(&ventana);
    Principal() {
        ventana.setCentralWidget(area);
        ventana.resize(1200, 900);
    }
    // The main window is shown and activated only for the first screen, and the result of waiting
    // for activation is discarded. Each screen opened becomes the active sub-window.
    QMdiSubWindow* abrir(QWidget* pantalla) {
        QMdiSubWindow* sub = area->addSubWindow(pantalla);
        if (!ventana.isVisible()) {
            ventana.show();
            ventana.activateWindow();
            static_cast<void>(QTest::qWaitForWindowActive(&ventana));
        }
        sub->show();
        area->setActiveSubWindow(sub);
        return sub;
    }
    // A modal dialog shown over the main window and closed; the main window is then active again.
    void dialogoModal() {
        QDialog d(&ventana);
        // The zero timer runs inside exec()'s own event loop: it waits until the dialog is active
        // and then accepts it, so exec() returns.
        QTimer::singleShot(0, &d, [&d] {
            static_cast<void>(QTest::qWaitForWindowActive(&d));
            d.accept();
        });
        d.exec();
        // Reactivating the main window and processing events afterwards gives the screen
        // underneath the focus loss and return that a real modal dialog causes.
        ventana.activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(&ventana));
        QCoreApplication::processEvents();
    }
};

// The rows a product capture needs besides its lists.
void capturaMinima(TFrmProductos* f) {
    QTest::keyClicks(f->TxtParte, u"Balata delantera"_s);
    escribir(f->TxtAno, u"2000-2005"_s);
    QTest::keyClicks(f->txtcosto, u"116"_s);
    QTest::keyClicks(f->txtprecio, u"150"_s);
    QTest::keyClicks(f->TxtMinimo, u"1"_s);
    QTest::keyClicks(f->TxtMaximo, u"10"_s);
}

} // namespace

// Each _data slot feeds the test slot of the same name one row at a time; QtTest pairs them by
// name.
class TestPantallas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addProductThroughTheScreen();
    void pricesKeepFourDecimalsAndSearchLocates();
    void familyPickedAfterAMarginReprices();
    void familiesGridStoresAndReportsFailures();
    void databaseFailureInTheProgramsWords();
    void closingKeepsTheRowBeingTyped_data();
    void closingKeepsTheRowBeingTyped();
    void unitsDialogLeftWithARowAdded_data();
    void unitsDialogLeftWithARowAdded();
    void makesDeletionAsksAndRefuses();
    void listsPickedWithTheMouseAreSaved();
    void supplierSurvivesAModalDialog();
    void colourOutsideTheListSurvivesASave();
    void adjustmentsEditorsKeepFourDecimals();
    void adjustmentsGridReadsWhatItShows();
    void quickCountNeedsOneEnter();
};

void TestPantallas::addProductThroughTheScreen() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    const qint64 fam =
        insertar(t.db(), u"INSERT INTO tblcat_familias (Familia, Prefijo) VALUES ('Frenos', 'FRE')"_s);
    const qint64 marca = insertar(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s);
    const qint64 modelo =
        insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Tsuru')"_s.arg(marca));
    // Sentra belongs to a make id other than Nissan's, so picking Nissan must list Tsuru alone.
    insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Sentra')"_s.arg(marca + 100));

    // The purchase screen's road: a new window in capture, the unknown code filled in.
    QString guardado;
    // registrarCodigo opens a product window that is already capturing, with the code filled in;
    // the callback receives the Id once the product is saved.
    QPointer<TFrmProductos> f = TFrmProductos::registrarCodigo(
        u"BR-77"_s, [&](const QString& id) { guardado = id; }, contexto(t.db()));
    QVERIFY(f->qproductos->isCapturing());
    QCOMPARE(f->TxtCodigoParte->text(), u"BR-77"_s);
    QVERIFY(!f->TxtExistencia->isReadOnly());
    // Hidden or disabled both pass; the check is only that BitBtn6 cannot be used during this
    // capture.
    QVERIFY(f->BitBtn6->isHidden() || !f->BitBtn6->isEnabled());

    QTest::keyClicks(f->TxtParte, u"Balata delantera"_s);
    escribir(f->TxtAno, u"2000-2005"_s);
    QTest::keyClicks(f->txtcosto, u"116"_s);
    QTest::keyClicks(f->txtprecio, u"150.5"_s);
    QTest::keyClicks(f->TxtMinimo, u"1"_s);
    QTest::keyClicks(f->TxtMaximo, u"10"_s);
    QTest::keyClicks(f->TxtExistencia, u"3"_s);
    elegir(f->CmbFamilia, u"Frenos"_s);
    elegir(f->CmbMarca, u"Nissan"_s);
    QCOMPARE(f->CmbModelo->count(), 1); // only the make's models
    elegir(f->CmbModelo, u"Tsuru"_s);
    QTest::mouseClick(f->BitBtn3, Qt::LeftButton);

    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
    QVERIFY(!f->qproductos->isCapturing());
    // The new Id is the family's Prefijo followed by five digits: FRE plus 00000 for the first
    // product of Frenos.
    QCOMPARE(guardado, u"FRE00000"_s);
    QCOMPARE(f->TxtId->text(), u"FRE00000"_s);
    Query q(t.db(), u"SELECT * FROM tblcat_productos WHERE Id = 'FRE00000'"_s);
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(u"Parte"_s), u"Balata delantera"_s);
    QCOMPARE(q.text(u"CodigoParte"_s), u"BR-77"_s);
    // The 2000-2005 typed into TxtAno is stored expanded into every year, separated by commas.
    QCOMPARE(q.text(u"AnoDesplegado"_s), u"2000,2001,2002,2003,2004,2005"_s);
    QCOMPARE(q.integer(u"Familia"_s), fam);
    QCOMPARE(q.integer(u"Modelo"_s), modelo);
    QCOMPARE(q.real(u"Precio1"_s), 150.5);
    QCOMPARE(q.real(u"Existencia"_s), 3.0);

    // A second product with the same part code is refused while codes must be unique.
    QTest::mouseClick(f->BtnAdd, Qt::LeftButton);
    QCOMPARE(f->TxtAno->text(), u"2000-2005"_s); // the previous years are offered again
    QVERIFY(f->CmbFamilia->currentText() == u"Frenos"_s);
    QTest::keyClicks(f->TxtParte, u"Balata trasera"_s);
    // Lower-case br-77 against the saved BR-77 still meets the repeated-code message, so the
    // comparison ignores case.
    QTest::keyClicks(f->TxtCodigoParte, u"br-77"_s);
    QTest::keyClicks(f->txtcosto, u"80"_s);
    QTest::keyClicks(f->txtprecio, u"100"_s);
    QTest::keyClicks(f->TxtMinimo, u"1"_s);
    QTest::keyClicks(f->TxtMaximo, u"2"_s);
    elegir(f->CmbMarca, u"Nissan"_s);
    elegir(f->CmbModelo, u"Tsuru"_s);
    QTest::mouseClick(f->BitBtn3, Qt::LeftButton);
    QCOMPARE(dialogs.lastMessage(), inventory::mensaje::codigoParteRepetido());
    // After the refusal the window stays in capture with what was typed.
    QVERIFY(f->qproductos->isCapturing());
    // A yes is queued before BitBtn4; the pendingAnswers check further down shows that it was
    // taken.
    dialogs.answerYes();
    QTest::mouseClick(f->BitBtn4, Qt::LeftButton);
    QVERIFY(!f->qproductos->isCapturing());

    // Product "0" is neither modified nor deleted.
    QVERIFY(f->locate(u"0"_s));
    // Neither BitBtn2 nor BitBtn1 starts a capture on product 0.
    QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    QVERIFY(!f->qproductos->isCapturing());
    // No queued answer is left over from the yes above.
    QCOMPARE(dialogs.pendingAnswers(), 0);
    // Locating fre00000 finds FRE00000, so the lookup ignores case.
    QVERIFY(f->locate(u"fre00000"_s));
    QCOMPARE(f->TxtParte->text(), u"Balata delantera"_s);
    delete f;
}

// "Agregar", the cost typed, 5 typed in level 2's margin box, then a family picked
// from its list with the mouse: every level takes the family's margin and is priced
// from it, and "Aceptar" stores prices that match the stored margins.
void TestPantallas::familyPickedAfterAMarginReprices() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    insertar(t.db(), u"INSERT INTO tblcat_familias (Familia, Prefijo, Precio1Porcentaje, Precio2Porcentaje, "
                     u"Precio3Porcentaje, Precio4Porcentaje, Precio5Porcentaje) "
                     u"VALUES ('Frenos', 'FRE', 30, 25, 20, 15, 10)"_s);
    const qint64 marca = insertar(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s);
    insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Tsuru')"_s.arg(marca));

    Principal principal;
    auto ctx = contexto(t.db());
    // With iva at 16, the 232 typed as cost below is a base of 200 before tax.
    ctx.iva = 16;
    auto* f = new TFrmProductos(ctx);
    // The screen is opened inside the main window, so the mouse pick below goes through the same
    // focus and popup path as in normal use.
    principal.abrir(f);
    QTest::mouseClick(f->BtnAdd, Qt::LeftButton);
    QTest::keyClicks(f->TxtParte, u"Disco de freno"_s);
    escribir(f->TxtAno, u"2001-2004"_s);
    QTest::keyClicks(f->TxtMinimo, u"1"_s);
    QTest::keyClicks(f->TxtMaximo, u"4"_s);
    // Focus is set before typing, so each box's entry step runs before its text arrives.
    f->txtcosto->setFocus();
    QTest::keyClicks(f->txtcosto, u"232"_s);
    f->TxtPrecio2P->setFocus();
    QTest::keyClicks(f->TxtPrecio2P, u"5"_s);
    // A cost of 232 with 16% tax is 232 / 1.16 = 200 before tax; the 5 typed as level 2's margin
    // gives 200 × 1.05 = 210.
    QCOMPARE(f->txtprecio2->text().toDouble(), 210.0);
    elegirConRaton(f->CmbFamilia, u"Frenos"_s);
    // The family's margins of 30, 25, 20, 15 and 10 on the same base of 200 give 200 × 1.30 = 260
    // down to 200 × 1.10 = 220; level 2's 5 is replaced by 25.
    const double esperados[] = {260, 250, 240, 230, 220};
    QCOMPARE(f->TxtPrecio2P->text().toDouble(), 25.0);
    QCOMPARE(f->txtprecio->text().toDouble(), esperados[0]);
    QCOMPARE(f->txtprecio2->text().toDouble(), esperados[1]);
    QCOMPARE(f->txtprecio5->text().toDouble(), esperados[4]);
    elegir(f->CmbMarca, u"Nissan"_s);
    elegir(f->CmbModelo, u"Tsuru"_s);
    QTest::mouseClick(f->BitBtn3, Qt::LeftButton);
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));

    Query q(t.db(), u"SELECT * FROM tblcat_productos WHERE Id = 'FRE00000'"_s);
    q.exec();
    QVERIFY(q.next());
    for (int n = 1; n <= 5; ++n) {
        // Levels 1 and 2 are read as plain reals, and levels 3 to 5 through the money reader.
        const double precio =
            n <= 2 ? q.real(u"Precio%1"_s.arg(n)) : q.money(u"Precio%1"_s.arg(n)).toDouble();
        QCOMPARE(precio, esperados[n - 1]);
        // 35 − 5n runs 30, 25, 20, 15, 10 for levels 1 to 5, which are the family's margins.
        QCOMPARE(q.real(u"Precio%1Porcentaje"_s.arg(n)), 35.0 - 5 * n);
    }
}

void TestPantallas::pricesKeepFourDecimalsAndSearchLocates() {
    using Box = inventory::PricingModel::Box;
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    insertar(t.db(), u"INSERT INTO tblcat_familias (Familia, Prefijo, Precio1Porcentaje, Precio2Porcentaje, "
                     u"Precio3Porcentaje, Precio4Porcentaje, Precio5Porcentaje) "
                     u"VALUES ('Frenos', 'FRE', 30, 25, 20, 15, 10)"_s);
    const qint64 marca = insertar(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s);
    insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Tsuru')"_s.arg(marca));

    // What the pricing rules make of the family's margins, cost 123.45 and margin 33.33 on level 3.
    inventory::PricingModel esperado(16);
    // The model gets the family's margins and, like the screen, is entered before each box is set,
    // so its texts are what the screen should show after the same steps.
    esperado.setMargins({30.0, 25.0, 20.0, 15.0, 10.0});
    esperado.enter(Box::Costo);
    esperado.setText(Box::Costo, 1, u"123.45"_s);
    esperado.enter(Box::Porcentaje);
    esperado.setText(Box::Porcentaje, 3, u"33.33"_s);

    // ctx.iva matches the 16 that the model was built with.
    auto ctx = contexto(t.db());
    ctx.iva = 16;
    TFrmProductos f(ctx);
    f.show();
    f.activateWindow();
    // The window must be active for setFocus and typed keys to reach its boxes.
    QVERIFY(QTest::qWaitForWindowActive(&f));

    QTest::mouseClick(f.BtnAdd, Qt::LeftButton);
    QTest::keyClicks(f.TxtParte, u"Disco de freno"_s);
    escribir(f.TxtAno, u"2001-2004"_s);
    QTest::keyClicks(f.TxtMinimo, u"1"_s);
    QTest::keyClicks(f.TxtMaximo, u"4"_s);
    elegir(f.CmbFamilia, u"Frenos"_s);
    elegir(f.CmbMarca, u"Nissan"_s);
    elegir(f.CmbModelo, u"Tsuru"_s);
    f.txtcosto->setFocus();
    QTest::keyClicks(f.txtcosto, u"123.45"_s);
    f.TxtPrecio3P->setFocus();
    escribir(f.TxtPrecio3P, u"33.33"_s);
    // The expected texts come from the model rather than from fixed strings, so the check follows
    // the pricing rules wherever they round.
    QCOMPARE(f.TxtCostoSIva->text(), esperado.text(Box::CostoSinIva));
    QCOMPARE(f.txtprecio3->text(), esperado.text(Box::Precio, 3));
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
    const QString id = f.TxtId->text();
    QCOMPARE(id, u"FRE00000"_s);

    // Stored exactly as computed: levels 3 to 5 in ten-thousandths, not cut to cents.
    auto revisarTabla = [&] {
        // Binds the Id saved above; the lambda runs once after the first save and again after a
        // modify-and-save.
        Query q(t.db(), u"SELECT * FROM tblcat_productos WHERE Id = :id"_s);
        q.bind(u"id"_s, id).exec();
        QVERIFY(q.next());
        // stored() holds the values the model would write; levels 1 and 2 compare as reals, levels
        // 3 to 5 as money.
        const auto guardado = esperado.stored();
        QCOMPARE(q.real(u"Costo1"_s), 123.45);
        QCOMPARE(q.real(u"Precio1"_s), *guardado.precio[0]);
        QCOMPARE(q.real(u"Precio2"_s), *guardado.precio[1]);
        for (int n = 3; n <= 5; ++n)
            QCOMPARE(q.money(u"Precio%1"_s.arg(n)), *esperado.precioMoney(n));
        QVERIFY(esperado.precioMoney(3)->units() % 100 != 0); // the case needs more than two decimals
        QCOMPARE(q.real(u"Precio3Porcentaje"_s), 33.33);
        QCOMPARE(q.real(u"Precio5Porcentaje"_s), 10.0);
    };
    revisarTabla();

    // Away to another product, then back through the search (caller code 2).
    QTest::mouseClick(f.BitBtn8, Qt::LeftButton);
    // BitBtn8 leaves for product 0, whose prices show as zero; TxtPrecioCIva3 prints four
    // decimals.
    QCOMPARE(f.TxtId->text(), u"0"_s);
    QCOMPARE(f.txtprecio3->text(), u"0"_s);
    QCOMPARE(f.TxtPrecioCIva3->text(), u"0.0000"_s);
    // FrmBuscaProductos is a global that the product screen reaches; the test creates it here and
    // deletes it after the search.
    FrmBuscaProductos = new TFrmBuscaProductos(t.db());
    // The zero timer fires once the search window opened by BitBtn5 is running its loop, and does
    // what a user would: type the Id, search and select.
    QTimer::singleShot(0, FrmBuscaProductos, [id] {
        FrmBuscaProductos->TxtCodigoInterno->setText(id);
        FrmBuscaProductos->BuscaProductos();
        FrmBuscaProductos->Seleccionar();
        if (FrmBuscaProductos->isVisible())
            FrmBuscaProductos->reject(); // nothing was chosen: don't hang the test
    });
    QTest::mouseClick(f.BitBtn5, Qt::LeftButton);
    QCOMPARE(FrmBuscaProductos->Ventana, 2);
    delete FrmBuscaProductos;
    // Selecting the product in the search brought it back into the screen.
    QCOMPARE(f.TxtId->text(), id);

    // The reopened product shows what was typed and computed.
    const std::pair<QLineEdit*, QString> cajas[] = {
        {f.txtcosto, esperado.text(Box::Costo)},
        {f.TxtCostoSIva, esperado.text(Box::CostoSinIva)},
        {f.txtprecio, esperado.text(Box::Precio, 1)},
        {f.txtprecio3, esperado.text(Box::Precio, 3)},
        {f.txtprecio5, esperado.text(Box::Precio, 5)},
        {f.TxtPrecioCIVA1, esperado.text(Box::PrecioConIva, 1)},
        {f.TxtPrecioCIva3, esperado.text(Box::PrecioConIva, 3)},
        {f.TxtPrecio3P, esperado.text(Box::Porcentaje, 3)},
    };
    // Each box is checked against the model's text for the same box and level.
    for (const auto& [caja, texto] : cajas)
        QCOMPARE(caja->text(), texto);
    // Browsing, the boxes take no typing but read in the normal text colour.
    for (QWidget* w : std::initializer_list<QWidget*>{f.TxtParte, f.CmbFamilia, f.txtprecio3, f.RbPesos}) {
        QVERIFY(!w->isEnabled());
        // Grabs the widget's pixels and finds the darkest grey; a value under 100 means dark text
        // was drawn, not the faded look of a disabled widget.
        const QImage img = w->grab().toImage();
        int oscuro = 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                oscuro = qMin(oscuro, qGray(img.pixel(x, y)));
        QVERIFY2(oscuro < 100, qPrintable(w->objectName()));
    }

    // Modifying and saving without touching the prices keeps them whole.
    QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
    // BitBtn2 enters capture on the current product, and BitBtn3 then saves with no price box
    // touched.
    QVERIFY(f.qproductos->isCapturing());
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
    QVERIFY(!f.qproductos->isCapturing());
    // The same checks as after the first save: the prices are unchanged down to the
    // ten-thousandth.
    revisarTabla();
}

void TestPantallas::familiesGridStoresAndReportsFailures() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmFamilias f(contexto(t.db()));
    f.show();
    // BtnAgregarFamilia adds a row and opens the editor of its first cell.
    QTest::mouseClick(f.BtnAgregarFamilia, Qt::LeftButton);
    QLineEdit* celda = editor(f.GridFamilias);
    QVERIFY(celda);
    QTest::keyClicks(celda, u"Frenos"_s);
    QTest::keyClick(celda, Qt::Key_Return);
    // The row is stored after Enter through the event loop, so the count is polled.
    QTRY_COMPARE(contar(t.db(), u"SELECT count(*) FROM tblcat_familias WHERE Familia = 'Frenos'"_s), 1);

    // A margin that is not a number is not stored, and the user is told.
    auto* model = f.GridFamilias->model();
    // setData writes the cell straight into the model, bypassing any editor; column 1 holds the
    // margin that the message names by its heading.
    model->setData(model->index(0, 1), u"doce"_s);
    QTest::keyClick(f.GridFamilias, Qt::Key_Return);
    QCOMPARE(
        dialogs.lastMessage(),
        u"Por favor revisa que tengas todos los datos captuados, gracias!\n\nEl valor de \"Porcentaje para Sugerido\" no es un número: \"doce\". Escríbelo con cifras y, si lleva decimales, con punto decimal, por favor."_s);
    // The refused row stays pending in the grid instead of being dropped.
    QVERIFY(f.GridFamilias->hasPending());
    model->setData(model->index(0, 1), u"12"_s);
    QTest::keyClick(f.GridFamilias, Qt::Key_Return);
    // A numeric margin is stored, and nothing stays pending.
    QVERIFY(!f.GridFamilias->hasPending());
    QCOMPARE(contar(t.db(), u"SELECT Porcentaje FROM tblcat_familias"_s), 12);

    // The Delete key asks for the family's deletion; a family in use stays.
    Query(t.db(), u"INSERT INTO tblcat_productos (Id, Familia) VALUES ('X1', :f)"_s)
        .bind(u"f"_s, f.GridFamilias->currentKey())
        .exec();
    // With product X1 pointing at the family, Delete is refused with this message.
    QTest::keyClick(f.GridFamilias, Qt::Key_Delete);
    QCOMPARE(dialogs.lastMessage(), u"No se puede borrar una familia si todavia tiene productos asignados"_s);
    Query(t.db(), u"DELETE FROM tblcat_productos WHERE Id = 'X1'"_s).exec();
    // With X1 removed, a yes is queued for the confirmation that Delete now asks for.
    dialogs.answerYes();
    QTest::keyClick(f.GridFamilias, Qt::Key_Delete);
    QCOMPARE(dialogs.shown().last().text, u"¿En realidad quieres borrar la familia: \"Frenos\"?"_s);
    // The confirmation named the family, and the yes removed it.
    QCOMPARE(contar(t.db(), u"SELECT count(*) FROM tblcat_familias"_s), 0);
}

// Another workstation holds the families while one is deleted: the clerk reads
// the program's sentence for a busy database, never the driver's text.
void TestPantallas::databaseFailureInTheProgramsWords() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    Query(t.db(), u"INSERT INTO tblcat_familias (Familia) VALUES ('Frenos')"_s).exec();
    TFrmFamilias f(contexto(t.db()));
    f.show();
    QCOMPARE(f.GridFamilias->model()->rowCount(), 1);
    f.GridFamilias->setCurrentIndex(f.GridFamilias->model()->index(0, 0));

    // A second connection plays the other workstation; its open transaction holds the table until
    // the rollback below.
    QSqlDatabase otra = t.connect(u"otra_estacion"_s);
    QVERIFY(otra.transaction());
    // An update that changes nothing still takes the write lock.
    Query(otra, u"UPDATE tblcat_familias SET Familia = Familia"_s).exec();
    // Short waits, 300 milliseconds on either engine, make the delete give up quickly instead of
    // waiting on the lock.
    if (t.engine() == vt::db::Engine::SQLite)
        Query(t.db(), u"PRAGMA busy_timeout = 300"_s).exec();
    else
        Query(t.db(), u"SELECT set_config('lock_timeout', '300', false)"_s).exec();
    dialogs.answerYes();
    QTest::keyClick(f.GridFamilias, Qt::Key_Delete);
    // The rollback comes only after the delete attempt, so the lock was held throughout it.
    otra.rollback();

    // startsWith allows further text after the program's sentence for a busy database.
    QVERIFY2(dialogs.lastMessage().startsWith(vt::dbErrorSentence(vt::DbError::Kind::Busy)),
             qPrintable(dialogs.lastMessage()));
    // The family survives the failed delete.
    QCOMPARE(contar(t.db(), u"SELECT count(*) FROM tblcat_familias"_s), 1);
}

void TestPantallas::closingKeepsTheRowBeingTyped_data() {
    // cells are typed one per column, stored is the expected number of families afterwards, and
    // closes is what close() should return.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("closes");
    // Eight values fill every column; the last stays in its open editor when the window closes.
    QTest::newRow("all eight cells, the last still in its editor")
        << QStringList{u"Frenos"_s, u"30"_s, u"FR"_s, u"40"_s, u"35"_s, u"30"_s, u"25"_s, u"20"_s} << 1
        << true;
    QTest::newRow("the name only") << QStringList{u"Frenos"_s} << 1 << true;
    QTest::newRow("nothing typed") << QStringList{} << 0 << true;
    // The only case in which close() is refused.
    QTest::newRow("a margin that is not a number") << QStringList{u"Frenos"_s, u"doce"_s} << 0 << false;
}

// "Agregar Familia", the cells typed with Tab, the window closed without Enter:
// closing leaves the row, which stores it; a row that cannot be stored says why
// and asks whether to drop it: "No" keeps the window open on it, "Sí" closes
// without it; an empty new row is dropped.
void TestPantallas::closingKeepsTheRowBeingTyped() {
    QFETCH(QStringList, cells);
    QFETCH(int, stored);
    QFETCH(bool, closes);
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    // A heap window with WA_DeleteOnClose, followed by a QPointer so that its deletion after a
    // successful close can be awaited.
    auto* f = new TFrmFamilias(contexto(t.db()));
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TFrmFamilias> guard(f);
    f->show();
    // Once active, the window passes focus to the editors that keyClicks types into.
    QApplication::setActiveWindow(f);
    QVERIFY(QTest::qWaitForWindowActive(f));
    QTest::mouseClick(f->BtnAgregarFamilia, Qt::LeftButton);
    // The case is recognised by its cells, since the data has no separate column for it.
    const bool margenMalo = cells.size() == 2 && cells.at(1) == u"doce"_s;
    if (margenMalo) // the margin's editor takes digits only: the text reaches the cell another way
        f->GridFamilias->model()->setData(f->GridFamilias->model()->index(0, 1), cells.takeLast());
    // Tab moves to the next cell's editor after each value except the last, which is still in its
    // editor when the window is closed.
    for (int i = 0; i < cells.size(); ++i) {
        QLineEdit* celda = editor(f->GridFamilias);
        QVERIFY(celda);
        QTest::keyClicks(celda, cells.at(i));
        if (i + 1 < cells.size())
            QTest::keyClick(celda, Qt::Key_Tab);
    }
    // Only the refused case queues an answer: No to dropping the row.
    if (!closes)
        dialogs.answerNo();
    // close() returns false when the window refuses to close.
    QCOMPARE(f->close(), closes);
    QCOMPARE(contar(t.db(), u"SELECT count(*) FROM tblcat_familias"_s), stored);
    if (closes) {
        QCOMPARE(dialogs.messages(), QStringList());
        // With all eight typed, the last margin, 20, reached Precio5Porcentaje although Enter was
        // never pressed.
        if (cells.size() == 8)
            QCOMPARE(contar(t.db(), u"SELECT Precio5Porcentaje FROM tblcat_familias"_s), 20);
    } else {
        QCOMPARE(
            dialogs.lastMessage(),
            u"Por favor revisa que tengas todos los datos captuados, gracias!\n\nEl valor de \"Porcentaje para Sugerido\" no es un número: \"doce\". Escríbelo con cifras y, si lleva decimales, con punto decimal, por favor."_s);
        // The No was taken by the question about dropping the row.
        QCOMPARE(dialogs.pendingAnswers(), 0);
        // The window is still alive, because the refused close deleted nothing.
        QVERIFY(guard);
        // Asked again, the clerk drops the row: the window closes, nothing stored.
        dialogs.answerYes();
        // The yes drops the row, so close() succeeds this time.
        QVERIFY(f->close());
        QCOMPARE(dialogs.pendingAnswers(), 0);
        // WA_DeleteOnClose deletes the window later, so the pointer is polled until it clears.
        QTRY_VERIFY(!guard);
        QCOMPARE(contar(t.db(), u"SELECT count(*) FROM tblcat_familias"_s), 0);
    }
}

// The units dialog left with Esc or its close box after "Agregar Unidad": an
// empty new unit is dropped, a named one is stored.
void TestPantallas::unitsDialogLeftWithARowAdded_data() {
    // unidad, when not empty, is typed into the new row's first cell; esc chooses Esc over the
    // close box; stored is the expected change in unit rows.
    QTest::addColumn<QString>("unidad");
    QTest::addColumn<bool>("esc");
    QTest::addColumn<int>("stored");
    QTest::newRow("nothing typed, Esc") << QString() << true << 0;
    QTest::newRow("nothing typed, close box") << QString() << false << 0;
    QTest::newRow("a name, Esc") << u"Juego"_s << true << 1;
}

void TestPantallas::unitsDialogLeftWithARowAdded() {
    QFETCH(QString, unidad);
    QFETCH(bool, esc);
    QFETCH(int, stored);
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    // The unit table may already hold rows, so the change is measured from this count.
    const int antes = contar(t.db(), u"SELECT count(*) FROM tbl_app_Unidades"_s);
    TFrmUnidades f(contexto(t.db()));
    f.show();
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.BtnAgregarUnidad, Qt::LeftButton);
    QLineEdit* celda = editor(f.GridUnidades);
    QVERIFY(celda);
    // After a name is typed, Tab moves on, so the name leaves its editor before the dialog is
    // left.
    if (!unidad.isEmpty()) {
        QTest::keyClicks(celda, unidad);
        QTest::keyClick(celda, Qt::Key_Tab); // on to "Abreviatura"
    }
    if (esc) {
        // The first Esc leaves the cell, the second the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        // With the close box, close() must accept.
        QVERIFY(f.close());
    }
    // The dialog hides through the event loop, so this is polled.
    QTRY_VERIFY(!f.isVisible());
    QCOMPARE(contar(t.db(), u"SELECT count(*) FROM tbl_app_Unidades"_s) - antes, stored);
    // Neither way of leaving stored a unit with a null or empty name.
    QCOMPARE(contar(t.db(), u"SELECT count(*) FROM tbl_app_Unidades WHERE Unidad IS NULL OR Unidad = ''"_s),
             0);
    QCOMPARE(dialogs.messages(), QStringList());
}

void TestPantallas::makesDeletionAsksAndRefuses() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    const qint64 nissan = insertar(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s);
    const qint64 ford = insertar(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Ford')"_s);
    insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Tsuru')"_s.arg(nissan));
    insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Fiesta')"_s.arg(ford));
    Query(t.db(), u"INSERT INTO tblcat_productos (Id, Marca) VALUES ('X1', :m)"_s).bind(u"m"_s, ford).exec();
    TFrmMarcas f(contexto(t.db()));
    f.show();
    // The makes grid starts on Ford, and the models grid shows Ford's Fiesta.
    QCOMPARE(f.GridMarcas->currentValue(u"Marca"_s).toString(), u"Ford"_s);
    QCOMPARE(f.GridModelos->currentValue(u"Modelo"_s).toString(), u"Fiesta"_s);
    // Ford has product X1, so its deletion is refused with this message.
    QTest::mouseClick(f.BtnBorrarMarca, Qt::LeftButton);
    QCOMPARE(dialogs.lastMessage(), u"No se puede borrar una marca si todavia tiene productos asignados"_s);

    // Moving to the other make shows its models; a new model belongs to it.
    f.GridMarcas->seek(nissan);
    // After seek to Nissan's id, the models grid shows Tsuru, so far Nissan's only model.
    QCOMPARE(f.GridModelos->currentValue(u"Modelo"_s).toString(), u"Tsuru"_s);
    QTest::mouseClick(f.BtnAgregarModelo, Qt::LeftButton);
    QLineEdit* celda = editor(f.GridModelos);
    QVERIFY(celda);
    QTest::keyClicks(celda, u"Sentra"_s);
    QTest::keyClick(celda, Qt::Key_Return);
    // The model typed in the editor is stored with Nissan's id as its Marca.
    QTRY_COMPARE(contar(t.db(), u"SELECT Marca FROM tblcat_modelos WHERE Modelo = 'Sentra'"_s), int(nissan));

    // A make without products goes on "yes"; its models stay.
    dialogs.answerYes();
    // Nissan has no products, so the question names it and the queued yes deletes it.
    QTest::mouseClick(f.BtnBorrarMarca, Qt::LeftButton);
    QCOMPARE(dialogs.shown().last().text, u"¿En realidad quieres borrar la marca: \"Nissan\"?"_s);
    // One make, Ford, remains, and the models stay at 3: Tsuru, Fiesta and the new Sentra.
    QCOMPARE(contar(t.db(), u"SELECT count(*) FROM tblcat_marcas"_s), 1);
    QCOMPARE(contar(t.db(), u"SELECT count(*) FROM tblcat_modelos"_s), 3);
}

void TestPantallas::listsPickedWithTheMouseAreSaved() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    const qint64 fam =
        insertar(t.db(), u"INSERT INTO tblcat_familias (Familia, Prefijo) VALUES ('Frenos', 'FRE')"_s);
    // Each list holds more than one entry, so a click that landed on the wrong row would show up
    // as a different stored id.
    insertar(t.db(), u"INSERT INTO tblcat_familias (Familia, Prefijo) VALUES ('Motor', 'MOT')"_s);
    const qint64 marca = insertar(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s);
    insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Sentra')"_s.arg(marca));
    const qint64 modelo =
        insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Tsuru')"_s.arg(marca));
    insertar(t.db(),
             u"INSERT INTO tblcat_motores (Marca, Modelo, Motor) VALUES (%1, %2, '1.4L')"_s.arg(marca).arg(
                 modelo));
    const qint64 motor = insertar(
        t.db(), u"INSERT INTO tblcat_motores (Marca, Modelo, Motor) VALUES (%1, %2, '1.6L')"_s.arg(marca).arg(
                    modelo));

    Principal principal;
    auto* f = new TFrmProductos(contexto(t.db()));
    principal.abrir(f);
    QTest::mouseClick(f->BtnAdd, Qt::LeftButton);
    QVERIFY(f->qproductos->isCapturing());
    capturaMinima(f);
    elegirConRaton(f->CmbFamilia, u"Frenos"_s);
    QCOMPARE(f->CmbFamilia->currentText(), u"Frenos"_s);
    elegir(f->CmbMarca, u"Nissan"_s);
    elegirConRaton(f->CmbModelo, u"Tsuru"_s);
    QCOMPARE(f->CmbModelo->currentText(), u"Tsuru"_s);
    // 1.6L is one of two engines stored for Nissan Tsuru; its id is checked after the save.
    elegirConRaton(f->CmbMotor, u"1.6L"_s);
    QCOMPARE(f->CmbMotor->currentText(), u"1.6L"_s);
    QTest::mouseClick(f->BitBtn3, Qt::LeftButton);

    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
    Query q(t.db(), u"SELECT * FROM tblcat_productos WHERE Id = 'FRE00000'"_s);
    q.exec();
    QVERIFY(q.next());
    // The family, model and engine ids stored are those of the entries clicked.
    QCOMPARE(q.integer(u"Familia"_s), fam);
    QCOMPARE(q.integer(u"Modelo"_s), modelo);
    QCOMPARE(q.integer(u"Motor"_s), motor);
}

void TestPantallas::supplierSurvivesAModalDialog() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    insertar(t.db(), u"INSERT INTO tblcat_familias (Familia, Prefijo) VALUES ('Frenos', 'FRE')"_s);
    const qint64 marca = insertar(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s);
    insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Tsuru')"_s.arg(marca));
    insertar(t.db(), u"INSERT INTO tblcat_proveedores (Nombre) VALUES ('Autopartes del Bajío')"_s);
    // There are two suppliers and the second is picked, so a fall back to the first one would be
    // caught.
    const qint64 proveedor =
        insertar(t.db(), u"INSERT INTO tblcat_proveedores (Nombre) VALUES ('Refacciones del Norte')"_s);

    Principal principal;
    auto* f = new TFrmProductos(contexto(t.db()));
    principal.abrir(f);
    QTest::mouseClick(f->BtnAdd, Qt::LeftButton);
    capturaMinima(f);
    elegir(f->CmbFamilia, u"Frenos"_s);
    elegir(f->CmbMarca, u"Nissan"_s);
    elegir(f->CmbModelo, u"Tsuru"_s);
    elegir(f->CmbProveedor, u"Refacciones del Norte"_s);

    // A picker or a warning shown over the window and closed again.
    principal.dialogoModal();
    // The pick survives the modal dialog's trip of focus away and back.
    QCOMPARE(f->CmbProveedor->currentText(), u"Refacciones del Norte"_s);

    QTest::mouseClick(f->BitBtn3, Qt::LeftButton);
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
    // The save writes that same supplier's id.
    QCOMPARE(Query(t.db(), u"SELECT Proveedor FROM tblcat_productos WHERE Id = 'FRE00000'"_s)
                 .scalar()
                 .toLongLong(),
             proveedor);
}

void TestPantallas::colourOutsideTheListSurvivesASave() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    const qint64 fam =
        insertar(t.db(), u"INSERT INTO tblcat_familias (Familia, Prefijo) VALUES ('Frenos', 'FRE')"_s);
    const qint64 marca = insertar(t.db(), u"INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"_s);
    const qint64 modelo =
        insertar(t.db(), u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (%1, 'Tsuru')"_s.arg(marca));
    const int marcado = 0x123456; // no colour of the list
    // Marcado is given the value that no entry of the list has.
    Query(t.db(),
          u"INSERT INTO tblcat_productos (Id, Parte, Ano, AnoDesplegado, Familia, Marca, Modelo, Costo1, "
          u"Precio1, Minimo, Maximo, Existencia, Marcado, Moneda) VALUES ('FRE00001', 'Balata', "
          u"'2000-2001', '2000,2001', :f, :ma, :mo, 10, 20, 1, 5, 2, :marcado, 'Pesos')"_s)
        .bind(u"f"_s, fam)
        .bind(u"ma"_s, marca)
        .bind(u"mo"_s, modelo)
        .bind(u"marcado"_s, marcado)
        .exec();

    TFrmProductos f(contexto(t.db()));
    f.show();
    QVERIFY(f.locate(u"FRE00001"_s));
    // For the unlisted value the box shows something other than (Ninguno).
    QVERIFY(f.CmbColor->currentText() != u"(Ninguno)"_s);
    // Modify and save without touching the colour box.
    QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
    QVERIFY(f.qproductos->isCapturing());
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
    QVERIFY(!f.qproductos->isCapturing());
    // The unlisted value is written back unchanged.
    QCOMPARE(Query(t.db(), u"SELECT Marcado FROM tblcat_productos WHERE Id = 'FRE00001'"_s).scalar().toInt(),
             marcado);
}

void TestPantallas::adjustmentsEditorsKeepFourDecimals() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    // A stock of 1234567 and a four-decimal cost and price test display and editing at full
    // precision.
    Query(t.db(), u"INSERT INTO tblcat_productos (Id, Parte, Existencia, Costo1, Precio1) "
                  u"VALUES ('A1', 'Balata', 1234567, 123.4567, 150.1234)"_s)
        .exec();

    TFrmAjustes f(contexto(t.db()));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Finds A1's row by the Id in column 0; fila stays -1 if it is missing.
    int fila = -1;
    for (int r = 0; r < f.QAjustes->rowCount(); ++r)
        if (f.QAjustes->index(r, 0).data().toString() == u"A1"_s)
            fila = r;
    QVERIFY(fila >= 0);
    // Shown without scientific notation and with the cost's four decimals.
    auto mostrado = [&](int c) {
        // Columns 6, 7 and 8 hold stock, cost and price, as the checks below show.
        const QModelIndex i = f.QAjustes->index(fila, c);
        // The grid's delegate for the cell formats the value when it is a QStyledItemDelegate;
        // otherwise the raw data's string is used.
        auto* d = qobject_cast<QStyledItemDelegate*>(f.DBGrid1->itemDelegateForIndex(i));
        return d ? d->displayText(i.data(), QLocale()) : i.data().toString();
    };
    QCOMPARE(mostrado(6), u"1234567"_s);
    QCOMPARE(mostrado(7), u"123.4567"_s);

    // Opens a cell's editor, and opens it again should it be closed before it is
    // seen. A closed editor is deleted a moment later: it is followed through a
    // guarded pointer.
    QPointer<QLineEdit> celda;
    // Makes the cell current, asks the grid to edit it and takes the newest line edit in the
    // viewport; returns true only when that editor is visible.
    auto abrir = [&](int columna) {
        const QModelIndex i = f.QAjustes->index(fila, columna);
        f.DBGrid1->setCurrentIndex(i);
        f.DBGrid1->edit(i);
        celda = editor(f.DBGrid1->viewport());
        return celda && celda->isVisible();
    };

    // Opening "Costo" and pressing Enter stores the same value.
    QTRY_VERIFY(abrir(7));
    QCOMPARE(celda->text(), u"123.4567"_s);
    // Enter with the text untouched commits it.
    QTest::keyClick(celda, Qt::Key_Return);
    QTRY_VERIFY(!celda || !celda->isVisible()); // the edit is committed once the event loop runs
    // Processing events once more lets the write reach the table before it is read.
    QCoreApplication::processEvents();
    // The round trip through the editor kept all four decimals.
    QCOMPARE(Query(t.db(), u"SELECT Costo1 FROM tblcat_productos WHERE Id = 'A1'"_s).scalar().toDouble(),
             123.4567);

    // Typing a new price writes that cell only.
    Query(t.db(), u"UPDATE tblcat_productos SET Existencia = 5 WHERE Id = 'A1'"_s)
        .exec(); // another workstation
    // The stock was changed behind the grid, which still shows its old value.
    QTRY_VERIFY(abrir(8));
    QCOMPARE(celda->text(), u"150.1234"_s);
    // selectAll makes the typing replace the old price rather than add to it.
    celda->selectAll();
    QTest::keyClicks(celda, u"99.8765"_s);
    QCOMPARE(celda->text(), u"99.8765"_s);
    QTest::keyClick(celda, Qt::Key_Return);
    // Polled until the model holds the new price.
    QTRY_COMPARE(f.QAjustes->index(fila, 8).data().toDouble(), 99.8765);
    Query q(t.db(), u"SELECT Existencia, Costo1, Precio1 FROM tblcat_productos WHERE Id = 'A1'"_s);
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.real(u"Precio1"_s), 99.8765);
    QCOMPARE(q.real(u"Costo1"_s), 123.4567);
    // The cost and the outside change to the stock both survive, so only the price cell was
    // written.
    QCOMPARE(q.real(u"Existencia"_s), 5.0);
}

// The adjustments grid reads its listing a page at a time: on opening, on each
// activation (back on the row that was current), after a sort and a search, and
// the next pages as the user scrolls down to them.
void TestPantallas::adjustmentsGridReadsWhatItShows() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    // Three pages' worth of products, so the listing has more pages than are read at first.
    constexpr int kProductos = 3 * TFrmAjustes::kPagina;
    {
        // All the inserts run in one transaction, and the commit makes them visible to the screen.
        vt::db::Transaction tx(t.db());
        Query alta(t.db(), u"INSERT INTO tblcat_productos (Id, Parte, Existencia) VALUES (:id, :parte, 1)"_s);
        // Each Id is P plus five zero-padded digits: i = 42 gives P00042.
        for (int i = 0; i < kProductos; ++i)
            alta.bind(u"id"_s, u"P%1"_s.arg(i, 5, 10, QChar(u'0')))
                .bind(u"parte"_s, u"Parte %1"_s.arg(i))
                .exec();
        tx.commit();
    }
    // Total rows, including any that the database held before.
    const int todos = Query(t.db(), u"SELECT COUNT(*) FROM tblcat_productos"_s).scalar().toInt();
    const int pagina = TFrmAjustes::kPagina;

    TFrmAjustes f(contexto(t.db()));
    f.resize(800, 400);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Opening reads one page.
    QCOMPARE(f.QAjustes->rowCount(), pagina);
    // Scrolling to the bottom reaches the end of the first page, which reads the second.
    f.DBGrid1->scrollToBottom();
    QTRY_COMPARE(f.QAjustes->rowCount(), 2 * pagina);

    // Reactivated with a row of the second page current: read again up to it.
    const int fila = pagina + 50;
    // The Id of a row on the second page, kept to check that the grid comes back to it.
    const QString id = f.QAjustes->index(fila, 0).data().toString();
    f.DBGrid1->setCurrentIndex(f.QAjustes->index(fila, 2));
    // Hiding the window and showing it again is the reactivation.
    f.hide();
    f.show();
    // The reread reaches at least the current row, but not the whole listing.
    QVERIFY(f.QAjustes->rowCount() > fila);
    QVERIFY2(f.QAjustes->rowCount() < todos, qPrintable(QString::number(f.QAjustes->rowCount())));
    // After the reread the current row is the same product.
    QCOMPARE(f.DBGrid1->currentIndex().siblingAtColumn(0).data().toString(), id);

    // A sort and a search read their first page.
    f.DBGrid1->horizontalHeader()->sectionClicked(3);
    // A click on header section 3 sorts, and the sorted listing starts again with one page.
    QCOMPARE(f.QAjustes->rowCount(), pagina);
    // p0042 is matched without regard to case as the start of the Id: P00420 to P00429 give ten
    // rows, the first of them P00420.
    f.TxtCodigo->setText(u"p0042"_s);
    QTest::keyClick(f.TxtCodigo, Qt::Key_Return);
    QCOMPARE(f.QAjustes->rowCount(), 10);
    QCOMPARE(f.QAjustes->index(0, 0).data().toString(), u"P00420"_s);
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
}

void TestPantallas::quickCountNeedsOneEnter() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    Query(t.db(), u"INSERT INTO tblcat_productos (Id, Parte, Existencia, CodigoDeBarras) "
                  u"VALUES ('A1', 'Balata', 3, '7501')"_s)
        .exec();
    TFrmAjustesRapidos f(contexto(t.db()));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Focus starts in TxtCodigo, where the user begins.
    f.TxtCodigo->setFocus();
    QTest::keyClicks(f.TxtCodigo, u"7501"_s);
    // Enter on the code finds A1 by its CodigoDeBarras, 7501, and moves the focus to TxtFisico.
    QTest::keyClick(f.TxtCodigo, Qt::Key_Return);
    QVERIFY(f.TxtFisico->hasFocus());
    // The logical stock, 3, is shown in the locale's number format.
    QCOMPARE(f.LblLogico->text(), QLocale().toString(3.0));
    QTest::keyClicks(f.TxtFisico, u"8"_s);
    // One Enter in TxtFisico stores the count of 8 without any prompt and sends the focus back to
    // TxtCodigo.
    QTest::keyClick(f.TxtFisico, Qt::Key_Return);
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
    QCOMPARE(Query(t.db(), u"SELECT Existencia FROM tblcat_productos WHERE Id = 'A1'"_s).scalar().toDouble(),
             8.0);
    QVERIFY(f.TxtCodigo->hasFocus());

    // An unknown code says so once and keeps the focus in "Código".
    QTest::keyClicks(f.TxtCodigo, u"nada"_s);
    QTest::keyClick(f.TxtCodigo, Qt::Key_Return);
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(f.TxtCodigo->hasFocus());
}

VT_DB_TEST_MAIN_WIDGETS(TestPantallas)
#include "tst_pantallas.moc"
