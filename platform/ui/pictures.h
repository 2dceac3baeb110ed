#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vt::ui {

// The program's own pictures, drawn at run time: no image files to ship.

// A command picture: a rounded tile in `color` with a small pictogram of `kind`
// ("caja", "factura", "personas", "credito", "compras", "devolucion", "orden",
// "productos", "familias", "autos", "proveedores", "marcas", "dinero", "categorias",
// "banco", "cheque", "activos", "pasivos", "reporte", "configuracion",
// "herramientas", "usuario", "etiqueta", "ayuda"; the record modes "normal", "nuevo",
// "modificar", "borrar"; "candado" and "candado_abierto", a padlock shut and open;
// anything else draws the tile only).
QIcon drawnIcon(const QString& kind, const QColor& color);
// The program's logo mark, `size` pixels square.
QPixmap logoMark(int size);
// The logo with the program name beside it, `height` pixels high.
QPixmap logoBanner(int height);

} // namespace vt::ui
