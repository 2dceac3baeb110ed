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

// What the asset loses each month: (cost − resale) / life; none for a life of 0.
std::optional<vt::Money> depreciacionMensual(vt::Money precio, vt::Money reventa, int tiempoVida);
// The value as of a day: the cost less the monthly depreciation times the month
// boundaries between the acquisition and that day (not bounded by the resale
// value); none for a life of 0.
std::optional<vt::Money> valorActivo(const Activo& a, const QDate& dia);

} // namespace purchasing
