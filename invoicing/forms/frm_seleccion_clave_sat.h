#pragma once

#include "invoicing/claves_sat.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

// The SAT product/service key picker, built at start-up and shown modally by
// the product catalogue. Mode "Productos" hands one key back to the caller;
// mode "Masivo" gives the chosen key to every product of a family or of a
// list typed or searched here.
class TFrmSeleccionClaveSAT : public QDialog {
    Q_OBJECT
public:
    // What the caller does with the chosen key (mode "Productos").
    using Receptor = std::function<void(const vt::invoicing::ClaveSat& clave)>;

    static inline const QString VentanaProductos = QStringLiteral("Productos");
    static inline const QString VentanaMasivo = QStringLiteral("Masivo");

    explicit TFrmSeleccionClaveSAT(const QSqlDatabase& db, QWidget* parent = nullptr);

    QPointer<QWidget> Padre; // the calling window
    QString Ventana;         // "Productos" or "Masivo"

    // Names the caller; the receiver is used for this opening only.
    void setCaller(const QString& ventana, QWidget* padre, Receptor receptor = {});
    // setCaller() and shows the picker modally.
    void seleccionar(const QString& ventana, QWidget* padre, Receptor receptor = {});

    // Opens the product search for the bulk list (caller code 5); the search
    // hands the chosen product to AgregarProductoDesdeBusqueda. None: "Buscar"
    // does nothing.
    std::function<void(TFrmSeleccionClaveSAT&)> abrirBusquedaProductos;
    // Adds the product with this key to the bulk list.
    void AgregarProductoDesdeBusqueda(const QString& Id);

    // "Productos"/"Servicios", "Limpiar Búsqueda", the search and "Asignar".
    void pulsarTipo(vt::invoicing::TipoClave tipo);
    void LimpiarBusqueda();
    void Buscar();
    void Asignar();
    // The ids of the filled rows of the bulk list.
    QStringList productosListados() const;

    QPushButton *BtnProductos, *BtnServicios, *BtnLimpiar, *BtnAsignar;
    QComboBox *CmbDivision, *CmbGrupo, *CmbClase;
    QLineEdit* TxtBuscar;
    QTableWidget* Grid;
    QLabel *LblObligatorio, *LblOpcional;
    QGroupBox* PnMasivo;
    QRadioButton *RbFamilia, *RbSeleccion;
    QComboBox* CmbFamilias;
    QLineEdit* TxtCodigo;
    QLabel* LblParte;
    QPushButton *BtnBuscar, *BtnAgregar, *BtnLimpiarLista;
    QTableWidget* GridProductos;
    // The delayed search of "Buscar por Nombre:".
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void FormActivate();
    void llenarGrid(const QList<vt::invoicing::ClaveSat>& claves);
    void rellenar(QComboBox* combo, const QStringList& nombres);
    bool agregarCodigo();
    void agregarProducto(const vt::invoicing::ProductoMasivo& p);
    void limpiarLista();
    void asignarMasivo(const QString& clave);

    QSqlDatabase m_db;
    Receptor m_receptor;
    vt::invoicing::TipoClave m_tipo = vt::invoicing::TipoClave::Producto;
    bool PrimeraVez = true;
    QList<qint64> IndiceFAmilias;
    bool m_agregando = false;
};

extern QPointer<TFrmSeleccionClaveSAT> FrmSeleccionClaveSAT;
