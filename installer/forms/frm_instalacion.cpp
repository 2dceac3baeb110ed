/*
 * The installer's window: a fixed-size frame drawn from generated pictures, with four step
 * pictures and two clickable pictures that drive hidden push buttons. The Instalar picture asks
 * first, then clicks the hidden Instalar button, whose handler runs m_installation.install() with
 * a callback that redraws the step pictures. The Desinstalar picture clicks its hidden button
 * directly, and that handler does the asking. Results are reported through installer::messages(),
 * so a scripted replacement can answer. The background label is filtered so that dragging it moves
 * the window.
 */
#include "installer/forms/frm_instalacion.h"

#include "installer/forms/messages.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <utility>

using installer::pictures::Step;

namespace installer {

// Runs the base handler first. It then emits clicked() only when the left button is released
// inside the label while it is enabled, so a press dragged off the picture cancels, and pictures
// disabled by setBusy() ignore clicks.
void ClickablePicture::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && isEnabled() && rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace installer

namespace {

// Joins paths one per line in the platform's separator style; used for the missing, failure,
// backup and kept-database lists.
QString lines(const QStringList& items) {
    QStringList native;
    for (const QString& s : items)
        native << QDir::toNativeSeparators(s);
    return native.join(u'\n');
}

} // namespace

QString TFrminstalacion::msgPreguntaInstalar() {
    return QStringLiteral(
        "Desea instalar el sistema en este equipo? Si el sistema ya se encuentra instalado, "
        "la información se puede perder.");
}

QString TFrminstalacion::msgInstalado() {
    return QStringLiteral(
        "El sistema se ha instalado correctamente, y se ha colocado un acceso directo en tu "
        "escritorio, gracias");
}

QString TFrminstalacion::msgPreguntaDesinstalar() {
    return QStringLiteral("Seguro que quieres desinstalar el sistema??? Toda la información se eliminará "
                          "definitivamente del sistema!!");
}

// %1 is the password the install generated; this is the only place it is shown.
QString TFrminstalacion::msgAdministrador(const QString& password) {
    return QStringLiteral(
               "La base de datos de la tienda es nueva. Para entrar al sistema la primera vez, el "
               "administrador usa el usuario \"admin\" con la contraseña:\n\n%1\n\nAnótala ahora: no "
               "se vuelve a mostrar. Puede cambiarla después en Usuarios.")
        .arg(password);
}

QString TFrminstalacion::msgDesinstalado() {
    return QStringLiteral("Desinstalación completada!");
}

// The flags give a titled window with a system menu, minimize and close buttons but no maximize
// button, and setFixedSize() keeps it at 400x300.
TFrminstalacion::TFrminstalacion(installer::Layout layout, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , m_installation(std::move(layout)) {
    setObjectName(QStringLiteral("Frminstalacion"));
    setWindowTitle(QStringLiteral("Instalación Vorlim Cambrelino 4"));
    setFixedSize(400, 300);

    ImgFondo = new QLabel(this);
    ImgFondo->setObjectName(QStringLiteral("ImgFondo"));
    // Covers the whole client area; the event filter installed below turns presses on it into
    // window moves.
    ImgFondo->setGeometry(rect());
    ImgFondo->setPixmap(installer::pictures::background(size()));
    ImgFondo->installEventFilter(this);

    // Step pictures are 56x56, at x = 44 + i*84 (44, 128, 212, 296) and y 110, so the last one
    // ends at 352 inside the 400 width; each starts as Waiting.
    for (int i = 0; i < 4; ++i) {
        auto* img = new QLabel(this);
        img->setObjectName(QStringLiteral("ImgPaso%1").arg(i + 1));
        img->setGeometry(44 + i * 84, 110, 56, 56);
        ImgPasos[i] = img;
        showStep(i + 1, Step::Waiting);
    }

    ImgInstalar = new installer::ClickablePicture(this);
    ImgInstalar->setObjectName(QStringLiteral("ImgInstalar"));
    ImgInstalar->setGeometry(40, 210, 150, 44);
    ImgInstalar->setPixmap(installer::pictures::action(QStringLiteral("Instalar"), QColor(0x2a, 0x9d, 0x48)));
    ImgInstalar->setCursor(Qt::PointingHandCursor);

    ImgDesinstalar = new installer::ClickablePicture(this);
    ImgDesinstalar->setObjectName(QStringLiteral("ImgDesinstalar"));
    ImgDesinstalar->setGeometry(210, 210, 150, 44);
    ImgDesinstalar->setPixmap(
        installer::pictures::action(QStringLiteral("Desinstalar"), QColor(0xc0, 0x39, 0x2b)));
    ImgDesinstalar->setCursor(Qt::PointingHandCursor);

    // The hidden buttons hold the real handlers so that they can be clicked programmatically, and
    // setBusy() disables them along with the pictures.
    Instalar = new QPushButton(QStringLiteral("Instalar"), this);
    Instalar->setObjectName(QStringLiteral("Instalar"));
    Instalar->hide();
    Desinstalar = new QPushButton(QStringLiteral("Desinstalar"), this);
    Desinstalar->setObjectName(QStringLiteral("Desinstalar"));
    Desinstalar->hide();

    connect(ImgInstalar, &installer::ClickablePicture::clicked, this, &TFrminstalacion::ImgInstalarClick);
    // Goes straight to the button: DesinstalarClick() asks its own question, unlike the install
    // path, where ImgInstalarClick() asks before the click.
    connect(ImgDesinstalar, &installer::ClickablePicture::clicked, Desinstalar, &QPushButton::click);
    connect(Instalar, &QPushButton::clicked, this, &TFrminstalacion::InstalarClick);
    connect(Desinstalar, &QPushButton::clicked, this, &TFrminstalacion::DesinstalarClick);

    // Centres on the screen's available area only when a screen is known.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// n is 1-based (1 to 4), so it indexes ImgPasos[n - 1]; the "estado" property mirrors the state as
// a string.
void TFrminstalacion::showStep(int n, Step state) {
    QLabel* img = ImgPasos[n - 1];
    img->setPixmap(installer::pictures::step(n, state));
    img->setProperty("estado", state == Step::Done      ? QStringLiteral("hecho")
                               : state == Step::Running ? QStringLiteral("corriendo")
                                                        : QStringLiteral("espera"));
}

// Disables both pictures and both buttons while an install runs, because processEvents() in the
// progress callback lets clicks through.
void TFrminstalacion::setBusy(bool busy) {
    for (QWidget* w : {static_cast<QWidget*>(ImgInstalar), static_cast<QWidget*>(ImgDesinstalar),
                       static_cast<QWidget*>(Instalar), static_cast<QWidget*>(Desinstalar)})
        w->setEnabled(!busy);
}

void TFrminstalacion::ImgInstalarClick() {
    // Only a Yes answer proceeds to the hidden button.
    if (!installer::messages().question(this, msgPreguntaInstalar()))
        return;
    Instalar->click();
}

void TFrminstalacion::InstalarClick() {
    // Ignores a click that arrives while the form is busy.
    if (!Instalar->isEnabled())
        return;
    setBusy(true);
    // Resets all four steps so that a repeated install starts from Waiting pictures.
    for (int i = 1; i <= 4; ++i)
        showStep(i, Step::Waiting);
    const installer::InstallResult r = m_installation.install([this](int n, installer::StepState s) {
        // Any state other than Running is drawn as Done; processEvents() repaints the pictures
        // while install() blocks the GUI thread.
        showStep(n, s == installer::StepState::Running ? Step::Running : Step::Done);
        QCoreApplication::processEvents();
    });
    setBusy(false);

    // Missing package files make install() return before any step, which is why the message says
    // nothing was installed.
    if (!r.missing.isEmpty()) {
        installer::messages().warning(
            this,
            QStringLiteral("El paquete de instalación está incompleto; faltan:\n%1\n\nNo se instaló nada.")
                .arg(lines(r.missing)));
        return;
    }
    if (!r.kept.isEmpty())
        installer::messages().information(this, QStringLiteral("Se conservó lo que la tienda ya tenía:\n\n%1")
                                                    .arg(r.kept.join(QStringLiteral("\n\n"))));
    // Shown even when a later step failed: it is the only way into the new database.
    if (!r.adminPassword.isEmpty())
        installer::messages().information(this, msgAdministrador(r.adminPassword));
    // A failure keeps the window open, and the paths of any database copies taken are appended so
    // that the store can find them.
    if (!r.failures.isEmpty()) {
        QString text = QStringLiteral("La instalación no se completó:\n%1").arg(lines(r.failures));
        if (!r.backups.isEmpty())
            text += QStringLiteral("\n\nLa copia de la base de datos de la tienda está en:\n%1")
                        .arg(lines(r.backups));
        installer::messages().warning(this, text);
        return;
    }
    installer::messages().information(this, msgInstalado());
    // The window closes only after a complete install.
    close();
}

void TFrminstalacion::DesinstalarClick() {
    if (!installer::messages().question(this, msgPreguntaDesinstalar()))
        return;
    // Unlike install, this runs without setBusy() and without progress pictures.
    const installer::Installation::UninstallResult r = m_installation.uninstall();
    if (!r.kept.isEmpty())
        installer::messages().information(
            this, QStringLiteral("La base de datos de la tienda no se eliminó; se guardó en:\n%1")
                      .arg(lines(r.kept)));
    // kept is reported even when failures follow, since those files were already renamed.
    if (!r.failures.isEmpty()) {
        installer::messages().warning(
            this, QStringLiteral("La desinstalación no se completó:\n%1").arg(lines(r.failures)));
        return;
    }
    installer::messages().information(this, msgDesinstalado());
}

// A left press first asks the window system to move the window. If that is unavailable, it falls
// back to a manual drag: for example, a cursor at (500,300) over a frame at (400,250) stores an
// offset of (100,50), and each move places the frame at the cursor minus (100,50).
bool TFrminstalacion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ImgFondo) {
        auto* me = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton) {
                if (windowHandle() && windowHandle()->startSystemMove())
                    return true;
                m_dragging = true;
                m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging) {
                move(me->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            // A release ends the manual drag but still reaches the base handler.
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    // Events for other objects, and unhandled ones, go to the base implementation.
    return QWidget::eventFilter(watched, event);
}
