#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

// The help panel: how to reach support, and the button that starts the
// remote-assistance program. A borderless panel on top of the main window,
// dragged by its background.
class TFrmAyuda : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAyuda(QWidget* parent = nullptr);

    QPushButton* BtnAsistencia = nullptr; // "Asistencia Remota"
    QToolButton* ImgCerrar = nullptr;
    QLabel* LblCorreo = nullptr;
    QLabel* LblTelefonos = nullptr;
    QLabel* LblPaso3 = nullptr;
    QLabel* LblNecesitas = nullptr; // shown while the pointer is over the picture

    void BtnAsistenciaClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_imagen = nullptr;
    QPoint m_dragFrom;
};

extern QPointer<TFrmAyuda> FrmAyuda;
