/*
 * Tests RecordBinder, which ties form widgets to one table's columns, and GridEditor, which edits
 * a table in cells. A binder is set up by binding each box to a column with a Kind, optionally
 * grouping browse and capture widgets, then calling reload; from there it either navigates (first,
 * next, previous, last, seek) or captures (beginInsert or beginEdit, then post or cancel), and
 * navigation does nothing while a capture is open. The cases cover which widgets are enabled in
 * each state, navigation that follows the database's key order across inserts, key changes and
 * deletions, readable text while browsing, and refusal of values that cannot be stored, naming the
 * field by its caption. Each case builds its own TempDatabase, so no rows carry over between
 * cases.
 */
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/ui/grid_editor.h"
#include "platform/ui/record_binder.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using vt::ui::RecordBinder;

class TestRecordBinder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captureAndBrowse();
    void failedPostKeepsTheCapture();
    void keyNavigationFollowsTheKeyOrder_data();
    void keyNavigationFollowsTheKeyOrder();
    void browsingShowsReadableTextFromItsBeginning();
    void refusesWhatCannotBeStored_data();
    void refusesWhatCannotBeStored();
    void gridRefusesWhatCannotBeStored_data();
    void gridRefusesWhatCannotBeStored();
};

void TestRecordBinder::captureAndBrowse()
{
    vt::test::TempDatabase t;
    QWidget screen;
    auto* id = new QLineEdit(&screen);
    auto* nombre = new QLineEdit(&screen);
    auto* dias = new QLineEdit(&screen);
    auto* limite = new QLineEdit(&screen);
    auto* siguiente = new QPushButton(&screen);
    auto* guardar = new QPushButton(&screen);
    // Each binder works on one table, named here as it is queried.
    RecordBinder b(t.db(), QStringLiteral("tblcat_proveedores"));
    b.bind(id, QStringLiteral("Id"), RecordBinder::Kind::Integer);
    b.bind(nombre, QStringLiteral("Nombre"));
    b.bind(dias, QStringLiteral("DiasCredito"), RecordBinder::Kind::Integer);
    b.bind(limite, QStringLiteral("LimiteCredito"), RecordBinder::Kind::Money);
    // Browse widgets are enabled only outside a capture and capture widgets only inside one, as
    // the checks below show.
    b.setBrowseWidgets({siguiente});
    b.setCaptureWidgets({guardar});
    b.reload();
    // The table starts empty, so reload finds no row: the bound boxes stay disabled, while the
    // browse buttons stay enabled.
    QVERIFY(!b.hasRow());
    QVERIFY(!nombre->isEnabled() && siguiente->isEnabled() && !guardar->isEnabled());

    for (const char* name : {"Refaccionaria Peña", "Autopartes del Norte"}) {
        QVERIFY(b.beginInsert());
        // The Id box stays disabled during an insert; the key comes back from post instead of
        // being typed.
        QVERIFY(nombre->isEnabled() && !id->isEnabled() && !siguiente->isEnabled() && guardar->isEnabled());
        nombre->setText(QString::fromUtf8(name));
        dias->setText(QStringLiteral("30"));
        // Typed with a group separator; it reads back as "1500.25" and is stored as 15002500, that
        // is 1500.25 × 10000.
        limite->setText(QStringLiteral("1,500.25"));
        // After each post the binder shows the row just stored, so the second name is on screen
        // after the loop.
        b.post();
    }
    QCOMPARE(nombre->text(), QStringLiteral("Autopartes del Norte"));
    // The binder stands on the last row stored, so next finds nothing.
    QVERIFY(!b.next());
    QVERIFY(b.first());
    QCOMPARE(nombre->text(), QStringLiteral("Refaccionaria Peña"));
    QCOMPARE(limite->text(), QStringLiteral("1500.25"));

    // Editing: navigation does nothing until the capture ends; Cancelar drops the typing.
    QVERIFY(b.beginEdit());
    nombre->setText(QStringLiteral("Cambiado"));
    // While editing, next and beginInsert both return false and change nothing.
    QVERIFY(!b.next());
    QVERIFY(!b.beginInsert());
    // Cancel brings back the values of the stored row, dropping the typed name.
    b.cancel();
    QCOMPARE(nombre->text(), QStringLiteral("Refaccionaria Peña"));
    QVERIFY(b.beginEdit());
    // The apostrophe must reach the column exactly as typed.
    nombre->setText(QStringLiteral("Refaccionaria O'Brien"));
    // post returns the key of the row it stored, used below to read the columns back directly.
    const QVariant key = b.post();
    QCOMPARE(vt::db::Query(t.db(), QStringLiteral("SELECT Nombre FROM tblcat_proveedores WHERE Id = :id"))
                 .bind(QStringLiteral("id"), key)
                 .scalar()
                 .toString(),
             QStringLiteral("Refaccionaria O'Brien"));
    // Money is stored as an integer scaled by 10000: 1500.25 becomes 15002500.
    QCOMPARE(
        vt::db::Query(t.db(), QStringLiteral("SELECT LimiteCredito FROM tblcat_proveedores WHERE Id = :id"))
            .bind(QStringLiteral("id"), key)
            .scalar()
            .toLongLong(),
        qint64(15002500));
    QVERIFY(b.next());
    // Deleting the second row shows its neighbour before it, now the only row, so neither
    // direction can move.
    b.deleteCurrent();
    QCOMPARE(nombre->text(), QStringLiteral("Refaccionaria O'Brien"));
    QVERIFY(!b.next() && !b.previous());
}

