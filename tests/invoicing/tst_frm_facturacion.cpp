/*
 * Drives the invoicing window TFrmFacturacion through QTest against a temporary database and
 * install directory, a fake dialog recorder, a fake SOAP stamping server and a fixed clock. init
 * builds these fresh for each test and writes settings, fiscal data, one customer and the report
 * templates. window() then builds the form with a context whose callbacks read the test's set of
 * enabled modules, its stamping window and its captured mail. Tests seed notes, payments or
 * invoices straight into the tables, act on the form's widgets, and check both the widgets and the
 * stored rows. cleanup closes preview windows and releases the fixtures, with the database
 * released last.
 */
#include "core/config.h"
#include "core/forms/commands.h"
#include "core/permissions.h"
#include "invoicing/factura33.h"
#include "invoicing/forms/acciones_facturacion.h"
#include "invoicing/forms/frm_facturacion.h"
#include "invoicing/forms/frm_timbrado.h"
#include "invoicing/forms/invoicing_forms.h"
#include "invoicing/forms/timbrados_sin_registrar.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/ui/preview.h"
#include "tests/support/datos_fiscales.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_provider.h"
#include "tests/support/fake_soap_server.h"
#include "tests/support/test_db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vt::Money;
using vt::db::Query;
using vt::test::FakeDialogs;
using vt::test::FakeSoapServer;
namespace provider = vt::test::provider;
namespace inv = vt::invoicing;

// Lets a scripted server reply serve as a QTest data column type, as cfdi33_data needs.
Q_DECLARE_METATYPE(FakeSoapServer::Reply)

namespace {

// The moment the fixed clock reports in every test; note dates, period filters and the stamp's
// dates are all set relative to it.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(16, 7, 42));
// The UUID the fake stamp carries; tests look for it in the stored row, the XML file name and the
// messages shown to the user.
const QString kUuid = u"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"_s;

// A stamped answer: what storage reads from it is found by plain text.
QString timbrado() {
    // Folio 1 matches the first folio the store hands out, and the UUID and FechaTimbrado
    // attributes are the values the tests later find in storage and on disk.
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante "
           u"xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
           u"Version=\"3.3\" Folio=\"1\" Fecha=\"2024-03-05T16:07:42\" "
           u"NoCertificado=\"30001000000500003416\">"
           u"<cfdi:Complemento><tfd:TimbreFiscalDigital Version=\"1.1\" UUID=\""_s +
           kUuid +
           u"\" FechaTimbrado=\"2024-03-05T16:08:01\" SelloCFD=\"c2VsbG8=\" "
           u"NoCertificadoSAT=\"30001000000400002495\" "
           u"SelloSAT=\"c2F0\"/></cfdi:Complemento></cfdi:Comprobante>"_s;
}

} // namespace

// Each private slot is one QTest case or its data table, run between init and cleanup. The helpers
// seed rows and set up the form, so each test states only what differs from the default CFDI mode
// (6).
class TestFrmFacturacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void layoutByMode_data();
    void layoutByMode();
    void checksBeforeInvoicing();
    void paymentForms();
    void activationReloadsTheLastDay();
    void longListsReadByPages_data();
    void longListsReadByPages();
    void invoiceHistoryReadsOnWhenItsFirstPageFits_data();
    void invoiceHistoryReadsOnWhenItsFirstPageFits();
    void paymentListLetsNoEventRun();
    void customerTyped();
    void cfdi33_data();
    void cfdi33();
    void refusedBeforeSealing_data();
    void refusedBeforeSealing();
    void storageFailsAfterStamping();
    void stampWithoutUuid();
    void printedInvoice();
    void printedNumberWithLeadingZeros();
    void remembersTaxOptions();
    void ribbonCommand();

private:
    QSqlDatabase db() const { return m_db->db(); }
    std::unique_ptr<TFrmFacturacion> window();
    // Writes the invoicing mode into both the config cache and the stored settings, so a window
    // built afterwards reads the mode from either place.
    void setStoredMode(int mode) {
        core::writeSetting(m_cache, db(), 69, QString::number(mode), m_install->dir());
    }
    // Reads the store's invoice counter. It stays 0 while no folio has been taken, so tests use it
    // to tell whether a folio was spent.
    qint64 folio() const {
        return Query(db(), u"SELECT FacturaConsecutivo FROM Tbl_App_Consecutivos"_s).scalar().toLongLong();
    }
    // Inserts one sale note that is not invoiced (Factura 0) together with a single kardex line
    // tied to it through Saldo, which is enough for the note to be listed and invoiced.
    void nota(qint64 id, const QDateTime& fecha) {
        Query(db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, Iva) "
                    u"VALUES (:id, :f, 6, 1160000, 0, 0, 0)"_s)
            .bind(u"id"_s, id)
            .bind(u"f"_s, fecha)
            .exec();
        Query(db(),
              u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, PrecioSIVA, Precio, "
              u"TotalIVA) VALUES (:n, 'X1', 'Balata', 1, 100, 1160000, 0)"_s)
            .bind(u"n"_s, id)
            .exec();
    }
    // Checks the note of the given row and chooses the customer, a form and a use.
    void prepare(TFrmFacturacion& w, int row = 0) {
        w.ChkNotas->item(row)->setCheckState(Qt::Checked);
        w.elegirCliente(5);
        // CheckBox1 adds a payment form (it lists as "Efectivo" in paymentForms), and use index 2
        // answers the use-of-CFDI check, so the checks that checksBeforeInvoicing walks through
        // all pass.
        w.CheckBox1->setChecked(true);
        w.CmbUsoCFDI->setCurrentIndex(2);
    }

    // Shared with the form through the context pointer, so a field a test changes after window()
    // is seen by the form.
    core::ConfigCache m_cache;
    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<vt::test::TempInstall> m_install;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<FakeSoapServer> m_server;
    // Built once per test and handed out by the context's timbrado callback, so tests can check
    // after invoicing whether it is still visible.
    std::unique_ptr<TFrmTimbrado> m_timbrado;
    std::unique_ptr<vt::clock::ScopedFixed> m_clock;
    // The modules the context's activado callback reports as enabled. layoutByMode leaves out
    // GenerarFactura to hide the invoice button.
    QSet<int> m_modulos;
    // Receives every message the form sends through envioCorreo, in place of a real SMTP send.
    QList<vt::net::MailMessage> m_correos;
};

