// Five years of invoicing, quotations and finance (bench/historia_finanzas.h) on
// top of the history of notes and payments (bench/historia.h), and how long the
// screens take to show them, each through its own classes offscreen, median of
// the runs: the invoicing screen's notes without invoice and payments without
// complement for every period, the invoice and complement histories, the
// quotations dialog, the post-dated cheques and the bank movement and expense
// lists under their filters. Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_historia_finanzas --sqlite-file /tmp/h.sqlite
//   (later runs add --reuse to time the kept file without building it again)
//   pg_virtualenv -i '--encoding=UTF8 --locale=C.UTF-8' ./bench_historia_finanzas --postgresql
// Options: those of bench/catalogue.h (the catalogue is small unless --products is
// given), --runs N, --only TEXT (the timings whose name holds TEXT).
#include "bench/catalogue.h"
#include "bench/historia.h"
#include "bench/historia_finanzas.h"
#include "core/config.h"
#include "invoicing/forms/frm_facturacion.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "purchasing/forms/frm_bancos.h"
#include "purchasing/forms/frm_cheques.h"
#include "purchasing/forms/frm_egresos.h"
#include "sales/forms/contexto_ventas.h"
#include "sales/forms/frm_cotizaciones.h"
#if VORLIM_BENCH_TEST_SUPPORT
#include "tests/support/fake_dialogs.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

// Runs `f` `runs` times (letting the window draw after each) and prints the median.
void medir(const QString& nombre, int runs, const QString& solo, const std::function<QString()>& f) {
    if (!solo.isEmpty() && !nombre.contains(solo, Qt::CaseInsensitive))
        return;
    QList<double> ms;
    QString nota;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        nota = f();
        QApplication::processEvents();
        ms << t.nsecsElapsed() / 1e6;
    }
    out << "  " << nombre.leftJustified(52) << QString::number(bench::median(ms), 'f', 0).rightJustified(7)
        << " ms  " << nota << Qt::endl;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (!args.contains(u"--products"_s))
        args << u"--products"_s << u"5000"_s << u"--applications"_s << u"5000"_s;
    const int runs = bench::intOption(args, u"--runs"_s, 3);
    const QString solo = bench::textOption(args, u"--only"_s);
#if VORLIM_BENCH_TEST_SUPPORT
    vt::test::FakeDialogs dialogs;
