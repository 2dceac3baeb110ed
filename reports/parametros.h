#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace reports {

// An entry of a report screen's choice list: the row's Id and what it shows.
struct Opcion {
    qint64 id = 0;
    QString texto;
};

// The user choice of the report screens: "Todos" (id 0), then every user by name.
QList<Opcion> usuarios(const QSqlDatabase& db);

// The family check list: every family by name.
QList<Opcion> familias(const QSqlDatabase& db);

} // namespace reports
