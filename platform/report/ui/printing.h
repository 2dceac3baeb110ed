#pragma once

#include "platform/report/report.h"

class QPrinter;
class QWidget;

namespace vt::report::ui {

// The workstation's printers as the print system lists them.
class SystemPrinters : public PrinterList {
public:
    QStringList printerNames() const override;
    QString defaultPrinter() const override;
    bool print(const PreparedReport& report, const QString& printer, int copies, QString* error) override;
};

// The program's one instance, for vt::report::setPrinters() at start-up.
SystemPrinters& systemPrinters();

// Paints every page on a printer already set up; each page keeps its own size.
bool printPages(QPrinter& printer, const PreparedReport& report, QString* error = nullptr);
// Shows the print dialog on the report's printer and prints what the user
// chose; false when cancelled or failed.
bool printWithDialog(const PreparedReport& report, const QString& printerName, QWidget* parent);
bool printWithDialog(const Report& report, QWidget* parent);

} // namespace vt::report::ui
