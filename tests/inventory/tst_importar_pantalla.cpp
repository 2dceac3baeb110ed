/*
 * Drives the catalogue import screen as a user would: each test writes a spreadsheet into a
 * temporary folder, queues the file path and yes/no answers in FakeDialogs, opens the file, picks
 * a sheet and then a column for each box, and clicks the run button. The checks then read the
 * messages FakeDialogs recorded and the row counts in the temporary database. elegir stands in for
 * a user's pick, because the screen reacts to activated; productos and filas count rows before and
 * after a run. The scenarios cover missing required columns, a missing file, the RbBorrar option,
 * switching files, per-row failures, repeated headings and closing the window during a run.
 */
#include "inventory/forms/frm_importar.h"
#include "platform/db/query.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"
#include "tests/support/xls_writer.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Sets the entry with that text, then emits activated by hand, because setCurrentIndex never emits
// activated and the screen reacts to that signal as it would to a user's pick. A text not in the
// list makes findText return -1, so the box ends with no entry chosen and the signal goes out with
// -1.
void elegir(QComboBox* caja, const QString& texto) {
    caja->setCurrentIndex(caja->findText(texto));
    Q_EMIT caja->activated(caja->currentIndex());
}
// Counts every row of the products table, so the figures checked below are totals after a run, not
// the rows a run added.
int productos(const QSqlDatabase& db) {
    return vt::db::Query(db, u"SELECT COUNT(*) FROM tblcat_productos"_s).scalar().toInt();
}
} // namespace

// Each slot is a separate scenario with its own TempDatabase, FakeDialogs and temporary folder, so
// no rows or queued answers carry over from one slot to the next.
class TestImportarPantalla : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsFromTheScreen();
    void emptyRunDeletesNothing();
    void closingDuringARun();
    void failingApplicationKeepsItsProduct();
    void columnsArePickedByPosition();
};

void TestImportarPantalla::runsFromTheScreen() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"catalogo.xls"_s);
    // One sheet, Hoja1: a heading row and then two data rows, so a full import brings in two
    // products.
    vt::test::writeXls(path,
                       {{u"Hoja1"_s, {{u"Parte"_s, u"Precio"_s}, {u"Balata"_s, 10.0}, {u"Disco"_s, 20.0}}}});

    inventory::forms::Contexto ctx;
    ctx.db = t.db();
    TFrmImportar f(ctx);
    // Nothing chosen yet: only the message.
    f.BitBtn2->click();
    // With no sheet or columns chosen, the run stops at the check for the required columns, and
    // this is the only message shown.
    QCOMPARE(dialogs.messages(),
             QStringList({u"Por favor captura los nombres de las columnas obligatorias"_s}));

    dialogs.clear();
    // answerFile queues the path that the next file dialog returns; this one names a file that
    // does not exist, so opening it reports that path back.
    dialogs.answerFile(u"/no/existe.xls"_s);
    f.BitBtn1->click();
    QVERIFY(
        dialogs.messages().value(0).startsWith(u"No se puede abrir el archivo /no/existe.xls por favor"_s));

    dialogs.clear();
    // Clearing drops the earlier messages, so the checks below see only what this run shows.
    dialogs.answerFile(path);
    f.BitBtn1->click();
    // The sheet is picked before the columns, because the column boxes offer the chosen sheet's
    // headings.
    elegir(f.LstHojas, u"Hoja1"_s);
    elegir(f.cajas.value(u"TxtProducto"_s), u"Parte"_s);
    elegir(f.cajas.value(u"txtprecio"_s), u"Precio"_s);
    f.RbBorrar->setChecked(true);
    // With RbBorrar on, the run asks before it goes on; the single No stops it, and the product
    // count is still 1.
    dialogs.answerNo();
    f.BitBtn2->click();
    QCOMPARE(productos(t.db()), 1);

    // answerYes chains, which queues two yes answers that the run's questions take in order; with
    // both given, the two sheet rows bring the total to three products.
    dialogs.answerYes().answerYes();
    f.BitBtn2->click();
    QCOMPARE(dialogs.lastMessage(), u"Proceso Terminado Exitósamente!"_s);
    QCOMPARE(productos(t.db()), 3);
    QCOMPARE(f.pb->value(), 2);

    // Another sheet pick empties every box's choice.
    elegir(f.LstHojas, u"Hoja1"_s);
    // -1 is QComboBox's index for no current entry.
    QCOMPARE(f.cajas.value(u"TxtProducto"_s)->currentIndex(), -1);
}

