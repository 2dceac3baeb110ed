/*
 * Tests the stamping progress window: its fixed layout, the step text MostrarPaso shows, both
 * stamping calls (Timbrar for 3.2, Timbrar3_3 for 3.3), the credit queries, and creating the
 * window from the main window. Each test builds the window through window(), whose environment
 * points both service addresses at a FakeSoapServer that answers from a queue of replies, one per
 * request, in order. init stores the provider account in the settings and writes the working
 * document to both paths the two calls read. The checks cover the outcome and the returned XML,
 * the single dialog message, the last step shown, the window being hidden afterwards, and the
 * fields of the one request sent.
 */
#include "core/config.h"
#include "core/forms/frm_main.h"
#include "invoicing/forms/frm_timbrado.h"
#include "platform/errors.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_provider.h"
#include "tests/support/fake_soap_server.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vt::test::FakeDialogs;
using vt::test::FakeSoapServer;
namespace provider = vt::test::provider;
using Outcome = TFrmTimbrado::Outcome;
using Reply = FakeSoapServer::Reply;
using Contract = provider::Contract;

// Lets Outcome and Reply be data-table columns read back with QFETCH.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Reply)

namespace {

// The document written to both working files; timbrar expects the cadenaXML field to carry it
// HTML-escaped.
const QByteArray kDocumento = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante "
                              "xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Serie=\"A\" Folio=\"27\"/>\n";
// The stamped text the server returns; a Stamped result must hand back exactly this text as its
// xml.
const QString kTimbrado = u"<cfdi:Comprobante Folio=\"27\"><tfd:TimbreFiscalDigital UUID=\"U-1\"/>"
                          u"</cfdi:Comprobante>"_s;
// Shown on its own when the 3.2 service or a 3.3 credit query gets no answer in time.
const QString kErrorFel = u"Error de conexión con FEL, favor de checar conexión a la red"_s;
// The middle of the 3.3 timeout message, between "Error de conexión" and the server's own text.
const QString kProceso = u" Error generado en el proceso de timbrado. Mensaje: "_s;

// Returns the text between the first <name> and the first </name> in the UTF-8 body, or an empty
// string when either tag is missing. Only tags written with no prefix and no attributes match. For
// example, with body "<usuario>usuario1</usuario>" and name "usuario": start is 0, end is 17, and
// mid(0 + 7 + 2, 17 - 0 - 7 - 2) gives "usuario1".
QString field(const QByteArray& body, const QString& name) {
    const QString text = QString::fromUtf8(body);
    const qsizetype start = text.indexOf(u'<' + name + u'>');
    const qsizetype end = text.indexOf(u"</"_s + name + u'>');
    return start < 0 || end < 0 ? QString()
                                : text.mid(start + name.size() + 2, end - start - name.size() - 2);
}

} // namespace

class TestFrmTimbrado : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void form();
    void timbrar_data();
    void timbrar();
    void unreadableWorkingFile_data();
    void unreadableWorkingFile();
    void consultas();
    void fromTheMainWindow();

private:
    // The lambda runs when the window asks for its environment, so it reads m_db and m_install at
    // that moment. Both belong to the current test. The one-second timeouts keep the hang cases
    // short.
    std::unique_ptr<TFrmTimbrado> window(const QString& base) {
        auto entorno = [this, base] {
            EntornoTimbrado e{m_db->db(), m_install->dir(), {}};
            e.services.direccionCfdi33 = base;
            e.services.direccionCfdi32 = base;
            e.services.http.allowInsecureHttp = true;
            e.services.http.connectTimeout = 1s;
            e.services.http.totalTimeout = 1s;
            return e;
        };
        return std::make_unique<TFrmTimbrado>(entorno);
    }
    // The 3.3 call reads Factura.xml and the 3.2 call reads CFDi/Factura.xml, as
    // unreadableWorkingFile shows by removing one of them per version.
    void writeWorkingFiles() {
        for (const QString& relative : {u"Factura.xml"_s, u"CFDi/Factura.xml"_s}) {
            QFile f(QDir(m_install->dir()).filePath(relative));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kDocumento);
        }
    }

    // Recreated in init and released in cleanup, so every test starts with an empty database,
    // install folder and dialog log.
    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<vt::test::TempInstall> m_install;
    std::unique_ptr<FakeDialogs> m_dialogs;
};

