/*
 * Drives TFrmBuscaCliente, the customer search, against a temporary database seeded with three
 * customers or with 450 generated ones. Typed text reaches the form as key events, and results are
 * read back from the grid, whose column 0 holds the customer Id and column 1 the name. The tests
 * check filtering by Id, name and RFC and which boxes stay enabled, the row colours for blocked
 * customers and customers without credit, how a receiver registered with setCaller gets the chosen
 * customer once, how Escape and reopening reset the form, and that a long list is loaded as the
 * user moves down.
 */
#include "platform/db/query.h"
#include "sales/forms/frm_busca_cliente.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

using vt::db::Query;

namespace {

// Ids of the three seeded customers, filled in by addCustomers in insertion order.
struct Customers {
    qint64 abasolo = 0;
    qint64 gomez = 0;
    qint64 nandu = 0;
};

Customers addCustomers(const QSqlDatabase& db) {
    // Each customer gets an address built from its name and the same phone, so the handover test
    // can check both fields.
    const auto add = [&](const QString& nombre, const QString& rfc, bool credito, bool bloqueado) {
        return Query(db, QStringLiteral(
                             "INSERT INTO tblcat_clientes (Nombre, RFC, Direccion, Telefono1, Credito, "
                             "Bloqueado) VALUES (:n, :r, :d, :t, :c, :b) RETURNING Id"))
            .bind(QStringLiteral("n"), nombre)
            .bind(QStringLiteral("r"), rfc)
            .bind(QStringLiteral("d"), QStringLiteral("Calle de ") + nombre)
            .bind(QStringLiteral("t"), QStringLiteral("555-0100"))
            .bind(QStringLiteral("c"), credito)
            .bind(QStringLiteral("b"), bloqueado)
            .insertReturningId();
    };
    Customers c;
    // Abasolo has credit, Gómez has none, and Ñandú has credit but is blocked; the colour checks
    // rely on these flags.
    c.abasolo = add(QStringLiteral("Refaccionaria Abasolo"), QStringLiteral("ABC010101AAA"), true, false);
    c.gomez = add(QStringLiteral("Taller Gómez"), QStringLiteral("GOTM800101XY1"), false, false);
    c.nandu = add(QStringLiteral("Ñandú Autopartes"), QStringLiteral("NAAU900101ZZ9"), true, true);
    return c;
}

// Types text as the user would, accents included.
void type(QWidget* box, const QString& text) {
    // Each character goes out as a single KeyPress with Key_unknown and the character as its text,
    // with no release, so the line edit inserts it as typed input.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &press);
    }
}

QList<qint64> listed(const TFrmBuscaCliente& s) {
    QList<qint64> ids;
    // Column 0 holds the Id as text, and the list keeps the grid's row order.
    for (int r = 0; r < s.Grid->rowCount(); ++r)
        ids << s.Grid->item(r, 0)->text().toLongLong();
    return ids;
}

} // namespace

class TestCustomerSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data();
    void filters();
    void aLongListIsReadAsTheUserMovesDown();
    void callerGetsTheChosenCustomer_data();
    void callerGetsTheChosenCustomer();
    void escapeAndReopening();
};

void TestCustomerSearch::filters_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // names of Customers members

    // filters replaces the literal 2 with Gómez's real Id, so this row does not depend on how the
    // database numbers its rows.
    QTest::newRow("id") << u"TxtId"_s << u"2"_s << QStringList{u"gomez"_s};
    QTest::newRow("id not a number") << u"TxtId"_s << u"2a"_s << QStringList{};
    QTest::newRow("name any case") << u"TxtNombre"_s << u"TALLER"_s << QStringList{u"gomez"_s};
    QTest::newRow("name accents") << u"TxtNombre"_s << u"ñandú"_s << QStringList{u"nandu"_s};
    // Every name contains an a, so all three stay, in the same Spanish name order as the
    // unfiltered list.
    QTest::newRow("name part") << u"TxtNombre"_s << u"a"_s
                               << QStringList{u"nandu"_s, u"abasolo"_s, u"gomez"_s};
    // Once case is ignored, only ABC010101AAA contains ab.
    QTest::newRow("rfc any case") << u"TxtRFC"_s << u"ab"_s << QStringList{u"abasolo"_s};
    // The quote and the comment marks are matched as plain characters of a name; no customer has
    // them, so nothing is listed.
    QTest::newRow("quote is plain text") << u"TxtNombre"_s << u"' OR 1=1 --"_s << QStringList{};
}

