/*
 * Builds the invoicing screen with its Notas and Pagos tabs, fills their lists from the database,
 * and issues printed and CFDI 3.3 invoices. Lists that grow with history are read a page at a time
 * through PaginasAlDesplazar. Each list keeps a start, a page size and the last id read in
 * m_notas, m_pagos or m_facturas. FormActivate reloads the lists of the visible tab and the panel
 * of documents that were stamped but not recorded; it is skipped while HaciendoFactura is
 * non-zero, which TimbradoFEL33 sets while stamping. History commands and the remote and older
 * stamping modes are looked up by name in a registry filled through setAccion. contextoFacturacion
 * builds the screen's context from the main window.
 */
#include "invoicing/forms/frm_facturacion.h"

#include "core/config.h"
#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "core/permissions.h"
#include "invoicing/factura33.h"
#include "invoicing/forms/frm_timbrado.h"
#include "invoicing/forms/timbrados_sin_registrar.h"
#include "invoicing/registro_timbrado.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/paginas.h"
#include "sales/forms/frm_busca_cliente.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

using namespace Qt::StringLiterals;
namespace inv = vt::invoicing;

// Set by the constructor to the last screen built. The QPointer turns null when that screen is
// destroyed.
QPointer<TFrmFacturacion> FrmFacturacion;

namespace {

// A function-local static, so the registry is created on first use whatever order start-up code
// runs in, and every screen instance shares it.
std::map<QString, std::function<void(TFrmFacturacion&)>>& acciones() {
    static std::map<QString, std::function<void(TFrmFacturacion&)>> a;
    return a;
}

const QString kSinCliente = u"Por favor selecciona un cliente! Gracias!"_s;
const QString kSinFormaPago = u"Por favor selecciona al menos un método de pago. Gracias!"_s;
const QString kSinUsoCfdi = u"Por favor selecciona el uso del CFDi, gracias!"_s;
const QString kClienteNoEncontrado = u"El cliente no fue encontrado, gracias"_s;
const QString kTasaInicial = u"16"_s;

// The combo's index is handed to inv::inicioPeriodo. Index 0 is selected at start, and
// FormActivate returns the Notas combos to it.
QComboBox* comboPeriodos(QWidget* parent, const QString& nombre) {
    auto* c = new QComboBox(parent);
    c->setObjectName(nombre);
    c->addItems(inv::periodos());
    c->setCurrentIndex(0);
    return c;
}

QPushButton* boton(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    return b;
}

QLabel* etiqueta(QWidget* parent, const QString& nombre, const QString& texto = {}) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(nombre);
    return l;
}

// Shows a prepared report as a child window of the main window (on its own in tests).
void mostrarVista(vt::report::Report& r, const QString& nombre, QWidget* parent) {
    // Without a main window the preview takes the given parent and becomes a top-level window of
    // its own.
    auto* vista = new vt::report::ui::ReportPreview(r, FrmMain ? nullptr : parent);
    vista->setObjectName(nombre);
    if (!FrmMain)
        vista->setWindowFlag(Qt::Window);
    core::forms::showChild(vista);
}

// A list that could not be read: logged and shown.
void listaNoLeida(QWidget* pantalla, const vt::DbError& e) {
    // Logs the error under a fixed label, then shows it on the screen.
    qCWarning(lcInvoicing) << "invoicing lists:" << e.text();
    vt::ui::dialogs().error(pantalla, e);
}

} // namespace

TFrmFacturacion::TFrmFacturacion(ContextoFacturacion contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmFacturacion"_s);
    setWindowTitle(u"Facturación"_s);
    construir();
    // The lists that grow with history read a page at a time, the next as the
    // user scrolls to it.
    const auto pagina = [this](bool (TFrmFacturacion::*leer)()) {
        // Wraps a member page reader so that a database error is shown and returns false, which
        // ends the paging instead of escaping from the scroll handler.
        return [this, leer] {
            try {
                return (this->*leer)();
            } catch (const vt::DbError& e) {
                listaNoLeida(this, e);
                return false;
            }
        };
    };
    // The pagers need the lists, so construir must run first.
    m_paginasNotas = new vt::ui::PaginasAlDesplazar(ChkNotas, pagina(&TFrmFacturacion::paginaNotas));
    m_paginasPagos = new vt::ui::PaginasAlDesplazar(LstPagos, pagina(&TFrmFacturacion::paginaPagos));
    m_paginasFacturas = new vt::ui::PaginasAlDesplazar(LstFacturas, pagina(&TFrmFacturacion::paginaFacturas));
    // Runs after construir so the check boxes it sets already exist. A missing file leaves both
    // boxes unchecked.
    leerRecuerdos();
    // The mode at creation comes from setting 69 and stays fixed for the screen's life, while
    // modoActual reads the cache on each call. An unreadable value becomes 0, which matches no
    // mode and keeps the default visibility.
    m_modoAlCrear = core::readSetting(m_ctx.db, 69, m_ctx.installDir).trimmed().toInt();
    PageControl1->setCurrentIndex(0);
    aplicarModo();
    // These buttons are hidden for users without the module.
    BitBtn1->setVisible(m_ctx.activado(core::modulo::GenerarFactura));
    BtnCancelarFactura->setVisible(m_ctx.activado(core::modulo::CancelarFactura));
    // Activation among the main window's child windows reloads the lists,
    // after asking the provider about documents whose answer was lost.
    vt::ui::onActivation(this, [this] {
        // Uncertain documents are resolved only while no invoice is in progress. FormActivate
        // makes the same check itself.
        if (HaciendoFactura == 0)
            PnlTimbradosSinRegistrar->ResolverInciertos();
        FormActivate();
    });
    FrmFacturacion = this;
}

