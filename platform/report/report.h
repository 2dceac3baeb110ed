#pragma once

#include "platform/report/dataset.h"
#include "platform/report/expression.h"
#include "platform/report/prepared.h"
#include "platform/report/template.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace vt::report {

// The printers of the workstation: the system's list in the program, a fake in tests.
class PrinterList {
public:
    virtual ~PrinterList() = default;
    virtual QStringList printerNames() const = 0;
    // The printer used when none was chosen; empty when there is none.
    virtual QString defaultPrinter() const = 0;
    // Prints every page on `printer`, `copies` times, without asking; false with the reason.
    virtual bool print(const PreparedReport& report, const QString& printer, int copies, QString* error) = 0;
};

// The list in use (installed at start-up); nullptr when none was installed.
PrinterList* printers();
// Installs a list (not owned); nullptr removes it.
void setPrinters(PrinterList* list);

// What the preview offers on the prepared pages: editing them, the edit button
// without editing (greyed), or no edit button at all.
enum class PageEditing { Allowed, NotAllowed, NoButton };

// What a printing screen works with: a template loaded from its file, filled
// from the screen's datasets and variables, then shown, printed or exported.
//
//     vt::report::Report r;
//     r.selectPrinter(printerName);                 // counter documents only
//     r.loadFromFile(vt::paths::path(u"Reportes/NotaPI.vtr"_s));
//     r.setVariable(u"usuario"_s, nombre);
//     r.addDataset(std::make_shared<vt::report::SqlDataset>(u"DSQTicket"_s, &QTicket));
//     r.prepare();
//     r.print(copies);   // or vt::report::ui::preview(r, parent), r.exportPdf(path)
class Report {
public:
    // Reads the template. The file name is matched without regard to case. A
    // missing or unreadable file leaves an empty, unnamed report (it prints
    // nothing) and returns false; nothing is shown to the user. Loading sets one
    // copy again; variables, datasets and a selected printer stay.
    bool loadFromFile(const QString& path);
    // The file the template came from; empty when it was missing.
    QString fileName() const { return m_fileName; }
    const Template& layout() const { return m_template; }
    Template& layout() { return m_template; }
    // Writes the template back over the file it was loaded from (the designer's save).
    bool save(QString* error = nullptr) const;

    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const { return m_sources.variable(name); }
    void clearVariables() { m_sources.clearVariables(); }
    // A dataset under its own name; a later one of the same name replaces it.
    void addDataset(DatasetPtr dataset);
    void clearDatasets() { m_sources.clearDatasets(); }
    // The screen's datasets, ordered by name (what the designer lists).
    QList<const Dataset*> datasets() const { return m_sources.datasets(); }

    // Looks the name up in the printer list: when found it becomes the printer of
    // the next print and true is returned; otherwise the printer in use stays, and
    // the log (and print()'s error, when there is no printer in use) names the
    // printer that is missing.
    bool selectPrinter(const QString& name, const PrinterList* list = nullptr);
    // The chosen printer; empty for the list's default one.
    QString printerName() const { return m_printer; }
    void setCopies(int copies) { m_copies = qMax(1, copies); }
    // Whether the preview lets the user edit the prepared pages (allowed unless
    // the screen says otherwise); loading a template keeps it.
    void setPageEditing(PageEditing editing) { m_pageEditing = editing; }
    PageEditing pageEditing() const { return m_pageEditing; }
    int copies() const { return m_copies; }

    // Whether the loaded template names the dataset anywhere (a data band, a
    // chart, an expression): a screen reads the rows of those it prints alone.
    bool namesDataset(const QString& name) const;

    // What the template names that the datasets and variables given do not
    // provide (each prints empty): "[DS.\"Field\"]" or "[variable]" as written in
    // a text, "dataset DS" for a data band or chart, DS."Field" for a master,
    // detail or chart field. Empty when everything it prints is provided.
    QStringList missingReferences() const;

    // Lays the template out over the datasets and variables.
    void prepare();
    // The pages prepare() will lay out, at least (countPages(): no text is
    // measured, so a band that grows may add some); quick even for thousands.
    int pagesToLayOut() const;
    const PreparedReport& prepared() const { return m_prepared; }
    int pageCount() const { return int(m_prepared.pages.size()); }

    // Prints the prepared pages without a dialog on the chosen printer (the
    // default one when none was chosen). copies 0: the report's own count. With
    // no printer to print on, false with a reason naming the missing printer.
    bool print(int copies = 0, PrinterList* list = nullptr, QString* error = nullptr);
    bool exportPdf(const QString& path, QString* error = nullptr) const;
    bool exportCsv(const QString& path, QString* error = nullptr) const;
    QString toText() const { return m_prepared.toText(); }
    QImage pageImage(int page, double dpi = 150) const { return m_prepared.pageImage(page, dpi); }

private:
    Template m_template;
    QString m_fileName;
    Sources m_sources;
    PreparedReport m_prepared;
    QString m_printer;
    QString m_missingPrinter; // asked for by selectPrinter() but not installed
    int m_copies = 1;
    PageEditing m_pageEditing = PageEditing::Allowed;
};

// The existing file whose name matches `path` without regard to case; `path` itself
// when it exists or nothing matches.
QString findFileIgnoringCase(const QString& path);

// Hands the heap's free pages back to the system: called once a large report
// (its rows and pages) has been let go, so that what it held does not stay with
// the program.
void giveBackFreedMemory();

} // namespace vt::report
