#pragma once

#include "invoicing/claves_sat.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

// The SAT unit picker, built at start-up and shown modally by the product
// catalogue: first the units the store uses, then the whole SAT catalogue
// searchable by name. The chosen unit goes to the caller's receiver.
class TFrmSeleccionUnidad : public QDialog {
    Q_OBJECT
public:
    using Receptor = std::function<void(const vt::invoicing::UnidadSat& unidad)>;

    explicit TFrmSeleccionUnidad(const QSqlDatabase& db, QWidget* parent = nullptr);

    QPointer<QWidget> Padre; // the calling window

    // Names the caller; the receiver is used for this opening only.
    void setCaller(QWidget* padre, Receptor receptor);
    // setCaller() and shows the picker modally.
    void seleccionar(QWidget* padre, Receptor receptor);

    // Hands the current row of the grid to the caller and closes; with no row
    // nothing happens.
    void Seleccionar(QTableWidget* grid);

    QTableWidget *GridComunes, *GridUnidades;
    QPushButton *BtnSeleccionarComun, *BtnSeleccionar;
    QLineEdit* TxtNombre;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void llenar(QTableWidget* grid, const QList<vt::invoicing::UnidadSat>& unidades);

    QSqlDatabase m_db;
    Receptor m_receptor;
    bool PrimeraVez = true;
};

extern QPointer<TFrmSeleccionUnidad> FrmSeleccionUnidad;
