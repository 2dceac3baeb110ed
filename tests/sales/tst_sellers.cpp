/*
 * Tests for the seller catalogue form and the seller key check. A key is stored hashed in
 * CampoExtra1, is never shown back, and is replaced only when a new one is typed. Hashes in an
 * earlier form, or with fewer iterations, are rewritten in the current form on a successful check.
 * Helpers read the raw stored key and add a seller through the form's New and Accept buttons, as a
 * user would. Other cases check that the search dialog moves the most recently built catalogue,
 * and that the New, Modify and Delete buttons follow the rights callback each time the subwindow
 * is activated.
 */
#include "platform/db/query.h"
#include "platform/passwords.h"
#include "platform/ui/record_binder.h"
#include "sales/forms/frm_busca_vendedores.h"
#include "sales/forms/frm_cat_vendedores.h"
#include "sales/sellers.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using vt::db::Query;

namespace {

// How a hash made now begins.
QString currentForm() {
    // With the test setting of 2000 iterations from initTestCase, this prefix reads
    // "$pbkdf2-sha256$i=2000$".
    return u"$pbkdf2-sha256$i=%1$"_s.arg(vt::passwordIterations());
}

// Returns the raw value, so a test can tell a NULL (no key saved) from a stored hash string.
QVariant storedKey(const QSqlDatabase& db, qint64 seller) {
    return Query(db, u"SELECT CampoExtra1 FROM tbl_app_vendedores WHERE Id = :id"_s)
        .bind(u"id"_s, seller)
        .scalar();
}

// Drives the form as a user would: New, then name, key and a commission of 5, then Accept. The new
// seller's id is the catalogue's current key after the save.
qint64 newSeller(TFrmCatVendedores& s, const QString& name, const QString& key) {
    s.BtnNuevoClick();
    s.TxtNombre->setText(name);
    s.TxtClave->setText(key);
    s.TxtComision->setText(u"5"_s);
    s.BtnAceptarClick();
    return s.QVendedores->currentKey().toLongLong();
}

} // namespace

class TestSellers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every user or key saved or checked here is hashed: at the real cost this test would take minutes.
    void initTestCase() { vt::setPasswordIterationsForTests(2000); }
    void sellerKey_data();
    void sellerKey();
    void keyChangesOnlyWhenTyped();
    void earlierKeyHashRenewedOnSuccess_data();
    void earlierKeyHashRenewedOnSuccess();
    void searchMovesTheNewestCatalogue();
    void rightsOnActivation();
};

void TestSellers::sellerKey_data() {
    QTest::addColumn<QString>("key"); // as saved in the catalogue
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("right key") << u"4821"_s << u"4821"_s << true;
    QTest::newRow("wrong key") << u"4821"_s << u"4822"_s << false;
    QTest::newRow("empty typed") << u"4821"_s << QString() << false;
    QTest::newRow("case matters") << u"Clave"_s << u"clave"_s << false;
    // With no key saved, only an empty entry is accepted; the row above shows that letter case is
    // compared as typed.
    QTest::newRow("no key, empty typed") << QString() << QString() << true;
    QTest::newRow("no key, something typed") << QString() << u"1"_s << false;
}

void TestSellers::sellerKey() {
    QFETCH(QString, key);
    QFETCH(QString, typed);
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    // The rights callback grants every module, so every button of the form can be used.
    TFrmCatVendedores s(t.db(), [](int) { return true; });
    const qint64 id = newSeller(s, u"Juan Pérez"_s, key);
    QVERIFY(dialogs.messages().isEmpty());

    const QVariant stored = storedKey(t.db(), id);
    // An empty key is stored as NULL, not as a hash of an empty string. A given key is stored
    // hashed: its plain text never appears, and the stored value starts in the current form.
    if (key.isEmpty()) {
        QVERIFY(stored.isNull());
    } else {
        QVERIFY(!stored.toString().contains(key));
        QVERIFY(stored.toString().startsWith(currentForm()));
    }
    QVERIFY(s.TxtClave->text().isEmpty()); // never shown back
    QTEST(sales::checkSellerKey(t.db(), id, typed), "accepted");
    // In a fresh database with one seller, id + 1 names nobody, so the check must refuse whatever
    // is typed.
    QVERIFY(!sales::checkSellerKey(t.db(), id + 1, typed)); // unknown seller
    // The "5" typed into the commission box by newSeller lands in Sobrecomision.
    QCOMPARE(Query(t.db(), u"SELECT Sobrecomision FROM tbl_app_vendedores WHERE Id = :id"_s)
                 .bind(u"id"_s, id)
                 .scalar()
                 .toDouble(),
             5.0);
}

