/*
 * Tests the general configuration screen against a main window opened on two separate temporary
 * databases. Each test builds a Puesto, opens TFrmMain, creates TFrmConfiguracion on it and
 * changes its widgets. It then reads tbl_app_configuracion back by id from both files with valor
 * and compares the matching cached field on the main window. The tests expect ticket and printer
 * settings in the local file, and sale options and company data in the shared one. Company data is
 * written only by BtnAceptarClick. Other tests cover the fixed state and tax-regime lists, the
 * note template datasets, the maximised title bar and the screen commands with their permissions.
 */
#include "core/forms/commands.h"
#include "core/forms/core_screens.h"
#include "core/forms/frm_configuracion.h"
#include "core/forms/frm_main.h"
#include "core/plantillas_venta.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_printers.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using vt::db::Query;

namespace {
// Reads the Valor of the setting with this id as text through the Query helper. Tests compare it
// with QString() where a row is expected to hold no value.
QString valor(const QSqlDatabase& db, int id) {
    return Query(db, u"SELECT Valor FROM tbl_app_configuracion WHERE Id = :id"_s)
        .bind(u"id"_s, id)
        .scalar()
        .toString();
}
// Uses UPDATE, so an id without a row changes nothing. Tests call it before abrir so the main
// window starts from the stored value.
void guardar(const QSqlDatabase& db, int id, const QString& v) {
    Query(db, u"UPDATE tbl_app_configuracion SET Valor = :v WHERE Id = :id"_s)
        .bind(u"v"_s, v)
        .bind(u"id"_s, id)
        .exec();
}

// A main window whose shared database and local one are different files, and
// the workstation's printers.
struct Puesto {
    // Shared file: sale options and company data are expected here.
    vt::test::TempDatabase compartida;
    // Local file: ticket printers, copies and print modes are expected here. It starts with the
    // same default rows as the shared file, which is why the tests can check that the shared row
    // kept its default.
    vt::test::TempDatabase local;
    // Installation folder handed to TFrmMain.
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    // Three printers with Caja as the default. The printer combos list them in this order, so
    // index 0 is Caja and each combo counts 3 items.
    vt::test::FakePrinters printers{{u"Caja"_s, u"Credito"_s, u"Bodega"_s}, u"Caja"_s};
    // Held in a unique_ptr so the destructor can drop the window before the fake printers are
    // unregistered.
    std::unique_ptr<TFrmMain> main;

    // Registers the fake printers globally for report code for as long as this Puesto lives.
    Puesto() { vt::report::setPrinters(&printers); }
    // Order matters here. The window is destroyed while the fake printers are still registered,
    // and only then is the global pointer cleared, so the next test starts without a stale printer
    // list.
    ~Puesto() {
        main.reset();
        vt::report::setPrinters(nullptr);
    }
    // Each call builds a new main window on both databases and replaces any previous one. Settings
    // stored with guardar must precede it.
    TFrmMain& abrir() {
        main = std::make_unique<TFrmMain>(compartida.db(), local.db(), inst.dir());
        return *main;
    }
    // cnn is the shared connection and cnn2 the local one; the checks below read both to see which
    // file a setting reached.
    QSqlDatabase cnn() const { return compartida.db(); }
    QSqlDatabase cnn2() const { return local.db(); }
};

// Selects the only tree node with exactly this text, searching every level. QVERIFY in a void
// helper fails the test and returns from the helper alone, so the caller goes on with the current
// selection unchanged.
void elegir(TFrmConfiguracion& f, const QString& nodo) {
    const QList<QTreeWidgetItem*> items =
        f.TreeOpciones->findItems(nodo, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(items.size() == 1);
    f.TreeOpciones->setCurrentItem(items.first());
}
} // namespace

// Each slot builds its own Puesto, so stored values never carry over from one test to the next.
class TestConfiguracion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lists();
    void ticketSettingsGoToTheLocalDatabase();
    void cashNoteModes();
    void saleOptionsGoToTheSharedDatabase();
    void companyDataOnAceptar();
    void storedValuesNotInTheLists();
    void templateDatasets();
    void barWhileMaximised();
    void commandsOpenTheirScreens_data();
    void commandsOpenTheirScreens();
};

