// Starts the real program on a fresh installation as the administrator and opens
// every screen the ribbon and the application menu reach. On every record screen
// each box bound to a column is given, one at a time, what no record may hold: a
// text box a control character (a scanner's 0x1D, a word processor's 0x0B), a
// number box "abc", "1,5", "inf", "1e308" and a control character. Saving must
// refuse it with a message naming the field, keep the capture with what was typed
// and the box focused, and store nothing. Every grid whose rows are typed in gets
// the same in each of its cells (as pasted): its row must not be stored and the
// message must name the column. A failure names the screen, the field and the text.
#include "tests/app/running_program.h"

#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/ui/grid_editor.h"
#include "platform/ui/record_binder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

namespace {

// Bumped for each bad value tried on a record field or grid column, before its result is known,
// and handed to runFreshInstallation by main.
int g_checks = 0;
// Only screens holding a binder or a grid are added, by check; openEveryScreen compares it with a
// fixed list of record screens at the end.
QSet<QString> g_seen; // screens checked, by their object name

// Records the messages shown while a check runs.
class Messages final : public vt::ui::DialogService {
public:
    // Every information, warning and error text lands here in order; checkGrid clears it before
    // each postPending and reads the last entry.
    QStringList shown;
    void information(QWidget*, const QString& t, const QString&) override { shown << t; }
    void warning(QWidget*, const QString& t, const QString&) override { shown << t; }
    void error(QWidget*, const QString& t, const QString&) override { shown << t; }
    // Questions are answered no, and input and file prompts return nothing, so no dialog waits for
    // a person during a grid check.
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> inputLine(QWidget*, const QString&, const QString&, const QString&,
                                     bool) override {
        return std::nullopt;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// The failure is prefixed with the current dialog context and the screen's object name.
void fail(const QWidget* screen, const QString& what) {
    apptest::failures()
        << QStringLiteral("%1: %2: %3").arg(apptest::dialogs().context, screen->objectName(), what);
}

// Each character below 0x20 becomes a middle dot so failure texts print, e.g. "Taller\x1DRuiz" is
// shown as "Taller·Ruiz".
QString visible(QString t) {
    for (QChar& c : t)
        if (c.unicode() < 0x20)
            c = QChar(u'·');
    return t;
}

int rows(const QSqlDatabase& db, const QString& table) {
    // The table name is spliced into the SQL text, not bound.
    return vt::db::Query(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).scalar().toInt();
}

const QStringList& textosMalos() {
    // Each control character sits inside an otherwise ordinary word, so only that character makes
    // the value bad.
    static const QStringList t{QStringLiteral("Taller\x1DRuiz"), QStringLiteral("Taller\x0BRuiz")};
    return t;
}

const QStringList& numerosMalos() {
    // Covers letters, a comma decimal, infinity, a huge exponent, and control characters both
    // after a digit and alone.
    static const QStringList n{QStringLiteral("abc"),   QStringLiteral("1,5"),   QStringLiteral("inf"),
                               QStringLiteral("1e308"), QStringLiteral("4\x1D"), QStringLiteral("\x0B")};
    return n;
}

// Returns nullopt for any widget that cannot be typed into, including a combo that is not
// editable; checkBinder skips such fields and compares this text after a refused save.
std::optional<QString> textOf(QWidget* box) {
    if (auto* e = qobject_cast<QLineEdit*>(box))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(box))
        return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(box))
        return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(box); c && c->isEditable())
        return c->currentText();
    return std::nullopt;
}

void setTextOf(QWidget* box, const QString& t) {
    // Handles the same widget kinds as textOf, and a combo only reaches here once textOf has found
    // it editable.
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setText(t);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(box))
        e->setPlainText(t);
    else if (auto* e = qobject_cast<QTextEdit*>(box))
        e->setPlainText(t);
    else if (auto* c = qobject_cast<QComboBox*>(box))
        c->setEditText(t);
}

