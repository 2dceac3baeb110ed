#include "purchasing/forms/frm_egresos.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/report/dataset.h"
#include "platform/ui/grid_editor.h"
#include "purchasing/egresos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

QPointer<TFrmModMovimientos> FrmModMovimientos;

namespace {
QPushButton* boton(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    return b;
}
} // namespace

TFrmEgresos::TFrmEgresos(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmEgresos"_s);
    setWindowTitle(u"Egresos y Otros Ingresos"_s);
    using F = ModeloLista::Formato;
    QMovimientos = new ModeloLista({{u"id"_s, u"id"_s},
                                    {u"titulo"_s, u"Título"_s},
                                    {u"fecha"_s, u"Fecha"_s, F::FechaHora},
                                    {u"categoria"_s, u"Categoría"_s},
                                    {u"cantidad"_s, u"Cantidad"_s, F::Dinero},
                                    {u"descripcion"_s, u"Descripción"_s}},
                                   this);
    QMovimientos->colorFila = [](const ModeloLista& m, int fila) {
        return m.valor(fila, u"tipo"_s).toInt() == Retiro ? colorEgreso() : colorIngreso();
    };
    DBGrid1 = rejilla(this, u"DBGrid1"_s, QMovimientos);
    Filtro = new PanelFiltro(true, u"Categoría"_s, u"Descripción"_s, this);
    BtnAnadir = boton(this, u"BtnAnadir"_s, u"&Añadir Movimiento"_s);
    BtnModificar = boton(this, u"BtnModificar"_s, u"&Modificar Movimiento"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"&Borrar Movimiento"_s);
    BtnImprimir = boton(this, u"BtnImprimir"_s, u"&Imprimir"_s);
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {BtnAnadir, BtnModificar, BtnBorrar, BtnImprimir})
        botones->addWidget(b);
    botones->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addWidget(Filtro);
    v->addLayout(botones);
    v->addWidget(DBGrid1);

    connect(Filtro, &PanelFiltro::cambiado, this, &TFrmEgresos::filtrar);
    connect(BtnAnadir, &QPushButton::clicked, this, &TFrmEgresos::BtnAnadirClick);
    connect(BtnModificar, &QPushButton::clicked, this, &TFrmEgresos::BtnModificarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmEgresos::BtnBorrarClick);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmEgresos::BtnImprimirClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmEgresos::BtnModificarClick);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmEgresos::ordenar);

    protegido(this, [this] { Filtro->setGrupos(categoriasFinanzas(m_ctx.db)); });
    filtrar();
}

void TFrmEgresos::filtrar() {
    protegido(this, [this] {
        m_consulta = consultaEgresos(m_ctx.db, Filtro->filtro());
        m_orden = ordenEgresos(2, true);
        leerLista();
    });
}

void TFrmEgresos::leerLista() {
    protegido(this,
              [this] { QMovimientos->ejecutar(m_ctx.db, m_consulta.sql + m_orden, m_consulta.params); });
}

void TFrmEgresos::ordenar(int columna) {
    m_orden = ordenEgresos(columna, m_descendente);
    m_descendente = !m_descendente;
    leerLista();
}

void TFrmEgresos::BtnAnadirClick() {
    if (!FrmModMovimientos)
        return;
    FrmModMovimientos->Padre2 = this;
    FrmModMovimientos->Tipo = u"Nuevo"_s;
    FrmModMovimientos->IdMovimiento = 0;
    FrmModMovimientos->TxtTitulo->clear();
    FrmModMovimientos->CmbCategorias->setCurrentIndex(-1);
    FrmModMovimientos->TxtCantidad->clear();
    FrmModMovimientos->TxtDescripcion->clear();
    FrmModMovimientos->exec();
}

void TFrmEgresos::BtnModificarClick() {
    const qint64 id = idActual(DBGrid1, QMovimientos);
    if (!FrmModMovimientos || id == 0)
        return;
    protegido(this, [&] {
        vt::db::Query q(m_ctx.db, u"SELECT * FROM tbl_app_movimientosfinanzas WHERE Id = :id"_s);
        q.bind(u"id"_s, id).exec();
        if (!q.next())
            return;
        TFrmModMovimientos* d = FrmModMovimientos;
        d->Padre2 = this;
        d->Tipo = u"Modificar"_s;
        d->IdMovimiento = id;
        d->TxtTitulo->setText(q.text(u"Titulo"_s));
        elegirPorId(d->CmbCategorias, d->IndiceCategorias, q.integer(u"Categoria"_s));
        const vt::Money cantidad = q.money(u"Cantidad"_s);
        d->TxtCantidad->setText((cantidad < vt::Money() ? -cantidad : cantidad)
                                    .toString(2)
                                    .replace(u'.', QLocale().decimalPoint()));
        d->TxtDescripcion->setText(q.text(u"Descripcion"_s));
        d->DtpFecha->setDateTime(q.dateTime(u"Fecha"_s));
        (q.integer(u"Tipo"_s) == Retiro ? d->RbRetiro : d->RbDeposito)->setChecked(true);
        q.finish();
        d->exec();
    });
}

