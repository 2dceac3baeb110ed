/*
 * Builds the invoicing configuration dialog. A mode chosen among four radio buttons decides which
 * of two panels of boxes is shown, and that panel is filled from stored settings and from the
 * configuration cache. Clicking a mode or one of the two check boxes writes at once through
 * escribir. The text boxes are written only by guardar, which hands them to the invoicing layer's
 * save functions. Showing the dialog runs FormActivate first, which selects the stored mode and
 * calls modoClick to fill its panel. Handlers run inside protegido, so business and database
 * errors end as messages.
 */
#include "invoicing/forms/frm_config_factura.h"

#include "core/config.h"
#include "invoicing/config_factura.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/ui/designer.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QPointer<TFrmConfigFactura> FrmConfigFactura;

namespace {

// Only BusinessError and DbError are caught and shown. After either one, the caller carries on.
template <typename F> void protegido(QWidget* w, F&& f) {
    try {
        f();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().error(w, e.message());
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(w, e);
    }
}

// Check boxes are stored as "1" or "0".
QString bandera(bool si) {
    return si ? u"1"_s : u"0"_s;
}

} // namespace

TFrmConfigFactura::TFrmConfigFactura(ContextoConfigFactura contexto, QWidget* parent)
    : QDialog(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmConfigFactura"_s);
    setWindowTitle(u"Configuración Facturación"_s);
    construir();
}

