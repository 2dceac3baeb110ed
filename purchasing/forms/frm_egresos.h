#pragma once

#include "purchasing/forms/base_finanzas.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QCheckBox;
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

// Expenses and other income: filter, print, add, modify, delete.
class TFrmEgresos : public purchasing::forms::ListaMovimientos {
    Q_OBJECT
public:
    explicit TFrmEgresos(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    void BtnAnadirClick() override;
    void BtnModificarClick() override;
    void BtnBorrarClick() override;
};

// Adds or modifies an expense or income for the window that opened it; a new one
// may post to a bank account. Shows the voucher of what it saved.
class TFrmModMovimientos : public purchasing::forms::DialogoFinanzas {
    Q_OBJECT
public:
    explicit TFrmModMovimientos(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    QPointer<TFrmEgresos> Padre2;
    // "Nuevo" or "Modificar".
    QString Tipo;
    qint64 IdMovimiento = 0;
    QList<qint64> IndiceCategorias;
    QList<qint64> IndiceCuentas;

    void leerCategorias();
    void leerCuentas();
    void BtnAceptarClick();
    void BtnCancelarClick();
    // Esc and "&Cancelar": unticks "Afectar Bancos" and closes.
    void reject() override;

    QLineEdit* TxtTitulo;
    QComboBox* CmbCategorias;
    QRadioButton* RbRetiro;
    QRadioButton* RbDeposito;
    QDateTimeEdit* DtpFecha;
    QLineEdit* TxtCantidad;
    QLineEdit* TxtDescripcion;
    QCheckBox* ChkAfectarBancos;
    QLabel* LblCuenta;
    QComboBox* CmbCuenta;
    QLabel* LblSinCategorias; // the hint shown while there is no category

protected:
    void showEvent(QShowEvent* e) override;

private:
    void revisarAceptar();
    void mostrarVoucher(qint64 id);
};

// The categories of expenses and income.
class TFrmCategoriasFinanzas : public QWidget {
    Q_OBJECT
public:
    explicit TFrmCategoriasFinanzas(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    vt::ui::GridEditor* DBGrid1;
    QPushButton* BtnAgregar;
    QPushButton* BtnBorrar;

private:
    purchasing::forms::Contexto m_ctx;
};

extern QPointer<TFrmModMovimientos> FrmModMovimientos;
