/*
 * Lets the user filter the product catalogue and hands one product's Id back to the screen that
 * opened the dialog. The constructor builds the filter boxes and a paged grid, fills the family
 * and make lists, and wires make, model and Enter-key changes to BuscaProductos, which reads every
 * box into a ProductFilter and loads the result. Each combo box has a parallel Id list whose
 * positions match its rows, and chosen() maps the picked row back to an Id. m_filling is set
 * around programmatic combo changes so they start no search.
 */
#include "inventory/forms/frm_busca_productos.h"

#include "core/forms/frm_main.h"
#include "platform/db/dialect.h"
#include "platform/db/lista_paginada.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/list_choice.h"
#include "platform/ui/paginas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

// A QPointer, so it turns null by itself once the dialog it points at is destroyed.
QPointer<TFrmBuscaProductos> FrmBuscaProductos;

namespace inventory::forms {

// Parented to the box, so the caller object is deleted together with the line edit it writes into.
BoxCaller::BoxCaller(QLineEdit* box)
    : QObject(box)
    , m_box(box) {}

// Writes the chosen Id into the box and moves focus there. It does nothing when m_box is null.
void BoxCaller::productChosen(const QString& id) {
    if (!m_box)
        return;
    m_box->setText(id);
    m_box->setFocus();
}

// Dereferences FrmMain, so it may only run once the main window exists.
void createFrmBuscaProductos() {
    FrmBuscaProductos = new TFrmBuscaProductos(FrmMain->Cnn, FrmMain);
}

// Falls back to the default connection when there is no main window. The new instance replaces the
// global pointer, but the previous instance is not deleted here.
TFrmBuscaProductos* newFrmBuscaProductos(QWidget* parent) {
    auto* f = new TFrmBuscaProductos(FrmMain ? FrmMain->Cnn : QSqlDatabase::database(), parent);
    f->setModal(false);
    FrmBuscaProductos = f;
    return f;
}

} // namespace inventory::forms

namespace {

// Ten headings for the first ten result columns. BuscaProductos hides every column past
// kHeaders.size().
const QStringList kHeaders = {QStringLiteral("Clave"),         QStringLiteral("Codigo De Parte"),
                              QStringLiteral("Parte"),         QStringLiteral("Marca"),
                              QStringLiteral("Modelo"),        QStringLiteral("Año"),
                              QStringLiteral("Precio"),        QStringLiteral("Existencia"),
                              QStringLiteral("Codigo Barras"), QStringLiteral("Codigo Original")};

// The search's rows under the dialog's own headings.
class ModeloBusqueda : public vt::db::ModeloPaginado {
public:
    using ModeloPaginado::ModeloPaginado;

    // Only horizontal display-role headings within the ten known columns are replaced. Vertical
    // headers, other roles and extra columns fall through to the base model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < kHeaders.size())
            return kHeaders[section];
        return ModeloPaginado::headerData(section, orientation, role);
    }
};

QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    return e;
}

} // namespace

