/*
 * Lays out the catalogue's seventeen pricing boxes and keeps them in step with a PricingModel,
 * which does every calculation. Typing in a box sends its text to the model, and the model's
 * `changed` callback writes computed text back into the boxes. Focus entering a box tells the
 * model which kind of box is active. Focus moving to another editable widget in the same window
 * sets `envia` to Ordinario. showProduct() and writeTo() turn a product row's columns into the
 * model's stored values and back, with Precio3-5 held as integer money units.
 */
#include "inventory/forms/pricing_grid.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace inventory::forms {
namespace {

using Box = PricingModel::Box;

// Finds the column by a linear, case-insensitive search, so "costo1" matches a key "Costo1". A
// missing column gives an invalid QVariant, which optional() turns into nullopt.
QVariant valueOf(const QVariantMap& row, const QString& column) {
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

std::optional<double> optional(const QVariant& v) {
    return v.isNull() || !v.isValid() ? std::nullopt : std::optional<double>(v.toDouble());
}

} // namespace

PricingGrid::PricingGrid(QWidget* parent)
    : QWidget(parent)
    , m_model(0) {
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        // Each box filters its own events so that eventFilter() sees its FocusIn.
        e->installEventFilter(this);
        return e;
    };
    txtcosto = edit(QStringLiteral("txtcosto"));
    TxtCostoSIva = edit(QStringLiteral("TxtCostoSIva"));
    for (int n = 1; n <= 5; ++n) {
        txtprecio[n - 1] = edit(n == 1 ? QStringLiteral("txtprecio") : QStringLiteral("txtprecio%1").arg(n));
        TxtPrecioCIva[n - 1] =
            edit(n == 1 ? QStringLiteral("TxtPrecioCIVA1") : QStringLiteral("TxtPrecioCIva%1").arg(n));
        TxtPrecioP[n - 1] = edit(QStringLiteral("TxtPrecio%1P").arg(n));
    }

    // Column 0 holds the level labels, 1 the before-tax boxes, 2 the with-tax boxes and 3 the
    // margins; price level n sits on row 2 + n, so Precio 5 is on row 7.
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Costo S/Impuestos"), this), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("C/Impuestos"), this), 0, 2);
    g->addWidget(TxtCostoSIva, 1, 1);
    g->addWidget(txtcosto, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Precios S/Impuestos"), this), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("C/Impuestos"), this), 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Porcentaje p/precio en base a costo C/I."), this), 2, 3);
    for (int n = 1; n <= 5; ++n) {
        g->addWidget(new QLabel(QStringLiteral("Precio %1").arg(n), this), 2 + n, 0);
        g->addWidget(txtprecio[n - 1], 2 + n, 1);
        g->addWidget(TxtPrecioCIva[n - 1], 2 + n, 2);
        g->addWidget(TxtPrecioP[n - 1], 2 + n, 3);
    }

    // Only textEdited is connected, which fires for user typing and not for setText(), so the
    // model's own write-backs never come back into setText().
    for (Box b : {Box::Costo, Box::CostoSinIva, Box::Precio, Box::PrecioConIva, Box::Porcentaje}) {
        const int levels = b == Box::Costo || b == Box::CostoSinIva ? 1 : 5;
        for (int n = 1; n <= levels; ++n)
            connect(box(b, n), &QLineEdit::textEdited, this,
                    [this, b, n](const QString& text) { m_model.setText(b, n, text); });
    }
    m_model.changed = [this](Box b, int n) {
        QLineEdit* e = box(b, n);
        // Comparing first leaves a box alone when the model echoes the text just typed, so its
        // cursor is not reset by setText().
        if (e->text() != m_model.text(b, n))
            e->setText(m_model.text(b, n));
    };
    // Entering any other box of the screen counts as an ordinary box (envia 1).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

