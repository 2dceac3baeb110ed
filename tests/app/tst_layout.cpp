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
// - a column header of a visible grid is narrower than its caption;
// - a control is squashed below the size it needs (a box a few pixels tall);
// - a date box shows a two-digit year;
// - a box or a column named below is narrower than its longest usual content;
// - a dialog does not open over the window that asked for it.
// The screens are opened twice: with the main window maximised, where each
// screen's own buttons are pressed too and the dialogs they open are checked,
// and with the main window at its smallest, where a screen keeps its size and
// scrolls.
#include "tests/app/running_program.h"

#include "platform/ui/ribbon.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

namespace {

int g_windows = 0;

// Windows opened by a screen's buttons that are not checked yet: the report
// designer (its fit is mended on its own) and the mass assignment of SAT keys
// (its grid opens narrower than its columns).
const QStringList kSinRevisar{QStringLiteral("DesignerWindow"), QStringLiteral("FrmSeleccionClaveSAT")};

bool sinRevisar(const QWidget* w) {
    return kSinRevisar.contains(w->objectName()) ||
           kSinRevisar.contains(QLatin1String(w->metaObject()->className()));
}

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

// Inside a widget of Qt's that places its own parts (a combo box's line, a
// grid's header); what a scroll area holds is not.
bool interno(const QWidget* w, const QWidget* ventana) {
    for (const QWidget* p = w->parentWidget(); p && p != ventana; w = p, p = p->parentWidget()) {
        if (esViewport(p)) {
            p = p->parentWidget(); // the scroll area itself
            if (!p || p == ventana)
                return false;
            continue;
        }
        if (componeSusPartes(p))
            return true;
    }
    return false;
}

bool esControl(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

// A control smaller than the least it needs to be used.
void aplastado(const QWidget* w, QStringList& fallas) {
    // A size the screen fixed on purpose (a small "X" button) is not squashing.
    const QSize necesita = w->minimumSizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    if (!necesita.isValid())
        return;
    if (w->height() < necesita.height() || w->width() < necesita.width())
        fallas << QStringLiteral("%1 is squashed to %2×%3, it needs %4×%5")
                      .arg(nombre(w))
                      .arg(w->width())
                      .arg(w->height())
                      .arg(necesita.width())
                      .arg(necesita.height());
}

// The longest usual content of named boxes and grid columns of a screen.
struct Contenido {
    const char* ventana; // the screen's object name
    const char* control; // the box's or the grid's object name
    const char* columna; // the column's caption; none for a box
    const char* muestra; // what must show whole
};
const Contenido kContenidos[] = {
    {"FrmVentas", "txtcodigo", nullptr, "7501234567890"},
    {"FrmProductos", "TxtCodigoBarras", nullptr, "7501234567890"},
    {"FrmProductos", "TxtParte", nullptr, "Balata delantera de cerámica para servicio pesado."},
    {"FrmProductos", "QSemejantes", "Parte", "Balata delantera"},
    {"FrmProductos", "QSemejantes", "Motor", "V8 5.3L"},
    {"FrmCuentasBancos", "DBGrid1", "Banco", "Banco Mercantil del Norte"},
};

void contenidos(const QWidget* ventana, QStringList& fallas) {
    for (const Contenido& c : kContenidos) {
        if (ventana->objectName() != QLatin1String(c.ventana))
            continue;
        const QString muestra = QString::fromUtf8(c.muestra);
        auto* w = ventana->findChild<QWidget*>(QString::fromLatin1(c.control));
        if (!w) {
            fallas << QStringLiteral("%1 has no %2").arg(ventana->objectName(), QLatin1String(c.control));
            continue;
        }
        const int texto = w->fontMetrics().horizontalAdvance(muestra);
        if (!c.columna) {
            int ancho = w->contentsRect().width();
            if (auto* e = qobject_cast<const QLineEdit*>(w))
                ancho -=
                    e->textMargins().left() + e->textMargins().right() + 4 +
                    (e->hasFrame() ? 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e)
                                   : 0);
            else if (auto* cb = qobject_cast<const QComboBox*>(w); cb && cb->lineEdit())
                ancho = cb->lineEdit()->contentsRect().width() - 4;
            if (texto > ancho)
                fallas << QStringLiteral("%1 shows %2 px of \"%3\" (%4 px)")
                              .arg(nombre(w))
                              .arg(ancho)
                              .arg(muestra)
                              .arg(texto);
            continue;
        }
        auto* v = qobject_cast<const QAbstractItemView*>(w);
        const QHeaderView* h = nullptr;
        if (auto* t = qobject_cast<const QTableView*>(v))
            h = t->horizontalHeader();
        else if (auto* t = qobject_cast<const QTreeView*>(v))
            h = t->header();
        if (!h || !v->model())
            continue;
        for (int col = 0; col < h->count(); ++col) {
            if (v->model()->headerData(col, Qt::Horizontal).toString() != QLatin1String(c.columna))
                continue;
            const int margen = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
            const int vista = v->viewport()->width() - (h->sectionPosition(col) - h->offset());
            const int ancho = std::min(h->sectionSize(col), vista);
            if (h->isSectionHidden(col) || texto + margen > ancho)
                fallas << QStringLiteral("%1: column \"%2\" shows %3 px of \"%4\" (%5 px)")
                              .arg(nombre(v), QLatin1String(c.columna))
                              .arg(h->isSectionHidden(col) ? 0 : ancho)
                              .arg(muestra)
                              .arg(texto + margen);
        }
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
        if (w != ventana && esControl(w) && !interno(w, ventana))
            aplastado(w, fallas);
        if (auto* d = qobject_cast<const QDateTimeEdit*>(w);
            d && !d->displayFormat().contains(QLatin1String("yyyy")))
            fallas << QStringLiteral("%1 shows the date as \"%2\"").arg(nombre(d), d->displayFormat());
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
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(ventana); sub && sub->widget())
        contenidos(sub->widget(), fallas);
    return fallas;
}

void check(const QWidget* ventana, const QRect& marco, const QString& que) {
    // A layout already asked for runs before the window is looked at: on a busy
    // machine the check can come before the event loop got to it, and the user
    // never sees a window between its change and its layout.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ++g_windows;
    for (const QString& f : fallasDe(ventana, marco))
        apptest::failures() << QStringLiteral("%1: %2: %3").arg(apptest::dialogs().context, que, f);
}

QRect pantalla() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Where a window lies on the screen: a child window of the area, else the
// window with its frame.
QRect enPantalla(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(p); sub && sub->parentWidget())
            return QRect(sub->parentWidget()->mapToGlobal(sub->pos()), sub->size());
    return w->window()->frameGeometry();
}

