#include "platform/ui/tamanos.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The columns whose caption or cell text is wider than the column.
QStringList cortadas(const QTableView& grid) {
    QStringList cortes;
    const QHeaderView* h = grid.horizontalHeader();
    const int margenCaption = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int margenCelda = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        const QString caption = grid.model()->headerData(c, Qt::Horizontal).toString();
        if (h->fontMetrics().horizontalAdvance(caption) + margenCaption > h->sectionSize(c))
            cortes << caption;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            if (grid.fontMetrics().horizontalAdvance(grid.model()->index(r, c).data().toString()) +
                    margenCelda >
                h->sectionSize(c))
                cortes << grid.model()->index(r, c).data().toString();
    }
    return cortes;
}

QStandardItemModel* modelo(const QStringList& captions, const QList<QStringList>& filas, QObject* padre) {
    auto* m = new QStandardItemModel(0, int(captions.size()), padre);
    m->setHorizontalHeaderLabels(captions);
    for (const QStringList& f : filas) {
        QList<QStandardItem*> items;
        for (const QString& t : f)
            items << new QStandardItem(t);
        m->appendRow(items);
    }
    return m;
}

} // namespace

class TestTamanos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnas_data();
    void columnas();
    void filasQueLleganDespues();
    void ventanas_data();
    void ventanas();
    void pantallaQueDesplaza_data();
    void pantallaQueDesplaza();
};

void TestTamanos::columnas_data() {
    QTest::addColumn<QList<int>>("dados"); // widths the screen gave (0: none)
    QTest::addColumn<int>("principal");    // -1: the widest
    QTest::addColumn<int>("espera");       // the column expected to take the spare width
    QTest::newRow("narrow widths of the screen") << QList<int>{40, 30, 70} << -1 << 1;
    QTest::newRow("no widths") << QList<int>{0, 0, 0} << -1 << 1;
    QTest::newRow("a named main column") << QList<int>{0, 0, 0} << 2 << 2;
    QTest::newRow("a wide given width is kept") << QList<int>{300, 0, 0} << 1 << 1;
}

// Each column shows its caption and cells; a given width is a minimum; the main
// column takes what is left of the grid's width.
void TestTamanos::columnas() {
    QFETCH(QList<int>, dados);
    QFETCH(int, principal);
    QFETCH(int, espera);
    QTableView grid;
    grid.setModel(modelo({u"Clave"_s, u"Descripción Producto"_s, u"Año"_s},
                         {{u"FIL00001"_s, u"Filtro de gasolina para inyección"_s, u"1992-2000"_s}}, &grid));
    for (int c = 0; c < 3; ++c)
        if (dados[c] > 0)
            grid.setColumnWidth(c, dados[c]);
    grid.resize(900, 300);
    if (principal >= 0)
        vt::ui::columnaPrincipal(&grid, principal);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    vt::ui::ajustarColumnas(&grid);
    QCOMPARE(cortadas(grid), QStringList());
    QHeaderView* h = grid.horizontalHeader();
    for (int c = 0; c < 3; ++c)
        QVERIFY(h->sectionSize(c) >= dados[c]);
    QCOMPARE(h->length(), grid.viewport()->width());
    for (int c = 0; c < 3; ++c)
        if (c != espera)
            QVERIFY2(h->sectionSize(c) < h->sectionSize(espera) || dados[c] == 300,
                     qPrintable(QString::number(c)));
}

// A grid followed from its first adjustment widens to rows that arrive later.
void TestTamanos::filasQueLleganDespues() {
    QTableView grid;
    QStandardItemModel* m = modelo({u"No."_s, u"Año"_s, u"Parte"_s}, {}, &grid);
    grid.setModel(m);
    grid.setColumnWidth(1, 30);
    grid.resize(400, 200);
    vt::ui::ajustarColumnas(&grid);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    m->appendRow(
        {new QStandardItem(u"1"_s), new QStandardItem(u"1992-2000"_s), new QStandardItem(u"Balata"_s)});
    QTRY_COMPARE(cortadas(grid), QStringList());
    m->setData(m->index(0, 2), u"Balata delantera de cerámica para servicio pesado"_s);
    QTRY_COMPARE(cortadas(grid), QStringList());
}

void TestTamanos::ventanas_data() {
    QTest::addColumn<QSize>("dado");   // the size the screen gave (empty: none)
    QTest::addColumn<QSize>("minimo"); // the minimum the screen set
    QTest::addColumn<int>("columnas"); // width of its grid's columns
    QTest::addColumn<QSize>("espera"); // the window's size, its frame's where it meets the space
    QTest::newRow("too small for its grid") << QSize(280, 300) << QSize() << 800 << QSize(-800, 300);
    QTest::newRow("the screen's size when it is enough")
        << QSize(900, 500) << QSize() << 300 << QSize(900, 500);
    QTest::newRow("a minimum taller than the space")
        << QSize() << QSize(1000, 700) << 300 << QSize(1000, 620);
    QTest::newRow("columns wider than the space") << QSize(600, 400) << QSize() << 3000 << QSize(1366, 400);
}

