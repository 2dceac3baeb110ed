/*
 * General settings screen: a tree picks one of three panels (company data, ticket printing, sale
 * screen options) in a stacked widget whose page 0 stays empty until a choice. mostrarValores
 * copies the values from the main window's fields, and escribir writes them back by numeric
 * setting id through m_main->writeConfig. Ticket and sale options are written as soon as a box or
 * list changes. Company data is written only when Aceptar is pressed. While the screen sits in a
 * maximised MDI child window, a bar with restore and close buttons shows.
 */
#include "core/forms/frm_configuracion.h"

#include "core/forms/frm_main.h"
#include "core/plantillas_venta.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/report/ui/designer.h"
#include "platform/report/ui/printing.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QPointer<TFrmConfiguracion> FrmConfiguracion;

namespace {

// Settings are text of at most 250 characters.
constexpr int kLargoValor = 250;

const QString kDatosEmpresa = QStringLiteral("Datos de la Empresa");
const QString kTickets = QStringLiteral("Tickets");
const QString kVentas = QStringLiteral("Pantalla de Ventas");

// Sets the object name and hands back the same pointer, so creating and naming fit in one
// expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
// Every text field is capped at kLargoValor, matching the 250-character limit of a setting.
QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = named(new QLineEdit(parent), name);
    e->setMaxLength(kLargoValor);
    return e;
}
// Starts with no selection rather than the first item, so an unset value shows blank instead of a
// real choice.
QComboBox* lista(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = named(new QComboBox(parent), name);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}
// Selects the item equal to `text`; none when no item is.
void seleccionar(QComboBox* c, const QString& text) {
    // Matching is exact and case-sensitive: a stored "jalisco" selects nothing against "Jalisco".
    // An empty value clears the selection explicitly.
    c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
QString textoDe(const QComboBox* c) {
    // An empty string when nothing is selected, so BtnAceptarClick stores an empty value rather
    // than an item's text.
    return c->currentIndex() < 0 ? QString() : c->currentText();
}
QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
// Prefers the report module's printer list when it has one, and otherwise asks the system.
QStringList impresoras() {
    if (const vt::report::PrinterList* l = vt::report::printers())
        return l->printerNames();
    return vt::report::ui::systemPrinters().printerNames();
}
// Position n-1 holds copy count n, which mostrarValores uses to turn a stored count into an index.
QStringList copias() {
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5")};
}

} // namespace

// The state names are stored as shown and matched back by exact text, so changing a spelling here
// orphans saved values.
QStringList TFrmConfiguracion::estados() {
    return {QStringLiteral("Aguascalientes"),
            QStringLiteral("Baja California"),
            QStringLiteral("Baja California Sur"),
            QStringLiteral("Campeche"),
            QStringLiteral("Chiapas"),
            QStringLiteral("Chihuahua"),
            QStringLiteral("Coahuila de Zaragoza"),
            QStringLiteral("Colima"),
            QStringLiteral("Ciudad de México"),
            QStringLiteral("Durango"),
            QStringLiteral("Estado de México"),
            QStringLiteral("Guanajuato"),
            QStringLiteral("Guerrero"),
            QStringLiteral("Hidalgo"),
            QStringLiteral("Jalisco"),
            QStringLiteral("Michoacán"),
            QStringLiteral("Morelos"),
            QStringLiteral("Nayarit"),
            QStringLiteral("Nuevo León"),
            QStringLiteral("Oaxaca"),
            QStringLiteral("Puebla"),
            QStringLiteral("Querétaro"),
            QStringLiteral("Quintana Roo"),
            QStringLiteral("San Luis Potosí"),
            QStringLiteral("Sinaloa"),
            QStringLiteral("Sonora"),
            QStringLiteral("Tabasco"),
            QStringLiteral("Tamaulipas"),
            QStringLiteral("Tlaxcala"),
            QStringLiteral("Veracruz"),
            QStringLiteral("Yucatán"),
            QStringLiteral("Zacatecas")};
}

