#include "purchasing/forms/frm_bancos.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/logging.h"
#include "platform/report/dataset.h"
#include "platform/ui/activation.h"
#include "platform/ui/grid_editor.h"
#include "purchasing/bancos.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

QPointer<TFrmAddBancos> FrmAddBancos;

namespace {

QPushButton* boton(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    return b;
}

// The balance column: shown as currency, never edited.
class DelegadoSaldo : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale&) const override {
        return value.toString().isEmpty() ? QString()
                                          : vt::Money::fromUnits(value.toLongLong()).toCurrencyString();
    }
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr;
    }
};

} // namespace

TFrmCuentasBancos::TFrmCuentasBancos(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmCuentasBancos"_s);
    setWindowTitle(u"Cuentas"_s);
    DBGrid1 = new vt::ui::GridEditor(m_ctx.db, u"tbl_app_cuentasbancos"_s, this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setColumns({{u"Cuenta"_s, u"Cuenta"_s}, {u"Banco"_s, u"Banco"_s}, {u"Saldo"_s, u"Saldo"_s}});
    DBGrid1->setItemDelegateForColumn(2, new DelegadoSaldo(DBGrid1));
    // The balance is moved by the movements only.
    DBGrid1->beforePost = [](QVariantMap& valores, bool) { valores.remove(u"Saldo"_s); };
    LblTotal = new QLabel(this);
    LblTotal->setObjectName(u"LblTotal"_s);
    BtnAnadir = boton(this, u"BtnAnadir"_s, u"&Añadir Cuenta"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"&Borrar Cuenta"_s);
    BtnActualizar = boton(this, u"BtnActualizar"_s, u"Actualizar"_s);
    auto* botones = new QHBoxLayout;
    botones->addWidget(BtnAnadir);
    botones->addWidget(BtnBorrar);
    botones->addWidget(BtnActualizar);
    botones->addStretch();
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(u"Total:"_s, this));
    total->addWidget(LblTotal);
    auto* v = new QVBoxLayout(this);
    v->addLayout(botones);
    v->addWidget(DBGrid1);
    v->addLayout(total);

    connect(BtnAnadir, &QPushButton::clicked, this, &TFrmCuentasBancos::BtnAnadirClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmCuentasBancos::BtnBorrarClick);
    connect(BtnActualizar, &QPushButton::clicked, this, &TFrmCuentasBancos::leerCuentas);
    connect(DBGrid1, &vt::ui::GridEditor::currentKeyChanged, this, &TFrmCuentasBancos::mostrarTotal);
    connect(DBGrid1, &vt::ui::GridEditor::posted, this, &TFrmCuentasBancos::mostrarTotal);
    connect(DBGrid1, &vt::ui::GridEditor::deleteRequested, BtnBorrar, &QPushButton::click);
    leerCuentas();
    // Reread on activation, unless a row is being typed.
    vt::ui::onActivation(this, [this] {
        if (!DBGrid1->hasPending())
            leerCuentas();
    });
}

void TFrmCuentasBancos::leerCuentas() {
    protegido(this, [this] { DBGrid1->reload(); });
    mostrarTotal();
}

void TFrmCuentasBancos::mostrarTotal() {
    try {
        LblTotal->setText(totalCuentas(m_ctx.db).toCurrencyString());
    } catch (const vt::DbError& e) {
        qCWarning(lcPurchasing) << "accounts total:" << e.text();
    }
}

void TFrmCuentasBancos::BtnAnadirClick() {
    DBGrid1->addRow();
}

void TFrmCuentasBancos::BtnBorrarClick() {
    if (DBGrid1->rows() == 0 || !DBGrid1->currentIndex().isValid())
        return;
    if (!vt::ui::dialogs().question(this, u"¿En verdad quieres eliminar la cuenta?"_s))
        return;
    const QVariant id = DBGrid1->currentKey();
    protegido(this, [&] {
        if (id.isValid())
            borrarCuenta(m_ctx.db, id.toLongLong());
        DBGrid1->reload();
    });
    mostrarTotal();
}

