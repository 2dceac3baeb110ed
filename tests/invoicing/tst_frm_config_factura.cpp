/*
 * Tests the invoicing configuration form against a throwaway database and installation folder,
 * with dialogs recorded instead of shown. Before each test function and each data row, init builds
 * fresh fixtures and seeds stored settings through write; form() then binds a new form to the same
 * database, cache and folder. Each test clicks buttons or types into the form's boxes. It then
 * checks the raw stored text through stored, the decrypted value through core::readSetting, the
 * shared m_cache, and the dialogs that were recorded. Some settings are written as soon as a
 * control is clicked, while others wait for the save button.
 */
#include "core/config.h"
#include "core/forms/commands.h"
#include "invoicing/forms/frm_config_factura.h"
#include "invoicing/forms/invoicing_forms.h"
#include "platform/db/query.h"
#include "tests/support/csd_de_prueba.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using vt::test::FakeDialogs;

namespace {

// The trailing slash lets callers append a file name by plain concatenation. If VORLIM_SOURCE_DIR
// is unset, the path resolves against the current directory.
QString satDir() {
    return QDir(qEnvironmentVariable("VORLIM_SOURCE_DIR")).filePath(u"tests/data/sat/csd/"_s);
}

// Reads the Valor column exactly as stored, with no decryption. This lets tests prove a secret is
// not kept in clear text, while core::readSetting recovers its plain value. Tests expect an id
// that was never written to read back empty.
QString stored(const QSqlDatabase& db, int id) {
    vt::db::Query q(db, u"SELECT Valor FROM tbl_app_configuracion WHERE Id = :id"_s);
    return q.bind(u"id"_s, id).scalar().toString();
}

} // namespace

class TestFrmConfigFactura : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void modeWrittenAtClick_data();
    void modeWrittenAtClick();
    void saveStamping();
    void saveProviderBuilt();
    void taxRateNotANumber();
    void keyCheckedBeforeSaving_data();
    void keyCheckedBeforeSaving();
    void checkBoxesWrittenAtClick();
    void certificateChosen();
    void certificateFoundOnEveryWorkstation_data();
    void certificateFoundOnEveryWorkstation();
    void templates();
    void ribbonCommand();
    void tabWalksThePathsInOrder();

private:
    // Passes the same cache, database and install folder that form() hands to the form, so seeded
    // values and the form's writes meet in one place.
    void write(int id, const QString& v) { core::writeSetting(m_cache, m_db->db(), id, v, m_install->dir()); }
    // The form keeps a pointer to m_cache, so the fixture must outlive it. It is shown before it
    // is returned because tests query widget visibility, and saveStamping shows that the boxes are
    // refilled on each show.
    std::unique_ptr<TFrmConfigFactura> form() {
        auto f = std::make_unique<TFrmConfigFactura>(
            ContextoConfigFactura{m_db->db(), &m_cache, m_install->dir()});
        f->show();
        return f;
    }

    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<vt::test::TempInstall> m_install;
    std::unique_ptr<FakeDialogs> m_dialogs;
    core::ConfigCache m_cache;
};

// Each old secret is seeded as "viejo-" plus its id, so a later assertion can tell which value was
// left untouched. Id 69 is seeded with "6", which makes RB33 the checked button in every test that
// does not rewrite it.
void TestFrmConfigFactura::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_install = std::make_unique<vt::test::TempInstall>();
    m_dialogs = std::make_unique<FakeDialogs>();
    // Clearing the cache keeps values from a previous test from leaking into the next one.
    m_cache = {};
    write(71, u"PRV010101AAA"_s);
    write(9, u"64000"_s);
    write(70, u"16"_s);
    write(core::setting::PasswordProveedor, u"viejo-73"_s);
    write(core::setting::PasswordLlave, u"viejo-149"_s);
    write(156, u"viejo-156"_s);
    write(69, u"6"_s);
}

// Tears down in reverse order of creation.
void TestFrmConfigFactura::cleanup() {
    m_dialogs.reset();
    m_install.reset();
    m_db.reset();
}