void TestCustomerSearch::filters() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    vt::test::TempDatabase t;
    const Customers c = addCustomers(t.db());
    const QHash<QString, qint64> ids{{QStringLiteral("abasolo"), c.abasolo},
                                     {QStringLiteral("gomez"), c.gomez},
                                     {QStringLiteral("nandu"), c.nandu}};
    TFrmBuscaCliente s(t.db());
    s.show();
    // In Spanish alphabetical order: Ñ after N, before R.
    QCOMPARE(listed(s), (QList<qint64>{c.nandu, c.abasolo, c.gomez}));

    auto* typed = s.findChild<QLineEdit*>(box);
    const QString idText = box == u"TxtId" && text == u"2" ? QString::number(c.gomez) : text;
    type(typed, idText);
    QList<qint64> want;
    for (const QString& e : expected)
        want << ids.value(e);
    QCOMPARE(listed(s), want);
    // While a box holds text, only that box stays enabled and the other two are disabled.
    for (QLineEdit* other : {s.TxtId, s.TxtNombre, s.TxtRFC})
        QCOMPARE(other->isEnabled(), other == typed);

    // Emptied: every box is enabled again and the full list returns.
    typed->selectAll();
    // selectAll followed by Backspace empties the box through a real key press, which must trigger
    // the reset.
    QTest::keyClick(typed, Qt::Key_Backspace);
    QCOMPARE(listed(s).size(), 3);
    for (QLineEdit* other : {s.TxtId, s.TxtNombre, s.TxtRFC})
        QVERIFY(other->isEnabled());

    // A blocked customer is drawn on orange; one without credit in silver.
    const int nandu = int(listed(s).indexOf(c.nandu));
    QCOMPARE(s.Grid->item(nandu, 1)->background().color(), QColor(255, 128, 0));
    const int gomez = int(listed(s).indexOf(c.gomez));
    QCOMPARE(s.Grid->item(gomez, 1)->foreground().color(), QColor(192, 192, 192));
}

void TestCustomerSearch::callerGetsTheChosenCustomer_data() {
    QTest::addColumn<int>("ventana");
    QTest::addColumn<int>("opcion");
    QTest::addColumn<bool>("handedOver");

    // Every named window code hands the choice over; opcion only varies for the invoicing window,
    // whose rows select its invoice and payments tabs.
    QTest::newRow("customers screen") << int(TFrmBuscaCliente::VentanaClientes) << 0 << true;
    QTest::newRow("store credit") << int(TFrmBuscaCliente::VentanaControlCredito) << 0 << true;
    QTest::newRow("invoice tab") << int(TFrmBuscaCliente::VentanaFacturacion) << 1 << true;
    QTest::newRow("payments tab") << int(TFrmBuscaCliente::VentanaFacturacion) << 2 << true;
    QTest::newRow("sale screen") << int(TFrmBuscaCliente::VentanaVentas) << 0 << true;
    QTest::newRow("quotations") << int(TFrmBuscaCliente::VentanaCotizaciones) << 0 << true;
    QTest::newRow("payment dialog") << int(TFrmBuscaCliente::VentanaPago) << 0 << true;
    // With this code the choice is not handed over and the form stays visible.
    QTest::newRow("unknown code") << 2 << 0 << false;
}

void TestCustomerSearch::callerGetsTheChosenCustomer() {
    QFETCH(int, ventana);
    QFETCH(int, opcion);
    QFETCH(bool, handedOver);
    vt::test::TempDatabase t;
    const Customers c = addCustomers(t.db());
    TFrmBuscaCliente s(t.db());

    // An earlier caller's receiver is not run for the next caller.
    QWidget earlierWindow, callerWindow;
    int earlierCalls = 0;
    // The first receiver is registered and then replaced; the later setCaller must drop it
    // entirely.
    s.setCaller(TFrmBuscaCliente::VentanaVentas, &earlierWindow,
                [&](const sales::ChosenCustomer&) { ++earlierCalls; });
    QList<sales::ChosenCustomer> received;
    s.setCaller(
        ventana, &callerWindow, [&](const sales::ChosenCustomer& chosen) { received << chosen; }, opcion);
    // setCaller records the caller's window in Padre and the option in Opcion.
    QCOMPARE(s.Padre.data(), &callerWindow);
    QCOMPARE(s.Opcion, opcion);
    s.show();
    // The lowercase, accented text matches only Taller Gómez; Down moves from the name box into
    // the grid, and Return chooses the selected row.
    type(s.TxtNombre, u"gómez"_s);
    QTest::keyClick(s.TxtNombre, Qt::Key_Down);
    QTest::keyClick(s.Grid, Qt::Key_Return);

    QCOMPARE(earlierCalls, 0);
    // A handover closes the form; without one the form stays open.
    QCOMPARE(s.isVisible(), !handedOver);
    QCOMPARE(received.size(), handedOver ? 1 : 0);
    if (!handedOver)
        return;
    QCOMPARE(received.first().id, c.gomez);
    QCOMPARE(received.first().nombre, QStringLiteral("Taller Gómez"));
    QCOMPARE(received.first().direccion, QStringLiteral("Calle de Taller Gómez"));
    QCOMPARE(received.first().telefono1, QStringLiteral("555-0100"));

    // The receiver serves one search: choosing again without a new caller hands nothing.
    s.show();
    // The receiver is cleared after a handover, so Return on the reshown form must not call it
    // again.
    QTest::keyClick(s.Grid, Qt::Key_Return);
    QCOMPARE(received.size(), 1);
}

