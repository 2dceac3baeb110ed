/*
 * Prints prepared reports through Qt's printing system. SystemPrinters lists the system's printers
 * and prints on a named one, falling back to the default printer when that name is unknown.
 * printWithDialog does the same behind the print dialog and can cut the report down to the chosen
 * page range. Both paths end in printPages, which gives each page its own paper size with no
 * margins before painting it.
 */
#include "platform/report/ui/printing.h"

#include "platform/logging.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace vt::report::ui {

QStringList SystemPrinters::printerNames() const {
    return QPrinterInfo::availablePrinterNames();
}

QString SystemPrinters::defaultPrinter() const {
    return QPrinterInfo::defaultPrinterName();
}

bool SystemPrinters::print(const PreparedReport& report, const QString& printer, int copies, QString* error) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    QPrinter qp(info.isNull() ? QPrinterInfo::defaultPrinter() : info, QPrinter::HighResolution);
    // A copy count below 1 becomes 1.
    qp.setCopyCount(qMax(1, copies));
    qp.setDocName(u"Vorlim Tamberio 2"_s);
    return printPages(qp, report, error);
}

SystemPrinters& systemPrinters() {
    static SystemPrinters instance;
    return instance;
}

bool printPages(QPrinter& printer, const PreparedReport& report, QString* error) {
    // An empty report starts no job and counts as success.
    if (report.pages.isEmpty())
        return true;
    // Full page with zero margins puts the painter's origin at the paper's corner rather than at
    // the printable area's.
    printer.setFullPage(true);
    auto layoutFor = [](const QSizeF& size) {
        return QPageLayout(QPageSize(size, QPageSize::Millimeter), QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    };
    // The first page's layout must be set before begin() starts the job; each later page changes
    // the layout before newPage().
    printer.setPageLayout(layoutFor(report.pages.first().size));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = u"No se pudo imprimir en "_s + printer.printerName();
        qCWarning(lcReport) << "printer did not start:" << printer.printerName();
        return false;
    }
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            printer.setPageLayout(layoutFor(report.pages[i].size));
            printer.newPage();
        }
        report.paintPage(painter, i);
    }
    return painter.end();
}

bool printWithDialog(const PreparedReport& report, const QString& printerName, QWidget* parent) {
    if (report.pages.isEmpty())
        return false;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    QPrinter printer(info.isNull() ? QPrinterInfo::defaultPrinter() : info, QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    // The dialog numbers pages from 1 to the page count.
    dialog.setMinMax(1, int(report.pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A copy is cut down, so the caller's report keeps all its pages.
    PreparedReport chosen = report;
    // A to-page of 0 means through the last page. For pages 2 to 5 of 10, mid(1, 4) takes pages 2
    // to 5; a from-page past the to-page gives no pages, which prints nothing.
    if (printer.printRange() == QPrinter::PageRange) {
        const int from = qMax(1, printer.fromPage());
        const int to =
            printer.toPage() > 0 ? qMin(printer.toPage(), int(report.pages.size())) : report.pages.size();
        chosen.pages = report.pages.mid(from - 1, qMax(0, to - from + 1));
    }
    return printPages(printer, chosen);
}

bool printWithDialog(const Report& report, QWidget* parent) {
    return printWithDialog(report.prepared(), report.printerName(), parent);
}

} // namespace vt::report::ui
