#pragma once

#include "purchasing/forms/base_finanzas.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

// The liabilities and their movements, one tab each, shown by the user's rights.
class TFrmFinanzas : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFinanzas(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    void leerPasivos();
    void leerMovimientos();
    // Shows the tabs the user holds (modules 57 and 58).
    void aplicarPermisos();
    qint64 pasivoActual() const;
    qint64 movimientoActual() const;

    void BtnAnadirPasivoClick();
    void BtnModificarPasivoClick();
    void BtnBorrarPasivoClick();
    void BtnAnadirMovimientoClick();
    void BtnModificarMovimientoClick();
    void BtnBorrarMovimientoClick();

    QTabWidget* PageControl1;
    purchasing::forms::PanelLista* TabPasivos;
    purchasing::forms::PanelLista* TabMovimientos;
    purchasing::forms::ModeloLista* QPasivos;
    purchasing::forms::ModeloLista* QMovimientos;
    QTableView* GridPasivos;
    QTableView* GridMovimientos;
    QPushButton* BtnAnadirPasivo;
    QPushButton* BtnBorrarPasivo;
    QPushButton* BtnModificarPasivo;
    QPushButton* BtnAnadirMovimiento;
    QPushButton* BtnBorrarMovimiento;
    QPushButton* BtnModificarMovimiento;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    purchasing::forms::Contexto m_ctx;
};

// Adds (tipomov 1) or modifies (tipomov 2) a liability of the window that opened it.
class TFrmModPasivos : public purchasing::forms::DialogoFinanzas {
    Q_OBJECT
public:
    explicit TFrmModPasivos(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    int tipomov = 1;
    QPointer<TFrmFinanzas> Padre;
    qint64 IdPasivo = 0;

    void BtnAceptarClick();

    QLineEdit* TxtNombre;
    QLineEdit* TxtCantidad;
    QDateTimeEdit* DtpFecha;

protected:
    void showEvent(QShowEvent* e) override;
};

// Adds (tipo 1) or modifies (tipo 2) a liability movement of the window that opened it.
class TFrmMovPasivos : public purchasing::forms::DialogoFinanzas {
    Q_OBJECT
public:
    explicit TFrmMovPasivos(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    int tipo = 1;
    QPointer<TFrmFinanzas> Padre;
    qint64 IdMovimiento = 0;
    QList<qint64> indicepasivos;

    // Rereads the liabilities by name, none chosen.
    void cargarPasivos();
    void BtnAceptarClick();

    QComboBox* CmbPasivo;
    QDateTimeEdit* DtpFecha;
    QLineEdit* TxtCantidad;
    QRadioButton* RbAumento;
    QRadioButton* RbPago;

protected:
    void showEvent(QShowEvent* e) override;
};

extern QPointer<TFrmFinanzas> FrmFinanzas;
extern QPointer<TFrmModPasivos> FrmModPasivos;
extern QPointer<TFrmMovPasivos> FrmMovPasivos;