void TFrmConfigFactura::construir() {
    // Each helper creates its widget with the dialog as parent and sets the object name the widget
    // is found by.
    auto radio = [this](const QString& nombre, const QString& texto) {
        auto* r = new QRadioButton(texto, this);
        r->setObjectName(nombre);
        return r;
    };
    auto check = [this](const QString& nombre, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(nombre);
        return c;
    };
    auto caja = [this](const QString& nombre, bool secreta = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nombre);
        if (secreta)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    // autoDefault is turned off so that Enter in a text box does not press one of these buttons.
    auto boton = [this](const QString& nombre, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        b->setAutoDefault(false);
        return b;
    };

    RbCBB = radio(u"RbCBB"_s, u"Factura con Código de Barras Bidimensional"_s);
    RbCFDi = radio(u"RbCFDi"_s, u"CFDi Conexión Remota FEL"_s);
    RBT = radio(u"RBT"_s, u"CFDi Timbrado FEL"_s);
    RB33 = radio(u"RB33"_s, u"CFDi Timbrado 3.3"_s);
    ChkTim15 = check(u"ChkTim15"_s, u"Timbrado 2015"_s);

    GpDatos = new QGroupBox(u"Datos de Acceso"_s, this);
    GpDatos->setObjectName(u"GpDatos"_s);
    txtrfc = caja(u"txtrfc"_s);
    txtcuenta = caja(u"txtcuenta"_s);
    txtpass = caja(u"txtpass"_s, true);
    txtiva = caja(u"txtiva"_s);
    TxtLugar = caja(u"TxtLugar"_s);
    auto* gd = new QFormLayout(GpDatos);
    gd->addRow(u"RFC"_s, txtrfc);
    gd->addRow(u"Cuenta"_s, txtcuenta);
    gd->addRow(u"Password"_s, txtpass);
    gd->addRow(u"IVA"_s, txtiva);
    gd->addRow(u"Lugar de Expedición:"_s, TxtLugar);

    // Both panels carry the same title. At most one of them is shown at a time.
    PnTimbrado = new QGroupBox(u"Datos de Acceso"_s, this);
    PnTimbrado->setObjectName(u"PnTimbrado"_s);
    TxtUsuarioTim = caja(u"TxtUsuarioTim"_s);
    TxtPassTim = caja(u"TxtPassTim"_s, true);
    TxtIVAtim = caja(u"TxtIVAtim"_s);
    // Made in the order Tab walks them: each "Seleccionar..." right after its path box.
    TxtCer = caja(u"TxtCer"_s);
    BtnCer = boton(u"BtnCer"_s, u"Seleccionar..."_s);
    TxtKey = caja(u"TxtKey"_s);
    BtnKey = boton(u"BtnKey"_s, u"Seleccionar..."_s);
    TxtClaveLlave = caja(u"TxtClaveLlave"_s, true);
    TxtCorreo = caja(u"TxtCorreo"_s);
    TxtSMTPServer = caja(u"TxtSMTPServer"_s);
    TxtSMTPUser = caja(u"TxtSMTPUser"_s);
    TxtSMTPPAss = caja(u"TxtSMTPPAss"_s, true);
    TxtSMTPPuerto = caja(u"TxtSMTPPuerto"_s);
    TxtSMTPCopia = caja(u"TxtSMTPCopia"_s);
    TxtMEnsajeCorreo = caja(u"TxtMEnsajeCorreo"_s);
    ChkCorreoaut = check(u"ChkCorreoaut"_s, u"Enviar correo automáticamente."_s);
    ChkTLS = check(u"ChkTLS"_s, u"TLS"_s);

    // The path box takes the stretch and the button keeps its own size.
    auto conBoton = [](QLineEdit* e, QPushButton* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(e, 1);
        h->addWidget(b);
        return h;
    };
    auto* pt = new QFormLayout;
    pt->addRow(u"Usuario"_s, TxtUsuarioTim);
    pt->addRow(u"Password"_s, TxtPassTim);
    pt->addRow(u"IVA"_s, TxtIVAtim);
    pt->addRow(u"Certificado"_s, conBoton(TxtCer, BtnCer));
    pt->addRow(u"Llave Privada"_s, conBoton(TxtKey, BtnKey));
    pt->addRow(u"Clave Llave Privada"_s, TxtClaveLlave);
    auto* correo = new QGroupBox(u"Configuración Cuenta de Correo Electrónico"_s, PnTimbrado);
    auto* pc = new QFormLayout(correo);
    pc->addRow(u"Cuenta de Correo de envío"_s, TxtCorreo);
    pc->addRow(u"Servidor SMTP"_s, TxtSMTPServer);
    pc->addRow(u"Usuario SMTP"_s, TxtSMTPUser);
    pc->addRow(u"Contraseña SMTP"_s, TxtSMTPPAss);
    pc->addRow(u"Puerto SMTP"_s, TxtSMTPPuerto);
    pc->addRow(u"Enviar copia a:"_s, TxtSMTPCopia);
    pc->addRow(u"Mensaje Correo:"_s, TxtMEnsajeCorreo);
    pc->addRow(ChkCorreoaut);
    pc->addRow(ChkTLS);
    auto* pv = new QVBoxLayout(PnTimbrado);
    pv->addLayout(pt);
    pv->addWidget(correo);

    BitBtn7 = boton(u"BitBtn7"_s, u"Modificar Formato"_s);
    BitBtn1 = boton(u"BitBtn1"_s, u"Mod. Formato Pagos"_s);
    BitBtn4 = boton(u"BitBtn4"_s, u"Guardar"_s);
    BitBtn5 = boton(u"BitBtn5"_s, u"Cancelar"_s);

    auto* modos = new QVBoxLayout;
    for (QWidget* w :
         {static_cast<QWidget*>(RbCBB), static_cast<QWidget*>(RbCFDi), static_cast<QWidget*>(RBT),
          static_cast<QWidget*>(RB33), static_cast<QWidget*>(ChkTim15)})
        modos->addWidget(w);
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {BitBtn7, BitBtn1})
        botones->addWidget(b);
    botones->addStretch();
    for (QPushButton* b : {BitBtn4, BitBtn5})
        botones->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(modos);
    v->addWidget(GpDatos);
    v->addWidget(PnTimbrado);
    v->addStretch();
    v->addLayout(botones);
    // Both panels start hidden; FormActivate shows the one for the stored mode.
    GpDatos->hide();
    PnTimbrado->hide();

    // Uses clicked rather than toggled, so only a user's click writes the mode. setChecked in
    // FormActivate does not emit clicked.
    for (QRadioButton* r : {RbCBB, RbCFDi, RBT, RB33})
        connect(r, &QRadioButton::clicked, this, [this] { protegido(this, [this] { modoClick(); }); });
    // Each check box's new state is written at once as "1" or "0": ChkTim15 as setting 162 and
    // ChkTLS as 32. guardar does not pass either of them on.
    connect(ChkTim15, &QCheckBox::clicked, this,
            [this](bool si) { protegido(this, [&] { escribir(162, bandera(si)); }); });
    connect(ChkTLS, &QCheckBox::clicked, this,
            [this](bool si) { protegido(this, [&] { escribir(32, bandera(si)); }); });
    connect(BtnCer, &QPushButton::clicked, this,
            [this] { seleccionarArchivo(TxtCer, u"Certificado"_s, u"Certificados (*.cer)"_s); });
    connect(BtnKey, &QPushButton::clicked, this,
            [this] { seleccionarArchivo(TxtKey, u"Llave Privada"_s, u"Llaves Privadas (*.key)"_s); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { guardar(); });
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn7, &QPushButton::clicked, this, [this] { disenar(plantillaFormato()); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { disenar(plantillaPagos()); });
    // Marks both template buttons with the report designer's button property.
    BitBtn7->setProperty(vt::report::ui::kDesignButtonProperty, true);
    BitBtn1->setProperty(vt::report::ui::kDesignButtonProperty, true);
}