// For each text or number field, each bad value starts a fresh insert, types it, and expects post
// to throw a BusinessError whose message quotes the field name, e.g. "Nombre" with its quotes.
// After the refusal it checks capture, typed text, focus and row count, then cancels.
void checkBinder(QWidget* screen, vt::ui::RecordBinder* b) {
    const QSqlDatabase db = FrmMain->Cnn;
    // Drops any capture the screen opened on its own, so beginInsert starts from rest.
    b->cancel();
    for (const vt::ui::RecordBinder::Field& f : b->fields()) {
        // Flags and date-times carry no typed text to refuse.
        if (f.kind == vt::ui::RecordBinder::Kind::Flag || f.kind == vt::ui::RecordBinder::Kind::DateTime)
            continue;
        // Any kind other than Text that reaches here is fed the number values.
        const bool numero = f.kind != vt::ui::RecordBinder::Kind::Text;
        for (const QString& malo : numero ? numerosMalos() : textosMalos()) {
            if (!b->beginInsert()) {
                fail(screen, QStringLiteral("%1 cannot start a new record").arg(b->table()));
                return;
            }
            // A box that cannot be typed into, is disabled, or is a read-only line edit ends this
            // field's loop after cancelling the insert, with no failure recorded.
            if (!textOf(f.box) || !f.box->isEnabled() ||
                (qobject_cast<QLineEdit*>(f.box) && qobject_cast<QLineEdit*>(f.box)->isReadOnly())) {
                b->cancel();
                break; // not typed into
            }
            ++g_checks;
            // Taken before typing, so any stored row shows up as a difference.
            const int before = rows(db, b->table());
            const QString campo = b->fieldName(f.box);
            setTextOf(f.box, malo);
            try {
                b->post();
                // Reaching this line means post returned normally; continue then skips the
                // after-checks and the cancel.
                fail(screen, QStringLiteral("%1 \"%2\" stored").arg(campo, visible(malo)));
                continue;
            } catch (const vt::BusinessError& e) {
                if (!e.message().contains(u'"' + campo + u'"'))
                    fail(screen, QStringLiteral("%1 \"%2\": the message does not name the field: %3")
                                     .arg(campo, visible(malo), e.message()));
            } catch (const std::exception& e) {
                fail(screen,
                     QStringLiteral("%1 \"%2\": %3").arg(campo, visible(malo), QString::fromUtf8(e.what())));
            }
            // These run after either catch, so one bad value can report several failures.
            if (!b->isCapturing())
                fail(screen, QStringLiteral("%1 \"%2\": the capture ended").arg(campo, visible(malo)));
            if (textOf(f.box) != malo)
                fail(screen, QStringLiteral("%1 \"%2\": what was typed is lost").arg(campo, visible(malo)));
            if (QApplication::focusWidget() != f.box)
                fail(screen, QStringLiteral("%1 \"%2\": the box lost the focus").arg(campo, visible(malo)));
            if (rows(db, b->table()) != before)
                fail(screen, QStringLiteral("%1 \"%2\": a row was stored").arg(campo, visible(malo)));
            b->cancel();
        }
    }
}

