#pragma once

#include "reports/etiquetas.h"
#include "reports/forms/frm_reporte.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

// "Etiquetas": barcode labels. The user lists products with the number of
// labels of each and chooses the code they carry; "Ver Reporte" prints one
// label per row. Its design button is always enabled.
class TFrmRepEtiquetas : public reports::forms::TFrmReporte {
    Q_OBJECT
public:
    explicit TFrmRepEtiquetas(reports::forms::Contexto contexto, QWidget* parent = nullptr);

    // Looks up the code in "Código": the description shows the product; a
    // code without a product shows the message, empties the box and keeps the
    // focus there.
    bool BuscarCodigo();
    void BtnAgregarClick();
    void BtnEliminarClick();
    // The listed products and their label counts, in list order.
    QList<reports::LineaEtiquetas> lineas() const;
    int total() const { return m_total; }

    QLineEdit* Edit1 = nullptr; // "Código"
    QLineEdit* Edit2 = nullptr; // "Cantidad"
    QPushButton* BtnBuscar = nullptr;
    QPushButton* BtnAgregar = nullptr;
    QPushButton* BtnEliminar = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QLabel* LblTotal = nullptr;
    QLabel* LblDescripcion = nullptr;
    QRadioButton* RbId = nullptr;
    QRadioButton* RbCodBarras = nullptr;
    QRadioButton* RbCodOriginal = nullptr;
    QRadioButton* RbCodProveedor = nullptr;

protected:
    QString plantilla() const override { return QStringLiteral("EtiquetasCB"); }
    void agregarDatos(vt::report::Report& report) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void limpiarLista();
    void abrirBusqueda();

    std::optional<reports::ProductoEtiqueta> m_producto;
    int m_total = 0;
    QObject* m_caller = nullptr;
};