TFrmFacturacion::~TFrmFacturacion() = default;

// A later call with the same name replaces the earlier action.
void TFrmFacturacion::setAccion(const QString& boton, std::function<void(TFrmFacturacion&)> accion) {
    acciones()[boton] = std::move(accion);
}

// An unknown name or an empty function does nothing, so a button whose action was never registered
// is inert.
void TFrmFacturacion::accion(const QString& nombre) {
    const auto it = acciones().find(nombre);
    if (it != acciones().end() && it->second)
        it->second(*this);
}

void TFrmFacturacion::construir() {
    auto* raiz = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setTabPosition(QTabWidget::West);
    raiz->addWidget(PageControl1);
    // Through these callbacks the panel asks whether an invoice is in progress, asks whether any
    // note is checked, and reloads the screen.
    PnlTimbradosSinRegistrar = new TimbradosSinRegistrar(m_ctx, *this,
                                                         {[this] { return HaciendoFactura != 0; },
                                                          [this] { return !notasMarcadas().isEmpty(); },
                                                          [this] { FormActivate(); }});
    raiz->addWidget(PnlTimbradosSinRegistrar);

    // Notas.
    auto* notas = new QWidget(PageControl1);
    notas->setObjectName(u"TabNotas"_s);
    auto* gn = new QGridLayout(notas);

    auto* cajaNotas = new QGroupBox(u"Notas sin facturar"_s, notas);
    auto* ln = new QVBoxLayout(cajaNotas);
    CmbMostrarNotas = comboPeriodos(cajaNotas, u"CmbMostrarNotas"_s);
    ChkNotas = new QListWidget(cajaNotas);
    ChkNotas->setObjectName(u"ChkNotas"_s);
    ln->addWidget(CmbMostrarNotas);
    ln->addWidget(ChkNotas);
    gn->addWidget(cajaNotas, 0, 0, 2, 1);

    auto* cajaCliente = new QGroupBox(u"Cliente"_s, notas);
    auto* lc = new QGridLayout(cajaCliente);
    txtnocliente = new QLineEdit(cajaCliente);
    txtnocliente->setObjectName(u"txtnocliente"_s);
    BtnBuscar = boton(cajaCliente, u"BtnBuscar"_s, u"Buscar"_s);
    lblnombre = etiqueta(cajaCliente, u"lblnombre"_s);
    lbldireccion = etiqueta(cajaCliente, u"lbldireccion"_s);
    lbldireccion->setWordWrap(true);
    lc->addWidget(etiqueta(cajaCliente, u"LblNoCliente"_s, u"No. de Cliente"_s), 0, 0);
    lc->addWidget(txtnocliente, 0, 1);
    lc->addWidget(BtnBuscar, 0, 2);
    lc->addWidget(lblnombre, 1, 0, 1, 3);
    lc->addWidget(lbldireccion, 2, 0, 1, 3);
    gn->addWidget(cajaCliente, 0, 1);

    auto* cajaDatos = new QGroupBox(u"Factura"_s, notas);
    auto* ld = new QGridLayout(cajaDatos);
    LblFactura = etiqueta(cajaDatos, u"LblFactura"_s, u"No. de Factura"_s);
    txtfactura = new QLineEdit(cajaDatos);
    txtfactura->setObjectName(u"txtfactura"_s);
    // Digits only, and empty is allowed. Text such as "007" is accepted and later read as 7.
    txtfactura->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*"_s), txtfactura));
    LblIva = etiqueta(cajaDatos, u"LblIva"_s, u"IVA"_s);
    txtiva = new QLineEdit(kTasaInicial, cajaDatos);
    txtiva->setObjectName(u"txtiva"_s);
    // The separator follows the locale, so "16.5" is accepted where the decimal point is "." and
    // "16,5" where it is ",". It is escaped because "." is special in a pattern.
    const QString sep = QRegularExpression::escape(QLocale().decimalPoint());
    txtiva->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"\\d*("_s + sep + u"\\d*)?"_s), txtiva));
    LblPorciento = etiqueta(cajaDatos, u"LblPorciento"_s, u"%"_s);
    chkiva = new QCheckBox(u"No Aumentar IVA"_s, cajaDatos);
    chkiva->setObjectName(u"chkiva"_s);
    ChkNoDesglosar = new QCheckBox(u"No Desglosar IVA"_s, cajaDatos);
    ChkNoDesglosar->setObjectName(u"ChkNoDesglosar"_s);
    TxtCuenta = new QLineEdit(cajaDatos);
    TxtCuenta->setObjectName(u"TxtCuenta"_s);
    LblUsoCFDI = etiqueta(cajaDatos, u"LblUsoCFDI"_s, u"Uso de CFDI"_s);
    CmbUsoCFDI = new QComboBox(cajaDatos);
    CmbUsoCFDI->setObjectName(u"CmbUsoCFDI"_s);
    CmbUsoCFDI->addItems(inv::usosCfdi());
    // No use is selected at start, and BitBtn1Click refuses a CFDI 3.3 invoice while the text is
    // empty.
    CmbUsoCFDI->setCurrentIndex(-1);
    ld->addWidget(LblFactura, 0, 0);
    ld->addWidget(txtfactura, 0, 1, 1, 2);
    ld->addWidget(LblIva, 1, 0);
    ld->addWidget(txtiva, 1, 1);
    ld->addWidget(LblPorciento, 1, 2);
    ld->addWidget(chkiva, 2, 0, 1, 3);
    ld->addWidget(ChkNoDesglosar, 3, 0, 1, 3);
    ld->addWidget(etiqueta(cajaDatos, u"LblCuenta"_s, u"Cuenta:"_s), 4, 0);
    ld->addWidget(TxtCuenta, 4, 1, 1, 2);
    ld->addWidget(LblUsoCFDI, 5, 0);
    ld->addWidget(CmbUsoCFDI, 5, 1, 1, 2);
    gn->addWidget(cajaDatos, 1, 1);

    auto* cajaPago = new QGroupBox(u"Método de pago"_s, notas);
    auto* lp = new QGridLayout(cajaPago);
    const QStringList formas{
        u"Efectivo"_s, u"Transferencia"_s, u"Tarjeta Crédito"_s, u"Tarjeta Débito"_s, u"Cheque"_s, u"Otros"_s,
        u"NA"_s};
    QCheckBox** cajas[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4,
                           &CheckBox5, &CheckBox6, &CheckBox7};
    for (int i = 0; i < 7; ++i) {
        *cajas[i] = new QCheckBox(formas[i], cajaPago);
        (*cajas[i])->setObjectName(u"CheckBox"_s + QString::number(i + 1));
        // Two boxes per row: i / 2 gives the row and i % 2 the column, so CheckBox7 ("NA", i = 6)
        // lands at row 3, column 0.
        lp->addWidget(*cajas[i], i / 2, i % 2);
        QCheckBox* c = *cajas[i];
        // Each box passes itself to the handler, so one handler keeps ListBox1 in step with all
        // seven boxes.
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) { formaDePagoCambiada(c, on); });
    }
    ListBox1 = new QListWidget(cajaPago);
    ListBox1->setObjectName(u"ListBox1"_s);
    lp->addWidget(ListBox1, 0, 2, 4, 1);
    gn->addWidget(cajaPago, 2, 1);

    auto* botones = new QHBoxLayout;
    BitBtn1 = boton(notas, u"BitBtn1"_s, u"Generar Factura"_s);
    BtnConsultarTimbres = boton(notas, u"BtnConsultarTimbres"_s, u"Consultar Timbres"_s);
    botones->addWidget(BitBtn1);
    botones->addWidget(BtnConsultarTimbres);
    botones->addStretch();
    gn->addLayout(botones, 3, 1);

    auto* cajaFacturas = new QGroupBox(u"Facturas"_s, notas);
    auto* lf = new QGridLayout(cajaFacturas);
    CmbDias = comboPeriodos(cajaFacturas, u"CmbDias"_s);
    LstFacturas = new QListWidget(cajaFacturas);
    LstFacturas->setObjectName(u"LstFacturas"_s);
    BtnCancelarFactura = boton(cajaFacturas, u"BtnCancelarFactura"_s, u"Cancelar Factura"_s);
    BtnReimprimirFactura = boton(cajaFacturas, u"BtnReimprimirFactura"_s, u"Reimprimir Factura"_s);
    BtnReenviarCorreo = boton(cajaFacturas, u"BtnReenviarCorreo"_s, u"Reenviar Correo Electrónico"_s);
    lf->addWidget(CmbDias, 0, 0);
    lf->addWidget(LstFacturas, 1, 0, 3, 1);
    lf->addWidget(BtnCancelarFactura, 1, 1);
    lf->addWidget(BtnReimprimirFactura, 2, 1);
    lf->addWidget(BtnReenviarCorreo, 3, 1);
    gn->addWidget(cajaFacturas, 2, 0, 2, 1);
    PageControl1->addTab(notas, u"Notas"_s);

    // Pagos.
    auto* pagos = new QWidget(PageControl1);
    pagos->setObjectName(u"TabPagos"_s);
    auto* gp = new QGridLayout(pagos);
    CmbMostarPAgos = comboPeriodos(pagos, u"CmbMostarPAgos"_s);
    LstPagos = new QTreeWidget(pagos);
    LstPagos->setObjectName(u"LstPagos"_s);
    LstPagos->setHeaderLabels({u"Id"_s, u"Cliente"_s, u"Cantidad"_s, u"Fecha y Hora"_s, u"InfoExtra"_s});
    LstPagos->setRootIsDecorated(false);
    gp->addWidget(CmbMostarPAgos, 0, 0);
    gp->addWidget(LstPagos, 1, 0, 3, 1);
    auto* cajaClientePagos = new QGroupBox(u"Cliente"_s, pagos);
    auto* lcp = new QGridLayout(cajaClientePagos);
    TxtNoclientePagos = new QLineEdit(cajaClientePagos);
    TxtNoclientePagos->setObjectName(u"TxtNoclientePagos"_s);
    BtnBuscarPagos = boton(cajaClientePagos, u"BtnBuscarPagos"_s, u"Buscar"_s);
    LblNombrePagos = etiqueta(cajaClientePagos, u"LblNombrePagos"_s);
    LblDireccionpagos = etiqueta(cajaClientePagos, u"LblDireccionpagos"_s);
    lcp->addWidget(TxtNoclientePagos, 0, 0);
    lcp->addWidget(BtnBuscarPagos, 0, 1);
    lcp->addWidget(LblNombrePagos, 1, 0, 1, 2);
    lcp->addWidget(LblDireccionpagos, 2, 0, 1, 2);
    gp->addWidget(cajaClientePagos, 1, 1);
    BtnGenerarPagos = boton(pagos, u"BtnGenerarPagos"_s, u"Generar Factura"_s);
    gp->addWidget(BtnGenerarPagos, 2, 1);
    CmbMostrarPagosConFactura = comboPeriodos(pagos, u"CmbMostrarPagosConFactura"_s);
    LstFacturasPagos = new QTreeWidget(pagos);
    LstFacturasPagos->setObjectName(u"LstFacturasPagos"_s);
    LstFacturasPagos->setHeaderLabels({u"Factura"_s, u"Cliente"_s, u"Fecha y Hora"_s});
    LstFacturasPagos->setRootIsDecorated(false);
    BtnCancelarPagos = boton(pagos, u"BtnCancelarPagos"_s, u"Cancelar Factura"_s);
    BtnReimprimirPagos = boton(pagos, u"BtnReimprimirPagos"_s, u"Reimprimir Factura"_s);
    BtnReenviarPagos = boton(pagos, u"BtnReenviarPagos"_s, u"Reenviar Correo Electrónico"_s);
    gp->addWidget(CmbMostrarPagosConFactura, 4, 0);
    gp->addWidget(LstFacturasPagos, 5, 0, 3, 1);
    gp->addWidget(BtnCancelarPagos, 5, 1);
    gp->addWidget(BtnReimprimirPagos, 6, 1);
    gp->addWidget(BtnReenviarPagos, 7, 1);
    PageControl1->addTab(pagos, u"Pagos"_s);

    // Commands.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BtnConsultarTimbres, &QPushButton::clicked, this, [this] { consultarTimbres(); });
    connect(BtnBuscar, &QPushButton::clicked, this,
            [this] { abrirBusqueda(TFrmBuscaCliente::OpcionFactura); });
    connect(BtnBuscarPagos, &QPushButton::clicked, this, [this] { abrirBusqueda(2); });
    connect(BtnGenerarPagos, &QPushButton::clicked, this, [this] { generarPagosClick(); });
    // Enter in an empty client box opens the search; otherwise the typed number is looked up.
    connect(txtnocliente, &QLineEdit::returnPressed, this, [this] {
        if (txtnocliente->text().trimmed().isEmpty())
            abrirBusqueda(TFrmBuscaCliente::OpcionFactura);
        else
            buscarClienteTecleado();
    });
    // Enter submits only when the button is enabled and shown. The button is disabled while an
    // invoice is being issued and hidden for users without the module.
    for (QLineEdit* e : {txtfactura, txtiva})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            if (BitBtn1->isEnabled() && !BitBtn1->isHidden())
                BitBtn1->click();
        });
    // The object name is the registry key, so a renamed button no longer finds its action. The
    // lists reload after each command.
    for (QPushButton* b : {BtnCancelarFactura, BtnReimprimirFactura, BtnReenviarCorreo, BtnCancelarPagos,
                           BtnReimprimirPagos, BtnReenviarPagos})
        connect(b, &QPushButton::clicked, this, [this, b] {
            accion(b->objectName());
            FormActivate();
        });
    // Switching tabs reloads the lists of the tab now shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { FormActivate(); });
    // Changing a period restarts that list from its first page.
    connect(CmbMostrarNotas, &QComboBox::currentIndexChanged, this,
            [this](int i) { LlenaNotasSinFactura(i); });
    connect(CmbDias, &QComboBox::currentIndexChanged, this, [this](int i) { LlenaNotasConFactura(i); });
    connect(CmbMostarPAgos, &QComboBox::currentIndexChanged, this, [this](int i) { LlenaPagos(i); });
    connect(CmbMostrarPagosConFactura, &QComboBox::currentIndexChanged, this,
            [this](int i) { LlenaPagosConFactura(i); });
}