// Hidden grids and grids with no edit triggers are skipped. For each column and bad value a row is
// added, the bad value goes into that column and harmless values into the rest, and postPending
// must return false with the last shown message quoting the column title.
void checkGrid(QWidget* screen, vt::ui::GridEditor* g) {
    if (!g->isVisible() || g->editTriggers() == QAbstractItemView::NoEditTriggers)
        return;
    const QSqlDatabase db = FrmMain->Cnn;
    Messages messages;
    // The recorder replaces the shared dialog service until the end of this function, when the
    // test's own service is restored.
    vt::ui::setDialogs(&messages);
    const QList<vt::ui::GridEditor::Column> columns = g->columns();
    for (int c = 0; c < columns.size(); ++c) {
        const bool numero = columns[c].kind != vt::ui::GridEditor::Kind::Text;
        for (const QString& malo : numero ? numerosMalos() : textosMalos()) {
            ++g_checks;
            const int before = rows(db, g->table());
            g->addRow();
            // The new row is taken to be the last one.
            const QModelIndex first = g->model()->index(g->rows() - 1, 0);
            // Escape dismisses any editor the new row opened on its first cell, and processEvents
            // lets that take effect before the cells are set.
            if (QWidget* editor = g->indexWidget(first))
                QTest::keyClick(editor, Qt::Key_Escape);
            QApplication::processEvents();
            // The other cells hold what a row can store, so that only this one is refused.
            for (int o = 0; o < columns.size(); ++o)
                g->model()->setData(g->model()->index(g->rows() - 1, o),
                                    o == c ? malo
                                           : (columns[o].kind == vt::ui::GridEditor::Kind::Text
                                                  ? QStringLiteral("Prueba")
                                                  : QStringLiteral("1")));
            messages.shown.clear();
            // A true return counts as stored even when the row count is unchanged; the count is
            // checked on its own below.
            const bool stored = g->postPending();
            const QString campo = columns[c].title;
            if (stored)
                fail(screen, QStringLiteral("grid %1, column %2 \"%3\" stored")
                                 .arg(g->objectName(), campo, visible(malo)));
            else if (messages.shown.isEmpty() || !messages.shown.last().contains(u'"' + campo + u'"'))
                fail(screen,
                     QStringLiteral("grid %1, column %2 \"%3\": the message does not name the column: %4")
                         .arg(g->objectName(), campo, visible(malo), messages.shown.join(u'|')));
            if (rows(db, g->table()) != before)
                fail(screen, QStringLiteral("grid %1, column %2 \"%3\": a row was stored")
                                 .arg(g->objectName(), campo, visible(malo)));
            // Selects the test row: one with no key was never stored and is only deleted,
            // otherwise the grid is reloaded from its table.
            g->setCurrentIndex(g->model()->index(g->rows() - 1, 0));
            if (!g->currentKey().isValid())
                g->deleteCurrent(); // a row never stored is only dropped
            else
                g->reload();
        }
    }
    vt::ui::setDialogs(&apptest::dialogs());
}

void check(QWidget* w) {
    const auto binders = w->findChildren<vt::ui::RecordBinder*>();
    const auto grids = w->findChildren<vt::ui::GridEditor*>();
    if (binders.isEmpty() && grids.isEmpty())
        return;
    g_seen.insert(w->objectName());
    // Set only while this screen's checks run and cleared after them.
    apptest::dialogs().tolerant = true;
    for (vt::ui::RecordBinder* b : binders)
        checkBinder(w, b);
    for (vt::ui::GridEditor* g : grids)
        checkGrid(w, g);
    apptest::dialogs().tolerant = false;
}

void checkModals() {
    // While a modal is being checked and closed, a further call returns at once.
    static bool busy = false;
    if (busy)
        return;
    if (QWidget* m = QApplication::activeModalWidget())
        if (m != FrmMain) {
            busy = true;
            check(m);
            m->close();
            busy = false;
        }
}

void openEveryScreen() {
    apptest::everyCommandsWindows(
        [](QMdiArea*, const QList<QMdiSubWindow*>& windows) {
            for (QMdiSubWindow* w : windows)
                if (w->widget()) {
                    // Focus goes to the window before its check, as checkBinder compares the
                    // application's focus widget with each box.
                    w->setFocus();
                    check(w->widget());
                }
        },
        0, false);
    // The record screens and the grids typed in that the store keeps.
    for (const char* screen :
         {"FrmClientes", "FrmProveedores", "FrmCatVendedores", "FrmProductos", "FrmFamilias",
          "FrmMarcasProductos", "FrmMarcas", "FrmUnidades", "FrmCuentasBancos"})
        if (!g_seen.contains(QString::fromLatin1(screen)))
            apptest::failures() << QStringLiteral("%1 was never checked").arg(QString::fromLatin1(screen));
    // Failures raised while the main window closes are labelled "closing".
    apptest::dialogs().context = QStringLiteral("closing");
    FrmMain->close();
}

void drive() {
    apptest::driveLoggedIn(checkModals, openEveryScreen);
}
Q_COREAPP_STARTUP_FUNCTION(drive)

} // namespace

int main(int argc, char* argv[]) {
    return apptest::runFreshInstallation(argc, argv, g_checks);
}
