/*
 * Keeps the customer card: the constructor builds general, contact, credit, discount-scheme and
 * fiscal sections and binds most boxes to tblcat_clientes columns through the RecordBinder
 * QClientes. The scheme radio buttons and the block button are not bound; mostrarCliente sets them
 * from the current row's tipodescuento and bloqueado values, and beforePost writes TipoDescuento
 * and Bloqueado back on each save. The per-family discount grid lives outside the binder:
 * cargarDescuentos fills it from sales::familyDiscountRows, and each edited cell is stored at once
 * by guardarDescuento, independently of Aceptar or Cancelar. habilitar derives which of the grid
 * and credit boxes are enabled from the binder's state and the checks, and runs on each state
 * change and credit toggle.
 */
#include "sales/forms/frm_clientes.h"

#include "core/forms/frm_configuracion.h"

#include "core/forms/commands.h"
#include "core/permissions.h"
#include "platform/entrada.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/number_delegate.h"
#include "platform/ui/pictures.h"
#include "platform/ui/record_binder.h"
#include "sales/customers.h"
#include "sales/forms/frm_busca_cliente.h"
#include "sales/forms/frm_historial_clientes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using vt::ui::RecordBinder;

// These captions are also the block state: until the next post, BtnBloquear's text is the only
// record of whether the customer is blocked.
const QString TFrmClientes::textoBloquear = QStringLiteral("Bloquear Crédito");
const QString TFrmClientes::textoDesbloquear = QStringLiteral("Desbloquear Crédito");

namespace {

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The validator is parented to the box it checks, so it is destroyed with it.
void acceptOnly(QLineEdit* box, const QString& pattern) {
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
}

// A role past Qt::UserRole, stored on both cells of a grid row, carrying the family-discount row
// id that guardarDescuento passes to setFamilyDiscount.
constexpr int RowIdRole = Qt::UserRole + 1;

} // namespace

