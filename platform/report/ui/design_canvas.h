#pragma once

#include "platform/report/prepared.h"
#include "platform/report/ui/design_document.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <optional>

namespace vt::report::ui {

class DesignScene;

// Heights of the designer's own drawing, in millimetres.
inline constexpr double kBandTitleHeight = 5;
inline constexpr double kSceneMargin = 10;
// The mime type of a dataset field dragged onto the page: its [Dataset."Field"] text.
inline constexpr char kFieldMimeType[] = "application/x-vorlim-report-field";

// One band as the designer stacks it: a title strip, then the band's area at
// true scale. Dragging the bottom edge of the area changes the band's height.
class BandItem : public QGraphicsItem {
public:
    BandItem(DesignScene* scene, BandPath path, const Band& band, QRectF title, QRectF area);

    const BandPath& path() const { return m_path; }
    // The area objects sit in, in scene millimetres.
    QRectF area() const { return m_area; }
    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    bool nearBottom(const QPointF& pos) const;

    DesignScene* m_scene;
    BandPath m_path;
    QString m_caption;
    BandType m_type;
    QRectF m_title;
    QRectF m_area;
    bool m_resizing = false;
    double m_newHeight = 0;
};

// One object of a band, drawn by the report engine's own painting so that the
// page looks as it prints (expressions show as written). Selected objects show
// eight handles; the mouse moves them or, on a handle, resizes them.
class ObjectItem : public QGraphicsItem {
public:
    ObjectItem(DesignScene* scene, DesignRef ref, const ReportObject& object, const Page& page,
               QPointF origin);

    const DesignRef& ref() const { return m_ref; }
    // The object's box inside its band, in millimetres, as dragged so far.
    QRectF objectRect() const { return m_rect; }
    void setObjectRect(const QRectF& r);
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;

private:
    int handleAt(const QPointF& pos) const;
    QList<QPointF> handles() const;

    DesignScene* m_scene;
    DesignRef m_ref;
    ObjectKind m_kind;
    QRectF m_rect;    // x, y, width, height of the object (a line's width/height may be negative)
    QPointF m_origin; // the band area's top-left plus the page's left margin
    PreparedReport m_look;
    int m_handle = -1;
    bool m_dragging = false;
    QPointF m_press;
    QHash<ObjectItem*, QRectF> m_start;
};

// The page with its bands and objects, rebuilt from the document after each change.
class DesignScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit DesignScene(DesignDocument* doc, QObject* parent = nullptr);

    DesignDocument* document() const { return m_doc; }

    // A prepared page edited on this canvas: the document holds the page as one
    // band of the page's size, without title strips; `look` gives each object's
    // printed content (pictures, codes, charts) with the edits made to it. The
    // band itself can then be neither resized nor deleted.
    void setPreparedLook(std::function<PreparedObject(const ReportObject&)> look);
    bool isPreparedPage() const { return bool(m_look); }
    // What an object looks like on the canvas: as it prints on a prepared page,
    // else with sample content where the real one comes from data.
    PreparedObject lookOf(const ReportObject& o, const Page& page) const;
    // The strip above each band that names it (none on a prepared page).
    double titleHeight() const { return m_look ? 0.0 : kBandTitleHeight; }

    double gridStep() const { return m_grid; }
    void setGridStep(double mm) { m_grid = mm; }
    double snap(double mm) const;

    QList<DesignRef> selectedRefs() const;
    void selectRefs(const QList<DesignRef>& refs);
    QList<ObjectItem*> selectedObjectItems() const;
    ObjectItem* objectItem(const DesignRef& ref) const;
    BandItem* bandItem(const BandPath& path) const;
    // The band whose area holds the scene point; nullptr outside every band.
    BandItem* bandAt(const QPointF& scenePos) const;
    QRectF pageRect() const { return m_page; }
    // The band areas from top to bottom, for the vertical ruler.
    QList<QRectF> bandAreas() const;

    // Writes where the dragged items ended as one step; an object dropped on
    // another band moves into it.
    void commitGeometry(const QList<ObjectItem*>& items, const QString& text);
    void commitBandHeight(const BandPath& path, double height);
    // Arrow keys: moves (or with `resize`, sizes) the selected objects.
    void nudgeSelection(double dx, double dy, bool resize);
    void deleteSelection();
    // Adds a text object holding `expression` where a field was dropped.
    bool dropField(const QPointF& scenePos, const QString& expression);

    // The selection the next rebuild shows (after adding something).
    void keepSelection(const QList<DesignRef>& refs) { m_keep = refs; }
    // Rebuilds now rather than on the next turn of the event loop.
    void rebuildNow();

Q_SIGNALS:
    void rebuilt();

private:
    void scheduleRebuild();

    DesignDocument* m_doc;
    std::function<PreparedObject(const ReportObject&)> m_look;
    double m_grid = 1;
    QRectF m_page;
    bool m_pending = false;
    std::optional<QList<DesignRef>> m_keep; // selection to restore after the next rebuild
};

class DesignView : public QGraphicsView {
    Q_OBJECT
public:
    explicit DesignView(DesignScene* scene, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    DesignScene* designScene() const { return m_scene; }
    // Scrolls to the page's top-left corner.
    void showPageTopLeft();

Q_SIGNALS:
    void viewChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    DesignScene* m_scene;
    double m_zoom = 1.5;
    bool m_keepTopLeft = true; // until the user scrolls
};

// A ruler in millimetres beside the view: across, from the page's left margin
// (where objects' x counts from); down, from the top of each band.
class Ruler : public QWidget {
    Q_OBJECT
public:
    Ruler(Qt::Orientation orientation, DesignView* view, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Qt::Orientation m_orientation;
    DesignView* m_view;
};

// Adds to `bar` the undo and redo actions of `document` ("Deshacer", "Rehacer",
// with the usual keys), owned by `parent`.
void addUndoActions(QToolBar* bar, DesignDocument* document, QObject* parent);

} // namespace vt::report::ui
