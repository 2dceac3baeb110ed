// Starts the real program on a fresh installation as the administrator, on a
// 1366×768 screen (the counter's usual one), and opens every screen the ribbon
// and the application menu reach. A screen fails, naming the screen and the
// widgets, when
// - its window does not fit the screen (a child window: the main window's
//   working area), or is narrower than the columns of its grids while there
//   is room to show them;
// - a visible control lies outside the widget that holds it (outside its
//   window included), so part of it cannot be seen or reached; the contents of
//   a scroll area are reached by scrolling and are not cut;
// - two visible sibling controls overlap;
// - a column header of a visible grid is narrower than its caption.
#include "tests/app/running_program.h"

#include "platform/ui/ribbon.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace {

int g_windows = 0;

QString nombre(const QWidget* w) {
    QString n = w->objectName();
    if (n.isEmpty())
        n = QString::fromLatin1(w->metaObject()->className());
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        n += QStringLiteral(" \"%1\"").arg(b->text().remove(u'&'));
    return n;
}

QString rect(const QRect& r) {
    return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Qt's own parts of a widget ("qt_scrollarea_viewport", "qt_tabwidget_tabbar"…).
bool deQt(const QWidget* w) {
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// Widgets of Qt's that place their own parts, some of them over each other on
// purpose (a tab bar over its pages' frame, a scroll bar beside a viewport).
bool componeSusPartes(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTabWidget*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
           qobject_cast<const QMdiSubWindow*>(w) || qobject_cast<const QToolBar*>(w);
}

// The viewport of a scroll area: what it holds is reached by scrolling.
bool esViewport(const QWidget* w) {
    auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

bool visible(const QWidget* w) {
    return w->isVisible() && !w->size().isEmpty();
}

// The width a header section needs to show its caption whole.
int anchoTitulo(const QHeaderView* h, const QString& titulo) {
    int ancho = 0;
    for (const QString& linea : titulo.split(u'\n'))
        ancho = std::max(ancho, h->fontMetrics().horizontalAdvance(linea));
    return ancho + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
}

// A grid whose columns do not all fit while its window could still grow to
// show them: the window opened smaller than its contents.
void columnasOcultas(const QAbstractItemView* v, const QWidget* ventana, const QRect& marco,
                     QStringList& fallas) {
    const QHeaderView* h = nullptr;
    if (auto* t = qobject_cast<const QTableView*>(v))
        h = t->horizontalHeader();
    else if (auto* t = qobject_cast<const QTreeView*>(v))
        h = t->header();
    if (!h || !v->model())
        return;
    int suma = 0;
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            suma += h->sectionSize(c);
    const int falta = suma - v->viewport()->width();
    const QRect g = ventana->isWindow() ? ventana->frameGeometry() : ventana->geometry();
    if (falta > 0 && g.width() < marco.width())
        fallas << QStringLiteral(
                      "%1 shows %2 of its columns' %3 px while the window (%4 px wide) could grow to %5")
                      .arg(nombre(v))
                      .arg(v->viewport()->width())
                      .arg(suma)
                      .arg(g.width())
                      .arg(marco.width());
}

void encabezados(const QAbstractItemView* v, QStringList& fallas) {
    const QHeaderView* h = nullptr;
    if (auto* t = qobject_cast<const QTableView*>(v))
        h = t->horizontalHeader();
    else if (auto* t = qobject_cast<const QTreeView*>(v))
        h = t->header();
    if (!h || !visible(h) || !v->model())
        return;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0)
            continue;
        const QString titulo = v->model()->headerData(c, Qt::Horizontal).toString();
        const int falta = anchoTitulo(h, titulo);
        if (!titulo.isEmpty() && falta > h->sectionSize(c))
            fallas << QStringLiteral("%1: header \"%2\" needs %3 px, its column is %4")
                          .arg(nombre(v), titulo)
                          .arg(falta)
                          .arg(h->sectionSize(c));
    }
}

// Every fault of one window, `marco` being where it must fit (its own
// coordinates: the parent's for a child window, the screen's for a top-level).
QStringList fallasDe(const QWidget* ventana, const QRect& marco) {
    QStringList fallas;
    const QRect g = ventana->isWindow() ? ventana->frameGeometry() : ventana->geometry();
    if (!marco.contains(g))
        fallas << QStringLiteral("the window %1 does not fit %2").arg(rect(g), rect(marco));
    QList<const QWidget*> todos{ventana};
    for (const QWidget* w : ventana->findChildren<QWidget*>())
        if (visible(w) && !w->isWindow())
            todos << w;
    for (const QWidget* w : todos) {
        if (w != ventana && !esViewport(w->parentWidget()) &&
            !w->parentWidget()->rect().contains(w->geometry()))
            fallas << QStringLiteral("%1 %2 lies outside %3 %4")
                          .arg(nombre(w), rect(w->geometry()), nombre(w->parentWidget()),
                               rect(w->parentWidget()->rect()));
        if (auto* v = qobject_cast<const QAbstractItemView*>(w)) {
            encabezados(v, fallas);
            columnasOcultas(v, ventana, marco, fallas);
        }
        if (componeSusPartes(w))
            continue;
        QList<const QWidget*> hijos;
        for (const QObject* o : w->children())
            if (auto* h = qobject_cast<const QWidget*>(o);
                h && visible(h) && !h->isWindow() && !deQt(h) && !qobject_cast<const QMdiSubWindow*>(h))
                hijos << h;
        for (qsizetype i = 0; i < hijos.size(); ++i)
            for (qsizetype j = i + 1; j < hijos.size(); ++j)
                if (hijos[i]->geometry().intersects(hijos[j]->geometry()))
                    fallas << QStringLiteral("%1 %2 overlaps %3 %4")
                                  .arg(nombre(hijos[i]), rect(hijos[i]->geometry()), nombre(hijos[j]),
                                       rect(hijos[j]->geometry()));
    }
    return fallas;
}

void check(const QWidget* ventana, const QRect& marco, const QString& que) {
    ++g_windows;
    for (const QString& f : fallasDe(ventana, marco))
        apptest::failures() << QStringLiteral("%1: %2: %3").arg(apptest::dialogs().context, que, f);
}

QRect pantalla() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A modal dialog is checked at the tick after it appeared, once its layout has
// run, then closed.
void checkModals() {
    static QPointer<QWidget> visto;
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m == FrmMain)
        return;
    if (visto != m) {
        visto = m;
        return;
    }
    check(m, pantalla(), nombre(m));
    m->close();
    visto = nullptr;
}

void openEveryScreen() {
    if (pantalla().size() != QSize(1366, 768))
        apptest::failures() << QStringLiteral("the screen is %1, not 1366×768").arg(rect(pantalla()));
    QTest::qWait(50);
    apptest::dialogs().context = QStringLiteral("main window");
    check(FrmMain, pantalla(), QStringLiteral("FrmMain"));
    apptest::everyCommandsWindows(
        [](QMdiArea* area, const QList<QMdiSubWindow*>& windows) {
            for (QMdiSubWindow* w : windows)
                if (w->widget())
                    check(w, area->viewport()->rect(), nombre(w->widget()));
        },
        30);
}

void drive() {
    apptest::driveLoggedIn(checkModals, openEveryScreen);
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char* argv[]) {
    return apptest::runFreshInstallation(argc, argv, g_windows);
}