TFrmMovCuentas::TFrmMovCuentas(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmMovCuentas"_s);
    setWindowTitle(u"Movimientos Cuentas"_s);
    using F = ModeloLista::Formato;
    QMovimientos = new ModeloLista({{u"id"_s, u"id"_s},
                                    {u"fecha"_s, u"fecha"_s, F::FechaHora},
                                    {u"Cuenta"_s, u"Cuenta"_s},
                                    {u"cantidad"_s, u"cantidad"_s, F::Dinero},
                                    {u"concepto"_s, u"concepto"_s}},
                                   this);
    QMovimientos->colorFila = [](const ModeloLista& m, int fila) {
        return m.valor(fila, u"tipo"_s).toInt() == Retiro ? colorEgreso() : colorIngreso();
    };
    DBGrid1 = rejilla(this, u"DBGrid1"_s, QMovimientos);
    Filtro = new PanelFiltro(false, u"Cuenta"_s, u"Concepto"_s, this);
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

    connect(Filtro, &PanelFiltro::cambiado, this, &TFrmMovCuentas::filtrar);
    connect(BtnAnadir, &QPushButton::clicked, this, &TFrmMovCuentas::BtnAnadirClick);
    connect(BtnModificar, &QPushButton::clicked, this, &TFrmMovCuentas::BtnModificarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmMovCuentas::BtnBorrarClick);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmMovCuentas::BtnImprimirClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmMovCuentas::BtnModificarClick);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmMovCuentas::ordenar);

    protegido(this, [this] { Filtro->setGrupos(cuentasPorNumero(m_ctx.db)); });
    filtrar();
}

void TFrmMovCuentas::filtrar() {
    protegido(this, [this] {
        m_consulta = consultaMovCuentas(m_ctx.db, Filtro->filtro());
        m_orden = ordenMovCuentas(1, true);
        leerLista();
    });
}

void TFrmMovCuentas::leerLista() {
    protegido(this,
              [this] { QMovimientos->ejecutar(m_ctx.db, m_consulta.sql + m_orden, m_consulta.params); });
}

void TFrmMovCuentas::ordenar(int columna) {
    m_orden = ordenMovCuentas(columna, m_descendente);
    m_descendente = !m_descendente;
    leerLista();
}

void TFrmMovCuentas::BtnAnadirClick() {
    if (!FrmAddBancos)
        return;
    if (!protegido(this, [] { FrmAddBancos->cargarCuentas(); }))
        return;
    FrmAddBancos->DtpFecha->setDateTime(vt::clock::now());
    FrmAddBancos->TxtCantidad->clear();
    FrmAddBancos->TxtConcepto->clear();
    FrmAddBancos->Tipo = u"Nuevo"_s;
    FrmAddBancos->IdMovimiento = 0;
    FrmAddBancos->padre = this;
    FrmAddBancos->exec();
}

void TFrmMovCuentas::BtnModificarClick() {
    const qint64 id = idActual(DBGrid1, QMovimientos);
    if (!FrmAddBancos || id == 0)
        return;
    protegido(this, [&] {
        const auto m = leerMovimientoBanco(m_ctx.db, id);
        if (!m)
            return;
        if (!m->cuentaExiste)
            throw vt::BusinessError(mensajeCuentaInexistente());
        FrmAddBancos->cargarCuentas();
        elegirPorId(FrmAddBancos->CmbCuenta, FrmAddBancos->IndiceCuentas, m->cuenta);
        (m->tipo == Retiro ? FrmAddBancos->RbRetiro : FrmAddBancos->RbDeposito)->setChecked(true);
        FrmAddBancos->DtpFecha->setDateTime(m->fecha);
        FrmAddBancos->TxtCantidad->setText((m->cantidad < vt::Money() ? -m->cantidad : m->cantidad)
                                               .toString(2)
                                               .replace(u'.', QLocale().decimalPoint()));
        FrmAddBancos->TxtConcepto->setText(m->concepto);
        FrmAddBancos->Tipo = u"Modificar"_s;
        FrmAddBancos->IdMovimiento = id;
        FrmAddBancos->padre = this;
        FrmAddBancos->exec();
    });
}