void TestFrmConfigFactura::modeWrittenAtClick_data() {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<int>("modo");
    QTest::addColumn<bool>("datos");
    QTest::addColumn<bool>("timbrado");
    // Each row gives the radio button's object name, the mode it must store, and whether the
    // provider data group and the stamping panel are visible afterwards.
    QTest::newRow("bidimensional code") << u"RbCBB"_s << 2 << false << false;
    QTest::newRow("provider-built") << u"RbCFDi"_s << 3 << true << false;
    QTest::newRow("stamping FEL") << u"RBT"_s << 5 << false << true;
    QTest::newRow("stamping 3.3") << u"RB33"_s << 6 << false << true;
}

void TestFrmConfigFactura::modeWrittenAtClick() {
    QFETCH(QString, boton);
    QFETCH(int, modo);
    QFETCH(bool, datos);
    QFETCH(bool, timbrado);
    // Starts in mode 2 so that every row's click is a real change away from RbCBB.
    write(69, u"2"_s);
    auto f = form();
    QVERIFY(f->RbCBB->isChecked());
    f->findChild<QRadioButton*>(boton)->click();
    // Cancel is pressed after the click, yet the new mode is still stored, because the mode is
    // written at the click itself.
    f->BitBtn5->click(); // "Cancelar" undoes nothing
    QCOMPARE(stored(m_db->db(), 69), QString::number(modo));
    QCOMPARE(m_cache.ConfTipoFactura, modo);
    QCOMPARE(f->GpDatos->isVisibleTo(f.get()), datos);
    QCOMPARE(f->PnTimbrado->isVisibleTo(f.get()), timbrado);
    // Changing the mode raises no dialog.
    QVERIFY(m_dialogs->shown().isEmpty());
}

void TestFrmConfigFactura::saveStamping() {
    // The key is opened with its stored password when none is typed.
    write(core::setting::PasswordLlave, u"12345678a"_s);
    // 12345678a is the password these test files open with, and it is also the one the generated
    // pairs use in keyCheckedBeforeSaving.
    const QString cer = satDir() + u"EKU9003173C9.cer"_s;
    const QString key = satDir() + u"EKU9003173C9.key"_s;
    auto f = form();
    QVERIFY(f->RB33->isChecked());
    // Secrets are never shown back.
    for (QLineEdit* e : {f->TxtPassTim, f->TxtClaveLlave, f->TxtSMTPPAss}) {
        QVERIFY(e->text().isEmpty());
        QCOMPARE(e->echoMode(), QLineEdit::Password);
    }
    QCOMPARE(f->TxtIVAtim->text(), u"16"_s);
    f->TxtUsuarioTim->setText(u"usuario-tim"_s);
    f->TxtPassTim->setText(u"nuevo-73"_s);
    f->TxtIVAtim->setText(u"8"_s);
    f->TxtCer->setText(cer);
    f->TxtKey->setText(key);
    f->TxtCorreo->setText(u"tienda@example.com"_s);
    f->TxtSMTPServer->setText(u"smtp.example.com"_s);
    f->TxtSMTPUser->setText(u"tienda"_s);
    f->TxtSMTPPAss->setText(u"nuevo-156"_s);
    f->TxtSMTPPuerto->setText(u"25x"_s); // stored as typed
    f->TxtSMTPCopia->setText(u"copia@example.com"_s);
    f->TxtMEnsajeCorreo->setText(u"Gracias"_s);
    f->ChkCorreoaut->setChecked(true);
    // BitBtn4 saves every box at once and reports success through the recorded message.
    f->BitBtn4->click();
    QCOMPARE(m_dialogs->lastMessage(), u"Cambios Guardados!"_s);

    const QSqlDatabase db = m_db->db();
    const QString dir = m_install->dir();
    // Typed secrets are stored encrypted; an empty box left the key password as it was.
    for (const auto& [id, plain] :
         {std::pair{73, u"nuevo-73"_s}, std::pair{149, u"12345678a"_s}, std::pair{156, u"nuevo-156"_s}}) {
        // The stored text must not contain the plain value, yet it must decrypt back to it. Id 149
        // was never typed, so it still holds the password written at the top of the test.
        QVERIFY2(!stored(db, id).contains(plain), qPrintable(QString::number(id)));
        QCOMPARE(core::readSetting(db, id, dir), plain);
    }
    QCOMPARE(stored(db, 72), u"usuario-tim"_s);
    QCOMPARE(stored(db, 147), cer);
    QCOMPARE(stored(db, 148), key);
    QCOMPARE(stored(db, 157), u"25x"_s);
    // A checked box is stored as "1", as checkBoxesWrittenAtClick also shows for its own boxes.
    QCOMPARE(stored(db, 158), u"1"_s);
    QCOMPARE(m_cache.ConfIva, 8.0);
    QCOMPARE(m_cache.ConfSMTPPass, u"nuevo-156"_s);
    QCOMPARE(m_cache.ConfCuentacopia, u"copia@example.com"_s);
    QCOMPARE(m_cache.ConfMensajeCorreo, u"Gracias"_s);
    QVERIFY(m_cache.ConfCorreoAut);
    // Mode 6 leaves the provider-built settings alone.
    QCOMPARE(stored(db, 71), u"PRV010101AAA"_s);
    QCOMPARE(stored(db, 9), u"64000"_s);
    // Shown again: the passwords stay out of the boxes.
    f->hide();
    f->show();
    for (QLineEdit* e : {f->TxtPassTim, f->TxtClaveLlave, f->TxtSMTPPAss})
        QVERIFY(e->text().isEmpty());
    QCOMPARE(f->TxtSMTPServer->text(), u"smtp.example.com"_s);
}

