#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/ui/record_binder.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using vt::ui::RecordBinder;

class TestRecordBinder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captureAndBrowse();
    void failedPostKeepsTheCapture();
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
    QCOMPARE(b.count(), 0);
    QVERIFY(!nombre->isEnabled() && siguiente->isEnabled() && !guardar->isEnabled());

    for (const char* name : {"Refaccionaria Peña", "Autopartes del Norte"}) {
        QVERIFY(b.beginInsert());
        QVERIFY(nombre->isEnabled() && !id->isEnabled() && !siguiente->isEnabled() && guardar->isEnabled());
        nombre->setText(QString::fromUtf8(name));
        dias->setText(QStringLiteral("30"));
        limite->setText(QStringLiteral("1,500.25"));
        b.post();
    }
    QCOMPARE(b.count(), 2);
    QCOMPARE(nombre->text(), QStringLiteral("Autopartes del Norte"));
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
    QCOMPARE(b.count(), 1);
    QCOMPARE(nombre->text(), QStringLiteral("Refaccionaria O'Brien"));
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
    QCOMPARE(b.count(), 1);
}

VT_DB_TEST_MAIN_WIDGETS(TestRecordBinder)
#include "tst_record_binder.moc"
