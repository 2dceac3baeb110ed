#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

// The change of user: the chosen user's password replaces the current user of
// the main window and its ribbon rights. It can be left only by a change.
class TFrmCambiaUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCambiaUsuario(QWidget* parent = nullptr);

    QComboBox* LstUsuario = nullptr;
    QLineEdit* Edit1 = nullptr;     // password
    QPushButton* BitBtn1 = nullptr; // "Cambiar Usuario"
    QPushButton* BitBtn2 = nullptr; // "Cancelar", never shown
    bool LogCor = false;

    void BitBtn1Click();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void llenarUsuarios();
    void ponerYQuitarFantasma();
};

extern QPointer<TFrmCambiaUsuario> FrmCambiaUsuario;