// The password holds < and >, so timbrar can check that it is sent XML-escaped.
void TestFrmTimbrado::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_install = std::make_unique<vt::test::TempInstall>();
    m_dialogs = std::make_unique<FakeDialogs>();
    core::ConfigCache cache;
    core::writeSetting(cache, m_db->db(), core::setting::UsuarioProveedor, u"usuario1"_s, m_install->dir());
    core::writeSetting(cache, m_db->db(), core::setting::PasswordProveedor, u"clave<1>"_s, m_install->dir());
    writeWorkingFiles();
}

// Releases the fixtures in the reverse order of their creation.
void TestFrmTimbrado::cleanup() {
    m_dialogs.reset();
    m_install.reset();
    m_db.reset();
}

void TestFrmTimbrado::form() {
    const auto w = window(u"http://127.0.0.1:1"_s);
    QCOMPARE(w->Label1->text(), u"Timbrando CFDi"_s);
    QCOMPARE(w->Label2->text(), u"Un momento por favor..."_s);
    QVERIFY(w->LblInfo->text().isEmpty());
    QVERIFY(w->LblInfo->alignment() & Qt::AlignRight);
    QCOMPARE(w->size(), QSize(806, 237));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);

    // MostrarPaso shows the window without making it modal and puts the step in LblInfo.
    w->MostrarPaso(u"Creando Xml..."_s);
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QCOMPARE(w->LblInfo->text(), u"Creando Xml..."_s);
}

// There are three rows per version: stamped, refused by the provider, and no answer before the
// one-second timeout.
void TestFrmTimbrado::timbrar_data() {
    QTest::addColumn<bool>("cfdi33");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("lastStep");
    QTest::addColumn<QString>("message"); // the start of the one message shown; none when stamped

    // A lost answer's message ends with a blank line and the text mensajeRespuestaPerdida builds
    // for the reference, which is the same "A27" passed to the stamping call.
    const QString lost = u"\n\n"_s + TFrmTimbrado::mensajeRespuestaPerdida(u"A27"_s);
    QTest::newRow("3.3 stamped") << true << Reply::answer(provider::timbrarStamped(Contract::V33, kTimbrado))
                                 << Outcome::Stamped << u"Timbrado exitoso, guardando factura..."_s << "";
    // A refusal is shown as "Error!!!" followed by the code text, " - " and the detail.
    QTest::newRow("3.3 refused") << true
                                 << Reply::answer(provider::timbrarRefused(
                                        Contract::V33, u"301 - XML mal formado"_s, u"Folio"_s))
                                 << Outcome::Refused << u"Enviando XML para timbrado..."_s
                                 << "Error!!!301 - XML mal formado - Folio";
    // The 3.3 timeout message is "Error de conexión", then kProceso, then the server's own text,
    // then the lost-answer text.
    QTest::newRow("3.3 no answer in time")
        << true << Reply::hang() << Outcome::Unknown << u"Enviando XML para timbrado..."_s
        << u"Error de conexión"_s + kProceso + u"El servidor 127.0.0.1 no respondió a tiempo."_s + lost;
    QTest::newRow("3.2 stamped") << false
                                 << Reply::answer(provider::timbrarStamped(Contract::Tfd2015, kTimbrado))
                                 << Outcome::Stamped << u"Timbrado exitoso, guardando factura..."_s << "";
    QTest::newRow("3.2 refused") << false
                                 << Reply::answer(provider::timbrarRefused(Contract::Tfd2015,
                                                                           u"Sin créditos"_s, u"Compre"_s))
                                 << Outcome::Refused << u"Enviando XML para timbrado..."_s
                                 << "Error!!!Sin créditos - Compre";
    QTest::newRow("3.2 no answer in time") << false << Reply::hang() << Outcome::Unknown
                                           << u"Enviando XML para timbrado..."_s << kErrorFel + lost;
}

