/*
 * Windows for liabilities. TFrmFinanzas shows liabilities and their movements on two tabs and
 * opens the shared FrmModPasivos and FrmMovPasivos dialogs to add or modify. Before exec() the
 * list fills the dialog's fields and sets its mode flag (tipomov or tipo: 1 to add, 2 to modify),
 * the Id to modify and Padre. The dialog's BtnAceptarClick saves according to that flag and
 * rereads the list window through Padre. Tab visibility follows the module rights, checked when
 * the window is built and on each activation.
 */
#include "purchasing/forms/frm_finanzas.h"

#include "core/permissions.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/logging.h"
#include "platform/ui/activation.h"
#include "purchasing/pasivos.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

// FrmFinanzas is set by the TFrmFinanzas constructor; the two dialog pointers are checked for null
// before each use.
QPointer<TFrmFinanzas> FrmFinanzas;
QPointer<TFrmModPasivos> FrmModPasivos;
QPointer<TFrmMovPasivos> FrmMovPasivos;

TFrmFinanzas::TFrmFinanzas(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmFinanzas"_s);
    setWindowTitle(u"Pasivos"_s);
    using F = ModeloLista::Formato;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    TabPasivos = new PanelLista(u"TabPasivos"_s, u"GridPasivos"_s,
                                {{u"Id"_s, u"Id"_s},
                                 {u"Nombre"_s, u"Nombre"_s},
                                 {u"Cantidad"_s, u"Cantidad"_s, F::Dinero},
                                 {u"Saldo"_s, u"Saldo"_s, F::Dinero},
                                 {u"Fecha"_s, u"Fecha"_s, F::Fecha}},
                                u"Nombre"_s, PageControl1);
    TabMovimientos = new PanelLista(u"TabMovimientos"_s, u"GridMovimientos"_s,
                                    {{u"id"_s, u"Id"_s},
                                     {u"Pasivo"_s, u"Pasivo"_s},
                                     {u"cantidad"_s, u"Cantidad"_s, F::Dinero},
                                     {u"fecha"_s, u"Fecha"_s, F::Fecha}},
                                    u"Pasivo"_s, PageControl1);
    QPasivos = TabPasivos->modelo();
    QMovimientos = TabMovimientos->modelo();
    GridPasivos = TabPasivos->rejilla();
    GridMovimientos = TabMovimientos->rejilla();
    // Wraps a member function in a lambda for PanelLista::agregarBoton and returns the button that
    // was created.
    const auto boton = [this](PanelLista* tab, const QString& nombre, const QString& texto,
                              void (TFrmFinanzas::*accion)()) {
        return tab->agregarBoton(nombre, texto, [this, accion] { (this->*accion)(); });
    };
    BtnAnadirPasivo =
        boton(TabPasivos, u"BtnAnadirPasivo"_s, u"&Añadir Pasivo"_s, &TFrmFinanzas::BtnAnadirPasivoClick);
    BtnBorrarPasivo =
        boton(TabPasivos, u"BtnBorrarPasivo"_s, u"&Borrar Pasivo"_s, &TFrmFinanzas::BtnBorrarPasivoClick);
    BtnModificarPasivo = boton(TabPasivos, u"BtnModificarPasivo"_s, u"&Modificar Pasivo"_s,
                               &TFrmFinanzas::BtnModificarPasivoClick);
    BtnAnadirMovimiento = boton(TabMovimientos, u"BtnAnadirMovimiento"_s, u"&Añadir Movimiento"_s,
                                &TFrmFinanzas::BtnAnadirMovimientoClick);
    BtnBorrarMovimiento = boton(TabMovimientos, u"BtnBorrarMovimiento"_s, u"&Borrar Movimiento"_s,
                                &TFrmFinanzas::BtnBorrarMovimientoClick);
    BtnModificarMovimiento = boton(TabMovimientos, u"BtnModificarMovimiento"_s, u"&Modificar Movimiento"_s,
                                   &TFrmFinanzas::BtnModificarMovimientoClick);
    PageControl1->addTab(TabPasivos, u"Pasivos"_s);
    PageControl1->addTab(TabMovimientos, u"Movimientos Pasivos"_s);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1);

    // Double-click, Enter and Delete all go through the buttons, so every path shares the buttons'
    // checks and questions.
    connect(GridPasivos, &QTableView::doubleClicked, this, &TFrmFinanzas::BtnModificarPasivoClick);
    connect(GridMovimientos, &QTableView::doubleClicked, this, &TFrmFinanzas::BtnModificarMovimientoClick);
    GridPasivos->installEventFilter(this);
    GridMovimientos->installEventFilter(this);
    // Focus follows the tab, so the keys handled by eventFilter reach the visible grid.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        (PageControl1->widget(i) == TabPasivos ? GridPasivos : GridMovimientos)->setFocus();
    });

    leerPasivos();
    leerMovimientos();
    PageControl1->setCurrentIndex(0);
    aplicarPermisos();
    // Rights are applied again on every activation, so the tabs follow rights that changed while
    // the window was open.
    vt::ui::onActivation(this, [this] { aplicarPermisos(); });
    FrmFinanzas = this;
}

