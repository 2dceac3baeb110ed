/*
 * Turns a prepared report into output: a line-per-object text dump, painted pages, page images, a
 * PDF and a CSV of the table rows. paintPage is the one drawing path. pageImage and writePdf both
 * call it. It converts each object's millimetre rectangle to device units from the painting
 * device's logical DPI, then draws according to the object's kind. textBoundingRect measures with
 * the same alignment flags and wrap option that painting uses, so a text takes the same lines when
 * measured and when drawn. Both file writers go through QSaveFile, so the target file is replaced
 * only when commit succeeds.
 */
#include "platform/report/prepared.h"

#include "platform/report/text_measure.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>
#include <QTextStream>

#include <array>

using namespace Qt::StringLiterals;

namespace vt::report {

namespace {

// Writes a millimetre value with one decimal for toText. A small negative such as -0.04 rounds to
// "-0.0", which is turned into "0.0" so that expected texts never differ by a sign alone.
QString mm(double v) {
    QString s = QString::number(v, 'f', 1);
    if (s == u"-0.0")
        s = u"0.0"_s;
    return s;
}

QString quoted(const QString& s) {
    QString out = s;
    // Backslashes are escaped first, so the backslashes added for quotes and newlines are not
    // doubled again. For example a"b becomes "a\"b", and a text always stays on one line of the
    // dump.
    out.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'\n', u"\\n"_s);
    return u'"' + out + u'"';
}

// Combines both alignments into Qt flags, plus TextWordWrap or TextSingleLine, for the unwrapped
// drawText and boundingRect calls.
int alignFlags(const PreparedObject& o) {
    int f = 0;
    switch (o.align) {
    case HAlign::Left:
        f |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        f |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        f |= Qt::AlignRight;
        break;
    }
    switch (o.valign) {
    case VAlign::Top:
        f |= Qt::AlignTop;
        break;
    case VAlign::Center:
        f |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        f |= Qt::AlignBottom;
        break;
    }
    return f | (o.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

// A wrapped text breaks between words and, where one word is wider than its
// box, inside the word, so that no part of it is cut.
QTextOption wrappedTextOption(const PreparedObject& o) {
    // Only the alignment bits are kept; the wrap flags from alignFlags are masked off because the
    // wrap mode is set on the option itself.
    QTextOption option(Qt::Alignment(alignFlags(o) & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Given to slices in order and reused from the start past the eleventh slice (index modulo the
// array size).
const std::array<QColor, 11> kPieColours{{
    QColor(0x4e, 0x79, 0xa7),
    QColor(0xf2, 0x8e, 0x2b),
    QColor(0xe1, 0x57, 0x59),
    QColor(0x76, 0xb7, 0xb2),
    QColor(0x59, 0xa1, 0x4f),
    QColor(0xed, 0xc9, 0x48),
    QColor(0xb0, 0x7a, 0xa1),
    QColor(0xff, 0x9d, 0xa7),
    QColor(0x9c, 0x75, 0x5f),
    QColor(0xba, 0xb0, 0xac),
    QColor(0x7f, 0x7f, 0x7f),
}};

// Draws only the sides whose letters l, t, r, b appear in `sides`, in any order.
void drawFrame(QPainter& p, const QRectF& r, const QString& sides, double penPx) {
    if (sides.isEmpty())
        return;
    p.setPen(QPen(Qt::black, penPx));
    p.setBrush(Qt::NoBrush);
    if (sides.contains(u'l'))
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (sides.contains(u't'))
        p.drawLine(r.topLeft(), r.topRight());
    if (sides.contains(u'r'))
        p.drawLine(r.topRight(), r.bottomRight());
    if (sides.contains(u'b'))
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Maps the shape's unit box onto `area` by scaling each rect by sx and sy. A square shape uses the
// smaller factor on both axes and is centred: a 21x21 symbol in a 42x30 area gets factor 30/21, a
// 30x30 box starting 6 units from the left. An empty size returns before dividing by zero.
void drawSymbol(QPainter& p, const SymbolShape& s, QRectF area) {
    if (s.size.isEmpty())
        return;
    double sx = area.width() / s.size.width();
    double sy = area.height() / s.size.height();
    if (s.square) {
        sx = sy = qMin(sx, sy);
        area =
            QRectF(area.center().x() - s.size.width() * sx / 2, area.center().y() - s.size.height() * sy / 2,
                   s.size.width() * sx, s.size.height() * sy);
    }
    p.save();
    // Antialiasing is off so bar edges are not blended. save/restore gives the caller back its own
    // hints.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(area, Qt::white);
    for (const QRectF& r : s.rects)
        p.fillRect(QRectF(area.left() + r.x() * sx, area.top() + r.y() * sy, r.width() * sx, r.height() * sy),
                   Qt::black);
    p.restore();
}

void drawPie(QPainter& p, const PreparedObject& o, const QRectF& area, double scale) {
    double total = 0;
    for (const auto& s : o.slices)
        total += qMax(0.0, s.value);
    // The pie is a square at the left of the area, as tall as the area but at most half its width;
    // the legend fills the room to its right.
    const double side = qMin(area.height(), area.width() / 2);
    const QRectF pie(area.left(), area.top() + (area.height() - side) / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 0.2 * scale));
    // Angles are in sixteenths of a degree. Drawing starts at 90° (the top), and negative spans
    // run clockwise. Negative values count as zero. Values 1 and 3 give spans of -1440 and -4320,
    // a full circle. A zero total gives zero spans, so no slice is drawn.
    int start = 90 * 16;
    for (qsizetype i = 0; i < o.slices.size(); ++i) {
        const double v = qMax(0.0, o.slices[i].value);
        const int span = total > 0 ? -qRound(v / total * 360 * 16) : 0;
        p.setBrush(kPieColours[i % kPieColours.size()]);
        if (span != 0)
            p.drawPie(pie, start, span);
        start += span;
    }
    p.setFont(o.font);
    const double line = p.fontMetrics().height() * 1.2;
    const double box = p.fontMetrics().height() * 0.8;
    // The legend's lines are 1.2 font heights apart, with a swatch of 0.8 heights, and the whole
    // list is centred vertically in the area.
    double y = area.top() + (area.height() - line * o.slices.size()) / 2;
    const double x = pie.right() + 3 * scale;
    for (qsizetype i = 0; i < o.slices.size(); ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(kPieColours[i % kPieColours.size()]);
        p.drawRect(QRectF(x, y + (line - box) / 2, box, box));
        p.setPen(Qt::black);
        // A zero total shows every slice as 0.0%.
        const double pct = total > 0 ? qMax(0.0, o.slices[i].value) / total * 100 : 0;
        p.drawText(QRectF(x + box * 1.5, y, area.right() - x - box * 1.5, line),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   o.slices[i].label + u' ' + QString::number(pct, 'f', 1) + u'%');
        y += line;
    }
    p.restore();
}

} // namespace

QRectF textBoundingRect(const PreparedObject& o, const QRectF& box, QPaintDevice* device) {
    // The painter is opened only to measure, so the font metrics are those of that device's
    // resolution.
    QPainter p(device);
    return textBoundingRect(o, box, p);
}

// The same font, flags and wrap option that paintPage uses, so the measured height matches the
// drawn lines.
QRectF textBoundingRect(const PreparedObject& o, const QRectF& box, QPainter& p) {
    p.setFont(o.font);
    if (o.wordWrap)
        return p.boundingRect(box, o.text, wrappedTextOption(o));
    return p.boundingRect(box, alignFlags(o), o.text);
}

QString PreparedReport::toText() const {
    QString out;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const PreparedPage& pg = pages[i];
        // Pages are numbered from 1. Each object line gives kind, name ("-" when empty), top-left
        // and size in mm, then the text, the picture's pixel size or "empty", or each slice as
        // label=value with up to 12 significant digits.
        out += u"page "_s + QString::number(i + 1) + u' ' + mm(pg.size.width()) + u'x' +
               mm(pg.size.height()) + u'\n';
        for (const PreparedObject& o : pg.objects) {
            out += u"  "_s + objectKindName(o.kind) + u' ' + (o.name.isEmpty() ? u"-"_s : o.name) + u' ' +
                   mm(o.rect.left()) + u',' + mm(o.rect.top()) + u' ' + mm(o.rect.width()) + u'x' +
                   mm(o.rect.height());
            switch (o.kind) {
            case ObjectKind::Text:
            case ObjectKind::Barcode:
            case ObjectKind::QrCode:
                out += u' ' + quoted(o.text);
                break;
            case ObjectKind::Picture:
                out += u' ' + quoted(o.text) +
                       (o.picture.isNull() ? u" empty"_s
                                           : u' ' + QString::number(o.picture.width()) + u'x' +
                                                 QString::number(o.picture.height()) + u"px");
                break;
            case ObjectKind::PieChart:
                for (const auto& s : o.slices)
                    out += u' ' + quoted(s.label) + u'=' + QString::number(s.value, 'g', 12);
                break;
            case ObjectKind::Line:
            case ObjectKind::Box:
                break;
            }
            out += u'\n';
        }
    }
    return out;
}

void PreparedReport::paintPage(QPainter& p, int index) const {
    // An out-of-range index or a painter without a device draws nothing.
    if (index < 0 || index >= pages.size() || !p.device())
        return;
    // At 96 dpi this is about 3.78 device units per millimetre.
    const double scale = p.device()->logicalDpiX() / 25.4; // device units per millimetre
    auto px = [scale](const QRectF& r) {
        return QRectF(r.left() * scale, r.top() * scale, r.width() * scale, r.height() * scale);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedObject& o : pages[index].objects) {
        const QRectF r = px(o.rect);
        // Widths below 0.01 mm are raised to 0.01 mm before scaling.
        const double pen = qMax(0.01, o.lineWidth) * scale;
        switch (o.kind) {
        case ObjectKind::Text:
            if (!o.text.isEmpty()) {
                p.setFont(o.font);
                p.setPen(Qt::black);
                if (o.wordWrap)
                    p.drawText(r, o.text, wrappedTextOption(o));
                else
                    p.drawText(r, alignFlags(o), o.text);
            }
            // The frame is drawn after the text, on top of it.
            drawFrame(p, r, o.frame, pen);
            break;
        case ObjectKind::Line:
            // A line runs from its rect's top-left to its bottom-right corner. Flat caps end it
            // exactly at those points.
            p.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Box:
            // A box with no frame letters gets all four sides; otherwise only the named sides are
            // drawn.
            if (o.frame.isEmpty()) {
                p.setPen(QPen(Qt::black, pen));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            } else {
                drawFrame(p, r, o.frame, pen);
            }
            break;
        case ObjectKind::Picture:
            if (!o.picture.isNull()) {
                QSizeF s = o.picture.size();
                // The picture is scaled to fit inside the rect, keeping its aspect ratio, and is
                // centred.
                s.scale(r.size(), Qt::KeepAspectRatio);
                const QRectF target(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2,
                                    s.width(), s.height());
                p.drawImage(target, o.picture);
            }
            break;
        case ObjectKind::Barcode:
            if (o.symbol) {
                QRectF bars = r;
                // The readable text takes a one-font-height strip at the bottom, and the bars fill
                // the rest.
                if (o.showText) {
                    p.setFont(o.font);
                    const double th = p.fontMetrics().height();
                    bars.setBottom(r.bottom() - th);
                    p.setPen(Qt::black);
                    p.drawText(QRectF(r.left(), bars.bottom(), r.width(), th),
                               Qt::AlignHCenter | Qt::AlignTop, o.text);
                }
                drawSymbol(p, *o.symbol, bars);
            }
            break;
        case ObjectKind::QrCode:
            if (o.symbol)
                drawSymbol(p, *o.symbol, r);
            break;
        case ObjectKind::PieChart:
            drawPie(p, o, r, scale);
            break;
        }
    }
    p.restore();
}

QImage PreparedReport::pageImage(int index, double dpi) const {
    if (index < 0 || index >= pages.size())
        return {};
    // Texts are laid out to fit at the screen's resolution and above; below it
    // (a preview zoomed out) fonts no longer shrink in step and a wrapped text's
    // last line would fall outside its box. The page is drawn at the screen's
    // resolution and made smaller instead.
    constexpr double kLeastDpi = 96;
    // For example, 48 dpi on a 210 mm wide page renders 794 px wide at 96 dpi, then scales down to
    // ceil(210*48/25.4) = 397 px. The image still records the requested dpi.
    if (dpi < kLeastDpi) {
        const QSizeF size = pages[index].size * (dpi / 25.4);
        QImage img = pageImage(index, kLeastDpi)
                         .scaled(qMax(1, qCeil(size.width())), qMax(1, qCeil(size.height())),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        return img;
    }
    const QSizeF size = pages[index].size * (dpi / 25.4);
    // The image is at least 1x1 pixel, has no alpha, and is filled white before painting.
    QImage img(qMax(1, qCeil(size.width())), qMax(1, qCeil(size.height())), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, index);
    return img;
}

bool PreparedReport::writePdf(const QString& path, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // The writer and painter are scoped so that they finish writing into the save file before
        // it is committed.
        QPdfWriter pdf(&file);
        // paintPage derives its scale from the device's DPI, so at 600 dpi a millimetre is about
        // 23.6 units.
        pdf.setResolution(600);
        pdf.setCreator(u"Vorlim Tamberio 2"_s);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // With no pages, an A4 size is used and the document is empty. The first page is sized
        // before the painter opens; later pages are resized before newPage.
        const QSizeF first = pages.isEmpty() ? QSizeF(210, 297) : pages.first().size;
        pdf.setPageSize(QPageSize(first, QPageSize::Millimeter));
        QPainter painter(&pdf);
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                pdf.setPageSize(QPageSize(pages[i].size, QPageSize::Millimeter));
                pdf.newPage();
            }
            paintPage(painter, i);
        }
        painter.end();
    }
    // If commit fails, the existing file at `path` stays as it was and the error text is reported.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool PreparedReport::writeCsv(const QString& path, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray out("\xEF\xBB\xBF"); // a byte-order mark, so spreadsheets read the accents
    for (const QStringList& row : tableRows) {
        QStringList cells;
        for (QString c : row) {
            // A cell holding a comma, quote, CR or LF is wrapped in quotes with its inner quotes
            // doubled, so that say "hi", becomes "say ""hi"",".
            if (c.contains(u',') || c.contains(u'"') || c.contains(u'\n') || c.contains(u'\r'))
                c = u'"' + c.replace(u'"', u"\"\""_s) + u'"';
            cells.append(c);
        }
        // Rows are encoded as UTF-8 and each ends with CRLF.
        out += cells.join(u',').toUtf8() + "\r\n";
    }
    // A short write or a failed commit both report errorString, and the uncommitted save file is
    // discarded.
    if (file.write(out) != out.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vt::report