// The whole text, code included, is the stored value; lookups are by text, so the list order
// affects only what the user sees.
QStringList TFrmConfiguracion::regimenes() {
    return {QStringLiteral("601 General de Ley Personas Morales"),
            QStringLiteral("603 Personas Morales con Fines no Lucrativos"),
            QStringLiteral("605 Sueldos y Salarios e Ingresos Asimilados a Salarios"),
            QStringLiteral("606 Arrendamiento"),
            QStringLiteral("608 Demás ingresos"),
            QStringLiteral("609 Consolidación"),
            QStringLiteral("610 Residentes en el Extranjero sin Establecimiento Permanente en México"),
            QStringLiteral("611 Ingresos por Dividendos (socios y accionistas)"),
            QStringLiteral("612 Personas Físicas con Actividades Empresariales y Profesionales"),
            QStringLiteral("614 Ingresos por intereses"),
            QStringLiteral("616 Sin obligaciones fiscales"),
            QStringLiteral("620 Sociedades Cooperativas de Producción que optan por diferir sus ingresos"),
            QStringLiteral("621 Incorporación Fiscal"),
            QStringLiteral("622 Actividades Agrícolas, Ganaderas, Silvícolas y Pesqueras"),
            QStringLiteral("623 Opcional para Grupos de Sociedades"),
            QStringLiteral("624 Coordinados"),
            QStringLiteral("628 Hidrocarburos"),
            QStringLiteral("607 Régimen de Enajenación o Adquisición de Bienes"),
            QStringLiteral("629 De los Regímenes Fiscales Preferentes y de las Empresas Multinacionales"),
            QStringLiteral("630 Enajenación de acciones en bolsa de valores"),
            QStringLiteral("615 Régimen de los ingresos por obtención de premios")};
}

TFrmConfiguracion::TFrmConfiguracion(TFrmMain* main, QWidget* parent)
    : QWidget(parent)
    , m_main(main) {
    setObjectName(QStringLiteral("FrmConfiguracion"));
    setWindowTitle(QStringLiteral("Configuración General"));

    // The bar shown while the window is maximised.
    BarMaximizado = named(new QWidget(this), "BarMaximizado");
    BtnRestaurar = named(new QToolButton(BarMaximizado), "BtnRestaurar");
    BtnRestaurar->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    BtnRestaurar->setAutoRaise(true);
    BtnCerrar = named(new QToolButton(BarMaximizado), "BtnCerrar");
    BtnCerrar->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    BtnCerrar->setAutoRaise(true);
    auto* bar = new QHBoxLayout(BarMaximizado);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch();
    bar->addWidget(BtnRestaurar);
    bar->addWidget(BtnCerrar);
    BarMaximizado->hide();
    // Closes the MDI frame when there is one, so the frame does not linger empty; otherwise closes
    // the screen itself.
    connect(BtnCerrar, &QToolButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(BtnRestaurar, &QToolButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->showNormal();
    });

    TreeOpciones = named(new QTreeWidget(this), "TreeOpciones");
    TreeOpciones->setHeaderHidden(true);
    auto* generales = new QTreeWidgetItem(TreeOpciones, {QStringLiteral("Generales")});
    new QTreeWidgetItem(generales, {kDatosEmpresa});
    auto* sistema = new QTreeWidgetItem(TreeOpciones, {QStringLiteral("Sistema")});
    new QTreeWidgetItem(sistema, {kTickets});
    new QTreeWidgetItem(sistema, {kVentas});
    TreeOpciones->expandAll();
    TreeOpciones->setMaximumWidth(220);

    Paneles = named(new QStackedWidget(this), "Paneles");
    // Page indexes 1 to 3 follow the order of these additions, and TreeOpcionesChange selects by
    // those numbers, so reordering here misroutes the tree.
    Paneles->addWidget(new QWidget(Paneles)); // nothing chosen yet
    Paneles->addWidget(panelEmpresa());
    Paneles->addWidget(panelTickets());
    Paneles->addWidget(panelVentas());

    auto* cuerpo = new QHBoxLayout;
    cuerpo->addWidget(TreeOpciones);
    cuerpo->addWidget(Paneles, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BarMaximizado);
    layout->addLayout(cuerpo, 1);

    // The signal also passes the previous item; only the new current one matters.
    connect(TreeOpciones, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TreeOpcionesChange(item); });
    // BtnAceptar exists only once panelEmpresa has run above, so this connection must come after
    // the panels are built.
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmConfiguracion::BtnAceptarClick);

    // Values are filled before the change handlers are connected, so the initial fill writes
    // nothing back to the settings.
    mostrarValores();
    conectarCambios();
    FrmConfiguracion = this;
}

