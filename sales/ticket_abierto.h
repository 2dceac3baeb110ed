#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace sales {

// The moments of an open ticket's life at which a crash test stops the process.
enum class PasoDiario {
    ExistenciaTomada, // a line's stock was taken, its journal row not yet written
    RenglonAnotado,   // the line's stock and journal row are committed
    VentaGuardada,    // the sale (or transfer) of the ticket is committed
    Recuperando,      // start-up recovery gave stock back but has not committed
};
// Called at each of those moments; none by default.
void setObservadorDiario(std::function<void(PasoDiario)> observador);
void avisarPaso(PasoDiario paso);

// The open tickets of one run of the program, kept line by line in the shared
// database (tbltmp_ticketsabiertos), beside the stock they took: every quantity a
// ticket took off stock and has not sold or given back yet. Each row is written
// in the transaction that takes the stock and removed in the one that gives it
// back or sells it, so the journal and the stock never disagree. A run that dies
// (a power cut, a kill) leaves its rows behind, and the next start on the same
// workstation gives that stock back. A session's name starts with its
// workstation's (the machine and the folder of its own database); while the run
// lives it holds a lock file named after its session in that folder, so that
// another run of the workstation never takes its tickets for dead ones. The lock
// is the system's own lock on the open file, which ends with the process however
// it ends: a run is dead exactly when its file can be locked or is gone, whatever
// the file holds and whatever an earlier start left half done.
class DiarioTickets {
public:
    // `carpeta`: this workstation's folder (that of its own database).
    explicit DiarioTickets(const QString& carpeta);
    ~DiarioTickets();
    DiarioTickets(const DiarioTickets&) = delete;
    DiarioTickets& operator=(const DiarioTickets&) = delete;

    const QString& sesion() const { return m_sesion; }
    // False when the run's lock could not be taken: nothing is journalled then,
    // since no start could ever tell the rows were left by a dead run.
    bool activo() const { return m_activo; }
    // A number for a new ticket of this run.
    qint64 nuevoTicket() { return ++m_ultimoTicket; }

    // These run on the shared database inside the caller's transaction (the one
    // that changes the stock), and throw vt::DbError when they fail.
    // Records a quantity taken for a line of `ticket`; returns the row's id.
    qint64 anotar(const QSqlDatabase& db, qint64 ticket, const QString& producto, double cantidad) const;
    // The line's quantity went back to stock.
    void borrar(const QSqlDatabase& db, qint64 renglon) const;
    // The ticket was sold: nothing of it stays.
    void borrarTicket(const QSqlDatabase& db, qint64 ticket) const;

private:
    QString m_sesion;
    QString m_archivo;
    int m_bloqueo = -1; // the open lock file, locked while this run lives
    bool m_activo = false;
    qint64 m_ultimoTicket = 0;
};

// The lock file of a run's session inside `carpeta`.
QString archivoBloqueoSesion(const QString& carpeta, const QString& sesion);

// Stock given back for one product.
struct ExistenciaDevuelta {
    QString producto;
    double cantidad = 0;
};

// At start: the sessions of this workstation (`carpeta`: the folder of its own
// database) whose run no longer lives are found; in one transaction of the shared
// database their journal rows are removed and exactly what they held goes back to
// stock. Sessions of runs still alive (another copy of the program here) and of
// other workstations are left alone. Returns what was given back, by product in
// the order of the codes.
QList<ExistenciaDevuelta> recuperarTicketsAbiertos(const QSqlDatabase& compartida, const QString& carpeta);

// What the user is told after a recovery.
QString mensajeRecuperacion(const QList<ExistenciaDevuelta>& devuelto);

} // namespace sales
