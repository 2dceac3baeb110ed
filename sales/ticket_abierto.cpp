#include "sales/ticket_abierto.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <QMap>
#include <QSysInfo>
#include <QUuid>

using vt::db::Query;

namespace sales {

namespace {

std::function<void(PasoDiario)>& observador() {
    static std::function<void(PasoDiario)> o;
    return o;
}

const QString prefijoBloqueo = QStringLiteral("ventas-");
const QString sufijoBloqueo = QStringLiteral(".lock");

} // namespace

void setObservadorDiario(std::function<void(PasoDiario)> o) {
    observador() = std::move(o);
}

void avisarPaso(PasoDiario paso) {
    if (observador())
        observador()(paso);
}

QString archivoBloqueoSesion(const QString& carpeta, const QString& sesion) {
    return QDir(carpeta).filePath(prefijoBloqueo + sesion + sufijoBloqueo);
}

// This workstation: the machine and the folder of its own database. It starts the
// name of every session of its runs.
static QString estacion(const QString& carpeta) {
    QByteArray maquina = QSysInfo::machineUniqueId();
    if (maquina.isEmpty())
        maquina = QSysInfo::machineHostName().toUtf8();
    const QByteArray lugar = maquina + '\n' + QDir(carpeta).absolutePath().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(lugar, QCryptographicHash::Sha1).toHex().left(16));
}

DiarioTickets::DiarioTickets(const QString& carpeta)
    : m_sesion(estacion(carpeta) + u'-' + QUuid::createUuid().toString(QUuid::Id128)) {
    m_bloqueo = std::make_unique<QLockFile>(archivoBloqueoSesion(carpeta, m_sesion));
    m_bloqueo->setStaleLockTime(0);
    m_activo = m_bloqueo->tryLock(0);
    if (!m_activo)
        qCWarning(lcSales) << "open tickets: the session lock could not be taken in" << carpeta;
}

DiarioTickets::~DiarioTickets() = default;

qint64 DiarioTickets::anotar(const QSqlDatabase& db, qint64 ticket, const QString& producto,
                             double cantidad) const {
    if (!m_activo)
        return 0;
    return Query(db, QStringLiteral("INSERT INTO tbltmp_ticketsabiertos (Sesion, Ticket, Producto, Cantidad, "
                                    "Fecha) VALUES (:sesion, :ticket, :producto, :cantidad, :fecha) "
                                    "RETURNING Id"))
        .bind(QStringLiteral("sesion"), m_sesion)
        .bind(QStringLiteral("ticket"), ticket)
        .bind(QStringLiteral("producto"), producto)
        .bind(QStringLiteral("cantidad"), cantidad)
        .bind(QStringLiteral("fecha"), vt::clock::now())
        .insertReturningId();
}

void DiarioTickets::borrar(const QSqlDatabase& db, qint64 renglon) const {
    if (renglon == 0)
        return;
    Query(db, QStringLiteral("DELETE FROM tbltmp_ticketsabiertos WHERE Id = :id"))
        .bind(QStringLiteral("id"), renglon)
        .exec();
}

void DiarioTickets::borrarTicket(const QSqlDatabase& db, qint64 ticket) const {
    if (!m_activo)
        return;
    Query(db,
          QStringLiteral("DELETE FROM tbltmp_ticketsabiertos WHERE Sesion = :sesion AND Ticket = :ticket"))
        .bind(QStringLiteral("sesion"), m_sesion)
        .bind(QStringLiteral("ticket"), ticket)
        .exec();
}

QList<ExistenciaDevuelta> recuperarTicketsAbiertos(const QSqlDatabase& compartida, const QString& carpeta) {
    // This workstation's sessions that left rows, and which of them are gone: a
    // lock that can be taken (left by a dead run, or no longer there) belongs to
    // no living run. It stays held until the rows are gone, so no other start here
    // works on the same session meanwhile; whatever stops this one, the rows stay
    // until a start has given them back.
    const QString prefijo = estacion(carpeta) + u'-';
    QStringList sesiones;
    {
        Query q(compartida, QStringLiteral("SELECT DISTINCT Sesion FROM tbltmp_ticketsabiertos WHERE "
                                           "SUBSTR(Sesion, 1, 17) = :prefijo"));
        q.bind(QStringLiteral("prefijo"), prefijo).exec();
        while (q.next())
            sesiones << q.value(0).toString();
    }
    // Lock files of dead runs that left no rows are cleared on the way.
    const QStringList archivos =
        QDir(carpeta).entryList({prefijoBloqueo + prefijo + QLatin1Char('*') + sufijoBloqueo},
                                QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& a : archivos) {
        const QString s =
            a.mid(prefijoBloqueo.size(), a.size() - prefijoBloqueo.size() - sufijoBloqueo.size());
        if (!sesiones.contains(s))
            sesiones << s;
    }
    QList<std::shared_ptr<QLockFile>> muertas;
    QStringList deMuertas;
    for (const QString& s : std::as_const(sesiones)) {
        auto bloqueo = std::make_shared<QLockFile>(archivoBloqueoSesion(carpeta, s));
        bloqueo->setStaleLockTime(0); // a living run's lock is never old enough to take
        if (bloqueo->tryLock(0)) {
            muertas << bloqueo;
            deMuertas << s;
        }
    }
    if (deMuertas.isEmpty())
        return {};

    // The rows removed and their stock given back in one unit of work: what a
    // crash leaves is either all of it done or none.
    QMap<QString, double> porProducto;
    {
        vt::db::Transaction tx(compartida);
        Query quitar(compartida, QStringLiteral("DELETE FROM tbltmp_ticketsabiertos WHERE Sesion = :sesion "
                                                "RETURNING Producto, Cantidad"));
        for (const QString& s : deMuertas) {
            quitar.bind(QStringLiteral("sesion"), s).exec();
            while (quitar.next())
                porProducto[quitar.value(0).toString()] += quitar.value(1).toDouble();
        }
        quitar.finish();
        Query devolver(compartida, QStringLiteral("UPDATE tblcat_productos SET Existencia = Existencia + "
                                                  ":cantidad WHERE Id = :id"));
        for (auto it = porProducto.cbegin(); it != porProducto.cend(); ++it)
            devolver.bind(QStringLiteral("cantidad"), it.value()).bind(QStringLiteral("id"), it.key()).exec();
        devolver.finish();
        avisarPaso(PasoDiario::Recuperando);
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
