#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QToolButton;

// The login dialog shown before the main window: on a right user and password it
// sets FrmMain's current user and is accepted; "Salir" rejects it.
class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;     // user
    QLineEdit* Edit2 = nullptr;     // password
    QPushButton* BitBtn1 = nullptr; // "Entrar"
    QPushButton* BitBtn2 = nullptr; // "Salir"

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

extern QPointer<TFrmLogin> FrmLogin;