void TFrmFacturacion::aplicarModo() {
    // Shown unless a mode hides them; the stamp query and the use of the CFDI
    // belong to the stamping modes only.
    BtnConsultarTimbres->setVisible(false);
    LblUsoCFDI->setVisible(false);
    CmbUsoCFDI->setVisible(false);
    const auto numeroFactura = [this](bool v) {
        LblFactura->setVisible(v);
        txtfactura->setVisible(v);
    };
    const auto tasa = [this](bool v) {
        LblIva->setVisible(v);
        txtiva->setVisible(v);
        LblPorciento->setVisible(v);
    };
    // Taxes taken from sales hide the number, rate and no-increase boxes. The mode switch runs
    // afterwards, so the printed mode shows them again.
    if (m_ctx.config && m_ctx.config->ConfImpuestosDesdeVentas) {
        numeroFactura(false);
        tasa(false);
        chkiva->setVisible(false);
    }
    // Timbrado33 shows the CFDI use, then falls through to hide the number and rate and show the
    // stamp query. Timbrado32 does the same without the CFDI use. An unknown mode keeps the
    // default visibility.
    switch (m_modoAlCrear) {
    case inv::modo::Impresa:
        numeroFactura(true);
        tasa(true);
        chkiva->setVisible(true);
        break;
    case inv::modo::ConexionRemota:
        numeroFactura(false);
        break;
    case inv::modo::Timbrado33:
        LblUsoCFDI->setVisible(true);
        CmbUsoCFDI->setVisible(true);
        [[fallthrough]];
    case inv::modo::Timbrado32:
        numeroFactura(false);
        tasa(false);
        BtnConsultarTimbres->setVisible(true);
        break;
    default:
        break;
    }
}

