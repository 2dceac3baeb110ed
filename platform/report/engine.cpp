#include "platform/report/engine.h"

#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/symbols.h"
#include "platform/report/text_measure.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include "platform/money.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace vt::report {

QFont reportFont(const QString& family, double pointSize, bool bold, bool italic) {
    QFont f(family);
    f.setPointSizeF(pointSize > 0 ? pointSize : 8);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // No ligatures: a value copied from the PDF (a seal, a UUID) must be the
    // characters printed, "fi" as two letters.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

namespace {

constexpr double kMeasureDpi = 1200;
constexpr double kScreenDpi = 96;
constexpr double kEpsilon = 0.001;
// The smallest a text in a box of fixed size is set, against its designed size.
constexpr double kMinFitScale = 0.6;

// A text whose box does not grow (a single line, or a wrapped text in a band of
// fixed size) is set smaller, in steps, until its lines fit the box on every
// measuring device, down to kMinFitScale of its size; what still does not fit
// is cut at the box's edges when painted.
// The printer's and the screen's resolutions, as a text that must fit is tried on.
std::array<QImage, 2>& fitDevices() {
    thread_local std::array<QImage, 2> devices = [] {
        std::array<QImage, 2> out;
        const double dpis[] = {kMeasureDpi, kScreenDpi};
        for (int i = 0; i < 2; ++i) {
            out[i] = QImage(1, 1, QImage::Format_RGB32);
            out[i].setDotsPerMeterX(qRound(dpis[i] / 0.0254));
            out[i].setDotsPerMeterY(qRound(dpis[i] / 0.0254));
        }
        return out;
    }();
    return devices;
}

void fitTextToBox(PreparedObject& p, std::array<QImage, 2>& devices) {
    if (p.text.isEmpty() || p.rect.width() <= 0 || p.rect.height() <= 0)
        return;
    // A single line no wider than its characters at their widest, in a box as
    // tall as a line, fits as it is: most texts of a report are told so from
    // metrics kept per font, without laying them out.
    if (!p.wordWrap && !p.text.contains(u'\n')) {
        struct Metrics {
            QFontMetricsF fine; // at the printer's resolution
            double widest = 0;  // the widest character, millimetres, on any device
            double line = 0;    // a line's height, millimetres, on any device
        };
        thread_local QHash<QFont, Metrics> metrics;
        auto it = metrics.find(p.font);
        if (it == metrics.end()) {
            Metrics m{QFontMetricsF(p.font, &devices[0])};
            for (QImage& device : devices) {
                const QFontMetricsF fm(p.font, &device);
                const double pxPerMm = device.logicalDpiY() / 25.4;
                m.widest = qMax(m.widest, fm.maxWidth() / pxPerMm);
                m.line = qMax(m.line, fm.height() / pxPerMm);
            }
            it = metrics.insert(p.font, m);
        }
        if (it->line + 25.4 / kScreenDpi <= p.rect.height()) {
            const double length = double(p.text.size());
            if (length * it->widest < p.rect.width())
                return;
            // The printer's width, with a whole screen pixel more for every
            // character the screen may round up.
            const double fine = it->fine.horizontalAdvance(p.text) / (devices[0].logicalDpiX() / 25.4);
            if (fine + length * 25.4 / kScreenDpi < p.rect.width())
                return;
        }
    }
    const auto fits = [&p, &devices] {
        for (QImage& device : devices) {
            const double pxPerMm = device.logicalDpiY() / 25.4;
            const QRectF box(0, 0, p.rect.width() * pxPerMm, p.rect.height() * pxPerMm);
            const QRectF need = textBoundingRect(p, box, &device);
            if (need.width() > box.width() + kEpsilon * pxPerMm ||
                need.height() > box.height() + kEpsilon * pxPerMm)
                return false;
        }
        return true;
    };
    if (fits())
        return;
    const double designed = p.font.pointSizeF();
    for (double scale = 0.95; scale >= kMinFitScale - kEpsilon; scale -= 0.05) {
        p.font.setPointSizeF(designed * scale);
        if (fits())
            return;
    }
}

// The devices a wrapped text is measured on, each with a painter kept open on it.
class MeasureDevices {
public:
    MeasureDevices() {
        const double dpis[] = {kMeasureDpi, kScreenDpi};
        for (int i = 0; i < 2; ++i) {
            m_images[i] = QImage(1, 1, QImage::Format_RGB32);
            m_images[i].setDotsPerMeterX(qRound(dpis[i] / 0.0254));
            m_images[i].setDotsPerMeterY(qRound(dpis[i] / 0.0254));
        }
        for (int i = 0; i < 2; ++i)
            m_painters[i].begin(&m_images[i]);
    }
    ~MeasureDevices() {
        for (QPainter& p : m_painters)
            p.end();
    }
    // The width in millimetres of the text's widest word, the larger of the
    // printer's and the screen's; only words long enough to reach `width` at the
    // font's widest character are measured (0 when none is).
    double widestWord(const PreparedObject& p, double width) {
        double out = 0;
        for (int i = 0; i < 2; ++i) {
            const double pxPerMm = m_images[i].logicalDpiX() / 25.4;
            const QFontMetricsF fm(p.font, &m_images[i]);
            const double longest = width * pxPerMm / qMax(1.0, fm.maxWidth());
            qsizetype start = -1;
            for (qsizetype k = 0; k <= p.text.size(); ++k) {
                const bool space = k == p.text.size() || p.text.at(k).isSpace();
                if (!space && start < 0)
                    start = k;
                if (space && start >= 0) {
                    if (double(k - start) >= longest)
                        out = qMax(out, fm.horizontalAdvance(p.text.mid(start, k - start)) / pxPerMm);
                    start = -1;
                }
            }
        }
        return out;
    }
    // The height in millimetres of the text's lines in a box `width` mm wide: the
    // larger of the printer's and the screen's layouts.
    double height(const PreparedObject& p, double width) {
        double out = 0;
        for (int i = 0; i < 2; ++i) {
            const double pxPerMm = m_images[i].logicalDpiY() / 25.4;
            out = qMax(out, textBoundingRect(p, QRectF(0, 0, width * pxPerMm, 1e6), m_painters[i]).height() /
                                pxPerMm);
        }
        return out;
    }

private:
    std::array<QImage, 2> m_images;
    std::array<QPainter, 2> m_painters; // after the images: ended before they go
};

class Engine : public EvalContext {
public:
    Engine(const Template& t, const Sources& s, bool countOnly = false)
        : m_t(t)
        , m_src(s)
        , m_page(t.page)
        , m_countOnly(countOnly) {}

    PreparedReport run();

    int currentRow(const Dataset* ds) const override { return m_current.value(ds, 0); }
    QList<int> scopeRows(const Dataset* ds) const override;
    int pageNumber() const override { return int(m_out.pages.size()); }

private:
    struct Scope {
        const Dataset* ds;
        QList<int> rows;
    };

    void newPage();
    void placeFixed(const QList<const Band*>& bands);
    void placePageFooters();
    void flushColumns();
    void placeBand(const Band& b, bool columnar = false);
    QList<PreparedObject> renderObjects(const Band& b, double* height);
    void processData(const Band& b, QList<int> rows, bool topLevel);
    void processGroups(const Band& b, const Dataset* ds, int level, const QList<int>& rows, bool topLevel);
    QList<int> detailRows(const Band& detail, const Dataset* master, int masterRow);

    const Expression& expr(const QString& text);
    QString fontKey(const ReportObject& o) const;
    QFont fontFor(const ReportObject& o);
    double wrappedHeight(const PreparedObject& p, const ReportObject& o);
    void fitWordsToWidth(PreparedObject& p, const ReportObject& o);
    QImage loadPicture(const QString& file);
    double bottomLimit() const;

    const Template& m_t;
    const Sources& m_src;
    const Page& m_page;
    const bool m_countOnly; // pages only: every band at its own height, no object made
    QRectF m_content;
    double m_y = 0;
    double m_bodyTop = 0;
    int m_column = 0;
    double m_rowHeight = 0;
    double m_footerHeight = 0;
    bool m_fixed = false; // placing page headers or footers: never breaks a page
    PreparedReport m_out;
    QList<const Band*> m_titles, m_pageHeaders, m_pageFooters, m_summaries;
    QList<const Band*> m_repeat;
    QHash<const Dataset*, int> m_current;
    QList<Scope> m_scopes;
    QHash<QString, Expression> m_expressions;
    QHash<QString, QFont> m_fonts;
    QHash<const ReportObject*, QFont> m_objectFonts;
    QHash<QString, double> m_wrapped;   // text, box and font -> height of its wrapped lines
    QHash<QString, double> m_wordScale; // text, box and font -> size its longest word fits at
    std::unique_ptr<MeasureDevices> m_measure;
    QHash<QString, QImage> m_pictures;
    QHash<const Band*, QHash<QString, QList<int>>> m_detailIndex;
    const Band* m_csvBand = nullptr;
    const Band* m_csvHeader = nullptr;
    bool m_csvHeaderDone = false;
};

QList<int> Engine::scopeRows(const Dataset* ds) const {
    for (auto it = m_scopes.crbegin(); it != m_scopes.crend(); ++it)
        if (it->ds == ds)
            return it->rows;
    QList<int> all(ds ? ds->rowCount() : 0);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

const Expression& Engine::expr(const QString& text) {
    auto it = m_expressions.find(text);
    if (it == m_expressions.end())
        it = m_expressions.insert(text, Expression(text, m_src));
    return *it;
}

QString Engine::fontKey(const ReportObject& o) const {
    const QString family = o.fontFamily.isEmpty() ? m_page.fontFamily : o.fontFamily;
    const double size = o.fontSize > 0 ? o.fontSize : m_page.fontSize;
    return family + u'|' + QString::number(size) + u'|' + QChar(o.bold ? u'b' : u'-') +
           QChar(o.italic ? u'i' : u'-');
}

QFont Engine::fontFor(const ReportObject& o) {
    // Once per object of the template, then per font.
    auto own = m_objectFonts.constFind(&o);
    if (own != m_objectFonts.constEnd())
        return *own;
    const QString key = fontKey(o);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts.insert(key, reportFont(o.fontFamily.isEmpty() ? m_page.fontFamily : o.fontFamily,
                                            o.fontSize > 0 ? o.fontSize : m_page.fontSize, o.bold, o.italic));
    m_objectFonts.insert(&o, *it);
    return *it;
}

QImage Engine::loadPicture(const QString& file) {
    if (file.isEmpty())
        return {};
    auto it = m_pictures.find(file);
    if (it == m_pictures.end()) {
        const QString path = QDir::isAbsolutePath(file) ? file : vt::paths::path(file);
        QImage img(path);
        if (img.isNull())
            qCDebug(lcReport) << "picture not loaded:" << path;
        it = m_pictures.insert(file, img);
    }
    return *it;
}

double Engine::bottomLimit() const {
    return m_page.isRoll() ? 1e12 : m_content.bottom() - m_footerHeight;
}

double Engine::wrappedHeight(const PreparedObject& p, const ReportObject& o) {
    // A wrapped text is measured as a printer lays it out and as the screen's
    // preview does (whole pixels make its lines taller there), and gets the
    // larger of the two, so that no line is lost on either. The same words in
    // the same box measure the same: a family or a customer repeated on many
    // rows is measured once.
    QString key = p.text;
    key += QChar(0x1f);
    key += QString::number(o.width, 'g', 17);
    key += QChar(0x1f);
    key += QString::number(int(p.align)) + QString::number(int(p.valign));
    key += fontKey(o);
    auto it = m_wrapped.constFind(key);
    if (it == m_wrapped.constEnd()) {
        if (!m_measure)
            m_measure = std::make_unique<MeasureDevices>();
        it = m_wrapped.insert(key, m_measure->height(p, o.width));
    }
    return *it;
}

// A wrapped text breaks between words: where a word (a make such as
// "VOLKSWAGEN" in a narrow column) is wider than its box, the text is set
// smaller, in steps, until that word fits a line, down to kMinFitScale of its
// size; a word that does not fit even then breaks inside, so that none of it is cut.
void Engine::fitWordsToWidth(PreparedObject& p, const ReportObject& o) {
    QString key = p.text;
    key += QChar(0x1f);
    key += QString::number(o.width, 'g', 17);
    key += fontKey(o);
    auto it = m_wordScale.constFind(key);
    if (it == m_wordScale.constEnd()) {
        if (!m_measure)
            m_measure = std::make_unique<MeasureDevices>();
        const double designed = p.font.pointSizeF();
        double scale = 1;
        if (m_measure->widestWord(p, o.width) > o.width + kEpsilon) {
            for (double s = 0.95; s >= kMinFitScale - kEpsilon; s -= 0.05) {
                p.font.setPointSizeF(designed * s);
                if (m_measure->widestWord(p, o.width) <= o.width + kEpsilon) {
                    scale = s;
                    break;
                }
            }
            p.font.setPointSizeF(designed);
        }
        it = m_wordScale.insert(key, scale);
    }
    if (*it != 1)
        p.font.setPointSizeF(p.font.pointSizeF() * *it);
}

QList<PreparedObject> Engine::renderObjects(const Band& b, double* height) {
    *height = b.height;
    QList<PreparedObject> out;
    if (m_countOnly)
        return out;
    out.reserve(b.objects.size());
    for (const ReportObject& o : b.objects) {
        PreparedObject p;
        p.kind = o.kind;
        p.name = o.name;
        p.rect = QRectF(o.x, o.y, o.width, o.height);
        p.align = o.align;
        p.valign = o.valign;
        p.wordWrap = o.wordWrap;
        p.frame = o.frame;
        p.lineWidth = o.lineWidth;
        switch (o.kind) {
        case ObjectKind::Text:
            p.text = expr(o.text).evaluate(*this, o.format);
            p.font = fontFor(o);
            if (o.wordWrap && !p.text.isEmpty())
                fitWordsToWidth(p, o);
            if (b.canGrow && o.wordWrap && !p.text.isEmpty()) {
                const double h = wrappedHeight(p, o);
                if (h > p.rect.height())
                    p.rect.setHeight(h);
            } else {
                fitTextToBox(p, fitDevices());
            }
            break;
        case ObjectKind::Picture:
            if (!o.file.isEmpty()) {
                p.text = expr(o.file).evaluate(*this, {});
                p.picture = loadPicture(p.text);
            } else if (!o.text.isEmpty()) {
                const QVariant v = expr(o.text).value(*this);
                if (v.metaType().id() == QMetaType::QByteArray) {
                    p.picture = QImage::fromData(v.toByteArray());
                    p.text = u"(datos)"_s;
                } else {
                    p.text = expr(o.text).evaluate(*this, {});
                    p.picture = loadPicture(p.text);
                }
            }
            break;
        case ObjectKind::Barcode:
            p.text = expr(o.text).evaluate(*this, {});
            p.symbol = encodeBarcode(o.symbology, p.text);
            p.showText = o.showText;
            p.font = fontFor(o);
            break;
        case ObjectKind::QrCode:
            p.text = expr(o.text).evaluate(*this, {});
            p.symbol = encodeQrCode(p.text, o.level, o.margin);
            break;
        case ObjectKind::PieChart: {
            p.font = fontFor(o);
            const Dataset* ds = m_src.dataset(o.dataset);
            const int lc = ds ? ds->column(o.labelField) : -1;
            const int vc = ds ? ds->column(o.valueField) : -1;
            QList<PieSlice> slices;
            if (ds && vc >= 0)
                for (int r : scopeRows(ds)) {
                    const QVariant v = ds->value(r, vc);
                    const double d = v.metaType() == QMetaType::fromType<Money>()
                                         ? v.value<Money>().toDouble()
                                         : v.toDouble();
                    slices.append({lc >= 0 ? ds->value(r, lc).toString() : QString(), d});
                }
            std::stable_sort(slices.begin(), slices.end(),
                             [](const PieSlice& a, const PieSlice& b) { return a.value > b.value; });
            const int keep = qMax(1, o.maxSlices);
            if (slices.size() > keep) {
                double rest = 0;
                for (qsizetype i = keep; i < slices.size(); ++i)
                    rest += slices[i].value;
                slices.resize(keep);
                slices.append({o.othersLabel, rest});
            }
            p.slices = slices;
            break;
        }
        case ObjectKind::Line:
        case ObjectKind::Box:
            break;
        }
        out.append(std::move(p));
    }
    if (!b.canGrow)
        return out;
    // What lies under a text that grew moves down with it, so that nothing
    // prints over its last lines: an object whose top is at or below the
    // original bottom of a grown one, across the same width.
    QList<qsizetype> order(out.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype c) { return b.objects[a].y < b.objects[c].y; });
    auto span = [](const ReportObject& o) {
        return std::pair{qMin(o.x, o.x + o.width), qMax(o.x, o.x + o.width)};
    };
    for (qsizetype k = 0; k < order.size(); ++k) {
        const ReportObject& o = b.objects[order[k]];
        const auto [left, right] = span(o);
        const double top = qMin(o.y, o.y + o.height);
        double shift = 0;
        for (qsizetype j = 0; j < k; ++j) {
            const ReportObject& g = b.objects[order[j]];
            const double bottom = qMax(g.y, g.y + g.height);
            const double moved = out[order[j]].rect.normalized().bottom() - bottom;
            const auto [gl, gr] = span(g);
            if (moved > kEpsilon && bottom <= top + kEpsilon && gl < right - kEpsilon && left < gr - kEpsilon)
                shift = qMax(shift, moved);
        }
        out[order[k]].rect.translate(0, shift);
    }
    for (const PreparedObject& p : out)
        *height = qMax(*height, qMax(p.rect.top(), p.rect.bottom()));
    return out;
}

void Engine::flushColumns() {
    if (m_column > 0) {
        m_y += m_rowHeight;
        m_column = 0;
        m_rowHeight = 0;
    }
}

void Engine::placeBand(const Band& b, bool columnar) {
    if (!columnar)
        flushColumns();
    double h = 0;
    QList<PreparedObject> objs = renderObjects(b, &h);
    const bool startsRow = !columnar || m_column == 0;
    if (!m_fixed && startsRow && m_y + h > bottomLimit() + kEpsilon && m_y > m_bodyTop + kEpsilon) {
        newPage();
        objs = renderObjects(b, &h); // [Page#] has changed
    }
    double dx = m_content.left();
    if (columnar) {
        const int cols = qMax(1, m_page.columns);
        const double cw = (m_content.width() - m_page.columnGap * (cols - 1)) / cols;
        dx += m_column * (cw + m_page.columnGap);
    }
    PreparedPage& page = m_out.pages.last();
    for (PreparedObject& o : objs) {
        o.rect.translate(dx, m_y);
        page.objects.append(std::move(o));
    }
    if (!m_countOnly && ((&b == m_csvBand) || (&b == m_csvHeader && !m_csvHeaderDone))) {
        QList<const PreparedObject*> texts;
        for (qsizetype i = page.objects.size() - objs.size(); i < page.objects.size(); ++i)
            if (page.objects[i].kind == ObjectKind::Text)
                texts.append(&page.objects[i]);
        std::stable_sort(texts.begin(), texts.end(),
                         [](auto* a, auto* c) { return a->rect.left() < c->rect.left(); });
        QStringList row;
        for (auto* t : texts)
            row.append(t->text);
        m_out.tableRows.append(row);
        if (&b == m_csvHeader)
            m_csvHeaderDone = true;
    }
    if (columnar) {
        m_rowHeight = qMax(m_rowHeight, h);
        if (++m_column >= qMax(1, m_page.columns))
            flushColumns();
    } else {
        m_y += h;
    }
}

void Engine::placeFixed(const QList<const Band*>& bands) {
    const bool was = m_fixed;
    m_fixed = true;
    for (const Band* b : bands)
        placeBand(*b);
    m_fixed = was;
}

void Engine::placePageFooters() {
    flushColumns();
    if (!m_page.isRoll())
        m_y = m_content.bottom() - m_footerHeight;
    placeFixed(m_pageFooters);
}

void Engine::newPage() {
    if (!m_out.pages.isEmpty())
        placePageFooters();
    // A page holds about as many objects as the one before it: room for them at once.
    const qsizetype room = m_out.pages.isEmpty() ? 0 : m_out.pages.last().objects.size();
    m_out.pages.append(PreparedPage{QSizeF(m_page.paperWidth(), m_page.paperHeight()), {}});
    m_out.pages.last().objects.reserve(room);
    m_y = m_content.top();
    m_column = 0;
    m_rowHeight = 0;
    if (m_out.pages.size() == 1)
        placeFixed(m_titles);
    placeFixed(m_pageHeaders);
    placeFixed(m_repeat);
    m_bodyTop = m_y;
}

QList<int> Engine::detailRows(const Band& detail, const Dataset* master, int masterRow) {
    const Dataset* ds = m_src.dataset(detail.dataset);
    if (!ds)
        return {};
    const int mc = master ? master->column(detail.masterField) : -1;
    const int dc = ds->column(detail.detailField);
    if (detail.masterField.isEmpty() || detail.detailField.isEmpty() || mc < 0 || dc < 0) {
        QList<int> all(ds->rowCount());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    auto it = m_detailIndex.find(&detail);
    if (it == m_detailIndex.end()) {
        QHash<QString, QList<int>> index;
        for (int r = 0; r < ds->rowCount(); ++r)
            index[ds->value(r, dc).toString()].append(r);
        it = m_detailIndex.insert(&detail, index);
    }
    return it->value(master->value(masterRow, mc).toString());
}

void Engine::processData(const Band& b, QList<int> rows, bool topLevel) {
    const Dataset* ds = m_src.dataset(b.dataset);
    if (!ds) {
        qCDebug(lcReport) << "report" << m_t.name << "names a dataset it was not given:" << b.dataset;
        rows.clear();
    }
    if (b.rowLimit > 0 && rows.size() > b.rowLimit)
        rows.resize(b.rowLimit);
    if (rows.isEmpty() && !b.printIfEmpty)
        return;
    m_scopes.append({ds, rows});
    const qsizetype repeatMark = m_repeat.size();
    for (const Band& c : b.bands)
        if (c.type == BandType::DataHeader) {
            placeBand(c);
            if (c.repeatOnEveryPage)
                m_repeat.append(&c);
        }
    processGroups(b, ds, 0, rows, topLevel);
    m_repeat.resize(repeatMark);
    for (const Band& c : b.bands)
        if (c.type == BandType::DataFooter)
            placeBand(c);
    m_scopes.removeLast();
    m_current.remove(ds);
}

void Engine::processGroups(const Band& b, const Dataset* ds, int level, const QList<int>& rows,
                           bool topLevel) {
    const Band* header = nullptr;
    int seen = 0;
    for (const Band& c : b.bands)
        if (c.type == BandType::GroupHeader && seen++ == level) {
            header = &c;
            break;
        }
    if (!header) {
        const bool columnar = topLevel && m_page.columns > 1;
        for (int r : rows) {
            m_current[ds] = r;
            placeBand(b, columnar);
            for (const Band& c : b.bands)
                if (c.type == BandType::Data)
                    processData(c, detailRows(c, ds, r), false);
        }
        return;
    }
    const Expression& cond = expr(header->condition);
    qsizetype start = 0;
    while (start < rows.size()) {
        m_current[ds] = rows[start];
        const QString key = cond.evaluate(*this, {});
        qsizetype end = start + 1;
        while (end < rows.size()) {
            m_current[ds] = rows[end];
            if (cond.evaluate(*this, {}) != key)
                break;
            ++end;
        }
        const QList<int> run = rows.mid(start, end - start);
        m_scopes.append({ds, run});
        m_current[ds] = run.first();
        placeBand(*header);
        // A group that goes on over a page break starts the new page with its
        // header again (its column titles), after the data headers that repeat.
        const qsizetype repeatMark = m_repeat.size();
        if (header->repeatOnEveryPage)
            m_repeat.append(header);
        processGroups(b, ds, level + 1, run, topLevel);
        m_current[ds] = run.last();
        for (const Band& c : b.bands)
            if (c.type == BandType::GroupFooter && !header->name.isEmpty() &&
                c.group.compare(header->name, Qt::CaseInsensitive) == 0)
                placeBand(c);
        m_repeat.resize(repeatMark);
        m_scopes.removeLast();
        start = end;
    }
}

PreparedReport Engine::run() {
    if (m_t.bands.isEmpty())
        return {};
    m_content = QRectF(
        m_page.leftMargin, m_page.topMargin, m_page.paperWidth() - m_page.leftMargin - m_page.rightMargin,
        m_page.isRoll() ? 1e12 : m_page.paperHeight() - m_page.topMargin - m_page.bottomMargin);
    for (const Band& b : m_t.bands) {
        switch (b.type) {
        case BandType::ReportTitle:
            m_titles.append(&b);
            break;
        case BandType::PageHeader:
            m_pageHeaders.append(&b);
            break;
        case BandType::PageFooter:
            m_pageFooters.append(&b);
            m_footerHeight += b.height;
            break;
        case BandType::Summary:
            m_summaries.append(&b);
            break;
        case BandType::Data:
            if (!m_csvBand) {
                m_csvBand = &b;
                for (const Band& c : b.bands)
                    if (c.type == BandType::DataHeader) {
                        m_csvHeader = &c;
                        break;
                    }
            }
            break;
        default:
            break;
        }
    }
    newPage();
    for (const Band& b : m_t.bands)
        if (b.type == BandType::Data) {
            const Dataset* ds = m_src.dataset(b.dataset);
            QList<int> rows(ds ? ds->rowCount() : 0);
            std::iota(rows.begin(), rows.end(), 0);
            processData(b, rows, true);
        }
    for (const Band* s : m_summaries)
        placeBand(*s);
    placePageFooters();
    if (m_page.isRoll())
        m_out.pages.last().size.setHeight(m_y + m_page.bottomMargin);

    const QString total = QString::number(m_out.pages.size());
    for (PreparedPage& page : m_out.pages)
        for (PreparedObject& o : page.objects)
            if (o.kind == ObjectKind::Text && o.text.contains(kTotalPagesMark))
                o.text.replace(kTotalPagesMark, total);
    return std::move(m_out);
}

} // namespace

PreparedReport prepareReport(const Template& t, const Sources& sources) {
    Engine e(t, sources);
    return e.run();
}

int countPages(const Template& t, const Sources& sources) {
    Engine e(t, sources, true);
    return int(e.run().pages.size());
}

} // namespace vt::report
