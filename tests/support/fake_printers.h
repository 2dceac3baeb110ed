#pragma once

#include "platform/report/report.h"

#include <QList>
#include <QStringList>

namespace vt::test {

// A printer list of made-up printers that records what is printed on them.
class FakePrinters : public vt::report::PrinterList {
public:
    struct Job {
        QString printer;
        int copies = 0;
        int pages = 0;
        QString text; // the prepared report as text
    };

    FakePrinters(QStringList names, QString defaultName)
        : m_names(std::move(names))
        , m_default(std::move(defaultName)) {}

    QStringList printerNames() const override { return m_names; }
    QString defaultPrinter() const override { return m_default; }
    bool print(const vt::report::PreparedReport& report, const QString& printer, int copies,
               QString* error) override;

    QList<Job> jobs;
    bool fail = false; // the next prints fail

private:
    QStringList m_names;
    QString m_default;
};

} // namespace vt::test
