/*
 * Builds the finance windows from shared pieces. PanelLista holds a list model and its grid under
 * a row of buttons, reads a query page by page, can stand on a given row, and fits its columns and
 * width hint after every reading. CatalogoFinanzas and ListaMovimientos are abstract panels that
 * add the Añadir, Modificar and Borrar buttons and leave their clicks to subclasses.
 * ListaMovimientos also adds Imprimir, the filter panel and sortable headers, and keeps the last
 * Consulta and order so that rereading, sorting and printing share them. DialogoFinanzas provides
 * named controls and the closing layout with Aceptar and Cancelar.
 */
#include "purchasing/forms/base_finanzas.h"

#include "platform/clock.h"
#include "platform/ui/caja_fecha.h"
#include "platform/ui/dialogs.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace purchasing::forms {

namespace {
// The widest a list asks to open: inside the main window of a 1366×768 screen,
// whatever its columns.
constexpr int kAnchoMaximo = 1300;
// Room for a few rows under the buttons.
constexpr int kAltoMinimo = 360;
} // namespace

// The stretch after the buttons keeps them left; PanelLista relies on this row being item 0 of the
// column and on the stretch being its last item.
QVBoxLayout* botonesSobre(QWidget* w, const QList<QPushButton*>& botones, QWidget* abajo) {
    auto* fila = new QHBoxLayout;
    for (QPushButton* b : botones)
        fila->addWidget(b);
    fila->addStretch();
    auto* v = new QVBoxLayout(w);
    v->addLayout(fila);
    v->addWidget(abajo);
    return v;
}

PanelLista::PanelLista(const QString& nombre, const QString& nombreRejilla,
                       QList<ModeloLista::Columna> columnas, const QString& principal, QWidget* parent)
    : QWidget(parent) {
    setObjectName(nombre);
    // If several columns carry the field `principal`, the last wins; with none, m_principal stays
    // -1 and no column stretches.
    for (int i = 0; i < columnas.size(); ++i)
        if (columnas[i].campo == principal)
            m_principal = i;
    m_modelo = new ModeloLista(std::move(columnas), this);
    m_rejilla = forms::rejilla(this, nombreRejilla, m_modelo);
    QHeaderView* h = m_rejilla->horizontalHeader();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    if (m_principal >= 0)
        h->setSectionResizeMode(m_principal, QHeaderView::Stretch);
    m_columna = botonesSobre(this, {}, m_rejilla);
    // The button row is recovered as item 0 of the column botonesSobre built, so that agregarBoton
    // can insert into it later.
    m_botones = qobject_cast<QHBoxLayout*>(m_columna->itemAt(0)->layout());
    ajustarColumnas();
}

QPushButton* PanelLista::agregarBoton(const QString& nombre, const QString& texto,
                                      std::function<void()> accion) {
    QPushButton* b = boton(this, nombre, texto);
    // count() - 1 is the stretch's place: with two buttons and the stretch, count is 3 and the new
    // button goes at 2, after the existing ones.
    m_botones->insertWidget(m_botones->count() - 1, b); // before the stretch
    connect(b, &QPushButton::clicked, this, [accion = std::move(accion)] { accion(); });
    return b;
}

bool PanelLista::leer(const QSqlDatabase& db, const QString& sql, const QVariantMap& params, qint64 ir,
                      const QString& campo) {
    const bool hecho = protegido(this, [&] {
        // The list read again keeps the current row; a new one stands on its first.
        m_modelo->ejecutarPorPaginas(db, sql, params);
        // The row of `ir` may lie pages ahead: they are read up to it.
        for (int r = 0; ir != 0; ++r) {
            // An `ir` of 0 skips the search. When row r lies past the loaded rows, one more page
            // is fetched; the loop ends when none can come. If pages held 50 rows and the match
            // were row 120, two more pages would load before it is found.
            if (r >= m_modelo->rowCount() && m_modelo->canFetchMore({}))
                m_modelo->fetchMore({});
            if (r >= m_modelo->rowCount())
                break;
            // A `campo` that is not a number reads as 0, so it never matches a non-zero `ir`.
            if (m_modelo->valor(r, campo).toLongLong() == ir) {
                const QModelIndex i = m_modelo->index(r, 0);
                m_rejilla->setCurrentIndex(i);
                m_rejilla->scrollTo(i);
                break;
            }
        }
    });
    // Runs even after a failed reading, so the columns and size hint follow whatever the model now
    // holds.
    ajustarColumnas();
    return hecho;
}