// The group box is created without a parent and adopted by the stacked widget when added. Aceptar
// lives here and saves this panel's fields.
QWidget* TFrmConfiguracion::panelEmpresa() {
    auto* p = named(new QGroupBox(QStringLiteral("Datos de la Empresa")), "PnlDatosEmpresa");
    TxtNombreEmpresa = edit(p, "TxtNombreEmpresa");
    TxtCalle = edit(p, "TxtCalle");
    TxtNumeroExt = edit(p, "TxtNumeroExt");
    TxtNumeroInt = edit(p, "TxtNumeroInt");
    TxtColonia = edit(p, "TxtColonia");
    TxtLocalidad = edit(p, "TxtLocalidad");
    CmbEstado = lista(p, "CmbEstado", estados());
    TxtCP = edit(p, "TxtCP");
    TxtMunicipio = edit(p, "TxtMunicipio");
    CmbRegimen = lista(p, "CmbRegimen", regimenes());
    TxtContacto1 = edit(p, "TxtContacto1");
    TxtContacto2 = edit(p, "TxtContacto2");
    TxtContacto3 = edit(p, "TxtContacto3");
    TxtContacto4 = edit(p, "TxtContacto4");
    TxtLugarExpedicion = edit(p, "TxtLugarExpedicion");
    TxtRazonSocial = edit(p, "TxtRazonSocial");
    TxtRFC = edit(p, "TxtRFC");
    BtnAceptar = named(new QPushButton(QStringLiteral("&Aceptar"), p), "BtnAceptar");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nombre de la Empresa"), TxtNombreEmpresa);
    form->addRow(QStringLiteral("Calle"), TxtCalle);
    form->addRow(QStringLiteral("Número Ext."), TxtNumeroExt);
    form->addRow(QStringLiteral("Número Int."), TxtNumeroInt);
    form->addRow(QStringLiteral("Colonia"), TxtColonia);
    form->addRow(QStringLiteral("Localidad"), TxtLocalidad);
    form->addRow(QStringLiteral("Estado"), CmbEstado);
    form->addRow(QStringLiteral("C.P."), TxtCP);
    form->addRow(QStringLiteral("Municipio"), TxtMunicipio);
    form->addRow(QStringLiteral("Regimen Fiscal"), CmbRegimen);
    form->addRow(QStringLiteral("Contacto 1"), TxtContacto1);
    form->addRow(QStringLiteral("Contacto 2"), TxtContacto2);
    form->addRow(QStringLiteral("Contacto 3"), TxtContacto3);
    form->addRow(QStringLiteral("Contacto 4"), TxtContacto4);
    form->addRow(QStringLiteral("Lugar de Expedición:"), TxtLugarExpedicion);
    form->addRow(QStringLiteral("Razón Social"), TxtRazonSocial);
    form->addRow(QStringLiteral("RFC"), TxtRFC);
    auto* v = new QVBoxLayout(p);
    v->addLayout(form);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    v->addLayout(botones);
    v->addStretch();
    return p;
}

