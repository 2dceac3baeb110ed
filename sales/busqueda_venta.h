#pragma once

#include "inventory/product_search.h"
#include "sales/ticket.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>

namespace sales {

// An item of a choice box with the Id behind it.
struct Opcion {
    qint64 id = 0;
    QString texto;
};

// The sale screen's choice boxes: makes, the models of a make (every model
// without one), the engines of a model, families; each ordered by name.
QList<Opcion> marcas(const QSqlDatabase& db);
QList<Opcion> modelos(const QSqlDatabase& db, std::optional<qint64> marca);
QList<Opcion> motores(const QSqlDatabase& db, qint64 modelo);
QList<Opcion> familias(const QSqlDatabase& db);

// The descriptions sold for a model, engine and year (the year as typed,
// contained in the expanded year list), distinct and ordered.
QStringList descripciones(const QSqlDatabase& db, qint64 modelo, qint64 motor, const QString& ano);

// The years of the year box: from this year down to the year of 60 years ago.
QStringList anosDeCaja(const QDate& hoy);

// The lookup rows of one product (view_partes3, with Ubi and MarcaProd).
inventory::ProductSearch::Statement partePorId(const QString& id);
// The lookup rows that share the product's equivalence group (an empty group
// lists every product whose group is empty), by id, as a statement read a page
// at a time (see inventory::ProductSearch::byCodeStatement).
inventory::ProductSearch::Statement equivalentes(const QSqlDatabase& db, const QString& id);

// The items of the price-level box for the current lookup row (none: the plain
// captions). Level 1 shows no price; 2 to 5 show theirs in the currency format,
// with the tax added when prices are before tax and the product is not exempt.
QStringList nivelesDePrecio(const std::optional<ProductoVenta>& producto, bool impuestosDesdeVentas,
                            double iva);

} // namespace sales
