#pragma once

#include "sales/busqueda_venta.h"
#include "sales/forms/contexto_ventas.h"
#include "sales/forms/pago_caller.h"
#include "sales/pago.h"
#include "sales/ticket.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace sales::forms {
class ModeloPartes;
}
class QTableView;
class QTableWidget;

// "Ventas": the counter's sale screen. The upper half finds parts (by vehicle
// application, code or barcode, free words, equivalence); the lower half is the
// ticket, whose lines take their stock when added. "Cobrar" opens the payment
// dialog, which hands the payment back to be saved by GuardarCompra.
class TFrmVentas : public QWidget, public sales::forms::PagoCaller {
    Q_OBJECT
public:
    explicit TFrmVentas(sales::forms::ContextoVentas ctx, QWidget* parent = nullptr);
    ~TFrmVentas() override;

    static const QString textoSeleccionarCliente;
    static const QString textoRemoverDescuento;
    // A sale that met another workstation's lock: nothing was saved, try again.
    static const QString textoOtraEstacionGuardando;

    // The lookup by vehicle application (make narrows the models only).
    void BuscarProductos();
    // Enter in the code box, in the free-word box; the equivalence list.
    void BuscarCodigo();
    void BuscarPalabras();
    void BtnEquivalenciasClick();
    // Adds the current lookup row to the ticket as a line.
    void AddProducto();
    void IniciaGrid();
    void BtnQuitarClick();
    void BtnQuitarTodosClick();
    void BtnRecargarClick();
    void BtnCobrarClick();
    void BtnDescuentoClick();
    // Saves the ticket as a note paid as `pago` says, prints it and empties the
    // screen; false when the sale could not be saved (the ticket stays).
    bool GuardarCompra(const sales::Pago& pago);
    // The payment dialog's "Aceptar": the customer it chose becomes the screen's,
    // then the sale is saved.
    bool pagoAceptado(const sales::Pago& pago) override;
    // "Info" (no row: the current lookup row) and a gallery's "+ Info" (its row):
    // the product's photos and, with the right, its data sheet.
    void MasInformacion(std::optional<int> fila = std::nullopt);
    // A gallery's "Seleccionar": its row becomes current, ready for Enter.
    void SeleccionarFoto(int fila);
    // "Fotografías": the gallery of the whole lookup.
    void BtnFotografiasClick();
    // "Cotización": the quotations dialog over this screen.
    void BtnCotizacionClick();
    // "Traspaso": the ticket saved as a stock transfer, its voucher, an empty ticket.
    void BtnTraspasoClick();
    // Copies saved quotation `id` into the empty ticket (stock taken at once).
    // Throws vt::BusinessError / vt::DbError; the ticket is unchanged then.
    void AbrirCotizacion(qint64 id);

    const sales::Ticket& ticket() const { return m_ticket; }
    int lookupRows() const;

    // The customer whose pricing scheme applies (0 none) and the one carried to
    // the payment dialog, with its data.
    qint64 Descuento = 0;
    qint64 Cliente = 0;
    QString Nombre, Direccion, Telefono;

    QList<qint64> IndiceMarcas, IndiceModelos, IndiceMotores, IndiceFamilias;
    // The model or engine list has been dropped down since entering either box.
    bool Desplegado = false;

    QComboBox* CmbMarca = nullptr;
    QComboBox* CmbModelo = nullptr;
    QComboBox* CmbMotor = nullptr;
    QComboBox* TxtAno = nullptr;
    QComboBox* CmbFamilia = nullptr;
    QComboBox* TxtDescripcion = nullptr;
    QLineEdit* txtcodigo = nullptr;
    QLineEdit* TxtBusqueda = nullptr;
    QPushButton* BtnEquivalencias = nullptr;
    QPushButton* BtnCopiar = nullptr;
    QPushButton* BtnFotografias = nullptr;
    QPushButton* BtnInfo = nullptr;
    QTableView* DBGrid1 = nullptr;

    QComboBox* CmbPrecio = nullptr;
    QLineEdit* TxtCantidad = nullptr;
    QLabel* LblPrecioEspecial = nullptr;
    QLineEdit* txtprecioespecial = nullptr;
    QLabel* LblMoneda = nullptr;
    QLabel* LblDescuento = nullptr;
    QPushButton* BtnDescuento = nullptr;

    QTableWidget* Grid = nullptr;
    QLabel* LblTitSubTotal = nullptr;
    QLabel* LblSubTotal = nullptr;
    QLabel* LblTitIVA = nullptr;
    QLabel* LblIVA = nullptr;
    QLabel* LblTotal = nullptr;

    QPushButton* BtnQuitar = nullptr;
    QPushButton* BtnQuitarTodos = nullptr;
    QPushButton* BtnRecargar = nullptr;
    QPushButton* BtnCobrar = nullptr;
    QPushButton* BtnCotizacion = nullptr;
    QPushButton* BtnTraspaso = nullptr;
    QPushButton* BtnReimprimir = nullptr;
    QPushButton* BtnCancelacion = nullptr;
    QPushButton* BtnDevolucion = nullptr;
    QPushButton* BtnTipoCambio = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void llenar(QComboBox* box, QList<qint64>& ids, const QList<sales::Opcion>& opciones);
    std::optional<qint64> elegido(const QComboBox* box, const QList<qint64>& ids) const;
    void marcaElegida();
    void modeloElegido();
    // Runs a lookup and keeps it, so that it can be run again (fresh stock).
    void buscar(std::function<inventory::ProductSearch::Statement()> consulta);
    void releer();
    void cerrarPartes();
    void filaActualCambio();
    std::optional<sales::ProductoVenta> productoActual() const;
    void mostrarTicket();
    // Adds the lookup row as a line; once it is added the code box takes the focus.
    void agregarYVolverAlCodigo();
    void mostrarImportes();
    void quitarDescuento();
    void limpiarTrasVenta();
    bool hayBusqueda() const;
    const core::ConfigCache& conf() const;

    sales::forms::ContextoVentas m_ctx;
    sales::Ticket m_ticket;
    sales::forms::ModeloPartes* m_partes = nullptr;
    std::function<inventory::ProductSearch::Statement()> m_consulta; // the lookup shown
    std::optional<int> m_nivelFijo;                                  // the discount customer's fixed level
    bool m_llenando = false;
    bool m_mostrando = false;
    bool m_galeria = false; // the gallery is being built
};

// The newest sale window.
extern QPointer<TFrmVentas> FrmVentas;