QWidget* TFrmConfiguracion::panelVentas() {
    auto* p = named(new QGroupBox(QStringLiteral("Ventas")), "PnlVentas");
    auto* v = new QVBoxLayout(p);
    // Each box is named and appended to the column in call order, which is the order shown.
    const auto check = [&](const char* name, const QString& caption) {
        auto* c = named(new QCheckBox(caption, p), name);
        v->addWidget(c);
        return c;
    };
    ChkCodigoDirecto = check("ChkCodigoDirecto", QStringLiteral("Código de Barras Directo"));
    ChkBloquearInv = check("ChkBloquearInv", QStringLiteral("Bloquear si no hay existencias"));
    ChkRepetirCodigos = check("ChkRepetirCodigos", QStringLiteral("Permitir Repetir Códigos"));
    ChkActExistencia =
        check("ChkActExistencia", QStringLiteral("Actualizar Existencia en Pantalla de Ventas (Robusto)"));
    ChkNoPedirCantidad = check("ChkNoPedirCantidad", QStringLiteral("No pedir cantidad pagada"));
    ChkPedirClaveVendedor = check("ChkPedirClaveVendedor", QStringLiteral("Pedir clave de vendedor"));
    ChkImpuestosDesdeVentas = check("ChkImpuestosDesdeVentas", QStringLiteral("Impuestos desde ventas"));
    ChkComisionesCosto = check("ChkComisionesCosto", QStringLiteral("Comisiones de vendedores sobre costo"));
    ChkCodigoExacto = check("ChkCodigoExacto", QStringLiteral("Buscar código exacto en casilla de código"));
    v->addStretch();
    return p;
}

// The created widgets come back through the reference parameters, so panelTickets fills its member
// pointers from one builder. sufijo keeps object names unique: "Contado" gives
// "ChkImprimirContado" and "CmbCopiasContado". The button is named by the caller.
QWidget* TFrmConfiguracion::tabNota(QCheckBox*& imprimir, QCheckBox*& prev, QComboBox*& impresora,
                                    QComboBox*& copiasBox, QPushButton*& boton, const char* sufijo) {
    auto* t = new QWidget;
    const QString s = QString::fromLatin1(sufijo);
    imprimir = new QCheckBox(QStringLiteral("Imprimir Ticket de Venta"), t);
    imprimir->setObjectName(QStringLiteral("ChkImprimir") + s);
    prev = new QCheckBox(QStringLiteral("Previsualizar Ticket"), t);
    prev->setObjectName(QStringLiteral("ChkPrev") + s);
    impresora = new QComboBox(t);
    impresora->setObjectName(QStringLiteral("CmbImpresora") + s);
    impresora->addItems(impresoras());
    copiasBox = new QComboBox(t);
    copiasBox->setObjectName(QStringLiteral("CmbCopias") + s);
    copiasBox->addItems(copias());
    boton = new QPushButton(QStringLiteral("Modificar Nota"), t);
    auto* form = new QFormLayout(t);
    form->addRow(imprimir);
    form->addRow(prev);
    form->addRow(QStringLiteral("Impresora"), impresora);
    form->addRow(QStringLiteral("Copias"), copiasBox);
    form->addRow(boton);
    return t;
}

