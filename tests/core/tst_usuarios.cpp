/*
 * Tests the users screen and the user functions beneath it, each test against its own temporary
 * database with dialogs faked so that their messages and answers can be checked. The screen is
 * built with a callback that answers whether a right is held. Each test drives the screen through
 * its click methods or by setting the current list row, then checks what was stored with direct
 * queries, whether a login still works, and what messages were shown. The helpers below find list
 * rows by text, read stored hashes, count grant rows and add users through the screen.
 */
#include "core/forms/frm_main.h"
#include "core/forms/frm_usuarios.h"
#include "core/login.h"
#include "core/permissions.h"
#include "core/usuarios.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/passwords.h"
#include "platform/ui/ribbon.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using vt::db::Query;

namespace {

// How a hash made now begins.
QString currentForm() {
    // The prefix carries the iteration count, so with the 1000 iterations set in initTestCase a
    // new hash begins "$pbkdf2-sha256$i=1000$". A hash made with any other count fails the
    // startsWith checks.
    return u"$pbkdf2-sha256$i=%1$"_s.arg(vt::passwordIterations());
}
// Finds the first row whose text matches exactly, or returns -1. Tests pass -1 on purpose to
// setCurrentRow, which clears the selection, or compare against it to prove that a row is gone.
int rowOf(const QListWidget* l, const QString& text) {
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == text)
            return i;
    return -1;
}
// Reads the raw Password column. An Id with no row gives a null variant, so the result is an empty
// string.
QString storedPassword(const QSqlDatabase& db, qint64 id) {
    return Query(db, u"SELECT Password FROM tblcat_usuarios WHERE Id = :id"_s)
        .bind(u"id"_s, id)
        .scalar()
        .toString();
}
// With the default module of -1 this counts every grant the user holds. Otherwise it counts only
// rows for that user and module pair. It counts rows rather than testing whether one exists, so
// duplicates show up as numbers above 1.
int grantRows(const QSqlDatabase& db, qint64 user, int module = -1) {
    Query q(db, module < 0 ? u"SELECT count(*) FROM tblrel_permisos WHERE Usuario = :u"_s
                           : u"SELECT count(*) FROM tblrel_permisos WHERE Usuario = :u AND Modulo = :m"_s);
    q.bind(u"u"_s, user);
    if (module >= 0)
        q.bind(u"m"_s, module);
    return q.scalar().toInt();
}
// Only a BusinessError counts as a refused login. Any other exception propagates and fails the
// test.
bool canLogIn(const QSqlDatabase& db, const QString& login, const QString& password) {
    try {
        core::login::entrar(db, login, password);
        return true;
    } catch (const vt::BusinessError&) {
        return false;
    }
}
// Adds a user through the screen; the new user's Id.
qint64 addThroughScreen(TFrmUsuarios& s, const QSqlDatabase& db, const QString& nombre, const QString& login,
                        const QString& password) {
    // Add clears the form for a new user, and Accept saves it.
    s.BtnAgregarClick();
    s.TxtNombre->setText(nombre);
    s.TxtUsuario->setText(login);
    s.TxtPassword->setText(password);
    s.BtnAceptarClick();
    // Relies on the new row having the highest Id, which holds while nothing else inserts users
    // between the save and this query.
    return Query(db, u"SELECT max(Id) FROM tblcat_usuarios"_s).scalar().toLongLong();
}
} // namespace

// Every test builds its own TempDatabase and FakeDialogs, so no state is carried from one test to
// the next.
class TestUsuarios : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every user or key saved or checked here is hashed: at the real cost this test would take minutes.
    void initTestCase() { vt::setPasswordIterationsForTests(1000); }
    void missingData_data();
    void missingData();
    void addEditAndPasswords();
    void administratorIsNeverDeleted();
    void deletingTakesTheGrantsAlong();
    void editRightTestedAtSelection();
    void grantsFollowTheRibbonAtOnce();
    void cancelThenTheSameUserAgain();
    void rightsOfTheUserLoggedInWhenSaved();
    void administratorKeepsItsWayBack_data();
    void administratorKeepsItsWayBack();
    void userDeletedByAnotherWorkstation();
};

