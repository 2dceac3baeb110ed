// A day at the counter and in the back office without the mouse, through the
// real program at 1366x768: after the login every step is a key pressed on the
// window that has the focus, as a window manager hands it over (a dropped-down
// list or a menu gets it through its window), except the one click the day
// needs (the first payment is finished with the mouse). Screens are closed by
// the test between steps.
#include "tests/app/running_program.h"

#include "core/forms/frm_cambia_usuario.h"
#include "platform/passwords.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/teclas.h"
#include "platform/ui/ventanas.h"
#include "purchasing/forms/frm_compras.h"
#include "sales/forms/frm_busca_cliente.h"
#include "sales/forms/frm_cancelaciones_ventas.h"
#include "sales/forms/frm_control_credito.h"
#include "sales/forms/frm_cotizaciones.h"
#include "sales/forms/frm_devoluciones.h"
#include "sales/forms/frm_pago.h"
#include "sales/forms/frm_ventas.h"
#include "tests/sales/postventa_fixture.h"
#include "tests/sales/sale_fixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

using apptest::failures;

int g_checks = 0;

// Questions are answered "Sí" (the day's confirmations); messages are kept and
// any warning or error not expected fails the day.
class DayDialogs final : public vt::ui::DialogService {
public:
    QString step;
    QStringList warnings;
    bool answer = true;
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString& text, const QString&) override { warnings << text; }
    void error(QWidget*, const QString& text, const QString&) override {
        failures() << QStringLiteral("%1: error \"%2\"").arg(step, text);
    }
    bool question(QWidget*, const QString&, const QString&) override { return answer; }
    std::optional<QString> inputLine(QWidget*, const QString&, const QString&, const QString&,
                                     bool) override {
        return std::nullopt;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

DayDialogs& service() {
    static DayDialogs d;
    return d;
}

void check(bool ok, const QString& what) {
    ++g_checks;
    if (!ok)
        failures() << QStringLiteral("%1: %2").arg(service().step, what);
}

// The window the window manager gives the keys to: the modal dialog, else the
// active window. A dropped-down list or a menu takes them from there.
QWindow* keyWindow() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    if (!w)
        w = FrmMain;
    return w ? w->windowHandle() : nullptr;
}

void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    if (QWindow* w = keyWindow())
        QTest::keyClick(w, Qt::Key(k), mods);
    QApplication::processEvents();
    if (mods & Qt::AltModifier)
        QTest::qWait(150); // a key letter presses its button for a moment before it clicks
}

void type(const QString& text) {
    for (const QChar c : text) {
        if (QWindow* w = keyWindow())
            QTest::keyClick(w, c.toLatin1());
    }
    QApplication::processEvents();
}

void alt(QChar letter) {
    key(QKeySequence::mnemonic(QStringLiteral("&") + letter)[0].key(), Qt::AltModifier);
}

// Tab until `target` has the focus; false when a whole round did not reach it.
bool tabTo(const QWidget* target, int most = 120) {
    QStringList seen;
    for (int i = 0; i < most && QApplication::focusWidget() != target; ++i) {
        key(Qt::Key_Tab);
        if (QWidget* f = QApplication::focusWidget())
            seen << f->objectName() + u'/' + QString::fromLatin1(f->metaObject()->className());
    }
    if (QApplication::focusWidget() != target && qEnvironmentVariableIsSet("VORLIM_DEBUG_TAB"))
        std::printf("tab chain: %s\n", qPrintable(seen.join(u' ')));
    return QApplication::focusWidget() == target;
}

// The ribbon page, chosen on the ribbon's tab bar reached with Tab.
bool page(int index) {
    auto* tabs = FrmMain->ribbon()->findChild<QTabBar*>();
    if (!tabTo(tabs))
        return false;
    for (int i = 0; i < 4 && tabs->currentIndex() < index; ++i)
        key(Qt::Key_Right);
    for (int i = 0; i < 4 && tabs->currentIndex() > index; ++i)
        key(Qt::Key_Left);
    return tabs->currentIndex() == index;
}

void closeScreens() {
    for (QMdiSubWindow* w : FrmMain->mdiArea()->subWindowList())
        w->close();
    QApplication::processEvents();
    FrmMain->activateWindow();
    FrmMain->setFocus();
    QApplication::processEvents();
}

int count(const QString& sql) {
    return vt::db::Query(FrmMain->Cnn, sql).scalar().toInt();
}

// ---------------------------------------------------------------------------
// The day as steps: each runs once its `ready` holds. A step that opens a modal
// dialog stays inside it; the next steps run inside the dialog's loop.
// A step runs inside the dialog or menu an earlier step opened (`inside`), or
// once every earlier step has returned.
struct Step {
    QString name;
    std::function<bool()> ready;
    std::function<void()> run;
    bool inside = true;
};
QList<Step> g_steps;
int g_next = 0;
qint64 g_since = 0;
int g_running = 0;

