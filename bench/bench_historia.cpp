// Five years of a busy store (bench/historia.h: about 540,000 notes, 1.6 M lines,
// 108,000 receivables, 106,000 payments, 7,700 purchases, generated in SQL) and the
// time each history list and report takes through the screen or the function its
// screen calls, over a day, a month and a year, against its target. Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_historia                  (SQLite, a temporary file)
//   pg_virtualenv -i '--encoding=UTF8 --locale=C.UTF-8' env QT_QPA_PLATFORM=offscreen
//       ./bench_historia --postgresql
// Options: --years N (5), --scale X (1.0: 296 notes a day), --runs N (3, the median
// is shown), --only TEXT (the cases whose name holds TEXT), --sqlite-file PATH (kept;
// --reuse times it again without building), --pg-database NAME (kept; with --reuse).
#include "bench/catalogue.h"
#include "bench/historia.h"

#include "platform/clock.h"
#include "platform/db/columns_only.h"
#include "platform/report/report.h"
#include "platform/report/ui/designer.h"
#include "purchasing/consulta_compras.h"
#include "purchasing/cuentas_por_pagar.h"
#include "reports/balance_general.h"
#include "reports/catalogos.h"
#include "reports/corte_caja.h"
#include "reports/listados.h"
#include "reports/sugerencia_pedido.h"
#include "reports/ventas.h"
#include "sales/credito.h"
#include "sales/customers.h"
#include "sales/forms/frm_cancelaciones_credito.h"
#include "sales/forms/frm_cancelaciones_ventas.h"
#include "sales/forms/frm_control_credito.h"
#include "sales/forms/frm_devoluciones.h"
#include "sales/forms/frm_reimpresion_ventas.h"
#include "sales/postventa.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>
#include <QTextStream>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

// One timed case: the loop near the end runs `correr` `runs` times, prints the median, and judges
// it against `objetivoMs`. `correr` also leaves its row, page or item count in `ultimaFila`, which
// is printed as "rows".
struct Caso {
    QString nombre;
    double objetivoMs; // 0: no target, shown for comparison
    // Every body captures main's locals by reference. That holds because the cases are run inside
    // the same try block that declares those locals.
    std::function<void()> correr;
};

