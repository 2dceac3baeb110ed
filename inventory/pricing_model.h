#pragma once

#include "platform/money.h"

#include <QLocale>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace inventory {

// The catalogue's pricing boxes as plain text: the cost with tax (bound to
// Costo1), the cost without tax (shown only), and per price level 1 to 5 the
// price before tax (PrecioN), the price with tax (shown only) and the margin over
// the cost without tax (PrecioNPorcentaje). Whichever box the user entered last
// (`envia`) drives the others as its text changes; amounts are rounded to four
// decimals and margins to two, half away from zero on the decimal digits.
class PricingModel {
public:
    enum class Box { Costo, CostoSinIva, Precio, PrecioConIva, Porcentaje };
    // What `envia` holds: the kind of box entered last.
    enum Envia {
        Ninguno = 0,
        Ordinario = 1,
        ConIva = 2,
        CostoSinImpuestos = 3,
        CostoConImpuestos = 4,
        Margen = 5
    };

    // Values as stored in the product row.
    struct Stored {
        std::optional<double> costo1;
        std::array<std::optional<double>, 5> precio; // Precio3-5 are currency: see precioMoney()
        std::array<std::optional<double>, 5> porcentaje;
    };

    explicit PricingModel(double ivaPercent = 0, const QLocale& locale = QLocale());

    void setIva(double percent) { m_tax = percent / 100.0; }
    // "No Causa IVA": prices and cost are the same with and without tax. Changing
    // it recomputes nothing by itself.
    void setExento(bool exento) { m_exento = exento; }
    bool exento() const { return m_exento; }

    int envia() const { return m_envia; }
    void setEnvia(int envia) { m_envia = envia; }
    // The user entered a box of the grid (price boxes count as ordinary boxes).
    void enter(Box box);

    // A box's text changed (typed, or set from outside the grid): runs its rule.
    // level is 1 to 5 for the level boxes, ignored for the two cost boxes.
    void setText(Box box, int level, const QString& text);
    QString text(Box box, int level = 1) const;

    // A stored product shown: empty prices read "0", the computed boxes are filled,
    // `envia` becomes 0.
    void show(const Stored& values);
    // "Agregar": a new row has no values, so every box is emptied (the computed
    // ones included) and `envia` becomes 0.
    void clear();
    // A family chosen: its margins go into the margin boxes (each change runs the
    // margin rule, which reprices only while a margin box was entered last).
    void setMargins(const std::array<std::optional<double>, 5>& margins);

    // The stored columns as the boxes read now (empty box: no value).
    Stored stored() const;
    std::optional<vt::Money> precioMoney(int level) const;

    // Called with each box the model rewrote.
    std::function<void(Box box, int level)> changed;

private:
    QString& ref(Box box, int level);
    void write(Box box, int level, const QString& text);
    std::optional<double> number(const QString& text) const;
    double s() const; // the cost without tax as its box reads
    QString plain(double value) const;
    QString fixed4(double value) const;
    double withTax(double price) const;
    void repriceAll();
    void marginFromPrice(int level, double price);

    QLocale m_locale;
    double m_tax = 0;
    bool m_exento = false;
    int m_envia = Ninguno;
    QString m_costo;
    QString m_costoSinIva;
    std::array<QString, 5> m_precio;
    std::array<QString, 5> m_precioConIva;
    std::array<QString, 5> m_porcentaje;
};

} // namespace inventory