// The static lists are checked by size and by a few fixed positions: 32 states and 21 regimes,
// whose texts begin with their code, from 601 first to 615 last.
void TestConfiguracion::lists() {
    const QStringList estados = TFrmConfiguracion::estados();
    QCOMPARE(estados.size(), 32);
    QCOMPARE(estados.first(), u"Aguascalientes"_s);
    QCOMPARE(estados.at(8), u"Ciudad de México"_s);
    QCOMPARE(estados.last(), u"Zacatecas"_s);
    const QStringList regimenes = TFrmConfiguracion::regimenes();
    QCOMPARE(regimenes.size(), 21);
    QCOMPARE(regimenes.first(), u"601 General de Ley Personas Morales"_s);
    QCOMPARE(regimenes.at(17), u"607 Régimen de Enajenación o Adquisición de Bienes"_s);
    QCOMPARE(regimenes.last(), u"615 Régimen de los ingresos por obtención de premios"_s);
}

// Row 46 is preset in the local file so the test can see that changing a different printer leaves
// it as stored.
void TestConfiguracion::ticketSettingsGoToTheLocalDatabase() {
    Puesto p;
    guardar(p.cnn2(), 46, u"Credito"_s);
    TFrmMain& main = p.abrir();
    TFrmConfiguracion f(&main);
    // The returns tab is expected in front when the screen opens.
    QCOMPARE(f.TabTickets->tabText(f.TabTickets->currentIndex()), u"Devoluciones"_s);
    QCOMPARE(f.CmbImpresoraDev->count(), 3);
    // No returns printer is stored, so the combo lists all three printers but starts with no
    // selection.
    QCOMPARE(f.CmbImpresoraDev->currentIndex(), -1);
    QCOMPARE(f.CmbImpresoraCredito->currentText(), u"Credito"_s);

    // Changing the combo writes at once, without Aceptar. The value lands in local row 117 and in
    // main.ConfNIDev, while shared row 117 stays empty.
    f.CmbImpresoraDev->setCurrentIndex(f.CmbImpresoraDev->findText(u"Bodega"_s));
    QCOMPARE(valor(p.cnn2(), 117), u"Bodega"_s);
    QCOMPARE(valor(p.cnn(), 117), QString());
    QCOMPARE(main.ConfNIDev, u"Bodega"_s);
    // The credit-note printer keeps its value.
    QCOMPARE(valor(p.cnn2(), 46), u"Credito"_s);
    QCOMPARE(main.ConfIVentaCredito, u"Credito"_s);

    // Copies are stored as text in row 57 and cached as an int in ConfCVentaCredito. The shared
    // row keeps its default of 1.
    f.CmbCopiasCredito->setCurrentIndex(f.CmbCopiasCredito->findText(u"4"_s));
    QCOMPARE(valor(p.cnn2(), 57), u"4"_s);
    QCOMPARE(main.ConfCVentaCredito, 4);
    QCOMPARE(valor(p.cnn(), 57), u"1"_s);

    // Returns: printing off disables the preview box.
    QVERIFY(f.ChkImprimirDev->isChecked() && f.ChkPrevDev->isChecked());
    // Unchecking print writes 0 to local row 115, clears ConfIDev and disables the preview box.
    // Checking it again re-enables the box, so its own change can be written to row 116.
    f.ChkImprimirDev->setChecked(false);
    QCOMPARE(valor(p.cnn2(), 115), u"0"_s);
    QVERIFY(!main.ConfIDev);
    QVERIFY(!f.ChkPrevDev->isEnabled());
    f.ChkImprimirDev->setChecked(true);
    f.ChkPrevDev->setChecked(false);
    QCOMPARE(valor(p.cnn2(), 116), u"0"_s);
    QVERIFY(!main.ConfPDev);
    // Both shared rows keep their default 1, and none of these writes raised a message box.
    QCOMPARE(valor(p.cnn(), 115), u"1"_s);
    QCOMPARE(valor(p.cnn(), 116), u"1"_s);
    QVERIFY(p.dialogs.messages().isEmpty());
}

