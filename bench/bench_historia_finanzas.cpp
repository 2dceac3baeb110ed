// Five years of invoicing, quotations and finance (bench/historia_finanzas.h) on
// top of the history of notes and payments (bench/historia.h), and how long the
// screens take to show them, each through its own classes offscreen, median of
// the runs: the invoicing screen's notes without invoice and payments without
// complement for every period, the invoice and complement histories, the
// quotations dialog, the post-dated cheques and the bank movement and expense
// lists under their filters; then, with the customers made up to 50,000, the
// customer search (opening and keystrokes), the history of the customers with
// the most notes, and the purchase query (opening, activation). Run by hand:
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
#include "purchasing/forms/frm_reimpresion_compras.h"
#include "sales/forms/contexto_ventas.h"
#include "sales/forms/frm_busca_cliente.h"
#include "sales/forms/frm_cotizaciones.h"
#include "sales/forms/frm_historial_clientes.h"
#if VORLIM_BENCH_TEST_SUPPORT
#include "tests/support/fake_dialogs.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Every timing and progress line goes to standard output through this one stream, shared by the
// helpers and main.
QTextStream out(stdout);

// Runs `f` `runs` times (letting the window draw after each) and prints the median.
void medir(const QString& nombre, int runs, const QString& solo, const std::function<QString()>& f) {
    // With --only given, a timing whose name lacks that text (case ignored) is skipped whole, so
    // `f` never runs and nothing is printed.
    if (!solo.isEmpty() && !nombre.contains(solo, Qt::CaseInsensitive))
        return;
    QList<double> ms;
    QString nota;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // Only the note of the last run is kept for printing; the processEvents after it stays
        // inside the timed span, so the repaint the change causes counts in each run.
        nota = f();
        QApplication::processEvents();
        // nsecsElapsed divided by 1e6 keeps fractions of a millisecond for the median, which is
        // then printed rounded to whole milliseconds.
        ms << t.nsecsElapsed() / 1e6;
    }
    // The name is padded to 52 columns and the median right-aligned in 7, so the lines of all
    // timings form columns.
    out << "  " << nombre.leftJustified(52) << QString::number(bench::median(ms), 'f', 0).rightJustified(7)
        << " ms  " << nota << Qt::endl;
}

