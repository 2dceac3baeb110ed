/*
 * Draws a report template's bands and objects on a graphics scene measured in millimetres, and
 * edits them. DesignScene rebuilds every item from the document's layout: one BandItem per band (a
 * title strip above an area of the band's height) and one ObjectItem per object. Items drag and
 * resize themselves while the mouse moves, and write back only on release through commitGeometry
 * or commitBandHeight, each one document change. The change fires a deferred rebuild, and m_keep
 * carries the selection across it. DesignView applies the zoom, sends arrow keys, Delete and field
 * drops to the scene, and Ruler draws ticks aligned with the view.
 */
#include "platform/report/ui/design_canvas.h"

#include "platform/paths.h"
#include "platform/report/engine.h"
#include "platform/report/symbols.h"

#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vt::report::ui {

namespace {

// Used as the floor for the width and height of a box during a handle drag and during a
// Shift+arrow resize. Lines are exempt because their size can be negative.
constexpr double kMinSize = 0.5; // smallest width or height a box can be dragged to
// It widens BandItem's bounding box below the area, so hover events reach the band near its edge.
// nearBottom accepts kEdgeGrip / 2 + 0.25 = 0.75 mm on either side of the bottom line.
constexpr double kEdgeGrip = 1;  // millimetres around a band's bottom edge that resize it

// Millimetres per device unit of the painter, so that the engine's own painting
// (which scales millimetres to the device's resolution) lands in scene millimetres.
double deviceUnitsPerMm(const QPainter* p) {
    // Returns the device's logical DPI divided by 25.4, for example about 3.78 at 96 dpi. Callers
    // scale by 1/s before painting in device units. Without a device it falls back to 96 dpi.
    return (p->device() ? p->device()->logicalDpiX() : 96) / 25.4;
}

// Gives the title strip's fill per band type. The return after the switch covers any value the
// cases don't list.
QColor titleColour(BandType t) {
    switch (t) {
    case BandType::Data:
        return QColor(0xc9, 0xdc, 0xf2);
    case BandType::DataHeader:
    case BandType::DataFooter:
    case BandType::GroupHeader:
    case BandType::GroupFooter:
        return QColor(0xf6, 0xdf, 0xbf);
    case BandType::PageHeader:
    case BandType::PageFooter:
        return QColor(0xdd, 0xdd, 0xdd);
    case BandType::ReportTitle:
    case BandType::Summary:
        return QColor(0xd3, 0xeb, 0xcf);
    }
    return Qt::lightGray;
}

// Example: a Data band named "Lines" on dataset "items" gives the type caption followed by ":
// Lines  [items]". A group header adds its condition after two spaces instead.
QString bandCaption(const Band& b) {
    QString s = bandTypeCaption(b.type);
    if (!b.name.isEmpty())
        s += u": "_s + b.name;
    if (b.type == BandType::Data && !b.dataset.isEmpty())
        s += u"  ["_s + b.dataset + u']';
    if (b.type == BandType::GroupHeader && !b.condition.isEmpty())
        s += u"  "_s + b.condition;
    return s;
}

// What an object looks like on the page, with sample content where the real one
// comes from data.
PreparedObject sampleLook(const ReportObject& o, const Page& page) {
    // Copies the object's layout and style fields into a prepared object at (0,0), so the item's
    // position alone places it. The font falls back to the page's family and size when the object
    // leaves them empty or at zero.
    PreparedObject p;
    p.kind = o.kind;
    p.name = o.name;
    p.rect = QRectF(0, 0, o.width, o.height);
    p.text = o.text;
    p.font = reportFont(o.fontFamily.isEmpty() ? page.fontFamily : o.fontFamily,
                        o.fontSize > 0 ? o.fontSize : page.fontSize, o.bold, o.italic);
    p.align = o.align;
    p.valign = o.valign;
    p.wordWrap = o.wordWrap;
    p.frame = o.frame;
    p.lineWidth = o.lineWidth;
    p.showText = o.showText;
    // Any '[' in the text counts as a data expression. The symbol then gets fixed sample content
    // instead of the expression.
    const bool fromData = o.text.contains(u'[');
    switch (o.kind) {
    case ObjectKind::Barcode:
        p.symbol = encodeBarcode(o.symbology, fromData ? u"123456789012"_s : o.text);
        // When the symbology rejects the content, the same sample digits are encoded as code128,
        // so something is still drawn.
        if (!p.symbol)
            p.symbol = encodeBarcode(u"code128"_s, u"123456789012"_s);
        break;
    case ObjectKind::QrCode:
        p.symbol = encodeQrCode(fromData || o.text.isEmpty() ? u"QR"_s : o.text, o.level, o.margin);
        break;
    case ObjectKind::Picture:
        // A picture is loaded only from a literal file name. A relative name is resolved through
        // vt::paths::path. An expression or an empty name leaves the image null, and paint() then
        // draws a placeholder.
        if (!o.file.isEmpty() && !o.file.contains(u'['))
            p.picture = QImage(QDir::isAbsolutePath(o.file) ? o.file : vt::paths::path(o.file));
        break;
    case ObjectKind::PieChart:
        // Three sample slices weighted 3, 2 and 1. The first slice is labelled with the label
        // field's name when one is set.
        p.slices = {{o.labelField.isEmpty() ? u"A"_s : o.labelField, 3}, {u"B"_s, 2}, {u"C"_s, 1}};
        break;
    default:
        break;
    }
    return p;
}

} // namespace

// ---------------------------------------------------------------- BandItem

