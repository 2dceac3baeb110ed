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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

QPointer<TFrmFinanzas> FrmFinanzas;
QPointer<TFrmModPasivos> FrmModPasivos;
QPointer<TFrmMovPasivos> FrmMovPasivos;

namespace {

QPushButton* boton(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    return b;
}

QString textoDinero(vt::Money m) {
    return (m < vt::Money() ? -m : m).toString(2).replace(u'.', QLocale().decimalPoint());
}

QWidget* pestana(QWidget* parent, const QString& nombre, QTableView* grid, QList<QPushButton*> botones) {
    auto* w = new QWidget(parent);
    w->setObjectName(nombre);
    auto* h = new QHBoxLayout;
    for (QPushButton* b : botones) {
        b->setParent(w);
        h->addWidget(b);
    }
    h->addStretch();
    auto* v = new QVBoxLayout(w);
    v->addLayout(h);
    grid->setParent(w);
    v->addWidget(grid);
    return w;
}

void ir(QTableView* grid, ModeloLista* modelo, qint64 id) {
    for (int r = 0; r < modelo->rowCount(); ++r)
        if (r == 0 || modelo->valor(r, u"id"_s).toLongLong() == id)
            grid->setCurrentIndex(modelo->index(r, 0));
}

} // namespace

TFrmFinanzas::TFrmFinanzas(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmFinanzas"_s);
    setWindowTitle(u"Pasivos"_s);
    using F = ModeloLista::Formato;
    QPasivos = new ModeloLista({{u"Id"_s, u"Id"_s},
                                {u"Nombre"_s, u"Nombre"_s},
                                {u"Cantidad"_s, u"Cantidad"_s, F::Dinero},
                                {u"Saldo"_s, u"Saldo"_s, F::Dinero},
                                {u"Fecha"_s, u"Fecha"_s, F::Fecha}},
                               this);
    QMovimientos = new ModeloLista({{u"id"_s, u"Id"_s},
                                    {u"Pasivo"_s, u"Pasivo"_s},
                                    {u"cantidad"_s, u"Cantidad"_s, F::Dinero},
                                    {u"fecha"_s, u"Fecha"_s, F::Fecha}},
                                   this);
    GridPasivos = rejilla(this, u"GridPasivos"_s, QPasivos);
    GridMovimientos = rejilla(this, u"GridMovimientos"_s, QMovimientos);
    BtnAnadirPasivo = boton(this, u"BtnAnadirPasivo"_s, u"&Añadir Pasivo"_s);
    BtnBorrarPasivo = boton(this, u"BtnBorrarPasivo"_s, u"&Borrar Pasivo"_s);
    BtnModificarPasivo = boton(this, u"BtnModificarPasivo"_s, u"&Modificar Pasivo"_s);
    BtnAnadirMovimiento = boton(this, u"BtnAnadirMovimiento"_s, u"&Añadir Movimiento"_s);
    BtnBorrarMovimiento = boton(this, u"BtnBorrarMovimiento"_s, u"&Borrar Movimiento"_s);
    BtnModificarMovimiento = boton(this, u"BtnModificarMovimiento"_s, u"&Modificar Movimiento"_s);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    TabPasivos = pestana(PageControl1, u"TabPasivos"_s, GridPasivos,
                         {BtnAnadirPasivo, BtnBorrarPasivo, BtnModificarPasivo});
    TabMovimientos = pestana(PageControl1, u"TabMovimientos"_s, GridMovimientos,
                             {BtnAnadirMovimiento, BtnBorrarMovimiento, BtnModificarMovimiento});
    PageControl1->addTab(TabPasivos, u"Pasivos"_s);
    PageControl1->addTab(TabMovimientos, u"Movimientos Pasivos"_s);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1);

    connect(BtnAnadirPasivo, &QPushButton::clicked, this, &TFrmFinanzas::BtnAnadirPasivoClick);
    connect(BtnModificarPasivo, &QPushButton::clicked, this, &TFrmFinanzas::BtnModificarPasivoClick);
    connect(BtnBorrarPasivo, &QPushButton::clicked, this, &TFrmFinanzas::BtnBorrarPasivoClick);
    connect(BtnAnadirMovimiento, &QPushButton::clicked, this, &TFrmFinanzas::BtnAnadirMovimientoClick);
    connect(BtnModificarMovimiento, &QPushButton::clicked, this, &TFrmFinanzas::BtnModificarMovimientoClick);
    connect(BtnBorrarMovimiento, &QPushButton::clicked, this, &TFrmFinanzas::BtnBorrarMovimientoClick);
    connect(GridPasivos, &QTableView::doubleClicked, this, &TFrmFinanzas::BtnModificarPasivoClick);
    connect(GridMovimientos, &QTableView::doubleClicked, this, &TFrmFinanzas::BtnModificarMovimientoClick);
    GridPasivos->installEventFilter(this);
    GridMovimientos->installEventFilter(this);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        (PageControl1->widget(i) == TabPasivos ? GridPasivos : GridMovimientos)->setFocus();
    });

    leerPasivos();
    leerMovimientos();
    PageControl1->setCurrentIndex(0);
    aplicarPermisos();
    vt::ui::onActivation(this, [this] { aplicarPermisos(); });
    FrmFinanzas = this;
}

