/*
 * The shared pieces of the finance screens: a context taken from the main window, a read-only list
 * model over a query, a grid built on that model, combo-box helpers that keep Ids by position, the
 * report preview, and the filter panel. ModeloLista maps each shown column to its place in the
 * query whenever a query's columns are read, and caches each name lookup so the grid and valor()
 * can read fields by name. rejilla() connects a grid to such a model and puts it on a row after
 * each new reading. llenarLista, elegirPorId and idElegido share a QList<qint64> whose positions
 * match the combo entries, so the two must be filled together. PanelFiltro gathers its widgets
 * into a Filtro and emits cambiado() on each change.
 */
#include "purchasing/forms/finanzas_forms.h"

#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/fechas.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/caja_fecha.h"
#include "platform/ui/paginas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlRecord>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace purchasing::forms {

// With no main window the context keeps its defaults: a default-constructed connection and the
// test that allows every module.
Contexto contextoPrincipal() {
    Contexto c;
    if (!FrmMain)
        return c;
    c.db = FrmMain->Cnn;
    // The lambda tests FrmMain on each call, so a permission asked for after the main window is
    // gone answers false.
    c.activado = [](int modulo) { return FrmMain && FrmMain->Activado(modulo); };
    return c;
}

ModeloLista::ModeloLista(QList<Columna> columnas, QObject* parent)
    : vt::db::ModeloPaginado(parent)
    , m_columnas(std::move(columnas)) {}

// Binds each entry of params by its key, then loads every row at once through cargarTodo.
void ModeloLista::ejecutar(const QSqlDatabase& db, const QString& sql, const QVariantMap& params) {
    vt::db::Query q(db, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec(); // a failure leaves the list as it was
    cargarTodo(q.raw());
}

// Hands the paged loading of the base model a page size of kFilasPorPagina, 250 rows.
void ModeloLista::ejecutarPorPaginas(const QSqlDatabase& db, const QString& sql, const QVariantMap& params) {
    cargar(db, sql, params, kFilasPorPagina);
}

// Runs each time a query's columns are known. The name cache is cleared first because a new
// statement may put the same field at another position. Then each shown column gets its position
// in this query, in the same order as m_columnas.
void ModeloLista::columnasLeidas() {
    m_buscados.clear();
    m_posiciones.clear();
    for (const Columna& c : std::as_const(m_columnas))
        m_posiciones.append(posicion(c.campo));
}

// Asks columna() at most once per name and reading, and remembers the answer, whatever it is. The
// hash is mutable so that const readers such as valor() and data() can fill it.
int ModeloLista::posicion(const QString& campo) const {
    const auto hallado = m_buscados.constFind(campo);
    if (hallado != m_buscados.constEnd())
        return hallado.value();
    const int i = columna(campo);
    m_buscados.insert(campo, i);
    return i;
}

QVariant ModeloLista::valor(int fila, const QString& campo) const {
    // By the query's own columns (the grid shows only some of them).
    return vt::db::ModeloPaginado::valor(fila, posicion(campo));
}

int ModeloLista::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columnas.size());
}

// Indexes outside the shown columns or the read rows give nothing. A background is given only when
// colorFila is set and returns a valid colour, so an invalid colour leaves the default brush.
// Apart from that, only the display role has a value, and a null field shows as an empty text.
QVariant ModeloLista::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= m_columnas.size() || index.row() >= rowCount())
        return {};
    if (role == Qt::BackgroundRole && colorFila) {
        const QColor c = colorFila(*this, index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return {};
    const Columna& c = m_columnas[index.column()];
    // Before the first columnasLeidas the position list can be shorter than the columns, so -1
    // stands for an unknown position here.
    const int i = index.column() < m_posiciones.size() ? m_posiciones[index.column()] : -1;
    const QVariant v = vt::db::ModeloPaginado::valor(index.row(), i);
    if (v.isNull())
        return QString();
    switch (c.formato) {
    // Money columns hold whole units in the database and are turned into a currency text here.
    // Dates and date-times are converted from their stored form first.
    case Formato::Dinero:
        return vt::Money::fromUnits(v.toLongLong()).toCurrencyString();
    case Formato::Fecha:
        return vt::fechas::texto(vt::db::fromDbValue(v).date());
    case Formato::FechaHora:
        return vt::fechas::textoHora(vt::db::fromDbValue(v));
    case Formato::Texto:
        break;
    }
    return v.toString();
}

// Horizontal display titles come from the column list. Every other section, orientation or role is
// left to the base class.
QVariant ModeloLista::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columnas.size())
        return m_columnas[section].titulo;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Rows are selected whole and one at a time, and no cell can be edited, because changes go through
