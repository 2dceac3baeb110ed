#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace inventory {

// A further vehicle application of a product, as typed in the entry panel.
struct Semejante {
    QString producto;
    std::optional<qint64> marca, modelo, motor;
    QString ano; // year range, exactly nine characters
    QString parte;
};

namespace mensaje {
QString anoSemejante();
QString faltaMarcaModelo();
QString borrarSemejante();
QString copiarProducto();
} // namespace mensaje

// The further applications of a product, for the panel's list: Id, Marca,
// Modelo, Ano, Parte, NomMotor. A row whose model no longer exists is left out.
// The product's key is the parameter `producto`.
QString sqlSemejantes();

// Stores a further application with its years expanded; returns its Id. Throws
// vt::BusinessError when the years are not a nine-character range or the make
// or the model is missing.
qint64 agregarSemejante(const QSqlDatabase& db, const Semejante& s);

void borrarSemejante(const QSqlDatabase& db, qint64 id);

// Copies a product under a new key drawn from `familia` (the family's running
// number is consumed even if the copy fails), with "COPIA DE " before its
// description, no stock, no marking and no date of last purchase, together with
// its further applications, in one transaction. Returns the new key.
QString copiarProducto(const QSqlDatabase& db, const QString& id, std::optional<qint64> familia);

// "COPIA DE " followed by the description, cut to the column's 255 characters.
QString descripcionCopia(const QString& parte);

} // namespace inventory
