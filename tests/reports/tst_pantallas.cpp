/*
 * Widget tests for the report screens and the report commands of the main window. Each test builds
 * its own temporary database, and a temporary installation with the shipped templates when a
 * report must really be laid out. FakeDialogs records every message and supplies the queued Yes/No
 * answers. A screen is built from a Contexto, then driven through its widgets or its
 * BtnVerReporteClick slot. The checks cover the last preview it opened (ultimaVista), the messages
 * it showed and the rows it wrote, and the last test reaches the screens through registered
 * commands and user permissions instead.
 */
#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/paths.h"
#include "platform/report/ui/preview.h"
#include "reports/forms/commands.h"
#include "reports/forms/frm_rep_balance_general.h"
#include "reports/forms/frm_rep_corte_caja.h"
#include "reports/forms/frm_rep_etiquetas.h"
#include "reports/forms/frm_rep_inventarios.h"
#include "reports/forms/frm_rep_listados.h"
#include "reports/forms/frm_rep_ventas.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using reports::forms::Contexto;

namespace {

// The shipped templates in the installation's Reportes folder.
void copiarPlantillas(const QString& install) {
    // Only *.vtr files are copied, and QFile::copy does not overwrite a file that already exists;
    // its result is ignored, so a missing source folder simply leaves Reportes empty.
    const QDir shipped(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates"_s);
    QDir().mkpath(install + u"/Reportes"_s);
    for (const QString& f : shipped.entryList({u"*.vtr"_s}))
        QFile::copy(shipped.filePath(f), install + u"/Reportes/"_s + f);
}

// The permission callback grants every module except 84, which is granted only when diseno is
// true; with the default every module is allowed.
Contexto contexto(const QSqlDatabase& db, bool diseno = true) {
    return Contexto{db, [diseno](int modulo) { return modulo != 84 || diseno; }};
}

} // namespace

class TestPantallas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verReporteAbreLaVista();
    void vistaEditaLasPaginas_data();
    void vistaEditaLasPaginas();
    void modificarReporteConElModulo84();
    void balanceRegistraCadaVez();
    void corteListaUsuarios();
    void listaDeFamilias();
    void etiquetasVerReporte();
    void etiquetasCantidadNoValidaDiceQue_data();
    void etiquetasCantidadNoValidaDiceQue();
    void sugerenciaDiasSoloPorVentas();
    void pantallasSinDatosNoMuestran();
    void detalleLargoPreguntaAntes();
    void catalogoPreguntaAntesDeLeer();
    void comandosAbrenSusPantallas_data();
    void comandosAbrenSusPantallas();
};

// One unpaid payable gives the report a row; clicking the real button must open a visible preview
// without showing any message.
void TestPantallas::verReporteAbreLaVista() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    copiarPlantillas(inst.dir());
    vt::test::FakeDialogs dialogs;
    vt::db::Query(t.db(),
                  u"INSERT INTO tblctrl_cuentasxpagar (Documento, Saldo, Pagado) VALUES ('F-1', 10000, 0)"_s)
        .exec();
    TFrmRepPagosVencimiento screen(contexto(t.db()));
    QCOMPARE(screen.windowTitle(), u"Reportes de Pagos por Vencimiento"_s);
    QTest::mouseClick(screen.BtnVerReporte, Qt::LeftButton);
    QVERIFY(screen.ultimaVista());
    QVERIFY(screen.ultimaVista()->isVisible());
    QVERIFY(dialogs.messages().isEmpty());
    // The preview is closed so that no top-level window outlives the test.
    screen.ultimaVista()->close();
}

// pantalla picks the screen built in the test (0 Ganancias, 1 Ventas por Cliente, anything else
// Comisiones); boton is whether BtnEditar is visible and edita whether it is enabled.
void TestPantallas::vistaEditaLasPaginas_data() {
    QTest::addColumn<int>("pantalla");
    QTest::addColumn<bool>("boton");
    QTest::addColumn<bool>("edita");
    QTest::newRow("Ganancias") << 0 << true << true;
    QTest::newRow("Ventas por Cliente") << 1 << true << false;
    QTest::newRow("Comisiones Vendedores") << 2 << false << false;
}

