/*
 * Exercises the stamping client against a fake SOAP server. Each test queues canned replies,
 * builds a Stamper through the `stamper` helper with a fixed account and a step logger, calls one
 * operation, and then checks two things: the returned outcome, message and XML, and the requests
 * the server recorded. Data-driven rows map each kind of provider reply or transport failure to
 * Stamped, Refused or Unknown for the 3.3 and 2015 contracts, and to Found, NotFound or Unknown
 * for look-ups. Credit listings are checked as plain formatting without a server. A message
 * handler collects log output so that echoed passwords can be checked as masked.
 */
#include "invoicing/stamping.h"
#include "platform/errors.h"
#include "tests/support/fake_provider.h"
#include "tests/support/fake_soap_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace vt::invoicing;
using vt::test::FakeSoapServer;
namespace provider = vt::test::provider;
using Outcome = StampResult::Outcome;
using Reply = FakeSoapServer::Reply;

// These declarations let QTest data columns and QFETCH carry these types; without them
// `addColumn<Outcome>` and the others would not compile.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(LookupResult::Outcome)
Q_DECLARE_METATYPE(Reply)

namespace {

// Holds the text of every message logged while `guardarLog` is the installed handler. It is
// cleared before each use, so only the current row's output is inspected.
QStringList g_log;
void guardarLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_log.append(text);
}

// The working document written by `workingFile` by default. It has a non-ASCII body, so the check
// on `cadenaXML` covers UTF-8 handling and HTML escaping of the whole document inside the SOAP
// body.
const QString kDocumento = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante "
                           u"xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Serie=\"A\" Folio=\"27\" "
                           u"LugarExpedicion=\"64000\">Añil</cfdi:Comprobante>\n"_s;
// The reply document the fake provider returns when it stamps. The tests expect it back unchanged
// in `StampResult::xml` and `LookupResult::xml`.
const QString kTimbrado = u"<cfdi:Comprobante Folio=\"27\"><tfd:TimbreFiscalDigital UUID=\"U-1\"/>"
                          u"</cfdi:Comprobante>"_s;
// The single message the 2015 contract and the credit query give for every failure whose effect is
// unknown: SOAP fault, ambiguous success flag and no answer in time.
const QString kErrorFel = u"Error de conexión con FEL, favor de checar conexión a la red"_s;
// Separator between a short category and the detail in 3.3 failure messages. For example, "Error
// HTTP 404" + this + "El servidor respondió con el estado HTTP 404."
const QString kProceso = u" Error generado en el proceso de timbrado. Mensaje: "_s;

// A base address where nothing listens.
QString closedAddress() {
    // The temporary server is destroyed at the end of this statement, so the returned address
    // belongs to no running server and a connection to it is refused.
    return FakeSoapServer().baseAddress();
}

} // namespace

// QTest runs each `_data` slot first and then its matching slot once per row. `init` runs before
// each of those runs, so every row gets a fresh temporary directory.
class TestStamping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void timbrar33_data();
    void timbrar33();
    void timbrar2015_data();
    void timbrar2015();
    void stepsAndAccount();
    void unreadableWorkingFile_data();
    void unreadableWorkingFile();
    void listado33_data();
    void listado33();
    void listado2015_data();
    void listado2015();
    void consultas();
    void consultaPorReferencia_data();
    void consultaPorReferencia();
    void providerEchoesThePassword_data();
    void providerEchoesThePassword();
    void addressNotSet();