void TFrmConfigFactura::escribir(int id, const QString& valor) {
    // Every write goes through core::writeSetting together with the cache, so the row and the
    // cache are updated in the same call.
    core::writeSetting(*m_ctx.cache, m_ctx.db, id, valor, m_ctx.installDir);
}

QString TFrmConfigFactura::leer(int id) const {
    return core::readSetting(m_ctx.db, id, m_ctx.installDir);
}

void TFrmConfigFactura::setVisible(bool visible) {
    // The boxes of the stored mode are shown before the dialog is placed, so it
    // opens at its full size and whole on the screen, title bar included.
    if (visible && !isVisible())
        protegido(this, [this] { FormActivate(); });
    // Hiding the dialog, or showing it again while it is already visible, skips FormActivate.
    QDialog::setVisible(visible);
}

void TFrmConfigFactura::FormActivate() {
    // The context must carry a cache, since it is dereferenced here and in modoClick.
    const core::ConfigCache& c = *m_ctx.cache;
    ChkTLS->setChecked(c.ConfUsarTLS);
    // Passwords are never shown back; an empty box keeps the stored one.
    for (QLineEdit* e : {txtpass, TxtPassTim, TxtClaveLlave, TxtSMTPPAss})
        e->clear();
    // The cached mode picks the radio button. The values 2, 3, 5 and 6 are the ones modoClick
    // writes for RbCBB, RbCFDi, RBT and RB33. Any other value hides both panels, leaves the radio
    // buttons as they are and writes nothing.
    switch (c.ConfTipoFactura) {
    case 2:
        RbCBB->setChecked(true);
        break;
    case 3:
        RbCFDi->setChecked(true);
        break;
    case 5:
        RBT->setChecked(true);
        break;
    case 6:
        RB33->setChecked(true);
        break;
    default:
        GpDatos->hide();
        PnTimbrado->hide();
        return;
    }
    // modoClick writes the selected mode back to storage and fills its panel from the stored
    // values.
    modoClick();
    if (c.ConfTipoFactura == 5 || c.ConfTipoFactura == 6) {
        TxtSMTPCopia->setText(c.ConfCuentacopia);
        TxtMEnsajeCorreo->setText(c.ConfMensajeCorreo);
    }
}

void TFrmConfigFactura::modoClick() {
    const core::ConfigCache& c = *m_ctx.cache;
    // ChkTim15 follows the cache on each mode change. It is set here without a click, so nothing
    // is written.
    ChkTim15->setChecked(c.ConfCnn2015);
    // Both panels are hidden first, so the RbCBB mode ends with no panel shown.
    GpDatos->hide();
    PnTimbrado->hide();
    if (RbCBB->isChecked()) {
        // Setting 69 takes the mode number. The invoicing screen reads the same setting only when
        // it is built, so a screen that is already open keeps its earlier mode for its layout and
        // for reprints.
        escribir(69, u"2"_s);
    } else if (RbCFDi->isChecked()) {
        escribir(69, u"3"_s);
        txtrfc->setText(leer(core::setting::RfcProveedor));
        txtcuenta->setText(leer(core::setting::UsuarioProveedor));
        txtpass->clear();
        txtiva->setText(leer(70));
        TxtLugar->setText(c.ConfLugarDeExp);
        GpDatos->show();
    } else if (RBT->isChecked() || RB33->isChecked()) {
        // RBT writes 5 and RB33 writes 6. Both share one panel and the same stored fields.
        escribir(69, RBT->isChecked() ? u"5"_s : u"6"_s);
        TxtUsuarioTim->setText(leer(core::setting::UsuarioProveedor));
        TxtPassTim->clear();
        TxtIVAtim->setText(leer(70));
        TxtCer->setText(leer(core::setting::ArchivoCertificado));
        TxtKey->setText(leer(core::setting::ArchivoLlave));
        TxtClaveLlave->clear();
        TxtCorreo->setText(c.ConfCuenta);
        TxtSMTPServer->setText(c.ConfSMTPServer);
        TxtSMTPUser->setText(c.ConfSMPTUser);
        TxtSMTPPAss->clear();
        TxtSMTPPuerto->setText(c.ConfSMTPPuerto);
        TxtSMTPCopia->setText(c.ConfCuentacopia);
        TxtMEnsajeCorreo->setText(c.ConfMensajeCorreo);
        ChkCorreoaut->setChecked(c.ConfCorreoAut);
        PnTimbrado->show();
    }
}

