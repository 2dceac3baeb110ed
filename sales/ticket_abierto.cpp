#include "sales/ticket_abierto.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

using vt::db::Query;

namespace sales {

namespace {

std::function<void(PasoDiario)>& observador() {
    static std::function<void(PasoDiario)> o;
    return o;
}

const QString prefijoBloqueo = QStringLiteral("ventas-");
const QString sufijoBloqueo = QStringLiteral(".lock");
// A run's lock file is made under this name and locked before it takes its own
// name, so no start ever finds a living run's lock not yet locked.
const QString sufijoNuevo = QStringLiteral(".nuevo");

// Opens `archivo` (creating it only when `crear`) and locks it for this process
// alone, without waiting: the system frees the lock when the process ends, even
// by a kill, and a copy of the program started by this one does not inherit it.
// Returns the open file, or -1 with errno set (EWOULDBLOCK: another process
// holds it; ENOENT: no such file).
int bloquear(const QString& archivo, bool crear) {
    const QByteArray nombre = QFile::encodeName(archivo);
    int fd;
    do {
        fd = ::open(nombre.constData(), O_RDWR | O_CLOEXEC | (crear ? O_CREAT | O_EXCL : 0), 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Removes a lock file this process holds, then lets the lock go.
void soltar(int fd, const QString& archivo) {
    if (fd < 0)
        return;
    ::unlink(QFile::encodeName(archivo).constData());
    ::close(fd);
}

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
    : m_sesion(estacion(carpeta) + u'-' + QUuid::createUuid().toString(QUuid::Id128))
    , m_archivo(archivoBloqueoSesion(carpeta, m_sesion)) {
    // Locked under a passing name, then given the session's: a kill before that
    // leaves only a file that no start takes for a run, and the next one clears.
    const QString nuevo = m_archivo + sufijoNuevo;
    for (int intento = 0; intento < 20 && !m_activo; ++intento) {
        const int fd = bloquear(nuevo, true);
        if (fd < 0) {
            if (errno != EEXIST && errno != EWOULDBLOCK)
                break;
            QThread::msleep(10); // a start clearing leftovers holds the passing name
            continue;
        }
        // A start clearing leftovers may have removed the passing name meanwhile.
        if (::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(m_archivo).constData()) != 0) {
            ::close(fd);
            continue;
        }
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::write(fd, pid.constData(), size_t(pid.size())) < 0) {
            // Only informative: the lock is what counts.
        }
        m_bloqueo = fd;
        m_activo = true;
    }
    if (!m_activo)
        qCWarning(lcSales) << "open tickets: the session lock could not be taken in" << carpeta;
}

DiarioTickets::~DiarioTickets() {
    soltar(m_bloqueo, m_archivo);
}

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
    // This workstation's sessions that left rows, and which of them are gone.
    // Whatever stops this start, the rows stay until a start has given them back.
    const QString prefijo = estacion(carpeta) + u'-';
    QStringList sesiones;
    {
        Query q(compartida, QStringLiteral("SELECT DISTINCT Sesion FROM tbltmp_ticketsabiertos WHERE "
                                           "SUBSTR(Sesion, 1, 17) = :prefijo"));
        q.bind(QStringLiteral("prefijo"), prefijo).exec();
        while (q.next())
            sesiones << q.value(0).toString();
    }
    // Lock files of dead runs that left no rows are cleared on the way, and so are
    // those a start stopped half way left (a run's lock not yet named, a removal
    // guard of an earlier version).
    const QStringList archivos =
        QDir(carpeta).entryList({prefijoBloqueo + prefijo + QLatin1Char('*') + sufijoBloqueo,
                                 prefijoBloqueo + prefijo + QLatin1Char('*') + sufijoBloqueo + u".*"},
                                QDir::Files | QDir::Hidden, QDir::Name);
    QStringList restos;
    for (const QString& a : archivos) {
        if (!a.endsWith(sufijoBloqueo)) {
            restos << a;
            continue;
        }
        const QString s =
            a.mid(prefijoBloqueo.size(), a.size() - prefijoBloqueo.size() - sufijoBloqueo.size());
        if (!sesiones.contains(s))
            sesiones << s;
    }
    for (const QString& a : std::as_const(restos)) {
        const QString archivo = QDir(carpeta).filePath(a);
        soltar(bloquear(archivo, false), archivo);
    }
    // A session is dead when its lock can be taken (the system let it go when the
    // run ended) or its file is gone. The lock is kept until the rows are gone, so
    // no other start here works on the same session meanwhile; a start that finds
    // the file gone may meet another at the same rows, and the removal below gives
    // back only the rows it removed itself.
    QList<int> bloqueos;
    QStringList deMuertas;
    // Should the work below fail, the locks are let go and the files stay.
    struct Cerrar {
        QList<int>& fds;
        ~Cerrar() {
            for (int fd : std::as_const(fds))
                if (fd >= 0)
                    ::close(fd);
        }
    } cerrar{bloqueos};
    for (const QString& s : std::as_const(sesiones)) {
        const int fd = bloquear(archivoBloqueoSesion(carpeta, s), false);
        if (fd >= 0 || errno == ENOENT) {
            bloqueos << fd;
            deMuertas << s;
        } else if (errno != EWOULDBLOCK) {
            qCWarning(lcSales) << "open tickets: cannot tell whether session" << s
                               << "lives:" << ::strerror(errno);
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
    // Done: the dead runs' lock files go.
    for (int i = 0; i < bloqueos.size(); ++i)
        soltar(std::exchange(bloqueos[i], -1), archivoBloqueoSesion(carpeta, deMuertas[i]));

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