// The "edit" rows select the administrator, whose stored password an empty box keeps. That is why
// the "edit: no login" row may leave the password empty: only the missing login should be refused.
void TestUsuarios::missingData_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("nuevo");
    QTest::newRow("new: no name") << QString() << u"ana"_s << u"x"_s << true;
    QTest::newRow("new: no login") << u"Ana"_s << QString() << u"x"_s << true;
    QTest::newRow("new: no password") << u"Ana"_s << u"ana"_s << QString() << true;
    QTest::newRow("edit: no name") << QString() << u"ana"_s << u"x"_s << false;
    QTest::newRow("edit: no login") << u"Ana"_s << QString() << QString() << false;
}

void TestUsuarios::missingData() {
    QFETCH(QString, nombre);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, nuevo);
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    // Every right is granted, so the only thing that can stop the save is the missing data.
    TFrmUsuarios s(t.db(), [](int) { return true; });
    if (nuevo) {
        s.BtnAgregarClick();
    } else {
        // Selecting a row puts the form into editing that user.
        s.LstUsuarios->setCurrentRow(rowOf(s.LstUsuarios, u"Administrador"_s));
    }
    s.TxtNombre->setText(nombre);
    s.TxtUsuario->setText(login);
    s.TxtPassword->setText(password);
    s.BtnAceptarClick();
    // Exactly one message: the refusal must not be followed by any other dialog.
    QCOMPARE(dialogs.messages(), QStringList{u"Faltan datos, gracias"_s});
    QVERIFY(s.BtnAceptar->isEnabled()); // still capturing, nothing typed lost
    QCOMPARE(s.TxtNombre->text(), nombre);
    // The temporary database starts with the administrator alone, so a count of 1 means nothing
    // was inserted.
    QCOMPARE(Query(t.db(), u"SELECT count(*) FROM tblcat_usuarios"_s).scalar().toInt(), 1);
    // The administrator's password and name, checked below, prove that the refused edit wrote
    // nothing.
    QVERIFY(canLogIn(t.db(), u"admin"_s, vt::test::adminPassword()));
    QCOMPARE(Query(t.db(), u"SELECT Nombre FROM tblcat_usuarios WHERE Id = 1"_s).scalar().toString(),
             u"Administrador"_s);
}