BandItem::BandItem(DesignScene* scene, BandPath path, const Band& band, QRectF title, QRectF area)
    : m_scene(scene)
    , m_path(std::move(path))
    , m_caption(bandCaption(band))
    , m_type(band.type)
    , m_title(title)
    , m_area(area) {
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    // Bands sit at z 0, under the objects at z 1, so a click on an object reaches the object
    // first. The paper (-2) and the margin frame (-1) sit below both.
    setZValue(0);
}

// During a resize the box covers the larger of the old and the new height, so the scene repaints
// both extents as the edge moves. It always extends kEdgeGrip below the area for the hover grip.
QRectF BandItem::boundingRect() const {
    QRectF area = m_area;
    if (m_resizing)
        area.setHeight(qMax(m_area.height(), m_newHeight));
    return m_title.united(area).adjusted(0, 0, 0, kEdgeGrip);
}

void BandItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    QRectF area = m_area;
    // While dragging, the area is drawn at the pending height. The document keeps its height until
    // release.
    if (m_resizing)
        area.setHeight(m_newHeight);
    p->save();
    p->fillRect(m_title, isSelected() ? titleColour(m_type).darker(120) : titleColour(m_type));
    p->fillRect(area, Qt::white);
    // A light grid every 5 mm.
    QPen grid(QColor(0xe4, 0xe8, 0xef), 0);
    p->setPen(grid);
    for (double x = area.left() + 5; x < area.right(); x += 5)
        p->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (double y = area.top() + 5; y < area.bottom(); y += 5)
        p->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    QPen edge(isSelected() ? QColor(0x2a, 0x6f, 0xd6) : QColor(0x9a, 0xa4, 0xb1), 0,
              isSelected() ? Qt::SolidLine : Qt::DashLine);
    p->setPen(edge);
    p->drawLine(area.bottomLeft(), area.bottomRight());
    // A band whose title strip has zero height gets no caption.
    if (m_title.height() <= 0) {
        p->restore();
        return;
    }
    // The caption, sized with the page so that it keeps to its strip at any zoom.
    const double s = deviceUnitsPerMm(p);
    p->scale(1 / s, 1 / s);
    QFont f(u"DejaVu Sans"_s);
    f.setPointSizeF(7);
    p->setFont(f);
    p->setPen(QColor(0x30, 0x30, 0x30));
    // The title rectangle is converted into the scaled device units, with 4 units of padding on
    // each side.
    const QRectF t(m_title.left() * s + 4, m_title.top() * s, m_title.width() * s - 8, m_title.height() * s);
    p->drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
    p->restore();
}

bool BandItem::nearBottom(const QPointF& pos) const {
    // Nothing can be resized on a prepared page, so the grip is never reported there.
    if (m_scene->isPreparedPage())
        return false; // the page keeps the size it was prepared with
    return std::abs(pos.y() - m_area.bottom()) <= kEdgeGrip / 2 + 0.25 && pos.x() >= m_area.left() &&
           pos.x() <= m_area.right();
}

void BandItem::hoverMoveEvent(QGraphicsSceneHoverEvent* e) {
    setCursor(nearBottom(e->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void BandItem::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Without Ctrl the click replaces the selection. With Ctrl it adds this band to the selection.
    if (!(e->modifiers() & Qt::ControlModifier))
        m_scene->clearSelection();
    setSelected(true);
    // Whether this press resizes is decided once, from where it lands. m_newHeight starts at the
    // current height, so a release without any move commits nothing.
    m_resizing = nearBottom(e->pos());
    m_newHeight = m_area.height();
    e->accept();
}

void BandItem::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    if (!m_resizing)
        return;
    // boundingRect depends on m_newHeight, so the scene must be told before the value changes.
    prepareGeometryChange();
    // The new height is measured from the area's top, snapped, and kept at zero or more. Example:
    // grid 1, area top 40, pointer at y 52.6 gives snap(12.6) = 13 mm.
    m_newHeight = qMax(0.0, m_scene->snap(e->pos().y() - m_area.top()));
    update();
}

void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {
    if (!m_resizing)
        return;
    m_resizing = false;
    // Both sides get +1 because qFuzzyCompare never matches when one value is zero, and a band can
    // be dragged to height 0.
    if (!qFuzzyCompare(m_newHeight + 1, m_area.height() + 1))
        m_scene->commitBandHeight(m_path, m_newHeight);
}

// ---------------------------------------------------------------- ObjectItem

ObjectItem::ObjectItem(DesignScene* scene, DesignRef ref, const ReportObject& object, const Page& page,
                       QPointF origin)
    : m_scene(scene)
    , m_ref(std::move(ref))
    , m_kind(object.kind)
    , m_rect(object.x, object.y, object.width, object.height)
    , m_origin(origin) {
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    // Objects sit above bands, so they paint over the band grid and receive clicks first.
    setZValue(1);
    // The look is wrapped as a one-page, one-object prepared report, so the engine's own paintPage
    // draws it. setObjectRect and paint rely on it being exactly pages[0].objects[0].
    m_look.pages.append(PreparedPage{QSizeF(), {scene->lookOf(object, page)}});
    // Object coordinates are relative to their band's area. m_origin is the area's top-left in
    // scene millimetres.
    setPos(m_origin + m_rect.topLeft());
}

void ObjectItem::setObjectRect(const QRectF& r) {
    prepareGeometryChange();
    m_rect = r;
    // The prepared object stays at (0,0) and only takes the new size, because the item's position
    // carries the offset.
    m_look.pages[0].objects[0].rect = QRectF(0, 0, r.width(), r.height());
    setPos(m_origin + r.topLeft());
}

QRectF ObjectItem::boundingRect() const {
    // The rectangle is normalized because a Line may have a negative width or height. The 1.5 mm
    // margin covers the 1.2 mm handle squares drawn on the corners and edges.
    return QRectF(0, 0, m_rect.width(), m_rect.height()).normalized().adjusted(-1.5, -1.5, 1.5, 1.5);
}

QPainterPath ObjectItem::shape() const {
    QPainterPath path;
    // Hit testing uses a margin of only 0.6 mm, tighter than the painted bounds.
    path.addRect(QRectF(0, 0, m_rect.width(), m_rect.height()).normalized().adjusted(-0.6, -0.6, 0.6, 0.6));
    return path;
}

QList<QPointF> ObjectItem::handles() const {
    // The list keeps five entries so indices 0 and 4 mean the same thing as for boxes. Entries 1–3
    // are empty points that handleAt and paint skip. The line is not normalized, so its end may
    // lie above or left of its start.
    if (m_kind == ObjectKind::Line) // its two ends, at the places of the corner handles 0 and 4
        return {QPointF(0, 0), {}, {}, {}, QPointF(m_rect.width(), m_rect.height())};
    const QRectF r = QRectF(0, 0, m_rect.width(), m_rect.height()).normalized();
    const QPointF c = r.center();
    // Clockwise from top-left: 0 top-left, 1 top middle, 2 top-right, 3 right middle, 4
    // bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. mouseMoveEvent and the cursor
    // table depend on this order.
    return {r.topLeft(),     QPointF(c.x(), r.top()),    r.topRight(),   QPointF(r.right(), c.y()),
            r.bottomRight(), QPointF(c.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), c.y())};
}

