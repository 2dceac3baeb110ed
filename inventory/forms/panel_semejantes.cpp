/*
 * Shows and edits the further vehicle applications of one product on two pages of a stacked
 * widget: a read-only table, and an entry form with three cascading list boxes and two text boxes.
 * mostrar sets the product and rereads the table, and agregar clears the form and shows it.
 * aceptar stores the entry and, once it is stored, rereads and returns to the table; borrar
 * deletes the selected row after a confirmation. The event filter refills the list boxes as they
 * are entered, clears unmatched text when they lose focus, and moves through the form on Enter.
 */
#include "inventory/forms/panel_semejantes.h"

#include "inventory/forms/ayuda.h"
#include "inventory/semejantes.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/list_choice.h"
#include "platform/ui/tamanos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace inventory::forms {
namespace {

// The row chosen in a list box; none when its text is not one of its rows.
std::optional<qint64> elegido(const QComboBox* caja) {
    // chosenRow gives a negative row when none is chosen; a chosen row's item data holds its Id.
    const int i = vt::ui::chosenRow(caja);
    return i >= 0 ? std::optional<qint64>(caja->itemData(i).toLongLong()) : std::nullopt;
}

// Refills a list box from a query, binding one parameter only when its name is given (the brand
// query takes none).
void llenar(QComboBox* caja, const QSqlDatabase& db, const QString& sql, const QString& nombre,
            const QString& parametro = {}, qint64 valor = 0) {
    vt::db::Query q(db, sql);
    if (!parametro.isEmpty())
        q.bind(parametro, valor);
    q.exec();
    // Signals stay blocked while the box is cleared and refilled, and the earlier choice is read
    // before clear() loses it.
    const QSignalBlocker bloqueo(caja);
    const std::optional<qint64> antes = elegido(caja);
    caja->clear();
    while (q.next())
        caja->addItem(q.text(nombre), q.integer(u"Id"_s));
    // The row chosen before stays chosen (by its Id: two rows may share a text).
    if (antes)
        vt::ui::chooseById(caja, *antes);
    else
        caja->setCurrentIndex(-1);
    // When nothing ends up chosen, leftover typed text is cleared too.
    if (caja->currentIndex() < 0)
        caja->clearEditText();
}

} // namespace

PanelSemejantes::PanelSemejantes(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"PanelSemejantes"_s);
    // Five columns, in the order releer fills them.
    QSemejantes = new QTableWidget(0, 5, this);
    QSemejantes->setObjectName(u"QSemejantes"_s);
    QSemejantes->setHorizontalHeaderLabels({u"Marca"_s, u"Modelo"_s, u"Año"_s, u"Parte"_s, u"Motor"_s});
    // Rows cannot be edited and only one can be selected; borrar takes the first selected row.
    QSemejantes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QSemejantes->setSelectionBehavior(QAbstractItemView::SelectRows);
    QSemejantes->setSelectionMode(QAbstractItemView::SingleSelection);
    QSemejantes->verticalHeader()->hide();
    // The part and the engine show whole (the list's own captions are short).
    vt::ui::anchoColumna(QSemejantes, 3, u"Balata delantera"_s);
    vt::ui::anchoColumna(QSemejantes, 4, u"V8 5.3L"_s);

    // Editable list boxes that never add typed text as an item; the filter watches both the box
    // and its edit line.
    auto lista = [this](const QString& nombre) {
        auto* c = new QComboBox(this);
        c->setObjectName(nombre);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        return c;
    };
    CmbMarca2 = lista(u"CmbMarca2"_s);
    cmbmodelo2 = lista(u"cmbmodelo2"_s);
    CmbMotor2 = lista(u"CmbMotor2"_s);
    // Watched for Enter, which in this box and in Parte clicks Aceptar.
    txtanos2 = new QLineEdit(this);
    txtanos2->setObjectName(u"txtanos2"_s);
    txtanos2->installEventFilter(this);
    TxtParte2 = new QLineEdit(this);
    TxtParte2->setObjectName(u"TxtParte2"_s);
    TxtParte2->installEventFilter(this);
    BitBtn10 = new QPushButton(u"Aceptar"_s, this);
    BitBtn10->setObjectName(u"BitBtn10"_s);

    auto* entrada = new QWidget(this);
    auto* f = new QFormLayout(entrada);
    f->addRow(u"Marca:"_s, CmbMarca2);
    f->addRow(u"Modelo:"_s, cmbmodelo2);
    f->addRow(u"Motor:"_s, CmbMotor2);
    f->addRow(u"Años:"_s, txtanos2);
    f->addRow(u"Parte:"_s, TxtParte2);
    f->addRow(BitBtn10);
    // Page 0 holds the table and page 1 the entry form; capturando tests for page 1.
    Paginas = new QStackedWidget(this);
    Paginas->addWidget(QSemejantes);
    Paginas->addWidget(entrada);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(Paginas);

    connect(BitBtn10, &QPushButton::clicked, this, [this] { aceptar(); });
}

void PanelSemejantes::mostrar(const QString& producto) {
    m_producto = producto;
    releer();
}