TFrmClientes::TFrmClientes(const QSqlDatabase& db, std::function<bool(int)> permiso, QWidget* parent)
    : QWidget(parent)
    , m_db(db) {
    setObjectName(QStringLiteral("FrmClientes"));
    setWindowTitle(QStringLiteral("Clientes"));

    // General data.
    TxtId = edit(this, "TxtId");
    TxtNombre = edit(this, "TxtNombre");
    TxtDireccion = edit(this, "TxtDireccion");
    TxtCP = edit(this, "TxtCP");
    TxtColonia = edit(this, "TxtColonia");
    TxtTelefono1 = edit(this, "TxtTelefono1");
    TxtTelefono2 = edit(this, "TxtTelefono2");
    TxtTelefono3 = edit(this, "TxtTelefono3");
    TxtEmail = edit(this, "TxtEmail");
    auto* general = new QFormLayout;
    general->addRow(QStringLiteral("Id"), TxtId);
    general->addRow(QStringLiteral("Nombre"), TxtNombre);
    general->addRow(QStringLiteral("Dirección"), TxtDireccion);
    general->addRow(QStringLiteral("C.P."), TxtCP);
    general->addRow(QStringLiteral("Colonia"), TxtColonia);
    general->addRow(QStringLiteral("Teléfono 1"), TxtTelefono1);
    general->addRow(QStringLiteral("Teléfono 2"), TxtTelefono2);
    general->addRow(QStringLiteral("Teléfono 3"), TxtTelefono3);
    general->addRow(QStringLiteral("Correo Electrónico"), TxtEmail);

    TxtContactoNombre = edit(this, "TxtContactoNombre");
    TxtContactoCelular = edit(this, "TxtContactoCelular");
    auto* contacto = new QGroupBox(QStringLiteral("Contacto"), this);
    auto* contactoForm = new QFormLayout(contacto);
    contactoForm->addRow(QStringLiteral("Nombre"), TxtContactoNombre);
    contactoForm->addRow(QStringLiteral("Celular"), TxtContactoCelular);

    // Pricing scheme.
    auto* descuentos = new QGroupBox(QStringLiteral("Descuentos"), this);
    RbGeneral = new QRadioButton(QStringLiteral("Descuento General"), descuentos);
    RbGeneral->setObjectName(QStringLiteral("RbGeneral"));
    RbCosto = new QRadioButton(QStringLiteral("Al costo con incremental"), descuentos);
    RbCosto->setObjectName(QStringLiteral("RbCosto"));
    RbFamilia = new QRadioButton(QStringLiteral("Descuento por Familia"), descuentos);
    RbFamilia->setObjectName(QStringLiteral("RbFamilia"));
    RbPrecio = new QRadioButton(QStringLiteral("Por Precio:"), descuentos);
    RbPrecio->setObjectName(QStringLiteral("RbPrecio"));
    CmbPrecio = new QComboBox(descuentos);
    CmbPrecio->setObjectName(QStringLiteral("CmbPrecio"));
    CmbPrecio->addItems({QStringLiteral("Precio 1"), QStringLiteral("Precio 2"), QStringLiteral("Precio 3"),
                         QStringLiteral("Precio 4"), QStringLiteral("Precio 5")});
    // Starts with no price level chosen; beforePost checks for a valid index before storing a
    // level.
    CmbPrecio->setCurrentIndex(-1);
    TxtPorcentaje = edit(descuentos, "TxtPorcentaje");
    // Whole numbers of up to nine digits; the 0 to 100 limit comes from setRange below.
    acceptOnly(TxtPorcentaje, QStringLiteral("[0-9]{0,9}"));
    PnlDescuentos = new QWidget(descuentos);
    PnlDescuentos->setObjectName(QStringLiteral("PnlDescuentos"));
    auto* cascada = new QHBoxLayout(PnlDescuentos);
    cascada->setContentsMargins(0, 0, 0, 0);
    TxtDescuento1 = edit(PnlDescuentos, "TxtDescuento1");
    TxtDescuento2 = edit(PnlDescuentos, "TxtDescuento2");
    TxtDescuento3 = edit(PnlDescuentos, "TxtDescuento3");
    for (QLineEdit* d : {TxtDescuento1, TxtDescuento2, TxtDescuento3}) {
        acceptOnly(d, QStringLiteral("[0-9]*[.]?[0-9]*"));
        cascada->addWidget(new QLabel(QStringLiteral("-"), PnlDescuentos));
        cascada->addWidget(d);
        cascada->addWidget(new QLabel(QStringLiteral("%"), PnlDescuentos));
    }
    // The grid starts with no rows; cargarDescuentos sizes and fills it for each customer.
    GridFamilias = new QTableWidget(0, 2, descuentos);
    GridFamilias->setObjectName(QStringLiteral("GridFamilias"));
    GridFamilias->setHorizontalHeaderLabels({QStringLiteral("Familia"), QStringLiteral("Porcentaje")});
    GridFamilias->horizontalHeader()->setStretchLastSection(true);
    GridFamilias->verticalHeader()->hide();
    // The percent column of the family grid takes whole numbers only.
    auto* delegate = new vt::ui::NumberDelegate(0, GridFamilias);
    GridFamilias->setItemDelegateForColumn(1, delegate);
    auto* esquema = new QGridLayout(descuentos);
    esquema->addWidget(RbGeneral, 0, 0);
    esquema->addWidget(TxtPorcentaje, 0, 1);
    esquema->addWidget(new QLabel(QStringLiteral("%"), descuentos), 0, 2);
    esquema->addWidget(PnlDescuentos, 1, 0, 1, 3);
    esquema->addWidget(RbCosto, 2, 0);
    esquema->addWidget(RbPrecio, 3, 0);
    esquema->addWidget(CmbPrecio, 3, 1);
    esquema->addWidget(RbFamilia, 4, 0);
    esquema->addWidget(GridFamilias, 5, 0, 1, 3);

    // Credit.
    ChkCredito = new QCheckBox(QStringLiteral("Cliente con Crédito"), this);
    ChkCredito->setObjectName(QStringLiteral("ChkCredito"));
    TxtLimiteCredito = edit(this, "TxtLimiteCredito");
    // Digits and commas before an optional point, then up to four decimals, such as "1,250.5".
    acceptOnly(TxtLimiteCredito, QStringLiteral("[0-9,]*[.]?[0-9]{0,4}"));
    TxtDiasCredito = edit(this, "TxtDiasCredito");
    acceptOnly(TxtDiasCredito, QStringLiteral("[0-9]{0,9}"));
    BtnBloquear = button(this, "BtnBloquear", textoBloquear);
    // Sets the initial caption and padlock icon, meaning not blocked, before any row is shown.
    mostrarBloqueo(false);
    auto* credito = new QFormLayout;
    credito->addRow(ChkCredito);
    auto* limite = new QHBoxLayout;
    limite->addWidget(new QLabel(QStringLiteral("$"), this));
    limite->addWidget(TxtLimiteCredito);
    credito->addRow(QStringLiteral("Límite de Crédito"), limite);
    credito->addRow(QStringLiteral("Días de Crédito"), TxtDiasCredito);
    credito->addRow(BtnBloquear);

    // Fiscal data.
    auto* fiscales = new QGroupBox(QStringLiteral("Datos Fiscales"), this);
    TxtNombreFiscal = edit(fiscales, "TxtNombreFiscal");
    TxtRFC = edit(fiscales, "TxtRFC");
    TxtDireccionComercial = edit(fiscales, "TxtDireccionComercial");
    TxtNumero = edit(fiscales, "TxtNumero");
    TxtNumeroint = edit(fiscales, "TxtNumeroint");
    TxtColoniaFac = edit(fiscales, "TxtColoniaFac");
    TxtCPFAC = edit(fiscales, "TxtCPFAC");
    TxtMunicipio = edit(fiscales, "TxtMunicipio");
    CmbEstadoFAC = new QComboBox(fiscales);
    CmbEstadoFAC->setObjectName(QStringLiteral("CmbEstadoFAC"));
    // Index 0 is an empty entry, so a customer with no state stored still has a matching item.
    CmbEstadoFAC->addItem(QString()); // a customer without a state
    CmbEstadoFAC->addItems(TFrmConfiguracion::estados());
    TxtCiudad = edit(fiscales, "TxtCiudad");
    auto* fiscalForm = new QFormLayout(fiscales);
    fiscalForm->addRow(QStringLiteral("Razon Social"), TxtNombreFiscal);
    fiscalForm->addRow(QStringLiteral("RFC"), TxtRFC);
    fiscalForm->addRow(QStringLiteral("Calle"), TxtDireccionComercial);
    fiscalForm->addRow(QStringLiteral("Número"), TxtNumero);
    fiscalForm->addRow(QStringLiteral("N. Int."), TxtNumeroint);
    fiscalForm->addRow(QStringLiteral("Colonia"), TxtColoniaFac);
    fiscalForm->addRow(QStringLiteral("C.P."), TxtCPFAC);
    fiscalForm->addRow(QStringLiteral("Municipio"), TxtMunicipio);
    fiscalForm->addRow(QStringLiteral("Estado"), CmbEstadoFAC);
    fiscalForm->addRow(QStringLiteral("Ciudad"), TxtCiudad);

    BtnNuevo = button(this, "BtnNuevo", QStringLiteral("Nuevo"));
    BtnModificar = button(this, "BtnModificar", QStringLiteral("Modificar"));
    BtnBorrar = button(this, "BtnBorrar", QStringLiteral("Borrar"));
    BtnInicio = button(this, "BtnInicio", QStringLiteral("Inicio"));
    BtnAnterior = button(this, "BtnAnterior", QStringLiteral("Anterior"));
    BtnSiguiente = button(this, "BtnSiguiente", QStringLiteral("Siguiente"));
    BtnFinal = button(this, "BtnFinal", QStringLiteral("Final"));
    BtnAceptar = button(this, "BtnAceptar", QStringLiteral("Aceptar"));
    BtnCancelar = button(this, "BtnCancelar", QStringLiteral("Cancelar"));
    BtnBuscar = button(this, "BtnBuscar", QStringLiteral("Buscar"));
    BtnHistorial = button(this, "BtnHistorial", QStringLiteral("Historial"));
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {BtnNuevo, BtnModificar, BtnBorrar, BtnInicio, BtnAnterior, BtnSiguiente, BtnFinal,
                           BtnAceptar, BtnCancelar, BtnBuscar, BtnHistorial})
        botones->addWidget(b);

    auto* izquierda = new QVBoxLayout;
    izquierda->addLayout(general);
    izquierda->addWidget(contacto);
    izquierda->addLayout(credito);
    auto* centro = new QHBoxLayout;
    centro->addLayout(izquierda);
    centro->addWidget(descuentos);
    centro->addWidget(fiscales);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(centro);
    layout->addLayout(botones);

    // The customer list and its bound boxes.
    QClientes = new RecordBinder(m_db, QStringLiteral("tblcat_clientes"), QStringLiteral("Id"), this);
    // Shorthand for binding a box to a column, reading it as text unless another kind is given.
    const auto bind = [this](QWidget* box, const char* column,
                             RecordBinder::Kind kind = RecordBinder::Kind::Text) {
        QClientes->bind(box, QString::fromLatin1(column), kind);
    };
    bind(TxtId, "Id", RecordBinder::Kind::Integer);
    bind(TxtNombre, "Nombre");
    bind(TxtDireccion, "Direccion");
    bind(TxtCP, "CP");
    bind(TxtColonia, "Colonia");
    bind(TxtTelefono1, "Telefono1");
    bind(TxtTelefono2, "Telefono2");
    bind(TxtTelefono3, "Telefono3");
    bind(TxtEmail, "Email");
    bind(TxtContactoNombre, "Contacto_Nombre");
    bind(TxtContactoCelular, "Contacto_Celular");
    bind(TxtPorcentaje, "Porcentaje", RecordBinder::Kind::Integer);
    bind(TxtDescuento1, "Descuento1", RecordBinder::Kind::Real);
    bind(TxtDescuento2, "Descuento2", RecordBinder::Kind::Real);
    bind(TxtDescuento3, "Descuento3", RecordBinder::Kind::Real);
    bind(ChkCredito, "Credito", RecordBinder::Kind::Flag);
    bind(TxtLimiteCredito, "LimiteCredito", RecordBinder::Kind::Money);
    bind(TxtDiasCredito, "DiasCredito", RecordBinder::Kind::Integer);
    bind(TxtNombreFiscal, "NombreFiscal");
    bind(TxtRFC, "RFC");
    bind(TxtDireccionComercial, "DireccionComercial");
    bind(TxtNumero, "Numero");
    bind(TxtNumeroint, "Numeroint");
    bind(TxtColoniaFac, "ColoniaFac");
    bind(TxtCPFAC, "CPFAC");
    bind(TxtMunicipio, "Municipio");
    bind(CmbEstadoFAC, "EstadoFAC");
    bind(TxtCiudad, "Ciudad");
    // The Id is shown but never typed; it comes from the row.
    TxtId->setReadOnly(true);
    // Discounts are percentages of a price; days of credit a whole count.
    QClientes->setRange(TxtPorcentaje, {0, 100, true});
    for (QLineEdit* d : {TxtDescuento1, TxtDescuento2, TxtDescuento3})
        QClientes->setRange(d, vt::kPorcentaje);
    QClientes->setRange(TxtDiasCredito, vt::kDias);
    TxtDescuento1->setAccessibleName(QStringLiteral("Descuento 1"));
    TxtDescuento2->setAccessibleName(QStringLiteral("Descuento 2"));
    TxtDescuento3->setAccessibleName(QStringLiteral("Descuento 3"));
    QClientes->setBrowseWidgets(
        {BtnNuevo, BtnModificar, BtnBorrar, BtnInicio, BtnAnterior, BtnSiguiente, BtnFinal});
    // The scheme radio buttons and the price-level combo are capture widgets, not bound to a
    // column; their values reach the row only through beforePost.
    QClientes->setCaptureWidgets(
        {BtnAceptar, BtnCancelar, RbGeneral, RbCosto, RbFamilia, RbPrecio, CmbPrecio});
    for (QWidget* w :
         std::initializer_list<QWidget*>{RbGeneral, RbCosto, RbFamilia, RbPrecio, CmbPrecio, GridFamilias})
        vt::ui::legibleAlNavegar(w);

    // A name made only of spaces counts as empty and is refused with a BusinessError.
    QClientes->validate = [](const QVariantMap& values) {
        if (values.value(QStringLiteral("Nombre")).toString().trimmed().isEmpty())
            throw vt::BusinessError(QStringLiteral("Por favor introduce un nombre, gracias"));
    };
    // The buttons are checked in a fixed order, Family first. With "Por Precio:" and "Precio 3"
    // chosen, the index is 2 and priceLevel(3) is stored.
    QClientes->beforePost = [this](QVariantMap& values, RecordBinder::State) {
        if (RbFamilia->isChecked())
            values.insert(QStringLiteral("TipoDescuento"), sales::tipo::PerFamily);
        else if (RbGeneral->isChecked())
            values.insert(QStringLiteral("TipoDescuento"), sales::tipo::General);
        else if (RbCosto->isChecked())
            values.insert(QStringLiteral("TipoDescuento"), sales::tipo::CostPlus);
        else if (RbPrecio->isChecked() && CmbPrecio->currentIndex() >= 0)
            values.insert(QStringLiteral("TipoDescuento"),
                          sales::tipo::priceLevel(CmbPrecio->currentIndex() + 1));
        // "Por Precio:" without a level leaves the stored scheme as it was.
        values.insert(QStringLiteral("Bloqueado"), BtnBloquear->text() == textoDesbloquear ? 1 : 0);
        // A null percentage, as from an empty box, is stored as 0.
        if (values.value(QStringLiteral("Porcentaje")).isNull())
            values.insert(QStringLiteral("Porcentaje"), 0);
    };
    // Moving to another row refreshes the grid, the scheme, the block button and the enabled
    // states.
    connect(QClientes, &RecordBinder::currentChanged, this, &TFrmClientes::mostrarCliente);
    // Returning to Browse, after a post or a cancel, re-reads everything from the row, dropping
    // unsaved scheme and block changes; other states only recompute the enabled boxes.
    connect(QClientes, &RecordBinder::stateChanged, this, [this](RecordBinder::State s) {
        if (s == RecordBinder::State::Browse)
            mostrarCliente();
        else
            habilitar();
    });

    connect(BtnNuevo, &QPushButton::clicked, this, &TFrmClientes::BtnNuevoClick);
    connect(BtnModificar, &QPushButton::clicked, this, &TFrmClientes::BtnModificarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmClientes::BtnBorrarClick);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmClientes::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmClientes::BtnCancelarClick);
    connect(BtnBuscar, &QPushButton::clicked, this, &TFrmClientes::BtnBuscarClick);
    connect(BtnHistorial, &QPushButton::clicked, this, &TFrmClientes::BtnHistorialClick);
    connect(BtnBloquear, &QPushButton::clicked, this, &TFrmClientes::BtnBloquearClick);
    connect(BtnInicio, &QPushButton::clicked, QClientes, &RecordBinder::first);
    connect(BtnAnterior, &QPushButton::clicked, QClientes, &RecordBinder::previous);
    connect(BtnSiguiente, &QPushButton::clicked, QClientes, &RecordBinder::next);
    connect(BtnFinal, &QPushButton::clicked, QClientes, &RecordBinder::last);
    // Connected to clicked, which only user clicks emit, so marcarEsquema calls esquemaClick
    // itself.
    for (QRadioButton* rb : {RbGeneral, RbCosto, RbFamilia, RbPrecio})
        connect(rb, &QRadioButton::clicked, this, [this, rb] { esquemaClick(rb); });
    connect(ChkCredito, &QCheckBox::toggled, this, [this] { habilitar(); });
    // Each changed cell is saved at once; cargarDescuentos blocks this signal while it fills the
    // grid, so loading saves nothing.
    connect(GridFamilias, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { guardarDescuento(item->row()); });
    // On the last row, Enter leaves the cursor where it is.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Enter saves the row (itemChanged) and moves on to the next one.
                if (hint == QAbstractItemDelegate::SubmitModelCache &&
                    GridFamilias->currentRow() + 1 < GridFamilias->rowCount())
                    GridFamilias->setCurrentCell(GridFamilias->currentRow() + 1, 1);
            });

    // Rights are read when the screen opens: without them the button is hidden.
    BtnNuevo->setVisible(permiso && permiso(core::modulo::NuevoCliente));
    BtnBorrar->setVisible(permiso && permiso(core::modulo::BorrarCliente));
    BtnModificar->setVisible(permiso && permiso(core::modulo::ModificarCliente));

    // mostrarCliente is called directly after the load so the first row's scheme, block state and
    // enabled boxes are shown.
    QClientes->reload();
    mostrarCliente();
}

