#pragma once

class TFrmProductos;

namespace inventory::forms {

// "Copiar" of the product screen: after asking, copies the shown product with
// its further applications under a new key of the family in the family box, and
// makes the copy the current product. Does nothing while a capture is under way.
void copiarProductoActual(TFrmProductos& pantalla);

} // namespace inventory::forms