bool TFrmFinanzas::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (watched == GridPasivos || watched == GridMovimientos)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool pasivos = watched == GridPasivos;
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
        PageControl1->setTabVisible(PageControl1->indexOf(TabPasivos),
                                    m_ctx.activado && m_ctx.activado(core::modulo::PestanaPasivos));
        PageControl1->setTabVisible(PageControl1->indexOf(TabMovimientos),
                                    m_ctx.activado && m_ctx.activado(core::modulo::DevolucionYMovPasivos));
    } catch (const vt::DbError& e) {
        qCWarning(lcPurchasing) << "liability rights:" << e.text();
    }
}

void TFrmFinanzas::leerPasivos() {
    const qint64 actual = pasivoActual();
    protegido(this, [&] {
        QPasivos->ejecutar(m_ctx.db, consultaPasivos());
        ir(GridPasivos, QPasivos, actual);
    });
}

void TFrmFinanzas::leerMovimientos() {
    const qint64 actual = movimientoActual();
    protegido(this, [&] {
        QMovimientos->ejecutar(m_ctx.db, consultaMovimientosPasivos());
        ir(GridMovimientos, QMovimientos, actual);
    });
}

qint64 TFrmFinanzas::pasivoActual() const {
    return idActual(GridPasivos, QPasivos, u"Id"_s);
}

qint64 TFrmFinanzas::movimientoActual() const {
    return idActual(GridMovimientos, QMovimientos, u"id"_s);
}

void TFrmFinanzas::BtnAnadirPasivoClick() {
    if (!FrmModPasivos)
        return;
    FrmModPasivos->TxtNombre->clear();
    FrmModPasivos->TxtCantidad->clear();
    FrmModPasivos->DtpFecha->setDateTime(vt::clock::now());
    FrmModPasivos->tipomov = 1;
    FrmModPasivos->IdPasivo = 0;
    FrmModPasivos->Padre = this;
    FrmModPasivos->exec();
}

void TFrmFinanzas::BtnModificarPasivoClick() {
    const QModelIndex i = GridPasivos->currentIndex();
    if (!FrmModPasivos || !i.isValid())
        return;
    const int r = i.row();
    FrmModPasivos->TxtNombre->setText(QPasivos->valor(r, u"Nombre"_s).toString());
    FrmModPasivos->TxtCantidad->setText(
        textoDinero(vt::Money::fromUnits(QPasivos->valor(r, u"Cantidad"_s).toLongLong())));
    FrmModPasivos->DtpFecha->setDateTime(vt::db::fromDbValue(QPasivos->valor(r, u"Fecha"_s)));
    FrmModPasivos->tipomov = 2;
    FrmModPasivos->IdPasivo = pasivoActual();
    FrmModPasivos->Padre = this;
    FrmModPasivos->exec();
}

void TFrmFinanzas::BtnBorrarPasivoClick() {
    const QModelIndex i = GridPasivos->currentIndex();
    if (!i.isValid())
        return;
    const QString nombre = QPasivos->valor(i.row(), u"Nombre"_s).toString();
    if (!vt::ui::dialogs().question(this, u"¿Borrar el pasivo: "_s + nombre + u"?"_s))
        return;
    protegido(this, [&] { borrarPasivo(m_ctx.db, pasivoActual()); });
    leerPasivos();
    leerMovimientos();
}

void TFrmFinanzas::BtnAnadirMovimientoClick() {
    if (!FrmMovPasivos)
        return;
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
    const QModelIndex i = GridMovimientos->currentIndex();
    if (!FrmMovPasivos || !i.isValid())
        return;
    const int r = i.row();
    if (!protegido(this, [] { FrmMovPasivos->cargarPasivos(); }))
        return;
    FrmMovPasivos->TxtCantidad->setText(
        textoDinero(vt::Money::fromUnits(QMovimientos->valor(r, u"cantidad"_s).toLongLong())));
    FrmMovPasivos->DtpFecha->setDateTime(vt::db::fromDbValue(QMovimientos->valor(r, u"fecha"_s)));
    (QMovimientos->valor(r, u"tipo"_s).toString() == u"Pago" ? FrmMovPasivos->RbPago
                                                             : FrmMovPasivos->RbAumento)
        ->setChecked(true);
    elegirPorId(FrmMovPasivos->CmbPasivo, FrmMovPasivos->indicepasivos,
                QMovimientos->valor(r, u"idpasivo"_s).toLongLong());
    FrmMovPasivos->tipo = 2;
    FrmMovPasivos->IdMovimiento = movimientoActual();
    FrmMovPasivos->Padre = this;
    FrmMovPasivos->exec();
}

