#pragma once

#include "sales/credito.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class QPushButton;
namespace vt::ui {
class PaginasAlDesplazar;
}
class QTableWidget;

// Deletes a recorded customer payment and gives its amounts back to the notes it paid.
class TFrmCancelacionesCredito : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCancelacionesCredito(const QSqlDatabase& db, QWidget* parent = nullptr);

    // Rereads every payment of every customer, newest first: the first page at
    // once, the next ones as the user scrolls to them.
    void llenar();
    // "Cancelar": asks, cancels the selected payment and closes.
    void BtnCancelarClick();

    QTableWidget* Grid = nullptr;
    QPushButton* BtnCancelar = nullptr;

protected:
    // Closed, the list lets its rows go.
    void hideEvent(QHideEvent* event) override;

private:
    // The next page of payments; false after the last.
    bool pagina();

    static constexpr int kFilasPorPagina = 200;
    QSqlDatabase m_db;
    QList<sales::PagoRegistrado> m_pagos;
    vt::ui::PaginasAlDesplazar* m_paginas = nullptr;
};

extern QPointer<TFrmCancelacionesCredito> FrmCancelacionesCredito;
