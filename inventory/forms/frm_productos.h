#pragma once

#include "inventory/forms/contexto.h"
#include "inventory/forms/product_search_caller.h"
#include "inventory/productos.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace vt::ui {
class RecordBinder;
}
namespace inventory::forms {
class PricingGrid;
class PanelSemejantes;
} // namespace inventory::forms

// The product catalogue, one product at a time: browsing, and capture after
// "Agregar" or "Modificar" until "Aceptar" saves or "Cancelar" drops it.
class TFrmProductos : public QWidget, public inventory::forms::ProductSearchCaller {
    Q_OBJECT
public:
    explicit TFrmProductos(inventory::forms::Contexto contexto, QWidget* parent = nullptr);

    // Opens a new catalogue window as a child of the main window and starts a new
    // product in it as "Agregar" does, with `codigo` in "Código Parte/Proveedor".
    // `alGuardar` receives the new product's key once it is stored.
    static TFrmProductos*
    registrarCodigo(const QString& codigo, std::function<void(const QString& id)> alGuardar,
                    inventory::forms::Contexto contexto = inventory::forms::contextoPrincipal());

    // What the buttons served by other screens do (the copy, further
    // applications, stock adjustments, the SAT pickers), by the button's object
    // name; a button without one does nothing.
    static void setAccion(const QString& boton, std::function<void(TFrmProductos&)> accion);

    // Makes the product with this key (any case) the current one, when it is in
    // this window's copy of the catalogue and no capture is under way.
    bool locate(const QString& id);
    // The product search hands back the chosen product: it becomes the current one.
    void productChosen(const QString& id) override { locate(id); }

    const inventory::forms::Contexto& contexto() const { return m_ctx; }

    // Called with the key of each new product this window stores.
    std::function<void(const QString& id)> alGuardarNuevo;

    vt::ui::RecordBinder* qproductos;
    bool Nuevo = false;
    double CostoActual = 0;
    // The pricing area: cost, prices, margins and their forms with and without tax.
    // It keeps which kind of box was entered last.
    inventory::forms::PricingGrid* PanelPrecios;
    // The further vehicle applications of the current product.
    inventory::forms::PanelSemejantes* Semejantes;

    QLineEdit *TxtId, *TxtParte, *TxtAno, *TxtCodigoBarras, *TxtCodigoParte, *TxtCodigoOriginal, *TxtMedidas,
        *TxtEquivalencia;
    QLineEdit *TxtBodega, *TxtPasillo, *TxtNivel, *TxtExistencia, *TxtMinimo, *TxtMaximo;
    // The boxes of the pricing area.
    QLineEdit *txtcosto, *TxtCostoSIva, *txtprecio, *txtprecio2, *txtprecio3, *txtprecio4, *txtprecio5;
    QLineEdit *TxtPrecioCIVA1, *TxtPrecioCIva2, *TxtPrecioCIva3, *TxtPrecioCIva4, *TxtPrecioCIva5;
    QLineEdit *TxtPrecio1P, *TxtPrecio2P, *TxtPrecio3P, *TxtPrecio4P, *TxtPrecio5P;
    QLineEdit *TxtClaveSAT, *LblClaveUnidad;
    QLabel *LblClaveSAT, *LblNombreUnidad;
    QComboBox *CmbFamilia, *CmbMarca, *CmbModelo, *CmbMotor, *CmbProveedor, *CmbMarcaProducto, *CmbColor;
    QRadioButton *RbPesos, *RbDolares;
    QCheckBox* ChkIva;
    QPushButton *BtnAdd, *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BtnCopiar;
    QPushButton *BitBtn6, *BitBtn7, *BitBtn8, *BitBtn9, *BitBtn11, *BitBtn12;
    QPushButton *BtnAddSemejante, *BtnDeleteSemejante, *BtnBuscarClaveSAT, *BtnBuscarUnidad;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void agregar();
    void modificar();
    void aceptar();
    void cancelar();
    void borrar();
    void buscar();
    void mostrar();
    void estadoCaptura(bool capturando);
    void llenarFamilias();
    void llenarModelos();
    void llenarMotores();
    void llenarProveedores();
    void mostrarColor(int marcado);
    void copiarPorcentajesFamilia();
    inventory::ProductoCaptura captura() const;

    inventory::forms::Contexto m_ctx;
    inventory::CatalogoProductos m_reglas;
    QString m_anoAnterior;
    QString m_idNuevo; // the key drawn for the product being added
};
