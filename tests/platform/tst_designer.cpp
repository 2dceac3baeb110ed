/*
 * Qt Test suite that drives the report designer, the preview and the page editor through their
 * widgets, with fake dialogs that record messages and hand out queued answers. It checks that
 * templates survive an open-and-save byte for byte, and that drags, arrow keys, panel edits and
 * field drops reach both the saved file and the next prepared print. It also checks that failed
 * saves leave the disk as it was and that the windows open where the user can see the page.
 * initTestCase points VORLIM_HOME at a temporary home, and init empties its Reportes folder before
 * each test; templates are copied there from the tree named by VORLIM_SOURCE_DIR, and fillNotaPI
 * supplies the data the cash-sale template needs before prepare(). Modal windows are handled by
 * zero-delay timers queued before the call that opens them, because that call blocks until the
 * window closes.
 */
#include "platform/money.h"
#include "platform/report/report.h"
#include "platform/report/ui/design_canvas.h"
#include "platform/report/ui/design_properties.h"
#include "platform/report/ui/designer.h"
#include "platform/report/ui/page_editor.h"
#include "platform/report/ui/preview.h"
#include "tests/support/fake_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace vt::report;
using namespace vt::report::ui;

namespace {

// Unset, the variable yields an empty string, so every template path built from it starts at the
// filesystem root.
QString sourceDir() {
    return qEnvironmentVariable("VORLIM_SOURCE_DIR");
}

// A file that cannot be opened reads as an empty array, so a byte comparison against a saved
// original fails instead of aborting the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The cash-sale note's datasets as the sale screen hands them over.
void fillNotaPI(Report& r) {
    // Dereferences the parse result directly, so each literal passed here must be one Money::parse
    // accepts.
    auto money = [](const char* t) { return QVariant::fromValue(*vt::Money::parse(QString::fromLatin1(t))); };
    r.setVariable(u"NomCliente"_s, u"Publico En General"_s);
    // A single company row.
    r.addDataset(std::make_shared<TableDataset>(
        u"DSDatosEmpresa"_s,
        QStringList{u"NombreEmpresa"_s, u"RazonSocial"_s, u"RFC"_s, u"Direccion1"_s, u"Direccion2"_s,
                    u"Contacto1"_s},
        QList<QVariantList>{{u"REFACCIONARIA EL PISTÓN"_s, u"Refacciones del Centro SA de CV"_s,
                             u"RCE010101AB1"_s, u"Av. Juárez 123"_s, u"Morelia, Mich."_s,
                             u"443 312 0000"_s}}));
    // A single ticket row whose values follow the column list in order; NomUsuario holds "ANA
    // LÓPEZ", which the drop test later expects to print, and NomVendedor is an empty string.
    r.addDataset(std::make_shared<TableDataset>(
        u"DSQTicket"_s,
        QStringList{u"saldo"_s, u"fecha"_s, u"NomUsuario"_s, u"NomVendedor"_s, u"producto"_s, u"nombre"_s,
                    u"cantidad"_s, u"precio"_s, u"subtotal"_s, u"TotalIVA"_s, u"EfectivoPagado"_s,
                    u"PagoTarjeta"_s, u"PagoCheque"_s, u"Cambio"_s},
        QList<QVariantList>{{42, QDateTime(QDate(2024, 3, 5), QTime(13, 7)), u"ANA LÓPEZ"_s, QString(),
                             u"FIL-001"_s, u"FILTRO DE ACEITE"_s, 2.0, money("85.00"), money("170.00"), 23.45,
                             money("200.00"), money("0"), money("0"), money("30.00")}}));
    // Has columns but no rows; the design button test still expects its RFC field to appear in the
    // dataset tree.
    r.addDataset(std::make_shared<TableDataset>(u"DSQClientes"_s, QStringList{u"RFC"_s}));
    r.addDataset(std::make_shared<TableDataset>(u"DSConLetra"_s, QStringList{u"conletra"_s},
                                                QList<QVariantList>{{u"$170.00 (CIENTO SETENTA PESOS)"_s}}));
}

// Walks the bands in document order and returns the first object with that name as its band path
// plus its index among the band's objects. When no object matches, it returns a default DesignRef,
// which callers test with isObject() or use only for its band.
DesignRef refOf(const DesignDocument& doc, const QString& name) {
    for (const BandPath& p : doc.bandsInOrder()) {
        const Band* b = doc.band(p);
        for (int i = 0; i < b->objects.size(); ++i)
            if (b->objects[i].name == name)
                return DesignRef{p, i};
    }
    return {};
}

// Matches on objectName; it returns null when there is no such action, and callers trigger the
// result without checking it.
QAction* action(QWidget* w, const char* name) {
    return w->findChild<QAction*>(QString::fromLatin1(name));
}

// The line of a text dump that shows the object `name`.
QString dumpLine(const QString& dump, const QString& name) {
    // The space after the name keeps "Gracias" from matching a longer name that starts with it; an
    // empty string means no line matched.
    for (const QString& line : dump.split(u'\n'))
        if (line.startsWith(u"  text "_s + name + u' '))
            return line;
    return {};
}

} // namespace