// A window opens showing its grid's columns, at the screen's size when that is
// enough, and never larger than the space it has.
void TestTamanos::ventanas() {
    QFETCH(QSize, dado);
    QFETCH(QSize, minimo);
    QFETCH(int, columnas);
    QFETCH(QSize, espera);
    QWidget ventana;
    auto* grid = new QTableView(&ventana);
    grid->setModel(modelo({u"A"_s, u"B"_s}, {}, grid));
    grid->setColumnWidth(0, columnas / 2);
    grid->setColumnWidth(1, columnas / 2);
    auto* l = new QVBoxLayout(&ventana);
    l->addWidget(grid);
    if (!dado.isEmpty())
        ventana.resize(dado);
    if (minimo.isValid())
        ventana.setMinimumSize(minimo);
    // As at its first showing, when the window's frame is known.
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    vt::ui::ajustarVentana(&ventana, QRect(0, 0, 1366, 620));
    QTest::qWait(10);
    if (espera.width() < 0) { // wide enough for the columns
        QVERIFY(ventana.width() >= -espera.width());
        QVERIFY(grid->horizontalHeader()->length() <= grid->viewport()->width());
        QCOMPARE(ventana.height(), espera.height());
    } else {
        const QRect marco = ventana.frameGeometry();
        QCOMPARE(QSize(espera.width() == 1366 ? marco.width() : ventana.width(),
                       espera.height() == 620 ? marco.height() : ventana.height()),
                 espera);
    }
    QVERIFY(QRect(0, 0, 1366, 620).contains(ventana.frameGeometry()));
}

void TestTamanos::pantallaQueDesplaza_data() {
    QTest::addColumn<QSize>("area"); // the main window's working area
    QTest::newRow("room enough") << QSize(1300, 700);
    QTest::newRow("a main window at its smallest") << QSize(880, 420);
}

// A screen in a main window smaller than it keeps its boxes' sizes and scrolls;
// with room enough it opens whole and shows its grid's columns.
void TestTamanos::pantallaQueDesplaza() {
    QFETCH(QSize, area);
    vt::ui::instalarTamanos(qApp);
    QMdiArea mdi;
    mdi.resize(area);
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    auto* pantalla = new QWidget;
    pantalla->setObjectName(u"FrmPrueba"_s);
    auto* l = new QGridLayout(pantalla);
    QList<QLineEdit*> cajas;
    for (int i = 0; i < 24; ++i) {
        auto* c = new QLineEdit(pantalla);
        c->setObjectName(u"Caja%1"_s.arg(i));
        l->addWidget(new QLabel(u"Dato %1:"_s.arg(i), pantalla), i % 12, (i / 12) * 2);
        l->addWidget(c, i % 12, (i / 12) * 2 + 1);
        cajas << c;
    }
    auto* grid = new QTableView(pantalla);
    grid->setObjectName(u"Rejilla"_s);
    grid->setModel(modelo({u"Clave"_s, u"Descripción"_s, u"Existencia"_s},
                          {{u"fre00001"_s, u"Balata delantera de cerámica para servicio pesado"_s, u"3"_s}},
                          grid));
    l->addWidget(grid, 12, 0, 1, 4);
    // A box as wide as a long description, beside another column of boxes.
    vt::ui::anchoCaja(cajas.first(), vt::ui::muestraDescripcion());
    vt::ui::desplazable(pantalla);
    QMdiSubWindow* sub = mdi.addSubWindow(pantalla);
    sub->show();
    QTest::qWait(20);
    QVERIFY(mdi.viewport()->rect().contains(sub->geometry()));
    for (QLineEdit* c : cajas) {
        QVERIFY2(c->height() >= c->minimumSizeHint().height(),
                 qPrintable(u"%1 is %2 px tall"_s.arg(c->objectName()).arg(c->height())));
        QVERIFY(pantalla->isAncestorOf(c));
        if (c != cajas.first())
            QVERIFY2(!c->geometry().intersects(cajas.first()->geometry()), qPrintable(c->objectName()));
    }
    QVERIFY(!cajas.first()->geometry().intersects(l->itemAtPosition(0, 2)->widget()->geometry()));
    auto* scroll = pantalla->findChild<QScrollArea*>();
    QVERIFY(scroll);
    const bool cabe = area.height() >= 700;
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, !cabe);
    if (cabe)
        QVERIFY2(
            grid->horizontalHeader()->length() <= grid->viewport()->width(),
            qPrintable(u"%1 > %2"_s.arg(grid->horizontalHeader()->length()).arg(grid->viewport()->width())));
    // The focus on the last box scrolls it into view.
    cajas.last()->setFocus();
    mdi.activateWindow();
    QTRY_VERIFY(cajas.last()->hasFocus());
    const QRect enVista(cajas.last()->mapTo(scroll->viewport(), QPoint(0, 0)), cajas.last()->size());
    QVERIFY(scroll->viewport()->rect().contains(enVista));
}

QTEST_MAIN(TestTamanos)
#include "tst_tamanos.moc"
