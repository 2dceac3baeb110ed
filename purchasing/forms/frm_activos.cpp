/*
 * The fixed-asset catalogue and its add/modify dialog. TFrmActivos lists tbl_app_activos through
 * CatalogoFinanzas. Its Añadir and Modificar handlers fill the global FrmModActivos (its mode, its
 * Padre, the Id and the boxes) and run it modally. The dialog reads its boxes into an Activo and
 * saves it by adding or modifying. It then asks Padre to read the list again, standing on the
 * saved Id. Both handlers do nothing while the global dialog does not exist.
 */
#include "purchasing/forms/frm_activos.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "purchasing/activos.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

QPointer<TFrmModActivos> FrmModActivos;

namespace {
// Stored units are turned into the box form (no sign, the locale's separator) that the dialog
// reads back when saving.
QString textoDinero(const QVariant& v) {
    return textoCantidad(vt::Money::fromUnits(v.toLongLong()));
}
} // namespace

TFrmActivos::TFrmActivos(Contexto contexto, QWidget* parent)
    : CatalogoFinanzas(std::move(contexto), u"FrmActivos"_s, u"Catálogo de Activos"_s, u"Activo"_s,
                       {{u"Id"_s, u"Id"_s},
                        {u"Nombre"_s, u"Nombre"_s},
                        {u"Precio"_s, u"Precio"_s, ModeloLista::Formato::Dinero},
                        {u"TiempoVida"_s, u"Tiempo de Vida en Meses"_s},
                        {u"PrecioReVenta"_s, u"Precio de Re-Venta"_s, ModeloLista::Formato::Dinero},
                        {u"Fecha"_s, u"Fecha de Adquisición"_s, ModeloLista::Formato::Fecha}},
                       u"Nombre"_s, u"SELECT * FROM tbl_app_activos ORDER BY Id"_s, parent) {
    // The catalogue's own model is kept so that stored fields, hidden ones included, can be read
    // by name.
    QActivos = modelo();
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmActivos::BtnModificarClick);
}

qint64 TFrmActivos::activoActual() const {
    return idActual();
}

// The Id starts at 0 and is replaced by the one agregarActivo returns. The boxes are cleared so
// that nothing remains from the previous asset.
void TFrmActivos::BtnAnadirClick() {
    if (!FrmModActivos)
        return;
    FrmModActivos->TipoMod = 1;
    FrmModActivos->Padre = this;
    FrmModActivos->IdActivo = 0;
    for (QLineEdit* e : {FrmModActivos->TxtNombre, FrmModActivos->TxtCosto, FrmModActivos->TxtVida,
                         FrmModActivos->TxtReventa})
        e->clear();
    FrmModActivos->DtpFecha->setDateTime(vt::clock::now());
    FrmModActivos->exec();
}

// Nothing happens with no current row (-1) or no dialog. The boxes are filled from the stored
// values, not from the grid's display text.
void TFrmActivos::BtnModificarClick() {
    const int r = filaActual();
    if (!FrmModActivos || r < 0)
        return;
    FrmModActivos->TipoMod = 2;
    FrmModActivos->Padre = this;
    FrmModActivos->IdActivo = activoActual();
    FrmModActivos->TxtNombre->setText(QActivos->valor(r, u"Nombre"_s).toString());
    FrmModActivos->TxtCosto->setText(textoDinero(QActivos->valor(r, u"Precio"_s)));
    FrmModActivos->TxtVida->setText(QActivos->valor(r, u"TiempoVida"_s).toString());
    FrmModActivos->TxtReventa->setText(textoDinero(QActivos->valor(r, u"PrecioReVenta"_s)));
    FrmModActivos->DtpFecha->setDateTime(vt::db::fromDbValue(QActivos->valor(r, u"Fecha"_s)));
    FrmModActivos->exec();
}

void TFrmActivos::BtnBorrarClick() {
    const int r = filaActual();
    if (r < 0)
        return;
    const QString nombre = QActivos->valor(r, u"Nombre"_s).toString();
    if (!vt::ui::dialogs().question(this, u"¿Borrar el activo: "_s + nombre + u"?"_s))
        return;
    // A refused or failed deletion is shown by protegido. The list is read again in any case.
    protegido(this, [&] { borrarActivo(m_ctx.db, activoActual()); });
    leerLista();
}

TFrmModActivos::TFrmModActivos(Contexto contexto, QWidget* parent)
    : DialogoFinanzas(std::move(contexto), u"FrmModActivos"_s, u"Movimientos Activos"_s, parent) {
    TxtNombre = caja(u"TxtNombre"_s);
    TxtCosto = cajaNumeros(u"TxtCosto"_s);
    TxtVida = cajaNumeros(u"TxtVida"_s, false);
    TxtReventa = cajaNumeros(u"TxtReventa"_s);
    DtpFecha = fechaHora(u"DtpFecha"_s);
    auto* form = new QFormLayout;
    form->addRow(u"Nombre"_s, TxtNombre);
    form->addRow(u"Costo"_s, conUnidad(u"$"_s, TxtCosto));
    form->addRow(u"Tiempo Estimado de Vida en Meses"_s, conUnidad({}, TxtVida, u"Meses"_s));
    form->addRow(u"Precio Estimado de Reventa"_s, conUnidad(u"$"_s, TxtReventa));
    form->addRow(u"Fecha de Adquisición"_s, DtpFecha);
    terminar(form);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmModActivos::BtnAceptarClick);
}

void TFrmModActivos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    TxtNombre->setFocus();
}

// id starts as IdActivo. In mode 1 it becomes the new asset's Id. Any other mode modifies the
// current one.
void TFrmModActivos::BtnAceptarClick() {
    qint64 id = IdActivo;
    const bool hecho = protegido(this, [&] {
        const Activo a = leerActivo(TxtNombre->text(), TxtCosto->text(), TxtVida->text(), TxtReventa->text(),
                                    DtpFecha->dateTime());
        if (TipoMod == 1)
            id = agregarActivo(m_ctx.db, a);
        else
            modificarActivo(m_ctx.db, id, a);
    });
    // A rejected entry or a database error keeps the dialog open with what was typed.
    if (!hecho)
        return;
    // Padre becomes null if the catalogue was closed, so the list is read again only while the
    // catalogue exists.
    if (Padre)
        Padre->leerLista(id);
    accept();
}
