#pragma once

#include "platform/money.h"
#include "platform/report/dataset.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <optional>

// What the finance screens share: the kinds of movement, typed amounts, the
// colours of the lists, the filter of a list and the balance snapshots.
namespace purchasing {

// Kinds of bank movements and of expenses and other income.
enum TipoMovimiento { Retiro = 1, Deposito = 2 };

// Money out is negative, money in positive.
vt::Money cantidadFirmada(int tipo, vt::Money cantidad);

// An amount typed in a box: digits and one decimal separator (the workstation's
// or '.'). Anything else throws vt::BusinessError with the conversion message.
vt::Money leerCantidad(const QString& texto);

// The rows of money going out (light red) and coming in or covered (green).
QColor colorEgreso();
QColor colorIngreso();

// Appends one row per bank account with its balance, all with one moment.
void snapshotBancos(const QSqlDatabase& db);
// Appends one row per liability with its balance, all with one moment.
void snapshotPasivos(const QSqlDatabase& db);

// The filter panel of the movement lists (bank movements, expenses and income).
struct Filtro {
    QString id;              // digits; empty: every movement
    QString titulo;          // expenses only: part of the title
    bool todasFechas = true; // false: from `del` at 00:00:00 to `al` at 23:59:59
    QDate del, al;
    std::optional<qint64> grupo; // the account (bank movements) or the category
    QString de, a;               // absolute amount range; used only when both are filled
    QString texto;               // part of the concept or the description
    int tipo = 0;                // 0 all, 1 "Egreso", 2 "Ingreso"
};

// A list's statement with its parameters (values already in stored form).
struct Consulta {
    QString sql;
    QVariantMap params;
};

// The columns a list filters on (an empty name: no such filter) and how the
// conditions are added to `select` (which ends in its FROM/JOIN, without WHERE).
struct ColumnasFiltro {
    QString id, titulo, fecha, grupo, cantidad, texto, tipo;
};
Consulta filtrar(const QSqlDatabase& db, const QString& select, const Filtro& f, const ColumnasFiltro& c);

// A list as a template prints it: its rows under the dataset `nombre`, the
// `dinero` columns as money.
vt::report::DatasetPtr datosLista(const QSqlDatabase& db, const QString& nombre, const Consulta& lista,
                                  const QStringList& dinero);

} // namespace purchasing
