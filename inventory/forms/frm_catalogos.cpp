/*
 * Builds the editing screens for the catalogues: vehicle makes with their models and engines,
 * product families, product brands, and units of measure. Every screen uses a GridEditor made by
 * rejilla over one table, with Add and Delete buttons above it. Delete and the grid's own
 * deleteRequested both go through borrarFila. On the makes screen the grids form a chain: changing
 * the current make reloads the models bound to :marca, and changing the current model reloads the
 * engines bound to :modelo. beforePost copies the parent grids' current keys into each new child
 * row.
 */
#include "inventory/forms/frm_catalogos.h"

#include "inventory/catalogos.h"
#include "inventory/forms/ayuda.h"
#include "platform/db/dialect.h"
#include "platform/ui/grid_editor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;
using inventory::Catalogo;
using vt::ui::GridEditor;

QPointer<TFrmUnidades> FrmUnidades;

namespace inventory::forms {

// The sentence every grid built by rejilla shows when storing a row fails.
QString mensajeFalloGuardar() {
    return u"Por favor revisa que tengas todos los datos captuados, gracias!"_s;
}

namespace {

QPushButton* boton(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    return b;
}

// Sets up a grid on the context's database for one table, with its name, columns and failure
// sentence. The caller adds any select statement and parameters afterwards.
GridEditor* rejilla(QWidget* pantalla, const Contexto& ctx, const QString& nombre, const QString& tabla,
                    const QList<GridEditor::Column>& columnas) {
    auto* g = new GridEditor(ctx.db, tabla, pantalla);
    g->setObjectName(nombre);
    g->setColumns(columnas);
    g->setFailureSentence(mensajeFalloGuardar());
    return g;
}

// A grid with its two buttons above it.
QVBoxLayout* columna(QPushButton* agregar, QPushButton* borrar, GridEditor* g) {
    auto* botones = new QHBoxLayout;
    botones->addWidget(agregar);
    botones->addWidget(borrar);
    botones->addStretch();
    auto* v = new QVBoxLayout;
    v->addLayout(botones);
    v->addWidget(g);
    return v;
}

// "Borrar": the check of products still using the row (for the catalogues that
// have one), then the confirmation, then the deletion.
void borrarFila(QWidget* pantalla, const Contexto& ctx, GridEditor* g, std::optional<Catalogo> catalogo,
                const QString& pregunta) {
    // Does nothing when the grid is empty or has no current cell.
    if (g->rows() == 0 || !g->currentIndex().isValid())
        return;
    protegido(pantalla, [&] {
        const QVariant id = g->currentKey();
        // The catalogue check is skipped for screens passing nullopt, and also for a row with no
        // valid key, such as one not stored yet.
        if (catalogo && id.isValid())
            revisarBorrado(ctx.db, *catalogo, id.toLongLong());
        if (vt::ui::dialogs().question(pantalla, pregunta))
            g->deleteCurrent();
    });
}

void conectarAgregar(QWidget* pantalla, QPushButton* b, GridEditor* g) {
    // The connection uses pantalla as its context, so it ends when the screen is destroyed.
    QObject::connect(b, &QPushButton::clicked, pantalla, [g] { g->addRow(); });
}

} // namespace

void crearFrmUnidades(Contexto contexto, QWidget* parent) {
    // Each call replaces the global pointer, but the earlier dialog is not deleted here.
    FrmUnidades = new TFrmUnidades(std::move(contexto), parent);
}

} // namespace inventory::forms

using namespace inventory::forms;