// the screens' own dialogs.
QTableView* rejilla(QWidget* parent, const QString& nombre, ModeloLista* modelo) {
    auto* g = new QTableView(parent);
    g->setObjectName(nombre);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    // Its pages as the grid needs them; a list read again keeps its row.
    vt::ui::paginar(g);
    // As a list always stands on a row: the first one after a new reading.
    QObject::connect(modelo, &QAbstractItemModel::modelReset, g, [g, modelo] {
        if (!g->currentIndex().isValid() && modelo->rowCount() > 0)
            g->setCurrentIndex(modelo->index(0, 0));
    });
    return g;
}

// The field is read from the query row, so it works even for a column the grid hides. A result of
// 0 means there is no current row.
qint64 idActual(const QTableView* grid, const ModeloLista* modelo, const QString& campo) {
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? modelo->valor(i.row(), campo).toLongLong() : 0;
}

QPushButton* boton(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    return b;
}

// A negative amount is negated first, so the box never shows a sign. The dot in the two-decimal
// text is then replaced by the locale's separator.
QString textoCantidad(vt::Money cantidad) {
    return (cantidad < vt::Money() ? -cantidad : cantidad)
        .toString(2)
        .replace(u'.', QLocale().decimalPoint());
}

// The separator is escaped because a dot is special in a pattern. QRegularExpressionValidator
// matches the whole input, so with decimales it takes "", "12", "12," and "12,5" (on a comma
// locale) but not a second separator or a minus sign. The validator is a child of the box and is
// deleted with it.
void soloNumeros(QLineEdit* caja, bool decimales) {
    const QString sep = QRegularExpression::escape(QLocale().decimalPoint());
    const QString patron = decimales ? u"[0-9]*(%1[0-9]*)?"_s.arg(sep) : u"[0-9]*"_s;
    caja->setValidator(new QRegularExpressionValidator(QRegularExpression(patron), caja));
}

// Signals are blocked so that clearing and filling do not emit currentIndexChanged for each entry.
// This includes the final -1, since the blocker is released only at the return. Entry i and
// indice[i] are added in the same step, so their positions always match.
void llenarLista(QComboBox* lista, const QList<QPair<QString, qint64>>& filas, QList<qint64>& indice) {
    const QSignalBlocker quieto(lista);
    lista->clear();
    indice.clear();
    for (const auto& [texto, id] : filas) {
        lista->addItem(texto);
        indice << id;
    }
    lista->setCurrentIndex(-1);
}

// indexOf gives -1 for an Id that is not in the list, and that leaves no entry chosen.
void elegirPorId(QComboBox* lista, const QList<qint64>& indice, qint64 id) {
    lista->setCurrentIndex(int(indice.indexOf(id)));
}

// The range check also covers a combo whose entries were added without going through llenarLista.
std::optional<qint64> idElegido(const QComboBox* lista, const QList<qint64>& indice) {
    const int i = lista->currentIndex();
    if (i < 0 || i >= indice.size())
        return std::nullopt;
    return indice[i];
}

// datos is captured by reference. This holds only because the other overload calls llenar before
// it returns.
void mostrarReporte(const QString& plantilla, const QList<std::shared_ptr<const vt::report::Dataset>>& datos,
                    QWidget* parent) {
    mostrarReporte(
        plantilla,
        [&datos](vt::report::Report& r) {
            for (const auto& d : datos)
                r.addDataset(d);
        },
        parent);
}

// The template is read from the Reportes folder. When prepareReport refuses, nothing is shown.
// With a main window the preview has no parent and showChild places it. Without one, it is a child
// of parent but flagged as its own window. Its name drops ".vtr", so "MovCuentas.vtr" gives
// "VistaMovCuentas".
void mostrarReporte(const QString& plantilla, const std::function<void(vt::report::Report&)>& llenar,
                    QWidget* parent) {
    vt::report::Report r;
    r.loadFromFile(vt::paths::path(u"Reportes/"_s + plantilla));
    llenar(r);
    if (!vt::report::ui::prepareReport(r, parent))
        return;
    auto* vista = new vt::report::ui::ReportPreview(r, FrmMain ? nullptr : parent);
    vista->setObjectName(u"Vista"_s + QString(plantilla).remove(u".vtr"_s));
    if (!FrmMain)
        vista->setWindowFlag(Qt::Window);
    core::forms::showChild(vista);
}

