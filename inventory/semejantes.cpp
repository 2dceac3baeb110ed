/*
 * Keeps a product's further vehicle applications and copies products. An application's year range
 * is checked before its make and model, and the range is stored both as typed and expanded year by
 * year. Copying reads the source description and draws the new key outside any transaction. It
 * then inserts the product row and its applications inside one transaction, so both copies take
 * effect together at commit.
 */
#include "inventory/semejantes.h"

#include "inventory/productos.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace inventory {
namespace {

// Width of the description column.
constexpr int kAnchoParte = 255;

// Columns a copy takes as they are.
const QStringList& columnasCopiadas() {
    // Built once on first call. The names are pasted into the copy's SQL on both the insert and
    // the select side. Id, Parte and Existencia are written separately, and a column absent here
    // is left out of the insert, so it takes the table's default for a new row.
    static const QStringList c = {
        u"Precio1"_s,
        u"Precio2"_s,
        u"Precio3"_s,
        u"Precio4"_s,
        u"Precio5"_s,
        u"Precio1Porcentaje"_s,
        u"Precio2Porcentaje"_s,
        u"Precio3Porcentaje"_s,
        u"Precio4Porcentaje"_s,
        u"Precio5Porcentaje"_s,
        u"Costo1"_s,
        u"Costo2"_s,
        u"Minimo"_s,
        u"Maximo"_s,
        u"Marca"_s,
        u"Modelo"_s,
        u"Motor"_s,
        u"Familia"_s,
        u"Proveedor"_s,
        u"MarcaProducto"_s,
        u"Unidad"_s,
        u"Ano"_s,
        u"AnoDesplegado"_s,
        u"Presentacion"_s,
        u"Moneda"_s,
        u"CodigoDeBarras"_s,
        u"CodigoParte"_s,
        u"CodigoOriginal"_s,
        u"Medidas"_s,
        u"Equivalencia"_s,
        u"Bodega_Linea"_s,
        u"Bodega_Anaquel"_s,
        u"Bodega_Nivel"_s,
        u"IVA"_s,
        u"Bloqueado"_s,
        u"Comision"_s,
        u"ClaveSAT"_s,
        u"UnidadSAT"_s,
    };
    return c;
}

} // namespace

namespace mensaje {
QString anoSemejante() {
    return u"Por favor verifica el año"_s;
}
QString faltaMarcaModelo() {
    return u"Por favor selecciona la marca y el modelo del listado"_s;
}
QString borrarSemejante() {
    return u"¿Estas seguro de querer borrar este semejante?"_s;
}
QString copiarProducto() {
    return u"Estas seguro de querer copiar el producto?"_s;
}
} // namespace mensaje

// The INNER JOIN on models drops applications whose model row is gone. The LEFT JOIN keeps rows
// with no matching make. NomMotor is null when the engine is unset or unknown.
QString sqlSemejantes() {
    return u"SELECT s.Id, m.Marca, o.Modelo, s.Ano, s.Parte, "
           u"(SELECT t.Motor FROM tblcat_motores t WHERE t.Id = s.Motor) AS NomMotor "
           u"FROM tblcat_semejantes s LEFT JOIN tblcat_marcas m ON m.Id = s.Marca "
           u"INNER JOIN tblcat_modelos o ON o.Id = s.Modelo "
           u"WHERE s.Producto = :producto ORDER BY s.Id"_s;
}