void TFrmFacturacion::leerRecuerdos() {
    QFile f(QDir(m_ctx.installDir).filePath(u"recuerdos.txt"_s));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n');
    chkiva->setChecked(lineas.value(0).trimmed() == u"true");
    ChkNoDesglosar->setChecked(lineas.value(1).trimmed() == u"true");
}

void TFrmFacturacion::escribirRecuerdos() {
    // QSaveFile writes to a temporary file and replaces recuerdos.txt only on commit, so a failed
    // write leaves the earlier file whole. The failure is only logged.
    QSaveFile f(QDir(m_ctx.installDir).filePath(u"recuerdos.txt"_s));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    const auto texto = [](bool b) { return b ? "true\n" : "false\n"; };
    f.write(texto(chkiva->isChecked()));
    f.write(texto(ChkNoDesglosar->isChecked()));
    if (!f.commit())
        qCWarning(lcInvoicing) << "recuerdos.txt not written:" << f.errorString();
}

void TFrmFacturacion::closeEvent(QCloseEvent* event) {
    // Saved on close so the next screen starts with the same two boxes.
    escribirRecuerdos();
    QWidget::closeEvent(event);
}

QDateTime TFrmFacturacion::ahora() const {
    // Period starts are computed from vt::clock::now.
    return vt::clock::now();
}

