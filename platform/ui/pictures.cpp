/*
 * Paints the application's icons and logo with QPainter. drawnIcon renders one pictogram on a
 * colored rounded tile at four sizes into a QIcon. tile paints that tile on a 32-unit grid scaled
 * to the pixel size, then pictogram draws the white figure named by a kind string on top of it.
 * logoMark paints a wheel on a 100-unit grid. logoBanner places that mark beside two lines of text
 * whose sizes come from the banner's height.
 */
#include "platform/ui/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace vt::ui {
namespace {

// Pictograms on a 32 x 32 grid, drawn in white.
void pictogram(QPainter& p, const QString& k) {
    // Every figure shares one pen, so strokes have the same weight and round ends and joins. The
    // width scales with the painter: 2.2 units is about 1.1 px on a 16 px tile.
    const QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A sheet 15 wide and 19 high starting at (x, y), with its top-right corner cut from x+11 down
    // to y+4.
    auto doc = [&](qreal x, qreal y) {
        QPainterPath path;
        path.moveTo(x, y);
        path.lineTo(x + 11, y);
        path.lineTo(x + 15, y + 4);
        path.lineTo(x + 15, y + 19);
        path.lineTo(x, y + 19);
        path.closeSubpath();
        p.drawPath(path);
    };
    // A head circle above a half-circle for the shoulders, both scaled by s. drawArc angles are in
    // sixteenths of a degree, so 180 * 16 is the upper half.
    auto person = [&](qreal cx, qreal cy, qreal s) {
        p.drawEllipse(QPointF(cx, cy - 5 * s), 3.5 * s, 3.5 * s);
        p.drawArc(QRectF(cx - 7 * s, cy + 0 * s, 14 * s, 14 * s), 0, 180 * 16);
    };
    // A kind not named in any branch draws nothing, which leaves a plain tile.
    if (k == u"caja") { // a cash register
        p.drawRect(QRectF(7, 15, 18, 10));
        p.drawRect(QRectF(10, 8, 12, 5));
        p.drawLine(QPointF(11, 20), QPointF(21, 20));
    } else if (k == u"factura" || k == u"reporte") {
        doc(8.5, 6.5);
        p.drawLine(QPointF(12, 14), QPointF(20, 14));
        p.drawLine(QPointF(12, 18), QPointF(20, 18));
        if (k == u"reporte") {
            p.drawLine(QPointF(12, 22), QPointF(12, 20));
            p.drawLine(QPointF(16, 22), QPointF(16, 17));
            p.drawLine(QPointF(20, 22), QPointF(20, 19));
        } else {
            p.drawLine(QPointF(12, 22), QPointF(17, 22));
        }
    } else if (k == u"personas" || k == u"usuario") {
        // A group is two figures at 0.8 scale side by side; usuario is one figure at full size.
        if (k == u"personas")
            person(12, 15, 0.8), person(21, 15, 0.8);
        else
            person(16, 15, 1.0);
    } else if (k == u"credito") { // a card
        p.drawRoundedRect(QRectF(6, 9, 20, 14), 2, 2);
        p.drawLine(QPointF(6, 13), QPointF(26, 13));
        p.drawLine(QPointF(10, 19), QPointF(15, 19));
    } else if (k == u"compras") { // a cart
        p.drawPolyline(QList<QPointF>{{5, 8}, {9, 8}, {12, 20}, {24, 20}, {26, 11}, {10, 11}});
        p.drawEllipse(QPointF(13, 24), 1.6, 1.6);
        p.drawEllipse(QPointF(22, 24), 1.6, 1.6);
    } else if (k == u"devolucion") { // a curved arrow back
        // The arc starts at the bottom (-90°) and sweeps 220° counterclockwise; the polyline is an
        // arrowhead at its upper-left end.
        p.drawArc(QRectF(8, 9, 16, 14), -90 * 16, 220 * 16);
        p.drawPolyline(QList<QPointF>{{8, 10}, {10, 15}, {14, 11}});
    } else if (k == u"orden" || k == u"categorias") {
        // Three rows of a dot and a line, 6 units apart, at y = 10, 16 and 22.
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QPointF(9, 10 + i * 6), 1.2, 1.2);
            p.drawLine(QPointF(13, 10 + i * 6), QPointF(24, 10 + i * 6));
        }
    } else if (k == u"productos" || k == u"activos") { // a box
        // A hexagon outline with the inner edges drawn in looks like a box seen from one corner.
        p.drawPolygon(QList<QPointF>{{16, 6}, {26, 11}, {26, 22}, {16, 27}, {6, 22}, {6, 11}});
        p.drawPolyline(QList<QPointF>{{6, 11}, {16, 16}, {26, 11}});
        p.drawLine(QPointF(16, 16), QPointF(16, 27));
    } else if (k == u"familias") { // a tree of three
        p.drawRect(QRectF(12, 6, 8, 6));
        p.drawRect(QRectF(5, 20, 8, 6));
        p.drawRect(QRectF(19, 20, 8, 6));
        p.drawPolyline(QList<QPointF>{{16, 12}, {16, 16}, {9, 16}, {9, 20}});
        p.drawPolyline(QList<QPointF>{{16, 16}, {23, 16}, {23, 20}});
    } else if (k == u"autos") { // a car
        p.drawPolyline(
            QList<QPointF>{{5, 20}, {5, 16}, {9, 15}, {12, 10}, {21, 10}, {24, 15}, {27, 16}, {27, 20}});
        p.drawLine(QPointF(5, 20), QPointF(27, 20));
        p.drawEllipse(QPointF(10, 21), 2.5, 2.5);
        p.drawEllipse(QPointF(22, 21), 2.5, 2.5);
    } else if (k == u"proveedores") { // a truck
        p.drawRect(QRectF(5, 10, 14, 10));
        p.drawPolyline(QList<QPointF>{{19, 13}, {24, 13}, {27, 17}, {27, 20}, {19, 20}});
        p.drawEllipse(QPointF(10, 22), 2.2, 2.2);
        p.drawEllipse(QPointF(23, 22), 2.2, 2.2);
    } else if (k == u"marcas" || k == u"etiqueta") { // a tag
        p.drawPolygon(QList<QPointF>{{6, 8}, {16, 8}, {26, 18}, {18, 26}, {6, 14}});
        p.drawEllipse(QPointF(11, 12), 1.6, 1.6);
    } else if (k == u"dinero" || k == u"pasivos") { // a coin with $
        p.drawEllipse(QPointF(16, 16), 10, 10);
        // The bold 14 px font set here stays on the painter for the rest of this call.
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(QRectF(6, 6, 20, 20), Qt::AlignCenter,
                   k == u"dinero" ? QStringLiteral("$") : QStringLiteral("−"));
    } else if (k == u"banco") {
        p.drawPolygon(QList<QPointF>{{5, 12}, {16, 6}, {27, 12}});
        for (int x : {9, 14, 19, 24})
            p.drawLine(QPointF(x - 0.5, 14), QPointF(x - 0.5, 22));
        p.drawLine(QPointF(5, 25), QPointF(27, 25));
    } else if (k == u"cheque") {
        p.drawRect(QRectF(5, 10, 22, 12));
        p.drawLine(QPointF(9, 18), QPointF(16, 18));
        p.drawLine(QPointF(19, 14), QPointF(24, 14));
    } else if (k == u"configuracion" || k == u"herramientas") { // a cog
        const QPointF c(16, 16);
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, one every π/4 (45°). Each tooth is a radial stroke from radius 8 to 11,
            // just outside the 7.5 ring.
            const double a = i * M_PI / 4;
            p.drawLine(c + QPointF(std::cos(a) * 8, std::sin(a) * 8),
                       c + QPointF(std::cos(a) * 11, std::sin(a) * 11));
        }
        p.drawEllipse(c, 7.5, 7.5);
        p.drawEllipse(c, 3, 3);
    } else if (k == u"nuevo" || k == u"modificar" || k == u"borrar") { // a record and what is done to it
        doc(6.5, 5.5);
        p.drawLine(QPointF(10, 12), QPointF(17, 12));
        p.drawLine(QPointF(10, 16), QPointF(15, 16));
        if (k == u"nuevo") {
            p.drawLine(QPointF(23, 17), QPointF(23, 27));
            p.drawLine(QPointF(18, 22), QPointF(28, 22));
        } else if (k == u"modificar") { // a pencil
            p.drawPolygon(QList<QPointF>{{27, 14}, {29, 16}, {20, 25}, {17, 26}, {18, 23}});
        } else {
            p.drawLine(QPointF(19, 18), QPointF(27, 26));
            p.drawLine(QPointF(27, 18), QPointF(19, 26));
        }
    } else if (k == u"normal") { // an eye: looking through the records
        QPainterPath eye;
        eye.moveTo(5, 16);
        // Two quadratic curves that meet at (5, 16) and (27, 16) form the eye's outline.
        eye.quadTo(16, 5, 27, 16);
        eye.quadTo(16, 27, 5, 16);
        p.drawPath(eye);
        p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
    } else if (k == u"candado" || k == u"candado_abierto") { // a padlock, shut or open
        p.drawRoundedRect(QRectF(8, 15, 16, 12), 2, 2);
        p.drawEllipse(QPointF(16, 20), 1.3, 1.3);
        // The shut shackle's legs end on the body at x = 11 and x = 21. The open one is moved
        // right: its leg at x = 17 still reaches the body, and its leg at x = 27 stands free
        // beside it.
        if (k == u"candado") {
            p.drawArc(QRectF(11, 6, 10, 14), 0, 180 * 16);
            p.drawLine(QPointF(11, 13), QPointF(11, 15));
            p.drawLine(QPointF(21, 13), QPointF(21, 15));
        } else {
            p.drawArc(QRectF(17, 4, 10, 14), 0, 180 * 16);
            p.drawLine(QPointF(27, 11), QPointF(27, 13));
            p.drawLine(QPointF(17, 11), QPointF(17, 15));
        }
    } else if (k == u"ayuda") {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    }
}