private:
    // Builds a Stamper whose 3.3 and 3.2 addresses are both `base`, with plain HTTP allowed. The 1
    // s connect and total limits make the hanging replies finish quickly. The account callback
    // logs "cuenta" and always returns the same user and password, whose '<' and '>' exercise
    // escaping. The step callback logs "title: step", so `stepsAndAccount` can check the order of
    // both callbacks.
    Stamper stamper(const QString& base, QStringList* log = nullptr) const {
        StampingServices s;
        s.direccionCfdi33 = base;
        s.direccionCfdi32 = base;
        s.http.allowInsecureHttp = true;
        s.http.connectTimeout = 1s;
        s.http.totalTimeout = 1s;
        return Stamper(
            s,
            [log] {
                if (log)
                    *log << u"cuenta"_s;
                return CuentaTimbrado{u"usuario1"_s, u"clave<1>"_s};
            },
            [log](const QString& title, const QString& step) {
                if (log)
                    *log << title + u": "_s + step;
            });
    }
    // Always writes to the same Factura.xml in the current temporary directory and returns its
    // path even if the open failed. A null QByteArray selects kDocumento, while an empty but
    // non-null one would write an empty file.
    QString workingFile(const QByteArray& content = {}) const {
        const QString path = m_dir->filePath(u"Factura.xml"_s);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content.isNull() ? kDocumento.toUtf8() : content);
        return path;
    }
    // Takes the text between the first `<name>` and the first `</name>`, without unescaping, which
    // is why the expected values are compared in escaped form. Example: name "usuario" (7 chars)
    // in "<usuario>u1</usuario>" gives start 0, content from 0+7+2 = 9, end 11, length 11-0-7-2 =
    // 2, so "u1". If either tag is missing, the result is empty.
    static QString field(const QByteArray& body, const QString& name) {
        const QString text = QString::fromUtf8(body);
        const qsizetype start = text.indexOf(u'<' + name + u'>');
        const qsizetype end = text.indexOf(u"</"_s + name + u'>');
        return start < 0 || end < 0 ? QString()
                                    : text.mid(start + name.size() + 2, end - start - name.size() - 2);
    }

    // Replaced in `init`; destroying the old QTemporaryDir removes the previous row's files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestStamping::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Columns are the queued reply, the expected outcome and the expected message. An empty message
// means the exact text depends on the parser or transport, so only the presence of kProceso is
// checked.
void TestStamping::timbrar33_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");

    using C = provider::Contract;
    // A stamped result is expected to carry no message at all.
    QTest::newRow("stamped") << Reply::answer(provider::timbrarStamped(C::V33, kTimbrado)) << Outcome::Stamped
                             << "";
    // A provider refusal is formatted as "Error!!!" + code/message + " - " + detail.
    QTest::newRow("refused by the provider")
        << Reply::answer(provider::timbrarRefused(C::V33, u"301 - XML mal formado"_s, u"Atributo Folio"_s))
        << Outcome::Refused << "Error!!!301 - XML mal formado - Atributo Folio";
    // A SOAP fault with status 500 is Unknown rather than Refused: the provider may still have
    // stamped the document.
    QTest::newRow("soap fault") << Reply::answer(provider::soapFault(u"s:Client"_s, u"Usuario bloqueado"_s),
                                                 500)
                                << Outcome::Unknown << u"Falla SOAP"_s + kProceso + u"Usuario bloqueado"_s;
    // Any HTTP error status yields Unknown, with the status number both in the category and in the
    // detail.
    QTest::newRow("wrong path") << Reply::answer({}, 404) << Outcome::Unknown
                                << u"Error HTTP 404"_s + kProceso +
                                       u"El servidor respondió con el estado HTTP 404."_s;
    QTest::newRow("server error") << Reply::answer("<html/>", 502) << Outcome::Unknown
                                  << u"Error HTTP 502"_s + kProceso +
                                         u"El servidor respondió con el estado HTTP 502."_s;
    QTest::newRow("malformed answer")
        << Reply::answer("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>")
        << Outcome::Unknown << "";
    // A success flag without the stamped XML cannot be used, yet it is not a refusal either, so
    // the outcome is Unknown.
    QTest::newRow("success without document")
        << Reply::answer(
               provider::timbrarWithMembers(C::V33, u"<a:OperacionExitosa>true</a:OperacionExitosa>"_s))
        << Outcome::Unknown
        << u"Respuesta no válida"_s + kProceso +
               u"El proveedor informó un timbrado exitoso pero no devolvió el XML timbrado."_s;
    // Only an explicit false is a refusal.
    for (const QString& flag : {u"<a:OperacionExitosa>quizá</a:OperacionExitosa>"_s, QString()})
        QTest::newRow(flag.isEmpty() ? "no success flag" : "success flag neither true nor false")
            << Reply::answer(provider::timbrarWithMembers(
                   C::V33, u"<a:MensajeError>Error interno</a:MensajeError>"_s + flag))
            << Outcome::Unknown
            << u"Respuesta no válida"_s + kProceso +
                   u"La respuesta del proveedor no indica si el documento fue timbrado."_s;
    // With the 1 s total limit from `stamper`, a server that never answers yields a timeout
    // message naming the host.
    QTest::newRow("no answer in time")
        << Reply::hang() << Outcome::Unknown
        << u"Error de conexión"_s + kProceso + u"El servidor 127.0.0.1 no respondió a tiempo."_s;
    QTest::newRow("connection dropped") << Reply::drop() << Outcome::Unknown << "";
}

