#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/ui/record_binder.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QPushButton>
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
    RecordBinder b(t.db(), QStringLiteral("tblcat_proveedores"));
    b.bind(id, QStringLiteral("Id"), RecordBinder::Kind::Integer);
    b.bind(nombre, QStringLiteral("Nombre"));
    b.bind(dias, QStringLiteral("DiasCredito"), RecordBinder::Kind::Integer);
    b.bind(limite, QStringLiteral("LimiteCredito"), RecordBinder::Kind::Money);
    b.setBrowseWidgets({siguiente});
    b.setCaptureWidgets({guardar});
    b.reload();
    QVERIFY(!b.hasRow());
    QVERIFY(!nombre->isEnabled() && siguiente->isEnabled() && !guardar->isEnabled());

    for (const char* name : {"Refaccionaria Peña", "Autopartes del Norte"}) {
        QVERIFY(b.beginInsert());
        QVERIFY(nombre->isEnabled() && !id->isEnabled() && !siguiente->isEnabled() && guardar->isEnabled());
        nombre->setText(QString::fromUtf8(name));
        dias->setText(QStringLiteral("30"));
        limite->setText(QStringLiteral("1,500.25"));
        b.post();
    }
    QCOMPARE(nombre->text(), QStringLiteral("Autopartes del Norte"));
    QVERIFY(!b.next());
    QVERIFY(b.first());
    QCOMPARE(nombre->text(), QStringLiteral("Refaccionaria Peña"));
    QCOMPARE(limite->text(), QStringLiteral("1500.25"));

    // Editing: navigation does nothing until the capture ends; Cancelar drops the typing.
    QVERIFY(b.beginEdit());
    nombre->setText(QStringLiteral("Cambiado"));
    QVERIFY(!b.next());
    QVERIFY(!b.beginInsert());
    b.cancel();
    QCOMPARE(nombre->text(), QStringLiteral("Refaccionaria Peña"));
    QVERIFY(b.beginEdit());
    nombre->setText(QStringLiteral("Refaccionaria O'Brien"));
    const QVariant key = b.post();
    QCOMPARE(vt::db::Query(t.db(), QStringLiteral("SELECT Nombre FROM tblcat_proveedores WHERE Id = :id"))
                 .bind(QStringLiteral("id"), key)
                 .scalar()
                 .toString(),
             QStringLiteral("Refaccionaria O'Brien"));
    QCOMPARE(vt::db::Query(t.db(), QStringLiteral("SELECT LimiteCredito FROM tblcat_proveedores WHERE Id = :id"))
                 .bind(QStringLiteral("id"), key)
                 .scalar()
                 .toLongLong(),
             qint64(15002500));
    QVERIFY(b.next());
    b.deleteCurrent();
    QCOMPARE(nombre->text(), QStringLiteral("Refaccionaria O'Brien"));
    QVERIFY(!b.next() && !b.previous());
}

void TestRecordBinder::failedPostKeepsTheCapture()
{
    vt::test::TempDatabase t;
    QLineEdit nombre;
    RecordBinder b(t.db(), QStringLiteral("tblcat_marcas"));
    b.bind(&nombre, QStringLiteral("Marca"));
    b.validate = [](const QVariantMap& v) {
        if (v.value(QStringLiteral("Marca")).toString().isEmpty())
            throw vt::BusinessError(QStringLiteral("Falta la marca"));
    };
    b.reload();
    QVERIFY(b.beginInsert());
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, b.post());
    QVERIFY(b.isCapturing());
    nombre.setText(QStringLiteral("NISSAN"));
    b.post();
    QVERIFY(!b.isCapturing());
    QCOMPARE(nombre.text(), QStringLiteral("NISSAN"));
    QVERIFY(b.hasRow() && !b.next() && !b.previous());
}

namespace {

// Every key of the table in the order the screens list them.
QStringList keyOrder(const QSqlDatabase& db)
{
    QStringList keys;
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
    for (bool more = b.first(); more; more = b.next())
        forward << id.text();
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
    QTest::newRow("as opened") << QString() << QStringLiteral("FRE00001");
    QTest::newRow("a new row") << QStringLiteral("insert") << QStringLiteral("M-NUEVO");
    QTest::newRow("a save that changes the key") << QStringLiteral("rekey") << QStringLiteral("aaa-1");
    QTest::newRow("deleting a row") << QStringLiteral("delete") << QString();
    QTest::newRow("deleting the last row") << QStringLiteral("delete last") << QString();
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
    b.reload();
    QCOMPARE(id.text(), keyOrder(t.db()).first());
    QVERIFY(b.seek(QStringLiteral("FRE00001")));
    const QStringList before = keyOrder(t.db());

    QString newKey;
    b.beforePost = [&](QVariantMap& values, RecordBinder::State) {
        if (!newKey.isEmpty())
            values.insert(QStringLiteral("Id"), newKey);
    };
    if (change == u"insert") {
        newKey = QStringLiteral("M-NUEVO");
        QVERIFY(b.beginInsert());
        parte.setText(QStringLiteral("Nueva"));
        QCOMPARE(b.post().toString(), newKey);
    } else if (change == u"rekey") {
        newKey = QStringLiteral("aaa-1");
        QVERIFY(b.beginEdit());
        b.post();
        QCOMPARE(parte.text(), QStringLiteral("Parte FRE00001"));
    } else if (change == u"delete") {
        b.deleteCurrent();
        shownAfter = before[before.indexOf(QStringLiteral("FRE00001")) + 1];
    } else if (change == u"delete last") {
        QVERIFY(b.last());
        QCOMPARE(id.text(), before.last());
        b.deleteCurrent();
        shownAfter = before[before.size() - 2];
    } else if (change == u"elsewhere") {
        vt::db::Query(t.db(), QStringLiteral("INSERT INTO tblcat_productos (Id, Parte) VALUES ('FRE00001A', 'Otra')"))
            .exec();
    }
    QCOMPARE(id.text(), shownAfter);
    const QStringList order = keyOrder(t.db());
    // From the row shown, one step each way lands on its neighbours in the key order.
    const qsizetype at = order.indexOf(shownAfter);
    QVERIFY(at >= 0);
    if (at + 1 < order.size()) {
        QVERIFY(b.next());
        QCOMPARE(id.text(), order[at + 1]);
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
    const QString largo = QStringLiteral("Refaccionaria y Autopartes del Norte de Monterrey, Sucursal Centro");
    vt::db::Query(t.db(), QStringLiteral("INSERT INTO tblcat_proveedores (Nombre, Direccion, Ciudad, DiasCredito) "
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
    QCOMPARE(nombre->cursorPosition(), 0);
    QCOMPARE(direccion->lineEdit()->cursorPosition(), 0);
    for (QWidget* w : std::initializer_list<QWidget*>{nombre, direccion, ciudad, dias}) {
        QVERIFY(!w->isEnabled());
        QVERIFY2(tonoMasOscuro(w) < 100, w->metaObject()->className());
    }
}

VT_DB_TEST_MAIN_WIDGETS(TestRecordBinder)
#include "tst_record_binder.moc"
