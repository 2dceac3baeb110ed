/*
 * A modal dialog that cancels a whole sale. The top grid lists the notes and the bottom grid shows
 * the lines of the current note, reloaded whenever the current row changes. mostrar loads the
 * notes, runs exec and then empties both models, so rows exist only while the dialog is shown.
 * BtnCancelarClick confirms, calls cancelarVenta with the context's current user and closes.
 * Business errors are shown as warnings and leave the dialog open.
 */
#include "sales/forms/frm_cancelaciones_ventas.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "sales/forms/modelo_consulta.h"
#include "sales/postventa.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using sales::forms::ModeloConsulta;

QPointer<TFrmCancelacionesVentas> FrmCancelacionesVentas;

namespace {
// Shared setup for both grids: whole-row single selection, read-only cells and no row header.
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

TFrmCancelacionesVentas::TFrmCancelacionesVentas(sales::forms::ContextoVentas ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(ctx)) {
    setObjectName(QStringLiteral("FrmCancelacionesVentas"));
    setWindowTitle(QStringLiteral("Cancelaciones Ventas"));
    setModal(true);
    // notaActual later reads the "Id" column of this model through valor().
    m_notas = new ModeloConsulta({{QStringLiteral("Id"), QStringLiteral("Id")},
                                  {QStringLiteral("Total"), QStringLiteral("Total"), true},
                                  {QStringLiteral("Fecha"), QStringLiteral("Fecha")}},
                                 this);
    m_lineas = new ModeloConsulta({{QStringLiteral("Producto"), QStringLiteral("Producto")},
                                   {QStringLiteral("Parte"), QStringLiteral("Parte")},
                                   {QStringLiteral("Marca"), QStringLiteral("Marca")},
                                   {QStringLiteral("Modelo"), QStringLiteral("Modelo")},
                                   {QStringLiteral("Ano"), QStringLiteral("Año")},
                                   {QStringLiteral("Precio"), QStringLiteral("Precio"), true},
                                   {QStringLiteral("CodigoParte"), QStringLiteral("Código Parte")},
                                   {QStringLiteral("CodigoOriginal"), QStringLiteral("Código Original")},
                                   {QStringLiteral("CodigoDeBarras"), QStringLiteral("Código De Barras")}},
                                  this);
    DBGrid1 = rejilla(this, "DBGrid1");
    DBGrid2 = rejilla(this, "DBGrid2");
    DBGrid1->setModel(m_notas);
    DBGrid2->setModel(m_lineas);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar Toda la Venta"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    // Keeps the button from becoming the default, so pressing Enter in a grid does not start a
    // cancellation.
    BtnCancelar->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(BtnCancelar, 0, Qt::AlignRight);
    resize(760, 560);

    // Ties the lines grid to the current note: each change of row reloads DBGrid2.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { cargarLineas(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
}

void TFrmCancelacionesVentas::mostrar() {
    try {
        // If the notes cannot be read, the error is shown and the dialog does not open.
        cargarNotas();
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return;
    }
    // exec blocks until the dialog is accepted or closed; the clearing below runs after either.
    exec();
    // Between showings the single dialog keeps none of the rows it read.
    m_notas->limpiar();
    m_lineas->limpiar();
}

void TFrmCancelacionesVentas::cargarNotas() {
    m_notas->cargar(m_ctx.db, sales::notasPaginadas(), DBGrid1);
    if (m_notas->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_notas->index(0, 0));
    // Called directly so the lines are loaded even when no current-row change fires, for example
    // when the list is empty.
    cargarLineas();
}

qint64 TFrmCancelacionesVentas::notaActual() const {
    // Reads the Id of the current note row; BtnCancelarClick treats 0 as no note chosen.
    return m_notas->valor(DBGrid1->currentIndex().row(), QStringLiteral("Id")).toLongLong();
}

void TFrmCancelacionesVentas::cargarLineas() {
    m_lineas->cargar(sales::lineasNota(m_ctx.db, notaActual()), DBGrid2);
}

void TFrmCancelacionesVentas::BtnCancelarClick() {
    const qint64 folio = notaActual();
    // With no note chosen, the click does nothing and the dialog stays open.
    if (folio == 0)
        return;
    // Declining the question skips the cancellation but still reaches the accept() below, which
    // closes the dialog.
    if (vt::ui::dialogs().question(this, QStringLiteral("Cancelar toda la compra???"))) {
        try {
            // The user is read from the context at click time, so it is whoever is logged in now.
            sales::cancelarVenta(m_ctx.db, folio, m_ctx.usuario());
        } catch (const vt::BusinessError& e) {
            vt::ui::dialogs().warning(this, e.message());
            // Returning here skips accept(), so the dialog stays open on the same note.
            return;
        } catch (const vt::DbError& e) {
            qCWarning(lcSales) << "cancelling note" << folio << e.text();
            vt::ui::dialogs().error(this, e);
            return;
        }
    }
    accept();
}