// A post that throws leaves the capture open with what was typed, so the user can correct it and
// post again.
void TestRecordBinder::failedPostKeepsTheCapture()
{
    vt::test::TempDatabase t;
    QLineEdit nombre;
    RecordBinder b(t.db(), QStringLiteral("tblcat_marcas"));
    b.bind(&nombre, QStringLiteral("Marca"));
    // validate gets the values to be stored, keyed by column; throwing BusinessError stops the
    // post before anything is stored.
    b.validate = [](const QVariantMap& v) {
        if (v.value(QStringLiteral("Marca")).toString().isEmpty())
            throw vt::BusinessError(QStringLiteral("Falta la marca"));
    };
    b.reload();
    QVERIFY(b.beginInsert());
    // Nothing was typed, so Marca is empty and validate throws.
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, b.post());
    QVERIFY(b.isCapturing());
    nombre.setText(QStringLiteral("NISSAN"));
    b.post();
    QVERIFY(!b.isCapturing());
    QCOMPARE(nombre.text(), QStringLiteral("NISSAN"));
    // Only the second post stored a row, so it is the only row and navigation has nowhere to go.
    QVERIFY(b.hasRow() && !b.next() && !b.previous());
}

namespace {

// Every key of the table in the order the screens list them.
QStringList keyOrder(const QSqlDatabase& db)
{
    QStringList keys;
    // The order comes from the database's own ORDER BY, so the binder is compared with whatever
    // collation the database gives these keys, not with a fixed list.
    vt::db::Query q(db, QStringLiteral("SELECT Id FROM tblcat_productos ORDER BY Id"));
    q.exec();
    while (q.next())
        keys << q.value(0).toString();
    return keys;
}

// The keys the box shows going forward from the first row and back from the last.
std::pair<QStringList, QStringList> walk(RecordBinder& b, const QLineEdit& id)
{
    QStringList forward, backward;
    // first and last return false on an empty table, so each loop collects each key once or not at
    // all.
    for (bool more = b.first(); more; more = b.next())
        forward << id.text();
    // Prepending while going back leaves the list in ascending order, so it compares directly with
    // the forward walk.
    for (bool more = b.last(); more; more = b.previous())
        backward.prepend(id.text());
    return {forward, backward};
}

} // namespace

void TestRecordBinder::keyNavigationFollowsTheKeyOrder_data()
{
    QTest::addColumn<QString>("change");
    // The row shown after the change; after a deletion, its neighbour in the
    // order of the keys before it (the next one, or the one before the last).
    QTest::addColumn<QString>("shownAfter");
    // An empty expectation on the deletion rows is filled in by the test from the order before the
    // deletion.
    QTest::newRow("as opened") << QString() << QStringLiteral("FRE00001");
    QTest::newRow("a new row") << QStringLiteral("insert") << QStringLiteral("M-NUEVO");
    QTest::newRow("a save that changes the key") << QStringLiteral("rekey") << QStringLiteral("aaa-1");
    QTest::newRow("deleting a row") << QStringLiteral("delete") << QString();
    QTest::newRow("deleting the last row") << QStringLiteral("delete last") << QString();
    // A row inserted directly through SQL, not through the binder: the shown row stays, and the
    // walks below must include the new key.
    QTest::newRow("a row added elsewhere") << QStringLiteral("elsewhere") << QStringLiteral("FRE00001");
}