void TestFrmTimbrado::timbrar() {
    QFETCH(bool, cfdi33);
    QFETCH(Reply, reply);
    QFETCH(Outcome, outcome);
    QFETCH(QString, lastStep);
    QFETCH(QString, message);

    FakeSoapServer server;
    server.enqueue(reply);
    const auto w = window(server.baseAddress());
    // The window is shown first, so the final isVisible check proves that the call hides it on
    // every outcome.
    w->MostrarPaso(u"Creando Xml..."_s);
    const TFrmTimbrado::Resultado r = cfdi33 ? w->Timbrar3_3(u"A27"_s) : w->Timbrar(u"A27"_s);

    QCOMPARE(r.outcome, outcome);
    QCOMPARE(r.xml, outcome == Outcome::Stamped ? kTimbrado : QString());
    QCOMPARE(m_dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(w->Label1->text(), u"Timbrando CFDi"_s);
    // A stamped call leaves the success step in LblInfo; refusals and timeouts leave the sending
    // step.
    QCOMPARE(w->LblInfo->text(), lastStep);
    QVERIFY(!w->isVisible());

    // The account of settings 72 and 73 (decrypted), the document and its reference.
    const auto sent = server.requests();
    // Exactly one request is sent, even when the reply hangs.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].path, cfdi33 ? QByteArray("/WSTimbrado33/WSCFDI33.svc") : QByteArray("/WSTFD.svc"));
    QCOMPARE(field(sent[0].body, u"usuario"_s), u"usuario1"_s);
    QCOMPARE(field(sent[0].body, u"password"_s), u"clave&lt;1&gt;"_s);
    QCOMPARE(field(sent[0].body, u"referencia"_s), u"A27"_s);
    QCOMPARE(field(sent[0].body, u"cadenaXML"_s), QString::fromUtf8(kDocumento).toHtmlEscaped());
}

// Each version has its own working file; removing it must stop that version before anything is
// sent.
void TestFrmTimbrado::unreadableWorkingFile_data() {
    QTest::addColumn<bool>("cfdi33");
    QTest::addColumn<QString>("workingFile");
    QTest::newRow("3.3") << true << u"Factura.xml"_s;
    QTest::newRow("3.2") << false << u"CFDi/Factura.xml"_s;
}

void TestFrmTimbrado::unreadableWorkingFile() {
    QFETCH(bool, cfdi33);
    QFETCH(QString, workingFile);
    FakeSoapServer server;
    const auto w = window(server.baseAddress());
    QVERIFY(QFile::remove(QDir(m_install->dir()).filePath(workingFile)));
    w->MostrarPaso(u"Creando Xml..."_s);
    // A missing working file throws BusinessError. No dialog is shown and no request is sent, but
    // the window is still hidden.
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, cfdi33 ? w->Timbrar3_3(u"A27"_s) : w->Timbrar(u"A27"_s));
    QVERIFY(!w->isVisible());
    QVERIFY(m_dialogs->messages().isEmpty());
    QVERIFY(server.requests().isEmpty());
}