namespace {
// filas takes the row counts of these tables in this fixed order, so two snapshots compare element
// by element.
const QStringList kCatalogo{u"tblcat_productos"_s,       u"tblcat_familias"_s,  u"tblcat_proveedores"_s,
                            u"tblcat_marcas"_s,          u"tblcat_modelos"_s,   u"tblcat_motores"_s,
                            u"tblcat_MarcasProductos"_s, u"tblcat_semejantes"_s};
QList<int> filas(const QSqlDatabase& db) {
    QList<int> n;
    for (const QString& t : kCatalogo)
        n << vt::db::Query(db, u"SELECT COUNT(*) FROM "_s + t).scalar().toInt();
    return n;
}
} // namespace

void TestImportarPantalla::emptyRunDeletesNothing() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"catalogo.xls"_s);
    const QString otro = dir.filePath(u"otro.xls"_s);
    // The first file has Marca and Modelo as well as Parte and Precio; the second has only Parte
    // and Precio, so choices made for the first point at headings the second lacks.
    vt::test::writeXls(path, {{u"Hoja1"_s,
                               {{u"Parte"_s, u"Precio"_s, u"Marca"_s, u"Modelo"_s},
                                {u"Balata"_s, 10.0, u"Nissan"_s, u"Tsuru"_s}}}});
    vt::test::writeXls(otro, {{u"Hoja1"_s, {{u"Parte"_s, u"Precio"_s}, {u"Disco"_s, 20.0}}}});

    inventory::forms::Contexto ctx;
    ctx.db = t.db();
    TFrmImportar f(ctx);
    dialogs.answerFile(path);
    f.BitBtn1->click();
    elegir(f.LstHojas, u"Hoja1"_s);
    elegir(f.cajas.value(u"TxtProducto"_s), u"Parte"_s);
    elegir(f.cajas.value(u"txtprecio"_s), u"Precio"_s);
    elegir(f.cajas.value(u"TxtMarca"_s), u"Marca"_s);
    elegir(f.cajas.value(u"TxtModelo"_s), u"Modelo"_s);
    f.BitBtn2->click();
    QCOMPARE(dialogs.lastMessage(), u"Proceso Terminado Exitósamente!"_s);
    // Snapshot of every catalogue table after a successful run; the failed run below must leave it
    // unchanged.
    const QList<int> antes = filas(t.db());
    // first() is the products count, so a value above one shows that the run wrote rows.
    QVERIFY(antes.first() > 1);

    // Another file closes the sheet shown and keeps the boxes' choices: a run
    // then fails at once, before any question, and the catalogue stays whole.
    dialogs.clear();
    dialogs.answerFile(otro);
    f.BitBtn1->click();
    // The box still shows Parte, although the sheet it came from is no longer open.
    QCOMPARE(f.cajas.value(u"TxtProducto"_s)->currentText(), u"Parte"_s);
    f.RbBorrar->setChecked(true);
    f.BitBtn2->click();
    // Counting from the clear, exactly two dialogs appear, and the last one is an error with this
    // text.
    QCOMPARE(dialogs.shown().size(), 2);
    QCOMPARE(dialogs.shown().last().kind, vt::test::FakeDialogs::Kind::Error);
    QVERIFY(dialogs.lastMessage().startsWith(u"No hay ninguna hoja abierta"_s));
    QCOMPARE(filas(t.db()), antes);

    // The new file's sheet lacks two of the chosen columns while they stay chosen.
    elegir(f.LstHojas, u"Hoja1"_s);
    elegir(f.cajas.value(u"TxtProducto"_s), u"Parte"_s);
    elegir(f.cajas.value(u"txtprecio"_s), u"Precio"_s);
    QCOMPARE(f.cajas.value(u"TxtMarca"_s)->currentIndex(), -1);
    // RbBorrar is still on, so two yes answers are queued again; with both given, the one data row
    // of otro.xls leaves a total of two products.
    dialogs.answerYes().answerYes();
    f.BitBtn2->click();
    QCOMPARE(dialogs.lastMessage(), u"Proceso Terminado Exitósamente!"_s);
    QCOMPARE(productos(t.db()), 2);
}