// Besides the outcome, checks the single request sent: the 3.3 endpoint and SOAPAction, the
// account's user and XML-escaped password, the reference passed in, and the whole document escaped
// as text.
void TestStamping::timbrar33() {
    QFETCH(Reply, reply);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);

    FakeSoapServer server;
    server.enqueue(reply);
    const StampResult r = stamper(server.baseAddress()).timbrar33(workingFile(), u"A27"_s);

    QCOMPARE(r.outcome, outcome);
    // The XML is filled only on Stamped; every failure leaves it empty.
    QCOMPARE(r.xml, outcome == Outcome::Stamped ? kTimbrado : QString());
    if (outcome == Outcome::Stamped)
        QVERIFY(r.message.isEmpty());
    else if (message.isEmpty())
        QVERIFY(r.message.contains(kProceso));
    else
        QCOMPARE(r.message, message);

    // Exactly one request for every row: an Unknown outcome is never retried automatically.
    const auto sent = server.requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].path, QByteArray("/WSTimbrado33/WSCFDI33.svc"));
    QCOMPARE(sent[0].soapAction, QByteArray("http://tempuri.org/IWSCFDI33/TimbrarCFDI"));
    QCOMPARE(field(sent[0].body, u"usuario"_s), u"usuario1"_s);
    QCOMPARE(field(sent[0].body, u"password"_s), u"clave&lt;1&gt;"_s);
    QCOMPARE(field(sent[0].body, u"referencia"_s), u"A27"_s);
    QCOMPARE(field(sent[0].body, u"cadenaXML"_s), kDocumento.toHtmlEscaped());
}

// The 2015 contract keeps the same refusal format as 3.3, but every uncertain failure collapses to
// kErrorFel. Each row's message is therefore compared exactly.
void TestStamping::timbrar2015_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");

    using C = provider::Contract;
    QTest::newRow("stamped") << Reply::answer(provider::timbrarStamped(C::Tfd2015, kTimbrado))
                             << Outcome::Stamped << "";
    QTest::newRow("refused by the provider")
        << Reply::answer(provider::timbrarRefused(C::Tfd2015, u"Sin créditos"_s, u"Adquiera un paquete"_s))
        << Outcome::Refused << "Error!!!Sin créditos - Adquiera un paquete";
    QTest::newRow("soap fault") << Reply::answer(provider::soapFault(u"s:Server"_s, u"x"_s), 500)
                                << Outcome::Unknown << kErrorFel;
    QTest::newRow("success flag neither true nor false")
        << Reply::answer(provider::timbrarWithMembers(
               C::Tfd2015,
               u"<a:OperacionExitosa>nil</a:OperacionExitosa><a:XMLResultado>x</a:XMLResultado>"_s))
        << Outcome::Unknown << kErrorFel;
    QTest::newRow("no answer in time") << Reply::hang() << Outcome::Unknown << kErrorFel;
}

void TestStamping::timbrar2015() {
    QFETCH(Reply, reply);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);

    FakeSoapServer server;
    server.enqueue(reply);
    // `timbrar` takes the 3.2 address, which `stamper` also sets to the fake server, and posts to
    // /WSTFD.svc.
    const StampResult r = stamper(server.baseAddress()).timbrar(workingFile(), u"B7"_s);
    QCOMPARE(r.outcome, outcome);
    QCOMPARE(r.message, message);
    QCOMPARE(r.xml, outcome == Outcome::Stamped ? kTimbrado : QString());
    const auto sent = server.requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].path, QByteArray("/WSTFD.svc"));
    QCOMPARE(sent[0].soapAction, QByteArray("http://tempuri.org/IWSTFD/TimbrarCFDI"));
    QCOMPARE(field(sent[0].body, u"referencia"_s), u"B7"_s);
}

// On success the expected order is two steps, then the account callback, then the sending and
// saving steps. The account is fetched only after configuration is loaded.
void TestStamping::stepsAndAccount() {
    FakeSoapServer server;
    server.enqueue(Reply::answer(provider::timbrarStamped(provider::Contract::V33, kTimbrado)));
    QStringList log;
    QVERIFY(stamper(server.baseAddress(), &log).timbrar33(workingFile(), u"A27"_s).stamped());
    QCOMPARE(log,
             (QStringList{u"Timbrando CFDi: Creando Xml..."_s, u"Timbrando CFDi: Cargando Configuración..."_s,
                          u"cuenta"_s, u"Timbrando CFDi: Enviando XML para timbrado..."_s,
                          u"Timbrando CFDi: Timbrado exitoso, guardando factura..."_s}));

    // Nothing reached the provider: certainly not stamped, no success step.
    log.clear();
    // When the connection is refused, nothing reached the provider, so the outcome is Refused. The
    // log keeps the three steps plus "cuenta", for 4 entries in all.
    const StampResult r = stamper(closedAddress(), &log).timbrar33(workingFile(), u"A27"_s);
    QCOMPARE(r.outcome, Outcome::Refused);
    QVERIFY(r.message.startsWith(u"Error de conexión"_s + kProceso));
    QCOMPARE(log.size(), 4);
}

