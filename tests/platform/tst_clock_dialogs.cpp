/*
 * Covers the support the other tests rely on. The scoped fixed clock replaces now() and today(),
 * can be advanced, and gives way to the real clock when it goes out of scope. The fake dialogs
 * become the ones returned by vt::ui::dialogs(), answer questions and input prompts in the order
 * queued, and record only informational and error texts. The install folder comes from an
 * environment variable, and ensureLayout creates its subfolders.
 */
#include "platform/clock.h"
#include "platform/paths.h"
#include "tests/support/fake_dialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestClockDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedClock();
    void fakeAnswersInOrder();
    void unscriptedQuestionFails();
    void installFolder();
};

void TestClockDialogs::fixedClock() {
    const QDateTime t(QDate(2026, 12, 31), QTime(23, 59, 59));
    {
        vt::clock::ScopedFixed fixed(t);
        QCOMPARE(vt::clock::now(), t);
        // One second past the last second of the year rolls today() into the next year.
        vt::clock::advance(1);
        QCOMPARE(vt::clock::today(), QDate(2027, 1, 1));
    }
    QVERIFY(!vt::clock::isFixed());
    // Back on the real clock, milliseconds are still dropped.
    QCOMPARE(vt::clock::now().time().msec(), 0);
    QVERIFY(qAbs(vt::clock::now().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestClockDialogs::fakeAnswersInOrder() {
    vt::test::FakeDialogs fake;
    // Queued in call order: yes, "3", no, cancel. information and error consume no answer.
    fake.answerYes().answerInput(QStringLiteral("3")).answerNo().answerInput(std::nullopt);
    auto& d = vt::ui::dialogs();
    QVERIFY(&d == &fake);
    d.information(nullptr, QStringLiteral("Hola, gracias"));
    QVERIFY(d.question(nullptr, QStringLiteral("¿Seguro?")));
    QCOMPARE(d.inputLine(nullptr, {}, QStringLiteral("Cantidad")),
             std::optional<QString>(QStringLiteral("3")));
    QVERIFY(!d.question(nullptr, QStringLiteral("¿Otra vez?")));
    QCOMPARE(d.inputLine(nullptr, {}, QStringLiteral("Nada")), std::nullopt);
    d.error(nullptr, QStringLiteral("Falló"));
    QCOMPARE(fake.messages(), QStringList({QStringLiteral("Hola, gracias"), QStringLiteral("Falló")}));
    // Every queued answer was used.
    QCOMPARE(fake.pendingAnswers(), 0);
}

void TestClockDialogs::unscriptedQuestionFails() {
    vt::test::FakeDialogs fake;
    // The fake itself fails the running test when asked an unscripted question; QEXPECT_FAIL lets
    // the test go on.
    QEXPECT_FAIL("", "an unscripted question must fail the running test", Continue);
    QVERIFY(!vt::ui::dialogs().question(nullptr, QStringLiteral("¿Borrar?")));
}

void TestClockDialogs::installFolder() {
    QTemporaryDir tmp;
    const QByteArray old = qgetenv("VORLIM_HOME");
    // The trailing slash is given on purpose; installDir returns the folder without it.
    qputenv("VORLIM_HOME", (tmp.path() + QStringLiteral("/inst/")).toUtf8());
    QCOMPARE(vt::paths::installDir(), tmp.path() + QStringLiteral("/inst"));
    QCOMPARE(vt::paths::path(QStringLiteral("Reportes/NotaPI.vtr")),
             tmp.path() + QStringLiteral("/inst/Reportes/NotaPI.vtr"));
    QString err;
    QVERIFY(vt::paths::ensureLayout(&err));
    for (const QString& sub : vt::paths::subfolders())
        QVERIFY2(QDir(tmp.path() + QStringLiteral("/inst/") + sub).exists(), qPrintable(sub));
    // Restores the variable for later tests.
    qputenv("VORLIM_HOME", old);
}

QTEST_APPLESS_MAIN(TestClockDialogs)
#include "tst_clock_dialogs.moc"