int TFrmFacturacion::modoActual() const {
    // Read from the cache on each call, so a mode changed in the configuration dialog applies to
    // the next invoice. Without a cache the mode is 0.
    return m_ctx.config ? m_ctx.config->ConfTipoFactura : 0;
}

void TFrmFacturacion::FormActivate() {
    // Skipped while an invoice is in progress, so the checked notes and the chosen client are not
    // cleared by a reload in the middle of stamping.
    if (HaciendoFactura != 0)
        return;
    try {
        PnlTimbradosSinRegistrar->Llenar();
        // Index 1 is the Pagos tab, which is added second. Its lists reload with their current
        // periods.
        if (PageControl1->currentIndex() == 1) {
            LlenaPagos(CmbMostarPAgos->currentIndex());
            LlenaPagosConFactura(CmbMostrarPagosConFactura->currentIndex());
            return;
        }
        // Signals are blocked so that resetting the combos does not start the fills; the two fills
        // follow explicitly with period 0.
        const QSignalBlocker b1(CmbMostrarNotas), b2(CmbDias);
        CmbMostrarNotas->setCurrentIndex(0);
        CmbDias->setCurrentIndex(0);
        LlenaNotasSinFactura(0);
        LlenaNotasConFactura(0);
    } catch (const vt::DbError& e) {
        listaNoLeida(this, e);
    }
}

void TFrmFacturacion::LlenaNotasSinFactura(int periodo) {
    try {
        // empezar takes a reset step that clears the list, its id index and the paging state
        // together, so row i keeps matching indicenotas[i].
        m_paginasNotas->empezar([&] {
            ChkNotas->clear();
            indicenotas.clear();
            m_notas = {inv::inicioPeriodo(periodo, ahora()), {}};
            m_notas.pagina.cuantas = kFilasPorPagina;
            // With a period, the first note id from its start is looked up once. Without one,
            // paging starts with no start id.
            if (m_notas.desde)
                m_notas.pagina.inicio = inv::primeraNotaDesde(m_ctx.db, *m_notas.desde);
        });
    } catch (const vt::DbError& e) {
        listaNoLeida(this, e);
    }
}

bool TFrmFacturacion::paginaNotas() {
    if (m_notas.desde && !m_notas.pagina.inicio)
        return false; // no note in the period
    const auto notas = inv::notasSinFactura(m_ctx.db, m_notas.desde, m_notas.pagina);
    for (const auto& n : notas) {
        // The last id read is kept in the page state handed to the next read.
        m_notas.pagina.ultimo = n.id;
        auto* item = new QListWidgetItem(inv::textoNota(n), ChkNotas);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        indicenotas.append(n.id);
    }
    // A full page means more rows may follow. For example, with cuantas 50, reading 50 rows asks
    // for another page and reading 37 ends the list.
    return notas.size() == m_notas.pagina.cuantas;
}

void TFrmFacturacion::LlenaNotasConFactura(int periodo) {
    // No first-id lookup is made for invoices, so this reset step reads nothing from the database.
    m_paginasFacturas->empezar([&] {
        LstFacturas->clear();
        IndiceFacturas.clear();
        m_facturas = {inv::inicioPeriodo(periodo, ahora()), {}};
        m_facturas.pagina.cuantas = kFilasPorPagina;
    });
}

bool TFrmFacturacion::paginaFacturas() {
    // Counts the notes of the invoices read, not the invoices themselves, and another page is
    // asked for once that count reaches cuantas. For example, with cuantas 50, 20 invoices holding
    // 55 notes ask for another page.
    qsizetype notas = 0;
    for (const auto& f : inv::facturasConNotas(m_ctx.db, m_facturas.desde, m_facturas.pagina)) {
        m_facturas.pagina.ultimo = f.factura;
        notas += f.notas.size();
        LstFacturas->addItem(inv::textoFactura(f));
        // Kept as text, which is the form facturaElegida returns; the actions convert it back with
        // toLongLong.
        IndiceFacturas.append(QString::number(f.factura));
    }
    return notas >= m_facturas.pagina.cuantas;
}

void TFrmFacturacion::LlenaPagos(int periodo) {
    try {
        m_paginasPagos->empezar([&] {
            LstPagos->clear();
            m_pagos = {inv::inicioPeriodo(periodo, ahora()), {}};
            m_pagos.pagina.cuantas = kFilasPorPagina;
            if (m_pagos.desde)
                m_pagos.pagina.inicio = inv::primerPagoDesde(m_ctx.db, *m_pagos.desde);
        });
    } catch (const vt::DbError& e) {
        listaNoLeida(this, e);
    }
}

bool TFrmFacturacion::paginaPagos() {
    if (m_pagos.desde && !m_pagos.pagina.inicio)
        return false; // no payment in the period
    const auto pagos = inv::pagosSinComplemento(m_ctx.db, m_pagos.desde, m_pagos.pagina);
    for (const auto& p : pagos) {
        m_pagos.pagina.ultimo = p.id;
        // The first column holds the id that TimbradoFelPagos reads back. The amount is shown with
        // two decimals and a dollar sign.
        new QTreeWidgetItem(LstPagos,
                            {QString::number(p.id), p.nombreCliente, u"$"_s + p.cantidad.toString(2),
                             inv::textoFechaCorta(p.fecha), p.infoExtra});
    }
    return pagos.size() == m_pagos.pagina.cuantas;
}

