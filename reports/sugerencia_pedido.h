#pragma once

#include "reports/datasets.h"

namespace reports {

// How the reorder suggestion groups its rows.
enum class Agrupacion { Familia, Proveedor };

// The reorder suggestion from the stock limits: every product of `familias`
// whose stock is at or below its minimum, with Sugerido = maximo - existencia
// (what brings it back to its maximum), codigoparte, familia, minimo, maximo,
// existencia, id, parte, marca, modelo, ano and costo1; grouped by supplier also
// proveedornom. Dataset DSResurtido (by family) or DSResurtidoporproveedor.
Datasets resurtidoMinMax(const QSqlDatabase& db, Agrupacion agrupacion, const QList<qint64>& familias);

// The reorder suggestion from the sales rate, over every product: Prom = what it
// sold in the last `diasVentas` days before `ahora`, per day, times `diasStock`,
// rounded to a whole number (half away from zero); the products with Prom above
// 0, with every column of view_productos, by family name (NomFam) or supplier
// name (NomProveedor). Dataset DRResurtidoVentas. Days of sales below 1 are
// refused with a vt::BusinessError.
Datasets resurtidoVentas(const QSqlDatabase& db, Agrupacion agrupacion, int diasVentas, int diasStock,
                         const QDateTime& ahora);

// The template of each grouping and method.
QString plantillaResurtido(Agrupacion agrupacion, bool porVentas);

} // namespace reports
