// Times the counter's road on the benchmark catalogue (bench/catalogue.h): a code
// typed into the sale screen until its priced line is on the ticket, and "Cobrar"'s
// work for a 20-line sale (the note saved, its note report prepared and written
// to PDF). Run by hand on a copy of the kept catalogue (the sales are written):
//   QT_QPA_PLATFORM=offscreen ./bench_counter --sqlite-file F --reuse
//   pg_virtualenv -t -i '--encoding=UTF8 --locale=C.UTF-8' env QT_QPA_PLATFORM=offscreen ./bench_counter --postgresql
// Each case rings up 20 lines on a fresh sale screen; the last one's ticket is the
// sale saved. Options: those of bench/catalogue.h.
#include "bench/catalogue.h"
#include "core/config.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "sales/forms/contexto_ventas.h"
#include "sales/forms/frm_ventas.h"
#include "sales/nota.h"
#include "sales/venta.h"
#include "tests/support/fake_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    constexpr int kLines = 20;
    try {
        bench::Database bdb(args, out);
        const bench::Catalogue& c = bdb.catalogue;
        vt::test::FakeDialogs dialogs;
        // The exchange rate that dollar-priced products are sold at.
        vt::db::Query(bdb.db, u"UPDATE tblctrl_tipodecambio SET TipoCambio = 18.5"_s).exec();
        core::ConfigCache conf;
        sales::forms::ContextoVentas ctx;
        ctx.db = bdb.db;
        ctx.conf = &conf;
        ctx.usuario = [] { return 1; };
        std::unique_ptr<TFrmVentas> screen;

        // One code: typed and Enter in the code box; when the setting does not add
        // the line at once, Enter on the lookup list's row.
        auto ringUp = [&](TFrmVentas& v, const QString& code) {
            const int before = v.ticket().size();
            QElapsedTimer t;
            t.start();
            v.txtcodigo->setFocus();
            v.txtcodigo->clear();
            QTest::keyClicks(v.txtcodigo, code);
            QTest::keyClick(v.txtcodigo, Qt::Key_Return);
            if (v.ticket().size() == before && v.lookupRows() > 0) {
                v.DBGrid1->setFocus();
                QTest::keyClick(v.DBGrid1, Qt::Key_Return);
            }
            const double ms = msSince(t);
            if (v.ticket().size() != before + 1)
                throw vt::BusinessError(u"no line for "_s + code + u": "_s + dialogs.messages().join(u" / "_s));
            return ms;
        };
        struct Case {
            const char* name;
            bool exact, direct;
            const QStringList* codes;
        };
        const QList<Case> cases = {{"barcode, exact, added at once", true, true, &c.barcodes},
                                   {"part code, exact, Enter on the list", true, false, &c.codes},
                                   {"barcode, contains, Enter on the list", false, false, &c.barcodes}};
        int k = 0;
        for (const Case& cs : cases) {
            conf.ConfCodigoExacto = cs.exact;
            conf.ConfCodigoDirecto = cs.direct ? 1 : 0;
            screen = std::make_unique<TFrmVentas>(ctx);
            screen->show();
            QApplication::processEvents();
            QList<double> times;
            for (int i = 0; i < kLines; ++i)
                times << ringUp(*screen, cs.codes->at((++k * 7919) % cs.codes->size()));
            out << QStringLiteral("code typed to priced line: %1 %2 ms median   target < 30 ms\n")
                       .arg(QString::fromLatin1(cs.name), -38)
                       .arg(bench::median(times), 8, 'f', 2);
        }

        // "Cobrar" on 20 lines: the sale saved and its note written to PDF.
        const TFrmVentas& v = *screen;
        QTemporaryDir dir;
        const QString plantilla = QStringLiteral(VORLIM_SOURCE_DIR) + u"/templates/NotaPI.vtr"_s;
        QList<double> saves, notes;
        for (int i = 0; i < 11; ++i) {
            sales::Pago pago;
            pago.total = v.ticket().total();
            pago.efectivo = pago.total;
            QElapsedTimer t;
            t.start();
            const qint64 folio = sales::guardarVenta(bdb.db, v.ticket(), pago, {1, false});
            saves << msSince(t);
            vt::report::Report nota;
            if (!nota.loadFromFile(plantilla))
                throw vt::BusinessError(u"no note template at "_s + plantilla);
            sales::datosNota(nota, bdb.db, folio);
            nota.prepare();
            QString error;
            if (!nota.exportPdf(dir.filePath(u"nota%1.pdf"_s.arg(folio)), &error))
                throw vt::BusinessError(u"PDF: "_s + error);
            notes << msSince(t);
        }
        out << QStringLiteral("20-line sale saved                      %1 ms median\n")
                   .arg(bench::median(saves), 8, 'f', 2);
        out << QStringLiteral("20-line sale saved + note to PDF        %1 ms median   target < 100 ms\n")
                   .arg(bench::median(notes), 8, 'f', 2);
        screen.reset(); // (its lines stay taken, as after a sale)
        return 0;
    } catch (const vt::DbError& e) {
        out << "database error: " << e.text() << "\n" << e.statement() << "\n";
    } catch (const vt::BusinessError& e) {
        out << "stopped: " << e.message() << "\n";
    }
    return 2;
}
