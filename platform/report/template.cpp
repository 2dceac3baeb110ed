/*
 * Converts a Template to XML text and back, and reads and writes template files. Writer emits one
 * element per page, band and object, and leaves out attributes that equal a default-constructed
 * value, so fromXml fills them back in. Reader walks the XML with a stream reader. Before its
 * helpers read anything, the current element's attributes must be stored in `a`. It keeps only the
 * first problem it meets, and any problem rejects the whole template. Bands nest recursively on
 * both sides.
 */
#include "platform/report/template.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace vt::report {

namespace {

// One table serves both directions: names found here are parsed into types when reading, and types
// are turned back into names when writing.
const std::array<std::pair<BandType, QStringView>, 9> kBandNames{{
    {BandType::ReportTitle, u"reportTitle"},
    {BandType::PageHeader, u"pageHeader"},
    {BandType::DataHeader, u"dataHeader"},
    {BandType::GroupHeader, u"groupHeader"},
    {BandType::Data, u"data"},
    {BandType::GroupFooter, u"groupFooter"},
    {BandType::DataFooter, u"dataFooter"},
    {BandType::PageFooter, u"pageFooter"},
    {BandType::Summary, u"summary"},
}};

const std::array<std::pair<ObjectKind, QStringView>, 7> kObjectNames{{
    {ObjectKind::Text, u"text"},
    {ObjectKind::Line, u"line"},
    {ObjectKind::Box, u"box"},
    {ObjectKind::Picture, u"picture"},
    {ObjectKind::Barcode, u"barcode"},
    {ObjectKind::QrCode, u"qrcode"},
    {ObjectKind::PieChart, u"piechart"},
}};

// Linear search, case-sensitive; an unknown name gives nullopt so the reader can report it.
std::optional<BandType> bandTypeFromName(QStringView s) {
    for (const auto& [t, n] : kBandNames)
        if (n == s)
            return t;
    return std::nullopt;
}

std::optional<ObjectKind> objectKindFromName(QStringView s) {
    for (const auto& [k, n] : kObjectNames)
        if (n == s)
            return k;
    return std::nullopt;
}

// Lengths are kept to hundredths of a millimetre.
QString num(double v) {
    QString s = QString::number(v, 'f', 2);
    // Trailing zeros and a bare point are removed: 12.50 becomes "12.5" and 10.00 becomes "10".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    // A tiny negative value rounds to "-0.00", which is trimmed to "-0"; it is written as "0" so
    // that it reads the same as zero.
    if (s == u"-0")
        s = u"0"_s;
    return s;
}

QString boolText(bool b) {
    return b ? u"true"_s : u"false"_s;
}

// The return after the switch only covers values outside the enum.
QStringView alignName(HAlign a) {
    switch (a) {
    case HAlign::Left:
        return u"left";
    case HAlign::Center:
        return u"center";
    case HAlign::Right:
        return u"right";
    }
    return u"left";
}

QStringView valignName(VAlign a) {
    switch (a) {
    case VAlign::Top:
        return u"top";
    case VAlign::Center:
        return u"center";
    case VAlign::Bottom:
        return u"bottom";
    }
    return u"top";
}

// Writes into the caller's byte array, indented by two spaces per level.
class Writer {
public:
    explicit Writer(QByteArray* out)
        : w(out) {
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
    }

    void attr(QStringView name, const QString& value) { w.writeAttribute(name.toString(), value); }
    void attrIf(bool cond, QStringView name, const QString& value) {
        if (cond)
            attr(name, value);
    }