QWidget* TFrmConfiguracion::panelTickets() {
    auto* p = named(new QGroupBox(QStringLiteral("Tickets")), "PnlTickets");
    TabTickets = named(new QTabWidget(p), "TabTickets");

    TabTickets->addTab(tabNota(ChkImprimirContado, ChkPrevContado, CmbImpresoraContado, CmbCopiasContado,
                               BtnModificarNota, "Contado"),
                       QStringLiteral("Nota Contado"));
    BtnModificarNota->setObjectName(QStringLiteral("BtnModificarNota"));
    TabTickets->addTab(tabNota(ChkImprimirCredito, ChkPrevCredito, CmbImpresoraCredito, CmbCopiasCredito,
                               BtnModificarNotaCredito, "Credito"),
                       QStringLiteral("Nota Crédito"));
    BtnModificarNotaCredito->setObjectName(QStringLiteral("BtnModificarNotaCredito"));

    auto* dev = new QWidget;
    ChkImprimirDev = named(new QCheckBox(QStringLiteral("Imprimir Ticket"), dev), "ChkImprimirDev");
    ChkPrevDev = named(new QCheckBox(QStringLiteral("Previsualizar Ticket"), dev), "ChkPrevDev");
    CmbImpresoraDev = named(new QComboBox(dev), "CmbImpresoraDev");
    CmbImpresoraDev->addItems(impresoras());
    BtnModificarDevolucion =
        named(new QPushButton(QStringLiteral("Modificar Devolucion"), dev), "BtnModificarDevolucion");
    auto* fd = new QFormLayout(dev);
    fd->addRow(ChkImprimirDev);
    fd->addRow(ChkPrevDev);
    fd->addRow(QStringLiteral("Impresora"), CmbImpresoraDev);
    fd->addRow(BtnModificarDevolucion);
    TabTickets->addTab(dev, QStringLiteral("Devoluciones"));

    auto* cot = new QWidget;
    BtnModificarCotizacion =
        named(new QPushButton(QStringLiteral("Modificar Cotización"), cot), "BtnModificarCotizacion");
    auto* fc = new QVBoxLayout(cot);
    fc->addWidget(BtnModificarCotizacion);
    fc->addStretch();
    TabTickets->addTab(cot, QStringLiteral("Cotización"));
    // Index 2 is the third tab added, "Devoluciones".
    TabTickets->setCurrentIndex(2); // "Devoluciones" first

    // Each design button opens its own template file under Reportes.
    setUpDesign(BtnModificarNota, QStringLiteral("NotaPI.vtr"));
    setUpDesign(BtnModificarNotaCredito, QStringLiteral("NotaPICredito.vtr"));
    setUpDesign(BtnModificarDevolucion, QStringLiteral("Devolucion.vtr"));
    setUpDesign(BtnModificarCotizacion, QStringLiteral("Cotizacion.vtr"));

    auto* v = new QVBoxLayout(p);
    v->addWidget(TabTickets);
    return p;
}

// The data lambda adds the sale datasets from the main window's connection. A database failure
// there is only logged, not rethrown.
void TFrmConfiguracion::setUpDesign(QAbstractButton* button, const QString& plantilla) {
    // No module guards the sale documents' design buttons.
    vt::report::ui::setUpDesignButton(
        button, true, [plantilla] { return vt::paths::path(QStringLiteral("Reportes/") + plantilla); },
        [this](vt::report::Report& r) {
            try {
                core::agregarDatasetsNotas(r, m_main->Cnn);
            } catch (const vt::DbError& e) {
                qCWarning(lcCore) << "datasets of the sale templates:" << e.text();
            }
        });
}