// Slots run in declaration order, and init runs before each one; each _data slot supplies the rows
// for the test of the same name.
class TestDesigner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void templatesRoundTrip_data();
    void templatesRoundTrip();
    void moveEditSaveAndPrint();
    void saveAsOverwritesItsSource();
    void missingTemplateOpensUnnamedAndCannotBeSaved();
    void writeErrorKeepsTheFile();
    void designButtonOpensModallyWithTheScreensData();
    void fieldDroppedFromTheDatasetList();
    void designerPlacesObjectsWhereTheyPrint();
    void opensInsideTheScreenAtThePagesTopLeft_data();
    void opensInsideTheScreenAtThePagesTopLeft();
    void previewEditsThePreparedPage();
    void previewWithoutEditing();

private:
    // Puts a fresh, writable copy of the cash-sale template in Reportes and returns its path, or
    // an empty string if the copy fails.
    QString copyNotaPI();

    // The temporary home is removed with the test object; every file the tests write lives under
    // it.
    QTemporaryDir m_home;
    QString m_reportes;
};

void TestDesigner::initTestCase() {
    QVERIFY(m_home.isValid());
    // Set before any designer or report exists, so their files resolve under the temporary home.
    qputenv("VORLIM_HOME", m_home.path().toUtf8());
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    // The return value of addApplicationFont is not checked, so the run continues without these
    // fonts when the files are absent.
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/dejavu/"_s + QString::fromLatin1(f));
    m_reportes = m_home.filePath(u"Reportes"_s);
}

void TestDesigner::init() {
    // Listings of Reportes later compare against exact file lists, so each test must start from an
    // empty folder.
    QDir(m_reportes).removeRecursively();
    QVERIFY(QDir().mkpath(m_reportes));
}

QString TestDesigner::copyNotaPI() {
    const QString path = m_reportes + u"/NotaPI.vtr"_s;
    // QFile::copy refuses to overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(path);
    if (!QFile::copy(sourceDir() + u"/templates/NotaPI.vtr"_s, path))
        return {};
    // The copy keeps the source file's permissions; owner read and write lets a save replace it
    // even if the template in the tree is read-only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void TestDesigner::templatesRoundTrip_data() {
    QTest::addColumn<QString>("source");
    // One row per .vtr file in either folder, named after the file.
    for (const QString& folder : {u"/templates"_s, u"/tests/data/report"_s})
        for (const QString& f : QDir(sourceDir() + folder).entryList({u"*.vtr"_s}))
            QTest::newRow(qPrintable(f)) << sourceDir() + folder + u'/' + f;
}