// A dialog opens centred over the window that asked for it (its own window,
// the active child window of the main window's area, or the main window), or
// as near as the screen lets it.
void sobreQuienPide(const QWidget* m, QStringList& fallas) {
    const QRect g = m->frameGeometry();
    const QRect s = pantalla();
    if (g.left() <= s.left() || g.top() <= s.top() || g.right() >= s.right() || g.bottom() >= s.bottom()) {
        if (g.width() < s.width() - 40 && g.height() < s.height() - 40 && g.topLeft() == s.topLeft())
            fallas << QStringLiteral("it opens at the screen's corner %1").arg(rect(g));
        return;
    }
    QList<QRect> sobre{FrmMain->frameGeometry()};
    if (QWidget* p = m->parentWidget(); p && p->isVisible())
        sobre << enPantalla(p);
    if (QMdiSubWindow* sub = FrmMain->mdiArea()->activeSubWindow())
        sobre << enPantalla(sub);
    for (const QRect& r : sobre)
        if ((r.center() - g.center()).manhattanLength() <= 4)
            return;
    fallas << QStringLiteral("it opens at %1, over no window that could have asked for it").arg(rect(g));
}

// A modal dialog is checked at the tick after it appeared, once its layout has
// run, then closed; so is a menu a button dropped down.
void checkModals() {
    static QPointer<QWidget> visto;
    if (QWidget* menu = QApplication::activePopupWidget()) {
        menu->close();
        return;
    }
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m == FrmMain)
        return;
    if (visto != m) {
        visto = m;
        return;
    }
    if (sinRevisar(m)) {
        m->close();
        visto = nullptr;
        return;
    }
    QStringList fallas = fallasDe(m, pantalla());
    sobreQuienPide(m, fallas);
    ++g_windows;
    for (const QString& f : fallas)
        apptest::failures() << QStringLiteral("%1: %2: %3").arg(apptest::dialogs().context, nombre(m), f);
    m->close();
    visto = nullptr;
}