// Chooses the dialog by the exception's type: BusinessError gives a warning with its message,
// DbError is logged and shown as an error, and any other exception shows its what() text decoded
// from the local 8-bit encoding.
void TFrmClientes::reportar(const std::exception& e) {
    if (const auto* b = dynamic_cast<const vt::BusinessError*>(&e)) {
        vt::ui::dialogs().warning(this, b->message());
    } else if (const auto* d = dynamic_cast<const vt::DbError*>(&e)) {
        qCWarning(lcSales) << "customers:" << d->text();
        vt::ui::dialogs().error(this, *d);
    } else {
        vt::ui::dialogs().error(this, QString::fromLocal8Bit(e.what()));
    }
}

// The grid is refilled first because marcarEsquema(RbFamilia) may enable it.
void TFrmClientes::mostrarCliente() {
    cargarDescuentos();
    const QVariantMap& row = QClientes->currentRow();
    const QVariant stored = row.value(QStringLiteral("tipodescuento"));
    if (!stored.isNull()) {
        const int t = stored.toInt();
        if (t == sales::tipo::PerFamily)
            marcarEsquema(RbFamilia);
        else if (t == sales::tipo::General)
            marcarEsquema(RbGeneral);
        else if (t == sales::tipo::CostPlus)
            marcarEsquema(RbCosto);
        else if (t <= -1 && t >= -5) {
            // Stored values -1 to -5 are price levels: -3 selects index 2, "Precio 3", and -1
            // selects "Precio 1".
            CmbPrecio->setCurrentIndex(-t - 1);
            marcarEsquema(RbPrecio);
        }
        // Any other value leaves the buttons as they were.
    }
    // Any nonzero bloqueado value counts as blocked.
    mostrarBloqueo(row.value(QStringLiteral("bloqueado")).toLongLong() != 0);
    habilitar();
}

