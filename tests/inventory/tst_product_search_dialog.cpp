/*
 * Exercises the product search dialog TFrmBuscaProductos against a temporary database seeded with
 * two brake pads, driving it with key presses, mouse clicks and direct calls. Each test gets a
 * fresh database and dialog from init. It searches through the part, internal-code, model or make
 * boxes, then checks the grid's row count, which caller received the chosen id, and whether the
 * dialog closed. Other tests check that ticked filters survive a hide and show, that long results
 * load page by page, that models with the same name are told apart by row, and that typing a make
 * triggers one delayed search.
 */
#include "inventory/forms/frm_busca_productos.h"
#include "platform/db/query.h"
#include "tests/support/test_db.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QSqlDriver>
#include <QTableView>
#include <QTest>

using inventory::forms::BoxCaller;
using inventory::forms::ProductSearchCaller;

namespace {

// A screen that records what the search handed it.
class FakeCaller : public QObject, public ProductSearchCaller {
public:
    // Each delivered id is appended in order, so comparing against a one-element list also catches
    // a double delivery.
    QStringList chosen;
    void productChosen(const QString& id) override { chosen << id; }
};

} // namespace

class TestProductSearchDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void callerCodes_data();
    void callerCodes();
    void boxCallerFillsTheBox();
    void ticksKeepFiltersAcrossOpenings();
    void longResultsShowTheirFirstRowsAtOnce();
    void modelsOfOneNamePickedByRow();
    void makeTypedSearchesOnceItPauses();

private:
    // Both are rebuilt for every test; cleanup resets the dialog before the database because the
    // dialog is constructed from this database's connection.
    std::unique_ptr<vt::test::TempDatabase> m_t;
    std::unique_ptr<TFrmBuscaProductos> m_dlg;
};

// Qt Test runs this before every test function. Both seeded Parte values contain Balata, so a
// "balata" search yields two rows, while a search by internal code or by "trasera" yields one.
void TestProductSearchDialog::init() {
    m_t = std::make_unique<vt::test::TempDatabase>();
    vt::db::Query(m_t->db(),
                  QStringLiteral("INSERT INTO tblcat_productos (Id, Parte, Familia, Precio1, Existencia) "
                                 "VALUES ('FR001', 'Balata delantera', 1, 10, 1), "
                                 "('FR002', 'Balata trasera', 1, 10, 1)"))
        .exec();
    m_dlg = std::make_unique<TFrmBuscaProductos>(m_t->db());
}

void TestProductSearchDialog::cleanup() {
    m_dlg.reset();
    m_t.reset();
}

// Each row pairs a Ventana code with the CallerRef field set on the dialog and says whether the id
// must reach it. The "code 2 ignores the purchase field" row shows that the code chooses the
// receiving field, not whichever field happens to be set.
void TestProductSearchDialog::callerCodes_data() {
    QTest::addColumn<int>("ventana");
    QTest::addColumn<QString>("field"); // which caller field holds the caller
    QTest::addColumn<bool>("delivered");
    QTest::newRow("1 purchase entry") << 1 << "padre" << true;
    QTest::newRow("2 catalogue") << 2 << "padre2" << true;
    QTest::newRow("3 labels") << 3 << "padre3" << true;
    QTest::newRow("4 sales by product") << 4 << "Padre5" << true;
    QTest::newRow("5 SAT key picker") << 5 << "Padre6" << true;
    QTest::newRow("10 purchase orders") << 10 << "Padre4" << true;
    QTest::newRow("code 2 ignores the purchase field") << 2 << "padre" << false;
    QTest::newRow("6 stays open") << 6 << "padre" << false;
}

void TestProductSearchDialog::callerCodes() {
    QFETCH(int, ventana);
    QFETCH(QString, field);
    QFETCH(bool, delivered);
    FakeCaller caller;
    TFrmBuscaProductos& d = *m_dlg;
    // Maps each field name to the dialog's CallerRef member, so a data row can aim the fake caller
    // at one of them by string; the other five stay as the fresh dialog left them.
    const QList<std::pair<QString, inventory::forms::CallerRef*>> fields = {
        {QStringLiteral("padre"), &d.padre},   {QStringLiteral("padre2"), &d.padre2},
        {QStringLiteral("padre3"), &d.padre3}, {QStringLiteral("Padre4"), &d.Padre4},
        {QStringLiteral("Padre5"), &d.Padre5}, {QStringLiteral("Padre6"), &d.Padre6}};
    for (const auto& [name, ref] : fields)
        if (name == field)
            *ref = &caller;
    d.Ventana = ventana;
    d.show();
    // Return in the internal-code box runs the search; FR002 matches one row, so Return on the
    // grid can only choose FR002.
    d.TxtCodigoInterno->setText(QStringLiteral("FR002"));
    QTest::keyClick(d.TxtCodigoInterno, Qt::Key_Return);
    QCOMPARE(d.rowCount(), 1);
    d.DBGrid1->setFocus();
    QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    QCOMPARE(caller.chosen, delivered ? QStringList{QStringLiteral("FR002")} : QStringList{});
    // Every code except 6 closes the dialog after the choice. That includes code 2 with only padre
    // set, where nothing is delivered.
    QCOMPARE(d.isVisible(), ventana == 6);
}