void TestConfiguracion::cashNoteModes() {
    Puesto p;
    TFrmMain& main = p.abrir();
    // Cash notes keep one mode in row 54. The test shows the mapping: print off gives 0, print
    // without preview gives 1, and print with preview gives 2.
    QCOMPARE(main.ConfHVenta, 2); // the empty database previews
    TFrmConfiguracion f(&main);
    QVERIFY(f.ChkImprimirContado->isChecked());
    QVERIFY(f.ChkPrevContado->isChecked());
    QCOMPARE(f.CmbCopiasContado->currentText(), u"1"_s);

    // Print off gives mode 0 whatever the preview box holds, and it disables the preview box,
    // printer combo and copies combo.
    f.ChkImprimirContado->setChecked(false);
    QCOMPARE(valor(p.cnn2(), 54), u"0"_s);
    QCOMPARE(main.ConfHVenta, 0);
    for (QWidget* w : {static_cast<QWidget*>(f.ChkPrevContado), static_cast<QWidget*>(f.CmbImpresoraContado),
                       static_cast<QWidget*>(f.CmbCopiasContado)})
        QVERIFY(!w->isEnabled());
    // Because preview is still checked, turning print back on gives mode 2 again. Unchecking
    // preview afterwards gives 1.
    f.ChkImprimirContado->setChecked(true); // the preview box still checked
    QCOMPARE(valor(p.cnn2(), 54), u"2"_s);
    QCOMPARE(main.ConfHVenta, 2);
    QVERIFY(f.CmbCopiasContado->isEnabled());
    f.ChkPrevContado->setChecked(false);
    QCOMPARE(valor(p.cnn2(), 54), u"1"_s);
    QCOMPARE(main.ConfHVenta, 1);
    // Index 2 of the copies combo is 3 copies, stored as text in local row 53 and cached as an
    // int.
    f.CmbCopiasContado->setCurrentIndex(2);
    QCOMPARE(valor(p.cnn2(), 53), u"3"_s);
    QCOMPARE(main.ConfCVenta, 3);
    // Index 0 is the first fake printer, Caja, stored by name in local row 42.
    f.CmbImpresoraContado->setCurrentIndex(0);
    QCOMPARE(valor(p.cnn2(), 42), u"Caja"_s);
    QCOMPARE(main.ConfIVenta, u"Caja"_s);
    // The shared file keeps its default mode 2 and no printer, since these settings are local
    // only.
    QCOMPARE(valor(p.cnn(), 54), u"2"_s);
    QCOMPARE(valor(p.cnn(), 42), QString());

    // A second window shows what the first one stored.
    TFrmConfiguracion g(&main);
    // The second screen loads the stored mode 1 and shows print checked with preview unchecked,
    // plus the stored copies and printer.
    QVERIFY(g.ChkImprimirContado->isChecked());
    QVERIFY(!g.ChkPrevContado->isChecked());
    QCOMPARE(g.CmbCopiasContado->currentText(), u"3"_s);
    QCOMPARE(g.CmbImpresoraContado->currentText(), u"Caja"_s);
}

