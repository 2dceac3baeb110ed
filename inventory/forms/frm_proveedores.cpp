/*
 * Builds the supplier window: each line edit is bound to a column of tblcat_proveedores through a
 * RecordBinder keyed by Id, and the buttons drive that binder. Agregar and Modificar start a
 * capture that Guardar posts or Cancelar drops, Borrar deletes the current row after a
 * confirmation, and Inicio, Anterior, Siguiente and Final move through the rows. The binder is
 * told which buttons serve browsing and which serve capture. The first reload runs only once every
 * box is bound and every button connected.
 */
#include "inventory/forms/frm_proveedores.h"

#include "inventory/forms/ayuda.h"
#include "platform/ui/record_binder.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using inventory::forms::protegido;
using vt::ui::RecordBinder;

TFrmProveedores::TFrmProveedores(inventory::forms::Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmProveedores"_s);
    setWindowTitle(u"Proveedores"_s);
    // The binder must exist before the caja helper runs, since each box is bound to it as it is
    // made; as a child of the window it is deleted with the window.
    QProveedores = new RecordBinder(m_ctx.db, u"tblcat_proveedores"_s, u"Id"_s, this);
    QProveedores->setObjectName(u"QProveedores"_s);

    // Makes a named line edit and binds it to one column; the kind defaults to text, so only the
    // Id and Días de Crédito boxes pass Integer.
    auto caja = [this](const QString& nombre, const QString& columna,
                       RecordBinder::Kind tipo = RecordBinder::Kind::Text) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nombre);
        QProveedores->bind(e, columna, tipo);
        return e;
    };
    // The key is shown but never typed, so the box is read-only.
    TxtId = caja(u"TxtId"_s, u"Id"_s, RecordBinder::Kind::Integer);
    TxtId->setReadOnly(true);
    TxtNombre = caja(u"TxtNombre"_s, u"Nombre"_s);
    TxtDireccion = caja(u"TxtDireccion"_s, u"Direccion"_s);
    TxtTelefono1 = caja(u"TxtTelefono1"_s, u"Telefono1"_s);
    TxtTelefono2 = caja(u"TxtTelefono2"_s, u"Telefono2"_s);
    TxtTelefono3 = caja(u"TxtTelefono3"_s, u"Telefono3"_s);
    TxtFax = caja(u"TxtFax"_s, u"Fax"_s);
    TxtEmail = caja(u"TxtEmail"_s, u"Email"_s);
    TxtCP = caja(u"TxtCP"_s, u"CP"_s);
    TxtNombreFiscal = caja(u"TxtNombreFiscal"_s, u"NombreFiscal"_s);
    TxtDireccionFiscal = caja(u"TxtDireccionFiscal"_s, u"DireccionComercial"_s);
    TxtRFC = caja(u"TxtRFC"_s, u"RFC"_s);
    TxtCiudad = caja(u"TxtCiudad"_s, u"Ciudad"_s);
    TxtContactoNombre = caja(u"TxtContactoNombre"_s, u"Contacto_Nombre"_s);
    TxtContactoCelular = caja(u"TxtContactoCelular"_s, u"Contacto_Celular"_s);
    TxtBanco = caja(u"TxtBanco"_s, u"Banco"_s);
    TxtCuenta = caja(u"TxtCuenta"_s, u"Cuenta"_s);
    TxtCLABE = caja(u"TxtCLABE"_s, u"CLABE"_s);
    TxtDiasCredito = caja(u"TxtDiasCredito"_s, u"DiasCredito"_s, RecordBinder::Kind::Integer);
    QProveedores->setRange(TxtDiasCredito, vt::kDias);

    auto boton = [this](const QString& nombre, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        return b;
    };
    BtnAgregar = boton(u"BtnAgregar"_s, u"Agregar"_s);
    BtnBorrar = boton(u"BtnBorrar"_s, u"Borrar"_s);
    BtnModificar = boton(u"BtnModificar"_s, u"Modificar"_s);
    BtnCerrar = boton(u"BtnCerrar"_s, u"Cerrar"_s);
    BtnGuardar = boton(u"BtnGuardar"_s, u"Guardar"_s);
    BtnCancelar = boton(u"BtnCancelar"_s, u"Cancelar"_s);
    BtnInicio = boton(u"BtnInicio"_s, u"Inicio"_s);
    BtnAnterior = boton(u"BtnAnterior"_s, u"Anterior"_s);
    BtnSiguiente = boton(u"BtnSiguiente"_s, u"Siguiente"_s);
    BtnFinal = boton(u"BtnFinal"_s, u"Final"_s);

    // General data sits on the left; the fiscal, contact and payment groups stack on the right.
    auto* datos = new QFormLayout;
    datos->addRow(u"Id"_s, TxtId);
    datos->addRow(u"Nombre"_s, TxtNombre);
    datos->addRow(u"Dirección"_s, TxtDireccion);
    datos->addRow(u"Teléfono 1"_s, TxtTelefono1);
    datos->addRow(u"Teléfono 2"_s, TxtTelefono2);
    datos->addRow(u"Teléfono 3"_s, TxtTelefono3);
    datos->addRow(u"Fax"_s, TxtFax);
    datos->addRow(u"Correo Electrónico"_s, TxtEmail);
    datos->addRow(u"C.P."_s, TxtCP);
    auto* fiscales = new QGroupBox(u"Datos Fiscales"_s, this);
    auto* fl = new QFormLayout(fiscales);
    fl->addRow(u"Nombre Fiscal"_s, TxtNombreFiscal);
    fl->addRow(u"Dirección Fiscal"_s, TxtDireccionFiscal);
    fl->addRow(u"RFC"_s, TxtRFC);
    fl->addRow(u"Ciudad"_s, TxtCiudad);
    auto* contacto = new QGroupBox(u"Contacto"_s, this);
    auto* cl = new QFormLayout(contacto);
    cl->addRow(u"Nombre"_s, TxtContactoNombre);
    cl->addRow(u"Celular"_s, TxtContactoCelular);
    auto* pagos = new QGroupBox(u"Datos Pagos"_s, this);
    auto* pl = new QFormLayout(pagos);
    pl->addRow(u"Banco"_s, TxtBanco);
    pl->addRow(u"Cuenta"_s, TxtCuenta);
    pl->addRow(u"CLABE"_s, TxtCLABE);
    pl->addRow(u"Días de Crédito"_s, TxtDiasCredito);

    auto* acciones = new QHBoxLayout;
    for (QPushButton* b : {BtnAgregar, BtnModificar, BtnBorrar, BtnGuardar, BtnCancelar, BtnCerrar})
        acciones->addWidget(b);
    auto* navegacion = new QHBoxLayout;
    for (QPushButton* b : {BtnInicio, BtnAnterior, BtnSiguiente, BtnFinal})
        navegacion->addWidget(b);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(fiscales);
    derecha->addWidget(contacto);
    derecha->addWidget(pagos);
    auto* cuerpo = new QHBoxLayout;
    cuerpo->addLayout(datos);
    cuerpo->addLayout(derecha);
    // The window stacks the action row, the data body and the navigation row, top to bottom.
    auto* v = new QVBoxLayout(this);
    v->addLayout(acciones);
    v->addLayout(cuerpo);
    v->addLayout(navegacion);

    // The binder gets the browsing buttons and the capture buttons as two separate groups; Guardar
    // and Cancelar are the only capture ones.
    QProveedores->setBrowseWidgets(
        {BtnAgregar, BtnModificar, BtnBorrar, BtnInicio, BtnAnterior, BtnSiguiente, BtnFinal});
    QProveedores->setCaptureWidgets({BtnGuardar, BtnCancelar});
    // Agregar, Borrar and Modificar show only when the context's activado check passes for each
    // one's number; the other buttons are neither shown nor hidden here.
    BtnAgregar->setVisible(m_ctx.activado(25));
    BtnBorrar->setVisible(m_ctx.activado(26));
    BtnModificar->setVisible(m_ctx.activado(27));

    // Focus moves to Nombre only when beginInsert reports that the capture started; beginEdit
    // below works the same way.
    connect(BtnAgregar, &QPushButton::clicked, this, [this] {
        if (QProveedores->beginInsert())
            TxtNombre->setFocus();
    });
    connect(BtnModificar, &QPushButton::clicked, this, [this] {
        if (QProveedores->beginEdit())
            TxtNombre->setFocus();
    });
    // Posting runs inside protegido, as the delete and the first reload do.
    connect(BtnGuardar, &QPushButton::clicked, this,
            [this] { protegido(this, [this] { QProveedores->post(); }); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { QProveedores->cancel(); });
    // Nothing is deleted during a capture or when there is no current row.
    connect(BtnBorrar, &QPushButton::clicked, this, [this] {
        if (QProveedores->isCapturing() || !QProveedores->hasRow())
            return;
        // The question names the supplier by the current row's Nombre, and the delete runs only
        // when question returns true.
        const QString pregunta = u"¿Estas seguro de querer borrar el proveedor: "_s +
                                 QProveedores->value(u"Nombre"_s).toString() + u"?"_s;
        if (vt::ui::dialogs().question(this, pregunta))
            protegido(this, [this] { QProveedores->deleteCurrent(); });
    });
    connect(BtnCerrar, &QPushButton::clicked, this, &QWidget::close);
    connect(BtnInicio, &QPushButton::clicked, this, [this] { QProveedores->first(); });
    connect(BtnAnterior, &QPushButton::clicked, this, [this] { QProveedores->previous(); });
    connect(BtnSiguiente, &QPushButton::clicked, this, [this] { QProveedores->next(); });
    connect(BtnFinal, &QPushButton::clicked, this, [this] { QProveedores->last(); });

    // Loads the rows last, after every box is bound and every button connected.
    protegido(this, [this] { QProveedores->reload(); });
}