// `level` is 1-based and must be 1 to 5 for the three arrays; it is ignored for the two cost
// boxes.
QLineEdit* PricingGrid::box(Box b, int level) const {
    switch (b) {
    case Box::Costo:
        return txtcosto;
    case Box::CostoSinIva:
        return TxtCostoSIva;
    case Box::Precio:
        return txtprecio[level - 1];
    case Box::PrecioConIva:
        return TxtPrecioCIva[level - 1];
    case Box::Porcentaje:
        break;
    }
    return TxtPrecioP[level - 1];
}

bool PricingGrid::eventFilter(QObject* watched, QEvent* event) {
    // Only the kind of box is reported to the model, not its level. The event always continues to
    // the base filter.
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtcosto)
            m_model.enter(Box::Costo);
        else if (watched == TxtCostoSIva)
            m_model.enter(Box::CostoSinIva);
        for (int n = 0; n < 5; ++n) {
            if (watched == txtprecio[n])
                m_model.enter(Box::Precio);
            else if (watched == TxtPrecioCIva[n])
                m_model.enter(Box::PrecioConIva);
            else if (watched == TxtPrecioP[n])
                m_model.enter(Box::Porcentaje);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PricingGrid::focusMoved(QWidget* now) {
    // Boxes inside the grid are handled by eventFilter(), and focus in other windows or a null
    // widget changes nothing.
    if (!now || now->window() != window() || isAncestorOf(now))
        return;
    if (m_familyBox && (now == m_familyBox || m_familyBox->isAncestorOf(now)))
        return;
    // Only text-entry widgets count; focusing a button leaves `envia` unchanged.
    if (qobject_cast<QLineEdit*>(now) || qobject_cast<QComboBox*>(now) ||
        qobject_cast<QAbstractSpinBox*>(now) || qobject_cast<QTextEdit*>(now) ||
        qobject_cast<QPlainTextEdit*>(now))
        m_model.setEnvia(PricingModel::Ordinario);
}

void PricingGrid::showProduct(const QVariantMap& row) {
    // Any IVA value other than 0 marks the product exento; this is set before the stored values
    // reach the model.
    m_model.setExento(valueOf(row, QStringLiteral("IVA")).toLongLong() != 0);
    PricingModel::Stored s;
    s.costo1 = optional(valueOf(row, QStringLiteral("Costo1")));
    for (int n = 1; n <= 5; ++n) {
        const QVariant p = valueOf(row, QStringLiteral("Precio%1").arg(n));
        // Levels 1 and 2 are stored as plain numbers, and levels 3 to 5 as integer
        // ten-thousandths; for example, 125000 shows as 12.5.
        s.precio[n - 1] = n <= 2 ? optional(p)
                                 : (p.isNull() || !p.isValid()
                                        ? std::nullopt
                                        : std::optional(vt::Money::fromUnits(p.toLongLong()).toDouble()));
        s.porcentaje[n - 1] = optional(valueOf(row, QStringLiteral("Precio%1Porcentaje").arg(n)));
    }
    m_model.show(s);
}

// insert() replaces any column of the same name already in `values`, and an empty box is written
// as a null QVariant.
void PricingGrid::writeTo(QVariantMap& values) const {
    const PricingModel::Stored s = m_model.stored();
    auto put = [&](const QString& column, const std::optional<double>& v) {
        values.insert(column, v ? QVariant(*v) : QVariant());
    };
    put(QStringLiteral("Costo1"), s.costo1);
    put(QStringLiteral("Precio1"), s.precio[0]);
    put(QStringLiteral("Precio2"), s.precio[1]);
    for (int n = 3; n <= 5; ++n) {
        // Levels 3 to 5 are written from the model's Money value as integer units, matching how
        // showProduct() reads them.
        const std::optional<vt::Money> m = m_model.precioMoney(n);
        values.insert(QStringLiteral("Precio%1").arg(n), m ? QVariant(m->units()) : QVariant());
    }
    for (int n = 1; n <= 5; ++n)
        put(QStringLiteral("Precio%1Porcentaje").arg(n), s.porcentaje[n - 1]);
}

void PricingGrid::setEditable(bool editable) {
    // findChildren searches recursively, so every box is reached; the labels are not line edits
    // and stay as they are.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setEnabled(editable);
}

} // namespace inventory::forms
