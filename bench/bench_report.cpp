// Prepares a 2,000-row report of 50 pages and exports it to PDF, and prints how
// long each step took; then lays out the shipped "Ganancias" template (wrapped
// product names on growing rows, families as groups) over 60,000 products and
// prints the pages laid out a second. Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_report
#include "platform/money.h"
#include "platform/report/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace vt::report;

namespace {

// Builds a text object 5 high, set 0.5 down in its band; `x` and `w` place it across the page, and
// a missing format or alignment leaves the text unformatted and left-aligned.
ReportObject text(double x, double w, const QString& content, const QString& format = {},
                  HAlign align = HAlign::Left) {
    ReportObject o;
    o.x = x;
    o.y = 0.5;
    o.width = w;
    o.height = 5;
    o.text = content;
    o.format = format;
    o.align = align;
    return o;
}

Template benchTemplate() {
    Template t;
    t.name = u"Existencias"_s;
    t.page = Page{}; // A4, 10 mm margins
    Band header;
    header.type = BandType::PageHeader;
    header.height = 10;
    header.objects = {text(0, 120, u"Reporte de existencias"_s),
                      text(120, 70, u"[fecha]"_s, u"date:dd/MMMM/yyyy"_s)};
    Band footer;
    footer.type = BandType::PageFooter;
    footer.height = 7;
    // `[Page#]` and `[TotalPages#]` are filled in per page, right-aligned over the full 190 width.
    footer.objects = {text(0, 190, u"Página [Page#] de [TotalPages#]"_s, {}, HAlign::Right)};
    Band data;
    data.type = BandType::Data;
    data.dataset = u"DSExistencias"_s;
    data.height = 6.5; // 40 rows a page
    data.objects = {text(0, 20, u"[DSExistencias.\"id\"]"_s), text(20, 80, u"[DSExistencias.\"parte\"]"_s),
                    text(100, 20, u"[DSExistencias.\"existencia\"]"_s, u"number:2"_s, HAlign::Right),
                    text(120, 30, u"[DSExistencias.\"costo\"]"_s, u"currency"_s, HAlign::Right),
                    text(150, 40, u"[DSExistencias.\"fecha\"]"_s, u"date:dd/MM/yyyy"_s, HAlign::Right)};
    Band summary;
    summary.type = BandType::Summary;
    summary.height = 8;
    // Prints the total of the `costo` column over all rows, once at the end of the report.
    summary.objects = {text(120, 70, u"[SUM(<DSExistencias.\"costo\">)]"_s, u"currency"_s, HAlign::Right)};
    t.bands = {header, footer, data, summary};
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);

    // Builds 2,000 rows whose ids are padded to five digits (P00000 to P01999), with stock cycling
    // through i % 37 + 0.5 and a cost that grows by a fixed step per row.
    auto ds = std::make_shared<TableDataset>(
        u"DSExistencias"_s, QStringList{u"id"_s, u"parte"_s, u"existencia"_s, u"costo"_s, u"fecha"_s});
    for (int i = 0; i < 2000; ++i)
        ds->addRow({u"P%1"_s.arg(i, 5, 10, QChar(u'0')), u"Balata delantera cerámica modelo %1"_s.arg(i),
                    double(i % 37) + 0.5, QVariant::fromValue(vt::Money::fromUnits(123450 + i * 10000)),
                    u"2024-03-05 10:00:00"_s});

    // The temporary directory is removed when `dir` goes out of scope; each round overwrites the
    // same PDF.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"bench.pdf"_s);
    qint64 bestPrepare = -1, bestPdf = -1;
    int pages = 0;
    // Each of the five rounds uses a fresh Report. Preparing and exporting keep their best times
    // apart, and -1 marks "no time yet".
    for (int round = 0; round < 5; ++round) {
        Report r;
        r.layout() = benchTemplate();
        r.setVariable(u"fecha"_s, QDate(2024, 3, 5));
        r.addDataset(ds);
        QElapsedTimer timer;
        timer.start();
        r.prepare();
        const qint64 prepare = timer.nsecsElapsed() / 1000;
        timer.restart();
        // A failed export ends the run with status 1 before any timing is printed.
        if (!r.exportPdf(pdf)) {
            out << "PDF export failed\n";
            return 1;
        }
        const qint64 export_ = timer.nsecsElapsed() / 1000;
        // The page count comes from the last round; each round gets the same template and rows.
        pages = r.pageCount();
        bestPrepare = bestPrepare < 0 ? prepare : std::min(bestPrepare, prepare);
        bestPdf = bestPdf < 0 ? export_ : std::min(bestPdf, export_);
    }
    // A year of profits: 60,000 products sold in 40 families.
    auto ganancias = std::make_shared<TableDataset>(
        u"DSGanancias"_s, QStringList{u"codigo"_s, u"codparte"_s, u"producto"_s, u"vendidos"_s, u"total"_s,
                                      u"ganancia"_s, u"familianom"_s});
    // Families come from i / 1500, so the 60,000 rows form 40 consecutive runs of 1,500, FAMILIA
    // 00 to FAMILIA 39.
    for (int i = 0; i < 60000; ++i)
        ganancias->addRow(
            {u"P%1"_s.arg(i, 6, 10, QChar(u'0')), u"BAL-%1"_s.arg(i % 977),
             u"BALATA DELANTERA CERAMICA %1 CHEVROLET CHEVY %2"_s.arg(i % 313).arg(1994 + i % 30),
             double(1 + i % 9), QVariant::fromValue(vt::Money::fromUnits(1234500 + i * 100)),
             QVariant::fromValue(vt::Money::fromUnits(234500 + i * 10)),
             u"FAMILIA %1"_s.arg(i / 1500, 2, 10, QChar(u'0'))});
    // A one-row dataset passed to the template along with the product rows.
    auto empresa = std::make_shared<TableDataset>(
        u"DSDatosEmpresa"_s, QStringList{u"NombreEmpresa"_s, u"RazonSocial"_s, u"RFC"_s},
        QList<QVariantList>{{u"Refaccionaria"_s, u"Refaccionaria SA de CV"_s, u"XAXX010101000"_s}});
    qint64 bestLayout = -1;
    int layoutPages = 0;
    // Only prepare() is timed; loading the template file and adding the datasets stay outside the
    // timer.
    for (int round = 0; round < 3; ++round) {
        Report r;
        r.loadFromFile(QStringLiteral(VORLIM_SOURCE_DIR) + u"/templates/Ganancias.vtr"_s);
        r.addDataset(ganancias);
        r.addDataset(empresa);
        QElapsedTimer timer;
        timer.start();
        r.prepare();
        const qint64 us = timer.nsecsElapsed() / 1000;
        layoutPages = r.pageCount();
        bestLayout = bestLayout < 0 ? us : std::min(bestLayout, us);
    }
    // Pages a second is pages divided by seconds: for example, 1,000 pages in 500,000 µs gives
    // 2,000.
    out << "Ganancias, 60000 rows: " << layoutPages << " pages in " << bestLayout / 1000.0 << " ms, "
        << qRound(layoutPages / (bestLayout / 1e6)) << " pages a second (best of 3)\n";
    // The size is that of the PDF the last round wrote, in whole KiB.
    out << "rows 2000, pages " << pages << ", PDF " << QFileInfo(pdf).size() / 1024 << " KiB\n"
        << "prepare " << bestPrepare / 1000.0 << " ms, PDF " << bestPdf / 1000.0 << " ms, total "
        << (bestPrepare + bestPdf) / 1000.0 << " ms (best of 5)\n";
    return 0;
}