// A template opened in the designer and saved, untouched or edited and undone,
// is the same file byte for byte.
void TestDesigner::templatesRoundTrip() {
    QFETCH(QString, source);
    const QString path = m_reportes + u"/copia.vtr"_s;
    QVERIFY(QFile::copy(source, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = readAll(path);

    // Records every message box; the test ends by requiring that none were shown.
    vt::test::FakeDialogs dialogs;
    ReportDesigner designer;
    Report r;
    QVERIFY(r.loadFromFile(path));
    DesignerWindow w(r, &designer);
    // The first save writes the layout exactly as loaded, with no edit in between.
    QVERIFY(w.save(false));
    QCOMPARE(readAll(path), original);

    // Every object moved by the arrow keys, then the step undone.
    w.scene()->rebuildNow();
    for (QGraphicsItem* item : w.scene()->items())
        item->setSelected(dynamic_cast<ObjectItem*>(item) != nullptr);
    w.scene()->nudgeSelection(1.5, -0.5, false);
    w.scene()->rebuildNow();
    // Confirms the nudge really changed the layout, so the undo below is tested against a real
    // edit.
    QVERIFY(w.document()->layout() != r.layout());
    // A single undo must take back the nudge of every selected object at once.
    w.document()->undoStack()->undo();
    QVERIFY(w.save(true));
    QCOMPARE(readAll(path), original);
    QVERIFY(dialogs.messages().isEmpty());
}

void TestDesigner::moveEditSaveAndPrint() {
    const QString path = copyNotaPI();
    QVERIFY(!path.isEmpty());
    vt::test::FakeDialogs dialogs;
    ReportDesigner designer;
    Report r;
    QVERIFY(r.loadFromFile(path));
    fillNotaPI(r);
    // The dump taken before editing is compared later with the print of the saved file.
    r.prepare();
    const QString before = r.toText();

    DesignerWindow w(r, &designer);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const DesignRef gracias = refOf(*w.document(), u"Gracias"_s);
    QVERIFY(gracias.isObject());
    ObjectItem* item = w.scene()->objectItem(gracias);
    QVERIFY(item);
    // Scrolls the item into view so the pixel points mapped below fall inside the viewport.
    w.view()->ensureVisible(item);

    // Drag it 5 mm right and 2 mm down with the mouse.
    QWidget* viewport = w.view()->viewport();
    // Grabs the object 10 mm in from its left and 2 mm down, inside its rectangle.
    const QPointF start = item->mapToScene(QPointF(10, 2));
    const QPoint from = w.view()->mapFromScene(start);
    // Offsets of 5.1 and 1.9 mm rather than whole numbers; the object still ends at whole
    // millimetres, x 5 and y 5, as checked below.
    const QPoint to = w.view()->mapFromScene(start + QPointF(5.1, 1.9));
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Two move events between press and release make the sequence register as a drag.
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // QTRY waits for the document to update once the release has been processed.
    QTRY_COMPARE(w.document()->object(gracias)->x, 5.0);
    QCOMPARE(w.document()->object(gracias)->y, 5.0);

    // One grid step further right with the arrow key.
    QTRY_VERIFY(w.scene()->objectItem(gracias) && w.scene()->objectItem(gracias)->isSelected());
    // Focus is needed for the key event to reach the view.
    w.view()->setFocus();
    QTest::keyClick(w.view(), Qt::Key_Right);
    // One press of the right arrow moves the object 1 mm, from x 5 to x 6.
    QCOMPARE(w.document()->object(gracias)->x, 6.0);

    // A new text in the property panel.
    QTRY_COMPARE(w.properties()->target(), gracias);
    auto* text = w.properties()->findChild<QPlainTextEdit*>(u"PropTexto"_s);
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), u"¡Gracias por su compra!"_s);
    // Setting the text alone writes it into the document, as the next line checks straight away
    // with no commit step.
    text->setPlainText(u"¡Vuelva pronto!"_s);
    QCOMPARE(w.document()->object(gracias)->text, u"¡Vuelva pronto!"_s);
    QVERIFY(w.isWindowModified());

    action(&w, "ActGuardar")->trigger();
    // On failure, the message that was shown becomes the test's failure text.
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.lastMessage()));
    QVERIFY(!w.isWindowModified());
    const QByteArray saved = readAll(path);
    // The saved element carries the new position and text: x 6 from the drag plus the arrow key,
    // and y 5 from the drag.
    QVERIFY(saved.contains(
        R"(<text name="Gracias" x="6" y="5" width="74" height="4" align="center" bold="true">¡Vuelva pronto!</text>)"));
    QVERIFY(!saved.contains("¡Gracias por su compra!"));

    // The next print reads the saved template.
    Report next;
    // A new Report loaded from disk proves the print comes from the saved file, not from the
    // designer's memory.
    QVERIFY(next.loadFromFile(path));
    fillNotaPI(next);
    next.prepare();
    const QString after = next.toText();
    const QString oldLine = dumpLine(before, u"Gracias"_s);
    const QString newLine = dumpLine(after, u"Gracias"_s);
    QVERIFY(oldLine.endsWith(u"\"¡Gracias por su compra!\""_s));
    QVERIFY(newLine.endsWith(u"\"¡Vuelva pronto!\""_s));
    // 6 mm further right and 2 mm further down on the paper.
    const auto place = [](const QString& line) { return line.trimmed().section(u' ', 2, 2).split(u','); };
    // Moved 6 mm right in total (5 by the drag and 1 by the arrow) and 2 mm down by the drag.
    QCOMPARE(place(newLine)[0].toDouble(), place(oldLine)[0].toDouble() + 6);
    QCOMPARE(place(newLine)[1].toDouble(), place(oldLine)[1].toDouble() + 2);

    // Undo takes the text back; closing without saving asks first.
    w.document()->undoStack()->undo();
    QCOMPARE(w.document()->object(gracias)->text, u"¡Gracias por su compra!"_s);
    // Queues "No" for the prompt about unsaved changes.
    dialogs.answerNo();
    w.reject();
    // No answer left over proves that closing asked exactly once.
    QCOMPARE(dialogs.pendingAnswers(), 0);
    // The file still holds what was saved before the undo, because closing with "No" writes
    // nothing.
    QCOMPARE(readAll(path), saved);
}