void TestConfiguracion::saleOptionsGoToTheSharedDatabase() {
    Puesto p;
    // Row 34 is preset to 1 in the shared file so the exact-code box starts checked.
    guardar(p.cnn(), 34, u"1"_s);
    TFrmMain& main = p.abrir();
    TFrmConfiguracion f(&main);
    QVERIFY(f.ChkCodigoExacto->isChecked());
    QVERIFY(!f.ChkCodigoDirecto->isChecked());

    // Each box is paired with the id of its shared setting. Checking it must write 1 to the shared
    // row and leave the local row at its default 0.
    const std::tuple<QCheckBox*, int> cases[] = {
        {f.ChkCodigoDirecto, 29},         {f.ChkBloquearInv, 30},      {f.ChkRepetirCodigos, 160},
        {f.ChkActExistencia, 161},        {f.ChkNoPedirCantidad, 163}, {f.ChkPedirClaveVendedor, 164},
        {f.ChkImpuestosDesdeVentas, 165}, {f.ChkComisionesCosto, 31}};
    for (const auto& [chk, id] : cases) {
        chk->setChecked(true);
        QCOMPARE(valor(p.cnn(), id), u"1"_s);
        QCOMPARE(valor(p.cnn2(), id), u"0"_s);
    }
    // ConfCodigoDirecto and ConfBloquearInv are cached as ints and the rest as flags; each follows
    // its box immediately.
    QCOMPARE(main.ConfCodigoDirecto, 1);
    QCOMPARE(main.ConfBloquearInv, 1);
    QVERIFY(main.ConfRepetirCodigos && main.ConfActExistencia && main.ConfNoPedirCantidad);
    QVERIFY(main.ConfPedirClaveVendedor && main.ConfImpuestosDesdeVentas && main.ConfComisionesCosto);
    // Unchecking also writes 0 at once and clears the cache, with no message shown.
    f.ChkCodigoExacto->setChecked(false);
    QCOMPARE(valor(p.cnn(), 34), u"0"_s);
    QVERIFY(!main.ConfCodigoExacto);
    f.ChkBloquearInv->setChecked(false);
    QCOMPARE(main.ConfBloquearInv, 0);
    QVERIFY(p.dialogs.messages().isEmpty());
}

