#include "platform/db/lista_paginada.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/paginas.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using vt::db::ModeloPaginado;
using vt::db::Query;
using vt::ui::PaginasAlDesplazar;

namespace {

// A user's move in a list, repeated until the list stops growing.
enum class Movimiento { Ninguno, Barra, Rueda, TeclaFin, AvPag, Abajo };

void mover(QAbstractItemView* v, Movimiento m) {
    switch (m) {
    case Movimiento::Ninguno:
        break;
    case Movimiento::Barra:
        v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
        break;
    case Movimiento::Rueda: {
        const QPointF centro = QRectF(v->viewport()->rect()).center();
        QWheelEvent e(centro, v->viewport()->mapToGlobal(centro), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &e);
        break;
    }
    case Movimiento::TeclaFin:
        QTest::keyClick(v, Qt::Key_End, Qt::ControlModifier);
        break;
    case Movimiento::AvPag:
        QTest::keyClick(v, Qt::Key_PageDown);
        break;
    case Movimiento::Abajo:
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(v, Qt::Key_Down);
        break;
    }
    QCoreApplication::processEvents();
}

// The rows the view's model holds once the move has been repeated until nothing
// more comes for a while.
int hastaQueNoCrezca(QAbstractItemView* v, Movimiento m) {
    for (int quietas = 0, vueltas = 0; quietas < 20 && vueltas < 1000; ++vueltas) {
        const int antes = v->model()->rowCount();
        mover(v, m);
        quietas = v->model()->rowCount() == antes ? quietas + 1 : 0;
    }
    return v->model()->rowCount();
}

bool filaALaVista(QAbstractItemView* v, int fila) {
    return v->viewport()->rect().intersects(v->visualRect(v->model()->index(fila, 0)));
}

void pagos(const QSqlDatabase& db, int cuantos) {
    vt::db::Transaction tx(db);
    Query q(db, u"INSERT INTO TblCtrl_SaldosCredito (Id, Fecha, Cantidad, Cliente, Corte) "
                "VALUES (:id, :fecha, 100, :cliente, 0)"_s);
    for (qint64 id = 1; id <= cuantos; ++id)
        q.bind(u"id"_s, id)
            .bind(u"fecha"_s, QDateTime(QDate(2024, 3, 1), QTime(9, 0)))
            .bind(u"cliente"_s, id % 2 ? qint64(1) : qint64(2))
            .exec();
    q.finish();
    tx.commit();
}

const QString kPagos =
    u"SELECT Id, Cliente FROM TblCtrl_SaldosCredito WHERE Cliente <> :otro ORDER BY Id DESC"_s;

} // namespace

class TestPaginas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anItemListReadsUntilTheViewIsFullAndOnEveryMove_data();
    void anItemListReadsUntilTheViewIsFullAndOnEveryMove();
    void aModelListReadsUntilTheViewIsFull();
    void aListReadAgainKeepsItsRow();
    void ctrlEndAndCtrlHomeGoToTheEndsInOnePress_data();
    void ctrlEndAndCtrlHomeGoToTheEndsInOnePress();
};

void TestPaginas::anItemListReadsUntilTheViewIsFullAndOnEveryMove_data() {
    QTest::addColumn<Movimiento>("movimiento");
    QTest::addRow("scroll bar") << Movimiento::Barra;
    QTest::addRow("wheel") << Movimiento::Rueda;
    QTest::addRow("Ctrl+End") << Movimiento::TeclaFin;
    QTest::addRow("Page Down") << Movimiento::AvPag;
    QTest::addRow("Down") << Movimiento::Abajo;
}

// Pages much shorter than the view (as one invoice of many notes fills a page
// of notes): the view is filled at once, and any move of the user reads on to
// the end of the list, each row once and in order.
void TestPaginas::anItemListReadsUntilTheViewIsFullAndOnEveryMove() {
    QFETCH(Movimiento, movimiento);
    constexpr int kTotal = 90;
    constexpr int kPagina = 2;
    QListWidget lista;
    lista.resize(240, 300);
    int leidas = 0;
    auto* paginas = new PaginasAlDesplazar(&lista, [&] {
        for (int i = 0; i < kPagina && leidas < kTotal; ++i)
            lista.addItem(u"Fila %1"_s.arg(leidas++));
        return leidas < kTotal;
    });
    lista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    paginas->empezar([&] {
        lista.clear();
        leidas = 0;
    });
    QCoreApplication::processEvents();
    // Full: the rows reach past the bottom of the view, so that it scrolls.
    QVERIFY2(lista.count() > kPagina, qPrintable(QString::number(lista.count())));
    QVERIFY(lista.verticalScrollBar()->maximum() > 0);
    QVERIFY(lista.count() < kTotal);
    QVERIFY(paginas->hayMas());

    lista.setCurrentRow(0);
    lista.setFocus();
    QCOMPARE(hastaQueNoCrezca(&lista, movimiento), kTotal);
    QVERIFY(!paginas->hayMas());
    for (int i = 0; i < kTotal; ++i)
        QCOMPARE(lista.item(i)->text(), u"Fila %1"_s.arg(i));
}