void TFrmConfiguracion::mostrarValores() {
    // Every value comes from the main window's fields, which must already be loaded when the
    // screen is built.
    const TFrmMain& c = *m_main;
    TxtNombreEmpresa->setText(c.ConfNombreEmpresa);
    TxtCalle->setText(c.ConfDireccion1);
    TxtNumeroExt->setText(c.ConfDireccion2);
    TxtNumeroInt->setText(c.ConfNumeroInt);
    TxtColonia->setText(c.ConfColonia);
    TxtLocalidad->setText(c.ConfLocalidad);
    seleccionar(CmbEstado, c.ConfEstado);
    TxtCP->setText(c.ConfCP);
    TxtMunicipio->setText(c.ConfMunicipio);
    seleccionar(CmbRegimen, c.ConfRegimen);
    TxtContacto1->setText(c.ConfContacto1);
    TxtContacto2->setText(c.ConfContacto2);
    TxtContacto3->setText(c.ConfContacto3);
    TxtContacto4->setText(c.ConfContacto4);
    TxtLugarExpedicion->setText(c.ConfLugarDeExp);
    TxtRazonSocial->setText(c.ConfRazonSocial);
    TxtRFC->setText(c.ConfRFC);

    // These two settings are numbers compared with 1; the others are read as booleans.
    ChkCodigoDirecto->setChecked(c.ConfCodigoDirecto == 1);
    ChkBloquearInv->setChecked(c.ConfBloquearInv == 1);
    ChkRepetirCodigos->setChecked(c.ConfRepetirCodigos);
    ChkActExistencia->setChecked(c.ConfActExistencia);
    ChkNoPedirCantidad->setChecked(c.ConfNoPedirCantidad);
    ChkPedirClaveVendedor->setChecked(c.ConfPedirClaveVendedor);
    ChkImpuestosDesdeVentas->setChecked(c.ConfImpuestosDesdeVentas);
    ChkComisionesCosto->setChecked(c.ConfComisionesCosto);
    ChkCodigoExacto->setChecked(c.ConfCodigoExacto);

    const auto nota = [](QCheckBox* imprimir, QCheckBox* prev, QComboBox* impresora, QComboBox* copiasBox,
                         int modo, const QString& nombre, int n) {
        // One mode holds both boxes: 0 prints nothing, 1 prints, 2 prints with a preview. Mode 2
        // checks both boxes, and mode 1 checks only Imprimir.
        imprimir->setChecked(modo == 1 || modo == 2);
        prev->setChecked(modo == 2);
        seleccionar(impresora, nombre);
        // A stored number of copies outside 1 to 5 shows no selection.
        copiasBox->setCurrentIndex(n >= 1 && n <= 5 ? n - 1 : -1);
        // Preview, printer and copies can be changed only while printing is on; the toggled
        // handler keeps this up afterwards.
        for (QWidget* w : {static_cast<QWidget*>(prev), static_cast<QWidget*>(impresora),
                           static_cast<QWidget*>(copiasBox)})
            w->setEnabled(imprimir->isChecked());
    };
    nota(ChkImprimirContado, ChkPrevContado, CmbImpresoraContado, CmbCopiasContado, c.ConfHVenta,
         c.ConfIVenta, c.ConfCVenta);
    nota(ChkImprimirCredito, ChkPrevCredito, CmbImpresoraCredito, CmbCopiasCredito, c.ConfHVentaCredito,
         c.ConfIVentaCredito, c.ConfCVentaCredito);
    // Returns keep separate print and preview flags rather than the sale notes' single mode.
    ChkImprimirDev->setChecked(c.ConfIDev);
    ChkPrevDev->setChecked(c.ConfPDev);
    ChkPrevDev->setEnabled(c.ConfIDev);
    seleccionar(CmbImpresoraDev, c.ConfNIDev);
}

void TFrmConfiguracion::conectarCambios() {
    // Each box writes "1" or "0" to its own setting id whenever it is toggled.
    const std::pair<QCheckBox*, int> opciones[] = {
        {ChkCodigoDirecto, 29},         {ChkBloquearInv, 30},      {ChkRepetirCodigos, 160},
        {ChkActExistencia, 161},        {ChkNoPedirCantidad, 163}, {ChkPedirClaveVendedor, 164},
        {ChkImpuestosDesdeVentas, 165}, {ChkComisionesCosto, 31},  {ChkCodigoExacto, 34}};
    for (const auto& [chk, id] : opciones)
        connect(chk, &QCheckBox::toggled, this, [this, id = id](bool on) { escribir(id, flag(on)); });

    const auto nota = [this](QCheckBox* imprimir, QCheckBox* prev, QComboBox* impresora, QComboBox* copiasBox,
                             int idModo, int idImpresora, int idCopias) {
        // The mode is derived from both boxes: printing on with preview checked writes "2",
        // printing on without it writes "1", and printing off writes "0" whatever the preview box
        // shows.
        connect(imprimir, &QCheckBox::toggled, this, [=, this](bool on) {
            escribir(idModo, on ? (prev->isChecked() ? QStringLiteral("2") : QStringLiteral("1"))
                                : QStringLiteral("0"));
            for (QWidget* w : {static_cast<QWidget*>(prev), static_cast<QWidget*>(impresora),
                               static_cast<QWidget*>(copiasBox)})
                w->setEnabled(on);
        });
        // Preview writes "2" or "1" on the assumption that printing is on; the box is enabled only
        // while it is.
        connect(prev, &QCheckBox::toggled, this,
                [=, this](bool on) { escribir(idModo, on ? QStringLiteral("2") : QStringLiteral("1")); });
        // A cleared list (index -1) writes nothing, so the stored printer is kept.
        connect(impresora, &QComboBox::currentIndexChanged, this, [=, this](int i) {
            if (i >= 0)
                escribir(idImpresora, impresora->itemText(i));
        });
        connect(copiasBox, &QComboBox::currentIndexChanged, this, [=, this](int i) {
            if (i >= 0)
                escribir(idCopias, copiasBox->itemText(i));
        });
    };
    // Cash sale notes use setting 54 for the mode, 42 for the printer and 53 for the copies;
    // credit notes below use 58, 46 and 57.
    nota(ChkImprimirContado, ChkPrevContado, CmbImpresoraContado, CmbCopiasContado, 54, 42, 53);
    nota(ChkImprimirCredito, ChkPrevCredito, CmbImpresoraCredito, CmbCopiasCredito, 58, 46, 57);

    // Returns use setting 115 for printing, 116 for preview and 117 for the printer.
    connect(ChkImprimirDev, &QCheckBox::toggled, this, [this](bool on) {
        escribir(115, flag(on));
        ChkPrevDev->setEnabled(on);
    });
    connect(ChkPrevDev, &QCheckBox::toggled, this, [this](bool on) { escribir(116, flag(on)); });
    connect(CmbImpresoraDev, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            escribir(117, CmbImpresoraDev->itemText(i));
    });
}

