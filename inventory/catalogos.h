#pragma once

#include <QSqlDatabase>
#include <QString>

namespace inventory {

// The catalogues whose rows products name, and which refuse to delete a row
// while products still use it.
enum class Catalogo { Familia, Marca, Modelo, Motor };

// Throws vt::BusinessError with the catalogue's message when any product still
// names the row; checks nothing else (further applications, models of a make).
void revisarBorrado(const QSqlDatabase& db, Catalogo catalogo, qint64 id);

// The confirmation asked before deleting a row of one of these catalogues.
QString preguntaBorrado(Catalogo catalogo, const QString& nombre);

} // namespace inventory
