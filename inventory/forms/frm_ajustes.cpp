/*
 * Puts inventory::ajustes on screen in three windows. TFrmAjustes shows the listing in a
 * twelve-column model filled a page at a time as the user scrolls; it keeps the last search or
 * sort in m_filtro, m_texto and m_orden so that every reread repeats it, and it writes each edited
 * cell back on its own. TFrmAjustesRapidos, a single dialog reached through a global pointer,
 * looks a code up and then overwrites that product's stock. TFrmAjustesPrecios collects a family,
 * an action and a percentage for the bulk price change, and every window shows failures through
 * the local protegido.
 */
#include "inventory/forms/frm_ajustes.h"

#include "core/forms/commands.h"
#include "core/mercancias.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/number_delegate.h"
#include "platform/ui/paginas.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;
using namespace inventory::ajustes;
using inventory::forms::Contexto;

// QPointer turns null when the dialog is destroyed, which the "Ajustes Rápidos" button checks.
QPointer<TFrmAjustesRapidos> FrmAjustesRapidos;

namespace {

// Shows what a handler could not do; no exception leaves an event handler.
template <typename F> void protegido(QWidget* w, F&& f) {
    try {
        f();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(w, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcInventory) << e.text();
        vt::ui::dialogs().error(w, e);
    }
}

// Model columns; the header labels and the cells appended in leerPagina follow this same order.
enum Col { CId, CFamilia, CParte, CMarca, CModelo, CAno, CExistencia, CCosto, CPrecio, CCp, CCb, CCo };

} // namespace

namespace inventory::forms {
void crearFrmAjustesRapidos(Contexto contexto, QWidget* parent) {
    FrmAjustesRapidos = new TFrmAjustesRapidos(std::move(contexto), parent);
}
} // namespace inventory::forms

TFrmAjustes::TFrmAjustes(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmAjustes"_s);
    setWindowTitle(u"Ajustes de Inventarios"_s);
    TxtCodigo = new QLineEdit(this);
    TxtNombre = new QLineEdit(this);
    BtnCodigo = new QPushButton(u"Buscar"_s, this);
    BtnNombre = new QPushButton(u"Buscar"_s, this);
    BtnAjustesRapidos = new QPushButton(u"Ajustes Rápidos"_s, this);
    BtnPrecios = new QPushButton(u"Ajuste de Precios en Masa"_s, this);
    DBGrid1 = new QTableView(this);
    // Twelve columns, matching Col.
    QAjustes = new QStandardItemModel(0, 12, this);
    QAjustes->setHorizontalHeaderLabels({u"Código Interno"_s, u"Familia"_s, u"Parte"_s, u"Marca"_s,
                                         u"Modelo"_s, u"Año"_s, u"Existencia"_s, u"Costo"_s, u"Precio"_s,
                                         u"Codigo Parte"_s, u"Codigo De Barras"_s, u"Codigo Original"_s});
    DBGrid1->setModel(QAjustes);
    // Stock with its decimals when it has any; cost and price with up to four.
    DBGrid1->setItemDelegateForColumn(CExistencia, new vt::ui::NumberDelegate(4, 0, true, DBGrid1));
    DBGrid1->setItemDelegateForColumn(CCosto, new vt::ui::NumberDelegate(4, 2, false, DBGrid1));
    DBGrid1->setItemDelegateForColumn(CPrecio, new vt::ui::NumberDelegate(4, 2, false, DBGrid1));

    auto* barra = new QHBoxLayout;
    barra->addWidget(new QLabel(u"Código"_s, this));
    barra->addWidget(TxtCodigo);
    barra->addWidget(BtnCodigo);
    barra->addWidget(new QLabel(u"Nombre"_s, this));
    barra->addWidget(TxtNombre);
    barra->addWidget(BtnNombre);
    barra->addWidget(BtnAjustesRapidos);
    barra->addWidget(BtnPrecios);
    auto* l = new QVBoxLayout(this);
    l->addLayout(barra);
    l->addWidget(DBGrid1);

    // Typing in one search box empties the other, so the boxes show only the search that will run.
    connect(TxtCodigo, &QLineEdit::textEdited, this, [this] { TxtNombre->clear(); });
    connect(TxtNombre, &QLineEdit::textEdited, this, [this] { TxtCodigo->clear(); });
    auto porCodigo = [this] { buscar(Filtro::Codigo, TxtCodigo->text()); };
    auto porNombre = [this] { buscar(Filtro::Nombre, TxtNombre->text()); };
    connect(TxtCodigo, &QLineEdit::returnPressed, this, porCodigo);
    connect(BtnCodigo, &QPushButton::clicked, this, porCodigo);
    connect(TxtNombre, &QLineEdit::returnPressed, this, porNombre);
    connect(BtnNombre, &QPushButton::clicked, this, porNombre);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmAjustes::ordenar);
    // Filling the model also emits itemChanged; m_llenando keeps those emissions from being
    // written back as edits.
    connect(QAjustes, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_llenando)
            celdaCambiada(item->row(), item->column());
    });
    // Moving to another row runs core::saveMercancias, as a stored cell does.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { datosCambiados(); });
    connect(BtnAjustesRapidos, &QPushButton::clicked, this, [] {
        if (FrmAjustesRapidos)
            FrmAjustesRapidos->exec();
    });
    // Each click opens a new price window with a copy of this context.
    connect(BtnPrecios, &QPushButton::clicked, this,
            [this] { core::forms::showChild(new TFrmAjustesPrecios(m_ctx)); });
    // Scrolling toward the end asks leerPagina for the next page.
    m_paginas = new vt::ui::PaginasAlDesplazar(DBGrid1, [this] { return leerPagina(); });
    leer();
    // Activating the window rereads the listing so changes made elsewhere show up.
    vt::ui::onActivation(this, [this] { leer(); });
}