TFrmMarcas::TFrmMarcas(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmMarcas"_s);
    setWindowTitle(u"Marcas, Modelos y Motores"_s);
    GridMarcas = rejilla(this, m_ctx, u"GridMarcas"_s, u"tblcat_marcas"_s, {{u"Marca"_s, u"Marca"_s}});
    // The makes grid has no filter. The models and engines grids below are bound to :marca and
    // :modelo.
    GridMarcas->setSelect(u"SELECT * FROM tblcat_marcas ORDER BY "_s + vt::db::nameOrder(u"Marca"_s));
    GridModelos = rejilla(this, m_ctx, u"GridModelos"_s, u"tblcat_modelos"_s, {{u"Modelo"_s, u"Modelo"_s}});
    GridModelos->setSelect(u"SELECT * FROM tblcat_modelos WHERE Marca = :marca ORDER BY "_s +
                           vt::db::nameOrder(u"Modelo"_s));
    GridMotores = rejilla(this, m_ctx, u"GridMotores"_s, u"tblcat_motores"_s, {{u"Motor"_s, u"Motor"_s}});
    GridMotores->setSelect(u"SELECT * FROM tblcat_motores WHERE Modelo = :modelo ORDER BY "_s +
                           vt::db::nameOrder(u"Motor"_s));

    BtnAgregarMarca = boton(this, u"BtnAgregarMarca"_s, u"Agregar Marca"_s);
    BtnBorrarMarca = boton(this, u"BtnBorrarMarca"_s, u"Borrar Marca"_s);
    BtnAgregarModelo = boton(this, u"BtnAgregarModelo"_s, u"Agregar Modelo"_s);
    BtnBorrarModelo = boton(this, u"BtnBorrarModelo"_s, u"Borrar Modelo"_s);
    BtnAgregarMotor = boton(this, u"BtnAgregarMotor"_s, u"Agregar Motor"_s);
    BtnBorrarMotor = boton(this, u"BtnBorrarMotor"_s, u"Borrar Motor"_s);
    auto* h = new QHBoxLayout(this);
    h->addLayout(columna(BtnAgregarMarca, BtnBorrarMarca, GridMarcas));
    h->addLayout(columna(BtnAgregarModelo, BtnBorrarModelo, GridModelos));
    h->addLayout(columna(BtnAgregarMotor, BtnBorrarMotor, GridMotores));

    // A new or edited model takes its Marca from the current make. For example, with make key 7
    // selected, a model stored now gets Marca = 7.
    GridModelos->beforePost = [this](QVariantMap& v, bool) {
        v.insert(u"Marca"_s, GridMarcas->currentKey());
    };
    // An engine row gets both keys, the current make's and the current model's, so it lands under
    // the pair shown on the left.
    GridMotores->beforePost = [this](QVariantMap& v, bool) {
        v.insert(u"Marca"_s, GridMarcas->currentKey());
        v.insert(u"Modelo"_s, GridModelos->currentKey());
    };
    // Only the makes grid is read at construction. The models and engines follow through these
    // currentKeyChanged links.
    connect(GridMarcas, &GridEditor::currentKeyChanged, this, [this] { leerModelos(); });
    connect(GridModelos, &GridEditor::currentKeyChanged, this, [this] { leerMotores(); });
    // Enter on the makes grid rereads the whole makes list.
    connect(GridMarcas, &GridEditor::enterPressed, this,
            [this] { protegido(this, [this] { GridMarcas->reload(); }); });

    conectarAgregar(this, BtnAgregarMarca, GridMarcas);
    conectarAgregar(this, BtnAgregarModelo, GridModelos);
    conectarAgregar(this, BtnAgregarMotor, GridMotores);
    connect(BtnBorrarMarca, &QPushButton::clicked, this, [this] {
        borrarFila(this, m_ctx, GridMarcas, Catalogo::Marca,
                   preguntaBorrado(Catalogo::Marca, GridMarcas->currentValue(u"Marca"_s).toString()));
    });
    connect(BtnBorrarModelo, &QPushButton::clicked, this, [this] {
        borrarFila(this, m_ctx, GridModelos, Catalogo::Modelo,
                   preguntaBorrado(Catalogo::Modelo, GridModelos->currentValue(u"Modelo"_s).toString()));
    });
    connect(BtnBorrarMotor, &QPushButton::clicked, this, [this] {
        borrarFila(this, m_ctx, GridMotores, Catalogo::Motor,
                   preguntaBorrado(Catalogo::Motor, GridMotores->currentValue(u"Motor"_s).toString()));
    });
    // A delete request from a grid clicks its button, so it takes the same path through the check
    // and the confirmation as the button does.
    connect(GridMarcas, &GridEditor::deleteRequested, BtnBorrarMarca, &QPushButton::click);
    connect(GridModelos, &GridEditor::deleteRequested, BtnBorrarModelo, &QPushButton::click);
    connect(GridMotores, &GridEditor::deleteRequested, BtnBorrarMotor, &QPushButton::click);

    protegido(this, [this] { GridMarcas->reload(); });
}

void TFrmMarcas::leerModelos() {
    // A make not stored yet has no models to show; the list stays as it is.
    const QVariant marca = GridMarcas->currentKey();
    if (!marca.isValid())
        return;
    // Unlike leerMotores, this runs outside protegido. A vt::DbError here is caught, and the
    // models grid keeps what it held.
    try {
        GridModelos->setParam(u"marca"_s, marca);
        GridModelos->reload();
    } catch (const vt::DbError&) {
    }
}

void TFrmMarcas::leerMotores() {
    const QVariant modelo = GridModelos->currentKey();
    protegido(this, [&] {
        // With no current model, -1 is bound in place of a key, so the :modelo parameter still has
        // a value.
        GridMotores->setParam(u"modelo"_s, modelo.isValid() ? modelo : QVariant(qint64(-1)));
        GridMotores->reload();
    });
}