    // Position and size are always written. Each kind writes only the attributes it uses, and most
    // of those are skipped when they equal the defaults of `d`.
    void object(const ReportObject& o) {
        const ReportObject d;
        w.writeStartElement(objectKindName(o.kind));
        attrIf(!o.name.isEmpty(), u"name", o.name);
        attr(u"x", num(o.x));
        attr(u"y", num(o.y));
        attr(u"width", num(o.width));
        attr(u"height", num(o.height));
        switch (o.kind) {
        case ObjectKind::Text:
            attrIf(!o.format.isEmpty(), u"format", o.format);
            attrIf(o.align != d.align, u"align", alignName(o.align).toString());
            attrIf(o.valign != d.valign, u"valign", valignName(o.valign).toString());
            attrIf(o.wordWrap, u"wordWrap", boolText(o.wordWrap));
            attrIf(!o.fontFamily.isEmpty(), u"font", o.fontFamily);
            attrIf(o.fontSize > 0, u"fontSize", num(o.fontSize));
            attrIf(o.bold, u"bold", boolText(o.bold));
            attrIf(o.italic, u"italic", boolText(o.italic));
            attrIf(!o.frame.isEmpty(), u"frame", o.frame);
            // A text's line width is only written when it has a frame to draw.
            attrIf(!o.frame.isEmpty() && o.lineWidth != d.lineWidth, u"lineWidth", num(o.lineWidth));
            break;
        case ObjectKind::Line:
            attrIf(o.lineWidth != d.lineWidth, u"lineWidth", num(o.lineWidth));
            break;
        case ObjectKind::Box:
            attrIf(o.frame != d.frame, u"frame", o.frame);
            attrIf(o.lineWidth != d.lineWidth, u"lineWidth", num(o.lineWidth));
            break;
        case ObjectKind::Picture:
            attrIf(!o.file.isEmpty(), u"file", o.file);
            break;
        case ObjectKind::Barcode:
            // Symbology, level and the pie chart's dataset and fields are always written, even
            // when they are empty or have default values.
            attr(u"symbology", o.symbology);
            attrIf(o.showText != d.showText, u"showText", boolText(o.showText));
            attrIf(!o.fontFamily.isEmpty(), u"font", o.fontFamily);
            attrIf(o.fontSize > 0, u"fontSize", num(o.fontSize));
            break;
        case ObjectKind::QrCode:
            attr(u"level", o.level);
            attrIf(o.margin != d.margin, u"margin", QString::number(o.margin));
            break;
        case ObjectKind::PieChart:
            attr(u"dataset", o.dataset);
            attr(u"labelField", o.labelField);
            attr(u"valueField", o.valueField);
            attrIf(o.maxSlices != d.maxSlices, u"maxSlices", QString::number(o.maxSlices));
            attrIf(o.othersLabel != d.othersLabel, u"othersLabel", o.othersLabel);
            attrIf(!o.fontFamily.isEmpty(), u"font", o.fontFamily);
            attrIf(o.fontSize > 0, u"fontSize", num(o.fontSize));
            break;
        }
        // The text becomes the element's character content; an empty text leaves the element
        // empty.
        if (!o.text.isEmpty())
            w.writeCharacters(o.text);
        w.writeEndElement();
    }

    // Objects are written before nested bands. The reader appends each to its own list, so the
    // order within each list is kept.
    void band(const Band& b) {
        w.writeStartElement(u"band"_s);
        attr(u"type", bandTypeName(b.type));
        attrIf(!b.name.isEmpty(), u"name", b.name);
        attr(u"height", num(b.height));
        attrIf(b.canGrow, u"canGrow", boolText(b.canGrow));
        attrIf(!b.dataset.isEmpty(), u"dataset", b.dataset);
        attrIf(b.rowLimit > 0, u"rowLimit", QString::number(b.rowLimit));
        attrIf(!b.masterField.isEmpty(), u"masterField", b.masterField);
        attrIf(!b.detailField.isEmpty(), u"detailField", b.detailField);
        attrIf(b.printIfEmpty, u"printIfEmpty", boolText(b.printIfEmpty));
        attrIf(!b.condition.isEmpty(), u"condition", b.condition);
        attrIf(!b.group.isEmpty(), u"group", b.group);
        attrIf(b.repeatOnEveryPage, u"repeatOnEveryPage", boolText(b.repeatOnEveryPage));
        for (const auto& o : b.objects)
            object(o);
        for (const auto& c : b.bands)
            band(c);
        w.writeEndElement();
    }

    // The page element always carries its size, margins and font; only the orientation, columns
    // and column gap are optional.
    void report(const Template& t) {
        const Page d;
        const Page& p = t.page;
        w.writeStartDocument();
        w.writeStartElement(u"report"_s);
        attr(u"version", u"1"_s);
        attrIf(!t.name.isEmpty(), u"name", t.name);
        w.writeStartElement(u"page"_s);
        attr(u"width", num(p.width));
        attr(u"height", num(p.height));
        attrIf(p.orientation == Orientation::Landscape, u"orientation", u"landscape"_s);
        attr(u"leftMargin", num(p.leftMargin));
        attr(u"topMargin", num(p.topMargin));
        attr(u"rightMargin", num(p.rightMargin));
        attr(u"bottomMargin", num(p.bottomMargin));
        attrIf(p.columns != d.columns, u"columns", QString::number(p.columns));
        attrIf(p.columnGap != d.columnGap, u"columnGap", num(p.columnGap));
        attr(u"font", p.fontFamily);
        attr(u"fontSize", num(p.fontSize));
        w.writeEndElement();
        for (const auto& b : t.bands)
            band(b);
        w.writeEndElement();
        w.writeEndDocument();
    }

