#pragma once

#include "platform/money.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace sales {

// A customer's pricing scheme (TipoDescuento of tblcat_clientes) as the sale screen
// applies it to each new ticket line of a customer chosen for discount.
struct PricingScheme {
    enum class Kind {
        None,      // no customer, an empty or unknown TipoDescuento: the chosen level's price
        General,   // 1: Porcentaje off, then Descuento1..3 off in turn
        CostPlus,  // 2: the product's cost plus Porcentaje
        PerFamily, // 3: the percent of the product's family (tblctrl_descuentos)
        PriceLevel // -1..-5: the fixed price level 1..5
    };
    Kind kind = Kind::None;
    std::optional<int> tipoDescuento; // as stored; empty when the column is empty or no customer
    int porcentaje = 0;
    double descuento1 = 0;
    double descuento2 = 0;
    double descuento3 = 0;
    int priceLevel = 0; // 1..5 for Kind::PriceLevel, else 0
};

// TipoDescuento values of the schemes.
namespace tipo {
constexpr int General = 1;
constexpr int CostPlus = 2;
constexpr int PerFamily = 3;
// The stored value of a fixed price level (1..5): minus the level.
constexpr int priceLevel(int level) {
    return -level;
}
} // namespace tipo

PricingScheme pricingSchemeFromStored(const QVariant& tipoDescuento, const QVariant& porcentaje,
                                      const QVariant& d1, const QVariant& d2, const QVariant& d3);
// The scheme of customer `cliente`; Kind::None when there is no such customer.
PricingScheme pricingSchemeOf(const QSqlDatabase& db, qint64 cliente);
// The discount percent of a customer for a product family; empty when the customer
// has no row for the family (its price is then the level's price). A row whose
// percent is empty counts as 0.
std::optional<int> familyDiscountOf(const QSqlDatabase& db, qint64 cliente, qint64 familia);

// One row of a customer's per-family discount grid.
struct FamilyDiscountRow {
    qint64 id = 0; // Id of tblctrl_descuentos
    qint64 familia = 0;
    QString nombreFamilia;
    std::optional<int> porcentaje;
};

// The customer's discount rows with their family names, by family.
QList<FamilyDiscountRow> familyDiscountRows(const QSqlDatabase& db, qint64 cliente);
// Adds one row (percent empty) for every family the customer has no row for yet;
// returns how many were added. Nothing is added for a customer that does not exist.
int addMissingFamilyRows(const QSqlDatabase& db, qint64 cliente);
// Sets the percent of one discount row (empty clears it).
void setFamilyDiscount(const QSqlDatabase& db, qint64 rowId, std::optional<int> porcentaje);

// The customer a search hands back to its caller.
struct ChosenCustomer {
    qint64 id = 0;
    QString nombre;
    QString direccion;
    QString telefono1;
    QString rfc;
    bool credito = false;
    bool bloqueado = false;
};

// The customers the search lists: all of them, or those whose Id equals the text
// (text that is not a whole number matches none), or whose Nombre or RFC contains
// the text, without regard to case. Ordered by name. With `cuantos`, only that
// many from row `desde` of the list (a page of the search's list).
enum class CustomerFilter { All, ById, ByName, ByRfc };
QList<ChosenCustomer> findCustomers(const QSqlDatabase& db, CustomerFilter filter, const QString& text = {},
                                    int desde = 0, std::optional<int> cuantos = std::nullopt);
std::optional<ChosenCustomer> customerById(const QSqlDatabase& db, qint64 id);

// A customer's sales notes (the history window).
struct HistoryNote {
    qint64 id = 0;
    bool credito = false;
    QDateTime fecha;
    vt::Money total;
    qint64 factura = 0;
    vt::Money efectivo;
    vt::Money tarjeta;
    vt::Money cheque;
    QString tipoVenta() const;
};
struct HistoryLine {
    double cantidad = 0;
    QString nombre;
    vt::Money precio;
};

// The first moment the history window reads from when it opens: the zero date of
// the date type, so the whole history up to today shows.
QDateTime historyZeroDate();
// The notes of a customer between two moments, newest first; with `cuantos`, a
// page: that many of those older than note `antesDe` (the first page without it).
QList<HistoryNote> historyNotes(const QSqlDatabase& db, qint64 cliente, const QDateTime& from,
                                const QDateTime& to, std::optional<qint64> antesDe = std::nullopt,
                                std::optional<int> cuantos = std::nullopt);
vt::Money historyTotal(const QSqlDatabase& db, qint64 cliente, const QDateTime& from, const QDateTime& to);
QList<HistoryLine> historyLines(const QSqlDatabase& db, qint64 nota);

} // namespace sales