int PanelLista::filaActual() const {
    const QModelIndex i = m_rejilla->currentIndex();
    return i.isValid() ? i.row() : -1;
}

qint64 PanelLista::idActual(const QString& campo) const {
    return forms::idActual(m_rejilla, m_modelo, campo);
}

void PanelLista::ajustarColumnas() {
    // Every column as wide as its title and its widest cell; the main one gets
    // the rest of the grid's width as well.
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        if (c != m_principal)
            m_rejilla->resizeColumnToContents(c);
    // Lets the layout ask sizeHint again with the new column widths.
    updateGeometry();
}

// The main column counts at its header hint or its widest content, whichever is larger, because
// its current width is only what Stretch gave it; the other columns count at their fitted widths.
QSize PanelLista::sizeHint() const {
    const QSize base = QWidget::sizeHint();
    const QHeaderView* h = m_rejilla->horizontalHeader();
    int columnas = 0;
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        columnas += c == m_principal
                        ? std::max(h->sectionSizeHint(c),
                                   static_cast<const QAbstractItemView*>(m_rejilla)->sizeHintForColumn(c))
                        : h->sectionSize(c);
    const QMargins margen = contentsMargins() + m_columna->contentsMargins();
    const int ancho = columnas + 2 * m_rejilla->frameWidth() +
                      m_rejilla->verticalScrollBar()->sizeHint().width() + margen.left() + margen.right();
    // For example, columns of 900 plus frames, scrollbar and margins of 41 give 941; columns of
    // 1500 give 1300 at most, and the height is never below 360.
    return {std::max(base.width(), std::min(ancho, kAnchoMaximo)), std::max(base.height(), kAltoMinimo)};
}

CatalogoFinanzas::CatalogoFinanzas(Contexto contexto, const QString& nombre, const QString& titulo,
                                   const QString& cosa, QList<ModeloLista::Columna> columnas,
                                   const QString& principal, QString sql, QWidget* parent)
    : PanelLista(nombre, u"DBGrid1"_s, std::move(columnas), principal, parent)
    , m_ctx(std::move(contexto))
    , m_sql(std::move(sql)) {
    setWindowTitle(titulo);
    DBGrid1 = rejilla();
    BtnAnadir = agregarBoton(u"BtnAnadir"_s, u"&Añadir "_s + cosa, [this] { BtnAnadirClick(); });
    BtnModificar = agregarBoton(u"BtnModificar"_s, u"&Modificar "_s + cosa, [this] { BtnModificarClick(); });
    BtnBorrar = agregarBoton(u"BtnBorrar"_s, u"&Borrar "_s + cosa, [this] { BtnBorrarClick(); });
    // The list is read from the constructor, so m_ctx and m_sql must already be set, which the
    // initialiser list does before this body.
    leerLista();
}

void CatalogoFinanzas::leerLista(qint64 ir) {
    leer(m_ctx.db, m_sql, {}, ir);
}