void TestUsuarios::addEditAndPasswords() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmUsuarios s(t.db(), [](int) { return true; });
    // Until Add is pressed or a row is selected, the fields and the Accept and Cancel buttons stay
    // disabled.
    QVERIFY(!s.TxtNombre->isEnabled() && !s.BtnAceptar->isEnabled() && !s.BtnCancelar->isEnabled());

    const qint64 id = addThroughScreen(s, t.db(), u"Cajero"_s, u"cajero"_s, u"secreto"_s);
    QVERIFY(dialogs.messages().isEmpty());
    // IdsUsuarios runs parallel to the list rows. The administrator plus the new user gives 2, and
    // the Cajero row's entry must be the Id that was stored.
    QCOMPARE(s.IdsUsuarios.size(), 2);
    QCOMPARE(s.IdsUsuarios.at(rowOf(s.LstUsuarios, u"Cajero"_s)), id);
    // The stored value is a hash in the current form and never holds the typed text.
    QVERIFY(vt::isPasswordHash(storedPassword(t.db(), id)));
    QVERIFY(storedPassword(t.db(), id).startsWith(currentForm()));
    QVERIFY(!storedPassword(t.db(), id).contains(u"secreto"_s));
    QVERIFY(canLogIn(t.db(), u"cajero"_s, u"secreto"_s));
    // A new user starts with zero grant rows.
    QCOMPARE(grantRows(t.db(), id), 0); // no module until one is checked

    // Editing: the password is never shown back; an empty box keeps it.
    s.LstUsuarios->setCurrentRow(rowOf(s.LstUsuarios, u"Cajero"_s));
    QCOMPARE(s.TxtNombre->text(), u"Cajero"_s);
    QCOMPARE(s.TxtUsuario->text(), u"cajero"_s);
    QVERIFY(s.TxtPassword->text().isEmpty());
    QCOMPARE(s.TxtPassword->echoMode(), QLineEdit::Password);
    s.TxtNombre->setText(u"Cajera"_s);
    s.BtnAceptarClick();
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(core::usuarios::leer(t.db(), id)->nombre, u"Cajera"_s);
    // The box was left empty on this save, so the old hash must still accept "secreto".
    QVERIFY(canLogIn(t.db(), u"cajero"_s, u"secreto"_s));

    s.LstUsuarios->setCurrentRow(rowOf(s.LstUsuarios, u"Cajera"_s));
    s.TxtPassword->setText(u"otro"_s);
    s.BtnAceptarClick();
    // A changed password is hashed again with the current iteration count, and only the new one
    // logs in.
    QVERIFY(storedPassword(t.db(), id).startsWith(currentForm()));
    QVERIFY(canLogIn(t.db(), u"cajero"_s, u"otro"_s));
    QVERIFY(!canLogIn(t.db(), u"cajero"_s, u"secreto"_s));

    // "Cancelar" drops what was typed.
    s.LstUsuarios->setCurrentRow(rowOf(s.LstUsuarios, u"Cajera"_s));
    s.TxtNombre->setText(u"Otra"_s);
    // After Cancel the fields show the stored name again and are disabled, so the Accept click
    // below must leave "Cajera" in place.
    s.BtnCancelarClick();
    QCOMPARE(s.TxtNombre->text(), u"Cajera"_s);
    QVERIFY(!s.TxtNombre->isEnabled());
    s.BtnAceptarClick();
    QCOMPARE(core::usuarios::leer(t.db(), id)->nombre, u"Cajera"_s);
}

void TestUsuarios::administratorIsNeverDeleted() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmUsuarios s(t.db(), [](int) { return true; });
    s.LstUsuarios->setCurrentRow(rowOf(s.LstUsuarios, u"Administrador"_s));
    // For the administrator the screen shows only the refusal message. The core call refuses too,
    // with a BusinessError, and the administrator's grant rows stay.
    s.BtnBorrarClick(); // no question is asked
    QCOMPARE(dialogs.messages(), QStringList{u"No puedes borrar el usuario admin, gracias"_s});
    QVERIFY(core::usuarios::leer(t.db(), 1));
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, core::usuarios::borrar(t.db(), 1));
    QVERIFY(core::usuarios::leer(t.db(), 1));
    QVERIFY(grantRows(t.db(), 1) > 0);
}

void TestUsuarios::deletingTakesTheGrantsAlong() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmUsuarios s(t.db(), [](int) { return true; });
    const qint64 id = addThroughScreen(s, t.db(), u"Temporal"_s, u"temp"_s, u"t"_s);
    core::usuarios::otorgar(t.db(), id, core::modulo::Ventas, true);
    core::usuarios::otorgar(t.db(), id, core::modulo::Usuarios, true);

    s.LstUsuarios->setCurrentRow(rowOf(s.LstUsuarios, u"Temporal"_s));
    // The first click is answered No, so the question is shown but the user must remain.
    dialogs.answerNo();
    s.BtnBorrarClick();
    QCOMPARE(dialogs.shown().last().text, u"¿Borrar el usuario permanentemente?"_s);
    QVERIFY(core::usuarios::leer(t.db(), id));

    // Answered Yes: the user's row, its list entry, the module list and every grant row of that Id
    // must all be gone.
    dialogs.answerYes();
    s.BtnBorrarClick();
    QVERIFY(!core::usuarios::leer(t.db(), id));
    QCOMPARE(rowOf(s.LstUsuarios, u"Temporal"_s), -1);
    QCOMPARE(s.LstModulos->count(), 0);
    QCOMPARE(grantRows(t.db(), id), 0);

    // A user added next holds nothing, whatever Id the engine hands it.
    const qint64 next = addThroughScreen(s, t.db(), u"Nuevo"_s, u"nuevo"_s, u"n"_s);
    // If grants were left behind under a reused Id, they would show here as rows above zero.
    QCOMPARE(grantRows(t.db(), next), 0);
    QVERIFY(dialogs.messages().isEmpty());
}

