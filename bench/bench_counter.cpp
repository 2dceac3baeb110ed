// Times the counter's road on the benchmark catalogue (bench/catalogue.h): a code
// typed into the sale screen until its priced line is on the ticket, the screen's
// broad searches (words, a year, a family) until its grid shows them, and "Cobrar"'s
// work for a 20-line sale (the note saved, its note report prepared and written
// to PDF). Run by hand on a copy of the kept catalogue (the sales are written):
//   QT_QPA_PLATFORM=offscreen ./bench_counter --sqlite-file F --reuse
//   pg_virtualenv -t -i '--encoding=UTF8 --locale=C.UTF-8' env QT_QPA_PLATFORM=offscreen ./bench_counter
//   --postgresql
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
#include <QComboBox>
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
                throw vt::BusinessError(u"no line for "_s + code + u": "_s +
                                        dialogs.messages().join(u" / "_s));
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

        // The counter's broad searches through the sale screen's grid: from Enter
        // in the box until the grid shows its first rows (the events that follow
        // included), the rows it read for them and the memory they hold; then a
        // code typed at once after each.
        {
            conf.ConfCodigoExacto = true;
            conf.ConfCodigoDirecto = 0;
            TFrmVentas v(ctx);
            v.resize(1366, 700);
            v.show();
            QApplication::processEvents();
            auto palabras = [&v](const QString& texto) {
                return [&v, texto] {
                    v.TxtBusqueda->setFocus();
                    v.TxtBusqueda->setText(texto);
                    QTest::keyClick(v.TxtBusqueda, Qt::Key_Return);
                };
            };
            auto familia = [&v](const QString& nombre) {
                return [&v, nombre] {
                    const int i = v.CmbFamilia->findText(nombre);
                    v.CmbFamilia->setCurrentIndex(i);
                    Q_EMIT v.CmbFamilia->activated(i);
                };
            };
            const QList<std::pair<QString, std::function<void()>>> busquedas = {
                {u"words \"BALATA\""_s, palabras(u"BALATA"_s)},
                {u"words \"FILTRO\""_s, palabras(u"FILTRO"_s)},
                {u"words \"DELANTERA\""_s, palabras(u"DELANTERA"_s)},
                {u"words \"BALATA DELANTERA\""_s, palabras(u"BALATA DELANTERA"_s)},
                {u"words \"A\""_s, palabras(u"A"_s)},
                {u"a year alone (2005)"_s,
                 [&v] {
                     v.TxtAno->setFocus();
                     v.TxtAno->setEditText(u"2005"_s);
                     QTest::keyClick(v.TxtAno->lineEdit(), Qt::Key_Return);
                 }},
                {u"a family alone (Balatas)"_s, familia(u"Balatas"_s)},
                {u"a family alone (Bujías)"_s, familia(u"Bujías"_s)},
            };
            for (const auto& [nombre, buscar] : busquedas) {
                QList<double> tiempos, codigos;
                qint64 memoria = 0;
                int filas = 0;
                for (int r = 0; r < 5; ++r) {
                    v.TxtDescripcion->setEditText(QString());
                    v.CmbFamilia->setCurrentIndex(-1);
                    v.TxtAno->setEditText(QString());
                    const qint64 antes = bench::residentKb();
                    QElapsedTimer t;
                    t.start();
                    buscar();
                    QApplication::processEvents();
                    tiempos << msSince(t);
                    if (r == 0) {
                        memoria = bench::residentKb() - antes;
                        filas = v.lookupRows();
                    }
                    codigos << ringUp(v, c.codes.at((++k * 7919) % c.codes.size()));
                }
                out << QStringLiteral("sale screen search: %1 %2 ms median (%3 rows read, %4 MB)   "
                                      "target < 100 ms; then a code %5 ms\n")
                           .arg(nombre, -30)
                           .arg(bench::median(tiempos), 8, 'f', 2)
                           .arg(filas)
                           .arg(memoria / 1024.0, 0, 'f', 1)
                           .arg(bench::median(codigos), 0, 'f', 2);
            }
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