void TestRecordBinder::keyNavigationFollowsTheKeyOrder()
{
    QFETCH(QString, change);
    QFETCH(QString, shownAfter);
    vt::test::TempDatabase t;
    // Keys whose order depends on case, digits and punctuation (besides product "0").
    for (const char* k : {"FRE00001", "fre00002", "ABC_1", "abc-2", "Zeta", "b", "B2", "10", "9", "zz9"})
        vt::db::Query(t.db(), QStringLiteral("INSERT INTO tblcat_productos (Id, Parte) VALUES (:id, :p)"))
            .bind(QStringLiteral("id"), QString::fromLatin1(k))
            .bind(QStringLiteral("p"), QStringLiteral("Parte ") + QString::fromLatin1(k))
            .exec();
    QLineEdit id, parte;
    RecordBinder b(t.db(), QStringLiteral("tblcat_productos"));
    b.bind(&id, QStringLiteral("Id"));
    b.bind(&parte, QStringLiteral("Parte"));
    // After reload the binder shows the first key in the database's order.
    b.reload();
    QCOMPARE(id.text(), keyOrder(t.db()).first());
    // Every case starts from FRE00001, found by its key value.
    QVERIFY(b.seek(QStringLiteral("FRE00001")));
    // Taken before the change, so the deletion cases can name the neighbour that should be shown.
    const QStringList before = keyOrder(t.db());

    QString newKey;
    // beforePost can rewrite the values about to be stored; here it sets the Id, giving an
    // inserted row its key or changing the key of the edited row.
    b.beforePost = [&](QVariantMap& values, RecordBinder::State) {
        if (!newKey.isEmpty())
            values.insert(QStringLiteral("Id"), newKey);
    };
    if (change == u"insert") {
        newKey = QStringLiteral("M-NUEVO");
        QVERIFY(b.beginInsert());
        parte.setText(QStringLiteral("Nueva"));
        // post returns the key actually stored, the one beforePost set.
        QCOMPARE(b.post().toString(), newKey);
    } else if (change == u"rekey") {
        newKey = QStringLiteral("aaa-1");
        QVERIFY(b.beginEdit());
        b.post();
        // Changing the key keeps the other columns: the row shows its old Parte under its new key.
        QCOMPARE(parte.text(), QStringLiteral("Parte FRE00001"));
    } else if (change == u"delete") {
        b.deleteCurrent();
        // After deleting FRE00001 the next key in the former order is shown.
        shownAfter = before[before.indexOf(QStringLiteral("FRE00001")) + 1];
    } else if (change == u"delete last") {
        QVERIFY(b.last());
        QCOMPARE(id.text(), before.last());
        b.deleteCurrent();
        // Deleting the last row shows the one before it in the former order.
        shownAfter = before[before.size() - 2];
    } else if (change == u"elsewhere") {
        vt::db::Query(t.db(),
                      QStringLiteral("INSERT INTO tblcat_productos (Id, Parte) VALUES ('FRE00001A', 'Otra')"))
            .exec();
    }
    QCOMPARE(id.text(), shownAfter);
    const QStringList order = keyOrder(t.db());
    // From the row shown, one step each way lands on its neighbours in the key order.
    const qsizetype at = order.indexOf(shownAfter);
    QVERIFY(at >= 0);
    // When the shown row is last, next must fail and leave it shown.
    if (at + 1 < order.size()) {
        QVERIFY(b.next());
        QCOMPARE(id.text(), order[at + 1]);
        // previous returns to the shown row, which is checked after the branch.
        QVERIFY(b.previous());
    } else {
        QVERIFY(!b.next());
    }
    QCOMPARE(id.text(), shownAfter);
    const auto [forward, backward] = walk(b, id);
    QCOMPARE(forward, order);
    QCOMPARE(backward, order);
}

namespace {

// The darkest grey of a box as drawn: its text, when the text is dark.
int tonoMasOscuro(QWidget* box)
{
    // grab renders the box as it is drawn; the lowest grey over all pixels is the darkest thing in
    // it, compared by the caller against 100 of 255.
    const QImage img = box->grab().toImage();
    int menor = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            menor = qMin(menor, qGray(img.pixel(x, y)));
    return menor;
}

} // namespace