void TestSellers::keyChangesOnlyWhenTyped() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmCatVendedores s(t.db(), [](int) { return true; });
    const qint64 id = newSeller(s, u"Ana"_s, u"1111"_s);
    const QVariant first = storedKey(t.db(), id);

    // Modify leaves the key box enabled but empty. Saving with it still empty keeps the stored
    // hash exactly as it was, and the old key keeps working.
    s.BtnModificarClick();
    QVERIFY(s.TxtClave->isEnabled());
    QVERIFY(s.TxtClave->text().isEmpty());
    s.TxtNombre->setText(u"Ana María"_s);
    s.BtnAceptarClick();
    QCOMPARE(storedKey(t.db(), id), first);
    QVERIFY(sales::checkSellerKey(t.db(), id, u"1111"_s));

    // Typing a key during a modify replaces the hash; after that the old key "1111" fails and
    // "2222" passes.
    s.BtnModificarClick();
    s.TxtClave->setText(u"2222"_s);
    s.BtnAceptarClick();
    QVERIFY(storedKey(t.db(), id).toString().startsWith(currentForm()));
    QVERIFY(!sales::checkSellerKey(t.db(), id, u"1111"_s));
    QVERIFY(sales::checkSellerKey(t.db(), id, u"2222"_s));

    // The fake dialogs answer yes to the delete confirmation, whose text is checked, and the
    // catalogue is then left without a row.
    dialogs.answerYes();
    s.BtnBorrarClick();
    QCOMPARE(dialogs.shown().last().text, u"Estas seguro de querer eliminar este vendedor?"_s);
    QVERIFY(!s.QVendedores->hasRow());
}

void TestSellers::earlierKeyHashRenewedOnSuccess_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Stored by an earlier version (first form, 60,000 iterations), key "1234".
    const QString earlier =
        u"pbkdf2-sha256$60000$MjM0NTY3ODk6Ozw9Pj9AQQ==$GsmqqdvF0WADdwDvHYK2m8kqPjOm7bWNTqTuOEXgAHc="_s;
    // Both rows share one stored value; only the right key leads to a rewrite.
    QTest::newRow("earlier form, right key") << earlier << u"1234"_s << true;
    QTest::newRow("earlier form, wrong key") << earlier << u"1243"_s << false;
    // The current form with fewer iterations than new keys get (1,000), key "Ñandú 7".
    const QString few =
        u"$pbkdf2-sha256$i=1000$ZWZnaGlqa2xtbm9wcXJzdA$UkSBBsP/qTREqyHzAFqjH8OXhVNMkVY+S5BzYgaVhD0"_s;
    QTest::newRow("few iterations, right key") << few << u"Ñandú 7"_s << true;
}

void TestSellers::earlierKeyHashRenewedOnSuccess() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    vt::test::TempDatabase t;
    // The hash is inserted straight into the table, bypassing the form, so the stored text is
    // exactly the value given in the row.
    const qint64 id = Query(t.db(), u"INSERT INTO tbl_app_vendedores (Nombre, Sobrecomision, CampoExtra1) "
                                    "VALUES ('Ana', 5, :k) RETURNING Id"_s)
                          .bind(u"k"_s, stored)
                          .insertReturningId();
    QCOMPARE(sales::checkSellerKey(t.db(), id, typed), accepted);
    const QString now = storedKey(t.db(), id).toString();
    // A refused key must leave the stored value untouched.
    if (!accepted) {
        QCOMPARE(now, stored);
        return;
    }
    // A right key rewrites the hash in the current form. Checking again still accepts and leaves
    // that new hash unchanged, so the renewal happens once.
    QVERIFY2(now.startsWith(currentForm()), qPrintable(now));
    QVERIFY(sales::checkSellerKey(t.db(), id, typed));
    QCOMPARE(storedKey(t.db(), id).toString(), now);
}

