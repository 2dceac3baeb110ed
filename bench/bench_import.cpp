// Times the spreadsheet import in add mode: generated rows of products (description,
// costs, prices, stock, family, make, model, years, codes) imported into the
// benchmark catalogue (bench/catalogue.h), in rows per second, and the reading of
// a generated Excel 97-2003 workbook of such rows.
// Run by hand on a copy of the kept catalogue (the rows are added to it):
//   ./bench_import --sqlite-file F --reuse [--rows N]
//   pg_virtualenv -t -i '--encoding=UTF8 --locale=C.UTF-8' ./bench_import --postgresql [--rows N]
#include "bench/catalogue.h"
#include "inventory/importacion.h"
#include "platform/errors.h"
#include "platform/xls_reader.h"
#include "tests/support/xls_writer.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;
using namespace inventory::importacion;

namespace {

QTextStream out(stdout);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = bench::intOption(args, u"--rows"_s, 20000);
    try {
        bench::Database bdb(args, out, false);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"catalogo.xls"_s);
        QList<QVariantList> cells{{u"Descripcion"_s, u"Costo"_s, u"Precio"_s, u"Precio2"_s, u"Existencia"_s,
                                   u"Familia"_s, u"Marca"_s, u"Modelo"_s, u"Anos"_s, u"Barras"_s, u"Original"_s,
                                   u"Minimo"_s, u"Maximo"_s}};
        // Few distinct texts (the workbook writer keeps them in one shared-string
        // record of 8 kB): 90 descriptions, the families, makes, models and 12 year
        // ranges; codes are numbers.
        QStringList anos;
        for (int i = 0; i < 12; ++i)
            anos << bench::yearRange();
        for (int i = 0; i < rows; ++i) {
            const auto& fam = bench::kFamilies[bench::pick(bench::kFamilies.size())];
            const double cost = 50 + bench::pick(5000) / 3.0;
            cells << QVariantList{QString(fam.noun + u' ' + bench::kQualifiers[bench::pick(3)]),
                                  cost,
                                  cost * 1.3,
                                  cost * 1.2,
                                  double(bench::pick(30)),
                                  fam.name,
                                  bench::kMakes[bench::pick(bench::kMakes.size())],
                                  bench::kModels[bench::pick(bench::kModels.size())],
                                  anos[bench::pick(anos.size())],
                                  double(7510000000000LL + i),
                                  double(900000 + i),
                                  1.0,
                                  10.0};
        }
        // The test suite's workbook writer makes workbooks of one FAT sector (about
        // 60 kB): a small one is written and read back to time the reading, and the
        // import runs on the whole sheet as the reader gives it.
        constexpr int kWritten = 120;
        QElapsedTimer t;
        vt::test::writeXls(path, {{u"Productos"_s, cells.mid(0, kWritten + 1)}});
        t.start();
        vt::xls::Workbook libro(path);
        const vt::xls::Sheet leida = libro.sheet(u"Productos"_s);
        const double read = t.nsecsElapsed() / 1e9 * rows / kWritten;
        vt::xls::Sheet hoja;
        hoja.name = leida.name;
        hoja.columns = leida.columns;
        hoja.rows = cells.mid(1);
        if (leida.rows.size() != kWritten || leida.rows.first() != hoja.rows.first())
            throw vt::BusinessError(u"the workbook read back differs from what was written"_s);
        const QList<std::pair<QString, QString>> porNombre{{u"TxtProducto"_s, u"Descripcion"_s},
                                                           {u"TxtCosto"_s, u"Costo"_s},
                                                           {u"txtprecio"_s, u"Precio"_s},
                                                           {u"txtprecio2"_s, u"Precio2"_s},
                                                           {u"txtexistencia"_s, u"Existencia"_s},
                                                           {u"txtfamilia"_s, u"Familia"_s},
                                                           {u"TxtMarca"_s, u"Marca"_s},
                                                           {u"TxtModelo"_s, u"Modelo"_s},
                                                           {u"TxtAnos"_s, u"Anos"_s},
                                                           {u"txtcodigobarras"_s, u"Barras"_s},
                                                           {u"TxtCodOriginal"_s, u"Original"_s},
                                                           {u"TxtMinimo"_s, u"Minimo"_s},
                                                           {u"txtmaximo"_s, u"Maximo"_s}};
        // (the boxes name columns by their place in the sheet)
        Columnas columnas;
        for (const auto& [caja, columna] : porNombre)
            columnas.insert(caja, hoja.column(columna));
        Importacion imp(bdb.db, hoja, columnas, Modo::Agregar);
        Importacion::Avisos avisos;
        int hechas = 0, fallos = 0;
        QString primerFallo;
        avisos.avance = [&](int, int n) { hechas = n; };
        avisos.fallo = [&](const QString& m) {
            if (fallos++ == 0)
                primerFallo = m;
        };
        t.restart();
        imp.ejecutar(avisos);
        const double run = t.nsecsElapsed() / 1e9;
        out << QStringLiteral("reading %6 rows of a workbook: %1 s (scaled from %7); imported %2 rows (%3 failed%4) in %5 s\n")
                   .arg(read, 0, 'f', 2)
                   .arg(hechas)
                   .arg(fallos)
                   .arg(fallos ? u", first: "_s + primerFallo : QString())
                   .arg(run, 0, 'f', 2)
                   .arg(rows)
                   .arg(kWritten);
        out << QStringLiteral("add mode: %1 rows/s (reading the workbook included: %2 rows/s)"
                              "   target >= 20,000 rows/s\n")
                   .arg(hechas / run, 0, 'f', 0)
                   .arg(hechas / (run + read), 0, 'f', 0);
        return 0;
    } catch (const vt::DbError& e) {
        out << "database error: " << e.text() << "\n" << e.statement() << "\n";
    } catch (const vt::BusinessError& e) {
        out << "stopped: " << e.message() << "\n";
    } catch (const std::exception& e) {
        out << "stopped: " << e.what() << "\n";
    }
    return 2;
}
