#pragma once

#include "sales/forms/contexto_ventas.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTableView;

namespace sales::forms {
class ModeloConsulta;
}

// "Cancelaciones Ventas": picks a sales note and cancels it whole. Built once at
// start-up and shown modally by the sale screen's "Cancelación".
class TFrmCancelacionesVentas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCancelacionesVentas(sales::forms::ContextoVentas ctx, QWidget* parent = nullptr);

    // Reloads the notes and shows the dialog modally.
    void mostrar();
    // Reloads the notes (newest first) and the current note's lines.
    void cargarNotas();
    // "Cancelar Toda la Venta".
    void BtnCancelarClick();
    // The folio of the current note; 0 when there is none.
    qint64 notaActual() const;

    QTableView* DBGrid1 = nullptr; // notes
    QTableView* DBGrid2 = nullptr; // the current note's lines
    QPushButton* BtnCancelar = nullptr;

private:
    void cargarLineas();

    sales::forms::ContextoVentas m_ctx;
    sales::forms::ModeloConsulta* m_notas = nullptr;
    sales::forms::ModeloConsulta* m_lineas = nullptr;
};

extern QPointer<TFrmCancelacionesVentas> FrmCancelacionesVentas;
