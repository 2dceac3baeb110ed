/*
 * Draws every picture of the Setup window in code: the background, the step circles and the action
 * buttons. Each call returns a new pixmap of fixed or given size.
 */
#include "installer/forms/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace installer::pictures {

// A vertical gradient over the full height, with an 18-point bold title centred in the band y 20
// to 60 and a 9-point subtitle in y 58 to 78.
QPixmap background(QSize size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x1d, 0x35, 0x57));
    g.setColorAt(1, QColor(0x45, 0x7b, 0x9d));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(18);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 20, size.width(), 40), Qt::AlignCenter, QStringLiteral("Vorlim Tamberio 2"));
    f.setPointSize(9);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 58, size.width(), 20), Qt::AlignCenter,
               QStringLiteral("Refaccionaria · Punto de venta"));
    return pm;
}

// A 56x56 transparent pixmap holding a 48-pixel circle inset by 4 with a white 3-pixel outline,
// filled by state. Done shows a check mark, and the other states show the number n.
QPixmap step(int n, Step state) {
    QPixmap pm(56, 56);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = state == Step::Done      ? QColor(0x2a, 0x9d, 0x48)
                        : state == Step::Running ? QColor(0xf4, 0xa2, 0x61)
                                                 : QColor(0xa8, 0xb3, 0xbd);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(fill);
    p.drawEllipse(QRectF(4, 4, 48, 48));
    if (state == Step::Done) {
        QPainterPath tick;
        tick.moveTo(17, 29);
        tick.lineTo(25, 37);
        tick.lineTo(40, 20);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        QFont f = p.font();
        f.setPointSize(16);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(4, 4, 48, 48), Qt::AlignCenter, QString::number(n));
    }
    return pm;
}

// 150x44 to match the form's picture geometry; the outline is the colour made darker by
// darker(130), and the caption is white, 12-point bold, centred.
QPixmap action(const QString& caption, const QColor& colour) {
    QPixmap pm(150, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(130), 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1, 1, 148, 42), 10, 10);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, caption);
    return pm;
}

} // namespace installer::pictures