// "Desc 1" chosen without "Marca 1": every row fails on its further application,
// each with its box, and every product, saved before it, stays.
void TestImportarPantalla::failingApplicationKeepsItsProduct() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"catalogo.xls"_s);
    vt::test::writeXls(path, {{u"Hoja1"_s,
                               {{u"Parte"_s, u"Precio"_s, u"Desc"_s},
                                {u"Balata"_s, 10.0, u"Balata trasera"_s},
                                {u"Disco"_s, 20.0, u"Disco ventilado"_s}}}});
    inventory::forms::Contexto ctx;
    ctx.db = t.db();
    TFrmImportar f(ctx);
    dialogs.answerFile(path);
    f.BitBtn1->click();
    elegir(f.LstHojas, u"Hoja1"_s);
    elegir(f.cajas.value(u"TxtProducto"_s), u"Parte"_s);
    elegir(f.cajas.value(u"txtprecio"_s), u"Precio"_s);
    elegir(f.cajas.value(u"TxtDesc1"_s), u"Desc"_s);
    f.BitBtn2->click();
    // Counts only the messages that name the unpicked TxtMarca1 and ignores any others; one per
    // data row gives 2.
    int errores = 0;
    for (const QString& m : dialogs.messages())
        errores += m.contains(u"No se eligió la columna de TxtMarca1"_s) ? 1 : 0;
    QCOMPARE(errores, 2);
    // Three products in all, and the next query shows that both sheet rows are among them.
    QCOMPARE(productos(t.db()), 3);
    QCOMPARE(
        vt::db::Query(t.db(), u"SELECT COUNT(*) FROM tblcat_productos WHERE Parte IN ('Balata', 'Disco')"_s)
            .scalar()
            .toInt(),
        2);
    // No row reaches tblcat_semejantes, because every further application failed.
    QCOMPARE(vt::db::Query(t.db(), u"SELECT COUNT(*) FROM tblcat_semejantes"_s).scalar().toInt(), 0);
}

// Headings repeat (the product's make, model and years, then those of its first
// further application) or differ only in case: each box reads the column picked
// in it, by its place in the sheet.
void TestImportarPantalla::columnsArePickedByPosition() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"catalogo.xls"_s);
    vt::test::writeXls(
        path, {{u"Hoja1"_s,
                {{u"Parte"_s, u"Precio"_s, u"Marca"_s, u"Modelo"_s, u"Año"_s, u"Desc"_s, u"Marca"_s,
                  u"Modelo"_s, u"Año"_s, u"DESC"_s, u"MARCA"_s, u"modelo"_s, u"año"_s},
                 {u"Balata"_s, 10.0, u"Nissan"_s, u"Tsuru"_s, u"98-05"_s, u"Balata Sentra"_s, u"Nissan"_s,
                  u"Sentra"_s, u"2001-2003"_s, u"Balata Focus"_s, u"Ford"_s, u"Focus"_s, u"2010-2012"_s}}}});
    inventory::forms::Contexto ctx;
    ctx.db = t.db();
    TFrmImportar f(ctx);
    dialogs.answerFile(path);
    f.BitBtn1->click();
    elegir(f.LstHojas, u"Hoja1"_s);
    // Picks by index rather than by text, because findText returns only the first match and so
    // could never reach the second Marca, Modelo or Año heading.
    auto enLugar = [&](const QString& caja, int columna) {
        QComboBox* c = f.cajas.value(caja);
        c->setCurrentIndex(columna);
        Q_EMIT c->activated(columna);
    };
    // Each pair is a box name and a zero-based column: 0 to 4 are the product's own part, price,
    // make, model and years, 5 to 8 its first further application, and 9 to 12 its second.
    const QList<std::pair<QString, int>> elegidas{
        {u"TxtProducto"_s, 0}, {u"txtprecio"_s, 1}, {u"TxtMarca"_s, 2},   {u"TxtModelo"_s, 3},
        {u"TxtAnos"_s, 4},     {u"TxtDesc1"_s, 5},  {u"TxtMarca1"_s, 6},  {u"TxtModelo1"_s, 7},
        {u"TxtAno1"_s, 8},     {u"TxtDesc2"_s, 9},  {u"TxtMarca2"_s, 10}, {u"TxtModelo2"_s, 11},
        {u"TxtAno2"_s, 12}};
    for (const auto& [caja, columna] : elegidas)
        enLugar(caja, columna);
    f.BitBtn2->click();
    // The success message is the only one shown, so no box was reported as unpicked.
    QCOMPARE(dialogs.messages(), QStringList{u"Proceso Terminado Exitósamente!"_s});
    QStringList filas;
    // Ordered by Id, the rows come back in the order in which the further applications were
    // written.
    vt::db::Query q(t.db(), u"SELECT s.Parte, m.Modelo, s.Ano FROM tblcat_semejantes s JOIN tblcat_modelos m "
                            u"ON m.Id = s.Modelo ORDER BY s.Id"_s);
    q.exec();
    while (q.next())
        filas << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
    // Each application took its own model and years: Sentra with 2001-2003 from columns 7 and 8,
    // and Focus with 2010-2012 from columns 11 and 12. Parte here holds the Desc text.
    QCOMPARE(filas, QStringList({u"Balata Sentra Sentra 2001-2003"_s, u"Balata Focus Focus 2010-2012"_s}));
    // The product keeps the first Modelo and Año, from columns 3 and 4, and not the later headings
    // with the same text.
    QCOMPARE(vt::db::Query(t.db(), u"SELECT m.Modelo || ' ' || p.Ano FROM tblcat_productos p JOIN "
                                   u"tblcat_modelos m ON m.Id = p.Modelo WHERE p.Parte = 'Balata'"_s)
                 .scalar()
                 .toString(),
             u"Tsuru 98-05"_s);
}