// Company data preset in the shared file: name in row 2, colonia in row 141, state in row 143.
void TestConfiguracion::companyDataOnAceptar() {
    Puesto p;
    guardar(p.cnn(), 2, u"Refacciones del Norte"_s);
    guardar(p.cnn(), 141, u"Centro"_s);
    guardar(p.cnn(), 143, u"Nuevo León"_s);
    TFrmMain& main = p.abrir();
    TFrmConfiguracion f(&main);
    QCOMPARE(f.TxtNombreEmpresa->text(), u"Refacciones del Norte"_s);
    QCOMPARE(f.CmbEstado->currentText(), u"Nuevo León"_s);
    // No regime is stored, so the regime combo starts without a selection.
    QCOMPARE(f.CmbRegimen->currentIndex(), -1);

    // Not opened: the first ids stay as stored, 140 to 146 are written again.
    f.TxtNombreEmpresa->setText(u"Otro nombre"_s);
    // These edits are made before the company node is ever selected.
    f.TxtColonia->setText(u"Obrera"_s);
    guardar(p.cnn(), 144, u"64000"_s); // changed elsewhere meanwhile
    // With the company panel never opened, the edited name is not stored. The edited colonia is
    // stored in row 141. Row 144 is reset to the empty value this screen loaded, overwriting the
    // outside change, and row 146 stays empty because no regime is selected.
    f.BtnAceptarClick();
    QCOMPARE(p.dialogs.lastMessage(), u"Cambios Guardados!"_s);
    QCOMPARE(valor(p.cnn(), 2), u"Refacciones del Norte"_s);
    QCOMPARE(main.ConfNombreEmpresa, u"Refacciones del Norte"_s);
    QCOMPARE(valor(p.cnn(), 141), u"Obrera"_s);
    QCOMPARE(main.ConfColonia, u"Obrera"_s);
    QCOMPARE(valor(p.cnn(), 144), QString()); // what this screen showed
    QCOMPARE(valor(p.cnn(), 143), u"Nuevo León"_s);
    QCOMPARE(valor(p.cnn(), 146), QString());

    // Choosing the company node sets ChangeDatosEmpresa. From then on, Aceptar also stores the
    // name (row 2), tax id (row 16), contact (row 8) and regime (row 146), each mirrored in the
    // main window's cache.
    elegir(f, u"Datos de la Empresa"_s);
    QVERIFY(f.ChangeDatosEmpresa);
    QCOMPARE(f.Paneles->currentWidget()->objectName(), u"PnlDatosEmpresa"_s);
    f.TxtRFC->setText(u"XAXX010101000"_s);
    f.TxtContacto4->setText(u"Tel. 555"_s);
    // Index 8 of the regime list is the 612 regime, stored with its full text.
    f.CmbRegimen->setCurrentIndex(8);
    f.BtnAceptarClick();
    QCOMPARE(valor(p.cnn(), 2), u"Otro nombre"_s);
    QCOMPARE(main.ConfNombreEmpresa, u"Otro nombre"_s);
    QCOMPARE(valor(p.cnn(), 16), u"XAXX010101000"_s);
    QCOMPARE(main.ConfRFC, u"XAXX010101000"_s);
    QCOMPARE(valor(p.cnn(), 8), u"Tel. 555"_s);
    QCOMPARE(valor(p.cnn(), 146), u"612 Personas Físicas con Actividades Empresariales y Profesionales"_s);
    QCOMPARE(main.ConfRegimen, valor(p.cnn(), 146));
    QCOMPARE(valor(p.cnn2(), 2), QString()); // the local file is untouched
    QCOMPARE(valor(p.cnn2(), 146), QString());

    // A business name and a tax id emptied stay empty: in the table, the cache and the screen opened again.
    f.TxtRazonSocial->setText(u"Refacciones SA"_s);
    f.BtnAceptarClick();
    QCOMPARE(main.ConfRazonSocial, u"Refacciones SA"_s);
    // Clearing both fields and accepting must store empty values instead of keeping the earlier
    // ones.
    f.TxtRazonSocial->clear();
    f.TxtRFC->clear();
    f.BtnAceptarClick();
    QCOMPARE(valor(p.cnn(), 15), QString());
    QCOMPARE(valor(p.cnn(), 16), QString());
    QCOMPARE(main.ConfRazonSocial, QString());
    QCOMPARE(main.ConfRFC, QString());
    {
        // Scoped so this second screen is destroyed before the tree checks below. It must load the
        // empty values, and its own Aceptar must not bring the old tax id back.
        TFrmConfiguracion otra(&main);
        QCOMPARE(otra.TxtRazonSocial->text(), QString());
        QCOMPARE(otra.TxtRFC->text(), QString());
        otra.BtnAceptarClick();
        QCOMPARE(valor(p.cnn(), 16), QString());
    }

    // Leaf nodes switch the stacked panel to their page.
    elegir(f, u"Tickets"_s);
    QCOMPARE(f.Paneles->currentWidget()->objectName(), u"PnlTickets"_s);
    elegir(f, u"Pantalla de Ventas"_s);
    QCOMPARE(f.Paneles->currentWidget()->objectName(), u"PnlVentas"_s);
    elegir(f, u"Sistema"_s); // a group node keeps the panel in front
    QCOMPARE(f.Paneles->currentWidget()->objectName(), u"PnlVentas"_s);
}