void TestDesigner::saveAsOverwritesItsSource() {
    const QString path = copyNotaPI();
    // Any file dialog shown would be recorded, and the test requires that none were.
    vt::test::FakeDialogs dialogs; // any file dialog would fail the test
    ReportDesigner designer;
    Report r;
    QVERIFY(r.loadFromFile(path));
    DesignerWindow w(r, &designer);
    w.scene()->selectRefs({refOf(*w.document(), u"Gracias"_s)});
    // The expression's quotes come out as &quot; in the saved XML, and the new object is named
    // CodigoQR1.
    QVERIFY(w.addObject(ObjectKind::QrCode, u"[DSQTicket.\"saldo\"]"_s));
    action(&w, "ActGuardarComo")->trigger();
    // Save As on a report loaded from a file writes straight back to that file, with no dialog.
    QVERIFY(dialogs.shown().isEmpty());
    // No second file or leftover copy appears next to the template.
    QCOMPARE(QDir(m_reportes).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{u"NotaPI.vtr"_s});
    QVERIFY(readAll(path).contains(
        R"(<qrcode name="CodigoQR1" x="0" y="0" width="20" height="20" level="L">[DSQTicket.&quot;saldo&quot;]</qrcode>)"));
    QVERIFY(!w.isWindowModified());
}

void TestDesigner::missingTemplateOpensUnnamedAndCannotBeSaved() {
    vt::test::FakeDialogs dialogs;
    ReportDesigner designer;
    Report r;
    // Loading a missing file fails and leaves the report with an empty layout.
    QVERIFY(!r.loadFromFile(m_reportes + u"/CFDi33Pagos.vtr"_s));
    DesignerWindow w(r, &designer);
    QVERIFY(w.windowTitle().contains(u"(sin nombre)"_s));
    QVERIFY(w.document()->layout().bands.isEmpty());

    // Adding an object with no bands fails and explains why in a message.
    QVERIFY(!w.addObject(ObjectKind::Text));
    QCOMPARE(dialogs.lastMessage(), u"Agrega primero una banda."_s);
    // A data header needs a data band to go in; without one, addBand returns an empty path.
    QVERIFY(w.document()->addBand(BandType::DataHeader, {}).isEmpty()); // no data band to go in
    // The first data band goes at path {0}.
    QCOMPARE(w.document()->addBand(BandType::Data, {}), (BandPath{0}));
    // The scene must know about the new band before an object can be added to it.
    w.scene()->rebuildNow();
    QVERIFY(w.addObject(ObjectKind::Text));

    // With no file name the save fails; the message names an empty path, and it is shown as an
    // error.
    QVERIFY(!w.save(false));
    QVERIFY(dialogs.lastMessage().startsWith(u"No se puede crear el archivo \"\"."_s));
    QCOMPARE(dialogs.shown().last().kind, vt::test::FakeDialogs::Kind::Error);
    // The failed save leaves the window marked modified and writes nothing into Reportes.
    QVERIFY(w.isWindowModified());
    QVERIFY(QDir(m_reportes).isEmpty());
    // Answers "No" to the unsaved-changes prompt so the close does not save.
    dialogs.answerNo();
    w.reject();
}

void TestDesigner::writeErrorKeepsTheFile() {
    const QString path = copyNotaPI();
    vt::test::FakeDialogs dialogs;
    ReportDesigner designer;
    Report r;
    QVERIFY(r.loadFromFile(path));
    DesignerWindow w(r, &designer);
    w.scene()->selectRefs({refOf(*w.document(), u"Gracias"_s)});
    // Deletes an object so the window has an unsaved change.
    w.scene()->deleteSelection();
    // Something that cannot be replaced now stands where the file was.
    QVERIFY(QFile::remove(path));
    // A non-empty directory under the template's name makes the save fail when it tries to create
    // the file.
    QVERIFY(QDir().mkpath(path));
    QFile inside(path + u"/guardado.txt"_s);
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("sigue aquí");
    inside.close();

    QVERIFY(!w.save(false));
    // The message names the target path in native separators.
    QVERIFY(dialogs.lastMessage().startsWith(u"No se puede crear el archivo \""_s +
                                             QDir::toNativeSeparators(path)));
    // The directory and its content are untouched after the failure.
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(readAll(path + u"/guardado.txt"_s), QByteArray("sigue aquí"));
    // The failed save leaves no temporary or backup entry behind in Reportes.
    QCOMPARE(QDir(m_reportes).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"NotaPI.vtr"_s});
    QVERIFY(w.isWindowModified());
    dialogs.answerNo();
    w.reject();
}