// One drawing serves every size because painting uses 32-unit coordinates scaled to size; at 48 px
// the scale is 1.5. The fill runs from a lighter to a darker shade of color, top to bottom. The
// 1.5 inset keeps the 1-unit border inside the pixmap.
QPixmap tile(const QString& kind, const QColor& color, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(1, color.darker(115));
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    pictogram(p, kind);
    return pm;
}

} // namespace

QIcon drawnIcon(const QString& kind, const QColor& color) {
    QIcon icon;
    // Each size is painted separately, not scaled from one pixmap, so QIcon can pick the pixmap
    // closest to the size asked for.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(tile(kind, color, size));
    return icon;
}

QPixmap logoMark(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below use a 100-unit square; at size 50 each unit is half a pixel.
    p.scale(size / 100.0, size / 100.0);
    // A wheel: tyre, rim and five spokes, with a "V" on the hub.
    QRadialGradient tyre(50, 50, 48);
    // The tyre color is flat inside 80% of the radius and darkens toward the edge. The rim, at
    // radius 34 of 48, covers the inner part.
    tyre.setColorAt(0.8, QColor(0x2b, 0x3a, 0x4a));
    tyre.setColorAt(1.0, QColor(0x10, 0x18, 0x20));
    p.setPen(Qt::NoPen);
    p.setBrush(tyre);
    p.drawEllipse(QPointF(50, 50), 48, 48);
    QLinearGradient rim(0, 15, 0, 85);
    rim.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
    rim.setColorAt(1, QColor(0x9a, 0xa6, 0xb2));
    p.setBrush(rim);
    p.drawEllipse(QPointF(50, 50), 34, 34);
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 7, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        // The first spoke points straight up (-π/2) and each next one is 72° on. Spokes run from
        // radius 14, the hub's edge, to 30, inside the rim's 34.
        const double a = -M_PI / 2 + i * 2 * M_PI / 5;
        p.drawLine(QPointF(50 + std::cos(a) * 14, 50 + std::sin(a) * 14),
                   QPointF(50 + std::cos(a) * 30, 50 + std::sin(a) * 30));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    // The hub is drawn after the spokes, so it covers their round inner caps, which reach 3.5
    // units inside radius 14.
    p.drawEllipse(QPointF(50, 50), 14, 14);
    QFont f;
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(36, 36, 28, 28), Qt::AlignCenter, QStringLiteral("V"));
    return pm;
}

