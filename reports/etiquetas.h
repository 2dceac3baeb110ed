#pragma once

#include "reports/datasets.h"

#include <optional>

namespace reports {

// The code a label prints as its barcode ("Código a Mostrar:").
enum class CodigoEtiqueta { Id, CodBarras, CodOriginal, CodProveedor };

// A product found by one of its codes: its Id and its description (parte,
// marca, modelo and ano joined by single blanks).
struct ProductoEtiqueta {
    QString id;
    QString nombre;
};

// The product whose Id, part code, original code or barcode is `codigo`
// (case-blind); none when no product has it.
std::optional<ProductoEtiqueta> buscarProductoEtiqueta(const QSqlDatabase& db, const QString& codigo);

// One entry of the label list: a product and how many labels it takes.
struct LineaEtiquetas {
    QString producto;
    int cantidad = 0;
};

// DSEtiquetas: one row per label, ordered by the printed code. The rows go
// through the work table tbltmp_etiquetas (emptied and refilled), inside a
// transaction that is rolled back once they are read, so that two workstations
// printing labels at once never see each other's rows. Each row holds Codigo
// (the code chosen by `codigo`), Nombre, CodigoOriginal and Precio1 to Precio5
// (vt::Money). A product no longer in the catalogue gives no labels.
Datasets etiquetas(const QSqlDatabase& db, const QList<LineaEtiquetas>& lineas, CodigoEtiqueta codigo);

// The running total as the screen shows it: "Total: 5 Páginas: 0.1666" (the
// first six characters of the total divided by 30, the labels of a page).
QString textoTotalEtiquetas(int total);

} // namespace reports