void TFrmEgresos::BtnBorrarClick() {
    const qint64 id = idActual(DBGrid1, QMovimientos);
    if (id == 0 || !vt::ui::dialogs().question(this, u"¿En verdad quieres eliminar el movimiento?"_s))
        return;
    protegido(this, [&] { borrarMovimientoFinanzas(m_ctx.db, id); });
    leerLista();
}

void TFrmEgresos::BtnImprimirClick() {
    protegido(this, [this] {
        vt::db::Query q(m_ctx.db, m_consulta.sql + m_orden);
        for (auto it = m_consulta.params.cbegin(); it != m_consulta.params.cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        mostrarReporte(u"Egresos.vtr"_s,
                       {std::make_shared<vt::report::SqlDataset>(u"DSMovimientosEgresos"_s, q.raw(),
                                                                 QStringList{u"cantidad"_s})},
                       this);
    });
}

TFrmModMovimientos::TFrmModMovimientos(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmModMovimientos"_s);
    setWindowTitle(u"Movimientos"_s);
    const auto caja = [this](const QString& nombre) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nombre);
        return e;
    };
    TxtTitulo = caja(u"TxtTitulo"_s);
    CmbCategorias = new QComboBox(this);
    CmbCategorias->setObjectName(u"CmbCategorias"_s);
    RbRetiro = new QRadioButton(u"Retiro"_s, this);
    RbRetiro->setObjectName(u"RbRetiro"_s);
    RbRetiro->setChecked(true);
    RbDeposito = new QRadioButton(u"Depósito"_s, this);
    RbDeposito->setObjectName(u"RbDeposito"_s);
    DtpFecha = new QDateTimeEdit(vt::clock::now(), this);
    DtpFecha->setObjectName(u"DtpFecha"_s);
    DtpFecha->setCalendarPopup(true);
    TxtCantidad = caja(u"TxtCantidad"_s);
    soloNumeros(TxtCantidad, true);
    TxtDescripcion = caja(u"TxtDescripcion"_s);
    ChkAfectarBancos = new QCheckBox(u"Afectar Bancos"_s, this);
    ChkAfectarBancos->setObjectName(u"ChkAfectarBancos"_s);
    LblCuenta = new QLabel(u"Cuenta"_s, this);
    LblCuenta->setObjectName(u"LblCuenta"_s);
    CmbCuenta = new QComboBox(this);
    CmbCuenta->setObjectName(u"CmbCuenta"_s);
    CmbCuenta->setEnabled(false);
    BtnAceptar = boton(this, u"BtnAceptar"_s, u"&Aceptar"_s);
    BtnAceptar->setDefault(true);
    BtnCancelar = boton(this, u"BtnCancelar"_s, u"&Cancelar"_s);

    auto* tipo = new QHBoxLayout;
    tipo->addWidget(RbRetiro);
    tipo->addWidget(RbDeposito);
    auto* cantidad = new QHBoxLayout;
    cantidad->addWidget(new QLabel(u"$"_s, this));
    cantidad->addWidget(TxtCantidad);
    auto* banco = new QHBoxLayout;
    banco->addWidget(ChkAfectarBancos);
    banco->addWidget(LblCuenta);
    banco->addWidget(CmbCuenta);
    auto* form = new QFormLayout;
    form->addRow(u"Título"_s, TxtTitulo);
    form->addRow(u"Categoría"_s, CmbCategorias);
    form->addRow(tipo);
    form->addRow(u"Fecha"_s, DtpFecha);
    form->addRow(u"Cantidad"_s, cantidad);
    form->addRow(u"Descripción"_s, TxtDescripcion);
    form->addRow(banco);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(botones);

    connect(ChkAfectarBancos, &QCheckBox::toggled, this, [this](bool si) {
        CmbCuenta->setEnabled(si);
        revisarAceptar();
    });
    connect(CmbCategorias, &QComboBox::currentIndexChanged, this, &TFrmModMovimientos::revisarAceptar);
    connect(CmbCuenta, &QComboBox::currentIndexChanged, this, &TFrmModMovimientos::revisarAceptar);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmModMovimientos::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmModMovimientos::BtnCancelarClick);
    leerCategorias();
    leerCuentas();
}

void TFrmModMovimientos::leerCategorias() {
    protegido(this, [this] { llenarLista(CmbCategorias, categoriasFinanzas(m_ctx.db), IndiceCategorias); });
    revisarAceptar();
}

