// Dialogs and messages open over the window that asked for them, also at their
// second showing, after that window moved, and when they belong to no window.
#include "platform/ui/dialogs.h"
#include "platform/ui/tamanos.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A screen of the main window's area: one box to hold the focus.
QWidget* pantalla(QMdiArea* area, const QRect& donde, const QString& nombre) {
    // The widget is built empty and only then handed to the area, which wraps it in a
    // QMdiSubWindow. That wrapper becomes its parent, and both centroEnPantalla and the focus
    // steps of sobreQuienPide reach the subwindow through parentWidget().
    auto* w = new QWidget;
    w->setObjectName(nombre);
    auto* l = new QVBoxLayout(w);
    auto* caja = new QLineEdit(w);
    caja->setObjectName(nombre + u"_caja"_s);
    l->addWidget(caja);
    QMdiSubWindow* sub = area->addSubWindow(w);
    sub->show();
    // The geometry is set after show() and is measured from the subwindow's parent inside the
    // area. For QRect(360, 240, 320, 220) the subwindow spans x 360..679 and y 240..459 there.
    sub->setGeometry(donde);
    return w;
}

// Maps the subwindow's position from its parent to global coordinates and takes the centre of a
// rect of its size. For B at (360, 240) with size 320×220 that centre is (519, 349) past the
// parent's global origin, because QRect::center() uses the inclusive right and bottom edges.
QPoint centroEnPantalla(const QWidget* screen) {
    auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    return QRect(sub->parentWidget()->mapToGlobal(sub->pos()), sub->size()).center();
}

// How far the centre of the dialog's frame lies from `centro`.
int distancia(const QWidget* dialogo, const QPoint& centro) {
    // manhattanLength is |dx| + |dy|. A frame centre off by (3, 1) gives 4, the most that
    // sobreQuienPide accepts.
    return (dialogo->frameGeometry().center() - centro).manhattanLength();
}

} // namespace

class TestDialogosColocados : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test slot, so every dialog below opens with these sizes and this
    // display name already set.
    void initTestCase() {
        vt::ui::instalarTamanos(qApp);
        QGuiApplication::setApplicationDisplayName(u"Vorlim Tamberio"_s); // as the program names itself
    }
    void sobreQuienPide_data();
    void sobreQuienPide();
    void dentroDeLaPantalla();
    void colocadoPorLaPantalla();
};

// Each row runs sobreQuienPide once, and `como` picks which of its four ways opens the dialog.
void TestDialogosColocados::sobreQuienPide_data() {
    QTest::addColumn<QString>("como");
    QTest::newRow("a dialog of no window, asked from each screen") << u"sin padre"_s;
    QTest::newRow("a dialog of one screen") << u"con padre"_s;
    QTest::newRow("a message of the dialog service") << u"mensaje"_s;
    QTest::newRow("a question of the dialog service") << u"pregunta"_s;
}

