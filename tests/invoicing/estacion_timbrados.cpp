// One invoicing workstation in its own process with its own connection, for the
// tests that race two of them on one database. It says what it did on its
// standard output, one event a line:
//   LISTO                      connected (and, with --registrar, its list read)
//   RETENIDA <note>            a mark now holds the note
//   OCUPADA <note> <message>   refused: the note is held or invoiced already
//   REGISTRADA <mark>          the mark's document recorded by this workstation
//   YA <mark> <message>        another workstation recorded it first
//   ERROR <text>               anything else
//   FIN
// It starts its work when a line "VAMOS <ms since the epoch>" arrives on its
// standard input, at that moment, so that two of them start together.
// Options: --sqlite FILE | --postgresql DBNAME (server from the PG… variables);
// --carpeta DIR (its installation folder);
// --retener FIRST:COUNT (holds notes FIRST.. one mark each, as sending an invoice does),
// --ritmo MS (with --retener: the Nth note is tried MS×N milliseconds after the start,
// so that two workstations try each note at the same moment);
// --registrar (records every mark the list held when it was read, as the invoicing
// screen's "Registrar" does).
#include "invoicing/registro_timbrado.h"
#include "invoicing/timbrados_pendientes.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;
namespace inv = vt::invoicing;

namespace {

QTextStream out(stdout);

void say(const QString& line) {
    out << line << Qt::endl;
}

QString unaLinea(QString texto) {
    return texto.replace(u'\n', u' ');
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const QString& name) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    vt::db::ConnectionSpec spec;
    if (args.contains(u"--postgresql"_s)) {
        spec.engine = vt::db::Engine::PostgreSQL;
        spec.database = option(u"--postgresql"_s);
    } else {
        spec.sqliteFile = option(u"--sqlite"_s);
    }
    const QString carpeta = option(u"--carpeta"_s);
    try {
        const QSqlDatabase db = vt::db::open(spec, u"Cnn"_s);
        // A test's database needs no durability: commits without waiting for
        // the disk keep the race about the locks, not about the disk.
        if (spec.engine == vt::db::Engine::SQLite)
            vt::db::execRaw(db, u"PRAGMA synchronous = OFF"_s);
        QList<inv::MarcaTimbrado> marcas;
        if (args.contains(u"--registrar"_s))
            marcas = inv::marcasPendientes(db);
        say(u"LISTO"_s);
        // The start signal: the moment (ms since the epoch, on this machine's
        // clock) both workstations start at.
        char linea[64];
        if (!std::fgets(linea, sizeof linea, stdin))
            return 1;
        const qint64 inicio = QString::fromLatin1(linea).section(u' ', 1).trimmed().toLongLong();

        if (const QStringList r = option(u"--retener"_s).split(u':'); r.size() == 2) {
            const qint64 primera = r[0].toLongLong();
            const int ritmo = option(u"--ritmo"_s).toInt();
            for (qint64 n = primera; n < primera + r[1].toLongLong(); ++n) {
                const qint64 espera = inicio + (n - primera) * ritmo - QDateTime::currentMSecsSinceEpoch();
                if (espera > 0)
                    QThread::usleep(espera * 1000);
                inv::MarcaTimbrado m;
                m.tipo = inv::tipo_pendiente::Remota;
                m.notas = {n};
                try {
                    inv::marcarEnvio(db, m);
                    say(u"RETENIDA %1"_s.arg(n));
                } catch (const vt::BusinessError& e) {
                    say(u"OCUPADA %1 %2"_s.arg(n).arg(unaLinea(e.message())));
                } catch (const vt::DbError& e) {
                    say(u"ERROR %1 %2"_s.arg(n).arg(unaLinea(e.text())));
                }
            }
        }
        for (const inv::MarcaTimbrado& m : marcas) {
            try {
                const inv::ResultadoPendiente r = inv::resolverPendiente(db, carpeta, m, {});
                using Estado = inv::ResultadoPendiente::Estado;
                if (r.estado == Estado::Registrado)
                    say(u"REGISTRADA %1"_s.arg(m.id));
                else if (r.estado == Estado::YaRegistrado)
                    say(u"YA %1 %2"_s.arg(m.id).arg(unaLinea(r.mensaje)));
                else
                    say(u"ERROR %1 %2"_s.arg(m.id).arg(unaLinea(r.mensaje)));
            } catch (const vt::BusinessError& e) {
                say(u"ERROR %1 %2"_s.arg(m.id).arg(unaLinea(e.message())));
            } catch (const vt::DbError& e) {
                say(u"ERROR %1 %2"_s.arg(m.id).arg(unaLinea(e.text())));
            }
        }
    } catch (const std::exception& e) {
        say(u"ERROR "_s + QString::fromUtf8(e.what()));
        return 2;
    }
    say(u"FIN"_s);
    return 0;
}
