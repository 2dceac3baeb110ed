/*
 * Product catalogue form. A RecordBinder over tblcat_productos binds most text boxes, while list
 * boxes, pricing, colour and currency are filled by hand in mostrar and read back in captura.
 * agregar and modificar put the binder into capture, aceptar hands the captured values to m_reglas
 * to save and then reloads, and cancelar and borrar ask first. Make, model and engine lists chain:
 * models are listed for the chosen make and engines for the chosen model, and they are refilled on
 * entering a box during capture. Some buttons have no behaviour of their own and run actions
 * registered by name with setAccion.
 */
#include "inventory/forms/frm_productos.h"

#include "core/forms/commands.h"
#include "inventory/forms/ayuda.h"
#include "inventory/forms/frm_busca_productos.h"
#include "inventory/forms/panel_semejantes.h"
#include "inventory/forms/pricing_grid.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/ui/activation.h"
#include "platform/ui/list_choice.h"
#include "platform/ui/record_binder.h"
#include "platform/ui/tamanos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using inventory::forms::PricingGrid;
using inventory::forms::protegido;
using vt::ui::RecordBinder;

namespace {

// A function-local static, shared by every TFrmProductos and keyed by button object name.
// Registering a name again replaces the earlier action.
QHash<QString, std::function<void(TFrmProductos&)>>& acciones() {
    static QHash<QString, std::function<void(TFrmProductos&)>> a;
    return a;
}

// Fills a list box with the rows of a select (name shown, Id kept with the row).
void llenar(QComboBox* caja, const QSqlDatabase& db, const QString& sql, const QString& nombre,
            const QVariantMap& parametros = {}) {
    // Parameters are bound by name. Signals are blocked while refilling so clearing and adding
    // items fire no index handlers. The box ends with nothing chosen, and callers restore a choice
    // with seleccionar.
    vt::db::Query q(db, sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    const QSignalBlocker bloqueo(caja);
    caja->clear();
    while (q.next())
        caja->addItem(q.text(nombre), q.integer(u"Id"_s));
    caja->setCurrentIndex(-1);
}

// Ids are compared as 64-bit integers, and when several rows match, the last one wins. A null or
// invalid Id, or one not listed, leaves nothing chosen, and an editable box also loses its typed
// text.
void seleccionar(QComboBox* caja, const QVariant& id) {
    int fila = -1;
    if (!id.isNull() && id.isValid())
        for (int i = 0; i < caja->count(); ++i)
            if (caja->itemData(i).toLongLong() == id.toLongLong())
                fila = i;
    caja->setCurrentIndex(fila);
    if (fila < 0 && caja->isEditable())
        caja->clearEditText();
}

// The row chosen in a list box; none when its text is not one of its rows.
std::optional<qint64> elegido(const QComboBox* caja) {
    const int i = vt::ui::chosenRow(caja);
    // Gives the row's Id rather than its position.
    return i >= 0 ? std::optional<qint64>(caja->itemData(i).toLongLong()) : std::nullopt;
}

} // namespace

TFrmProductos::TFrmProductos(inventory::forms::Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto))
    , m_reglas(m_ctx.db) {
    setObjectName(u"FrmProductos"_s);
    setWindowTitle(u"Catálogo Productos"_s);
    construir();
    PanelPrecios->setIva(m_ctx.iva);

    // 1. "No Causa IVA" only when prices are before tax.
    ChkIva->setVisible(m_ctx.impuestosDesdeVentas);
    // The database fills run inside protegido, as does each later database step of this form.
    protegido(this, [this] {
        // 2.-3. The list boxes and the catalogue.
        llenarFamilias();
        llenar(CmbMarca, m_ctx.db, u"SELECT * FROM tblcat_marcas ORDER BY "_s + vt::db::nameOrder(u"Marca"_s),
               u"Marca"_s);
        llenar(CmbMarcaProducto, m_ctx.db,
               u"SELECT * FROM tblcat_MarcasProductos ORDER BY "_s + vt::db::nameOrder(u"Marca"_s),
               u"Marca"_s);
        llenarProveedores();
        qproductos->reload();
    });
    // 4. Rights.
    BtnAdd->setVisible(m_ctx.activado(13));
    BitBtn1->setVisible(m_ctx.activado(14));
    BitBtn2->setVisible(m_ctx.activado(15));
    BitBtn11->setVisible(m_ctx.activado(16));
    BtnAddSemejante->setVisible(m_ctx.activado(17));
    BtnDeleteSemejante->setVisible(m_ctx.activado(18));
    // The form starts in browsing: lists read-only, pricing not editable.
    estadoCaptura(false);
    // Suppliers added elsewhere are offered at once.
    vt::ui::onActivation(this, [this] { protegido(this, [this] { llenarProveedores(); }); });
}

