// Sales per second held by N workstations selling at once, each a separate
// process with its own connection (vt_caja_ventas), with the median and worst
// time of one save (guardarVenta: folio, note, lines, receivable). Run by hand:
//   ./bench_ventas                      (SQLite, a temporary file)
//   pg_virtualenv -i '--encoding=UTF8 --locale=C.UTF-8' ./bench_ventas --postgresql
// Options: --procesos 1,2,4,8 (the runs), --ventas N (sales per process),
// --credito N (percent of sales on credit to one customer with a high limit).
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/errors.h"
#include "platform/money.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every report line goes to standard output, and Qt::endl flushes each one.
QTextStream out(stdout);

// The eight product Ids that cargar inserts and that every workstation receives, comma-joined, as
// --productos.
const QStringList kProductos = {u"BAL-1"_s, u"BAL-2"_s, u"FIL-1"_s, u"FIL-2"_s,
                                u"AMO-1"_s, u"AMO-2"_s, u"BUJ-1"_s, u"BUJ-2"_s};

// Inserts each product with a price and cost growing with its position, and stock of 1,000,000 so
// no run runs short. Position i starts at 1, so BAL-1 gets price 87.25 and cost 50, and BUJ-2 gets
// 348 and 190. It then adds one credit customer with a limit of 1e12 and passes its Id out through
// cliente.
void cargar(const QSqlDatabase& db, qint64* cliente) {
    int i = 0;
    for (const QString& id : kProductos) {
        ++i;
        // Precio2 is bound to the same :p1 value as Precio1.
        vt::db::Query(db, u"INSERT INTO tblcat_productos (Id, Parte, Precio1, Precio2, Costo1, Existencia, "
                          "Moneda, IVA) VALUES (:id, :parte, :p1, :p1, :c, 1000000, 'Pesos', 0)"_s)
            .bind(u"id"_s, id)
            .bind(u"parte"_s, u"Parte "_s + id)
            .bind(u"p1"_s, 50.0 + 37.25 * i)
            .bind(u"c"_s, 30.0 + 20 * i)
            .exec();
    }
    vt::db::Query c(db, u"INSERT INTO tblcat_clientes (Nombre, Credito, Bloqueado, LimiteCredito, "
                        "DiasCredito) VALUES ('Taller', 1, 0, :limite, 15) RETURNING Id"_s);
    *cliente = c.bind(u"limite"_s, vt::Money::fromDouble(1e12)).insertReturningId();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after name, or fallback when the name is absent or is the last
    // argument.
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const bool pg = args.contains(u"--postgresql"_s);
    // A value that is not a number gives 0, and each process then sells nothing.
    const int ventas = option(u"--ventas"_s, u"150"_s).toInt();
    // Passed on to each workstation as text, without being read here.
    const QString credito = option(u"--credito"_s, u"30"_s);
    QList<int> corridas;
    // Each comma-separated entry is one run of that many processes. "1,2,4,8" gives four runs.
    for (const QString& n : option(u"--procesos"_s, u"1,2,4,8"_s).split(u','))
        corridas << n.toInt();

    // Holds the shared SQLite file, the template local database and every workstation's copy, all
    // removed with the folder on exit.
    QTemporaryDir dir;
    vt::db::ConnectionSpec spec;
    QString pgName;
    try {
        if (pg) {
            spec.engine = vt::db::Engine::PostgreSQL;
            spec.database = u"postgres"_s;
            // A unique name: "vt_bench_" followed by the first 12 of the 32 hex digits of a new
            // UUID.
            pgName = u"vt_bench_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
            // Created through an "admin" connection to the postgres database, closed before the
            // schema goes into the new one.
            vt::db::execRaw(vt::db::open(spec, u"admin"_s), u"CREATE DATABASE "_s + pgName);
            vt::db::close(u"admin"_s);
            spec.database = pgName;
        } else {
            spec.sqliteFile = dir.filePath(u"bench.sqlite"_s);
        }
        vt::db::InitOptions init;
        init.schemaDir = vt::db::defaultSchemaDir();
        init.adminPassword = u"admin"_s;
        init.loadSatCatalogues = false;
        vt::db::createDatabase(spec, init);
        // One local database is built here and copied for each workstation in every run, instead
        // of being created per process.
        vt::db::ConnectionSpec localSpec;
        localSpec.sqliteFile = dir.filePath(u"local.sqlite"_s);
        vt::db::createDatabase(localSpec, init);
        qint64 cliente = 0;
        {
            // The handle lives only inside this block, so it is released before the "bench"
            // connection is closed.
            const QSqlDatabase db = vt::db::open(spec, u"bench"_s);
            cargar(db, &cliente);
        }
        vt::db::close(u"bench"_s);

        out << (pg ? "PostgreSQL" : "SQLite") << ": " << ventas << " sales per process, " << credito
            << "% on credit" << Qt::endl;
        // All n workstations start before any is waited on. The timer therefore covers process
        // start, connecting and selling, up to the last one finishing.
        for (int n : corridas) {
            QList<std::shared_ptr<QProcess>> cajas;
            QElapsedTimer reloj;
            reloj.start();
            for (int i = 0; i < n; ++i) {
                // The run size and index in the name keep copies from different runs apart, as in
                // caja4-2.sqlite.
                const QString local = dir.filePath(u"caja%1-%2.sqlite"_s.arg(n).arg(i));
                QFile::copy(localSpec.sqliteFile, local);
                // Owner read and write only, so the workstation can write to its copy.
                QFile::setPermissions(local, QFile::ReadOwner | QFile::WriteOwner);
                auto p = std::make_shared<QProcess>();
                p->setProgram(QStringLiteral(VT_CAJA_VENTAS));
                // Seed i+1 gives each workstation different sales, while the same workstation
                // draws the same sales in every run.
                p->setArguments({pg ? u"--postgresql"_s : u"--sqlite"_s, pg ? pgName : spec.sqliteFile,
                                 u"--local"_s, local, u"--ventas"_s, QString::number(ventas),
                                 u"--productos"_s, kProductos.join(u','), u"--cliente"_s,
                                 QString::number(cliente), u"--credito"_s, credito, u"--semilla"_s,
                                 QString::number(i + 1)});
                // A child's error output goes straight to this process's own, and only its
                // standard output is captured for parsing.
                p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                p->start();
                cajas << p;
            }
            QList<qint64> tiempos; // µs of each save
            int esperas = 0;
            // Waits for each in turn. Since all run at once, the total is set by the slowest.
            for (const auto& p : cajas) {
                p->waitForFinished(-1);
                // In a VENTA line the sixth word (index 5) is the save time in µs. OCUPADO counts
                // one retried lock wait, and ERROR is echoed. LISTO, ABIERTO, FIN and anything
                // else are ignored.
                for (const QByteArray& l : p->readAllStandardOutput().split('\n')) {
                    const QList<QByteArray> w = l.split(' ');
                    if (w.value(0) == "VENTA" && w.size() >= 6)
                        tiempos << w[5].toLongLong();
                    else if (w.value(0) == "OCUPADO")
                        ++esperas;
                    else if (w.value(0) == "ERROR")
                        out << "  " << l << Qt::endl;
                }
            }
            // Sales per second is counted sales over wall time. For example, 600 sales in 4.00 s
            // gives 150.0.
            const double segundos = reloj.nsecsElapsed() / 1e9;
            // Sorted so that index size/2 is the median (the upper middle for an even count) and
            // last() is the worst.
            std::sort(tiempos.begin(), tiempos.end());
            // Converts µs to ms with one decimal, so 12345 becomes "12.3".
            const auto ms = [](qint64 us) { return QString::number(us / 1000.0, 'f', 1); };
            out << "  " << n << " process" << (n == 1 ? "" : "es") << ": " << tiempos.size() << " sales in "
                << QString::number(segundos, 'f', 2)
                << " s = " << QString::number(tiempos.size() / segundos, 'f', 1) << " sales/s; save median "
                << (tiempos.isEmpty() ? u"-"_s : ms(tiempos[tiempos.size() / 2])) << " ms, worst "
                << (tiempos.isEmpty() ? u"-"_s : ms(tiempos.last())) << " ms; lock waits retried " << esperas
                << Qt::endl;
        }
    } catch (const vt::DbError& e) {
        // Prints the failing statement after the error text and exits with code 1.
        out << "database error: " << e.text() << "\n" << e.statement() << Qt::endl;
        return 1;
    }
    if (pg) {
        try {
            // Copies spec so the server settings stay the same and only the database becomes
            // postgres, since the one being dropped cannot be connected to.
            vt::db::ConnectionSpec admin = spec;
            admin.database = u"postgres"_s;
            vt::db::execRaw(vt::db::open(admin, u"admin"_s), u"DROP DATABASE IF EXISTS "_s + pgName);
            vt::db::close(u"admin"_s);
        } catch (const vt::DbError& e) {
            out << "could not drop " << pgName << ": " << e.text() << Qt::endl;
        }
    }
    return 0;
}
