// Times the product catalogue screen on the benchmark catalogue (bench/catalogue.h):
// opening it, each navigation button, "Modificar" + "Aceptar" on a product,
// "Agregar" + "Aceptar" of a new product, and
// the resident memory it takes above the program's idle size. Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_product_screen --sqlite-file F --reuse
//   pg_virtualenv -t -i '--encoding=UTF8 --locale=C.UTF-8' env QT_QPA_PLATFORM=offscreen
//   ./bench_product_screen --postgresql
// Options: --runs N (steps timed per button, default 200), and those of bench/catalogue.h.
#include "bench/catalogue.h"
#include "inventory/forms/frm_productos.h"
#include "platform/errors.h"
#include "platform/ui/record_binder.h"
#include "tests/support/fake_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// Clicks `button` `runs` times; the median and the slowest click in ms.
std::pair<double, double> clicks(QPushButton* button, int runs) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(button, Qt::LeftButton);
        times << msSince(t);
    }
    return {bench::median(times), times.isEmpty() ? 0 : *std::max_element(times.cbegin(), times.cend())};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = bench::intOption(args, u"--runs"_s, 200);
    try {
        bench::Database bdb(args, out, false);
        vt::test::FakeDialogs dialogs;
        inventory::forms::Contexto ctx;
        ctx.db = bdb.db;
        ctx.codigosUnicos = [] { return true; };
        const qint64 products =
            vt::db::Query(bdb.db, u"SELECT count(*) FROM tblcat_productos"_s).scalar().toLongLong();
        QWidget warm; // the widget machinery every screen shares
        warm.show();
        QApplication::processEvents();
        const qint64 idle = bench::residentKb();
        const qint64 idleOwn = bench::residentKb("RssAnon:"), idleFiles = bench::residentKb("RssFile:");
        out << products << " products; idle resident memory " << idle / 1024 << " MB\n";

        QElapsedTimer t;
        t.start();
        auto* f = new TFrmProductos(ctx);
        f->show();
        QApplication::processEvents();
        const double open = msSince(t);
        const qint64 opened = bench::residentKb();
        out << QStringLiteral("open (first product shown)      %1 ms   target < 300 ms\n")
                   .arg(open, 8, 'f', 2);

        const auto [next, nextMax] = clicks(f->BitBtn6, runs);
        const auto [prev, prevMax] = clicks(f->BitBtn7, runs);
        const auto [last, lastMax] = clicks(f->BitBtn9, std::max(1, runs / 10));
        const auto [first, firstMax] = clicks(f->BitBtn8, std::max(1, runs / 10));
        auto step = [](const char* name, double median, double max) {
            out << QStringLiteral("%1 %2 ms median, %3 ms slowest   target < 20 ms\n")
                       .arg(QString::fromLatin1(name), -31)
                       .arg(median, 8, 'f', 2)
                       .arg(max, 0, 'f', 2);
        };
        step("\"Siguiente\"", next, nextMax);
        step("\"Anterior\"", prev, prevMax);
        step("\"Final\"", last, lastMax);
        step("\"Inicio\"", first, firstMax);

        // "Modificar" then "Aceptar" on products spread over the catalogue.
        QList<double> saves;
        for (int i = 0; i < std::max(1, runs / 10); ++i) {
            for (int k = 0; k < 97; ++k)
                QTest::mouseClick(f->BitBtn6, Qt::LeftButton);
            QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
            if (!f->qproductos->isCapturing())
                throw vt::BusinessError(u"\"Modificar\" did not start a capture on "_s + f->TxtId->text());
            f->TxtMedidas->setText(u"%1 mm"_s.arg(i));
            t.restart();
            QTest::mouseClick(f->BitBtn3, Qt::LeftButton);
            saves << msSince(t);
            if (f->qproductos->isCapturing())
                throw vt::BusinessError(u"\"Aceptar\" was refused: "_s + dialogs.messages().join(u" / "_s));
        }
        out << QStringLiteral("\"Modificar\" + \"Aceptar\" (save)    %1 ms median   target < 100 ms\n")
                   .arg(bench::median(saves), 8, 'f', 2);
        // "Agregar", a new product's boxes typed, then "Aceptar".
        QList<double> adds, accepts, addAccepts;
        for (int i = 0; i < std::max(1, runs / 10); ++i) {
            t.restart();
            QTest::mouseClick(f->BtnAdd, Qt::LeftButton);
            const double add = msSince(t);
            if (!f->qproductos->isCapturing())
                throw vt::BusinessError(u"\"Agregar\" did not start a capture"_s);
            f->TxtParte->setText(u"Producto de prueba %1"_s.arg(i));
            // What a new product needs: family, make and model from their lists,
            // years, cost, price, minimum, maximum and unit.
            for (QComboBox* lista : {f->CmbFamilia, f->CmbMarca, f->CmbModelo})
                if (lista->currentIndex() < 0 && lista->count() > 0) {
                    lista->setCurrentIndex(0);
                    Q_EMIT lista->activated(0);
                }
            f->TxtAno->setText(u"2010-2015"_s);
            f->txtcosto->setText(u"80"_s);
            f->txtprecio->setText(u"100"_s);
            f->TxtMinimo->setText(u"1"_s);
            f->TxtMaximo->setText(u"2"_s);
            f->LblClaveUnidad->setText(u"H87"_s);
            t.restart();
            QTest::mouseClick(f->BitBtn3, Qt::LeftButton);
            const double accept = msSince(t);
            if (f->qproductos->isCapturing())
                throw vt::BusinessError(u"\"Aceptar\" of a new product was refused: "_s +
                                        dialogs.messages().join(u" / "_s));
            adds << add;
            accepts << accept;
            addAccepts << add + accept;
        }
        out << QStringLiteral("\"Agregar\"                        %1 ms median\n")
                   .arg(bench::median(adds), 8, 'f', 2);
        out << QStringLiteral("\"Aceptar\" of the new product     %1 ms median\n")
                   .arg(bench::median(accepts), 8, 'f', 2);
        out << QStringLiteral(
                   "\"Agregar\" + \"Aceptar\" (new)      %1 ms median, %2 ms slowest   target < 100 ms\n")
                   .arg(bench::median(addAccepts), 8, 'f', 2)
                   .arg(*std::max_element(addAccepts.cbegin(), addAccepts.cend()), 0, 'f', 2);
        const qint64 used = bench::residentKb();
        out << QStringLiteral("resident memory above idle: %1 MB after opening, %2 MB after the steps\n")
                   .arg((opened - idle) / 1024.0, 0, 'f', 1)
                   .arg((used - idle) / 1024.0, 0, 'f', 1);
        // A SQLite database is read through a memory map: the pages of it that were
        // read count as resident, though they are the system's file cache.
        out << QStringLiteral("  of which the program's own %1 MB   target < 100 MB;"
                              " pages of mapped files %2 MB\n")
                   .arg((bench::residentKb("RssAnon:") - idleOwn) / 1024.0, 0, 'f', 1)
                   .arg((bench::residentKb("RssFile:") - idleFiles) / 1024.0, 0, 'f', 1);
        delete f;
        return 0;
    } catch (const vt::DbError& e) {
        out << "database error: " << e.text() << "\n" << e.statement() << "\n";
    } catch (const vt::BusinessError& e) {
        out << "stopped: " << e.message() << "\n";
    }
    return 2;
}