// The writer lambda lets the invoicing layer store each field through escribir, so the cache is
// updated with every row. With RbCBB checked nothing is written here, because the mode was already
// stored when it was clicked, yet the saved message still appears.
void TFrmConfigFactura::guardar() {
    const auto escritor = [this](int id, const QString& v) { escribir(id, v); };
    bool guardado = false;
    protegido(this, [&] {
        if (RbCFDi->isChecked()) {
            vt::invoicing::guardarConexionRemota(
                escritor,
                {txtrfc->text(), txtcuenta->text(), txtpass->text(), txtiva->text(), TxtLugar->text()});
            txtpass->clear();
        } else if (RBT->isChecked() || RB33->isChecked()) {
            // Certificate and key paths are resolved against the installation folder and cleaned
            // before they are stored. The seventh field carries the stored key password only when
            // its box is left empty, and an empty string otherwise.
            vt::invoicing::guardarTimbrado(
                escritor,
                {TxtUsuarioTim->text(), TxtPassTim->text(), TxtIVAtim->text(),
                 QDir::cleanPath(core::resolvedPath(TxtCer->text(), m_ctx.installDir)),
                 QDir::cleanPath(core::resolvedPath(TxtKey->text(), m_ctx.installDir)), TxtClaveLlave->text(),
                 TxtClaveLlave->text().isEmpty() ? leer(core::setting::PasswordLlave) : QString(),
                 TxtCorreo->text(), TxtSMTPCopia->text(), TxtSMTPServer->text(), TxtSMTPUser->text(),
                 TxtSMTPPAss->text(), TxtSMTPPuerto->text(), TxtMEnsajeCorreo->text(),
                 ChkCorreoaut->isChecked()});
            // Password boxes are cleared only after a save that did not throw, so a failed save
            // keeps the typed passwords for another try.
            for (QLineEdit* e : {TxtPassTim, TxtClaveLlave, TxtSMTPPAss})
                e->clear();
        }
        guardado = true;
    });
    // The message appears only when no exception was caught.
    if (guardado)
        vt::ui::dialogs().information(this, vt::invoicing::kCambiosGuardados);
}

void TFrmConfigFactura::seleccionarArchivo(QLineEdit* caja, const QString& titulo, const QString& filtro) {
    // The chooser opens in the installation's Certificados folder. A cancelled choice returns an
    // empty path and leaves the box unchanged; a chosen file is stored as an absolute path with
    // the platform's separators.
    const QString ruta =
        vt::ui::dialogs().openFile(this, titulo, QDir(m_ctx.installDir).filePath(u"Certificados"_s), filtro);
    if (!ruta.isEmpty())
        caja->setText(QDir::toNativeSeparators(QFileInfo(ruta).absoluteFilePath()));
}

QString TFrmConfigFactura::plantillaFormato() const {
    // RbCFDi has no template, so its button does nothing in that mode. For example, RB33 gives
    // <installDir>/Reportes/CFDI33.vtr.
    QString nombre;
    if (RbCBB->isChecked())
        nombre = u"FacturaCB"_s;
    else if (RBT->isChecked())
        nombre = u"CFDi"_s;
    else if (RB33->isChecked())
        nombre = u"CFDI33"_s;
    return nombre.isEmpty() ? QString()
                            : QDir(m_ctx.installDir).filePath(u"Reportes/"_s + nombre + u".vtr"_s);
}

QString TFrmConfigFactura::plantillaPagos() const {
    // Only CFDI 3.3 stamping has a payments template.
    return RB33->isChecked() ? QDir(m_ctx.installDir).filePath(u"Reportes/CFDI33Pagos.vtr"_s) : QString();
}

void TFrmConfigFactura::disenar(const QString& plantilla) {
    // An empty template means the mode has none, and nothing opens.
    if (plantilla.isEmpty())
        return;
    protegido(this, [&] {
        // The callback adds the invoice datasets from the database to the report the designer
        // loads, so the template is edited against them.
        vt::report::ui::designTemplate(
            plantilla, [this](vt::report::Report& r) { vt::invoicing::agregarDatasetsFormato(r, m_ctx.db); },
            this);
    });
}
