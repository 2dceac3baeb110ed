/*
 * Keeps the pricing grid's boxes as text and works out the other boxes from the one being edited.
 * enter() records which kind of box was entered; setText() stores the new text and runs a rule
 * only when the box's kind matches that record, so boxes the model fills itself never run rules
 * back. Every change goes through write(), which stores the text and reports the box to `changed`.
 * show() and clear() set the record to Ninguno first, so a setText() arriving while they fill the
 * boxes works nothing out.
 */
#include "inventory/pricing_model.h"

namespace inventory {
namespace {

// Amounts are kept to four decimals and margins to two.
double r4(double v) {
    return vt::decimalRound(v, 4);
}
double r2(double v) {
    return vt::decimalRound(v, 2);
}

} // namespace

PricingModel::PricingModel(double ivaPercent, const QLocale& locale)
    : m_locale(locale)
    , m_tax(ivaPercent / 100.0) {}

void PricingModel::enter(Box box) {
    switch (box) {
    case Box::Costo:
        m_envia = CostoConImpuestos;
        break;
    case Box::CostoSinIva:
        m_envia = CostoSinImpuestos;
        break;
    case Box::Precio:
        m_envia = Ordinario;
        break;
    case Box::PrecioConIva:
        m_envia = ConIva;
        break;
    case Box::Porcentaje:
        m_envia = Margen;
        break;
    }
}

QString& PricingModel::ref(Box box, int level) {
    // Out-of-range levels are clamped: 0 reads level 1 and 9 reads level 5. The two cost boxes
    // ignore the level.
    const int i = std::clamp(level, 1, 5) - 1;
    switch (box) {
    case Box::Costo:
        return m_costo;
    case Box::CostoSinIva:
        return m_costoSinIva;
    case Box::Precio:
        return m_precio[i];
    case Box::PrecioConIva:
        return m_precioConIva[i];
    case Box::Porcentaje:
        break;
    }
    // Porcentaje falls through to here, after the switch, so it gets the margin array.
    return m_porcentaje[i];
}

QString PricingModel::text(Box box, int level) const {
    // Reuses ref(); the reference is only read and copied into the returned text.
    return const_cast<PricingModel*>(this)->ref(box, level);
}

void PricingModel::write(Box box, int level, const QString& text) {
    ref(box, level) = text;
    if (changed)
        changed(box, level);
}

// Blank or unparsable text gives no value. Text is parsed in the model's locale, so with a comma
// decimal point "12,5" reads as 12.5.
std::optional<double> PricingModel::number(const QString& text) const {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = m_locale.toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

double PricingModel::s() const {
    return number(m_costoSinIva).value_or(0);
}

// Trailing zeros are dropped. For example, 12.5 becomes "12.5000" and then "12.5", and 3 becomes
// "3.0000", then "3.", then "3".
QString PricingModel::plain(double value) const {
    QString t = vt::decimalText(value, 4);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    // A tiny negative value rounds to "-0.0000", which the trimming leaves as "-0"; it is shown as
    // "0".
    if (t == u"-0")
        t = QStringLiteral("0");
    return t.replace(u'.', m_locale.decimalPoint());
}

QString PricingModel::fixed4(double value) const {
    return vt::decimalText(value, 4).replace(u'.', m_locale.decimalPoint());
}

// With 16% tax, a price of 100 gives 116. An exempt product keeps 100.
double PricingModel::withTax(double price) const {
    return m_exento ? r4(price) : r4(price + price * m_tax);
}

// Steps 3 and 4 of the two cost rules: every level from its margin, then its price with tax.
void PricingModel::repriceAll() {
    const double cost = s();
    for (int n = 1; n <= 5; ++n) {
        // With a cost of 100 and a margin of 25, the price is 125. A blank margin prices the level
        // at the cost.
        const double price = r4(cost * (1 + number(m_porcentaje[n - 1]).value_or(0) / 100));
        write(Box::Precio, n, plain(price));
        write(Box::PrecioConIva, n, fixed4(withTax(price)));
    }
}

void PricingModel::marginFromPrice(int level, double price) {
    const std::optional<double> cost = number(m_costo);
    const double base = s();
    // A zero cost without tax (an odd tax rate) is treated like a zero cost.
    const bool hasCost = cost && *cost != 0 && base != 0;
    // With a base of 80 and a price of 100, the margin is (100 - 80) / 80 * 100 = 25.
    write(Box::Porcentaje, level, hasCost ? plain(r2((price - base) / base * 100)) : QStringLiteral("0"));
}

void PricingModel::setText(Box box, int level, const QString& text) {
    level = std::clamp(level, 1, 5);
    // The text is stored before any check, so even a half-typed number is kept.
    ref(box, level) = text;
    const bool blank = text.trimmed().isEmpty();
    const std::optional<double> value = number(text);
    if (!blank && !value)
        return; // not a number (yet): nothing to work out
    switch (box) {
    case Box::Costo:
        if (m_envia != CostoConImpuestos)
            return;
        if (blank) {
            write(Box::CostoSinIva, 1, QString());
            return;
        }
        // With 16% tax, a cost of 116 gives 100 without tax. This drives every level's price from
        // its margin.
        write(Box::CostoSinIva, 1, fixed4(m_exento ? r4(*value) : r4(*value / (1 + m_tax))));
        repriceAll();
        return;
    case Box::CostoSinIva:
        if (m_envia != CostoSinImpuestos)
            return;
        if (blank) {
            // Emptying the cost without tax writes "0" into the cost box, whereas emptying the
            // cost empties this box.
            write(Box::Costo, 1, QStringLiteral("0"));
            return;
        }
        write(Box::Costo, 1, plain(m_exento ? r4(*value) : r4(*value * (1 + m_tax))));
        repriceAll();
        return;
    case Box::Porcentaje: {
        if (m_envia != Margen)
            return;
        const double cost = s();
        const double price = blank ? r4(cost) : r4(cost + cost * value.value_or(0) / 100);
        write(Box::Precio, level, plain(price));
        write(Box::PrecioConIva, level, fixed4(withTax(price)));
        return;
    }
    case Box::Precio:
        if (m_envia != Ordinario)
            return;
        if (!blank) {
            write(Box::PrecioConIva, level, fixed4(withTax(*value)));
            marginFromPrice(level, *value);
        } else {
            // A blank price leaves "0" in its price-with-tax and margin boxes rather than emptying
            // them.
            write(Box::PrecioConIva, level, QStringLiteral("0"));
            write(Box::Porcentaje, level, QStringLiteral("0"));
        }
        return;
    case Box::PrecioConIva:
        if (m_envia != ConIva)
            return;
        if (!blank) {
            const double price = m_exento ? r4(*value) : r4(*value / (1 + m_tax));
            write(Box::Precio, level, plain(price));
            marginFromPrice(level, price);
        } else {
            write(Box::Precio, level, QStringLiteral("0"));
            write(Box::Porcentaje, level, QStringLiteral("0"));
        }
        return;
    }
}

void PricingModel::show(const Stored& v) {
    m_envia = Ninguno;
    const double cost = v.costo1.value_or(0);
    write(Box::Costo, 1, v.costo1 ? plain(*v.costo1) : QString());
    // Filled even when costo1 is absent: the cost reads as 0 here.
    write(Box::CostoSinIva, 1, fixed4(m_exento ? r4(cost) : r4(cost / (1 + m_tax))));
    for (int n = 1; n <= 5; ++n) {
        const double price = v.precio[n - 1].value_or(0);
        write(Box::Precio, n, plain(price));
        write(Box::PrecioConIva, n, fixed4(withTax(price)));
        write(Box::Porcentaje, n, v.porcentaje[n - 1] ? plain(*v.porcentaje[n - 1]) : QString());
    }
}

void PricingModel::clear() {
    m_envia = Ninguno;
    write(Box::Costo, 1, QString());
    write(Box::CostoSinIva, 1, QString());
    for (int n = 1; n <= 5; ++n) {
        write(Box::Precio, n, QString());
        write(Box::PrecioConIva, n, QString());
        write(Box::Porcentaje, n, QString());
    }
}

void PricingModel::setMargins(const std::array<std::optional<double>, 5>& margins) {
    for (int n = 1; n <= 5; ++n) {
        const QString t = margins[n - 1] ? plain(*margins[n - 1]) : QString();
        write(Box::Porcentaje, n, t);
        // write() stores the margin and reports it. setText() then reprices the level only while
        // `envia` is Margen, so after show() or clear() the margins are just stored.
        setText(Box::Porcentaje, n, t);
    }
}

PricingModel::Stored PricingModel::stored() const {
    Stored out;
    out.costo1 = number(m_costo);
    for (int n = 0; n < 5; ++n) {
        out.precio[n] = number(m_precio[n]);
        out.porcentaje[n] = number(m_porcentaje[n]);
    }
    return out;
}

std::optional<vt::Money> PricingModel::precioMoney(int level) const {
    // The level is clamped as in ref(). A blank or unparsable box gives no amount.
    const std::optional<double> v = number(m_precio[std::clamp(level, 1, 5) - 1]);
    return v ? std::optional(vt::Money::fromDouble(*v)) : std::nullopt;
}

} // namespace inventory
