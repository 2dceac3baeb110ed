/*
 * Tests the credit control form, the payment history and the credit cancellation list against a
 * temporary database. The first case seeds two open credits for one customer and pays across both.
 * It captures printed reports through the `mostrar` hooks instead of previewing them, then cancels
 * the payment to restore both balances. The second case seeds 450 payment rows and checks that the
 * cancellation list reads them in pages as the grid scrolls down. Two helpers turn text into Money
 * and read a document's stored balance.
 */
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "sales/forms/frm_cancelaciones_credito.h"
#include "sales/forms/frm_control_credito.h"
#include "sales/forms/frm_historial_pagos.h"
#include "tests/sales/sale_fixture.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace salefixture;
using vt::Money;
using vt::db::Query;

namespace {

Money m(const QString& text) {
    // The parse result is dereferenced without a check, so only valid amount literals may be
    // passed.
    return *Money::parse(text);
}

Money saldo(const QSqlDatabase& db, qint64 documento) {
    Query q(db, u"SELECT Saldo FROM tblctrl_credito WHERE Documento = :d"_s);
    // Saldo is stored as whole units, so it is read as an integer and rebuilt with fromUnits.
    return Money::fromUnits(q.bind(u"d"_s, documento).scalar().toLongLong());
}

} // namespace

class TestFrmControlCredito : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void payPrintAndCancel();
    void paymentListReadByPages();
};

// A clerk loads a customer, pays 100 by amount, gets the receipt, then cancels the payment.
void TestFrmControlCredito::payPrintAndCancel() {
    // A fixed clock makes the credit dates, due dates and the report text repeat exactly.
    const vt::clock::ScopedFixed fixed(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    QDir().mkpath(inst.dir() + u"/Reportes"_s);
    // The templates are copied into the install's Reportes folder so the receipt and history
    // reports can load them.
    for (const QString& n : {u"NotaPagoCredito"_s, u"HistorialDePagos"_s})
        QVERIFY(QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/"_s + n + u".vtr"_s,
                            inst.dir() + u"/Reportes/"_s + n + u".vtr"_s));
    vt::test::FakeDialogs dialogs;
    const QSqlDatabase db = t.db();
    const qint64 cliente = addCliente(db, Cliente{});
    const QDateTime hoy = vt::clock::now();
    // Document 7 owes 60 and is dated 30 days back, with its due date 15 - 30 = -15 days, so it is
    // overdue. Document 8 owes 80 and is dated 2 days back, due in 13 days. `:s` fills both
    // Cantidad and Saldo.
    for (const auto& [doc, dias, importe] : {std::tuple{7, 30, u"60"_s}, std::tuple{8, 2, u"80"_s}}) {
        Query(db, u"INSERT INTO tblctrl_credito (Cliente, Documento, Cantidad, Saldo, Fecha, Pagado, "
                  "FechaVencimiento, Status) VALUES (:c, :d, :s, :s, :f, 0, :v, 'Sin Pago')"_s)
            .bind(u"c"_s, cliente)
            .bind(u"d"_s, doc)
            .bind(u"s"_s, m(importe))
            .bind(u"f"_s, hoy.addDays(-dias))
            .bind(u"v"_s, hoy.addDays(15 - dias))
            .exec();
    }

    sales::forms::ContextoVentas ctx;
    ctx.db = db;
    ctx.usuario = [] { return 1; };
    TFrmControlCredito w(ctx);
    QStringList shown;
    w.mostrar = [&](vt::report::Report& r) { shown.append(r.toText()); };
    w.show();

    w.TxtCliente->setText(QString::number(cliente));
    QTest::keyClick(w.TxtCliente, Qt::Key_Return);
    QCOMPARE(w.Grid->rowCount(), 2);
    QCOMPARE(w.Grid->item(0, 0)->text(), u"8"_s); // newest first

    // Too much is refused before anything is stored.
    w.TxtCantidad->setText(u"140.01"_s);
    // The total owed is 60 + 80 = 140, so 140.01 is one cent too much. The queued Yes shows that
    // the refusal comes from the amount check and not from a declined confirmation.
    dialogs.answerYes();
    QTest::keyClick(w.TxtCantidad, Qt::Key_Return);
    QCOMPARE(dialogs.messages().value(0),
             u"La cantidad de pago es mayor al adeudo del cliente, por favor corrige la cantidad, gracias"_s);
    QCOMPARE(contar(db, u"TblCtrl_SaldosCredito"_s), 0);

    w.TxtCantidad->setText(u"100"_s);
    dialogs.answerYes();
    w.BtnPagar->click();
    // The 100 settles document 7 with 60 and applies the remaining 40 to document 8, leaving 80 -
    // 40 = 40.
    QCOMPARE(saldo(db, 7), Money());
    QCOMPARE(saldo(db, 8), m(u"40"_s));
    QCOMPARE(shown.size(), 1);
    // The receipt spells the amount in words.
    QVERIFY2(shown.at(0).contains(u"(CIEN Pesos)"_s), qPrintable(shown.at(0)));
    QVERIFY(w.TxtCantidad->text().isEmpty());
    // The settled document leaves the grid.
    QCOMPARE(w.Grid->rowCount(), 1);

    // The history prints the customer loaded in the newest credit window.
    TFrmHistorialPagos historial(db);
    historial.mostrar = [&](vt::report::Report& r) { shown.append(r.toText()); };
    historial.BtnGenerarClick();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.at(1).contains(u"$100.00"_s), qPrintable(shown.at(1)));

    TFrmCancelacionesCredito cancelaciones(db);
    cancelaciones.llenar();
    QCOMPARE(cancelaciones.Grid->rowCount(), 1);
    dialogs.answerYes();
    // Cancelling the single listed payment restores both original balances and leaves no kardex
    // rows.
    cancelaciones.BtnCancelarClick();
    QCOMPARE(saldo(db, 7), m(u"60"_s));
    QCOMPARE(saldo(db, 8), m(u"80"_s));
    QCOMPARE(contar(db, u"tblctrl_kardexcredito"_s), 0);
    // The only message shown was the earlier over-amount refusal.
    QCOMPARE(dialogs.messages().size(), 1);
}

