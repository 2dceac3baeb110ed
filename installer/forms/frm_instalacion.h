#pragma once

#include "installer/forms/pictures.h"
#include "installer/installation.h"

#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <array>

class QPushButton;

namespace installer {

// A picture that acts as a button.
class ClickablePicture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace installer

// The Setup window: installs the store program on this workstation and removes it.
class TFrminstalacion : public QWidget {
    Q_OBJECT
public:
    explicit TFrminstalacion(installer::Layout layout, QWidget* parent = nullptr);

    QLabel* ImgFondo = nullptr;
    std::array<QLabel*, 4> ImgPasos{};
    installer::ClickablePicture* ImgInstalar = nullptr;
    installer::ClickablePicture* ImgDesinstalar = nullptr;
    QPushButton* Instalar = nullptr;    // hidden: the pictures trigger it
    QPushButton* Desinstalar = nullptr; // hidden

    void ImgInstalarClick();
    void InstalarClick();
    void DesinstalarClick();

    static QString msgPreguntaInstalar();
    static QString msgInstalado();
    static QString msgPreguntaDesinstalar();
    static QString msgDesinstalado();
    // Shown once, when the install made the store's database: how the administrator logs in.
    static QString msgAdministrador(const QString& password);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStep(int n, installer::pictures::Step state);
    void setBusy(bool busy);

    installer::Installation m_installation;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