void then(const QString& name, std::function<bool()> ready, std::function<void()> run, bool inside = true) {
    g_steps.append({name, std::move(ready), std::move(run), inside});
}
void then(const QString& name, std::function<void()> run) {
    then(
        name, [] { return QApplication::activeModalWidget() == nullptr; }, std::move(run), false);
}

template <class T> bool modalIs(T* dialog) {
    return dialog && QApplication::activeModalWidget() == dialog && dialog->isActiveWindow();
}

void finish() {
    service().step = QStringLiteral("closing");
    closeScreens();
    FrmMain->close();
}

void drive() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    if (g_next >= g_steps.size())
        return;
    // A window manager gives the main window its activation back when a dialog
    // or a menu closes; the offscreen platform does not.
    if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
        !QApplication::activeWindow()) {
        FrmMain->activateWindow();
        return;
    }
    Step& s = g_steps[g_next];
    if (!s.ready() || (!s.inside && g_running > 0)) {
        if (clock.elapsed() - g_since > 15000) {
            failures() << QStringLiteral("%1: never became ready").arg(s.name);
            for (const QString& f : failures())
                std::printf("FAIL %s\n", qPrintable(f));
            std::printf("%d checked\n0 passed, %d failed\n", g_checks, int(failures().size()));
            std::fflush(stdout);
            std::_Exit(1);
        }
        return;
    }
    ++g_next;
    g_since = clock.elapsed();
    QTimer::singleShot(0, [run = s.run, name = s.name] {
        if (qEnvironmentVariableIsSet("VORLIM_DEBUG_TAB"))
            std::printf("step: %s %lld\n", qPrintable(name), QDateTime::currentMSecsSinceEpoch() % 1000000);
        service().step = name;
        ++g_running;
        run();
        --g_running;
    });
}

// ---------------------------------------------------------------------------

QPointer<TFrmVentas> g_ventas;
qint64 g_cliente = 0;

// Code, Enter, Down to the lookup, Enter: one line; the code box has the focus again.
void saleLineByKeys(const QString& code) {
    const int before = g_ventas ? int(g_ventas->ticket().size()) : -1;
    check(g_ventas && QApplication::focusWidget() == g_ventas->txtcodigo, QStringLiteral("code box focused"));
    type(code);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    check(g_ventas && QApplication::focusWidget() == g_ventas->DBGrid1,
          QStringLiteral("lookup grid focused"));
    key(Qt::Key_Return);
    check(g_ventas && int(g_ventas->ticket().size()) == before + 1, QStringLiteral("line added"));
    check(g_ventas && QApplication::focusWidget() == g_ventas->txtcodigo,
          QStringLiteral("the code box takes the focus after the line"));
}

// Tab to the button, then Space or Enter: either presses it.
void pressButton(QPushButton* b, int with = Qt::Key_Space) {
    check(tabTo(b), QStringLiteral("\"%1\" reached with Tab").arg(b->text()));
    key(with);
}

// Shift+Tab until `target` has the focus; false when a whole round did not reach it.
bool backTabTo(const QWidget* target, int most = 120) {
    for (int i = 0; i < most && QApplication::focusWidget() != target; ++i)
        key(Qt::Key_Backtab, Qt::ShiftModifier);
    return QApplication::focusWidget() == target;
}

// Tab (or Shift+Tab) from a grid on to `target`, a few controls away: the
// grid's current row stays where the clerk put it.
void tabFromGrid(QAbstractItemView* grid, QWidget* target, bool back = false) {
    const int row = grid->currentIndex().row();
    check(QApplication::focusWidget() == grid, grid->objectName() + QStringLiteral(" focused"));
    check(back ? backTabTo(target, 12) : tabTo(target, 12),
          QStringLiteral("%1 from %2 reaches %3")
              .arg(back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"), grid->objectName(),
                   target->objectName()));
    check(grid->currentIndex().row() == row, QStringLiteral("%1 still on row %2, not %3")
                                                 .arg(grid->objectName())
                                                 .arg(row)
                                                 .arg(grid->currentIndex().row()));
}

// Moves the focused grid with Up and Down to the row whose first column reads `id`.
bool toRow(QAbstractItemView* grid, qint64 id) {
    const QAbstractItemModel* m = grid->model();
    int target = -1;
    for (int r = 0; m && r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toLongLong() == id)
            target = r;
    if (target < 0 || QApplication::focusWidget() != grid)
        return false;
    for (int i = 0; i < 60 && grid->currentIndex().row() != target; ++i)
        key(grid->currentIndex().row() < target ? Qt::Key_Down : Qt::Key_Up);
    return grid->currentIndex().row() == target;
}

