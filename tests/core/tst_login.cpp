/*
 * Tests core::login's three calls against a fresh temporary database for every test: entrar finds
 * a user by login name and checks the password, cambiarUsuario checks the password of a user
 * chosen by id, and usuarios lists the users. init inserts a fixed set of users through addUser
 * and records their ids under short keys in m_ids, so each data row can name the user it expects.
 * A row either expects a UsuarioSesion with that id or a vt::BusinessError whose message equals
 * one of core::login's message functions. The last group seeds a hash in an older stored form and
 * checks that only a successful check rewrites it.
 */
#include "core/login.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/passwords.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QTest>

using vt::db::Query;

namespace {
// Inserts one row into tblcat_usuarios and returns its Id from the RETURNING clause. The stored
// password text is written as given, whether a hash or plain text, so a test can store a value
// that never came from hashPassword.
qint64 addUser(const QSqlDatabase& db, const QString& nombre, const QString& login, const QString& stored) {
    return Query(db, QStringLiteral("INSERT INTO tblcat_usuarios (Nombre, Usuario, Password) "
                                    "VALUES (:n, :u, :p) RETURNING Id"))
        .bind(QStringLiteral("n"), nombre)
        .bind(QStringLiteral("u"), login)
        .bind(QStringLiteral("p"), stored)
        .insertReturningId();
}

// Reads back the raw Password column of one user, so a test can see whether a login rewrote it.
QString storedPassword(const QSqlDatabase& db, qint64 id) {
    return Query(db, QStringLiteral("SELECT Password FROM tblcat_usuarios WHERE Id = :id"))
        .bind(QStringLiteral("id"), id)
        .scalar()
        .toString();
}

// Stored by an earlier version: the first form of the hash, 60,000 iterations, password "Clave1".
const QString kEarlierHash = QStringLiteral(
    "pbkdf2-sha256$60000$AQIDBAUGBwgJCgsMDQ4PEA==$ZyK5Rjb+m0z5PS2wsfp8dyuK0w1FOIAiNNqAL7KRCmo=");
} // namespace

// Each private slot runs as a test, and init and cleanup wrap every test function and every data
// row, so each starts from a new database holding the same users.
class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Many users are hashed here: at the cost of the real hashes this test would take minutes.
    void initTestCase() { vt::setPasswordIterationsForTests(1000); }
    void init();
    // Dropping the temporary database after each test keeps rows added inside a test, such as the
    // user "vieja", out of the next one.
    void cleanup() { m_db.reset(); }
    void entrar_data();
    void entrar();
    void cambiarUsuario_data();
    void cambiarUsuario();
    void userListByLoginName();
    void earlierHashRenewedOnSuccess_data();
    void earlierHashRenewedOnSuccess();

private:
    // Owned here and rebuilt by init before each test.
    std::unique_ptr<vt::test::TempDatabase> m_db;
    // value() returns 0 for a missing key; the refused rows never reach the id comparison, so
    // their empty user key is harmless.
    QHash<QString, qint64> m_ids;
};

