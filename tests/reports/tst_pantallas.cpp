#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/paths.h"
#include "reports/forms/commands.h"
#include "reports/forms/frm_rep_balance_general.h"
#include "reports/forms/frm_rep_corte_caja.h"
#include "reports/forms/frm_rep_listados.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using reports::forms::Contexto;

namespace {

// The shipped templates in the installation's Reportes folder.
void copiarPlantillas(const QString& install) {
    const QDir shipped(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates"_s);
    QDir().mkpath(install + u"/Reportes"_s);
    for (const QString& f : shipped.entryList({u"*.vtr"_s}))
        QFile::copy(shipped.filePath(f), install + u"/Reportes/"_s + f);
}

Contexto contexto(const QSqlDatabase& db, bool diseno = true) {
    return Contexto{db, [diseno](int modulo) { return modulo != 84 || diseno; }};
}

} // namespace

class TestPantallas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verReporteAbreLaVista();
    void modificarReporteConElModulo84();
    void balanceRegistraCadaVez();
    void corteListaUsuarios();
    void listaDeFamilias();
    void comandosAbrenSusPantallas_data();
    void comandosAbrenSusPantallas();
};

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
    screen.ultimaVista()->close();
}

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

void TestPantallas::balanceRegistraCadaVez() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    copiarPlantillas(inst.dir());
    vt::test::FakeDialogs dialogs;
    vt::db::Query(t.db(), u"INSERT INTO tblcat_familias (Familia) VALUES ('Filtros')"_s).exec();
    TFrmRepBalanceGeneral screen(contexto(t.db()));
    QCOMPARE(screen.BalanceFecha->selectedDate(), vt::clock::today());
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

void TestPantallas::listaDeFamilias() {
    vt::test::TempDatabase t;
    vt::db::Query(t.db(), u"INSERT INTO tblcat_familias (Id, Familia) VALUES (7, 'Filtros')"_s).exec();
    vt::db::Query(t.db(), u"INSERT INTO tblcat_familias (Id, Familia) VALUES (3, 'Bujías')"_s).exec();
    reports::forms::ListaFamilias lista(t.db());
    QCOMPARE(lista.Familias->count(), 2);
    QCOMPARE(lista.Familias->item(0)->text(), u"Bujías"_s);
    QVERIFY(lista.seleccionadas().isEmpty());
    lista.ChkTodas->setChecked(true);
    QCOMPARE(lista.seleccionadas(), (QList<qint64>{3, 7}));
    lista.ChkTodas->setChecked(false);
    QVERIFY(lista.seleccionadas().isEmpty());
}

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
    reports::forms::registerCommands();
    const auto opened = [&] {
        int n = 0;
        for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
            n += w->widget() && w->widget()->objectName() == screen;
        return n;
    };
    QVERIFY(core::forms::runCommand(command));
    QVERIFY(core::forms::runCommand(command));
    QCOMPARE(opened(), 2); // a new window each time
    vt::db::Query(t.db(), u"DELETE FROM tblrel_permisos WHERE Usuario = 1 AND Modulo = :m"_s)
        .bind(u"m"_s, modulo == 0 ? 84 : modulo)
        .exec();
    QVERIFY(core::forms::runCommand(command));
    QCOMPARE(opened(), modulo == 0 ? 3 : 2);
    QVERIFY(dialogs.messages().isEmpty());
    main.mdiArea()->closeAllSubWindows();
}

VT_DB_TEST_MAIN_WIDGETS(TestPantallas)
#include "tst_pantallas.moc"
