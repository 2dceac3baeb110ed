#pragma once

#include "platform/report/template.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPaintDevice;
class QPainter;

namespace vt::report {

// The bars or modules of a barcode or QR code, in a box of `size` units.
struct SymbolShape {
    QSizeF size;
    QList<QRectF> rects;
    bool square = false; // keeps its proportions (QR); a linear code stretches
};

struct PieSlice {
    QString label;
    double value = 0;
};

// One object of a prepared page: its final text or content and its place in
// millimetres from the top-left corner of the paper.
struct PreparedObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;
    QString text; // Text: what prints; Barcode/QrCode: the value; Picture: where it came from
    QFont font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = false;
    QString frame;
    double lineWidth = 0.2;
    QImage picture;
    std::shared_ptr<const SymbolShape> symbol;
    bool showText = false;
    QList<PieSlice> slices;
};

struct PreparedPage {
    QSizeF size; // millimetres
    QList<PreparedObject> objects;
};

// The room a text object's lines take when laid out in `box` (in the units of
// `device`) as the pages are painted: one line, or wrapped between words and,
// for a word wider than the box, inside it.
QRectF textBoundingRect(const PreparedObject& o, const QRectF& box, QPaintDevice* device);

// A report after prepare(): pages ready to show, print or export.
struct PreparedReport {
    QList<PreparedPage> pages;
    // The rows of the first data band, each the texts of its objects from left to
    // right, preceded by its header's texts when it has one: what a CSV export writes.
    QList<QStringList> tableRows;

    // Every page and every object, one per line, with its place in millimetres:
    // what tests compare against their expected text.
    QString toText() const;
    // Paints a page; the painter's unit is one millimetre (the caller scales).
    void paintPage(QPainter& painter, int page) const;
    // A page as a picture at `dpi` dots per inch, on white.
    QImage pageImage(int page, double dpi) const;
    bool writePdf(const QString& path, QString* error = nullptr) const;
    bool writeCsv(const QString& path, QString* error = nullptr) const;
};

} // namespace vt::report