// The queue holds six replies, consumed in order: three by Consultar33 and three by Consultar. The
// C locale fixes the month name in the 3.3 expiry text, and the system locale is restored at the
// end.
void TestFrmTimbrado::consultas() {
    QLocale::setDefault(QLocale::c());
    FakeSoapServer server;
    server
        .enqueue(Reply::answer(provider::creditos(
            Contract::V33, {{u"P1"_s, 40, 60, true, u"2019-03-05T23:59:59"_s}, {u"P2"_s, 5, 0, false, {}}})))
        .enqueue(Reply::answer(provider::creditosRefused(Contract::V33, u"Usuario inválido"_s)))
        .enqueue(Reply::hang())
        .enqueue(Reply::answer(
            provider::creditos(Contract::Tfd2015, {{u"P1"_s, 40, 60, true, {}}, {u"P2"_s, 5, 0, false, {}}})))
        .enqueue(Reply::answer(provider::creditos(Contract::Tfd2015, {{u"P2"_s, 5, 0, false, {}}})))
        .enqueue(Reply::answer(provider::creditosRefused(Contract::Tfd2015, u"Cuenta vencida"_s)));
    const auto w = window(server.baseAddress());

    w->show();
    // Only the package in use (P1) is listed. P2 is not in use and is left out.
    QCOMPARE(w->Consultar33(u"hola"_s),
             u"-- ÚLTIMOS 5 PAQUETES ADQUIRIDOS --\r\n*P1. Usados: 40, Restantes: 60, En Uso: Si, "
             u"Expiración: 05/Mar/2019\r\n"_s);
    QCOMPARE(w->Label1->text(), u"Consultando Timbres"_s);
    QCOMPARE(w->LblInfo->text(), u"Solicitando Información..."_s);
    QVERIFY(!w->isVisible());
    QVERIFY(m_dialogs->messages().isEmpty());

    // The refusal returns empty with the provider's text after "Error en solicitud de timbres: ".
    // The hang returns empty with kErrorFel.
    QVERIFY(w->Consultar33(u"hola"_s).isEmpty());
    QVERIFY(w->Consultar33(u"hola"_s).isEmpty());
    QCOMPARE(m_dialogs->messages(),
             (QStringList{u"Error en solicitud de timbres: Usuario inválido"_s, kErrorFel}));
    m_dialogs->clear();

    QCOMPARE(w->Consultar(u"hola"_s), u"P1 Timbres Usados: 40 Restantes: 60 En Uso: Si - "_s);
    // When the reply holds only a package not in use, the result is empty and no dialog is shown.
    QVERIFY(w->Consultar(u"hola"_s).isEmpty()); // none left: no message
    QVERIFY(m_dialogs->messages().isEmpty());
    QVERIFY(w->Consultar(u"hola"_s).isEmpty());
    QCOMPARE(m_dialogs->messages(), QStringList{u"Error en solicitud de timbres: Cuenta vencida"_s});
    QVERIFY(!w->isVisible());

    // A builder shows the window setting only the step: the title stays.
    w->MostrarPaso(u"Creando Xml..."_s);
    QCOMPARE(w->Label1->text(), u"Consultando Timbres"_s);
    QLocale::setDefault(QLocale::system());
}

// createFrmTimbrado builds the global FrmTimbrado as a hidden child of the main window. It takes
// the 3.3 address and the plain-HTTP permission from the main window's settings keys, and the
// account from the database settings.
void TestFrmTimbrado::fromTheMainWindow() {
    FakeSoapServer server;
    server.enqueue(Reply::answer(provider::timbrarStamped(Contract::V33, kTimbrado)));
    TFrmMain main(m_db->db(), m_db->db(), m_install->dir());
    main.settings().setValue(u"Timbrado/Direccion33"_s, server.baseAddress());
    main.settings().setValue(u"Timbrado/PermitirHttpSinCifrar"_s, u"1"_s);

    vt::invoicing::forms::createFrmTimbrado();
    QVERIFY(FrmTimbrado);
    QCOMPARE(FrmTimbrado->parentWidget(), &main);
    QVERIFY(!FrmTimbrado->isVisible());
    const TFrmTimbrado::Resultado r = FrmTimbrado->Timbrar3_3(u"A27"_s);
    QCOMPARE(r.outcome, Outcome::Stamped);
    QCOMPARE(r.xml, kTimbrado);
    QCOMPARE(field(server.requests().value(0).body, u"usuario"_s), u"usuario1"_s);
}

VT_DB_TEST_MAIN_WIDGETS(TestFrmTimbrado)
#include "tst_frm_timbrado.moc"