void TestUsuarios::editRightTestedAtSelection() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    QSet<int> granted;
    // The callback reads "granted" each time it is called, so changing the set changes the answer
    // the screen gets next.
    TFrmUsuarios s(t.db(), [&](int m) { return granted.contains(m); });
    // With no rights at construction, Add and Delete are hidden from the start.
    QVERIFY(s.BtnAgregar->isHidden());
    QVERIFY(s.BtnBorrar->isHidden());
    const int admin = rowOf(s.LstUsuarios, u"Administrador"_s);

    s.LstUsuarios->setCurrentRow(admin);
    QCOMPARE(s.TxtNombre->text(), u"Administrador"_s);
    for (QWidget* w : {static_cast<QWidget*>(s.TxtNombre), static_cast<QWidget*>(s.TxtUsuario),
                       static_cast<QWidget*>(s.TxtPassword), static_cast<QWidget*>(s.BtnAceptar),
                       static_cast<QWidget*>(s.BtnCancelar), static_cast<QWidget*>(s.LstModulos),
                       static_cast<QWidget*>(s.LstAcciones)})
        QVERIFY(!w->isEnabled());
    // Without the edit right, every field and list is disabled, yet the modules are still listed.
    QVERIFY(s.LstModulos->count() > 0); // shown, not editable

    granted = {core::modulo::ModificarUsuarios};
    // Clearing the selection first makes the next setCurrentRow a real change of row, so the
    // screen asks for the edit right again.
    s.LstUsuarios->setCurrentRow(-1);
    s.LstUsuarios->setCurrentRow(admin); // the right is asked again
    QVERIFY(s.TxtNombre->isEnabled());
    QVERIFY(s.LstModulos->isEnabled());

    granted = {core::modulo::AgregarUsuario, core::modulo::BorrarUsuario};
    // The visibility of Add and Delete follows the rights only when aplicarPermisos runs.
    s.aplicarPermisos();
    QVERIFY(!s.BtnAgregar->isHidden());
    QVERIFY(!s.BtnBorrar->isHidden());
    s.LstUsuarios->setCurrentRow(-1);
    s.LstUsuarios->setCurrentRow(admin);
    // The edit right is no longer in the set, so reselecting the row leaves the fields disabled.
    QVERIFY(!s.TxtNombre->isEnabled());
    QVERIFY(dialogs.messages().isEmpty());
}

