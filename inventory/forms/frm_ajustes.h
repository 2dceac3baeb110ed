#pragma once

#include "inventory/ajustes.h"
#include "inventory/forms/contexto.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vt::ui {
class PaginasAlDesplazar;
}

// "Ajustes de Inventarios": stock, cost, price 1, description and codes of many
// products in one editable list.
class TFrmAjustes : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAjustes(inventory::forms::Contexto contexto, QWidget* parent = nullptr);

    QLineEdit *TxtCodigo, *TxtNombre;
    QPushButton *BtnCodigo, *BtnNombre, *BtnAjustesRapidos, *BtnPrecios;
    QTableView* DBGrid1;
    QStandardItemModel* QAjustes;

    // Rows read at a time: the first page when the listing is read, the next ones
    // as the user scrolls down to them.
    static constexpr int kPagina = 200;

    // Rereads the current listing (the last search or sort): its first page and,
    // `hastaElActual`, on to the row that was current, which stays current where
    // it still is.
    void leer(bool hastaElActual = true);

private:
    // Appends the next page of the listing; whether more may follow.
    bool leerPagina();
    void buscar(inventory::ajustes::Filtro filtro, const QString& texto);
    void ordenar(int columna);
    void celdaCambiada(int fila, int columna);
    void datosCambiados();

    inventory::forms::Contexto m_ctx;
    inventory::ajustes::Filtro m_filtro = inventory::ajustes::Filtro::Todos;
    QString m_texto;
    inventory::ajustes::Orden m_orden = inventory::ajustes::Orden::Id;
    bool m_llenando = false;
    bool m_hayMas = false;
    vt::ui::PaginasAlDesplazar* m_paginas;
};

// "Ajustes Rápidos": counted stock typed by code. Made once at start-up.
class TFrmAjustesRapidos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAjustesRapidos(inventory::forms::Contexto contexto, QWidget* parent = nullptr);

    QLineEdit *TxtCodigo, *TxtFisico;
    QLabel *LblParte, *LblLogico;
    QPushButton* BtnActualizar;

    void buscar();
    void actualizar();

private:
    inventory::forms::Contexto m_ctx;
    std::optional<QString> m_id;
    std::optional<QString> m_buscado; // the code last looked up
};

extern QPointer<TFrmAjustesRapidos> FrmAjustesRapidos;

// "Modificación masiva de precios": the five prices of a family up or down by a percentage.
class TFrmAjustesPrecios : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAjustesPrecios(inventory::forms::Contexto contexto, QWidget* parent = nullptr);

    QComboBox *CmbFamilia, *CmbAccion;
    QLineEdit* TxtPorcentaje;
    QPushButton* BtnAplicar;

    void aplicar();

private:
    inventory::forms::Contexto m_ctx;
};

namespace inventory::forms {
// Makes the start-up quick-count dialog.
void crearFrmAjustesRapidos(Contexto contexto, QWidget* parent);
} // namespace inventory::forms
