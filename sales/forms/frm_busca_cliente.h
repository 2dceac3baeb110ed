#pragma once

#include "sales/customers.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>

class QLineEdit;
class QTableWidget;
namespace vt::ui {
class PaginasAlDesplazar;
}

// The one customer search of the program, built at start-up and shown modally by
// its callers. A caller names its caller code and its window and says what it does
// with the chosen customer; the search hands the customer over and closes.
class TFrmBuscaCliente : public QDialog {
    Q_OBJECT
public:
    // Caller codes (Ventana).
    enum Caller : int {
        VentanaClientes = 1,
        VentanaControlCredito = 3,
        VentanaFacturacion = 4,
        VentanaVentas = 5,
        VentanaCotizaciones = 6,
        VentanaPago = 7,
    };
    // For VentanaFacturacion: the invoice tab's customer; any other Opcion is the payments tab's.
    static constexpr int OpcionFactura = 1;

    // What the caller does with the chosen customer.
    using Receptor = std::function<void(const sales::ChosenCustomer& cliente)>;

    explicit TFrmBuscaCliente(const QSqlDatabase& db, QWidget* parent = nullptr);

    int Ventana = 0;
    int Opcion = 0;
    QPointer<QWidget> Padre; // the calling window

    // Names the caller; the receiver runs when the user picks a customer. The
    // receiver is used once: the next caller names its own.
    void setCaller(int ventana, QWidget* padre, Receptor receptor, int opcion = 0);
    // setCaller() and shows the search modally; true when a customer was handed over.
    bool buscar(int ventana, QWidget* padre, Receptor receptor, int opcion = 0);

    // Hands the list's current customer to the caller and closes (Enter or a double
    // click in the list). With an unknown caller code nothing happens.
    void entregar();

    QLineEdit* TxtId = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QLineEdit* TxtRFC = nullptr;
    QTableWidget* Grid = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lists the customers of a filter: the rows the grid shows, more as the user
    // moves down the list.
    void llenar(sales::CustomerFilter filter, const QString& text = {});
    void filtrar(QLineEdit* box, sales::CustomerFilter filter);
    // Appends the next page of the list; whether more may follow.
    bool siguientePagina();

    QSqlDatabase m_db;
    Receptor m_receptor;
    QList<sales::ChosenCustomer> m_rows;
    sales::CustomerFilter m_filter = sales::CustomerFilter::All;
    QString m_text;
    vt::ui::PaginasAlDesplazar* m_paginas = nullptr;
};

extern QPointer<TFrmBuscaCliente> FrmBuscaCliente;
