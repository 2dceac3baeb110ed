#include "platform/report/report.h"

#include "platform/logging.h"
#include "platform/report/engine.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vt::report {

namespace {
PrinterList* g_printers = nullptr;
}

PrinterList* printers() {
    return g_printers;
}

void setPrinters(PrinterList* list) {
    g_printers = list;
}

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
    if (!list)
        list = printers();
    if (!list || name.isEmpty())
        return false;
    for (const QString& p : list->printerNames())
        if (p == name) {
            m_printer = p;
            return true;
        }
    qCDebug(lcReport) << "printer not installed, the one in use stays:" << name;
    return false;
}

void Report::prepare() {
    m_prepared = prepareReport(m_template, m_sources);
}

bool Report::print(int copies, PrinterList* list, QString* error) {
    if (!list)
        list = printers();
    if (m_prepared.pages.isEmpty())
        return true; // an empty report prints nothing
    if (!list) {
        if (error)
            *error = u"No hay impresoras."_s;
        qCWarning(lcReport) << "no printer list installed";
        return false;
    }
    QString printer = m_printer;
    if (printer.isEmpty() || !list->printerNames().contains(printer))
        printer = list->defaultPrinter();
    const int n = copies > 0 ? copies : m_copies;
    qCDebug(lcReport) << "printing" << m_template.name << "on" << printer << n << "copies";
    return list->print(m_prepared, printer, n, error);
}

bool Report::exportPdf(const QString& path, QString* error) const {
    return m_prepared.writePdf(path, error);
}

bool Report::exportCsv(const QString& path, QString* error) const {
    return m_prepared.writeCsv(path, error);
}

} // namespace vt::report
