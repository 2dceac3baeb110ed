#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFrmMain;

// The general settings: the company data (written on "&Aceptar"), the options of
// the sale screen and this workstation's ticket printing (each written the moment
// it changes), and the design buttons of the sale-document templates. Every write
// goes through the main window, which picks the connection of the setting and
// updates its cache field at once.
class TFrmConfiguracion : public QWidget {
    Q_OBJECT
public:
    explicit TFrmConfiguracion(TFrmMain* main, QWidget* parent = nullptr);

    // The 32 federal entities and the fiscal regimes, in the order of their lists.
    static QStringList estados();
    static QStringList regimenes();

    // Shows the panel of a node of the tree; "Datos de la Empresa" also marks the
    // company data as opened.
    void TreeOpcionesChange(QTreeWidgetItem* item);
    // Writes the company data: ids 140 to 146 always, the others only once the
    // company-data panel has been opened.
    void BtnAceptarClick();

    bool ChangeDatosEmpresa = false;

    QTreeWidget* TreeOpciones = nullptr;
    QStackedWidget* Paneles = nullptr;
    QWidget* BarMaximizado = nullptr;
    QToolButton* BtnCerrar = nullptr;
    QToolButton* BtnRestaurar = nullptr;

    // Company data.
    QLineEdit* TxtNombreEmpresa = nullptr;
    QLineEdit* TxtCalle = nullptr;
    QLineEdit* TxtNumeroExt = nullptr;
    QLineEdit* TxtNumeroInt = nullptr;
    QLineEdit* TxtColonia = nullptr;
    QLineEdit* TxtLocalidad = nullptr;
    QComboBox* CmbEstado = nullptr;
    QLineEdit* TxtCP = nullptr;
    QLineEdit* TxtMunicipio = nullptr;
    QComboBox* CmbRegimen = nullptr;
    QLineEdit* TxtContacto1 = nullptr;
    QLineEdit* TxtContacto2 = nullptr;
    QLineEdit* TxtContacto3 = nullptr;
    QLineEdit* TxtContacto4 = nullptr;
    QLineEdit* TxtLugarExpedicion = nullptr;
    QLineEdit* TxtRazonSocial = nullptr;
    QLineEdit* TxtRFC = nullptr;
    QPushButton* BtnAceptar = nullptr;

    // Sale options.
    QCheckBox* ChkCodigoDirecto = nullptr;
    QCheckBox* ChkBloquearInv = nullptr;
    QCheckBox* ChkRepetirCodigos = nullptr;
    QCheckBox* ChkActExistencia = nullptr;
    QCheckBox* ChkNoPedirCantidad = nullptr;
    QCheckBox* ChkPedirClaveVendedor = nullptr;
    QCheckBox* ChkImpuestosDesdeVentas = nullptr;
    QCheckBox* ChkComisionesCosto = nullptr;
    QCheckBox* ChkCodigoExacto = nullptr;

    // Tickets.
    QTabWidget* TabTickets = nullptr;
    QCheckBox* ChkImprimirContado = nullptr;
    QCheckBox* ChkPrevContado = nullptr;
    QComboBox* CmbImpresoraContado = nullptr;
    QComboBox* CmbCopiasContado = nullptr;
    QPushButton* BtnModificarNota = nullptr;
    QCheckBox* ChkImprimirCredito = nullptr;
    QCheckBox* ChkPrevCredito = nullptr;
    QComboBox* CmbImpresoraCredito = nullptr;
    QComboBox* CmbCopiasCredito = nullptr;
    QPushButton* BtnModificarNotaCredito = nullptr;
    QCheckBox* ChkImprimirDev = nullptr;
    QCheckBox* ChkPrevDev = nullptr;
    QComboBox* CmbImpresoraDev = nullptr;
    QPushButton* BtnModificarDevolucion = nullptr;
    QPushButton* BtnModificarCotizacion = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panelEmpresa();
    QWidget* panelVentas();
    QWidget* panelTickets();
    QWidget* tabNota(QCheckBox*& imprimir, QCheckBox*& prev, QComboBox*& impresora, QComboBox*& copias,
                     QPushButton*& boton, const char* sufijo);
    void mostrarValores();
    void conectarCambios();
    void setUpDesign(QAbstractButton* button, const QString& plantilla);
    // Writes one setting; a failure is shown and false returned.
    bool escribir(int id, const QString& value);

    TFrmMain* m_main;
};

// The newest configuration window.
extern QPointer<TFrmConfiguracion> FrmConfiguracion;