void TestFrmFacturacion::initTestCase() {
    // Fixes the default locale so that texts the form formats come out the same on every machine.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
}

// Order matters here: the database and install must exist before writeSetting and the template
// copy use them, and the clock is fixed before any window reads the time.
void TestFrmFacturacion::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_install = std::make_unique<vt::test::TempInstall>();
    m_dialogs = std::make_unique<FakeDialogs>();
    m_server = std::make_unique<FakeSoapServer>();
    m_clock = std::make_unique<vt::clock::ScopedFixed>(kAhora);
    m_cache = core::ConfigCache{};
    m_cache.ConfIva = 16;
    m_cache.ConfTipoFactura = 6;
    m_modulos = {core::modulo::GenerarFactura, core::modulo::CancelarFactura};
    m_correos.clear();
    // CFDI mode 6 is the default, matching ConfTipoFactura set just above; printed-invoice tests
    // switch both to 2.
    setStoredMode(6);
    // The source tree is found through the VORLIM_SOURCE_DIR environment variable. The report
    // templates are copied under Reportes in the install, and a failed copy fails the test at
    // once.
    const QDir src(qEnvironmentVariable("VORLIM_SOURCE_DIR"));
    for (const QString& t : {u"CFDi33.vtr"_s, u"FacturaCB.vtr"_s})
        QVERIFY(QFile::copy(src.filePath(u"templates/"_s + t),
                            QDir(m_install->dir()).filePath(u"Reportes/"_s + t)));
    // The test certificate, key and key password come from the source tree's SAT data;
    // refusedBeforeSealing overwrites the password to make sealing fail.
    const QString sat = src.filePath(u"tests/data/sat/csd/"_s);
    core::writeSetting(m_cache, db(), core::setting::ArchivoCertificado, sat + u"EKU9003173C9.cer"_s,
                       m_install->dir());
    core::writeSetting(m_cache, db(), core::setting::ArchivoLlave, sat + u"EKU9003173C9.key"_s,
                       m_install->dir());
    core::writeSetting(m_cache, db(), core::setting::PasswordLlave, u"12345678a"_s, m_install->dir());
    Query(db(), u"INSERT INTO tblcat_clientes (Id, Nombre, Direccion, NombreFiscal, RFC, Email) VALUES "
                u"(5, 'Taller Pérez', 'Calle 1', 'Juan Pérez', 'XAXX010101000', 'juan@example.com')"_s)
        .exec();
    vt::test::escribirDatosFiscales(db());

    // The factory points CFDI 3.3 stamping at the fake server over plain HTTP with one-second
    // connect and total timeouts, so the "answer lost" row gives up quickly instead of waiting out
    // a long default.
    m_timbrado = std::make_unique<TFrmTimbrado>([this] {
        EntornoTimbrado e{db(), m_install->dir(), {}};
        e.services.direccionCfdi33 = m_server->baseAddress();
        e.services.http.allowInsecureHttp = true;
        e.services.http.connectTimeout = 1s;
        e.services.http.totalTimeout = 1s;
        return e;
    });
}

void TestFrmFacturacion::cleanup() {
    // Previews open as top-level widgets outside the form's ownership, so they are deleted here or
    // they would carry over into the next test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<vt::report::ui::ReportPreview*>(w))
            delete w;
    // The stamping window goes first because its factory reads the server and the database; the
    // database is released last because the other fixtures may still use it.
    m_timbrado.reset();
    m_clock.reset();
    m_server.reset();
    m_dialogs.reset();
    m_install.reset();
    m_db.reset();
}

std::unique_ptr<TFrmFacturacion> TestFrmFacturacion::window() {
    ContextoFacturacion c;
    c.db = db();
    c.installDir = m_install->dir();
    c.config = &m_cache;
    // Every callback captures this, so the window must not outlive the test object's fixtures;
    // each test keeps it in a local that is destroyed before cleanup runs.
    c.activado = [this](int m) { return m_modulos.contains(m); };
    c.timbrado = [this] { return m_timbrado.get(); };
    c.ajustesCorreo = [] {
        inv::AjustesCorreo a;
        a.usarTls = true;
        return a;
    };
    c.cuentaCorreo = [] {
        return inv::CuentaCorreo{
            u"tienda@example.com"_s, {}, u"smtp.example.com"_s, u"u"_s, u"p"_s, u"587"_s};
    };
    // Records the message and reports it as sent without contacting any server, so the form's
    // after-send path runs as it would after a successful send.
    c.envioCorreo = [this](const vt::net::SmtpServer&, const vt::net::MailMessage& m) {
        m_correos.append(m);
        vt::net::MailResult r;
        r.sent = true;
        return r;
    };
    auto w = std::make_unique<TFrmFacturacion>(c);
    // The form is shown so that isVisible reflects the layout chosen for the mode; a hidden parent
    // would make every child report false.
    w->show();
    return w;
}

