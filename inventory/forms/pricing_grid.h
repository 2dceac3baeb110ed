#pragma once

#include "inventory/pricing_model.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <array>

class QLineEdit;

namespace inventory::forms {

// The catalogue's pricing area: the cost with and without tax and, per price
// level, the price before tax, the price with tax and the margin. The boxes keep
// the component names of the catalogue screen; the arithmetic is PricingModel's.
// The screen loads a product with showProduct(), adds the stored columns to what
// it posts with writeTo(), and tells the grid when a new product starts, a family
// is chosen, or `envia` must return to 0.
class PricingGrid : public QWidget {
    Q_OBJECT
public:
    explicit PricingGrid(QWidget* parent = nullptr);

    QLineEdit* txtcosto;                     // Costo1, the cost with tax
    QLineEdit* TxtCostoSIva;                 // shown only
    std::array<QLineEdit*, 5> txtprecio;     // txtprecio, txtprecio2 … txtprecio5 → Precio1 … Precio5
    std::array<QLineEdit*, 5> TxtPrecioCIva; // TxtPrecioCIVA1, TxtPrecioCIva2 … (shown only)
    std::array<QLineEdit*, 5> TxtPrecioP;    // TxtPrecio1P … TxtPrecio5P → PrecioNPorcentaje

    PricingModel& model() { return m_model; }
    void setIva(double percent) { m_model.setIva(percent); }
    void setExento(bool exento) { m_model.setExento(exento); }

    // A product row shown (columns Costo1, Precio1-5, Precio1Porcentaje-5, IVA;
    // Precio3-5 in ten-thousandths as stored): computed boxes filled, envia 0.
    void showProduct(const QVariantMap& row);
    // "Agregar": the new row starts with every box empty.
    void startNew() { m_model.clear(); }
    // The family box: entering it leaves `envia` as it was, so that a family chosen
    // right after typing a margin reprices every level with the family's margins.
    void setFamilyBox(QWidget* box) { m_familyBox = box; }
    // A family chosen: its five margins go into the margin boxes.
    void setFamilyMargins(const std::array<std::optional<double>, 5>& margins) {
        m_model.setMargins(margins);
    }
    // The stored columns as the boxes read (empty box: null).
    void writeTo(QVariantMap& values) const;
    void resetEnvia() { m_model.setEnvia(PricingModel::Ninguno); }
    void setEditable(bool editable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box(PricingModel::Box box, int level) const;
    void focusMoved(QWidget* now);

    PricingModel m_model;
    QPointer<QWidget> m_familyBox;
};

} // namespace inventory::forms
