/*
 * Drives the purchasing finance screens against a temporary database and install: bank accounts,
 * account movements, post-dated cheques, expenses and other income, assets and liabilities. Each
 * test seeds rows with direct SQL, works the screen through its buttons, grid and filters, then
 * checks both what the screen shows and what it stored in balances and history tables. The modal
 * editing dialogs are global pointers such as FrmAddBancos, created by crearFrmMovPasivos and
 * crearDialogosFinanzas in Entorno and deleted when it ends. alMostrarse arms a zero-delay timer
 * before the click that opens a dialog, so the filling runs inside that dialog's modal loop. The
 * clock is fixed at kAhora, and FakeDialogs answers confirmation questions and records every
 * message.
 */
#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/paths.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/grid_editor.h"
#include "purchasing/finanzas.h"
#include "purchasing/forms/commands.h"
#include "purchasing/forms/frm_activos.h"
#include "purchasing/forms/frm_bancos.h"
#include "purchasing/forms/frm_cheques.h"
#include "purchasing/forms/frm_egresos.h"
#include "purchasing/forms/frm_finanzas.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace purchasing::forms;
using vt::Money;
using vt::db::Query;

namespace {

// Serves both as the frozen clock value and as the date of seeded rows, so the screens' "now" and
// the seeded data agree.
const QDateTime kAhora(QDate(2024, 3, 10), QTime(9, 0));

// Returns the first value of a one-value query as an integer; every COUNT(*) check below goes
// through it.
qint64 contar(const QSqlDatabase& db, const QString& sql) {
    return Query(db, sql).scalar().toLongLong();
}

// Reads the stored Saldo of one row and turns its integer units back into Money. The table name is
// spliced in with arg, so it must be a fixed table name, never user text.
Money saldo(const QSqlDatabase& db, const QString& tabla, qint64 id) {
    return Money::fromUnits(Query(db, u"SELECT Saldo FROM %1 WHERE Id = :id"_s.arg(tabla))
                                .bind(u"id"_s, id)
                                .scalar()
                                .toLongLong());
}

// Every account gets the number '0012', so combo texts such as "<bank> - 0012" differ only by
// bank. The balance is given in whole pesos.
qint64 nuevaCuenta(const QSqlDatabase& db, const QString& banco, qint64 pesos) {
    return Query(db, u"INSERT INTO tbl_app_cuentasbancos (Cuenta, Banco, Saldo) VALUES ('0012', :b, :s) "
                     "RETURNING Id"_s)
        .bind(u"b"_s, banco)
        .bind(u"s"_s, Money::fromPesos(pesos))
        .insertReturningId();
}

// Fills a modal dialog once it is shown and presses its "Aceptar"; a dialog that
// stays open afterwards is closed so the test never hangs.
template <typename Dialogo> void alMostrarse(Dialogo* d, std::function<void(Dialogo*)> llenar) {
    // The timer's context is the dialog, so the call is dropped if the dialog is destroyed first.
    // Fired from the event loop, it runs after the test's click has entered the dialog's modal
    // loop.
    QTimer::singleShot(0, d, [d, llenar] {
        QVERIFY(d->isVisible());
        llenar(d);
        d->BtnAceptar->click();
        // If Aceptar was refused by validation, the test fails and reject() ends the modal loop,
        // so the click that opened the dialog can return.
        if (d->isVisible()) {
            QTest::qFail("the dialog stayed open", __FILE__, __LINE__);
            d->reject();
        }
    });
}

// Rows are tinted through the model's BackgroundRole on column 0; tests compare this with the
// income and expense colours.
QColor colorFila(QTableView* g, int fila) {
    return g->model()->index(fila, 0).data(Qt::BackgroundRole).value<QColor>();
}

void copiarPlantilla(const vt::test::TempInstall&, const QString& nombre) {
    const QString destino = vt::paths::path(u"Reportes/"_s + nombre);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first. The
    // source is the templates folder under the VORLIM_SOURCE_DIR environment variable.
    QFile::remove(destino);
    QVERIFY(QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/"_s + nombre, destino));
}

// Per-test fixture. Members are built in declaration order, so the database and install exist
// before the clock override and ctx. The constructor creates the global dialogs and the destructor
// deletes them, so each test starts with fresh ones.
struct Entorno {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    vt::clock::ScopedFixed reloj{kAhora};
    // Permission predicate that grants every module number. pasivos replaces it with a set it can
    // change during the test.
    Contexto ctx{t.db(), [](int) { return true; }};
    Entorno() {
        crearFrmMovPasivos(ctx);
        crearDialogosFinanzas(ctx);
    }
    ~Entorno() {
        for (QWidget* w : std::initializer_list<QWidget*>{FrmAddBancos, FrmMovCheques, FrmModMovimientos,
                                                          FrmModActivos, FrmModPasivos, FrmMovPasivos})
            delete w;
    }
};

} // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies the rows for the slot of the
// same name without the suffix.
class TestPantallasFinanzas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void comandosAbrenSusPantallas_data();
    void comandosAbrenSusPantallas();
    void abrenMostrandoSusColumnas_data();
    void abrenMostrandoSusColumnas();
    void cuentas();
    void movimientosCuentas();
    void cheques();
    void listasLargasPorPaginas();
    void chequeNuevoAlFinalDeUnaListaLarga();
    void listasDeMovimientosConservanLaFila_data();
    void listasDeMovimientosConservanLaFila();
    void egresos();
    void egresoSinCategoriasDiceQueHacer();
    void activos();
    void pasivos();
};

// Each row gives a ribbon caption, the module number whose permission row is deleted later, and
// the objectName of the screen the caption should open.
void TestPantallasFinanzas::comandosAbrenSusPantallas_data() {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<int>("modulo");
    QTest::addColumn<QString>("pantalla");
    QTest::newRow("Egresos y Otros Ingresos") << u"Egresos y Otros Ingresos"_s << 65 << u"FrmEgresos"_s;
    QTest::newRow("Categorías") << u"Categorías"_s << 66 << u"FrmCategoriasFinanzas"_s;
    QTest::newRow("Movimientos Cuentas") << u"Movimientos Cuentas"_s << 67 << u"FrmMovCuentas"_s;
    QTest::newRow("Cheques Prefechados") << u"Cheques Prefechados"_s << 68 << u"FrmChequesPre"_s;
    QTest::newRow("Cuentas") << u"Cuentas"_s << 69 << u"FrmCuentasBancos"_s;
    QTest::newRow("Activos") << u"Activos"_s << 70 << u"FrmActivos"_s;
    QTest::newRow("Pasivos") << u"Pasivos"_s << 71 << u"FrmFinanzas"_s;
}