// A key of zero or less, or a row being inserted, gives an empty grid, since there is no stored
// customer to read. A DbError is reported and the grid is then shown empty.
void TFrmClientes::cargarDescuentos() {
    const qint64 cliente = QClientes->currentKey().toLongLong();
    QList<sales::FamilyDiscountRow> rows;
    try {
        if (cliente > 0 && !(QClientes->state() == RecordBinder::State::Insert))
            rows = sales::familyDiscountRows(m_db, cliente);
    } catch (const vt::DbError& e) {
        reportar(e);
    }
    // Blocks itemChanged while filling, so no cell set here is saved back by guardarDescuento.
    const QSignalBlocker block(GridFamilias);
    GridFamilias->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* familia = new QTableWidgetItem(rows.at(r).nombreFamilia);
        // Only the percentage column can be edited; the family name is read-only.
        familia->setFlags(familia->flags() & ~Qt::ItemIsEditable);
        familia->setData(RowIdRole, rows.at(r).id);
        GridFamilias->setItem(r, 0, familia);
        auto* porcentaje =
            new QTableWidgetItem(rows.at(r).porcentaje ? QString::number(*rows.at(r).porcentaje) : QString());
        porcentaje->setData(RowIdRole, rows.at(r).id);
        GridFamilias->setItem(r, 1, porcentaje);
    }
}