qint64 agregarSemejante(const QSqlDatabase& db, const Semejante& s) {
    // The years are checked first, so a bad range is reported before a missing make or model. A
    // range whose end precedes its start expands to an empty list and is still stored.
    if (s.ano.size() != 9)
        throw vt::BusinessError(mensaje::anoSemejante());
    // "2010-2012" becomes "2010,2011,2012"; "2010-0000" runs to 2060.
    const auto desplegado = expandeRangoAnos(s.ano);
    if (!desplegado)
        throw vt::BusinessError(mensaje::anoSemejante());
    if (!s.marca || !s.modelo)
        throw vt::BusinessError(mensaje::faltaMarcaModelo());
    vt::db::Query q(db, u"INSERT INTO tblcat_semejantes (Producto, Marca, Modelo, Motor, Ano, AnoDesplegado, "
                        u"Parte) VALUES (:producto, :marca, :modelo, :motor, :ano, :desplegado, :parte) "
                        u"RETURNING Id"_s);
    q.bind(u"producto"_s, s.producto)
        .bind(u"marca"_s, *s.marca)
        .bind(u"modelo"_s, *s.modelo)
        .bind(u"ano"_s, s.ano)
        .bind(u"desplegado"_s, *desplegado)
        .bind(u"parte"_s, s.parte);
    if (s.motor)
        q.bind(u"motor"_s, *s.motor);
    else
        q.bindNull(u"motor"_s);
    return q.insertReturningId();
}

void borrarSemejante(const QSqlDatabase& db, qint64 id) {
    vt::db::Query(db, u"DELETE FROM tblcat_semejantes WHERE Id = :id"_s).bind(u"id"_s, id).exec();
}

QString descripcionCopia(const QString& parte) {
    // Cut by characters, never inside a surrogate pair.
    const QString texto = u"COPIA DE "_s + parte;
    int unidades = 0;
    // Counts characters rather than UTF-16 units: a high surrogate with a following unit advances
    // by two. A 300-character description keeps the 9 prefix characters and its first 246.
    for (int caracteres = 0; unidades < texto.size() && caracteres < kAnchoParte; ++caracteres)
        unidades += texto.at(unidades).isHighSurrogate() && unidades + 1 < texto.size() ? 2 : 1;
    return texto.left(unidades);
}

QString copiarProducto(const QSqlDatabase& db, const QString& id, std::optional<qint64> familia) {
    if (!familia)
        throw vt::BusinessError(mensaje::faltanDatos());
    vt::db::Query original(db, u"SELECT Parte FROM tblcat_productos WHERE Id = :id"_s);
    original.bind(u"id"_s, id).exec();
    // A vanished source is refused before a key is drawn, so no running number is consumed for it.
    if (!original.next())
        throw vt::DbError(u"El producto %1 ya no existe: otra estación lo borró, gracias"_s.arg(id), {},
                          vt::DbError::Kind::Refused);
    const QString parte = original.text(u"Parte"_s);
    // The read ends before nuevoIdProducto, which must run outside any open transaction.
    original.finish();

    // The key is drawn and committed first: it stays used if the copy fails.
    const QString nuevo = nuevoIdProducto(db, *familia);

    const QString columnas = columnasCopiadas().join(u", "_s);
    vt::db::Transaction tx(db);
    // Existencia is set to 0 and the description comes from descripcionCopia; the listed columns
    // are copied from the source row.
    vt::db::Query(db, u"INSERT INTO tblcat_productos (Id, Parte, Existencia, %1) "
                      u"SELECT :nuevo, :parte, 0, %1 FROM tblcat_productos WHERE Id = :id"_s.arg(columnas))
        .bind(u"nuevo"_s, nuevo)
        .bind(u"parte"_s, descripcionCopia(parte))
        .bind(u"id"_s, id)
        .exec();
    // Applications are copied in their source Id order, unchanged except for Producto.
    vt::db::Query(
        db, u"INSERT INTO tblcat_semejantes (Producto, Marca, Modelo, Ano, AnoDesplegado, Parte, Motor) "
            u"SELECT :nuevo, Marca, Modelo, Ano, AnoDesplegado, Parte, Motor FROM tblcat_semejantes "
            u"WHERE Producto = :id ORDER BY Id"_s)
        .bind(u"nuevo"_s, nuevo)
        .bind(u"id"_s, id)
        .exec();
    tx.commit();
    return nuevo;
}

} // namespace inventory