// Shown three times: from the first screen, from the second, and from the
// second once the main window moved.
void TestDialogosColocados::sobreQuienPide() {
    QFETCH(QString, como);
    const QRect espacio = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow principal;
    auto* area = new QMdiArea;
    principal.setCentralWidget(area);
    principal.setGeometry(espacio.left() + 40, espacio.top() + 30, 720, 520);
    principal.show();
    QVERIFY(QTest::qWaitForWindowActive(&principal));
    // A's centre is (149, 109) and B's is (519, 349) in the area, so a dialog centred over the
    // wrong screen lies hundreds of pixels off and fails the 4 px check.
    QWidget* a = pantalla(area, QRect(0, 0, 300, 220), u"A"_s);
    QWidget* b = pantalla(area, QRect(360, 240, 320, 220), u"B"_s);

    // One parentless dialog serves all three showings, so the second and third test a dialog that
    // has already been shown once. Nothing ties it to A or B, and it is still expected to open
    // over the screen holding focus.
    QDialog sinPadre;
    sinPadre.setWindowTitle(u"Tipo de Cambio"_s);
    (new QVBoxLayout(&sinPadre))->addWidget(new QLabel(u"Tipo de cambio del dólar"_s, &sinPadre));

    struct Paso {
        QWidget* quien;
        QPoint mover; // the main window's move before this showing
    };
    // A null `mover` means no move. The third step reuses B after the window moves by (30, 20).
    const Paso pasos[] = {{a, {}}, {b, {}}, {b, {30, 20}}};
    for (const Paso& paso : pasos) {
        if (!paso.mover.isNull())
            principal.move(principal.pos() + paso.mover);
        // Lets the move be applied before the centre is measured.
        QApplication::processEvents();
        // The dialog of the step before took activation, so the main window is made active again
        // before the focus is set.
        principal.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(paso.quien->parentWidget()));
        paso.quien->findChild<QLineEdit*>()->setFocus();
        // Focus arrives through the event loop, so QTRY_VERIFY polls until the screen's box really
        // holds it.
        QTRY_VERIFY(QApplication::focusWidget() == paso.quien->findChild<QLineEdit*>());
        // Measured after the move, so the third step expects the moved position.
        const QPoint centro = centroEnPantalla(paso.quien);

        QPointer<QWidget> visto;
        int lejos = -1;
        // Runs inside the event loop of the blocking call below. It reads the modal widget then
        // showing, records its distance and closes it so that the call returns.
        auto mirar = [&] {
            visto = QApplication::activeModalWidget();
            if (!visto)
                return;
            lejos = distancia(visto, centro);
            visto->close();
        };
        if (como == u"sin padre") {
            // The zero timer is queued before the blocking call and fires only once that call's
            // event loop runs, after the dialog is shown.
            QTimer::singleShot(0, this, mirar);
            sinPadre.exec();
        } else if (como == u"con padre") {
            // Parented to the screen and destroyed at the end of each step, so every showing is a
            // fresh dialog.
            QDialog propio(paso.quien);
            propio.resize(260, 120);
            QTimer::singleShot(0, this, mirar);
            propio.exec();
        } else if (como == u"mensaje") {
            QTimer::singleShot(0, this, mirar);
            // information() and question() block like exec(), and the queued `mirar` closes
            // whatever modal widget they show.
            vt::ui::dialogs().information(paso.quien, u"Cambios Guardados!"_s);
        } else {
            QTimer::singleShot(0, this, mirar);
            vt::ui::dialogs().question(paso.quien, u"¿Estas seguro de realizar el pago?"_s);
        }
        QVERIFY2(lejos >= 0, "the dialog did not open");
        QVERIFY2(lejos <= 4,
                 qPrintable(u"%1 px from the centre of %2"_s.arg(lejos).arg(paso.quien->objectName())));
    }
}

// Over a screen near the screen's edge, the whole dialog stays on the screen.
void TestDialogosColocados::dentroDeLaPantalla() {
    const QRect espacio = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow principal;
    auto* area = new QMdiArea;
    principal.setCentralWidget(area);
    // The window fills the available area except 10 px on the right and bottom.
    principal.setGeometry(espacio.adjusted(0, 0, -10, -10));
    principal.show();
    QVERIFY(QTest::qWaitForWindowActive(&principal));
    // The screen sits in the area's bottom-right corner at 120×90. A 500×300 dialog centred on it
    // would run past the right and bottom edges of the available area.
    QWidget* rincon = pantalla(area, QRect(area->width() - 120, area->height() - 90, 120, 90), u"R"_s);
    // Lets the subwindow's geometry take effect before the dialog is placed.
    QApplication::processEvents();
    QDialog dialogo(rincon);
    dialogo.resize(500, 300);
    QRect donde;
    QTimer::singleShot(0, this, [&] {
        // The frame geometry is read while the dialog is shown, after any placement has been done.
        donde = dialogo.frameGeometry();
        dialogo.close();
    });
    dialogo.exec();
    QVERIFY2(
        espacio.contains(donde),
        qPrintable(u"(%1,%2 %3×%4)"_s.arg(donde.x()).arg(donde.y()).arg(donde.width()).arg(donde.height())));
}

// A dialog the program moves itself before showing it stays there.
void TestDialogosColocados::colocadoPorLaPantalla() {
    // A parentless dialog moved by the program before exec(); its position must come back
    // unchanged.
    QDialog dialogo;
    dialogo.resize(200, 100);
    const QPoint puesto = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(15, 25);
    dialogo.move(puesto);
    QPoint donde;
    QTimer::singleShot(0, this, [&] {
        donde = dialogo.pos();
        dialogo.close();
    });
    dialogo.exec();
    QCOMPARE(donde, puesto);
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestDialogosColocados)
#include "tst_dialogos_colocados.moc"
