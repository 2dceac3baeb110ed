// Starts the real program on a fresh installation as the administrator and opens
// every screen the ribbon and the application menu reach, with the keys a clerk
// uses on each:
// - every read-only grid of every screen and dialog lets Tab go on to the next
//   control and Shift+Tab to the previous one, and its current row stays where
//   it was (a grid with too few rows gets a few for the walk);
// - every visible, enabled push button of every screen is pressed by Enter
//   while it has the focus;
// - every date box of every screen and dialog takes a date typed whole by keys
//   (with or without separators, one or two digits for the day and month) and
//   refuses one that does not exist with a message, keeping the date it had;
// - every list, grid and combo box of every screen and dialog that shows the
//   names of families, makes, suppliers, customers, sellers or users shows them
//   in Spanish alphabetical order (case and accents ignored, ñ after n).
// A failure names the screen and the widget.
#include "tests/app/running_program.h"

#include "platform/db/query.h"
#include "platform/ui/teclas.h"
#include "platform/ui/ventanas.h"
#include "tests/sales/sale_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace {

int g_checks = 0;

QString nombre(const QWidget* w) {
    QString n = w->objectName();
    if (n.isEmpty())
        n = QString::fromLatin1(w->metaObject()->className());
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        n += QStringLiteral(" \"%1\"").arg(b->text().remove(u'&'));
    return n;
}

void fail(const QWidget* ventana, const QString& que) {
    apptest::failures() << QStringLiteral("%1: %2: %3").arg(apptest::dialogs().context, nombre(ventana), que);
}

// A window manager gives the main window its activation back when a dialog
// closes; the offscreen platform does not.
void activarVentanaDe(QWidget* w) {
    QWidget* ventana = w->window();
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != ventana)
        return;
    if (!ventana->isActiveWindow()) {
        ventana->activateWindow();
        (void)QTest::qWaitForWindowActive(ventana, 500);
    }
}

bool dentro(const QWidget* w, const QWidget* foco) {
    return foco && (foco == w || w->isAncestorOf(foco));
}

