/*
 * Declares the asset catalogue and the dialog it drives. The catalogue sets the dialog's public
 * mode, Padre, Id and boxes before exec(). The dialog reports back through Padre, a guarded
 * pointer that becomes null once the catalogue is destroyed. FrmModActivos is the single shared
 * dialog and is null until it is created.
 */
#pragma once

#include "purchasing/forms/base_finanzas.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTableView;

// The fixed assets.
class TFrmActivos : public purchasing::forms::CatalogoFinanzas {
    Q_OBJECT
public:
    explicit TFrmActivos(purchasing::forms::Contexto contexto, QWidget* parent = nullptr);

    qint64 activoActual() const;

    void BtnAnadirClick() override;
    void BtnModificarClick() override;
    void BtnBorrarClick() override;

    purchasing::forms::ModeloLista* QActivos;
};

// Adds (TipoMod 1) or modifies (TipoMod 2) an asset of the catalogue that opened it.
class TFrmModActivos : public purchasing::forms::DialogoFinanzas {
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

protected:
    void showEvent(QShowEvent* e) override;
};

extern QPointer<TFrmModActivos> FrmModActivos;
