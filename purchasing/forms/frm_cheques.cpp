/*
 * Shows the post-dated cheques with row colours and edits them through one shared dialog. Add and
 * modify set the dialog's Padre, Movimiento and IdCheque; modify also copies the selected row into
 * its fields. Then they run the dialog modally. On Aceptar the dialog checks the fields, stores
 * the cheque with agregarCheque or modificarCheque, and asks Padre to reread its list with the
 * saved id. Delete asks first, removes the cheque and rereads the list.
 */
#include "purchasing/forms/frm_cheques.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "purchasing/bancos.h"
#include "purchasing/cheques.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

// Add and modify return without doing anything while this is null; being a QPointer, it also
// becomes null once the dialog is destroyed.
QPointer<TFrmMovCheques> FrmMovCheques;

TFrmChequesPre::TFrmChequesPre(Contexto contexto, QWidget* parent)
    : CatalogoFinanzas(std::move(contexto), u"FrmChequesPre"_s, u"Control de Cheques Prefechados"_s,
                       u"Cheque"_s,
                       {{u"Id"_s, u"Id"_s},
                        {u"NoCheque"_s, u"Cheque No."_s},
                        {u"Cuenta"_s, u"Cuenta"_s},
                        {u"Cantidad"_s, u"Cantidad"_s, ModeloLista::Formato::Dinero},
                        {u"FechaEmision"_s, u"FechaEmision"_s, ModeloLista::Formato::Fecha},
                        {u"FechaVencimiento"_s, u"FechaVencimiento"_s, ModeloLista::Formato::Fecha},
                        {u"SaldoCuenta"_s, u"SaldoCuenta"_s, ModeloLista::Formato::Dinero},
                        {u"Proveedor"_s, u"Proveedor"_s}},
                       u"Proveedor"_s, consultaCheques(), parent) {
    QCheques = modelo();
    // Amounts are stored as integer units and rebuilt with Money::fromUnits. A null SaldoCuenta is
    // passed as no balance rather than a zero balance, so colorCheque can tell the two apart.
    QCheques->colorFila = [](const ModeloLista& m, int fila) {
        const QVariant saldo = m.valor(fila, u"SaldoCuenta"_s);
        const ColorCheque c =
            colorCheque(vt::db::fromDbValue(m.valor(fila, u"FechaVencimiento"_s)),
                        saldo.isNull() ? std::nullopt
                                       : std::optional<vt::Money>(vt::Money::fromUnits(saldo.toLongLong())),
                        vt::Money::fromUnits(m.valor(fila, u"Cantidad"_s).toLongLong()), vt::clock::now());
        // Normal gives an empty QColor (no colour), Descubierto the expense colour, and every
        // other result the income colour.
        return c == ColorCheque::Normal        ? QColor()
               : c == ColorCheque::Descubierto ? colorEgreso()
                                               : colorIngreso();
    };
}

qint64 TFrmChequesPre::chequeActual() const {
    return idActual();
}

// Only IdCheque is reset, so the boxes still show whatever the last add or modify left in them.
void TFrmChequesPre::BtnAnadirClick() {
    if (!FrmMovCheques)
        return;
    FrmMovCheques->Padre = this;
    FrmMovCheques->Movimiento = u"Nuevo"_s;
    FrmMovCheques->IdCheque = 0;
    FrmMovCheques->exec();
}

void TFrmChequesPre::BtnModificarClick() {
    // A row of -1 means nothing is selected, so there is nothing to copy into the dialog.
    const int r = filaActual();
    if (!FrmMovCheques || r < 0)
        return;
    FrmMovCheques->Padre = this;
    FrmMovCheques->Movimiento = u"Modificar"_s;
    FrmMovCheques->IdCheque = chequeActual();
    FrmMovCheques->TxtNoCheque->setText(QCheques->valor(r, u"NoCheque"_s).toString());
    FrmMovCheques->TxtCantidad->setText(
        textoCantidad(vt::Money::fromUnits(QCheques->valor(r, u"Cantidad"_s).toLongLong())));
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
    // Id 0 stands for no selected cheque, so the question is only asked when there is one to
    // delete.
    if (id == 0 || !vt::ui::dialogs().question(this, u"Estas seguro de querer eliminar el cheque?"_s))
        return;
    // The list is reread whether or not the delete succeeded, because protegido's result is
    // ignored.
    protegido(this, [&] { borrarCheque(m_ctx.db, id); });
    leerLista();
}

TFrmMovCheques::TFrmMovCheques(Contexto contexto, QWidget* parent)
    : DialogoFinanzas(std::move(contexto), u"FrmMovCheques"_s, u"Movimientos Cheques"_s, parent) {
    TxtNoCheque = caja(u"TxtNoCheque"_s);
    CmbCuenta = new QComboBox(this);
    CmbCuenta->setObjectName(u"CmbCuenta"_s);
    TxtCantidad = cajaNumeros(u"TxtCantidad"_s);
    TxtProveedor = caja(u"TxtProveedor"_s);
    DtpEmision = fechaHora(u"DtpEmision"_s);
    DtpVencimiento = fechaHora(u"DtpVencimiento"_s);

    auto* form = new QFormLayout;
    form->addRow(u"No. de Cheque"_s, TxtNoCheque);
    form->addRow(u"Cuenta"_s, CmbCuenta);
    form->addRow(u"Cantidad"_s, conUnidad(u"$"_s, TxtCantidad));
    form->addRow(u"Proveedor"_s, TxtProveedor);
    form->addRow(u"Fecha Emisión"_s, DtpEmision);
    form->addRow(u"Fecha Vencimiento"_s, DtpVencimiento);
    terminar(form);

    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmMovCheques::BtnAceptarClick);
    // The accounts as they are when the program starts.
    protegido(this, [this] { llenarLista(CmbCuenta, cuentasPorNumero(m_ctx.db), IndiceCuentas); });
    // With no accounts the combo is left with nothing chosen instead of showing an empty first
    // entry.
    CmbCuenta->setCurrentIndex(IndiceCuentas.isEmpty() ? -1 : 0);
    // Without an account there is nothing to accept.
    BtnAceptar->setEnabled(!IndiceCuentas.isEmpty());
}

void TFrmMovCheques::BtnAceptarClick() {
    // No chosen account, or a list window that has since closed, ends the click silently and
    // leaves the dialog open.
    const auto cuenta = idElegido(CmbCuenta, IndiceCuentas);
    if (!cuenta || !Padre)
        return;
    qint64 guardado = 0;
    // revisarDatosCheque runs before anything is stored. If protegido reports failure, the dialog
    // stays open and the list is not reread.
    const bool hecho = protegido(this, [&] {
        revisarDatosCheque(TxtNoCheque->text(), TxtCantidad->text(), TxtProveedor->text());
        const Cheque c{TxtNoCheque->text(),
                       *cuenta,
                       leerCantidad(TxtCantidad->text()),
                       TxtProveedor->text(),
                       DtpEmision->dateTime(),
                       DtpVencimiento->dateTime()};
        // Any Movimiento other than "Nuevo" is treated as a modification of IdCheque. That id also
        // becomes the one reported back to the list.
        if (Movimiento == u"Nuevo")
            guardado = agregarCheque(m_ctx.db, c);
        else
            modificarCheque(m_ctx.db, guardado = IdCheque, c);
    });
    if (!hecho)
        return;
    // The list is reread with the saved id, whether it is new or modified, before the dialog
    // closes.
    Padre->leerLista(guardado);
    accept();
}