// Running a command twice must open two windows of its screen. After user 1's permission for the
// module is deleted, a third run still returns true but opens nothing and shows no message.
void TestPantallasFinanzas::comandosAbrenSusPantallas() {
    QFETCH(QString, comando);
    QFETCH(int, modulo);
    QFETCH(QString, pantalla);
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    TFrmMain main(t.db(), t.db(), inst.dir());
    // User 1 is the one whose tblrel_permisos rows decide, as the DELETE below shows.
    main.usuario = 1;
    registerCommands();
    // Adds the bool 0 or 1 per subwindow whose widget carries the expected objectName; windows
    // without a widget are skipped.
    const auto abiertas = [&] {
        int n = 0;
        for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
            n += w->widget() && w->widget()->objectName() == pantalla;
        return n;
    };
    QVERIFY(core::forms::runCommand(comando));
    QVERIFY(core::forms::runCommand(comando));
    QCOMPARE(abiertas(), 2);
    Query(t.db(), u"DELETE FROM tblrel_permisos WHERE Usuario = 1 AND Modulo = :m"_s)
        .bind(u"m"_s, modulo)
        .exec();
    QVERIFY(core::forms::runCommand(comando));
    QCOMPARE(abiertas(), 2);
    QVERIFY(dialogs.messages().isEmpty());
    // Subwindows are closed while main still exists.
    main.mdiArea()->closeAllSubWindows();
}

void TestPantallasFinanzas::abrenMostrandoSusColumnas_data() {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("rejilla");
    // An empty list skips the title comparison; the width checks run for every row.
    QTest::addColumn<QStringList>("titulos"); // empty: not checked here
    QTest::newRow("Movimientos Cuentas")
        << u"Movimientos Cuentas"_s << u"DBGrid1"_s
        << QStringList{u"Id"_s, u"Fecha"_s, u"Cuenta"_s, u"Cantidad"_s, u"Concepto"_s};
    QTest::newRow("Egresos y Otros Ingresos")
        << u"Egresos y Otros Ingresos"_s << u"DBGrid1"_s
        << QStringList{u"Id"_s, u"Título"_s, u"Fecha"_s, u"Categoría"_s, u"Cantidad"_s, u"Descripción"_s};
    QTest::newRow("Cheques Prefechados") << u"Cheques Prefechados"_s << u"DBGrid1"_s << QStringList();
    QTest::newRow("Activos") << u"Activos"_s << u"DBGrid1"_s << QStringList();
    QTest::newRow("Pasivos") << u"Pasivos"_s << u"GridPasivos"_s << QStringList();
}

// Opened from the ribbon, a list shows every column whole, its title and a
// typical row, without scrolling sideways and inside the main window (sized
// 1366×768, or as much of it as the test's screen allows).
void TestPantallasFinanzas::abrenMostrandoSusColumnas() {
    QFETCH(QString, comando);
    QFETCH(QString, rejilla);
    QFETCH(QStringList, titulos);
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    vt::clock::ScopedFixed reloj{kAhora};
    // One realistic row per screen, with long text, so that column widths are measured against
    // real content and the grid has at least one row.
    const qint64 cuenta = nuevaCuenta(t.db(), u"Banorte"_s, 25000);
    Query(t.db(), u"INSERT INTO tbl_app_bancos (Cuenta, Tipo, Cantidad, Concepto, Fecha) "
                  "VALUES (:c, 1, :m, 'Pago de renta del local de la calle Hidalgo', :f)"_s)
        .bind(u"c"_s, cuenta)
        .bind(u"m"_s, Money::fromPesos(-12500))
        .bind(u"f"_s, kAhora)
        .exec();
    const qint64 categoria =
        Query(t.db(),
              u"INSERT INTO tbl_app_categoriasfinanzas (Categoria) VALUES ('Servicios') RETURNING Id"_s)
            .insertReturningId();
    Query(t.db(), u"INSERT INTO tbl_app_movimientosfinanzas (Titulo, Categoria, Tipo, Cantidad, Descripcion, "
                  "Fecha) VALUES ('Luz', :c, 1, :m, 'Recibo bimestral de la tienda', :f)"_s)
        .bind(u"c"_s, categoria)
        .bind(u"m"_s, Money::fromPesos(-3250))
        .bind(u"f"_s, kAhora)
        .exec();
    Query(t.db(), u"INSERT INTO tbl_app_cheques (NoCheque, Cuenta, Cantidad, Proveedor, FechaEmision, "
                  "FechaVencimiento, Status) VALUES ('000123', :c, :m, 'Refacciones del Norte', :f, :f, "
                  "'Activo')"_s)
        .bind(u"c"_s, cuenta)
        .bind(u"m"_s, Money::fromPesos(5000))
        .bind(u"f"_s, kAhora)
        .exec();
    Query(t.db(), u"INSERT INTO tbl_app_activos (Nombre, Precio, PrecioReVenta, TiempoVida, Fecha) "
                  "VALUES ('Camioneta de reparto', :p, :r, 60, :f)"_s)
        .bind(u"p"_s, Money::fromPesos(350000))
        .bind(u"r"_s, Money::fromPesos(90000))
        .bind(u"f"_s, kAhora)
        .exec();
    Query(t.db(), u"INSERT INTO tbl_app_pasivos (Nombre, Cantidad, Fecha, Saldo) "
                  "VALUES ('Préstamo bancario', :m, :f, :m)"_s)
        .bind(u"m"_s, Money::fromPesos(150000))
        .bind(u"f"_s, kAhora)
        .exec();
    TFrmMain main(t.db(), t.db(), inst.dir());
    main.usuario = 1;
    registerCommands();
    // The window manager may make the window smaller than asked if the screen is smaller.
    main.resize(1366, 768);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(core::forms::runCommand(comando));
    QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
    QVERIFY(sub && sub->widget());
    // Lets the subwindow lay itself out and size its columns before they are measured.
    QApplication::processEvents();
    auto* grid = sub->widget()->findChild<QTableView*>(rejilla);
    QVERIFY(grid);
    const QAbstractItemModel* m = grid->model();
    QVERIFY(m->rowCount() > 0);
    QHeaderView* h = grid->horizontalHeader();
    if (!titulos.isEmpty()) {
        QStringList vistos;
        for (int c = 0; c < m->columnCount(); ++c)
            vistos << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(vistos, titulos);
    }
    // Inside the main window, and every column in view.
    QVERIFY2(sub->width() <= main.mdiArea()->width(), qPrintable(QString::number(sub->width())));
    // The header's length is the sum of its section sizes; if it fits the viewport, there is no
    // sideways scrolling.
    QVERIFY2(h->length() <= grid->viewport()->width(),
             qPrintable(u"%1 > %2"_s.arg(h->length()).arg(grid->viewport()->width())));
    // Each section must be strictly wider than both its title and the text of row 0 in that
    // column.
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString titulo = m->headerData(c, Qt::Horizontal).toString();
        const QString celda = m->index(0, c).data().toString();
        QVERIFY2(h->fontMetrics().horizontalAdvance(titulo) < h->sectionSize(c), qPrintable(titulo));
        QVERIFY2(grid->fontMetrics().horizontalAdvance(celda) < h->sectionSize(c), qPrintable(celda));
    }
    main.mdiArea()->closeAllSubWindows();
}

