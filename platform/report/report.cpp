/*
 * Holds one report: its template, its data sources, a printer choice and the last prepared result.
 * loadFromFile resets all of these except the sources, and finds the template even when the file
 * name's case differs. prepare fills m_prepared from the template and sources; print and the two
 * exports only use whatever prepare last produced. selectPrinter remembers a choice, or the name
 * of a missing printer, and print applies it, falling back to the list's default printer.
 * missingReferences and namesDataset both walk the template's band tree recursively.
 */
#include "platform/report/report.h"

#include "platform/logging.h"
#include "platform/report/engine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace vt::report {

namespace {
// One printer list for the whole process, not owned here; null until setPrinters is called.
PrinterList* g_printers = nullptr;
}

PrinterList* printers() {
    return g_printers;
}

void setPrinters(PrinterList* list) {
    g_printers = list;
}

// Returns `path` itself when it exists. Otherwise it returns the first file in the same directory
// whose name matches ignoring case, or the unchanged path. Only the file name is compared this
// way; the directory must match as written.
QString findFileIgnoringCase(const QString& path) {
    const QFileInfo fi(path);
    if (fi.exists())
        return path;
    const QDir dir = fi.absoluteDir();
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return path;
}

bool Report::loadFromFile(const QString& path) {
    // Everything is reset before reading, so a failed load leaves an empty report with one copy
    // rather than the previous one.
    m_template = Template();
    m_fileName.clear();
    m_prepared = PreparedReport();
    m_copies = 1;
    const QString actual = findFileIgnoringCase(path);
    if (!QFileInfo::exists(actual)) {
        qCDebug(lcReport) << "template not found, the report is empty:" << path;
        return false;
    }
    QString error;
    auto t = loadTemplateFile(actual, &error);
    if (!t) {
        qCWarning(lcReport) << "template not read, the report is empty:" << actual << error;
        return false;
    }
    m_template = std::move(*t);
    m_fileName = actual;
    return true;
}

bool Report::save(QString* error) const {
    // Saves to the file last loaded; a report that failed to load has no name and returns false.
    if (m_fileName.isEmpty()) {
        if (error)
            *error = u"El reporte no tiene nombre de archivo."_s;
        return false;
    }
    return saveTemplateFile(m_template, m_fileName, error);
}

void Report::setVariable(const QString& name, const QVariant& value) {
    m_sources.setVariable(name, value);
}

void Report::addDataset(DatasetPtr dataset) {
    m_sources.addDataset(std::move(dataset));
}

bool Report::selectPrinter(const QString& name, const PrinterList* list) {
    // A null list means the global one. An empty name or no list returns false and leaves the
    // current choice as it is.
    if (!list)
        list = printers();
    if (!list || name.isEmpty())
        return false;
    for (const QString& p : list->printerNames())
        if (p == name) {
            m_printer = p;
            m_missingPrinter.clear();
            return true;
        }
    // An unknown name is remembered for print's messages, and the earlier choice stays in use.
    m_missingPrinter = name;
    const QString inUse = m_printer.isEmpty() ? list->defaultPrinter() : m_printer;
    qCWarning(lcReport).noquote()
        << u"printer \"%1\" is not installed; the printer in use stays: \"%2\""_s.arg(name, inUse);
    return false;
}

void Report::prepare() {
    m_prepared = prepareReport(m_template, m_sources);
}

int Report::pagesToLayOut() const {
    return countPages(m_template, m_sources);
}

bool Report::print(int copies, PrinterList* list, QString* error) {
    if (!list)
        list = printers();
    // Checked before the printer list, so an empty report succeeds even when no list is installed.
    if (m_prepared.pages.isEmpty())
        return true; // an empty report prints nothing
    if (!list) {
        if (error)
            *error = u"No hay impresoras."_s;
        qCWarning(lcReport) << "no printer list installed";
        return false;
    }
    QString printer = m_printer;
    // An unset printer, or one no longer listed, falls back to the list's default.
    if (printer.isEmpty() || !list->printerNames().contains(printer))
        printer = list->defaultPrinter();
    if (printer.isEmpty()) {
        // Nothing to fall back on: say which printer was asked for rather than
        // hand the pages to no printer at all.
        if (error)
            *error = m_missingPrinter.isEmpty()
                         ? u"No hay una impresora predeterminada."_s
                         : u"La impresora \""_s + m_missingPrinter +
                               u"\" no está instalada y no hay una impresora predeterminada."_s;
        qCWarning(lcReport) << "no printer to print on; asked for:" << m_missingPrinter;
        return false;
    }
    if (!m_missingPrinter.isEmpty())
        qCWarning(lcReport).noquote()
            << u"printing on \"%1\" instead of \"%2\", which is not installed"_s.arg(printer,
                                                                                     m_missingPrinter);
    // Zero or negative means the report's own copy count, which is 1 after loading.
    const int n = copies > 0 ? copies : m_copies;
    qCDebug(lcReport) << "printing" << m_template.name << "on" << printer << n << "copies";
    return list->print(m_prepared, printer, n, error);
}