void TestFrmFacturacion::layoutByMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("taxesFromSales");
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("rate");
    QTest::addColumn<bool>("noAumentar");
    QTest::addColumn<bool>("credits");
    QTest::addColumn<bool>("use");
    // Columns after mode: whether taxes come from sales, then whether the invoice number, tax
    // rate, "no aumentar" box, credits button and CFDI use are shown. Mode 2 shows the number;
    // mode 3 hides rate and box when taxes come from sales; only mode 6 shows the use.
    QTest::newRow("2") << 2 << false << true << true << true << false << false;
    QTest::newRow("2, taxes from sales") << 2 << true << true << true << true << false << false;
    QTest::newRow("3") << 3 << false << false << true << true << false << false;
    QTest::newRow("3, taxes from sales") << 3 << true << false << false << false << false << false;
    QTest::newRow("5") << 5 << false << false << false << true << true << false;
    QTest::newRow("6") << 6 << false << false << false << true << true << true;
}

void TestFrmFacturacion::layoutByMode() {
    QFETCH(int, mode);
    QFETCH(bool, taxesFromSales);
    QFETCH(bool, number);
    QFETCH(bool, rate);
    QFETCH(bool, noAumentar);
    QFETCH(bool, credits);
    QFETCH(bool, use);
    setStoredMode(mode);
    m_cache.ConfImpuestosDesdeVentas = taxesFromSales;
    // Only cancellation is enabled, so the invoice button is hidden while the cancel button still
    // shows.
    m_modulos = {core::modulo::CancelarFactura};
    const auto w = window();
    QCOMPARE(w->windowTitle(), u"Facturación"_s);
    QCOMPARE(w->txtfactura->isVisible(), number);
    QCOMPARE(w->txtiva->isVisible(), rate);
    QCOMPARE(w->chkiva->isVisible(), noAumentar);
    QCOMPARE(w->BtnConsultarTimbres->isVisible(), credits);
    QCOMPARE(w->CmbUsoCFDI->isVisible(), use);
    // The use list offers 22 entries with none chosen, so the user must pick one before invoicing.
    QCOMPARE(w->CmbUsoCFDI->currentIndex(), -1);
    QCOMPARE(w->CmbUsoCFDI->count(), 22);
    QCOMPARE(w->txtiva->text(), u"16"_s);
    QVERIFY(!w->BitBtn1->isVisible()); // module 22
    QVERIFY(w->BtnCancelarFactura->isVisible());
}

// The checks fire in a fixed order (customer, then payment form, then CFDI use), one message per
// click, and none of them takes a folio or reaches the stamping server.
void TestFrmFacturacion::checksBeforeInvoicing() {
    nota(10, kAhora);
    const auto w = window();
    w->ChkNotas->item(0)->setCheckState(Qt::Checked);

    w->BitBtn1->click();
    QCOMPARE(m_dialogs->lastMessage(), u"Por favor selecciona un cliente! Gracias!"_s);
    w->elegirCliente(5);
    QCOMPARE(w->lblnombre->text(), u"Taller Pérez"_s);
    QCOMPARE(w->lbldireccion->text(), u"Calle 1"_s);
    w->BitBtn1->click();
    QCOMPARE(m_dialogs->lastMessage(), u"Por favor selecciona al menos un método de pago. Gracias!"_s);
    w->CheckBox7->setChecked(true);
    w->BitBtn1->click();
    QCOMPARE(m_dialogs->lastMessage(), u"Por favor selecciona el uso del CFDi, gracias!"_s);
    QCOMPARE(m_dialogs->messages().size(), 3);
    QCOMPARE(folio(), qint64(0));
    QVERIFY(m_server->requests().isEmpty());
}

void TestFrmFacturacion::paymentForms() {
    const auto w = window();
    const auto lista = [&] {
        QStringList l;
        for (int i = 0; i < w->ListBox1->count(); ++i)
            l.append(w->ListBox1->item(i)->text());
        return l;
    };
    // CheckBox7 excludes the others: checking any other box clears it, and checking it clears the
    // rest and empties the list. ListBox1 mirrors whichever other boxes are checked.
    w->CheckBox7->setChecked(true);
    w->CheckBox1->setChecked(true);
    QVERIFY(!w->CheckBox7->isChecked());
    w->CheckBox5->setChecked(true);
    w->CheckBox4->setChecked(true);
    QCOMPARE(lista(), (QStringList{u"Efectivo"_s, u"Cheque"_s, u"Tarjeta Débito"_s}));
    w->CheckBox1->setChecked(false);
    QCOMPARE(lista(), (QStringList{u"Cheque"_s, u"Tarjeta Débito"_s}));
    w->CheckBox7->setChecked(true);
    QVERIFY(lista().isEmpty());
    QVERIFY(!w->CheckBox5->isChecked() && !w->CheckBox4->isChecked());
    w->CheckBox7->setChecked(false);
    QVERIFY(lista().isEmpty());
}

// One note is ten days old and one an hour old; only the hour-old note falls in the default period
// (index 0), and index 1 adds the older one after it, newest first.
void TestFrmFacturacion::activationReloadsTheLastDay() {
    nota(1, kAhora.addDays(-10));
    nota(2, kAhora.addSecs(-3600));
    const auto w = window();
    QCOMPARE(w->indicenotas, QList<qint64>{2});
    QCOMPARE(w->ChkNotas->item(0)->checkState(), Qt::Unchecked);
    w->CmbMostrarNotas->setCurrentIndex(1);
    QCOMPARE(w->indicenotas, (QList<qint64>{2, 1}));
    // Activation resets the period to index 0 and reloads, which drops the older note again.
    w->FormActivate();
    QCOMPARE(w->CmbMostrarNotas->currentIndex(), 0);
    QCOMPARE(w->indicenotas, QList<qint64>{2});
}