void TestPantallasFinanzas::cuentas() {
    Entorno e;
    const qint64 a = nuevaCuenta(e.t.db(), u"Banorte"_s, 2000);
    TFrmCuentasBancos w(e.ctx);
    // The total label shows the sum of account balances, here only the seeded 2000.
    QCOMPARE(w.LblTotal->text(), Money::fromPesos(2000).toCurrencyString());
    // A new account typed in the grid starts without a balance, whatever is typed there.
    w.BtnAnadir->click();
    auto* m = w.DBGrid1->model();
    // BtnAnadir appends an empty row at the end of the grid's model; the three columns are filled
    // there.
    const int fila = m->rowCount() - 1;
    m->setData(m->index(fila, 0), u"998877"_s);
    m->setData(m->index(fila, 1), u"Bajío"_s);
    m->setData(m->index(fila, 2), u"5000"_s);
    // postPending writes the pending row; afterwards currentKey holds the new account's Id.
    QVERIFY(w.DBGrid1->postPending());
    const qint64 nueva = w.DBGrid1->currentKey().toLongLong();
    // Even though 5000 was typed in the balance column, the stored balance is zero, and the total
    // does not change after leerCuentas.
    QCOMPARE(saldo(e.t.db(), u"tbl_app_cuentasbancos"_s, nueva), Money());
    w.leerCuentas();
    QCOMPARE(w.LblTotal->text(), Money::fromPesos(2000).toCurrencyString());
    // Moves to the seeded account so the delete acts on it.
    QVERIFY(w.DBGrid1->seek(a));
    e.dialogs.answerNo();
    w.BtnBorrar->click();
    // Answering No keeps both accounts. Answering Yes deletes the seeded one, leaving only the
    // zero-balance account, so the total becomes zero.
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_app_cuentasbancos"_s), qint64(2));
    e.dialogs.answerYes();
    w.BtnBorrar->click();
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_app_cuentasbancos"_s), qint64(1));
    QCOMPARE(w.LblTotal->text(), Money().toCurrencyString());
    // Adding and deleting accounts writes no bank history rows.
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_hist_bancos"_s), qint64(0));
}

void TestPantallasFinanzas::movimientosCuentas() {
    Entorno e;
    // The print button below needs this template in the install.
    copiarPlantilla(e.inst, u"MovCuentas.vtr"_s);
    const qint64 a = nuevaCuenta(e.t.db(), u"Banorte"_s, 2000);
    const qint64 b = nuevaCuenta(e.t.db(), u"Azteca"_s, 100);
    TFrmMovCuentas w(e.ctx);

    alMostrarse<TFrmAddBancos>(FrmAddBancos, [&](TFrmAddBancos* d) {
        QCOMPARE(d->CmbCuenta->currentIndex(), -1);
        QVERIFY(!d->BtnAceptar->isEnabled());
        // The combo is ordered by bank, so index 0 is the second account seeded and index 1 is
        // account a.
        QCOMPARE(d->CmbCuenta->itemText(0), u"Azteca - 0012"_s); // by bank
        d->CmbCuenta->setCurrentIndex(1);
        d->RbRetiro->setChecked(true);
        d->TxtCantidad->setText(u"500"_s);
        d->TxtConcepto->setText(u"Pago de luz"_s);
    });
    w.BtnAnadir->click();
    QCOMPARE(w.QMovimientos->rowCount(), 1);
    QCOMPARE(w.QMovimientos->valor(0, u"Cuenta"_s).toString(), u"Banorte - 0012"_s);
    QCOMPARE(colorFila(w.DBGrid1, 0), purchasing::colorEgreso());
    // A withdrawal of 500 takes account a from 2000 to 1500, and this single add leaves two
    // history rows.
    QCOMPARE(saldo(e.t.db(), u"tbl_app_cuentasbancos"_s, a), Money::fromPesos(1500));
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_hist_bancos"_s), qint64(2));

    // Into a deposit of 300 on the other account.
    w.DBGrid1->setCurrentIndex(w.QMovimientos->index(0, 0));
    alMostrarse<TFrmAddBancos>(FrmAddBancos, [&](TFrmAddBancos* d) {
        QCOMPARE(d->CmbCuenta->currentText(), u"Banorte - 0012"_s);
        QVERIFY(d->RbRetiro->isChecked());
        QCOMPARE(d->TxtCantidad->text().left(3), u"500"_s);
        d->CmbCuenta->setCurrentIndex(0);
        d->RbDeposito->setChecked(true);
        d->TxtCantidad->setText(u"300"_s);
    });
    w.BtnModificar->click();
    // The change reverses the withdrawal on a (back to 2000) and applies the deposit on b (100 +
    // 300 = 400); the row now shows the income colour and history reaches four rows.
    QCOMPARE(saldo(e.t.db(), u"tbl_app_cuentasbancos"_s, a), Money::fromPesos(2000));
    QCOMPARE(saldo(e.t.db(), u"tbl_app_cuentasbancos"_s, b), Money::fromPesos(400));
    QCOMPARE(colorFila(w.DBGrid1, 0), purchasing::colorIngreso());
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_hist_bancos"_s), qint64(4));

    // Filters: amounts outside the range, then within it.
    w.Filtro->TxtDe->setText(u"400"_s);
    w.Filtro->TxtA->setText(u"900"_s);
    QCOMPARE(w.QMovimientos->rowCount(), 0);
    w.Filtro->TxtDe->setText(u"100"_s);
    QCOMPARE(w.QMovimientos->rowCount(), 1);

    w.BtnImprimir->click();
    // Printing leaves a preview child named VistaMovCuentas with one page. It is deleted so later
    // lookups do not find it.
    auto* vista = w.findChild<vt::report::ui::ReportPreview*>(u"VistaMovCuentas"_s);
    QVERIFY(vista);
    QCOMPARE(vista->pageCount(), 1);
    delete vista;

    // A movement of a deleted account cannot be modified.
    Query(e.t.db(), u"DELETE FROM tbl_app_cuentasbancos WHERE Id = :b"_s).bind(u"b"_s, b).exec();
    // filtrar reads the list again so the removed account shows as an empty Cuenta.
    w.filtrar();
    w.DBGrid1->setCurrentIndex(w.QMovimientos->index(0, 0));
    QCOMPARE(w.QMovimientos->valor(0, u"Cuenta"_s).toString(), QString());
    w.BtnModificar->click();
    // Modifying a movement of a removed account is refused with a message, but deleting it still
    // works, and that delete adds a fifth history row.
    QCOMPARE(e.dialogs.lastMessage(),
             u"No se puede modificar un movimiento de una cuenta que ya no existe gracias"_s);

    e.dialogs.answerYes();
    w.BtnBorrar->click();
    QCOMPARE(w.QMovimientos->rowCount(), 0);
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_hist_bancos"_s), qint64(5));
}

