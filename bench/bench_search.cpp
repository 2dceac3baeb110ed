// Builds a catalogue of 200,000 products and 400,000 further applications and
// times the catalogue searches of the sale screen and the product search dialog,
// through the indexes and as plain scans. Run by hand:
//   ./bench_search                      (SQLite, a temporary file)
//   pg_virtualenv -i '--encoding=UTF8 --locale=C.UTF-8' ./bench_search --postgresql
//   (--pg-database NAME keeps the built catalogue for later runs with --reuse)
// Options: --products N, --applications N, --runs N, --sqlite-file PATH (kept),
// --reuse (with --sqlite-file: time an existing file without building it again),
// --only TEXT (the searches whose name holds TEXT), --no-plain (skip the scans),
// --keep-database (PostgreSQL: the database is left for a look at its plans).
#include "bench/catalogue.h"
#include "inventory/product_search.h"
#include "platform/db/connection.h"
#include "platform/db/lista_paginada.h"
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;
using inventory::ProductFilter;
using inventory::ProductSearch;
using inventory::VehicleFilter;

namespace {

QTextStream out(stdout);

int count(QSqlQuery& q) {
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// The rows a grid reads when its query is set (QSqlQueryModel's first batch).
constexpr int kFirstBatch = 255;

struct Case {
    QString name;
    std::function<QSqlQuery(const ProductSearch&, int)> run;
    // The dialog's searches: their filter. The dialog reads its first page alone,
    // so that is what "screen" times for them.
    std::function<ProductFilter(int)> filter = {};
    // The sale screen's searches: their statement as its grid reads it, a page
    // at a time, so that "screen" times its first page.
    std::function<ProductSearch::Statement(const ProductSearch&, int)> page = {};
};

// A case of the sale screen: the whole search and the statement its grid pages.
Case saleCase(const QString& name, std::function<ProductSearch::Statement(const ProductSearch&, int)> page,
              std::function<QSqlQuery(const ProductSearch&, int)> run) {
    return Case{name, std::move(run), {}, std::move(page)};
}

// A case of the search dialog over the filter `f` makes for run i.
Case dialogCase(const QString& name, std::function<ProductFilter(int)> f) {
    return Case{name, [f](const ProductSearch& s, int i) { return *s.search(f(i)); }, f};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, int fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int runs = option(u"--runs"_s, 31);

    try {
        bench::Database bdb(args, out);
        bdb.keep = bdb.keep || args.contains(u"--keep-database"_s);
        QSqlDatabase db = bdb.db;
        const bench::Catalogue& c = bdb.catalogue;
        using bench::kFamilies;
        using bench::kModels;
        using bench::kQualifiers;
        using bench::median;

        auto at = [&](const QStringList& list, int i) { return list[(i * 7919) % list.size()]; };
        auto vehicle = [&](int i) {
            VehicleFilter f;
            f.modelo = c.makeModel[(i * 31) % c.makeModel.size()].second;
            f.ano = QString::number(95 + i % 5).right(2);
            f.descripcion = u"bal"_s;
            return f;
        };
        auto freeWords = [&](int i) -> QString {
            return kFamilies[i % kFamilies.size()].noun.section(u' ', 0, 0) + u' ' +
                   kQualifiers[(i * 3) % kQualifiers.size()].section(u' ', 0, 0) + u' ' +
                   kModels[i % kModels.size()] + u" 2010"_s;
        };
        auto yearAlone = [] {
            VehicleFilter f;
            f.ano = u"2004"_s;
            return f;
        };
        auto familyAlone = [](int i) {
            VehicleFilter f;
            f.familia = 1 + i % kFamilies.size();
            return f;
        };
        auto wordsCase = [](const QString& name, const QString& words) {
            return saleCase(
                name, [words](const ProductSearch& s, int) { return *s.byWordsStatement(words); },
                [words](const ProductSearch& s, int) { return *s.byWords(words); });
        };
        const QList<Case> cases = {
            saleCase(
                u"code, exact (sale screen)"_s,
                [&](const ProductSearch& s, int i) {
                    return s.byCodeStatement(at(c.codes, i).toLower(), true);
                },
                [&](const ProductSearch& s, int i) { return s.byCode(at(c.codes, i).toLower(), true); }),
            saleCase(
                u"barcode (sale screen, contains mode)"_s,
                [&](const ProductSearch& s, int i) { return s.byCodeStatement(at(c.barcodes, i), false); },
                [&](const ProductSearch& s, int i) { return s.byCode(at(c.barcodes, i), false); }),
            dialogCase(u"internal code prefix (dialog, BAL0123%)"_s,
                       [&](int i) {
                           ProductFilter f;
                           f.codigoInterno = at(c.ids, i).left(7) + u'%';
                           return f;
                       }),
            dialogCase(u"part code contains (dialog)"_s,
                       [&](int i) {
                           ProductFilter f;
                           f.codigoParte = at(c.codes, i).mid(4, 5);
                           return f;
                       }),
            dialogCase(u"make + model + year (dialog)"_s,
                       [&](int i) {
                           const auto [mk, md] = c.makeModel[(i * 31) % c.makeModel.size()];
                           ProductFilter f;
                           f.marca = mk;
                           f.modelo = md;
                           f.ano = QString::number(1995 + i % 25);
                           return f;
                       }),
            saleCase(
                u"model + year + description (sale screen)"_s,
                [&](const ProductSearch& s, int i) { return s.byVehicleStatement(vehicle(i)); },
                [&](const ProductSearch& s, int i) { return s.byVehicle(vehicle(i)); }),
            dialogCase(u"description words (dialog, 'Parte')"_s,
                       [&](int i) {
                           ProductFilter f;
                           f.parte = kFamilies[i % kFamilies.size()].noun.toLower() + u' ' +
                                     kQualifiers[i % kQualifiers.size()].left(5).toLower();
                           return f;
                       }),
            // Broad searches of the dialog: thousands of rows, of which a grid shows the first.
            dialogCase(u"broad: part BALATA (dialog)"_s,
                       [&](int) {
                           ProductFilter f;
                           f.parte = u"BALATA"_s;
                           return f;
                       }),
            dialogCase(u"broad: part AM (dialog)"_s,
                       [&](int) {
                           ProductFilter f;
                           f.parte = u"AM"_s;
                           return f;
                       }),
            dialogCase(u"broad: year 2004 alone (dialog)"_s,
                       [&](int) {
                           ProductFilter f;
                           f.ano = u"2004"_s;
                           return f;
                       }),
            dialogCase(u"broad: part brand BOSCH (dialog)"_s,
                       [&](int) {
                           ProductFilter f;
                           f.marcaProducto = u"BOSCH"_s;
                           return f;
                       }),
            dialogCase(u"broad: make alone (dialog)"_s,
                       [&](int i) {
                           ProductFilter f;
                           f.marca = c.makeModel[(i * 31) % c.makeModel.size()].first;
                           return f;
                       }),
            dialogCase(u"broad: family alone (dialog)"_s,
                       [&](int i) {
                           ProductFilter f;
                           f.familia = 1 + i % kFamilies.size();
                           return f;
                       }),
            dialogCase(u"broad: Bodega A (dialog)"_s,
                       [&](int) {
                           ProductFilter f;
                           f.bodega = u"A"_s;
                           return f;
                       }),
            saleCase(
                u"free words (sale screen)"_s,
                [&](const ProductSearch& s, int i) { return *s.byWordsStatement(freeWords(i)); },
                [&](const ProductSearch& s, int i) { return *s.byWords(freeWords(i)); }),
            saleCase(
                u"free words, code fragment (sale screen)"_s,
                [&](const ProductSearch& s, int i) { return *s.byWordsStatement(at(c.codes, i).mid(4, 5)); },
                [&](const ProductSearch& s, int i) { return *s.byWords(at(c.codes, i).mid(4, 5)); }),
            // Broad searches of the sale screen, the counter's most frequent.
            wordsCase(u"broad: words BALATA (sale screen)"_s, u"BALATA"_s),
            wordsCase(u"broad: words FILTRO (sale screen)"_s, u"FILTRO"_s),
            wordsCase(u"broad: words DELANTERA (sale screen)"_s, u"DELANTERA"_s),
            wordsCase(u"broad: words BALATA DELANTERA (sale screen)"_s, u"BALATA DELANTERA"_s),
            wordsCase(u"broad: words A (sale screen)"_s, u"A"_s),
            saleCase(
                u"broad: year 2004 alone (sale screen)"_s,
                [&](const ProductSearch& s, int) { return s.byVehicleStatement(yearAlone()); },
                [&](const ProductSearch& s, int) { return s.byVehicle(yearAlone()); }),
            saleCase(
                u"broad: family alone (sale screen)"_s,
                [&](const ProductSearch& s, int i) { return s.byVehicleStatement(familyAlone(i)); },
                [&](const ProductSearch& s, int i) { return s.byVehicle(familyAlone(i)); }),
        };

        bool same = true;
        {
            const ProductSearch indexed(db, ProductSearch::Mode::Indexed);
            const ProductSearch plain(db, ProductSearch::Mode::Plain);
            // Each search runs twice over the same inputs: "first" is a search met for
            // the first time since the program started (nothing of it in SQLite's page
            // cache nor in the index statistics kept in memory), "indexed" the same
            // search again, as at a counter where the same words come back all day.
            // "screen" is the indexed search until the rows a grid shows first are read
            // (for the dialog and the sale screen, the first page their grids read).
            out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(u"search"_s, -44)
                       .arg(u"first ms"_s, 9)
                       .arg(u"indexed ms"_s, 11)
                       .arg(u"screen ms"_s, 10)
                       .arg(u"plain ms"_s, 10)
                       .arg(u"rows"_s, 7);
            const qsizetype only = args.indexOf(u"--only"_s);
            for (const Case& k : cases) {
                if (only >= 0 && only + 1 < args.size() && !k.name.contains(args[only + 1]))
                    continue;
                QList<double> first, fast, slow, screen;
                for (int i = 0; i < runs; ++i) {
                    QElapsedTimer e;
                    e.start();
                    QSqlQuery q = k.run(indexed, i);
                    count(q);
                    first << e.nsecsElapsed() / 1e6;
                }
                qint64 rows = 0;
                // The dialog's first page is timed on its own, before the whole
                // searches: freeing a whole search's rows costs the allocator
                // time at its next large request, which the dialog never pays.
                if (k.filter || k.page)
                    for (int i = 0; i < runs; ++i) {
                        QElapsedTimer e;
                        e.start();
                        const ProductSearch::Statement st =
                            k.filter ? *indexed.searchStatement(k.filter(i)) : k.page(indexed, i);
                        vt::db::ModeloPaginado page;
                        page.cargar(db, st.sql, st.values);
                        screen << e.nsecsElapsed() / 1e6;
                    }
                for (int i = 0; i < runs; ++i) {
                    QElapsedTimer e;
                    e.start();
                    QSqlQuery q = k.run(indexed, i);
                    int n = 0;
                    while (n < kFirstBatch && q.next())
                        ++n;
                    if (!k.filter && !k.page)
                        screen << e.nsecsElapsed() / 1e6;
                    rows += n + count(q);
                    fast << e.nsecsElapsed() / 1e6;
                }
                const int plainRuns = args.contains(u"--no-plain"_s) ? 0 : std::max(3, runs / 6);
                for (int i = 0; i < plainRuns; ++i) {
                    QElapsedTimer e;
                    e.start();
                    QSqlQuery q = k.run(plain, i);
                    const int n = count(q);
                    slow << e.nsecsElapsed() / 1e6;
                    QSqlQuery again = k.run(indexed, i);
                    if (count(again) != n) {
                        same = false;
                        out << "  row counts differ in run " << i << " of " << k.name << "\n";
                    }
                }
                out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                           .arg(k.name, -44)
                           .arg(median(first), 9, 'f', 2)
                           .arg(median(fast), 11, 'f', 2)
                           .arg(median(screen), 10, 'f', 2)
                           .arg(median(slow), 10, 'f', 2)
                           .arg(double(rows) / runs, 7, 'f', 1);
                out.flush();
            }
        }
        out << (same ? "indexed and plain searches returned the same row counts\n"
                     : "INDEXED AND PLAIN SEARCHES DIFFER\n");
        db = QSqlDatabase();
        if (bdb.keep)
            out << "kept database " << bdb.pgName << "\n";
        return same ? 0 : 1;
    } catch (const vt::DbError& e) {
        out << "database error: " << e.text() << "\n" << e.statement() << "\n";
        return 2;
    }
}