// Stores one row's discount straight to the database, not through the binder, so Cancelar does not
// undo it. An empty cell stores no percentage; "15" stores 15; "150" is refused by the 0 to 100
// range, reported, and nothing is stored.
void TFrmClientes::guardarDescuento(int row) {
    QTableWidgetItem* item = GridFamilias->item(row, 1);
    if (!item)
        return;
    const QString text = item->text().trimmed();
    std::optional<int> porcentaje;
    try {
        // A discount is a whole percentage, 0 to 100.
        if (!text.isEmpty())
            porcentaje = int(vt::numeroCapturado(text, QStringLiteral("Porcentaje"), {0, 100, true}));
        sales::setFamilyDiscount(m_db, item->data(RowIdRole).toLongLong(), porcentaje);
    } catch (const vt::BusinessError& e) {
        reportar(e); // nothing stored; the grid still moves on
    } catch (const vt::DbError& e) {
        reportar(e); // reported; the grid still moves on
    }
}

// setChecked does not emit clicked, so esquemaClick is called here to update the panel and the
// enabled boxes.
void TFrmClientes::marcarEsquema(QRadioButton* boton) {
    boton->setChecked(true);
    esquemaClick(boton);
}

// The cascade panel shows only under "Descuento General". General or cost switch to the percentage
// box when capturing; a price level changes nothing more; "Descuento por Familia" needs a stored
// customer, so during Insert it explains and falls back to General.
void TFrmClientes::esquemaClick(QRadioButton* boton) {
    const bool capturing = QClientes->isCapturing();
    PnlDescuentos->setVisible(boton == RbGeneral);
    if (boton == RbGeneral || boton == RbCosto) {
        if (capturing) {
            GridFamilias->setEnabled(false);
            TxtPorcentaje->setEnabled(true);
        }
        return;
    }
    if (boton != RbFamilia)
        return;
    if (QClientes->state() == RecordBinder::State::Insert) {
        vt::ui::dialogs().information(
            this, QStringLiteral("Por favor guarda primero al cliente para generar el ID, y posteriormente "
                                 "selecciona \"Modificar\" para asignar descuentos por familia, gracias!"));
        marcarEsquema(RbGeneral);
        return;
    }
    // In Browse, as when mostrarCliente marks Family, only the radio button and panel change.
    if (!capturing)
        return;
    try {
        // Adds the family rows this customer lacks before the grid is reloaded, so each family can
        // be given a percentage.
        sales::addMissingFamilyRows(m_db, QClientes->currentKey().toLongLong());
    } catch (const vt::DbError& e) {
        reportar(e);
    }
    cargarDescuentos();
    GridFamilias->setEnabled(true);
    TxtPorcentaje->setEnabled(false);
}

