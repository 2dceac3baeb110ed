#pragma once

#include "purchasing/forms/finanzas_forms.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTableView;

// The fixed assets.
class TFrmActivos : public QWidget {
    Q_OBJECT
public:
    explicit TFrmActivos(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    void leerLista(qint64 ir = 0);
    qint64 activoActual() const;

    void BtnAnadirClick();
    void BtnModificarClick();
    void BtnBorrarClick();

    purchasing::forms::ModeloLista* QActivos;
    QTableView* DBGrid1;
    QPushButton* BtnAnadir;
    QPushButton* BtnModificar;
    QPushButton* BtnBorrar;

private:
    purchasing::forms::Contexto m_ctx;
};

// Adds (TipoMod 1) or modifies (TipoMod 2) an asset of the catalogue that opened it.
class TFrmModActivos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmModActivos(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    int TipoMod = 1;
    QPointer<TFrmActivos> Padre;
    qint64 IdActivo = 0;

    void BtnAceptarClick();

    QLineEdit* TxtNombre;
    QLineEdit* TxtCosto;
    QLineEdit* TxtVida;
    QLineEdit* TxtReventa;
    QDateTimeEdit* DtpFecha;
    QPushButton* BtnAceptar;
    QPushButton* BtnCancelar;

protected:
    void showEvent(QShowEvent* e) override;

private:
    purchasing::forms::Contexto m_ctx;
};

extern QPointer<TFrmModActivos> FrmModActivos;
