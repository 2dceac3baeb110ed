#include "purchasing/forms/frm_cheques.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "purchasing/bancos.h"
#include "purchasing/cheques.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

QPointer<TFrmMovCheques> FrmMovCheques;

namespace {
QPushButton* boton(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    return b;
}
} // namespace

TFrmChequesPre::TFrmChequesPre(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmChequesPre"_s);
    setWindowTitle(u"Control de Cheques Prefechados"_s);
    using F = ModeloLista::Formato;
    QCheques = new ModeloLista({{u"Id"_s, u"Id"_s},
                                {u"NoCheque"_s, u"Cheque No."_s},
                                {u"Cuenta"_s, u"Cuenta"_s},
                                {u"Cantidad"_s, u"Cantidad"_s, F::Dinero},
                                {u"FechaEmision"_s, u"FechaEmision"_s, F::Fecha},
                                {u"FechaVencimiento"_s, u"FechaVencimiento"_s, F::Fecha},
                                {u"SaldoCuenta"_s, u"SaldoCuenta"_s, F::Dinero},
                                {u"Proveedor"_s, u"Proveedor"_s}},
                               this);
    QCheques->colorFila = [](const ModeloLista& m, int fila) {
        const QVariant saldo = m.valor(fila, u"SaldoCuenta"_s);
        const ColorCheque c =
            colorCheque(vt::db::fromDbValue(m.valor(fila, u"FechaVencimiento"_s)),
                        saldo.isNull() ? std::nullopt
                                       : std::optional<vt::Money>(vt::Money::fromUnits(saldo.toLongLong())),
                        vt::Money::fromUnits(m.valor(fila, u"Cantidad"_s).toLongLong()), vt::clock::now());
        return c == ColorCheque::Normal        ? QColor()
               : c == ColorCheque::Descubierto ? colorEgreso()
                                               : colorIngreso();
    };
    DBGrid1 = rejilla(this, u"DBGrid1"_s, QCheques);
    BtnAnadir = boton(this, u"BtnAnadir"_s, u"&Añadir Cheque"_s);
    BtnModificar = boton(this, u"BtnModificar"_s, u"&Modificar Cheque"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"&Borrar Cheque"_s);
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {BtnAnadir, BtnModificar, BtnBorrar})
        botones->addWidget(b);
    botones->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(botones);
    v->addWidget(DBGrid1);
    connect(BtnAnadir, &QPushButton::clicked, this, &TFrmChequesPre::BtnAnadirClick);
    connect(BtnModificar, &QPushButton::clicked, this, &TFrmChequesPre::BtnModificarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmChequesPre::BtnBorrarClick);
    leerLista();
}

void TFrmChequesPre::leerLista(qint64 ir) {
    protegido(this, [&] {
        QCheques->ejecutar(m_ctx.db, consultaCheques());
        for (int r = 0; r < QCheques->rowCount(); ++r)
            if (r == 0 || QCheques->valor(r, u"Id"_s).toLongLong() == ir)
                DBGrid1->setCurrentIndex(QCheques->index(r, 0));
    });
}

qint64 TFrmChequesPre::chequeActual() const {
    return idActual(DBGrid1, QCheques, u"Id"_s);
}

void TFrmChequesPre::BtnAnadirClick() {
    if (!FrmMovCheques)
        return;
    FrmMovCheques->Padre = this;
    FrmMovCheques->Movimiento = u"Nuevo"_s;
    FrmMovCheques->IdCheque = 0;
    FrmMovCheques->exec();
}

void TFrmChequesPre::BtnModificarClick() {
    const QModelIndex i = DBGrid1->currentIndex();
    if (!FrmMovCheques || !i.isValid())
        return;
    const int r = i.row();
    FrmMovCheques->Padre = this;
    FrmMovCheques->Movimiento = u"Modificar"_s;
    FrmMovCheques->IdCheque = chequeActual();
    FrmMovCheques->TxtNoCheque->setText(QCheques->valor(r, u"NoCheque"_s).toString());
    FrmMovCheques->TxtCantidad->setText(vt::Money::fromUnits(QCheques->valor(r, u"Cantidad"_s).toLongLong())
                                            .toString(2)
                                            .replace(u'.', QLocale().decimalPoint()));
    FrmMovCheques->TxtProveedor->setText(QCheques->valor(r, u"Proveedor"_s).toString());
    elegirPorId(FrmMovCheques->CmbCuenta, FrmMovCheques->IndiceCuentas,
                QCheques->valor(r, u"Cuenta"_s).toLongLong());
    FrmMovCheques->DtpEmision->setDateTime(vt::db::fromDbValue(QCheques->valor(r, u"FechaEmision"_s)));
    FrmMovCheques->DtpVencimiento->setDateTime(
        vt::db::fromDbValue(QCheques->valor(r, u"FechaVencimiento"_s)));
    FrmMovCheques->exec();
}