bool TFrmFinanzas::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses on the two grids are handled here; every other event goes on to QWidget.
    if (e->type() == QEvent::KeyPress && (watched == GridPasivos || watched == GridMovimientos)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool pasivos = watched == GridPasivos;
        // Enter modifies the current row of the grid that has focus, and Delete or Backspace
        // deletes it. Returning true keeps the key from reaching the grid.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (pasivos ? BtnModificarPasivo : BtnModificarMovimiento)->click();
            return true;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            (pasivos ? BtnBorrarPasivo : BtnBorrarMovimiento)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TFrmFinanzas::aplicarPermisos() {
    try {
        // A tab is shown only when the context has an activado callback and that callback grants
        // the module; with no callback both tabs are hidden.
        PageControl1->setTabVisible(PageControl1->indexOf(TabPasivos),
                                    m_ctx.activado && m_ctx.activado(core::modulo::PestanaPasivos));
        PageControl1->setTabVisible(PageControl1->indexOf(TabMovimientos),
                                    m_ctx.activado && m_ctx.activado(core::modulo::DevolucionYMovPasivos));
    } catch (const vt::DbError& e) {
        // A database error while checking rights is logged, and the tabs keep their previous
        // visibility.
        qCWarning(lcPurchasing) << "liability rights:" << e.text();
    }
}

void TFrmFinanzas::leerPasivos() {
    TabPasivos->leer(m_ctx.db, consultaPasivos(), {}, pasivoActual());
}

void TFrmFinanzas::leerMovimientos() {
    TabMovimientos->leer(m_ctx.db, consultaMovimientosPasivos(), {}, movimientoActual(), u"id"_s);
}

qint64 TFrmFinanzas::pasivoActual() const {
    return TabPasivos->idActual();
}

qint64 TFrmFinanzas::movimientoActual() const {
    return TabMovimientos->idActual(u"id"_s);
}

void TFrmFinanzas::BtnAnadirPasivoClick() {
    if (!FrmModPasivos)
        return;
    FrmModPasivos->TxtNombre->clear();
    FrmModPasivos->TxtCantidad->clear();
    FrmModPasivos->DtpFecha->setDateTime(vt::clock::now());
    // tipomov 1 makes BtnAceptarClick add a liability; IdPasivo is read only when modifying.
    FrmModPasivos->tipomov = 1;
    FrmModPasivos->IdPasivo = 0;
    FrmModPasivos->Padre = this;
    FrmModPasivos->exec();
}

void TFrmFinanzas::BtnModificarPasivoClick() {
    const int r = TabPasivos->filaActual();
    if (!FrmModPasivos || r < 0)
        return;
    FrmModPasivos->TxtNombre->setText(QPasivos->valor(r, u"Nombre"_s).toString());
    // Cantidad is stored as an integer count of Money units and is turned back into text for
    // editing.
    FrmModPasivos->TxtCantidad->setText(
        textoCantidad(vt::Money::fromUnits(QPasivos->valor(r, u"Cantidad"_s).toLongLong())));
    FrmModPasivos->DtpFecha->setDateTime(vt::db::fromDbValue(QPasivos->valor(r, u"Fecha"_s)));
    FrmModPasivos->tipomov = 2;
    // tipomov 2 makes BtnAceptarClick modify the liability with this Id.
    FrmModPasivos->IdPasivo = pasivoActual();
    FrmModPasivos->Padre = this;
    FrmModPasivos->exec();
}

void TFrmFinanzas::BtnBorrarPasivoClick() {
    const int r = TabPasivos->filaActual();
    if (r < 0)
        return;
    const QString nombre = QPasivos->valor(r, u"Nombre"_s).toString();
    if (!vt::ui::dialogs().question(this, u"¿Borrar el pasivo: "_s + nombre + u"?"_s))
        return;
    // Both lists are reread after the delete, whatever its outcome, because the movements tab
    // names each movement's liability.
    protegido(this, [&] { borrarPasivo(m_ctx.db, pasivoActual()); });
    leerPasivos();
    leerMovimientos();
}

void TFrmFinanzas::BtnAnadirMovimientoClick() {
    if (!FrmMovPasivos)
        return;
    // The liability list is filled before the dialog opens; if reading it fails, the dialog is not
    // shown.
    if (!protegido(this, [] { FrmMovPasivos->cargarPasivos(); }))
        return;
    FrmMovPasivos->TxtCantidad->clear();
    FrmMovPasivos->DtpFecha->setDateTime(vt::clock::now());
    FrmMovPasivos->tipo = 1;
    FrmMovPasivos->IdMovimiento = 0;
    FrmMovPasivos->Padre = this;
    FrmMovPasivos->exec();
}

void TFrmFinanzas::BtnModificarMovimientoClick() {
    const int r = TabMovimientos->filaActual();
    if (!FrmMovPasivos || r < 0)
        return;
    // cargarPasivos must run before elegirPorId below, which finds the liability through
    // indicepasivos.
    if (!protegido(this, [] { FrmMovPasivos->cargarPasivos(); }))
        return;
    FrmMovPasivos->TxtCantidad->setText(
        textoCantidad(vt::Money::fromUnits(QMovimientos->valor(r, u"cantidad"_s).toLongLong())));
    // Any tipo text other than "Pago" checks "Aumento".
    FrmMovPasivos->DtpFecha->setDateTime(vt::db::fromDbValue(QMovimientos->valor(r, u"fecha"_s)));
    (QMovimientos->valor(r, u"tipo"_s).toString() == u"Pago" ? FrmMovPasivos->RbPago
                                                             : FrmMovPasivos->RbAumento)
        ->setChecked(true);
    elegirPorId(FrmMovPasivos->CmbPasivo, FrmMovPasivos->indicepasivos,
                QMovimientos->valor(r, u"idpasivo"_s).toLongLong());
    // tipo 2 makes BtnAceptarClick modify IdMovimiento; any other value adds a movement.
    FrmMovPasivos->tipo = 2;
    FrmMovPasivos->IdMovimiento = movimientoActual();
    FrmMovPasivos->Padre = this;
    FrmMovPasivos->exec();
}

void TFrmFinanzas::BtnBorrarMovimientoClick() {
    const qint64 id = movimientoActual();
    // An Id of 0 means there is no current movement.
    if (id == 0 || !vt::ui::dialogs().question(this, u"¿Estas seguro de querer borrar el movimiento?"_s))
        return;
    protegido(this, [&] { borrarMovimientoPasivo(m_ctx.db, id); });
    // Liabilities are reread as well, just as TFrmMovPasivos does after saving a movement.
    leerPasivos();
    leerMovimientos();
}

TFrmModPasivos::TFrmModPasivos(Contexto contexto, QWidget* parent)
    : DialogoFinanzas(std::move(contexto), u"FrmModPasivos"_s, u"Modificar Pasivos"_s, parent) {
    TxtNombre = caja(u"TxtNombre"_s);
    TxtCantidad = cajaNumeros(u"TxtCantidad"_s);
    DtpFecha = fechaHora(u"DtpFecha"_s);
    auto* form = new QFormLayout;
    form->addRow(u"Nombre"_s, TxtNombre);
    form->addRow(u"Cantidad"_s, conUnidad(u"$"_s, TxtCantidad));
    form->addRow(u"Fecha"_s, DtpFecha);
    terminar(form);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmModPasivos::BtnAceptarClick);
}