void TestPantallasFinanzas::cheques() {
    Entorno e;
    const qint64 a = nuevaCuenta(e.t.db(), u"Banorte"_s, 3000);
    // The dialog is rebuilt after account a exists and before the second account is added; its
    // combo then lists only one account, because accounts are read when the dialog is created.
    delete FrmMovCheques.data();
    crearDialogosFinanzas(e.ctx); // reads the accounts once, as at start-up
    nuevaCuenta(e.t.db(), u"Tardía"_s, 0);
    TFrmChequesPre w(e.ctx);

    alMostrarse<TFrmMovCheques>(FrmMovCheques, [&](TFrmMovCheques* d) {
        QCOMPARE(d->CmbCuenta->count(), 1);
        d->TxtNoCheque->setText(u"1001"_s);
        d->TxtCantidad->setText(u"5000"_s);
        d->TxtProveedor->clear();
        d->DtpVencimiento->setDateTime(kAhora.addDays(1));
        // The refused press leaves the dialog open with the message shown; alMostrarse's own press
        // succeeds once the payee is filled in.
        d->BtnAceptar->click(); // refused: no payee
        QCOMPARE(e.dialogs.lastMessage(), u"Faltan datos importantes! Gracias!"_s);
        d->TxtProveedor->setText(u"Refacciones del Norte"_s);
    });
    w.BtnAnadir->click();
    QCOMPARE(w.QCheques->rowCount(), 1);
    QCOMPARE(colorFila(w.DBGrid1, 0), purchasing::colorEgreso());
    // Recording a cheque changes no balance and writes no bank history; deleting it does not
    // either.
    QCOMPARE(saldo(e.t.db(), u"tbl_app_cuentasbancos"_s, a), Money::fromPesos(3000));
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_hist_bancos"_s), qint64(0));

    w.DBGrid1->setCurrentIndex(w.QCheques->index(0, 0));
    alMostrarse<TFrmMovCheques>(FrmMovCheques, [&](TFrmMovCheques* d) {
        QCOMPARE(d->TxtProveedor->text(), u"Refacciones del Norte"_s);
        d->TxtCantidad->setText(u"2500"_s);
    });
    w.BtnModificar->click();
    // Modifying updates the cheque in place, so there is still one row.
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_app_cheques"_s), qint64(1));
    QCOMPARE(colorFila(w.DBGrid1, 0), purchasing::colorIngreso());

    e.dialogs.answerYes();
    w.BtnBorrar->click();
    QCOMPARE(w.QCheques->rowCount(), 0);
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_hist_bancos"_s), qint64(0));
}

// With no category yet "&Aceptar" cannot be pressed, and the dialog says to
// create one first; once there is one the hint is gone.
void TestPantallasFinanzas::egresoSinCategoriasDiceQueHacer() {
    Entorno e;
    TFrmEgresos w(e.ctx);
    // Uses its own timer instead of alMostrarse because the dialog must be rejected, not accepted.
    // visto proves the checks actually ran.
    bool visto = false;
    QTimer::singleShot(0, FrmModMovimientos, [&] {
        TFrmModMovimientos* d = FrmModMovimientos;
        QVERIFY(d->isVisible());
        QCOMPARE(d->CmbCategorias->count(), 0);
        QVERIFY(!d->BtnAceptar->isEnabled());
        QVERIFY(d->LblSinCategorias->isVisible());
        QVERIFY(d->LblSinCategorias->text().contains(u"Categorías"_s));
        visto = true;
        d->reject();
    });
    w.BtnAnadir->click();
    QVERIFY(visto);

    // The category is inserted straight into the database after the dialog exists, and the next
    // opening offers it, hides the hint and enables Aceptar once it is chosen.
    Query(e.t.db(), u"INSERT INTO tbl_app_categoriasfinanzas (Categoria) VALUES ('Renta')"_s).exec();
    visto = false;
    QTimer::singleShot(0, FrmModMovimientos, [&] {
        TFrmModMovimientos* d = FrmModMovimientos;
        QVERIFY(!d->LblSinCategorias->isVisible());
        d->CmbCategorias->setCurrentIndex(0);
        QVERIFY(d->BtnAceptar->isEnabled());
        visto = true;
        d->reject();
    });
    w.BtnAnadir->click();
    QVERIFY(visto);
}