void TestCustomerSearch::escapeAndReopening() {
    vt::test::TempDatabase t;
    addCustomers(t.db());
    TFrmBuscaCliente s(t.db());
    int calls = 0;
    // A null caller window is accepted here; only the receiver is checked.
    s.setCaller(TFrmBuscaCliente::VentanaPago, nullptr, [&](const sales::ChosenCustomer&) { ++calls; });
    s.show();
    // Ignoring case, zz matches only NAAU900101ZZ9, so one row remains.
    QTest::keyClicks(s.TxtRFC, QStringLiteral("zz"));
    QCOMPARE(s.Grid->rowCount(), 1);
    // Escape hides the form without handing anything over.
    QTest::keyClick(s.TxtRFC, Qt::Key_Escape);
    QVERIFY(!s.isVisible());
    QCOMPARE(calls, 0);

    // Opened again: empty boxes, all enabled, the full list.
    s.show();
    for (QLineEdit* box : {s.TxtId, s.TxtNombre, s.TxtRFC}) {
        QVERIFY(box->text().isEmpty());
        QVERIFY(box->isEnabled());
    }
    QCOMPARE(s.Grid->rowCount(), 3);
    // The grid must be exposed before item rectangles and mouse clicks map to real positions.
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    const QPoint third = s.Grid->visualItemRect(s.Grid->item(2, 0)).center();
    // A click selects the third row and a double-click on it chooses it, which calls the receiver
    // exactly once and hides the form.
    QTest::mouseClick(s.Grid->viewport(), Qt::LeftButton, {}, third);
    QTest::mouseDClick(s.Grid->viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(calls, 1);
    QVERIFY(!s.isVisible());
}

// Thousands of customers: the search shows the first rows by name at once, and
// the rest as the user moves down the list, whatever the filter; each row once,
// in name order.
void TestCustomerSearch::aLongListIsReadAsTheUserMovesDown() {
    vt::test::TempDatabase t;
    {
        Query q(t.db(), QStringLiteral("INSERT INTO tblcat_clientes (Nombre, RFC, Credito, Bloqueado) "
                                       "VALUES (:n, :r, 1, 0)"));
        // i*7919 mod 450 reaches each of 0..449 exactly once, because 7919 shares no factor with
        // 450, so every name appears once but out of order: i = 1 gives Cliente 269.
        for (int i = 0; i < 450; ++i)
            q.bind(QStringLiteral("n"),
                   QStringLiteral("Cliente %1").arg((i * 7919) % 450, 3, 10, QChar(u'0')))
                .bind(QStringLiteral("r"), i % 3 ? QStringLiteral("XAXX") : QStringLiteral("GAR"))
                .exec();
        q.finish();
    }
    TFrmBuscaCliente s(t.db());
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    const auto nombres = [&] {
        QStringList l;
        for (int r = 0; r < s.Grid->rowCount(); ++r)
            l << s.Grid->item(r, 1)->text();
        return l;
    };
    const auto hastaElFinal = [&] {
        s.Grid->setFocus();
        // Presses Ctrl+End and lets events run until the row count stays the same for five presses
        // in a row; antes is only updated after each check, so the first pass always counts as a
        // change.
        for (int quietas = 0, antes = -1; quietas < 5; antes = s.Grid->rowCount()) {
            QTest::keyClick(s.Grid, Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::processEvents();
            quietas = s.Grid->rowCount() == antes ? quietas + 1 : 0;
        }
    };
    QVERIFY(s.Grid->rowCount() > 0);
    // Showing fewer than all 450 rows at first proves the list is read in parts.
    QVERIFY(s.Grid->rowCount() < 450);
    // The first row is the lowest name even though it was not inserted first.
    QCOMPARE(s.Grid->item(0, 1)->text(), QStringLiteral("Cliente 000"));
    hastaElFinal();
    QStringList todos;
    for (int i = 0; i < 450; ++i)
        todos << QStringLiteral("Cliente %1").arg(i, 3, 10, QChar(u'0'));
    // Once scrolled to the end, the grid holds each of the 450 names once, in ascending order.
    QCOMPARE(nombres(), todos);

    // Typing gar narrows the list to the 150 GAR rows, which again load only in part at first.
    type(s.TxtRFC, QStringLiteral("gar"));
    QVERIFY(s.Grid->rowCount() < 150);
    hastaElFinal();
    QCOMPARE(s.Grid->rowCount(), 150);
    QStringList filtrados = nombres();
    std::sort(filtrados.begin(), filtrados.end());
    QCOMPARE(nombres(), filtrados);
    // removeDuplicates returns how many entries it dropped; zero means no row was loaded twice.
    QCOMPARE(filtrados.removeDuplicates(), 0);
}

VT_DB_TEST_MAIN_WIDGETS(TestCustomerSearch)
#include "tst_customer_search.moc"