ListaMovimientos::ListaMovimientos(Contexto contexto, Forma forma, QWidget* parent)
    : PanelLista(forma.nombre, u"DBGrid1"_s, forma.columnas, forma.principal, parent)
    , m_ctx(std::move(contexto))
    , m_forma(std::move(forma)) {
    setWindowTitle(m_forma.titulo);
    QMovimientos = modelo();
    DBGrid1 = rejilla();
    Filtro = new PanelFiltro(m_forma.conTitulo, m_forma.grupo, m_forma.texto, this);
    // Inserted at index 0 of the column, so the filter sits above the button row and the grid.
    columna()->insertWidget(0, Filtro);
    BtnAnadir = agregarBoton(u"BtnAnadir"_s, u"&Añadir Movimiento"_s, [this] { BtnAnadirClick(); });
    BtnModificar =
        agregarBoton(u"BtnModificar"_s, u"&Modificar Movimiento"_s, [this] { BtnModificarClick(); });
    BtnBorrar = agregarBoton(u"BtnBorrar"_s, u"&Borrar Movimiento"_s, [this] { BtnBorrarClick(); });
    BtnImprimir = agregarBoton(u"BtnImprimir"_s, u"&Imprimir"_s, [this] { BtnImprimirClick(); });
    // Each row's colour comes from its `tipo` field: Retiro gets the expense colour, any other
    // value the income colour.
    QMovimientos->colorFila = [](const ModeloLista& m, int fila) {
        return m.valor(fila, u"tipo"_s).toInt() == Retiro ? colorEgreso() : colorIngreso();
    };

    connect(Filtro, &PanelFiltro::cambiado, this, &ListaMovimientos::filtrar);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { BtnModificarClick(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListaMovimientos::ordenar);

    // The group choices are loaded before the first filtrar, so the panel's filter is read with
    // its choices already in place.
    protegido(this, [this] { Filtro->setGrupos(m_forma.grupos(m_ctx.db)); });
    filtrar();
}

void ListaMovimientos::filtrar() {
    protegido(this, [this] {
        // A new filter always resets the order to the date column, newest first, but leaves
        // m_descendente as the last header click left it.
        m_consulta = m_forma.consulta(m_ctx.db, Filtro->filtro());
        m_orden = m_forma.orden(m_forma.columnaFecha, true);
        leerLista();
    });
}

void ListaMovimientos::leerLista() {
    leer(m_ctx.db, m_consulta.sql + m_orden, m_consulta.params);
}

bool ListaMovimientos::confirmarBorrado(const QString& pregunta) {
    const QModelIndex actual = DBGrid1->currentIndex();
    // With no current row, nothing is asked and the answer is false.
    if (!actual.isValid())
        return false;
    DBGrid1->scrollTo(actual);
    // The movement as its row shows it: date, amount, then its text.
    QStringList partes;
    const auto texto = [&](int columna) {
        const QString t = QMovimientos->index(actual.row(), columna).data().toString().trimmed();
        if (!t.isEmpty())
            partes << t;
    };
    texto(m_forma.columnaFecha);
    for (int c = 0; c < m_forma.columnas.size(); ++c)
        if (m_forma.columnas[c].formato == ModeloLista::Formato::Dinero)
            texto(c);
    for (int c = 0; c < m_forma.columnas.size(); ++c)
        if (m_forma.columnas[c].campo == m_forma.principal)
            texto(c);
    return vt::ui::dialogs().question(this, pregunta + u"\n\n"_s + partes.join(u"  "_s));
}

// The direction flips after every click, whichever column it lands on: the first click sorts
// descending, and clicking A then B gives A descending, then B ascending.
void ListaMovimientos::ordenar(int columna) {
    m_orden = m_forma.orden(columna, m_descendente);
    m_descendente = !m_descendente;
    leerLista();
}

// Prints the statement the grid last ran, with its order, not a fresh reading of the filter panel.
void ListaMovimientos::BtnImprimirClick() {
    protegido(this, [this] {
        mostrarReporte(m_forma.plantilla,
                       {m_forma.datos(m_ctx.db, {m_consulta.sql + m_orden, m_consulta.params})}, this);
    });
}

DialogoFinanzas::DialogoFinanzas(Contexto contexto, const QString& nombre, const QString& titulo,
                                 QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(nombre);
    setWindowTitle(titulo);
    BtnAceptar = boton(this, u"BtnAceptar"_s, u"&Aceptar"_s);
    BtnAceptar->setDefault(true);
    BtnCancelar = boton(this, u"BtnCancelar"_s, u"&Cancelar"_s);
    // Only Cancelar is connected here; what Aceptar does is left to each dialog.
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* DialogoFinanzas::caja(const QString& nombre) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nombre);
    return e;
}

QLineEdit* DialogoFinanzas::cajaNumeros(const QString& nombre, bool decimales) {
    QLineEdit* e = caja(nombre);
    soloNumeros(e, decimales);
    return e;
}

QDateTimeEdit* DialogoFinanzas::fechaHora(const QString& nombre) {
    auto* d = new QDateTimeEdit(vt::clock::now(), this);
    d->setObjectName(nombre);
    vt::ui::cajaFecha(d);
    return d;
}

QRadioButton* DialogoFinanzas::opcion(const QString& nombre, const QString& texto) {
    auto* r = new QRadioButton(texto, this);
    r->setObjectName(nombre);
    return r;
}

QHBoxLayout* DialogoFinanzas::conUnidad(const QString& antes, QLineEdit* caja, const QString& despues) {
    auto* h = new QHBoxLayout;
    if (!antes.isEmpty())
        h->addWidget(new QLabel(antes, this));
    h->addWidget(caja);
    if (!despues.isEmpty())
        h->addWidget(new QLabel(despues, this));
    return h;
}

QHBoxLayout* DialogoFinanzas::enFila(const QList<QWidget*>& controles) {
    auto* h = new QHBoxLayout;
    for (QWidget* w : controles)
        h->addWidget(w);
    return h;
}

// Creates the dialog's top layout, so it belongs after the form is complete and is called once, as
// a widget takes a single top layout.
void DialogoFinanzas::terminar(QLayout* form) {
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(botones);
}

} // namespace purchasing::forms