// Returns the first handle whose 0.9 mm square around it contains the point, or -1. Handles count
// only on a selected item. On a tiny box where handles overlap, the lower index wins.
int ObjectItem::handleAt(const QPointF& pos) const {
    if (!isSelected())
        return -1;
    const QList<QPointF> hs = handles();
    for (int i = 0; i < hs.size(); ++i)
        if ((m_kind != ObjectKind::Line || i == 0 || i == 4) && std::abs(pos.x() - hs[i].x()) <= 0.9 &&
            std::abs(pos.y() - hs[i].y()) <= 0.9)
            return i;
    return -1;
}

void ObjectItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF r = QRectF(0, 0, m_rect.width(), m_rect.height()).normalized();
    p->save();
    if (m_kind != ObjectKind::Line) {
        p->setPen(QPen(QColor(0xb8, 0xc0, 0xcc), 0, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
    }
    const double s = deviceUnitsPerMm(p);
    p->save();
    if (m_kind == ObjectKind::Text)
        p->setClipRect(r, Qt::IntersectClip); // an expression longer than its box stays inside it
    p->scale(1 / s, 1 / s);
    // The painter is now in device units, which is the scale the engine expects when it converts
    // millimetres to resolution.
    m_look.paintPage(*p, 0);
    const PreparedObject& o = m_look.pages[0].objects[0];
    // A picture whose file is missing or failed to load shows its text, or a fixed label, centred
    // in its box.
    if (o.kind == ObjectKind::Picture && o.picture.isNull()) {
        QFont f(u"DejaVu Sans"_s);
        f.setPointSizeF(6);
        p->setFont(f);
        p->setPen(Qt::darkGray);
        const QString what = !o.text.isEmpty() ? o.text : u"Imagen"_s;
        p->drawText(QRectF(r.left() * s, r.top() * s, r.width() * s, r.height() * s),
                    Qt::AlignCenter | Qt::TextWordWrap, what);
    }
    // Restores the millimetre scale and removes the clip, so the selection frame and handles are
    // drawn unclipped in scene units.
    p->restore();
    if (isSelected()) {
        p->setPen(QPen(QColor(0x2a, 0x6f, 0xd6), 0));
        p->setBrush(Qt::NoBrush);
        if (m_kind != ObjectKind::Line)
            p->drawRect(r);
        p->setBrush(QColor(0x2a, 0x6f, 0xd6));
        const QList<QPointF> hs = handles();
        for (int i = 0; i < hs.size(); ++i)
            if (m_kind != ObjectKind::Line || i == 0 || i == 4)
                p->drawRect(QRectF(hs[i] - QPointF(0.6, 0.6), QSizeF(1.2, 1.2)));
    }
    p->restore();
}

void ObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* e) {
    // Indexed by handle number: diagonal cursors on the corners, vertical ones on the top and
    // bottom middles, horizontal ones on the sides. Away from any handle the item shows the move
    // cursor.
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int h = handleAt(e->pos());
    setCursor(h >= 0 ? (m_kind == ObjectKind::Line ? Qt::CrossCursor : shapes[h]) : Qt::SizeAllCursor);
}

void ObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Ctrl toggles this item. A plain press on an item that is already selected keeps the
    // multi-selection, so the whole group can be dragged.
    if (e->modifiers() & Qt::ControlModifier) {
        setSelected(!isSelected());
    } else if (!isSelected()) {
        m_scene->clearSelection();
        setSelected(true);
    }
    m_handle = handleAt(e->pos());
    m_press = e->scenePos();
    m_dragging = false;
    m_start.clear();
    // Records the starting rectangle of every selected item. If Ctrl just deselected this item, it
    // is missing from m_start, and mouseMoveEvent does nothing.
    for (ObjectItem* it : m_scene->selectedObjectItems())
        m_start.insert(it, it->objectRect());
    e->accept();
}

void ObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    if (!m_start.contains(this))
        return;
    const QPointF d = e->scenePos() - m_press;
    // The pointer must travel 0.3 mm on some axis before a drag begins, so an ordinary click moves
    // nothing.
    if (!m_dragging && std::abs(d.x()) < 0.3 && std::abs(d.y()) < 0.3)
        return;
    m_dragging = true;
    const QRectF r0 = m_start.value(this);
    if (m_handle < 0) {
        // Only this item's new corner is snapped, and the same offset moves every selected item,
        // so the group keeps its relative layout. Example: grid 1, r0.x 10.3, d.x 2.4 gives
        // snap(12.7) = 13, so dx = 2.7 for all.
        const double dx = m_scene->snap(r0.x() + d.x()) - r0.x();
        const double dy = m_scene->snap(r0.y() + d.y()) - r0.y();
        for (auto it = m_start.cbegin(); it != m_start.cend(); ++it)
            it.key()->setObjectRect(it.value().translated(dx, dy));
        return;
    }
    QRectF r = r0;
    if (m_kind == ObjectKind::Line) {
        // Handle 0 moves the line's start while its end (x2, y2) stays fixed. Any other handle
        // (only 4 can be hit) moves the end and keeps the start.
        if (m_handle == 0) {
            const double x2 = r0.x() + r0.width(), y2 = r0.y() + r0.height();
            const double x = m_scene->snap(r0.x() + d.x()), y = m_scene->snap(r0.y() + d.y());
            r = QRectF(x, y, x2 - x, y2 - y);
        } else {
            r.setWidth(m_scene->snap(r0.x() + r0.width() + d.x()) - r0.x());
            r.setHeight(m_scene->snap(r0.y() + r0.height() + d.y()) - r0.y());
        }
        setObjectRect(r);
        return;
    }
    // Handles 0, 6 and 7 move the left edge; 2, 3 and 4 the right; 0, 1 and 2 the top; 4, 5 and 6
    // the bottom. Each moving edge is clamped to stay at least kMinSize from the opposite edge. A
    // resize changes only this item.
    r = r0.normalized();
    double l = r.left(), t = r.top(), ri = r.right(), b = r.bottom();
    if (m_handle == 0 || m_handle == 6 || m_handle == 7)
        l = qMin(m_scene->snap(l + d.x()), ri - kMinSize);
    if (m_handle >= 2 && m_handle <= 4)
        ri = qMax(m_scene->snap(ri + d.x()), l + kMinSize);
    if (m_handle <= 2)
        t = qMin(m_scene->snap(t + d.y()), b - kMinSize);
    if (m_handle >= 4 && m_handle <= 6)
        b = qMax(m_scene->snap(b + d.y()), t + kMinSize);
    setObjectRect(QRectF(QPointF(l, t), QPointF(ri, b)));
}

void ObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {
    if (!m_dragging) {
        m_start.clear();
        return;
    }
    m_dragging = false;
    // A move commits every item that was dragged. A resize commits only the item whose handle was
    // pulled.
    const QList<ObjectItem*> items = m_handle < 0 ? m_start.keys() : QList<ObjectItem*>{this};
    m_start.clear();
    m_scene->commitGeometry(items, m_handle < 0 ? u"Mover"_s : u"Cambiar tamaño"_s);
}

// ---------------------------------------------------------------- DesignScene

DesignScene::DesignScene(DesignDocument* doc, QObject* parent)
    : QGraphicsScene(parent)
    , m_doc(doc) {
    setBackgroundBrush(QColor(0x8c, 0x93, 0x9d));
    // Each document change triggers a deferred rebuild. Items are never patched in place.
    connect(doc, &DesignDocument::changed, this, &DesignScene::scheduleRebuild);
    rebuildNow();
}

// Besides changing how objects are drawn, a set look stops band resizing by keyboard and band
// deletion; nudgeSelection and deleteSelection both check m_look.
void DesignScene::setPreparedLook(std::function<PreparedObject(const ReportObject&)> look) {
    m_look = std::move(look);
    rebuildNow();
}

PreparedObject DesignScene::lookOf(const ReportObject& o, const Page& page) const {
    if (m_look)
        return m_look(o);
    return sampleLook(o, page);
}

// With no grid, values are rounded to 0.01 mm. Otherwise they go to the nearest multiple of the
// grid. Example: grid 2.5 and 6.3 give round(2.52) = 3, so 7.5.
double DesignScene::snap(double mm) const {
    if (m_grid <= 0)
        return std::round(mm * 100) / 100;
    return std::round(mm / m_grid) * m_grid;
}

void DesignScene::scheduleRebuild() {
    // Several changes in one event turn coalesce into one rebuild.
    if (m_pending)
        return;
    m_pending = true;
    // Later, not now: the change may come from inside an item's own mouse handler.
    QTimer::singleShot(0, this, [this] {
        // rebuildNow clears m_pending, so a timer left over after a direct rebuild finds nothing
        // to do.
        if (m_pending)
            rebuildNow();
    });
}

