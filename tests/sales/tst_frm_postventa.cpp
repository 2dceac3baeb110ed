/*
 * Tests the after-sale dialogs: reprinting notes, returning single lines or whole notes,
 * cancelling from the sale screen, and how their note lists read pages. Entorno builds a temporary
 * database and install with four report templates, printer names in the configuration and two
 * products. It also registers fake printers with the report module and unregisters them on
 * destruction. The fixture's `nota`, called with a folio, a credit flag and lines, seeds the
 * notes. The local cuandoAbra runs checks inside a dialog's modal loop, and filaDe finds a note's
 * row by Id. The data-driven cases repeat the same checks for each dialog that lists notes, picked
 * by a name string.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/paths.h"
#include "sales/forms/frm_cancelaciones_ventas.h"
#include "sales/forms/frm_devoluciones.h"
#include "sales/forms/frm_reimpresion_ventas.h"
#include "sales/forms/frm_ventas.h"
#include "sales/postventa.h"
#include "sales/venta.h"
#include "tests/sales/postventa_fixture.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_printers.h"
#include "tests/support/grid_headers.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace salefixture;
using namespace postventafixture;
using vt::Money;
using vt::db::Query;

namespace {

struct Entorno {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    // There are three fake printers, with Caja as the default.
    vt::test::FakePrinters impresoras{{u"Caja"_s, u"Credito"_s, u"Devoluciones"_s}, u"Caja"_s};
    vt::clock::ScopedFixed reloj{QDateTime(QDate(2024, 3, 5), QTime(12, 0))};
    core::ConfigCache conf;
    sales::forms::ContextoVentas ctx;
    Entorno() {
        for (const QString& n : {u"NotaPI"_s, u"NotaPICredito"_s, u"Devolucion"_s, u"CancelacionMini"_s})
            QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/"_s + n + u".vtr"_s,
                        vt::paths::path(u"Reportes/"_s + n + u".vtr"_s));
        // The printers are registered globally. The destructor resets this to nullptr so no
        // pointer to this member outlives it.
        vt::report::setPrinters(&impresoras);
        conf.ConfIVenta = u"Caja"_s;
        conf.ConfIVentaCredito = u"Credito"_s;
        conf.ConfNIDev = u"Devoluciones"_s;
        ctx.db = t.db();
        ctx.conf = &conf;
        ctx.usuario = [] { return 1; };
        for (const QString& id : {u"BAL-1"_s, u"FIL-7"_s}) {
            Producto p;
            p.id = id;
            addProducto(t.db(), p);
        }
    }
    ~Entorno() { vt::report::setPrinters(nullptr); }
};

// Runs `f` on the modal dialog once it shows, then closes it if still open.
void cuandoAbra(QDialog* dialog, std::function<void()> f) {
    // Unlike a waiting helper, this runs f only if the dialog is already visible when the
    // zero-delay timer fires, which is once exec has shown it and started its loop. A hidden
    // dialog is left untouched.
    QTimer::singleShot(0, dialog, [dialog, f] {
        if (dialog->isVisible())
            f();
        if (dialog->isVisible())
            dialog->reject();
    });
}

// filaDe returns -1 when no row has that Id in column 0.
int filaDe(QTableView* v, qint64 id) {
    for (int r = 0; r < v->model()->rowCount(); ++r)
        if (v->model()->index(r, 0).data().toLongLong() == id)
            return r;
    return -1;
}

} // namespace

class TestFrmPostventa : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reprintPreviewsWithThePriceBeforeTax();
    void returnsAndTheirVoucher();
    void wholeReturnPrintsTheTicket();
    void cancellationFromTheSaleScreen();
    void openListHoldsNoReadLock_data();
    void openListHoldsNoReadLock();
    void gridsShowCaptionsNotFieldNames_data();
    void gridsShowCaptionsNotFieldNames();
    void noteListsReadAPageAtATime_data();
    void noteListsReadAPageAtATime();
};

void TestFrmPostventa::reprintPreviewsWithThePriceBeforeTax() {
    Entorno e;
    nota(e.t.db(), 41, false, {{u"FIL-7"_s, 1, 50}});
    // Two pieces at 116 give 232. The extra 100 is the price before tax that the reprint must
    // show.
    nota(e.t.db(), 42, true, {{u"BAL-1"_s, 2, 116, 100}});
    TFrmReimpresionVentas d(e.ctx);
    QString impresora, texto;
    // The vista hook captures the report instead of printing, so no job reaches the fake printers.
    d.vista = [&](vt::report::Report& r) {
        impresora = r.printerName();
        texto = r.toText();
    };
    d.buscar();
    QCOMPARE(d.DBGrid1->model()->rowCount(), 2);
    // The sale's moment in the one date format of the screens.
    int columnaFecha = -1;
    // The visible column headed "Fecha" is located by header text, not by a fixed index.
    for (int c = 0; c < d.DBGrid1->model()->columnCount(); ++c)
        if (!d.DBGrid1->isColumnHidden(c) && d.DBGrid1->model()->headerData(c, Qt::Horizontal) == u"Fecha"_s)
            columnaFecha = c;
    QVERIFY(columnaFecha >= 0);
    QCOMPARE(d.DBGrid1->model()->index(0, columnaFecha).data().toString(), u"01/03/2024 10:00:00"_s);
    d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(filaDe(d.DBGrid1, 42), 0));
    d.BtnReimprimirClick();
    // Note 42 is a credit sale, so its reprint goes to the Credito printer.
    QCOMPARE(impresora, u"Credito"_s);
    QVERIFY2(texto.contains(Money::fromPesos(100).toCurrencyString()), qPrintable(texto));
    QVERIFY(texto.contains(Money::fromPesos(232).toCurrencyString()));
    QVERIFY(texto.contains(sales::conLetra(Money::fromPesos(232))));
    QVERIFY(e.impresoras.jobs.isEmpty());

    d.TxtId->setText(u"99"_s);
    // An unknown folio empties the grid; clearing the box lists both notes again.
    QTest::keyClick(d.TxtId, Qt::Key_Return);
    QCOMPARE(d.DBGrid1->model()->rowCount(), 0);
    d.TxtId->clear();
    QCOMPARE(d.DBGrid1->model()->rowCount(), 2);
}

void TestFrmPostventa::returnsAndTheirVoucher() {
    Entorno e;
    nota(e.t.db(), 42, false, {{u"BAL-1"_s, 3, 100}, {u"FIL-7"_s, 1, 50}});
    TFrmDevoluciones d(e.ctx);
    QString voucher;
    d.vista = [&](vt::report::Report& r) { voucher = r.toText(); };
    // The callback must be queued before mostrar, which blocks in the dialog's exec.
    cuandoAbra(&d, [&] {
        QCOMPARE(d.notaActual(), 42);
        QCOMPARE(d.TxtCantidad->text(), u"3"_s);
        d.TxtCantidad->setText(u"1"_s);
        e.dialogs.answerYes();
        // This returns one of the 3 pieces on the line.
        QTest::mouseClick(d.BtnDevolverProducto, Qt::LeftButton);
    });
    d.mostrar();
    QCOMPARE(e.dialogs.shown().value(0).text,
             u"Estas seguro de querer cancelar el producto \"Balata delantera\" de la venta No. \"42???"_s);
    // The returned piece goes back to stock, giving 11, where returning all three gives 13.
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 11.0);
    QCOMPARE(d.StringGrid1->rowCount(), 2);
    QCOMPARE(d.StringGrid1->item(0, TFrmDevoluciones::CClave)->text(), u"BAL-1"_s);
    QCOMPARE(d.StringGrid1->item(0, TFrmDevoluciones::CParte)->text(), u"Balata delantera"_s);
    QCOMPARE(d.StringGrid1->currentRow(), 1);
    // One return waits for its voucher.
    QCOMPARE(d.devolucionesListadas().size(), 1);
    // The list was reloaded: the line now holds 2.
    QCOMPARE(d.TxtCantidad->text(), u"2"_s);

    // The returned items stay across showings until their voucher is printed.
    cuandoAbra(&d, [&] { QTest::mouseClick(d.BtnImprimir, Qt::LeftButton); });
    // On the second showing Imprimir prints the voucher, which empties the pending list.
    d.mostrar();
    QVERIFY2(voucher.contains(u"Balata delantera"_s), qPrintable(voucher));
    QVERIFY(voucher.contains(Money::fromPesos(100).toCurrencyString()));
    QVERIFY(d.devolucionesListadas().isEmpty());
    QCOMPARE(d.StringGrid1->rowCount(), 1);
}

void TestFrmPostventa::wholeReturnPrintsTheTicket() {
    Entorno e;
    // With these settings the return prints straight to the returns printer without a preview, so
    // vista stays false and one job is logged.
    e.conf.ConfIDev = true;
    e.conf.ConfPDev = false;
    nota(e.t.db(), 42, false, {{u"BAL-1"_s, 3, 100}, {u"FIL-7"_s, 1, 50}});
    TFrmDevoluciones d(e.ctx);
    bool vista = false;
    d.vista = [&](vt::report::Report&) { vista = true; };
    d.buscar();
    e.dialogs.answerYes();
    d.BtnDevolucionTotalClick();
    QCOMPARE(e.dialogs.shown().value(0).text, u"Devolver los productos???"_s);
    QVERIFY(!vista);
    QCOMPARE(e.impresoras.jobs.size(), 1);
    QCOMPARE(e.impresoras.jobs[0].printer, u"Devoluciones"_s);
    QVERIFY(e.impresoras.jobs[0].text.contains(u"Pieza FIL-7"_s));
    // A whole return removes the note.
    QCOMPARE(contar(e.t.db(), u"tblctrl_saldosventas"_s), 0);
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 13.0);
}

void TestFrmPostventa::cancellationFromTheSaleScreen() {
    Entorno e;
    nota(e.t.db(), 42, true, {{u"BAL-1"_s, 3, 100}});
    TFrmVentas v(e.ctx);
    // The global dialog is parented to the sale screen, whose BtnCancelacion opens it.
    FrmCancelacionesVentas = new TFrmCancelacionesVentas(e.ctx, &v);
    cuandoAbra(FrmCancelacionesVentas, [&] {
        QCOMPARE(FrmCancelacionesVentas->notaActual(), 42);
        e.dialogs.answerYes();
        QTest::mouseClick(FrmCancelacionesVentas->BtnCancelar, Qt::LeftButton);
        QVERIFY(!FrmCancelacionesVentas->isVisible());
    });
    QTest::mouseClick(v.BtnCancelacion, Qt::LeftButton);
    // After the confirmation, no message is left.
    QCOMPARE(e.dialogs.lastMessage(), QString());
    QCOMPARE(contar(e.t.db(), u"tblctrl_saldosventas"_s), 0);
    // Note 42 was a credit sale, so its credit row goes as well.
    QCOMPARE(contar(e.t.db(), u"tblctrl_credito"_s), 0);
    QCOMPARE(existencia(e.t.db(), u"BAL-1"_s), 13.0);
    delete FrmCancelacionesVentas;
}

void TestFrmPostventa::openListHoldsNoReadLock_data() {
    QTest::addColumn<QString>("boton");
    QTest::newRow("cancelación") << u"BtnCancelacion"_s;
    QTest::newRow("devolución") << u"BtnDevolucion"_s;
}

// With more notes than a list reads at first, the open dialog must not keep the
// shared file's read lock: another workstation saves while it is on screen.
void TestFrmPostventa::openListHoldsNoReadLock() {
    QFETCH(QString, boton);
    Entorno e;
    {
        vt::db::Transaction tx(e.t.db());
        // 300 notes are more than a list reads at first.
        for (qint64 folio = 1; folio <= 300; ++folio)
            nota(e.t.db(), folio, false, {{u"BAL-1"_s, 1, 100}});
        tx.commit();
    }
    vt::db::ConnectionSpec otra = e.t.spec();
    // The second connection waits up to one second for a lock. A held read lock therefore makes
    // its write throw DbError instead of blocking the test.
    otra.timeouts.lockWaitMs = 1000;
    const QSqlDatabase caja2 = vt::db::open(otra, u"caja2"_s);
    TFrmVentas v(e.ctx);
    FrmCancelacionesVentas = new TFrmCancelacionesVentas(e.ctx, &v);
    FrmDevoluciones = new TFrmDevoluciones(e.ctx, &v);
    bool guardo = false;
    QString error;
    // Both dialogs get the callback. Only the one opened by `boton` is visible when its timer
    // fires, so the other skips f.
    for (QDialog* d : QList<QDialog*>{FrmCancelacionesVentas, FrmDevoluciones})
        cuandoAbra(d, [&] {
            try {
                vt::db::Transaction tx(caja2);
                Query(caja2, u"UPDATE tblcat_productos SET Existencia = Existencia - 1 WHERE Id = 'FIL-7'"_s)
                    .exec();
                tx.commit();
                guardo = true;
            } catch (const vt::DbError& ex) {
                error = ex.text();
            }
        });
    QTest::mouseClick(v.findChild<QPushButton*>(boton), Qt::LeftButton);
    QVERIFY2(guardo, qPrintable(error));
    // FIL-7 drops from 10 to 9, which shows that the write from caja2 was committed while the
    // dialog was open.
    QCOMPARE(existencia(e.t.db(), u"FIL-7"_s), 9.0);
    delete FrmCancelacionesVentas;
    delete FrmDevoluciones;
    // The named connection is closed after the last use of caja2.
    vt::db::close(u"caja2"_s);
}

void TestFrmPostventa::gridsShowCaptionsNotFieldNames_data() {
    QTest::addColumn<QString>("dialogo");
    QTest::newRow("reimpresión") << u"reimpresion"_s;
    QTest::newRow("devoluciones") << u"devoluciones"_s;
    QTest::newRow("cancelaciones") << u"cancelaciones"_s;
}

// The lists of notes and lines show words, not the names of the query's fields;
// the credit column of the returns reads "Sí" or "No".
void TestFrmPostventa::gridsShowCaptionsNotFieldNames() {
    QFETCH(QString, dialogo);
    Entorno e;
    nota(e.t.db(), 41, false, {{u"FIL-7"_s, 1, 50}});
    nota(e.t.db(), 42, true, {{u"BAL-1"_s, 2, 116, 100}});
    std::unique_ptr<QDialog> d;
    QTableView* notas = nullptr;
    if (dialogo == u"reimpresion"_s) {
        auto* r = new TFrmReimpresionVentas(e.ctx);
        d.reset(r);
        r->buscar();
        notas = r->DBGrid1;
    } else if (dialogo == u"devoluciones"_s) {
        auto* r = new TFrmDevoluciones(e.ctx);
        d.reset(r);
        r->buscar();
        notas = r->DBGrid1;
    } else {
        auto* r = new TFrmCancelacionesVentas(e.ctx);
        d.reset(r);
        r->cargarNotas();
        notas = r->DBGrid1;
    }
    QCOMPARE(notas->model()->rowCount(), 2);
    // The check fails with a list of any headers still showing raw field names.
    const QStringList crudos = vt::test::encabezadosCrudos(d.get());
    QVERIFY2(crudos.isEmpty(), qPrintable(crudos.join(u", "_s)));
    if (dialogo == u"devoluciones"_s) {
        QStringList credito;
        for (int c = 0; c < notas->model()->columnCount(); ++c)
            if (notas->model()->headerData(c, Qt::Horizontal) == u"Crédito"_s)
                for (int r = 0; r < notas->model()->rowCount(); ++r)
                    credito << notas->model()->index(r, c).data().toString();
        // Note 42, a credit sale, is listed first and reads "Sí".
        QCOMPARE(credito, (QStringList{u"Sí"_s, u"No"_s}));
    }
}

void TestFrmPostventa::noteListsReadAPageAtATime_data() {
    QTest::addColumn<QString>("dialogo");
    QTest::newRow("reimpresión") << u"reimpresion"_s;
    QTest::newRow("devoluciones") << u"devoluciones"_s;
    QTest::newRow("cancelaciones") << u"cancelaciones"_s;
}

// A store with more notes than a grid shows at first: the list opens with its
// newest page only, scrolling down reads the next ones, and read to its end it is
// the full list of the notes in the same order, several notes sharing a moment; a
// folio is found by query, and clearing the box shows the first page again.
void TestFrmPostventa::noteListsReadAPageAtATime() {
    QFETCH(QString, dialogo);
    Entorno e;
    constexpr int kNotas = 450;
    {
        vt::db::Transaction tx(e.t.db());
        for (qint64 folio = 1; folio <= kNotas; ++folio)
            nota(e.t.db(), folio, folio % 4 == 0, {{u"BAL-1"_s, 1, 100}});
        // Out of folio order, three notes to a moment.
        Query f(e.t.db(), u"UPDATE tblctrl_saldosventas SET Fecha = :fecha WHERE Id = :id"_s);
        for (qint64 folio = 1; folio <= kNotas; ++folio)
            f.bind(u"fecha"_s,
                   QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs((folio * 37 % kNotas) / 3 * 60))
                .bind(u"id"_s, folio)
                .exec();
        // finish releases the repeated prepared query before the commit.
        f.finish();
        tx.commit();
    }
    QList<qint64> completa;
    {
        // listaNotas gives the reference order that each dialog must match.
        QSqlQuery q = sales::listaNotas(e.t.db());
        while (q.next())
            completa << q.value(0).toLongLong();
    }
    QCOMPARE(completa.size(), kNotas);

    std::unique_ptr<QDialog> d;
    QTableView* notas = nullptr;
    QLineEdit* id = nullptr;
    std::function<void()> abrir;
    if (dialogo == u"reimpresion"_s) {
        auto* r = new TFrmReimpresionVentas(e.ctx);
        d.reset(r);
        abrir = [r] { r->buscar(); };
        notas = r->DBGrid1;
        id = r->TxtId;
    } else if (dialogo == u"devoluciones"_s) {
        auto* r = new TFrmDevoluciones(e.ctx);
        d.reset(r);
        abrir = [r] { r->buscar(); };
        notas = r->DBGrid1;
        id = r->TxtId;
    } else {
        auto* r = new TFrmCancelacionesVentas(e.ctx);
        d.reset(r);
        abrir = [r] { r->cargarNotas(); };
        notas = r->DBGrid1;
    }
    QAbstractItemModel* m = notas->model();
    const auto folios = [m](int desde = 0) {
        QList<qint64> out;
        for (int r = desde; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toLongLong();
        return out;
    };
    abrir();
    const int primera = m->rowCount();
    // The first read is a partial page.
    QVERIFY2(primera > 0 && primera < kNotas, qPrintable(QString::number(primera)));
    QCOMPARE(folios(), completa.mid(0, primera));
    QCOMPARE(notas->currentIndex().row(), 0);

    // The user scrolls to the bottom of what is there: the next rows come.
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    notas->scrollToBottom();
    QTRY_VERIFY(m->rowCount() > primera);
    // At most 20 rounds are made, so a list that never finishes fetching fails instead of looping
    // forever.
    for (int vueltas = 0; vueltas < 20 && m->canFetchMore({}); ++vueltas) {
        notas->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QCOMPARE(m->rowCount(), kNotas);
    QCOMPARE(folios(), completa);
    // Once the end is reached, nothing more is left to fetch.
    QVERIFY(!m->canFetchMore({}));

    // The cancellations dialog has no folio box, so the search part runs only for the other two.
    if (id) {
        // The last note in list order is searched by its folio.
        const qint64 buscado = completa.constLast();
        id->setText(QString::number(buscado));
        QTest::keyClick(id, Qt::Key_Return);
        QCOMPARE(folios(), QList<qint64>{buscado});
        id->clear();
        // Clearing the box reads only the first page again.
        QCOMPARE(m->rowCount(), primera);
        QCOMPARE(folios(), completa.mid(0, primera));
    }
}

VT_DB_TEST_MAIN_WIDGETS(TestFrmPostventa)
#include "tst_frm_postventa.moc"
