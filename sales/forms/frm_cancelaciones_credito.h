#pragma once

#include "sales/credito.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class QPushButton;
class QTableWidget;

// Deletes a recorded customer payment and gives its amounts back to the notes it paid.
class TFrmCancelacionesCredito : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCancelacionesCredito(const QSqlDatabase& db, QWidget* parent = nullptr);

    // Rereads every payment of every customer, newest first.
    void llenar();
    // "Cancelar": asks, cancels the selected payment and closes.
    void BtnCancelarClick();

    QTableWidget* Grid = nullptr;
    QPushButton* BtnCancelar = nullptr;

private:
    QSqlDatabase m_db;
    QList<sales::PagoRegistrado> m_pagos;
};

extern QPointer<TFrmCancelacionesCredito> FrmCancelacionesCredito;
