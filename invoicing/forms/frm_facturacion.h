#pragma once

// The invoicing screen: sales notes not yet invoiced turned into an invoice of
// the mode the configuration names, the invoices issued, and on its second tab
// the credit payments waiting for their payment complement.

#include "invoicing/facturacion.h"
#include "invoicing/forms/contexto_facturacion.h"

#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TFrmTimbrado;
class TimbradosSinRegistrar;
namespace vt::ui {
class PaginasAlDesplazar;
}

class TFrmFacturacion : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFacturacion(ContextoFacturacion contexto, QWidget* parent = nullptr);
    ~TFrmFacturacion() override;

    // What the commands of the invoice history and of the Pagos tab do; each
    // receives the screen. Filled by the code that issues complements and
    // cancels, reprints and resends invoices. A button without an action does nothing.
    static void setAccion(const QString& boton, std::function<void(TFrmFacturacion&)> accion);

    // Screen state.
    QList<qint64> indicenotas;
    QList<QString> IndiceFacturas;
    int HaciendoFactura = 0;

    // Notas tab.
    QTabWidget* PageControl1 = nullptr;
    QListWidget* ChkNotas = nullptr;
    QComboBox* CmbMostrarNotas = nullptr;
    QLineEdit* txtnocliente = nullptr;
    QPushButton* BtnBuscar = nullptr;
    QLabel* lblnombre = nullptr;
    QLabel* lbldireccion = nullptr;
    QLabel* LblFactura = nullptr;
    QLineEdit* txtfactura = nullptr;
    QLabel* LblIva = nullptr;
    QLineEdit* txtiva = nullptr;
    QLabel* LblPorciento = nullptr;
    QCheckBox* chkiva = nullptr;
    QCheckBox* ChkNoDesglosar = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* TxtCuenta = nullptr;
    QLabel* LblUsoCFDI = nullptr;
    QComboBox* CmbUsoCFDI = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BtnConsultarTimbres = nullptr;
    QListWidget* LstFacturas = nullptr;
    QComboBox* CmbDias = nullptr;
    QPushButton* BtnCancelarFactura = nullptr;
    QPushButton* BtnReimprimirFactura = nullptr;
    QPushButton* BtnReenviarCorreo = nullptr;

    // Pagos tab.
    QTreeWidget* LstPagos = nullptr;
    QComboBox* CmbMostarPAgos = nullptr;
    QLineEdit* TxtNoclientePagos = nullptr;
    QPushButton* BtnBuscarPagos = nullptr;
    QLabel* LblNombrePagos = nullptr;
    QLabel* LblDireccionpagos = nullptr;
    QPushButton* BtnGenerarPagos = nullptr;
    QTreeWidget* LstFacturasPagos = nullptr;
    QComboBox* CmbMostrarPagosConFactura = nullptr;
    QPushButton* BtnCancelarPagos = nullptr;
    QPushButton* BtnReimprimirPagos = nullptr;
    QPushButton* BtnReenviarPagos = nullptr;

    // Documents sent for stamping and not yet recorded (below the tabs).
    TimbradosSinRegistrar* PnlTimbradosSinRegistrar = nullptr;

    // The customers of the invoice and of the complement (QClientes, QClientesPagos).
    std::optional<vt::invoicing::ClienteFactura> QClientes;
    std::optional<vt::invoicing::ClienteFactura> QClientesPagos;

    // The layout mode read from the stored setting when the window was made.
    int modoAlCrear() const { return m_modoAlCrear; }

    void FormActivate();
    // The note and payment lists read their first page; the next ones are read
    // as the user scrolls to them.
    void LlenaNotasSinFactura(int periodo);
    void LlenaNotasConFactura(int periodo);
    void LlenaPagos(int periodo);
    void LlenaPagosConFactura(int periodo);
    void BitBtn1Click();
    void TimbradoFEL33();
    // The checked notes, in list order.
    QList<qint64> notasMarcadas() const;
    // Sets the invoice's customer as the customer search hands it over.
    void elegirCliente(qint64 id);
    void elegirClientePagos(qint64 id);

    const ContextoFacturacion& contexto() const { return m_ctx; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void construir();
    void aplicarModo();
    void leerRecuerdos();
    void escribirRecuerdos();
    void formaDePagoCambiada(QCheckBox* caja, bool marcada);
    void buscarClienteTecleado();
    void abrirBusqueda(int opcion);
    void facturaImpresa();
    void generarPagosClick();
    void consultarTimbres();
    void limpiarCliente();
    void accion(const QString& boton);
    int modoActual() const;
    QDateTime ahora() const;

    // A page of the note list, of the payment list and of the invoice list;
    // false after the last.
    bool paginaNotas();
    bool paginaPagos();
    bool paginaFacturas();

    // Rows a page of the note, payment and invoice lists holds.
    static constexpr int kFilasPorPagina = 200;
    // Where a list read by pages stands: its period and its page.
    struct Lectura {
        std::optional<QDateTime> desde;
        vt::invoicing::PaginaPorId pagina;
    };

    ContextoFacturacion m_ctx;
    int m_modoAlCrear = 0;
    Lectura m_notas;
    Lectura m_pagos;
    Lectura m_facturas;
    vt::ui::PaginasAlDesplazar* m_paginasNotas = nullptr;
    vt::ui::PaginasAlDesplazar* m_paginasPagos = nullptr;
    vt::ui::PaginasAlDesplazar* m_paginasFacturas = nullptr;
};

extern QPointer<TFrmFacturacion> FrmFacturacion;

namespace vt::invoicing::forms {
// The running program's context: the main window's connection, cache, rights,
// stamping window and mail settings.
ContextoFacturacion contextoFacturacion();
} // namespace vt::invoicing::forms