namespace {
// Scrolls a grid to its end until its model reads no further page.
void hastaElFinal(QTableView* g) {
    for (int antes = -1; antes != g->model()->rowCount();) {
        antes = g->model()->rowCount();
        // Scrolling twice per round follows a page fetched by the first scroll before the count is
        // compared.
        for (int i = 0; i < 2; ++i) {
            g->scrollToBottom();
            QCoreApplication::processEvents();
        }
    }
}

// Collects the "id" value of every row loaded so far, in model order.
QList<qint64> ids(const ModeloLista* m) {
    QList<qint64> l;
    for (int r = 0; r < m->rowCount(); ++r)
        l.append(m->valor(r, u"id"_s).toLongLong());
    return l;
}
} // namespace

// The movement lists show a page and the rest as the grid scrolls: at the end
// they hold what the filter and order chosen select, in that order (a moment
// or amount shared by several by Id), whatever the filter.
void TestPantallasFinanzas::listasLargasPorPaginas() {
    Entorno e;
    const qint64 a = nuevaCuenta(e.t.db(), u"Banorte"_s, 0);
    const qint64 b = nuevaCuenta(e.t.db(), u"Azteca"_s, 0);
    // Mirror of each inserted row, used to compute the expected order in memory.
    struct Mov {
        qint64 id, cuenta, cantidad;
        QDateTime fecha;
    };
    QList<Mov> movs;
    {
        // One transaction for the 640 inserts, committed once.
        vt::db::Transaction tx(e.t.db());
        for (int i = 0; i < 640; ++i) {
            // Every third i goes to account b, the rest to a. Even i are deposits and odd i
            // withdrawals, with 50 + (i*7)%200 pesos (50 to 249). The date is (i*13)%400 days
            // back, so many rows share a date. Example: i = 1 gives a withdrawal of 57 pesos on a,
            // 13 days back.
            const Mov m{0, i % 3 == 0 ? b : a,
                        (i % 2 ? -1 : 1) * Money::fromPesos(50 + (i * 7) % 200).units(),
                        kAhora.addDays(-((i * 13) % 400))};
            const qint64 id =
                Query(e.t.db(), u"INSERT INTO tbl_app_bancos (Cuenta, Tipo, Cantidad, Concepto, Fecha) "
                                u"VALUES (:c, :t, :q, :k, :f) RETURNING Id"_s)
                    .bind(u"c"_s, m.cuenta)
                    .bind(u"t"_s, m.cantidad < 0 ? 1 : 2)
                    .bind(u"q"_s, Money::fromUnits(m.cantidad))
                    .bind(u"k"_s, u"Mov %1"_s.arg(i))
                    .bind(u"f"_s, m.fecha)
                    .insertReturningId();
            movs.append({id, m.cuenta, m.cantidad, m.fecha});
        }
        tx.commit();
    }
    // Filters the mirror, sorts it with the given comparator and returns the Ids. The comparators
    // break every tie by Id, so the result is fully determined even though std::sort is not
    // stable.
    const auto esperados = [&](const std::function<bool(const Mov&)>& filtro,
                               const std::function<bool(const Mov&, const Mov&)>& antes) {
        QList<Mov> l;
        for (const Mov& m : movs)
            if (filtro(m))
                l.append(m);
        std::sort(l.begin(), l.end(), antes);
        QList<qint64> r;
        for (const Mov& m : l)
            r.append(m.id);
        return r;
    };
    // Newest first; rows with the same moment come larger Id first.
    const auto porFecha = [](const Mov& x, const Mov& y) {
        return x.fecha != y.fecha ? x.fecha > y.fecha : x.id > y.id;
    };
    TFrmMovCuentas w(e.ctx);
    // The grid needs a shown viewport to scroll and to fetch further pages.
    w.resize(900, 500);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // At opening: every movement, newest first.
    QList<qint64> todos = esperados([](const Mov&) { return true; }, porFecha);
    // On opening, only the first page is read.
    QCOMPARE(w.QMovimientos->rowCount(), ModeloLista::kFilasPorPagina);
    QCOMPARE(ids(w.QMovimientos), todos.mid(0, ModeloLista::kFilasPorPagina));
    hastaElFinal(w.DBGrid1);
    QCOMPARE(ids(w.QMovimientos), todos);

    // One account.
    w.Filtro->ChkTodosGrupo->setChecked(false);
    // The filter combo shows accounts as "number bank", unlike the dialog's "bank - number".
    w.Filtro->CmbGrupo->setCurrentIndex(w.Filtro->CmbGrupo->findText(u"0012 Azteca"_s));
    QCOMPARE(w.Filtro->CmbGrupo->currentText(), u"0012 Azteca"_s);
    hastaElFinal(w.DBGrid1);
    QCOMPARE(ids(w.QMovimientos), esperados([&](const Mov& m) { return m.cuenta == b; }, porFecha));
    // Turns "all accounts" back on so the next filter applies alone.
    w.Filtro->ChkTodosGrupo->setChecked(true);

    // An amount range, then ordered by amount (first click: descending).
    w.Filtro->TxtDe->setText(u"60"_s);
    w.Filtro->TxtA->setText(u"220"_s);
    const auto enRango = [](const Mov& m) {
        // The range applies to the absolute amount, so deposits and withdrawals from 60 to 220
        // pesos inclusive both pass.
        const qint64 v = std::abs(m.cantidad);
        return v >= Money::fromPesos(60).units() && v <= Money::fromPesos(220).units();
    };
    hastaElFinal(w.DBGrid1);
    QCOMPARE(ids(w.QMovimientos), esperados(enRango, porFecha));
    // Section 3 is the amount column (Id, Fecha, Cuenta, Cantidad). Re-sorting goes back to a
    // single page, and the order is descending by signed amount, so deposits come before
    // withdrawals, with ties by larger Id.
    Q_EMIT w.DBGrid1->horizontalHeader()->sectionClicked(3);
    QCOMPARE(w.QMovimientos->rowCount(), ModeloLista::kFilasPorPagina);
    hastaElFinal(w.DBGrid1);
    QCOMPARE(ids(w.QMovimientos), esperados(enRango, [](const Mov& x, const Mov& y) {
                 return x.cantidad != y.cantidad ? x.cantidad > y.cantidad : x.id > y.id;
             }));
}

