#pragma once

#include "platform/report/report.h"
#include "sales/forms/contexto_ventas.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace sales::forms {
class ModeloConsulta;
}

// "Devoluciones": a customer brings back some units of one line of a note
// ("Devolver el Producto") or the whole note ("Devolución Total"). Built once at
// start-up and shown modally by the sale screen's "Devolución". The returns made
// here gather in the returned-items grid, across showings, until their voucher
// is printed ("Imprimir Comprobante").
class TFrmDevoluciones : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDevoluciones(sales::forms::ContextoVentas ctx, QWidget* parent = nullptr);

    // Columns of the returned-items grid (column 0 is a narrow margin).
    enum {
        CClave = 1,
        CCantidad,
        CParte,
        CMarca,
        CModelo,
        CAno,
        CPrecio,
        CMarcaProducto,
        CCodigoBarras,
        CCodigoOriginal,
        CCodigoParte,
        CId,
        NColumnas
    };

    // Loads the notes and shows the dialog modally.
    void mostrar();
    // The full list, or only the note typed in "Id:" when it holds a number;
    // `fila` is the row to make current.
    void buscar(int fila = 0);
    void BtnDevolverProductoClick();
    void BtnDevolucionTotalClick();
    void BtnImprimirClick();
    qint64 notaActual() const;
    // The tblctrl_kardexdevoluciones Ids listed in the returned-items grid.
    QList<qint64> devolucionesListadas() const;
    // The returned-items grid back to its single open row.
    void limpiarDevueltos();

    // Where a prepared report goes to be seen: the preview, unless replaced.
    std::function<void(vt::report::Report&)> vista;

    QLineEdit* TxtId = nullptr;
    QPushButton* BtnBuscar = nullptr;
    QTableView* DBGrid1 = nullptr; // notes
    QTableView* DBGrid2 = nullptr; // the current note's lines
    QLineEdit* TxtCantidad = nullptr;
    QPushButton* BtnDevolverProducto = nullptr;
    QPushButton* BtnDevolucionTotal = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnModificar = nullptr;

private:
    void cargarLineas();
    void lineaActualCambio();
    void agregarDevuelto(int filaLinea, qint64 idDevolucion);
    void datosComprobante(vt::report::Report& r);
    const core::ConfigCache& conf() const;

    sales::forms::ContextoVentas m_ctx;
    sales::forms::ModeloConsulta* m_notas = nullptr;
    sales::forms::ModeloConsulta* m_lineas = nullptr;
};

extern QPointer<TFrmDevoluciones> FrmDevoluciones;
