/*
 * Builds and runs the SAT key picker: the left pane filters keys by type, division, group, class
 * and a delayed name search, and lists the matches coloured by whether the key ends in "00". The
 * right pane is shown only when Ventana is VentanaMasivo and collects a family or a list of
 * product ids for bulk assignment. Choosing a type refills the divisions and searches. Choosing a
 * division or group clears the lists below it and searches again, and Buscar refills the next
 * level down while no class is chosen. Asignar either hands the key to the receiver stored by
 * seleccionar() and accepts, or confirms twice and writes the key to the chosen products.
 */
#include "invoicing/forms/frm_seleccion_clave_sat.h"

#include "platform/errors.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vt::invoicing::ClaveSat;
using vt::invoicing::TipoClave;

// Global instance; being a QPointer, it reads as null once the dialog is destroyed.
QPointer<TFrmSeleccionClaveSAT> FrmSeleccionClaveSAT;

namespace {

// Background for keys ending in "00" and for the "Obligatorio" legend; kOpcional paints every
// other key and the "Opcional" legend.
const QColor kObligatorio(0, 255, 128);
const QColor kOpcional(255, 255, 128);

// Runs f and turns a BusinessError into an information box and a DbError into an error box, both
// parented to w; other exceptions propagate. After a caught error it returns normally, so the
// caller goes on (pulsarTipo still runs Buscar if loading divisions failed).
template <typename F> void protegido(QWidget* w, F&& f) {
    try {
        f();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().information(w, e.message());
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(w, e);
    }
}

// Read-only cell: the flags leave out ItemIsEditable. The table takes ownership once setItem is
// called.
QTableWidgetItem* celda(const QString& texto) {
    auto* i = new QTableWidgetItem(texto);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return i;
}

// Accepts both the main Return key and the keypad Enter.
bool esEnter(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

// Only builds widgets; nothing is read from m_db until the first showing.
TFrmSeleccionClaveSAT::TFrmSeleccionClaveSAT(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db) {
    setObjectName(u"FrmSeleccionClaveSAT"_s);
    setWindowTitle(u"Seleccionar Clave SAT"_s);
    construir();
}

void TFrmSeleccionClaveSAT::construir() {
    // autoDefault is off so that Enter in a line edit is not turned into a click on whichever
    // button QDialog treats as default.
    auto boton = [this](const QString& nombre, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        b->setAutoDefault(false);
        return b;
    };
    auto lista = [this](const QString& nombre) {
        auto* c = new QComboBox(this);
        c->setObjectName(nombre);
        c->setEditable(false);
        c->setMinimumContentsLength(30);
        return c;
    };

    BtnProductos = boton(u"BtnProductos"_s, u"Productos"_s);
    BtnServicios = boton(u"BtnServicios"_s, u"Servicios"_s);
    // Checkable and auto-exclusive, so the two buttons act like radio buttons and only one stays
    // checked.
    for (QPushButton* b : {BtnProductos, BtnServicios}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    CmbDivision = lista(u"CmbDivision"_s);
    CmbGrupo = lista(u"CmbGrupo"_s);
    CmbClase = lista(u"CmbClase"_s);
    TxtBuscar = new QLineEdit(this);
    TxtBuscar->setObjectName(u"TxtBuscar"_s);
    BtnLimpiar = boton(u"BtnLimpiar"_s, u"Limpiar Búsqueda"_s);

    // Single-row, read-only selection, so Grid's current row is exactly the key Asignar reads.
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(u"Grid"_s);
    Grid->setHorizontalHeaderLabels({u"Clave"_s, u"Descripción"_s});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();

    LblObligatorio = new QLabel(u"Obligatorio"_s, this);
    LblOpcional = new QLabel(u"Opcional"_s, this);
    // A QLabel paints its QPalette::Window colour only with autoFillBackground on; the labels
    // serve as the colour legend for Grid.
    for (auto [l, color] : {std::pair{LblObligatorio, kObligatorio}, std::pair{LblOpcional, kOpcional}}) {
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, color);
        l->setPalette(p);
    }
    BtnAsignar = boton(u"BtnAsignar"_s, u"Asignar"_s);

    PnMasivo = new QGroupBox(this);
    PnMasivo->setObjectName(u"PnMasivo"_s);
    RbFamilia = new QRadioButton(u"Por Familia"_s, PnMasivo);
    RbFamilia->setObjectName(u"RbFamilia"_s);
    RbSeleccion = new QRadioButton(u"Por Selección de Productos"_s, PnMasivo);
    RbSeleccion->setObjectName(u"RbSeleccion"_s);
    CmbFamilias = lista(u"CmbFamilias"_s);
    TxtCodigo = new QLineEdit(this);
    TxtCodigo->setObjectName(u"TxtCodigo"_s);
    LblParte = new QLabel(this);
    LblParte->setObjectName(u"LblParte"_s);
    BtnBuscar = boton(u"BtnBuscar"_s, u"Buscar"_s);
    BtnAgregar = boton(u"BtnAgregar"_s, u"Agregar"_s);
    BtnLimpiarLista = boton(u"BtnLimpiarLista"_s, u"Limpiar"_s);
    // Column 0 is a narrow blank column, column 1 holds the product id that productosListados
    // collects, and column 2 holds the name.
    GridProductos = new QTableWidget(0, 3, this);
    GridProductos->setObjectName(u"GridProductos"_s);
    GridProductos->setHorizontalHeaderLabels({QString(), u"Codigo"_s, u"Nombre"_s});
    GridProductos->setColumnWidth(0, 10);
    GridProductos->setColumnWidth(1, 40);
    GridProductos->setColumnWidth(2, 480);
    GridProductos->verticalHeader()->setDefaultSectionSize(15);
    GridProductos->verticalHeader()->hide();
    GridProductos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridProductos->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Leaves the single empty row that agregarProducto fills next.
    limpiarLista();

    // Debounces the name search: each keystroke restarts the 300 ms single shot, so quickly typing
    // a whole word runs Buscar once, 300 ms after the last key.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setSingleShot(true);
    Timer1->setInterval(300);

    // Layout.
    auto* arriba = new QGridLayout;
    arriba->addWidget(BtnProductos, 0, 0);
    arriba->addWidget(BtnServicios, 0, 1);
    arriba->addWidget(new QLabel(u"División:"_s, this), 1, 0);
    arriba->addWidget(CmbDivision, 1, 1, 1, 3);
    arriba->addWidget(new QLabel(u"Grupo:"_s, this), 2, 0);
    arriba->addWidget(CmbGrupo, 2, 1, 1, 3);
    arriba->addWidget(new QLabel(u"Clase:"_s, this), 3, 0);
    arriba->addWidget(CmbClase, 3, 1, 1, 3);
    arriba->addWidget(new QLabel(u"Buscar por Nombre:"_s, this), 4, 0);
    arriba->addWidget(TxtBuscar, 4, 1, 1, 2);
    arriba->addWidget(BtnLimpiar, 4, 3);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(LblObligatorio);
    abajo->addWidget(LblOpcional);
    abajo->addStretch();
    abajo->addWidget(BtnAsignar);
    auto* izquierda = new QVBoxLayout;
    izquierda->addLayout(arriba);
    izquierda->addWidget(Grid, 1);
    izquierda->addLayout(abajo);

    auto* codigo = new QHBoxLayout;
    codigo->addWidget(new QLabel(u"Código"_s, this));
    codigo->addWidget(TxtCodigo);
    codigo->addWidget(BtnBuscar);
    codigo->addWidget(BtnAgregar);
    codigo->addWidget(BtnLimpiarLista);
    auto* masivo = new QVBoxLayout(PnMasivo);
    masivo->addWidget(RbFamilia);
    masivo->addWidget(CmbFamilias);
    masivo->addWidget(RbSeleccion);
    masivo->addLayout(codigo);
    masivo->addWidget(LblParte);
    masivo->addWidget(GridProductos, 1);

    // Left pane gets a stretch of 3 and the bulk pane 2; the bulk pane stays hidden until
    // FormActivate sees VentanaMasivo.
    auto* todo = new QHBoxLayout(this);
    todo->addLayout(izquierda, 3);
    todo->addWidget(PnMasivo, 2);
    PnMasivo->hide();

    // Handlers.
    connect(BtnProductos, &QPushButton::clicked, this, [this] { pulsarTipo(TipoClave::Producto); });
    connect(BtnServicios, &QPushButton::clicked, this, [this] { pulsarTipo(TipoClave::Servicio); });
    connect(BtnLimpiar, &QPushButton::clicked, this, [this] { LimpiarBusqueda(); });
    // activated fires only on a user choice, not on the setCurrentIndex calls inside rellenar, so
    // refilling lists does not loop back here. Clearing the lower lists sets their index to -1,
    // which makes Buscar load the groups of the new division.
    connect(CmbDivision, &QComboBox::activated, this, [this] {
        CmbClase->clear();
        CmbGrupo->clear();
        Buscar();
    });
    // Same as above one level down: the cleared class list makes Buscar load the classes of the
    // chosen group.
    connect(CmbGrupo, &QComboBox::activated, this, [this] {
        CmbClase->clear();
        Buscar();
    });
    connect(CmbClase, &QComboBox::activated, this, [this] { Buscar(); });
    // Every edit restarts the debounce timer instead of searching at once.
    connect(TxtBuscar, &QLineEdit::textChanged, this, [this] { Timer1->start(); });
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        Buscar();
    });
    connect(BtnAsignar, &QPushButton::clicked, this, [this] { Asignar(); });
    // Double-click acts like the "Asignar" button.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { Asignar(); });
    // With no callback set, "Buscar" does nothing.
    connect(BtnBuscar, &QPushButton::clicked, this, [this] {
        if (abrirBusquedaProductos)
            abrirBusquedaProductos(*this);
    });
    // An empty code is ignored, so no lookup runs for it.
    connect(BtnAgregar, &QPushButton::clicked, this, [this] {
        if (!TxtCodigo->text().isEmpty())
            agregarCodigo();
    });
    connect(BtnLimpiarLista, &QPushButton::clicked, this, [this] { limpiarLista(); });
    // Lets eventFilter catch Enter and Down in these three widgets and the focus-out of TxtCodigo.
    for (QObject* o :
         {static_cast<QObject*>(TxtBuscar), static_cast<QObject*>(Grid), static_cast<QObject*>(TxtCodigo)})
        o->installEventFilter(this);
}