void TFrmModMovimientos::leerCuentas() {
    protegido(this, [this] { llenarLista(CmbCuenta, cuentasParaEgresos(m_ctx.db), IndiceCuentas); });
    revisarAceptar();
}

// A category must be chosen, and an account when the bank is to be posted.
void TFrmModMovimientos::revisarAceptar() {
    BtnAceptar->setEnabled(CmbCategorias->currentIndex() >= 0 &&
                           (!ChkAfectarBancos->isChecked() || CmbCuenta->currentIndex() >= 0));
}

void TFrmModMovimientos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    leerCuentas();
    const bool nuevo = Tipo == u"Nuevo";
    if (nuevo) {
        leerCategorias();
        DtpFecha->setDateTime(vt::clock::now());
    } else {
        ChkAfectarBancos->setChecked(false);
    }
    ChkAfectarBancos->setVisible(nuevo);
    LblCuenta->setVisible(nuevo);
    CmbCuenta->setVisible(nuevo);
    TxtTitulo->setFocus();
}

void TFrmModMovimientos::reject() {
    ChkAfectarBancos->setChecked(false);
    CmbCuenta->setEnabled(false);
    QDialog::reject();
}

void TFrmModMovimientos::BtnCancelarClick() {
    reject();
}

void TFrmModMovimientos::BtnAceptarClick() {
    const auto categoria = idElegido(CmbCategorias, IndiceCategorias);
    const bool nuevo = Tipo == u"Nuevo";
    const std::optional<qint64> cuenta =
        nuevo && ChkAfectarBancos->isChecked() ? idElegido(CmbCuenta, IndiceCuentas) : std::nullopt;
    if (!categoria || (nuevo && ChkAfectarBancos->isChecked() && !cuenta))
        return;
    qint64 id = IdMovimiento;
    const bool hecho = protegido(this, [&] {
        MovimientoFinanzas m;
        m.cantidad = leerCantidad(TxtCantidad->text());
        m.titulo = TxtTitulo->text();
        m.categoria = *categoria;
        m.tipo = RbRetiro->isChecked() ? Retiro : Deposito;
        m.descripcion = TxtDescripcion->text();
        m.fecha = DtpFecha->dateTime();
        if (nuevo)
            id = agregarMovimientoFinanzas(m_ctx.db, m, cuenta);
        else
            modificarMovimientoFinanzas(m_ctx.db, id, m);
    });
    if (!hecho)
        return;
    if (Padre2)
        Padre2->leerLista();
    ChkAfectarBancos->setChecked(false);
    CmbCuenta->setEnabled(false);
    accept();
    mostrarVoucher(id);
}

void TFrmModMovimientos::mostrarVoucher(qint64 id) {
    QWidget* sobre = Padre2 ? static_cast<QWidget*>(Padre2.data()) : parentWidget();
    protegido(sobre, [&] {
        vt::db::Query mov(m_ctx.db, consultaVoucher());
        mov.bind(u"id"_s, id).exec();
        vt::db::Query datos(m_ctx.db, u"SELECT * FROM View_App_Datos"_s);
        datos.exec();
        mostrarReporte(u"MovimientoFinanzas.vtr"_s,
                       {std::make_shared<vt::report::SqlDataset>(u"DSMovimientos"_s, mov.raw(),
                                                                 QStringList{u"Cantidad"_s}),
                        std::make_shared<vt::report::SqlDataset>(u"frxDBDataset2"_s, datos.raw())},
                       sobre);
    });
}

TFrmCategoriasFinanzas::TFrmCategoriasFinanzas(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmCategoriasFinanzas"_s);
    setWindowTitle(u"Categorias Finanzas"_s);
    DBGrid1 = new vt::ui::GridEditor(m_ctx.db, u"tbl_app_categoriasfinanzas"_s, this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setColumns({{u"Categoria"_s, u"Categoría"_s}});
    BtnAgregar = boton(this, u"BtnAgregar"_s, u"Agregar Categoría"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"Borrar Categoría"_s);
    auto* botones = new QHBoxLayout;
    botones->addWidget(BtnAgregar);
    botones->addWidget(BtnBorrar);
    botones->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(botones);
    v->addWidget(DBGrid1);
    connect(BtnAgregar, &QPushButton::clicked, DBGrid1, &vt::ui::GridEditor::addRow);
    connect(BtnBorrar, &QPushButton::clicked, this, [this] {
        if (DBGrid1->rows() == 0 || !DBGrid1->currentIndex().isValid())
            return;
        if (vt::ui::dialogs().question(this, u"¿Estas seguro de querer borrar la categoría?"_s))
            protegido(this, [this] { DBGrid1->deleteCurrent(); });
    });
    connect(DBGrid1, &vt::ui::GridEditor::deleteRequested, BtnBorrar, &QPushButton::click);
    protegido(this, [this] { DBGrid1->reload(); });
}