#endif
    try {
        bench::Database bdb(args, out, false);
        QSqlDatabase db = bdb.db;
        bench::ResumenHistoria h = bench::resumenHistoria(db);
        if (h.notas == 0) {
            h = bench::generarHistoria(db);
            out << "notes and payments built in " << h.segundos << " s" << Qt::endl;
        }
        // The screens look at the history from its last evening.
        const QDateTime ahora(h.hasta, QTime(19, 30));
        vt::clock::ScopedFixed reloj(ahora);
        if (vt::db::Query(db, u"SELECT COUNT(*) FROM tbl_app_bancos"_s).scalar().toLongLong() == 0) {
            out << "invoicing, quotations and finance:" << Qt::endl;
            bench::historia::Generador g(db, bdb.pg, ahora);
            g.todo(bench::historia::Tamanos{}, out);
            vt::db::execRaw(db, u"ANALYZE"_s);
        }
        out << "history " << h.desde.toString(Qt::ISODate) << " to " << h.hasta.toString(Qt::ISODate) << ": "
            << h.notas << " notes, " << h.pagos << " payments" << Qt::endl;
        QTemporaryDir install;
        qputenv("VORLIM_HOME", install.path().toUtf8());

        out << "invoicing screen:" << Qt::endl;
        {
            core::ConfigCache conf;
            ContextoFacturacion c;
            c.db = db;
            c.installDir = install.path();
            c.config = &conf;
            TFrmFacturacion w(c);
            w.resize(1100, 700);
            w.show();
            QApplication::processEvents();
            const QStringList periodos = vt::invoicing::periodos();
            for (int p = 0; p < periodos.size(); ++p)
                medir(u"notes without invoice, "_s + periodos[p], runs, solo, [&]() -> QString {
                    w.LlenaNotasSinFactura(p);
                    return QString::number(w.ChkNotas->count()) + u" rows read"_s;
                });
            w.PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
            for (int p = 0; p < periodos.size(); ++p)
                medir(u"payments without complement, "_s + periodos[p], runs, solo, [&]() -> QString {
                    w.LlenaPagos(p);
                    return QString::number(w.LstPagos->topLevelItemCount()) + u" rows read"_s;
                });
            for (int p : {5, int(periodos.size()) - 1})
                medir(u"complements issued, "_s + periodos[p], runs, solo, [&]() -> QString {
                    w.LlenaPagosConFactura(p);
                    return QString::number(w.LstFacturasPagos->topLevelItemCount()) + u" rows"_s;
                });
            w.PageControl1->setCurrentIndex(0);
            for (int p : {5, int(periodos.size()) - 1})
                medir(u"invoice history, "_s + periodos[p], runs, solo, [&]() -> QString {
                    w.LlenaNotasConFactura(p);
                    return QString::number(w.LstFacturas->count()) + u" rows"_s;
                });
        }

        out << "quotations:" << Qt::endl;
        {
            core::ConfigCache conf;
            sales::forms::ContextoVentas ctx;
            ctx.db = db;
            ctx.conf = &conf;
            sales::forms::createFrmCotizaciones(ctx);
            medir(u"quotations dialog opens"_s, runs, solo, [&]() -> QString {
                FrmCotizaciones->show();
                QApplication::processEvents();
                const int n = FrmCotizaciones->LstCotizaciones->count();
                FrmCotizaciones->hide();
                return QString::number(n) + u" rows read"_s;
            });
            delete FrmCotizaciones;
        }

        out << "finance:" << Qt::endl;
        {
            purchasing::forms::Contexto ctx{db, [](int) { return true; }};
            medir(u"post-dated cheques open"_s, runs, solo, [&]() -> QString {
                TFrmChequesPre w(ctx);
                w.show();
                QApplication::processEvents();
                return QString::number(w.modelo()->rowCount()) + u" rows read"_s;
            });
            const auto lista = [&](const QString& nombre, auto crear) {
                medir(nombre + u" open"_s, runs, solo, [&]() -> QString {
                    auto w = crear();
                    w->show();
                    QApplication::processEvents();
                    return QString::number(w->QMovimientos->rowCount()) + u" rows read"_s;
                });
                auto w = crear();
                w->show();
                QApplication::processEvents();
                purchasing::forms::PanelFiltro* f = w->Filtro;
                medir(nombre + u", one account or category"_s, runs, solo, [&]() -> QString {
                    f->ChkTodosGrupo->setChecked(true);
                    f->CmbGrupo->setCurrentIndex(1);
                    f->ChkTodosGrupo->setChecked(false);
                    return QString::number(w->QMovimientos->rowCount()) + u" rows read"_s;
                });
                f->ChkTodosGrupo->setChecked(true);
                medir(nombre + u", amount 100 to 5000"_s, runs, solo, [&]() -> QString {
                    f->TxtA->clear();
                    f->TxtDe->setText(u"100"_s);
                    f->TxtA->setText(u"5000"_s);
                    return QString::number(w->QMovimientos->rowCount()) + u" rows read"_s;
                });
                f->TxtDe->clear();
                f->TxtA->clear();
                medir(nombre + u", ordered by amount"_s, runs, solo, [&]() -> QString {
                    Q_EMIT w->DBGrid1->horizontalHeader()->sectionClicked(3);
                    return QString::number(w->QMovimientos->rowCount()) + u" rows read"_s;
                });
            };
            lista(u"bank movements"_s, [&] { return std::make_unique<TFrmMovCuentas>(ctx); });
            lista(u"expenses"_s, [&] { return std::make_unique<TFrmEgresos>(ctx); });
        }
    } catch (const vt::DbError& e) {
        out << "database error: " << e.text() << Qt::endl;
        return 1;
    } catch (const vt::BusinessError& e) {
        out << "refused: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
