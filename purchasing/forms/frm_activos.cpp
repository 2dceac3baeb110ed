#include "purchasing/forms/frm_activos.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "purchasing/activos.h"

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

QPointer<TFrmModActivos> FrmModActivos;

namespace {
QPushButton* boton(QWidget* parent, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    return b;
}

QString textoDinero(const QVariant& v) {
    return vt::Money::fromUnits(v.toLongLong()).toString(2).replace(u'.', QLocale().decimalPoint());
}
} // namespace

TFrmActivos::TFrmActivos(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmActivos"_s);
    setWindowTitle(u"Catálogo de Activos"_s);
    using F = ModeloLista::Formato;
    QActivos = new ModeloLista({{u"Id"_s, u"Id"_s},
                                {u"Nombre"_s, u"Nombre"_s},
                                {u"Precio"_s, u"Precio"_s, F::Dinero},
                                {u"TiempoVida"_s, u"Tiempo de Vida en Meses"_s},
                                {u"PrecioReVenta"_s, u"Precio de Re-Venta"_s, F::Dinero},
                                {u"Fecha"_s, u"Fecha de Adquisición"_s, F::Fecha}},
                               this);
    DBGrid1 = rejilla(this, u"DBGrid1"_s, QActivos);
    BtnAnadir = boton(this, u"BtnAnadir"_s, u"&Añadir Activo"_s);
    BtnModificar = boton(this, u"BtnModificar"_s, u"&Modificar Activo"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"&Borrar Activo"_s);
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {BtnAnadir, BtnModificar, BtnBorrar})
        botones->addWidget(b);
    botones->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(botones);
    v->addWidget(DBGrid1);
    connect(BtnAnadir, &QPushButton::clicked, this, &TFrmActivos::BtnAnadirClick);
    connect(BtnModificar, &QPushButton::clicked, this, &TFrmActivos::BtnModificarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmActivos::BtnBorrarClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmActivos::BtnModificarClick);
    leerLista();
}

void TFrmActivos::leerLista(qint64 ir) {
    protegido(this, [&] {
        QActivos->ejecutar(m_ctx.db, u"SELECT * FROM tbl_app_activos ORDER BY Id"_s);
        for (int r = 0; r < QActivos->rowCount(); ++r)
            if (r == 0 || QActivos->valor(r, u"Id"_s).toLongLong() == ir)
                DBGrid1->setCurrentIndex(QActivos->index(r, 0));
    });
}

qint64 TFrmActivos::activoActual() const {
    return idActual(DBGrid1, QActivos, u"Id"_s);
}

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

void TFrmActivos::BtnModificarClick() {
    const QModelIndex i = DBGrid1->currentIndex();
    if (!FrmModActivos || !i.isValid())
        return;
    const int r = i.row();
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
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid())
        return;
    const QString nombre = QActivos->valor(i.row(), u"Nombre"_s).toString();
    if (!vt::ui::dialogs().question(this, u"¿Borrar el activo: "_s + nombre + u"?"_s))
        return;
    protegido(this, [&] { borrarActivo(m_ctx.db, activoActual()); });
    leerLista();
}

TFrmModActivos::TFrmModActivos(Contexto contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmModActivos"_s);
    setWindowTitle(u"Movimientos Activos"_s);
    const auto caja = [this](const QString& nombre) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nombre);
        return e;
    };
    TxtNombre = caja(u"TxtNombre"_s);
    TxtCosto = caja(u"TxtCosto"_s);
    soloNumeros(TxtCosto, true);
    TxtVida = caja(u"TxtVida"_s);
    soloNumeros(TxtVida, false);
    TxtReventa = caja(u"TxtReventa"_s);
    soloNumeros(TxtReventa, true);
    DtpFecha = new QDateTimeEdit(vt::clock::now(), this);
    DtpFecha->setObjectName(u"DtpFecha"_s);
    DtpFecha->setCalendarPopup(true);
    BtnAceptar = boton(this, u"BtnAceptar"_s, u"&Aceptar"_s);
    BtnAceptar->setDefault(true);
    BtnCancelar = boton(this, u"BtnCancelar"_s, u"&Cancelar"_s);
    const auto con = [this](const QString& antes, QLineEdit* e, const QString& despues) {
        auto* h = new QHBoxLayout;
        if (!antes.isEmpty())
            h->addWidget(new QLabel(antes, this));
        h->addWidget(e);
        if (!despues.isEmpty())
            h->addWidget(new QLabel(despues, this));
        return h;
    };
    auto* form = new QFormLayout;
    form->addRow(u"Nombre"_s, TxtNombre);
    form->addRow(u"Costo"_s, con(u"$"_s, TxtCosto, {}));
    form->addRow(u"Tiempo Estimado de Vida en Meses"_s, con({}, TxtVida, u"Meses"_s));
    form->addRow(u"Precio Estimado de Reventa"_s, con(u"$"_s, TxtReventa, {}));
    form->addRow(u"Fecha de Adquisición"_s, DtpFecha);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(botones);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmModActivos::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmModActivos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    TxtNombre->setFocus();
}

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
    if (!hecho)
        return;
    if (Padre)
        Padre->leerLista(id);
    accept();
}
