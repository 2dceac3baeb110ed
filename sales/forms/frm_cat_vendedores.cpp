/*
 * Keeps the sellers catalogue: the constructor builds line edits for each seller field and binds
 * them to columns of tbl_app_vendedores through the RecordBinder QVendedores, which then drives
 * browsing, insert, edit, post, cancel and deletion. The key box stays unbound; beforePost adds
 * its stored form to the values on each save, and it is cleared whenever the binder's state or
 * current row changes. Each binder state change also redraws the mode picture through mostrarModo,
 * which BtnBorrarClick also calls around its confirmation. Rights are applied once at construction
 * and again on each activation, and irA lets the seller search move this window to a given seller.
 */
#include "sales/forms/frm_cat_vendedores.h"

#include "core/permissions.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/activation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/pictures.h"
#include "platform/ui/record_binder.h"
#include "sales/forms/frm_busca_vendedores.h"
#include "sales/sellers.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

using vt::ui::RecordBinder;

// A QPointer becomes null once the window it points to is destroyed, so callers can test it before
// use.
QPointer<TFrmCatVendedores> FrmCatVendedores;

namespace {
// Parents the box to the form and names it, so each box can be looked up by its object name.
QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

TFrmCatVendedores::TFrmCatVendedores(const QSqlDatabase& db, std::function<bool(int)> permiso,
                                     QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_permiso(std::move(permiso)) {
    setObjectName(QStringLiteral("FrmCatVendedores"));
    setWindowTitle(QStringLiteral("Catálogo de Vendedores/Repartidores"));

    TxtNombre = edit(this, "TxtNombre");
    TxtDireccion = edit(this, "TxtDireccion");
    TxtTelCasa = edit(this, "TxtTelCasa");
    TxtTelCelular = edit(this, "TxtTelCelular");
    TxtTelAlterno1 = edit(this, "TxtTelAlterno1");
    TxtTelAlterno2 = edit(this, "TxtTelAlterno2");
    TxtCorreo = edit(this, "TxtCorreo");
    TxtClave = edit(this, "TxtClave");
    // Masks what is typed; the box is never filled from the record, so it only ever shows the
    // user's own input.
    TxtClave->setEchoMode(QLineEdit::Password);
    TxtCampoExtra2 = edit(this, "TxtCampoExtra2");
    TxtComision = edit(this, "TxtComision");
    // Accepts digits with at most one point, such as "12.5"; it also lets an empty box or a lone
    // "." through, so the limits come from the setRange call on this box below.
    TxtComision->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.]?[0-9]*")), TxtComision));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nombre"), TxtNombre);
    form->addRow(QStringLiteral("Dirección:"), TxtDireccion);
    form->addRow(QStringLiteral("Teléfono Casa:"), TxtTelCasa);
    form->addRow(QStringLiteral("Teléfono Celular:"), TxtTelCelular);
    form->addRow(QStringLiteral("Teléfono Alterno:"), TxtTelAlterno1);
    form->addRow(QStringLiteral("Teléfono Alterno:"), TxtTelAlterno2);
    form->addRow(QStringLiteral("Correo Electrónico:"), TxtCorreo);
    form->addRow(QStringLiteral("Clave de Vendedor:"), TxtClave);
    form->addRow(QStringLiteral("Campo Extra:"), TxtCampoExtra2);
    auto* comision = new QHBoxLayout;
    comision->addWidget(TxtComision);
    comision->addWidget(new QLabel(QStringLiteral("%"), this));
    form->addRow(QStringLiteral("Comisión:"), comision);

    BtnNuevo = button(this, "BtnNuevo", QStringLiteral("&Nuevo"));
    BtnModificar = button(this, "BtnModificar", QStringLiteral("&Modificar"));
    BtnBorrar = button(this, "BtnBorrar", QStringLiteral("B&orrar"));
    BtnInicio = button(this, "BtnInicio", QStringLiteral("Inicio"));
    BtnAnterior = button(this, "BtnAnterior", QStringLiteral("Anterior"));
    BtnSiguiente = button(this, "BtnSiguiente", QStringLiteral("Siguiente"));
    BtnFinal = button(this, "BtnFinal", QStringLiteral("Final"));
    BtnAceptar = button(this, "BtnAceptar", QStringLiteral("Aceptar"));
    BtnCancelar = button(this, "BtnCancelar", QStringLiteral("Cancelar"));
    BtnBuscar = button(this, "BtnBuscar", QStringLiteral("Buscar"));
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {BtnNuevo, BtnModificar, BtnBorrar, BtnInicio, BtnAnterior, BtnSiguiente, BtnFinal,
                           BtnAceptar, BtnCancelar, BtnBuscar})
        botones->addWidget(b);
    ImgModo = new QLabel(this);
    ImgModo->setObjectName(QStringLiteral("ImgModo"));
    ImgModo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* datos = new QHBoxLayout;
    datos->addLayout(form, 1);
    datos->addWidget(ImgModo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(datos);
    layout->addLayout(botones);

    // Parented to the form so it is destroyed with it; rows are identified by the Id column, which
    // currentKey, seek and reload use.
    QVendedores = new RecordBinder(m_db, QStringLiteral("tbl_app_vendedores"), QStringLiteral("Id"), this);
    QVendedores->bind(TxtNombre, QStringLiteral("Nombre"));
    QVendedores->bind(TxtDireccion, QStringLiteral("Direccion"));
    QVendedores->bind(TxtTelCasa, QStringLiteral("TelCasa"));
    QVendedores->bind(TxtTelCelular, QStringLiteral("TelCelular"));
    QVendedores->bind(TxtTelAlterno1, QStringLiteral("TelAlterno1"));
    QVendedores->bind(TxtTelAlterno2, QStringLiteral("TelAlterno2"));
    QVendedores->bind(TxtCorreo, QStringLiteral("Correo"));
    QVendedores->bind(TxtCampoExtra2, QStringLiteral("CampoExtra2"));
    // The commission box maps to the Sobrecomision column and is read as a real number, not text.
    QVendedores->bind(TxtComision, QStringLiteral("Sobrecomision"), RecordBinder::Kind::Real);
    QVendedores->setRange(TxtComision, vt::kPorcentaje);
    QVendedores->setBrowseWidgets({BtnInicio, BtnAnterior, BtnSiguiente, BtnFinal, BtnBuscar});
    // TxtClave is not bound, yet it is listed with Aceptar and Cancelar among the capture widgets,
    // so it is grouped with them rather than with the browse buttons.
    QVendedores->setCaptureWidgets({BtnAceptar, BtnCancelar, TxtClave});
    // The key box is not bound: the stored hash never reaches it.
    QVendedores->beforePost = [this](QVariantMap& values, RecordBinder::State state) {
        const QString typed = TxtClave->text();
        // On Insert the key is always written to CampoExtra1, even from an empty box; on Edit the
        // column is added only when something was typed.
        if (state == RecordBinder::State::Insert || !typed.isEmpty())
            values.insert(QStringLiteral("CampoExtra1"), sales::sellerKeyForStorage(typed));
    };
    // Clearing on every state change keeps a key typed for one insert or edit from being posted by
    // the next.
    connect(QVendedores, &RecordBinder::stateChanged, this, [this] {
        TxtClave->clear();
        mostrarModo();
    });
    // A key typed while on one seller is also dropped when the binder moves to another row.
    connect(QVendedores, &RecordBinder::currentChanged, this, [this] { TxtClave->clear(); });

    connect(BtnNuevo, &QPushButton::clicked, this, &TFrmCatVendedores::BtnNuevoClick);
    connect(BtnModificar, &QPushButton::clicked, this, &TFrmCatVendedores::BtnModificarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmCatVendedores::BtnBorrarClick);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmCatVendedores::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmCatVendedores::BtnCancelarClick);
    connect(BtnBuscar, &QPushButton::clicked, this, &TFrmCatVendedores::BtnBuscarClick);
    // The four navigation buttons call the binder's slots directly, with no handler of the form in
    // between.
    connect(BtnInicio, &QPushButton::clicked, QVendedores, &RecordBinder::first);
    connect(BtnAnterior, &QPushButton::clicked, QVendedores, &RecordBinder::previous);
    connect(BtnSiguiente, &QPushButton::clicked, QVendedores, &RecordBinder::next);
    connect(BtnFinal, &QPushButton::clicked, QVendedores, &RecordBinder::last);
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // F4 fires only while the focus is inside this window or one of its children, not from other
    // windows.
    f4->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f4, &QShortcut::activated, this, &TFrmCatVendedores::BtnBuscarClick);

    // The rows are loaded before mostrarModo so the first picture already matches the binder's
    // initial state.
    QVendedores->reload();
    mostrarModo();
    aplicarPermisos();
    // Rights are read again each time the window is activated, so changes made while it was open
    // show when it comes back to the front.
    vt::ui::onActivation(this, [this] { aplicarPermisos(); });
    FrmCatVendedores = this;
}