void TestPantallasFinanzas::listasDeMovimientosConservanLaFila_data() {
    QTest::addColumn<bool>("egresos");
    QTest::addRow("Movimientos Cuentas") << false;
    QTest::addRow("Egresos y Otros Ingresos") << true;
}

// Modifying or deleting the movement at row 600 leaves the clerk at row 600 of
// the list read again, in sight (after a delete, on the next movement), and the
// question names the movement to delete.
void TestPantallasFinanzas::listasDeMovimientosConservanLaFila() {
    QFETCH(bool, egresos);
    Entorno e;
    const qint64 cuenta = nuevaCuenta(e.t.db(), u"Banorte"_s, 0);
    const qint64 categoria =
        Query(e.t.db(), u"INSERT INTO tbl_app_categoriasfinanzas (Categoria) VALUES ('Renta') RETURNING Id"_s)
            .insertReturningId();
    // The dialog is rebuilt so its category combo holds the 'Renta' category just created.
    delete FrmModMovimientos.data();
    crearDialogosFinanzas(e.ctx); // reads the categories, as at start-up
    {
        vt::db::Transaction tx(e.t.db());
        // One prepared statement is bound and run 700 times. Each row is an hour older than the
        // one before and carries -(10 + i) pesos, so in newest-first order row i is "Mov i".
        Query q(e.t.db(),
                egresos ? u"INSERT INTO tbl_app_movimientosfinanzas (Titulo, Categoria, Tipo, Cantidad, "
                          u"Descripcion, Fecha) VALUES ('Pago', :g, 1, :q, :k, :f)"_s
                        : u"INSERT INTO tbl_app_bancos (Cuenta, Tipo, Cantidad, Concepto, Fecha) "
                          u"VALUES (:g, 1, :q, :k, :f)"_s);
        for (int i = 0; i < 700; ++i)
            q.bind(u"g"_s, egresos ? categoria : cuenta)
                .bind(u"q"_s, -Money::fromPesos(10 + i))
                .bind(u"k"_s, u"Mov %1"_s.arg(i))
                .bind(u"f"_s, kAhora.addSecs(-3600 * i))
                .exec();
        // Releases the statement before the commit.
        q.finish();
        tx.commit();
    }
    // Both screens share the ListaMovimientos base, so one script covers either of them.
    std::unique_ptr<ListaMovimientos> w;
    if (egresos)
        w = std::make_unique<TFrmEgresos>(e.ctx);
    else
        w = std::make_unique<TFrmMovCuentas>(e.ctx);
    w->resize(900, 500);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // A row is in sight when its first cell's rectangle meets the grid's viewport.
    const auto aLaVista = [&](int fila) {
        return w->DBGrid1->viewport()->rect().intersects(
            w->DBGrid1->visualRect(w->QMovimientos->index(fila, 0)));
    };
    // Has the list read far enough that row 600 exists, past the first page.
    w->QMovimientos->leerHasta(601);
    w->DBGrid1->setCurrentIndex(w->QMovimientos->index(600, 0));
    const qint64 elegido = w->idActual(u"id"_s);
    QCOMPARE(w->QMovimientos->valor(600, egresos ? u"descripcion"_s : u"concepto"_s).toString(),
             u"Mov 600"_s);

    if (egresos)
        alMostrarse<TFrmModMovimientos>(FrmModMovimientos,
                                        [](TFrmModMovimientos* d) { d->TxtCantidad->setText(u"77"_s); });
    else
        alMostrarse<TFrmAddBancos>(FrmAddBancos, [](TFrmAddBancos* d) { d->TxtCantidad->setText(u"77"_s); });
    w->BtnModificar->click();
    // The 77 typed is kept as a withdrawal, so the row now holds -77 pesos, and the current row
    // and Id stay those of row 600.
    QCOMPARE(Money::fromUnits(w->QMovimientos->valor(600, u"cantidad"_s).toLongLong()),
             -Money::fromPesos(77));
    QCOMPARE(w->filaActual(), 600);
    QCOMPARE(w->idActual(u"id"_s), elegido);
    QVERIFY(aLaVista(600));

    // After the delete, the movement that was at row 601 is expected at row 600.
    const qint64 siguiente = w->QMovimientos->valor(601, u"id"_s).toLongLong();
    // The date sits in column 1 of the account list and column 2 of the expense list, as the
    // header lists above show.
    const int columnaFecha = egresos ? 2 : 1;
    const QString fecha = w->QMovimientos->index(600, columnaFecha).data().toString();
    QVERIFY(!fecha.isEmpty());
    e.dialogs.answerYes();
    w->BtnBorrar->click();
    // The confirmation must name the movement by its date, amount and concept.
    const QString pregunta = e.dialogs.shown().last().text;
    QVERIFY2(pregunta.startsWith(u"¿En verdad quieres eliminar el movimiento?"_s), qPrintable(pregunta));
    for (const QString& parte : {fecha, Money::fromPesos(77).toCurrencyString(), u"Mov 600"_s})
        QVERIFY2(pregunta.contains(parte), qPrintable(pregunta + u" / "_s + parte));
    QCOMPARE(contar(e.t.db(), egresos ? u"SELECT COUNT(*) FROM tbl_app_movimientosfinanzas"_s
                                      : u"SELECT COUNT(*) FROM tbl_app_bancos"_s),
             qint64(699));
    QCOMPARE(w->filaActual(), 600);
    QCOMPARE(w->idActual(u"id"_s), siguiente);
    QVERIFY(aLaVista(600));
}