void TestUsuarios::grantsFollowTheRibbonAtOnce() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    TFrmMain main(t.db(), t.db(), inst.dir());
    // A new user holds no grants, so after AplicarPermisos the Ventas action starts disabled.
    main.usuario = int(core::usuarios::agregar(t.db(), u"Cajero"_s, u"cajero"_s, u"c"_s));
    main.AplicarPermisos();
    QAction* ventas = main.ribbon()->action(u"AcVentas"_s);
    QVERIFY(ventas && !ventas->isEnabled());

    TFrmUsuarios s(t.db(), [](int) { return true; });
    s.LstUsuarios->setCurrentRow(rowOf(s.LstUsuarios, u"Cajero"_s));
    const int fila = rowOf(s.LstModulos, u"Ventas"_s);
    QVERIFY(fila >= 0);
    // IdsModulos runs parallel to the rows of LstModulos, mapping each row to its module Id.
    QCOMPARE(s.IdsModulos.at(fila), core::modulo::Ventas);
    QCOMPARE(s.LstModulos->item(fila)->checkState(), Qt::Unchecked);

    // Checking the box writes the grant at once, with no Accept click, and the main window's
    // Ventas action is enabled without AplicarPermisos being called again.
    s.LstModulos->item(fila)->setCheckState(Qt::Checked);
    QCOMPARE(grantRows(t.db(), main.usuario, core::modulo::Ventas), 1);
    QVERIFY(ventas->isEnabled());

    // The actions of the chosen module, granted the same way.
    s.LstModulos->setCurrentRow(fila);
    const int ficha = rowOf(s.LstAcciones, u"Ficha Técnica del Producto"_s);
    QVERIFY(ficha >= 0);
    s.LstAcciones->item(ficha)->setCheckState(Qt::Checked);
    QCOMPARE(grantRows(t.db(), main.usuario, core::modulo::FichaTecnica), 1);

    s.LstModulos->item(fila)->setCheckState(Qt::Unchecked);
    QCOMPARE(grantRows(t.db(), main.usuario, core::modulo::Ventas), 0);
    QVERIFY(!ventas->isEnabled());

    // Granting twice leaves one row; revoking takes every row of the pair.
    core::usuarios::otorgar(t.db(), main.usuario, 55, true);
    core::usuarios::otorgar(t.db(), main.usuario, 55, true);
    QCOMPARE(grantRows(t.db(), main.usuario, 55), 1);
    Query(t.db(), u"INSERT INTO tblrel_permisos (Usuario, Modulo) VALUES (:u, 55)"_s)
        .bind(u"u"_s, qint64(main.usuario))
        .exec();
    core::usuarios::otorgar(t.db(), main.usuario, 55, false);
    QCOMPARE(grantRows(t.db(), main.usuario, 55), 0);

    // Reselecting shows what is stored.
    s.LstUsuarios->setCurrentRow(-1);
    s.LstUsuarios->setCurrentRow(rowOf(s.LstUsuarios, u"Cajero"_s));
    QCOMPARE(s.LstModulos->item(rowOf(s.LstModulos, u"Ventas"_s))->checkState(), Qt::Unchecked);
    // After reselecting the user no module row is current, so the action list is empty.
    QCOMPARE(s.LstAcciones->count(), 0);
    QVERIFY(dialogs.messages().isEmpty());
}

void TestUsuarios::cancelThenTheSameUserAgain() {
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    QSet<int> granted{core::modulo::ModificarUsuarios, core::modulo::AgregarUsuario};
    // Both the edit and add rights are held, so selecting a user opens it for editing and Add is
    // shown.
    TFrmUsuarios s(t.db(), [&](int m) { return granted.contains(m); });
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    QListWidgetItem* admin = s.LstUsuarios->item(rowOf(s.LstUsuarios, u"Administrador"_s));
    // Real mouse clicks on the item's rectangle, so that selecting the row that is already current
    // is exercised as a user would do it.
    const auto clic = [&] {
        QTest::mouseClick(s.LstUsuarios->viewport(), Qt::LeftButton, {},
                          s.LstUsuarios->visualItemRect(admin).center());
    };
    clic();
    QVERIFY(s.TxtNombre->isEnabled());
    QTest::mouseClick(s.BtnCancelar, Qt::LeftButton);
    QVERIFY(!s.TxtNombre->isEnabled());
    // The same row clicked again after Cancel must open the user for editing once more.
    clic(); // the same user again
    QVERIFY(s.TxtNombre->isEnabled());
    QVERIFY(s.BtnAceptar->isEnabled());

    // Another user logs in meanwhile: the open window keeps the buttons it set when it opened.
    granted.clear();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&s, &activate);
    QVERIFY(!s.BtnAgregar->isHidden());
    QVERIFY(dialogs.messages().isEmpty());
}