void TestDesigner::designButtonOpensModallyWithTheScreensData() {
    const QString path = copyNotaPI();
    vt::test::FakeDialogs dialogs;
    ReportDesigner designer; // the main window's frxDesigner1
    // Constructing a ReportDesigner registers it as the instance that design buttons use.
    QCOMPARE(ReportDesigner::instance(), &designer);
    QWidget screen;
    auto* locked = new QPushButton(u"Modificar Reporte"_s, &screen);
    // A button set up with false is disabled; the lambda returns the template path on demand.
    setUpDesignButton(locked, false, [path] { return path; });
    QVERIFY(!locked->isEnabled());

    auto* button = new QPushButton(u"Modificar Reporte"_s, &screen);
    setUpDesignButton(
        button, true, [path] { return path; }, fillNotaPI);
    QVERIFY(button->isEnabled());
    screen.show();
    bool seen = false;
    QStringList fields;
    // Queued before the click, because the click opens a modal window and does not return until it
    // closes; the timer runs inside that window's event loop.
    QTimer::singleShot(0, this, [&] {
        auto* w = qobject_cast<DesignerWindow*>(QApplication::activeModalWidget());
        seen = w && w->isModal() && w->windowTitle().contains(u"NotaPI.vtr"_s);
        if (!w)
            return;
        QTreeWidget* tree = w->datasetTree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            fields << tree->topLevelItem(i)->text(0) + u'.' + tree->topLevelItem(i)->child(0)->text(0);
        // Closing the window lets the click return.
        w->reject();
    });
    button->click();
    QVERIFY(seen);
    QCOMPARE(fields, (QStringList{u"DSConLetra.conletra"_s, u"DSDatosEmpresa.NombreEmpresa"_s,
                                  u"DSQClientes.RFC"_s, u"DSQTicket.saldo"_s}));
}

void TestDesigner::fieldDroppedFromTheDatasetList() {
    const QString path = copyNotaPI();
    vt::test::FakeDialogs dialogs;
    ReportDesigner designer;
    Report r;
    QVERIFY(r.loadFromFile(path));
    fillNotaPI(r);
    DesignerWindow w(r, &designer);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QTreeWidget* tree = w.datasetTree();
    // value(0) gives null when no item has that exact name.
    QTreeWidgetItem* ticket = tree->findItems(u"DSQTicket"_s, Qt::MatchExactly).value(0);
    QVERIFY(ticket);
    QTreeWidgetItem* field = nullptr;
    for (int i = 0; i < ticket->childCount(); ++i)
        if (ticket->child(i)->text(0) == u"NomUsuario")
            field = ticket->child(i);
    QVERIFY(field);
    // The tree model's own mime data is the payload a real drag from the list would carry;
    // mimeData's caller owns it, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->indexFromItem(field)}));
    QVERIFY(mime);

    // Dropped 20 mm across and 1 mm down the "Lineas" band.
    BandItem* band = w.scene()->bandItem(refOf(*w.document(), u"Cantidad"_s).band);
    QVERIFY(band);
    w.view()->ensureVisible(band);
    // Offsets of 20.2 and 1.1 mm; the drop is expected to land on whole millimetres, 20 and 1.
    const QPoint at = w.view()->mapFromScene(band->area().topLeft() + QPointF(20.2, 1.1));
    // Enter, move and drop are each sent and must each be accepted, as in a real drag.
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w.view()->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w.view()->viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w.view()->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    const Band* lineas = w.document()->band(band->path());
    // The dropped field is appended as the band's last object and refers to the field by dataset
    // and quoted column name.
    const ReportObject& added = lineas->objects.last();
    QCOMPARE(added.text, u"[DSQTicket.\"NomUsuario\"]"_s);
    QCOMPARE(added.x, 20.0);
    QCOMPARE(added.y, 1.0);
    // The panel switches to the new object.
    QTRY_COMPARE(w.properties()->target().object, int(lineas->objects.size()) - 1);

    // Prepares a copy carrying the designer's layout, so the original report is not changed.
    Report copy = r;
    copy.layout() = w.document()->layout();
    copy.prepare();
    // The preview's rendering: the field prints its value on the ticket's line.
    QVERIFY(copy.toText().contains(u"\"ANA LÓPEZ\"\n"_s));
    dialogs.answerNo();
    w.reject();

    // Pictures of the designer for the manual.
    if (const QString shots = qEnvironmentVariable("VORLIM_DESIGNER_SHOTS"); !shots.isEmpty()) {
        Report shown;
        QVERIFY(shown.loadFromFile(path));
        fillNotaPI(shown);
        DesignerWindow d(shown, &designer);
        d.resize(1280, 860);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.scene()->selectRefs({refOf(*d.document(), u"Total"_s)});
        QApplication::processEvents();
        QVERIFY(d.grab().save(shots + u"/designer-notapi.png"_s));
        // An index of -1 refers to the band itself rather than one of its objects.
        d.scene()->selectRefs({DesignRef{refOf(*d.document(), u"Cantidad"_s).band, -1}});
        d.view()->setZoom(2.2);
        d.view()->centerOn(d.scene()->bandItem(refOf(*d.document(), u"Cantidad"_s).band));
        QApplication::processEvents();
        QVERIFY(d.grab().save(shots + u"/designer-notapi-band.png"_s));
    }
}

