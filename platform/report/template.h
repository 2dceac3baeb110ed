#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vt::report {

// A report template as plain data: a page, bands and the objects on them. Every
// length is in millimetres. The model knows nothing of datasets or painting, so
// a designer can edit it and save it back; fromXml(toXml(t)) == t, and toXml of
// a loaded file gives that file back byte for byte when it was written by toXml.

enum class Orientation { Portrait, Landscape };

struct Page {
    double width = 210;  // as designed in portrait, before the orientation turns it
    double height = 297; // 0: a continuous roll, as long as its content (counter tickets)
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;
    int columns = 1;      // data rows side by side (label sheets)
    double columnGap = 0; // between columns
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 8; // points

    bool isRoll() const { return height <= 0; }
    double paperWidth() const { return orientation == Orientation::Landscape && !isRoll() ? height : width; }
    double paperHeight() const { return orientation == Orientation::Landscape && !isRoll() ? width : height; }
    bool operator==(const Page&) const = default;
};

enum class ObjectKind { Text, Line, Box, Picture, Barcode, QrCode, PieChart };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    double x = 0, y = 0, width = 0,
           height = 0; // inside the band; a line runs from (x,y) to (x+width,y+height)

    // Text: the text with [expressions]; Barcode/QrCode: the value; Picture: a file name or a
    // field holding the picture's bytes or its file name (used when `file` is empty).
    QString text;
    QString format; // Text: "", "currency", "number:2", "date:dd/MMMM/yyyy"
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = false;
    QString fontFamily;  // empty: the page's
    double fontSize = 0; // 0: the page's
    bool bold = false;
    bool italic = false;
    QString frame;          // Text and Box: sides drawn, any of "ltrb"
    double lineWidth = 0.2; // Line, Box and frames

    QString file; // Picture: a file, relative to the installation folder unless absolute

    QString symbology = QStringLiteral("code128"); // Barcode: code128, code39, ean13, upca
    bool showText = true;                          // Barcode: the value under the bars
    QString level = QStringLiteral("L");           // QrCode: error correction L, M, Q, H
    int margin = 4;                                // QrCode: quiet zone in modules

    QString dataset;                // PieChart: the dataset of the slices
    QString labelField, valueField; // PieChart: the columns of label and value
    int maxSlices = 10;             // PieChart: the largest slices; the rest join "others"
    QString othersLabel = QStringLiteral("Otros");

    bool operator==(const ReportObject&) const = default;
};

enum class BandType {
    ReportTitle, // once, at the top of the first page
    PageHeader,  // at the top of every page
    DataHeader,  // inside a data band: before its first row
    GroupHeader, // inside a data band: where the value of `condition` changes
    Data,        // once per row of `dataset`; nested data bands are its details
    GroupFooter, // inside a data band: closes the group named by `group`
    DataFooter,  // inside a data band: after its last row
    PageFooter,  // at the bottom of every page
    Summary      // once, after everything else
};

struct Band {
    BandType type = BandType::Data;
    QString name;
    double height = 0;
    bool canGrow = false; // taller when a word-wrapped text needs it

    QString dataset;                // Data
    int rowLimit = 0;               // Data: at most this many rows; 0 for all
    QString masterField;            // Data nested in another: the master's column...
    QString detailField;            // ...that this band's column must equal
    bool printIfEmpty = false;      // Data: headers and footers even without rows
    QString condition;              // GroupHeader: the expression whose change starts a group
    QString group;                  // GroupFooter: the name of its group header
    bool repeatOnEveryPage = false; // DataHeader, GroupHeader: again at the top of each new page

    QList<ReportObject> objects;
    QList<Band> bands; // Data only: its headers, groups, details and footers

    bool operator==(const Band& o) const; // written out: a defaulted one cannot see through QList<Band>
};

struct Template {
    QString name;
    Page page;
    QList<Band> bands;

    bool operator==(const Template&) const = default;

    QByteArray toXml() const;
    // nullopt with a reason when the text is not a template.
    static std::optional<Template> fromXml(const QByteArray& xml, QString* error = nullptr);
};

// Reads a template file; nullopt with a reason when it is missing or unreadable.
std::optional<Template> loadTemplateFile(const QString& path, QString* error = nullptr);
// Writes a template file whole or not at all; false with the reason.
bool saveTemplateFile(const Template& t, const QString& path, QString* error = nullptr);

QString bandTypeName(BandType t);
QString objectKindName(ObjectKind k);

} // namespace vt::report