TFrmFamilias::TFrmFamilias(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmFamilias"_s);
    setWindowTitle(u"Familias"_s);
    // Porcentaje takes integers, while the five price percentages below are real numbers.
    QList<GridEditor::Column> columnas = {
        {u"Familia"_s, u"Familia"_s},
        {u"Porcentaje"_s, u"Porcentaje para Sugerido"_s, GridEditor::Kind::Integer},
        {u"Prefijo"_s, u"Prefijo"_s},
    };
    // Adds five columns: for example, i = 3 gives the field Precio3Porcentaje with the heading
    // "Precio 3 Porcentaje".
    for (int i = 1; i <= 5; ++i)
        columnas.append(
            {u"Precio%1Porcentaje"_s.arg(i), u"Precio %1 Porcentaje"_s.arg(i), GridEditor::Kind::Real});
    GridFamilias = rejilla(this, m_ctx, u"GridFamilias"_s, u"tblcat_familias"_s, columnas);
    BtnAgregarFamilia = boton(this, u"BtnAgregarFamilia"_s, u"Agregar Familia"_s);
    BtnBorrarFamilia = boton(this, u"BtnBorrarFamilia"_s, u"Borrar Familia"_s);
    auto* v = new QVBoxLayout(this);
    v->addLayout(columna(BtnAgregarFamilia, BtnBorrarFamilia, GridFamilias));
    conectarAgregar(this, BtnAgregarFamilia, GridFamilias);
    connect(BtnBorrarFamilia, &QPushButton::clicked, this, [this] {
        borrarFila(this, m_ctx, GridFamilias, Catalogo::Familia,
                   preguntaBorrado(Catalogo::Familia, GridFamilias->currentValue(u"Familia"_s).toString()));
    });
    connect(GridFamilias, &GridEditor::deleteRequested, BtnBorrarFamilia, &QPushButton::click);
    protegido(this, [this] { GridFamilias->reload(); });
}

TFrmMarcasProductos::TFrmMarcasProductos(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmMarcasProductos"_s);
    setWindowTitle(u"Marcas Productos"_s);
    GridMarcas =
        rejilla(this, m_ctx, u"GridMarcas"_s, u"tblcat_MarcasProductos"_s, {{u"Marca"_s, u"Marca"_s}});
    BtnAgregarMarca = boton(this, u"BtnAgregarMarca"_s, u"Agregar Marca"_s);
    BtnBorrarMarca = boton(this, u"BtnBorrarMarca"_s, u"Borrar Marca"_s);
    auto* v = new QVBoxLayout(this);
    v->addLayout(columna(BtnAgregarMarca, BtnBorrarMarca, GridMarcas));
    conectarAgregar(this, BtnAgregarMarca, GridMarcas);
    // Product brands are not checked against products before deletion, since nullopt skips that
    // step. The question names the brand that is being deleted.
    connect(BtnBorrarMarca, &QPushButton::clicked, this, [this] {
        borrarFila(this, m_ctx, GridMarcas, std::nullopt,
                   u"Estas seguro de querer borrar la marca: "_s +
                       GridMarcas->currentValue(u"Marca"_s).toString() + u"???"_s);
    });
    connect(GridMarcas, &GridEditor::deleteRequested, BtnBorrarMarca, &QPushButton::click);
    protegido(this, [this] { GridMarcas->reload(); });
}

// Nothing is read here, because showEvent rereads the units each time the dialog is shown.
TFrmUnidades::TFrmUnidades(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmUnidades"_s);
    setWindowTitle(u"Unidades de Medida"_s);
    GridUnidades = rejilla(this, m_ctx, u"GridUnidades"_s, u"tbl_app_Unidades"_s,
                           {{u"Unidad"_s, u"Unidad"_s}, {u"Abreviatura"_s, u"Abreviatura"_s}});
    BtnAgregarUnidad = boton(this, u"BtnAgregarUnidad"_s, u"Agregar Unidad"_s);
    BtnBorrarUnidad = boton(this, u"BtnBorrarUnidad"_s, u"Borrar Unidad"_s);
    // Enter stores the row; it must not close the dialog.
    BtnAgregarUnidad->setAutoDefault(false);
    BtnBorrarUnidad->setAutoDefault(false);
    auto* v = new QVBoxLayout(this);
    v->addLayout(columna(BtnAgregarUnidad, BtnBorrarUnidad, GridUnidades));
    conectarAgregar(this, BtnAgregarUnidad, GridUnidades);
    connect(BtnBorrarUnidad, &QPushButton::clicked, this, [this] {
        borrarFila(this, m_ctx, GridUnidades, std::nullopt,
                   u"En realidad quieres borrar la unidad seleccionada ?"_s);
    });
    connect(GridUnidades, &GridEditor::deleteRequested, BtnBorrarUnidad, &QPushButton::click);
}

void TFrmUnidades::showEvent(QShowEvent* event) {
    // The reload runs before the base showEvent, so the grid is filled before the dialog is shown.
    protegido(this, [this] { GridUnidades->reload(); });
    QDialog::showEvent(event);
}

// accept and reject both go through done, so every way of closing tries to store a pending row
// first. If that fails, the dialog stays open.
void TFrmUnidades::done(int result) {
    // Leaving the dialog stores what was typed; a unit added and left empty is dropped.
    if (GridUnidades->hasPending() && !GridUnidades->storeBeforeClosing())
        return;
    QDialog::done(result);
}