namespace {

// Scrolls a list to its end until it reads no further page.
void desplazarHastaElFinal(QAbstractItemView* lista, const std::function<int()>& filas) {
    // Starts at -1 so the first pass always runs, and stops after a pass adds no rows. Each pass
    // scrolls and processes events twice: the first scroll can make the list read another page,
    // and the second reaches the bottom of the rows just added.
    for (int antes = -1; antes != filas();) {
        antes = filas();
        lista->scrollToBottom();
        QCoreApplication::processEvents();
        lista->scrollToBottom();
        QCoreApplication::processEvents();
    }
}

// Counts the events of type User it receives.
class Contador : public QObject {
public:
    int eventos = 0;
    // Counts only QEvent::User and claims it as handled; every other event goes to QObject so the
    // object still behaves normally.
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++eventos;
        return true;
    }
};

} // namespace

void TestFrmFacturacion::longListsReadByPages_data() {
    QTest::addColumn<int>("periodo");
    // Period indexes for the combos: 0 last day, 1 last month, 5 last twelve months, 8 everything,
    // matching the row names. inicioPeriodo gives no start date when the period has no lower
    // bound.
    QTest::newRow("Último Día") << 0;
    QTest::newRow("Último Mes") << 1;
    QTest::newRow("Últimos 12 Meses") << 5;
    QTest::newRow("Todo") << 8;
}

// Both lists that grow with history show a page when chosen and the rest as the
// user scrolls: at the end they hold what they held when read whole, in the same
// order, and a note checked on the first page stays checked.
void TestFrmFacturacion::longListsReadByPages() {
    QFETCH(int, periodo);
    const auto desde = inv::inicioPeriodo(periodo, kAhora);
    QList<qint64> notas, pagos;
    {
        vt::db::Transaction tx(db());
        // 520 notes, an hour apart backwards from now (every seventh invoiced),
        // then 60 more a day apart before them.
        for (int i = 0; i < 580; ++i) {
            // Note ids run down from 1000 to 421 as the notes get older. For example, i = 3, 10,
            // 17 and so on are marked invoiced (Factura 9), so ids 997, 990 and so on never appear
            // in the expected list.
            const qint64 id = 1000 - i;
            const QDateTime fecha = i < 520 ? kAhora.addSecs(-3600LL * i) : kAhora.addDays(-22 - (i - 520));
            const bool facturada = i % 7 == 3;
            Query(db(),
                  u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, Iva) "
                  u"VALUES (:id, :f, 5, :t, :c, :fa, 0)"_s)
                .bind(u"id"_s, id)
                .bind(u"f"_s, fecha)
                .bind(u"t"_s, Money::fromUnits(10000 * (i + 1)))
                .bind(u"c"_s, i % 2 == 0)
                .bind(u"fa"_s, facturada ? 9 : 0)
                .exec();
            // The expected list keeps the database's newest-first order and leaves out invoiced
            // notes and those before the period start.
            if (!facturada && (!desde || fecha >= *desde))
                notas.append(id);
        }
        // 450 payments (their Ids growing with time), a fifth with a complement.
        for (int i = 0; i < 450; ++i) {
            // Payments run three hours apart, the oldest first, so ids grow with time. i % 5 == 1
            // gets the complement text 7P and is left out of the expected list; i % 5 == 2 gets a
            // NULL Factura and is still expected.
            const QDateTime fecha = kAhora.addSecs(-3600LL * (450 - i) * 3);
            const bool conComplemento = i % 5 == 1;
            Query q(db(), u"INSERT INTO TblCtrl_SaldosCredito (Fecha, Cantidad, Cliente, InfoExtra, Factura) "
                          u"VALUES (:f, :c, 5, :x, :fa) RETURNING Id"_s);
            q.bind(u"f"_s, fecha).bind(u"c"_s, Money::fromPesos(i + 1)).bind(u"x"_s, u"pago %1"_s.arg(i));
            if (i % 5 == 2)
                q.bindNull(u"fa"_s);
            else
                q.bind(u"fa"_s, conComplemento ? u"7P"_s : u"0"_s);
            const qint64 id = q.insertReturningId();
            if (!conComplemento && (!desde || fecha >= *desde))
                pagos.append(id);
        }
        // 256 invoices of 1 to 3 notes (511 notes), numbered downwards three hours apart: a page of
        // 200 notes ends inside an invoice.
        for (int g = 0, id = 5000; g < 256; ++g)
            for (int n = 0; n <= g % 3; ++n)
                Query(db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, "
                            u"FechaFactura, Iva) VALUES (:id, :f, 5, 10000, 0, :fa, :ff, 0)"_s)
                    .bind(u"id"_s, id++)
                    .bind(u"f"_s, kAhora.addSecs(-3600LL * 3 * g - 60))
                    .bind(u"fa"_s, 400 - g)
                    .bind(u"ff"_s, kAhora.addSecs(-3600LL * 3 * g))
                    .exec();
        tx.commit();
    }
    QVERIFY(notas.size() > 0 && pagos.size() > 0);
    const auto w = window();
    w->resize(900, 600);

    // Choosing a different index first makes the next call a real change, so the reload fires even
    // when the combo already sits on the wanted period.
    w->CmbMostrarNotas->setCurrentIndex(periodo == 0 ? 1 : 0);
    w->CmbMostrarNotas->setCurrentIndex(periodo);
    // The first page is capped at 200 notes; a short period yields fewer than that and then holds
    // everything.
    QCOMPARE(w->indicenotas.size(), std::min<qsizetype>(notas.size(), 200));
    QCOMPARE(w->indicenotas, notas.mid(0, 200));
    // The first row is checked before scrolling, so the later check proves that loading more pages
    // keeps earlier checks.
    w->ChkNotas->item(0)->setCheckState(Qt::Checked);
    desplazarHastaElFinal(w->ChkNotas, [&] { return w->ChkNotas->count(); });
    QCOMPARE(w->indicenotas, notas);
    QCOMPARE(w->ChkNotas->count(), notas.size());
    QCOMPARE(w->ChkNotas->item(w->ChkNotas->count() - 1)->text().section(u" - "_s, 0, 0),
             QString::number(notas.last()));
    QCOMPARE(w->notasMarcadas(), QList<qint64>{notas.first()});

    w->PageControl1->setCurrentIndex(1);
    w->CmbMostarPAgos->setCurrentIndex(periodo);
    const auto idsPagos = [&] {
        QList<qint64> l;
        for (int i = 0; i < w->LstPagos->topLevelItemCount(); ++i)
            l.append(w->LstPagos->topLevelItem(i)->text(0).toLongLong());
        return l;
    };
    QCOMPARE(idsPagos(), pagos.mid(0, 200));
    desplazarHastaElFinal(w->LstPagos, [&] { return w->LstPagos->topLevelItemCount(); });
    QCOMPARE(idsPagos(), pagos);

    // The invoice list: whole invoices on every page, the same list at the end.
    QStringList facturas, numeros;
    // The expected history comes from the same query function the form uses, taken whole;
    // textoFactura gives the line text the list should show.
    for (const auto& f : inv::facturasConNotas(db(), desde)) {
        facturas << inv::textoFactura(f);
        numeros << QString::number(f.factura);
    }
    QVERIFY(!facturas.isEmpty());
    w->PageControl1->setCurrentIndex(0);
    w->CmbDias->setCurrentIndex(periodo == 0 ? 1 : 0);
    w->CmbDias->setCurrentIndex(periodo);
    const auto textos = [&] {
        QStringList l;
        for (int i = 0; i < w->LstFacturas->count(); ++i)
            l << w->LstFacturas->item(i)->text();
        return l;
    };
    const QStringList primera = textos();
    QCOMPARE(primera, facturas.mid(0, primera.size()));
    // When there are 100 or more invoices the first screen must not already hold all of them,
    // which proves the history is read by pages.
    QVERIFY(facturas.size() < 100 || primera.size() < facturas.size());
    desplazarHastaElFinal(w->LstFacturas, [&] { return w->LstFacturas->count(); });
    QCOMPARE(textos(), facturas);
    QCOMPARE(w->IndiceFacturas, numeros);
}

