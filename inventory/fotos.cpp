/*
 * Finds a product's photo files in the Imagenes folder, builds the twenty-row data sheet that the
 * information window shows, and supplies the gallery's layout and zoom arithmetic. rutaFoto()
 * builds each photo path and rejects any key that could escape the folder; fotosProducto() asks it
 * for every photo slot.
 */
#include "inventory/fotos.h"

#include "platform/db/query.h"
#include "platform/money.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace inventory {

QString rutaFoto(const QString& id, int n) {
    // An empty key, a slot outside 0 to 4, a path separator or a NUL each give an empty path.
    if (id.isEmpty() || n < 0 || n >= kFotosPorProducto || id.contains(u'/') || id.contains(u'\\') ||
        id.contains(QChar(0)))
        return {};
    const QString carpeta = QDir::cleanPath(vt::paths::path(u"Imagenes"_s));
    // For key "A1", slot 0 gives "A1.jpg" and slot 2 gives "A1_2.jpg".
    const QString archivo = n == 0 ? id + u".jpg"_s : id + u"_%1.jpg"_s.arg(n);
    const QString ruta = QDir::cleanPath(carpeta + u'/' + archivo);
    // The file must sit directly in the folder.
    if (QFileInfo(ruta).absolutePath() != carpeta)
        return {};
    return ruta;
}

QStringList fotosProducto(const QString& id) {
    QStringList fotos;
    for (int n = 0; n < kFotosPorProducto; ++n) {
        const QString ruta = rutaFoto(id, n);
        // The list always has kFotosPorProducto entries, so index n is photo n; a missing file
        // leaves an empty string in its place.
        fotos << (!ruta.isEmpty() && QFileInfo(ruta).isFile() ? ruta : QString());
    }
    return fotos;
}

// The names of the make, model, product brand and supplier come from subselects on their catalogue
// tables. A product that is not found gives an empty list.
QList<DatoProducto> datosProducto(const QSqlDatabase& db, const QString& id) {
    vt::db::Query q(db,
                    u"SELECT p.Id, p.CodigoParte, p.Parte, "
                    u"(SELECT m.Marca FROM tblcat_marcas m WHERE m.Id = p.Marca) AS NomMarca, "
                    u"(SELECT o.Modelo FROM tblcat_modelos o WHERE o.Id = p.Modelo) AS NomModelo, "
                    u"p.Ano, p.Minimo, p.Maximo, p.CodigoDeBarras, p.Existencia, p.Medidas, "
                    u"(SELECT b.Marca FROM tblcat_MarcasProductos b WHERE b.Id = p.MarcaProducto) "
                    u"AS NomMarcaProducto, p.Costo1, p.Precio1, p.Precio2, p.Precio3, p.Precio4, "
                    u"p.Precio5, p.FechaUltCompra, "
                    u"(SELECT v.Nombre FROM tblcat_proveedores v WHERE v.Id = p.Proveedor) AS NomProveedor "
                    u"FROM tblcat_productos p WHERE p.Id = :id"_s);
    q.bind(u"id"_s, id).exec();
    if (!q.next())
        return {};
    // Each text value is cut to 255 characters.
    const auto texto = [&](const QString& columna) { return q.text(columna).left(255); };
    const auto numero = [&](const QString& columna) {
        const QVariant v = q.value(columna);
        // A value is written with up to 15 significant digits, so 5.0 shows as "5" and 12.5 as
        // "12.5".
        return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
    };
    const auto dinero = [&](const QString& columna) {
        const QVariant v = q.value(columna);
        if (v.isNull())
            return QString();
        // Four decimals, without the trailing zeros.
        QString t = vt::Money::fromUnits(v.toLongLong()).toString(4);
        // "12.5000" becomes "12.5", and "7.0000" becomes "7." and then "7".
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
        return t;
    };
    // An invalid or null date shows as an empty cell.
    const QDateTime fecha = q.dateTime(u"FechaUltCompra"_s);
    return {
        {u"Código Interno"_s, texto(u"Id"_s)},
        {u"Código de Parte"_s, texto(u"CodigoParte"_s)},
        {u"Descripción"_s, texto(u"Parte"_s)},
        {u"Marca Auto"_s, texto(u"NomMarca"_s)},
        {u"Modelo"_s, texto(u"NomModelo"_s)},
        {u"Año"_s, texto(u"Ano"_s)},
        {u"Mínimo"_s, numero(u"Minimo"_s)},
        {u"Máximo"_s, numero(u"Maximo"_s)},
        {u"Código de Barras"_s, texto(u"CodigoDeBarras"_s)},
        {u"Existencia"_s, numero(u"Existencia"_s)},
        {u"Medidas"_s, texto(u"Medidas"_s)},
        {u"Marca Producto"_s, texto(u"NomMarcaProducto"_s)},
        {u"Costo con Impuestos"_s, numero(u"Costo1"_s)},
        {u"Precio1"_s, numero(u"Precio1"_s)},
        {u"Precio2"_s, numero(u"Precio2"_s)},
        {u"Precio3"_s, dinero(u"Precio3"_s)},
        {u"Precio4"_s, dinero(u"Precio4"_s)},
        {u"Precio5"_s, dinero(u"Precio5"_s)},
        {u"FechaUltCompra"_s, fecha.isValid() ? fecha.toString(u"dd/MM/yyyy HH:mm:ss"_s) : QString()},
        {u"Proveedor"_s, texto(u"NomProveedor"_s)},
    };
}

QString mensajeDemasiadasFotografias() {
    return u"Las partes seleccionadas son mas de 500, por favor acota tu búsqueda para evitar un posible "
           u"bloqueo del sistema, gracias!"_s;
}

QPoint posicionPanel(int indice, QSize panel) {
    // Index 7 with 150 x 180 panels falls in column 2 of row 1, at (300, 180).
    return {(indice % 5) * panel.width(), (indice / 5) * panel.height()};
}

QSize zoomFoto(QSize tamano, bool ampliar) {
    // Halving uses integer division, so 301 x 181 becomes 150 x 90; doubling gives 602 x 362.
    return ampliar ? tamano * 2 : QSize(tamano.width() / 2, tamano.height() / 2);
}

} // namespace inventory
