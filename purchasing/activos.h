#pragma once

#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Fixed assets: cost, resale value at the end of the useful life (months) and
// date of acquisition, valued by straight-line depreciation.
namespace purchasing {

struct Activo {
    QString nombre;
    vt::Money precio;
    vt::Money precioReventa;
    int tiempoVida = 0;
    QDateTime fecha;
};

// The message when the name, the cost, the life or the resale value is missing.
QString mensajeFaltanDatos();
// Reads the dialog's boxes: every one must be filled (else the message above),
// amounts and life must be numbers (else the conversion message).
Activo leerActivo(const QString& nombre, const QString& costo, const QString& vida, const QString& reventa,
                  const QDateTime& fecha);

qint64 agregarActivo(const QSqlDatabase& db, const Activo& a);
void modificarActivo(const QSqlDatabase& db, qint64 id, const Activo& a);
void borrarActivo(const QSqlDatabase& db, qint64 id);

// Straight-line depreciation as of a day: the cost less (cost − resale) / life
// for each month boundary between the acquisition and `dia`; from the end of its
// life on, the resale value. Empty when the life or the acquisition date is unknown; a life
// of 0 throws vt::BusinessError naming the asset.
std::optional<vt::Money> valorActivo(const QString& nombre, vt::Money precio, vt::Money precioReventa,
                                     std::optional<int> tiempoVida, const QDate& compra, const QDate& dia);

} // namespace purchasing