void TestFrmFacturacion::invoiceHistoryReadsOnWhenItsFirstPageFits_data() {
    QTest::addColumn<QList<int>>("notasPorFactura");
    // The first row puts 250 notes into one invoice, so a 200-note page ends inside it and yields
    // at most one line; the second row's 360 notes make a first page covering only part of twelve
    // short lines.
    QTest::newRow("a global invoice of 250 notes and 3 more") << QList<int>{250, 1, 1, 1};
    QTest::newRow("twelve invoices of 30 notes") << QList<int>(12, 30);
}

// A page of notes that makes only a few lines of invoices (a global invoice holds
// hundreds) leaves the list without a scroll bar: it reads on until the list is
// full or ends, so every invoice can be reached.
void TestFrmFacturacion::invoiceHistoryReadsOnWhenItsFirstPageFits() {
    QFETCH(QList<int>, notasPorFactura);
    {
        vt::db::Transaction tx(db());
        Query q(db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, "
                      u"FechaFactura, Iva) VALUES (:id, :f, 5, 10000, 0, :fa, :ff, 0)"_s);
        qint64 id = 7000;
        for (int g = 0; g < notasPorFactura.size(); ++g)
            for (int n = 0; n < notasPorFactura[g]; ++n)
                q.bind(u"id"_s, id++)
                    .bind(u"f"_s, kAhora.addSecs(-3600LL * g - 60))
                    .bind(u"fa"_s, 900 - g)
                    .bind(u"ff"_s, kAhora.addSecs(-3600LL * g))
                    .exec();
        // The reused prepared query is finished before the commit so no statement is left active
        // on the connection.
        q.finish();
        tx.commit();
    }
    const auto w = window();
    w->resize(900, 600);
    // The form waits until it is exposed and resized, so the history list has its real height when
    // it judges whether its lines fill it.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->PageControl1->setCurrentIndex(0);
    w->CmbDias->setCurrentIndex(1);
    w->CmbDias->setCurrentIndex(8); // "Todo"
    QCoreApplication::processEvents();
    // Every invoice must be listed without any scrolling, numbered 900 downwards in the order they
    // were inserted.
    QCOMPARE(w->LstFacturas->count(), notasPorFactura.size());
    for (int g = 0; g < notasPorFactura.size(); ++g)
        QCOMPARE(w->IndiceFacturas.value(g), QString::number(900 - g));
}

// Filling the payment list lets no pending event run between its rows.
void TestFrmFacturacion::paymentListLetsNoEventRun() {
    for (int i = 0; i < 3; ++i)
        Query(db(), u"INSERT INTO TblCtrl_SaldosCredito (Fecha, Cantidad, Cliente, Factura) "
                    u"VALUES (:f, 10000, 5, '0')"_s)
            .bind(u"f"_s, kAhora.addSecs(-60 * i))
            .exec();
    const auto w = window();
    w->PageControl1->setCurrentIndex(1);
    // Flushes the events left by the tab switch, so the counter measures only what the direct
    // LlenaPagos call does.
    QCoreApplication::processEvents();
    Contador contador;
    // The event is posted before the list is filled. If filling processed pending events, the
    // counter would read 1 before the explicit processEvents call.
    QCoreApplication::postEvent(&contador, new QEvent(QEvent::User));
    w->LlenaPagos(8);
    QCOMPARE(w->LstPagos->topLevelItemCount(), 3);
    QCOMPARE(contador.eventos, 0);
    QCoreApplication::processEvents();
    QCOMPARE(contador.eventos, 1);
}

void TestFrmFacturacion::customerTyped() {
    const auto w = window();
    w->txtnocliente->setText(u"5"_s);
    QTest::keyClick(w->txtnocliente, Qt::Key_Return);
    // QClientes holds the found customer; pressing Return with an unknown number clears it and
    // shows a message.
    QVERIFY(w->QClientes);
    QCOMPARE(w->lblnombre->text(), u"Taller Pérez"_s);
    w->txtnocliente->setText(u"77"_s);
    QTest::keyClick(w->txtnocliente, Qt::Key_Return);
    QVERIFY(!w->QClientes);
    QCOMPARE(m_dialogs->lastMessage(), u"El cliente no fue encontrado, gracias"_s);
}