void TestLogin::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    const QSqlDatabase db = m_db->db();
    // Id 1 is not inserted here: the administrator is expected to exist already in the new
    // database, with vt::test::adminPassword() as its password.
    m_ids = {{QStringLiteral("admin"), 1}};
    m_ids[QStringLiteral("juan")] = addUser(db, QStringLiteral("Juan Pérez"), QStringLiteral("Juan"),
                                            vt::hashPassword(QStringLiteral("Clave1")));
    // "ÑOÑO" differs from "ñoño" only in the case of accented letters, so the row with "ñoño"
    // shows that the case-blind match also folds non-ASCII letters.
    m_ids[QStringLiteral("nono")] =
        addUser(db, QStringLiteral("Ñoño"), QStringLiteral("ÑOÑO"), vt::hashPassword(QStringLiteral("x y")));
    // "caja" and "CAJA" are the same login name once case is ignored. The duplicate rows show that
    // entrar settles on the first one, so caja2's password "dos" fails at login, while
    // cambiarUsuario, which goes by id, accepts it.
    m_ids[QStringLiteral("caja1")] = addUser(db, QStringLiteral("Caja Uno"), QStringLiteral("caja"),
                                             vt::hashPassword(QStringLiteral("uno")));
    m_ids[QStringLiteral("caja2")] = addUser(db, QStringLiteral("Caja Dos"), QStringLiteral("CAJA"),
                                             vt::hashPassword(QStringLiteral("dos")));
    // The hash of an empty string, so typing nothing matches this user; admin with an empty
    // password is still refused.
    m_ids[QStringLiteral("vacio")] =
        addUser(db, QStringLiteral("Sin Clave"), QStringLiteral("vacio"), vt::hashPassword(QString()));
    // Stored as the plain text "texto" rather than a hash, so typing exactly that text must still
    // be refused.
    m_ids[QStringLiteral("plano")] =
        addUser(db, QStringLiteral("Texto Plano"), QStringLiteral("plano"), QStringLiteral("texto"));
}

void TestLogin::entrar_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("user");  // who logs in; empty when refused
    QTest::addColumn<QString>("error"); // the message when refused
    const QString badUser = core::login::msgUsuarioIncorrecto();
    const QString badPass = core::login::msgPasswordIncorrecto();
    // An empty error column marks a row where the login must succeed.
    QTest::newRow("administrator") << "admin" << vt::test::adminPassword() << "admin"
                                   << "";
    QTest::newRow("login name in any case") << "jUAN"
                                            << "Clave1"
                                            << "juan"
                                            << "";
    QTest::newRow("accented login name in any case") << "ñoño"
                                                     << "x y"
                                                     << "nono"
                                                     << "";
    QTest::newRow("password case counts") << "juan"
                                          << "clave1"
                                          << "" << badPass;
    QTest::newRow("password blanks count") << "ÑOÑO"
                                           << "x y "
                                           << "" << badPass;
    QTest::newRow("unknown user") << "pedro"
                                  << "Clave1"
                                  << "" << badUser;
    // The leading blank is not trimmed, so " juan" finds no user and gets the unknown-user message
    // rather than the wrong-password one.
    QTest::newRow("blank around the name is part of it") << " juan"
                                                         << "Clave1"
                                                         << "" << badUser;
    // An empty login name is reported as an unknown user, before any password is looked at.
    QTest::newRow("empty user") << ""
                                << ""
                                << "" << badUser;
    QTest::newRow("empty password") << "admin"
                                    << ""
                                    << "" << badPass;
    QTest::newRow("empty password of a user without one") << "vacio"
                                                          << ""
                                                          << "vacio"
                                                          << "";
    QTest::newRow("duplicate name: the first user decides") << "Caja"
                                                            << "uno"
                                                            << "caja1"
                                                            << "";
    QTest::newRow("duplicate name: the second one's password fails") << "caja"
                                                                     << "dos"
                                                                     << "" << badPass;
    QTest::newRow("a password stored as typed never matches") << "plano"
                                                              << "texto"
                                                              << "" << badPass;
}

// When entrar returns, the row must have expected success and the id must match. When it throws,
// the message is compared, so an unexpected refusal also fails, because a row meant to succeed has
// an empty expected message.
void TestLogin::entrar() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, user);
    QFETCH(QString, error);
    try {
        const core::UsuarioSesion u = core::login::entrar(m_db->db(), login, password);
        QVERIFY2(error.isEmpty(), "the login should have been refused");
        QCOMPARE(u.id, m_ids.value(user));
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), error);
    }
}