void DesignScene::rebuildNow() {
    m_pending = false;
    // After a commit, m_keep holds refs already adjusted to the changed layout. Otherwise the
    // current selection is kept by band path and index.
    const QList<DesignRef> keep = m_keep ? *m_keep : selectedRefs();
    m_keep.reset();
    // clear() deletes every item, including any item whose mouse handler is still on the stack
    // (hence the deferral in scheduleRebuild). Blocking stops the selection signals that clearing
    // the scene would emit mid-rebuild.
    QSignalBlocker block(this);
    clear();

    const Template& t = m_doc->layout();
    const Page& pg = t.page;
    const double left = pg.leftMargin;
    // Bands span the width between the margins, never less than 10 mm.
    const double content = qMax(10.0, pg.paperWidth() - pg.leftMargin - pg.rightMargin);
    double y = pg.topMargin;
    QList<QGraphicsItem*> bands;
    for (const BandPath& path : m_doc->bandsInOrder()) {
        const Band* b = m_doc->band(path);
        const QRectF title(left, y, content, titleHeight());
        // Bands are stacked from the top margin down: each one is a title strip followed by an
        // area of the band's height, and the next band starts at the previous area's bottom.
        const QRectF area(left, y + titleHeight(), content, b->height);
        auto* item = new BandItem(this, path, *b, title, area);
        addItem(item);
        for (int i = 0; i < b->objects.size(); ++i)
            addItem(new ObjectItem(this, DesignRef{path, i}, b->objects[i], pg, area.topLeft()));
        y = area.bottom();
    }
    // A roll page's height follows its content. A sheet is at least the paper's height.
    const double height = qMax(pg.isRoll() ? 0.0 : pg.paperHeight(), y + pg.bottomMargin);
    m_page = QRectF(0, 0, pg.paperWidth(), height);
    auto* paper = addRect(m_page, QPen(Qt::black, 0), Qt::white);
    paper->setZValue(-2);
    auto* margins = addRect(QRectF(left, pg.topMargin, content, height - pg.topMargin - pg.bottomMargin),
                            QPen(QColor(0xc0, 0xc0, 0xc0), 0, Qt::DashLine));
    margins->setZValue(-1);
    setSceneRect(m_page.adjusted(-kSceneMargin, -kSceneMargin, kSceneMargin, kSceneMargin));
    block.unblock();
    // Restores the selection only after signals are unblocked, so listeners see a single
    // selectionChanged from selectRefs, plus the one that follows rebuilt.
    selectRefs(keep);
    Q_EMIT rebuilt();
    Q_EMIT selectionChanged();
}

QList<DesignRef> DesignScene::selectedRefs() const {
    QList<DesignRef> out;
    for (QGraphicsItem* it : selectedItems()) {
        if (auto* o = dynamic_cast<ObjectItem*>(it))
            out.append(o->ref());
        else if (auto* b = dynamic_cast<BandItem*>(it))
            out.append(DesignRef{b->path(), -1});
    }
    // Sorting by band path, then object index, puts a band's own ref (-1) before its objects.
    // deleteSelection relies on this order when it reverses the list.
    std::sort(out.begin(), out.end(), [](const DesignRef& a, const DesignRef& b) {
        return a.band != b.band ? a.band < b.band : a.object < b.object;
    });
    return out;
}

// Refs with no matching item are skipped silently. Signals are held so that one selectionChanged
// is emitted at the end.
void DesignScene::selectRefs(const QList<DesignRef>& refs) {
    QSignalBlocker block(this);
    clearSelection();
    for (const DesignRef& r : refs) {
        if (r.isObject()) {
            if (ObjectItem* o = objectItem(r))
                o->setSelected(true);
        } else if (BandItem* b = bandItem(r.band)) {
            b->setSelected(true);
        }
    }
    block.unblock();
    Q_EMIT selectionChanged();
}

QList<ObjectItem*> DesignScene::selectedObjectItems() const {
    QList<ObjectItem*> out;
    for (QGraphicsItem* it : selectedItems())
        if (auto* o = dynamic_cast<ObjectItem*>(it))
            out.append(o);
    return out;
}

ObjectItem* DesignScene::objectItem(const DesignRef& ref) const {
    for (QGraphicsItem* it : items())
        if (auto* o = dynamic_cast<ObjectItem*>(it); o && o->ref() == ref)
            return o;
    return nullptr;
}

BandItem* DesignScene::bandItem(const BandPath& path) const {
    for (QGraphicsItem* it : items())
        if (auto* b = dynamic_cast<BandItem*>(it); b && b->path() == path)
            return b;
    return nullptr;
}

// The area is extended upward by the title height, so a point on a band's title strip counts as
// that band.
BandItem* DesignScene::bandAt(const QPointF& pos) const {
    for (QGraphicsItem* it : items())
        if (auto* b = dynamic_cast<BandItem*>(it))
            if (b->area().adjusted(0, -titleHeight(), 0, 0).contains(pos))
                return b;
    return nullptr;
}

QList<QRectF> DesignScene::bandAreas() const {
    QList<QRectF> out;
    for (QGraphicsItem* it : items())
        if (auto* b = dynamic_cast<BandItem*>(it))
            out.append(b->area());
    return out;
}