// Both rows expect a BusinessError from both contracts before any request is sent.
void TestStamping::unreadableWorkingFile_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << false;
    QTest::newRow("not well-formed") << true;
}

void TestStamping::unreadableWorkingFile() {
    QFETCH(bool, exists);
    FakeSoapServer server;
    // otro.xml is never written, so the "missing" row points at a file that does not exist.
    const QString path =
        exists ? workingFile("<cfdi:Comprobante><sin cierre>") : m_dir->filePath(u"otro.xml"_s);
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, stamper(server.baseAddress()).timbrar33(path, u"A1"_s));
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, stamper(server.baseAddress()).timbrar(path, u"A1"_s));
    // A document that cannot be read must not reach the provider.
    QVERIFY(server.requests().isEmpty());
}

// `paquete(n)` builds n*10 used stamps, 1000+n remaining, in use only for n == 7, and expiring on
// day 5 of month n unless `vence` is false. `line(n)` renders what listadoCreditos33 should print
// for it. For n = 3 that is used 30, remaining 1003, in use "No" and the C-locale short month
// "Mar".
void TestStamping::listado33_data() {
    QTest::addColumn<QList<soap::DetallesPaqueteCreditos>>("paquetes");
    QTest::addColumn<QString>("listado");
    const QString header = u"-- ÚLTIMOS 5 PAQUETES ADQUIRIDOS --\r\n"_s;
    auto paquete = [](int n, bool vence = true) {
        soap::DetallesPaqueteCreditos p;
        p.Paquete = u"P"_s + QString::number(n);
        p.TimbresUsados = n * 10;
        p.TimbresRestantes = 1000 + n;
        p.EnUso = n == 7;
        if (vence)
            p.FechaVencimiento = QDateTime(QDate(2019, n, 5), QTime(23, 59, 59));
        return p;
    };
    auto line = [](int n) {
        return u"*P%1. Usados: %2, Restantes: %3, En Uso: %4, Expiración: 05/%5/2019\r\n"_s.arg(n)
            .arg(n * 10)
            .arg(1000 + n)
            .arg(n == 7 ? u"Si"_s : u"No"_s, QLocale::c().monthName(n, QLocale::ShortFormat));
    };
    QList<soap::DetallesPaqueteCreditos> seven;
    for (int n = 1; n <= 7; ++n)
        seven << paquete(n);
    // Of seven packages, only the last five, 3 to 7, appear, in their original order.
    QTest::newRow("seven: the last five")
        << seven << header + line(3) + line(4) + line(5) + line(6) + line(7);
    // With no packages, the result is the header line alone, not an empty string.
    QTest::newRow("none: header alone") << QList<soap::DetallesPaqueteCreditos>{} << header;
    // A package without an expiry date is omitted from the listing.
    QTest::newRow("one without expiry left out")
        << QList<soap::DetallesPaqueteCreditos>{paquete(1), paquete(2, false), paquete(3)}
        << header + line(1) + line(3);
}

void TestStamping::listado33() {
    QFETCH(QList<soap::DetallesPaqueteCreditos>, paquetes);
    QFETCH(QString, listado);
    soap::RespuestaCreditos r;
    r.OperacionExitosa = true;
    r.Paquetes = paquetes;
    QCOMPARE(listadoCreditos33(r, QLocale::c()), listado);
}

// In the 2015 listing, packages with 0 stamps remaining are skipped. Each listed entry ends in " -
// ", there is no header, and if none remain the result is empty.
void TestStamping::listado2015_data() {
    QTest::addColumn<QList<int>>("restantes");
    QTest::addColumn<QString>("listado");
    QTest::newRow("only packages with stamps left") << QList<int>{5, 0, 12}
                                                    << "P0 Timbres Usados: 3 Restantes: 5 En Uso: Si - "
                                                       "P2 Timbres Usados: 3 Restantes: 12 En Uso: No - ";
    QTest::newRow("none left") << QList<int>{0, 0} << "";
}

