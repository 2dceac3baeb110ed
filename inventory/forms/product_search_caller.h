#pragma once

#include "platform/ui/caller_ref.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace inventory::forms {

// A screen that opens the product search and acts on the chosen product: the
// purchase line fills itself and looks the product up, the catalogue moves to it,
// a report takes it into its code box… Each such screen implements this.
class ProductSearchCaller {
public:
    virtual ~ProductSearchCaller() = default;
    virtual void productChosen(const QString& id) = 0;
};

// A caller held by the search for as long as its window lives.
using CallerRef = vt::ui::CallerRef<ProductSearchCaller>;

// The caller of screens that only take the Id into one of their boxes and focus
// it (labels, sales or purchases by product, purchase orders); the screen looks
// the product up when Enter is pressed in that box. Owned by the box.
class BoxCaller : public QObject, public ProductSearchCaller {
    Q_OBJECT
public:
    explicit BoxCaller(QLineEdit* box);
    void productChosen(const QString& id) override;

private:
    QPointer<QLineEdit> m_box;
};

} // namespace inventory::forms
