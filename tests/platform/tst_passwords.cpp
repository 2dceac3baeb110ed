/*
 * Checks the password helpers in vt: a new hash names its algorithm and iteration count in the
 * stored text, gets a fresh salt, needs no rehash and verifies only the exact password. A table of
 * stored texts (an older form, a current form with fewer iterations, and malformed or non-hash
 * text) fixes, row by row, whether a password matches and whether the stored text must be
 * rehashed. The two constants are shared by the matching and the wrong-password rows.
 */
#include "platform/passwords.h"

#include <QTest>

namespace {
// Stored by earlier versions: the first form, 60,000 iterations, password "Clave1".
const QString kFirstForm = QStringLiteral(
    "pbkdf2-sha256$60000$AQIDBAUGBwgJCgsMDQ4PEA==$ZyK5Rjb+m0z5PS2wsfp8dyuK0w1FOIAiNNqAL7KRCmo=");
// The current form with fewer iterations than new hashes get, password "Ñandú 7".
const QString kFewIterations = QStringLiteral(
    "$pbkdf2-sha256$i=1000$ZWZnaGlqa2xtbm9wcXJzdA$UkSBBsP/qTREqyHzAFqjH8OXhVNMkVY+S5BzYgaVhD0");
} // namespace

class TestPasswords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // New hashes: 600,000 iterations, named in the stored text, a fresh salt each.
    void newHashesNameTheirParameters() {
        // Compared exactly, so changing the count for new hashes also means changing the
        // "i=600000" prefix checked below.
        QCOMPARE(vt::passwordIterations(), 600000);
        const QString stored = vt::hashPassword(QStringLiteral("Clave1"));
        QVERIFY2(stored.startsWith(u"$pbkdf2-sha256$i=600000$"), qPrintable(stored));
        QVERIFY(vt::isPasswordHash(stored));
        // A hash made with the current parameters must not be reported as needing a rehash.
        QVERIFY(!vt::passwordNeedsRehash(stored));
        QVERIFY(vt::verifyPassword(QStringLiteral("Clave1"), stored));
        // Differs only in the case of one letter and must fail, so verification is case-sensitive.
        QVERIFY(!vt::verifyPassword(QStringLiteral("clave1"), stored));
    }

    void storedForms_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("rehash");
        // Every row expects a rehash, matching ones included: an outdated form is to be rewritten,
        // and text that is not a valid hash is never kept as it is.
        QTest::newRow("first form") << kFirstForm << "Clave1" << true << true;
        QTest::newRow("first form, wrong password") << kFirstForm << "Clave2" << false << true;
        QTest::newRow("few iterations") << kFewIterations << QStringLiteral("Ñandú 7") << true << true;
        QTest::newRow("few iterations, wrong password") << kFewIterations << "Nandu 7" << false << true;
        // Not hashes: never match, whatever is typed.
        QTest::newRow("clear text") << "Clave1"
                                    << "Clave1" << false << true;
        QTest::newRow("empty") << ""
                               << "" << false << true;
        // Salt and digest as in kFewIterations, but the count lacks its "i=" name, and the row
        // expects no match.
        QTest::newRow("unnamed iterations")
            << "$pbkdf2-sha256$1000$ZWZnaGlqa2xtbm9wcXJzdA$UkSBBsP/qTREqyHzAFqjH8OXhVNMkVY+S5BzYgaVhD0"
            << QStringLiteral("Ñandú 7") << false << true;
        // Everything but the count is as in kFewIterations; changing it to 999 must make
        // verification fail.
        QTest::newRow("too few iterations")
            << "$pbkdf2-sha256$i=999$ZWZnaGlqa2xtbm9wcXJzdA$UkSBBsP/qTREqyHzAFqjH8OXhVNMkVY+S5BzYgaVhD0"
            << QStringLiteral("Ñandú 7") << false << true;
        QTest::newRow("other algorithm")
            << "$pbkdf2-sha1$i=1000$ZWZnaGlqa2xtbm9wcXJzdA$UkSBBsP/qTREqyHzAFqjH8OXhVNMkVY+S5BzYgaVhD0"
            << QStringLiteral("Ñandú 7") << false << true;
        // The digest is cut short and must not match, even with the right password.
        QTest::newRow("short hash") << "$pbkdf2-sha256$i=1000$ZWZnaGlqa2xtbm9wcXJzdA$UkSBBsP/qTREqyHz"
                                    << QStringLiteral("Ñandú 7") << false << true;
        QTest::newRow("no salt") << "$pbkdf2-sha256$i=1000$$UkSBBsP/qTREqyHzAFqjH8OXhVNMkVY+S5BzYgaVhD0"
                                 << QStringLiteral("Ñandú 7") << false << true;
    }
    // Matching and rehashing are checked separately, so a stored text can let the user in and
    // still be flagged for rewriting.
    void storedForms() {
        QFETCH(QString, stored);
        QFETCH(QString, password);
        QFETCH(bool, matches);
        QFETCH(bool, rehash);
        QCOMPARE(vt::verifyPassword(password, stored), matches);
        QCOMPARE(vt::passwordNeedsRehash(stored), rehash);
    }
};

QTEST_APPLESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