void DesignScene::commitGeometry(const QList<ObjectItem*>& items, const QString& text) {
    struct Move {
        DesignRef from;
        BandPath to;
        QRectF rect;
    };
    QList<Move> moves;
    for (ObjectItem* it : items) {
        Move m{it->ref(), it->ref().band, it->objectRect()};
        // Uses the normalized box's top-left, so a line with a negative width or height is judged
        // by its topmost-leftmost point.
        const QRectF box = QRectF(QPointF(0, 0), m.rect.size()).normalized();
        const QPointF topLeft = it->mapToScene(box.topLeft());
        BandItem* own = bandItem(m.from.band);
        // The 0.01 mm offset puts a corner lying exactly on a band border into the band below it.
        BandItem* target = bandAt(topLeft + QPointF(0.01, 0.01));
        if (target && own && target != own) {
            m.to = target->path();
            // Converts y from the old band's coordinates to the new one's. Example: old area top
            // 40, new area top 70, rect top 35 means scene y 75, which becomes 5 in the new band.
            m.rect.moveTop(m.rect.top() + own->area().top() - target->area().top());
            if (m.rect.top() < 0 && m.rect.top() > -titleHeight() - 0.01)
                m.rect.moveTop(0); // dropped on the title strip: the top of the band
        }
        moves.append(m);
    }
    // Objects leaving a band go from the highest index down, so the others keep theirs.
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) {
        // Descending by band path, then by index, so each removal leaves the indices of the
        // removals still to come unchanged.
        return a.from.band != b.from.band ? a.from.band > b.from.band : a.from.object > b.from.object;
    });
    QList<DesignRef> selection;
    const bool ok = m_doc->change(text, [&](Template& t) {
        QList<std::pair<BandPath, ReportObject>> arriving;
        for (const Move& m : moves) {
            Band* b = DesignDocument::band(t, m.from.band);
            // A ref that no longer exists in the template makes the whole change fail.
            if (!b || m.from.object >= b->objects.size())
                return false;
            ReportObject& o = b->objects[m.from.object];
            o.x = m.rect.x();
            o.y = m.rect.y();
            o.width = m.rect.width();
            o.height = m.rect.height();
            if (m.to != m.from.band) {
                arriving.append({m.to, o});
                b->objects.removeAt(m.from.object);
            }
        }
        for (const Move& m : moves) {
            if (m.to != m.from.band)
                continue;
            int index = m.from.object;
            // An object that stays has its new index lowered by one for each object that left the
            // same band from a lower index.
            for (const Move& other : moves)
                if (other.to != other.from.band && other.from.band == m.from.band &&
                    other.from.object < m.from.object)
                    --index;
            selection.append(DesignRef{m.to, index});
        }
        // Objects that moved are appended to the end of their new band, in the sorted order, and
        // selected there.
        for (const auto& [path, o] : arriving) {
            Band* b = DesignDocument::band(t, path);
            b->objects.append(o);
            selection.append(DesignRef{path, int(b->objects.size()) - 1});
        }
        return true;
    });
    if (ok)
        m_keep = selection;
    else
        scheduleRebuild(); // nothing changed: put the dragged items back
}

void DesignScene::commitBandHeight(const BandPath& path, double height) {
    // Set before the change, so the rebuild that the change triggers selects the band again.
    m_keep = QList<DesignRef>{DesignRef{path, -1}};
    if (!m_doc->change(u"Cambiar alto de banda"_s, [&](Template& t) {
            Band* b = DesignDocument::band(t, path);
            if (!b)
                return false;
            b->height = height;
            return true;
        }))
        scheduleRebuild();
}

void DesignScene::nudgeSelection(double dx, double dy, bool resize) {
    const QList<DesignRef> refs = selectedRefs();
    m_keep = refs;
    // Presses of the arrow keys on the same selection make one step.
    QString mergeKey = resize ? u"size"_s : u"move"_s;
    for (const DesignRef& r : refs) {
        for (int i : r.band)
            mergeKey += u'.' + QString::number(i);
        mergeKey += u'/' + QString::number(r.object);
    }
    m_doc->change(
        resize ? u"Cambiar tamaño"_s : u"Mover"_s,
        [&](Template& t) {
            bool any = false;
            for (const DesignRef& r : refs) {
                Band* b = DesignDocument::band(t, r.band);
                if (!b)
                    continue;
                if (r.isBand()) {
                    // For a band only the vertical delta counts, and only as a height change. A
                    // band selected during a move changes nothing.
                    if (resize && !m_look)
                        b->height = qMax(0.0, b->height + dy);
                    any = any || (resize && !m_look);
                    continue;
                }
                ReportObject& o = b->objects[r.object];
                if (resize) {
                    // A line's size may become negative, which flips its direction. A box never
                    // shrinks below kMinSize.
                    o.width = o.kind == ObjectKind::Line ? o.width + dx : qMax(kMinSize, o.width + dx);
                    o.height = o.kind == ObjectKind::Line ? o.height + dy : qMax(kMinSize, o.height + dy);
                } else {
                    o.x += dx;
                    o.y += dy;
                }
                // Results are rounded to 0.01 mm, the same precision snap uses without a grid.
                o.x = std::round(o.x * 100) / 100;
                o.y = std::round(o.y * 100) / 100;
                o.width = std::round(o.width * 100) / 100;
                o.height = std::round(o.height * 100) / 100;
                any = true;
            }
            // Returns false when nothing was changed.
            return any;
        },
        mergeKey);
}

void DesignScene::deleteSelection() {
    QList<DesignRef> refs = selectedRefs();
    if (refs.isEmpty())
        return;
    // From the last one back, so that removing one leaves the others where they are.
    std::reverse(refs.begin(), refs.end());
    m_doc->change(u"Eliminar"_s, [&](Template& t) {
        for (const DesignRef& r : refs) {
            if (r.isObject()) {
                if (Band* b = DesignDocument::band(t, r.band); b && r.object < b->objects.size())
                    b->objects.removeAt(r.object);
            } else if (r.isBand() && !m_look) {
                BandPath parent = r.band;
                // Splits the path into a parent path and the band's index. An empty parent means a
                // top-level band in t.bands.
                const int i = parent.takeLast();
                QList<Band>& list = parent.isEmpty() ? t.bands : DesignDocument::band(t, parent)->bands;
                if (i < list.size())
                    list.removeAt(i);
            }
        }
        return true;
    });
    // An empty, non-null keep tells the rebuild to select nothing.
    m_keep = QList<DesignRef>{};
}