// The grid is enabled only while capturing under Family; the credit limit, days and block button
// only while capturing with credit checked. For example, editing with credit unchecked disables
// all three credit widgets.
void TFrmClientes::habilitar() {
    const bool capturing = QClientes->isCapturing();
    GridFamilias->setEnabled(capturing && RbFamilia->isChecked());
    const bool credito = capturing && ChkCredito->isChecked();
    TxtLimiteCredito->setEnabled(credito);
    TxtDiasCredito->setEnabled(credito);
    BtnBloquear->setEnabled(credito);
}

void TFrmClientes::BtnNuevoClick() {
    if (!QClientes->beginInsert())
        return;
    // In Insert, cargarDescuentos empties the grid, and the new row starts unblocked under the
    // General scheme.
    cargarDescuentos();
    mostrarBloqueo(false);
    marcarEsquema(RbGeneral);
    habilitar();
    TxtNombre->setFocus();
}

void TFrmClientes::BtnModificarClick() {
    if (!QClientes->beginEdit())
        return;
    habilitar();
    TxtNombre->setFocus();
}

void TFrmClientes::BtnBorrarClick() {
    // Deleting is refused while capturing and when there is no current row.
    if (QClientes->isCapturing() || !QClientes->hasRow())
        return;
    if (!vt::ui::dialogs().question(this, QStringLiteral("¿Estas seguro de querer borrar a este cliente?")))
        return;
    try {
        QClientes->deleteCurrent();
    } catch (const std::exception& e) {
        reportar(e);
    }
}