// A search always restarts in key order, and leer(false) keeps the current row only when the first
// page holds it.
void TFrmAjustes::buscar(Filtro filtro, const QString& texto) {
    m_filtro = filtro;
    m_texto = texto;
    m_orden = Orden::Id;
    leer(false);
}

// Only the key and the name columns sort; clicks on the numeric or code headers are ignored.
// Sorting drops the search, so every product is listed.
void TFrmAjustes::ordenar(int columna) {
    static const QHash<int, Orden> ordenes{{CId, Orden::Id},           {CParte, Orden::Parte},
                                           {CFamilia, Orden::Familia}, {CMarca, Orden::Marca},
                                           {CModelo, Orden::Modelo},   {CAno, Orden::Ano}};
    if (!ordenes.contains(columna))
        return;
    m_filtro = Filtro::Todos;
    m_texto.clear();
    m_orden = ordenes.value(columna);
    leer(false);
}

void TFrmAjustes::leer(bool hastaElActual) {
    // The current key is taken before the model is emptied, since emptying loses it.
    const int fila = DBGrid1->currentIndex().row();
    const QString actual = fila >= 0 ? QAjustes->item(fila, CId)->text() : QString();
    m_paginas->empezar([this] {
        m_hayMas = true;
        m_llenando = true;
        // Emptying the model is flagged like the filling, and m_hayMas reopens paging for the new
        // listing.
        QAjustes->setRowCount(0);
        m_llenando = false;
    });
    // Back to the row that was current: read on to where it was, and a page
    // further when it moved down (rows added before it). A new order or search
    // has it current only when its first page holds it.
    if (!actual.isEmpty()) {
        // Example: with row 450 current and 200-row pages, pages are read until the model holds
        // 600 rows, the first count above 450.
        while (hastaElActual && m_hayMas && QAjustes->rowCount() <= fila)
            leerPagina();
        auto volver = [&] {
            // Rows are matched by key, and the Parte cell, the first editable one, becomes
            // current.
            for (int r = 0; r < QAjustes->rowCount(); ++r)
                if (QAjustes->item(r, CId)->text() == actual) {
                    DBGrid1->setCurrentIndex(QAjustes->index(r, CParte));
                    return true;
                }
            return false;
        };
        if (!volver() && hastaElActual && m_hayMas) {
            leerPagina();
            volver();
        }
    }
    datosCambiados();
}

