#include "installer/forms/frm_instalacion.h"
#include "installer/forms/messages.h"
#include "installer/idioma.h"
#include "package_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Answers questions from a script and records every message.
class ScriptedMessages final : public installer::Messages {
public:
    QList<bool> answers;
    QStringList questions, informations, warnings;

    bool question(QWidget*, const QString& text) override {
        questions << text;
        if (answers.isEmpty()) {
            qWarning("unscripted question: %s", qPrintable(text));
            return false;
        }
        return answers.takeFirst();
    }
    void information(QWidget*, const QString& text) override { informations << text; }
    void warning(QWidget*, const QString& text) override { warnings << text; }
};

QString dbFile() {
    return QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite");
}

} // namespace

class TestFrmInstalacion : public QObject {
    Q_OBJECT
    ScriptedMessages* msgs = nullptr;

private Q_SLOTS:
    void init() {
        msgs = new ScriptedMessages;
        installer::setMessages(msgs);
    }
    void cleanup() {
        installer::setMessages(nullptr);
        delete msgs;
    }

    // Setup's own question and message boxes speak Spanish, their buttons too.
    void boxesSpeakSpanish() {
        installer::setMessages(nullptr);
        QVERIFY(installer::usarEspanol());
        QStringList botones;
        auto leer = [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                for (QAbstractButton* b : box->buttons())
                    botones << b->text().remove(u'&');
                box->close();
            }
        };
        QTimer::singleShot(0, this, leer);
        installer::messages().question(nullptr, QStringLiteral("¿Deseas instalar?"));
        QTimer::singleShot(0, this, leer);
        installer::messages().information(nullptr, QStringLiteral("Instalado"));
        botones.sort();
        QCOMPARE(botones,
                 QStringList({QStringLiteral("Aceptar"), QStringLiteral("No"), QStringLiteral("Sí")}));
    }

    void window() {
        PackageFixture p;
        TFrminstalacion w(p.layout);
        QCOMPARE(w.windowTitle(), QStringLiteral("Instalación Vorlim Cambrelino 4"));
        QCOMPARE(w.size(), QSize(400, 300));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.Instalar->isHidden());
        QVERIFY(w.Desinstalar->isHidden());
    }

    void installPictureAsksThenInstallsAndCloses() {
        PackageFixture p;
        TFrminstalacion w(p.layout);
        w.show();
        msgs->answers = {true};
        QTest::mouseClick(w.ImgInstalar, Qt::LeftButton);
        QCOMPARE(msgs->questions, QStringList{TFrminstalacion::msgPreguntaInstalar()});
        // A new database: how the administrator logs in is shown once, before the end.
        QCOMPARE(msgs->informations.size(), 2);
        QVERIFY2(msgs->informations.at(0).contains(u"\"admin\""), qPrintable(msgs->informations.at(0)));
        QCOMPARE(msgs->informations.at(1), TFrminstalacion::msgInstalado());
        QVERIFY(msgs->warnings.isEmpty());
        QVERIFY(QFileInfo::exists(p.inst(dbFile())));
        QVERIFY(QFileInfo::exists(p.desk(QStringLiteral("Vorlim Tamberioa 2.desktop"))));
        for (QLabel* img : w.ImgPasos)
            QCOMPARE(img->property("estado").toString(), QStringLiteral("hecho"));
        QVERIFY(!w.isVisible());
    }

    // The new database's password is the only way in: shown even when a later
    // step fails.
    void newDatabasePasswordShownWhenAStepFails() {
        PackageFixture p;
        PackageFixture::write(p.layout.desktopDir, "un archivo donde iba el escritorio");
        TFrminstalacion w(p.layout);
        w.show();
        msgs->answers = {true};
        QTest::mouseClick(w.ImgInstalar, Qt::LeftButton);
        QCOMPARE(msgs->warnings.size(), 1);
        QCOMPARE(msgs->informations.size(), 1);
        QVERIFY2(msgs->informations.first().contains(u"\"admin\""), qPrintable(msgs->informations.first()));
        QVERIFY(w.isVisible());
    }

    void installDeclinedTouchesNothing() {
        PackageFixture p;
        TFrminstalacion w(p.layout);
        w.show();
        msgs->answers = {false};
        QTest::mouseClick(w.ImgInstalar, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(p.layout.installDir));
        QVERIFY(msgs->informations.isEmpty());
        QVERIFY(w.isVisible());
    }

    void reinstallTellsWhatItKept() {
        PackageFixture p;
        QVERIFY(installer::Installation(p.layout).install().ok());
        QVERIFY(QFile::remove(p.inst(dbFile())));
        makePreviousStore(p.inst(dbFile()));
        PackageFixture::write(p.inst(QStringLiteral("Reportes/NotaPI.vtr")), "editada");
        TFrminstalacion w(p.layout);
        w.show();
        msgs->answers = {true};
        QTest::mouseClick(w.ImgInstalar, Qt::LeftButton);
        QVERIFY(msgs->warnings.isEmpty());
        QCOMPARE(msgs->informations.size(), 2);
        const QString kept = msgs->informations.at(0);
        for (const char* said : {"Vorlim_Autopartes_DB-respaldo-", "se actualizó a esta versión",
                                 "Vorlim.ini", "NotaPI-version-nueva.vtr"})
            QVERIFY2(kept.contains(QString::fromUtf8(said)), qPrintable(kept));
        QCOMPARE(msgs->informations.at(1), TFrminstalacion::msgInstalado());
    }

    void incompletePackageIsNotReportedAsInstalled() {
        PackageFixture p;
        QVERIFY(QFile::remove(p.pkg(QStringLiteral("SetupFiles/Vorlim.ini"))));
        TFrminstalacion w(p.layout);
        w.show();
        msgs->answers = {true};
        QTest::mouseClick(w.ImgInstalar, Qt::LeftButton);
        QVERIFY(msgs->informations.isEmpty());
        QCOMPARE(msgs->warnings.size(), 1);
        QVERIFY(msgs->warnings.first().contains(u"SetupFiles/Vorlim.ini"));
        QVERIFY(!QFileInfo::exists(p.layout.installDir));
        QVERIFY(w.isVisible());
        QVERIFY(w.ImgInstalar->isEnabled());
    }

    void uninstallPictureAsksThenRemovesAndStaysOpen_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("sí") << true;
        QTest::newRow("no") << false;
    }
    void uninstallPictureAsksThenRemovesAndStaysOpen() {
        QFETCH(bool, answer);
        PackageFixture p;
        QVERIFY(installer::Installation(p.layout).install().ok());
        TFrminstalacion w(p.layout);
        w.show();
        msgs->answers = {answer};
        QTest::mouseClick(w.ImgDesinstalar, Qt::LeftButton);
        QCOMPARE(msgs->questions, QStringList{TFrminstalacion::msgPreguntaDesinstalar()});
        QCOMPARE(QFileInfo::exists(p.inst(dbFile())), !answer);
        // The store's database is kept under a dated name, and Setup says where.
        QCOMPARE(msgs->informations.size(), answer ? 2 : 0);
        if (answer) {
            QVERIFY2(msgs->informations.at(0).contains(u"Vorlim_Autopartes_DB-respaldo-"),
                     qPrintable(msgs->informations.at(0)));
            QCOMPARE(msgs->informations.at(1), TFrminstalacion::msgDesinstalado());
        }
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestFrmInstalacion)
#include "tst_frm_instalacion.moc"