bool DesignScene::dropField(const QPointF& scenePos, const QString& expression) {
    BandItem* band = bandAt(scenePos);
    if (!band)
        return false;
    const Page& pg = m_doc->layout().page;
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = m_doc->uniqueName(u"Campo"_s);
    o.x = snap(scenePos.x() - band->area().left());
    // The drop point is made band-relative and snapped. A drop on the title strip gives a negative
    // y, which is raised to 0 at the band's top.
    o.y = qMax(0.0, snap(scenePos.y() - band->area().top()));
    o.width = 30;
    // The page font size is converted from points to millimetres (25.4/72), times 1.4 for line
    // spacing, rounded up, with at least 4. Example: 10 pt gives 3.53 × 1.4 = 4.94, so 5 mm.
    o.height = qMax(4.0, std::ceil(pg.fontSize * 25.4 / 72 * 1.4));
    o.text = expression;
    const BandPath path = band->path();
    int index = -1;
    const bool ok = m_doc->change(u"Agregar campo"_s, [&](Template& t) {
        Band* b = DesignDocument::band(t, path);
        b->objects.append(o);
        // The new object is always the last one in its band. Its index is captured so the rebuild
        // can select it.
        index = int(b->objects.size()) - 1;
        return true;
    });
    if (ok)
        m_keep = QList<DesignRef>{DesignRef{path, index}};
    return ok;
}

// ---------------------------------------------------------------- DesignView

DesignView::DesignView(DesignScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent)
    , m_scene(scene) {
    setAcceptDrops(true);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setViewportUpdateMode(FullViewportUpdate);
    // Applies the millimetre-to-pixel transform for the initial zoom.
    setZoom(m_zoom);
    // Until the user scrolls, the page's top-left corner stays in view as the
    // window takes its size (a view scrolled to the middle of a tall page opens
    // on a blank area).
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_keepTopLeft = false; });
}

void DesignView::showPageTopLeft() {
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void DesignView::resizeEvent(QResizeEvent* e) {
    QGraphicsView::resizeEvent(e);
    if (m_keepTopLeft)
        showPageTopLeft();
}

void DesignView::showEvent(QShowEvent* e) {
    QGraphicsView::showEvent(e);
    if (m_keepTopLeft)
        showPageTopLeft();
}

void DesignView::setZoom(double zoom) {
    // The zoom is clamped to 0.5–6. The transform maps one millimetre to zoom × dpi / 25.4 pixels,
    // for example about 3.78 px at zoom 1 and 96 dpi.
    m_zoom = qBound(0.5, zoom, 6.0);
    const double s = m_zoom * logicalDpiX() / 25.4;
    setTransform(QTransform::fromScale(s, s));
    if (m_keepTopLeft)
        showPageTopLeft();
    // Rulers listen to viewChanged to redraw at the new scale.
    Q_EMIT viewChanged();
}

void DesignView::keyPressEvent(QKeyEvent* e) {
    const bool any = !m_scene->selectedItems().isEmpty();
    // Ctrl gives a fine step of 0.1 mm. Shift makes the arrows resize. With Shift but without Ctrl
    // the step is the grid step.
    const double step = (e->modifiers() & Qt::ControlModifier) ? 0.1 : 0;
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    auto along = [&](int sign, bool horizontal) {
        if (step > 0 || resize) {
            const double d = sign * (step > 0 ? step : m_scene->gridStep());
            m_scene->nudgeSelection(horizontal ? d : 0, horizontal ? 0 : d, resize);
            return;
        }
        // To the next point of the grid in that direction.
        const QList<ObjectItem*> items = m_scene->selectedObjectItems();
        if (items.isEmpty())
            return;
        const QRectF r = items.first()->objectRect();
        const double g = m_scene->gridStep() > 0 ? m_scene->gridStep() : 1;
        const double from = horizontal ? r.x() : r.y();
        // Example: g 5, x 12 gives 15 going right and 10 going left. At x exactly 10, the 1e-6
        // tolerance skips the current line, giving 15 or 5.
        const double to =
            sign > 0 ? (std::floor(from / g + 1e-6) + 1) * g : (std::ceil(from / g - 1e-6) - 1) * g;
        m_scene->nudgeSelection(horizontal ? to - from : 0, horizontal ? 0 : to - from, false);
    };
    // With nothing selected, every key goes to the base view.
    switch (any ? e->key() : 0) {
    case Qt::Key_Left:
        along(-1, true);
        return;
    case Qt::Key_Right:
        along(1, true);
        return;
    case Qt::Key_Up:
        along(-1, false);
        return;
    case Qt::Key_Down:
        along(1, false);
        return;
    case Qt::Key_Delete:
        m_scene->deleteSelection();
        return;
    default:
        QGraphicsView::keyPressEvent(e);
    }
}

void DesignView::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasFormat(QString::fromLatin1(kFieldMimeType)))
        e->acceptProposedAction();
    else
        e->ignore();
}

void DesignView::dragMoveEvent(QDragMoveEvent* e) {
    // Besides the field format, a drag is accepted only over a band, so the cursor shows where a
    // drop would fail.
    if (e->mimeData()->hasFormat(QString::fromLatin1(kFieldMimeType)) &&
        m_scene->bandAt(mapToScene(e->position().toPoint())))
        e->acceptProposedAction();
    else
        e->ignore();
}

void DesignView::dropEvent(QDropEvent* e) {
    // The payload is read as a UTF-8 expression. An empty payload, or a point outside any band,
    // rejects the drop.
    const QString expression = QString::fromUtf8(e->mimeData()->data(QString::fromLatin1(kFieldMimeType)));
    if (!expression.isEmpty() && m_scene->dropField(mapToScene(e->position().toPoint()), expression))
        e->acceptProposedAction();
    else
        e->ignore();
}