// A cheque added to a list longer than a page is the row the list stands on,
// past the rows first shown.
void TestPantallasFinanzas::chequeNuevoAlFinalDeUnaListaLarga() {
    Entorno e;
    const qint64 a = nuevaCuenta(e.t.db(), u"Banorte"_s, 3000);
    delete FrmMovCheques.data();
    crearDialogosFinanzas(e.ctx);
    {
        vt::db::Transaction tx(e.t.db());
        // Each cheque is dated one day earlier than the one before; the first row read shows
        // NoCheque 5000, the i = 0 cheque.
        for (int i = 0; i < 400; ++i)
            Query(e.t.db(),
                  u"INSERT INTO tbl_app_cheques (NoCheque, Cuenta, Cantidad, Proveedor, FechaEmision, "
                  u"FechaVencimiento, Status) VALUES (:n, :c, 10000, 'Norte', :f, :f, 'Activo')"_s)
                .bind(u"n"_s, QString::number(5000 + i))
                .bind(u"c"_s, a)
                .bind(u"f"_s, kAhora.addDays(-i))
                .exec();
        tx.commit();
    }
    TFrmChequesPre w(e.ctx);
    QCOMPARE(w.QCheques->rowCount(), ModeloLista::kFilasPorPagina);
    QCOMPARE(w.QCheques->valor(0, u"NoCheque"_s).toString(), u"5000"_s);
    alMostrarse<TFrmMovCheques>(FrmMovCheques, [&](TFrmMovCheques* d) {
        d->TxtNoCheque->setText(u"9001"_s);
        d->TxtCantidad->setText(u"5000"_s);
        d->TxtProveedor->setText(u"Refacciones del Norte"_s);
        d->DtpVencimiento->setDateTime(kAhora.addDays(1));
    });
    w.BtnAnadir->click();
    // After the add, the list holds all 401 rows and stands on the new cheque at row 400, just
    // after the last seeded one (5399).
    QCOMPARE(w.QCheques->rowCount(), 401);
    QCOMPARE(w.filaActual(), 400);
    QCOMPARE(w.QCheques->valor(400, u"NoCheque"_s).toString(), u"9001"_s);
    QCOMPARE(colorFila(w.DBGrid1, 400), purchasing::colorEgreso());
    QCOMPARE(w.QCheques->valor(399, u"NoCheque"_s).toString(), u"5399"_s);
}

void TestPantallasFinanzas::egresos() {
    Entorno e;
    // The voucher preview opened after adding needs this template.
    copiarPlantilla(e.inst, u"MovimientoFinanzas.vtr"_s);
    const qint64 a = nuevaCuenta(e.t.db(), u"Banorte"_s, 1000);
    Query(e.t.db(), u"INSERT INTO tbl_app_categoriasfinanzas (Categoria) VALUES ('Renta')"_s).exec();
    TFrmEgresos w(e.ctx);

    alMostrarse<TFrmModMovimientos>(FrmModMovimientos, [&](TFrmModMovimientos* d) {
        QVERIFY(d->ChkAfectarBancos->isVisible());
        // The account combo stays disabled until the bank box is ticked, and Aceptar stays
        // disabled until an account is chosen.
        QVERIFY(!d->CmbCuenta->isEnabled());
        d->TxtTitulo->setText(u"Local"_s);
        d->CmbCategorias->setCurrentIndex(0);
        d->RbRetiro->setChecked(true);
        d->TxtCantidad->setText(u"250"_s);
        d->TxtDescripcion->setText(u"Marzo"_s);
        d->ChkAfectarBancos->setChecked(true);
        QVERIFY(!d->BtnAceptar->isEnabled()); // no account chosen yet
        d->CmbCuenta->setCurrentIndex(0);
    });
    w.BtnAnadir->click();
    QCOMPARE(w.QMovimientos->rowCount(), 1);
    // The withdrawal is stored negative and also takes 250 from the account (1000 to 750). The
    // bank movement's concept joins title and description with a dash, and one history row is
    // written.
    QCOMPARE(w.QMovimientos->valor(0, u"cantidad"_s).toLongLong(), Money::fromPesos(-250).units());
    QCOMPARE(colorFila(w.DBGrid1, 0), purchasing::colorEgreso());
    QCOMPARE(saldo(e.t.db(), u"tbl_app_cuentasbancos"_s, a), Money::fromPesos(750));
    QCOMPARE(Query(e.t.db(), u"SELECT Concepto FROM tbl_app_bancos"_s).scalar().toString(), u"Local-Marzo"_s);
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_hist_bancos"_s), qint64(1));
    auto* voucher = w.findChild<vt::report::ui::ReportPreview*>(u"VistaMovimientoFinanzas"_s);
    QVERIFY(voucher);
    delete voucher;
    // After accepting, the bank box is reset, so the next opening starts without affecting banks.
    QVERIFY(!FrmModMovimientos->ChkAfectarBancos->isChecked());

    // Modifying hides the bank part and changes the movement only.
    w.DBGrid1->setCurrentIndex(w.QMovimientos->index(0, 0));
    // When modifying, the bank part is hidden, and changing the amount to 300 changes the movement
    // but not the account balance.
    alMostrarse<TFrmModMovimientos>(FrmModMovimientos, [&](TFrmModMovimientos* d) {
        QVERIFY(!d->ChkAfectarBancos->isVisible());
        QCOMPARE(d->CmbCategorias->currentText(), u"Renta"_s);
        QCOMPARE(d->TxtCantidad->text().left(3), u"250"_s);
        d->TxtCantidad->setText(u"300"_s);
    });
    w.BtnModificar->click();
    QCOMPARE(w.QMovimientos->valor(0, u"cantidad"_s).toLongLong(), Money::fromPesos(-300).units());
    QCOMPARE(saldo(e.t.db(), u"tbl_app_cuentasbancos"_s, a), Money::fromPesos(750));
    delete w.findChild<vt::report::ui::ReportPreview*>(u"VistaMovimientoFinanzas"_s);

    // Index 2 of the type filter shows only income and index 1 only expenses.
    w.Filtro->CmbTipo->setCurrentIndex(2); // "Ingreso"
    QCOMPARE(w.QMovimientos->rowCount(), 0);
    w.Filtro->CmbTipo->setCurrentIndex(1); // "Egreso"
    QCOMPARE(w.QMovimientos->rowCount(), 1);

    e.dialogs.answerYes();
    w.BtnBorrar->click();
    QCOMPARE(w.QMovimientos->rowCount(), 0);
    // Deleting the expense leaves its bank movement and the balance as they were.
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_app_bancos"_s), qint64(1));
    QCOMPARE(saldo(e.t.db(), u"tbl_app_cuentasbancos"_s, a), Money::fromPesos(750));
}