// Adds up the rows of every dataset a report function returns, counting a null entry as zero. For
// example, sets of 3 and 5 rows plus a null one give 8.
qint64 filas(const reports::Datasets& sets) {
    qint64 n = 0;
    for (const auto& s : sets)
        n += s ? s->rowCount() : 0;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    // `args` is a copy, so the catalogue options appended below reach bench::Database without
    // touching the real command line.
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // A store's catalogue: 20,000 products, 10,000 further applications (30,000
    // rows of the parts catalogue), unless told otherwise.
    args << u"--products"_s << u"20000"_s << u"--applications"_s << u"10000"_s;
    const int runs = bench::intOption(args, u"--runs"_s, 3);
    // Empty means every case runs; otherwise only cases whose name holds the text,
    // case-insensitively (see the filter in the run loop).
    const QString only = bench::textOption(args, u"--only"_s);

    // A database or business error anywhere below ends the run with exit code 1, after whatever
    // lines were already printed.
    try {
        bench::Database bdb(args, out, false);
        QSqlDatabase db = bdb.db;
        // The history already in the database is counted first. Only when it holds no notes is one
        // generated, so a kept file given with --reuse is timed as it stands.
        bench::ResumenHistoria h = bench::resumenHistoria(db);
        if (h.notas == 0) {
            bench::OpcionesHistoria o;
            // --years defaults to 5. --scale replaces the default of OpcionesHistoria only when it
            // is given and not empty.
            o.anos = bench::intOption(args, u"--years"_s, 5);
            const QString escala = bench::textOption(args, u"--scale"_s);
            if (!escala.isEmpty())
                o.escala = escala.toDouble();
            // `h` is replaced by the generated summary, so the counts printed next and `hasta`
            // describe the new data.
            h = bench::generarHistoria(db, o);
            out << "history built in " << h.segundos << " s\n";
        }
        out << "history " << h.desde.toString(Qt::ISODate) << " to " << h.hasta.toString(Qt::ISODate) << ": "
            << h.notas << " notes, " << h.lineas << " lines, " << h.creditos << " receivables, " << h.pagos
            << " payments, " << h.compras << " purchases (" << h.lineasCompra << " lines), "
            << h.cuentasPorPagar << " payables" << Qt::endl;

        // The periods end on the last day of the history, not on today's date, so day, month and
        // year all fall on generated data.
        const QDate hoy = h.hasta;
        const QDateTime ahora(hoy, QTime(19, 30));
        // `reloj` lives until the end of the try block, so it spans the building of every case and
        // every timed run below.
        vt::clock::ScopedFixed reloj(ahora);
        // The periods are inclusive on both ends: for `hoy` on the 15th, the month starts on the
        // 16th of the previous month and the year on the 16th of the same month a year back.
        const QList<std::pair<QString, reports::Periodo>> periodos = {
            {u"day"_s, {hoy, hoy}},
            {u"month"_s, {hoy.addMonths(-1).addDays(1), hoy}},
            {u"year"_s, {hoy.addYears(-1).addDays(1), hoy}}};
        // Every family id, ascending; passed where a report is asked for "every family".
        QList<qint64> familias;
        {
            vt::db::Query f(db, u"SELECT Id FROM tblcat_familias ORDER BY Id"_s);
            f.exec();
            while (f.next())
                familias << f.value(0).toLongLong();
        }
        // Only `db` is set on the context; the note screens below are built from it.
        sales::forms::ContextoVentas ctx;
        ctx.db = db;
        // Shared by all cases: each body writes it on every run, and the loop prints it after the
        // last run. Cases with nothing to count set it to 0 so an earlier case's count is not
        // shown again.
        qint64 ultimaFila = 0;

        QList<Caso> casos;
        // The three note lists, as they open (the full list) and with a folio typed.
        // The dialogs stay alive between runs, as the program's single dialogs do.
        auto reimpresion = std::make_shared<TFrmReimpresionVentas>(ctx);
        // Held by shared_ptr outside the cases so each dialog is built once and its state carries
        // over between runs, instead of being built inside the timing.
        auto cancelaciones = std::make_shared<TFrmCancelacionesVentas>(ctx);
        auto devoluciones = std::make_shared<TFrmDevoluciones>(ctx);
        // Half the note count as text: with 540,000 notes, "270000".
        const QString folio = QString::number(h.notas / 2);
        // The box is cleared with its signals blocked, so clearing does not set off the screen's
        // own handlers and only `buscar` is timed. Pass a null `id` for a screen without a folio
        // box.
        auto abrir = [&](QLineEdit* id, const std::function<void()>& buscar, QTableView* grid) {
            if (id) {
                id->blockSignals(true);
                id->clear();
                id->blockSignals(false);
            }
            buscar();
            // The count is read from the grid's model after the search returns.
            ultimaFila = grid->model()->rowCount();
        };
        // Same as `abrir`, but with the folio written into the box; `id` must not be null here.
        auto conFolio = [&](QLineEdit* id, const std::function<void()>& buscar, QTableView* grid) {
            id->blockSignals(true);
            id->setText(folio);
            id->blockSignals(false);
            buscar();
            ultimaFila = grid->model()->rowCount();
        };
        casos << Caso{u"Reimpresión: open (the full list)"_s, 300, [&] {
                          abrir(
                              reimpresion->TxtId, [&] { reimpresion->buscar(); }, reimpresion->DBGrid1);
                      }};
        casos << Caso{u"Reimpresión: a folio typed"_s, 300, [&] {
                          conFolio(
                              reimpresion->TxtId, [&] { reimpresion->buscar(); }, reimpresion->DBGrid1);
                      }};
        casos << Caso{u"Cancelaciones: open (the full list)"_s, 300, [&] {
                          // The cancellations screen has no folio box here, so nothing is cleared
                          // before `cargarNotas`.
                          abrir(
                              nullptr, [&] { cancelaciones->cargarNotas(); }, cancelaciones->DBGrid1);
                      }};
        casos << Caso{u"Devoluciones: open (the full list)"_s, 300, [&] {
                          abrir(
                              devoluciones->TxtId, [&] { devoluciones->buscar(); }, devoluciones->DBGrid1);
                      }};
        casos << Caso{u"Devoluciones: a folio typed"_s, 300, [&] {
                          conFolio(
                              devoluciones->TxtId, [&] { devoluciones->buscar(); }, devoluciones->DBGrid1);
                      }};
        // How the lists read before: every note into a query model at each opening.
        auto completa = std::make_shared<QSqlQueryModel>();
        casos << Caso{u"the note list read whole (as before)"_s, 0, [&] {
                          // setQuery alone reads only a first batch. Looping on fetchMore until
                          // canFetchMore is false pulls every note, giving the full cost and the
                          // memory it holds.
                          completa->setQuery(sales::listaNotas(db));
                          while (completa->canFetchMore())
                              completa->fetchMore();
                          ultimaFila = completa->rowCount();
                      }};
        // Listed right after the whole read, so its memory growth shows what clearing the model
        // hands back.
        casos << Caso{u"  ... and let go"_s, 0, [&] {
                          completa->clear();
                          ultimaFila = 0;
                      }};
        // The reorder suggestion by sales.
        for (int dias : {30, 90, 365})
            casos << Caso{u"reorder suggestion by sales, %1 days"_s.arg(dias), 1000, [&, dias] {
                              // `dias` is taken by value because the loop variable is gone by the
                              // time the case runs.
                              ultimaFila = filas(reports::resurtidoVentas(db, reports::Agrupacion::Familia,
                                                                          dias, 30, ahora));
                          }};
        casos << Caso{u"parts catalogue, every family"_s, 1000, [&] {
                          ultimaFila = filas(reports::catalogoPartes(
                              db, familias, 1, reports::OrdenCatalogo::MarcaModeloAno, 16));
                      }};
        auto credito = std::make_shared<TFrmControlCredito>(ctx);
        // The 300 ms target applies only on PostgreSQL; on SQLite the time is shown for
        // comparison.
        casos << Caso{u"credit control, every customer (screen)"_s, bdb.pg ? 300.0 : 0.0, [&] {
                          // The box is checked before AbrirCredito, as the case name says every
                          // customer.
                          credito->ChkTodos->setChecked(true);
                          credito->AbrirCredito(1);
                          ultimaFila = credito->Grid->rowCount();
                      }};
        // This screen is built from the database itself, not from the sales context.
        auto pagos = std::make_shared<TFrmCancelacionesCredito>(db);
        casos << Caso{u"credit payment cancellations: open (every payment)"_s, 300, [&] {
                          pagos->llenar();
                          ultimaFila = pagos->Grid->rowCount();
                      }};
        // The note detail as its screen reads it for the preview: the columns the
        // shipped template prints; and whole, as the designer gets it.
        const auto usadas = [](bool detallado) {
            // Reads the shipped template's text and asks columnasUsadas which columns of the
            // note-detail datasets it uses. This is done once here, outside every timing.
            QFile f(QStringLiteral(VORLIM_SOURCE_DIR) + u"/templates/"_s +
                    reports::plantillaDetalleNotas(detallado) + u".vtr"_s);
            f.open(QIODevice::ReadOnly);
            return reports::columnasUsadas(QString::fromUtf8(f.readAll()),
                                           reports::datasetsDetalleNotas(detallado));
        };
        const reports::ColumnasUsadas conLineas = usadas(true), general = usadas(false);
        for (const auto& [nombre, p] : periodos) {
            // Copied to a plain local so the lambda can hold it by value after the loop moves on.
            const reports::Periodo periodo = p;
            // Only the year has a target (3000 ms); the day and month are shown for comparison.
            const double objetivo = nombre == u"year"_s ? 3000.0 : 0.0;
            casos << Caso{u"note detail \"Detallado\", a "_s + nombre, objetivo, [&, periodo] {
                              ultimaFila = filas(reports::detalleNotas(db, periodo, true, conLineas));
                          }};
            casos << Caso{u"note detail \"General\", a "_s + nombre, objetivo, [&, periodo] {
                              ultimaFila = filas(reports::detalleNotas(db, periodo, false, general));
                          }};
        }
        // The preview laid out as the screen does it: the datasets, then the template's pages
        // (a year takes minutes: the screen asks first).
        for (int i : {0, 1})
            for (bool detallado : {true, false}) {
                // `i` takes 0 and 1, so only the day and the month are laid out here.
                const reports::Periodo periodo = periodos[i].second;
                casos << Caso{u"note detail \"%1\" laid out, a %2"_s.arg(
                                  detallado ? u"Detallado"_s : u"General"_s, periodos[i].first),
                              0, [&, periodo, detallado] {
                                  vt::report::Report r;
                                  for (const auto& set : reports::detalleNotas(
                                           db, periodo, detallado, detallado ? conLineas : general))
                                      r.addDataset(set);
                                  r.loadFromFile(QStringLiteral(VORLIM_SOURCE_DIR) + u"/templates/"_s +
                                                 reports::plantillaDetalleNotas(detallado) + u".vtr"_s);
                                  r.prepare();
                                  // The count shown is pages, not rows.
                                  ultimaFila = r.pageCount();
                              }};
            }
        // No column list is passed, so every column is read: the counterpart of the year cases
        // above that pass `conLineas` and `general`.
        casos << Caso{u"note detail \"Detallado\", a year, every column"_s, 0,
                      [&] { ultimaFila = filas(reports::detalleNotas(db, periodos[2].second, true)); }};
        casos << Caso{u"note detail \"General\", a year, every column"_s, 0,
                      [&] { ultimaFila = filas(reports::detalleNotas(db, periodos[2].second, false)); }};
        // The year reports as their screens print them: the data, then laid out on
        // the shipped template (the pages laid out are shown as rows).
        const auto conPlantilla = [&](const QString& plantilla, const reports::Datasets& sets) {
            // Loads the template, adds the report's sets and then the company data, and lays out
            // every page with prepare; the page count becomes the "rows".
            vt::report::Report r;
            r.loadFromFile(QStringLiteral(VORLIM_SOURCE_DIR) + u"/templates/"_s + plantilla + u".vtr"_s);
            for (const auto& set : sets)
                r.addDataset(set);
            r.addDataset(reports::datosEmpresa(db));
            r.prepare();
            ultimaFila = r.pageCount();
        };
        // The year period; `periodos` holds day, month and year at 0, 1 and 2.
        const reports::Periodo ano = periodos[2].second;
        casos << Caso{u"year report: Ventas por Día"_s, 3000,
                      [&] { conPlantilla(u"Ventas"_s, reports::ventasPorDia(db, ano, 0)); }};
        casos << Caso{u"year report: Ganancias"_s, 3000,
                      [&] { conPlantilla(u"Ganancias"_s, reports::ganancias(db, ano)); }};
        casos << Caso{u"year report: Popularidad por Familia"_s, 3000,
                      [&] { conPlantilla(u"PopFamilias"_s, reports::popularidadFamilias(db, ano)); }};
        casos << Caso{u"year report: Comisiones Vendedores"_s, 3000,
                      [&] { conPlantilla(u"ComVendedores"_s, reports::comisionesVendedores(db, ano)); }};
        // The period reports over a day, a month and a year as their screens run
        // them up to the preview or the question about a long one: the data read,
        // the pages counted on the shipped template (shown as rows).
        const auto hastaPreguntar = [&](const QString& plantilla, const reports::Datasets& sets) {
            // Same as `conPlantilla` but without prepare: the cost stops at pagesToLayOut, the
            // count taken before any pages are laid out.
            vt::report::Report r;
            r.loadFromFile(QStringLiteral(VORLIM_SOURCE_DIR) + u"/templates/"_s + plantilla + u".vtr"_s);
            for (const auto& set : sets)
                r.addDataset(set);
            r.addDataset(reports::datosEmpresa(db));
            ultimaFila = r.pagesToLayOut();
        };
        for (const auto& [nombre, p] : periodos) {
            const reports::Periodo periodo = p;
            const QString cual = u", a "_s + nombre + u" (to the question)"_s;
            // A year aims at 3000 ms; a day or a month at 1000 ms.
            const double objetivo = nombre == u"year"_s ? 3000.0 : 1000.0;
            casos << Caso{u"Ventas por Día"_s + cual, objetivo, [&, periodo] {
                              hastaPreguntar(u"Ventas"_s, reports::ventasPorDia(db, periodo, 0));
                          }};
            casos << Caso{u"Ganancias"_s + cual, objetivo,
                          [&, periodo] { hastaPreguntar(u"Ganancias"_s, reports::ganancias(db, periodo)); }};
            casos << Caso{u"Popularidad por Familia"_s + cual, objetivo, [&, periodo] {
                              hastaPreguntar(u"PopFamilias"_s, reports::popularidadFamilias(db, periodo));
                          }};
        }
        // The same readers without any template, so the laid-out year cases minus these give the
        // layout's own share.
        casos << Caso{u"  Ventas por Día, a year: data only"_s, 0,
                      [&] { ultimaFila = filas(reports::ventasPorDia(db, ano, 0)); }};
        casos << Caso{u"  Ganancias, a year: data only"_s, 0,
                      [&] { ultimaFila = filas(reports::ganancias(db, ano)); }};
        casos << Caso{u"  Comisiones, a year: data only"_s, 0,
                      [&] { ultimaFila = filas(reports::comisionesVendedores(db, ano)); }};
        // The designer opened on the note detail of a year, as its design button
        // does it: the template, the datasets (their columns), the window built.
        for (bool detallado : {true, false})
            casos << Caso{u"designer opening, note detail \"%1\", a year"_s.arg(detallado ? u"Detallado"_s
                                                                                          : u"General"_s),
                          1000, [&, detallado] {
                              vt::report::Report r;
                              r.loadFromFile(QStringLiteral(VORLIM_SOURCE_DIR) + u"/templates/"_s +
                                             reports::plantillaDetalleNotas(detallado) + u".vtr"_s);
                              {
                                  // The note-detail sets are read only while `columnas` exists;
                                  // the block ends it before the designer is built.
                                  const vt::db::ColumnsOnly columnas;
                                  for (const auto& set : reports::detalleNotas(db, ano, detallado))
                                      r.addDataset(set);
                              }
                              // Declared before the window, so the window that was given its
                              // address is destroyed first when the lambda returns.
                              vt::report::ui::ReportDesigner disenador;
                              vt::report::ui::DesignerWindow ventana(r, &disenador);
                              ventana.show();
                              // The shown window's pending events are handled inside the timing,
                              // as the running program would handle them.
                              QApplication::processEvents();
                              // The "rows" here are the dataset tree's top-level items.
                              ultimaFila = ventana.datasetTree()->topLevelItemCount();
                          }};
        // What already holds, for comparison.
        casos << Caso{u"sales by day, a month"_s, 0,
                      [&] { ultimaFila = filas(reports::ventasPorDia(db, periodos[1].second, 0)); }};
        casos << Caso{u"sales by day, a year"_s, 0,
                      [&] { ultimaFila = filas(reports::ventasPorDia(db, periodos[2].second, 0)); }};
        casos << Caso{u"cash cut, a day"_s, 300,
                      [&] { ultimaFila = filas(reports::corteDeCaja(db, hoy, 0, hoy, false)); }};
        casos << Caso{u"cash cut, a day, laid out"_s, 300, [&] {
                          vt::report::Report r;
                          r.loadFromFile(QStringLiteral(VORLIM_SOURCE_DIR) + u"/templates/CorteDeCaja.vtr"_s);
                          for (const auto& set : reports::corteDeCaja(db, hoy, 0, hoy, false))
                              r.addDataset(set);
                          r.addDataset(reports::datosEmpresa(db));
                          r.prepare();
                          ultimaFila = r.pageCount();
                      }};
        // The whole-catalogue reports laid out, and what they hold once let go
        // (the memory shown is what stays after the report is gone).
        const auto catalogo = [&](const QString& plantilla, const std::function<reports::Datasets()>& datos) {
            // Resident size before the report, then the peak taken while it still holds its pages.
            // The report is destroyed at the block's end, and memory is handed back before the
            // growth is printed. The run loop separately prints what stays.
            const qint64 antes = bench::residentKb();
            qint64 pico = 0;
            {
                vt::report::Report r;
                r.loadFromFile(QStringLiteral(VORLIM_SOURCE_DIR) + u"/templates/"_s + plantilla + u".vtr"_s);
                for (const auto& set : datos())
                    r.addDataset(set);
                r.addDataset(reports::datosEmpresa(db));
                r.prepare();
                ultimaFila = r.pageCount();
                pico = bench::residentKb();
            }
            vt::report::giveBackFreedMemory(); // as the preview does when it closes
            // Integer kB divided by 1024, so the growth shown is truncated to whole MB.
            out << "    (" << plantilla << ": " << ultimaFila << " pages, +" << (pico - antes) / 1024
                << " MB while shown)" << Qt::endl;
        };
        casos << Caso{u"Catálogo de Partes, every family, laid out"_s, 0, [&] {
                          catalogo(u"CatalogoDePartes"_s, [&] {
                              return reports::catalogoPartes(db, familias, 1,
                                                             reports::OrdenCatalogo::MarcaModeloAno, 16);
                          });
                      }};
        casos << Caso{u"Existencias, every family, laid out"_s, 0, [&] {
                          // The stock filter is given every family.
                          reports::FiltroExistencias filtro;
                          filtro.familias = familias;
                          catalogo(u"Existencias"_s, [&] { return reports::existencias(db, filtro); });
                      }};
        casos << Caso{u"Catálogo Exportación Excel, laid out"_s, 0,
                      [&] { catalogo(u"CatExcel"_s, [&] { return reports::catalogoExcel(db); }); }};
        casos << Caso{u"balance sheet"_s, 0, [&] { ultimaFila = filas(reports::balanceGeneral(db, hoy)); }};
        casos << Caso{u"customer history (a credit customer, all)"_s, 0, [&] {
                          // Customer 7's notes from historyZeroDate up to `ahora`; the count is
                          // the number of notes returned.
                          ultimaFila = sales::historyNotes(db, 7, sales::historyZeroDate(), ahora).size();
                      }};
        casos << Caso{u"payment history (a customer, a year)"_s, 0, [&] {
                          vt::report::Report r;
                          // Only fills the report's data; nothing is laid out or counted, so the
                          // rows stay 0.
                          sales::datosHistorialPagos(r, db, 7, QDateTime(periodos[2].second.del, QTime(0, 0)),
                                                     ahora);
                          ultimaFila = 0;
                      }};
        casos << Caso{u"payables, every supplier"_s, 0, [&] {
                          // The result is not kept; only the time counts.
                          purchasing::adeudos(db, std::nullopt, ahora);
                          ultimaFila = 0;
                      }};
        casos << Caso{u"purchase query (every purchase)"_s, 0, [&] {
                          // The rows are counted by stepping through the query, so every row is
                          // read.
                          vt::db::Query q(db, purchasing::consultaCompras(db, false));
                          q.exec();
                          qint64 n = 0;
                          while (q.next())
                              ++n;
                          ultimaFila = n;
                      }};

        out << "\n" << (bdb.pg ? "PostgreSQL" : "SQLite") << ", median of " << runs << " (ms):\n";
        // std::as_const keeps the range loop from detaching the QList.
        for (const Caso& c : std::as_const(casos)) {
            if (!only.isEmpty() && !c.nombre.contains(only, Qt::CaseInsensitive))
                continue;
            QList<double> tiempos;
            // Taken once before all runs, so `crecio` is the growth over every run of the case, in
            // whole MB.
            const qint64 antes = bench::residentKb();
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                c.correr();
                // Nanoseconds divided by 1e6 give milliseconds with a fraction.
                tiempos << t.nsecsElapsed() / 1e6;
            }
            const double m = bench::median(tiempos);
            const qint64 crecio = (bench::residentKb() - antes) / 1024;
            out << "  " << c.nombre.leftJustified(48) << QString::number(m, 'f', 1).rightJustified(9)
                << " ms";
            // "ok" when the median is at or under the target. A case with no target prints blanks
            // instead, so the rows and memory columns stay aligned.
            if (c.objetivoMs > 0)
                out << "  target " << c.objetivoMs << (m <= c.objetivoMs ? " ok  " : " MISS");
            else
                out << "             ";
            // The value left by the last run.
            out << "  rows " << ultimaFila << ", memory +" << crecio << " MB" << Qt::endl;
        }
        // The reorder suggestion without the index of the sale lines by product and
        // moment, for comparison (--without-index: dropped for these runs, then built again).
        if (args.contains(u"--without-index"_s)) {
            // Only with --without-index. The same resurtidoVentas calls as the cases are timed
            // without the index, which is created again afterwards.
            vt::db::execRaw(db, u"DROP INDEX ix_tblctrl_kardexventas_producto_fecha"_s);
            for (int dias : {30, 90, 365}) {
                QList<double> tiempos;
                for (int i = 0; i < runs; ++i) {
                    QElapsedTimer t;
                    t.start();
                    reports::resurtidoVentas(db, reports::Agrupacion::Familia, dias, 30, ahora);
                    tiempos << t.nsecsElapsed() / 1e6;
                }
                out << "  " << u"reorder suggestion, %1 days, without the index"_s.arg(dias).leftJustified(48)
                    << QString::number(bench::median(tiempos), 'f', 1).rightJustified(9) << " ms" << Qt::endl;
            }
            // Created again under the same name, on (Producto, Fecha, Cantidad), so a kept
            // database has it for later runs.
            vt::db::execRaw(db,
                            u"CREATE INDEX ix_tblctrl_kardexventas_producto_fecha ON tblctrl_kardexventas "
                            "(Producto, Fecha, Cantidad)"_s);
        }
        // Printed after every case, so it includes whatever the kept dialogs and models still
        // hold.
        out << "resident memory at the end: " << bench::residentKb() / 1024 << " MB\n";
    } catch (const vt::DbError& e) {
        // Only the error text is printed here, not the failing statement.
        out << "failed: " << e.text() << Qt::endl;
        return 1;
    } catch (const vt::BusinessError& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    // Reached only when every case ran without a database or business error.
    return 0;
}