// Builds packages P0, P1, … with 3 used each; only P0 is marked in use.
void TestStamping::listado2015() {
    QFETCH(QList<int>, restantes);
    QFETCH(QString, listado);
    soap::RespuestaCreditos r;
    for (int i = 0; i < restantes.size(); ++i) {
        soap::DetallesPaqueteCreditos p;
        p.Paquete = u"P"_s + QString::number(i);
        p.TimbresUsados = 3;
        p.TimbresRestantes = restantes[i];
        p.EnUso = i == 0;
        r.Paquetes << p;
    }
    QCOMPARE(listadoCreditos2015(r), listado);
}

// Four replies are consumed in order by four calls on one Stamper: 3.3 success, 3.3 refusal, 2015
// success, then a 2015 hang.
void TestStamping::consultas() {
    using C = provider::Contract;
    FakeSoapServer server;
    server.enqueue(Reply::answer(provider::creditos(C::V33, {{u"Paquete 100"_s, 40, 60, true, {}}})))
        .enqueue(Reply::answer(provider::creditosRefused(C::V33, u"Usuario inválido"_s)))
        .enqueue(Reply::answer(provider::creditos(C::Tfd2015, {{u"Paquete 100"_s, 40, 60, true, {}}})))
        .enqueue(Reply::hang());
    QStringList log;
    const Stamper s = stamper(server.baseAddress(), &log);

    const CreditsResult ok = s.consultar33(QLocale::c());
    QVERIFY(ok.ok);
    QCOMPARE(ok.listado, u"-- ÚLTIMOS 5 PAQUETES ADQUIRIDOS --\r\n"_s);
    // For credit queries, the account is fetched before the step is reported, the reverse of the
    // stamping order.
    QCOMPARE(log, (QStringList{u"cuenta"_s, u"Consultando Timbres: Solicitando Información..."_s}));

    // Called without a locale, unlike the first call; the refusal path does not depend on one.
    const CreditsResult refused = s.consultar33();
    QVERIFY(!refused.ok);
    QVERIFY(refused.listado.isEmpty());
    // A refused query gives an empty listing and the prefix "Error en solicitud de timbres: "
    // before the provider's message.
    QCOMPARE(refused.message, u"Error en solicitud de timbres: Usuario inválido"_s);

    const CreditsResult ok2015 = s.consultar();
    QVERIFY(ok2015.ok);
    QCOMPARE(ok2015.listado, u"Paquete 100 Timbres Usados: 40 Restantes: 60 En Uso: Si - "_s);

    const CreditsResult lost = s.consultar();
    QVERIFY(!lost.ok);
    QCOMPARE(lost.message, kErrorFel);

    const auto sent = server.requests();
    // The hung request still counts as received, so four requests are recorded.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent[0].path, QByteArray("/WSTimbrado33/WSCFDI33.svc"));
    QCOMPARE(sent[0].soapAction, QByteArray("http://tempuri.org/IWSCFDI33/ConsultarCreditos"));
    QCOMPARE(sent[2].path, QByteArray("/WSTFD.svc"));
    QCOMPARE(sent[2].soapAction, QByteArray("http://tempuri.org/IWSTFD/ConsultarCreditos"));
}

// Only a reply carrying the stamped document is Found, and only the provider's explicit no-stamp
// answer is NotFound. Faults, error statuses, timeouts and replies without a success flag are all
// Unknown.
void TestStamping::consultaPorReferencia_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<LookupResult::Outcome>("outcome");
    using C = provider::Contract;
    using O = LookupResult::Outcome;
    QTest::newRow("stamped under it")
        << Reply::answer(provider::consultaTimbre(C::V33, kTimbrado)) << O::Found;
    QTest::newRow("none under it") << Reply::answer(
                                          provider::consultaSinTimbre(C::V33, u"No existe"_s, u"-"_s))
                                   << O::NotFound;
    QTest::newRow("soap fault") << Reply::answer(provider::soapFault(u"s:Server"_s, u"Error"_s), 500)
                                << O::Unknown;
    QTest::newRow("error status") << Reply::answer("<html/>", 503) << O::Unknown;
    QTest::newRow("no answer in time") << Reply::hang() << O::Unknown;
    QTest::newRow("no success flag") << Reply::answer(provider::timbrarWithMembers(
                                            C::V33, u"<a:MensajeError>x</a:MensajeError>"_s))
                                     << O::Unknown;
}