// Every read-only grid of a screen with rows: Tab and Shift+Tab leave it at
// once and its current row stays.
void tabWalkGrids(QWidget* screen, const QString& name) {
    for (QAbstractItemView* g : screen->findChildren<QAbstractItemView*>()) {
        if (!g->isVisible() || !g->isEnabled() || !g->model() || g->model()->rowCount() < 2 ||
            !vt::ui::gridDeSoloLectura(g) || !tabTo(g, 60))
            continue;
        key(Qt::Key_Down);
        for (const bool back : {false, true}) {
            if (QApplication::focusWidget() != g && !tabTo(g, 60))
                break;
            const int row = g->currentIndex().row();
            key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            check(QApplication::focusWidget() != g,
                  QStringLiteral("%1: %2 leaves %3")
                      .arg(name, back ? u"Shift+Tab"_s : u"Tab"_s, g->objectName()));
            check(g->currentIndex().row() == row,
                  QStringLiteral("%1: %2 keeps the row of %3")
                      .arg(name, back ? u"Shift+Tab"_s : u"Tab"_s, g->objectName()));
        }
    }
}

// The modal dialog showing a printed preview.
bool previewOpen() {
    QWidget* m = QApplication::activeModalWidget();
    return m && m->findChild<vt::report::ui::ReportPreview*>();
}

// The screen's own buttons, each by its Alt+letter, while the screen is open: the
// key must reach the button alone (an ambiguous key reaches none).
class ShortcutCatcher : public QObject {
public:
    QHash<QObject*, int> hits;
    QHash<QObject*, int> ambiguous;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Shortcut) {
            auto* se = static_cast<QShortcutEvent*>(e);
            (se->isAmbiguous() ? ambiguous : hits)[o] += 1;
            return true; // counted, not run
        }
        return false;
    }
};

void everyLetterOf(QWidget* screen, const QString& name) {
    QApplication::processEvents();
    if (!screen)
        return;
    ShortcutCatcher catcher;
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && !QKeySequence::mnemonic(b->text()).isEmpty()) {
            buttons << b;
            b->installEventFilter(&catcher);
        }
    // Letters the ribbon's buttons catch count as a miss too.
    QList<QToolButton*> ribbon = FrmMain->ribbon()->findChildren<QToolButton*>();
    for (QToolButton* b : ribbon)
        b->installEventFilter(&catcher);
    for (QAbstractButton* b : buttons) {
        const QKeySequence k = QKeySequence::mnemonic(b->text());
        catcher.hits.clear();
        catcher.ambiguous.clear();
        // The focus stays in the screen, as when the clerk works in it.
        if (!screen->isAncestorOf(QApplication::focusWidget()))
            screen->setFocus();
        key(k[0].key(), Qt::AltModifier);
        check(catcher.hits.value(b) == 1 && catcher.ambiguous.isEmpty(),
              QStringLiteral("%1: %2 runs \"%3\"").arg(name, k.toString(), b->text()));
    }
    for (QAbstractButton* b : buttons)
        b->removeEventFilter(&catcher);
    for (QToolButton* b : ribbon)
        b->removeEventFilter(&catcher);
}

// How a command is reached by keys: its page and button letter, or the drop-down's
// letter and then the entry's, or the application menu's key, the group's and
// the entry's. A drop-down runs its own loop while it is open, so each further
// letter is a step of its own.
void openByKeys(QAction* a) {
    vt::ui::Ribbon* r = FrmMain->ribbon();
    QList<QAction*> chain;
    for (QAction* x = a; x; x = r->container(x))
        chain.prepend(x);
    const QString name = a->objectName();
    then(QStringLiteral("open ") + name, [chain] {
        closeScreens();
        vt::ui::Ribbon* r = FrmMain->ribbon();
        if (QToolButton* top = r->buttonOf(chain.first())) {
            auto* pages = r->findChild<QStackedWidget*>();
            int index = -1;
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(top))
                    index = i;
            check(page(index), QStringLiteral("its page by keys"));
            const QKeySequence k = QKeySequence::mnemonic(top->text());
            check(!k.isEmpty(), QStringLiteral("a key letter"));
            if (!k.isEmpty())
                key(k[0].key(), Qt::AltModifier); // a drop-down stays here while it is open
        } else {
            alt(QLatin1Char('F'));
        }
    });
    // Each entry's letter, once the menu holding it is open.
    const int first = FrmMain->ribbon()->buttonOf(chain.first()) ? 1 : 0;
    for (int i = first; i < chain.size(); ++i) {
        QAction* entry = chain.at(i);
        then(
            QStringLiteral("menu of ") + name,
            [entry] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu && menu->actions().contains(entry);
            },
            [entry] {
                const QKeySequence k = QKeySequence::mnemonic(entry->text());
                check(!k.isEmpty(), QStringLiteral("a key letter for ") + entry->text());
                if (!k.isEmpty())
                    key(k[0].key());
            });
    }
    then(
        QStringLiteral("letters of ") + name,
        [] {
            return !QApplication::activePopupWidget() && !QApplication::activeModalWidget() &&
                   FrmMain->mdiArea()->activeSubWindow();
        },
        [name] {
            QTest::qWait(30);
            QMdiSubWindow* sub = FrmMain->mdiArea()->activeSubWindow();
            if (sub && sub->widget()) {
                everyLetterOf(sub->widget(), name);
                tabWalkGrids(sub->widget(), name);
            }
        },
        false);
}