    QXmlStreamWriter w;
};

constexpr int kMaxBandDepth = 64;

// `a` holds the attributes of the element just entered. Every readNextStartElement must be
// followed by storing them before object() or band() runs, because those read only from `a`.
class Reader {
public:
    explicit Reader(const QByteArray& xml)
        : r(xml) {}

    QString error;

    // A missing attribute gives the fallback; a present but empty one gives an empty string.
    QString s(QStringView name, const QString& fallback = {}) const {
        return a.hasAttribute(name.toString()) ? a.value(name.toString()).toString() : fallback;
    }
    // An unparsable number records an error but still returns what Qt's conversion gives, 0.
    double d(QStringView name, double fallback) {
        if (!a.hasAttribute(name.toString()))
            return fallback;
        bool ok = false;
        const double v = a.value(name.toString()).toDouble(&ok);
        if (!ok)
            fail(u"valor no numérico en "_s + name.toString());
        return v;
    }
    int i(QStringView name, int fallback) {
        if (!a.hasAttribute(name.toString()))
            return fallback;
        bool ok = false;
        const int v = a.value(name.toString()).toInt(&ok);
        if (!ok)
            fail(u"valor no entero en "_s + name.toString());
        return v;
    }
    // Only "true" or "1" count as true; any other present value is false and records no error.
    bool b(QStringView name, bool fallback) const {
        if (!a.hasAttribute(name.toString()))
            return fallback;
        const auto v = a.value(name.toString());
        return v == u"true" || v == u"1";
    }
    // Only the first reason is kept, so later failures do not hide the original one.
    void fail(const QString& why) {
        if (error.isEmpty())
            error = why;
    }

    // Every attribute is read whatever the kind, with a fresh ReportObject's values as fallbacks.
    // The element text is read up to the end tag, and a child element inside it makes the stream
    // reader fail.
    ReportObject object(ObjectKind kind) {
        ReportObject o;
        o.kind = kind;
        o.name = s(u"name");
        o.x = d(u"x", 0);
        o.y = d(u"y", 0);
        o.width = d(u"width", 0);
        o.height = d(u"height", 0);
        o.format = s(u"format");
        const auto al = s(u"align");
        o.align = al == u"center" ? HAlign::Center : al == u"right" ? HAlign::Right : HAlign::Left;
        const auto va = s(u"valign");
        o.valign = va == u"center" ? VAlign::Center : va == u"bottom" ? VAlign::Bottom : VAlign::Top;
        o.wordWrap = b(u"wordWrap", false);
        o.fontFamily = s(u"font");
        o.fontSize = d(u"fontSize", 0);
        o.bold = b(u"bold", false);
        o.italic = b(u"italic", false);
        o.frame = s(u"frame", o.frame);
        o.lineWidth = d(u"lineWidth", o.lineWidth);
        o.file = s(u"file");
        o.symbology = s(u"symbology", o.symbology);
        o.showText = b(u"showText", o.showText);
        o.level = s(u"level", o.level);
        o.margin = i(u"margin", o.margin);
        o.dataset = s(u"dataset");
        o.labelField = s(u"labelField");
        o.valueField = s(u"valueField");
        o.maxSlices = i(u"maxSlices", o.maxSlices);
        o.othersLabel = s(u"othersLabel", o.othersLabel);
        o.text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        return o;
    }

    Band band() {
        // Bands nest by recursion here and wherever a template is used: a file
        // nested deeper than any report needs is refused as unreadable.
        if (++m_depth > kMaxBandDepth) {
            fail(u"bandas anidadas a más de %1 niveles"_s.arg(kMaxBandDepth));
            // Raising the error stops the stream reader, so every enclosing loop ends and the
            // template is rejected.
            r.raiseError(error);
            return {};
        }
        // Restores the depth when this band returns, so sibling bands start again from their
        // parent's level.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        Band bd;
        const auto type = bandTypeFromName(s(u"type"));
        if (!type)
            fail(u"tipo de banda desconocido: "_s + s(u"type"));
        // An unknown type is recorded as an error, but parsing continues with a Data band.
        bd.type = type.value_or(BandType::Data);
        bd.name = s(u"name");
        bd.height = d(u"height", 0);
        bd.canGrow = b(u"canGrow", false);
        bd.dataset = s(u"dataset");
        bd.rowLimit = i(u"rowLimit", 0);
        bd.masterField = s(u"masterField");
        bd.detailField = s(u"detailField");
        bd.printIfEmpty = b(u"printIfEmpty", false);
        bd.condition = s(u"condition");
        bd.group = s(u"group");
        bd.repeatOnEveryPage = b(u"repeatOnEveryPage", false);
        // Ends at this band's end tag. A nested band() consumes its own end tag, so the loop
        // continues with the next sibling.
        while (r.readNextStartElement()) {
            a = r.attributes();
            if (r.name() == u"band") {
                bd.bands.append(band());
            } else if (const auto k = objectKindFromName(r.name())) {
                bd.objects.append(object(*k));
            } else {
                fail(u"elemento desconocido: "_s + r.name().toString());
                // The unknown element is skipped together with all its children.
                r.skipCurrentElement();
            }
        }
        return bd;
    }