// The model is parented to the dialog, so the grid and the dialog share its lifetime.
TFrmBuscaProductos::TFrmBuscaProductos(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_model(new ModeloBusqueda(this)) {
    setWindowTitle(QStringLiteral("Buscar Producto"));
    setObjectName(QStringLiteral("FrmBuscaProductos"));
    CmbMarca = new QComboBox(this);
    CmbMarca->setObjectName(QStringLiteral("CmbMarca"));
    CmbMarca->setEditable(true);
    // NoInsert keeps typed text from adding rows, which would break the match between combo rows
    // and the Id lists that chosen() relies on.
    CmbMarca->setInsertPolicy(QComboBox::NoInsert);
    CmbModelo = new QComboBox(this);
    CmbModelo->setObjectName(QStringLiteral("CmbModelo"));
    CmbModelo->setEditable(true);
    CmbModelo->setInsertPolicy(QComboBox::NoInsert);
    CmbFamilia = new QComboBox(this);
    CmbFamilia->setObjectName(QStringLiteral("CmbFamilia"));
    CmbFamilia->setEditable(true);
    CmbFamilia->setInsertPolicy(QComboBox::NoInsert);
    TxtAno = lineEdit("TxtAno", this);
    TxtParte = lineEdit("TxtParte", this);
    TxtCodigoInterno = lineEdit("TxtCodigoInterno", this);
    TxtCodigoParte = lineEdit("TxtCodigoParte", this);
    TxtMarcaProducto = lineEdit("TxtMarcaProducto", this);
    TxtBodega = lineEdit("TxtBodega", this);
    TxtPasillo = lineEdit("TxtPasillo", this);
    TxtNivel = lineEdit("TxtNivel", this);
    ChkModelo = new QCheckBox(this);
    ChkModelo->setObjectName(QStringLiteral("ChkModelo"));
    ChkParte = new QCheckBox(this);
    ChkParte->setObjectName(QStringLiteral("ChkParte"));
    ChkFamilia = new QCheckBox(this);
    ChkFamilia->setObjectName(QStringLiteral("ChkFamilia"));
    BtnLimpiar = new QPushButton(QStringLiteral("Limpiar Todo"), this);
    BtnLimpiar->setObjectName(QStringLiteral("BtnLimpiar"));
    BtnLimpiar->setAutoDefault(false);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    vt::ui::paginar(DBGrid1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* filters = new QGridLayout;
    // Each filter takes two grid rows: the label goes at row*2 and the box at row*2+1. For
    // example, add(1, 3, ...) puts the Familia label on row 2 and its box, plus its tick box, on
    // row 3.
    auto add = [&](int row, int col, const QString& label, QWidget* box, QWidget* tick = nullptr) {
        filters->addWidget(new QLabel(label, this), row * 2, col);
        auto* cell = new QHBoxLayout;
        cell->addWidget(box, 1);
        if (tick)
            cell->addWidget(tick);
        filters->addLayout(cell, row * 2 + 1, col);
    };
    add(0, 0, QStringLiteral("Marca"), CmbMarca);
    add(0, 1, QStringLiteral("Modelo"), CmbModelo, ChkModelo);
    add(0, 2, QStringLiteral("Año"), TxtAno);
    add(0, 3, QStringLiteral("Código de Parte/Proveedor"), TxtCodigoParte);
    add(0, 4, QStringLiteral("Bodega"), TxtBodega);
    add(0, 5, QStringLiteral("Pasillo"), TxtPasillo);
    add(1, 0, QStringLiteral("Nivel"), TxtNivel);
    add(1, 1, QStringLiteral("Parte"), TxtParte, ChkParte);
    add(1, 2, QStringLiteral("Código Interno"), TxtCodigoInterno);
    add(1, 3, QStringLiteral("Familia"), CmbFamilia, ChkFamilia);
    add(1, 4, QStringLiteral("Marca Producto"), TxtMarcaProducto);
    // Row 3 is the box row of the second filter line, so the clear button lines up with the boxes
    // in the empty sixth column.
    filters->addWidget(BtnLimpiar, 3, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(DBGrid1, 1);
    resize(1000, 560);

    for (QWidget* w : std::initializer_list<QWidget*>{CmbMarca, CmbModelo, TxtAno, TxtParte, TxtCodigoInterno,
                                                      CmbFamilia, TxtCodigoParte, TxtMarcaProducto, TxtBodega,
                                                      TxtPasillo, TxtNivel, DBGrid1})
        w->installEventFilter(this);
    // An editable combo's keys and focus go to its inner line edit, so that widget is watched too.
    // eventFilter maps it back to CmbModelo.
    CmbModelo->lineEdit()->installEventFilter(this);

    // Typing a make refills the models at each key; the search waits until the
    // typing pauses, so that a word typed costs one search, not one a letter.
    m_esperaMarca = new QTimer(this);
    m_esperaMarca->setSingleShot(true);
    m_esperaMarca->setInterval(kPausaMarcaMs);
    connect(m_esperaMarca, &QTimer::timeout, this, &TFrmBuscaProductos::BuscaProductos);
    connect(CmbMarca, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            makeChanged();
    });
    vt::ui::onPicked(CmbMarca, this, [this] {
        if (m_esperaMarca->isActive()) // a make picked from the list is no typing
            BuscaProductos();
        CmbModelo->setFocus();
    });
    // Two makes may have a model of one name: picking the other one changes the
    // model but not the text, and searches all the same.
    auto textoModelo = std::make_shared<QString>();
    // textoModelo holds the last text reported by currentTextChanged. An index change to an item
    // with that same text is searched from here, because no text change reports it.
    connect(CmbModelo, &QComboBox::currentIndexChanged, this, [this, textoModelo](int i) {
        if (!m_filling && i >= 0 && CmbModelo->itemText(i) == *textoModelo)
            BuscaProductos();
    });
    // Every text change of the model, typed or picked, searches at once. Unlike the make, the
    // model has no pause timer.
    connect(CmbModelo, &QComboBox::currentTextChanged, this, [this, textoModelo](const QString& texto) {
        *textoModelo = texto;
        if (!m_filling)
            BuscaProductos();
    });
    connect(BtnLimpiar, &QPushButton::clicked, this, &TFrmBuscaProductos::LimpiarTodo);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmBuscaProductos::Seleccionar);

    // The family list is read once; makes are reread on every opening.
    m_filling = true;
    // Ids are stored in the same order as the names, so combo row i maps to indicefamilias[i].
    vt::db::Query fam(m_db, QStringLiteral("SELECT Id, Familia FROM tblcat_familias ORDER BY ") +
                                vt::db::nameOrder(QStringLiteral("Familia")));
    fam.exec();
    while (fam.next()) {
        CmbFamilia->addItem(fam.text(QStringLiteral("Familia")));
        indicefamilias << fam.integer(QStringLiteral("Id"));
    }
    // No family is chosen at start. m_filling is still set here, so this change fires no search.
    CmbFamilia->setCurrentIndex(-1);
    m_filling = false;
    fillMakes();
    vt::ui::startEachShowingFresh(this);
}

// Rebuilds the make list and its Id list together, then leaves no make chosen and the edit text
// empty. m_filling keeps these changes from reaching makeChanged.
void TFrmBuscaProductos::fillMakes() {
    m_filling = true;
    CmbMarca->clear();
    indicemarcas.clear();
    vt::db::Query q(m_db, QStringLiteral("SELECT Id, Marca FROM tblcat_marcas ORDER BY ") +
                              vt::db::nameOrder(QStringLiteral("Marca")));
    q.exec();
    while (q.next()) {
        CmbMarca->addItem(q.text(QStringLiteral("Marca")));
        indicemarcas << q.integer(QStringLiteral("Id"));
    }
    CmbMarca->setCurrentIndex(-1);
    CmbMarca->setEditText(QString());
    m_filling = false;
}

// With a make, only that make's models are read, through the :m binding. Without one, every model
// is read. The model box is left empty either way.
void TFrmBuscaProductos::fillModels(std::optional<qint64> make) {
    m_filling = true;
    CmbModelo->clear();
    indicemodelos.clear();
    vt::db::Query q(m_db,
                    (make ? QStringLiteral("SELECT Id, Modelo FROM tblcat_modelos WHERE Marca = :m ORDER BY ")
                          : QStringLiteral("SELECT Id, Modelo FROM tblcat_modelos ORDER BY ")) +
                        vt::db::nameOrder(QStringLiteral("Modelo")));
    if (make)
        q.bind(QStringLiteral("m"), *make);
    q.exec();
    while (q.next()) {
        CmbModelo->addItem(q.text(QStringLiteral("Modelo")));
        indicemodelos << q.integer(QStringLiteral("Id"));
    }
    CmbModelo->setCurrentIndex(-1);
    CmbModelo->setEditText(QString());
    m_filling = false;
}

// Returns nullopt when no row is picked or when the row lies past the Id list. For example, row 2
// gives ids[2].
std::optional<qint64> TFrmBuscaProductos::chosen(const QComboBox* box, const QList<qint64>& ids) const {
    // The row picked, not the first row with its text: two makes may both have a "Pickup".
    const int i = vt::ui::chosenRow(box, Qt::MatchFixedString);
    if (i < 0 || i >= ids.size())
        return std::nullopt;
    return ids[i];
}

void TFrmBuscaProductos::closeResults() {
    m_model->limpiar();
}

// Results are cleared at once, so the grid never shows rows for a make that is no longer in the
// box.
void TFrmBuscaProductos::makeChanged() {
    closeResults();
    const std::optional<qint64> make = chosen(CmbMarca, indicemarcas);
    // A known make loads its models, and empty text loads every model.
    if (make || CmbMarca->currentText().isEmpty())
        fillModels(make);
    if (!make && !CmbMarca->currentText().isEmpty()) { // typed text that names no make
        m_filling = true;
        CmbModelo->clear();
        indicemodelos.clear();
        m_filling = false;
    }
    // Restarting the single-shot timer on each change means the search runs kPausaMarcaMs (300 ms)
    // after the last keystroke.
    m_esperaMarca->start();
}

int TFrmBuscaProductos::rowCount() const {
    return m_model->rowCount();
}

void TFrmBuscaProductos::BuscaProductos() {
    m_esperaMarca->stop(); // a search waiting for the make's typing to pause is this one
    // Results are cleared before the search, so a failed or skipped search leaves the grid empty
    // rather than stale.
    closeResults();
    inventory::ProductFilter f;
    f.marca = chosen(CmbMarca, indicemarcas);
    f.modelo = chosen(CmbModelo, indicemodelos);
    f.familia = chosen(CmbFamilia, indicefamilias);
    f.ano = TxtAno->text();
    f.parte = TxtParte->text();
    f.codigoInterno = TxtCodigoInterno->text();
    f.codigoParte = TxtCodigoParte->text();
    f.marcaProducto = TxtMarcaProducto->text();
    f.bodega = TxtBodega->text();
    f.pasillo = TxtPasillo->text();
    f.nivel = TxtNivel->text();
    try {
        const std::optional<inventory::ProductSearch::Statement> st =
            inventory::ProductSearch(m_db).searchStatement(f);
        // No statement means there are no filters to search with, and the grid stays empty.
        if (!st)
            return;
        m_model->cargar(m_db, st->sql, st->values);
    } catch (const vt::DbError& e) {
        qCWarning(lcInventory) << "product search:" << e.text();
        vt::ui::dialogs().error(this, e);
        return;
    }
    // Columns are hidden after every load because the column count is known only once the model
    // holds a result.
    for (int c = 0; c < m_model->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, c >= kHeaders.size());
}

void TFrmBuscaProductos::Seleccionar() {
    if (m_model->rowCount() == 0)
        return;
    // With no current row, the index row is -1, and max() picks the first row instead.
    const int row = std::max(0, DBGrid1->currentIndex().row());
    const QString id = m_model->valor(row, QStringLiteral("id")).toString();
    const inventory::forms::CallerRef* ref = nullptr;
    // Ventana chooses which CallerRef receives the Id. The codes are not consecutive, and code 4
    // maps to Padre5 while code 10 maps to Padre4.
    switch (Ventana) {
    case 1:
        ref = &padre;
        break;
    case 2:
        ref = &padre2;
        break;
    case 3:
        ref = &padre3;
        break;
    case 4:
        ref = &Padre5;
        break;
    case 5:
        ref = &Padre6;
        break;
    case 10:
        ref = &Padre4;
        break;
    default:
        return; // an unknown caller: the dialog stays open
    }
    // A caller that is gone gets nothing, but the dialog still closes as accepted.
    if (auto* caller = ref->get())
        caller->productChosen(id);
    done(QDialog::Accepted);
}

void TFrmBuscaProductos::LimpiarTodo() {
    // The boxes are cleared under m_filling so that no search starts between one cleared box and
    // the next.
    m_filling = true;
    for (QLineEdit* e : {TxtAno, TxtParte, TxtCodigoInterno, TxtMarcaProducto, TxtBodega, TxtPasillo,
                         TxtNivel, TxtCodigoParte})
        e->clear();
    for (QComboBox* c : {CmbModelo, CmbMarca, CmbFamilia}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    m_filling = false;
    ChkModelo->setChecked(false);
    ChkParte->setChecked(false);
    ChkFamilia->setChecked(false);
    // Stopping the timer keeps a make change still waiting from searching after the boxes are
    // clear.
    m_esperaMarca->stop();
    closeResults();
}

// Each showing resets the filters. Model, part and family survive only while their tick box is
// checked, and year and internal code are always cleared.
void TFrmBuscaProductos::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_esperaMarca->stop();
    // The current row is read before the search below clears the model, so it can be selected
    // again afterwards.
    const int lastRow = DBGrid1->currentIndex().row();
    fillMakes(); // the make choice is lost
    m_filling = true;
    // When ChkModelo is checked, the model combo keeps both its list and its text.
    if (!ChkModelo->isChecked()) {
        CmbModelo->setCurrentIndex(-1);
        CmbModelo->setEditText(QString());
    }
    TxtAno->clear();
    TxtCodigoInterno->clear();
    if (!ChkParte->isChecked())
        TxtParte->clear();
    if (!ChkFamilia->isChecked()) {
        CmbFamilia->setCurrentIndex(-1);
        CmbFamilia->setEditText(QString());
    }
    m_filling = false;
    // A checked box means a kept filter, so the search is rerun at once. Otherwise the grid starts
    // empty and focus goes to the make.
    if (ChkModelo->isChecked() || ChkParte->isChecked() || ChkFamilia->isChecked()) {
        BuscaProductos();
        if (lastRow >= 0) {
            try {
                // The model reads a page at a time, so rows up to the old position are read first.
                // Without this, a row past the first page would not exist yet to select.
                m_model->leerHasta(lastRow);
            } catch (const vt::DbError& e) {
                qCWarning(lcInventory) << "product search:" << e.text();
                vt::ui::dialogs().error(this, e);
            }
        }
        // The old row is selected again only if the new result reaches that far.
        if (lastRow >= 0 && lastRow < m_model->rowCount())
            DBGrid1->setCurrentIndex(m_model->index(lastRow, 0));
        if (ChkFamilia->isChecked())
            CmbModelo->setFocus();
    } else {
        closeResults();
        CmbMarca->setFocus();
    }
}

bool TFrmBuscaProductos::eventFilter(QObject* watched, QEvent* event) {
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (watched == CmbModelo->lineEdit())
        w = CmbModelo;
    // With no make chosen and an empty model list, focusing the model box loads every model, so
    // models can be picked without a make.
    if (event->type() == QEvent::FocusIn && w == CmbModelo && !chosen(CmbMarca, indicemarcas) &&
        CmbModelo->count() == 0)
        fillModels(std::nullopt);
    // Leaving the model box with a model that maps to an Id runs the search.
    if (event->type() == QEvent::FocusOut && w == CmbModelo && chosen(CmbModelo, indicemodelos))
        BuscaProductos();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // On the grid, Enter picks the current row. Every other key keeps its normal grid behaviour.
    if (w == DBGrid1) {
        if (enter) {
            Seleccionar();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    struct Moves {
        QWidget* box;
        QWidget* left;
        QWidget* right;
        bool down;
    };
    // Left and Right move through the filter boxes in this order, and Right on the last box wraps
    // to the make. Down jumps to the grid only from line edits, so in a combo Down still steps
    // through its items.
    const Moves moves[] = {{CmbMarca, nullptr, CmbModelo, false},
                           {CmbModelo, CmbMarca, TxtAno, false},
                           {TxtAno, CmbModelo, TxtCodigoParte, true},
                           {TxtCodigoParte, TxtAno, TxtBodega, true},
                           {TxtBodega, TxtCodigoParte, TxtPasillo, true},
                           {TxtPasillo, TxtBodega, TxtNivel, true},
                           {TxtNivel, TxtPasillo, TxtParte, true},
                           {TxtParte, TxtNivel, TxtCodigoInterno, true},
                           {TxtCodigoInterno, TxtParte, CmbFamilia, true},
                           {CmbFamilia, TxtCodigoInterno, TxtMarcaProducto, false},
                           {TxtMarcaProducto, CmbFamilia, CmbMarca, true}};
    for (const Moves& m : moves) {
        if (m.box != w)
            continue;
        if (key == Qt::Key_Left && m.left) {
            m.left->setFocus();
            return true;
        }
        if (key == Qt::Key_Right && m.right) {
            m.right->setFocus();
            return true;
        }
        if (key == Qt::Key_Down && m.down) {
            DBGrid1->setFocus();
            return true;
        }
        // Enter on the make moves to the model, and Enter on the model moves to the year. On any
        // other box, Enter runs the search.
        if (enter) {
            if (w == CmbMarca || w == CmbModelo)
                (w == CmbMarca ? static_cast<QWidget*>(CmbModelo) : TxtAno)->setFocus();
            else
                BuscaProductos();
            return true; // the key never reaches the dialog's default button
        }
    }
    return QDialog::eventFilter(watched, event);
}