// The preview of "Ver Reporte" lets the user edit the prepared pages, except for
// sales by customer (the button greyed) and seller commissions (no button).
void TestPantallas::vistaEditaLasPaginas() {
    QFETCH(int, pantalla);
    QFETCH(bool, boton);
    QFETCH(bool, edita);
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    copiarPlantillas(inst.dir());
    vt::test::FakeDialogs dialogs;
    // Held through the common TFrmReporte base so that BtnVerReporte and ultimaVista are reached
    // the same way for all three screens.
    std::unique_ptr<reports::forms::TFrmReporte> screen;
    if (pantalla == 0)
        screen = std::make_unique<TFrmRepGanancias>(contexto(t.db()));
    else if (pantalla == 1)
        screen = std::make_unique<TFrmRepVentasPorCliente>(contexto(t.db()));
    else
        screen = std::make_unique<TFrmRepComVendedores>(contexto(t.db()));
    QTest::mouseClick(screen->BtnVerReporte, Qt::LeftButton);
    // qobject_cast gives null when no preview opened or it is not a ReportPreview; the failure
    // text then shows the last dialog message, which usually says why the report did not open.
    auto* vista = qobject_cast<vt::report::ui::ReportPreview*>(screen->ultimaVista());
    QVERIFY2(vista, qPrintable(dialogs.lastMessage()));
    // The database is empty here, so this also requires each report to lay out at least one page
    // with no rows.
    QVERIFY(vista->pageCount() > 0);
    auto* editar = vista->findChild<QToolButton*>(u"BtnEditar"_s);
    QVERIFY(editar);
    // isVisible is true only if the button and all its ancestors are shown, so a hidden button
    // reads false even though the preview itself is open.
    QCOMPARE(editar->isVisible(), boton);
    QCOMPARE(editar->isEnabled(), edita);
    vista->close();
}

// Both values of diseno are tried; only module 84 depends on it in contexto, so BtnModificar on
// all three screens must follow it exactly, while both date pickers start at vt::clock::today().
void TestPantallas::modificarReporteConElModulo84() {
    vt::test::TempDatabase t;
    for (bool diseno : {true, false}) {
        TFrmRepGanancias ganancias(contexto(t.db(), diseno));
        TFrmRepCorteCaja corte(contexto(t.db(), diseno));
        TFrmRepBalanceGeneral balance(contexto(t.db(), diseno));
        QCOMPARE(ganancias.BtnModificar->isEnabled(), diseno);
        QCOMPARE(corte.BtnModificar->isEnabled(), diseno);
        QCOMPARE(balance.BtnModificar->isEnabled(), diseno);
        QCOMPARE(ganancias.DTPDel->date(), vt::clock::today());
        QCOMPARE(ganancias.DTPAl->date(), vt::clock::today());
    }
}

// Ver Reporte of the balance stores a snapshot every time it runs: two runs must leave two rows in
// each history table, not one row overwritten.
void TestPantallas::balanceRegistraCadaVez() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    copiarPlantillas(inst.dir());
    vt::test::FakeDialogs dialogs;
    vt::db::Query(t.db(), u"INSERT INTO tblcat_familias (Familia) VALUES ('Filtros')"_s).exec();
    TFrmRepBalanceGeneral screen(contexto(t.db()));
    QCOMPARE(screen.BalanceFecha->selectedDate(), vt::clock::today());
    // The slot is called directly rather than through a mouse click, so the button's enabled state
    // plays no part.
    screen.BtnVerReporteClick();
    screen.BtnVerReporteClick();
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(vt::db::Query(t.db(), u"SELECT COUNT(*) FROM tbl_hist_mercancias"_s).scalar().toInt(), 2);
    QCOMPARE(vt::db::Query(t.db(), u"SELECT COUNT(*) FROM Tbl_Hist_CuentasXPagarXCobrar"_s).scalar().toInt(),
             2);
    QVERIFY(screen.ultimaVista());
    screen.ultimaVista()->close();
}

