#pragma once

#include "inventory/forms/product_search_caller.h"
#include "purchasing/compras.h"
#include "purchasing/forms/finanzas_forms.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace vt::ui {
class CellOverlay;
}

namespace purchasing::forms {

class BarraMaximizado;

// What the purchase screen needs besides the connection and the permission test:
// the configured tax rate and the current user, read when they are used.
struct ContextoCompras : Contexto {
    std::function<double()> confIva = [] { return 0.0; };
    std::function<qint64()> usuario = [] { return qint64(1); };
};

// The main window's connection, permission test, tax rate and user.
ContextoCompras contextoComprasPrincipal();

} // namespace purchasing::forms

// "Compras": a supplier's invoice captured line by line, with its real costs and
// suggested prices, then posted, or kept as a named draft.
class TFrmCompras : public QWidget, public inventory::forms::ProductSearchCaller {
    Q_OBJECT
public:
    explicit TFrmCompras(purchasing::forms::ContextoCompras contexto, QWidget* parent = nullptr);

    // Grid columns.
    enum Columna {
        ColCodigo = 1,
        ColCodigoParte,
        ColCodigoOriginal,
        ColCodigoBarras,
        ColProducto,
        ColMarca,
        ColCantidad,
        ColCostoFactura,
        ColTotalFactura,
        ColCostoReal,
        ColMoneda,
        ColPrecio1, // price of level k at ColPrecio1 + 2 (k - 1), its suggestion right after
        ColUbicacion = 22,
        NumColumnas = 23
    };

    QList<qint64> IndiceProveedores;
    QString NombreCompra;
    bool CodigoDeBusqueda = false;

    QComboBox* CmbProveedores;
    QLineEdit* txtfactura;
    QCheckBox* chkcredito;
    QLabel* LblFecha;
    QLabel* LblFechaPago;
    QDateTimeEdit* cmbfecha;
    QDateEdit* CmbFecha2;
    QLineEdit* txtincremental;
    QLineEdit* txtdescuento;
    QLineEdit* txtiva;
    QCheckBox* ChkIVA;
    QCheckBox* ChkPrecio1Aut;
    QLineEdit* txtproducto;
    QPushButton* BtnBusca;
    QLabel* lblparte;
    QLineEdit* txtcantidad;
    QLineEdit* txtcosto;
    QLabel* LblMoneda;
    QPushButton* BtnAgregar;
    QTableWidget* grid;
    purchasing::forms::BarraMaximizado* Barra;
    QLineEdit* txtprecio;
    QLabel *Label20, *Label22, *Label23, *Label26, *LblTotal;
    QPushButton* BtnBorrar;
    QPushButton* BtnBorrarTodo;
    QPushButton* BtnAbrirCompra;
    QPushButton* BtnGuardarCompra;
    QPushButton* BtnProcesarCompra;
    QPushButton* BtnConsultaCompras;
    QPushButton* BtnModificarComprobante;
    QLabel* LblNombre;
    QLineEdit* txtnombrecompras;
    QPushButton* BtnAceptar;

    // The capture as it stands (lines, parameters as of the last computation).
    const purchasing::Compra& compra() const { return m_compra; }
    int numeroLineas() const { return int(m_compra.lineas.size()); }

    void SetupGrid();
    void SelPro();
    void CalcTot();
    void BtnAgregarClick();
    void BtnBorrarClick();
    void BtnBorrarTodoClick();
    void BtnBuscaClick();
    void BtnAbrirCompraClick();
    void BtnGuardarCompraClick();
    void GuardaCompra();
    void BtnProcesarCompraClick();
    // The draft loader: replaces lines, header and parameters.
    void cargarCompra(const purchasing::Compra& compra, const QString& nombre);

    void productChosen(const QString& id) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void llenarProveedores();
    void creditoCambiado(bool marcado);
    void fechaCambiada();
    void leerParametros();
    void mostrarLineas();
    void mostrarTotales();
    void limpiarTotales();
    void colorear(int fila);
    void editorEn(int fila, int columna);
    void precioEditado(const QString& texto);
    void mostrarComprobante(qint64 compra);
    void reiniciar();
    std::optional<qint64> proveedorElegido() const;

    purchasing::forms::ContextoCompras m_ctx;
    purchasing::Compra m_compra;
    std::optional<purchasing::ProductoCompra> m_producto;
    QString m_codigoConsultado;
    int m_diasCredito = 0;
    qint64 m_ultimaCompra = 0;
    vt::ui::CellOverlay* m_precio = nullptr; // the price editor over the grid
};

// The newest purchase window.
extern QPointer<TFrmCompras> FrmCompras;

// "Abrir Compras": the saved drafts by name; loads one into the purchase window
// `Padre` or deletes one.
class TFrmAbrirCompras : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbrirCompras(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    QPointer<TFrmCompras> Padre;
    QListWidget* ListBox1;
    QPushButton* BtnAbrir;
    QPushButton* BtnBorrar;
    QProgressBar* ProgressBar1;

    void Listar();
    void BtnAbrirClick();
    void BtnBorrarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    purchasing::forms::Contexto m_ctx;
};

extern QPointer<TFrmAbrirCompras> FrmAbrirCompras;
