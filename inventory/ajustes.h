#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// Bulk corrections of the catalogue: the adjustments listing, the quick count
// and the price change by family. They overwrite the product rows directly,
// without the product screen's checks or pricing.
namespace inventory::ajustes {

// One row of the adjustments listing.
struct FilaAjuste {
    QString id;
    QString familia, parte, marca, modelo, ano; // names, shown only
    double existencia = 0, costo = 0, precio = 0;
    QString codigoParte, codigoDeBarras, codigoOriginal;
};

enum class Orden { Id, Parte, Familia, Marca, Modelo, Ano };
enum class Filtro { Todos, Codigo, Nombre };

// Every product, or those whose key or any code (Codigo), or whose description
// (Nombre), contains `texto`; an empty text lists every product. Rows that tie in
// the order follow their key.
QList<FilaAjuste> listar(const QSqlDatabase& db, Filtro filtro, const QString& texto,
                         Orden orden = Orden::Id);
// A page of that listing: at most `cuantos` rows, from the row `desde` (0 the first).
QList<FilaAjuste> listar(const QSqlDatabase& db, Filtro filtro, const QString& texto, Orden orden, int desde,
                         int cuantos);

// Stores what the grid edits: stock, cost, price 1, description and the three codes.
void guardar(const QSqlDatabase& db, const FilaAjuste& fila);

// One cell of the grid: the column the user changed, and only that one.
enum class Campo { Parte, Existencia, Costo, Precio, CodigoParte, CodigoDeBarras, CodigoOriginal };
void guardarCampo(const QSqlDatabase& db, const QString& id, Campo campo, const QVariant& valor);

// The quick count's product: the first whose key, barcode, part code or original
// code equals the code.
struct Conteo {
    QString id;
    QString etiqueta; // description, model and years
    double existencia = 0;
};
std::optional<Conteo> buscarConteo(const QSqlDatabase& db, const QString& codigo);

// Overwrites a product's stock with the counted number, then takes the day's
// merchandise snapshot if none was taken today. Throws vt::BusinessError when
// `fisico` is not a number.
void actualizarExistencia(const QSqlDatabase& db, const QString& id, const QString& fisico);

enum class Accion { Aumentar, Decrementar };

// Raises or lowers the five prices of every product of a family by a percentage,
// in one transaction. Throws vt::BusinessError, changing nothing, when the
// family, the action or a numeric percentage is missing.
void ajustarPrecios(const QSqlDatabase& db, std::optional<qint64> familia, std::optional<Accion> accion,
                    const QString& porcentaje);

} // namespace inventory::ajustes
