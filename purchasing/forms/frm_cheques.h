#pragma once

#include "purchasing/forms/base_finanzas.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTableView;

// The post-dated cheques, coloured by whether their account covers them. The
// list is reread with each account's balance as it is now.
class TFrmChequesPre : public purchasing::forms::CatalogoFinanzas {
    Q_OBJECT
public:
    explicit TFrmChequesPre(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    qint64 chequeActual() const;

    void BtnAnadirClick() override;
    void BtnModificarClick() override;
    void BtnBorrarClick() override;

    purchasing::forms::ModeloLista* QCheques;
};

// Adds or modifies a cheque of the list that opened it; keeps the values of its last use.
class TFrmMovCheques : public purchasing::forms::DialogoFinanzas {
    Q_OBJECT
public:
    // Reads the accounts once.
    explicit TFrmMovCheques(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    QPointer<TFrmChequesPre> Padre;
    // "Nuevo" or "Modificar".
    QString Movimiento;
    qint64 IdCheque = 0;
    QList<qint64> IndiceCuentas;

    void BtnAceptarClick();

    QLineEdit* TxtNoCheque;
    QComboBox* CmbCuenta;
    QLineEdit* TxtCantidad;
    QLineEdit* TxtProveedor;
    QDateTimeEdit* DtpEmision;
    QDateTimeEdit* DtpVencimiento;
};

extern QPointer<TFrmMovCheques> FrmMovCheques;