void TFrmProductos::construir() {
    qproductos = new RecordBinder(m_ctx.db, u"tblcat_productos"_s, u"Id"_s, this);
    qproductos->setObjectName(u"qproductos"_s);

    // Example: with a comma locale the pattern accepts a comma or a point, so both "12,5" and
    // "12.5" pass. With a point locale, escape already gives "\." and nothing is added. Only
    // unsigned numbers with at most one separator are accepted, and an empty box is allowed.
    QString separador = QRegularExpression::escape(QLocale().decimalPoint());
    if (separador != u"\\.")
        separador += u"|\\."_s;
    const auto* numerico =
        new QRegularExpressionValidator(QRegularExpression(u"^[0-9]*((%1)[0-9]*)?$"_s.arg(separador)), this);

    // Real and money boxes get the numeric validator; every box is bound to its column with the
    // given kind.
    auto caja = [this, numerico](const QString& nombre, const QString& columna,
                                 RecordBinder::Kind tipo = RecordBinder::Kind::Text) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nombre);
        if (tipo == RecordBinder::Kind::Real || tipo == RecordBinder::Kind::Money)
            e->setValidator(numerico);
        qproductos->bind(e, columna, tipo);
        return e;
    };
    using K = RecordBinder::Kind;
    TxtId = caja(u"TxtId"_s, u"Id"_s);
    TxtId->setReadOnly(true);
    TxtParte = caja(u"TxtParte"_s, u"Parte"_s);
    vt::ui::anchoCaja(TxtParte, vt::ui::muestraDescripcion());
    TxtAno = caja(u"TxtAno"_s, u"Ano"_s);
    TxtCodigoBarras = caja(u"TxtCodigoBarras"_s, u"CodigoDeBarras"_s);
    vt::ui::anchoCaja(TxtCodigoBarras, vt::ui::muestraCodigoDeBarras());
    TxtCodigoParte = caja(u"TxtCodigoParte"_s, u"CodigoParte"_s);
    TxtCodigoOriginal = caja(u"TxtCodigoOriginal"_s, u"CodigoOriginal"_s);
    TxtMedidas = caja(u"TxtMedidas"_s, u"Medidas"_s);
    TxtEquivalencia = caja(u"TxtEquivalencia"_s, u"Equivalencia"_s);
    TxtBodega = caja(u"TxtBodega"_s, u"Bodega_Anaquel"_s);
    TxtPasillo = caja(u"TxtPasillo"_s, u"Bodega_Linea"_s);
    TxtNivel = caja(u"TxtNivel"_s, u"Bodega_Nivel"_s);
    TxtExistencia = caja(u"TxtExistencia"_s, u"Existencia"_s, K::Real);
    TxtMinimo = caja(u"TxtMinimo"_s, u"Minimo"_s, K::Real);
    TxtMaximo = caja(u"TxtMaximo"_s, u"Maximo"_s, K::Real);
    // The cost, prices and margins are not bound: the pricing area shows and
    // reads them in full (the currency prices keep their four decimals).
    auto* precios = new QGroupBox(u"Precios"_s, this);
    PanelPrecios = new PricingGrid(precios);
    PanelPrecios->setObjectName(u"PanelPrecios"_s);
    // Every box of the pricing area gets the same validator, because these boxes are not bound.
    for (QLineEdit* e : PanelPrecios->findChildren<QLineEdit*>()) {
        e->setValidator(numerico);
        vt::ui::legibleAlNavegar(e); // read while browsing, as the bound boxes
    }
    // Names for the pricing boxes, which the pricing area owns.
    txtcosto = PanelPrecios->txtcosto;
    TxtCostoSIva = PanelPrecios->TxtCostoSIva;
    txtprecio = PanelPrecios->txtprecio[0];
    txtprecio2 = PanelPrecios->txtprecio[1];
    txtprecio3 = PanelPrecios->txtprecio[2];
    txtprecio4 = PanelPrecios->txtprecio[3];
    txtprecio5 = PanelPrecios->txtprecio[4];
    TxtPrecioCIVA1 = PanelPrecios->TxtPrecioCIva[0];
    TxtPrecioCIva2 = PanelPrecios->TxtPrecioCIva[1];
    TxtPrecioCIva3 = PanelPrecios->TxtPrecioCIva[2];
    TxtPrecioCIva4 = PanelPrecios->TxtPrecioCIva[3];
    TxtPrecioCIva5 = PanelPrecios->TxtPrecioCIva[4];
    TxtPrecio1P = PanelPrecios->TxtPrecioP[0];
    TxtPrecio2P = PanelPrecios->TxtPrecioP[1];
    TxtPrecio3P = PanelPrecios->TxtPrecioP[2];
    TxtPrecio4P = PanelPrecios->TxtPrecioP[3];
    TxtPrecio5P = PanelPrecios->TxtPrecioP[4];
    TxtClaveSAT = caja(u"TxtClaveSAT"_s, u"ClaveSAT"_s);
    LblClaveUnidad = caja(u"LblClaveUnidad"_s, u"UnidadSAT"_s);
    ChkIva = new QCheckBox(u"No Causa IVA"_s, this);
    ChkIva->setObjectName(u"ChkIva"_s);
    qproductos->bind(ChkIva, u"IVA"_s, K::Flag);
    LblClaveSAT = new QLabel(this);
    LblClaveSAT->setObjectName(u"LblClaveSAT"_s);
    LblNombreUnidad = new QLabel(this);
    LblNombreUnidad->setObjectName(u"LblNombreUnidad"_s);

    // Editable lists never add typed text as an item, and they send their events to eventFilter,
    // which refills them on entry and clears unmatched text when focus leaves.
    auto lista = [this](const QString& nombre, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(nombre);
        c->setEditable(editable);
        if (editable) {
            c->setInsertPolicy(QComboBox::NoInsert);
            c->installEventFilter(this);
        }
        return c;
    };
    CmbFamilia = lista(u"CmbFamilia"_s, true);
    PanelPrecios->setFamilyBox(CmbFamilia);
    CmbMarca = lista(u"CmbMarca"_s, false);
    CmbModelo = lista(u"CmbModelo"_s, true);
    CmbMotor = lista(u"CmbMotor"_s, true);
    CmbProveedor = lista(u"CmbProveedor"_s, true);
    CmbMarcaProducto = lista(u"CmbMarcaProducto"_s, false);
    CmbColor = lista(u"CmbColor"_s, false);
    // Data 0 means no colour, which mostrarColor finds at index 0.
    CmbColor->addItem(u"(Ninguno)"_s, 0);
    const std::pair<const char16_t*, Qt::GlobalColor> colores[] = {
        {u"Rojo", Qt::red},
        {u"Verde", Qt::green},
        {u"Azul", Qt::blue},
        {u"Amarillo", Qt::yellow},
        {u"Naranja", Qt::darkYellow},
        {u"Rosa", Qt::magenta},
        {u"Turquesa", Qt::cyan},
        {u"Gris", Qt::gray},
        {u"Marrón", Qt::darkRed},
        {u"Verde oscuro", Qt::darkGreen},
        {u"Azul marino", Qt::darkBlue},
        {u"Morado", Qt::darkMagenta},
    };
    for (const auto& [nombre, color] : colores) {
        QPixmap muestra(16, 16);
        muestra.fill(QColor(color));
        // Each entry keeps, as data, the mark that marcadoDeColor gives for its colour; that value
        // is stored with the product and looked up again in mostrarColor.
        CmbColor->addItem(QIcon(muestra), QString::fromUtf16(nombre),
                          inventory::marcadoDeColor(QColor(color)));
    }
    RbPesos = new QRadioButton(u"Pesos"_s, this);
    RbPesos->setObjectName(u"RbPesos"_s);
    RbDolares = new QRadioButton(u"Dólares"_s, this);
    RbDolares->setObjectName(u"RbDolares"_s);

    auto boton = [this](const QString& nombre, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        return b;
    };
    BtnAdd = boton(u"BtnAdd"_s, u"Agregar"_s);
    BitBtn1 = boton(u"BitBtn1"_s, u"Borrar"_s);
    BitBtn2 = boton(u"BitBtn2"_s, u"Modificar"_s);
    BitBtn5 = boton(u"BitBtn5"_s, u"Buscar"_s);
    BtnCopiar = boton(u"BtnCopiar"_s, u"Copiar"_s);
    BitBtn3 = boton(u"BitBtn3"_s, u"Aceptar"_s);
    BitBtn4 = boton(u"BitBtn4"_s, u"Cancelar"_s);
    BitBtn8 = boton(u"BitBtn8"_s, u"Inicio"_s);
    BitBtn7 = boton(u"BitBtn7"_s, u"Anterior"_s);
    BitBtn6 = boton(u"BitBtn6"_s, u"Siguiente"_s);
    BitBtn9 = boton(u"BitBtn9"_s, u"Final"_s);
    BitBtn11 = boton(u"BitBtn11"_s, u"Ajuste de Inventarios"_s);
    BitBtn12 = boton(u"BitBtn12"_s, u"Asignación masiva claves SAT"_s);
    BtnAddSemejante = boton(u"BtnAddSemejante"_s, u"Agregar Similar"_s);
    BtnDeleteSemejante = boton(u"BtnDeleteSemejante"_s, u"Borrar Similar"_s);
    BtnBuscarClaveSAT = boton(u"BtnBuscarClaveSAT"_s, u"Buscar"_s);
    BtnBuscarUnidad = boton(u"BtnBuscarUnidad"_s, u"Buscar"_s);
    Semejantes = new inventory::forms::PanelSemejantes(m_ctx, this);
    Semejantes->reiniciarEnvia = [this] { PanelPrecios->resetEnvia(); };

    // Layout.
    auto* datos = new QGridLayout;
    int fila = 0;
    // A label and widget in grid columns 0 and 1, an optional second pair in columns 2 and 3, and
    // one grid row per call.
    auto renglon = [&](const QString& etiqueta, QWidget* w, const QString& etiqueta2 = {},
                       QWidget* w2 = nullptr) {
        datos->addWidget(new QLabel(etiqueta, this), fila, 0);
        datos->addWidget(w, fila, 1);
        if (w2) {
            datos->addWidget(new QLabel(etiqueta2, this), fila, 2);
            datos->addWidget(w2, fila, 3);
        }
        ++fila;
    };
    renglon(u"Código Interno"_s, TxtId, u"Familia"_s, CmbFamilia);
    renglon(u"Descripción Producto:"_s, TxtParte, u"Marca"_s, CmbMarca);
    renglon(u"Años: (Ejem. 2000-2005)"_s, TxtAno, u"Modelo"_s, CmbModelo);
    renglon(u"Código de Barras:"_s, TxtCodigoBarras, u"Motor"_s, CmbMotor);
    renglon(u"Código Parte/Proveedor:"_s, TxtCodigoParte, u"Proveedor"_s, CmbProveedor);
    renglon(u"Código Original:"_s, TxtCodigoOriginal, u"Marca Producto:"_s, CmbMarcaProducto);
    renglon(u"Medidas:"_s, TxtMedidas, u"Equivalencia"_s, TxtEquivalencia);
    renglon(u"Bodega:"_s, TxtBodega, u"Pasillo:"_s, TxtPasillo);
    renglon(u"Nivel:"_s, TxtNivel, u"Existencia"_s, TxtExistencia);
    renglon(u"Mínimo"_s, TxtMinimo, u"Máximo"_s, TxtMaximo);
    renglon(u"Color"_s, CmbColor);

    auto* pg = new QVBoxLayout(precios);
    pg->addWidget(PanelPrecios);
    auto* moneda = new QHBoxLayout;
    moneda->addWidget(RbPesos);
    moneda->addWidget(RbDolares);
    moneda->addWidget(ChkIva);
    pg->addLayout(moneda);

    auto* sat = new QGroupBox(u"Clave SAT"_s, this);
    auto* sl = new QHBoxLayout(sat);
    sl->addWidget(TxtClaveSAT);
    sl->addWidget(BtnBuscarClaveSAT);
    sl->addWidget(LblClaveSAT, 1);
    auto* unidad = new QGroupBox(u"Unidad"_s, this);
    auto* ul = new QHBoxLayout(unidad);
    ul->addWidget(LblClaveUnidad);
    ul->addWidget(BtnBuscarUnidad);
    ul->addWidget(LblNombreUnidad, 1);

    auto* botonera = new QHBoxLayout;
    for (QPushButton* b :
         {BtnAdd, BitBtn2, BitBtn1, BitBtn5, BtnCopiar, BitBtn3, BitBtn4, BitBtn11, BitBtn12})
        botonera->addWidget(b);
    auto* semejantes = new QVBoxLayout;
    auto* botonesSemejantes = new QHBoxLayout;
    botonesSemejantes->addWidget(BtnAddSemejante);
    botonesSemejantes->addWidget(BtnDeleteSemejante);
    botonesSemejantes->addStretch();
    semejantes->addLayout(botonesSemejantes);
    semejantes->addWidget(Semejantes);
    auto* navegacion = new QHBoxLayout;
    for (QPushButton* b : {BitBtn8, BitBtn7, BitBtn6, BitBtn9})
        navegacion->addWidget(b);
    auto* cuerpo = new QHBoxLayout;
    cuerpo->addLayout(datos, 3);
    cuerpo->addWidget(precios, 2);
    cuerpo->addLayout(semejantes, 2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(botonera);
    v->addLayout(cuerpo);
    v->addWidget(sat);
    v->addWidget(unidad);
    v->addLayout(navegacion);

    qproductos->setBrowseWidgets({BitBtn8, BitBtn7, BitBtn6, BitBtn9});

    // Handlers.
    connect(BtnAdd, &QPushButton::clicked, this, [this] { agregar(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { modificar(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { cancelar(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { borrar(); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { qproductos->first(); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { qproductos->previous(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { qproductos->next(); });
    connect(BitBtn9, &QPushButton::clicked, this, [this] { qproductos->last(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { buscar(); });
    connect(BtnAddSemejante, &QPushButton::clicked, this, [this] { Semejantes->agregar(); });
    connect(BtnDeleteSemejante, &QPushButton::clicked, this, [this] { Semejantes->borrar(); });
    // The action is looked up at click time by the button's object name, so actions registered
    // after the form was built still apply. A name with no action does nothing.
    for (QPushButton* b : {BtnCopiar, BitBtn11, BitBtn12, BtnBuscarClaveSAT, BtnBuscarUnidad})
        connect(b, &QPushButton::clicked, this, [this, b] {
            const auto accion = acciones().value(b->objectName());
            if (accion)
                protegido(this, [&] { accion(*this); });
        });
    connect(qproductos, &RecordBinder::currentChanged, this, [this] { mostrar(); });
    // Ticking "No Causa IVA" changes the rules of the next box typed in, nothing at once.
    connect(ChkIva, &QCheckBox::toggled, this, [this](bool exento) { PanelPrecios->setExento(exento); });
    // Any binder state other than Browse counts as capture.
    connect(qproductos, &RecordBinder::stateChanged, this,
            [this](RecordBinder::State s) { estadoCaptura(s != RecordBinder::State::Browse); });
    // The name label follows each change to the key, typed or loaded.
    connect(TxtClaveSAT, &QLineEdit::textChanged, this, [this](const QString& clave) {
        protegido(this, [&] { LblClaveSAT->setText(inventory::nombreClaveSat(m_ctx.db, clave)); });
    });
    connect(LblClaveUnidad, &QLineEdit::textChanged, this, [this](const QString& clave) {
        protegido(this, [&] { LblNombreUnidad->setText(inventory::nombreUnidadSat(m_ctx.db, clave)); });
    });
    // activated fires only on a user's choice, so loading a record never copies a family's
    // margins.
    connect(CmbFamilia, &QComboBox::activated, this, [this] {
        if (qproductos->isCapturing())
            protegido(this, [this] { copiarPorcentajesFamilia(); });
    });
    // The models follow the make chosen during a capture.
    connect(CmbMarca, &QComboBox::activated, this, [this] {
        if (qproductos->isCapturing())
            protegido(this, [this] { llenarModelos(); });
    });
    connect(CmbModelo, &QComboBox::activated, this, [this] {
        if (qproductos->isCapturing())
            protegido(this, [this] { llenarMotores(); });
    });
    // Read while browsing as well as the bound boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{CmbFamilia, CmbMarca, CmbModelo, CmbMotor, CmbProveedor,
                                                      CmbMarcaProducto, CmbColor, RbPesos, RbDolares})
        vt::ui::legibleAlNavegar(w);
}

// Affects every form, present and future, because the table is shared.
void TFrmProductos::setAccion(const QString& boton, std::function<void(TFrmProductos&)> accion) {
    acciones().insert(boton, std::move(accion));
}

// The part code is filled in only when agregar actually entered capture. alGuardarNuevo is called
// by aceptar with the Id of the saved new product.
TFrmProductos* TFrmProductos::registrarCodigo(const QString& codigo,
                                              std::function<void(const QString&)> alGuardar,
                                              inventory::forms::Contexto contexto) {
    auto* f = new TFrmProductos(std::move(contexto));
    f->alGuardarNuevo = std::move(alGuardar);
    core::forms::showChild(f);
    f->agregar();
    if (f->qproductos->isCapturing())
        f->TxtCodigoParte->setText(codigo);
    return f;
}

// Does nothing when the search dialog was never created. Otherwise it sets the dialog's Ventana
// and padre2 and runs it modally.
void TFrmProductos::buscar() {
    if (!FrmBuscaProductos)
        return;
    FrmBuscaProductos->Ventana = 2;
    FrmBuscaProductos->padre2 = this;
    FrmBuscaProductos->exec();
}

// Refused during capture, so an unsaved record is never left behind. The result is true only when
// buscarId gives a non-empty Id and the binder moves to it; a failure inside protegido leaves it
// false.
bool TFrmProductos::locate(const QString& id) {
    if (qproductos->isCapturing())
        return false;
    bool encontrado = false;
    protegido(this, [&] {
        const QString guardado = m_reglas.buscarId(id);
        encontrado = !guardado.isEmpty() && qproductos->seek(guardado);
    });
    return encontrado;
}

// Lists, currency and SAT searches can be changed only in capture, while Copy and the
// similar-product controls work only while browsing.
void TFrmProductos::estadoCaptura(bool capturando) {
    for (QWidget* w : std::initializer_list<QWidget*>{CmbFamilia, CmbMarca, CmbModelo, CmbMotor, CmbProveedor,
                                                      CmbMarcaProducto, CmbColor, RbPesos, RbDolares,
                                                      BtnBuscarClaveSAT, BtnBuscarUnidad})
        w->setEnabled(capturando);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnCopiar, BtnAddSemejante, BtnDeleteSemejante})
        w->setEnabled(!capturando);
    Semejantes->setEnabled(!capturando);
    PanelPrecios->setEditable(capturando);
}

// The family chosen before the refill is chosen again when it is still listed.
void TFrmProductos::llenarFamilias() {
    const auto antes = elegido(CmbFamilia);
    llenar(CmbFamilia, m_ctx.db,
           u"SELECT * FROM tblcat_familias ORDER BY "_s + vt::db::nameOrder(u"Familia"_s), u"Familia"_s);
    if (antes)
        seleccionar(CmbFamilia, *antes);
}

// The make box is not editable, so its current index is enough. With no make chosen, -1 is bound,
// so the list holds only models whose Marca is -1.
void TFrmProductos::llenarModelos() {
    const auto marca = CmbMarca->currentIndex() >= 0
                           ? std::optional<qint64>(CmbMarca->currentData().toLongLong())
                           : std::nullopt;
    const auto antes = elegido(CmbModelo);
    llenar(CmbModelo, m_ctx.db,
           u"SELECT * FROM tblcat_modelos WHERE Marca = :marca ORDER BY "_s + vt::db::nameOrder(u"Modelo"_s),
           u"Modelo"_s, {{u"marca"_s, marca ? QVariant(*marca) : QVariant(qint64(-1))}});
    if (antes)
        seleccionar(CmbModelo, *antes);
}

// The same chain one level down: engines of the chosen model, with -1 bound when no listed model
// is chosen.
void TFrmProductos::llenarMotores() {
    const auto modelo = elegido(CmbModelo);
    const auto antes = elegido(CmbMotor);
    llenar(CmbMotor, m_ctx.db,
           u"SELECT * FROM tblcat_motores WHERE Modelo = :modelo ORDER BY "_s + vt::db::nameOrder(u"Motor"_s),
           u"Motor"_s, {{u"modelo"_s, modelo ? QVariant(*modelo) : QVariant(qint64(-1))}});
    if (antes)
        seleccionar(CmbMotor, *antes);
}

void TFrmProductos::llenarProveedores() {
    // The supplier chosen stays chosen while it still exists.
    const auto antes = elegido(CmbProveedor);
    llenar(CmbProveedor, m_ctx.db,
           u"SELECT * FROM tblcat_proveedores ORDER BY "_s + vt::db::nameOrder(u"Nombre"_s), u"Nombre"_s);
    if (antes)
        seleccionar(CmbProveedor, *antes);
    else
        CmbProveedor->clearEditText();
}

// Reads Precio1Porcentaje to Precio5Porcentaje of the chosen family. A null column stays empty
// rather than becoming 0. Nothing happens when no listed family is chosen or the family row is
// missing.
void TFrmProductos::copiarPorcentajesFamilia() {
    const auto familia = elegido(CmbFamilia);
    if (!familia)
        return;
    vt::db::Query q(m_ctx.db, u"SELECT * FROM tblcat_familias WHERE Id = :id"_s);
    q.bind(u"id"_s, *familia).exec();
    if (!q.next())
        return;
    std::array<std::optional<double>, 5> margenes;
    for (int i = 0; i < 5; ++i) {
        const QVariant v = q.value(u"Precio%1Porcentaje"_s.arg(i + 1));
        if (!v.isNull())
            margenes[i] = v.toDouble();
    }
    PanelPrecios->setFamilyMargins(margenes);
}

// The extra entry from the last record is removed first, so at most one Otro entry exists. Its
// swatch unpacks the mark as red in the low byte, green in the next and blue in the third:
// 0x204060 gives red 0x60, green 0x40, blue 0x20. The OtroColor role flags that entry, and the
// item's own data holds the mark. Anything not found falls back to index 0, "(Ninguno)".
void TFrmProductos::mostrarColor(int marcado) {
    // A mark outside the fixed colours (set elsewhere) is shown as one more
    // entry, so that saving the product keeps it.
    constexpr int OtroColor = Qt::UserRole + 1;
    if (const int extra = CmbColor->count() - 1; extra > 0 && CmbColor->itemData(extra, OtroColor).toBool())
        CmbColor->removeItem(extra);
    int i = CmbColor->findData(marcado);
    if (i < 0 && marcado != 0) {
        QPixmap muestra(16, 16);
        muestra.fill(QColor(marcado & 0xFF, (marcado >> 8) & 0xFF, (marcado >> 16) & 0xFF));
        CmbColor->addItem(QIcon(muestra), u"Otro"_s, marcado);
        i = CmbColor->count() - 1;
        CmbColor->setItemData(i, true, OtroColor);
    }
    CmbColor->setCurrentIndex(i < 0 ? 0 : i);
}

// Only editable lists have this filter, and it acts only during capture. On entry the box is
// refilled: models only when a make is chosen, engines only when a listed model is. On losing
// focus, text matching no row is cleared so captura sees no stray value. The event is always
// passed on.
bool TFrmProductos::eventFilter(QObject* watched, QEvent* e) {
    auto* caja = qobject_cast<QComboBox*>(watched);
    if (caja && qproductos->isCapturing()) {
        if (vt::ui::entersBox(e)) {
            protegido(this, [&] {
                if (caja == CmbFamilia)
                    llenarFamilias();
                else if (caja == CmbModelo && CmbMarca->currentIndex() >= 0)
                    llenarModelos();
                else if (caja == CmbMotor && elegido(CmbModelo))
                    llenarMotores();
            });
        } else if (e->type() == QEvent::FocusOut && !elegido(caja)) {
            caja->setCurrentIndex(-1);
            caja->clearEditText();
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Skipped while Nuevo so that binder changes during a new record do not overwrite what is being
// typed. Make and model are set before models and engines are refilled, because each fill depends
// on the choice above it. A currency other than "Dólares" shows Pesos.
void TFrmProductos::mostrar() {
    if (Nuevo)
        return;
    const QVariantMap& fila = qproductos->currentRow();
    PanelPrecios->showProduct(fila); // also starts the pricing rules afresh
    protegido(this, [&] { Semejantes->mostrar(qproductos->currentKey().toString()); });
    seleccionar(CmbFamilia, fila.value(u"familia"_s));
    seleccionar(CmbMarca, fila.value(u"marca"_s));
    seleccionar(CmbMarcaProducto, fila.value(u"marcaproducto"_s));
    protegido(this, [&] {
        llenarModelos();
        seleccionar(CmbModelo, fila.value(u"modelo"_s));
    });
    // A failure here leaves the engine box as it is.
    try {
        llenarMotores();
        seleccionar(CmbMotor, fila.value(u"motor"_s));
    } catch (const vt::DbError&) {
    }
    seleccionar(CmbProveedor, fila.value(u"proveedor"_s));
    mostrarColor(fila.value(u"marcado"_s).toInt());
    const bool dolares = fila.value(u"moneda"_s).toString() == u"Dólares";
    RbDolares->setChecked(dolares);
    RbPesos->setChecked(!dolares);
}

// The year of the record on screen is kept and put into the new row's Ano by onNewRecord. Stock
// can be typed only for a new record, and modificar makes it read-only again.
void TFrmProductos::agregar() {
    if (qproductos->isCapturing())
        return;
    PanelPrecios->resetEnvia();
    m_anoAnterior = TxtAno->text();
    Nuevo = true;
    m_idNuevo.clear();
    qproductos->onNewRecord = [this](QVariantMap& v) { v.insert(u"Ano"_s, m_anoAnterior); };
    qproductos->beginInsert();
    PanelPrecios->startNew();
    Semejantes->mostrar({});
    TxtExistencia->setReadOnly(false);
    ChkIva->setChecked(false);
    CmbMarca->setCurrentIndex(-1);
    RbPesos->setChecked(true);
    TxtParte->setFocus();
}

// An empty catalogue and reserved products cannot be edited. CostoActual keeps costo1 as it was
// before the edit, and captura passes it on.
void TFrmProductos::modificar() {
    if (qproductos->isCapturing() || !qproductos->hasRow() ||
        inventory::CatalogoProductos::esReservado(qproductos->currentKey().toString()))
        return;
    Nuevo = false;
    CostoActual = qproductos->currentRow().value(u"costo1"_s).toDouble();
    qproductos->beginEdit();
    TxtExistencia->setReadOnly(true);
    TxtParte->setFocus();
}

// A new record uses m_idNuevo, which is empty until a save fails. Make and product make are not
// editable, so their current index is enough; the editable lists go through elegido. Dólares is
// chosen whenever Pesos is not checked.
inventory::ProductoCaptura TFrmProductos::captura() const {
    inventory::ProductoCaptura c;
    c.nuevo = qproductos->state() == RecordBinder::State::Insert;
    c.id = c.nuevo ? m_idNuevo : qproductos->currentKey().toString();
    c.costoActual = CostoActual;
    c.parte = TxtParte->text();
    c.ano = TxtAno->text();
    c.codigoDeBarras = TxtCodigoBarras->text();
    c.codigoParte = TxtCodigoParte->text();
    c.codigoOriginal = TxtCodigoOriginal->text();
    c.medidas = TxtMedidas->text();
    c.equivalencia = TxtEquivalencia->text();
    c.bodegaAnaquel = TxtBodega->text();
    c.bodegaLinea = TxtPasillo->text();
    c.bodegaNivel = TxtNivel->text();
    c.claveSat = TxtClaveSAT->text();
    c.unidadSat = LblClaveUnidad->text();
    c.existencia = TxtExistencia->text();
    c.minimo = TxtMinimo->text();
    c.maximo = TxtMaximo->text();
    c.costo = txtcosto->text();
    for (int i = 0; i < 5; ++i) {
        c.precio[i] = PanelPrecios->txtprecio[i]->text();
        c.porcentaje[i] = PanelPrecios->TxtPrecioP[i]->text();
    }
    c.familia = elegido(CmbFamilia);
    if (CmbMarca->currentIndex() >= 0)
        c.marca = CmbMarca->currentData().toLongLong();
    c.modelo = elegido(CmbModelo);
    c.motor = elegido(CmbMotor);
    c.proveedor = elegido(CmbProveedor);
    if (CmbMarcaProducto->currentIndex() >= 0)
        c.marcaProducto = CmbMarcaProducto->currentData().toLongLong();
    c.dolares = !RbPesos->isChecked();
    c.noCausaIva = ChkIva->isChecked();
    c.marcado = CmbColor->currentData().toInt();
    return c;
}

// On a failed save, the captured Id is kept in m_idNuevo and, for a new record, shown in TxtId, so
// a retry uses the same Id. The form stays in capture.
void TFrmProductos::aceptar() {
    if (!qproductos->isCapturing())
        return;
    inventory::ProductoCaptura c = captura();
    const bool nuevo = c.nuevo;
    QString id;
    try {
        id = m_reglas.guardar(c, m_ctx.codigosUnicos());
    } catch (const vt::BusinessError& e) {
        m_idNuevo = c.id;
        if (nuevo)
            TxtId->setText(c.id);
        vt::ui::dialogs().warning(this, e.message());
        return;
    } catch (const vt::DbError& e) {
        m_idNuevo = c.id;
        if (nuevo)
            TxtId->setText(c.id);
        vt::ui::dialogs().error(this, e);
        return;
    }
    Nuevo = false;
    PanelPrecios->resetEnvia();
    m_idNuevo.clear();
    // Capture ends before the reload, and the reload moves to the saved Id so the form shows that
    // product.
    qproductos->cancel();
    protegido(this, [&] { qproductos->reload(id); });
    if (nuevo && alGuardarNuevo)
        alGuardarNuevo(id);
}

// The question is asked even when nothing is being captured. The pricing state and the
// similar-product capture are reset whatever the answer.
void TFrmProductos::cancelar() {
    const bool si = vt::ui::dialogs().question(this, u"Estas seguro de querer cancelar la captura?"_s);
    PanelPrecios->resetEnvia();
    Semejantes->ocultarCaptura();
    if (!si)
        return;
    if (!qproductos->isCapturing())
        return;
    Nuevo = false;
    m_idNuevo.clear();
    qproductos->cancel();
    mostrar();
}

// Refused during capture, on an empty catalogue and for reserved products. Deletion and the reload
// run only after the user confirms.
void TFrmProductos::borrar() {
    if (qproductos->isCapturing() || !qproductos->hasRow())
        return;
    const QString id = qproductos->currentKey().toString();
    if (inventory::CatalogoProductos::esReservado(id))
        return;
    PanelPrecios->resetEnvia();
    if (!vt::ui::dialogs().question(this, u"¿De verdad quieres borrar el producto?"_s))
        return;
    protegido(this, [&] {
        m_reglas.borrar(id);
        qproductos->reload();
    });
}