void TestPantallas::corteListaUsuarios() {
    vt::test::TempDatabase t;
    vt::db::Query(t.db(), u"INSERT INTO tblcat_usuarios (Id, Nombre) VALUES (2, 'Beto Ruiz')"_s).exec();
    TFrmRepCorteCaja screen(contexto(t.db()));
    QCOMPARE(screen.CmbUsuario->currentText(), u"Todos"_s);
    QCOMPARE(screen.CmbUsuario->count(), 3);
    QCOMPARE(screen.CmbUsuario->itemText(1), u"Administrador"_s);
    QCOMPARE(screen.CmbUsuario->itemData(2).toLongLong(), qint64(2));
}

// Families are inserted id 7 first and id 3 second, yet "Bujías" comes first, so the list is
// ordered by name rather than by insertion or id.
void TestPantallas::listaDeFamilias() {
    vt::test::TempDatabase t;
    vt::db::Query(t.db(), u"INSERT INTO tblcat_familias (Id, Familia) VALUES (7, 'Filtros')"_s).exec();
    vt::db::Query(t.db(), u"INSERT INTO tblcat_familias (Id, Familia) VALUES (3, 'Bujías')"_s).exec();
    reports::forms::ListaFamilias lista(t.db());
    QCOMPARE(lista.Familias->count(), 2);
    QCOMPARE(lista.Familias->item(0)->text(), u"Bujías"_s);
    // Nothing is selected until the user chooses; ChkTodas selects every family and unchecking it
    // clears them all again.
    QVERIFY(lista.seleccionadas().isEmpty());
    lista.ChkTodas->setChecked(true);
    QCOMPARE(lista.seleccionadas(), (QList<qint64>{3, 7}));
    lista.ChkTodas->setChecked(false);
    QVERIFY(lista.seleccionadas().isEmpty());
}

// The screen is built with module 84 denied, yet BtnModificar stays enabled because no module
// guards the labels screen.
void TestPantallas::etiquetasVerReporte() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    copiarPlantillas(inst.dir());
    vt::test::FakeDialogs dialogs;
    vt::db::Query(
        t.db(),
        u"INSERT INTO tblcat_productos (Id, Parte, CodigoParte) VALUES ('FIL-001', 'Filtro', 'PH8A')"_s)
        .exec();
    TFrmRepEtiquetas screen(contexto(t.db(), false));
    QVERIFY(screen.BtnModificar->isEnabled()); // no module guards it
    QVERIFY(screen.RbId->isChecked());
    QCOMPARE(screen.LblTotal->text(), u"Total: 0"_s);
    // Adds one line the way a user does: code in Edit1, a lookup that must succeed, quantity in
    // Edit2, then the Add button.
    const auto agregar = [&](const QString& codigo, const QString& cantidad) {
        screen.Edit1->setText(codigo);
        QVERIFY(screen.BuscarCodigo());
        screen.Edit2->setText(cantidad);
        QTest::mouseClick(screen.BtnAgregar, Qt::LeftButton);
    };
    // "ph8a" finds FIL-001 through its CodigoParte "PH8A", so the lookup ignores case and also
    // searches that column.
    agregar(u"ph8a"_s, u"3"_s);
    agregar(u"FIL-001"_s, u"2"_s);
    // Two lines of 3 and 2 labels of the same product make a total of 5; they stay separate lines
    // in the grid.
    QCOMPARE(screen.LblTotal->text(), u"Total: 5 Páginas: 0.1666"_s);
    QCOMPARE(screen.StringGrid1->rowCount(), 3); // two products and the entry row
    QCOMPARE(screen.StringGrid1->item(0, 1)->text(), u"FIL-001"_s);
    // An unknown code fails the lookup, shows the message and empties Edit1 so the user can type
    // again.
    screen.Edit1->setText(u"NADA"_s);
    QVERIFY(!screen.BuscarCodigo());
    QCOMPARE(dialogs.lastMessage(), u"El codigo no existe, favor de checarlo, gracias"_s);
    QVERIFY(screen.Edit1->text().isEmpty());
    dialogs.clear();
    QTest::mouseClick(screen.BtnVerReporte, Qt::LeftButton);
    QVERIFY(dialogs.messages().isEmpty());
    QVERIFY(screen.ultimaVista() && screen.ultimaVista()->isVisible());
    screen.ultimaVista()->close();
    // Deleting asks for confirmation; the queued Yes empties the list and the total, and the next
    // line starts the count again at 4.
    dialogs.answerYes();
    QTest::mouseClick(screen.BtnEliminar, Qt::LeftButton);
    QCOMPARE(screen.LblTotal->text(), u"Total: 0"_s);
    QVERIFY(screen.lineas().isEmpty());
    agregar(u"FIL-001"_s, u"4"_s);
    QCOMPARE(screen.total(), 4);
}

