// The shared date box takes a date as a clerk types it, whole, and refuses one
// that does not exist, keeping the date it had.
#include "platform/ui/caja_fecha.h"
#include "platform/ui/teclas.h"
#include "tests/support/fake_dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// leer tests the parser alone. teclear and salirYCancelar drive real date boxes fitted by
// cajaFecha, using key events in an active window.
class TestCajaFecha : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed on the application once, before any box is typed into.
    void initTestCase() { vt::ui::Teclas::install(qApp); }

    void leer_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("conHora");
        // An invalid expected date means leerFechaTecleada returns no value at all.
        QTest::addColumn<QDate>("fecha"); // invalid: refused
        QTest::addColumn<QTime>("hora");  // invalid: none typed
        const QDate marzo(2026, 3, 1);
        QTest::newRow("dd/mm/aaaa") << u"01/03/2026"_s << false << marzo << QTime();
        QTest::newRow("d/m/aaaa") << u"1/3/2026"_s << false << marzo << QTime();
        // Eight digits with no separator are read as day, month and year; seven digits or a
        // two-digit year are refused.
        QTest::newRow("ddmmaaaa") << u"01032026"_s << false << marzo << QTime();
        QTest::newRow("guiones") << u"1-3-2026"_s << false << marzo << QTime();
        QTest::newRow("puntos") << u"01.03.2026"_s << false << marzo << QTime();
        // A leap year accepts 29 February; the non-leap row below refuses it.
        QTest::newRow("bisiesto") << u"29/2/2028"_s << false << QDate(2028, 2, 29) << QTime();
        QTest::newRow("bisiesto junto") << u"29022028"_s << false << QDate(2028, 2, 29) << QTime();
        QTest::newRow("31 de abril") << u"31042026"_s << false << QDate() << QTime();
        QTest::newRow("29/02 no bisiesto") << u"29/02/2027"_s << false << QDate() << QTime();
        QTest::newRow("mes 13") << u"01/13/2026"_s << false << QDate() << QTime();
        QTest::newRow("dia 0") << u"0/3/2026"_s << false << QDate() << QTime();
        QTest::newRow("año de dos cifras") << u"1/3/26"_s << false << QDate() << QTime();
        // Each separator works alone, but mixing them in one date is refused.
        QTest::newRow("separadores distintos") << u"1/3-2026"_s << false << QDate() << QTime();
        QTest::newRow("siete cifras") << u"1032026"_s << false << QDate() << QTime();
        QTest::newRow("vacía") << QString() << false << QDate() << QTime();
        // A time may follow after a space, with or without a colon: "0905" reads as 9:05. A time
        // that does not exist refuses the whole entry, and so does a time typed into a date-only
        // box.
        QTest::newRow("con hora") << u"1/3/2026 14:30"_s << true << marzo << QTime(14, 30);
        QTest::newRow("hora sin dos puntos") << u"01032026 0905"_s << true << marzo << QTime(9, 5);
        QTest::newRow("sin hora en caja con hora") << u"1/3/2026"_s << true << marzo << QTime();
        QTest::newRow("hora que no existe") << u"1/3/2026 24:00"_s << true << QDate() << QTime();
        QTest::newRow("hora en caja sin hora") << u"1/3/2026 14:30"_s << false << QDate() << QTime();
    }
    void leer() {
        QFETCH(QString, texto);
        QFETCH(bool, conHora);
        QFETCH(QDate, fecha);
        QFETCH(QTime, hora);
        // The optional has a value exactly when the expected date is valid; on refusal nothing
        // more is compared.
        const auto leida = vt::ui::leerFechaTecleada(texto, conHora);
        QCOMPARE(leida.has_value(), fecha.isValid());
        if (!leida)
            return;
        QCOMPARE(leida->fecha, fecha);
        // The time is optional too: no time typed leaves it empty, which the data rows express as
        // an invalid QTime.
        QCOMPARE(leida->hora.has_value(), hora.isValid());
        if (leida->hora)
            QCOMPARE(*leida->hora, hora);
    }

    // Typed by keys in a box showing 17/12/2026 (10:15 where it shows the time),
    // then Tab or Enter: the box holds the date typed (the time kept where none
    // was typed), or the one it had with a message.
    void teclear_data() {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<bool>("conHora");
        QTest::addColumn<int>("salida");  // Qt::Key_Tab or Qt::Key_Return
        QTest::addColumn<QDate>("fecha"); // invalid: refused, the box keeps its date
        QTest::addColumn<QTime>("hora");  // invalid: the box keeps its time
        // Kept as int so it fits an int data column; it is cast back to Qt::Key when pressed.
        const int tab = Qt::Key_Tab, enter = Qt::Key_Return;
        QTest::newRow("01/03/2026") << u"01/03/2026"_s << false << tab << QDate(2026, 3, 1) << QTime();
        QTest::newRow("1/3/2026") << u"1/3/2026"_s << false << tab << QDate(2026, 3, 1) << QTime();
        QTest::newRow("01032026") << u"01032026"_s << false << enter << QDate(2026, 3, 1) << QTime();
        QTest::newRow("29/02/2028") << u"29/02/2028"_s << false << tab << QDate(2028, 2, 29) << QTime();
        QTest::newRow("29/2/2028") << u"29/2/2028"_s << false << tab << QDate(2028, 2, 29) << QTime();
        QTest::newRow("29022028") << u"29022028"_s << false << tab << QDate(2028, 2, 29) << QTime();
        QTest::newRow("31042026") << u"31042026"_s << false << tab << QDate() << QTime();
        QTest::newRow("29/02/2027") << u"29/02/2027"_s << false << enter << QDate() << QTime();
        QTest::newRow("con hora") << u"1/3/2026 8:05"_s << true << tab << QDate(2026, 3, 1) << QTime(8, 5);
        QTest::newRow("sólo el día en caja con hora")
            << u"1/3/2026"_s << true << tab << QDate(2026, 3, 1) << QTime();
        QTest::newRow("no existe, con hora") << u"31/4/2026 8:05"_s << true << tab << QDate() << QTime();
        // The "\b" in the string stands for Backspace; the loop below sends it as that key, so the
        // extra digit is removed before leaving.
        QTest::newRow("corregido con retroceso")
            << u"01/04/20266\b"_s << false << tab << QDate(2026, 4, 1) << QTime();
    }
    void teclear() {
        QFETCH(QString, teclas);
        QFETCH(bool, conHora);
        QFETCH(int, salida);
        QFETCH(QDate, fecha);
        QFETCH(QTime, hora);
        vt::test::FakeDialogs dialogos;
        QWidget w;
        auto* caja = new QDateTimeEdit(QDateTime(QDate(2026, 12, 17), QTime(10, 15)), &w);
        vt::ui::cajaFecha(caja, conHora);
        const QDateTime antes = caja->dateTime();
        // The value the box must hold afterwards: the typed date, or else the old one; the typed
        // time, or else the old one. The date-only row in a box with a time keeps 10:15.
        const QDateTime queda(fecha.isValid() ? fecha : antes.date(), hora.isValid() ? hora : antes.time());
        // A message is expected exactly when the date is refused.
        const bool mensaje = !fecha.isValid();
        // A second focusable widget, so Tab has somewhere to move focus.
        auto* despues = new QLineEdit(&w);
        auto* l = new QVBoxLayout(&w);
        l->addWidget(caja);
        l->addWidget(despues);
        w.show();
        w.activateWindow();
        // Focus changes and key delivery need the window to be active first.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        caja->setFocus();
        // Keys are sent one at a time so Backspace can be mixed with typed characters.
        for (const QChar c : teclas) {
            if (c == u'\b')
                QTest::keyClick(caja, Qt::Key_Backspace);
            else
                QTest::keyClicks(caja, QString(c));
        }
        QTest::keyClick(caja, Qt::Key(salida));
        QCOMPARE(caja->dateTime(), queda);
        // The text must be redrawn in the display format, not left as the clerk typed it.
        QCOMPARE(caja->text(), queda.toString(caja->displayFormat()));
        QCOMPARE(dialogos.messages().size(), mensaje ? 1 : 0);
        if (mensaje) {
            // The refusal message quotes what was typed, and focus stays in the box.
            QVERIFY2(dialogos.lastMessage().contains(teclas), qPrintable(dialogos.lastMessage()));
            QCOMPARE(QApplication::focusWidget(), caja); // to be typed again
        } else if (salida == Qt::Key_Tab) {
            QCOMPARE(QApplication::focusWidget(), despues);
        }
    }

    // Leaving the box by the mouse takes the date typed too, and so does a
    // shortcut; Esc gives back the date the box had; the arrows still step the
    // part under the cursor.
    void salirYCancelar() {
        vt::test::FakeDialogs dialogos;
        QWidget w;
        // A plain date box fitted with the default, no time.
        auto* caja = new QDateEdit(QDate(2026, 12, 17), &w);
        vt::ui::cajaFecha(caja);
        auto* despues = new QLineEdit(&w);
        auto* l = new QVBoxLayout(&w);
        l->addWidget(caja);
        l->addWidget(despues);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        caja->setFocus();
        QTest::keyClicks(caja, u"5/1/2027"_s);
        // A mouse-reason focus change stands in for a click on the other widget, which must commit
        // the typed date.
        despues->setFocus(Qt::MouseFocusReason);
        QCOMPARE(caja->date(), QDate(2027, 1, 5));
        caja->setFocus();
        // Half a date, then Esc: the typed text is discarded and the last committed date shows
        // again.
        QTest::keyClicks(caja, u"0903"_s);
        QTest::keyClick(caja, Qt::Key_Escape);
        QCOMPARE(caja->date(), QDate(2027, 1, 5));
        QCOMPARE(caja->text(), u"05/01/2027"_s);
        // A shortcut while typing acts on the date typed.
        int atajos = 0;
        auto* atajo = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_G), &w);
        QDate alAtajo;
        connect(atajo, &QShortcut::activated, &w, [&] {
            ++atajos;
            alAtajo = caja->date();
        });
        caja->setFocus();
        QTest::keyClicks(caja, u"2/2/2027"_s);
        // The shortcut's handler already sees the typed date, so it is committed before the
        // shortcut fires.
        QTest::keyClick(caja, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(atajos, 1);
        QCOMPARE(alAtajo, QDate(2027, 2, 2));
        // With the day section current, Up adds one day: 2 becomes 3.
        caja->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(caja, Qt::Key_Up);
        QCOMPARE(caja->date(), QDate(2027, 2, 3));
        // Nothing in the sequence above raises a message.
        QVERIFY(dialogos.messages().isEmpty());
    }
};

QTEST_MAIN(TestCajaFecha)
#include "tst_caja_fecha.moc"