void TFrmFacturacion::LlenaPagosConFactura(int periodo) {
    // Read whole in one query, without paging. A database error goes to the caller.
    LstFacturasPagos->clear();
    for (const auto& c : inv::complementosEmitidos(m_ctx.db, inv::inicioPeriodo(periodo, ahora())))
        new QTreeWidgetItem(LstFacturasPagos,
                            {c.factura, c.nombreCliente, inv::textoFechaCorta(c.fechaFactura)});
}

QList<qint64> TFrmFacturacion::notasMarcadas() const {
    QList<qint64> l;
    // Both bounds guard against a list and an index that are out of step; row i maps to
    // indicenotas[i].
    for (int i = 0; i < ChkNotas->count() && i < indicenotas.size(); ++i)
        if (ChkNotas->item(i)->checkState() == Qt::Checked)
            l.append(indicenotas[i]);
    return l;
}

void TFrmFacturacion::formaDePagoCambiada(QCheckBox* caja, bool marcada) {
    // CheckBox7 ("NA") excludes the others. Checking it empties ListBox1 and unchecks the other
    // boxes with their signals blocked, so their handlers do not try to remove entries that are
    // already gone. Unchecking it changes nothing.
    if (caja == CheckBox7) {
        if (!marcada)
            return;
        ListBox1->clear();
        for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6}) {
            const QSignalBlocker b(c);
            c->setChecked(false);
        }
        return;
    }
    // Checking another payment form adds its text to ListBox1 and quietly unchecks "NA". No
    // handler runs for that uncheck, and "NA" never had an entry.
    if (marcada) {
        ListBox1->addItem(caja->text());
        const QSignalBlocker b(CheckBox7);
        CheckBox7->setChecked(false);
        return;
    }
    // Unchecking removes the entry with the same text. takeItem hands the item over, so it is
    // deleted here.
    const auto encontrados = ListBox1->findItems(caja->text(), Qt::MatchExactly);
    if (!encontrados.isEmpty())
        delete ListBox1->takeItem(ListBox1->row(encontrados.first()));
}

void TFrmFacturacion::elegirCliente(qint64 id) {
    // The number is shown even when no client is found; the labels are then emptied and QClientes
    // stays empty, which BitBtn1Click refuses.
    txtnocliente->setText(QString::number(id));
    QClientes = inv::buscarCliente(m_ctx.db, id);
    lblnombre->setText(QClientes ? QClientes->nombre : QString());
    lbldireccion->setText(QClientes ? QClientes->direccion : QString());
}

void TFrmFacturacion::elegirClientePagos(qint64 id) {
    TxtNoclientePagos->setText(QString::number(id));
    QClientesPagos = inv::buscarCliente(m_ctx.db, id);
    LblNombrePagos->setText(QClientesPagos ? QClientesPagos->nombre : QString());
    LblDireccionpagos->setText(QClientesPagos ? QClientesPagos->direccion : QString());
}

void TFrmFacturacion::buscarClienteTecleado() {
    bool ok = false;
    // Text that is not a number counts as a client not found.
    const qint64 id = txtnocliente->text().trimmed().toLongLong(&ok);
    QClientes = ok ? inv::buscarCliente(m_ctx.db, id) : std::nullopt;
    if (!QClientes) {
        vt::ui::dialogs().information(this, kClienteNoEncontrado);
        return;
    }
    lblnombre->setText(QClientes->nombre);
    lbldireccion->setText(QClientes->direccion);
}

void TFrmFacturacion::abrirBusqueda(int opcion) {
    // Without the search window nothing opens.
    if (!FrmBuscaCliente)
        return;
    // The search may answer after this screen is closed. The QPointer turns null then and the
    // answer is dropped. Any option other than OpcionFactura fills the Pagos client.
    QPointer<TFrmFacturacion> self(this);
    FrmBuscaCliente->buscar(
        TFrmBuscaCliente::VentanaFacturacion, this,
        [self, opcion](const sales::ChosenCustomer& c) {
            if (!self)
                return;
            if (opcion == TFrmBuscaCliente::OpcionFactura)
                self->elegirCliente(c.id);
            else
                self->elegirClientePagos(c.id);
        },
        opcion);
}

void TFrmFacturacion::limpiarCliente() {
    // Clears the number and the client boxes and puts the rate back to 16; QClientes is left
    // untouched.
    txtfactura->clear();
    txtnocliente->clear();
    lblnombre->clear();
    lbldireccion->clear();
    txtiva->setText(kTasaInicial);
}

void TFrmFacturacion::BitBtn1Click() {
    // Checks run in this order: no re-entry, a client, a payment form or "NA", and for CFDI 3.3 a
    // use of the CFDI. Each failed check shows a warning and issues nothing.
    if (HaciendoFactura != 0)
        return;
    if (!QClientes) {
        vt::ui::dialogs().warning(this, kSinCliente);
        return;
    }
    if (ListBox1->count() == 0 && !CheckBox7->isChecked()) {
        vt::ui::dialogs().warning(this, kSinFormaPago);
        return;
    }
    const int modo = modoActual();
    if (modo == inv::modo::Timbrado33 && CmbUsoCFDI->currentText().isEmpty()) {
        vt::ui::dialogs().warning(this, kSinUsoCfdi);
        return;
    }
    switch (modo) {
    case inv::modo::Impresa:
        facturaImpresa();
        break;
    case inv::modo::ConexionRemota:
        // The remote mode and the older stamping mode run registered actions. With nothing
        // registered under that name, the click does nothing.
        accion(u"ConexionRemota"_s);
        break;
    case inv::modo::Timbrado32:
        accion(u"TimbradoFEL"_s);
        break;
    case inv::modo::Timbrado33:
        TimbradoFEL33();
        break;
    default:
        break;
    }
    // Reset after every branch, so the flag never stays set once a click has been handled.
    HaciendoFactura = 0;
}