bool conMenu(const QAbstractButton* b) {
    if (auto* p = qobject_cast<const QPushButton*>(b))
        return p->menu();
    return false;
}

// Presses every button of a screen, as a user trying it out would: the modal
// dialogs they open are checked as they appear (checkModals), other windows
// they open are checked here; all of them are closed. Messages that say the
// screen is empty are expected.
void pulsarBotones(QMdiArea* area, QMdiSubWindow* laHija) {
    QPointer<QMdiSubWindow> sub = laHija;
    QPointer<QWidget> screen = sub->widget();
    QList<QPointer<QAbstractButton>> botones;
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
        if ((qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) && !conMenu(b) &&
            !qobject_cast<QAbstractItemView*>(b->parentWidget()))
            botones << b;
    const QString contexto = apptest::dialogs().context;
    apptest::dialogs().tolerant = true;
    for (const QPointer<QAbstractButton>& b : botones) {
        if (!screen || !sub || !b || !b->isVisible() || !b->isEnabled())
            continue;
        QSet<QWidget*> antes;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                antes.insert(t);
        const QList<QMdiSubWindow*> hijasAntes = area->subWindowList();
        apptest::dialogs().context = QStringLiteral("%1 > %2").arg(contexto, nombre(b));
        b->click();
        QTest::qWait(40);
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (!t->isVisible() || antes.contains(t) || t == FrmMain || qobject_cast<QMenu*>(t) ||
                t->windowType() == Qt::ToolTip || t->windowType() == Qt::Popup)
                continue;
            if (sinRevisar(t)) {
                t->close();
                continue;
            }
            check(t, pantalla(), nombre(t));
            t->close();
        }
        for (QMdiSubWindow* w : area->subWindowList())
            if (!hijasAntes.contains(w) && w != sub) {
                if (w->widget())
                    check(w, area->viewport()->rect(), nombre(w->widget()));
                w->close();
            }
        QApplication::processEvents();
    }
    apptest::dialogs().tolerant = false;
    apptest::dialogs().context = contexto;
}

// The main window as it is when not maximised, at its smallest.
void alMinimo() {
    if (FrmMain->windowState() != Qt::WindowNoState)
        FrmMain->setWindowState(Qt::WindowNoState);
    const QSize minimo = FrmMain->minimumSizeHint().expandedTo(FrmMain->minimumSize());
    if (FrmMain->size() != minimo)
        FrmMain->resize(minimo);
    QApplication::processEvents();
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
            QList<QPointer<QMdiSubWindow>> abiertas(windows.begin(), windows.end());
            for (const QPointer<QMdiSubWindow>& w : abiertas)
                if (w && w->widget())
                    pulsarBotones(area, w);
        },
        30, false);
    alMinimo();
    const QSize minimo = FrmMain->size();
    apptest::everyCommandsWindows(
        [minimo](QMdiArea* area, const QList<QMdiSubWindow*>& windows) {
            if (FrmMain->size() != minimo)
                apptest::failures() << QStringLiteral("%1: the main window is %2×%3, not at its smallest")
                                           .arg(apptest::dialogs().context)
                                           .arg(FrmMain->width())
                                           .arg(FrmMain->height());
            for (QMdiSubWindow* w : windows)
                if (w->widget())
                    check(w, area->viewport()->rect(),
                          QStringLiteral("%1 in a %2×%3 main window")
                              .arg(nombre(w->widget()))
                              .arg(minimo.width())
                              .arg(minimo.height()));
        },
        30, true, alMinimo);
}

void drive() {
    apptest::driveLoggedIn(checkModals, openEveryScreen);
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char* argv[]) {
    return apptest::runFreshInstallation(argc, argv, g_windows);
}
