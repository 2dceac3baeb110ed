/*
 * Tests the customer maintenance screen TFrmClientes, the purchase history window
 * TFrmHistorialClientes and the sales functions that read back what they store, each against a
 * fresh temporary database, with a fake dialog layer recording messages and answers where those
 * matter. Capture follows the screen's own sequence: BtnNuevoClick or BtnModificarClick opens a
 * capture, fields are set directly, and BtnAceptarClick either stores the record or shows a
 * message and keeps capturing. The stored columns are then checked directly with stored and
 * countRows, and also through pricingSchemeOf and familyDiscountOf, which turn TipoDescuento and
 * the discount rows back into a PricingScheme or a per-family percentage. The history tests fix
 * the clock so notes dated before, on and after today can be told apart.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/ui/record_binder.h"
#include "sales/customers.h"
#include "sales/forms/frm_clientes.h"
#include "sales/forms/frm_historial_clientes.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/grid_headers.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

#include <optional>

using sales::PricingScheme;
using vt::db::Query;

namespace {

// Grants every right number, so permissions hide no button.
std::function<bool(int)> allRights() {
    return [](int) { return true; };
}

qint64 addFamily(const QSqlDatabase& db, const QString& name) {
    return Query(db, QStringLiteral("INSERT INTO tblcat_familias (Familia) VALUES (:f) RETURNING Id"))
        .bind(QStringLiteral("f"), name)
        .insertReturningId();
}

// The column name is concatenated into the SQL, and only literal names are passed here; the result
// stays a QVariant so a NULL can be seen.
QVariant stored(const QSqlDatabase& db, const QString& column, qint64 cliente) {
    return Query(db,
                 QStringLiteral("SELECT ") + column + QStringLiteral(" FROM tblcat_clientes WHERE Id = :id"))
        .bind(QStringLiteral("id"), cliente)
        .scalar();
}

// The table name is concatenated the same way; returns the table's row count.
qint64 countRows(const QSqlDatabase& db, const QString& table) {
    return Query(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).scalar().toLongLong();
}

} // namespace

class TestCustomers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pricingSchemeStoredAndRead_data();
    void pricingSchemeStoredAndRead();
    void familyDiscountGrid();
    void creditBlockAndName();
    void discountsAndDaysHaveTheirRange_data();
    void discountsAndDaysHaveTheirRange();
    void rightsHideButtons();
    void history();
    void longHistoryReadByPages();
};

void TestCustomers::pricingSchemeStoredAndRead_data() {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<int>("nivel"); // 0: no level chosen
    QTest::addColumn<QString>("porcentaje");
    QTest::addColumn<QString>("descuento1");
    // tipo is the TipoDescuento expected in the table: 1 general, 2 cost plus, minus the level for
    // a price level, and null for no scheme.
    QTest::addColumn<QVariant>("tipo");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("priceLevel");
    QTest::addColumn<int>("porcentajeLeido");
    QTest::addColumn<double>("descuento1Leido");

    const int general = int(PricingScheme::Kind::General);
    QTest::newRow("general con cascada")
        << u"RbGeneral"_s << 0 << u"10"_s << u"5"_s << QVariant(1) << general << 0 << 10 << 5.0;
    // Blank percentage boxes read back as 0, and the Porcentaje column is still stored non-null.
    QTest::newRow("general vacío es 0")
        << u"RbGeneral"_s << 0 << u""_s << u""_s << QVariant(1) << general << 0 << 0 << 0.0;
    QTest::newRow("costo más 25") << u"RbCosto"_s << 0 << u"25"_s << u""_s << QVariant(2)
                                  << int(PricingScheme::Kind::CostPlus) << 0 << 25 << 0.0;
    // Level n is picked as combo index n - 1 and stored as -n, so level 1 stores -1 and level 5
    // stores -5.
    QTest::newRow("precio 1") << u"RbPrecio"_s << 1 << u""_s << u""_s << QVariant(-1)
                              << int(PricingScheme::Kind::PriceLevel) << 1 << 0 << 0.0;
    QTest::newRow("precio 5") << u"RbPrecio"_s << 5 << u""_s << u""_s << QVariant(-5)
                              << int(PricingScheme::Kind::PriceLevel) << 5 << 0 << 0.0;
    // Por Precio with no level chosen stores no scheme at all and reads back as Kind::None.
    QTest::newRow("precio sin nivel") << u"RbPrecio"_s << 0 << u""_s << u""_s << QVariant()
                                      << int(PricingScheme::Kind::None) << 0 << 0 << 0.0;
}

void TestCustomers::pricingSchemeStoredAndRead() {
    QFETCH(QString, boton);
    QFETCH(int, nivel);
    QFETCH(QString, porcentaje);
    QFETCH(QString, descuento1);
    QFETCH(QVariant, tipo);
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmClientes s(t.db(), allRights());

    s.BtnNuevoClick();
    // A new customer starts on the general scheme.
    QVERIFY(s.RbGeneral->isChecked());
    s.TxtNombre->setText(QStringLiteral("Refaccionaria Peña"));
    s.TxtPorcentaje->setText(porcentaje);
    s.TxtDescuento1->setText(descuento1);
    // With nivel 0 the combo is left untouched.
    if (nivel > 0)
        s.CmbPrecio->setCurrentIndex(nivel - 1);
    s.findChild<QRadioButton*>(boton)->click();
    s.BtnAceptarClick();
    // No dialog may appear and the capture must be closed before the saved Id is read from
    // currentKey.
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'|')));
    QVERIFY(!s.QClientes->isCapturing());
    const qint64 id = s.QClientes->currentKey().toLongLong();

    // Only nullness is compared here; the value itself is checked through pricingSchemeOf.
    QCOMPARE(stored(t.db(), QStringLiteral("TipoDescuento"), id).isNull(), tipo.isNull());
    const PricingScheme p = sales::pricingSchemeOf(t.db(), id);
    QCOMPARE(p.tipoDescuento.has_value(), !tipo.isNull());
    if (!tipo.isNull())
        QCOMPARE(*p.tipoDescuento, tipo.toInt());
    // QTEST compares each value with the data column of that name.
    QTEST(int(p.kind), "kind");
    QTEST(p.priceLevel, "priceLevel");
    QTEST(p.porcentaje, "porcentajeLeido");
    QTEST(p.descuento1, "descuento1Leido");
    QCOMPARE(stored(t.db(), QStringLiteral("Porcentaje"), id).isNull(), false);

    // The screen shows the stored scheme again when it moves back to the customer.
    TFrmClientes again(t.db(), allRights());
    if (!tipo.isNull())
        QVERIFY(again.findChild<QRadioButton*>(boton)->isChecked());
    if (nivel > 0)
        QCOMPARE(again.CmbPrecio->currentIndex(), nivel - 1);
    // An Id with no customer reads as Kind::None.
    QCOMPARE(sales::pricingSchemeOf(t.db(), id + 100).kind, PricingScheme::Kind::None);
}

void TestCustomers::familyDiscountGrid() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    const qint64 frenos = addFamily(t.db(), QStringLiteral("Frenos"));
    const qint64 suspension = addFamily(t.db(), QStringLiteral("Suspensión"));
    TFrmClientes s(t.db(), allRights());

    // A customer without an Id yet cannot take per-family discounts.
    s.BtnNuevoClick();
    s.TxtNombre->setText(QStringLiteral("Taller Gómez"));
    // Clicking Por Familia before the first save only shows the message and falls back to the
    // general scheme, writing no discount rows.
    s.RbFamilia->click();
    QCOMPARE(
        dialogs.lastMessage(),
        QStringLiteral("Por favor guarda primero al cliente para generar el ID, y posteriormente selecciona "
                       "\"Modificar\" para asignar descuentos por familia, gracias!"));
    QVERIFY(s.RbGeneral->isChecked());
    QCOMPARE(countRows(t.db(), QStringLiteral("tblctrl_descuentos")), 0);
    // Saving gives the customer the Id that family discounts need.
    s.BtnAceptarClick();
    const qint64 id = s.QClientes->currentKey().toLongLong();

    s.BtnModificarClick();
    s.RbFamilia->click();
    // The grid has one row per family, with the name in column 0 and an empty percentage in column
    // 1, and the general percentage box is disabled.
    QCOMPARE(s.GridFamilias->rowCount(), 2);
    QVERIFY(s.GridFamilias->isEnabled());
    QVERIFY(!s.TxtPorcentaje->isEnabled());
    QCOMPARE(s.GridFamilias->item(0, 0)->text(), QStringLiteral("Frenos"));
    QCOMPARE(s.GridFamilias->item(1, 1)->text(), QString());
    s.GridFamilias->item(0, 1)->setText(QStringLiteral("15"));
    // A discount over 100 % would sell at a negative price: refused, naming the column.
    dialogs.clear();
    s.GridFamilias->item(1, 1)->setText(QStringLiteral("150"));
    // Validation runs as soon as the cell text changes, so exactly one message appears before any
    // save.
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY2(dialogs.lastMessage().contains(QStringLiteral("\"Porcentaje\"")),
             qPrintable(dialogs.lastMessage()));
    // Saving stores 15 for Frenos; Suspensión, whose 150 was refused, reads back as 0.
    s.BtnAceptarClick();

    QCOMPARE(sales::pricingSchemeOf(t.db(), id).kind, PricingScheme::Kind::PerFamily);
    QCOMPARE(sales::familyDiscountOf(t.db(), id, frenos), std::optional<int>(15));
    QCOMPARE(sales::familyDiscountOf(t.db(), id, suspension), std::optional<int>(0)); // empty percent
    QCOMPARE(sales::familyDiscountOf(t.db(), id, suspension + 50), std::nullopt);     // no row

    // Every family has its row: nothing more is added. A new family adds exactly one.
    s.BtnModificarClick();
    s.RbFamilia->click();
    // Opening Por Familia again creates no further rows, since each family already has one.
    QCOMPARE(countRows(t.db(), QStringLiteral("tblctrl_descuentos")), 2);
    s.BtnCancelarClick();
    // A family added later gets exactly one new row, at 0, when Por Familia is opened again, and
    // Frenos keeps its 15.
    const qint64 escapes = addFamily(t.db(), QStringLiteral("Escapes"));
    s.BtnModificarClick();
    s.RbFamilia->click();
    QCOMPARE(countRows(t.db(), QStringLiteral("tblctrl_descuentos")), 3);
    QCOMPARE(s.GridFamilias->rowCount(), 3);
    QCOMPARE(sales::familyDiscountOf(t.db(), id, escapes), std::optional<int>(0));
    QCOMPARE(sales::familyDiscountOf(t.db(), id, frenos), std::optional<int>(15));
    s.BtnCancelarClick();

    // Deleting the customer leaves its discount rows.
    dialogs.answerYes();
    s.BtnBorrarClick();
    QCOMPARE(dialogs.shown().last().text, QStringLiteral("¿Estas seguro de querer borrar a este cliente?"));
    QCOMPARE(countRows(t.db(), QStringLiteral("tblcat_clientes")), 0);
    // The three discount rows survive the deletion of their customer.
    QCOMPARE(countRows(t.db(), QStringLiteral("tblctrl_descuentos")), 3);
}

void TestCustomers::creditBlockAndName() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmClientes s(t.db(), allRights());

    s.BtnNuevoClick();
    // Saving with an empty name is refused with a message, and the capture stays open.
    s.BtnAceptarClick();
    QCOMPARE(dialogs.lastMessage(), QStringLiteral("Por favor introduce un nombre, gracias"));
    QVERIFY(s.QClientes->isCapturing());

    s.TxtNombre->setText(QStringLiteral("Autopartes del Norte"));
    // Blocking stays disabled until credit is checked, which also enables the limit and days
    // boxes.
    QVERIFY(!s.BtnBloquear->isEnabled());
    s.ChkCredito->setChecked(true);
    QVERIFY(s.BtnBloquear->isEnabled() && s.TxtLimiteCredito->isEnabled() && s.TxtDiasCredito->isEnabled());
    s.TxtLimiteCredito->setText(QStringLiteral("1500.50"));
    s.TxtDiasCredito->setText(QStringLiteral("30"));
    s.RbCosto->click();
    // The block button toggles, and its text turns to textoDesbloquear.
    s.BtnBloquear->click();
    QCOMPARE(s.BtnBloquear->text(), TFrmClientes::textoDesbloquear);
    s.BtnAceptarClick();
    const qint64 blocked = s.QClientes->currentKey().toLongLong();
    QCOMPARE(stored(t.db(), QStringLiteral("Bloqueado"), blocked).toInt(), 1);
    // The limit is kept with four decimal places: 1500.50 is stored as 15005000.
    QCOMPARE(stored(t.db(), QStringLiteral("LimiteCredito"), blocked).toLongLong(), qint64(15005000));
    QCOMPARE(stored(t.db(), QStringLiteral("DiasCredito"), blocked).toInt(), 30);

    // Saving untouched keeps the block.
    s.BtnModificarClick();
    // Modifying and saving with nothing changed must not reset Bloqueado or the button text.
    s.BtnAceptarClick();
    QCOMPARE(stored(t.db(), QStringLiteral("Bloqueado"), blocked).toInt(), 1);
    QCOMPARE(s.BtnBloquear->text(), TFrmClientes::textoDesbloquear);

    // A new customer does not inherit the block shown for the previous one; one saved
    // with "Por Precio:" and no level keeps an empty scheme, and moving to it leaves
    // the buttons as the previous customer had them.
    s.BtnNuevoClick();
    // New resets the button to textoBloquear.
    QCOMPARE(s.BtnBloquear->text(), TFrmClientes::textoBloquear);
    s.TxtNombre->setText(QStringLiteral("Sin nivel"));
    s.RbPrecio->click();
    s.BtnAceptarClick();
    const qint64 sinNivel = s.QClientes->currentKey().toLongLong();
    QCOMPARE(stored(t.db(), QStringLiteral("Bloqueado"), sinNivel).toInt(), 0);
    // Por Precio with no level stores a null TipoDescuento, as in pricingSchemeStoredAndRead.
    QVERIFY(stored(t.db(), QStringLiteral("TipoDescuento"), sinNivel).isNull());
    QVERIFY(s.BtnInicio->isEnabled());
    // BtnInicio goes to the first customer, the blocked one on cost plus; BtnSiguiente then moves
    // to Sin nivel, whose null scheme checks no radio button, so RbCosto stays checked while the
    // block button follows Sin nivel's unblocked state.
    s.BtnInicio->click();
    QVERIFY(s.RbCosto->isChecked());
    s.BtnSiguiente->click();
    QCOMPARE(s.TxtNombre->text(), QStringLiteral("Sin nivel"));
    QVERIFY(s.RbCosto->isChecked());
    QCOMPARE(s.BtnBloquear->text(), TFrmClientes::textoBloquear);
}

void TestCustomers::discountsAndDaysHaveTheirRange_data() {
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("campo"); // the field the message names; empty: stored
    QTest::newRow("general discount") << u"TxtPorcentaje"_s << u"15"_s << QString();
    QTest::newRow("general discount over 100") << u"TxtPorcentaje"_s << u"150"_s << u"Descuento General"_s;
    QTest::newRow("cascade discount over 100") << u"TxtDescuento2"_s << u"100.5"_s << u"Descuento 2"_s;
    QTest::newRow("days") << u"TxtDiasCredito"_s << u"45"_s << QString();
    QTest::newRow("days as letters") << u"TxtDiasCredito"_s << u"abc"_s << u"Días de Crédito"_s;
    // Days must be a whole count within range, so both 100000 and abc are refused.
    QTest::newRow("days past the range") << u"TxtDiasCredito"_s << u"100000"_s << u"Días de Crédito"_s;
    // A group separator control character inside the name; the RFC row uses a vertical tab.
    QTest::newRow("name with 0x1D") << u"TxtNombre"_s << u"Taller\x1DRuiz"_s << u"Nombre"_s;
    QTest::newRow("RFC with 0x0B") << u"TxtRFC"_s << u"XAXX010101000\x0B"_s << u"RFC"_s;
}

// A discount is a percentage, days of credit a whole count, and a name pasted
// with an invisible character is refused: the screen names the field, keeps the
// capture with the focus on the box and stores nothing.
void TestCustomers::discountsAndDaysHaveTheirRange() {
    QFETCH(QString, caja);
    QFETCH(QString, escrito);
    QFETCH(QString, campo);
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmClientes s(t.db(), allRights());
    s.show();
    // The window must be active for focusWidget to report the box that validation focuses.
    QVERIFY(QTest::qWaitForWindowActive(&s));
    s.BtnNuevoClick();
    s.TxtNombre->setText(QStringLiteral("Taller Ruiz"));
    // Credit is checked so the days box is enabled.
    s.ChkCredito->setChecked(true);
    auto* box = s.findChild<QLineEdit*>(caja);
    QVERIFY(box && box->isEnabled());
    box->setText(escrito);
    // Focus is moved away first, so a refusal has to move it back to the offending box.
    s.BtnAceptar->setFocus();
    s.BtnAceptarClick();
    // Valid input gives no message and exactly one stored customer.
    if (campo.isEmpty()) {
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
        QCOMPARE(countRows(t.db(), QStringLiteral("tblcat_clientes")), 1);
        return;
    }
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY2(dialogs.lastMessage().contains(u'"' + campo + u'"'), qPrintable(dialogs.lastMessage()));
    QVERIFY(s.QClientes->isCapturing());
    // A refusal puts the focus back on the box, keeps its text and stores no customer.
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->text(), escrito);
    QCOMPARE(countRows(t.db(), QStringLiteral("tblcat_clientes")), 0);
}

void TestCustomers::rightsHideButtons() {
    vt::test::TempDatabase t;
    // With only these two rights granted, the test expects New and Modify shown and Delete hidden.
    const QSet<int> granted{33, 35};
    TFrmClientes s(t.db(), [&](int m) { return granted.contains(m); });
    QVERIFY(!s.BtnNuevo->isHidden());
    QVERIFY(!s.BtnModificar->isHidden());
    QVERIFY(s.BtnBorrar->isHidden());
}

void TestCustomers::history() {
    vt::test::TempDatabase t;
    // Today is fixed, so note 4, dated one day later, lies in the future.
    vt::clock::ScopedFixed fixed(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    // Efectivo repeats the total through a second parameter, total2.
    const auto note = [&](qint64 id, qint64 cliente, const char* fecha, bool credito, qint64 total) {
        Query(t.db(), QStringLiteral(
                          "INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, "
                          "Efectivo, Factura) VALUES (:id, :fecha, :cliente, :total, :credito, :total2, 0)"))
            .bind(QStringLiteral("id"), id)
            .bind(QStringLiteral("fecha"), QDateTime::fromString(QString::fromLatin1(fecha), Qt::ISODate))
            .bind(QStringLiteral("cliente"), cliente)
            .bind(QStringLiteral("total"), total)
            .bind(QStringLiteral("credito"), credito)
            .bind(QStringLiteral("total2"), total)
            .exec();
    };
    const qint64 cliente = Query(t.db(), QStringLiteral("INSERT INTO tblcat_clientes (Nombre) VALUES "
                                                        "('Taller Gómez') RETURNING Id"))
                               .insertReturningId();
    // Note 1 is an old credit note, note 2 is today's cash note, note 3 belongs to another
    // customer, and note 4 falls after today.
    note(1, cliente, "2020-05-01T10:00:00", true, 1000000);
    note(2, cliente, "2024-06-15T09:30:00", false, 505000);
    note(3, cliente + 1, "2024-06-15T10:00:00", false, 70000);
    note(4, cliente, "2024-06-16T08:00:00", false, 90000);
    // Both parts are detail lines of note 2, two units each at 252500 units.
    for (const char* parte : {"Balata", "Disco"})
        Query(t.db(), QStringLiteral("INSERT INTO tblctrl_kardexventas (Saldo, Nombre, Cantidad, Precio) "
                                     "VALUES (2, :n, 2, 252500)"))
            .bind(QStringLiteral("n"), QString::fromLatin1(parte))
            .exec();

    TFrmHistorialClientes h(t.db());
    h.Cliente = cliente;
    h.abrir();
    // Without input, the from picker starts at today.
    QCOMPARE(h.DtpDel->date(), QDate(2024, 6, 15));
    QCOMPARE(h.LblNombre->text(), QStringLiteral("Taller Gómez"));
    QCOMPARE(h.GridNotas->rowCount(), 2); // every past date up to today, newest first
    // Newest first: note 2 sits above note 1.
    QCOMPARE(h.GridNotas->item(0, 0)->text(), QStringLiteral("2"));
    QCOMPARE(h.GridNotas->item(0, 1)->text(), QStringLiteral("Contado"));
    QCOMPARE(h.GridNotas->item(1, 1)->text(), QStringLiteral("Crédito"));
    // encabezadosCrudos must find nothing in this window.
    const QStringList crudos = vt::test::encabezadosCrudos(&h);
    QVERIFY2(crudos.isEmpty(), qPrintable(crudos.join(QStringLiteral(", "))));
    // The total bought sums notes 1 and 2, 1000000 + 505000 = 1505000 units, and leaves out notes
    // 3 and 4.
    QCOMPARE(h.LblTotalComprado->text(), vt::Money::fromUnits(1505000).toCurrencyString());
    // The detail grid follows the current note, note 2 at first; selecting note 1, which has no
    // lines, empties it.
    QCOMPARE(h.GridDetalle->rowCount(), 2);
    QCOMPARE(h.GridDetalle->item(1, 1)->text(), QStringLiteral("Disco"));
    h.GridNotas->setCurrentCell(1, 0);
    QCOMPARE(h.GridDetalle->rowCount(), 0);

    // The refresh button with the pickers untouched narrows it to today.
    h.BtnActualizarClick();
    // Only note 2 remains, and the total follows it to 505000 units.
    QCOMPARE(h.GridNotas->rowCount(), 1);
    QCOMPARE(h.LblTotalComprado->text(), vt::Money::fromUnits(505000).toCurrencyString());
}

// Years of notes: the window shows the newest at once and the rest as the user
// moves down, each note once, newest first; the total is of them all.
void TestCustomers::longHistoryReadByPages() {
    vt::test::TempDatabase t;
    vt::clock::ScopedFixed reloj(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    const qint64 cliente = Query(t.db(), QStringLiteral("INSERT INTO tblcat_clientes (Nombre) VALUES "
                                                        "('Taller Gómez') RETURNING Id"))
                               .insertReturningId();
    {
        // Each note is 100 units, one hour after the previous one, and all are dated before the
        // fixed today.
        Query q(t.db(),
                QStringLiteral("INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, "
                               "Efectivo, Factura) VALUES (:id, :fecha, :cliente, 100, 0, 100, 0)"));
        for (qint64 id = 1; id <= 700; ++id)
            q.bind(QStringLiteral("id"), id)
                .bind(QStringLiteral("fecha"), QDateTime(QDate(2022, 1, 1), QTime(9, 0)).addSecs(3600 * id))
                .bind(QStringLiteral("cliente"), id % 3 ? cliente : cliente + 1)
                .exec();
        q.finish();
    }
    QList<qint64> esperadas;
    // With hourly notes, newest first means descending Id.
    for (qint64 id = 700; id >= 1; --id)
        if (id % 3)
            esperadas << id;
    TFrmHistorialClientes h(t.db());
    // The window is sized and shown before abrir, so the grid first loads into a visible viewport
    // of known size.
    h.resize(760, 520);
    h.Cliente = cliente;
    h.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h));
    h.abrir();
    // Fewer rows than notes at first shows paging, while the total already covers all 467 notes,
    // 46700 units.
    QVERIFY(h.GridNotas->rowCount() < esperadas.size());
    QCOMPARE(h.LblTotalComprado->text(), vt::Money::fromUnits(100 * esperadas.size()).toCurrencyString());
    h.GridNotas->setFocus();
    // Same loop as the customer search: Ctrl+End until the row count holds for five presses.
    for (int quietas = 0, antes = -1; quietas < 5; antes = h.GridNotas->rowCount()) {
        QTest::keyClick(h.GridNotas, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        quietas = h.GridNotas->rowCount() == antes ? quietas + 1 : 0;
    }
    QList<qint64> listadas;
    for (int r = 0; r < h.GridNotas->rowCount(); ++r)
        listadas << h.GridNotas->item(r, 0)->text().toLongLong();
    QCOMPARE(listadas, esperadas);
}

VT_DB_TEST_MAIN_WIDGETS(TestCustomers)
#include "tst_customers.moc"