void TFrmModPasivos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    TxtNombre->setFocus();
}

void TFrmModPasivos::BtnAceptarClick() {
    const bool hecho = protegido(this, [&] {
        // leerPasivo turns the typed name, amount and date into a Pasivo. If that step or the save
        // fails, protegido reports failure and the dialog stays open.
        const Pasivo p = leerPasivo(TxtNombre->text(), TxtCantidad->text(), DtpFecha->dateTime());
        // Only a tipomov of 1 adds; any other value modifies IdPasivo.
        if (tipomov == 1)
            agregarPasivo(m_ctx.db, p);
        else
            modificarPasivo(m_ctx.db, IdPasivo, p);
    });
    if (!hecho)
        return;
    // Only the liabilities are reread here. Padre is a QPointer, so the check skips the reread
    // when the list window is gone.
    if (Padre)
        Padre->leerPasivos();
    accept();
}

TFrmMovPasivos::TFrmMovPasivos(Contexto contexto, QWidget* parent)
    : DialogoFinanzas(std::move(contexto), u"FrmMovPasivos"_s, u"Movimientos Pasivos"_s, parent) {
    CmbPasivo = new QComboBox(this);
    CmbPasivo->setObjectName(u"CmbPasivo"_s);
    DtpFecha = fechaHora(u"DtpFecha"_s);
    TxtCantidad = cajaNumeros(u"TxtCantidad"_s);
    RbAumento = opcion(u"RbAumento"_s, u"Aumento"_s);
    RbPago = opcion(u"RbPago"_s, u"Pago"_s);
    // Pago starts checked; BtnModificarMovimientoClick sets the pair from the stored record.
    RbPago->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow(u"Pasivo"_s, CmbPasivo);
    form->addRow(u"Fecha"_s, DtpFecha);
    form->addRow(u"Cantidad"_s, conUnidad(u"$"_s, TxtCantidad));
    form->addRow(enFila({RbAumento, RbPago}));
    terminar(form);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmMovPasivos::BtnAceptarClick);
}