// Years of payments: the cancellation list opens with a page, shows the rest as
// the user scrolls, cancels the row picked far down, and lets its rows go when
// it closes; opened again, it starts from the newest.
void TestFrmControlCredito::paymentListReadByPages() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    const QSqlDatabase db = t.db();
    const qint64 cliente = addCliente(db, Cliente{});
    const QDateTime inicio(QDate(2022, 1, 1), QTime(9, 0));
    QList<qint64> ids;
    // Ids are prepended so the list runs newest first. Payment i is worth i + 1 pesos, so the
    // oldest is 1 peso.
    for (int i = 0; i < 450; ++i)
        ids.prepend(Query(db, u"INSERT INTO TblCtrl_SaldosCredito (Fecha, Cantidad, Cliente) "
                              u"VALUES (:f, :c, :cl) RETURNING Id"_s)
                        .bind(u"f"_s, inicio.addDays(i))
                        .bind(u"c"_s, Money::fromPesos(i + 1))
                        .bind(u"cl"_s, cliente)
                        .insertReturningId());
    const auto numeros = [](const QTableWidget* g) {
        QList<qint64> l;
        for (int r = 0; r < g->rowCount(); ++r)
            l.append(g->item(r, 0)->text().toLongLong());
        return l;
    };

    TFrmCancelacionesCredito w(db);
    w.resize(560, 420);
    w.llenar();
    w.show();
    QCoreApplication::processEvents();
    // The first fill reads only a page, fewer than all 450 rows.
    QVERIFY(w.Grid->rowCount() < ids.size());
    QCOMPARE(numeros(w.Grid), ids.mid(0, w.Grid->rowCount()));
    // Scrolling repeats until a scroll adds no rows.
    for (int antes = -1; antes != w.Grid->rowCount();) {
        antes = w.Grid->rowCount();
        w.Grid->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QCOMPARE(numeros(w.Grid), ids);
    // Row 449 is the oldest payment, worth 1 peso.
    QCOMPARE(w.Grid->item(449, 2)->text(), Money::fromPesos(1).toCurrencyString());

    // Row 420 lies beyond the first page, so the cancel acts on a row fetched while scrolling.
    w.Grid->setCurrentCell(420, 0);
    dialogs.answerYes();
    w.BtnCancelarClick();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.Grid->rowCount(), 0);
    Query q(db, u"SELECT count(*) FROM TblCtrl_SaldosCredito WHERE Id = :id"_s);
    QCOMPARE(q.bind(u"id"_s, ids.at(420)).scalar().toInt(), 0);

    ids.removeAt(420);
    w.llenar();
    // Refilling reads the first page again, without the cancelled id, and places the cursor at the
    // top.
    QCOMPARE(numeros(w.Grid), ids.mid(0, w.Grid->rowCount()));
    QCOMPARE(w.Grid->currentRow(), 0);
}

VT_DB_TEST_MAIN_WIDGETS(TestFrmControlCredito)
#include "tst_frm_control_credito.moc"