void TestSellers::searchMovesTheNewestCatalogue() {
    vt::test::TempDatabase t;
    for (const QString& n : {u"Ana"_s, u"Bernardo"_s, u"JUAN"_s, u"Daniel"_s})
        Query(t.db(), u"INSERT INTO tbl_app_vendedores (Nombre) VALUES (:n)"_s).bind(u"n"_s, n).exec();
    TFrmCatVendedores older(t.db(), [](int) { return true; });
    TFrmCatVendedores newest(t.db(), [](int) { return true; });
    // The global FrmCatVendedores follows the catalogue constructed last, not the first one.
    QCOMPARE(FrmCatVendedores.data(), &newest);

    TFrmBuscaVendedores b(t.db());
    b.show();
    QTest::keyClicks(b.TxtNombre, u"an"_s);
    QStringList names;
    for (int r = 0; r < b.Grid->rowCount(); ++r)
        names << b.Grid->item(r, 1)->text();
    // Typing "an" matches Ana, Daniel and JUAN but not Bernardo, which shows a case-insensitive
    // match. The rows come back by name, not in insertion order (Ana, Bernardo, JUAN, Daniel).
    QCOMPARE(names, (QStringList{u"Ana"_s, u"Daniel"_s, u"JUAN"_s}));
    QTest::keyClick(b.TxtNombre, Qt::Key_Down);
    // Row 1 is Daniel. Return picks it, hides the dialog and moves only the newest catalogue; the
    // older one stays on Ana.
    b.Grid->setCurrentCell(1, 0);
    QTest::keyClick(b.Grid, Qt::Key_Return);
    QVERIFY(!b.isVisible());
    QCOMPARE(newest.TxtNombre->text(), u"Daniel"_s);
    QCOMPARE(older.TxtNombre->text(), u"Ana"_s);

    // While the catalogue captures, it does not move.
    newest.BtnModificarClick();
    // While the newest catalogue is in modify mode, irA returns false and the form keeps showing
    // Daniel.
    QVERIFY(!newest.irA(older.QVendedores->currentKey().toLongLong()));
    QCOMPARE(newest.TxtNombre->text(), u"Daniel"_s);
}

void TestSellers::rightsOnActivation() {
    vt::test::TempDatabase t;
    // Granting only module 93 enables Modificar alone; the later set {92, 94} enables Nuevo and
    // Borrar, as the assertions show.
    QSet<int> granted{93};
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.show();
    // The lambda captures granted by reference, so changing the set is seen the next time rights
    // are read.
    auto* s = new TFrmCatVendedores(t.db(), [&](int m) { return granted.contains(m); });
    QMdiSubWindow* sub = area->addSubWindow(s);
    sub->show();
    QMdiSubWindow* otra = area->addSubWindow(new QWidget);
    otra->show();
    area->setActiveSubWindow(sub);
    QVERIFY(!s->BtnNuevo->isEnabled());
    QVERIFY(s->BtnModificar->isEnabled());
    QVERIFY(!s->BtnBorrar->isEnabled());
    granted = {92, 94};
    // The user goes to another window and comes back.
    area->setActiveSubWindow(otra);
    // Rights are applied on activation, so switching away and back is what makes the new set take
    // effect.
    area->setActiveSubWindow(sub);
    QVERIFY(s->BtnNuevo->isEnabled());
    QVERIFY(!s->BtnModificar->isEnabled());
    QVERIFY(s->BtnBorrar->isEnabled());
}

VT_DB_TEST_MAIN_WIDGETS(TestSellers)
#include "tst_sellers.moc"