// The resident memory of the process, in MB.
double memoriaMb() {
    // Reads the Linux process status file; where it cannot be opened the result is 0, and the
    // memory deltas in the notes then show as +0 MB.
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Keys typed in a box as the user types them (textEdited follows).
void teclear(QWidget* caja, const QString& texto) {
    for (const QChar c : texto) {
        // The key code is the upper-case character, since Qt's key values for letters are the
        // upper-case code points, while the event text keeps the character as given, so lower case
        // is typed as lower case.
        QKeyEvent e(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(caja, &e);
    }
}
void borrar(QLineEdit* caja) {
    // Selecting all and sending Backspace empties the box as a user edit, so textEdited is emitted
    // and the search reacts, which QLineEdit::clear() would not cause.
    caja->selectAll();
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(caja, &e);
}

// Customers up to `cuantos`, with names, RFCs and addresses of some variety (a
// search's substring finds some, not all), numbered after the last one.
void clientesHasta(const QSqlDatabase& db, qint64 cuantos) {
    // When the table already has `cuantos` customers or more, nothing is added, so later runs on a
    // kept file leave the customers as they are.
    const qint64 hay = vt::db::Query(db, u"SELECT COUNT(*) FROM tblcat_clientes"_s).scalar().toLongLong();
    if (hay >= cuantos)
        return;
    // New ids start after the highest id, not after the count: with 1,200 customers and a highest
    // id of 1,500, the first one added gets id 1501.
    const qint64 ultimo = vt::db::Query(db, u"SELECT MAX(Id) FROM tblcat_clientes"_s).scalar().toLongLong();
    const QStringList apellidos{u"GARCIA"_s,  u"HERNANDEZ"_s, u"LOPEZ"_s,   u"MARTINEZ"_s,  u"GONZALEZ"_s,
                                u"PEREZ"_s,   u"RODRIGUEZ"_s, u"SANCHEZ"_s, u"RAMIREZ"_s,   u"CRUZ"_s,
                                u"FLORES"_s,  u"GOMEZ"_s,     u"MORALES"_s, u"VAZQUEZ"_s,   u"REYES"_s,
                                u"JIMENEZ"_s, u"TORRES"_s,    u"DIAZ"_s,    u"GUTIERREZ"_s, u"RUIZ"_s,
                                u"MENDOZA"_s, u"AGUILAR"_s,   u"ORTIZ"_s,   u"MORENO"_s,    u"CASTILLO"_s,
                                u"ROMERO"_s,  u"ALVAREZ"_s,   u"NUÑEZ"_s,   u"OCHOA"_s,     u"IBARRA"_s};
    const QStringList nombres{u"JUAN"_s,   u"MARIA"_s,   u"JOSE"_s,  u"GUADALUPE"_s, u"FRANCISCO"_s,
                              u"ROSA"_s,   u"ANTONIO"_s, u"ANA"_s,   u"JESUS"_s,     u"PATRICIA"_s,
                              u"MIGUEL"_s, u"SOFIA"_s,   u"PEDRO"_s, u"LAURA"_s,     u"ALEJANDRO"_s,
                              u"CARMEN"_s, u"RAUL"_s,    u"ELENA"_s};
    // One transaction for the whole batch, with one prepared insert rebound for each row.
    vt::db::Transaction tx(db);
    vt::db::Query c(db,
                    u"INSERT INTO tblcat_clientes (Id, Nombre, RFC, Direccion, Credito, LimiteCredito, "
                    "DiasCredito, Bloqueado, TipoDescuento, Porcentaje) VALUES (:id, :n, :r, :d, :c, 0, 0, "
                    ":b, 0, 0)"_s);
    for (qint64 i = hay; i < cuantos; ++i) {
        const qint64 id = ultimo + 1 + (i - hay);
        // Every field is derived from the id, so each run builds the same customers; for id 1501,
        // 10507 % 30 gives surname 7 (SANCHEZ), 19513 / 7 = 2787 and 2787 % 30 gives 27 (NUÑEZ),
        // and 16511 % 18 gives name 5 (ROSA).
        const QString a1 = apellidos[id * 7 % apellidos.size()];
        const QString a2 = apellidos[id * 13 / 7 % apellidos.size()];
        const QString n = nombres[id * 11 % nombres.size()];
        // For id 1501 the RFC is "SA" + "N" + "R" followed by 1501 * 7919 % 1000000 padded to six
        // digits, that is SANR886419.
        c.bind(u"id"_s, id)
            .bind(u"n"_s, a1 + u' ' + a2 + u' ' + n)
            .bind(u"r"_s,
                  a1.left(2) + a2.left(1) + n.left(1) + u"%1"_s.arg(id * 7919 % 1000000, 6, 10, QChar(u'0')))
            .bind(u"d"_s, u"CALLE %1 NO. %2"_s.arg(apellidos[id % apellidos.size()]).arg(id % 900))
            .bind(u"c"_s, id % 3 == 0)
            .bind(u"b"_s, id % 97 == 0)
            .exec();
    }
    c.finish();
    tx.commit();
    // ANALYZE refreshes the database statistics after the customer table grows, so the timed
    // searches are planned on its new size.
    vt::db::execRaw(db, u"ANALYZE"_s);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // Unless --products is given, 5,000 products and 5,000 applications are appended to the
    // options, keeping the catalogue small.
    if (!args.contains(u"--products"_s))
        args << u"--products"_s << u"5000"_s << u"--applications"_s << u"5000"_s;
    // Three runs per timing unless --runs says otherwise; an empty --only text keeps every timing.
    const int runs = bench::intOption(args, u"--runs"_s, 3);
    const QString solo = bench::textOption(args, u"--only"_s);
#if VORLIM_BENCH_TEST_SUPPORT
    vt::test::FakeDialogs dialogs;
#endif
    try {
        bench::Database bdb(args, out, false);
        QSqlDatabase db = bdb.db;
        bench::ResumenHistoria h = bench::resumenHistoria(db);
        // The history of notes and payments is built only when there are no notes, so a kept file
        // is timed as it is.
        if (h.notas == 0) {
            h = bench::generarHistoria(db);
            out << "notes and payments built in " << h.segundos << " s" << Qt::endl;
        }
        // The screens look at the history from its last evening.
        const QDateTime ahora(h.hasta, QTime(19, 30));
        // The fixed clock holds for the rest of the try block, so every screen that works from the
        // current date sees the evening of the history's last day.
        vt::clock::ScopedFixed reloj(ahora);
        // Invoicing, quotations and finance are generated only while there are no bank rows, with
        // the same fixed time as the screens.
        if (vt::db::Query(db, u"SELECT COUNT(*) FROM tbl_app_bancos"_s).scalar().toLongLong() == 0) {
            out << "invoicing, quotations and finance:" << Qt::endl;
            bench::historia::Generador g(db, bdb.pg, ahora);
            g.todo(bench::historia::Tamanos{}, out);
            vt::db::execRaw(db, u"ANALYZE"_s);
        }
        out << "history " << h.desde.toString(Qt::ISODate) << " to " << h.hasta.toString(Qt::ISODate) << ": "
            << h.notas << " notes, " << h.pagos << " payments" << Qt::endl;
        QTemporaryDir install;
        // VORLIM_HOME points at a temporary directory that is removed when `install` goes out of
        // scope at the end of the try block.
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
            // Each position in this list is the period index passed to the Llena methods below,
            // and its text names the timing.
            const QStringList periodos = vt::invoicing::periodos();
            for (int p = 0; p < periodos.size(); ++p)
                medir(u"notes without invoice, "_s + periodos[p], runs, solo, [&]() -> QString {
                    w.LlenaNotasSinFactura(p);
                    return QString::number(w.ChkNotas->count()) + u" rows read"_s;
                });
            // The payments page is shown before the payment lists are timed, and the invoice page
            // again before the invoice history.
            w.PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
            for (int p = 0; p < periodos.size(); ++p)
                medir(u"payments without complement, "_s + periodos[p], runs, solo, [&]() -> QString {
                    w.LlenaPagos(p);
                    return QString::number(w.LstPagos->topLevelItemCount()) + u" rows read"_s;
                });
            // The issued-complement and invoice histories are timed only for period index 5 and
            // the last one, so the list must hold at least six periods; with eight, these are 5
            // and 7.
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
            // The creation function sets the global FrmCotizaciones; each run shows it, counts its
            // rows and hides it, so every run repeats the opening, and it is deleted after the
            // timing.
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
            // The context's callable returns true for any int it is given.
            purchasing::forms::Contexto ctx{db, [](int) { return true; }};
            medir(u"post-dated cheques open"_s, runs, solo, [&]() -> QString {
                // The form is built inside the timed function, so each run includes its
                // construction and first showing, and it is destroyed at the end of each run.
                TFrmChequesPre w(ctx);
                w.show();
                QApplication::processEvents();
                return QString::number(w.modelo()->rowCount()) + u" rows read"_s;
            });
            // `crear` returns a new form in a unique_ptr: the first timing builds one per run,
            // then a single form kept for the filter timings is built and shown untimed.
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
                    // The box is checked, the first group after index 0 is chosen and the box
                    // unchecked, so each run applies the single account or category filter from
                    // the all-groups state.
                    f->ChkTodosGrupo->setChecked(true);
                    f->CmbGrupo->setCurrentIndex(1);
                    f->ChkTodosGrupo->setChecked(false);
                    return QString::number(w->QMovimientos->rowCount()) + u" rows read"_s;
                });
                // All groups are shown again, so the amount filter runs alone.
                f->ChkTodosGrupo->setChecked(true);
                medir(nombre + u", amount 100 to 5000"_s, runs, solo, [&]() -> QString {
                    // The upper bound is emptied first, so each run starts from a lower bound of
                    // 100 alone before 5000 is set.
                    f->TxtA->clear();
                    f->TxtDe->setText(u"100"_s);
                    f->TxtA->setText(u"5000"_s);
                    return QString::number(w->QMovimientos->rowCount()) + u" rows read"_s;
                });
                f->TxtDe->clear();
                f->TxtA->clear();
                medir(nombre + u", ordered by amount"_s, runs, solo, [&]() -> QString {
                    // Emitting the header's sectionClicked for column 3 takes the same path as a
                    // click on that header.
                    Q_EMIT w->DBGrid1->horizontalHeader()->sectionClicked(3);
                    return QString::number(w->QMovimientos->rowCount()) + u" rows read"_s;
                });
            };
            lista(u"bank movements"_s, [&] { return std::make_unique<TFrmMovCuentas>(ctx); });
            lista(u"expenses"_s, [&] { return std::make_unique<TFrmEgresos>(ctx); });
        }

        out << "customers and purchases:" << Qt::endl;
        {
            // The customers are grown to 50,000 before the search form is built.
            clientesHasta(db, 50000);
            TFrmBuscaCliente s(db);
            medir(u"customer search opens"_s, runs, solo, [&]() -> QString {
                const double antes = memoriaMb();
                s.show();
                QApplication::processEvents();
                const QString nota = QString::number(s.Grid->rowCount()) + u" rows read, +"_s +
                                     QString::number(memoriaMb() - antes, 'f', 0) + u" MB"_s;
                // The form is hidden again so the next run's show repeats the opening.
                s.hide();
                return nota;
            });
            s.show();
            QApplication::processEvents();
            // The last key of each text, typed after the ones before it.
            for (const auto& [caja, texto] :
                 {std::pair{s.TxtNombre, u"GARCIA R"_s}, std::pair{s.TxtNombre, u"OCHOA"_s},
                  std::pair{s.TxtNombre, u"QX"_s}, std::pair{s.TxtRFC, u"GA"_s},
                  std::pair{s.TxtRFC, u"000123"_s}, std::pair{s.TxtId, u"31337"_s}}) {
                const QString nombre =
                    u"customer search, last key of \""_s + texto + u"\" ("_s + caja->objectName() + u")"_s;
                // The same --only filter as medir, applied by hand because this loop times only
                // part of each run.
                if (!solo.isEmpty() && !nombre.contains(solo, Qt::CaseInsensitive))
                    continue;
                QList<double> ms;
                int filas = 0;
                for (int i = 0; i < runs; ++i) {
                    // Each run empties the box and types all but the last character untimed, e.g.
                    // "GARCIA " for "GARCIA R", then times only the last key and the events it
                    // causes.
                    caja->setFocus();
                    borrar(caja);
                    teclear(caja, texto.chopped(1));
                    QApplication::processEvents();
                    QElapsedTimer t;
                    t.start();
                    teclear(caja, texto.right(1));
                    QApplication::processEvents();
                    ms << t.nsecsElapsed() / 1e6;
                    filas = s.Grid->rowCount();
                }
                out << "  " << nombre.leftJustified(52)
                    << QString::number(bench::median(ms), 'f', 0).rightJustified(7) << " ms  " << filas
                    << " rows read" << Qt::endl;
                // The box is emptied after each text, since the same name box is used for three
                // texts in a row.
                borrar(caja);
            }
            s.hide();

            // The two customers with the most rows in tblctrl_saldosventas, with their counts,
            // which name the timings.
            vt::db::Query mas(db, u"SELECT Cliente, COUNT(*) AS n FROM tblctrl_saldosventas GROUP BY Cliente "
                                  "ORDER BY n DESC LIMIT 2"_s);
            mas.exec();
            QList<std::pair<qint64, qint64>> clientes;
            while (mas.next())
                clientes.append({mas.value(0).toLongLong(), mas.value(1).toLongLong()});
            mas.finish();
            for (const auto& [cliente, notas] : clientes)
                medir(u"customer history, customer of "_s + QString::number(notas) + u" notes"_s, runs, solo,
                      [&]() -> QString {
                          const double antes = memoriaMb();
                          // A new history form is built in each run, and its Cliente is set before
                          // it is shown and opened.
                          TFrmHistorialClientes h(db);
                          h.resize(760, 520);
                          h.Cliente = cliente;
                          h.show();
                          h.abrir();
                          QApplication::processEvents();
                          return QString::number(h.GridNotas->rowCount()) + u" rows read, +"_s +
                                 QString::number(memoriaMb() - antes, 'f', 0) + u" MB"_s;
                      });

            purchasing::forms::Contexto ctx{db, [](int) { return true; }};
            medir(u"purchase query opens"_s, runs, solo, [&]() -> QString {
                const double antes = memoriaMb();
                TFrmReimpresionCompras w(ctx);
                w.resize(1000, 650);
                w.show();
                QApplication::processEvents();
                return QString::number(w.QCompras->rowCount()) + u" rows read, +"_s +
                       QString::number(memoriaMb() - antes, 'f', 0) + u" MB"_s;
            });
            // One kept form: leerHasta(400) reads at least as far as row 400 so that index exists,
            // and it is made current before the timing; the note shows the row current after each
            // reactivation.
            TFrmReimpresionCompras w(ctx);
            w.resize(1000, 650);
            w.show();
            QApplication::processEvents();
            w.QCompras->leerHasta(400);
            w.GridCompras->setCurrentIndex(w.QCompras->index(400, 0));
            medir(u"purchase query activated again, at row 400"_s, runs, solo, [&]() -> QString {
                w.leerCompras(true);
                return QString::number(w.QCompras->rowCount()) + u" rows read, row "_s +
                       QString::number(w.GridCompras->currentIndex().row());
            });
        }
    } catch (const vt::DbError& e) {
        // A database error or a refusal ends the run with exit code 1 after printing its text; any
        // other exception is not caught here.
        out << "database error: " << e.text() << Qt::endl;
        return 1;
    } catch (const vt::BusinessError& e) {
        out << "refused: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
