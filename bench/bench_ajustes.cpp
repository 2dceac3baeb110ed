// Times the adjustments grid on the benchmark catalogue (bench/catalogue.h):
// opening it, coming back to it (an activation), sorting by "Marca", finding a
// code, the resident memory it takes above the program's idle size, and the mass
// price change of the largest family. The price change writes: run it on a copy.
//   QT_QPA_PLATFORM=offscreen ./bench_ajustes --sqlite-file COPY --reuse
//   pg_virtualenv -t -i '--encoding=UTF8 --locale=C.UTF-8' env QT_QPA_PLATFORM=offscreen
//   ./bench_ajustes --postgresql --pg-copy-of NAME
// Options: --runs N (each step timed N times, default 3), --code TEXT (default
// BAL0001), and those of bench/catalogue.h.
#include "bench/catalogue.h"
#include "core/mercancias.h"
#include "inventory/ajustes.h"
#include "inventory/forms/frm_ajustes.h"
#include "platform/errors.h"
#include "tests/support/fake_dialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// The median of `runs` timings of `step`, in ms, events handled as in a running program.
template <typename F> double timed(int runs, F&& step) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        QApplication::processEvents();
        times << msSince(t);
    }
    return bench::median(times);
}

void line(const QString& name, double ms, const TFrmAjustes* f, double target) {
    const int rows = f ? f->QAjustes->rowCount() : 0;
    out << QStringLiteral("%1 %2 ms  %3 rows   target < %4 ms\n")
               .arg(name, -34)
               .arg(ms, 9, 'f', 2)
               .arg(rows, 7)
               .arg(target, 0, 'f', 0);
    out.flush();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = bench::intOption(args, u"--runs"_s, 3);
    QString code = bench::textOption(args, u"--code"_s);
    if (code.isEmpty())
        code = u"BAL0001"_s;
    try {
        bench::Database bdb(args, out, false);
        vt::test::FakeDialogs dialogs;
        inventory::forms::Contexto ctx;
        ctx.db = bdb.db;
        const qint64 products =
            vt::db::Query(bdb.db, u"SELECT count(*) FROM tblcat_productos"_s).scalar().toLongLong();
        QWidget warm; // the widget machinery every screen shares
        warm.show();
        QApplication::processEvents();
        // The day's stock-value snapshot is taken by the first screen that changes
        // data each day (this one on opening): timed on its own.
        QElapsedTimer s;
        s.start();
        core::saveMercancias(bdb.db);
        out << QStringLiteral("%1 %2 ms\n")
                   .arg(u"day's snapshot (once a day)"_s, -34)
                   .arg(msSince(s), 9, 'f', 2);
        const qint64 idle = bench::residentKb();
        const qint64 idleOwn = bench::residentKb("RssAnon:"), idleFiles = bench::residentKb("RssFile:");
        out << products << " products; idle resident memory " << idle / 1024 << " MB\n";

        QElapsedTimer t;
        t.start();
        auto* f = new TFrmAjustes(ctx);
        f->resize(1000, 600);
        f->show();
        QApplication::processEvents();
        line(u"open (first rows shown)"_s, msSince(t), f, 300);
        const qint64 opened = bench::residentKb();

        line(u"reactivation"_s,
             timed(runs,
                   [&] {
                       f->hide();
                       f->show();
                   }),
             f, 300);
        line(u"sort by \"Marca\""_s,
             timed(runs, [&] { Q_EMIT f->DBGrid1->horizontalHeader()->sectionClicked(3); }), f, 300);
        line(u"find code " + code,
             timed(runs,
                   [&] {
                       f->TxtCodigo->setText(code);
                       QTest::keyClick(f->TxtCodigo, Qt::Key_Return);
                   }),
             f, 300);
        line(u"find name \"BALATA\""_s,
             timed(runs,
                   [&] {
                       f->TxtNombre->setText(u"BALATA"_s);
                       QTest::keyClick(f->TxtNombre, Qt::Key_Return);
                   }),
             f, 300);
        const qint64 used = std::max(opened, bench::residentKb()) - idle;
        out << QStringLiteral(
                   "resident memory above idle          %1 MB   target < 100 MB (the program's own %2 "
                   "MB, pages of the database file %3 MB)\n")
                   .arg(used / 1024.0, 9, 'f', 1)
                   .arg((bench::residentKb("RssAnon:") - idleOwn) / 1024.0, 0, 'f', 1)
                   .arg((bench::residentKb("RssFile:") - idleFiles) / 1024.0, 0, 'f', 1);
        if (!dialogs.messages().isEmpty())
            out << "messages: " << dialogs.messages().join(u" | "_s) << "\n";
        delete f;

        // The family with the most products, raised and lowered back.
        vt::db::Query fam(bdb.db, u"SELECT Familia, count(*) AS n FROM tblcat_productos GROUP BY Familia "
                                  u"ORDER BY count(*) DESC LIMIT 1"_s);
        fam.exec();
        if (fam.next()) {
            const qint64 familia = fam.integer(u"Familia"_s);
            const int n = int(fam.integer(u"n"_s));
            QList<double> times;
            for (int i = 0; i < runs; ++i) {
                using inventory::ajustes::Accion;
                QElapsedTimer p;
                p.start();
                inventory::ajustes::ajustarPrecios(bdb.db, familia,
                                                   i % 2 ? Accion::Decrementar : Accion::Aumentar, u"10"_s);
                times << msSince(p);
            }
            out << QStringLiteral("%1 %2 ms  %3 rows   target < 1000 ms (PostgreSQL)\n")
                       .arg(u"family price change"_s, -34)
                       .arg(bench::median(times), 9, 'f', 2)
                       .arg(n, 7);
        }
        return 0;
    } catch (const vt::DbError& e) {
        out << "database error: " << e.text() << "\n" << e.statement() << "\n";
        return 2;
    } catch (const vt::BusinessError& e) {
        out << "error: " << e.message() << "\n";
        return 2;
    }
}
