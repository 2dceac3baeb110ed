/*
 * The bank accounts screen, the account movements list and the movement dialog. TFrmCuentasBancos
 * edits tbl_app_cuentasbancos directly in a grid editor and shows the total of the accounts.
 * TFrmMovCuentas lists movements through ListaMovimientos and fills the global FrmAddBancos before
 * exec(). The dialog must run cargarCuentas() before each showing, so that its account list and
 * IndiceCuentas match the current accounts. It adds or modifies according to Tipo and asks padre
 * to read its list again.
 */
#include "purchasing/forms/frm_bancos.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/logging.h"
#include "platform/ui/activation.h"
#include "platform/ui/grid_editor.h"
#include "platform/ui/tamanos.h"
#include "purchasing/bancos.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

QPointer<TFrmAddBancos> FrmAddBancos;

namespace {

// The balance column: shown as currency, never edited.
class DelegadoSaldo : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // An empty value, as in a new row, shows blank. Otherwise the stored units show as currency.
    // Returning no editor keeps the balance from being typed.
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
    // Column 2 is Saldo, the third entry of setColumns.
    DBGrid1->setItemDelegateForColumn(2, new DelegadoSaldo(DBGrid1));
    vt::ui::anchoColumna(DBGrid1, 1, vt::ui::muestraBanco());
    vt::ui::columnaPrincipal(DBGrid1, 1);
    // The balance is moved by the movements only.
    DBGrid1->beforePost = [](QVariantMap& valores, bool) { valores.remove(u"Saldo"_s); };
    LblTotal = new QLabel(this);
    LblTotal->setObjectName(u"LblTotal"_s);
    BtnAnadir = boton(this, u"BtnAnadir"_s, u"&Añadir Cuenta"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"&Borrar Cuenta"_s);
    BtnActualizar = boton(this, u"BtnActualizar"_s, u"Actualizar"_s);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(u"Total:"_s, this));
    total->addWidget(LblTotal);
    botonesSobre(this, {BtnAnadir, BtnBorrar, BtnActualizar}, DBGrid1)->addLayout(total);

    connect(BtnAnadir, &QPushButton::clicked, this, &TFrmCuentasBancos::BtnAnadirClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmCuentasBancos::BtnBorrarClick);
    connect(BtnActualizar, &QPushButton::clicked, this, &TFrmCuentasBancos::leerCuentas);
    // The total is read again when the current row changes and after each post.
    connect(DBGrid1, &vt::ui::GridEditor::currentKeyChanged, this, &TFrmCuentasBancos::mostrarTotal);
    connect(DBGrid1, &vt::ui::GridEditor::posted, this, &TFrmCuentasBancos::mostrarTotal);
    // The grid's delete request goes through the button, so it gets the same confirmation.
    connect(DBGrid1, &vt::ui::GridEditor::deleteRequested, BtnBorrar, &QPushButton::click);
    leerCuentas();
    // Reread on activation, unless a row is being typed.
    vt::ui::onActivation(this, [this] {
        if (!DBGrid1->hasPending())
            leerCuentas();
    });
}

// The total is read even when the reload failed.
void TFrmCuentasBancos::leerCuentas() {
    protegido(this, [this] { DBGrid1->reload(); });
    mostrarTotal();
}

// A failure here is only logged and the label keeps its last text, so a refresh that already
// reported an error does not show a second one.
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

// When the current row has no key, nothing is deleted in the database. The reload runs in any
// case.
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
    : ListaMovimientos(std::move(contexto),
                       {.nombre = u"FrmMovCuentas"_s,
                        .titulo = u"Movimientos Cuentas"_s,
                        .columnas = {{u"id"_s, u"Id"_s},
                                     {u"fecha"_s, u"Fecha"_s, ModeloLista::Formato::FechaHora},
                                     {u"Cuenta"_s, u"Cuenta"_s},
                                     {u"cantidad"_s, u"Cantidad"_s, ModeloLista::Formato::Dinero},
                                     {u"concepto"_s, u"Concepto"_s}},
                        .principal = u"concepto"_s,
                        .grupo = u"Cuenta"_s,
                        .grupos = cuentasPorNumero,
                        .texto = u"Concepto"_s,
                        .consulta = consultaMovCuentas,
                        .orden = ordenMovCuentas,
                        .columnaFecha = 1,
                        .plantilla = u"MovCuentas.vtr"_s,
                        .datos = datosMovCuentas},
                       parent) {}