// With no permiso function all three buttons are disabled; if a check throws DbError, the buttons
// set before the throw keep their new state and the rest keep their previous one, and the error is
// only logged.
void TFrmCatVendedores::aplicarPermisos() {
    try {
        BtnNuevo->setEnabled(m_permiso && m_permiso(core::modulo::NuevoVendedor));
        BtnModificar->setEnabled(m_permiso && m_permiso(core::modulo::ModificarVendedor));
        BtnBorrar->setEnabled(m_permiso && m_permiso(core::modulo::BorrarVendedor));
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "seller rights:" << e.text();
    }
}

// Returns false while an insert or edit is open, so a search never abandons unsaved input;
// otherwise it tries the loaded rows first and reloads only on a miss. If after reloading around
// seller 17 the current key is not 17, the result is false.
bool TFrmCatVendedores::irA(qint64 vendedor) {
    if (QVendedores->isCapturing())
        return false;
    if (QVendedores->seek(vendedor))
        return true;
    try {
        QVendedores->reload(vendedor); // a seller added on another workstation
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return false;
    }
    return QVendedores->currentKey().toLongLong() == vendedor;
}

// beginInsert reports whether the binder entered Insert; the name box takes the focus only then.
void TFrmCatVendedores::BtnNuevoClick() {
    if (QVendedores->beginInsert())
        TxtNombre->setFocus();
}

