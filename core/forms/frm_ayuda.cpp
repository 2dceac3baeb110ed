/*
 * Builds a frameless, always-on-top help panel that lists the support steps and starts the
 * remote-assistance program. The constructor lays out a fixed-width column whose contact labels
 * stay empty until showEvent() fills them from the installation settings, then sizes and centres
 * the panel. paintEvent() draws the rounded background on a translucent window. The press and move
 * handlers, which the picture's event filter also feeds, let the panel be dragged by its body or
 * its picture.
 */
#include "core/forms/frm_ayuda.h"

#include "core/install_settings.h"
#include "core/soporte.h"
#include "platform/ui/pictures.h"
#include "platform/ui/ventanas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Global handle to the panel; it reads as null once the panel is destroyed.
QPointer<TFrmAyuda> FrmAyuda;

namespace {
// Gives wrapping, selectable text a base colour, with any extra style appended after it, so a
// colour in that extra text takes its place.
QLabel* texto(const QString& t, QWidget* parent, const QString& style = {}) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setStyleSheet(QStringLiteral("color: #1e2630;") + style);
    return l;
}
QLabel* paso(const QString& t, QWidget* parent) {
    return texto(t, parent, QStringLiteral("font-weight: bold; color: #c62828;"));
}
} // namespace

TFrmAyuda::TFrmAyuda(const core::InstallSettings& ajustes, QString installDir, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_ajustes(ajustes)
    , m_installDir(std::move(installDir)) {
    setObjectName(QStringLiteral("FrmAyuda"));
    // Keeps the corners outside the rounded rectangle drawn in paintEvent() see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // The width is fixed so the wrapped labels decide only the height when showEvent() calls
    // adjustSize().
    setFixedWidth(520);

    LblNecesitas = new QLabel(QStringLiteral("¿Necesitas ayuda? "), this);
    LblNecesitas->setStyleSheet(QStringLiteral("color: #2f6db5; font-style: italic;"));
    // Stays hidden until the pointer enters the picture; eventFilter() shows it.
    LblNecesitas->hide();
    ImgCerrar = new QToolButton(this);
    ImgCerrar->setObjectName(QStringLiteral("ImgCerrar"));
    ImgCerrar->setText(QStringLiteral("✕"));
    ImgCerrar->setAutoRaise(true);
    // Hides rather than closes, so the same panel can be shown again.
    connect(ImgCerrar, &QToolButton::clicked, this, &QWidget::hide);

    auto* titulo = texto(QStringLiteral("¿Necesitas Ayuda?"), this,
                         QStringLiteral("font-size: 20px; font-weight: bold;"));
    LblCorreo = texto(QString(), this, QStringLiteral("font-weight: bold;"));
    LblTelefonos = texto(QString(), this, QStringLiteral("font-weight: bold;"));
    LblPaso3 = texto(QString(), this);
    BtnAsistencia = new QPushButton(QStringLiteral("Asistencia Remota"), this);
    BtnAsistencia->setObjectName(QStringLiteral("BtnAsistencia"));
    connect(BtnAsistencia, &QPushButton::clicked, this, &TFrmAyuda::BtnAsistenciaClick);
    m_imagen = new QLabel(this);
    m_imagen->setPixmap(vt::ui::logoMark(64));
    // Tracking makes the picture send move events even with no button held; mouseMoveEvent()
    // ignores those.
    m_imagen->setMouseTracking(true);
    m_imagen->installEventFilter(this);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(26, 14, 18, 18);
    auto* head = new QHBoxLayout;
    head->addWidget(LblNecesitas, 0, Qt::AlignTop);
    head->addStretch(1);
    head->addWidget(ImgCerrar, 0, Qt::AlignTop);
    v->addLayout(head);
    v->addWidget(titulo);
    v->addWidget(paso(QStringLiteral("1er. Paso"), this));
    v->addWidget(
        texto(QStringLiteral("Antes de solicitar soporte, recuerda que cuentas con el manual del sistema, el "
                             "cual viene ya sea en tu disco de instalación o en el correo electrónico que se "
                             "te envió para que descargaras el sistema, si no puedes aclarar tu duda, por "
                             "favor realiza el 2do. paso."),
              this));
    v->addWidget(paso(QStringLiteral("2do. Paso"), this));
    v->addWidget(
        texto(QStringLiteral("Si deseas soporte técnico, por favor envía un correo electrónico a:"), this));
    v->addWidget(LblCorreo);
    v->addWidget(
        texto(QStringLiteral("Ó comunícate con nosotros a los siguientes números telefónicos:"), this));
    v->addWidget(LblTelefonos);
    v->addWidget(paso(QStringLiteral("3er. Paso"), this));
    auto* tercero = new QHBoxLayout;
    tercero->addWidget(LblPaso3, 1);
    tercero->addWidget(BtnAsistencia, 0, Qt::AlignVCenter);
    v->addLayout(tercero);
    auto* pie = new QHBoxLayout;
    auto* gracias = new QVBoxLayout;
    gracias->addWidget(
        texto(QStringLiteral("Muchas gracias por todo y no olvides que en Vorlim México..."), this));
    gracias->addWidget(
        texto(QStringLiteral("¡Estamos para Servirte!"), this, QStringLiteral("font-weight: bold;")));
    pie->addLayout(gracias, 1);
    pie->addWidget(m_imagen, 0, Qt::AlignRight | Qt::AlignBottom);
    v->addLayout(pie);
}

void TFrmAyuda::BtnAsistenciaClick() {
    // A missing program is not reported, as the support text already says what to do.
    core::iniciarAsistenciaRemota(m_ajustes.remoteAssistanceCommand(), m_installDir);
}

void TFrmAyuda::showEvent(QShowEvent* event) {
    // A contact left empty names the line of the settings that gives it.
    const QString correo = m_ajustes.supportEmail().trimmed();
    LblCorreo->setText(m_ajustes.valueOrMissing(QStringLiteral("Soporte/Correo")));
    LblTelefonos->setText(m_ajustes.valueOrMissing(QStringLiteral("Soporte/Telefonos")));
    // Only this sentence uses the trimmed e-mail; when it is empty, a generic phrase takes its
    // place.
    LblPaso3->setText(
        QStringLiteral("Presiona el botón de la derecha y envía a %1 una explicación de tu duda, "
                       "junto con el Id y el password que te muestre el programa de asistencia "
                       "remota; espera la respuesta de soporte sin cerrar la ventana de ese "
                       "programa.")
            .arg(correo.isEmpty() ? QStringLiteral("soporte técnico") : correo));
    // Sizing comes before centring, so centrarSobre() works with the height of the newly filled
    // text.
    adjustSize();
    vt::ui::centrarSobre(this, parentWidget());
    QWidget::showEvent(event);
}

void TFrmAyuda::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xff, 0xff, 0xff));
    g.setColorAt(1, QColor(0xe9, 0xee, 0xf3));
    p.setPen(QPen(QColor(0x8d, 0x99, 0xa6), 1.5));
    p.setBrush(g);
    // Inset by one pixel so the 1.5-pixel border is not clipped at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    // Draws a red bar 8 px from the left with 24 px free above and below; on a 500 px panel it
    // runs from 24 to 476.
    p.drawRoundedRect(QRectF(8, 24, 6, height() - 48), 3, 3);
}

void TFrmAyuda::mousePressEvent(QMouseEvent* event) {
    // Stores the cursor's offset from the window's top-left: a press at (300, 200) on a panel at
    // (100, 100) stores (200, 100).
    m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void TFrmAyuda::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragFrom);
    event->accept();
}

bool TFrmAyuda::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_imagen) {
        if (event->type() == QEvent::Enter)
            LblNecesitas->show();
        // The picture drags the panel too.
        if (event->type() == QEvent::MouseButtonPress)
            mousePressEvent(static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::MouseMove)
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
    }
    // Events are passed on, not consumed, so the picture still receives them after the panel
    // reacts.
    return QWidget::eventFilter(watched, event);
}