void DesignView::scrollContentsBy(int dx, int dy) {
    QGraphicsView::scrollContentsBy(dx, dy);
    // Rulers redraw on every scroll, since their ticks follow the viewport.
    Q_EMIT viewChanged();
}

void DesignView::wheelEvent(QWheelEvent* e) {
    // Any wheel turn ends the top-left pinning, zoom included.
    m_keepTopLeft = false;
    if (e->modifiers() & Qt::ControlModifier) {
        // Zooms in by 1.25 or out by 0.8, which is its inverse, on each notch. A Ctrl wheel turn
        // never scrolls.
        setZoom(m_zoom * (e->angleDelta().y() > 0 ? 1.25 : 0.8));
        return;
    }
    QGraphicsView::wheelEvent(e);
}

// ---------------------------------------------------------------- Ruler

Ruler::Ruler(Qt::Orientation orientation, DesignView* view, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_view(view) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(20);
    else
        setFixedWidth(24);
    connect(view, &DesignView::viewChanged, this, qOverload<>(&QWidget::update));
    // The rulers also repaint on rebuild, because band areas move when heights or band lists
    // change.
    connect(view->designScene(), &DesignScene::rebuilt, this, qOverload<>(&QWidget::update));
}

QSize Ruler::sizeHint() const {
    return m_orientation == Qt::Horizontal ? QSize(100, 20) : QSize(24, 100);
}

void Ruler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe9, 0xec, 0xf0));
    QFont f = font();
    f.setPointSizeF(6.5);
    p.setFont(f);
    const DesignScene* scene = m_view->designScene();
    // Maps a scene point through the view's viewport and global coordinates into this widget, so
    // the ticks line up although the ruler is a separate widget.
    auto toRuler = [&](QPointF scenePos) {
        const QPoint vp = m_view->mapFromScene(scenePos);
        return mapFromGlobal(m_view->viewport()->mapToGlobal(vp));
    };
    // Ticks from `origin` (scene mm) over `length` mm along the ruler.
    auto ticks = [&](double origin, double length) {
        const double perMm = m_view->transform().m11();
        // m11 is pixels per millimetre. Below 4 px/mm, ticks are drawn every 5 mm instead of every
        // millimetre.
        const int every = perMm >= 4 ? 1 : 5;
        for (int mm = 0; mm <= int(length + 1e-6); mm += every) {
            const QPoint at = m_orientation == Qt::Horizontal ? toRuler(QPointF(origin + mm, 0))
                                                              : toRuler(QPointF(0, origin + mm));
            // Ticks are 9 px long at each centimetre, 6 px at each half, and 3 px otherwise.
            // Labels at every 10 mm give the count in centimetres.
            const int len = mm % 10 == 0 ? 9 : mm % 5 == 0 ? 6 : 3;
            p.setPen(QColor(0x55, 0x5b, 0x66));
            if (m_orientation == Qt::Horizontal) {
                p.drawLine(at.x(), height() - len, at.x(), height());
                if (mm % 10 == 0)
                    p.drawText(QRect(at.x() + 2, 0, 30, height() - 6), Qt::AlignLeft | Qt::AlignVCenter,
                               QString::number(mm / 10));
            } else {
                p.drawLine(width() - len, at.y(), width(), at.y());
                // The vertical ruler skips the 0 label, which would sit against the band's title
                // strip.
                if (mm % 10 == 0 && mm > 0)
                    p.drawText(QRect(0, at.y() - 6, width() - 8, 12), Qt::AlignRight | Qt::AlignVCenter,
                               QString::number(mm / 10));
            }
        }
    };
    const Page& pg = scene->document()->layout().page;
    if (m_orientation == Qt::Horizontal) {
        const double content = pg.paperWidth() - pg.leftMargin - pg.rightMargin;
        // The horizontal ruler marks the printable width in white and counts from the left margin.
        const QPoint a = toRuler(QPointF(pg.leftMargin, 0)), b = toRuler(QPointF(pg.leftMargin + content, 0));
        p.fillRect(QRect(a.x(), 0, b.x() - a.x(), height()), Qt::white);
        ticks(pg.leftMargin, content);
    } else {
        // The vertical ruler restarts at 0 in each band's area, so it reads positions within the
        // band, the coordinates objects are stored in.
        for (const QRectF& area : scene->bandAreas()) {
            const QPoint a = toRuler(area.topLeft()), b = toRuler(area.bottomLeft());
            p.fillRect(QRect(0, a.y(), width(), b.y() - a.y()), Qt::white);
            ticks(area.top(), area.height());
        }
    }
    p.setPen(QColor(0xb0, 0xb6, 0xbf));
    if (m_orientation == Qt::Horizontal)
        p.drawLine(0, height() - 1, width(), height() - 1);
    else
        p.drawLine(width() - 1, 0, width() - 1, height());
}

void addUndoActions(QToolBar* bar, DesignDocument* document, QObject* parent) {
    // QUndoStack's actions enable themselves and update their text (the given prefix plus the
    // command's text) as the stack changes. `parent` owns them, and they use the platform's
    // standard shortcuts.
    QAction* undo = document->undoStack()->createUndoAction(parent, u"Deshacer"_s);
    undo->setObjectName(u"ActDeshacer"_s);
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = document->undoStack()->createRedoAction(parent, u"Rehacer"_s);
    redo->setObjectName(u"ActRehacer"_s);
    redo->setShortcut(QKeySequence::Redo);
    bar->addAction(undo);
    bar->addAction(redo);
}

} // namespace vt::report::ui