// The designer draws each object where the engine prints it: the paper's left
// edge is x 0, and inside a band the offset from the band's top is the same.
void TestDesigner::designerPlacesObjectsWhereTheyPrint() {
    const QString path = copyNotaPI();
    ReportDesigner designer;
    Report r;
    QVERIFY(r.loadFromFile(path));
    fillNotaPI(r);
    // Prepared before the designer opens, so the printed rectangles can be compared with the
    // canvas.
    r.prepare();
    DesignerWindow w(r, &designer);
    const QList<PreparedObject>& printed = r.prepared().pages[0].objects;
    const BandPath title = refOf(*w.document(), u"Empresa"_s).band;
    const Band* band = w.document()->band(title);
    const QRectF area = w.scene()->bandItem(title)->area();
    // Printed y values include the top margin; the canvas measures from the band's top, so the
    // margin is subtracted from the printed value below.
    const double pageTop = r.layout().page.topMargin;
    for (int i = 0; i < band->objects.size(); ++i) {
        const ReportObject& o = band->objects[i];
        // Only text objects are compared.
        if (o.kind != ObjectKind::Text)
            continue;
        // Printed objects are found by name, since their order on the page need not match the
        // band's.
        const auto p = std::find_if(printed.begin(), printed.end(),
                                    [&](const PreparedObject& po) { return po.name == o.name; });
        // The object's name becomes the failure text when it was not printed.
        QVERIFY2(p != printed.end(), qPrintable(o.name));
        ObjectItem* item = w.scene()->objectItem(DesignRef{title, i});
        // The item's origin in scene coordinates is where the canvas draws it.
        const QPointF shown = item->mapToScene(QPointF(0, 0));
        // Scene x and printed x are compared directly, since both start at the paper's left edge.
        QCOMPARE(shown.x(), p->rect.left());
        // The title band's top on the canvas is compared with the top margin on paper.
        QCOMPARE(shown.y() - area.top(), p->rect.top() - pageTop);
        QCOMPARE(item->objectRect().width(), p->rect.width());
    }
}

void TestDesigner::opensInsideTheScreenAtThePagesTopLeft_data() {
    QTest::addColumn<QString>("plantilla");
    // One row per paper shape: a roll, a portrait letter page and a landscape letter page.
    QTest::newRow("80 mm roll") << u"NotaPI.vtr"_s;
    QTest::newRow("letter, portrait") << u"CorteDeCaja.vtr"_s;
    QTest::newRow("letter, landscape") << u"CatalogoDePartes.vtr"_s;
}