// With code 4 and Padre5 holding a BoxCaller, Seleccionar writes the chosen id into the wrapped
// line edit; "trasera" matches only FR002, so that is the id expected.
void TestProductSearchDialog::boxCallerFillsTheBox() {
    QLineEdit edit7;
    m_dlg->Ventana = 4;
    m_dlg->Padre5 = new BoxCaller(&edit7);
    m_dlg->show();
    m_dlg->TxtParte->setText(QStringLiteral("trasera"));
    QTest::keyClick(m_dlg->TxtParte, Qt::Key_Return);
    m_dlg->Seleccionar();
    QCOMPARE(edit7.text(), QStringLiteral("FR002"));
}

void TestProductSearchDialog::ticksKeepFiltersAcrossOpenings() {
    TFrmBuscaProductos& d = *m_dlg;
    d.show();
    d.TxtParte->setText(QStringLiteral("balata"));
    QTest::keyClick(d.TxtParte, Qt::Key_Return);
    QCOMPARE(d.rowCount(), 2);
    // Row 1 is chosen so a restored selection can be told apart from the default first row.
    d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(1, 0));
    d.hide();
    d.show(); // no tick: the part box is emptied and the results closed
    QCOMPARE(d.TxtParte->text(), QString());
    QCOMPARE(d.rowCount(), 0);
    d.TxtParte->setText(QStringLiteral("balata"));
    QTest::keyClick(d.TxtParte, Qt::Key_Return);
    d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(1, 0));
    // Ticking ChkParte after the search is enough for the next show to repeat that search.
    d.ChkParte->setChecked(true);
    d.hide();
    d.show(); // ticked: the same search again, on the same row
    QCOMPARE(d.rowCount(), 2);
    QCOMPARE(d.DBGrid1->currentIndex().row(), 1);
    // LimpiarTodo both unticks ChkParte and empties the grid.
    d.LimpiarTodo();
    QVERIFY(!d.ChkParte->isChecked());
    QCOMPARE(d.rowCount(), 0);
}

