/*
 * Modal dialog for reprinting a past sales note. buscar loads either every note or the one whose
 * Id is typed into the upper grid, then makes its first row current. Each change of the current
 * note loads that note's lines into the lower grid. "Reimprimir", a double click, or Enter on the
 * notes grid builds the note report from the configuration and the row's credit flag, prepares it,
 * and hands it to `vista`. After each showing, both models are emptied.
 */
#include "sales/forms/frm_reimpresion_ventas.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/dialogs.h"
#include "sales/forms/frm_ventas.h"
#include "sales/forms/modelo_consulta.h"
#include "sales/nota.h"
#include "sales/postventa.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

using sales::forms::ModeloConsulta;

QPointer<TFrmReimpresionVentas> FrmReimpresionVentas;

namespace {
// Read-only grid where a click selects one whole row.
QTableView* rejilla(QWidget* parent, const char* nombre) {
    auto* t = new QTableView(parent);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
}
} // namespace

TFrmReimpresionVentas::TFrmReimpresionVentas(sales::forms::ContextoVentas ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(ctx)) {
    setObjectName(QStringLiteral("FrmReimpresionVentas"));
    setWindowTitle(QStringLiteral("Reimpresión"));
    setModal(true);
    // The preview opens over the sale window when it exists, otherwise over this dialog.
    vista = [this](vt::report::Report& r) {
        vt::report::ui::showPreview(r, FrmVentas ? static_cast<QWidget*>(FrmVentas.data()) : this);
    };
    m_notas = new ModeloConsulta({{QStringLiteral("Id"), QStringLiteral("Id")},
                                  {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
                                  {QStringLiteral("Total"), QStringLiteral("Total"), true},
                                  {QStringLiteral("NomCliente"), QStringLiteral("Cliente")}},
                                 this);
    m_lineas = new ModeloConsulta({{QStringLiteral("Producto"), QStringLiteral("Código")},
                                   {QStringLiteral("Cantidad"), QStringLiteral("Cantidad")},
                                   {QStringLiteral("Parte"), QStringLiteral("Parte")},
                                   {QStringLiteral("Marca"), QStringLiteral("Marca")},
                                   {QStringLiteral("Modelo"), QStringLiteral("Modelo")},
                                   {QStringLiteral("Ano"), QStringLiteral("Año")},
                                   {QStringLiteral("Precio"), QStringLiteral("Precio"), true},
                                   {QStringLiteral("CodigoParte"), QStringLiteral("Código Parte")},
                                   {QStringLiteral("CodigoOriginal"), QStringLiteral("Código Original")},
                                   {QStringLiteral("CodigoDeBarras"), QStringLiteral("Código De Barras")}},
                                  this);
    TxtId = new QLineEdit(this);
    TxtId->setObjectName(QStringLiteral("TxtId"));
    // Digits only, so the number conversion in buscar fails only on an empty box.
    TxtId->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), TxtId));
    BtnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    BtnBuscar->setObjectName(QStringLiteral("BtnBuscar"));
    // With auto-default off, Enter in the Id box reaches returnPressed instead of clicking a
    // button.
    BtnBuscar->setAutoDefault(false);
    DBGrid1 = rejilla(this, "DBGrid1");
    DBGrid2 = rejilla(this, "DBGrid2");
    DBGrid1->setModel(m_notas);
    DBGrid2->setModel(m_lineas);
    // Lets eventFilter turn Enter on the notes grid into a reprint.
    DBGrid1->installEventFilter(this);
    BtnReimprimir = new QPushButton(QStringLiteral("Reimprimir"), this);
    BtnReimprimir->setObjectName(QStringLiteral("BtnReimprimir"));
    BtnReimprimir->setAutoDefault(false);

    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Id:"), this));
    busca->addWidget(TxtId);
    busca->addWidget(BtnBuscar);
    busca->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(busca);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(BtnReimprimir, 0, Qt::AlignRight);
    resize(820, 560);

    // Moving to another note reloads its lines.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { cargarLineas(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { BtnReimprimirClick(); });
    connect(TxtId, &QLineEdit::returnPressed, this, [this] { buscar(); });
    // Emptying the Id box brings back the full list without pressing Buscar.
    connect(TxtId, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            buscar();
    });
    connect(BtnBuscar, &QPushButton::clicked, this, [this] { buscar(); });
    connect(BtnReimprimir, &QPushButton::clicked, this, [this] { BtnReimprimirClick(); });
}

void TFrmReimpresionVentas::mostrar() {
    try {
        // Signals are blocked so that clearing the box does not trigger a search through
        // textChanged; buscar then runs exactly once.
        TxtId->blockSignals(true);
        TxtId->clear();
        TxtId->blockSignals(false);
        buscar();
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return;
    }
    exec();
    // Between showings the single dialog keeps none of the rows it read.
    m_notas->limpiar();
    m_lineas->limpiar();
}

void TFrmReimpresionVentas::buscar() {
    bool numero = false;
    // An empty box makes `numero` false and lists every note; "57" lists only note 57.
    const qint64 id = TxtId->text().toLongLong(&numero);
    m_notas->cargar(m_ctx.db, numero ? sales::notasPaginadas(id) : sales::notasPaginadas(), DBGrid1);
    // The first row becomes current only when there is at least one row.
    if (m_notas->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_notas->index(0, 0));
    // Called directly so the lines still refresh when the current row stays the same or no row
    // exists.
    cargarLineas();
}

qint64 TFrmReimpresionVentas::notaActual() const {
    return m_notas->valor(DBGrid1->currentIndex().row(), QStringLiteral("Id")).toLongLong();
}

void TFrmReimpresionVentas::cargarLineas() {
    m_lineas->cargar(sales::lineasNota(m_ctx.db, notaActual()), DBGrid2);
}

void TFrmReimpresionVentas::BtnReimprimirClick() {
    const int fila = DBGrid1->currentIndex().row();
    const qint64 folio = notaActual();
    // Does nothing when there is no note (Id 0) or no configuration to choose the print format
    // from.
    if (folio == 0 || !m_ctx.conf)
        return;
    // The credit flag is read from the same row as the folio, and it selects the note's print
    // format.
    const bool credito = m_notas->valor(fila, QStringLiteral("Credito")).toLongLong() != 0;
    try {
        vt::report::Report r;
        sales::cargarNota(r, m_ctx.db, folio, sales::impresionNota(*m_ctx.conf, credito), true);
        r.prepare();
        // If `vista` was cleared, the report is still prepared but not shown.
        if (vista)
            vista(r);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "reprinting note" << folio << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

bool TFrmReimpresionVentas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both Return and Enter reprint, and the event is consumed so it does not also reach the
        // dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnReimprimirClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