void TestPantallasFinanzas::activos() {
    Entorno e;
    TFrmActivos w(e.ctx);
    alMostrarse<TFrmModActivos>(FrmModActivos, [&](TFrmModActivos* d) {
        d->TxtNombre->setText(u"Montacargas"_s);
        d->TxtCosto->setText(u"12000"_s);
        d->TxtReventa->setText(u"2000"_s);
        // With no useful life typed in, Aceptar is refused with a message; then 0 is accepted as a
        // valid life.
        d->BtnAceptar->click(); // refused: no life
        QCOMPARE(e.dialogs.lastMessage(), u"Faltan datos importantes, gracias"_s);
        d->TxtVida->setText(u"0"_s);
    });
    w.BtnAnadir->click();
    QCOMPARE(w.QActivos->rowCount(), 1);
    QCOMPARE(w.QActivos->valor(0, u"TiempoVida"_s).toInt(), 0);
    QCOMPARE(w.QActivos->valor(0, u"Precio"_s).toLongLong(), Money::fromPesos(12000).units());

    alMostrarse<TFrmModActivos>(FrmModActivos, [&](TFrmModActivos* d) {
        QCOMPARE(d->TxtNombre->text(), u"Montacargas"_s);
        d->TxtVida->setText(u"20"_s);
    });
    w.BtnModificar->click();
    QCOMPARE(w.QActivos->valor(0, u"TiempoVida"_s).toInt(), 20);
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_app_activos"_s), qint64(1));

    e.dialogs.answerYes();
    w.BtnBorrar->click();
    // The delete question names the asset.
    QCOMPARE(e.dialogs.shown().last().text, u"¿Borrar el activo: Montacargas?"_s);
    QCOMPARE(w.QActivos->rowCount(), 0);
}

void TestPantallasFinanzas::pasivos() {
    Entorno e;
    QSet<int> derechos = {58};
    // Captures derechos by reference, so changing the set changes what the screen is allowed to
    // show.
    e.ctx.activado = [&](int m) { return derechos.contains(m); };
    TFrmFinanzas w(e.ctx);
    w.show();
    // With only 58 granted, tab 0 is hidden and tab 1 is shown; after 57 is added, aplicarPermisos
    // reveals tab 0.
    QVERIFY(!w.PageControl1->isTabVisible(0));
    QVERIFY(w.PageControl1->isTabVisible(1));
    derechos = {57, 58};
    w.aplicarPermisos();
    QVERIFY(w.PageControl1->isTabVisible(0));

    alMostrarse<TFrmModPasivos>(FrmModPasivos, [&](TFrmModPasivos* d) {
        d->TxtNombre->setText(u"Préstamo"_s);
        d->TxtCantidad->setText(u"10000"_s);
    });
    w.BtnAnadirPasivo->click();
    QCOMPARE(w.QPasivos->rowCount(), 1);
    // Keeps the new liability's Id for the balance checks that follow.
    const qint64 p = w.pasivoActual();

    alMostrarse<TFrmMovPasivos>(FrmMovPasivos, [&](TFrmMovPasivos* d) {
        QCOMPARE(d->CmbPasivo->currentIndex(), -1);
        QVERIFY(d->RbPago->isChecked());
        d->TxtCantidad->setText(u"2500"_s);
        // Aceptar does nothing while no liability is chosen, and the dialog stays open.
        d->BtnAceptar->click(); // nothing while no liability is chosen
        QVERIFY(d->isVisible());
        d->CmbPasivo->setCurrentIndex(0);
    });
    w.BtnAnadirMovimiento->click();
    QCOMPARE(w.QMovimientos->rowCount(), 1);
    QCOMPARE(w.QMovimientos->valor(0, u"Pasivo"_s).toString(), u"Préstamo"_s);
    // A payment of 2500 takes the balance from 10000 to 7500, both in the table and in the
    // liabilities list.
    QCOMPARE(saldo(e.t.db(), u"tbl_app_pasivos"_s, p), Money::fromPesos(7500));
    QCOMPARE(w.QPasivos->valor(0, u"Saldo"_s).toLongLong(), Money::fromPesos(7500).units());

    w.GridMovimientos->setCurrentIndex(w.QMovimientos->index(0, 0));
    alMostrarse<TFrmMovPasivos>(FrmMovPasivos, [&](TFrmMovPasivos* d) {
        QCOMPARE(d->CmbPasivo->currentText(), u"Préstamo"_s);
        QVERIFY(d->RbPago->isChecked());
        d->RbAumento->setChecked(true);
        d->TxtCantidad->setText(u"1000"_s);
    });
    // The change undoes the payment and applies an increase: 10000 + 1000 = 11000.
    w.BtnModificarMovimiento->click();
    QCOMPARE(saldo(e.t.db(), u"tbl_app_pasivos"_s, p), Money::fromPesos(11000));

    // Delete on the grid asks, then takes the increase off.
    e.dialogs.answerYes();
    w.GridMovimientos->setFocus();
    // The Delete key on the movements grid asks first; answered Yes, it removes the increase, so
    // the balance is back to 10000.
    QTest::keyClick(w.GridMovimientos, Qt::Key_Delete);
    QCOMPARE(saldo(e.t.db(), u"tbl_app_pasivos"_s, p), Money::fromPesos(10000));
    // With the clock fixed, all four history rows carry the same date.
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(DISTINCT fecha) FROM tbl_hist_pasivos"_s),
             qint64(1)); // clock fixed
    QCOMPARE(contar(e.t.db(), u"SELECT COUNT(*) FROM tbl_hist_pasivos"_s), qint64(4));

    e.dialogs.answerYes();
    w.BtnBorrarPasivo->click();
    // The delete question names the liability.
    QCOMPARE(e.dialogs.shown().last().text, u"¿Borrar el pasivo: Préstamo?"_s);
    QCOMPARE(w.QPasivos->rowCount(), 0);
}

// The .moc include that follows supplies the meta-object code for the Q_OBJECT class defined in
// this .cpp file.
VT_DB_TEST_MAIN_WIDGETS(TestPantallasFinanzas)
#include "tst_pantallas_finanzas.moc"