// Shows the database error itself and returns false, so BtnAceptarClick can stop at the first
// failed write.
bool TFrmConfiguracion::escribir(int id, const QString& value) {
    try {
        m_main->writeConfig(id, value);
        return true;
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "writing setting" << id << e.text();
        vt::ui::dialogs().error(this, e);
        return false;
    }
}

// Opening the company panel sets ChangeDatosEmpresa, which stays set for the life of the screen.
// The "Generales" and "Sistema" parents match no text and leave the current panel as it is.
void TFrmConfiguracion::TreeOpcionesChange(QTreeWidgetItem* item) {
    if (!item)
        return;
    const QString t = item->text(0);
    if (t == kDatosEmpresa) {
        ChangeDatosEmpresa = true;
        Paneles->setCurrentIndex(1);
    } else if (t == kTickets) {
        Paneles->setCurrentIndex(2);
    } else if (t == kVentas) {
        Paneles->setCurrentIndex(3);
    }
}

// Ids 2 to 9, 15 and 16 are written only once the company panel has been opened; ids 140 to 146
// are written on every press.
void TFrmConfiguracion::BtnAceptarClick() {
    QList<std::pair<int, QString>> valores;
    if (ChangeDatosEmpresa)
        valores = {{2, TxtNombreEmpresa->text()}, {3, TxtCalle->text()},
                   {4, TxtNumeroExt->text()},     {5, TxtContacto1->text()},
                   {6, TxtContacto2->text()},     {7, TxtContacto3->text()},
                   {8, TxtContacto4->text()},     {9, TxtLugarExpedicion->text()},
                   {15, TxtRazonSocial->text()},  {16, TxtRFC->text()}};
    valores += {{140, TxtNumeroInt->text()}, {141, TxtColonia->text()}, {142, TxtLocalidad->text()},
                {143, textoDe(CmbEstado)},   {144, TxtCP->text()},      {145, TxtMunicipio->text()},
                {146, textoDe(CmbRegimen)}};
    // Writes go in list order and stop at the first failure. Values already written stay saved,
    // and the success message does not show.
    for (const auto& [id, valor] : valores)
        if (!escribir(id, valor))
            return;
    vt::ui::dialogs().information(this, QStringLiteral("Cambios Guardados!"));
}

// On a change of parent, the filter leaves the old parent and joins the new MDI frame. The bar
// then matches that frame's current maximised state.
bool TFrmConfiguracion::event(QEvent* event) {
    // The bar follows the state of the child window that holds this screen.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->installEventFilter(this);
            BarMaximizado->setVisible(sub->isMaximized());
        }
    }
    return QWidget::event(event);
}

// Only the frame that holds this screen is watched; each change of its window state shows or hides
// the bar.
bool TFrmConfiguracion::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && watched == parentWidget())
        BarMaximizado->setVisible(static_cast<QWidget*>(watched)->isMaximized());
    return QWidget::eventFilter(watched, event);
}
