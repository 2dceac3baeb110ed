// The installation's secret files: the key file and the settings file holding
// the database password are readable by their owner only from the moment they
// appear, and nothing is protected without fresh random bytes.
#include "core/install_settings.h"
#include "core/secrets.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// The file whose mode is noted whenever anything changes a file's mode, and the
// modes it had then that let others read it.
QByteArray g_watched;
QList<mode_t> g_openModes;
bool g_randomFails = false;

void noteWatchedMode() {
    struct stat st {};
    if (!g_watched.isEmpty() && ::stat(g_watched.constData(), &st) == 0 && (st.st_mode & 077))
        g_openModes << (st.st_mode & 0777);
}

template <typename Fn> Fn real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

// Spies on every change of a file's mode, and can make the random source fail.
extern "C" {
int chmod(const char* path, mode_t mode) noexcept {
    noteWatchedMode();
    static const auto fn = real<int (*)(const char*, mode_t)>("chmod");
    return fn(path, mode);
}
int fchmod(int fd, mode_t mode) noexcept {
    noteWatchedMode();
    static const auto fn = real<int (*)(int, mode_t)>("fchmod");
    return fn(fd, mode);
}
int fchmodat(int dir, const char* path, mode_t mode, int flags) noexcept {
    noteWatchedMode();
    static const auto fn = real<int (*)(int, const char*, mode_t, int)>("fchmodat");
    return fn(dir, path, mode, flags);
}
int RAND_bytes(unsigned char* buf, int num) {
    if (g_randomFails)
        return 0;
    static const auto fn = real<int (*)(unsigned char*, int)>("RAND_bytes");
    return fn(buf, num);
}
}

class TestSecrets : public QObject {
    Q_OBJECT
    mode_t m_umask = 0;

private Q_SLOTS:
    void init() {
        m_umask = ::umask(022); // the usual one, which leaves new files readable by others
        g_watched.clear();
        g_openModes.clear();
        g_randomFails = false;
    }
    void cleanup() {
        ::umask(m_umask);
        g_watched.clear();
        g_randomFails = false;
    }

    void keyFileIsPrivateFromTheStart() {
        QTemporaryDir dir;
        const QString key = dir.filePath(core::Secrets::keyFileName());
        g_watched = QFile::encodeName(key);
        core::Secrets::ensureKeyFile(dir.path());
        QCOMPARE(modeOf(key), mode_t(0600));
        QCOMPARE(g_openModes, QList<mode_t>());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{core::Secrets::keyFileName()});

        // Made once: a second start keeps it, and what it protected stays readable.
        const core::Secrets secrets(dir.path());
        const QString stored = secrets.protect(QStringLiteral("clave del SAT"));
        QFile f(key);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        core::Secrets::ensureKeyFile(dir.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(secrets.reveal(stored), QStringLiteral("clave del SAT"));
    }

    void nothingWithoutRandomBytes() {
        QTemporaryDir dir;
        g_randomFails = true;
        QVERIFY_THROWS_EXCEPTION(vt::BusinessError, core::Secrets::ensureKeyFile(dir.path()));
        QVERIFY(!QFileInfo::exists(dir.filePath(core::Secrets::keyFileName())));

        g_randomFails = false;
        core::Secrets::ensureKeyFile(dir.path());
        const core::Secrets secrets(dir.path());
        g_randomFails = true;
        QVERIFY_THROWS_EXCEPTION(vt::BusinessError, secrets.protect(QStringLiteral("clave del SAT")));
    }

    // Vorlim.ini holds the database password.
    void settingsFileIsPrivate_data() {
        QTest::addColumn<QByteArray>("earlier"); // the file before, none when empty
        QTest::addColumn<bool>("setValue");      // a value written after the defaults
        QTest::newRow("first start") << QByteArray() << false;
        QTest::newRow("first start, a value written") << QByteArray() << true;
        QTest::newRow("left readable by an earlier version")
            << QByteArray("[BaseDeDatos]\nPassword=x\n") << false;
        QTest::newRow("left readable, a value written") << QByteArray("[BaseDeDatos]\nPassword=x\n") << true;
    }
    void mailPasswordStoredEncrypted_data();
    void mailPasswordStoredEncrypted();
    void plainMailPasswordRefused();

    void settingsFileIsPrivate() {
        QFETCH(QByteArray, earlier);
        QFETCH(bool, setValue);
        QTemporaryDir dir;
        const QString path = dir.filePath(core::InstallSettings::fileName());
        if (!earlier.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
            f.close();
            QCOMPARE(modeOf(path), mode_t(0644));
        }
        core::InstallSettings::writeDefaultsIfMissing(dir.path());
        QCOMPARE(modeOf(path), mode_t(0600));
        if (setValue) {
            core::InstallSettings(dir.path())
                .setValue(QStringLiteral("CorreoAlterno/Password"), QStringLiteral("secreto"));
            QCOMPARE(modeOf(path), mode_t(0600));
        }
        const core::InstallSettings s(dir.path());
        // No database password ships with the program: the server's own files answer.
        QCOMPARE(s.value(QStringLiteral("BaseDeDatos/Password")),
                 earlier.isEmpty() ? QString() : QStringLiteral("x"));
        QCOMPARE(s.value(QStringLiteral("CorreoAlterno/Password")),
                 setValue ? QStringLiteral("secreto") : QString());
    }
};

// The fallback mail password is written encrypted by the program's option,
// read from its input; one written in the clear by hand is refused.
void TestSecrets::mailPasswordStoredEncrypted_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("the fallback mail password")
        << QStringLiteral("CorreoAlterno/Password") << QByteArray("s3creto ñ\n") << 0;
    QTest::newRow("the database password")
        << QStringLiteral("BaseDeDatos/Password") << QByteArray("pg-clave\r\n") << 0;
    QTest::newRow("nothing typed") << QStringLiteral("CorreoAlterno/Password") << QByteArray("\n") << 1;
    QTest::newRow("not a secret of the file") << QStringLiteral("Soporte/Correo") << QByteArray("x\n") << 1;
}

void TestSecrets::mailPasswordStoredEncrypted() {
    QFETCH(QString, key);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QBuffer in(&input);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QString mensaje;
    QCOMPARE(core::InstallSettings::storeSecretFromInput(dir.path(), key, in, mensaje), exitCode);
    QVERIFY(!mensaje.isEmpty());
    const core::InstallSettings s(dir.path());
    const QByteArray plain = input.trimmed();
    if (exitCode != 0) {
        QVERIFY(s.value(key).isEmpty());
        return;
    }
    QVERIFY(core::Secrets::isProtected(s.value(key)));
    QVERIFY(!s.value(key).contains(QString::fromUtf8(plain)));
    QCOMPARE(modeOf(s.filePath()), mode_t(0600));
    QCOMPARE(key.startsWith(u"Correo") ? s.fallbackMailPassword() : s.databasePassword(),
             QString::fromUtf8(plain));
}

void TestSecrets::plainMailPasswordRefused() {
    QTemporaryDir dir;
    core::InstallSettings s(dir.path());
    s.setValue(QStringLiteral("CorreoAlterno/Password"), QStringLiteral("a-la-vista"));
    try {
        s.fallbackMailPassword();
        QFAIL("a password in the clear was used");
    } catch (const vt::BusinessError& e) {
        QVERIFY2(e.message().contains(core::InstallSettings::secretOption()) &&
                     !e.message().contains(QStringLiteral("a-la-vista")),
                 qPrintable(e.message()));
    }
    s.setValue(QStringLiteral("CorreoAlterno/Password"), QString());
    QCOMPARE(s.fallbackMailPassword(), QString());
}

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
