// The real package, as scripts/make-package.sh makes it, made by one user and
// installed by another: the installed program opens the installing user's database.
#include "installer/forms/frm_instalacion.h"
#include "installer/forms/messages.h"
#include "installer/paths.h"
#include "package_fixture.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QTest>

namespace {

// The templates an installation gets, as the installation list names them.
const char* const kTemplates[] = {"BalanceGeneral",
                                  "CatalogoDePartes",
                                  "CatalogoDePartesCodParte",
                                  "CatExcel",
                                  "CorteDeCaja",
                                  "Cotizacion",
                                  "Devolucion",
                                  "Existencias",
                                  "FacturaPI",
                                  "FacturaPIguia",
                                  "FlujoDeEfectivo",
                                  "Ganancias",
                                  "GuiaDespacho",
                                  "MaximosyMinimos",
                                  "Mercancias",
                                  "MovimientoFinanzas",
                                  "NotaPI",
                                  "PagosXVencimiento",
                                  "PopFamilias",
                                  "Resurtido",
                                  "ResurtidoVentas",
                                  "ResurtidoVentasxProveedor",
                                  "ResurtidoxProveedor",
                                  "Ventas",
                                  "EtiquetasCB",
                                  "ComprobanteCompras",
                                  "Egresos",
                                  "EstadoDeCuenta",
                                  "EstadoDeCuentaxPagar",
                                  "HistorialDePagos",
                                  "MovCuentas",
                                  "OrdenDeCompraMexico",
                                  "CancelacionMini",
                                  "CFDi",
                                  "CFDi33",
                                  "FacturaCB",
                                  "VentasXCliente",
                                  "VentasxClientexFamilia",
                                  "VentasxClientexMes",
                                  "Traspaso",
                                  "ComprasXProducto",
                                  "PagosAProveedores",
                                  "VentasXProducto",
                                  "DetallesNotas",
                                  "DetallesNotasConProductos",
                                  "NotaPICredito",
                                  "NotaPagoCredito",
                                  "ControlDeCredito",
                                  "ComVendedores"};

// Takes the installer's dialogs for one Setup run: every question is answered yes, and each
// information and warning text is kept in the order shown so the test can check what the cashier
// was told.
class AnswerYes final : public installer::Messages {
public:
    // runSetup requires warnings to stay empty and hands informations back to the test, where the
    // first is the administrator notice and the second the installed notice.
    QStringList informations, warnings;
    bool question(QWidget*, const QString&) override { return true; }
    void information(QWidget*, const QString& text) override { informations << text; }
    void warning(QWidget*, const QString& text) override { warnings << text; }
};

// Sets environment variables for as long as it lives (an empty value unsets one).
class Environment {
public:
    // Records the name's current value and whether it was set before changing it, so the
    // destructor can put it back; an empty value unsets the variable rather than setting it empty.
    void set(const char* name, const QString& value) {
        m_old.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    // Restores in reverse order so a name set twice ends at its first recorded value: setting HOME
    // to a and then b records [original, a], and undoing b then a leaves the original.
    ~Environment() {
        for (auto it = m_old.crbegin(); it != m_old.crend(); ++it)
            it->wasSet ? qputenv(it->name, it->value) : qunsetenv(it->name);
    }

private:
    // Only the pointer to the name is kept, so the name must outlive the Environment; every call
    // in this file passes a string literal.
    struct Old {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Old> m_old;
};

// Copies the test's own environment, points HOME at the given folder and drops the four overrides,
// so a child process finds its folders from HOME alone, as a fresh login of that user would.
QProcessEnvironment userEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char* v : {"VORLIM_HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(v));
    return env;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs the whole life of a package: the administrator builds it, the cashier installs it twice
    // (fresh, then over an older store) and the installed program is started each time; everything
    // lives under one QTemporaryDir that is removed when the test ends.
    void madeByOneUserInstalledByAnother() {
        const QString src = qEnvironmentVariable("VORLIM_SOURCE_DIR");
        const QString bin = qEnvironmentVariable("VORLIM_BINARY_DIR");
        QTemporaryDir tmp;
        const QString admin = tmp.filePath(QStringLiteral("administrador"));
        const QString cashier = tmp.filePath(QStringLiteral("cajero"));
        const QString package = tmp.filePath(QStringLiteral("paquete"));
        // Both home folders must exist before a process or Setup is run in them.
        QVERIFY(QDir().mkpath(admin) && QDir().mkpath(cashier));

        // The administrator makes the package.
        QProcess make;
        QProcessEnvironment adminEnv = userEnvironment(admin);
        // The password the package is built with; after installing, the test checks that the
        // cashier's database does not accept it.
        adminEnv.insert(QStringLiteral("VORLIM_ADMIN_PASSWORD"), QStringLiteral("admin"));
        make.setProcessEnvironment(adminEnv);
        make.setWorkingDirectory(admin);
        make.setProcessChannelMode(QProcess::MergedChannels);
        // The script gets the build folder and the output folder as arguments and runs in the
        // administrator's home, so any leak of that path would show in the package.
        make.start(QStringLiteral("bash"), {src + QStringLiteral("/scripts/make-package.sh"), bin, package});
        // Up to four minutes for the build; with merged channels, the failure message carries both
        // standard output and standard error.
        QVERIFY(make.waitForFinished(240000));
        QVERIFY2(make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0,
                 make.readAll().constData());

        // It names no folder of the administrator's, and carries every template.
        QDirIterator files(package, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString f = files.next();
            QVERIFY2(!PackageFixture::read(f).contains(QFile::encodeName(admin)), qPrintable(f));
        }
        for (const char* t : kTemplates)
            QVERIFY2(QFileInfo::exists(package + QStringLiteral("/SetupFiles/Reportes/") +
                                       QLatin1StringView(t) + QStringLiteral(".vtr")),
                     t);

        // The package's empty database is readable by its maker only.
        QCOMPARE(PackageFixture::mode(package + QStringLiteral("/trashdll.dll")), mode_t(0600));

        // The cashier runs Setup from the package's folder.
        const auto runSetup = [&](QStringList* informations) {
            // Declared inside the lambda so HOME and the overrides are restored whenever the
            // lambda returns, including when a QVERIFY inside it returns early.
            Environment env;
            env.set("HOME", cashier);
            for (const char* v : {"VORLIM_HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR", "XDG_DATA_HOME"})
                env.set(v, {});
            // Setup reads the package from the current directory, so the test's own directory is
            // saved to be restored afterwards.
            const QString cwd = QDir::currentPath();
            QVERIFY(QDir::setCurrent(package));
            AnswerYes msgs;
            // msgs is a local of the lambda, so the hook is reset to nullptr below before msgs
            // goes out of scope.
            installer::setMessages(&msgs);
            {
                // The layout is computed here, after HOME has been switched, so it is the
                // cashier's layout and not the test's.
                TFrminstalacion w(installer::currentUserLayout());
                w.show();
                // The test relies on the install being done when the click returns; the inner
                // block destroys the window before the message hook is cleared.
                QTest::mouseClick(w.ImgInstalar, Qt::LeftButton);
            }
            installer::setMessages(nullptr);
            QDir::setCurrent(cwd);
            QCOMPARE(msgs.warnings, QStringList());
            *informations = msgs.informations;
        };
        QStringList said;
        runSetup(&said);
        // QVERIFY and QCOMPARE inside the lambda only leave the lambda, so the test has to check
        // for failure itself before going on.
        if (QTest::currentTestFailed())
            return;
        const QString installed = cashier + QStringLiteral("/Vorlim_Tamberio_2");
        const QString db = installed + QStringLiteral("/Db/Vorlim_Autopartes_DB.sqlite");
        QVERIFY(QFileInfo::exists(db));
        QCOMPARE(PackageFixture::mode(db), mode_t(0600));
        // The cashier is told once how the administrator logs in: a password of
        // this install's own, not the one the package was made with.
        QCOMPARE(said.size(), 2);
        QCOMPARE(said.at(1), TFrminstalacion::msgInstalado());
        // The administrator notice is split at its blank line; its second part is the password
        // generated for this install, and parts.size() > 1 guards the at(1) calls that follow.
        const QStringList parts = said.at(0).split(QStringLiteral("\n\n"));
        QVERIFY2(parts.size() > 1 && said.at(0) == TFrminstalacion::msgAdministrador(parts.at(1)),
                 qPrintable(said.at(0)));
        const QString hash =
            scalarOf(db, QStringLiteral("SELECT Password FROM tblcat_usuarios WHERE Id = 1")).toString();
        // The stored hash of user 1 accepts the announced password and rejects the one the package
        // was built with.
        QVERIFY(vt::verifyPassword(parts.at(1), hash));
        QVERIFY(!vt::verifyPassword(QStringLiteral("admin"), hash));

        // The shortcut on the cashier's desktop starts the installed program, which
        // opens the cashier's database (twice as the local file, once as the shared
        // one that BaseDeDatos.ini names) and waits at the login; it is stopped there.
        const Shortcut s = readShortcut(cashier + QStringLiteral("/Desktop/Vorlim Tamberioa 2.desktop"));
        // The shortcut's command is needed to start the program, and its working folder must be
        // the install folder.
        QVERIFY(!s.exec.isEmpty());
        QCOMPARE(s.path, installed);
        QProcess program;
        QProcessEnvironment env = userEnvironment(cashier);
        // Offscreen needs no display, and the logging rule turns on the database debug category
        // whose "opened" lines are counted below.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vorlim.db.debug=true"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(s.path);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(s.exec.first(), s.exec.mid(1));
        QVERIFY(program.waitForStarted());
        // The exact line the program writes when it opens the cashier's SQLite file; any output of
        // the refused category counts as a failure.
        const QByteArray opened = "opened \"sqlite:" + QFile::encodeName(db) + '"';
        const QByteArray refused = "vorlim.core:";
        QByteArray out;
        const QDeadlineTimer deadline(60000);
        // Stops at three opens, at a refusal, when the program exits or after 60 seconds; each
        // wait is at most 100 ms, so the deadline is checked often.
        while (out.count(opened) < 3 && !out.contains(refused) && program.state() != QProcess::NotRunning &&
               !deadline.hasExpired()) {
            program.waitForReadyRead(100);
            out += program.readAll();
        }
        // The program is waiting at the login and would not end by itself; output read after it
        // has finished is added so nothing written late is missed.
        program.kill();
        program.waitForFinished();
        out += program.readAll();
        // Exactly three opens: a fourth, or a refusal, fails the test and prints the whole output.
        QVERIFY2(out.count(opened) == 3 && !out.contains(refused), out.constData());

        // A year later the store, made by the previous version and holding its
        // data, gets this package again: the program starts on the store's own
        // database, upgraded, and the tool beside it finds nothing left to do.
        QVERIFY(QFile::remove(db));
        // The fresh database is replaced by one in the previous version's format that holds the
        // product BAL1, so the second Setup has to upgrade it in place.
        makePreviousStore(db);
        // said is overwritten, so the checks below concern the second install only.
        runSetup(&said);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(said.size(), 2);
        QVERIFY2(said.at(0).contains(u"se actualizó a esta versión"), qPrintable(said.at(0)));
        QCOMPARE(said.at(1), TFrminstalacion::msgInstalado());
        // The store's data survives the upgrade.
        QCOMPARE(
            scalarOf(db, QStringLiteral("SELECT Parte FROM tblcat_productos WHERE Id = 'BAL1'")).toString(),
            QStringLiteral("Balata delantera"));
        QProcess tool;
        tool.setProcessEnvironment(userEnvironment(cashier));
        tool.setProcessChannelMode(QProcess::MergedChannels);
        // A second upgrade by the installed tool must succeed with exit code 0; according to the
        // comment above, there should be nothing left for it to do.
        tool.start(
            installed + QStringLiteral("/vorlim-dbinit"),
            {QStringLiteral("--upgrade"), QStringLiteral("--folder"), installed + QStringLiteral("/Db")});
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
                 tool.readAll().constData());
        // The QProcess is reused after being killed, and out is cleared so only the second start's
        // lines are counted.
        program.start(s.exec.first(), s.exec.mid(1));
        QVERIFY(program.waitForStarted());
        out.clear();
        const QDeadlineTimer again(60000);
        while (out.count(opened) < 3 && !out.contains(refused) && program.state() != QProcess::NotRunning &&
               !again.hasExpired()) {
            program.waitForReadyRead(100);
            out += program.readAll();
        }
        program.kill();
        program.waitForFinished();
        out += program.readAll();
        QVERIFY2(out.count(opened) == 3 && !out.contains(refused), out.constData());
    }
};

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