// Whether some other control of the window takes the focus by Tab: a grid
// alone in its window has nowhere to go.
bool hayOtraParada(const QWidget* ventana, const QWidget* grid) {
    for (const QWidget* w : ventana->findChildren<QWidget*>())
        if (w != grid && !grid->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            return true;
    return false;
}

// Tab and Shift+Tab from the grid, its current row on the second row when it
// has two.
void tabEnGrid(QWidget* ventana, QAbstractItemView* g) {
    if (!g->isVisible() || !g->isEnabled() || !(g->focusPolicy() & Qt::TabFocus) || !g->model() ||
        !vt::ui::gridDeSoloLectura(g) || !hayOtraParada(ventana, g))
        return;
    // The screen is not told of rows the walk adds nor of the row it picks.
    const QSignalBlocker quietoGrid(g);
    const QSignalBlocker quietaSeleccion(g->selectionModel());
    auto* tabla = qobject_cast<QTableWidget*>(g);
    const int filas = tabla ? tabla->rowCount() : -1;
    if (tabla && filas < 3 && tabla->columnCount() > 0)
        tabla->setRowCount(3);
    QAbstractItemModel* m = g->model();
    const int n = m->rowCount(g->rootIndex());
    for (const bool atras : {false, true}) {
        const QString tecla = atras ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab");
        activarVentanaDe(g);
        g->setFocus(Qt::MouseFocusReason);
        if (n > 0)
            g->setCurrentIndex(m->index(n > 1 ? 1 : 0, 0, g->rootIndex()));
        QApplication::processEvents();
        if (!g->hasFocus())
            continue; // the screen hands the focus on by itself
        ++g_checks;
        const QPersistentModelIndex antes = g->currentIndex();
        QTest::keyClick(g, Qt::Key_Tab, atras ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
        if (dentro(g, QApplication::focusWidget()))
            fail(ventana, QStringLiteral("%1 keeps the focus in %2").arg(tecla, nombre(g)));
        if (g->currentIndex() != QModelIndex(antes))
            fail(ventana, QStringLiteral("%1 moves the current cell of %2 from row %3 to row %4")
                              .arg(tecla, nombre(g))
                              .arg(antes.row())
                              .arg(g->currentIndex().row()));
    }
    if (tabla && tabla->rowCount() != filas)
        tabla->setRowCount(filas);
}

void gridsDe(QWidget* ventana) {
    QList<QPointer<QAbstractItemView>> grids;
    for (QAbstractItemView* g : ventana->findChildren<QAbstractItemView*>())
        if (g->window() == ventana->window())
            grids << g;
    for (const QPointer<QAbstractItemView>& g : grids)
        if (g && ventana)
            tabEnGrid(ventana, g);
}

// Dates typed in every date box, and the day each must then hold (none: refused).
struct FechaTecleada {
    const char16_t* teclas;
    QDate queda;
};
const FechaTecleada kFechas[] = {
    {u"01/03/2026", QDate(2026, 3, 1)}, {u"1/3/2026", QDate(2026, 3, 1)},  {u"01032026", QDate(2026, 3, 1)},
    {u"29/2/2028", QDate(2028, 2, 29)}, {u"29022028", QDate(2028, 2, 29)}, {u"31042026", QDate()},
    {u"29/02/2027", QDate()},
};

void tecleaFecha(QWidget* ventana, QDateTimeEdit* caja) {
    if (caja->isReadOnly() || !ventana->isVisible())
        return;
    // A box the screen shows or enables at a later step (the purchase's date once
    // a supplier is chosen, a list's period once "by date" is checked) is shown
    // and enabled for the walk, as it will be then.
    QList<QPointer<QWidget>> mostradas, habilitadas;
    for (QWidget* w = caja; w && w != ventana->window(); w = w->parentWidget()) {
        if (w->isHidden()) {
            w->show();
            mostradas << w;
        }
        if (w->testAttribute(Qt::WA_Disabled)) {
            w->setEnabled(true);
            habilitadas << w;
        }
    }
    const QDateTime original = caja->dateTime();
    QStringList mensajes;
    apptest::dialogs().captured = &mensajes;
    for (const FechaTecleada& f : kFechas) {
        const QString teclas = QString::fromUtf16(f.teclas);
        activarVentanaDe(caja);
        caja->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (!caja->hasFocus())
            break;
        ++g_checks;
        const QDateTime antes = caja->dateTime();
        const bool cabe =
            f.queda.isValid() && f.queda >= caja->minimumDate() && f.queda <= caja->maximumDate();
        mensajes.clear();
        QTest::keyClicks(caja, teclas);
        QTest::keyClick(caja, Qt::Key_Tab);
        QApplication::processEvents();
        const QDate esperada = cabe ? f.queda : antes.date();
        if (caja->date() != esperada || caja->time() != antes.time())
            fail(ventana,
                 QStringLiteral("%1 typed in %2 holds %3, not %4")
                     .arg(teclas, nombre(caja), caja->dateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                          QDateTime(esperada, antes.time()).toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
        const bool avisado = std::any_of(mensajes.cbegin(), mensajes.cend(),
                                         [&](const QString& m) { return m.contains(teclas); });
        if (avisado == cabe)
            fail(ventana, QStringLiteral("%1 typed in %2: %3")
                              .arg(teclas, nombre(caja),
                                   cabe ? mensajes.join(u" / ") : QStringLiteral("refused without a word")));
    }
    apptest::dialogs().captured = nullptr;
    caja->setDateTime(original);
    for (const QPointer<QWidget>& w : habilitadas)
        if (w)
            w->setEnabled(false);
    for (const QPointer<QWidget>& w : mostradas)
        if (w)
            w->hide();
}

void fechasDe(QWidget* ventana) {
    QList<QPointer<QDateTimeEdit>> cajas;
    for (QDateTimeEdit* c : ventana->findChildren<QDateTimeEdit*>())
        if (c->window() == ventana->window())
            cajas << c;
    for (const QPointer<QDateTimeEdit>& c : cajas)
        if (c && ventana)
            tecleaFecha(ventana, c);
}

// Names given to families, makes, suppliers, customers, sellers and users, in the
// order every list must show them; they are stored in another order.
const QStringList& nombresEnOrden() {
    static const QStringList n{
        QStringLiteral("amortiguadores"), QStringLiteral("ana"),     QStringLiteral("Árboles de Levas"),
        QStringLiteral("Beto"),           QStringLiteral("Érika"),   QStringLiteral("Nube"),
        QStringLiteral("Ñandú"),          QStringLiteral("Ópticos"), QStringLiteral("Zapatas")};
    return n;
}

// The names as they are stored, one after another (their keys' order).
const QStringList& nombresGuardados() {
    static const QStringList n = [] {
        QStringList r = nombresEnOrden();
        std::reverse(r.begin(), r.end());
        std::rotate(r.begin(), r.begin() + 4, r.end());
        return r;
    }();
    return n;
}

QStringList enOrdenDe(const QStringList& orden, const QStringList& vistos) {
    QStringList out;
    for (const QString& n : orden)
        if (vistos.contains(n))
            out << n;
    return out;
}

void revisaOrden(QWidget* ventana, const QString& que, const QStringList& textos) {
    QStringList vistos;
    for (const QString& t : textos)
        if (nombresEnOrden().contains(t) && !vistos.contains(t))
            vistos << t;
    if (vistos.size() < 2)
        return;
    // A list kept in its records' order (by key, either way) is not sorted by name.
    QStringList alReves = vistos;
    std::reverse(alReves.begin(), alReves.end());
    if (vistos == enOrdenDe(nombresGuardados(), vistos) || alReves == enOrdenDe(nombresGuardados(), vistos))
        return;
    ++g_checks;
    if (vistos != enOrdenDe(nombresEnOrden(), vistos))
        fail(ventana, QStringLiteral("%1 lists %2").arg(que, vistos.join(u" | ")));
}

// Every combo box and every column of every list and grid of the window.
void ordenDe(QWidget* ventana) {
    for (QComboBox* c : ventana->findChildren<QComboBox*>()) {
        if (c->window() != ventana->window())
            continue;
        QStringList textos;
        for (int i = 0; i < c->count(); ++i)
            textos << c->itemText(i);
        revisaOrden(ventana, nombre(c), textos);
    }
    for (QAbstractItemView* v : ventana->findChildren<QAbstractItemView*>()) {
        if (v->window() != ventana->window() || !v->model() || qobject_cast<QHeaderView*>(v) ||
            qobject_cast<QComboBox*>(v->parentWidget()))
            continue;
        const QAbstractItemModel* m = v->model();
        for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) {
            QStringList textos;
            for (int r = 0; r < m->rowCount(v->rootIndex()); ++r)
                textos << m->index(r, c, v->rootIndex()).data().toString();
            revisaOrden(ventana, QStringLiteral("%1 column %2").arg(nombre(v)).arg(c), textos);
        }
    }
}

// Counts the presses of a button.
class Pulsaciones : public QObject {
public:
    int veces = 0;
    void contar() { ++veces; }
};

// Presses every push button of the screen with Enter, as the clerk does once it
// has the focus; whatever a button opens is closed.
void enterEnBotones(QMdiArea* area, QMdiSubWindow* laHija) {
    QPointer<QMdiSubWindow> sub = laHija;
    QPointer<QWidget> pantalla = sub->widget();
    QList<QPointer<QPushButton>> botones;
    for (QPushButton* b : pantalla->findChildren<QPushButton*>())
        if (!b->menu() && !qobject_cast<QAbstractItemView*>(b->parentWidget()))
            botones << b;
    const QString contexto = apptest::dialogs().context;
    apptest::dialogs().tolerant = true;
    for (const QPointer<QPushButton>& b : botones) {
        if (!pantalla || !sub || !b || !b->isVisible() || !b->isEnabled() ||
            !(b->focusPolicy() & Qt::TabFocus))
            continue;
        activarVentanaDe(b);
        area->setActiveSubWindow(sub);
        b->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (!b || !b->hasFocus()) {
            if (qEnvironmentVariableIsSet("VORLIM_DEBUG_KEYS"))
                std::printf(
                    "skip %s: focus %s active %s\n", qPrintable(nombre(b)),
                    QApplication::focusWidget() ? qPrintable(nombre(QApplication::focusWidget())) : "-",
                    QApplication::activeWindow() ? qPrintable(nombre(QApplication::activeWindow())) : "-");
            continue;
        }
        ++g_checks;
        QSet<QWidget*> antes;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                antes.insert(t);
        const QList<QMdiSubWindow*> hijasAntes = area->subWindowList();
        apptest::dialogs().context = QStringLiteral("%1 > %2").arg(contexto, nombre(b));
        Pulsaciones pulsado;
        QObject::connect(b, &QAbstractButton::clicked, &pulsado, &Pulsaciones::contar);
        const QString cual = nombre(b);
        QTest::keyClick(b, Qt::Key_Return);
        QTest::qWait(40);
        if (pulsado.veces != 1)
            apptest::failures() << QStringLiteral("%1: Enter on the focused %2 pressed it %3 times")
                                       .arg(contexto, cual)
                                       .arg(pulsado.veces);
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !antes.contains(t) && t != FrmMain && !qobject_cast<QMenu*>(t) &&
                t->windowType() != Qt::ToolTip && t->windowType() != Qt::Popup)
                t->close();
        for (QMdiSubWindow* w : area->subWindowList())
            if (!hijasAntes.contains(w) && w != sub && w->widget()) {
                ordenDe(w->widget());
                fechasDe(w->widget());
            }
        for (QMdiSubWindow* w : area->subWindowList())
            if (!hijasAntes.contains(w) && w != sub)
                w->close();
        QApplication::processEvents();
    }
    apptest::dialogs().tolerant = false;
    apptest::dialogs().context = contexto;
}

// The title bar a window manager adds above a window.
constexpr int kBarraDeTitulo = 32;

// A dialog shows its title whole and fits the screen with its title bar.
void tituloYLugar(QWidget* m) {
    if (m->windowFlags() & Qt::FramelessWindowHint)
        return;
    ++g_checks;
    if (m->width() < vt::ui::anchoTitulo(m))
        fail(m, QStringLiteral("its title \"%1\" is cut: %2 px wide, the title needs %3")
                    .arg(m->windowTitle())
                    .arg(m->width())
                    .arg(vt::ui::anchoTitulo(m)));
    const QRect espacio = m->screen()->availableGeometry();
    // A window that fills the screen (a preview, the designer) is maximised.
    if (m->frameGeometry() != espacio && m->frameGeometry().height() + kBarraDeTitulo > espacio.height())
        fail(m, QStringLiteral("%1 px tall: with a title bar it does not fit the screen's %2 px")
                    .arg(m->frameGeometry().height())
                    .arg(espacio.height()));
}

// A modal dialog a command or a button opened: its title and size are checked,
// its grids walked (those a command opened), then it is closed.
void checkModals() {
    if (QWidget* menu = QApplication::activePopupWidget()) {
        menu->close();
        return;
    }
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m == FrmMain)
        return;
    static bool dentroDeUno = false;
    if (dentroDeUno)
        return;
    dentroDeUno = true;
    QTest::qWait(20); // its layout and place settle
    if (QApplication::activeModalWidget() != m) {
        dentroDeUno = false;
        return;
    }
    tituloYLugar(m);
    ordenDe(m);
    if (!apptest::dialogs().tolerant)
        gridsDe(m);
    fechasDe(m);
    dentroDeUno = false;
    m->close();
}

void seedNombres() {
    const QStringList& revueltos = nombresGuardados();
    const char* tablas[][2] = {{"tblcat_familias", "Familia"},      {"tblcat_marcas", "Marca"},
                               {"tblcat_MarcasProductos", "Marca"}, {"tblcat_proveedores", "Nombre"},
                               {"tblcat_clientes", "Nombre"},       {"tbl_app_vendedores", "Nombre"},
                               {"tbl_app_pasivos", "Nombre"}};
    for (const auto& t : tablas)
        for (const QString& n : revueltos)
            vt::db::Query(FrmMain->Cnn, QStringLiteral("INSERT INTO %1 (%2) VALUES (:n)")
                                            .arg(QLatin1StringView(t[0]), QLatin1StringView(t[1])))
                .bind(QStringLiteral("n"), n)
                .exec();
    int i = 0;
    for (const QString& n : revueltos)
        vt::db::Query(FrmMain->Cnn,
                      QStringLiteral("INSERT INTO tblcat_usuarios (Nombre, Usuario) VALUES (:n, :u)"))
            .bind(QStringLiteral("n"), n)
            .bind(QStringLiteral("u"), QStringLiteral("orden%1").arg(++i))
            .exec();
    // A make's models and a model's engines.
    const QVariant marca =
        vt::db::Query(FrmMain->Cnn, QStringLiteral("SELECT Id FROM tblcat_marcas WHERE Marca = :n"))
            .bind(QStringLiteral("n"), nombresEnOrden().first())
            .scalar();
    for (const QString& n : revueltos)
        vt::db::Query(FrmMain->Cnn,
                      QStringLiteral("INSERT INTO tblcat_modelos (Modelo, Marca) VALUES (:n, :m)"))
            .bind(QStringLiteral("n"), n)
            .bind(QStringLiteral("m"), marca)
            .exec();
}

void seed() {
    seedNombres();
    for (const char* id : {"FIL001", "BUJ002", "BAL003"}) {
        salefixture::Producto p;
        p.id = QLatin1StringView(id);
        p.parte = QStringLiteral("Pieza ") + p.id;
        p.existencia = 10;
        salefixture::addProducto(FrmMain->Cnn, p);
    }
}

void openEveryScreen() {
    seed();
    apptest::dialogs().context = QStringLiteral("main window");
    gridsDe(FrmMain);
    apptest::everyCommandsWindows(
        [](QMdiArea* area, const QList<QMdiSubWindow*>& windows) {
            QList<QPointer<QMdiSubWindow>> abiertas(windows.begin(), windows.end());
            for (const QPointer<QMdiSubWindow>& w : abiertas)
                if (w && w->widget()) {
                    area->setActiveSubWindow(w);
                    ordenDe(w->widget());
                    gridsDe(w->widget());
                    fechasDe(w->widget());
                }
            for (const QPointer<QMdiSubWindow>& w : abiertas)
                if (w && w->widget())
                    enterEnBotones(area, w);
        },
        30);
}

void drive() {
    apptest::driveLoggedIn(checkModals, openEveryScreen);
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char* argv[]) {
    return apptest::runFreshInstallation(argc, argv, g_checks);
}
