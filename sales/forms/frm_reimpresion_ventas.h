#pragma once

#include "platform/report/report.h"
#include "sales/forms/contexto_ventas.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace sales::forms {
class ModeloConsulta;
}

// "Reimpresión": finds a sales note and shows it again in the preview with the
// note templates. Built once at start-up and shown modally by the sale screen's
// "Reimprimir"; the preview opens over the newest sale window.
class TFrmReimpresionVentas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReimpresionVentas(sales::forms::ContextoVentas ctx, QWidget* parent = nullptr);

    // Loads the full list and shows the dialog modally.
    void mostrar();
    // The full list, or only the note typed in "Id:" when it holds a number.
    void buscar();
    // "Reimprimir" (also Enter or a double click on a note).
    void BtnReimprimirClick();
    qint64 notaActual() const;

    // Where the prepared note goes: the preview, unless replaced.
    std::function<void(vt::report::Report&)> vista;

    QLineEdit* TxtId = nullptr;
    QPushButton* BtnBuscar = nullptr;
    QTableView* DBGrid1 = nullptr; // notes
    QTableView* DBGrid2 = nullptr; // the current note's lines
    QPushButton* BtnReimprimir = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cargarLineas();

    sales::forms::ContextoVentas m_ctx;
    sales::forms::ModeloConsulta* m_notas = nullptr;
    sales::forms::ModeloConsulta* m_lineas = nullptr;
};

extern QPointer<TFrmReimpresionVentas> FrmReimpresionVentas;