// Padre is a QPointer, so it turns null if the calling window is destroyed while the picker is
// open.
void TFrmSeleccionClaveSAT::setCaller(const QString& ventana, QWidget* padre, Receptor receptor) {
    Ventana = ventana;
    Padre = padre;
    m_receptor = std::move(receptor);
}

// exec() blocks until accept() or reject(). The receiver is then dropped so that a later opening
// without one never calls the old one.
void TFrmSeleccionClaveSAT::seleccionar(const QString& ventana, QWidget* padre, Receptor receptor) {
    setCaller(ventana, padre, std::move(receptor));
    exec();
    m_receptor = {};
}

// FormActivate runs on every showing; its BusinessError and DbError become message boxes instead
// of escaping showEvent.
void TFrmSeleccionClaveSAT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    protegido(this, [this] { FormActivate(); });
}

// Each showing in bulk mode starts with neither radio button checked. Auto-exclusive is switched
// off around setChecked(false) because Qt refuses to uncheck the checked button of an
// auto-exclusive group.
void TFrmSeleccionClaveSAT::FormActivate() {
    if (Ventana == VentanaMasivo) {
        for (QRadioButton* r : {RbFamilia, RbSeleccion}) {
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
        PnMasivo->show();
    } else {
        PnMasivo->hide();
    }
    // Families are loaded and the type reset only on the first showing; later openings keep the
    // filters and results as the user left them.
    if (!PrimeraVez)
        return;
    PrimeraVez = false;
    CmbFamilias->clear();
    IndiceFAmilias.clear();
    // IndiceFAmilias runs parallel to CmbFamilias: entry i of the combo has the family id at index
    // i.
    for (const vt::invoicing::FamiliaSat& f : vt::invoicing::familiasSat(m_db)) {
        CmbFamilias->addItem(f.nombre);
        IndiceFAmilias.append(f.id);
    }
    // With no families the index is -1, which asignarMasivo's bounds check turns into an early
    // return.
    CmbFamilias->setCurrentIndex(IndiceFAmilias.isEmpty() ? -1 : 0);
    pulsarTipo(TipoClave::Producto);
}

// Leaves no entry selected, which Buscar treats as "no filter" for that level.
void TFrmSeleccionClaveSAT::rellenar(QComboBox* combo, const QStringList& nombres) {
    combo->clear();
    combo->addItems(nombres);
    combo->setCurrentIndex(-1);
}

// Also called from code, so the matching button is checked here. Clearing group and class and
// reloading divisions with none selected makes the following Buscar filter by type only.
void TFrmSeleccionClaveSAT::pulsarTipo(TipoClave tipo) {
    m_tipo = tipo;
    (tipo == TipoClave::Producto ? BtnProductos : BtnServicios)->setChecked(true);
    CmbGrupo->clear();
    CmbClase->clear();
    protegido(this, [&] { rellenar(CmbDivision, vt::invoicing::divisionesSat(m_db, tipo)); });
    Buscar();
}

// Signals are blocked so that clearing the text does not start Timer1; stop() drops a search still
// pending. Resetting to Producto then searches with empty text.
void TFrmSeleccionClaveSAT::LimpiarBusqueda() {
    TxtBuscar->blockSignals(true);
    TxtBuscar->clear();
    TxtBuscar->blockSignals(false);
    Timer1->stop();
    pulsarTipo(TipoClave::Producto);
}

// An unselected list (index -1) gives an empty filter string. With no class chosen, the deepest
// chosen level drives the refill: a chosen group loads its classes, otherwise a chosen division
// loads its groups. Example: pick division D, which clears group and class, so f.grupo is empty
// and f.division is D; the groups of D are loaded with none selected, and the grid shows every key
// under D.
void TFrmSeleccionClaveSAT::Buscar() {
    protegido(this, [this] {
        vt::invoicing::FiltroClaves f;
        f.tipo = m_tipo;
        f.division = CmbDivision->currentIndex() >= 0 ? CmbDivision->currentText() : QString();
        f.grupo = CmbGrupo->currentIndex() >= 0 ? CmbGrupo->currentText() : QString();
        f.clase = CmbClase->currentIndex() >= 0 ? CmbClase->currentText() : QString();
        f.texto = TxtBuscar->text();
        if (f.clase.isEmpty() && !f.grupo.isEmpty())
            rellenar(CmbClase, vt::invoicing::clasesSat(m_db, f.grupo));
        else if (f.clase.isEmpty() && !f.division.isEmpty())
            rellenar(CmbGrupo, vt::invoicing::gruposSat(m_db, f.division));
        llenarGrid(vt::invoicing::buscarClavesSat(m_db, f));
    });
}

// Updates are off while the rows are rebuilt; clearContents deletes the old items. A key such as
// "10101500" ends in "00" and gets kObligatorio, while "10101501" gets kOpcional. Selecting row 0
// lets Enter or "Asignar" work without a click.
void TFrmSeleccionClaveSAT::llenarGrid(const QList<ClaveSat>& claves) {
    Grid->setUpdatesEnabled(false);
    Grid->clearContents();
    Grid->setRowCount(int(claves.size()));
    for (int i = 0; i < claves.size(); ++i) {
        const QColor color = claves[i].clave.endsWith(u"00"_s) ? kObligatorio : kOpcional;
        for (int c = 0; c < 2; ++c) {
            auto* item = celda(c == 0 ? claves[i].clave : claves[i].descripcion);
            item->setBackground(color);
            Grid->setItem(i, c, item);
        }
    }
    Grid->setUpdatesEnabled(true);
    if (!claves.isEmpty())
        Grid->setCurrentCell(0, 0);
}

// With no current row, elegida keeps an empty clave. In single-key mode that empty clave makes
// Asignar return silently. In bulk mode it asks first for a radio choice, then for a key, and only
// then runs asignarMasivo under protegido.
void TFrmSeleccionClaveSAT::Asignar() {
    const int fila = Grid->currentRow();
    ClaveSat elegida;
    if (fila >= 0 && Grid->item(fila, 0))
        elegida = {Grid->item(fila, 0)->text(), Grid->item(fila, 1)->text()};
    if (Ventana != VentanaMasivo) {
        if (elegida.clave.isEmpty())
            return;
        if (m_receptor)
            m_receptor(elegida);
        accept();
        return;
    }
    if (!RbFamilia->isChecked() && !RbSeleccion->isChecked()) {
        vt::ui::dialogs().information(this,
                                      u"Por favor selecciona la forma en que deseas asignar las claves, ya "
                                      u"sea por familia o por selección de productos, gracias!"_s);
        return;
    }
    if (elegida.clave.isEmpty()) {
        vt::ui::dialogs().information(this, vt::invoicing::kSeleccionaClave);
        return;
    }
    protegido(this, [&] { asignarMasivo(elegida.clave); });
}

// Each path asks for two confirmations and stops at the first "no". Database errors from the write
// propagate to protegido in Asignar, so the success message appears only if the write returned.
void TFrmSeleccionClaveSAT::asignarMasivo(const QString& clave) {
    auto& d = vt::ui::dialogs();
    if (RbFamilia->isChecked()) {
        const int i = CmbFamilias->currentIndex();
        // Guards against an empty family list or no family selected.
        if (i < 0 || i >= IndiceFAmilias.size())
            return;
        const QString texto =
            u"Estas seguro de querer asignar la clave seleccionada a todos los productos de la "
            u"familia: "_s +
            CmbFamilias->currentText() + u"??"_s;
        if (!d.question(this, texto) || !d.question(this, u"SEGUNDA CONFIRMACIÓN!! "_s + texto))
            return;
        vt::invoicing::asignarClaveAFamilia(m_db, clave, IndiceFAmilias[i]);
    } else {
        const QString texto =
            u"Estas seguro de querer asignar la clave seleccionada a todos los productos en el "
            u"listado??"_s;
        if (!d.question(this, texto) || !d.question(this, u"SEGUNDA CONFIRMACIÓN!! "_s + texto))
            return;
        // The list is read only after both confirmations, so an empty list is reported after the
        // user has already confirmed twice.
        const QStringList ids = productosListados();
        if (ids.isEmpty()) {
            d.information(this, vt::invoicing::kSeleccionaProductos);
            return;
        }
        vt::invoicing::asignarClaveAProductos(m_db, clave, ids);
    }
    d.information(this, u"El cambio se ha llevado a cabo"_s);
}

// The trailing insertion row has no item in column 1, so it is skipped, as is any row whose id
// text is empty.
QStringList TFrmSeleccionClaveSAT::productosListados() const {
    QStringList ids;
    for (int r = 0; r < GridProductos->rowCount(); ++r)
        if (const QTableWidgetItem* i = GridProductos->item(r, 1); i && !i->text().isEmpty())
            ids.append(i->text());
    return ids;
}

// Keeps exactly one empty row as the slot agregarProducto fills.
void TFrmSeleccionClaveSAT::limpiarLista() {
    GridProductos->clearContents();
    GridProductos->setRowCount(1);
}

// Fills the empty last row and appends a fresh empty one. Example: 1 row means row 0 is filled,
// the count becomes 2 and the current cell moves to (1, 1).
void TFrmSeleccionClaveSAT::agregarProducto(const vt::invoicing::ProductoMasivo& p) {
    const int ultima = GridProductos->rowCount() - 1;
    GridProductos->setItem(ultima, 1, celda(p.id));
    GridProductos->setItem(ultima, 2, celda(p.parte));
    GridProductos->setRowCount(ultima + 2);
    GridProductos->setCurrentCell(ultima + 1, 1);
}

// m_agregando refuses a call made while another is still running, such as one from events
// delivered during the message box's own event loop. Returns true only when a product was found
// and added.
bool TFrmSeleccionClaveSAT::agregarCodigo() {
    if (m_agregando)
        return false;
    m_agregando = true;
    bool agregado = false;
    protegido(this, [&] {
        const auto p = vt::invoicing::buscarProductoMasivo(m_db, TxtCodigo->text());
        if (!p) {
            vt::ui::dialogs().information(this, u"No existe el producto"_s);
            // On an unknown code the text stays and is selected, so the user can type over it.
            TxtCodigo->setFocus();
            TxtCodigo->selectAll();
            return;
        }
        LblParte->setText(p->parte);
        agregarProducto(*p);
        TxtCodigo->clear();
        LblParte->clear();
        TxtCodigo->setFocus();
        agregado = true;
    });
    m_agregando = false;
    return agregado;
}

// An id with no matching product is ignored without a message.
void TFrmSeleccionClaveSAT::AgregarProductoDesdeBusqueda(const QString& Id) {
    protegido(this, [&] {
        if (const auto p = vt::invoicing::productoMasivoPorId(m_db, Id))
            agregarProducto(*p);
    });
}

// The handled keys return true so QDialog never sees them. Enter or Down in the search box moves
// to the results, and Enter in the results assigns. Enter in the code box adds the code, or opens
// the search when the box is empty. Down in the code box jumps to the first row of the bulk list.
bool TFrmSeleccionClaveSAT::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (watched == TxtBuscar && (esEnter(k) || k->key() == Qt::Key_Down)) {
            Grid->setFocus();
            return true;
        }
        if (watched == Grid && esEnter(k)) {
            Asignar();
            return true;
        }
        if (watched == TxtCodigo && esEnter(k)) {
            if (!TxtCodigo->text().isEmpty())
                agregarCodigo();
            else if (abrirBusquedaProductos)
                abrirBusquedaProductos(*this);
            return true;
        }
        if (watched == TxtCodigo && k->key() == Qt::Key_Down) {
            GridProductos->setFocus();
            GridProductos->setCurrentCell(0, 1);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == TxtCodigo) {
        // Leaving the code box with text adds it, except when focus left because the window was
        // deactivated or a popup opened; switching applications or opening a menu therefore
        // triggers no lookup.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (!TxtCodigo->text().isEmpty() && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            agregarCodigo();
    }
    // Everything not handled above goes through normal processing.
    return QDialog::eventFilter(watched, event);
}
