#pragma once

#include "inventory/forms/contexto.h"
#include "inventory/importacion.h"
#include "platform/xls_reader.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QCloseEvent;
class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

// "Importar Datos desde Excel": loads the catalogue from a sheet of an .xls
// workbook, each product field taken from the column chosen in its box.
class TFrmImportar : public QWidget {
    Q_OBJECT
public:
    explicit TFrmImportar(inventory::forms::Contexto contexto, QWidget* parent = nullptr);
    ~TFrmImportar() override;

    QPushButton *BitBtn1, *BitBtn2, *BitBtn30;
    QComboBox* LstHojas;
    QTableView* DBGrid1;
    QRadioButton *RbBorrar, *RbNuevos, *RbActualizar;
    QProgressBar* pb;
    // The column boxes by name (TxtProducto, txtprecio, TxtDesc1…).
    QHash<QString, QComboBox*> cajas;
    bool Cancelar = false;

    void BitBtn1Click();
    void abrirArchivo(const QString& path);
    void LstHojasChange();
    void BitBtn2Click();

protected:
    // Closing during a run stops it after the row under way, then closes.
    void closeEvent(QCloseEvent* e) override;

private:
    inventory::importacion::Columnas columnas() const;

    inventory::forms::Contexto m_ctx;
    std::unique_ptr<vt::xls::Workbook> m_libro;
    vt::xls::Sheet m_hoja;
    QStandardItemModel* m_qexcel;
    bool m_corriendo = false;
    bool m_cerrarAlTerminar = false;
};

extern QPointer<TFrmImportar> FrmImportar;