// While browsing, the boxes take no typing but their text is drawn in the normal
// text colour, and a long value shows its beginning.
void TestRecordBinder::browsingShowsReadableTextFromItsBeginning()
{
    vt::test::TempDatabase t;
    // Long enough to overflow a 160-pixel-wide box, so the cursor position decides which part is
    // visible.
    const QString largo =
        QStringLiteral("Refaccionaria y Autopartes del Norte de Monterrey, Sucursal Centro");
    vt::db::Query(t.db(),
                  QStringLiteral("INSERT INTO tblcat_proveedores (Nombre, Direccion, Ciudad, DiasCredito) "
                                 "VALUES (:n, :d, :c, 30)"))
        .bind(QStringLiteral("n"), largo)
        .bind(QStringLiteral("d"), largo)
        .bind(QStringLiteral("c"), QStringLiteral("Monterrey"))
        .exec();
    QWidget screen;
    auto* nombre = new QLineEdit(&screen);
    auto* direccion = new QComboBox(&screen);
    direccion->setEditable(true);
    auto* ciudad = new QPlainTextEdit(&screen);
    auto* dias = new QSpinBox(&screen);
    int y = 0;
    // The screen has no layout, so each box is placed by hand, one below the other.
    for (QWidget* w : std::initializer_list<QWidget*>{nombre, direccion, ciudad, dias}) {
        w->setGeometry(0, y, 160, 28);
        y += 30;
    }
    RecordBinder b(t.db(), QStringLiteral("tblcat_proveedores"));
    b.bind(nombre, QStringLiteral("Nombre"));
    b.bind(direccion, QStringLiteral("Direccion"));
    b.bind(ciudad, QStringLiteral("Ciudad"));
    b.bind(dias, QStringLiteral("DiasCredito"), RecordBinder::Kind::Integer);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    b.reload();
    QCOMPARE(nombre->text(), largo);
    // Cursor at 0 means the box shows the beginning of the value rather than its end.
    QCOMPARE(nombre->cursorPosition(), 0);
    QCOMPARE(direccion->lineEdit()->cursorPosition(), 0);
    for (QWidget* w : std::initializer_list<QWidget*>{nombre, direccion, ciudad, dias}) {
        QVERIFY(!w->isEnabled());
        // The widget's class name in the message tells which kind of box failed.
        QVERIFY2(tonoMasOscuro(w) < 100, w->metaObject()->className());
    }
}

VT_DB_TEST_MAIN_WIDGETS(TestRecordBinder)
#include "tst_record_binder.moc"

namespace {

// Holds U+FFFE, a Unicode noncharacter, for the refusal rows.
const QString kFeff = QString(QChar(0xFFFE));
// A lone high surrogate with no low one after it, which is not well-formed text in any Unicode
// encoding.
const QString kSurrogate = QString(QChar(0xD800));

// What a column of the customers' table holds, as text ("" for none).
QString storedText(const QSqlDatabase& db, const QString& column, const QVariant& key)
{
    // The column name is put in with arg, while the key is bound as a value; only fixed names from
    // the test's columns table reach it.
    const QVariant v =
        vt::db::Query(db, QStringLiteral("SELECT %1 FROM tblcat_clientes WHERE Id = :id").arg(column))
            .bind(QStringLiteral("id"), key)
            .scalar();
    // NULL becomes an empty string, so a column never set compares equal to "".
    return v.isNull() ? QString() : v.toString();
}

} // namespace