QPixmap logoBanner(int height) {
    QFont title;
    title.setBold(true);
    // Font sizes are fractions of the height: at 100 px the title is 38 px and the subtitle 22 px.
    title.setPixelSize(height * 38 / 100);
    QFont sub;
    sub.setPixelSize(height * 22 / 100);
    const int textWidth = QFontMetrics(title).horizontalAdvance(QStringLiteral("Vorlim Tamberio 2"));
    // The width is the mark (one height wide), a gap of a fifth of the height, the measured title,
    // and 4 px more.
    QPixmap pm(height + height / 5 + textWidth + 4, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(0, 0, logoMark(height));
    const int x = height + height / 5;
    p.setFont(title);
    p.setPen(QColor(0x2b, 0x3a, 0x4a));
    // The title sits in the top 62%, aligned to its bottom, and the subtitle starts at 64%,
    // aligned to its top. At 100 px these are rows 0–62 and 64–100, with a 2 px gap between the
    // lines.
    p.drawText(QRect(x, 0, pm.width() - x, height * 62 / 100), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Vorlim Tamberio 2"));
    p.setFont(sub);
    // The subtitle uses the same color as the mark's spokes and hub.
    p.setPen(QColor(0xc6, 0x28, 0x28));
    p.drawText(QRect(x, height * 64 / 100, pm.width() - x, height * 36 / 100), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Autopartes"));
    return pm;
}

} // namespace vt::ui
