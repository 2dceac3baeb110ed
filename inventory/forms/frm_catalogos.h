#pragma once

#include "inventory/forms/contexto.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QPushButton;
namespace vt::ui {
class GridEditor;
}

// Vehicle makes, their models and the models' engines, side by side.
class TFrmMarcas : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMarcas(inventory::forms::Contexto contexto, QWidget* parent = nullptr);

    vt::ui::GridEditor* GridMarcas;
    vt::ui::GridEditor* GridModelos;
    vt::ui::GridEditor* GridMotores;
    QPushButton *BtnAgregarMarca, *BtnBorrarMarca;
    QPushButton *BtnAgregarModelo, *BtnBorrarModelo;
    QPushButton *BtnAgregarMotor, *BtnBorrarMotor;

private:
    void leerModelos();
    void leerMotores();
    inventory::forms::Contexto m_ctx;
};

// Product families: names, prefixes of new product keys and default margins.
class TFrmFamilias : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFamilias(inventory::forms::Contexto contexto, QWidget* parent = nullptr);

    vt::ui::GridEditor* GridFamilias;
    QPushButton *BtnAgregarFamilia, *BtnBorrarFamilia;

private:
    inventory::forms::Contexto m_ctx;
};

// Brands of the part makers.
class TFrmMarcasProductos : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMarcasProductos(inventory::forms::Contexto contexto, QWidget* parent = nullptr);

    vt::ui::GridEditor* GridMarcas;
    QPushButton *BtnAgregarMarca, *BtnBorrarMarca;

private:
    inventory::forms::Contexto m_ctx;
};

// Units of measure: a dialog made once at start-up and shown modally.
class TFrmUnidades : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUnidades(inventory::forms::Contexto contexto, QWidget* parent = nullptr);

    vt::ui::GridEditor* GridUnidades;
    QPushButton *BtnAgregarUnidad, *BtnBorrarUnidad;

    // Closing stores a row left pending; when that fails the dialog stays open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    inventory::forms::Contexto m_ctx;
};

extern QPointer<TFrmUnidades> FrmUnidades;

namespace inventory::forms {
// Makes the start-up units dialog (the main window as its parent).
void crearFrmUnidades(Contexto contexto, QWidget* parent);
} // namespace inventory::forms