// Appends at offset rowCount() and reports whether another page may follow.
bool TFrmAjustes::leerPagina() {
    if (!m_hayMas)
        return false;
    // Cleared before reading, so a failed read, which protegido swallows, stops further paging.
    m_hayMas = false;
    protegido(this, [&] {
        const QList<FilaAjuste> filas =
            listar(m_ctx.db, m_filtro, m_texto, m_orden, QAjustes->rowCount(), kPagina);
        m_llenando = true;
        for (const FilaAjuste& f : filas) {
            QList<QStandardItem*> fila;
            auto celda = [&](const QVariant& v, bool editable) {
                auto* i = new QStandardItem;
                // The raw value is kept in EditRole, so the delegates and the editors receive
                // numbers, not text.
                i->setData(v, Qt::EditRole);
                i->setEditable(editable);
                fila << i;
            };
            celda(f.id, false);
            celda(f.familia, false);
            celda(f.parte, true);
            celda(f.marca, false);
            celda(f.modelo, false);
            celda(f.ano, false);
            celda(f.existencia, true);
            celda(f.costo, true);
            celda(f.precio, true);
            celda(f.codigoParte, true);
            celda(f.codigoDeBarras, true);
            celda(f.codigoOriginal, true);
            QAjustes->appendRow(fila);
        }
        m_llenando = false;
        // A full page means more may follow: 200 rows keep paging open, 137 close it; when the
        // total is an exact multiple of 200, one further read returns nothing.
        m_hayMas = filas.size() == kPagina;
    });
    return m_hayMas;
}

void TFrmAjustes::celdaCambiada(int r, int c) {
    // Maps the editable columns to fields; the read-only columns are absent and return at once.
    static const QHash<int, Campo> campos{{CParte, Campo::Parte},      {CExistencia, Campo::Existencia},
                                          {CCosto, Campo::Costo},      {CPrecio, Campo::Precio},
                                          {CCp, Campo::CodigoParte},   {CCb, Campo::CodigoDeBarras},
                                          {CCo, Campo::CodigoOriginal}};
    if (!campos.contains(c))
        return;
    // Only the cell the user changed is written. A value the database refuses
    // is left as typed; the listing reread shows what is stored.
    try {
        // The key comes from the row's own CId cell, so the write goes to the product shown even
        // after a sort.
        guardarCampo(m_ctx.db, QAjustes->item(r, CId)->data(Qt::EditRole).toString(), campos.value(c),
                     QAjustes->item(r, c)->data(Qt::EditRole));
    } catch (const vt::DbError& e) {
        qCWarning(lcInventory) << "adjustment not stored:" << e.text();
    }
    datosCambiados();
}

// Errors from the snapshot are shown, not thrown.
void TFrmAjustes::datosCambiados() {
    protegido(this, [&] { core::saveMercancias(m_ctx.db); });
}

TFrmAjustesRapidos::TFrmAjustesRapidos(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmAjustesRapidos"_s);
    setWindowTitle(u"Ajustes Rápidos"_s);
    TxtCodigo = new QLineEdit(this);
    TxtFisico = new QLineEdit(this);
    LblParte = new QLabel(this);
    LblLogico = new QLabel(this);
    BtnActualizar = new QPushButton(u"Actualizar"_s, this);
    // Keeps Enter in a box from also pressing the dialog's default button, which would run
    // actualizar from the code box or a second time.
    BtnActualizar->setAutoDefault(false);
    auto* l = new QFormLayout(this);
    l->addRow(u"Código"_s, TxtCodigo);
    l->addRow(u"Parte"_s, LblParte);
    l->addRow(u"Lógico"_s, LblLogico);
    l->addRow(u"Físico"_s, TxtFisico);
    l->addRow(BtnActualizar);

    // Enter looks the code up at once and, when found, moves to "Físico";
    // leaving the box looks it up too, once for the same text.
    connect(TxtCodigo, &QLineEdit::textEdited, this, [this] { m_buscado.reset(); });
    connect(TxtCodigo, &QLineEdit::editingFinished, this, &TFrmAjustesRapidos::buscar);
    // Enter fires both returnPressed and editingFinished; whichever runs second finds m_buscado
    // equal and returns.
    connect(TxtCodigo, &QLineEdit::returnPressed, this, [this] {
        buscar();
        if (m_id)
            TxtFisico->setFocus();
    });
    connect(TxtFisico, &QLineEdit::returnPressed, this, &TFrmAjustesRapidos::actualizar);
    connect(BtnActualizar, &QPushButton::clicked, this, &TFrmAjustesRapidos::actualizar);
}