    std::optional<Template> report() {
        Template t;
        // The root element must be `report`; its version attribute is not read.
        if (!r.readNextStartElement() || r.name() != u"report") {
            error = u"no es una plantilla de reporte"_s;
            return std::nullopt;
        }
        a = r.attributes();
        t.name = s(u"name");
        while (r.readNextStartElement()) {
            a = r.attributes();
            if (r.name() == u"page") {
                Page& p = t.page;
                // Absent page attributes keep the current values, which are the defaults unless an
                // earlier page element set them.
                p.width = d(u"width", p.width);
                p.height = d(u"height", p.height);
                p.orientation =
                    s(u"orientation") == u"landscape" ? Orientation::Landscape : Orientation::Portrait;
                p.leftMargin = d(u"leftMargin", p.leftMargin);
                p.topMargin = d(u"topMargin", p.topMargin);
                p.rightMargin = d(u"rightMargin", p.rightMargin);
                p.bottomMargin = d(u"bottomMargin", p.bottomMargin);
                // A column count below 1, or one written as 0, becomes 1.
                p.columns = qMax(1, i(u"columns", p.columns));
                p.columnGap = d(u"columnGap", p.columnGap);
                p.fontFamily = s(u"font", p.fontFamily);
                p.fontSize = d(u"fontSize", p.fontSize);
                // The page element's children are not read.
                r.skipCurrentElement();
            } else if (r.name() == u"band") {
                t.bands.append(band());
            } else {
                fail(u"elemento desconocido: "_s + r.name().toString());
                r.skipCurrentElement();
            }
        }
        // A stream error, such as malformed XML or the raised depth error, becomes the reason
        // unless one was already recorded.
        if (r.hasError())
            fail(r.errorString());
        if (!error.isEmpty())
            return std::nullopt;
        return t;
    }

    QXmlStreamReader r;
    QXmlStreamAttributes a;
    int m_depth = 0;
};

} // namespace

// Nested bands are compared by recursion, element by element, after the sizes are checked.
bool Band::operator==(const Band& o) const {
    if (type != o.type || name != o.name || height != o.height || canGrow != o.canGrow ||
        dataset != o.dataset || rowLimit != o.rowLimit || masterField != o.masterField ||
        detailField != o.detailField || printIfEmpty != o.printIfEmpty || condition != o.condition ||
        group != o.group || repeatOnEveryPage != o.repeatOnEveryPage || objects != o.objects ||
        bands.size() != o.bands.size())
        return false;
    for (qsizetype i = 0; i < bands.size(); ++i)
        if (!(bands[i] == o.bands[i]))
            return false;
    return true;
}

// Gives an empty name for a type not in the table.
QString bandTypeName(BandType t) {
    for (const auto& [k, n] : kBandNames)
        if (k == t)
            return n.toString();
    return {};
}

QString objectKindName(ObjectKind k) {
    for (const auto& [kk, n] : kObjectNames)
        if (kk == k)
            return n.toString();
    return {};
}

QByteArray Template::toXml() const {
    QByteArray out;
    Writer w(&out);
    w.report(*this);
    return out;
}

// The reason is written only when parsing fails and the caller asked for it.
std::optional<Template> Template::fromXml(const QByteArray& xml, QString* error) {
    Reader r(xml);
    auto t = r.report();
    if (!t && error)
        *error = r.error;
    return t;
}

// An open failure reports Qt's file error, and a parse failure reports the reader's reason.
std::optional<Template> loadTemplateFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    return Template::fromXml(f.readAll(), error);
}

bool saveTemplateFile(const Template& t, const QString& path, QString* error) {
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and commit() replaces the target, so a failed write
    // leaves the old file unchanged.
    if (!f.open(QIODevice::WriteOnly) || f.write(t.toXml()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace vt::report