void TFrmMovPasivos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CmbPasivo->setFocus();
}

void TFrmMovPasivos::cargarPasivos() {
    // Fills the combo and indicepasivos together, ordered by liability name. elegirPorId and
    // idElegido rely on the two staying in step.
    llenarLista(CmbPasivo, pasivosPorNombre(m_ctx.db), indicepasivos);
}

void TFrmMovPasivos::BtnAceptarClick() {
    const auto pasivo = idElegido(CmbPasivo, indicepasivos);
    // Without a chosen liability, or with an empty quantity, "Aceptar" does nothing and the dialog
    // stays open.
    if (!pasivo || TxtCantidad->text().isEmpty())
        return;
    const bool hecho = protegido(this, [&] {
        MovimientoPasivo m;
        m.cantidad = leerCantidad(TxtCantidad->text());
        m.pasivo = *pasivo;
        m.tipo = RbAumento->isChecked() ? TipoPasivo::Aumento : TipoPasivo::Pago;
        m.fecha = DtpFecha->dateTime();
        if (tipo == 2)
            modificarMovimientoPasivo(m_ctx.db, IdMovimiento, m);
        else
            agregarMovimientoPasivo(m_ctx.db, m);
    });
    if (!hecho)
        return;
    // Both lists are reread before the dialog closes; on failure the code returned above and the
    // dialog stayed open.
    if (Padre) {
        Padre->leerPasivos();
        Padre->leerMovimientos();
    }
    accept();
}