void TestImportarPantalla::closingDuringARun() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"catalogo.xls"_s);
    vt::test::writeXls(
        path, {{u"Hoja1"_s,
                {{u"Parte"_s, u"Precio"_s}, {u"Balata"_s, 10.0}, {u"Disco"_s, 20.0}, {u"Tambor"_s, 30.0}}}});
    inventory::forms::Contexto ctx;
    ctx.db = t.db();
    // As the main window shows a screen: a sub-window freed with its screen on close.
    QMdiArea area;
    // QPointer turns null once the screen is deleted, which the checks after the event passes rely
    // on.
    QPointer<TFrmImportar> f = new TFrmImportar(ctx);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // addSubWindow wraps the screen in a new sub-window; both carry WA_DeleteOnClose, so closing
    // either one frees it.
    QPointer<QMdiSubWindow> sub = area.addSubWindow(f);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The connection is queued, so the sub-window is closed from the event loop after the screen's
    // destruction has finished, not from inside it.
    QObject::connect(f, &QObject::destroyed, sub, &QWidget::close, Qt::QueuedConnection);
    area.show();
    sub->show();
    dialogs.answerFile(path);
    f->BitBtn1->click();
    elegir(f->LstHojas, u"Hoja1"_s);
    elegir(f->cajas.value(u"TxtProducto"_s), u"Parte"_s);
    elegir(f->cajas.value(u"txtprecio"_s), u"Precio"_s);

    // The user closes the window while the first row is being imported.
    QTimer::singleShot(0, sub, [sub] { sub->close(); });
    // The zero timer can fire only if the run processes events between rows, so it closes the
    // window while this click is still running the import.
    f->BitBtn2->click();
    // Closing, the queued close and the deferred deletions each post further events, so three
    // rounds of posted events and DeferredDelete give them room to chain through.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both guarded pointers are null, so the screen and its sub-window were both deleted.
    QVERIFY(!f);
    QVERIFY(!sub);
    // The cancellation notice is the only message; no success message follows it.
    QCOMPARE(dialogs.messages(), QStringList{u"El proceso ha sido cancelado"_s});
    // The row under way when the window was closed is whole; no other row was started.
    QCOMPARE(productos(t.db()), 2);
    // Balata, the first data row, was written with its price of 10 in Precio1.
    QCOMPARE(vt::db::Query(t.db(), u"SELECT COUNT(*) FROM tblcat_productos WHERE Parte = 'Balata' AND "
                                   u"Precio1 = 10"_s)
                 .scalar()
                 .toInt(),
             1);
}

VT_DB_TEST_MAIN_WIDGETS(TestImportarPantalla)
#include "tst_importar_pantalla.moc"
