#pragma once

#include "inventory/forms/contexto.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace inventory::forms {

// The product screen's panel of further vehicle applications: the read-only
// list of the current product's applications, and the entry panel shown over
// it by "Agregar Similar".
class PanelSemejantes : public QWidget {
    Q_OBJECT
public:
    explicit PanelSemejantes(Contexto contexto, QWidget* parent = nullptr);

    // Rereads the list for a product (empty: the list is closed).
    void mostrar(const QString& producto);
    // "Agregar Similar": the entry panel, emptied, with the focus on "Parte:".
    void agregar();
    // "Borrar Similar": deletes the selected row after asking.
    void borrar();
    // "Aceptar" of the entry panel.
    void aceptar();
    void ocultarCaptura();
    bool capturando() const;
    QString producto() const { return m_producto; }

    // Called whenever the product screen's pricing rules start afresh.
    std::function<void()> reiniciarEnvia = [] {};

    QTableWidget* QSemejantes;
    QStackedWidget* Paginas;
    QComboBox *CmbMarca2, *cmbmodelo2, *CmbMotor2;
    QLineEdit *txtanos2, *TxtParte2;
    QPushButton* BitBtn10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releer();
    Contexto m_ctx;
    QString m_producto;
};

} // namespace inventory::forms