namespace {

// Adds what the band and its objects name that `sources` do not give; `master`
// is the dataset of the enclosing data band.
void collectMissing(const Band& b, const Sources& sources, const Dataset* master, QStringList& out) {
    const auto expressions = [&](const QString& text) {
        // Each unresolved part is added back inside brackets, e.g. [Foo].
        for (const QString& u : Expression(text, sources).unresolved())
            out.append(u'[' + u + u']');
    };
    const auto column = [&](const Dataset* ds, const QString& name, const QString& field) {
        // Only checked when the dataset exists and a field is named. A failure is reported as
        // Name."Field".
        if (ds && !field.isEmpty() && ds->column(field) < 0)
            out.append(name + u".\""_s + field + u'"');
    };
    // Non-data bands pass the enclosing dataset down. A data band checks its masterField against
    // that dataset and its detailField against its own.
    const Dataset* own = master;
    if (b.type == BandType::Data) {
        own = sources.dataset(b.dataset);
        if (!own)
            out.append(u"dataset "_s + b.dataset);
        column(master, master ? master->name() : QString(), b.masterField);
        column(own, b.dataset, b.detailField);
    }
    if (b.type == BandType::GroupHeader)
        expressions(b.condition);
    for (const ReportObject& o : b.objects) {
        switch (o.kind) {
        case ObjectKind::Text:
        case ObjectKind::Barcode:
        case ObjectKind::QrCode:
            expressions(o.text);
            break;
        case ObjectKind::Picture:
            // A picture's file expression is checked in place of its text when it has one.
            expressions(o.file.isEmpty() ? o.text : o.file);
            break;
        case ObjectKind::PieChart: {
            const Dataset* ds = sources.dataset(o.dataset);
            if (!ds)
                out.append(u"dataset "_s + o.dataset);
            column(ds, o.dataset, o.labelField);
            column(ds, o.dataset, o.valueField);
            break;
        }
        case ObjectKind::Line:
        case ObjectKind::Box:
            break;
        }
    }
    for (const Band& inner : b.bands)
        collectMissing(inner, sources, own, out);
}

} // namespace

namespace {

// True when the band, any of its objects or any nested band names the dataset, either directly or
// in a condition, text or file expression; the search stops at the first hit.
bool bandNames(const Band& b, const QString& name, const QRegularExpression& word) {
    const auto names = [&](const QString& text) { return !text.isEmpty() && word.match(text).hasMatch(); };
    if (b.dataset.compare(name, Qt::CaseInsensitive) == 0 || names(b.condition))
        return true;
    for (const ReportObject& o : b.objects)
        if (o.dataset.compare(name, Qt::CaseInsensitive) == 0 || names(o.text) || names(o.file))
            return true;
    for (const Band& inner : b.bands)
        if (bandNames(inner, name, word))
            return true;
    return false;
}

} // namespace

bool Report::namesDataset(const QString& name) const {
    // The name as a whole word before a field (DS."Campo") or closing an
    // aggregate (COUNT(<DS>)): DsTotalesPago is not DSTotalesPagos, nor a column
    // of the same name a dataset.
    const QRegularExpression word(u"(?<![\\w])"_s + QRegularExpression::escape(name) + u"(?=\\s*[.>])"_s,
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
    for (const Band& b : m_template.bands)
        if (bandNames(b, name, word))
            return true;
    return false;
}

QStringList Report::missingReferences() const {
    QStringList out;
    for (const Band& b : m_template.bands)
        collectMissing(b, m_sources, nullptr, out);
    // The first occurrence of each entry is kept, in the order of the bands.
    out.removeDuplicates();
    return out;
}

bool Report::exportPdf(const QString& path, QString* error) const {
    // Before prepare() there are no pages: the PDF is an empty A4 document and the CSV holds only
    // the byte-order mark.
    return m_prepared.writePdf(path, error);
}

bool Report::exportCsv(const QString& path, QString* error) const {
    return m_prepared.writeCsv(path, error);
}

void giveBackFreedMemory() {
#if defined(__GLIBC__)
    // On glibc, asks the allocator to hand free heap memory back to the system; elsewhere this
    // does nothing.
    malloc_trim(0);
#endif
}

} // namespace vt::report