// Text that does not parse as an integer gets a message quoting it; integers of zero or less get
// the "mayor que cero" message.
void TestPantallas::etiquetasCantidadNoValidaDiceQue_data() {
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("decimal") << u"2.5"_s << u"\"2.5\" no es un número entero válido"_s;
    QTest::newRow("letras") << u"abc"_s << u"\"abc\" no es un número entero válido"_s;
    QTest::newRow("negativa") << u"-3"_s << u"La cantidad de etiquetas debe ser mayor que cero, gracias"_s;
    QTest::newRow("cero") << u"0"_s << u"La cantidad de etiquetas debe ser mayor que cero, gracias"_s;
}

// A quantity that cannot be a number of labels adds nothing and says why; the
// box keeps the focus with what was typed selected.
void TestPantallas::etiquetasCantidadNoValidaDiceQue() {
    QFETCH(QString, cantidad);
    QFETCH(QString, mensaje);
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    vt::db::Query(t.db(), u"INSERT INTO tblcat_productos (Id, Parte) VALUES ('FIL-001', 'Filtro')"_s).exec();
    TFrmRepEtiquetas screen(contexto(t.db(), false));
    // The window must be shown and active, otherwise hasFocus below would be false whatever the
    // screen does.
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.Edit1->setText(u"FIL-001"_s);
    QVERIFY(screen.BuscarCodigo());
    screen.Edit2->setFocus();
    QTest::keyClicks(screen.Edit2, cantidad);
    // Return in the quantity box adds the line, as the Add button does.
    QTest::keyClick(screen.Edit2, Qt::Key_Return);
    // Exactly one message, so the invalid quantity is reported once and nothing else is shown.
    QCOMPARE(dialogs.messages(), QStringList{mensaje});
    QVERIFY(screen.lineas().isEmpty());
    QCOMPARE(screen.total(), 0);
    QVERIFY(screen.Edit2->hasFocus());
    QCOMPARE(screen.Edit2->selectedText(), cantidad);
}

// Defaults are by family with the min/max method, 90 days of sales and 30 of stock; the sales-days
// box is enabled only by the sales method, and the stock-days box is disabled again when min/max
// is chosen.
void TestPantallas::sugerenciaDiasSoloPorVentas() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmRepSugerenciaPedido screen(contexto(t.db()));
    QVERIFY(screen.RbFamilia->isChecked() && screen.RbMinMax->isChecked());
    QCOMPARE(screen.SpnDiasVentas->value(), 90);
    QCOMPARE(screen.SpnDiasStock->value(), 30);
    QVERIFY(!screen.SpnDiasVentas->isEnabled());
    screen.RbVentas->setChecked(true);
    QVERIFY(screen.SpnDiasVentas->isEnabled() && screen.SpnDiasStock->isEnabled());
    screen.RbMinMax->setChecked(true);
    QVERIFY(!screen.SpnDiasStock->isEnabled());
}