void TFrmClientes::BtnAceptarClick() {
    if (!QClientes->isCapturing())
        return;
    // Kept so that, after a failed post, the code can tell whether the save moved the focus.
    const QWidget* antes = QApplication::focusWidget();
    try {
        QClientes->post();
    } catch (const std::exception& e) {
        reportar(e);
        // A box the save refused keeps the focus; otherwise the name takes it.
        if (QClientes->isCapturing() && QApplication::focusWidget() == antes)
            TxtNombre->setFocus();
    }
}

void TFrmClientes::BtnCancelarClick() {
    QClientes->cancel();
}

// Only the caption and icon change here; the state reaches the row as Bloqueado when the record is
// posted. With "Bloquear Crédito" showing, a click marks the customer blocked and shows
// "Desbloquear Crédito".
void TFrmClientes::BtnBloquearClick() {
    mostrarBloqueo(BtnBloquear->text() != textoDesbloquear);
}

void TFrmClientes::mostrarBloqueo(bool bloqueado) {
    // A blocked customer is offered the unlocking, with the open padlock.
    BtnBloquear->setText(bloqueado ? textoDesbloquear : textoBloquear);
    BtnBloquear->setIcon(vt::ui::drawnIcon(
        bloqueado ? QStringLiteral("candado_abierto") : QStringLiteral("candado"), QColor(0x2e, 0x8b, 0x57)));
}

void TFrmClientes::BtnBuscarClick() {
    if (!FrmBuscaCliente)
        return;
    // The chosen customer arrives later through the callback; the QPointer turns null if this
    // window is destroyed first, and the choice is then ignored, as it is while capturing.
    QPointer<TFrmClientes> self(this);
    FrmBuscaCliente->buscar(TFrmBuscaCliente::VentanaClientes, this, [self](const sales::ChosenCustomer& c) {
        if (!self || self->QClientes->isCapturing())
            return;
        // seek looks among the loaded rows; on a miss the rows are reloaded around the chosen id.
        if (!self->QClientes->seek(c.id))
            self->QClientes->reload(c.id); // a customer added on another workstation
    });
}

void TFrmClientes::BtnHistorialClick() {
    // The history window is created without a parent; the current customer's key must be set
    // before abrir reads it.
    auto* historial = new TFrmHistorialClientes(m_db);
    historial->Cliente = QClientes->currentKey().toLongLong();
    try {
        historial->abrir();
    } catch (const std::exception& e) {
        reportar(e);
    }
    core::forms::showChild(historial);
}