void TFrmCatVendedores::BtnModificarClick() {
    if (QVendedores->beginEdit())
        TxtNombre->setFocus();
}

void TFrmCatVendedores::BtnBorrarClick() {
    // Deleting is refused while capturing and when there is no current row.
    if (QVendedores->isCapturing() || !QVendedores->hasRow())
        return;
    // The "borrar" picture stays up while the question is open; the call after it restores the
    // binder's mode whether the user answered yes or no, or the deletion failed.
    mostrarModo(QStringLiteral("borrar"));
    if (vt::ui::dialogs().question(this, QStringLiteral("Estas seguro de querer eliminar este vendedor?"))) {
        try {
            QVendedores->deleteCurrent();
        } catch (const vt::DbError& e) {
            vt::ui::dialogs().error(this, e);
        }
    }
    mostrarModo();
}

// With an empty modo the binder's state chooses the picture: Insert gives "nuevo", Edit gives
// "modificar", any other state "normal".
void TFrmCatVendedores::mostrarModo(const QString& modo) {
    QString m = modo;
    if (m.isEmpty())
        m = QVendedores->state() == RecordBinder::State::Insert ? QStringLiteral("nuevo")
            : QVendedores->state() == RecordBinder::State::Edit ? QStringLiteral("modificar")
                                                                : QStringLiteral("normal");
    ImgModo->setPixmap(vt::ui::drawnIcon(m, QColor(0x2e, 0x8b, 0x57)).pixmap(48, 48));
    // The chosen mode name is also kept in the label's "modo" property, readable without looking
    // at the pixmap.
    ImgModo->setProperty("modo", m);
}

// A BusinessError is shown as a warning with its own message; a DbError is logged and then shown
// as an error.
void TFrmCatVendedores::BtnAceptarClick() {
    if (!QVendedores->isCapturing())
        return;
    try {
        QVendedores->post();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "saving a seller:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmCatVendedores::BtnCancelarClick() {
    QVendedores->cancel();
}

void TFrmCatVendedores::BtnBuscarClick() {
    // The search is skipped while capturing or when no search window exists; exec opens it
    // modally.
    if (QVendedores->isCapturing() || !FrmBuscaVendedores)
        return;
    FrmBuscaVendedores->exec();
}