// Screens whose parameters are missing say so and show nothing.
void TestPantallas::pantallasSinDatosNoMuestran() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    copiarPlantillas(inst.dir());
    vt::test::FakeDialogs dialogs;
    // Eleven families, so the Existencias screen below has families to select with ChkTodas.
    for (int i = 1; i <= 11; ++i)
        vt::db::Query(t.db(), u"INSERT INTO tblcat_familias (Familia) VALUES (:f)"_s)
            .bind(u"f"_s, u"Familia %1"_s.arg(i))
            .exec();
    TFrmRepSugerenciaPedido sugerencia(contexto(t.db()));
    sugerencia.BtnVerReporteClick();
    QCOMPARE(dialogs.lastMessage(), u"Por favor Selecciona 1 Familia al menos."_s);
    QVERIFY(!sugerencia.ultimaVista());
    TFrmRepExistencias existencias(contexto(t.db()));
    existencias.Familias->ChkTodas->setChecked(true);
    // The queued No must be consumed (pendingAnswers back to 0), which shows Existencias asked a
    // question before laying out, and the answer left no preview.
    dialogs.answerNo();
    existencias.BtnVerReporteClick();
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QVERIFY(!existencias.ultimaVista());
    TFrmRepCatPartes catalogo(contexto(t.db()));
    catalogo.BtnVerReporteClick();
    QCOMPARE(dialogs.lastMessage(),
             u"No se seleccionó ninguna familia, por favor selecciona las familias deseadas, gracias!"_s);
    // The catalogue's "no family" message depends on the chosen ordering: a different text with
    // RbCodigoParte checked.
    catalogo.RbCodigoParte->setChecked(true);
    catalogo.BtnVerReporteClick();
    QCOMPARE(dialogs.lastMessage(), u"Por favor selecciona las familias que deseas desplegar"_s);
    QVERIFY(!catalogo.ultimaVista());
    TFrmRepVentasXProducto movimientos(contexto(t.db()));
    movimientos.BtnVerReporteClick();
    QCOMPARE(dialogs.lastMessage(), u"Por favor selecciona los productos que deseas, gracias!"_s);
}

// A period whose note detail lays out more pages than a preview does quickly: the
// screen says how many and asks first; "No" lays nothing out.
void TestPantallas::detalleLargoPreguntaAntes() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    copiarPlantillas(inst.dir());
    vt::test::FakeDialogs dialogs;
    // Three notes on 1, 2 and 3 March, each with two sale lines, all inside the period set below.
    for (int id = 1; id <= 3; ++id) {
        vt::db::Query(t.db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Total, Credito, Factura) "
                              "VALUES (:id, :fecha, 10000, 0, 0)"_s)
            .bind(u"id"_s, qint64(id))
            .bind(u"fecha"_s, QDateTime(QDate(2024, 3, id), QTime(10, 0)))
            .exec();
        for (int l = 0; l < 2; ++l)
            vt::db::Query(t.db(),
                          u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Cantidad, Precio, Fecha) "
                          "VALUES (:id, 'FIL-1', 1, 5000, :fecha)"_s)
                .bind(u"id"_s, qint64(id))
                .bind(u"fecha"_s, QDateTime(QDate(2024, 3, id), QTime(10, 0)))
                .exec();
    }
    TFrmRepDetalleNotas screen(contexto(t.db()));
    screen.DTPDel->setDate(QDate(2024, 3, 1));
    screen.DTPAl->setDate(QDate(2024, 3, 31));
    screen.RbDetallado->setChecked(true);
    // Every page is "long" here: the question of every report's preview.
    const int paginas = vt::report::ui::longReportPages();
    // With the threshold at 0 every report counts as long; the scope guard puts the global
    // threshold back even when a failed check returns from the test early.
    vt::report::ui::setLongReportPages(0);
    const auto restaurar = qScopeGuard([paginas] { vt::report::ui::setLongReportPages(paginas); });
    // Whatever opens modally is closed, so that a screen that did not ask cannot hang.
    QTimer cerrar;
    // Polls every 200 ms and closes any modal widget, so a dialog that FakeDialogs does not answer
    // cannot block the test forever.
    QObject::connect(&cerrar, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    cerrar.start(200);
    dialogs.answerNo();
    screen.BtnVerReporteClick();
    // The single No was consumed, nothing was reported as an error and no preview opened.
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QVERIFY(dialogs.messages().isEmpty());
    QVERIFY(!screen.ultimaVista());
}