void TestConfiguracion::storedValuesNotInTheLists() {
    Puesto p;
    // Stored values that match no list item: a state not in estados, a printer the fake set lacks,
    // and a copy count the combo does not offer.
    guardar(p.cnn(), 143, u"Narnia"_s);
    guardar(p.cnn2(), 42, u"Impresora retirada"_s);
    guardar(p.cnn2(), 53, u"9"_s);
    TFrmMain& main = p.abrir();
    TFrmConfiguracion f(&main);
    // Each such combo opens with no selection instead of picking a nearby item.
    QCOMPARE(f.CmbEstado->currentIndex(), -1);
    QCOMPARE(f.CmbImpresoraContado->currentIndex(), -1);
    QCOMPARE(f.CmbCopiasContado->currentIndex(), -1);
    // Nothing is written for a list left without selection…
    QCOMPARE(valor(p.cnn2(), 42), u"Impresora retirada"_s);
    QCOMPARE(valor(p.cnn2(), 53), u"9"_s);
    // …except the state, which "&Aceptar" stores as shown: empty.
    f.BtnAceptarClick();
    QCOMPARE(valor(p.cnn(), 143), QString());
    QCOMPARE(main.ConfEstado, QString());
}

// Builds the note template datasets on a bare database holding one cash note and one line, then
// checks the four datasets and the values of the ticket row.
void TestConfiguracion::templateDatasets() {
    vt::test::TempDatabase t;
    const qint64 nota = 7; // notes are stored under their folio
    // The note totals 150 with 200 paid in cash and 50 change.
    Query(t.db(),
          u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Total, Usuario, Efectivo, EfectivoPagado, Cambio) "
          u"VALUES (:id, '2024-03-01 10:00:00', :tot, 1, :tot, :pag, :cam)"_s)
        .bind(u"id"_s, nota)
        .bind(u"tot"_s, vt::Money::fromPesos(150))
        .bind(u"pag"_s, vt::Money::fromPesos(200))
        .bind(u"cam"_s, vt::Money::fromPesos(50))
        .exec();
    // The single line is 2 units at 75 each, so it adds up to the note's total of 150.
    Query(t.db(),
          u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, Precio, Costo, Fecha, "
          u"Usuario) VALUES (:s, '0', 'Balata', 2, :p, :c, '2024-03-01 10:00:00', 1)"_s)
        .bind(u"s"_s, nota)
        .bind(u"p"_s, vt::Money::fromPesos(75))
        .bind(u"c"_s, vt::Money::fromPesos(40))
        .exec();
    vt::report::Report r;
    core::agregarDatasetsNotas(r, t.db());
    // Looks a dataset up by name and gives nullptr when it is absent, so the QVERIFY below reports
    // a missing one instead of dereferencing it.
    const auto dataset = [&](const QString& name) -> const vt::report::Dataset* {
        for (const vt::report::Dataset* d : r.datasets())
            if (d->name() == name)
                return d;
        return nullptr;
    };
    // Exactly four datasets are added, no more.
    QCOMPARE(r.datasets().size(), 4);
    const vt::report::Dataset* ticket = dataset(u"DSQTicket"_s);
    const vt::report::Dataset* letra = dataset(u"DSConLetra"_s);
    const vt::report::Dataset* clientes = dataset(u"DSQClientes"_s);
    const vt::report::Dataset* devoluciones = dataset(u"DSDevoluciones"_s);
    QVERIFY(ticket && letra && clientes && devoluciones);
    QCOMPARE(ticket->rowCount(), 1);
    // Reads a column of the single ticket row. An unknown column yields an invalid QVariant, so
    // its comparison fails instead of reading an index of -1.
    const auto v = [&](const QString& c) {
        const int i = ticket->column(c);
        return i < 0 ? QVariant() : ticket->value(0, i);
    };
    // User 1 resolves to the administrator's name. The note has no seller, so NomVendedor is
    // empty.
    QCOMPARE(v(u"NomUsuario"_s).toString(), u"Administrador"_s);
    QCOMPARE(v(u"NomVendedor"_s).toString(), QString());
    QCOMPARE(v(u"nombre"_s).toString(), u"Balata"_s);
    QCOMPARE(v(u"subtotal"_s).value<vt::Money>(), vt::Money::fromPesos(150));
    // PagoEfectivo carries the note's cash amount of 150, not the 200 handed over; Cambio carries
    // the 50 change.
    QCOMPARE(v(u"PagoEfectivo"_s).value<vt::Money>(), vt::Money::fromPesos(150));
    QCOMPARE(v(u"Cambio"_s).value<vt::Money>(), vt::Money::fromPesos(50));
    QCOMPARE(v(u"parte"_s).toString(), u"Producto Libre"_s); // a column of the product
    QCOMPARE(letra->value(0, letra->column(u"conletra"_s)).toString(), u"letra"_s);
    // Customers and returns have no rows for this note but must still expose their columns.
    QCOMPARE(clientes->rowCount(), 0);
    QVERIFY(clientes->column(u"Nombre"_s) >= 0);
    QCOMPARE(devoluciones->rowCount(), 0);
    QVERIFY(devoluciones->column(u"Cantidad"_s) >= 0);
}