PanelFiltro::PanelFiltro(bool conTitulo, const QString& grupo, const QString& texto, QWidget* parent)
    : QGroupBox(u"Filtrado"_s, parent) {
    setObjectName(u"GbFiltrado"_s);
    // Each text box emits cambiado on every edit. Both check boxes start checked, meaning all
    // dates and all groups.
    const auto caja = [this](const QString& nombre) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nombre);
        connect(e, &QLineEdit::textChanged, this, &PanelFiltro::cambiado);
        return e;
    };
    const auto marca = [this](const QString& nombre, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(nombre);
        c->setChecked(true);
        return c;
    };
    TxtId = caja(u"TxtId"_s);
    soloNumeros(TxtId, false);
    // TxtTitulo exists only with conTitulo. Otherwise it stays null, and both the layout and
    // filtro() test it.
    if (conTitulo)
        TxtTitulo = caja(u"TxtTitulo"_s);
    ChkTodasFechas = marca(u"ChkTodasFechas"_s, u"Todas"_s);
    DtpDel = new QDateEdit(vt::clock::today(), this);
    DtpDel->setObjectName(u"DtpDel"_s);
    vt::ui::cajaFecha(DtpDel);
    DtpAl = new QDateEdit(vt::clock::today(), this);
    DtpAl->setObjectName(u"DtpAl"_s);
    vt::ui::cajaFecha(DtpAl);
    CmbGrupo = new QComboBox(this);
    CmbGrupo->setObjectName(u"CmbGrupo"_s);
    ChkTodosGrupo = marca(u"ChkTodosGrupo"_s, u"Todas"_s);
    TxtDe = caja(u"TxtDe"_s);
    soloNumeros(TxtDe, false);
    TxtA = caja(u"TxtA"_s);
    soloNumeros(TxtA, false);
    TxtTexto = caja(u"TxtTexto"_s);
    CmbTipo = new QComboBox(this);
    CmbTipo->setObjectName(u"CmbTipo"_s);
    CmbTipo->addItems({u"Todos"_s, u"Egreso"_s, u"Ingreso"_s});

    // These start disabled to match the checked "Todas" boxes. The toggled handlers below keep
    // them in step.
    DtpDel->setEnabled(false);
    DtpAl->setEnabled(false);
    CmbGrupo->setEnabled(false);
    connect(ChkTodasFechas, &QCheckBox::toggled, this, [this](bool todas) {
        DtpDel->setEnabled(!todas);
        DtpAl->setEnabled(!todas);
        Q_EMIT cambiado();
    });
    connect(ChkTodosGrupo, &QCheckBox::toggled, this, [this](bool todas) {
        CmbGrupo->setEnabled(!todas);
        Q_EMIT cambiado();
    });
    connect(DtpDel, &QDateEdit::dateChanged, this, &PanelFiltro::cambiado);
    connect(DtpAl, &QDateEdit::dateChanged, this, &PanelFiltro::cambiado);
    connect(CmbGrupo, &QComboBox::currentIndexChanged, this, &PanelFiltro::cambiado);
    connect(CmbTipo, &QComboBox::currentIndexChanged, this, &PanelFiltro::cambiado);

    auto* g = new QGridLayout(this);
    int fila = 0;
    // Each call writes the label in column 0 and the widgets in the next columns of a new row, so
    // the rows appear in the order of the calls.
    const auto renglon = [&](const QString& etiqueta, QList<QWidget*> cajas) {
        g->addWidget(new QLabel(etiqueta, this), fila, 0);
        int col = 1;
        for (QWidget* w : cajas)
            g->addWidget(w, fila, col++);
        ++fila;
    };
    renglon(u"Id"_s, {TxtId});
    if (TxtTitulo)
        renglon(u"Título"_s, {TxtTitulo});
    auto* del = new QLabel(u"Del:"_s, this);
    auto* al = new QLabel(u"Al:"_s, this);
    renglon(u"Fecha"_s, {del, DtpDel, al, DtpAl, ChkTodasFechas});
    renglon(grupo, {CmbGrupo, ChkTodosGrupo});
    auto* de = new QLabel(u"De:"_s, this);
    auto* a = new QLabel(u"A:"_s, this);
    renglon(u"Cantidad:"_s, {de, TxtDe, a, TxtA});
    renglon(texto, {TxtTexto});
    renglon(QString(), {CmbTipo});
}

// llenarLista leaves no entry chosen. The first entry, if there is one, is chosen again here with
// signals blocked, so filling the groups emits no cambiado.
void PanelFiltro::setGrupos(const QList<QPair<QString, qint64>>& filas) {
    llenarLista(CmbGrupo, filas, m_indice);
    const QSignalBlocker quieto(CmbGrupo);
    CmbGrupo->setCurrentIndex(filas.isEmpty() ? -1 : 0);
}

Filtro PanelFiltro::filtro() const {
    Filtro f;
    f.id = TxtId->text();
    if (TxtTitulo)
        f.titulo = TxtTitulo->text();
    f.todasFechas = ChkTodasFechas->isChecked();
    f.del = DtpDel->date();
    f.al = DtpAl->date();
    if (!ChkTodosGrupo->isChecked())
        f.grupo = idElegido(CmbGrupo, m_indice).value_or(-1);
    f.de = TxtDe->text();
    f.a = TxtA->text();
    f.texto = TxtTexto->text();
    f.tipo = CmbTipo->currentIndex();
    return f;
}

} // namespace purchasing::forms