void TestRecordBinder::refusesWhatCannotBeStored_data()
{
    QTest::addColumn<QString>("field"); // the box's caption
    QTest::addColumn<QString>("typed");
    // An accepted row therefore cannot expect an empty value, since empty marks a refusal.
    QTest::addColumn<QString>("stored"); // what the column holds afterwards; refused: as before

    const QString nombre = QStringLiteral("Nombre"), direccion = QStringLiteral("Dirección"),
                  dias = QStringLiteral("Días de Crédito"), descuento = QStringLiteral("Descuento General"),
                  limite = QStringLiteral("Límite de Crédito");
    // Left empty: the test reads an empty expectation as "refused".
    const QString antes; // refused: the row keeps what it held
    QTest::newRow("name") << nombre << QStringLiteral("Taller Ruiz") << QStringLiteral("Taller Ruiz");
    QTest::newRow("name with a scanner's 0x1D") << nombre << QStringLiteral("Taller\x1DRuiz") << antes;
    QTest::newRow("name with Word's 0x0B") << nombre << QStringLiteral("Taller\x0BRuiz") << antes;
    QTest::newRow("name with 0x01") << nombre << QStringLiteral("\x01Taller") << antes;
    QTest::newRow("name with an escape") << nombre << QStringLiteral("Taller\x1B") << antes;
    QTest::newRow("name with U+FFFE") << nombre << QStringLiteral("Taller") + kFeff << antes;
    QTest::newRow("name with a lone surrogate") << nombre << QStringLiteral("Taller") + kSurrogate << antes;
    QTest::newRow("name with a line break") << nombre << QStringLiteral("Taller\nRuiz") << antes;
    QTest::newRow("name with a tab") << nombre << QStringLiteral("Taller\tRuiz") << antes;
    // The address is a QPlainTextEdit, so a line break and a tab are stored there though refused
    // in the name.
    QTest::newRow("address of two lines")
        << direccion << QStringLiteral("Calle 5\nCentro\t2") << QStringLiteral("Calle 5\nCentro\t2");
    QTest::newRow("address with 0x1D") << direccion << QStringLiteral("Calle\x1D 5") << antes;
    QTest::newRow("days") << dias << QStringLiteral("45") << QStringLiteral("45");
    // A comma followed by one digit is not a thousands group, so "1,5" is refused here and for the
    // limit, while "1,500.25" is stored.
    QTest::newRow("days grouped") << dias << QStringLiteral("1,5") << antes;
    QTest::newRow("days as letters") << dias << QStringLiteral("abc") << antes;
    QTest::newRow("days with a word") << dias << QStringLiteral("30 días") << antes;
    QTest::newRow("days with decimals") << dias << QStringLiteral("1.5") << antes;
    QTest::newRow("days infinite") << dias << QStringLiteral("inf") << antes;
    QTest::newRow("days huge") << dias << QStringLiteral("1e308") << antes;
    QTest::newRow("days negative") << dias << QStringLiteral("-1") << antes;
    // Outside the range given to the days box with setRange(dias, vt::kDias).
    QTest::newRow("days past the range") << dias << QStringLiteral("1000") << antes;
    QTest::newRow("days with 0x0B") << dias << QStringLiteral("3\x0B") << antes;
    QTest::newRow("discount") << descuento << QStringLiteral("12.5") << QStringLiteral("12.5");
    QTest::newRow("discount over 100") << descuento << QStringLiteral("150") << antes;
    QTest::newRow("discount negative") << descuento << QStringLiteral("-5") << antes;
    QTest::newRow("discount not a number") << descuento << QStringLiteral("NaN") << antes;
    // Stored as the amount times 10000: 1500.25 becomes 15002500.
    QTest::newRow("limit") << limite << QStringLiteral("1,500.25") << QStringLiteral("15002500");
    QTest::newRow("limit huge") << limite << QStringLiteral("1e308") << antes;
    QTest::newRow("limit infinite") << limite << QStringLiteral("inf") << antes;
    QTest::newRow("limit comma as a decimal point") << limite << QStringLiteral("1,5") << antes;
    // Twenty nines exceed the qint64 range, so no scaled amount can hold it.
    QTest::newRow("limit past any amount") << limite << QStringLiteral("99999999999999999999") << antes;
}

