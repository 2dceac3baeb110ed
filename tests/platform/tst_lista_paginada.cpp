#include "platform/db/lista_paginada.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using vt::db::ListaPaginada;
using vt::db::ModeloPaginado;
using vt::db::Query;

namespace {

// 23 payments over 5 moments, several at the same moment, so that pages end in
// the middle of a moment; customer 2 has every third one.
void pagos(const QSqlDatabase& db) {
    vt::db::Transaction tx(db);
    Query q(db, u"INSERT INTO TblCtrl_SaldosCredito (Id, Fecha, Cantidad, Cliente, Corte) "
                "VALUES (:id, :fecha, :cantidad, :cliente, 0)"_s);
    for (qint64 id = 1; id <= 23; ++id)
        q.bind(u"id"_s, id)
            .bind(u"fecha"_s, QDateTime(QDate(2024, 3, 1 + int(id * 7 % 5)), QTime(9, 30)))
            .bind(u"cantidad"_s, vt::Money::fromPesos(id))
            .bind(u"cliente"_s, id % 3 == 0 ? qint64(2) : qint64(1))
            .exec();
    q.finish();
    tx.commit();
}

ListaPaginada lista(const QString& donde = {}) {
    ListaPaginada l;
    l.select = u"SELECT P.Id, P.Fecha, P.Cantidad, P.Cliente FROM TblCtrl_SaldosCredito P"_s;
    l.claves = {{u"P.Fecha"_s, u"Fecha"_s}, {u"P.Id"_s, u"Id"_s}};
    l.donde = donde;
    if (!donde.isEmpty())
        l.valores = {{u"cliente"_s, qint64(2)}};
    return l;
}

// The Ids of the whole list read at once, as a full load orders them.
QList<qint64> todo(const QSqlDatabase& db, const QString& donde) {
    Query q(db, u"SELECT P.Id FROM TblCtrl_SaldosCredito P "_s +
                    (donde.isEmpty() ? QString() : u"WHERE "_s + donde) +
                    u" ORDER BY P.Fecha DESC, P.Id DESC"_s);
    if (!donde.isEmpty())
        q.bind(u"cliente"_s, qint64(2));
    q.exec();
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

QList<qint64> ids(const ModeloPaginado& m) {
    QList<qint64> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.valor(r, u"id"_s).toLongLong();
    return out;
}

} // namespace

class TestListaPaginada : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesGiveTheFullListInOrder_data();
    void pagesGiveTheFullListInOrder();
    void pagesHoldNoStatementOpen();
    void aNewLoadStartsAtTheFirstPage();
};

void TestListaPaginada::pagesGiveTheFullListInOrder_data() {
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QString>("donde");
    for (int pagina : {1, 4, 5, 23, 200}) {
        QTest::addRow("page %d", pagina) << pagina << QString();
        QTest::addRow("page %d, one customer", pagina) << pagina << u"P.Cliente = :cliente"_s;
    }
}

// Page after page as a view fetches them, the rows are those of the full load in
// the same order: none twice, none missed where a page ends among rows of one moment.
void TestListaPaginada::pagesGiveTheFullListInOrder() {
    QFETCH(int, pagina);
    QFETCH(QString, donde);
    vt::test::TempDatabase t;
    pagos(t.db());
    const QList<qint64> esperado = todo(t.db(), donde);
    ModeloPaginado m;
    m.cargar(t.db(), lista(donde), pagina);
    QCOMPARE(m.rowCount(), std::min(pagina, int(esperado.size())));
    int vueltas = 0;
    while (m.canFetchMore()) {
        const int antes = m.rowCount();
        m.fetchMore();
        QVERIFY(m.rowCount() > antes || !m.canFetchMore());
        QVERIFY(++vueltas <= 30);
    }
    QCOMPARE(ids(m), esperado);
    // The moment and the amount as the database gives them.
    QCOMPARE(vt::db::fromDbValue(m.valor(0, u"Fecha"_s)).date(), QDate(2024, 3, 5));
    QCOMPARE(m.data(m.index(0, m.columna(u"cantidad"_s))), m.valor(0, 2));
}

// Between pages nothing is left open: another connection writes at once.
void TestListaPaginada::pagesHoldNoStatementOpen() {
    vt::test::TempDatabase t;
    pagos(t.db());
    ModeloPaginado m;
    m.cargar(t.db(), lista(), 4);
    m.fetchMore();
    QCOMPARE(m.rowCount(), 8);
    vt::db::ConnectionSpec otra = t.spec();
    otra.timeouts.lockWaitMs = 200;
    {
        const QSqlDatabase caja2 = vt::db::open(otra, u"caja2"_s);
        vt::db::Transaction tx(caja2);
        Query(caja2, u"UPDATE TblCtrl_SaldosCredito SET Corte = 1"_s).exec();
        tx.commit();
    }
    vt::db::close(u"caja2"_s);
    m.leerHasta(22);
    QCOMPARE(ids(m), todo(t.db(), {}));
}

// Loading again (a search, the box cleared) shows the first page only, and the
// rows a view had fetched are let go.
void TestListaPaginada::aNewLoadStartsAtTheFirstPage() {
    vt::test::TempDatabase t;
    pagos(t.db());
    ModeloPaginado m;
    m.cargar(t.db(), lista(), 5);
    m.leerHasta(100);
    QCOMPARE(m.rowCount(), 23);
    QVERIFY(!m.canFetchMore());
    ListaPaginada una = lista(u"P.Id = :id"_s);
    una.valores = {{u"id"_s, qint64(17)}};
    m.cargar(t.db(), una, 5);
    QCOMPARE(ids(m), QList<qint64>{17});
    QVERIFY(!m.canFetchMore());
    m.cargar(t.db(), lista(), 5);
    QCOMPARE(m.rowCount(), 5);
    QVERIFY(m.canFetchMore());
    QCOMPARE(ids(m), todo(t.db(), {}).mid(0, 5));
    m.limpiar();
    QCOMPARE(m.rowCount(), 0);
    QVERIFY(!m.canFetchMore());
}

VT_DB_TEST_MAIN(TestListaPaginada)
#include "tst_lista_paginada.moc"