void TFrmMovCuentas::BtnBorrarClick() {
    const qint64 id = idActual(DBGrid1, QMovimientos);
    if (id != 0 && vt::ui::dialogs().question(this, u"¿En verdad quieres eliminar el movimiento?"_s))
        protegido(this, [&] { borrarMovimientoBanco(m_ctx.db, id); });
    leerLista();
}

void TFrmMovCuentas::BtnImprimirClick() {
    protegido(this, [this] {
        vt::db::Query q(m_ctx.db, m_consulta.sql + m_orden);
        for (auto it = m_consulta.params.cbegin(); it != m_consulta.params.cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        mostrarReporte(u"MovCuentas.vtr"_s,
                       {std::make_shared<vt::report::SqlDataset>(u"DSMovimientosCuentas"_s, q.raw(),
                                                                 QStringList{u"cantidad"_s})},
                       this);
    });
}

TFrmAddBancos::TFrmAddBancos(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmAddBancos"_s);
    setWindowTitle(u"Movimientos Bancos"_s);
    CmbCuenta = new QComboBox(this);
    CmbCuenta->setObjectName(u"CmbCuenta"_s);
    RbRetiro = new QRadioButton(u"Retiro"_s, this);
    RbRetiro->setObjectName(u"RbRetiro"_s);
    RbRetiro->setChecked(true);
    RbDeposito = new QRadioButton(u"Depósito"_s, this);
    RbDeposito->setObjectName(u"RbDeposito"_s);
    DtpFecha = new QDateTimeEdit(this);
    DtpFecha->setObjectName(u"DtpFecha"_s);
    DtpFecha->setCalendarPopup(true);
    TxtCantidad = new QLineEdit(this);
    TxtCantidad->setObjectName(u"TxtCantidad"_s);
    soloNumeros(TxtCantidad, true);
    TxtConcepto = new QLineEdit(this);
    TxtConcepto->setObjectName(u"TxtConcepto"_s);
    BtnAceptar = boton(this, u"BtnAceptar"_s, u"&Aceptar"_s);
    BtnAceptar->setDefault(true);
    BtnCancelar = boton(this, u"BtnCancelar"_s, u"&Cancelar"_s);

    auto* tipo = new QHBoxLayout;
    tipo->addWidget(RbRetiro);
    tipo->addWidget(RbDeposito);
    auto* cantidad = new QHBoxLayout;
    cantidad->addWidget(new QLabel(u"$"_s, this));
    cantidad->addWidget(TxtCantidad);
    auto* form = new QFormLayout;
    form->addRow(u"Cuenta"_s, CmbCuenta);
    form->addRow(tipo);
    form->addRow(u"Fecha"_s, DtpFecha);
    form->addRow(u"Cantidad"_s, cantidad);
    form->addRow(u"Concepto"_s, TxtConcepto);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(botones);

    // No account chosen: nothing to accept.
    connect(CmbCuenta, &QComboBox::currentIndexChanged, this,
            [this](int i) { BtnAceptar->setEnabled(i >= 0); });
    BtnAceptar->setEnabled(false);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmAddBancos::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmAddBancos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CmbCuenta->setFocus();
}

void TFrmAddBancos::cargarCuentas() {
    llenarLista(CmbCuenta, cuentasPorBanco(m_ctx.db), IndiceCuentas);
    BtnAceptar->setEnabled(false);
}

void TFrmAddBancos::BtnAceptarClick() {
    const auto cuenta = idElegido(CmbCuenta, IndiceCuentas);
    if (!cuenta)
        return;
    const bool hecho = protegido(this, [&] {
        MovimientoBanco m;
        m.cantidad = leerCantidad(TxtCantidad->text());
        m.cuenta = *cuenta;
        m.tipo = RbRetiro->isChecked() ? Retiro : Deposito;
        m.concepto = TxtConcepto->text();
        m.fecha = DtpFecha->dateTime();
        if (Tipo == u"Modificar")
            modificarMovimientoBanco(m_ctx.db, IdMovimiento, m);
        else
            agregarMovimientoBanco(m_ctx.db, m);
    });
    if (!hecho)
        return;
    if (padre)
        padre->leerLista();
    accept();
}