// A capture holding what no document can carry or what is not a number of its
// field is refused naming the field, keeps the capture with what was typed and the
// focus on that box, and stores nothing.
void TestRecordBinder::refusesWhatCannotBeStored()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    vt::test::TempDatabase t;
    QWidget screen;
    auto* form = new QFormLayout(&screen);
    auto* nombre = new QLineEdit;
    auto* direccion = new QPlainTextEdit;
    auto* dias = new QLineEdit;
    auto* descuento = new QLineEdit;
    auto* limite = new QLineEdit;
    // The caption here ends in a colon, yet fieldName must give "Nombre": the colon is dropped.
    form->addRow(QStringLiteral("Nombre:"), nombre);
    form->addRow(QStringLiteral("Dirección"), direccion);
    form->addRow(QStringLiteral("Días de Crédito"), dias);
    auto* conSigno = new QHBoxLayout;
    conSigno->addWidget(new QLabel(QStringLiteral("$")));
    conSigno->addWidget(limite);
    // The box sits beside a "$" label, but its name must come from the form row's caption.
    form->addRow(QStringLiteral("Límite de Crédito"), conSigno);
    auto* general = new QHBoxLayout;
    // No form caption for this row: the name comes from the label beside the box, with its "&"
    // mnemonic removed, giving "Descuento General".
    general->addWidget(new QLabel(QStringLiteral("Descuento &General")));
    general->addWidget(descuento);
    form->addRow(general);
    RecordBinder b(t.db(), QStringLiteral("tblcat_clientes"));
    b.bind(nombre, QStringLiteral("Nombre"));
    b.bind(direccion, QStringLiteral("Direccion"));
    b.bind(dias, QStringLiteral("DiasCredito"), RecordBinder::Kind::Integer);
    b.bind(descuento, QStringLiteral("Descuento1"), RecordBinder::Kind::Real);
    b.bind(limite, QStringLiteral("LimiteCredito"), RecordBinder::Kind::Money);
    // The ranges make the days and discount rows that are over or under a limit refusals.
    b.setRange(dias, vt::kDias);
    b.setRange(descuento, vt::kPorcentaje);
    const QHash<QString, QWidget*> boxes{{QStringLiteral("Nombre"), nombre},
                                         {QStringLiteral("Dirección"), direccion},
                                         {QStringLiteral("Días de Crédito"), dias},
                                         {QStringLiteral("Descuento General"), descuento},
                                         {QStringLiteral("Límite de Crédito"), limite}};
    const QHash<QString, QString> columns{
        {QStringLiteral("Nombre"), QStringLiteral("Nombre")},
        {QStringLiteral("Dirección"), QStringLiteral("Direccion")},
        {QStringLiteral("Días de Crédito"), QStringLiteral("DiasCredito")},
        {QStringLiteral("Descuento General"), QStringLiteral("Descuento1")},
        {QStringLiteral("Límite de Crédito"), QStringLiteral("LimiteCredito")}};
    // Checks the caption rules above before any capture.
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
        QCOMPARE(b.fieldName(it.value()), it.key());
    screen.show();
    // Waits for an active window, not just an exposed one, because the test checks which box has
    // the focus.
    QVERIFY(QTest::qWaitForWindowActive(&screen));

    b.reload();
    QVERIFY(b.beginInsert());
    nombre->setText(QStringLiteral("Original"));
    direccion->setPlainText(QStringLiteral("Calle 1"));
    dias->setText(QStringLiteral("30"));
    descuento->setText(QStringLiteral("10"));
    limite->setText(QStringLiteral("100"));
    // A valid row is stored first, so every case edits an existing row whose previous value can be
    // compared after a refusal.
    const QVariant key = b.post();
    const QString column = columns.value(field);
    const QString before = storedText(t.db(), column, key);

    QVERIFY(b.beginEdit());
    QWidget* box = boxes.value(field);
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setText(typed);
    else
        qobject_cast<QPlainTextEdit*>(box)->setPlainText(typed);
    // Focus goes to the name box, so for the other fields a refusal must move it to the box it
    // names.
    nombre->setFocus();
    // An empty expectation means a refusal is expected.
    if (!stored.isEmpty()) {
        b.post();
        QCOMPARE(storedText(t.db(), column, key), stored);
        return;
    }
    try {
        b.post();
        QFAIL("the capture was stored");
    } catch (const vt::BusinessError& e) {
        // The message must name the field's caption in double quotes.
        QVERIFY2(e.message().contains(u'"' + field + u'"'), qPrintable(e.message()));
    }
    QVERIFY(b.isCapturing());
    QCOMPARE(QApplication::focusWidget(), box);
    // Only line edits are checked for the typed text; the address box is not.
    if (auto* e = qobject_cast<QLineEdit*>(box))
        QCOMPARE(e->text(), typed);
    QCOMPARE(storedText(t.db(), column, key), before);
    // Cancelling after a refusal also stores nothing.
    b.cancel();
    QCOMPARE(storedText(t.db(), column, key), before);
}

