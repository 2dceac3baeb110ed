/*
 * Tests quotations and transfers started from the sale screen. The cases cover saving the ticket
 * as a named quotation, reopening it by keys or buttons, printing, storing a transfer, and reading
 * a long quotation list page by page. Entorno gives each test a fixed clock, a temporary database
 * and install with the report templates, a sales context, the global quotations form and one
 * product; its destructor deletes that form. alAbrir and cerrarVista act on whichever modal window
 * is active when their zero-delay timer fires, so they must be called before the click that opens
 * that window, and nested calls target the next window opened from inside it. The stock of BAL-1
 * is checked after each step to show which actions reserve and release pieces.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/paths.h"
#include "platform/report/ui/preview.h"
#include "sales/forms/frm_cotizaciones.h"
#include "sales/forms/frm_ventas.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

struct Entorno {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    vt::clock::ScopedFixed reloj{QDateTime(QDate(2024, 3, 5), QTime(17, 45, 0))};
    core::ConfigCache conf;
    sales::forms::ContextoVentas ctx;
    Entorno() {
        // QFile::copy's result is not checked, so a missing template surfaces only when a report
        // is built.
        for (const QString& nombre : {u"Cotizacion.vtr"_s, u"Traspaso.vtr"_s})
            QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/"_s + nombre,
                        vt::paths::path(u"Reportes/"_s + nombre));
        ctx.db = t.db();
        ctx.conf = &conf;
        ctx.usuario = [] { return 1; };
        // This creates the global FrmCotizaciones used by every test; ~Entorno deletes it.
        sales::forms::createFrmCotizaciones(ctx);
        Producto a;
        a.id = u"BAL-1"_s;
        addProducto(t.db(), a);
    }
    ~Entorno() { delete FrmCotizaciones; }
};

// Runs `f` on the next modal window once it shows, then closes it if still open.
void alAbrir(std::function<void(QWidget*)> f) {
    // The zero-delay timer fires once the nested modal loop starts processing events. If no modal
    // window is up, QVERIFY fails and f is not run.
    QTimer::singleShot(0, qApp, [f] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        f(w);
        // The window is closed only if it is still the top modal window, so a callback that
        // already closed it or opened another is left alone.
        if (QApplication::activeModalWidget() == w)
            w->close();
    });
}

// Closes the next report preview, counting it.
void cerrarVista(int* vistas) {
    alAbrir([vistas](QWidget* w) {
        // Only windows holding a report preview are counted; any other modal window is still
        // closed by alAbrir.
        if (w->findChild<vt::report::ui::ReportPreview*>())
            ++*vistas;
    });
}

// This scans BAL-1 and confirms the quantity with Return, which adds the line to the ticket.
void agregar(TFrmVentas& v, const QString& cantidad) {
    v.txtcodigo->setText(u"BAL-1"_s);
    QTest::keyClick(v.txtcodigo, Qt::Key_Return);
    v.TxtCantidad->setText(cantidad);
    QTest::keyClick(v.TxtCantidad, Qt::Key_Return);
}

} // namespace

class TestFrmCotizaciones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quotationAndTransferFromTheSaleScreen();
    void savedAndOpenedByKeys();
    void longListReadByPages();
};

// Enter in the name box saves; entering the list marks its only row, Down
// cannot move and Enter opens the marked row.
void TestFrmCotizaciones::savedAndOpenedByKeys() {
    Entorno e;
    TFrmVentas v(e.ctx);
    v.show();
    // The window must be active because these checks rely on keyboard focus.
    QApplication::setActiveWindow(&v);
    QVERIFY(QTest::qWaitForWindowActive(&v));
    agregar(v, u"2"_s);
    alAbrir([&](QWidget*) {
        QTRY_VERIFY(FrmCotizaciones->isActiveWindow()); // listed, the list focused
        FrmCotizaciones->BtnGuardar->click();
        // Guardar moves focus to the name box, so the typed keys land there.
        QCOMPARE(QApplication::focusWidget(), FrmCotizaciones->TxtNombre);
        QTest::keyClicks(FrmCotizaciones->TxtNombre, u"Taller"_s);
        e.dialogs.answerYes();
        // The Yes answers the question about clearing the ticket, which is why the ticket is empty
        // afterwards.
        QTest::keyClick(FrmCotizaciones->TxtNombre, Qt::Key_Return);
    });
    v.BtnCotizacion->click();
    QCOMPARE(contar(e.t.db(), u"tblctrl_saldoscotizaciones"_s), 1);
    QVERIFY(v.ticket().isEmpty());

    alAbrir([&](QWidget*) {
        QTRY_COMPARE(QApplication::focusWidget(), FrmCotizaciones->LstCotizaciones);
        QTest::keyClick(FrmCotizaciones->LstCotizaciones, Qt::Key_Down);
        QTest::keyClick(FrmCotizaciones->LstCotizaciones, Qt::Key_Return);
    });
    v.BtnCotizacion->click();
    // The absence of the "select a quotation" message shows that the single row was already marked
    // when Return was pressed.
    QVERIFY(!e.dialogs.messages().contains(u"Por favor selecciona una cotización de la lista, gracias"_s));
    QCOMPARE(v.ticket().size(), 1);
    QCOMPARE(v.Grid->item(0, 2)->text(), u"2"_s);
}

void TestFrmCotizaciones::quotationAndTransferFromTheSaleScreen() {
    Entorno e;
    TFrmVentas v(e.ctx);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    agregar(v, u"3"_s);
    // Putting 3 on the ticket reserves them: stock goes from 10 to 7.
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 7.0);

    // "Cotización": print, then save under a name; "Quitar todos" answered Yes.
    int vistas = 0;
    alAbrir([&](QWidget*) {
        // cerrarVista is queued before Imprimir because the preview blocks until closed.
        cerrarVista(&vistas);
        FrmCotizaciones->BtnImprimir->click();
        QCOMPARE(vistas, 1);
        FrmCotizaciones->BtnGuardar->click();
        QVERIFY(FrmCotizaciones->PnlGuardar->isVisibleTo(FrmCotizaciones));
        QCOMPARE(FrmCotizaciones->LblCliente->text(), u"Sin Cliente"_s);
        FrmCotizaciones->BtnGuardarPanel->click();
        // With an empty name the save is refused with a message.
        QCOMPARE(e.dialogs.lastMessage(), u"Por favor introduce un nombre, gracias"_s);
        QTest::keyClicks(FrmCotizaciones->TxtNombre, u"Taller norte"_s);
        e.dialogs.answerYes();
        FrmCotizaciones->BtnGuardarPanel->click();
    });
    v.BtnCotizacion->click();
    QVERIFY(!FrmCotizaciones->isVisible());
    QCOMPARE(e.dialogs.messages().last(), u"La cotización ha sido guardada, gracias"_s);
    QVERIFY(v.ticket().isEmpty());
    // Saving the quotation and clearing the ticket returns the 3 reserved pieces, so stock is back
    // to 10.
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 10.0);

    // Reopened by Enter on the listed quotation: lines back, stock taken.
    alAbrir([&](QWidget*) {
        QCOMPARE(FrmCotizaciones->LstCotizaciones->count(), 1);
        FrmCotizaciones->BtnAbrir->click();
        // Abrir with no row selected is refused, so the row is marked before pressing Return.
        QCOMPARE(e.dialogs.lastMessage(), u"Por favor selecciona una cotización de la lista, gracias"_s);
        FrmCotizaciones->LstCotizaciones->setCurrentRow(0);
        QTest::keyClick(FrmCotizaciones->LstCotizaciones, Qt::Key_Return);
    });
    v.BtnCotizacion->click();
    QCOMPARE(v.ticket().size(), 1);
    QCOMPARE(v.Grid->rowCount(), 2);
    QCOMPARE(v.Grid->item(0, 2)->text(), u"3"_s);
    // The total is 300 for the 3 pieces.
    QCOMPARE(v.LblTotal->text(), Money::fromPesos(300).toCurrencyString());
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 7.0);

    // "Traspaso": "No" keeps everything; "Yes" stores it, shows the voucher and empties the ticket.
    e.dialogs.answerNo();
    // The No answer leaves both the transfer tables and the ticket as they were.
    v.BtnTraspaso->click();
    QCOMPARE(contar(e.t.db(), u"tblctrl_saldostraspasos"_s), 0);
    QCOMPARE(v.ticket().size(), 1);
    e.dialogs.answerYes();
    vistas = 0;
    // The voucher preview must be counted before the click that opens it.
    cerrarVista(&vistas);
    v.BtnTraspaso->click();
    QCOMPARE(vistas, 1);
    QCOMPARE(contar(e.t.db(), u"tblctrl_kardextraspasos"_s), 1);
    QVERIFY(v.ticket().isEmpty());
    QCOMPARE(v.LblTotal->text(), QString());
    // The transfer keeps the 3 pieces taken, so stock stays 7.
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 7.0);
    // Every queued answer was used, so the empty-ticket click below runs with none pending.
    QCOMPARE(e.dialogs.pendingAnswers(), 0);
    // With an empty ticket nothing is asked.
    v.BtnTraspaso->click();
    // Still one transfer, so the empty ticket stored nothing.
    QCOMPARE(contar(e.t.db(), u"tblctrl_saldostraspasos"_s), 1);
    QVERIFY(v.close());
}

namespace {
// Scrolls a list to its end until it reads no further page.
void hastaElFinal(QListWidget* lista) {
    // Each round scrolls twice. The loop ends when a round adds no items.
    for (int antes = -1; antes != lista->count();) {
        antes = lista->count();
        for (int i = 0; i < 2; ++i) {
            lista->scrollToBottom();
            QCoreApplication::processEvents();
        }
    }
}
} // namespace

// The dialog shows the newest page of a long list and the rest as the user
// scrolls: at the end it holds every quotation, newest first (the same moment
// by Id, highest first); deleting one far down reads the list again without it.
void TestFrmCotizaciones::longListReadByPages() {
    Entorno e;
    Query(e.t.db(), u"INSERT INTO tblcat_clientes (Id, Nombre) VALUES (4, 'Taller Sur')"_s).exec();
    const QDateTime base(QDate(2023, 1, 1), QTime(9, 0));
    QList<std::pair<QDateTime, qint64>> guardadas;
    for (int i = 0; i < 450; ++i) {
        // Offsets are (i * 37) % 300 hours, and with 450 rows some repeat; for example, i = 0 and
        // i = 300 both get offset 0. Ties like these are ordered by Id.
        const QDateTime fecha = base.addSecs(3600LL * ((i * 37) % 300)); // moments repeat
        const qint64 id =
            Query(e.t.db(), u"INSERT INTO tblctrl_saldoscotizaciones (Fecha, Cliente, Total, Nombre) "
                            u"VALUES (:f, :c, 10000, :n) RETURNING Id"_s)
                .bind(u"f"_s, fecha)
                .bind(u"c"_s, i % 3 == 0 ? 4 : 0)
                .bind(u"n"_s, u"Cot %1"_s.arg(i))
                .insertReturningId();
        guardadas.append({fecha, id});
    }
    // The expected order is newest moment first, then the higher Id first among equal moments.
    std::sort(guardadas.begin(), guardadas.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    QList<qint64> esperadas;
    for (const auto& g : guardadas)
        esperadas.append(g.second);

    FrmCotizaciones->resize(620, 380);
    FrmCotizaciones->show();
    QVERIFY(QTest::qWaitForWindowExposed(FrmCotizaciones));
    // The first read holds the newest 200.
    QCOMPARE(FrmCotizaciones->IndiceCotizaciones, esperadas.mid(0, 200));
    hastaElFinal(FrmCotizaciones->LstCotizaciones);
    QCOMPARE(FrmCotizaciones->IndiceCotizaciones, esperadas);
    QCOMPARE(FrmCotizaciones->LstCotizaciones->count(), 450);
    const QString ultima = FrmCotizaciones->LstCotizaciones->item(449)->text();
    // The last item is an offset-0 quotation, so it shows the base moment.
    QVERIFY2(ultima.startsWith(u"Cot "_s) && ultima.contains(u"01/01/2023 09:00:00"_s), qPrintable(ultima));

    // Deleting the 301st: asked by its text, then the list starts again without it.
    FrmCotizaciones->LstCotizaciones->setCurrentRow(300);
    const QString texto = FrmCotizaciones->LstCotizaciones->item(300)->text();
    e.dialogs.answerYes();
    FrmCotizaciones->BtnBorrar->click();
    QCOMPARE(e.dialogs.shown().last().text,
             u"Estas seguro(a) de querer borrar la cotización: "_s + texto + u'?');
    // After the delete the list is read again from its first page of 200.
    QCOMPARE(FrmCotizaciones->LstCotizaciones->count(), 200);
    hastaElFinal(FrmCotizaciones->LstCotizaciones);
    esperadas.removeAt(300);
    QCOMPARE(FrmCotizaciones->IndiceCotizaciones, esperadas);
    FrmCotizaciones->hide();
}

VT_DB_TEST_MAIN_WIDGETS(TestFrmCotizaciones)

#include "tst_frm_cotizaciones.moc"