// Mode 3 saves the provider-built fields. txtcuenta lands in id 72, the same id that TxtUsuarioTim
// fills in mode 6.
void TestFrmConfigFactura::saveProviderBuilt() {
    write(69, u"3"_s);
    auto f = form();
    QVERIFY(f->RbCFDi->isChecked());
    QCOMPARE(f->txtrfc->text(), u"PRV010101AAA"_s);
    // The seeded provider password is not shown. Because the box is left empty, the stored
    // "viejo-73" survives the save.
    QVERIFY(f->txtpass->text().isEmpty());
    QCOMPARE(f->TxtLugar->text(), u"64000"_s);
    f->txtcuenta->setText(u"cuenta-rac"_s);
    f->txtiva->setText(u"16.5"_s);
    f->TxtLugar->setText(u"01000"_s);
    f->BitBtn4->click();
    QCOMPARE(m_dialogs->lastMessage(), u"Cambios Guardados!"_s);
    const QSqlDatabase db = m_db->db();
    QCOMPARE(stored(db, 72), u"cuenta-rac"_s);
    QCOMPARE(core::readSetting(db, 73, m_install->dir()), u"viejo-73"_s);
    QCOMPARE(stored(db, 9), u"01000"_s);
    QCOMPARE(m_cache.ConfLugarDeExp, u"01000"_s);
    QCOMPARE(m_cache.ConfIva, 16.5);
    // Certificate, key and mail settings untouched.
    QVERIFY(stored(db, 147).isEmpty());
    QVERIFY(stored(db, 152).isEmpty());
    QCOMPARE(core::readSetting(db, 156, m_install->dir()), u"viejo-156"_s);
}

// A tax rate that is not a number aborts the whole save. The user typed alongside it is not stored
// either, and the cache keeps 16.
void TestFrmConfigFactura::taxRateNotANumber() {
    auto f = form();
    f->TxtUsuarioTim->setText(u"otro"_s);
    f->TxtIVAtim->setText(u"dieciseis"_s);
    f->BitBtn4->click();
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().first().kind, FakeDialogs::Kind::Error);
    // The error message quotes the rejected text.
    QVERIFY(m_dialogs->lastMessage().contains(u"dieciseis"_s));
    QCOMPARE(stored(m_db->db(), 70), u"16"_s);
    QVERIFY(stored(m_db->db(), 72).isEmpty());
    QCOMPARE(m_cache.ConfIva, 16.0);
}

