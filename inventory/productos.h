#pragma once

#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>

namespace inventory {

// The key of a product: the family's prefix and the last five digits of its
// running number ("FRE" and 7 give "FRE00007"; 123456 gives "FRE23456").
QString formatIdProducto(const QString& prefijo, qint64 consecutivo);

// Draws the key of a new product of a family: the family's running number is
// raised in one statement committed at once, so two workstations never draw the
// same key and a drawn key stays used even if the product is never stored.
// Must run outside any open transaction. Throws vt::DbError for a missing family.
QString nuevoIdProducto(const QSqlDatabase& db, qint64 familia);

// Every year of a range typed as "yyyy-yyyy" (an end of "0000" means start + 50),
// joined by ","; empty when the end is before the start. nullopt when the text is
// not nine characters long or either year is not a number.
std::optional<QString> expandeRangoAnos(const QString& ano);

// Messages of the product record.
namespace mensaje {
QString faltanDatos();
QString anoInvalido();
QString codigoBarrasRepetido();
QString codigoParteRepetido();
QString codigoOriginalRepetido();
} // namespace mensaje

// What the product screen holds while a product is captured: the boxes as typed
// and the rows chosen in the list boxes.
struct ProductoCaptura {
    bool nuevo = false;     // a new row rather than a modified one
    QString id;             // the row's key; for a new product empty until drawn
    double costoActual = 0; // Costo1 when the modification began

    QString parte, ano, codigoDeBarras, codigoParte, codigoOriginal, medidas, equivalencia;
    QString bodegaAnaquel, bodegaLinea, bodegaNivel, claveSat, unidadSat;
    QString existencia, minimo, maximo, costo;
    std::array<QString, 5> precio;     // price levels 1 to 5, before tax
    std::array<QString, 5> porcentaje; // margins of the five levels
    std::optional<qint64> familia, marca, modelo, motor, proveedor, marcaProducto;
    bool dolares = false;
    bool noCausaIva = false;
    int marcado = 0;
};

// The product record's rules: saving with its checks, the code check and deleting.
class CatalogoProductos {
public:
    explicit CatalogoProductos(QSqlDatabase db);

    // Product "0" is the sale screen's free-text product: never modified or deleted.
    static bool esReservado(const QString& id);

    // With `codigosUnicos` (setting 160 is "0"), refuses a barcode, part code or
    // original code (checked in that order; blanks pass) that equals the key or
    // any code of another product than `idActual`.
    void revisarCodigos(const QString& idActual, const QString& codigoDeBarras, const QString& codigoParte,
                        const QString& codigoOriginal, bool codigosUnicos) const;

    // Checks and stores the captured product; returns its key. Throws
    // vt::BusinessError with the message of the first failed check. A new
    // product's key is drawn once and kept in `c.id`, also when a later check
    // fails, so saving again uses the same key.
    QString guardar(ProductoCaptura& c, bool codigosUnicos) const;

    // Deletes a product and its further vehicle applications. False (and nothing
    // changes) for the reserved product.
    bool borrar(const QString& id) const;

    // The stored key of a product, found without regard to case; empty when none.
    QString buscarId(const QString& id) const;

private:
    QSqlDatabase m_db;
};

// Names of the SAT keys; "NO ENCONTRADA" when the key is unknown.
QString nombreClaveSat(const QSqlDatabase& db, const QString& clave);
QString nombreUnidadSat(const QSqlDatabase& db, const QString& clave);

} // namespace inventory

#include <QColor>

namespace inventory {

// `Marcado` holds the colour in the colour box's stored form, 0x00BBGGRR, so
// rows carried over from the old program paint the same; 0 means not marked.
QColor colorDeMarcado(int marcado);
int marcadoDeColor(const QColor& color);

} // namespace inventory
