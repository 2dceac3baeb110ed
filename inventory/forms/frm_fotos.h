#pragma once

#include "inventory/fotos.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;

namespace inventory::forms {

// A picture drawn proportionally stretched to the widget's size, centred or at
// the top-left corner. A click emits `clicked`.
class ImagenFoto : public QWidget {
    Q_OBJECT
public:
    explicit ImagenFoto(QWidget* parent = nullptr);
    // Loads a file; a missing or unreadable one leaves the picture empty.
    void cargar(const QString& archivo);
    void setPixmap(const QPixmap& p);
    const QPixmap& pixmap() const { return m_pixmap; }
    void setCentrado(bool centrado);
    bool centrado() const { return m_centrado; }
    QSize sizeHint() const override;
Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QPixmap m_pixmap;
    bool m_centrado = true;
};

} // namespace inventory::forms

// "Más Información": the photos of a product and, with the right, its data sheet.
class TFrmMasInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMasInfo(QWidget* parent = nullptr);

    // Clears the pictures, loads the product's photos and fills the data sheet
    // (`datos` empty hides it). Does not show the window.
    void cargar(const QString& id, const QList<inventory::DatoProducto>& datos, bool conDatos);
    // "+" and "-": the big picture detached to the top-left corner, its size
    // doubled or halved.
    void ampliar();
    void reducir();

    // What "Seleccionar" does after closing the window and the gallery.
    std::function<void()> alSeleccionar;

    QScrollArea* ScrollBox1;
    inventory::forms::ImagenFoto* ImgPRod;
    std::array<inventory::forms::ImagenFoto*, inventory::kFotosPorProducto> Miniatura;
    QPushButton *BtnMas, *BtnMenos, *BtnSeleccionar;
    QTableWidget* DBGrid1;

private:
    void ajustarImagen(); // the big picture fills its area, centred
    void zoom(bool mas);
};

// "Fotografías Productos": one panel per lookup row, five to a line.
class TFrmFotProductos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFotProductos(QWidget* parent = nullptr);

    // A lookup row as the gallery shows it.
    struct Fila {
        QString id, parte, codigoParte;
        double existencia = 0;
    };

    // Destroys the panels of an earlier showing.
    void limpiar();
    // Adds the panel of lookup row `fila` at the next place; its buttons call
    // `seleccionar` and `masInfo` with the row number.
    QWidget* agregarPanel(int fila, const Fila& datos, std::function<void(int)> seleccionar,
                          std::function<void(int)> masInfo);
    int paneles() const { return m_paneles; }

    QScrollArea* ProdHolder;
    QWidget* Contenido;
    QLabel *ImgOk, *ImgZoom;

private:
    int m_paneles = 0;
    // A panel and its two buttons, wide enough for the buttons' captions.
    QSize m_panel, m_seleccionar, m_masInfo;
};

extern QPointer<TFrmMasInfo> FrmMasInfo;
extern QPointer<TFrmFotProductos> FrmFotProductos;

namespace inventory::forms {
// The start-up dialogs, each into its global instance.
void crearFrmFotProductos(QWidget* parent = nullptr);
void crearFrmMasInfo(QWidget* parent = nullptr);
} // namespace inventory::forms