void TFrmAjustesRapidos::buscar() {
    const QString codigo = TxtCodigo->text();
    // An empty code does nothing; a repeated code is not looked up twice.
    if (codigo.isEmpty() || m_buscado == codigo)
        return;
    // Set before the lookup, so a code that fails or is missing is not retried until it is edited.
    m_buscado = codigo;
    protegido(this, [&] {
        const auto c = buscarConteo(m_ctx.db, codigo);
        if (!c) {
            // Without m_id, actualizar does nothing until a code is found.
            m_id.reset();
            LblParte->clear();
            LblLogico->clear();
            vt::ui::dialogs().information(this, u"El código no existe, gracias"_s);
            TxtCodigo->setFocus();
            return;
        }
        m_id = c->id;
        LblParte->setText(c->etiqueta);
        LblLogico->setText(QLocale().toString(c->existencia));
    });
}

// A non-numeric count makes actualizarExistencia throw; protegido shows it, and the throw skips
// the clearing, so the typed values stay.
void TFrmAjustesRapidos::actualizar() {
    if (!m_id)
        return;
    protegido(this, [&] {
        actualizarExistencia(m_ctx.db, *m_id, TxtFisico->text());
        m_id.reset();
        m_buscado.reset();
        // On success every field is emptied and focus returns to the code for the next count.
        TxtCodigo->clear();
        TxtFisico->clear();
        LblParte->clear();
        LblLogico->clear();
        TxtCodigo->setFocus();
    });
}

TFrmAjustesPrecios::TFrmAjustesPrecios(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmAjustesPrecios"_s);
    setWindowTitle(u"Modificación masiva de precios"_s);
    CmbFamilia = new QComboBox(this);
    CmbAccion = new QComboBox(this);
    CmbAccion->addItems({u"Aumentar"_s, u"Decrementar"_s});
    // No action is preselected; unless one is chosen, ajustarPrecios receives none and refuses.
    CmbAccion->setCurrentIndex(-1);
    TxtPorcentaje = new QLineEdit(this);
    // Percentages from 0 to 1,000,000 with up to four decimals; the direction comes from the
    // action, not from a sign.
    TxtPorcentaje->setValidator(new QDoubleValidator(0, 1e6, 4, TxtPorcentaje));
    BtnAplicar = new QPushButton(u"Aplicar"_s, this);
    auto* l = new QFormLayout(this);
    l->addRow(u"Seleccionar Familia"_s, CmbFamilia);
    l->addRow(u"Seleccionar Acción"_s, CmbAccion);
    auto* p = new QHBoxLayout;
    p->addWidget(TxtPorcentaje);
    p->addWidget(new QLabel(u"%"_s, this));
    l->addRow(u"Porcentaje"_s, p);
    l->addRow(BtnAplicar);

    protegido(this, [&] {
        vt::db::Query q(m_ctx.db, u"SELECT Id, Familia FROM tblcat_familias ORDER BY "_s +
                                      vt::db::nameOrder(u"Familia"_s));
        q.exec();
        // Each item carries the family's Id, which aplicar passes on.
        while (q.next())
            CmbFamilia->addItem(q.text(u"Familia"_s), q.integer(u"Id"_s));
    });
    // No family is preselected, so the user must choose one.
    CmbFamilia->setCurrentIndex(-1);
    connect(BtnAplicar, &QPushButton::clicked, this, &TFrmAjustesPrecios::aplicar);
}

void TFrmAjustesPrecios::aplicar() {
    if (!vt::ui::dialogs().question(this,
                                    u"Estas seguro de querer aplicar la modificación de los precios? El "
                                    u"cambio se llevará a cabo en los 5 precios!!!!"_s))
        return;
    protegido(this, [&] {
        const std::optional<qint64> familia =
            CmbFamilia->currentIndex() >= 0 ? std::optional<qint64>(CmbFamilia->currentData().toLongLong())
                                            : std::nullopt;
        // Index 0 is Aumentar because of the order given to addItems; any other chosen index means
        // Decrementar.
        const std::optional<Accion> accion =
            CmbAccion->currentIndex() < 0
                ? std::nullopt
                : std::optional<Accion>(CmbAccion->currentIndex() == 0 ? Accion::Aumentar
                                                                       : Accion::Decrementar);
        // The percentage goes as text; ajustarPrecios checks it, and the success message shows
        // only when nothing threw.
        ajustarPrecios(m_ctx.db, familia, accion, TxtPorcentaje->text());
        vt::ui::dialogs().information(this, u"Se ha realizado el cambio"_s);
    });
}