// If the accounts cannot be read, the dialog is not opened. The date, amount and concept are
// reset, and Tipo "Nuevo" with Id 0 makes the dialog add.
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

// Nothing happens without a current movement, or when the movement is not found. A movement whose
// account no longer exists is refused with a message.
void TFrmMovCuentas::BtnModificarClick() {
    const qint64 id = idActual(u"id"_s);
    if (!FrmAddBancos || id == 0)
        return;
    protegido(this, [&] {
        const auto m = leerMovimientoBanco(m_ctx.db, id);
        if (!m)
            return;
        if (!m->cuentaExiste)
            throw vt::BusinessError(mensajeCuentaInexistente());
        // The accounts are loaded before choosing, because elegirPorId needs IndiceCuentas to
        // match the new entries.
        FrmAddBancos->cargarCuentas();
        // This change is not blocked, so currentIndexChanged enables Aceptar. An account Id that
        // is not in the list gives -1, and Aceptar stays disabled.
        elegirPorId(FrmAddBancos->CmbCuenta, FrmAddBancos->IndiceCuentas, m->cuenta);
        (m->tipo == Retiro ? FrmAddBancos->RbRetiro : FrmAddBancos->RbDeposito)->setChecked(true);
        FrmAddBancos->DtpFecha->setDateTime(m->fecha);
        FrmAddBancos->TxtCantidad->setText(textoCantidad(m->cantidad));
        FrmAddBancos->TxtConcepto->setText(m->concepto);
        FrmAddBancos->Tipo = u"Modificar"_s;
        FrmAddBancos->IdMovimiento = id;
        FrmAddBancos->padre = this;
        FrmAddBancos->exec();
    });
}

void TFrmMovCuentas::BtnBorrarClick() {
    const qint64 id = idActual(u"id"_s);
    if (id != 0 && confirmarBorrado(u"¿En verdad quieres eliminar el movimiento?"_s))
        protegido(this, [&] { borrarMovimientoBanco(m_ctx.db, id); });
    // The list is read again even when nothing was deleted.
    leerLista();
}

TFrmAddBancos::TFrmAddBancos(Contexto contexto, QWidget* parent)
    : DialogoFinanzas(std::move(contexto), u"FrmAddBancos"_s, u"Movimientos Bancos"_s, parent) {
    CmbCuenta = new QComboBox(this);
    CmbCuenta->setObjectName(u"CmbCuenta"_s);
    RbRetiro = opcion(u"RbRetiro"_s, u"Retiro"_s);
    RbRetiro->setChecked(true);
    RbDeposito = opcion(u"RbDeposito"_s, u"Depósito"_s);
    DtpFecha = fechaHora(u"DtpFecha"_s);
    TxtCantidad = cajaNumeros(u"TxtCantidad"_s);
    TxtConcepto = caja(u"TxtConcepto"_s);

    auto* form = new QFormLayout;
    form->addRow(u"Cuenta"_s, CmbCuenta);
    form->addRow(enFila({RbRetiro, RbDeposito}));
    form->addRow(u"Fecha"_s, DtpFecha);
    form->addRow(u"Cantidad"_s, conUnidad(u"$"_s, TxtCantidad));
    form->addRow(u"Concepto"_s, TxtConcepto);
    terminar(form);

    // No account chosen: nothing to accept.
    connect(CmbCuenta, &QComboBox::currentIndexChanged, this,
            [this](int i) { BtnAceptar->setEnabled(i >= 0); });
    BtnAceptar->setEnabled(false);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmAddBancos::BtnAceptarClick);
}

void TFrmAddBancos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CmbCuenta->setFocus();
}

void TFrmAddBancos::cargarCuentas() {
    llenarLista(CmbCuenta, cuentasPorBanco(m_ctx.db), IndiceCuentas);
    BtnAceptar->setEnabled(false);
}

// Without a chosen account nothing is saved. The dialog modifies only when Tipo is "Modificar" and
// adds for any other value.
void TFrmAddBancos::BtnAceptarClick() {
    const auto cuenta = idElegido(CmbCuenta, IndiceCuentas);
    if (!cuenta)
        return;
    const bool hecho = protegido(this, [&] {
        MovimientoBanco m;
        // An amount that leerCantidad rejects is shown by protegido, and the dialog stays open
        // with its entries.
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