void TestFrmFacturacion::cfdi33_data() {
    QTest::addColumn<FakeSoapServer::Reply>("reply");
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<qint64>("folioAfter");
    QTest::addColumn<QString>("stored"); // the stamped text as stored, when stamped
    const auto stamp = [](const QString& texto) {
        // Wraps a stamped text in the provider's CFDI 3.3 success answer, so each row differs only
        // in what comes back.
        return FakeSoapServer::Reply::answer(provider::timbrarStamped(provider::Contract::V33, texto));
    };
    QTest::newRow("stamped") << stamp(timbrado()) << true << qint64(1) << timbrado();
    QString comillas = timbrado();
    comillas.replace(u'"', u'\'');
    QTest::newRow("stamp in single quotes") << stamp(comillas) << true << qint64(1) << comillas;
    // chopped(6) removes the end of the closing tag, leaving the text without a final '>'; the row
    // expects it stored exactly as received.
    const QString roto = timbrado().chopped(6); // its last tag cut short
    QTest::newRow("stamp not well-formed, stored as it came") << stamp(roto) << true << qint64(1) << roto;
    QTest::newRow("refused") << FakeSoapServer::Reply::answer(provider::timbrarRefused(
                                    provider::Contract::V33, u"301 - XML mal formado"_s, u"Sello"_s))
                             << false << qint64(0) << QString();
    // A reply that never arrives and a SOAP fault both leave folio 1 spent without a stored CFDI,
    // because the document may already be stamped; only an outright refusal frees the folio.
    QTest::newRow("answer lost") << FakeSoapServer::Reply::hang() << false << qint64(1) << QString();
    // SOAP 1.1 sends a fault with status 500: the document may be stamped.
    QTest::newRow("soap fault") << FakeSoapServer::Reply::answer(
                                       provider::soapFault(u"s:Server"_s, u"Tiempo agotado en el PAC"_s), 500)
                                << false << qint64(1) << QString();
}

void TestFrmFacturacion::cfdi33() {
    QFETCH(FakeSoapServer::Reply, reply);
    QFETCH(bool, stamped);
    QFETCH(qint64, folioAfter);
    QFETCH(QString, stored);
    // Automatic mail is switched on, so a successful stamp must produce exactly one message,
    // addressed to the customer's email.
    m_cache.ConfCorreoAut = true;
    nota(10, kAhora);
    m_server->enqueue(reply);
    const auto w = window();
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);

    w->BitBtn1->click();
    QCOMPARE(folio(), folioAfter);
    // Every outcome must leave the form idle: not mid-invoice, the invoice button enabled, the
    // stamping window hidden and the customer fields emptied.
    QCOMPARE(w->HaciendoFactura, 0);
    QVERIFY(w->BitBtn1->isEnabled());
    QVERIFY(!m_timbrado->isVisible());
    QVERIFY(w->txtnocliente->text().isEmpty());
    QVERIFY(w->lblnombre->text().isEmpty());
    const qint64 guardadas = Query(db(), u"SELECT COUNT(*) FROM Tbl_app_CFDIs"_s).scalar().toLongLong();
    auto* vista = w->findChild<vt::report::ui::ReportPreview*>(u"VistaCFDi33"_s);
    if (stamped) {
        QCOMPARE(guardadas, qint64(1));
        QCOMPARE(Query(db(), u"SELECT CFDI FROM Tbl_app_CFDIs"_s).scalar().toString(), stored);
        QCOMPARE(Query(db(), u"SELECT UUID FROM Tbl_app_CFDIs"_s).scalar().toString(), kUuid);
        QFile xml(QDir(m_install->dir()).filePath(u"XML/1_"_s + kUuid + u".xml"_s));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        // Only the cut-short text, the one stored text not ending in '>', is compared byte for
        // byte with the file written to the XML folder.
        if (!stored.endsWith(u'>'))
            QCOMPARE(xml.readAll(), stored.toUtf8());
        QVERIFY(w->indicenotas.isEmpty());
        QVERIFY(!w->QClientes); // chosen again for the next invoice
        QVERIFY(vista);
        QCOMPARE(vista->pageCount(), 1);
        QVERIFY(m_dialogs->messages().isEmpty());
        QCOMPARE(m_correos.size(), 1);
        QCOMPARE(m_correos[0].to, QStringList{u"juan@example.com"_s});
        QCOMPARE(w->LstFacturas->item(0)->text(), u"Factura: 1 que contiene las notas: 10"_s);
    } else {
        QCOMPARE(guardadas, qint64(0));
        QVERIFY(!vista);
        QVERIFY(m_correos.isEmpty());
        QCOMPARE(m_dialogs->messages().size(), 2); // the stamping window's, then ours
        // Within this branch a spent folio marks the uncertain cases: the note is withheld and
        // listed among stamps not yet recorded, while a refusal returns the note to the list.
        const bool incierto = folioAfter == 1;
        if (incierto) {
            // It may be stamped: its note waits until the provider is asked.
            QCOMPARE(m_dialogs->lastMessage(),
                     u"Problema con XML Timbrado: "_s + inv::mensajePosibleTimbrado(u"1"_s));
            QVERIFY(w->indicenotas.isEmpty());
            QVERIFY(w->PnlTimbradosSinRegistrar->isVisible());
        } else {
            QCOMPARE(m_dialogs->lastMessage(), u"Problema con XML Timbrado: "_s);
            QCOMPARE(w->indicenotas, QList<qint64>{10});
            QVERIFY(!w->PnlTimbradosSinRegistrar->isVisible());
        }
    }
}

