// One back-office workstation in its own process with its own connection, for the
// test of several workstations acting on the same records at the same moment. It
// connects, says LISTO, waits for a line on its standard input (so that every
// workstation starts together) and then runs one action on each record it was
// given, saying what happened, one event a line:
//   HECHO <record>              the action went through
//   RECHAZO <record> <text>     the rule refused it with this message
//   MEZCLA <lines>              a draft read back right after saving it held other lines
//   ERROR <text>                anything else (the process ends with code 2)
//   FIN
// Options: --sqlite FILE | --postgresql DBNAME (server from the PG… variables);
// --caso ACTION; --ids A,B,… (the records); --valor N (an amount); --otro ID (an
// account, liability or customer); --veces N; --nombre TEXT; --productos A,B,….
// Actions: banco-borrar, banco-modificar (to --valor on account --otro),
// pasivo-borrar, pasivo-modificar (a payment of --valor on liability --otro),
// compra-registrar (ids are draft names), compra-guardar (--veces saves of draft
// --nombre with one unit of each of --productos, each read back), compra-cancelar,
// nota-cancelar, nota-devolucion-total, nota-devolver (ids are folio:line, --valor
// units), pago-cliente (--veces payments of --valor on customer --otro).
#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "purchasing/bancos.h"
#include "purchasing/compras.h"
#include "purchasing/consulta_compras.h"
#include "purchasing/pasivos.h"
#include "sales/credito.h"
#include "sales/postventa.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using vt::Money;

namespace {

QTextStream out(stdout);

void say(const QString& line) {
    out << line << Qt::endl;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const QString& name, const QString& fallback = {}) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    vt::db::ConnectionSpec spec;
    if (args.contains(u"--postgresql"_s)) {
        spec.engine = vt::db::Engine::PostgreSQL;
        spec.database = option(u"--postgresql"_s);
    } else {
        spec.sqliteFile = option(u"--sqlite"_s);
    }
    const QString caso = option(u"--caso"_s);
    const QStringList ids = option(u"--ids"_s).split(u',', Qt::SkipEmptyParts);
    const Money valor = Money::fromUnits(qint64(option(u"--valor"_s, u"0"_s).toDouble() * 10000));
    const qint64 otro = option(u"--otro"_s, u"0"_s).toLongLong();
    const int veces = option(u"--veces"_s, u"0"_s).toInt();
    const QString nombre = option(u"--nombre"_s);
    const QStringList productos = option(u"--productos"_s).split(u',', Qt::SkipEmptyParts);

    try {
        const QSqlDatabase db = vt::db::open(spec, u"Cnn"_s);
        // A throw-away test database: its commits need not wait for the disk (as the
        // test server runs with fsync off).
        if (spec.engine == vt::db::Engine::SQLite)
            vt::db::execRaw(db, u"PRAGMA synchronous = OFF"_s);
        const QDateTime ahora = vt::clock::now();
        say(u"LISTO"_s);
        char linea[16];
        if (!std::fgets(linea, sizeof linea, stdin))
            return 0;

        // Runs the action on one record and says how it ended.
        const auto una = [](const QString& registro, const std::function<void()>& accion) {
            try {
                accion();
                say(u"HECHO "_s + registro);
            } catch (const vt::BusinessError& e) {
                say(u"RECHAZO "_s + registro + u' ' + e.message().simplified());
            }
        };
        const auto cada = [&](const std::function<void(const QString&)>& accion) {
            for (const QString& id : ids)
                una(id, [&] { accion(id); });
        };

        if (caso == u"banco-borrar") {
            cada([&](const QString& id) { purchasing::borrarMovimientoBanco(db, id.toLongLong()); });
        } else if (caso == u"banco-modificar") {
            cada([&](const QString& id) {
                purchasing::modificarMovimientoBanco(db, id.toLongLong(),
                                                     {otro, purchasing::Deposito, valor, u"Ajuste"_s, ahora});
            });
        } else if (caso == u"pasivo-borrar") {
            cada([&](const QString& id) { purchasing::borrarMovimientoPasivo(db, id.toLongLong()); });
        } else if (caso == u"pasivo-modificar") {
            cada([&](const QString& id) {
                purchasing::modificarMovimientoPasivo(db, id.toLongLong(),
                                                      {otro, purchasing::TipoPasivo::Pago, valor, ahora});
            });
        } else if (caso == u"compra-registrar") {
            cada([&](const QString& borrador) {
                std::optional<purchasing::Compra> c = purchasing::abrirCompraGuardada(db, borrador);
                if (!c)
                    throw vt::BusinessError(purchasing::mensajeCompraGuardadaTomada());
                purchasing::calcularCompra(db, *c);
                purchasing::procesarCompra(db, *c, 1, borrador);
            });
        } else if (caso == u"compra-guardar") {
            purchasing::Compra c;
            c.factura = u"F-"_s + productos.value(0);
            c.fecha = ahora;
            c.fechaPago = ahora;
            for (const QString& p : productos) {
                purchasing::LineaCompra l;
                l.producto = p;
                l.cantidad = 1;
                l.costo = Money::fromUnits(100000);
                for (auto& precio : l.precio)
                    precio = Money::fromUnits(150000);
                c.lineas << l;
            }
            for (int i = 0; i < veces; ++i) {
                una(QString::number(i), [&] { purchasing::guardarCompra(db, nombre, c); });
                // What any workstation reads back is one clerk's draft, whole.
                const std::optional<purchasing::Compra> leida = purchasing::abrirCompraGuardada(db, nombre);
                if (!leida)
                    continue;
                QStringList suyos;
                for (const purchasing::LineaCompra& l : leida->lineas)
                    suyos << l.producto;
                bool unaFactura = suyos.size() == productos.size();
                for (const QString& p : std::as_const(suyos))
                    unaFactura = unaFactura && p.at(0) == suyos.first().at(0);
                if (!unaFactura)
                    say(u"MEZCLA "_s + suyos.join(u','));
            }
        } else if (caso == u"compra-cancelar") {
            cada([&](const QString& id) { purchasing::cancelarCompra(db, id.toLongLong()); });
        } else if (caso == u"nota-cancelar") {
            cada([&](const QString& id) { sales::cancelarVenta(db, id.toLongLong(), 1); });
        } else if (caso == u"nota-devolucion-total") {
            cada([&](const QString& id) { sales::devolucionTotal(db, id.toLongLong(), 1); });
        } else if (caso == u"nota-devolver") {
            cada([&](const QString& id) {
                const QStringList fl = id.split(u':');
                sales::devolverProducto(db, fl.value(0).toLongLong(), fl.value(1).toLongLong(),
                                        valor.toDouble(), 1);
            });
        } else if (caso == u"pago-cliente") {
            for (int i = 0; i < veces; ++i)
                una(QString::number(i), [&] {
                    sales::pagarPorCantidad(db, otro, valor, Money::fromUnits(qint64(1) << 50), {}, ahora);
                });
        } else {
            say(u"ERROR acción desconocida "_s + caso);
            return 2;
        }
        say(u"FIN"_s);
    } catch (const vt::DbError& e) {
        say(u"ERROR "_s + e.text().simplified());
        return 2;
    } catch (const vt::BusinessError& e) {
        say(u"ERROR "_s + e.message().simplified());
        return 2;
    }
    return 0;
}