void TestProductSearchDialog::longResultsShowTheirFirstRowsAtOnce() {
    constexpr int kRows = 1200;
    vt::db::Query add(m_t->db(), QStringLiteral("INSERT INTO tblcat_productos (Id, Parte, Familia, Precio1, "
                                                "Existencia) VALUES (:id, :parte, 1, 10, 1)"));
    // Ids and descriptions are padded to five digits so text order matches number order: unpadded,
    // "999" would sort after "1000", while "00999" sorts before "01000". The checks on the first
    // and last rows rely on this.
    for (int i = 0; i < kRows; ++i)
        add.bind(QStringLiteral("id"), QStringLiteral("SOP%1").arg(i, 5, 10, QChar(u'0')))
            .bind(QStringLiteral("parte"), QStringLiteral("Soporte de motor %1").arg(i, 5, 10, QChar(u'0')))
            .exec();
    TFrmBuscaProductos& d = *m_dlg;
    d.show();
    d.TxtParte->setText(QStringLiteral("soporte"));
    QTest::keyClick(d.TxtParte, Qt::Key_Return);
    // The grid reads a page, as much as it shows; going down reads the rest.
    QVERIFY(d.rowCount() > 0);
    QVERIFY(d.rowCount() < kRows);
    QCOMPARE(d.DBGrid1->model()->index(0, 2).data().toString(), QStringLiteral("Soporte de motor 00000"));
    d.DBGrid1->setFocus();
    // Each Ctrl+End may fetch only one more page, so it is repeated with events processed in
    // between; the cap of 50 presses keeps the loop finite if fetching stops early.
    for (int i = 0; i < 50 && d.rowCount() < kRows; ++i) {
        QTest::keyClick(d.DBGrid1, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    QCOMPARE(d.rowCount(), kRows);
    QCOMPARE(d.DBGrid1->model()->index(kRows - 1, 2).data().toString(),
             QStringLiteral("Soporte de motor %1").arg(kRows - 1, 5, 10, QChar(u'0')));

    // Reopened with the part ticked: the same search, back on the same row even
    // far down the list.
    d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(kRows - 2, 0));
    d.ChkParte->setChecked(true);
    d.hide();
    d.show();
    QCOMPARE(d.DBGrid1->currentIndex().row(), kRows - 2);
    QCOMPARE(d.DBGrid1->currentIndex().siblingAtColumn(2).data().toString(),
             QStringLiteral("Soporte de motor %1").arg(kRows - 2, 5, 10, QChar(u'0')));
    d.DBGrid1->setFocus();
    // The full 1200 rows are awaited rather than checked at once, since they may arrive through
    // later fetches.
    QTRY_COMPARE(d.rowCount(), kRows);
}

// No make chosen: the model list holds every model, and Nissan and Toyota both have
// a "Pickup". Each of the two picked from the list with the mouse finds its own
// make's parts, whichever was picked before.
void TestProductSearchDialog::modelsOfOneNamePickedByRow() {
    const QSqlDatabase db = m_t->db();
    // Runs an insert with RETURNING Id appended and yields the new row's id.
    const auto id = [&](const QString& sql) {
        return vt::db::Query(db, sql + QStringLiteral(" RETURNING Id")).insertReturningId();
    };
    const qint64 nissan = id(QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('Nissan')"));
    const qint64 toyota = id(QStringLiteral("INSERT INTO tblcat_marcas (Marca) VALUES ('Toyota')"));
    QMap<QString, qint64> modelos;
    // Two models both named Pickup, one for each make, stored under the keys N and T.
    for (const auto& [marca, nombre] :
         {std::pair{nissan, QStringLiteral("N")}, std::pair{toyota, QStringLiteral("T")}})
        modelos[nombre] =
            vt::db::Query(db, QStringLiteral("INSERT INTO tblcat_modelos (Marca, Modelo) VALUES "
                                             "(:m, 'Pickup') RETURNING Id"))
                .bind(QStringLiteral("m"), marca)
                .insertReturningId();
    // Each product is tied to one make and its Pickup, so the id found (MUE-N or MUE-T) tells
    // which list entry was picked.
    for (const QString& m : {QStringLiteral("N"), QStringLiteral("T")})
        vt::db::Query(db,
                      QStringLiteral("INSERT INTO tblcat_productos (Id, Parte, Familia, Precio1, Existencia, "
                                     "Marca, Modelo) VALUES (:id, 'Muelle', 1, 10, 1, :marca, :modelo)"))
            .bind(QStringLiteral("id"), QStringLiteral("MUE-") + m)
            .bind(QStringLiteral("marca"), m == u"N" ? nissan : toyota)
            .bind(QStringLiteral("modelo"), modelos[m])
            .exec();

    TFrmBuscaProductos& d = *m_dlg;
    d.show();
    d.activateWindow();
    // The picks below use real mouse events on the popup, so the window is made active first.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.CmbModelo->setFocus();
    QCOMPARE(d.CmbModelo->count(), 2);
    // Both entries read the same, so only the row index separates them.
    QCOMPARE(d.CmbModelo->itemText(0), d.CmbModelo->itemText(1));
    QStringList hallados;
    // Rows 1, 0, 1: each pick must follow the row clicked. Going back to row 1 must give the first
    // result again, not the one from the previous pick.
    for (int fila : {1, 0, 1}) {
        d.CmbModelo->showPopup();
        QAbstractItemView* lista = d.CmbModelo->view();
        QTRY_VERIFY(lista->isVisible());
        const QModelIndex indice = lista->model()->index(fila, d.CmbModelo->modelColumn());
        const QPoint punto = lista->visualRect(indice).center();
        QTest::mouseMove(lista->viewport(), punto);
        QTest::mousePress(lista->viewport(), Qt::LeftButton, {}, punto);
        QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, punto);
        // The popup closing shows the click was taken as a selection; the search then leaves
        // exactly one row.
        QTRY_VERIFY(!lista->isVisible());
        QCOMPARE(d.rowCount(), 1);
        hallados << d.DBGrid1->model()->index(0, 0).data().toString();
    }
    QCOMPARE(hallados.size(), 3);
    QVERIFY2(hallados[0] != hallados[1], qPrintable(hallados.join(u' ')));
    QCOMPARE(hallados[2], hallados[0]);
}

// A make typed letter by letter, with a part filter kept, searches once when the
// typing pauses, not at each letter; the results are closed meanwhile.
void TestProductSearchDialog::makeTypedSearchesOnceItPauses() {
    TFrmBuscaProductos& d = *m_dlg;
    d.show();
    d.TxtParte->setText(QStringLiteral("balata"));
    QTest::keyClick(d.TxtParte, Qt::Key_Return);
    QCOMPARE(d.rowCount(), 2);
    // Counts only model resets that end with rows, that is, completed searches; resets that merely
    // empty the grid are not counted.
    int busquedas = 0;
    QAbstractItemModel* modelo = d.DBGrid1->model();
    connect(modelo, &QAbstractItemModel::modelReset, this, [&] {
        if (modelo->rowCount() > 0)
            ++busquedas;
    });
    d.CmbMarca->setFocus();
    QTest::keyClicks(d.CmbMarca, QStringLiteral("Nissa"));
    // Right after the typing, no search has run and the earlier results have been closed.
    QCOMPARE(busquedas, 0);
    QCOMPARE(d.rowCount(), 0);
    // QTRY_COMPARE waits for the one search that follows the pause.
    QTRY_COMPARE(busquedas, 1);
    QCOMPARE(d.rowCount(), 2);
    // Waiting twice the pause shows that no second search fires for the same typing.
    QTest::qWait(2 * TFrmBuscaProductos::kPausaMarcaMs);
    QCOMPARE(busquedas, 1);
}

VT_DB_TEST_MAIN_WIDGETS(TestProductSearchDialog)
#include "tst_product_search_dialog.moc"
