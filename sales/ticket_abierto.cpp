#include "sales/ticket_abierto.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <QMap>
#include <QUuid>

using vt::db::Query;

namespace sales {

QString archivoBloqueoSesion(const QString& carpeta, const QString& sesion) {
    return QDir(carpeta).filePath(QStringLiteral("ventas-") + sesion + QStringLiteral(".lock"));
}

DiarioTickets::DiarioTickets(const QSqlDatabase& local, const QString& carpeta)
    : m_db(local)
    , m_sesion(QUuid::createUuid().toString(QUuid::Id128)) {
    m_bloqueo = std::make_unique<QLockFile>(archivoBloqueoSesion(carpeta, m_sesion));
    m_bloqueo->setStaleLockTime(0);
    if (!m_bloqueo->tryLock(0))
        qCWarning(lcSales) << "open tickets: the session lock could not be taken in" << carpeta;
}

DiarioTickets::~DiarioTickets() = default;

qint64 DiarioTickets::anotar(qint64 ticket, const QString& producto, double cantidad) {
    return Query(m_db,
                 QStringLiteral("INSERT INTO tbltmp_ticketsabiertos (Sesion, Ticket, Producto, Cantidad, "
                                "Fecha) VALUES (:sesion, :ticket, :producto, :cantidad, :fecha) "
                                "RETURNING Id"))
        .bind(QStringLiteral("sesion"), m_sesion)
        .bind(QStringLiteral("ticket"), ticket)
        .bind(QStringLiteral("producto"), producto)
        .bind(QStringLiteral("cantidad"), cantidad)
        .bind(QStringLiteral("fecha"), vt::clock::now())
        .insertReturningId();
}

void DiarioTickets::borrar(qint64 renglon) {
    Query(m_db, QStringLiteral("DELETE FROM tbltmp_ticketsabiertos WHERE Id = :id"))
        .bind(QStringLiteral("id"), renglon)
        .exec();
}

void DiarioTickets::borrarTicket(qint64 ticket) {
    Query(m_db,
          QStringLiteral("DELETE FROM tbltmp_ticketsabiertos WHERE Sesion = :sesion AND Ticket = :ticket"))
        .bind(QStringLiteral("sesion"), m_sesion)
        .bind(QStringLiteral("ticket"), ticket)
        .exec();
}

QList<ExistenciaDevuelta> recuperarTicketsAbiertos(const QSqlDatabase& compartida, const QSqlDatabase& local,
                                                   const QString& carpeta) {
    // The sessions that left rows, and which of them are gone: a lock file that
    // can be taken belongs to no living run.
    QStringList sesiones;
    {
        Query q(local, QStringLiteral("SELECT DISTINCT Sesion FROM tbltmp_ticketsabiertos"));
        q.exec();
        while (q.next())
            sesiones << q.value(0).toString();
    }
    QList<std::shared_ptr<QLockFile>> muertas;
    QStringList deMuertas;
    for (const QString& s : sesiones) {
        auto bloqueo = std::make_shared<QLockFile>(archivoBloqueoSesion(carpeta, s));
        bloqueo->setStaleLockTime(0); // a living run's lock is never old enough to take
        if (bloqueo->tryLock(0)) {
            muertas << bloqueo;
            deMuertas << s;
        }
    }
    if (deMuertas.isEmpty())
        return {};

    QMap<QString, double> porProducto;
    for (const QString& s : deMuertas) {
        Query q(local, QStringLiteral("SELECT Producto, Cantidad FROM tbltmp_ticketsabiertos "
                                      "WHERE Sesion = :sesion ORDER BY Id"));
        q.bind(QStringLiteral("sesion"), s).exec();
        while (q.next())
            porProducto[q.value(0).toString()] += q.value(1).toDouble();
    }

    // All the stock in one unit of work: either every product has it back or none.
    {
        vt::db::Transaction tx(compartida);
        Query devolver(compartida, QStringLiteral("UPDATE tblcat_productos SET Existencia = Existencia + "
                                                  ":cantidad WHERE Id = :id"));
        for (auto it = porProducto.cbegin(); it != porProducto.cend(); ++it)
            devolver.bind(QStringLiteral("cantidad"), it.value()).bind(QStringLiteral("id"), it.key()).exec();
        devolver.finish();
        tx.commit();
    }
    {
        vt::db::Transaction tx(local);
        Query borrar(local, QStringLiteral("DELETE FROM tbltmp_ticketsabiertos WHERE Sesion = :sesion"));
        for (const QString& s : deMuertas)
            borrar.bind(QStringLiteral("sesion"), s).exec();
        borrar.finish();
        tx.commit();
    }
    for (const auto& b : muertas)
        b->unlock(); // removes the dead run's lock file

    QList<ExistenciaDevuelta> devuelto;
    for (auto it = porProducto.cbegin(); it != porProducto.cend(); ++it) {
        qCInfo(lcSales) << "open tickets: gave back" << it.value() << "of" << it.key();
        devuelto << ExistenciaDevuelta{it.key(), it.value()};
    }
    return devuelto;
}

QString mensajeRecuperacion(const QList<ExistenciaDevuelta>& devuelto) {
    QString m = QStringLiteral("El programa se cerró sin terminar una venta. Se devolvió al inventario la "
                               "existencia que tenían apartada sus productos:");
    for (const ExistenciaDevuelta& d : devuelto)
        m += QStringLiteral("\n%1: %2").arg(d.producto, QLocale().toString(d.cantidad, 'g', 12));
    return m;
}

} // namespace sales
