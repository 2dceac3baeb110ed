/*
 * Lists stored purchases, narrowed by invoice when the box has text, together with the lines of
 * the selected purchase, and can reprint a purchase's receipt or cancel the purchase. leerCompras
 * refills the list and then calls leerLineas once for the current row. The m_leyendoCompras flag
 * keeps the row changes caused by the refill from reading lines along the way. Cancelling checks
 * first, then asks, cancels, rereads the list and calls core::saveMercancias.
 */
#include "purchasing/forms/frm_reimpresion_compras.h"

#include "core/mercancias.h"
#include "platform/db/query.h"
#include "platform/report/dataset.h"
#include "platform/ui/activation.h"
#include "purchasing/compras.h"
#include "purchasing/consulta_compras.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

QPointer<TFrmReimpresionCompras> FrmReimpresionCompras;

TFrmReimpresionCompras::TFrmReimpresionCompras(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmReimpresionCompras"_s);
    setWindowTitle(u"Consulta de Compras"_s);
    using F = ModeloLista::Formato;
    QCompras = new ModeloLista({{u"Id"_s, u"Id"_s},
                                {u"Fecha"_s, u"Fecha"_s, F::FechaHora},
                                {u"Total"_s, u"Total"_s, F::Dinero},
                                {u"NomProv"_s, u"Proveedor"_s},
                                {u"Factura"_s, u"Factura"_s}},
                               this);
    QLineas = new ModeloLista({{u"Producto"_s, u"Código"_s},
                               {u"Cantidad"_s, u"Cantidad"_s},
                               {u"Parte"_s, u"Parte"_s},
                               {u"Marca"_s, u"Marca"_s},
                               {u"Modelo"_s, u"Modelo"_s},
                               {u"Ano"_s, u"Año"_s},
                               {u"Precio"_s, u"Precio"_s, F::Dinero}},
                              this);
    GridCompras = rejilla(this, u"GridCompras"_s, QCompras);
    GridLineas = rejilla(this, u"GridLineas"_s, QLineas);
    TxtFactura = new QLineEdit(this);
    TxtFactura->setObjectName(u"TxtFactura"_s);
    BtnBuscar = boton(this, u"BtnBuscar"_s, u"Buscar"_s);
    BtnReimprimir = boton(this, u"BtnReimprimir"_s, u"Reimprimir Compra"_s);
    BtnCancelar = boton(this, u"BtnCancelar"_s, u"Cancelar Compra"_s);

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(new QLabel(u"Factura:"_s, this));
    arriba->addWidget(TxtFactura);
    arriba->addWidget(BtnBuscar);
    arriba->addStretch();
    arriba->addWidget(BtnReimprimir);
    arriba->addWidget(BtnCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(arriba);
    v->addWidget(GridCompras, 2);
    v->addWidget(GridLineas, 1);

    connect(BtnBuscar, &QPushButton::clicked, this, &TFrmReimpresionCompras::BtnBuscarClick);
    connect(TxtFactura, &QLineEdit::returnPressed, this, &TFrmReimpresionCompras::BtnBuscarClick);
    // Emptying the invoice box brings back the full list without pressing Buscar.
    connect(TxtFactura, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            leerCompras();
    });
    connect(BtnReimprimir, &QPushButton::clicked, this, &TFrmReimpresionCompras::BtnReimprimirClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmReimpresionCompras::BtnCancelarClick);
    connect(GridCompras->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmReimpresionCompras::leerLineas);

    leerCompras();
    // On activation the list is reread and the selected purchase kept; the constructor and Buscar
    // start without keeping one.
    vt::ui::onActivation(this, [this] { leerCompras(true); });
    FrmReimpresionCompras = this;
}

void TFrmReimpresionCompras::leerCompras(bool conservar) {
    // The purchase selected stays selected while it is still listed (among the
    // rows read: the list is read page by page, again up to the current row).
    const qint64 antes = conservar ? compraActual() : 0;
    // While set, every currentRowChanged from the refill or the reselection skips leerLineas; it
    // is cleared even if protegido caught an error.
    m_leyendoCompras = true;
    protegido(this, [this, antes] {
        const QString factura = TxtFactura->text();
        QVariantMap params;
        // The parameter is bound only when there is text, and consultaCompras is told the same, so
        // the query and its parameters match.
        if (!factura.isEmpty())
            params.insert(u"factura"_s, factura);
        QCompras->ejecutarPorPaginas(m_ctx.db, consultaCompras(m_ctx.db, !factura.isEmpty()), params);
        // Nothing to restore when no purchase was kept or the refill already stands on it;
        // otherwise the rows read are searched and the first matching id becomes current.
        if (antes == 0 || compraActual() == antes)
            return;
        for (int r = 0; r < QCompras->rowCount(); ++r)
            if (QCompras->valor(r, u"Id"_s).toLongLong() == antes) {
                GridCompras->setCurrentIndex(QCompras->index(r, 0));
                break;
            }
    });
    m_leyendoCompras = false;
    // The lines once, for the purchase the list stands on now.
    leerLineas();
}

void TFrmReimpresionCompras::leerLineas() {
    if (m_leyendoCompras)
        return;
    protegido(this, [this] {
        QLineas->ejecutar(m_ctx.db, consultaLineasCompra(), {{u"saldo"_s, compraActual()}});
    });
}

qint64 TFrmReimpresionCompras::compraActual() const {
    return idActual(GridCompras, QCompras, u"Id"_s);
}

void TFrmReimpresionCompras::BtnBuscarClick() {
    leerCompras();
}

// The receipt query's rows reach the report as one SQL dataset, with its money columns given by
// columnasDineroComprobante.
void TFrmReimpresionCompras::BtnReimprimirClick() {
    const qint64 compra = compraActual();
    if (compra == 0)
        return;
    protegido(this, [&] {
        vt::db::Query q(m_ctx.db, consultaComprobante());
        q.bind(u"compra"_s, compra).exec();
        mostrarReporte(
            u"ComprobanteCompras.vtr"_s,
            {std::make_shared<vt::report::SqlDataset>(u"FDSTIcket"_s, q.raw(), columnasDineroComprobante())},
            this);
    });
}

void TFrmReimpresionCompras::BtnCancelarClick() {
    const qint64 compra = compraActual();
    if (compra == 0)
        return;
    // verificarCancelacion runs before the question, so a purchase it rejects is never offered for
    // cancelling.
    if (!protegido(this, [&] { verificarCancelacion(m_ctx.db, compra); }))
        return;
    if (!vt::ui::dialogs().question(this,
                                    u"De verdad quieres cencelar la compra No. "_s + QString::number(compra)))
        return;
    // The list is reread either way, but core::saveMercancias runs only after a successful cancel.
    const bool hecho = protegido(this, [&] { cancelarCompra(m_ctx.db, compra); });
    leerCompras();
    if (hecho)
        protegido(this, [&] { core::saveMercancias(m_ctx.db); });
}