// The last column is a fragment the error message must contain.
void TestFrmConfigFactura::keyCheckedBeforeSaving_data() {
    QTest::addColumn<QString>("certificado"); // empty: the tax authority's test certificate
    QTest::addColumn<QString>("llave");       // empty: its key
    QTest::addColumn<QString>("clave");       // typed
    QTest::addColumn<QString>("fragmento");
    QTest::newRow("wrong password") << QString() << QString() << u"equivocada"_s
                                    << u"La clave de la llave privada fue incorrecta"_s;
    // init stored "viejo-149" as the key password, which does not open the key, so leaving the box
    // empty must also be refused.
    QTest::newRow("stored password wrong, none typed")
        << QString() << QString() << QString() << u"La clave de la llave privada fue incorrecta"_s;
    QTest::newRow("key of another certificate")
        << QString() << u"otra.key"_s << u"12345678a"_s << u"no corresponde al certificado"_s;
    QTest::newRow("expired certificate")
        << u"vencido.cer"_s << u"vencido.key"_s << u"12345678a"_s << u"venció"_s;
}

// A wrong password, a key of another certificate or an expired certificate is
// refused when the settings are saved: nothing is stored, so the first invoice
// does not find out.
void TestFrmConfigFactura::keyCheckedBeforeSaving() {
    QFETCH(QString, certificado);
    QFETCH(QString, llave);
    QFETCH(QString, clave);
    QFETCH(QString, fragmento);
    // The generated pairs live in a temporary folder. "otra" is valid from a year ago to a year
    // ahead, while "vencido" expired a day ago. A non-empty llave shows that generation worked.
    QTemporaryDir carpeta;
    const QDateTime ahora = QDateTime::currentDateTime();
    QVERIFY(!vt::test::crearCsd(carpeta.path(), u"otra"_s, ahora.addYears(-1), ahora.addYears(1), "12345678a")
                 .llave.isEmpty());
    QVERIFY(
        !vt::test::crearCsd(carpeta.path(), u"vencido"_s, ahora.addYears(-4), ahora.addDays(-1), "12345678a")
             .llave.isEmpty());
    // An empty name picks the tax authority's test file, and any other name picks the generated
    // file of that name.
    const auto ruta = [&](const QString& nombre, const QString& sat) {
        return nombre.isEmpty() ? satDir() + sat : carpeta.filePath(nombre);
    };
    auto f = form();
    f->TxtUsuarioTim->setText(u"usuario-tim"_s);
    f->TxtCer->setText(ruta(certificado, u"EKU9003173C9.cer"_s));
    f->TxtKey->setText(ruta(llave, u"EKU9003173C9.key"_s));
    f->TxtClaveLlave->setText(clave);
    f->BitBtn4->click();
    // Exactly one error is raised. The checks below then confirm that the key password, the paths
    // and the user were all left as they were.
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().first().kind, FakeDialogs::Kind::Error);
    QVERIFY2(m_dialogs->lastMessage().contains(fragmento), qPrintable(m_dialogs->lastMessage()));
    const QSqlDatabase db = m_db->db();
    QCOMPARE(core::readSetting(db, core::setting::PasswordLlave, m_install->dir()), u"viejo-149"_s);
    QVERIFY(stored(db, 147).isEmpty());
    QVERIFY(stored(db, 148).isEmpty());
    QVERIFY(stored(db, 72).isEmpty());
}

// Check boxes are written at the click, without saving. A second click stores "0" and clears the
// cache flag.
void TestFrmConfigFactura::checkBoxesWrittenAtClick() {
    auto f = form();
    QVERIFY(!f->ChkTLS->isChecked());
    f->ChkTLS->click();
    f->ChkTim15->click();
    QCOMPARE(stored(m_db->db(), 32), u"1"_s);
    QCOMPARE(stored(m_db->db(), 162), u"1"_s);
    QVERIFY(m_cache.ConfUsarTLS && m_cache.ConfCnn2015);
    f->ChkTLS->click();
    QCOMPARE(stored(m_db->db(), 32), u"0"_s);
    QVERIFY(!m_cache.ConfUsarTLS);
}