void TFrmFinanzas::BtnBorrarMovimientoClick() {
    const qint64 id = movimientoActual();
    if (id == 0 || !vt::ui::dialogs().question(this, u"¿Estas seguro de querer borrar el movimiento?"_s))
        return;
    protegido(this, [&] { borrarMovimientoPasivo(m_ctx.db, id); });
    leerPasivos();
    leerMovimientos();
}

TFrmModPasivos::TFrmModPasivos(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmModPasivos"_s);
    setWindowTitle(u"Modificar Pasivos"_s);
    TxtNombre = new QLineEdit(this);
    TxtNombre->setObjectName(u"TxtNombre"_s);
    TxtCantidad = new QLineEdit(this);
    TxtCantidad->setObjectName(u"TxtCantidad"_s);
    soloNumeros(TxtCantidad, true);
    DtpFecha = new QDateTimeEdit(vt::clock::now(), this);
    DtpFecha->setObjectName(u"DtpFecha"_s);
    DtpFecha->setCalendarPopup(true);
    BtnAceptar = boton(this, u"BtnAceptar"_s, u"&Aceptar"_s);
    BtnAceptar->setDefault(true);
    BtnCancelar = boton(this, u"BtnCancelar"_s, u"&Cancelar"_s);
    auto* cantidad = new QHBoxLayout;
    cantidad->addWidget(new QLabel(u"$"_s, this));
    cantidad->addWidget(TxtCantidad);
    auto* form = new QFormLayout;
    form->addRow(u"Nombre"_s, TxtNombre);
    form->addRow(u"Cantidad"_s, cantidad);
    form->addRow(u"Fecha"_s, DtpFecha);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(botones);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmModPasivos::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmModPasivos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    TxtNombre->setFocus();
}

void TFrmModPasivos::BtnAceptarClick() {
    const bool hecho = protegido(this, [&] {
        const Pasivo p = leerPasivo(TxtNombre->text(), TxtCantidad->text(), DtpFecha->dateTime());
        if (tipomov == 1)
            agregarPasivo(m_ctx.db, p);
        else
            modificarPasivo(m_ctx.db, IdPasivo, p);
    });
    if (!hecho)
        return;
    if (Padre)
        Padre->leerPasivos();
    accept();
}

TFrmMovPasivos::TFrmMovPasivos(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmMovPasivos"_s);
    setWindowTitle(u"Movimientos Pasivos"_s);
    CmbPasivo = new QComboBox(this);
    CmbPasivo->setObjectName(u"CmbPasivo"_s);
    DtpFecha = new QDateTimeEdit(vt::clock::now(), this);
    DtpFecha->setObjectName(u"DtpFecha"_s);
    DtpFecha->setCalendarPopup(true);
    TxtCantidad = new QLineEdit(this);
    TxtCantidad->setObjectName(u"TxtCantidad"_s);
    soloNumeros(TxtCantidad, true);
    RbAumento = new QRadioButton(u"Aumento"_s, this);
    RbAumento->setObjectName(u"RbAumento"_s);
    RbPago = new QRadioButton(u"Pago"_s, this);
    RbPago->setObjectName(u"RbPago"_s);
    RbPago->setChecked(true);
    BtnAceptar = boton(this, u"BtnAceptar"_s, u"&Aceptar"_s);
    BtnAceptar->setDefault(true);
    BtnCancelar = boton(this, u"BtnCancelar"_s, u"&Cancelar"_s);
    auto* cantidad = new QHBoxLayout;
    cantidad->addWidget(new QLabel(u"$"_s, this));
    cantidad->addWidget(TxtCantidad);
    auto* tipos = new QHBoxLayout;
    tipos->addWidget(RbAumento);
    tipos->addWidget(RbPago);
    auto* form = new QFormLayout;
    form->addRow(u"Pasivo"_s, CmbPasivo);
    form->addRow(u"Fecha"_s, DtpFecha);
    form->addRow(u"Cantidad"_s, cantidad);
    form->addRow(tipos);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(botones);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmMovPasivos::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmMovPasivos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CmbPasivo->setFocus();
}

void TFrmMovPasivos::cargarPasivos() {
    llenarLista(CmbPasivo, pasivosPorNombre(m_ctx.db), indicepasivos);
}

void TFrmMovPasivos::BtnAceptarClick() {
    const auto pasivo = idElegido(CmbPasivo, indicepasivos);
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
    if (Padre) {
        Padre->leerPasivos();
        Padre->leerMovimientos();
    }
    accept();
}