void TFrmFacturacion::facturaImpresa() {
    BitBtn1->setEnabled(false);
    // Stored as its value: "007" is invoice 7.
    const QString factura = QString::number(txtfactura->text().trimmed().toLongLong());
    try {
        inv::SolicitudFacturaImpresa s;
        s.notas = notasMarcadas();
        s.cliente = txtnocliente->text();
        s.factura = txtfactura->text();
        s.tasa = txtiva->text();
        s.noAumentarIva = chkiva->isChecked();
        s.cuenta = TxtCuenta->text();
        // The invoice is recorded before the report is read. A later report error is shown and the
        // button re-enabled, but the lists and the client are not cleared.
        inv::emitirFacturaImpresa(m_ctx.db, s, ahora());

        vt::report::Report r;
        r.loadFromFile(QDir(m_ctx.installDir).filePath(u"Reportes/FacturaCB.vtr"_s));
        vt::db::Query q(m_ctx.db, u"SELECT * FROM tblCtrl_Facturas WHERE Factura = :f ORDER BY Id"_s);
        q.bind(u"f"_s, factura).exec();
        r.addDataset(std::make_shared<vt::report::SqlDataset>(
            u"DSFacturas"_s, q.raw(),
            QStringList{u"PrecioUnitario"_s, u"Importe"_s, u"Subtotal"_s, u"IVa"_s, u"Total"_s}));
        r.prepare();
        mostrarVista(r, u"VistaFacturaCB"_s, this);
    } catch (const vt::BusinessError& e) {
        // On either kind of error the screen keeps its entries so the user can correct them and
        // try again.
        vt::ui::dialogs().warning(this, e.message());
        BitBtn1->setEnabled(true);
        return;
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "printed invoice:" << e.text();
        vt::ui::dialogs().error(this, e);
        BitBtn1->setEnabled(true);
        return;
    }
    FormActivate();
    limpiarCliente();
    BitBtn1->setEnabled(true);
}

void TFrmFacturacion::TimbradoFEL33() {
    // -1 marks an invoice in progress. FormActivate, the activation handler's resolving step and
    // the panel's busy callback all see it until terminar sets it back to 0.
    HaciendoFactura = -1;
    BitBtn1->setEnabled(false);
    TFrmTimbrado* tw = m_ctx.timbrado ? m_ctx.timbrado() : nullptr;
    if (tw)
        tw->MostrarPaso(u"Creando Xml..."_s);
    // Every path calls this. The stamped path calls it after mailing, so the window can show the
    // mail step first.
    const auto terminar = [this, tw] {
        if (tw)
            tw->hide();
        HaciendoFactura = 0;
        BitBtn1->setEnabled(true);
    };

    inv::SolicitudFactura33 s;
    s.notas = notasMarcadas();
    // Dereferenced without a check; BitBtn1Click returns before this point when no client is
    // chosen.
    s.cliente = QClientes->id;
    s.formasDePago.clear();
    for (int i = 0; i < ListBox1->count(); ++i)
        s.formasDePago.append(ListBox1->item(i)->text());
    // "NA" travels as its own flag, since its text is never in ListBox1.
    s.formaPagoNA = CheckBox7->isChecked();
    s.usoCfdi = CmbUsoCFDI->currentText();
    s.cuenta = TxtCuenta->text();
    // Without a cache, the tax rate and the sales-tax flag keep the request's defaults.
    if (m_ctx.config) {
        s.impuestos.tasaIva = m_ctx.config->ConfIva;
        s.impuestos.impuestosDesdeVentas = m_ctx.config->ConfImpuestosDesdeVentas;
    }
    s.impuestos.noAumentarIva = chkiva->isChecked();
    s.impuestos.noDesglosarIva = ChkNoDesglosar->isChecked();

    inv::ServiciosFactura33 sv;
    sv.installDir = m_ctx.installDir;
    // Lets the invoicing layer ask yes/no questions on this screen while it issues the invoice.
    sv.confirmar = [this](const QString& pregunta) { return vt::ui::dialogs().question(this, pregunta); };
    // Without a stamping window, stamping is answered as refused instead of throwing.
    sv.timbrar = [tw](const QString& referencia) {
        if (!tw) {
            inv::StampResult r;
            r.outcome = inv::StampResult::Outcome::Refused;
            return r;
        }
        return tw->Timbrar3_3(referencia);
    };

    inv::ResultadoFactura33 r;
    try {
        r = inv::emitirFactura33(m_ctx.db, s, sv);
    } catch (const inv::DocumentoTimbradoSinRegistrar& e) {
        // Stamped but not recorded: its notes leave the list until it is.
        terminar();
        vt::ui::dialogs().error(this, e.message());
        // Unlike the other errors, this one also drops the client and refreshes the screen.
        QClientes.reset();
        FormActivate();
        limpiarCliente();
        return;
    } catch (const vt::BusinessError& e) {
        // Ordinary errors keep the client and the checked notes so the user can try again.
        terminar();
        vt::ui::dialogs().error(this, e.message());
        return;
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "invoice:" << e.text();
        terminar();
        vt::ui::dialogs().error(this, e);
        return;
    }

    using Estado = inv::ResultadoFactura33::Estado;
    switch (r.estado) {
    // The user declined, so nothing is refreshed or cleared.
    case Estado::Desistida:
        terminar();
        return;
    case Estado::Rechazada:
        terminar();
        vt::ui::dialogs().error(this, inv::kProblemaTimbrado);
        break;
    // The message names the reference so the user can check whether the document was stamped. The
    // lists reload below.
    case Estado::Incierta:
        terminar();
        vt::ui::dialogs().error(this, inv::kProblemaTimbrado + inv::mensajePosibleTimbrado(r.referencia));
        break;
    case Estado::Timbrada: {
        // Mails only with automatic mail on. A mail failure is shown but does not stop the
        // preview.
        if (m_ctx.config && m_ctx.config->ConfCorreoAut) {
            if (tw)
                tw->MostrarPaso(u"Enviando correo..."_s);
            try {
                const inv::DocumentoCorreo d{r.correoCliente, r.rutaPdf, r.rutaXml, r.referencia, r.uuid};
                const inv::ResultadoCorreo rc = inv::EnviarFacturaPorCorreo(
                    true, inv::VarianteCorreo::Factura33,
                    m_ctx.ajustesCorreo ? m_ctx.ajustesCorreo() : inv::AjustesCorreo{},
                    m_ctx.cuentaCorreo ? m_ctx.cuentaCorreo() : inv::CuentaCorreo{},
                    inv::emisorCorreo(m_ctx.db), d,
                    m_ctx.envioCorreo ? m_ctx.envioCorreo : inv::EnvioCorreo(vt::net::sendMail));
                if (tw)
                    tw->hide();
                if (rc.estado == inv::ResultadoCorreo::Estado::Fallido)
                    vt::ui::dialogs().error(this, rc.mensaje);
                else if (!rc.mensaje.isEmpty())
                    vt::ui::dialogs().information(this, rc.mensaje);
            } catch (const vt::BusinessError& e) {
                if (tw)
                    tw->hide();
                vt::ui::dialogs().error(this, e.message());
            }
        }
        terminar();
        try {
            vt::report::Report reporte;
            // Preview errors are shown and logged; the stamped invoice is not touched.
            inv::cargarReporteCfdi33(reporte, m_ctx.db, m_ctx.installDir, r.folio);
            reporte.prepare();
            mostrarVista(reporte, u"VistaCFDi33"_s, this);
        } catch (const vt::DbError& e) {
            qCWarning(lcInvoicing) << "invoice preview:" << e.text();
            vt::ui::dialogs().error(this, e);
        }
        // Once stamped, the client is dropped, so another click needs a new choice.
        QClientes.reset();
        break;
    }
    }
    // Reached after Rechazada, Incierta and Timbrada. HaciendoFactura is 0 again by then, so
    // FormActivate runs.
    FormActivate();
    limpiarCliente();
}

