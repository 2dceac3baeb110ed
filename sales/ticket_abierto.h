#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class QLockFile;

namespace sales {

// The open tickets of one run of the program, kept line by line in the
// workstation's own database (tbltmp_ticketsabiertos): every quantity a ticket
// took off stock and has not sold or given back yet. A run that dies (a power
// cut, a kill) leaves its rows behind, and the next start gives that stock back.
// While the run lives it holds a lock file named after its session, so that
// another run on the same workstation never takes its tickets for dead ones.
class DiarioTickets {
public:
    // `local`: the workstation's own database; `carpeta`: where the run's lock
    // file is kept (the folder of that database).
    DiarioTickets(const QSqlDatabase& local, const QString& carpeta);
    ~DiarioTickets();
    DiarioTickets(const DiarioTickets&) = delete;
    DiarioTickets& operator=(const DiarioTickets&) = delete;

    const QString& sesion() const { return m_sesion; }
    // A number for a new ticket of this run.
    qint64 nuevoTicket() { return ++m_ultimoTicket; }
    // Records a quantity taken for a line of `ticket`; returns the row's id.
    qint64 anotar(qint64 ticket, const QString& producto, double cantidad);
    // The line's quantity went back to stock.
    void borrar(qint64 renglon);
    // The ticket was sold or emptied: nothing of it stays.
    void borrarTicket(qint64 ticket);

private:
    QSqlDatabase m_db;
    QString m_sesion;
    std::unique_ptr<QLockFile> m_bloqueo;
    qint64 m_ultimoTicket = 0;
};

// The lock file of a run's session inside `carpeta`.
QString archivoBloqueoSesion(const QString& carpeta, const QString& sesion);

// Stock given back for one product.
struct ExistenciaDevuelta {
    QString producto;
    double cantidad = 0;
};

// At start: the rows of every run that no longer lives are summed by product,
// their stock is given back on the shared database in one transaction, and then
// the rows are removed from the workstation's database. Rows of a run still alive
// (another copy of the program) are left alone. Returns what was given back, by
// product in the order of the codes.
QList<ExistenciaDevuelta> recuperarTicketsAbiertos(const QSqlDatabase& compartida, const QSqlDatabase& local,
                                                   const QString& carpeta);

// What the user is told after a recovery.
QString mensajeRecuperacion(const QList<ExistenciaDevuelta>& devuelto);

} // namespace sales