// ---------------------------------------------------------------------------

void seed() {
    const QSqlDatabase db = FrmMain->Cnn;
    salefixture::Producto filtro;
    filtro.id = QStringLiteral("FIL001");
    filtro.parte = QStringLiteral("Filtro de aceite");
    filtro.existencia = 50;
    salefixture::addProducto(db, filtro);
    salefixture::Producto bujia;
    bujia.id = QStringLiteral("BUJ002");
    bujia.parte = QStringLiteral("Bujía");
    bujia.existencia = 50;
    salefixture::addProducto(db, bujia);
    vt::db::Query(db,
                  QStringLiteral("INSERT INTO tblcat_proveedores (Nombre) VALUES ('Refacciones del Norte')"))
        .exec();
    const qint64 cajero =
        vt::db::Query(db, QStringLiteral("INSERT INTO tblcat_usuarios (Nombre, Usuario, Password) "
                                         "VALUES ('Cajero Uno', 'cajero', :p) RETURNING Id"))
            .bind(QStringLiteral("p"), vt::hashPassword(QStringLiteral("c1")))
            .insertReturningId();
    vt::db::Query(db, QStringLiteral("INSERT INTO tblrel_permisos (Usuario, Modulo) "
                                     "SELECT :u, Modulo FROM tblrel_permisos WHERE Usuario = 1"))
        .bind(QStringLiteral("u"), cajero)
        .exec();
    FrmMain->ConfHVenta = 0; // no ticket printed
    FrmMain->ConfCodigoDirecto = 0;
    // A customer with credit; earlier notes to cancel and return, one on credit.
    g_cliente = salefixture::addCliente(db, salefixture::Cliente{});
    using postventafixture::nota;
    for (qint64 folio = 901; folio <= 905; ++folio)
        nota(db, folio, false, {{u"FIL001"_s, 1, 100}});
    nota(db, 910, false, {{u"FIL001"_s, 2, 100}, {u"BUJ002"_s, 1, 50}});
    nota(db, 911, false, {{u"BUJ002"_s, 1, 50}});
    nota(db, 920, true, {{u"FIL001"_s, 3, 100}}, g_cliente);
}