// The whole catalogue's export asks about its pages before it reads a product:
// "No" reads none; "Sí" reads the products once, in the columns the template
// prints, and shows them.
void TestPantallas::catalogoPreguntaAntesDeLeer() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    copiarPlantillas(inst.dir());
    vt::test::FakeDialogs dialogs;
    for (const QString& id : {u"BAL-1"_s, u"FIL-1"_s, u"BUJ-1"_s})
        vt::db::Query(t.db(), u"INSERT INTO tblcat_productos (Id, Parte) VALUES (:id, 'Parte')"_s)
            .bind(u"id"_s, id)
            .exec();
    // A subclass that counts how many times the screen reads its data and records the columns of
    // the DSCatalogoExcel dataset after each read.
    struct Contada : TFrmRepCatExpExcel {
        using TFrmRepCatExpExcel::TFrmRepCatExpExcel;
        int lecturas = 0;
        QStringList columnas;
        void agregarDatos(vt::report::Report& r) override {
            ++lecturas;
            TFrmRepCatExpExcel::agregarDatos(r);
            for (const vt::report::Dataset* d : r.datasets())
                if (d->name() == u"DSCatalogoExcel")
                    columnas = d->columns();
        }
    } screen(contexto(t.db()));
    const int paginas = vt::report::ui::longReportPages();
    vt::report::ui::setLongReportPages(0);
    const auto restaurar = qScopeGuard([paginas] { vt::report::ui::setLongReportPages(paginas); });
    // Same modal guard as in detalleLargoPreguntaAntes, for any dialog FakeDialogs does not
    // answer.
    QTimer cerrar;
    QObject::connect(&cerrar, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    cerrar.start(200);
    // No must stop before agregarDatos runs, so lecturas stays 0.
    dialogs.answerNo();
    screen.BtnVerReporteClick();
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QCOMPARE(screen.lecturas, 0);
    // Yes must read exactly once and ask only once; a second question would have found no queued
    // answer.
    dialogs.answerYes();
    screen.BtnVerReporteClick();
    QCOMPARE(dialogs.pendingAnswers(), 0); // asked once
    QCOMPARE(screen.lecturas, 1);
    // Column names are compared ignoring case.
    QVERIFY(screen.columnas.contains(u"NomFamilia"_s, Qt::CaseInsensitive));
    QVERIFY(
        !screen.columnas.contains(u"NomProveedor"_s, Qt::CaseInsensitive)); // the template does not print it
    QVERIFY(dialogs.messages().isEmpty());
}

