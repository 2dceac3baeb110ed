#pragma once

#include <QPointer>
#include <QWidget>

// The empty child window the change of user opens and closes at once.
class TFrmFantasma : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFantasma(QWidget* parent = nullptr);
};

extern QPointer<TFrmFantasma> FrmFantasma;