// A window opened by the administrator stays open when a cashier logs in
// (F12): every change is checked against the cashier's rights when it is saved.
void TestUsuarios::rightsOfTheUserLoggedInWhenSaved() {
    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    TFrmMain main(t.db(), t.db(), inst.dir());
    main.usuario = int(core::usuarios::kAdministrador);
    main.AplicarPermisos();
    const qint64 cajero = core::usuarios::agregar(t.db(), u"Cajero"_s, u"cajero"_s, u"c"_s);
    // Asks the main window on every call, so a change of logged-in user changes the answers at
    // once.
    TFrmUsuarios s(t.db(), [&main](int m) { return main.Activado(m); });
    // The change of user, as the F12 dialog makes it.
    const auto f12 = [&main](qint64 usuario) {
        main.usuario = int(usuario);
        main.AplicarPermisos();
    };
    // A refusal names the missing right and leaves the screen locked: modules and fields disabled,
    // and Add hidden.
    const auto refused = [&](int right) {
        QCOMPARE(dialogs.lastMessage(), core::usuarios::msgSinPermiso(right));
        QVERIFY(!s.LstModulos->isEnabled());
        QVERIFY(!s.TxtNombre->isEnabled());
        QVERIFY(s.BtnAgregar->isHidden());
    };
    const int filaCajero = rowOf(s.LstUsuarios, u"Cajero"_s);

    // A right granted to himself.
    s.LstUsuarios->setCurrentRow(filaCajero);
    QVERIFY(s.LstModulos->isEnabled());
    f12(cajero);
    const int configuraciones = rowOf(s.LstModulos, u"Configuraciones"_s);
    QVERIFY(configuraciones >= 0);
    // The user was selected under the administrator, then the cashier checks a box. No row is
    // written, the box is unchecked again, and the refusal names the edit right.
    s.LstModulos->item(configuraciones)->setCheckState(Qt::Checked);
    QCOMPARE(grantRows(t.db(), cajero), 0);
    QCOMPARE(s.LstModulos->item(configuraciones)->checkState(), Qt::Unchecked);
    refused(core::modulo::ModificarUsuarios);

    // A user's data.
    f12(core::usuarios::kAdministrador);
    s.LstUsuarios->setCurrentRow(-1);
    s.LstUsuarios->setCurrentRow(filaCajero);
    f12(cajero);
    s.TxtNombre->setText(u"Jefe"_s);
    s.BtnAceptarClick();
    QCOMPARE(core::usuarios::leer(t.db(), cajero)->nombre, u"Cajero"_s);
    refused(core::modulo::ModificarUsuarios);

    // A new user.
    f12(core::usuarios::kAdministrador);
    // Shows Add again, since the refusal above hid it.
    s.aplicarPermisos();
    s.BtnAgregarClick();
    f12(cajero);
    s.TxtNombre->setText(u"Otro"_s);
    s.TxtUsuario->setText(u"otro"_s);
    s.TxtPassword->setText(u"o"_s);
    s.BtnAceptarClick();
    // Still 2 users, the administrator and the cashier, so "Otro" was not saved.
    QCOMPARE(core::usuarios::lista(t.db()).size(), 2);
    refused(core::modulo::AgregarUsuario);

    // Deleting: refused before the question is asked.
    f12(core::usuarios::kAdministrador);
    s.LstUsuarios->setCurrentRow(-1);
    s.LstUsuarios->setCurrentRow(filaCajero);
    f12(cajero);
    // No answer is queued for the confirmation, and the cashier still exists afterwards. The last
    // message is the refusal naming the delete right.
    s.BtnBorrarClick();
    QVERIFY(core::usuarios::leer(t.db(), cajero));
    QCOMPARE(dialogs.lastMessage(), core::usuarios::msgSinPermiso(core::modulo::BorrarUsuario));
}

