/*
 * Checks the keyboard and sizing rules that Teclas::install and instalarTamanos put on the whole
 * application. Those rules cover how Tab leaves a grid, how Enter picks a button, date boxes and
 * cell editors in the Tab chain, a handler deferred until the window is active again, dialog width
 * and PDF export names. initTestCase installs both once, and every test relies on it having run
 * first. Each test builds its own widgets and waits for its window to be active before sending
 * keys, because focus and key delivery need an active window.
 */
#include "platform/report/ui/preview.h"
#include "platform/ui/activation.h"
#include "platform/ui/grid_editor.h"
#include "platform/ui/tamanos.h"
#include "platform/ui/teclas.h"
#include "platform/ui/ventanas.h"
#include "tests/support/fake_dialogs.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A window with a box, a grid of 4×3 and a button, in that Tab order.
struct Ventana {
    QWidget w;
    // Children are created in member order, which Qt also uses as their Tab order: box, grid,
    // button.
    QLineEdit* antes = new QLineEdit(&w);
    QTableView* grid = new QTableView(&w);
    QPushButton* despues = new QPushButton(u"Aceptar"_s, &w);
    // Four rows and three columns, left empty until a test fills the items.
    QStandardItemModel modelo{4, 3};
    Ventana() {
        auto* l = new QVBoxLayout(&w);
        l->addWidget(antes);
        l->addWidget(grid);
        l->addWidget(despues);
        grid->setModel(&modelo);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
};

// Counts the button's clicked signals while accion runs. The lambda captures n by reference, so
// the connection is removed, with b as receiver, before n goes out of scope.
int veces(QAbstractButton* b, const std::function<void()>& accion) {
    int n = 0;
    QObject::connect(b, &QAbstractButton::clicked, b, [&n] { ++n; });
    accion();
    QObject::disconnect(b, &QAbstractButton::clicked, b, nullptr);
    return n;
}

} // namespace

