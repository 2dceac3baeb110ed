#include "inventory/forms/frm_importar.h"
#include "platform/db/query.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"
#include "tests/support/xls_writer.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
void elegir(QComboBox* caja, const QString& texto) {
    caja->setCurrentIndex(caja->findText(texto));
    Q_EMIT caja->activated(caja->currentIndex());
}
int productos(const QSqlDatabase& db) {
    return vt::db::Query(db, u"SELECT COUNT(*) FROM tblcat_productos"_s).scalar().toInt();
}
} // namespace

class TestImportarPantalla : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsFromTheScreen();
};

void TestImportarPantalla::runsFromTheScreen() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"catalogo.xls"_s);
    vt::test::writeXls(path,
                       {{u"Hoja1"_s, {{u"Parte"_s, u"Precio"_s}, {u"Balata"_s, 10.0}, {u"Disco"_s, 20.0}}}});

    inventory::forms::Contexto ctx;
    ctx.db = t.db();
    TFrmImportar f(ctx);
    // Nothing chosen yet: only the message.
    f.BitBtn2->click();
    QCOMPARE(dialogs.messages(),
             QStringList({u"Por favor captura los nombres de las columnas obligatorias"_s}));

    dialogs.clear();
    dialogs.answerFile(u"/no/existe.xls"_s);
    f.BitBtn1->click();
    QVERIFY(
        dialogs.messages().value(0).startsWith(u"No se puede abrir el archivo /no/existe.xls por favor"_s));

    dialogs.clear();
    dialogs.answerFile(path);
    f.BitBtn1->click();
    elegir(f.LstHojas, u"Hoja1"_s);
    elegir(f.cajas.value(u"TxtProducto"_s), u"Parte"_s);
    elegir(f.cajas.value(u"txtprecio"_s), u"Precio"_s);
    f.RbBorrar->setChecked(true);
    dialogs.answerNo();
    f.BitBtn2->click();
    QCOMPARE(productos(t.db()), 1);

    dialogs.answerYes().answerYes();
    f.BitBtn2->click();
    QCOMPARE(dialogs.lastMessage(), u"Proceso Terminado Exitósamente!"_s);
    QCOMPARE(productos(t.db()), 3);
    QCOMPARE(f.pb->value(), 2);

    // Another sheet pick empties every box's choice.
    elegir(f.LstHojas, u"Hoja1"_s);
    QCOMPARE(f.cajas.value(u"TxtProducto"_s)->currentIndex(), -1);
}

VT_DB_TEST_MAIN_WIDGETS(TestImportarPantalla)
#include "tst_importar_pantalla.moc"
