#pragma once

#include "reports/datasets.h"

namespace reports {

// The order of the parts catalogue ("Ordenado Por:").
enum class OrdenCatalogo { MarcaModeloAno, CodigoParte };

// DSCatalogo: every column of view_partes2 (one row per product and vehicle
// application) for the products of `familias`, plus PrecioMostrar (price level
// `nivelPrecio`, 1 to 5; 0.00 when empty), PrecioCIvaMostrar and Precio1CIva to
// Precio5CIva: each price with tax, that is the price itself for a product
// whose IVA flag is set and otherwise the price plus `iva` per cent. Prices
// reach the template as vt::Money. Ordered by marca, modelo, anodesplegado and
// parte, or by codigoparte.
Datasets catalogoPartes(const QSqlDatabase& db, const QList<qint64>& familias, int nivelPrecio,
                        OrdenCatalogo orden, double iva);
QString plantillaCatalogo(OrdenCatalogo orden);

// DSMAxYMin: the stock limits of every product of `familias`: codigoparte,
// familia (name), minimo, maximo, existencia, id, parte, marca, modelo, ano and
// anodesplegado; by family name, make, model and years.
Datasets maximosMinimos(const QSqlDatabase& db, const QList<qint64>& familias);

// The options of the stock report.
struct FiltroExistencias {
    QList<qint64> familias;
    // like patterns as typed ("%" and "_" are wild cards, case-blind); empty: any.
    QString bodega, pasillo, nivel;
    bool ignorarCeros = false; // only existencia > 0
    bool soloCeros = false;    // only existencia = 0
    bool porId = false;        // by family name then id; otherwise then codigoparte
};

// DSExistencias: codigooriginal, codigoparte, codigodebarras, familia (name),
// minimo, maximo, existencia, id, parte, marca, modelo, ano, costo1,
// NomMarcaProd, Bodega, Pasillo, Nivel and Precio1 to Precio5.
Datasets existencias(const QSqlDatabase& db, const FiltroExistencias& filtro);

} // namespace reports