class TestTeclas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed once for the application, so every test below runs with both rules in place.
    void initTestCase() {
        vt::ui::Teclas::install(qApp);
        vt::ui::instalarTamanos(qApp);
    }

    void tabSaleDelGridSinMoverLaFila_data() {
        QTest::addColumn<int>("disparadores");
        QTest::addColumn<bool>("editables");
        QTest::addColumn<bool>("sale");
        // The grid must give up Tab when it has no edit triggers, or when its cells cannot be
        // edited. Only a grid whose cells can be typed in keeps Tab.
        QTest::newRow("no edit triggers") << int(QAbstractItemView::NoEditTriggers) << true << true;
        QTest::newRow("cells that cannot be typed in")
            << int(QAbstractItemView::AllEditTriggers) << false << true;
        QTest::newRow("cells typed in") << int(QAbstractItemView::AllEditTriggers) << true << false;
    }
    void tabSaleDelGridSinMoverLaFila() {
        QFETCH(int, disparadores);
        QFETCH(bool, editables);
        QFETCH(bool, sale);
        Ventana v;
        v.grid->setEditTriggers(QAbstractItemView::EditTriggers(disparadores));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                auto* item = new QStandardItem(u"%1,%2"_s.arg(r).arg(c));
                item->setEditable(editables);
                v.modelo.setItem(r, c, item);
            }
        struct Paso {
            Qt::KeyboardModifiers mods;
            QWidget* destino;
        };
        // Each pass starts in the grid: Tab must reach the button, and Shift+Tab the box before
        // the grid.
        for (const Paso& p : {Paso{Qt::NoModifier, v.despues}, Paso{Qt::ShiftModifier, v.antes}}) {
            v.grid->setFocus();
            v.grid->setCurrentIndex(v.modelo.index(3, 2)); // the last cell: Tab would wrap to the first
            // A middle cell gives Tab a next cell in the same row, so a move inside the grid can
            // be seen.
            if (!sale)
                v.grid->setCurrentIndex(v.modelo.index(1, 1));
            const QModelIndex antes = v.grid->currentIndex();
            QTest::keyClick(v.grid, Qt::Key_Tab, p.mods);
            if (sale) {
                QCOMPARE(QApplication::focusWidget(), p.destino);
                // Leaving the grid must not move its current cell, which Qt's own Tab handling
                // would do.
                QCOMPARE(v.grid->currentIndex(), antes);
            } else {
                // A grid typed in keeps Tab for moving between its cells.
                QVERIFY(v.grid->isAncestorOf(QApplication::focusWidget()) ||
                        QApplication::focusWidget() == v.grid);
                QVERIFY(v.grid->currentIndex() != antes);
                // Closes any editor the Tab opened, so the next pass starts from the grid with no
                // edit pending.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
        }
    }

    // Enter on the button with the focus presses that button: on a screen, and in
    // a dialog whose default button is another one; Enter typed in a box of the
    // dialog still presses the default button.
    void enterPulsaElBotonConElFoco() {
        Ventana v;
        v.despues->setFocus();
        QCOMPARE(veces(v.despues, [&] { QTest::keyClick(v.despues, Qt::Key_Return); }), 1);
        // Keypad Enter arrives with the keypad modifier and must act like Return. A disabled
        // button must not be pressed.
        QCOMPARE(veces(v.despues, [&] { QTest::keyClick(v.despues, Qt::Key_Enter, Qt::KeypadModifier); }), 1);
        v.despues->setEnabled(false);
        QCOMPARE(veces(v.despues, [&] { QTest::keyClick(v.despues, Qt::Key_Return); }), 0);

        QDialog d;
        auto* caja = new QLineEdit(&d);
        auto* otro = new QPushButton(u"Otro"_s, &d);
        // Only aceptar is default, so the dialog's own Return handling would press aceptar even
        // with the focus on otro.
        otro->setAutoDefault(false);
        auto* aceptar = new QPushButton(u"Aceptar"_s, &d);
        aceptar->setDefault(true);
        auto* l = new QHBoxLayout(&d);
        l->addWidget(caja);
        l->addWidget(otro);
        l->addWidget(aceptar);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        otro->setFocus();
        QCOMPARE(veces(otro, [&] { QTest::keyClick(otro, Qt::Key_Return); }), 1);
        QVERIFY(d.isVisible());
        caja->setFocus();
        // In a line edit there is no focused button, so Enter still goes to the dialog's default
        // button.
        QCOMPARE(veces(aceptar, [&] { QTest::keyClick(caja, Qt::Key_Return); }), 1);
    }

    // A date box is one Tab stop both ways, with or without the time.
    void cajaDeFechaEsUnaParada() {
        // Qt's date box moves between its sections on Tab, and the second format has more
        // sections. Both must still be a single stop.
        for (const QString& formato : {u"dd/MM/yyyy"_s, u"dd/MM/yyyy HH:mm"_s}) {
            QWidget w;
            auto* antes = new QLineEdit(&w);
            auto* fecha = new QDateTimeEdit(&w);
            fecha->setDisplayFormat(formato);
            auto* despues = new QLineEdit(&w);
            auto* l = new QVBoxLayout(&w);
            l->addWidget(antes);
            l->addWidget(fecha);
            l->addWidget(despues);
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            antes->setFocus();
            QTest::keyClick(antes, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), fecha);
            QTest::keyClick(fecha, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), despues);
            // A real Shift+Tab arrives as Backtab with Shift held, so the test sends it that way.
            QTest::keyClick(despues, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), fecha);
            QTest::keyClick(fecha, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), antes);
        }
    }

    // The editor laid over a grid's cell is no Tab stop: Shift+Tab from the
    // button after the grid goes to the grid, not into the open editor.
    void editorSobreCeldaNoEsParada() {
        QWidget w;
        auto* grid = new QTableWidget(3, 3, &w);
        // With no edit triggers, only the overlay edits cells.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto* editor = new vt::ui::CellOverlay(grid);
        auto* boton = new QPushButton(u"Borrar"_s, &w);
        auto* l = new QVBoxLayout(&w);
        l->addWidget(grid);
        l->addWidget(boton);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Opening the overlay gives its edit the focus, as the next check confirms.
        editor->openAt(1, 1, u"12"_s);
        QCOMPARE(QApplication::focusWidget(), editor->edit());
        boton->setFocus();
        QTest::keyClick(boton, Qt::Key_Backtab, Qt::ShiftModifier);
        // The overlay was created after the grid but before the button, so it sits between them in
        // the focus chain. Shift+Tab must skip it and land on the grid itself.
        QCOMPARE(QApplication::focusWidget(), grid);
    }

    // A step's dialogs over a screen: its handler runs once the window is active
    // again with no modal dialog left.
    void alVolverActivaEsperaALosDialogos() {
        QMainWindow main;
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        auto* pantalla = new QWidget;
        area->addSubWindow(pantalla)->show();
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        int corridas = 0;
        bool conModal = false;
        QDialog dialogo(&main);
        dialogo.setModal(true);
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
        // Registered while the modal dialog is up, which is the case the handler must wait out.
        vt::ui::alVolverActiva(pantalla, [&] {
            ++corridas;
            conModal = QApplication::activeModalWidget() != nullptr;
        });
        // The main window becomes active while the modal dialog is still open, and the handler
        // must not run yet.
        main.activateWindow(); // a window manager's stray activation while the dialog is open
        QApplication::processEvents();
        QCOMPARE(corridas, 0);
        dialogo.hide();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // QTRY_COMPARE because the handler may run from a queued event after the activation.
        QTRY_COMPARE(corridas, 1);
        // When the handler runs, no modal dialog may be left.
        QVERIFY(!conModal);
        QWidget otra;
        otra.show();
        otra.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&otra));
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // Leaving and coming back does not run it again, so the handler fires only once.
        QCOMPARE(corridas, 1); // once
    }

    // A dialog opens wide enough for its title, program name included.
    void dialogoConTituloEntero() {
        QWidget padre;
        padre.resize(900, 600);
        padre.show();
        QDialog d(&padre);
        d.setWindowTitle(u"Configuración Facturación de la sucursal"_s);
        (new QVBoxLayout(&d))->addWidget(new QLineEdit(&d));
        d.show();
        // Checks that the computed title width is substantial, so the width check below is not met
        // trivially.
        QVERIFY(vt::ui::anchoTitulo(&d) > 200);
        QVERIFY2(d.width() >= vt::ui::anchoTitulo(&d),
                 qPrintable(u"%1 < %2"_s.arg(d.width()).arg(vt::ui::anchoTitulo(&d))));
    }

    void pdfLlevaSuExtension_data() {
        QTest::addColumn<QString>("elegido");
        QTest::addColumn<QString>("escrito");
        QTest::newRow("without") << u"catalogo"_s << u"catalogo.pdf"_s;
        // A .pdf ending is kept in any letter case. A name with another suffix still gets .pdf
        // added after it.
        QTest::newRow("with") << u"catalogo.pdf"_s << u"catalogo.pdf"_s;
        QTest::newRow("upper case") << u"CATALOGO.PDF"_s << u"CATALOGO.PDF"_s;
        QTest::newRow("other dot") << u"corte.12"_s << u"corte.12.pdf"_s;
    }
    void pdfLlevaSuExtension() {
        QFETCH(QString, elegido);
        QFETCH(QString, escrito);
        QTemporaryDir dir;
        // Answers the save dialog with the chosen path and records any message box. The empty
        // message list below means the export reported no error.
        vt::test::FakeDialogs dialogos;
        dialogos.answerFile(dir.filePath(elegido));
        // An empty prepared report is enough, since only the file name handling is under test.
        vt::report::ui::ReportPreview vista(vt::report::PreparedReport{}, u"Catálogo"_s, QString());
        vista.findChild<QToolButton*>(u"BtnPdf"_s)->click();
        QVERIFY2(dialogos.messages().isEmpty(), qPrintable(dialogos.messages().join(u'|')));
        QVERIFY(QFile::exists(dir.filePath(escrito)));
        // The file must not also be written under the name as typed.
        if (elegido != escrito)
            QVERIFY(!QFile::exists(dir.filePath(elegido)));
    }
};

QTEST_MAIN(TestTeclas)
#include "tst_teclas.moc"