void TestRecordBinder::gridRefusesWhatCannotBeStored_data()
{
    // Index into the columns given to setColumns below.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed"); // as pasted into the cell's editor
    // "stored"; "refused": a message naming the column, nothing stored; "blocked":
    // the number cell's editor does not take it.
    QTest::addColumn<QString>("outcome");
    const QString stored = QStringLiteral("stored"), refused = QStringLiteral("refused"),
                  blocked = QStringLiteral("blocked");
    QTest::newRow("name") << 0 << QStringLiteral("Frenos") << stored;
    QTest::newRow("name with 0x1D") << 0 << QStringLiteral("Fre\x1Dnos") << refused;
    QTest::newRow("name with 0x0B") << 0 << QStringLiteral("Frenos\x0B") << refused;
    QTest::newRow("name with U+FFFF") << 0 << QString(QChar(0xFFFF)) << refused;
    QTest::newRow("name with a lone surrogate") << 0 << QString(QChar(0xDC00)) << refused;
    QTest::newRow("whole number") << 1 << QStringLiteral("40") << stored;
    QTest::newRow("whole number past the column") << 1 << QStringLiteral("99999999999") << refused;
    QTest::newRow("whole number as letters") << 1 << QStringLiteral("abc") << blocked;
    QTest::newRow("whole number grouped") << 1 << QStringLiteral("1,5") << blocked;
    QTest::newRow("decimal") << 2 << QStringLiteral("12.5") << stored;
    QTest::newRow("decimal past any figure") << 2 << QStringLiteral("9999999999999999999") << refused;
    QTest::newRow("decimal sign alone") << 2 << QStringLiteral("-") << refused;
    QTest::newRow("decimal infinite") << 2 << QStringLiteral("inf") << blocked;
    QTest::newRow("decimal huge") << 2 << QStringLiteral("1e308") << blocked;
}

// A grid row holding what cannot be stored says why, naming the column, stays
// pending with what was typed and stores nothing; nothing typed becomes an empty cell.
void TestRecordBinder::gridRefusesWhatCannotBeStored()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    vt::test::TempDatabase t;
    // Collects the messages the grid shows, so the test can read them.
    vt::test::FakeDialogs dialogs;
    vt::ui::GridEditor grid(t.db(), QStringLiteral("tblcat_familias"));
    grid.setColumns({{QStringLiteral("Familia"), QStringLiteral("Familia")},
                     {QStringLiteral("Porcentaje"), QStringLiteral("Porcentaje para Sugerido"),
                      vt::ui::GridEditor::Kind::Integer},
                     {QStringLiteral("Precio1Porcentaje"), QStringLiteral("Precio 1 Porcentaje"),
                      vt::ui::GridEditor::Kind::Real}});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.reload();
    // For the first column the new row's editor is already open; the others are opened with
    // setCurrentIndex and edit.
    grid.addRow();
    const QModelIndex cell = grid.model()->index(0, column);
    if (column != 0) {
        grid.setCurrentIndex(cell);
        grid.edit(cell);
    }
    // Every column's editor must be a QLineEdit found as the cell's index widget.
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
    QVERIFY(editor);
    editor->setText(typed);
    if (outcome == u"blocked") {
        // The number cell's editor does not accept the text, so Return is never pressed and
        // nothing reaches the table.
        QVERIFY(!editor->hasAcceptableInput());
        return;
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits and closes after the key
    const auto rows = [&] {
        return vt::db::Query(t.db(), QStringLiteral("SELECT COUNT(*) FROM tblcat_familias")).scalar().toInt();
    };
    if (outcome == u"stored") {
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
        // One row stored and no message shown.
        QCOMPARE(rows(), 1);
        return;
    }
    // Exactly one message for a refusal.
    QCOMPARE(dialogs.messages().size(), 1);
    // The title is the second field given in setColumns, the one the message must quote.
    const QString title = grid.columns().at(column).title;
    QVERIFY2(dialogs.lastMessage().contains(u'"' + title + u'"'), qPrintable(dialogs.lastMessage()));
    QCOMPARE(rows(), 0);
    // The row stays pending and the cell keeps the typed text, so the user can correct it.
    QVERIFY(grid.hasPending());
    QCOMPARE(grid.model()->index(0, column).data().toString(), typed);
}