void TestFrmFacturacion::refusedBeforeSealing_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("fragmento");
    QTest::newRow("a scanner's GS in the customer's name")
        << u"UPDATE tblcat_clientes SET NombreFiscal = 'Juan ' || :c || 'Pérez' WHERE Id = 5"_s
        << u"El nombre fiscal del cliente 5 contiene un carácter invisible"_s;
    QTest::newRow("the store's RFC empty")
        << u"UPDATE tbl_app_configuracion SET Valor = '' WHERE Id = 16"_s << u"Falta el RFC de la empresa"_s;
    // An empty statement marks the row that writes a wrong key password instead of running SQL.
    QTest::newRow("a wrong key password") << QString() << u"La clave de la llave privada fue incorrecta"_s;
}

// What the tax authority would refuse is said at once, in the program's words,
// and the store's next folio stays free.
void TestFrmFacturacion::refusedBeforeSealing() {
    QFETCH(QString, sql);
    QFETCH(QString, fragmento);
    if (sql.isEmpty()) {
        core::writeSetting(m_cache, db(), core::setting::PasswordLlave, u"equivocada"_s, m_install->dir());
    } else {
        Query q(db(), sql);
        if (sql.contains(u":c"_s))
            q.bind(u"c"_s, QString(QChar(0x1D)));
        q.exec();
    }
    nota(10, kAhora);
    const auto w = window();
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);

    w->BitBtn1->click();
    // Refusal must come before any request and before a folio is taken, with a single message
    // naming the problem and the note still offered.
    QCOMPARE(folio(), qint64(0));
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY2(m_dialogs->lastMessage().contains(fragmento), qPrintable(m_dialogs->lastMessage()));
    QCOMPARE(w->HaciendoFactura, 0);
    QVERIFY(w->BitBtn1->isEnabled());
    QCOMPARE(w->indicenotas, QList<qint64>{10});
}

// The database refuses the stamped invoice: the document is not lost, the
// user is told it is stamped, and its note is not offered again.
void TestFrmFacturacion::storageFailsAfterStamping() {
    nota(10, kAhora);
    m_server->enqueue(
        FakeSoapServer::Reply::answer(provider::timbrarStamped(provider::Contract::V33, timbrado())));
    const auto w = window();
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);
    // Renaming the table makes storing the CFDI fail after the server has already stamped it.
    vt::db::execRaw(db(), u"ALTER TABLE Tbl_app_CFDIs RENAME TO tbl_sin_acceso"_s);

    w->BitBtn1->click();
    const QString ruta = QDir(m_install->dir()).filePath(u"XML/1_"_s + kUuid + u".xml"_s);
    // The stamped XML is on disk, and the message shows the UUID and the file's native path so the
    // user can find the document.
    QVERIFY(QFile::exists(ruta));
    const QString mensaje = m_dialogs->lastMessage();
    QVERIFY2(mensaje.contains(u"TIMBRADO"_s) && mensaje.contains(kUuid) &&
                 mensaje.contains(QDir::toNativeSeparators(ruta)),
             qPrintable(mensaje));
    // The folio stays spent and the note stays unlinked (Factura 0), yet it is dropped from the
    // list so it cannot be invoiced twice.
    QCOMPARE(folio(), qint64(1)); // never reused
    QCOMPARE(Query(db(), u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s).scalar().toLongLong(),
             qint64(0));
    QVERIFY(!w->indicenotas.contains(10));
    QCOMPARE(w->HaciendoFactura, 0);
    QVERIFY(w->BitBtn1->isEnabled());

    // It is listed as stamped and not recorded, and recorded from there.
    QVERIFY(w->PnlTimbradosSinRegistrar->isVisible());
    auto* lista = w->PnlTimbradosSinRegistrar->LstTimbradosSinRegistrar;
    QCOMPARE(lista->topLevelItemCount(), 1);
    // The table is restored before registering from the panel, so the second attempt can store the
    // CFDI and link the note to invoice 1.
    vt::db::execRaw(db(), u"ALTER TABLE tbl_sin_acceso RENAME TO Tbl_app_CFDIs"_s);
    lista->setCurrentItem(lista->topLevelItem(0));
    w->PnlTimbradosSinRegistrar->BtnRegistrarTimbrado->click();
    QVERIFY2(m_dialogs->lastMessage().contains(kUuid), qPrintable(m_dialogs->lastMessage()));
    QCOMPARE(Query(db(), u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s).scalar().toLongLong(),
             qint64(1));
    QCOMPARE(Query(db(), u"SELECT UUID FROM Tbl_app_CFDIs"_s).scalar().toString(), kUuid);
    QVERIFY(w->indicenotas.isEmpty());
    QVERIFY(!w->PnlTimbradosSinRegistrar->isVisible());
    QCOMPARE(w->LstFacturas->item(0)->text(), u"Factura: 1 que contiene las notas: 10"_s);
}

// A stamped answer with no UUID: kept on disk under a name of ours and reported.
void TestFrmFacturacion::stampWithoutUuid() {
    nota(10, kAhora);
    QString sinUuid = timbrado();
    // Empties the UUID attribute while keeping the rest of the stamp, including FechaTimbrado,
    // which the test later finds in the saved file.
    sinUuid.replace(u"UUID=\""_s + kUuid + u'"', u"UUID=\"\""_s);
    m_server->enqueue(
        FakeSoapServer::Reply::answer(provider::timbrarStamped(provider::Contract::V33, sinUuid)));
    const auto w = window();
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);
    w->BitBtn1->click();

    const QDir xml(QDir(m_install->dir()).filePath(u"XML"_s));
    // With no UUID the file is named from the folio and a SinUUID marker; the wildcard allows
    // whatever the form adds after it.
    const QStringList guardados = xml.entryList({u"1_SinUUID_*.xml"_s}, QDir::Files);
    QCOMPARE(guardados.size(), 1);
    QFile f(xml.filePath(guardados.first()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("FechaTimbrado=\"2024-03-05T16:08:01\""));
    const QString mensaje = m_dialogs->lastMessage();
    QVERIFY2(mensaje.contains(u"no tiene un UUID válido"_s) && mensaje.contains(guardados.first()),
             qPrintable(mensaje));
    // The folio is spent but nothing is stored in the CFDI table, and the note is not offered
    // again.
    QCOMPARE(folio(), qint64(1));
    QCOMPARE(Query(db(), u"SELECT COUNT(*) FROM Tbl_app_CFDIs"_s).scalar().toLongLong(), qint64(0));
    QVERIFY(!w->indicenotas.contains(10));
}

