#pragma once

#include "purchasing/forms/base_finanzas.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
namespace vt::ui {
class GridEditor;
}

// The bank accounts with their balances (changed only by movements).
class TFrmCuentasBancos : public QWidget {
    Q_OBJECT
public:
    explicit TFrmCuentasBancos(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    void leerCuentas();
    void BtnAnadirClick();
    void BtnBorrarClick();

    vt::ui::GridEditor* DBGrid1;
    QLabel* LblTotal;
    QPushButton* BtnAnadir;
    QPushButton* BtnBorrar;
    QPushButton* BtnActualizar;

private:
    void mostrarTotal();
    purchasing::forms::Contexto m_ctx;
};

// The movements of the bank accounts: filter, print, add, modify, delete.
class TFrmMovCuentas : public purchasing::forms::ListaMovimientos {
    Q_OBJECT
public:
    explicit TFrmMovCuentas(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    void BtnAnadirClick() override;
    void BtnModificarClick() override;
    // After the question the list is reread, whatever the answer.
    void BtnBorrarClick() override;
};

// Adds or modifies one bank movement for the movements window that opened it.
class TFrmAddBancos : public purchasing::forms::DialogoFinanzas {
    Q_OBJECT
public:
    explicit TFrmAddBancos(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    // "Nuevo" or "Modificar".
    QString Tipo;
    QPointer<TFrmMovCuentas> padre;
    qint64 IdMovimiento = 0;
    QList<qint64> IndiceCuentas;

    // Rereads the accounts ("banco - cuenta" by bank), none chosen.
    void cargarCuentas();
    void BtnAceptarClick();

    QComboBox* CmbCuenta;
    QRadioButton* RbRetiro;
    QRadioButton* RbDeposito;
    QDateTimeEdit* DtpFecha;
    QLineEdit* TxtCantidad;
    QLineEdit* TxtConcepto;

protected:
    void showEvent(QShowEvent* e) override;
};

extern QPointer<TFrmAddBancos> FrmAddBancos;
