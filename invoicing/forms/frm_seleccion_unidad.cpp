/*
 * Builds and runs the SAT unit picker, made of two read-only four-column grids. The top grid is
 * filled once with the common units; the bottom one holds the catalogue filtered by the name typed
 * below it and is re-queried on every text change. Double-click, Enter, or the button under a grid
 * passes that grid's current row as a UnidadSat to the receiver stored by seleccionar(), then
 * accepts the dialog.
 */
#include "invoicing/forms/frm_seleccion_unidad.h"

#include "platform/errors.h"
#include "platform/ui/dialogs.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vt::invoicing::UnidadSat;

QPointer<TFrmSeleccionUnidad> FrmSeleccionUnidad;

namespace {

// Only DbError is caught and shown here; a BusinessError or any other exception propagates to the
// caller.
template <typename F> void protegido(QWidget* w, F&& f) {
    try {
        f();
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(w, e);
    }
}

// The column order must match the textos array in llenar and the fields read in Seleccionar.
QTableWidget* grid(QWidget* parent, const QString& nombre) {
    auto* g = new QTableWidget(0, 4, parent);
    g->setObjectName(nombre);
    g->setHorizontalHeaderLabels({u"ClaveUnidad"_s, u"Nombre"_s, u"Simbolo"_s, u"Descripcion"_s});
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    return g;
}

} // namespace

TFrmSeleccionUnidad::TFrmSeleccionUnidad(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db) {
    setObjectName(u"FrmSeleccionUnidad"_s);
    setWindowTitle(u"Selección de Unidad de Medida"_s);
    GridComunes = grid(this, u"GridComunes"_s);
    GridUnidades = grid(this, u"GridUnidades"_s);
    BtnSeleccionarComun = new QPushButton(u"Seleccionar"_s, this);
    BtnSeleccionarComun->setObjectName(u"BtnSeleccionarComun"_s);
    BtnSeleccionar = new QPushButton(u"Seleccionar"_s, this);
    BtnSeleccionar->setObjectName(u"BtnSeleccionar"_s);
    // Without autoDefault, Enter in TxtNombre does not press one of the buttons.
    for (QPushButton* b : {BtnSeleccionarComun, BtnSeleccionar})
        b->setAutoDefault(false);
    TxtNombre = new QLineEdit(this);
    TxtNombre->setObjectName(u"TxtNombre"_s);

    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(u"Unidades más Comunes"_s, this));
    v->addWidget(GridComunes, 1);
    v->addWidget(BtnSeleccionarComun, 0, Qt::AlignRight);
    v->addWidget(GridUnidades, 2);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(new QLabel(u"Búsqueda por Nombre"_s, this));
    abajo->addWidget(TxtNombre, 1);
    abajo->addWidget(BtnSeleccionar);
    v->addLayout(abajo);

    connect(BtnSeleccionarComun, &QPushButton::clicked, this, [this] { Seleccionar(GridComunes); });
    connect(BtnSeleccionar, &QPushButton::clicked, this, [this] { Seleccionar(GridUnidades); });
    connect(GridComunes, &QTableWidget::cellDoubleClicked, this, [this] { Seleccionar(GridComunes); });
    connect(GridUnidades, &QTableWidget::cellDoubleClicked, this, [this] { Seleccionar(GridUnidades); });
    // There is no debounce here: each keystroke runs a new database query.
    connect(TxtNombre, &QLineEdit::textChanged, this, [this](const QString& texto) {
        protegido(this, [&] { llenar(GridUnidades, vt::invoicing::unidadesSatPorNombre(m_db, texto)); });
    });
    // Lets eventFilter turn Enter in either grid into a selection.
    GridComunes->installEventFilter(this);
    GridUnidades->installEventFilter(this);
}

void TFrmSeleccionUnidad::setCaller(QWidget* padre, Receptor receptor) {
    Padre = padre;
    m_receptor = std::move(receptor);
}

// The receiver is cleared after exec() so it is used for this opening only.
void TFrmSeleccionUnidad::seleccionar(QWidget* padre, Receptor receptor) {
    setCaller(padre, std::move(receptor));
    exec();
    m_receptor = {};
}

void TFrmSeleccionUnidad::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Both grids load on the first showing only; later openings keep the rows and the search text.
    if (!PrimeraVez)
        return;
    PrimeraVez = false;
    protegido(this, [this] {
        llenar(GridComunes, vt::invoicing::unidadesSatComunes(m_db));
        llenar(GridUnidades, vt::invoicing::unidadesSatPorNombre(m_db, QString()));
    });
}

// The grid is rebuilt with updates off, and row 0 becomes current so Enter selects it without a
// click.
void TFrmSeleccionUnidad::llenar(QTableWidget* g, const QList<UnidadSat>& unidades) {
    g->setUpdatesEnabled(false);
    g->clearContents();
    g->setRowCount(int(unidades.size()));
    for (int r = 0; r < unidades.size(); ++r) {
        const UnidadSat& u = unidades[r];
        const QString textos[] = {u.claveUnidad, u.nombre, u.simbolo, u.descripcion};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            g->setItem(r, c, item);
        }
    }
    g->setUpdatesEnabled(true);
    if (!unidades.isEmpty())
        g->setCurrentCell(0, 0);
}

// The four columns are read in the order claveUnidad, nombre, simbolo, descripcion, the order in
// which llenar wrote them.
void TFrmSeleccionUnidad::Seleccionar(QTableWidget* g) {
    const int r = g->currentRow();
    if (r < 0 || !g->item(r, 0))
        return;
    const UnidadSat u{g->item(r, 0)->text(), g->item(r, 1)->text(), g->item(r, 2)->text(),
                      g->item(r, 3)->text()};
    if (m_receptor)
        m_receptor(u);
    accept();
}

bool TFrmSeleccionUnidad::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (watched == GridComunes || watched == GridUnidades)) {
            // The check above limits watched to the two grids, so the cast always yields one of
            // them.
            Seleccionar(static_cast<QTableWidget*>(watched));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