void TestFrmFacturacion::printedInvoice() {
    m_cache.ConfTipoFactura = 2;
    setStoredMode(2);
    nota(10, kAhora);
    const auto w = window();
    prepare(*w);
    w->txtfactura->setText(u"55"_s);
    w->txtiva->setText(u"16"_s);
    w->chkiva->setChecked(true);
    // In printed mode, pressing Return in the tax field starts invoicing just as the button does.
    QTest::keyClick(w->txtiva, Qt::Key_Return);

    QVERIFY(m_dialogs->messages().isEmpty());
    auto* vista = w->findChild<vt::report::ui::ReportPreview*>(u"VistaFacturaCB"_s);
    QVERIFY(vista);
    QCOMPARE(vista->pageCount(), 1);
    QCOMPARE(Query(db(), u"SELECT Total FROM tblCtrl_Facturas"_s).scalar().toLongLong(),
             Money::fromPesos(116).units());
    QVERIFY(w->txtfactura->text().isEmpty());
    QVERIFY(w->txtnocliente->text().isEmpty());
    // After printing, the number and customer fields are cleared while the tax rate stays for the
    // next invoice.
    QCOMPARE(w->txtiva->text(), u"16"_s);
    QVERIFY(w->indicenotas.isEmpty());
    QVERIFY(w->BitBtn1->isEnabled());

    // The number cannot be used twice.
    nota(11, kAhora);
    // Activation reloads the notes, so note 11 becomes row 0 for prepare, since note 10 is now
    // invoiced and no longer listed.
    w->FormActivate();
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);
    w->txtfactura->setText(u"55"_s);
    w->BitBtn1->click();
    QCOMPARE(m_dialogs->lastMessage(), u"Ya existe la factura, gracias."_s);
}

// "007" is invoice 7 everywhere: its rows, the history, reprint and cancel.
void TestFrmFacturacion::printedNumberWithLeadingZeros() {
    // The invoicing actions are registered before the window is built, ahead of the reprint and
    // cancel clicks below.
    vt::invoicing::forms::registrarAccionesFacturacion();
    m_cache.ConfTipoFactura = 2;
    setStoredMode(2);
    nota(10, kAhora);
    const auto w = window();
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);
    w->txtfactura->setText(u"007"_s);
    w->BitBtn1->click();
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->lastMessage()));
    // Invoice rows must be stored under 7, not under the typed text 007.
    QCOMPARE(
        Query(db(), u"SELECT COUNT(*) FROM tblCtrl_Facturas WHERE Factura = '7'"_s).scalar().toLongLong(),
        qint64(1));
    QCOMPARE(w->LstFacturas->item(0)->text(), u"Factura: 7 que contiene las notas: 10"_s);

    // Reprint looks the rows up by the number the history holds.
    QCOMPARE(w->IndiceFacturas, QList<QString>{u"7"_s});
    QCOMPARE(Query(db(), u"SELECT COUNT(*) FROM tblCtrl_Facturas WHERE Factura = :f"_s)
                 .bind(u"f"_s, w->IndiceFacturas.first())
                 .scalar()
                 .toLongLong(),
             qint64(1));
    w->LstFacturas->setCurrentRow(0);
    w->BtnReimprimirFactura->click();
    auto* vista = w->findChild<vt::report::ui::ReportPreview*>(u"VistaReimpresionFactura"_s);
    QVERIFY(vista);
    QCOMPARE(vista->pageCount(), 1);

    // Cancel removes them.
    w->LstFacturas->setCurrentRow(0);
    // Queues a yes for the cancellation prompt; cancelling then deletes the invoice rows and sets
    // the note's Factura back to 0.
    m_dialogs->answerYes();
    w->BtnCancelarFactura->click();
    QCOMPARE(Query(db(), u"SELECT COUNT(*) FROM tblCtrl_Facturas"_s).scalar().toLongLong(), qint64(0));
    QCOMPARE(Query(db(), u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s).scalar().toLongLong(),
             qint64(0));
}

void TestFrmFacturacion::remembersTaxOptions() {
    const QString ruta = QDir(m_install->dir()).filePath(u"recuerdos.txt"_s);
    {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first line holds the state of chkiva and the second that of ChkNoDesglosar; the
        // window reads them when built and writes them back on close.
        f.write("false\ntrue\n");
    }
    auto w = window();
    QVERIFY(!w->chkiva->isChecked());
    QVERIFY(w->ChkNoDesglosar->isChecked());
    w->chkiva->setChecked(true);
    w->ChkNoDesglosar->setChecked(false);
    w->close();
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("true\nfalse\n"));
}

void TestFrmFacturacion::ribbonCommand() {
    // Registration must make a handler available under the window's title, the same title
    // layoutByMode checks.
    vt::invoicing::forms::registerCommands();
    QVERIFY(core::forms::hasCommandHandler(u"Facturación"_s));
}

// Runs the cases as a widgets test application with database support.
VT_DB_TEST_MAIN_WIDGETS(TestFrmFacturacion)
#include "tst_frm_facturacion.moc"