// modulo is the permission the test removes; 0 means no module guards the command, and the test
// then removes module 84 instead to show that an unrelated permission does not block it. screen is
// the objectName of the opened widget.
void TestPantallas::comandosAbrenSusPantallas_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("modulo"); // 0: no module guards it
    QTest::addColumn<QString>("screen");
    QTest::newRow("Corte de Caja") << u"Corte de Caja"_s << 47 << u"FrmRepCorteCaja"_s;
    QTest::newRow("Popularidad por Familia") << u"Popularidad por Familia"_s << 62 << u"FrmRepPopFamilia"_s;
    QTest::newRow("Comisiones Vendedores") << u"Comisiones Vendedores"_s << 0 << u"FrmRepComVendedores"_s;
    QTest::newRow("Catálogo Exportación Excel")
        << u"Catálogo Exportación Excel"_s << 0 << u"FrmRepCatExpExcel"_s;
    QTest::newRow("Pagos Por Vencimiento") << u"Pagos Por Vencimiento"_s << 76 << u"FrmRepPagosVencimiento"_s;
    QTest::newRow("Ganancias") << u"Ganancias"_s << 78 << u"FrmRepGanancias"_s;
    QTest::newRow("Flujo de Efectivo") << u"Flujo de Efectivo"_s << 79 << u"FrmRepFlujoEfectivo"_s;
    QTest::newRow("Balance General") << u"Balance General"_s << 83 << u"FrmRepBalanceGeneral"_s;
    QTest::newRow("Pagos a Proveedores") << u"Pagos a Proveedores"_s << 0 << u"FrmHistPagos"_s;
    QTest::newRow("Ventas por Día") << u"Ventas por Día"_s << 56 << u"FrmRepVentas"_s;
    QTest::newRow("Ventas por Cliente")
        << u"Reporte de Ventas por Cliente"_s << 0 << u"FrmRepVentasPorCliente"_s;
    QTest::newRow("Detalle de Notas") << u"Detalle de Notas"_s << 0 << u"FrmRepDetalleNotas"_s;
    QTest::newRow("Movimientos por Producto")
        << u"Reporte de Ventas por Producto"_s << 85 << u"FrmRepVentasXProducto"_s;
    QTest::newRow("Máximos y Mínimos") << u"Máximos y Mínimos"_s << 45 << u"FrmRepMaxyMin"_s;
    QTest::newRow("Existencias") << u"Existencias"_s << 46 << u"FrmRepExistencias"_s;
    QTest::newRow("Sugerencia de Pedido") << u"Sugerencia de Pedido"_s << 54 << u"FrmRepSugerenciaPedido"_s;
    QTest::newRow("Catálogo de Partes") << u"Catálogo de Partes"_s << 75 << u"FrmRepCatPartes"_s;
    QTest::newRow("Etiquetas") << u"Etiquetas de Código de Barras"_s << 61 << u"FrmRepEtiquetas"_s;
}

void TestPantallas::comandosAbrenSusPantallas() {
    QFETCH(QString, command);
    QFETCH(int, modulo);
    QFETCH(QString, screen);
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    TFrmMain main(t.db(), t.db(), inst.dir());
    main.usuario = 1; // holds every module
    // The report commands must be registered before runCommand can find them by name.
    reports::forms::registerCommands();
    // Counts MDI subwindows whose widget has the expected objectName; each match adds 1 as a bool
    // converted to int.
    const auto opened = [&] {
        int n = 0;
        for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
            n += w->widget() && w->widget()->objectName() == screen;
        return n;
    };
    QVERIFY(core::forms::runCommand(command));
    QVERIFY(core::forms::runCommand(command));
    QCOMPARE(opened(), 2); // a new window each time
    // Removes the user's permission for the guarded module, or 84 for unguarded commands.
    vt::db::Query(t.db(), u"DELETE FROM tblrel_permisos WHERE Usuario = 1 AND Modulo = :m"_s)
        .bind(u"m"_s, modulo == 0 ? 84 : modulo)
        .exec();
    QVERIFY(core::forms::runCommand(command));
    // A guarded command now opens nothing and stays at 2; an unguarded one opens a third window.
    // Either way no message is shown.
    QCOMPARE(opened(), modulo == 0 ? 3 : 2);
    QVERIFY(dialogs.messages().isEmpty());
    // Subwindows are closed before main is destroyed at the end of the scope.
    main.mdiArea()->closeAllSubWindows();
}

VT_DB_TEST_MAIN_WIDGETS(TestPantallas)
#include "tst_pantallas.moc"
