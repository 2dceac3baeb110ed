#pragma once

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
struct ConfigCache;
}

// What the invoicing configuration needs of the running program.
struct ContextoConfigFactura {
    QSqlDatabase db;                    // the shared connection
    core::ConfigCache* cache = nullptr; // written together with each row
    QString installDir;                 // the key of the stored secrets, the templates
};

// The invoicing configuration: the invoice mode, the stamping account, the
// issuer's certificate and key, the mail account and the invoice templates.
// Built at start-up and shown modally. The mode and the two check boxes are
// written at the click; the boxes on "Guardar". Passwords are never shown
// back: an empty password box leaves the stored one as it is.
class TFrmConfigFactura : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConfigFactura(ContextoConfigFactura contexto, QWidget* parent = nullptr);

    QRadioButton *RbCBB, *RbCFDi, *RBT, *RB33;
    QCheckBox* ChkTim15;
    QGroupBox* GpDatos;
    QLineEdit *txtrfc, *txtcuenta, *txtpass, *txtiva, *TxtLugar;
    QGroupBox* PnTimbrado;
    QLineEdit *TxtUsuarioTim, *TxtPassTim, *TxtIVAtim, *TxtCer, *TxtKey, *TxtClaveLlave;
    QPushButton *BtnCer, *BtnKey;
    QLineEdit *TxtCorreo, *TxtSMTPServer, *TxtSMTPUser, *TxtSMTPPAss, *TxtSMTPPuerto, *TxtSMTPCopia,
        *TxtMEnsajeCorreo;
    QCheckBox *ChkCorreoaut, *ChkTLS;
    QPushButton *BitBtn7, *BitBtn1, *BitBtn4, *BitBtn5;

    // "Modificar Formato" and "Mod. Formato Pagos": the template of the chosen
    // mode; empty when the mode has none.
    QString plantillaFormato() const;
    QString plantillaPagos() const;

    void setVisible(bool visible) override;

private:
    void construir();
    void FormActivate();
    void modoClick();
    void guardar();
    void seleccionarArchivo(QLineEdit* caja, const QString& titulo, const QString& filtro);
    void disenar(const QString& plantilla);
    void escribir(int id, const QString& valor);
    QString leer(int id) const;

    ContextoConfigFactura m_ctx;
};

extern QPointer<TFrmConfigFactura> FrmConfigFactura;