// The four modules marked true must stay granted to the administrator. For the two marked false,
// the grant can be removed.
void TestUsuarios::administratorKeepsItsWayBack_data() {
    QTest::addColumn<int>("modulo");
    QTest::addColumn<bool>("conservado");
    QTest::newRow("Configuraciones") << core::modulo::Configuracion << true;
    QTest::newRow("Usuarios") << core::modulo::Usuarios << true;
    QTest::newRow("Modificar Usuarios y Permisos") << core::modulo::ModificarUsuarios << true;
    QTest::newRow("Configuración General") << core::modulo::ConfGeneral << true;
    QTest::newRow("Agregar Usuario") << core::modulo::AgregarUsuario << false;
    QTest::newRow("Ventas") << core::modulo::Ventas << false;
}

void TestUsuarios::administratorKeepsItsWayBack() {
    QFETCH(int, modulo);
    QFETCH(bool, conservado);
    vt::test::TempDatabase t;
    vt::test::FakeDialogs dialogs;
    TFrmUsuarios s(t.db(), [](int) { return true; });
    s.LstUsuarios->setCurrentRow(rowOf(s.LstUsuarios, u"Administrador"_s));
    // The module's box, among the top-level modules or the actions of its parent.
    QListWidgetItem* item = nullptr;
    // A module not found among the top-level Ids is an action: its parent is read from
    // tblctrl_modulos, the parent row is selected, and the box is looked up in IdsAcciones.
    const qsizetype arriba = s.IdsModulos.indexOf(modulo);
    if (arriba >= 0) {
        item = s.LstModulos->item(int(arriba));
    } else {
        const qint64 padre = Query(t.db(), u"SELECT Padre FROM tblctrl_modulos WHERE Id = :m"_s)
                                 .bind(u"m"_s, modulo)
                                 .scalar()
                                 .toLongLong();
        s.LstModulos->setCurrentRow(int(s.IdsModulos.indexOf(padre)));
        item = s.LstAcciones->item(int(s.IdsAcciones.indexOf(modulo)));
    }
    QVERIFY(item && item->checkState() == Qt::Checked);
    item->setCheckState(Qt::Unchecked);
    // When the module is kept, unchecking is undone: 1 row, the box checked again, and the message
    // shown. Otherwise 0 rows and no message.
    QCOMPARE(grantRows(t.db(), core::usuarios::kAdministrador, modulo), conservado ? 1 : 0);
    QCOMPARE(item->checkState(), conservado ? Qt::Checked : Qt::Unchecked);
    if (conservado)
        QCOMPARE(dialogs.lastMessage(), core::usuarios::msgAdminConservaAcceso());
    else
        QVERIFY(dialogs.messages().isEmpty());
    // The rule holds beneath the screen too.
    if (conservado)
        QVERIFY_THROWS_EXCEPTION(
            vt::BusinessError,
            core::usuarios::otorgar(t.db(), core::usuarios::kAdministrador, modulo, false));
}

void TestUsuarios::userDeletedByAnotherWorkstation() {
    vt::test::TempDatabase t;
    const qint64 id = core::usuarios::agregar(t.db(), u"Cajero"_s, u"cajero"_s, u"c"_s);
    core::usuarios::borrar(t.db(), id);
    try {
        // QFAIL is reached only if modificar returns normally. A saved edit of a user already
        // deleted must instead raise a DbError carrying this message.
        core::usuarios::modificar(t.db(), id, u"Cajero"_s, u"cajero"_s, {});
        QFAIL("saved");
    } catch (const vt::DbError& e) {
        QCOMPARE(e.message(),
                 u"El usuario ya no existe: otra estación lo borró. Los cambios no se guardaron, "
                 u"gracias"_s);
    }
}

VT_DB_TEST_MAIN_WIDGETS(TestUsuarios)
#include "tst_usuarios.moc"
