#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace core {
class InstallSettings;
}

// The help panel: how to reach support, and the button that starts the
// remote-assistance program. A borderless panel on top of the window that opens
// it (centred over it each time it shows), dragged by its background. The
// installation's settings give the support contacts and the program to start;
// they are read each time the panel shows, and must outlive it.
class TFrmAyuda : public QWidget {
    Q_OBJECT
public:
    TFrmAyuda(const core::InstallSettings& ajustes, QString installDir, QWidget* parent = nullptr);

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
    const core::InstallSettings& m_ajustes;
    QString m_installDir;
    QLabel* m_imagen = nullptr;
    QPoint m_dragFrom;
};

extern QPointer<TFrmAyuda> FrmAyuda;