void TestConfiguracion::barWhileMaximised() {
    Puesto p;
    TFrmMain& main = p.abrir();
    // showChild places the screen in an MDI sub-window; the next check expects the global
    // FrmConfiguracion pointer to point at it.
    core::forms::showChild(new TFrmConfiguracion(&main));
    QMdiSubWindow* sub = main.mdiArea()->subWindowList().constLast();
    QPointer<TFrmConfiguracion> f = qobject_cast<TFrmConfiguracion*>(sub->widget());
    QVERIFY(f);
    QCOMPARE(FrmConfiguracion.data(), f.data());
    // The bar with the restore and close buttons is hidden until the sub-window is maximised.
    QVERIFY(f->BarMaximizado->isHidden());
    sub->showMaximized();
    QVERIFY(!f->BarMaximizado->isHidden());
    f->BtnRestaurar->click();
    QVERIFY(!sub->isMaximized());
    QVERIFY(f->BarMaximizado->isHidden());
    sub->showMaximized();
    f->BtnCerrar->click();
    // Closing deletes the screen asynchronously, so QTRY waits for the QPointer to become null and
    // then for the MDI list to empty.
    QTRY_VERIFY(!f);
    QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
}

// Each row gives a command name, the permission module that guards it and the objectName of the
// screen it opens.
void TestConfiguracion::commandsOpenTheirScreens_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("modulo");
    QTest::addColumn<QString>("screen");
    QTest::newRow("Usuarios") << u"Usuarios"_s << 40 << u"FrmUsuarios"_s;
    QTest::newRow("Configuración General") << u"Configuración General"_s << 81 << u"FrmConfiguracion"_s;
}

void TestConfiguracion::commandsOpenTheirScreens() {
    QFETCH(QString, command);
    QFETCH(int, modulo);
    QFETCH(QString, screen);
    Puesto p;
    TFrmMain& main = p.abrir();
    main.usuario = 1; // holds every module
    // Registers the commands that runCommand looks up by name.
    core::forms::registerScreenCommands();
    // Counts the sub-windows whose widget carries the expected objectName.
    const auto opened = [&] {
        int n = 0;
        for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
            n += w->widget() && w->widget()->objectName() == screen;
        return n;
    };
    // Two runs open two windows, so the command never reuses an open screen.
    QVERIFY(core::forms::runCommand(command));
    QVERIFY(core::forms::runCommand(command));
    QCOMPARE(opened(), 2); // a new window each time
    // Once the user's permission row for this module is deleted, the command still returns true
    // but opens nothing and shows no message.
    Query(p.cnn(), u"DELETE FROM tblrel_permisos WHERE Usuario = 1 AND Modulo = :m"_s)
        .bind(u"m"_s, modulo)
        .exec();
    QVERIFY(core::forms::runCommand(command));
    QCOMPARE(opened(), 2);
    QVERIFY(p.dialogs.messages().isEmpty());
    // Closes the opened windows before the Puesto tears the main window down.
    main.mdiArea()->closeAllSubWindows();
}

VT_DB_TEST_MAIN_WIDGETS(TestConfiguracion)
#include "tst_configuracion.moc"