// "Modificar Reporte" opens the designer inside the screen's available area
// (its frame, title bar and scroll bars included), on the page's top-left
// corner rather than the middle of the page; the user's scrolling is kept.
void TestDesigner::opensInsideTheScreenAtThePagesTopLeft() {
    QFETCH(QString, plantilla);
    const QString path = m_reportes + u'/' + plantilla;
    // No earlier copy exists here, because init has just emptied the folder.
    QVERIFY(QFile::copy(sourceDir() + u"/templates/"_s + plantilla, path));
    ReportDesigner designer;
    Report r;
    QVERIFY(r.loadFromFile(path));
    QWidget owner;
    // A smaller owner window; the designer still has to fit the screen rather than the owner.
    owner.resize(900, 500);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    DesignerWindow w(r, &designer, &owner);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    // The available geometry leaves out areas the desktop reserves, such as panels.
    const QRect screen = w.screen()->availableGeometry();
    // The frame geometry includes the title bar and border, so the whole window must fit.
    const QRect frame = w.frameGeometry();
    QVERIFY2(
        screen.contains(frame),
        qPrintable(u"%1,%2 %3x%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    DesignView* view = w.view();
    // Scene point (0,0) is the page's top-left corner, and it must be visible in the viewport.
    const QPoint corner = view->mapFromScene(QPointF(0, 0));
    QVERIFY2(view->viewport()->rect().contains(corner),
             qPrintable(u"page corner at %1,%2"_s.arg(corner.x()).arg(corner.y())));
    // Scrolled by the user, it stays there when the window changes size.
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int scrolled = view->verticalScrollBar()->value();
    // Leaves any maximized state, so the resize below takes effect.
    w.showNormal();
    w.resize(w.width() - 50, w.height() - 50);
    QApplication::processEvents();
    // Only whether the view is still scrolled down is compared, not the exact value, since
    // resizing can change the scroll range.
    QCOMPARE(view->verticalScrollBar()->value() > 0, scrolled > 0);
}

namespace {

// The object of a prepared page (or of the page editor's document) printing `name`.
int indexOf(const PreparedPage& page, const QString& name) {
    // Returns -1 when no object has that name; callers check for this before indexing.
    for (int i = 0; i < page.objects.size(); ++i)
        if (page.objects[i].name == name)
            return i;
    return -1;
}

QString pdfText(const QString& pdf) {
    QProcess p;
    // pdftotext with -layout keeps the page's line layout, and "-" sends the text to standard
    // output.
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    // If the program cannot start, or does not finish within 30 s, the result is an empty string.
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// Runs `step` on the page editor the preview opens, once it is showing; the
// editor is always closed, so a failed step cannot leave the test waiting.
void onPageEditor(std::function<void(PageEditorWindow&)> step) {
    // Queued before the call that opens the editor, so the lambda runs inside the editor's modal
    // event loop.
    QTimer::singleShot(0, [step] {
        auto* editor = qobject_cast<PageEditorWindow*>(QApplication::activeModalWidget());
        if (!editor) {
            // The editor may not be modal yet; this retries every 20 ms until it is.
            QTimer::singleShot(20, [step] { onPageEditor(step); });
            return;
        }
        step(*editor);
        // A step that returned early leaves the editor open, and rejecting it ends the modal loop
        // so the test goes on.
        if (editor->isVisible())
            editor->reject();
    });
}

} // namespace

// A note with a typo is corrected in the preview: "Editar" opens the page on the
// designer's canvas, where a text is selected and changed in the panel, an
// object is dragged with the mouse and another one deleted with the Delete key;
// after "Aceptar" the preview, its printing and its PDF export use the edited
// page. A second edit cancelled, and a third closed with changes and "No" to
// keeping them, change nothing.
void TestDesigner::previewEditsThePreparedPage() {
    const QString path = copyNotaPI();
    vt::test::FakeDialogs dialogs;
    Report r;
    QVERIFY(r.loadFromFile(path));
    fillNotaPI(r);
    r.prepare();
    // A copy of the first page, kept for comparison after the preview's page has been replaced.
    const PreparedPage original = r.prepared().pages[0];
    const int descripcion = indexOf(original, u"Descripcion"_s);
    const int gracias = indexOf(original, u"Gracias"_s);
    QVERIFY(descripcion >= 0 && gracias >= 0 && indexOf(original, u"Telefonos"_s) >= 0);
    QCOMPARE(original.objects[descripcion].text, u"FIL-001 FILTRO DE ACEITE"_s);

    ReportPreview preview(r);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* editar = preview.findChild<QToolButton*>(u"BtnEditar"_s);
    QVERIFY(editar && editar->isVisible() && editar->isEnabled());

    // This message stays unless the editor step runs; check keeps only the first failure found
    // inside the step.
    QString failure = u"the page editor did not open"_s;
    onPageEditor([&](PageEditorWindow& w) {
        failure.clear();
        auto check = [&](bool ok, const char* what) {
            if (!ok && failure.isEmpty())
                failure = QString::fromLatin1(what);
            return ok;
        };
        w.scene()->rebuildNow();
        // The text: selected on the canvas, changed in the panel.
        const DesignRef text{{0}, descripcion};
        ObjectItem* item = w.scene()->objectItem(text);
        if (!check(item, "no item for the description"))
            return;
        w.view()->ensureVisible(item);
        QWidget* viewport = w.view()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          w.view()->mapFromScene(item->mapToScene(QPointF(3, 2))));
        if (!check(w.properties()->target() == text, "a click does not select the description"))
            return;
        auto* box = w.properties()->findChild<QPlainTextEdit*>(u"PropTexto"_s);
        if (!check(box && box->toPlainText() == u"FIL-001 FILTRO DE ACEITE"_s,
                   "the panel shows no printed text"))
            return;
        // As in the designer, setting the panel's text edits the object.
        box->setPlainText(u"FIL-011 FILTRO DE AIRE"_s);
        // The thanks: dragged 5 mm right and 2 mm down.
        ObjectItem* thanks = w.scene()->objectItem(DesignRef{{0}, gracias});
        if (!check(thanks, "no item for the thanks"))
            return;
        w.view()->ensureVisible(thanks);
        // Grabs the thanks 30 mm in from its left, inside its rectangle.
        const QPointF start = thanks->mapToScene(QPointF(30, 2));
        const QPoint from = w.view()->mapFromScene(start);
        const QPoint to = w.view()->mapFromScene(start + QPointF(5, 2));
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        QApplication::processEvents();
        // The telephones: selected and deleted with the key.
        w.scene()->rebuildNow();
        w.scene()->selectRefs({DesignRef{{0}, indexOf(original, u"Telefonos"_s)}});
        w.view()->setFocus();
        QTest::keyClick(w.view(), Qt::Key_Delete);
        w.scene()->rebuildNow();
        // A click at scene point (1,1), near the page's corner, selects the page itself.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, w.view()->mapFromScene(QPointF(1, 1)));
        // A second Delete with the page selected must not remove the page or anything else; the
        // count below expects just one object fewer.
        QTest::keyClick(w.view(), Qt::Key_Delete); // the page itself is not deleted
        if (!check(w.isModified(), "no change recorded"))
            return;
        w.findChild<QAction*>(u"ActAceptar"_s)->trigger();
    });
    // Opens the editor modally; the queued step does the edits and accepts.
    QTest::mouseClick(editar, Qt::LeftButton);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const PreparedPage edited = preview.prepared().pages[0];
    QCOMPARE(edited.objects.size(), original.objects.size() - 1);
    QCOMPARE(indexOf(edited, u"Telefonos"_s), -1);
    const PreparedObject& d = edited.objects[indexOf(edited, u"Descripcion"_s)];
    QCOMPARE(d.text, u"FIL-011 FILTRO DE AIRE"_s);
    // Changing the text keeps the object's rectangle.
    QCOMPARE(d.rect, original.objects[descripcion].rect);
    const PreparedObject& g = edited.objects[indexOf(edited, u"Gracias"_s)];
    // Where the mouse let it go, to the pixel.
    QVERIFY(qAbs(g.rect.left() - original.objects[gracias].rect.left() - 5) < 0.2);
    QVERIFY(qAbs(g.rect.top() - original.objects[gracias].rect.top() - 2) < 0.2);
    QCOMPARE(g.rect.size(), original.objects[gracias].rect.size());
    QCOMPARE(g.font, original.objects[gracias].font);
    QCOMPARE(g.text, original.objects[gracias].text);
    // The report the screen prepared is untouched; the preview prints and exports its own pages.
    QCOMPARE(r.prepared().pages[0].objects.size(), original.objects.size());

    const QString pdf = m_home.filePath(u"nota.pdf"_s);
    // Queues the file name that the PDF export's save dialog will receive.
    dialogs.answerFile(pdf);
    QTest::mouseClick(preview.findChild<QToolButton*>(u"BtnPdf"_s), Qt::LeftButton);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(u"FIL-011 FILTRO DE AIRE"_s), qPrintable(text));
    // The phone number went with the deleted Telefonos object.
    QVERIFY2(!text.contains(u"443 312 0000"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"FILTRO DE ACEITE"_s), qPrintable(text));

    // Cancelled, then closed with a change and not kept: the page stays as it was.
    const QString before = preview.prepared().toText();
    // Deletes an object, then cancels; the page must stay as it was.
    onPageEditor([](PageEditorWindow& w) {
        w.scene()->rebuildNow();
        w.scene()->selectRefs({DesignRef{{0}, 0}});
        w.scene()->deleteSelection();
        w.findChild<QAction*>(u"ActCancelar"_s)->trigger();
    });
    // editCurrentPage returns false when the editor was not accepted.
    QVERIFY(!preview.editCurrentPage());
    QCOMPARE(preview.prepared().toText(), before);
    // Queued for the prompt that Escape raises when there are changes.
    dialogs.answerNo();
    onPageEditor([](PageEditorWindow& w) {
        w.scene()->rebuildNow();
        w.scene()->selectRefs({DesignRef{{0}, 0}});
        w.scene()->deleteSelection();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    QVERIFY(!preview.editCurrentPage());
    // No answer left over shows that the prompt appeared and was answered.
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QCOMPARE(preview.prepared().toText(), before);
}

// A report that does not allow editing shows the button greyed, or no button.
void TestDesigner::previewWithoutEditing() {
    const QString path = copyNotaPI();
    // NotAllowed shows a disabled button; NoButton hides it.
    for (PageEditing e : {PageEditing::NotAllowed, PageEditing::NoButton}) {
        Report r;
        // Set before loading, to check that loading a template keeps the setting.
        r.setPageEditing(e);
        QVERIFY(r.loadFromFile(path)); // the setting survives a load
        fillNotaPI(r);
        r.prepare();
        QCOMPARE(r.pageEditing(), e);
        ReportPreview preview(r);
        preview.show();
        auto* editar = preview.findChild<QToolButton*>(u"BtnEditar"_s);
        QVERIFY(editar);
        // Only NotAllowed leaves the button visible.
        QCOMPARE(editar->isVisible(), e == PageEditing::NotAllowed);
        QVERIFY(!editar->isEnabled());
        // Calling the edit directly is refused too, not just the button.
        QVERIFY(!preview.editCurrentPage());
    }
}

// Creates the QApplication that the widgets need, then runs the slots.
QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
