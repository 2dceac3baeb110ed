#pragma once

// The tax authority's product/service keys and units as the pickers offer
// them, and the bulk assignment of a key to products of the catalogue.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt::invoicing {

// The key every search without a division offers first.
inline const QString kClaveNoExiste = QStringLiteral("01010101");

enum class TipoClave { Producto, Servicio };

struct ClaveSat {
    QString clave;
    QString descripcion;
    bool operator==(const ClaveSat&) const = default;
};

// Names of the classification levels, each once, by name.
QStringList divisionesSat(const QSqlDatabase& db, TipoClave tipo);
QStringList gruposSat(const QSqlDatabase& db, const QString& division);
QStringList clasesSat(const QSqlDatabase& db, const QString& grupo);

// The search of the key picker, by the deepest level chosen (empty: not chosen).
struct FiltroClaves {
    TipoClave tipo = TipoClave::Producto;
    QString division;
    QString grupo;
    QString clase;
    QString texto; // words of the description; empty: no filter
};

// A class: the keys of its 6-character prefixes; else a group: of its 4-character
// prefixes; else a division: of its 2-character prefixes; else the key "01010101"
// followed by the keys of every division of the type. The text narrows all but
// that first key. Ordered by key.
QList<ClaveSat> buscarClavesSat(const QSqlDatabase& db, const FiltroClaves& filtro);

// A product of the bulk list.
struct ProductoMasivo {
    QString id;
    QString parte;
};

// The first product whose Id, CodigoParte or CodigoOriginal is like the text
// (exact unless the text holds wild cards), by Id.
std::optional<ProductoMasivo> buscarProductoMasivo(const QSqlDatabase& db, const QString& codigo);
// The product with exactly this key.
std::optional<ProductoMasivo> productoMasivoPorId(const QSqlDatabase& db, const QString& id);

struct FamiliaSat {
    qint64 id = 0;
    QString nombre;
};
QList<FamiliaSat> familiasSat(const QSqlDatabase& db);

// Gives every product of the family the key; returns how many rows changed.
// An empty key throws vt::BusinessError and changes nothing.
int asignarClaveAFamilia(const QSqlDatabase& db, const QString& clave, qint64 familia);
// Gives each listed product the key, in one transaction (a product listed twice
// is changed once). Throws vt::BusinessError with an empty key or list.
int asignarClaveAProductos(const QSqlDatabase& db, const QString& clave, const QStringList& ids);

inline const QString kSeleccionaProductos =
    QStringLiteral("Por favor selecciona los productos que deseas, gracias!");
inline const QString kSeleccionaClave = QStringLiteral("Por favor selecciona una clave SAT, gracias!");

// SAT units.
struct UnidadSat {
    QString claveUnidad;
    QString nombre;
    QString simbolo;
    QString descripcion;
};
// The units whose key is the SAT key of one of the store's own units, by name.
QList<UnidadSat> unidadesSatComunes(const QSqlDatabase& db);
// The units whose name holds the text (all for an empty text), by name.
QList<UnidadSat> unidadesSatPorNombre(const QSqlDatabase& db, const QString& texto);

} // namespace vt::invoicing