void TFrmChequesPre::BtnBorrarClick() {
    const qint64 id = chequeActual();
    if (id == 0 || !vt::ui::dialogs().question(this, u"Estas seguro de querer eliminar el cheque?"_s))
        return;
    protegido(this, [&] { borrarCheque(m_ctx.db, id); });
    leerLista();
}

TFrmMovCheques::TFrmMovCheques(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmMovCheques"_s);
    setWindowTitle(u"Movimientos Cheques"_s);
    const auto caja = [this](const QString& nombre) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nombre);
        return e;
    };
    TxtNoCheque = caja(u"TxtNoCheque"_s);
    CmbCuenta = new QComboBox(this);
    CmbCuenta->setObjectName(u"CmbCuenta"_s);
    TxtCantidad = caja(u"TxtCantidad"_s);
    soloNumeros(TxtCantidad, true);
    TxtProveedor = caja(u"TxtProveedor"_s);
    DtpEmision = new QDateTimeEdit(vt::clock::now(), this);
    DtpEmision->setObjectName(u"DtpEmision"_s);
    DtpEmision->setCalendarPopup(true);
    DtpVencimiento = new QDateTimeEdit(vt::clock::now(), this);
    DtpVencimiento->setObjectName(u"DtpVencimiento"_s);
    DtpVencimiento->setCalendarPopup(true);
    BtnAceptar = boton(this, u"BtnAceptar"_s, u"&Aceptar"_s);
    BtnAceptar->setDefault(true);
    BtnCancelar = boton(this, u"BtnCancelar"_s, u"&Cancelar"_s);

    auto* cantidad = new QHBoxLayout;
    cantidad->addWidget(new QLabel(u"$"_s, this));
    cantidad->addWidget(TxtCantidad);
    auto* form = new QFormLayout;
    form->addRow(u"No. de Cheque"_s, TxtNoCheque);
    form->addRow(u"Cuenta"_s, CmbCuenta);
    form->addRow(u"Cantidad"_s, cantidad);
    form->addRow(u"Proveedor"_s, TxtProveedor);
    form->addRow(u"Fecha Emisión"_s, DtpEmision);
    form->addRow(u"Fecha Vencimiento"_s, DtpVencimiento);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(botones);

    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmMovCheques::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The accounts as they are when the program starts.
    protegido(this, [this] { llenarLista(CmbCuenta, cuentasPorNumero(m_ctx.db), IndiceCuentas); });
    CmbCuenta->setCurrentIndex(IndiceCuentas.isEmpty() ? -1 : 0);
    // Without an account there is nothing to accept.
    BtnAceptar->setEnabled(!IndiceCuentas.isEmpty());
}

void TFrmMovCheques::BtnAceptarClick() {
    const auto cuenta = idElegido(CmbCuenta, IndiceCuentas);
    if (!cuenta || !Padre)
        return;
    qint64 guardado = 0;
    const bool hecho = protegido(this, [&] {
        revisarDatosCheque(TxtNoCheque->text(), TxtCantidad->text(), TxtProveedor->text());
        const Cheque c{TxtNoCheque->text(),
                       *cuenta,
                       leerCantidad(TxtCantidad->text()),
                       TxtProveedor->text(),
                       DtpEmision->dateTime(),
                       DtpVencimiento->dateTime()};
        if (Movimiento == u"Nuevo")
            guardado = agregarCheque(m_ctx.db, c);
        else
            modificarCheque(m_ctx.db, guardado = IdCheque, c);
    });
    if (!hecho)
        return;
    Padre->leerLista(guardado);
    accept();
}
