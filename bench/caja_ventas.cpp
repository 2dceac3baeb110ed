// One workstation selling at the counter, in its own process with its own
// connection, through the calls the sale screen makes: Ticket::agregar for each
// line, validarAceptar when the payment is accepted, guardarVenta to save. The
// load test and the sales benchmark start several of these at once and read
// what each one did from its standard output, one event a line:
//   LISTO                       connected
//   DEVUELTO <product> <qty>    stock given back at start (--recuperar)
//   ABIERTO <lines>             a ticket holds its lines (stock taken), before checkout
//   VENTA <folio> <lines> <credit> <total units> <save µs>
//   RECHAZO                     a credit sale refused (limit); its stock given back
//   OCUPADO <kind>              another workstation held the lock; the save is tried again
//   ERROR <text>                anything else (the process ends with code 2)
//   FIN <sales>
// Options: --sqlite FILE | --postgresql DBNAME (server from the PG… variables);
// --local FILE (this workstation's own SQLite database; its folder keeps the runs' locks);
// --ventas N; --semilla N; --productos A,B,C; --cliente ID,ID (customers with
// store credit); --credito N (percent of sales on credit to one of them); --pausa MS (the cashier's time
// between the last line and the payment); --recuperar (give back what a dead run left);
// --morir-en STEP:N (the process kills itself with SIGKILL the Nth time it reaches
// STEP: existencia-tomada, renglon-anotado, venta-guardada, recuperando).
#include "platform/db/connection.h"
#include "platform/errors.h"
#include "sales/pago.h"
#include "sales/ticket.h"
#include "sales/ticket_abierto.h"
#include "sales/venta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

void say(const QString& line) {
    out << line << Qt::endl; // flushed: a kill must not lose what was said
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const QString& name, const QString& fallback = {}) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    vt::db::ConnectionSpec shared;
    if (args.contains(u"--postgresql"_s)) {
        shared.engine = vt::db::Engine::PostgreSQL;
        shared.database = option(u"--postgresql"_s);
    } else {
        shared.sqliteFile = option(u"--sqlite"_s);
    }
    vt::db::ConnectionSpec local;
    local.sqliteFile = option(u"--local"_s);
    const int ventas = option(u"--ventas"_s, u"20"_s).toInt();
    const QStringList productos = option(u"--productos"_s, u"BAL-1"_s).split(u',');
    QList<qint64> clientes;
    for (const QString& c : option(u"--cliente"_s).split(u',', Qt::SkipEmptyParts))
        clientes << c.toLongLong();
    const int pctCredito = option(u"--credito"_s, u"0"_s).toInt();
    const int pausa = option(u"--pausa"_s, u"0"_s).toInt();
    std::mt19937 azar(option(u"--semilla"_s, u"1"_s).toUInt());
    if (const QStringList morir = option(u"--morir-en"_s).split(u':'); morir.size() == 2) {
        static const QStringList pasos = {u"existencia-tomada"_s, u"renglon-anotado"_s, u"venta-guardada"_s,
                                          u"recuperando"_s};
        const int paso = int(pasos.indexOf(morir[0]));
        const int vez = morir[1].toInt();
        sales::setObservadorDiario([paso, vez, n = 0](sales::PasoDiario p) mutable {
            if (int(p) == paso && ++n == vez) {
                say(u"MUERTO %1"_s.arg(pasos[paso]));
                std::raise(SIGKILL);
            }
        });
    }

    try {
        const QSqlDatabase db = vt::db::open(shared, u"Cnn"_s);
        const QSqlDatabase propia = vt::db::open(local, u"Cnn2"_s);
        const QString carpeta = QFileInfo(local.sqliteFile).absolutePath();
        say(u"LISTO"_s);
        // What a cashier does when told another workstation holds the lock: try again.
        const auto reintentar = [](const std::function<void()>& paso) {
            for (int intento = 0;; ++intento) {
                try {
                    paso();
                    return;
                } catch (const vt::DbError& e) {
                    if (e.kind() == vt::DbError::Kind::General || intento >= 50)
                        throw;
                    say(u"OCUPADO %1"_s.arg(int(e.kind())));
                }
            }
        };
        if (args.contains(u"--recuperar"_s))
            reintentar([&] {
                for (const sales::ExistenciaDevuelta& d : sales::recuperarTicketsAbiertos(db, carpeta))
                    say(u"DEVUELTO %1 %2"_s.arg(d.producto).arg(d.cantidad));
            });
        auto diario = std::make_shared<sales::DiarioTickets>(carpeta);

        int hechas = 0;
        for (int v = 0; v < ventas; ++v) {
            sales::Ticket ticket(db);
            ticket.setDiario(diario);
            const int lineas = 1 + int(azar() % 3);
            for (int l = 0; l < lineas; ++l) {
                const QString id = productos[int(azar() % productos.size())];
                const QString cantidad = QString::number(1 + azar() % 3);
                reintentar([&] { ticket.agregar(*sales::productoVenta(db, id), cantidad, {}, {}); });
            }
            say(u"ABIERTO %1"_s.arg(ticket.size()));
            if (pausa > 0)
                QThread::msleep(pausa);

            sales::Pago p;
            p.total = ticket.total();
            p.credito = !clientes.isEmpty() && int(azar() % 100) < pctCredito;
            if (p.credito)
                p.cliente = clientes[int(azar() % clientes.size())];
            else
                p.efectivo = p.total;
            try {
                reintentar([&] { sales::validarAceptar(db, p, {}, std::nullopt); });
                reintentar([&] {
                    QElapsedTimer t;
                    t.start();
                    const qint64 folio = sales::guardarVenta(db, ticket, p, {1, false});
                    const qint64 us = t.nsecsElapsed() / 1000;
                    say(u"VENTA %1 %2 %3 %4 %5"_s.arg(folio)
                            .arg(ticket.size())
                            .arg(p.credito ? 1 : 0)
                            .arg(p.total.units())
                            .arg(us));
                });
                ticket.vaciarTrasVenta();
                ++hechas;
            } catch (const vt::BusinessError&) {
                say(u"RECHAZO"_s);
                reintentar([&] { ticket.quitarTodos(); });
            }
        }
        say(u"FIN %1"_s.arg(hechas));
    } catch (const vt::DbError& e) {
        say(u"ERROR "_s + e.text().simplified());
        return 2;
    } catch (const vt::BusinessError& e) {
        say(u"ERROR "_s + e.message().simplified());
        return 2;
    }
    return 0;
}