// Rows are cleared first, so with no product the table stays empty; each row keeps the
// application's Id in its first cell for borrar.
void PanelSemejantes::releer() {
    QSemejantes->setRowCount(0);
    if (m_producto.isEmpty())
        return;
    vt::db::Query q(m_ctx.db, sqlSemejantes());
    q.bind(u"producto"_s, m_producto).exec();
    while (q.next()) {
        const int fila = QSemejantes->rowCount();
        QSemejantes->insertRow(fila);
        const QString columnas[] = {u"Marca"_s, u"Modelo"_s, u"Ano"_s, u"Parte"_s, u"NomMotor"_s};
        for (int c = 0; c < 5; ++c)
            QSemejantes->setItem(fila, c, new QTableWidgetItem(q.text(columnas[c])));
        QSemejantes->item(fila, 0)->setData(Qt::UserRole, q.integer(u"Id"_s));
    }
}

bool PanelSemejantes::capturando() const {
    return Paginas->currentIndex() == 1;
}

// The list boxes lose both their choice and their text; the form opens with focus on Parte.
void PanelSemejantes::agregar() {
    for (QComboBox* c : {CmbMarca2, cmbmodelo2, CmbMotor2}) {
        c->setCurrentIndex(-1);
        c->clearEditText();
    }
    txtanos2->clear();
    TxtParte2->clear();
    Paginas->setCurrentIndex(1);
    TxtParte2->setFocus();
    reiniciarEnvia();
}

void PanelSemejantes::ocultarCaptura() {
    Paginas->setCurrentIndex(0);
}

// Marca, modelo and motor are left empty when their text matches no row.
void PanelSemejantes::aceptar() {
    Semejante s;
    s.producto = m_producto;
    s.marca = elegido(CmbMarca2);
    s.modelo = elegido(cmbmodelo2);
    s.motor = elegido(CmbMotor2);
    s.ano = txtanos2->text();
    s.parte = TxtParte2->text();
    // listo turns true only when agregarSemejante returns normally; otherwise the form stays open
    // with what was typed.
    bool listo = false;
    protegido(this, [&] {
        agregarSemejante(m_ctx.db, s);
        listo = true;
        releer();
    });
    if (!listo)
        return;
    ocultarCaptura();
    reiniciarEnvia();
}

// Does nothing without a selection; the Id comes from the first cell of the selected row.
void PanelSemejantes::borrar() {
    const auto seleccion = QSemejantes->selectionModel()->selectedRows();
    if (seleccion.isEmpty())
        return;
    const qint64 id = QSemejantes->item(seleccion.first().row(), 0)->data(Qt::UserRole).toLongLong();
    if (!vt::ui::dialogs().question(this, mensaje::borrarSemejante()))
        return;
    protegido(this, [&] { borrarSemejante(m_ctx.db, id); });
    reiniciarEnvia();
    // A failure of the reread is ignored.
    try {
        releer();
    } catch (const vt::DbError&) {
    }
}

bool PanelSemejantes::eventFilter(QObject* objeto, QEvent* e) {
    // An editable list box gets its keys and focus through its edit line.
    QObject* watched = objeto;
    if (auto* linea = qobject_cast<QLineEdit*>(objeto); linea && qobject_cast<QComboBox*>(linea->parent()))
        watched = linea->parent();
    auto* caja = qobject_cast<QComboBox*>(watched);
    // When entersBox holds for a list box, it is refilled: brands always, models only when a brand
    // is chosen and filtered by its Id, engines only when a model is chosen and filtered by its
    // Id.
    if (vt::ui::entersBox(e) && caja) {
        protegido(this, [&] {
            if (caja == CmbMarca2)
                llenar(CmbMarca2, m_ctx.db,
                       u"SELECT * FROM tblcat_marcas ORDER BY "_s + vt::db::nameOrder(u"Marca"_s),
                       u"Marca"_s);
            else if (caja == cmbmodelo2 && elegido(CmbMarca2))
                llenar(cmbmodelo2, m_ctx.db,
                       u"SELECT * FROM tblcat_modelos WHERE Marca = :marca ORDER BY Modelo"_s, u"Modelo"_s,
                       u"marca"_s, *elegido(CmbMarca2));
            else if (caja == CmbMotor2 && elegido(cmbmodelo2))
                llenar(CmbMotor2, m_ctx.db,
                       u"SELECT * FROM tblcat_motores WHERE Modelo = :modelo ORDER BY Motor"_s, u"Motor"_s,
                       u"modelo"_s, *elegido(cmbmodelo2));
        });
    } else if (e->type() == QEvent::FocusOut && caja && !elegido(caja)) {
        // Leaving a list box whose text matches no row clears it, so no unmatched text remains.
        caja->setCurrentIndex(-1);
        caja->clearEditText();
    } else if (e->type() == QEvent::KeyPress) {
        // Enter walks Marca, Modelo, Motor, Años; in Años or Parte it clicks Aceptar, and Enter
        // elsewhere is passed on.
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (watched == CmbMarca2)
                cmbmodelo2->setFocus();
            else if (watched == cmbmodelo2)
                CmbMotor2->setFocus();
            else if (watched == CmbMotor2)
                txtanos2->setFocus();
            else if (watched == txtanos2 || watched == TxtParte2)
                BitBtn10->click();
            else
                return QWidget::eventFilter(objeto, e);
            // A handled Enter is consumed here.
            return true;
        }
    }
    return QWidget::eventFilter(objeto, e);
}

} // namespace inventory::forms
