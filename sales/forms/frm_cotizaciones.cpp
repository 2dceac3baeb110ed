/*
 * Drives the quotations dialog. The sale screen hands it its ticket through mostrar, and the
 * buttons print that ticket as a quotation, save it under a name and an optional customer, or
 * reopen or delete a saved one. Saved quotations are listed a page at a time, and
 * IndiceCotizaciones holds each list row's database id at the same position, so a list row number
 * maps straight to an id. Every show or activation rereads the list from its first page. Business
 * and database errors are caught in the handlers and shown as dialogs.
 */
#include "sales/forms/frm_cotizaciones.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/paginas.h"
#include "sales/cotizaciones.h"
#include "sales/forms/frm_busca_cliente.h"
#include "sales/forms/frm_ventas.h"
#include "sales/forms/sales_forms.h"
#include "sales/num_letra.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFrmCotizaciones> FrmCotizaciones;

namespace {
// Shared by opening and deleting, the two actions that need a selected row.
const QString sinSeleccion = QStringLiteral("Por favor selecciona una cotización de la lista, gracias");
}

TFrmCotizaciones::TFrmCotizaciones(sales::forms::ContextoVentas ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(ctx)) {
    setObjectName(QStringLiteral("FrmCotizaciones"));
    setWindowTitle(QStringLiteral("Cotizaciones"));
    // With autoDefault off, a focused button does not become the dialog's default, so Enter is
    // left to the name box's returnPressed link and the list's event filter.
    const auto boton = [this](const char* name, const QString& text, QWidget* padre) {
        auto* b = new QPushButton(text, padre);
        b->setObjectName(QLatin1StringView(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnImprimir = boton("BtnImprimir", QStringLiteral("Imprimir Cotización Actual"), this);
    // The filter lets the Left arrow on this button move the focus to the list.
    BtnImprimir->installEventFilter(this);
    BtnGuardar = boton("BtnGuardar", QStringLiteral("Guardar Cotización Actual"), this);
    BtnAbrir = boton("BtnAbrir", QStringLiteral("Abrir Cotización"), this);
    BtnBorrar = boton("BtnBorrar", QStringLiteral("Borrar Cotización"), this);
    LstCotizaciones = new QListWidget(this);
    LstCotizaciones->setObjectName(QStringLiteral("LstCotizaciones"));
    // The filter turns Enter and Delete in the list into opening and deleting.
    LstCotizaciones->installEventFilter(this);
    // The saved quotations a page at a time, the next as the list scrolls to it.
    m_paginas = new vt::ui::PaginasAlDesplazar(LstCotizaciones, [this] { return siguientePagina(); });

    PnlGuardar = new QWidget(this);
    PnlGuardar->setObjectName(QStringLiteral("PnlGuardar"));
    TxtNombre = new QLineEdit(PnlGuardar);
    TxtNombre->setObjectName(QStringLiteral("TxtNombre"));
    TxtNombre->setMaxLength(250);
    LblCliente = new QLabel(PnlGuardar);
    LblCliente->setObjectName(QStringLiteral("LblCliente"));
    BtnBuscar = boton("BtnBuscar", QStringLiteral("Buscar"), PnlGuardar);
    BtnCancelarPanel = boton("BtnCancelarPanel", QStringLiteral("Cancelar"), PnlGuardar);
    BtnGuardarPanel = boton("BtnGuardarPanel", QStringLiteral("Guardar"), PnlGuardar);
    auto* panel = new QVBoxLayout(PnlGuardar);
    auto* nombre = new QHBoxLayout;
    nombre->addWidget(new QLabel(QStringLiteral("Nombre:"), PnlGuardar));
    nombre->addWidget(TxtNombre, 1);
    panel->addLayout(nombre);
    panel->addWidget(new QLabel(QStringLiteral("Cliente"), PnlGuardar));
    auto* cliente = new QHBoxLayout;
    cliente->addWidget(LblCliente, 1);
    cliente->addWidget(BtnBuscar);
    panel->addLayout(cliente);
    auto* acciones = new QHBoxLayout;
    acciones->addStretch(1);
    acciones->addWidget(BtnCancelarPanel);
    acciones->addWidget(BtnGuardarPanel);
    panel->addLayout(acciones);
    // The panel stays hidden until BtnGuardarClick opens it.
    PnlGuardar->hide();

    auto* botones = new QVBoxLayout;
    for (QPushButton* b : {BtnImprimir, BtnGuardar, BtnAbrir, BtnBorrar})
        botones->addWidget(b);
    botones->addStretch(1);
    auto* lista = new QVBoxLayout;
    lista->addWidget(new QLabel(QStringLiteral("Cotizaciones Anteriores"), this));
    lista->addWidget(LstCotizaciones, 1);
    auto* arriba = new QHBoxLayout;
    arriba->addLayout(botones);
    arriba->addLayout(lista, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(arriba, 1);
    layout->addWidget(PnlGuardar);
    resize(620, 380);

    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(BtnGuardar, &QPushButton::clicked, this, [this] { BtnGuardarClick(); });
    connect(BtnAbrir, &QPushButton::clicked, this, [this] { BtnAbrirClick(); });
    connect(BtnBorrar, &QPushButton::clicked, this, [this] { BtnBorrarClick(); });
    connect(LstCotizaciones, &QListWidget::itemDoubleClicked, this, [this] { BtnAbrirClick(); });
    // Cancelling only hides the panel; the name and customer stay until the next BtnGuardarClick
    // resets them.
    connect(BtnCancelarPanel, &QPushButton::clicked, PnlGuardar, &QWidget::hide);
    connect(BtnGuardarPanel, &QPushButton::clicked, this, [this] { BtnGuardarPanelClick(); });
    // Enter in the name box saves, as "Guardar" does.
    connect(TxtNombre, &QLineEdit::returnPressed, this, [this] { BtnGuardarPanelClick(); });
    // When the customer search window does not exist, nothing happens. The callback only records
    // the chosen customer's id and name; the quotation is written later by the panel's Guardar.
    connect(BtnBuscar, &QPushButton::clicked, this, [this] {
        if (!FrmBuscaCliente)
            return;
        FrmBuscaCliente->buscar(TFrmBuscaCliente::VentanaCotizaciones, this,
                                [this](const sales::ChosenCustomer& c) {
                                    Cliente = c.id;
                                    LblCliente->setText(c.nombre);
                                });
    });
    vt::ui::startEachShowingFresh(this);
}

void TFrmCotizaciones::mostrar(TFrmVentas* ventas) {
    Padre = ventas;
    exec();
}

// Rereading on activation also refreshes the list when the dialog comes back to the front, for
// example after the customer search closes, which is why Listar gives the focus back to the save
// panel while it is open.
bool TFrmCotizaciones::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        Listar();
    return QDialog::event(event);
}

void TFrmCotizaciones::Listar() {
    // Both the list and the id index are emptied before the first page is appended, so they keep
    // the same length and order.
    m_paginas->empezar([this] {
        LstCotizaciones->clear();
        IndiceCotizaciones.clear();
    });
    // While the save panel is shown it keeps the focus (back from the customer
    // search, Enter saves); otherwise the list takes it.
    if (PnlGuardar->isVisible())
        TxtNombre->setFocus();
    else
        LstCotizaciones->setFocus();
}

bool TFrmCotizaciones::siguientePagina() {
    try {
        // The offset is the number of ids already held, so each page continues where the last one
        // ended: after two full pages, the third is asked for from row 400.
        const QList<sales::CotizacionGuardada> pagina =
            sales::cotizaciones(db(), int(IndiceCotizaciones.size()), kFilasPorPagina);
        for (const sales::CotizacionGuardada& c : pagina) {
            LstCotizaciones->addItem(c.texto());
            IndiceCotizaciones << c.id;
        }
        // A full page means more rows may follow, and a short or empty page ends the paging. A
        // total that is an exact multiple of 200 costs one more, empty, read.
        return pagina.size() == kFilasPorPagina;
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "listing quotations:" << e.text();
        vt::ui::dialogs().error(this, e);
        // Returning false after an error stops any further paging.
        return false;
    }
}

void TFrmCotizaciones::BtnImprimirClick() {
    // Without a sale screen, either because mostrar was not called or because that window is gone,
    // there is no ticket to print.
    if (!Padre)
        return;
    try {
        sales::DatosImpresionCotizacion datos;
        // Without a configuration, the tax settings keep DatosImpresionCotizacion's defaults.
        if (m_ctx.conf)
            datos.ajustes = {m_ctx.conf->ConfImpuestosDesdeVentas, m_ctx.conf->ConfIva, 0};
        datos.usuarioNombre = sales::nombreDeUsuario(db(), m_ctx.usuario());
        datos.clienteDescuento = Padre->Descuento;
        vt::report::Report r;
        sales::datosCotizacion(r, db(), Padre->ticket(), datos);
        // The amount in words comes from the total rounded to two decimals, and it is set before
        // the template is loaded.
        tmpstr = sales::LetraImporte(Padre->ticket().total().rounded(2));
        // A missing template is only logged; the report is still prepared and previewed.
        if (!r.loadFromFile(vt::paths::path(QStringLiteral("Reportes/Cotizacion.vtr"))))
            qCWarning(lcSales) << "quotation template missing";
        r.prepare();
        vt::report::ui::showPreview(r, this);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "printing a quotation:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmCotizaciones::BtnGuardarClick() {
    if (!Padre)
        return;
    // A ticket whose total is zero or negative is refused as having no products, before the panel
    // opens.
    if (Padre->ticket().total() <= vt::Money()) {
        vt::ui::dialogs().warning(this, sales::sinProductosEnVentas);
        return;
    }
    // Each opening starts the panel blank, with no customer (0).
    TxtNombre->clear();
    LblCliente->setText(QStringLiteral("Sin Cliente"));
    Cliente = 0;
    PnlGuardar->show();
    TxtNombre->setFocus();
}

void TFrmCotizaciones::BtnGuardarPanelClick() {
    if (!Padre)
        return;
    try {
        // With Cliente at 0, the quotation is saved without a customer.
        sales::guardarCotizacion(db(), Padre->ticket(), TxtNombre->text(), Cliente);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        return;
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "saving a quotation:" << e.text();
        vt::ui::dialogs().error(this, e);
        return;
    }
    // This runs only after a successful save: the panel closes, the list is refreshed, the dialog
    // closes, and then the sale screen's BtnQuitarTodosClick runs. A failed save keeps both the
    // ticket and the panel for another try.
    PnlGuardar->hide();
    Listar();
    accept();
    vt::ui::dialogs().information(this, QStringLiteral("La cotización ha sido guardada, gracias"));
    Padre->BtnQuitarTodosClick();
}

void TFrmCotizaciones::BtnAbrirClick() {
    const int i = LstCotizaciones->currentRow();
    // A current row is not enough; it must also be selected. The bounds check against
    // IndiceCotizaciones rejects a row that has no id.
    if (i < 0 || i >= IndiceCotizaciones.size() || !LstCotizaciones->currentItem()->isSelected()) {
        vt::ui::dialogs().warning(this, sinSeleccion);
        return;
    }
    if (!Padre)
        return;
    try {
        // The sale screen loads the quotation into its ticket, and the dialog closes only when
        // that succeeds.
        Padre->AbrirCotizacion(IndiceCotizaciones.at(i));
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        return;
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "opening a quotation:" << e.text();
        vt::ui::dialogs().error(this, e);
        return;
    }
    accept();
}

void TFrmCotizaciones::BtnBorrarClick() {
    const int i = LstCotizaciones->currentRow();
    if (i < 0 || i >= IndiceCotizaciones.size() || !LstCotizaciones->currentItem()->isSelected()) {
        vt::ui::dialogs().warning(this, sinSeleccion);
        Listar();
        return;
    }
    // The question names the quotation by its list text; answering no leaves everything as it is.
    if (!vt::ui::dialogs().question(this, QStringLiteral("Estas seguro(a) de querer borrar la cotización: ") +
                                              LstCotizaciones->item(i)->text() + u'?'))
        return;
    try {
        sales::borrarCotizacion(db(), IndiceCotizaciones.at(i));
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "deleting a quotation:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
    // The list is reread whether or not the delete worked, so the list and its id index match the
    // database again.
    Listar();
}

bool TFrmCotizaciones::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled here; returning true stops the key from reaching the widget.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == BtnImprimir && key == Qt::Key_Left) {
        LstCotizaciones->setFocus();
        return true;
    }
    if (watched == LstCotizaciones) {
        // The keys act on the row the list marks: entering the list marks its
        // first row without selecting it, and an arrow that cannot move (one
        // row) leaves it so.
        const auto elegirMarcada = [this] {
            if (QListWidgetItem* marcada = LstCotizaciones->currentItem())
                marcada->setSelected(true);
        };
        // Selecting the marked row first meets the selection check in BtnAbrirClick and
        // BtnBorrarClick, so Enter and Delete act on the marked row even if it was never clicked.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            elegirMarcada();
            BtnAbrirClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            elegirMarcada();
            BtnBorrarClick();
            return true;
        }
    }
    return false;
}

namespace sales::forms {

// The dialog is built only while FrmCotizaciones is null; later calls keep the first context and
// parent.
void createFrmCotizaciones(const ContextoVentas& ctx, QWidget* parent) {
    if (!FrmCotizaciones)
        FrmCotizaciones = new TFrmCotizaciones(ctx, parent);
}

void createFrmCotizaciones(QWidget* parent) {
    // Takes the context from contextoVentas().
    createFrmCotizaciones(contextoVentas(), parent);
}

} // namespace sales::forms
