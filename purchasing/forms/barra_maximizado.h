#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace purchasing::forms {

// The narrow bar a screen shows at its top while its child window is maximised:
// one button closes the window, the other restores it to its normal size.
class BarraMaximizado : public QWidget {
    Q_OBJECT
public:
    explicit BarraMaximizado(QWidget* pantalla);

    QToolButton* BtnRestaurar;
    QToolButton* BtnCerrar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pantalla;
    QPointer<QWidget> m_ventana;
};

} // namespace purchasing::forms
