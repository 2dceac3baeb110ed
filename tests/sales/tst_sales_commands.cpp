/*
 * Qt Test cases check that each registered sales command opens its screen in the main window's MDI
 * area. They also check that removing the user's permission row for the command's module stops any
 * further opening without showing a message. A third case checks that the two search dialogs are
 * built once and shared through global pointers. Every case builds its own temporary database; the
 * command case also makes a temporary install, fake dialogs and a main window, and registers the
 * sales commands before running any of them.
 */
#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "platform/db/query.h"
#include "sales/forms/frm_busca_cliente.h"
#include "sales/forms/frm_busca_vendedores.h"
#include "sales/forms/sales_forms.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSalesCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsOpenTheirScreens_data();
    void commandsOpenTheirScreens();
    void startupDialogsAreMadeOnce();
};

// Each row pairs a command name with the permission module it is checked against and the object
// name of the window it should open.
void TestSalesCommands::commandsOpenTheirScreens_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("modulo");
    QTest::addColumn<QString>("screen");
    QTest::newRow("Ventas") << u"Ventas"_s << 2 << u"FrmVentas"_s;
    QTest::newRow("Clientes") << u"Clientes"_s << 32 << u"FrmClientes"_s;
    QTest::newRow("Vendedores") << u"Vendedores"_s << 91 << u"FrmCatVendedores"_s;
    QTest::newRow("Control de Crédito") << u"Control de Crédito"_s << 36 << u"FrmControlCredito"_s;
}

void TestSalesCommands::commandsOpenTheirScreens() {
    QFETCH(QString, command);
    QFETCH(int, modulo);
    QFETCH(QString, screen);
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    TFrmMain main(t.db(), t.db(), inst.dir());
    main.usuario = 1; // holds every module
    sales::forms::registerCommands();

    // Counts the subwindows whose widget carries the expected object name; a subwindow without a
    // widget adds nothing, because the false result converts to 0.
    const auto opened = [&] {
        int n = 0;
        for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
            n += w->widget() && w->widget()->objectName() == screen;
        return n;
    };
    QVERIFY(core::forms::runCommand(command));
    QVERIFY(core::forms::runCommand(command));
    QCOMPARE(opened(), 2); // a new window each time

    // Once this user's row for the module is gone, a third run still returns true but adds no
    // window, so the count stays at 2, and no message is shown.
    vt::db::Query(t.db(), u"DELETE FROM tblrel_permisos WHERE Usuario = 1 AND Modulo = :m"_s)
        .bind(u"m"_s, modulo)
        .exec();
    QVERIFY(core::forms::runCommand(command));
    QCOMPARE(opened(), 2);
    QVERIFY(dialogs.messages().isEmpty());
    main.mdiArea()->closeAllSubWindows();
}

void TestSalesCommands::startupDialogsAreMadeOnce() {
    vt::test::TempDatabase t;
    sales::forms::createFrmBuscaCliente(t.db());
    sales::forms::createFrmBuscaVendedores(t.db());
    QPointer<TFrmBuscaCliente> cliente = FrmBuscaCliente;
    QPointer<TFrmBuscaVendedores> vendedores = FrmBuscaVendedores;
    QVERIFY(cliente && vendedores);
    QCOMPARE(cliente->windowTitle(), u"Buscar Cliente"_s);
    QCOMPARE(vendedores->windowTitle(), u"Buscar Vendedores"_s);
    // Calling the factories a second time must leave the globals on the same objects; the QPointer
    // copies also show that the first dialogs were not deleted.
    sales::forms::createFrmBuscaCliente(t.db());
    sales::forms::createFrmBuscaVendedores(t.db());
    QCOMPARE(FrmBuscaCliente.data(), cliente.data());
    QCOMPARE(FrmBuscaVendedores.data(), vendedores.data());
    // The test deletes both shared dialogs itself before its temporary database goes away.
    delete FrmBuscaCliente.data();
    delete FrmBuscaVendedores.data();
}

VT_DB_TEST_MAIN_WIDGETS(TestSalesCommands)
#include "tst_sales_commands.moc"