// Besides the outcome, checks that the look-up goes to the 3.3 endpoint with its own SOAPAction,
// the reference and the account's user.
void TestStamping::consultaPorReferencia() {
    QFETCH(Reply, reply);
    QFETCH(LookupResult::Outcome, outcome);
    FakeSoapServer server;
    server.enqueue(reply);
    const LookupResult r = stamper(server.baseAddress()).consultarReferencia33(u"A27"_s);
    QCOMPARE(r.outcome, outcome);
    QCOMPARE(r.xml, outcome == LookupResult::Outcome::Found ? kTimbrado : QString());
    QCOMPARE(server.requests().size(), 1);
    const FakeSoapServer::Request q = server.requests().first();
    QCOMPARE(q.path, QByteArray("/WSTimbrado33/WSCFDI33.svc"));
    QCOMPARE(q.soapAction, QByteArray("http://tempuri.org/IWSCFDI33/ConsultarTimbrePorReferencia"));
    QCOMPARE(field(q.body, u"referencia"_s), u"A27"_s);
    QCOMPARE(field(q.body, u"usuario"_s), u"usuario1"_s);
}

// A provider may echo the request, password included, in its error texts: what
// is shown and what is logged carry the account's password masked.
void TestStamping::providerEchoesThePassword_data() {
    // The operation column picks which call sees the reply, so masking is checked on stamping,
    // look-up and credit paths alike.
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("operation"); // 0 stamping, 1 lookup, 2 credits
    using C = provider::Contract;
    // The echo carries the password unescaped, as a provider would quote it back.
    const QString eco = u"usuario=usuario1 password=clave<1>"_s;
    QTest::newRow("refusal") << Reply::answer(provider::timbrarRefused(C::V33, u"Acceso denegado"_s, eco))
                             << 0;
    QTest::newRow("soap fault") << Reply::answer(provider::soapFault(u"s:Client"_s, eco), 500) << 0;
    QTest::newRow("lookup refused") << Reply::answer(provider::consultaSinTimbre(C::V33, eco, u"-"_s)) << 1;
    QTest::newRow("credits refused") << Reply::answer(provider::creditosRefused(C::V33, eco)) << 2;
}

void TestStamping::providerEchoesThePassword() {
    QFETCH(Reply, reply);
    QFETCH(int, operation);
    FakeSoapServer server;
    server.enqueue(reply);
    g_log.clear();
    // The previous handler is restored before any check, so QTest's own failure output is not
    // captured into g_log.
    const QtMessageHandler anterior = qInstallMessageHandler(guardarLog);
    QString mensaje;
    if (operation == 0)
        mensaje = stamper(server.baseAddress()).timbrar33(workingFile(), u"A27"_s).message;
    else if (operation == 1)
        mensaje = stamper(server.baseAddress()).consultarReferencia33(u"A27"_s).message;
    else
        mensaje = stamper(server.baseAddress()).consultar33().message;
    qInstallMessageHandler(anterior);
    // The echoed password must be replaced by exactly eight asterisks, whatever its length.
    QVERIFY2(mensaje.contains(u"password=********"_s), qPrintable(mensaje));
    // Neither the returned message nor any logged line may contain the password, raw or escaped.
    for (const QString& texto : QStringList{mensaje} + g_log) {
        QVERIFY2(!texto.contains(u"clave"_s), qPrintable(texto));
        QVERIFY2(!texto.contains(u"clave&lt;1&gt;"_s), qPrintable(texto));
    }
}

// A service address never set refuses the call at once (the folio can be given
// back) and names the line of the settings to fill, for each service.
void TestStamping::addressNotSet() {
    // An empty base address stands for a service address that was never configured.
    const Stamper s = stamper(QString());
    // Each contract must name its own key, Direccion33 for `timbrar33` and Direccion32 for
    // `timbrar`, together with the [Timbrado] section and the settings file.
    for (const auto& [r, linea] :
         {std::pair{s.timbrar33(workingFile(), u"A27"_s), u"\"Direccion33=\""_s},
          std::pair{s.timbrar(workingFile(), u"A27"_s), u"\"Direccion32=\""_s}}) {
        QCOMPARE(r.outcome, Outcome::Refused);
        QVERIFY2(r.message.contains(linea) && r.message.contains(u"[Timbrado]"_s) &&
                     r.message.contains(u"Vorlim.ini"_s),
                 qPrintable(r.message));
    }
}

// Runs the tests without a GUI application, since only networking and files are involved.
QTEST_GUILESS_MAIN(TestStamping)
#include "tst_stamping.moc"
