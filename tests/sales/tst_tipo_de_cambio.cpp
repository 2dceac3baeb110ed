/*
 * Tests for the exchange rate. They cover parsing a typed rate, the rate dialog that a factory
 * makes once and shares through a global, saving with Enter, dropping an edit closed without
 * saving, refusing empty or zero input while keeping the stored rate, and forms that read the rate
 * when they are built. The rate lives in one row of tblctrl_tipodecambio, which the helpers read
 * directly so the tests can check both its value and that it stays a single row.
 */
#include "platform/db/query.h"
#include "platform/errors.h"
#include "sales/forms/frm_tipo_de_cambio.h"
#include "sales/tipo_de_cambio.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using vt::db::Query;

namespace {
double stored(const QSqlDatabase& db) {
    return Query(db, u"SELECT TipoCambio FROM tblctrl_tipodecambio"_s).scalar().toDouble();
}
// Counts rows, so the tests can check that saving keeps exactly one.
int rows(const QSqlDatabase& db) {
    return Query(db, u"SELECT count(*) FROM tblctrl_tipodecambio"_s).scalar().toInt();
}
} // namespace

class TestTipoDeCambio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedRate_data();
    void typedRate();
    void savedRateIsUsedAtOnce();
    void refusedRateKeepsTheStoredOne();
    void otherWorkstationsRateSeenAfterRestart();
};

void TestTipoDeCambio::typedRate_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("rate"); // 0: refused
    QTest::newRow("decimal") << u"19.5"_s << 19.5;
    QTest::newRow("whole") << u"17"_s << 17.0;
    QTest::newRow("blanks around") << u" 18.25 "_s << 18.25;
    // Surrounding blanks are trimmed. Anything that is not a number above zero, including an empty
    // entry, zero, a negative number and a lone separator, is refused with the same message.
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("zero") << u"0"_s << 0.0;
    QTest::newRow("zero with decimals") << u"0.00"_s << 0.0;
    QTest::newRow("negative") << u"-20"_s << 0.0;
    QTest::newRow("not a number") << u"veinte"_s << 0.0;
    QTest::newRow("separator only") << u"."_s << 0.0;
}

void TestTipoDeCambio::typedRate() {
    QFETCH(QString, typed);
    QFETCH(double, rate);
    // A row with a rate above zero must parse to exactly that rate. A row with rate 0 must throw
    // BusinessError, and QFAIL marks it as accepted if the parse returns normally.
    if (rate > 0) {
        QCOMPARE(sales::tipoDeCambioCapturado(typed), rate);
        return;
    }
    try {
        sales::tipoDeCambioCapturado(typed);
        QFAIL("accepted");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), u"Captura un tipo de cambio mayor a cero, gracias"_s);
    }
}

void TestTipoDeCambio::savedRateIsUsedAtOnce() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    // With no row stored, reading gives 0.
    QCOMPARE(sales::leerTipoDeCambio(t.db()), 0.0); // not set yet
    sales::forms::createFrmTipoDeCambio(t.db());
    QPointer<TFrmTipoDeCambio> f = FrmTipoDeCambio;
    sales::forms::createFrmTipoDeCambio(t.db());
    QCOMPARE(FrmTipoDeCambio.data(), f.data()); // made once
    QCOMPARE(f->windowTitle(), u"Tipo de Cambio"_s);
    // The forms-level rate is 0 before any save and the saved rate afterwards. Once the shared
    // dialog is deleted, it goes back to 0.
    QCOMPARE(sales::forms::tipoDeCambio(), 0.0);

    f->show();
    // A rate never saved is shown as "0".
    QCOMPARE(f->TxtTipoCambio->text(), u"0"_s);
    f->TxtTipoCambio->setText(u"19.5"_s);
    // Return in the rate box saves and hides the dialog without a message, leaving one row holding
    // 19.5.
    QTest::keyClick(f->TxtTipoCambio, Qt::Key_Return); // Enter saves
    QVERIFY(!f->isVisible());
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(stored(t.db()), 19.5);
    QCOMPARE(rows(t.db()), 1);
    QCOMPARE(sales::forms::tipoDeCambio(), 19.5);

    // An edit closed without saving is dropped.
    f->show();
    QCOMPARE(f->TxtTipoCambio->text(), u"19.5"_s);
    f->TxtTipoCambio->setText(u"25"_s);
    // reject drops the typed 25, and reopening the dialog shows the stored 19.5 again.
    f->reject();
    f->show();
    QCOMPARE(f->TxtTipoCambio->text(), u"19.5"_s);
    QCOMPARE(sales::forms::tipoDeCambio(), 19.5);
    f->reject();
    delete f.data();
    QCOMPARE(sales::forms::tipoDeCambio(), 0.0);
}

void TestTipoDeCambio::refusedRateKeepsTheStoredOne() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    sales::guardarTipoDeCambio(t.db(), 18.0);
    TFrmTipoDeCambio f(t.db());
    f.show();
    // An empty entry and "0" are each refused with a message while the dialog stays open. The
    // stored 18 stays unchanged, and guardarTipoDeCambio itself throws on -1.
    for (const QString& typed : {QString(), u"0"_s}) {
        f.TxtTipoCambio->setText(typed);
        f.BtnGuardarClick();
        QVERIFY(f.isVisible()); // stays open
        QCOMPARE(dialogs.lastMessage(), u"Captura un tipo de cambio mayor a cero, gracias"_s);
    }
    QCOMPARE(stored(t.db()), 18.0);
    QCOMPARE(f.TipoCambio(), 18.0);
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, sales::guardarTipoDeCambio(t.db(), -1));

    // The row is made again if it went missing.
    Query(t.db(), u"DELETE FROM tblctrl_tipodecambio"_s).exec();
    QCOMPARE(sales::leerTipoDeCambio(t.db()), 0.0);
    sales::guardarTipoDeCambio(t.db(), 20.25);
    QCOMPARE(rows(t.db()), 1);
    QCOMPARE(stored(t.db()), 20.25);
}

void TestTipoDeCambio::otherWorkstationsRateSeenAfterRestart() {
    vt::test::TempDatabase t;
    TFrmTipoDeCambio aqui(t.db());
    TFrmTipoDeCambio otra(t.db());
    otra.show();
    otra.TxtTipoCambio->setText(u"21"_s);
    otra.BtnGuardarClick();
    QCOMPARE(otra.TipoCambio(), 21.0);
    // aqui was built before the other form saved 21, so it still reports 0. A form built
    // afterwards reads 21.
    QCOMPARE(aqui.TipoCambio(), 0.0); // read once at start-up
    TFrmTipoDeCambio reiniciada(t.db());
    QCOMPARE(reiniciada.TipoCambio(), 21.0);
}

VT_DB_TEST_MAIN_WIDGETS(TestTipoDeCambio)
#include "tst_tipo_de_cambio.moc"