// The same for a view over the page-by-page model, in a window that grows.
void TestPaginas::aModelListReadsUntilTheViewIsFull() {
    vt::test::TempDatabase t;
    pagos(t.db(), 120);
    ModeloPaginado m;
    m.cargar(t.db(), kPagos, {{u"otro"_s, 0}}, 3);
    QTableView v;
    v.setModel(&m);
    vt::ui::paginar(&v);
    v.resize(300, 200);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QTRY_VERIFY(v.verticalScrollBar()->maximum() > 0);
    const int alAbrir = m.rowCount();
    QVERIFY(alAbrir < 120);
    v.resize(300, 600);
    QTRY_VERIFY(m.rowCount() > alAbrir);
    QTRY_VERIFY(v.verticalScrollBar()->maximum() > 0);
    QCOMPARE(hastaQueNoCrezca(&v, Movimiento::AvPag), 120);
}

// Read again (a record changed or deleted), a list keeps the clerk's row, in
// sight, pages ahead included; the row taken away leaves him on the next one.
// A different list (another filter) does not.
void TestPaginas::aListReadAgainKeepsItsRow() {
    vt::test::TempDatabase t;
    pagos(t.db(), 120);
    ModeloPaginado m;
    QTableView v;
    v.setSelectionBehavior(QAbstractItemView::SelectRows);
    v.setModel(&m);
    vt::ui::paginar(&v);
    v.resize(300, 200);
    m.cargar(t.db(), kPagos, {{u"otro"_s, 0}}, 10);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    m.leerHasta(70);
    v.setCurrentIndex(m.index(65, 1));
    const qint64 id = m.valor(65, u"Id"_s).toLongLong();
    const qint64 siguiente = m.valor(66, u"Id"_s).toLongLong();

    m.cargar(t.db(), kPagos, {{u"otro"_s, 0}}, 10);
    QVERIFY(m.releida());
    QCOMPARE(v.currentIndex().row(), 65);
    QCOMPARE(v.currentIndex().column(), 1);
    QCOMPARE(m.valor(65, u"Id"_s).toLongLong(), id);
    QVERIFY(filaALaVista(&v, 65));

    Query(t.db(), u"DELETE FROM TblCtrl_SaldosCredito WHERE Id = :id"_s).bind(u"id"_s, id).exec();
    m.cargar(t.db(), kPagos, {{u"otro"_s, 0}}, 10);
    QCOMPARE(v.currentIndex().row(), 65);
    QCOMPARE(m.valor(65, u"Id"_s).toLongLong(), siguiente);
    QVERIFY(v.selectionModel()->isRowSelected(65, {}));
    QVERIFY(filaALaVista(&v, 65));

    m.cargar(t.db(), kPagos, {{u"otro"_s, 1}}, 10);
    QVERIFY(!m.releida());
    QVERIFY(v.currentIndex().row() != 65);
}

void TestPaginas::ctrlEndAndCtrlHomeGoToTheEndsInOnePress_data() {
    QTest::addColumn<bool>("porClaves");
    QTest::newRow("continued after its keys") << true;
    QTest::newRow("a statement with its own order") << false;
}

// Ctrl+End goes to the last row of a long list in one press, the list counted and
// its last page read alone, each row at its own place; going up reads the rows
// before as they come in sight, and Ctrl+Home goes back to the first row.
void TestPaginas::ctrlEndAndCtrlHomeGoToTheEndsInOnePress() {
    QFETCH(bool, porClaves);
    vt::test::TempDatabase t;
    pagos(t.db(), 1000);
    ModeloPaginado m;
    QTableView v;
    v.setModel(&m);
    vt::ui::paginar(&v);
    v.resize(300, 200);
    if (porClaves) {
        vt::db::ListaPaginada l;
        l.select = u"SELECT Id, Cliente FROM TblCtrl_SaldosCredito"_s;
        l.claves = {{u"Id"_s, u"Id"_s}};
        m.cargar(t.db(), l, 10);
    } else {
        m.cargar(t.db(), kPagos, {{u"otro"_s, 0}}, 10);
    }
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(m.rowCount(), 1000);
    QCOMPARE(v.currentIndex().row(), 999);
    QCOMPARE(m.valor(999, u"Id"_s).toLongLong(), 1);
    QVERIFY(filaALaVista(&v, 999));
    QVERIFY(!m.leida(500)); // the middle of the list is not read
    QVERIFY(m.valor(500, u"Id"_s).isNull());
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(&v, Qt::Key_PageUp);
        QCoreApplication::processEvents();
    }
    const int fila = v.currentIndex().row();
    QVERIFY(fila < 990);
    QVERIFY(filaALaVista(&v, fila));
    for (int r = v.indexAt(QPoint(1, 1)).row(); r < 1000; ++r)
        QCOMPARE(m.valor(r, u"Id"_s).toLongLong(), 1000 - r);
    QVERIFY(!m.leida(500));
    QTest::keyClick(&v, Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(v.currentIndex().row(), 0);
    QCOMPARE(m.valor(0, u"Id"_s).toLongLong(), 1000);
    // A row far from both ends read when asked for, at its place.
    m.leerHasta(500);
    QCOMPARE(m.valor(500, u"Id"_s).toLongLong(), 500);
    QCOMPARE(m.rowCount(), 1000);
}

VT_DB_TEST_MAIN_WIDGETS(TestPaginas)
#include "tst_paginas.moc"