void theDay() {
    vt::ui::setDialogs(&service());
    seed();

    // -- The counter: a sale by code and Enter, paid and finished with a click.
    then(QStringLiteral("open the sale screen"), [] {
        closeScreens();
        check(page(0), QStringLiteral("page \"Ventas\" by keys"));
        alt(QLatin1Char('V'));
        g_ventas = qobject_cast<TFrmVentas*>(FrmMain->mdiArea()->activeSubWindow()
                                                 ? FrmMain->mdiArea()->activeSubWindow()->widget()
                                                 : nullptr);
        check(g_ventas, QStringLiteral("Alt+V opens the sale screen"));
        if (!g_ventas)
            return;
        QTest::qWait(50);
        saleLineByKeys(QStringLiteral("FIL001"));
        pressButton(g_ventas->BtnCobrar);
    });
    then(
        QStringLiteral("first payment, by a click"), [] { return modalIs(FrmPago.data()); },
        [] {
            type(QStringLiteral("500"));
            QTest::mouseClick(FrmPago->BtnAceptar, Qt::LeftButton);
        });
    then(QStringLiteral("second sale"), [] {
        check(count(QStringLiteral("SELECT count(*) FROM tblctrl_saldosventas WHERE Id < 900")) == 1,
              QStringLiteral("the first sale saved"));
        check(g_ventas && g_ventas->ticket().isEmpty(), QStringLiteral("the ticket emptied"));
        if (!g_ventas)
            return;
        check(tabTo(g_ventas->txtcodigo), QStringLiteral("the code box by Tab"));
        saleLineByKeys(QStringLiteral("BUJ002"));
        FrmMain->ConfHVenta = 2; // this note is shown in the preview
        pressButton(g_ventas->BtnCobrar, Qt::Key_Return);
    });
    then(
        QStringLiteral("second payment, by Enter"), [] { return modalIs(FrmPago.data()); },
        [] {
            check(QApplication::focusWidget() == FrmPago->TxtEfectivo,
                  QStringLiteral("the cash box focused"));
            type(QStringLiteral("500"));
            key(Qt::Key_Return);
        });
    then(QStringLiteral("the note's preview left with Esc"), previewOpen, [] {
        FrmMain->ConfHVenta = 0;
        key(Qt::Key_Escape);
    });
    // The next customer's part is scanned the moment the preview closes.
    then(QStringLiteral("a code scanned right after the sale"), [] {
        check(count(QStringLiteral("SELECT count(*) FROM tblctrl_saldosventas WHERE Id < 900")) == 2,
              QStringLiteral("Enter saved the second sale"));
        check(!FrmPago->isVisible(), QStringLiteral("the payment dialog closed"));
        if (!g_ventas)
            return;
        check(g_ventas->ticket().isEmpty(), QStringLiteral("the ticket emptied"));
        saleLineByKeys(QStringLiteral("FIL001"));
        pressButton(g_ventas->BtnCotizacion, Qt::Key_Return);
    });
    then(
        QStringLiteral("the save panel"), [] { return modalIs(FrmCotizaciones.data()); },
        [] {
            pressButton(FrmCotizaciones->BtnGuardar, Qt::Key_Return);
            check(QApplication::focusWidget() == FrmCotizaciones->TxtNombre, QStringLiteral("the name box"));
            type(QStringLiteral("Taller"));
            pressButton(FrmCotizaciones->BtnBuscar, Qt::Key_Return); // the customer search
        });
    then(
        QStringLiteral("the quotation's customer picked"),
        [] { return FrmBuscaCliente && QApplication::activeModalWidget() == FrmBuscaCliente; },
        [] {
            key(Qt::Key_Down);
            key(Qt::Key_Return);
        });
    then(
        QStringLiteral("the quotation saved after the pick"),
        [] {
            return FrmCotizaciones && QApplication::activeModalWidget() == FrmCotizaciones &&
                   !FrmBuscaCliente->isVisible();
        },
        [] {
            // A window manager gives the dialog its activation back from the search.
            FrmCotizaciones->activateWindow();
            QTest::qWait(50);
            check(FrmCotizaciones->PnlGuardar->isAncestorOf(QApplication::focusWidget()),
                  QStringLiteral("the save panel keeps the focus"));
            service().warnings.clear();
            key(Qt::Key_Return);
            check(service().warnings.isEmpty(),
                  QStringLiteral("Enter saves: ") + service().warnings.join(u'|'));
            if (FrmCotizaciones->isVisible()) {
                check(false, QStringLiteral("Enter after the pick saves"));
                FrmCotizaciones->reject();
            }
        });
    then(QStringLiteral("a quotation opened by keys"), [] {
        check(count(QStringLiteral("SELECT count(*) FROM tblctrl_saldoscotizaciones")) == 1,
              QStringLiteral("the quotation saved"));
        check(vt::db::Query(FrmMain->Cnn, QStringLiteral("SELECT Cliente FROM tblctrl_saldoscotizaciones"))
                      .scalar()
                      .toLongLong() == g_cliente,
              QStringLiteral("the quotation carries the customer picked"));
        if (!g_ventas)
            return;
        if (!g_ventas->ticket().isEmpty())
            g_ventas->BtnQuitarTodosClick();
        pressButton(g_ventas->BtnCotizacion);
    });
    then(
        QStringLiteral("the quotation list"), [] { return modalIs(FrmCotizaciones.data()); },
        [] {
            check(QApplication::focusWidget() == FrmCotizaciones->LstCotizaciones,
                  QStringLiteral("the list"));
            service().warnings.clear();
            key(Qt::Key_Down);
            key(Qt::Key_Return);
            check(service().warnings.isEmpty(),
                  QStringLiteral("Down and Enter open it: ") + service().warnings.join(u'|'));
            if (FrmCotizaciones->isVisible())
                FrmCotizaciones->reject();
        });
    then(QStringLiteral("the opened quotation paid by Enter"), [] {
        check(g_ventas && g_ventas->ticket().size() == 1,
              QStringLiteral("the quotation's line on the ticket"));
        if (!g_ventas || g_ventas->ticket().isEmpty())
            return;
        pressButton(g_ventas->BtnCobrar);
    });
    then(
        QStringLiteral("third payment"), [] { return modalIs(FrmPago.data()); },
        [] {
            type(QStringLiteral("500"));
            key(Qt::Key_Return);
        });

    // -- A return of one line of a chosen note, then a whole note, from the sale screen.
    then(QStringLiteral("returns"), [] {
        check(count(QStringLiteral("SELECT count(*) FROM tblctrl_saldosventas WHERE Id < 900")) == 3,
              QStringLiteral("the third sale saved"));
        if (g_ventas)
            pressButton(g_ventas->BtnDevolucion, Qt::Key_Return);
    });
    then(
        QStringLiteral("a line returned"), [] { return modalIs(FrmDevoluciones.data()); },
        [] {
            TFrmDevoluciones* d = FrmDevoluciones;
            check(tabTo(d->DBGrid1), QStringLiteral("the notes by Tab"));
            check(toRow(d->DBGrid1, 910), QStringLiteral("note 910 chosen with the arrows"));
            tabFromGrid(d->DBGrid1, d->DBGrid2);
            tabFromGrid(d->DBGrid2, d->TxtCantidad);
            type(QStringLiteral("1"));
            check(tabTo(d->BtnDevolverProducto), QStringLiteral("\"Devolver el Producto\" by Tab"));
            key(Qt::Key_Return);
            check(count(QStringLiteral(
                      "SELECT count(*) FROM tblctrl_kardexdevoluciones WHERE Documento = 910")) == 1,
                  QStringLiteral("one line of note 910 returned"));
            check(count(QStringLiteral("SELECT count(*) FROM tblctrl_saldosventas WHERE Id = 910")) == 1,
                  QStringLiteral("note 910 stays"));
            // The whole of another note.
            check(backTabTo(d->DBGrid1), QStringLiteral("back to the notes by Shift+Tab"));
            check(toRow(d->DBGrid1, 911), QStringLiteral("note 911 chosen with the arrows"));
            tabFromGrid(d->DBGrid1, d->BtnDevolucionTotal);
            key(Qt::Key_Return);
            check(count(QStringLiteral("SELECT count(*) FROM tblctrl_saldosventas WHERE Id = 911")) == 0,
                  QStringLiteral("note 911 returned whole"));
            if (d->isVisible()) {
                check(false, QStringLiteral("the whole return closes the dialog"));
                d->reject();
            }
        });

    then(QStringLiteral("the return ticket's preview left with Esc"), previewOpen,
         [] { key(Qt::Key_Escape); });

    // -- A cancellation of a note chosen in the middle of the list.
    then(QStringLiteral("cancellations"), [] {
        if (g_ventas)
            pressButton(g_ventas->BtnCancelacion, Qt::Key_Return);
    });
    then(
        QStringLiteral("a chosen note cancelled"), [] { return modalIs(FrmCancelacionesVentas.data()); },
        [] {
            TFrmCancelacionesVentas* d = FrmCancelacionesVentas;
            check(tabTo(d->DBGrid1), QStringLiteral("the notes by Tab"));
            check(toRow(d->DBGrid1, 903), QStringLiteral("note 903 chosen with the arrows"));
            tabFromGrid(d->DBGrid1, d->BtnCancelar);
            key(Qt::Key_Return);
            check(count(QStringLiteral("SELECT count(*) FROM tblctrl_saldosventas WHERE Id = 903")) == 0,
                  QStringLiteral("note 903 cancelled"));
            check(count(QStringLiteral("SELECT count(*) FROM tblctrl_saldosventas WHERE Id IN (902, 904)")) ==
                      2,
                  QStringLiteral("its neighbours stay"));
            if (d->isVisible()) {
                check(false, QStringLiteral("the cancellation closes the dialog"));
                d->reject();
            }
        });

    // -- A credit payment: the screen opens ready for the customer's number.
    then(QStringLiteral("credit control"), [] {
        closeScreens();
        check(page(0), QStringLiteral("page \"Ventas\" by keys"));
        alt(QLatin1Char('O'));
        QTest::qWait(50);
        QPointer<TFrmControlCredito> w = FrmControlCredito;
        check(w && FrmMain->mdiArea()->activeSubWindow() &&
                  FrmMain->mdiArea()->activeSubWindow()->widget() == w,
              QStringLiteral("Alt+O opens the credit screen"));
        if (!w)
            return;
        check(QApplication::focusWidget() == w->TxtCliente, QStringLiteral("the customer number focused"));
        type(QString::number(g_cliente));
        key(Qt::Key_Return);
        check(w->Grid->rowCount() == 1, QStringLiteral("the customer's note listed"));
        check(tabTo(w->Grid), QStringLiteral("the notes by Tab"));
        tabFromGrid(w->Grid, w->TxtCantidad);
        check(tabTo(w->Grid), QStringLiteral("the notes by Tab again"));
        tabFromGrid(w->Grid, w->TxtCliente, true);
        check(tabTo(w->TxtCantidad), QStringLiteral("the amount box by Tab"));
        type(QStringLiteral("100"));
        key(Qt::Key_Return);
    });
    then(QStringLiteral("the receipt's preview left with Esc"), previewOpen, [] {
        check(count(QStringLiteral("SELECT count(*) FROM TblCtrl_SaldosCredito")) == 1,
              QStringLiteral("the payment recorded"));
        key(Qt::Key_Escape);
    });

    // -- F12 and a change of user by keys, the list dropped down receiving them,
    // with two screens open: the one in front stays in front.
    then(QStringLiteral("two screens"), [] {
        closeScreens();
        check(page(2), QStringLiteral("page \"Finanzas\" by keys"));
        alt(QLatin1Char('A'));
        QTest::qWait(50);
        alt(QLatin1Char('P'));
        QTest::qWait(50);
        QMdiSubWindow* sub = FrmMain->mdiArea()->activeSubWindow();
        check(FrmMain->mdiArea()->subWindowList().size() == 2 && sub &&
                  sub->widget()->objectName() == QStringLiteral("FrmFinanzas"),
              QStringLiteral("\"Activos\", then \"Pasivos\" in front"));
        service().warnings.clear();
        key(Qt::Key_F12);
    });
    then(
        QStringLiteral("change of user"),
        [] {
            return FrmCambiaUsuario && QApplication::activeModalWidget() == FrmCambiaUsuario &&
                   QApplication::activePopupWidget();
        },
        [] {
            key(Qt::Key_Down);
            key(Qt::Key_Return);
            QTest::qWait(20);
            // The offscreen platform does not give the dialog its activation back from the list.
            FrmCambiaUsuario->activateWindow();
            QTest::qWait(50);
            check(service().warnings.isEmpty(),
                  QStringLiteral("Enter on a name asks nothing: ") + service().warnings.join(u'|'));
            check(QApplication::focusWidget() == FrmCambiaUsuario->Edit1, QStringLiteral("the password box"));
            check(FrmCambiaUsuario->Edit1->palette().color(QPalette::Base) == QColor(Qt::yellow),
                  QStringLiteral("the password box highlighted"));
            check(FrmCambiaUsuario->width() >= vt::ui::anchoTitulo(FrmCambiaUsuario),
                  QStringLiteral("the title shown whole: %1 px wide, it needs %2")
                      .arg(FrmCambiaUsuario->width())
                      .arg(vt::ui::anchoTitulo(FrmCambiaUsuario)));
            check(
                !(FrmCambiaUsuario->windowFlags() &
                  (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)),
                QStringLiteral("no title-bar buttons"));
            type(QStringLiteral("c1"));
            key(Qt::Key_Return);
            if (FrmCambiaUsuario->isVisible()) {
                check(false, QStringLiteral("the change by keys closes the dialog"));
                FrmCambiaUsuario->LogCor = true;
                FrmCambiaUsuario->reject();
            }
        });

    // -- A purchase typed from the keyboard: five prices of two lines across scrolled columns.
    then(QStringLiteral("purchase"), [] {
        check(FrmMain->UsuarioNombre == QStringLiteral("Cajero Uno"), QStringLiteral("the user changed"));
        QMdiSubWindow* enFrente = FrmMain->mdiArea()->activeSubWindow();
        check(enFrente && enFrente->widget()->objectName() == QStringLiteral("FrmFinanzas") &&
                  enFrente->widget()->isAncestorOf(QApplication::focusWidget()),
              QStringLiteral("\"Pasivos\" still in front with the focus after the change"));
        closeScreens();
        check(page(1), QStringLiteral("page \"Inventarios\" by keys"));
        alt(QLatin1Char('C'));
        QMdiSubWindow* sub = FrmMain->mdiArea()->activeSubWindow();
        auto* w = sub ? qobject_cast<TFrmCompras*>(sub->widget()) : nullptr;
        check(w, QStringLiteral("Alt+C opens the purchase screen"));
        if (!w)
            return;
        sub->showNormal();
        sub->resize(1000, 520);
        QApplication::processEvents();
        check(tabTo(w->CmbProveedores), QStringLiteral("the supplier list by Tab"));
        key(Qt::Key_Down);
        // On credit: each date box is one Tab stop.
        check(tabTo(w->chkcredito), QStringLiteral("\"Crédito\" by Tab"));
        key(Qt::Key_Space);
        check(tabTo(w->cmbfecha), QStringLiteral("the date by Tab"));
        key(Qt::Key_Tab);
        check(QApplication::focusWidget() == w->CmbFecha2,
              QStringLiteral("one Tab from \"Fecha\" to \"Fecha Pago\""));
        key(Qt::Key_Tab);
        check(QApplication::focusWidget() != w->CmbFecha2, QStringLiteral("one Tab leaves \"Fecha Pago\""));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        check(QApplication::focusWidget() == w->cmbfecha,
              QStringLiteral("two Shift+Tab come back to \"Fecha\""));
        check(tabTo(w->txtfactura), QStringLiteral("the invoice box by Tab"));
        type(QStringLiteral("A-100"));
        check(tabTo(w->txtproducto), QStringLiteral("the code box by Tab"));
        const std::pair<const char*, const char*> lineas[] = {{"FIL001", "2"}, {"BUJ002", "3"}};
        for (const auto& [codigo, cantidad] : lineas) {
            type(QLatin1StringView(codigo));
            key(Qt::Key_Return);
            type(QLatin1StringView(cantidad));
            key(Qt::Key_Return);
            type(QStringLiteral("100"));
            key(Qt::Key_Return);
        }
        check(w->numeroLineas() == 2, QStringLiteral("two lines captured"));
        check(tabTo(w->grid), QStringLiteral("the grid by Tab"));
        key(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 30 && w->grid->currentColumn() < 12; ++i)
            key(Qt::Key_Right);
        check(QApplication::focusWidget() == w->txtprecio,
              QStringLiteral("the price editor on \"Precio 1\""));
        const QStringList precios{QStringLiteral("130"), QStringLiteral("99"), QStringLiteral("88"),
                                  QStringLiteral("77"),  QStringLiteral("66"), QStringLiteral("131"),
                                  QStringLiteral("98"),  QStringLiteral("87"), QStringLiteral("76"),
                                  QStringLiteral("65")};
        for (const QString& p : precios) {
            type(p);
            key(Qt::Key_Return);
        }
        for (int l = 0; l < 2; ++l)
            for (int k = 0; k < 5; ++k) {
                const QString cell =
                    w->grid->item(l, 12 + 2 * k) ? w->grid->item(l, 12 + 2 * k)->text() : QString();
                check(cell.startsWith(precios.at(l * 5 + k)),
                      QStringLiteral("line %1 \"Precio %2\" is %3, not %4")
                          .arg(l + 1)
                          .arg(k + 1)
                          .arg(cell, precios.at(l * 5 + k)));
            }
        check(tabTo(w->BtnBorrar), QStringLiteral("\"Borrar\" by Tab"));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        check(QApplication::focusWidget() != w->txtprecio,
              QStringLiteral("Shift+Tab from \"Borrar\" stays out of the price editor"));
        pressButton(w->BtnProcesarCompra, Qt::Key_Return);
    });
    then(QStringLiteral("purchase posted"), [] {
        check(count(QStringLiteral("SELECT count(*) FROM tblctrl_saldoscompras")) == 1,
              QStringLiteral("the purchase posted"));
        const QVariant precio2 =
            vt::db::Query(FrmMain->Cnn,
                          QStringLiteral("SELECT Precio2 FROM tblcat_productos WHERE Id = 'FIL001'"))
                .scalar();
        check(qFuzzyCompare(precio2.toDouble(), 99.0), // Precio1 and Precio2 are stored as doubles
              QStringLiteral("\"Precio 2\" of the first line stored: ") + precio2.toString());
        closeScreens();
    });

    // -- The application menu by keys.
    then(QStringLiteral("application menu"), [] {
        closeScreens();
        alt(QLatin1Char('F'));
    });
    then(
        QStringLiteral("application menu open"),
        [] { return QApplication::activePopupWidget() == FrmMain->ribbon()->applicationMenu(); },
        [] { key(Qt::Key_Escape); });

    // -- Every screen of the ribbon and the menu, opened by keys, and each of its
    // buttons by its Alt+letter while it is open.
    then(QStringLiteral("every screen"), [] { service().answer = false; });
    for (QAction* a : FrmMain->ribbon()->commandActions()) {
        if (a->menu() || a->shortcut() == QKeySequence(Qt::Key_F12))
            continue;
        // Commands that show a modal dialog are left to the dead-button test.
        if (a->objectName() == QStringLiteral("Action5") || a->objectName() == QStringLiteral("AcUnidades"))
            continue;
        openByKeys(a);
    }
    then(QStringLiteral("end of the day"), [] {
        service().answer = true;
        finish();
    });
}

void watchModals() {
    drive();
}

void start() {
    apptest::driveLoggedIn(watchModals, theDay);
}
Q_COREAPP_STARTUP_FUNCTION(start)

} // namespace

int main(int argc, char* argv[]) {
    return apptest::runFreshInstallation(argc, argv, g_checks);
}