void TFrmFacturacion::generarPagosClick() {
    if (!QClientesPagos) {
        vt::ui::dialogs().warning(this, kSinCliente);
        return;
    }
    // The button is disabled while the registered action runs. Afterwards the lists reload and the
    // Pagos client boxes clear, whatever the outcome.
    BtnGenerarPagos->setEnabled(false);
    accion(u"BtnGenerarPagos"_s);
    FormActivate();
    TxtNoclientePagos->clear();
    LblNombrePagos->clear();
    LblDireccionpagos->clear();
    BtnGenerarPagos->setEnabled(true);
}

void TFrmFacturacion::consultarTimbres() {
    // Without a stamping window nothing happens.
    TFrmTimbrado* tw = m_ctx.timbrado ? m_ctx.timbrado() : nullptr;
    if (!tw)
        return;
    try {
        tw->MostrarPaso(QString());
        // The mode in the cache picks the 3.3 query or the older one. An empty listing shows
        // nothing.
        const QString listado =
            modoActual() == inv::modo::Timbrado33 ? tw->Consultar33(u"hola"_s) : tw->Consultar(u"hola"_s);
        if (!listado.isEmpty())
            vt::ui::dialogs().information(this, listado);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().error(this, e.message());
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
    }
}

namespace vt::invoicing::forms {

ContextoFacturacion contextoFacturacion() {
    ContextoFacturacion c;
    // Without a main window the context keeps its defaults: an invalid database, every module
    // allowed, and no stamping window or mail sources.
    if (!FrmMain)
        return c;
    c.db = FrmMain->Cnn;
    c.installDir = FrmMain->installDir();
    // The main window serves as the configuration cache itself.
    c.config = FrmMain.data();
    // The lambdas check FrmMain at each call, so once the main window is gone they answer false or
    // empty values instead of touching it.
    c.activado = [](int m) { return FrmMain && FrmMain->Activado(m); };
    // Once the stamping window is destroyed its QPointer gives null, which the callers treat as
    // having no stamping window.
    c.timbrado = [] { return FrmTimbrado.data(); };
    // Built from the main window and its settings each time it is asked for, so changed settings
    // apply to the next mail.
    c.cuentaCorreo = [] {
        return FrmMain ? vt::invoicing::cuentaCorreo(*FrmMain, FrmMain->settings()) : CuentaCorreo{};
    };
    c.ajustesCorreo = [] {
        // The TLS flag, the message and the maker's web address are read at each call.
        AjustesCorreo a;
        if (FrmMain) {
            a.usarTls = FrmMain->ConfUsarTLS;
            a.mensajeCorreo = FrmMain->ConfMensajeCorreo;
            a.paginaFabricante = FrmMain->settings().makerWebAddress();
        }
        return a;
    };
    return c;
}

} // namespace vt::invoicing::forms
