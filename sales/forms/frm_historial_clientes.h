#pragma once

#include "sales/customers.h"

#include <QSqlDatabase>
#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
namespace vt::ui {
class PaginasAlDesplazar;
}

// A customer's sales notes with their lines and the total bought.
class TFrmHistorialClientes : public QWidget {
    Q_OBJECT
public:
    explicit TFrmHistorialClientes(const QSqlDatabase& db, QWidget* parent = nullptr);

    qint64 Cliente = 0; // the customer whose notes are listed

    // First fill: the whole history up to today, whatever the pickers show.
    void abrir();
    // The refresh button: the pickers' days, from 00:00:00 to 23:59:59.
    void BtnActualizarClick();

    QDateEdit* DtpDel = nullptr;
    QDateEdit* DtpAl = nullptr;
    QLabel* LblNombre = nullptr;
    QLabel* LblTotalComprado = nullptr;
    QPushButton* BtnActualizar = nullptr;
    QTableWidget* GridNotas = nullptr;
    QTableWidget* GridDetalle = nullptr;

private:
    // Lists the notes of the period: the rows the grid shows, more as the user
    // moves down the list.
    void llenar(const QDateTime& from, const QDateTime& to);
    // Appends the next page of notes; whether more may follow.
    bool siguientePagina();
    void mostrarDetalle();

    QSqlDatabase m_db;
    QList<sales::HistoryNote> m_notas;
    QDateTime m_desde;
    QDateTime m_hasta;
    vt::ui::PaginasAlDesplazar* m_paginas = nullptr;
};