void TestFrmConfigFactura::certificateChosen() {
    auto f = form();
    const QString cer = QDir(m_install->dir()).filePath(u"Certificados/emisor.cer"_s);
    // Queues answers for the next two file dialogs. The first returns the path, and the empty
    // second one acts as a cancel.
    m_dialogs->answerFile(cer).answerFile(QString());
    f->BtnCer->click();
    // The box may hold native separators, so they are normalised before comparing.
    QCOMPARE(QDir::fromNativeSeparators(f->TxtCer->text()), cer);
    f->TxtKey->setText(u"antes.key"_s);
    f->BtnKey->click(); // cancelled: the box keeps its text
    QCOMPARE(f->TxtKey->text(), u"antes.key"_s);
    // No answers remain, which proves both buttons opened a dialog.
    QCOMPARE(m_dialogs->pendingAnswers(), 0);
}

// Workstations that share the database install into folders of their own: a
// certificate or key chosen inside the installation folder is found inside the
// folder of whichever workstation reads it; a path elsewhere is kept as it is.
void TestFrmConfigFactura::certificateFoundOnEveryWorkstation_data() {
    // Rows describe paths with placeholders that the test replaces with real folders.
    QTest::addColumn<QString>("chosen");    // "@" stands for the first workstation's folder
    QTest::addColumn<QString>("elsewhere"); // read on a second workstation; "@" its folder
    QTest::newRow("inside the installation")
        << u"@/Certificados/emisor.cer"_s << u"@/Certificados/emisor.cer"_s;
    QTest::newRow("in a subfolder") << u"@/Certificados/2024/../2025/emisor.cer"_s
                                    << u"@/Certificados/2025/emisor.cer"_s;
    QTest::newRow("typed relative") << u"Certificados/emisor.cer"_s << u"@/Certificados/emisor.cer"_s;
    QTest::newRow("outside") << u"%/emisor.cer"_s << u"%/emisor.cer"_s; // "%": a folder of no installation
    QTest::newRow("a folder named alike") << u"@2/emisor.cer"_s << u"#2/emisor.cer"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestFrmConfigFactura::certificateFoundOnEveryWorkstation() {
    QFETCH(QString, chosen);
    QFETCH(QString, elsewhere);
    const QString first = m_install->dir();
    QTemporaryDir second;
    QTemporaryDir outside;
    // In elsewhere, '#' is mapped to the first folder before '@' is mapped to the second. "#2"
    // thus becomes a sibling whose name only starts like the first folder's, as in the "a folder
    // named alike" row.
    chosen.replace(u'@', first).replace(u'%', outside.path());
    elsewhere.replace(u"#"_s, first).replace(u'@', second.path()).replace(u'%', outside.path());

    // The settings keep only a certificate and key that open together: the
    // tax authority's test pair is placed where the clerk chooses it.
    const QString keyChosen = chosen.isEmpty() ? QString() : chosen.chopped(4) + u".key"_s;
    // Holds a folder created outside both temporary folders, which nothing else would delete.
    std::optional<QDir> alike;
    if (!chosen.isEmpty()) {
        // A relative path is resolved against the first folder, and cleanPath folds "2024/.." so
        // that only Certificados/2025 gets created.
        const QString cerPath = QDir::cleanPath(QDir(first).absoluteFilePath(chosen));
        QVERIFY(QDir().mkpath(QFileInfo(cerPath).absolutePath()));
        // Testing with a trailing '/' keeps the alike folder, which shares the first folder's name
        // as a prefix, from counting as inside it.
        if (!cerPath.startsWith(first + u'/') && !cerPath.startsWith(outside.path()))
            alike.emplace(QFileInfo(cerPath).absolutePath()); // removed below
        // QFile::copy does not overwrite an existing file, so any old copy is removed first.
        QFile::remove(cerPath);
        QVERIFY(QFile::copy(satDir() + u"EKU9003173C9.cer"_s, cerPath));
        const QString keyPath = QDir::cleanPath(QDir(first).absoluteFilePath(keyChosen));
        QFile::remove(keyPath);
        QVERIFY(QFile::copy(satDir() + u"EKU9003173C9.key"_s, keyPath));
    }
    // Removes the alike folder even when a failed check returns early.
    const auto quitar = qScopeGuard([&] {
        if (alike)
            alike->removeRecursively();
    });

    auto f = form();
    QVERIFY(f->RB33->isChecked());
    f->TxtCer->setText(chosen);
    f->TxtKey->setText(keyChosen);
    f->TxtClaveLlave->setText(chosen.isEmpty() ? QString() : u"12345678a"_s);
    f->BitBtn4->click();
    QCOMPARE(m_dialogs->lastMessage(), u"Cambios Guardados!"_s);

    const QSqlDatabase db = m_db->db();
    const QString key = elsewhere.isEmpty() ? QString() : elsewhere.chopped(4) + u".key"_s;
    // Read with the second folder as the installation: a path inside the first one moves with it,
    // a path outside is kept, and an empty path stays empty.
    QCOMPARE(core::readSetting(db, core::setting::ArchivoCertificado, second.path()), elsewhere);
    QCOMPARE(core::readSetting(db, core::setting::ArchivoLlave, second.path()), key);
    // The first workstation still finds its own files.
    if (!chosen.isEmpty())
        QCOMPARE(core::readSetting(db, core::setting::ArchivoCertificado, first),
                 QDir::cleanPath(QDir(first).absoluteFilePath(chosen)));
    // The second workstation's dialog shows its own path.
    TFrmConfigFactura otra(ContextoConfigFactura{db, &m_cache, second.path()});
    // A second form shares the database and cache but gets the second folder, so its certificate
    // box must show that folder's path.
    otra.show();
    QCOMPARE(otra.TxtCer->text(), elsewhere);
}

// Each radio button selects template paths under Reportes. The provider-built mode has none, and
// only RB33 has a payments template.
void TestFrmConfigFactura::templates() {
    auto f = form();
    const QDir reportes(QDir(m_install->dir()).filePath(u"Reportes"_s));
    const struct {
        QRadioButton* boton;
        QString formato;
        QString pagos;
    } casos[] = {
        {f->RbCBB, reportes.filePath(u"FacturaCB.vtr"_s), {}},
        {f->RbCFDi, {}, {}},
        {f->RBT, reportes.filePath(u"CFDi.vtr"_s), {}},
        {f->RB33, reportes.filePath(u"CFDI33.vtr"_s), reportes.filePath(u"CFDI33Pagos.vtr"_s)},
    };
    // Clicks the buttons in turn and checks the template paths right after each one.
    for (const auto& c : casos) {
        c.boton->click();
        QCOMPARE(f->plantillaFormato(), c.formato);
        QCOMPARE(f->plantillaPagos(), c.pagos);
    }
}

void TestFrmConfigFactura::ribbonCommand() {
    // Commands must be registered before the handler lookup can find this one.
    vt::invoicing::forms::registerCommands();
    QVERIFY(core::forms::hasCommandHandler(u"Configuración Facturación"_s));
}

// Each "Seleccionar..." comes right after its path box; the key's password after both.
void TestFrmConfigFactura::tabWalksThePathsInOrder() {
    auto f = form();
    // Focus and Tab only move inside an active window. PnTimbrado is visible because init seeds
    // mode 6.
    QApplication::setActiveWindow(f.get());
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    QVERIFY(f->PnTimbrado->isVisible());
    f->TxtCer->setFocus();
    // Each Tab is sent to whichever widget has focus, and focus must land on the next widget in
    // this list.
    for (QWidget* siguiente : QList<QWidget*>{f->BtnCer, f->TxtKey, f->BtnKey, f->TxtClaveLlave}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), siguiente);
    }
}

VT_DB_TEST_MAIN_WIDGETS(TestFrmConfigFactura)
#include "tst_frm_config_factura.moc"