// cambiarUsuario takes the id of the chosen user rather than a name, so the second of a duplicate
// login name can be reached by its own password.
void TestLogin::cambiarUsuario_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("right password") << "juan"
                                    << "Clave1"
                                    << "";
    QTest::newRow("same user again") << "admin" << vt::test::adminPassword() << "";
    QTest::newRow("second of a duplicate name") << "caja2"
                                                << "dos"
                                                << "";
    QTest::newRow("wrong password") << "juan"
                                    << "CLAVE1" << core::login::msgPasswordIncorrectoCambio();
    // The empty-password message differs from the wrong-password one and comes even for "vacio",
    // whose stored hash would accept an empty password, so the check on empty input runs before
    // any lookup.
    QTest::newRow("empty password refused before looking") << "vacio"
                                                           << "" << core::login::msgCapturaPassword();
    // "gone" is not a key in m_ids, so it becomes id 9999, which has no row; a missing user gets
    // the same message as a wrong password.
    QTest::newRow("user gone") << "gone"
                               << "x" << core::login::msgPasswordIncorrectoCambio();
}

void TestLogin::cambiarUsuario() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, error);
    const qint64 id = m_ids.value(user, 9999);
    try {
        const core::UsuarioSesion u = core::login::cambiarUsuario(m_db->db(), id, password);
        QVERIFY2(error.isEmpty(), "the change should have been refused");
        QCOMPARE(u.id, id);
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), error);
    }
}

// The list holds admin plus the six users from init, 7 in all. "Juan" was inserted before "caja",
// and under a case-sensitive order 'J' sorts before 'c'. Finding "Juan" after "caja" therefore
// shows that the list is ordered by login name with case ignored, not by id.
void TestLogin::userListByLoginName() {
    QStringList names;
    for (const core::UsuarioSesion& u : core::login::usuarios(m_db->db()))
        names << u.usuario;
    QCOMPARE(names.first(), QStringLiteral("admin"));
    QCOMPARE(names.size(), 7);
    QCOMPARE(names.indexOf(QStringLiteral("Juan")) > names.indexOf(QStringLiteral("caja")), true);
}

// Each row adds a user "vieja" whose Password holds kEarlierHash, then checks it through either
// entrar or cambiarUsuario.
void TestLogin::earlierHashRenewedOnSuccess_data() {
    QTest::addColumn<bool>("change"); // the change of user rather than the login
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("login") << false << "Clave1" << true;
    QTest::newRow("login, wrong password") << false << "clave1" << false;
    QTest::newRow("change of user") << true << "Clave1" << true;
    QTest::newRow("change of user, wrong password") << true << "Clave2" << false;
}

// A refused check must leave the old stored hash untouched. An accepted one must replace it with a
// hash in the current form, which needs no rehash and still verifies "Clave1".
void TestLogin::earlierHashRenewedOnSuccess() {
    QFETCH(bool, change);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    const QSqlDatabase db = m_db->db();
    const qint64 id = addUser(db, QStringLiteral("Vieja Clave"), QStringLiteral("vieja"), kEarlierHash);
    try {
        const core::UsuarioSesion u = change ? core::login::cambiarUsuario(db, id, password)
                                             : core::login::entrar(db, QStringLiteral("vieja"), password);
        QVERIFY(accepted);
        QCOMPARE(u.id, id);
    } catch (const vt::BusinessError&) {
        QVERIFY(!accepted);
    }
    const QString stored = storedPassword(db, id);
    if (!accepted) {
        QCOMPARE(stored, kEarlierHash);
        return;
    }
    // With the 1000 iterations set in initTestCase, the prefix expected is
    // "$pbkdf2-sha256$i=1000$", a layout different from kEarlierHash's; the stored text is printed
    // if the check fails.
    QVERIFY2(stored.startsWith(QStringLiteral("$pbkdf2-sha256$i=%1$").arg(vt::passwordIterations())),
             qPrintable(stored));
    QVERIFY(!vt::passwordNeedsRehash(stored));
    QVERIFY(vt::verifyPassword(QStringLiteral("Clave1"), stored));
    // The next login works with the new hash and leaves it as it is.
    core::login::entrar(db, QStringLiteral("vieja"), QStringLiteral("Clave1"));
    // An unchanged string shows that a hash already in the current form is not rewritten on a
    // later successful login.
    QCOMPARE(storedPassword(db, id), stored);
}

VT_DB_TEST_MAIN(TestLogin)
#include "tst_login.moc"
