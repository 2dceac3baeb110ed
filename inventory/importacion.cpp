#include "inventory/importacion.h"

#include "inventory/productos.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/text_limits.h"
#include "platform/db/text_search.h"
#include "platform/db/transaction.h"
#include "platform/entrada.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace inventory::importacion {
namespace {

const QString kConversion = u"EConvertError"_s;
const QString kDatos = u"EDatabaseError"_s;

bool g_enCurso = false;

// Keys of a family asked for in one statement within a batch.
constexpr qsizetype kClavesJuntas = 64;

QString anosSeguidos(int inicio, int fin) {
    QStringList anos;
    for (int a = inicio; a <= fin; ++a)
        anos << QString::number(a);
    return anos.join(u',');
}

int anoEntero(const QString& parte, const QString& texto) {
    bool ok = false;
    const int n = parte.toInt(&ok);
    if (!ok)
        throw ErrorFila(kConversion, u"'%1' no es un año válido"_s.arg(texto));
    return n;
}

// Columns of a product as a row sets them, in order.
using Valores = QList<std::pair<QString, QVariant>>;

void poner(Valores& v, const QString& columna, const QVariant& valor) {
    for (auto& [c, x] : v)
        if (c == columna) {
            x = valor;
            return;
        }
    v.append({columna, valor});
}

QVariant dinero(double d) {
    return QVariant(vt::Money::fromDouble(d).units());
}

struct Semejante {
    QString parte;
    qint64 marca = 0, modelo = 0;
    std::optional<qint64> motor;
    Anos anos;
};

// The head of a statement that adds further applications, and the named values
// of one.
const QString kSemejantes =
    u"INSERT INTO tblcat_semejantes (Producto, Parte, Marca, Modelo, Motor, Ano, AnoDesplegado)"_s;
const QString kValoresSemejante =
    u" VALUES (:producto, :parte, :marca, :modelo, :motor, :ano, :desplegado)"_s;

// Adds the further applications of product `id` through `q` (kSemejantes and
// kValoresSemejante).
void escribirSemejantes(vt::db::Query& q, const QString& id, const QList<Semejante>& semejantes) {
    for (const Semejante& s : semejantes) {
        q.bind(u"producto"_s, id).bind(u"parte"_s, s.parte).bind(u"marca"_s, s.marca);
        q.bind(u"modelo"_s, s.modelo).bind(u"ano"_s, s.anos.ano).bind(u"desplegado"_s, s.anos.desplegado);
        if (s.motor)
            q.bind(u"motor"_s, *s.motor);
        else
            q.bindNull(u"motor"_s);
        q.exec();
    }
}

} // namespace

// A new product of a row, with the row's further applications.
struct ReglasFila::Pendiente {
    int fila;
    Valores valores;
    QList<Semejante> semejantes;

    QString id() const {
        for (const auto& [c, x] : valores)
            if (c == u"Id")
                return x.toString();
        return {};
    }
};

QList<Caja> cajasProducto() {
    return {
        {u"TxtProducto"_s, u"Parte (Descripción)"_s},
        {u"TxtCosto"_s, u"Costo"_s},
        {u"txtprecio"_s, u"Precio 1"_s},
        {u"txtprecio2"_s, u"Precio 2"_s},
        {u"txtprecio3"_s, u"Precio 3"_s},
        {u"txtprecio4"_s, u"Precio 4"_s},
        {u"txtprecio5"_s, u"Precio 5"_s},
        {u"txtexistencia"_s, u"Existencia"_s},
        {u"txtproveedor"_s, u"Proveedor"_s},
        {u"txtfamilia"_s, u"Familia"_s},
        {u"TxtUnidad"_s, u"Clave Unidad SAT"_s},
        {u"TxtMinimo"_s, u"Minimo"_s},
        {u"txtmaximo"_s, u"Máximo"_s},
        {u"txtcodproveedor"_s, u"Cod. de Proveedor"_s},
        {u"txtcodigobarras"_s, u"Código de Barras"_s},
        {u"TxtMarca"_s, u"Marca Auto"_s},
        {u"TxtModelo"_s, u"Modelo Auto"_s},
        {u"TxtMotor"_s, u"Motor"_s},
        {u"TxtAnos"_s, u"Años"_s},
        {u"TxtMoneda"_s, u"Moneda (Pe/Do)"_s},
        {u"TxtMarcaProducto"_s, u"Marca Producto"_s},
        {u"TxtCodOriginal"_s, u"Código Original"_s},
        {u"TxtMedidas"_s, u"Medidas"_s},
        {u"TxtBodega"_s, u"Bodega"_s},
        {u"TxtPasillo"_s, u"Pasillo"_s},
        {u"TxtNivel"_s, u"Nivel"_s},
        {u"TxtClaveSat"_s, u"Clave SAT"_s},
        {u"TxtEquivalencia"_s, u"Equivalencia"_s},
    };
}

QList<Caja> cajasSemejante(int n) {
    const QString i = QString::number(n);
    return {
        {u"TxtDesc"_s + i, u"Desc "_s + i},     {u"TxtMarca"_s + i, u"Marca "_s + i},
        {u"TxtModelo"_s + i, u"Modelo "_s + i}, {u"TxtAno"_s + i, u"Año "_s + i},
        {u"TxtMotor"_s + i, u"Motor "_s + i},
    };
}

Anos reglaAnos(const QString& texto, int finPorOmision) {
    Anos a;
    a.ano = texto;
    if (texto.size() == 9) {
        anoEntero(texto.left(4), texto);
        anoEntero(texto.right(4), texto);
        a.desplegado = expandeRangoAnos(texto).value_or(QString());
        return a;
    }
    if (texto.size() == 5) {
        auto siglo = [&](const QString& dos) {
            const int n = anoEntero(dos, texto);
            return n <= 30 ? 2000 + n : 1900 + n;
        };
        a.desplegado = anosSeguidos(siglo(texto.left(2)), siglo(texto.right(2)));
        return a;
    }
    a.ano = u"1980-0000"_s;
    a.desplegado = anosSeguidos(1980, finPorOmision);
    return a;
}

QString reglaMoneda(const QString& texto) {
    return texto.trimmed() == u"Pe" ? u"Pesos"_s : u"Dólares"_s;
}

// The cells of one sheet row, reached through the boxes.
struct ReglasFila::Celdas {
    const Columnas& columnas;
    const vt::xls::Sheet& hoja;
    int fila;

    bool elegida(const QString& caja) const { return columnas.contains(caja); }

    QVariant valor(const QString& caja) const {
        const auto c = columnas.constFind(caja);
        if (c == columnas.cend())
            throw ErrorFila(kDatos, u"No se eligió la columna de %1"_s.arg(caja));
        if (*c < 0 || *c >= hoja.columns.size())
            throw ErrorFila(kDatos, u"La hoja no tiene la columna %1"_s.arg(*c + 1));
        return hoja.rows.at(fila).value(*c);
    }

    // The box's label, as a refusal names it.
    static QString etiqueta(const QString& caja) {
        static const QHash<QString, QString> etiquetas = [] {
            QHash<QString, QString> e;
            for (const Caja& c : cajasProducto())
                e.insert(c.nombre, c.etiqueta);
            for (int n = 1; n <= 10; ++n)
                for (const Caja& c : cajasSemejante(n))
                    e.insert(c.nombre, c.etiqueta);
            return e;
        }();
        return etiquetas.value(caja, caja);
    }

    // A text no document can carry (a control character, a NUL that would cut
    // it) fails the row.
    QString texto(const QString& caja) const {
        const QVariant v = valor(caja);
        if (v.isNull())
            return {};
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        const QString t = v.toString();
        try {
            vt::comprobarTexto(t, etiqueta(caja));
        } catch (const vt::BusinessError& e) {
            throw ErrorFila(kConversion, e.message());
        }
        return t;
    }

    // A number that is not finite ("inf", "NaN") or past the largest figure the
    // store takes (1e308) fails the row, as text that is not a number does.
    double numero(const QString& caja) const {
        const QVariant v = valor(caja);
        if (v.isNull())
            return 0;
        double d = 0;
        QString mostrado;
        if (v.typeId() == QMetaType::Double) {
            d = v.toDouble();
            mostrado = QString::number(d, 'g', 15);
        } else {
            mostrado = texto(caja).trimmed();
            if (mostrado.isEmpty())
                return 0;
            bool ok = false;
            d = QLocale::c().toDouble(mostrado, &ok);
            if (!ok)
                d = QLocale().toDouble(mostrado, &ok);
            if (!ok)
                throw ErrorFila(kConversion, u"'%1' no es un número válido"_s.arg(mostrado));
        }
        try {
            vt::comprobarNumero(d, mostrado, etiqueta(caja), vt::kDecimal);
        } catch (const vt::BusinessError& e) {
            throw ErrorFila(kConversion, e.message());
        }
        return d;
    }

    // Rounded to the nearest whole number, halves to the even one.
    double entero(const QString& caja) const { return std::nearbyint(numero(caja)); }

    // Chosen and its cell not empty.
    bool conValor(const QString& caja) const { return elegida(caja) && !texto(caja).isEmpty(); }
};

ReglasFila::ReglasFila(QSqlDatabase db, Columnas columnas, Modo modo)
    : m_db(std::move(db))
    , m_columnas(std::move(columnas))
    , m_modo(modo) {}

void ReglasFila::iniciar() {
    auto elegida = [&](const QString& caja) { return m_columnas.contains(caja); };
    auto insertar = [&](const QString& sql, const QList<std::pair<QString, QVariant>>& valores) {
        vt::db::Query q(m_db, sql + u" RETURNING Id"_s);
        for (const auto& [n, v] : valores)
            q.bind(n, v);
        return q.insertReturningId();
    };
    if (!elegida(u"TxtMarcaProducto"_s))
        m_marcaProducto = insertar(u"INSERT INTO tblcat_MarcasProductos (Marca) VALUES ('Marca 1')"_s, {});
    if (!elegida(u"TxtMarca"_s)) {
        m_marca = insertar(u"INSERT INTO tblcat_marcas (Marca) VALUES ('Marca 1')"_s, {});
        m_modelo = insertar(u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (:marca, 'Modelo 1')"_s,
                            {{u"marca"_s, *m_marca}});
        m_motor = insertar(
            u"INSERT INTO tblcat_motores (Marca, Modelo, Motor) VALUES (:marca, :modelo, 'Motor 1')"_s,
            {{u"marca"_s, *m_marca}, {u"modelo"_s, *m_modelo}});
    }
    if (!elegida(u"txtproveedor"_s))
        m_proveedor = insertar(u"INSERT INTO tblcat_proveedores (Nombre) VALUES ('Proveedor 1')"_s, {});
    if (!elegida(u"txtfamilia"_s)) {
        try {
            m_familia = insertar(u"INSERT INTO tblcat_familias (Familia, Prefijo, Porcentaje, Consecutivo) "
                                 u"VALUES ('Familia 1', 'Fm1', 50, 1)"_s,
                                 {});
        } catch (const vt::DbError& e) {
            qCWarning(lcInventory) << "import: the default family was not added:" << e.text();
        }
    }
}

qint64 ReglasFila::actual(const std::optional<qint64>& fila, const QString& catalogo) const {
    if (!fila)
        throw ErrorFila(kDatos, u"No hay %1 actual para este renglón"_s.arg(catalogo));
    return *fila;
}

ReglasFila::Punto ReglasFila::punto() const {
    return {m_proveedor, m_familia,           m_marca,        m_modelo, m_motor, m_marcaProducto,
            m_ids,       m_pendientes.size(), m_consecutivos, m_claves};
}

void ReglasFila::volver(const Punto& p) {
    m_proveedor = p.proveedor;
    m_familia = p.familia;
    m_marca = p.marca;
    m_modelo = p.modelo;
    m_motor = p.motor;
    m_marcaProducto = p.marcaProducto;
    m_ids = p.ids;
    while (m_pendientes.size() > p.pendientes) {
        m_idsPendientes.remove(vt::db::fold(m_pendientes.last()->id()));
        m_pendientes.removeLast();
    }
    m_consecutivos = p.consecutivos;
    m_claves = p.claves;
}

void ReglasFila::usarBase() {
    if (m_antesDeLaBase) {
        const std::function<void()> f = std::move(m_antesDeLaBase);
        m_antesDeLaBase = nullptr;
        f();
    }
}

vt::db::Query& ReglasFila::sentencia(const QString& sql) {
    usarBase();
    std::shared_ptr<vt::db::Query>& q = m_sentencias[sql];
    if (!q)
        q = std::make_shared<vt::db::Query>(m_db, sql);
    return *q;
}

qint64 ReglasFila::recordado(const QString& clave, const std::function<qint64()>& buscar) {
    // A row found or added stays the first of its name: later rows get higher Ids.
    const auto it = m_ids.constFind(clave);
    if (it != m_ids.cend())
        return *it;
    const qint64 id = buscar();
    m_ids.insert(clave, id);
    return id;
}

qint64 ReglasFila::buscarOAgregar(const QString& tabla, const QString& columna, const QString& nombre,
                                  const QString& insert) {
    return recordado(tabla + u'\n' + nombre, [&] {
        const vt::db::Dialect d(m_db);
        vt::db::Query& q = sentencia(
            u"SELECT Id FROM %1 WHERE %2 ORDER BY Id LIMIT 1"_s.arg(tabla, d.equalsCi(columna, u"nombre"_s)));
        q.bind(u"nombre"_s, nombre);
        const QVariant id = q.scalar();
        q.finish();
        if (id.isValid() && !id.isNull())
            return id.toLongLong();
        return sentencia(insert + u" RETURNING Id"_s).bind(u"nombre"_s, nombre).insertReturningId();
    });
}

qint64 ReglasFila::proveedor(const QString& nombre) {
    m_proveedor = buscarOAgregar(u"tblcat_proveedores"_s, u"Nombre"_s, nombre,
                                 u"INSERT INTO tblcat_proveedores (Nombre) VALUES (:nombre)"_s);
    return *m_proveedor;
}

qint64 ReglasFila::familia(const QString& nombre) {
    m_familia = buscarOAgregar(u"tblcat_familias"_s, u"Familia"_s, nombre,
                               u"INSERT INTO tblcat_familias (Familia, Porcentaje, Prefijo, Consecutivo) "
                               u"VALUES (:nombre, 50, :nombre, 1)"_s);
    return *m_familia;
}

qint64 ReglasFila::marcaProducto(const QString& nombre) {
    m_marcaProducto = buscarOAgregar(u"tblcat_MarcasProductos"_s, u"Marca"_s, nombre,
                                     u"INSERT INTO tblcat_MarcasProductos (Marca) VALUES (:nombre)"_s);
    return *m_marcaProducto;
}

qint64 ReglasFila::marca(const QString& nombre) {
    m_marca = buscarOAgregar(u"tblcat_marcas"_s, u"Marca"_s, nombre,
                             u"INSERT INTO tblcat_marcas (Marca) VALUES (:nombre)"_s);
    return *m_marca;
}

qint64 ReglasFila::modelo(const QString& nombre) {
    // Found by name over every make; added under the current make.
    m_modelo = recordado(u"modelos\n"_s + nombre, [&] {
        const vt::db::Dialect d(m_db);
        vt::db::Query& q = sentencia(u"SELECT Id FROM tblcat_modelos WHERE "_s +
                                     d.equalsCi(u"Modelo"_s, u"nombre"_s) + u" ORDER BY Id LIMIT 1"_s);
        const QVariant id = q.bind(u"nombre"_s, nombre).scalar();
        q.finish();
        if (id.isValid() && !id.isNull())
            return id.toLongLong();
        const qint64 marcaActual = actual(m_marca, u"marca"_s);
        return sentencia(
                   u"INSERT INTO tblcat_modelos (Marca, Modelo) VALUES (:marca, :nombre) RETURNING Id"_s)
            .bind(u"marca"_s, marcaActual)
            .bind(u"nombre"_s, nombre)
            .insertReturningId();
    });
    return *m_modelo;
}

qint64 ReglasFila::motor(const QString& nombre) {
    const qint64 modeloActual = actual(m_modelo, u"modelo"_s);
    m_motor = recordado(u"motores\n%1\n"_s.arg(modeloActual) + nombre, [&] {
        const vt::db::Dialect d(m_db);
        vt::db::Query& q = sentencia(u"SELECT Id FROM tblcat_motores WHERE Modelo = :modelo AND "_s +
                                     d.equalsCi(u"Motor"_s, u"nombre"_s) + u" ORDER BY Id LIMIT 1"_s);
        const QVariant id = q.bind(u"modelo"_s, modeloActual).bind(u"nombre"_s, nombre).scalar();
        q.finish();
        if (id.isValid() && !id.isNull())
            return id.toLongLong();
        const qint64 marcaActual = actual(m_marca, u"marca"_s);
        return sentencia(u"INSERT INTO tblcat_motores (Marca, Modelo, Motor) "
                         u"VALUES (:marca, :modelo, :nombre) RETURNING Id"_s)
            .bind(u"marca"_s, marcaActual)
            .bind(u"modelo"_s, modeloActual)
            .bind(u"nombre"_s, nombre)
            .insertReturningId();
    });
    return *m_motor;
}

QString ReglasFila::nuevoId() {
    // The current family's prefix, "_" and its running number, which is raised
    // in the same statement and stays raised (within a run's batch, the first
    // draw raises it and the batch stores the rest). Every run adds its own default
    // family with the same prefix and number, so a key an earlier run (or another
    // family with the same prefix) already gave is passed over.
    const qint64 fam = actual(m_familia, u"familia"_s);
    for (;;) {
        QString id;
        if (const auto n = m_consecutivos.find(fam); n != m_consecutivos.end()) {
            id = n->prefijo + u'_' + QString::number(n->siguiente++);
        } else {
            // (a statement alone needs no unit of work of its own inside a run's batch)
            usarBase();
            std::optional<vt::db::Transaction> tx;
            if (!vt::db::inTransaction(m_db))
                tx.emplace(m_db);
            vt::db::Query& q =
                sentencia(u"UPDATE tblcat_familias SET Consecutivo = COALESCE(Consecutivo, 0) + 1 "
                          u"WHERE Id = :familia RETURNING Consecutivo, Prefijo"_s);
            q.bind(u"familia"_s, fam).exec();
            const bool hay = q.next();
            if (hay) {
                id = q.value(1).toString() + u'_' + QString::number(q.value(0).toLongLong() - 1);
                // Within a run's batch the next numbers of this family are drawn
                // here and stored when the batch is written.
                if (m_agrupar && !tx)
                    m_consecutivos.insert(fam, {q.value(1).toString(), q.value(0).toLongLong()});
            }
            q.finish();
            if (tx)
                tx->commit();
            if (!hay)
                throw ErrorFila(kDatos, u"No existe la familia %1"_s.arg(fam));
        }
        if (m_idsPendientes.contains(vt::db::fold(id)))
            continue;
        // Within a run's batch the keys this family draws next are asked for
        // together with this one, and the answers kept until the batch is written.
        const auto n = m_consecutivos.find(fam);
        if (!m_claves.contains(vt::db::fold(id))) {
            QStringList claves{id};
            // (on SQLite a statement costs no round trip: one key at a time reads
            // less; elsewhere a family that drew many asks for as many again)
            if (n != m_consecutivos.end() && vt::db::engineOf(m_db) != vt::db::Engine::SQLite) {
                const qsizetype juntas = std::max(kClavesJuntas, n->pedidas);
                for (qint64 k = n->siguiente; claves.size() < juntas; ++k)
                    claves << n->prefijo + u'_' + QString::number(k);
                n->pedidas += claves.size();
            }
            const QList<bool> hay = existen(claves);
            for (qsizetype i = 0; i < claves.size(); ++i)
                m_claves.insert(vt::db::fold(claves[i]), hay[i]);
        }
        const bool existe = m_claves.value(vt::db::fold(id));
        if (n == m_consecutivos.end())
            m_claves.clear();
        if (!existe)
            return id;
    }
}

QList<bool> ReglasFila::existen(const QStringList& ids) {
    // On SQLite the folded comparison alone reads every product: the key's index
    // first gives the keys that begin with it without regard to case (a superset
    // of the equal ones) and the same comparison decides among them.
    const vt::db::Dialect d(m_db);
    const vt::db::TextSearch text(m_db);
    if (!text.isSqlite()) {
        // The keys in one list, each looked up in the index of lower(Id); the
        // statement gives the places of those a product has.
        QStringList lista;
        for (qsizetype i = 0; i < ids.size(); ++i)
            lista << (i ? u"SELECT %1, :id%1"_s : u"SELECT %1 AS i, :id%1 AS id"_s).arg(i);
        vt::db::Query& e = sentencia(u"SELECT c.i FROM ("_s + lista.join(u" UNION ALL "_s) +
                                     u") c WHERE EXISTS (SELECT 1 FROM tblcat_productos WHERE lower(Id) = "
                                     u"lower(c.id))"_s);
        for (qsizetype i = 0; i < ids.size(); ++i)
            e.bind(u"id%1"_s.arg(i), ids[i]);
        e.exec();
        QList<bool> hay(ids.size(), false);
        while (e.next()) {
            const qsizetype i = e.value(0).toLongLong();
            if (i >= 0 && i < hay.size())
                hay[i] = true;
        }
        e.finish();
        return hay;
    }
    QStringList partes;
    QList<bool> rangos;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString rango = text.codePrefix(u"Id"_s, u"r%1"_s.arg(i), ids[i]);
        rangos << !rango.isEmpty();
        partes << u"EXISTS (SELECT 1 FROM tblcat_productos WHERE "_s +
                      (rango.isEmpty() ? QString() : rango + u" AND "_s) +
                      d.equalsCi(u"Id"_s, u"id%1"_s.arg(i)) + u')';
    }
    vt::db::Query& e = sentencia(u"SELECT "_s + partes.join(u", "_s));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (rangos[i])
            text.bindPrefix(e.raw(), u"r%1"_s.arg(i), ids[i]);
        e.bind(u"id%1"_s.arg(i), ids[i]);
    }
    e.exec();
    QList<bool> hay;
    if (e.next())
        for (qsizetype i = 0; i < ids.size(); ++i)
            hay << e.value(int(i)).toBool();
    e.finish();
    if (hay.size() != ids.size())
        throw vt::DbError(u"the stored keys could not be read"_s);
    return hay;
}

ReglasFila::Resultado ReglasFila::importar(const vt::xls::Sheet& hoja, int fila) {
    const Celdas c{m_columnas, hoja, fila};
    Valores v;
    QString clave; // the stored product's key in update mode
    const bool actualizar = m_modo == Modo::Actualizar;

    if (actualizar) {
        const QString original = c.texto(u"TxtCodOriginal"_s);
        if (original.isEmpty())
            return Resultado::Omitido;
        const vt::db::Dialect d(m_db);
        const vt::db::TextSearch text(m_db);
        // (on SQLite narrowed by the code's index, as the key in nuevoId)
        const QString rango =
            text.isSqlite() ? text.codePrefix(u"CodigoOriginal"_s, u"r"_s, original) : QString();
        vt::db::Query& q = sentencia(
            u"SELECT Id FROM tblcat_productos WHERE "_s + (rango.isEmpty() ? QString() : rango + u" AND "_s) +
            d.equalsCi(u"CodigoOriginal"_s, u"codigo"_s) + u" ORDER BY Id LIMIT 1"_s);
        if (!rango.isEmpty())
            text.bindPrefix(q.raw(), u"r"_s, original);
        clave = q.bind(u"codigo"_s, original).scalar().toString();
        q.finish();
        if (clave.isEmpty()) {
            poner(v, u"CodigoOriginal"_s, original);
            for (const QString& p : {u"Precio1"_s, u"Precio2"_s})
                poner(v, p, 0.0);
            for (const QString& p : {u"Precio3"_s, u"Precio4"_s, u"Precio5"_s})
                poner(v, p, qint64(0));
            poner(v, u"Minimo"_s, 0.0);
            poner(v, u"Maximo"_s, 0.0);
            poner(v, u"Costo1"_s, 0.0);
            poner(v, u"Moneda"_s, u"Pesos"_s);
            poner(v, u"Existencia"_s, 0.0);
        }
        auto siValor = [&](const QString& caja, const std::function<void()>& accion) {
            if (c.conValor(caja))
                accion();
        };
        siValor(u"TxtProducto"_s, [&] { poner(v, u"Parte"_s, c.texto(u"TxtProducto"_s).left(250)); });
        siValor(u"TxtCosto"_s, [&] { poner(v, u"Costo1"_s, c.numero(u"TxtCosto"_s)); });
        siValor(u"txtprecio"_s, [&] { poner(v, u"Precio1"_s, c.numero(u"txtprecio"_s)); });
        siValor(u"txtprecio2"_s, [&] { poner(v, u"Precio2"_s, c.numero(u"txtprecio2"_s)); });
        for (int n = 3; n <= 5; ++n) {
            const QString caja = u"txtprecio"_s + QString::number(n);
            siValor(caja, [&] { poner(v, u"Precio"_s + QString::number(n), dinero(c.numero(caja))); });
        }
        siValor(u"txtexistencia"_s, [&] { poner(v, u"Existencia"_s, c.numero(u"txtexistencia"_s)); });
        siValor(u"txtproveedor"_s,
                [&] { poner(v, u"Proveedor"_s, proveedor(c.texto(u"txtproveedor"_s).trimmed())); });
        siValor(u"txtfamilia"_s,
                [&] { poner(v, u"Familia"_s, familia(c.texto(u"txtfamilia"_s).trimmed())); });
        if (clave.isEmpty())
            poner(v, u"Id"_s, nuevoId());
        siValor(u"TxtUnidad"_s, [&] { poner(v, u"UnidadSAT"_s, c.texto(u"TxtUnidad"_s)); });
        siValor(u"TxtMinimo"_s, [&] { poner(v, u"Minimo"_s, c.entero(u"TxtMinimo"_s)); });
        siValor(u"txtmaximo"_s, [&] { poner(v, u"Maximo"_s, c.entero(u"txtmaximo"_s)); });
        siValor(u"txtcodproveedor"_s, [&] { poner(v, u"CodigoParte"_s, c.texto(u"txtcodproveedor"_s)); });
        poner(v, u"Presentacion"_s, u"Pieza"_s);
        siValor(u"txtcodigobarras"_s, [&] { poner(v, u"CodigoDeBarras"_s, c.texto(u"txtcodigobarras"_s)); });
        siValor(u"TxtMarca"_s, [&] { poner(v, u"Marca"_s, marca(c.texto(u"TxtMarca"_s))); });
        siValor(u"TxtModelo"_s, [&] { poner(v, u"Modelo"_s, modelo(c.texto(u"TxtModelo"_s))); });
        siValor(u"TxtMotor"_s, [&] { poner(v, u"Motor"_s, motor(c.texto(u"TxtMotor"_s))); });
        siValor(u"TxtAnos"_s, [&] {
            const Anos a = reglaAnos(c.texto(u"TxtAnos"_s), finAnosProducto);
            poner(v, u"Ano"_s, a.ano);
            poner(v, u"AnoDesplegado"_s, a.desplegado);
        });
        siValor(u"TxtMoneda"_s, [&] { poner(v, u"Moneda"_s, reglaMoneda(c.texto(u"TxtMoneda"_s))); });
        siValor(u"TxtMarcaProducto"_s, [&] {
            poner(v, u"MarcaProducto"_s, marcaProducto(c.texto(u"TxtMarcaProducto"_s).trimmed()));
        });
        siValor(u"TxtMedidas"_s, [&] { poner(v, u"Medidas"_s, c.texto(u"TxtMedidas"_s)); });
        siValor(u"TxtBodega"_s, [&] { poner(v, u"Bodega_Anaquel"_s, c.texto(u"TxtBodega"_s)); });
        siValor(u"TxtPasillo"_s, [&] { poner(v, u"Bodega_Linea"_s, c.texto(u"TxtPasillo"_s)); });
        siValor(u"TxtNivel"_s, [&] { poner(v, u"Bodega_Nivel"_s, c.texto(u"TxtNivel"_s)); });
        siValor(u"TxtClaveSat"_s, [&] { poner(v, u"ClaveSAT"_s, c.texto(u"TxtClaveSat"_s)); });
        siValor(u"TxtEquivalencia"_s, [&] { poner(v, u"Equivalencia"_s, c.texto(u"TxtEquivalencia"_s)); });
    } else {
        const QString parte = c.texto(u"TxtProducto"_s);
        if (parte.isEmpty())
            return Resultado::Omitido;
        auto elegida = [&](const QString& caja) { return c.elegida(caja); };
        poner(v, u"Parte"_s, parte.left(250));
        poner(v, u"Costo1"_s, elegida(u"TxtCosto"_s) ? c.numero(u"TxtCosto"_s) : 0.0);
        poner(v, u"Precio1"_s, c.numero(u"txtprecio"_s));
        poner(v, u"Existencia"_s, elegida(u"txtexistencia"_s) ? c.numero(u"txtexistencia"_s) : 0.0);
        poner(v, u"Proveedor"_s,
              elegida(u"txtproveedor"_s) ? proveedor(c.texto(u"txtproveedor"_s).trimmed())
                                         : actual(m_proveedor, u"proveedor"_s));
        poner(v, u"Familia"_s,
              elegida(u"txtfamilia"_s) ? familia(c.texto(u"txtfamilia"_s).trimmed())
                                       : actual(m_familia, u"familia"_s));
        poner(v, u"Id"_s, nuevoId());
        if (c.conValor(u"TxtUnidad"_s))
            poner(v, u"UnidadSAT"_s, c.texto(u"TxtUnidad"_s));
        poner(v, u"Minimo"_s, elegida(u"TxtMinimo"_s) ? c.entero(u"TxtMinimo"_s) : 5.0);
        poner(v, u"Maximo"_s, elegida(u"txtmaximo"_s) ? c.entero(u"txtmaximo"_s) : 10.0);
        if (elegida(u"txtcodproveedor"_s))
            poner(v, u"CodigoParte"_s, c.texto(u"txtcodproveedor"_s));
        if (elegida(u"txtprecio2"_s))
            poner(v, u"Precio2"_s, c.numero(u"txtprecio2"_s));
        for (int n = 3; n <= 5; ++n) {
            const QString caja = u"txtprecio"_s + QString::number(n);
            if (elegida(caja))
                poner(v, u"Precio"_s + QString::number(n), dinero(c.numero(caja)));
        }
        poner(v, u"Presentacion"_s, u"Pieza"_s);
        if (elegida(u"txtcodigobarras"_s))
            poner(v, u"CodigoDeBarras"_s, c.texto(u"txtcodigobarras"_s));
        if (elegida(u"TxtMarca"_s)) {
            poner(v, u"Marca"_s, marca(c.texto(u"TxtMarca"_s)));
            poner(v, u"Modelo"_s, modelo(c.texto(u"TxtModelo"_s)));
            if (c.conValor(u"TxtMotor"_s))
                poner(v, u"Motor"_s, motor(c.texto(u"TxtMotor"_s)));
        } else {
            poner(v, u"Marca"_s, actual(m_marca, u"marca"_s));
            poner(v, u"Modelo"_s, actual(m_modelo, u"modelo"_s));
            poner(v, u"Motor"_s, actual(m_motor, u"motor"_s));
        }
        const Anos a = elegida(u"TxtAnos"_s) ? reglaAnos(c.texto(u"TxtAnos"_s), finAnosProducto)
                                             : reglaAnos({}, finAnosProducto);
        poner(v, u"Ano"_s, a.ano);
        poner(v, u"AnoDesplegado"_s, a.desplegado);
        poner(v, u"Moneda"_s, elegida(u"TxtMoneda"_s) ? reglaMoneda(c.texto(u"TxtMoneda"_s)) : u"Pesos"_s);
        poner(v, u"MarcaProducto"_s,
              elegida(u"TxtMarcaProducto"_s) ? marcaProducto(c.texto(u"TxtMarcaProducto"_s).trimmed())
                                             : actual(m_marcaProducto, u"marca de producto"_s));
        if (elegida(u"TxtCodOriginal"_s))
            poner(v, u"CodigoOriginal"_s, c.texto(u"TxtCodOriginal"_s));
        if (elegida(u"TxtMedidas"_s))
            poner(v, u"Medidas"_s, c.texto(u"TxtMedidas"_s));
        if (c.conValor(u"TxtBodega"_s))
            poner(v, u"Bodega_Anaquel"_s, c.texto(u"TxtBodega"_s));
        if (c.conValor(u"TxtPasillo"_s))
            poner(v, u"Bodega_Linea"_s, c.texto(u"TxtPasillo"_s));
        if (c.conValor(u"TxtNivel"_s))
            poner(v, u"Bodega_Nivel"_s, c.texto(u"TxtNivel"_s));
        if (c.conValor(u"TxtEquivalencia"_s))
            poner(v, u"Equivalencia"_s, c.texto(u"TxtEquivalencia"_s));
        if (c.conValor(u"TxtClaveSat"_s))
            poner(v, u"ClaveSAT"_s, c.texto(u"TxtClaveSat"_s));
    }

    // The further applications, with their catalogue look-ups, before anything
    // of the product is written.
    static const QList<QList<Caja>> todas = [] {
        QList<QList<Caja>> t;
        for (int n = 1; n <= 10; ++n)
            t << cajasSemejante(n);
        return t;
    }();
    // The product is saved before them: one that fails fails the row, and what was
    // saved before it (the product, the applications before it) stays.
    // On PostgreSQL a refused statement spoils the transaction: each application
    // that runs one runs it in a savepoint of its own, so that one the database
    // refuses goes back alone (with what these rules remember of it) and the
    // product and the applications before it stay.
    QList<Semejante> semejantes;
    std::exception_ptr fallo;
    const bool puntos = vt::db::engineOf(m_db) == vt::db::Engine::PostgreSQL;
    std::optional<vt::db::Savepoint> puntoSemejante;
    std::optional<Punto> antes;
    std::function<void()> delRenglon; // the row's own hook, while it has not run
    bool abierta = false;             // an application's savepoint is prepared
    // Ends the application under way: what it wrote stays unless the database
    // refused it.
    auto cerrarSemejante = [&](bool rechazada) {
        if (!abierta)
            return;
        if (puntoSemejante && !rechazada)
            puntoSemejante->release();
        abierta = false;
        const bool deshacer = puntoSemejante && rechazada;
        puntoSemejante.reset(); // undoes the application's statements unless released
        if (deshacer && antes)
            volver(*antes);
        antes.reset();
        m_antesDeLaBase = std::exchange(delRenglon, nullptr);
    };
    try {
        for (const QList<Caja>& cajas : todas) {
            const QString &desc = cajas[0].nombre, &marcaN = cajas[1].nombre, &modeloN = cajas[2].nombre,
                          &anoN = cajas[3].nombre, &motorN = cajas[4].nombre;
            if (!c.conValor(desc))
                continue;
            const QString textoMarca = c.texto(marcaN), textoModelo = c.texto(modeloN),
                          textoAno = c.texto(anoN);
            if (textoMarca.isEmpty() || textoModelo.isEmpty() || textoAno.isEmpty())
                continue;
            Semejante s;
            s.parte = c.texto(desc).left(250);
            if (puntos) {
                // (opened before the application's first statement, after the row's own)
                antes.emplace(punto());
                abierta = true;
                delRenglon = std::exchange(m_antesDeLaBase, nullptr);
                m_antesDeLaBase = [&] {
                    if (auto f = std::exchange(delRenglon, nullptr))
                        f();
                    puntoSemejante.emplace(m_db);
                };
            }
            s.marca = marca(textoMarca);
            s.modelo = modelo(textoModelo);
            if (c.conValor(motorN))
                s.motor = motor(c.texto(motorN));
            s.anos = reglaAnos(textoAno, finAnosSemejante);
            cerrarSemejante(false);
            semejantes << s;
        }
    } catch (const ErrorFila&) {
        fallo = std::current_exception();
        cerrarSemejante(false);
    } catch (const vt::BusinessError&) {
        fallo = std::current_exception();
        cerrarSemejante(false);
    } catch (const vt::DbError& e) {
        // Refused alone, as any other failed application: the row is reported
        // and what was saved before it stays.
        qCWarning(lcInventory) << "import: a further application of row" << fila + 1 << "failed:" << e.text();
        fallo = std::make_exception_ptr(ErrorFila(kDatos, e.text()));
        cerrarSemejante(true);
    }

    if (clave.isEmpty()) {
        auto p = std::make_shared<Pendiente>(Pendiente{fila, v, semejantes});
        if (m_agrupar && !actualizar) {
            // What a statement of its own would refuse before it runs.
            // (the widths looked up once per run)
            auto revisar = [this](const QString& tabla, const QString& columna, const QVariant& x) {
                const QString clave = tabla + u'.' + columna;
                auto ancho = m_anchos.constFind(clave);
                if (ancho == m_anchos.cend())
                    ancho = m_anchos.insert(clave,
                                            {columna.toLower(), columna, vt::db::textWidth(tabla, columna)});
                if (ancho->width)
                    vt::db::checkWidth(*ancho, x);
            };
            for (const auto& [col, x] : v) {
                vt::db::checkStorable(x);
                revisar(u"tblcat_productos"_s, col, x);
            }
            for (const Semejante& s : semejantes) {
                vt::db::checkStorable(s.parte);
                vt::db::checkStorable(s.anos.ano);
                vt::db::checkStorable(s.anos.desplegado);
                revisar(u"tblcat_semejantes"_s, u"Producto"_s, p->id());
                revisar(u"tblcat_semejantes"_s, u"Parte"_s, s.parte);
                revisar(u"tblcat_semejantes"_s, u"Ano"_s, s.anos.ano);
                revisar(u"tblcat_semejantes"_s, u"AnoDesplegado"_s, s.anos.desplegado);
            }
            m_idsPendientes.insert(vt::db::fold(p->id()));
            m_pendientes << p;
        } else {
            usarBase();
            vt::db::Savepoint tx(m_db);
            escribirProducto(*p);
            tx.release();
            m_claves.insert(vt::db::fold(p->id()), true);
        }
        if (fallo)
            std::rethrow_exception(fallo);
        return Resultado::Hecho;
    }
    usarBase();
    vt::db::Savepoint tx(m_db);
    QStringList sets;
    for (const auto& [col, x] : v)
        sets << col + u" = :"_s + col.toLower();
    vt::db::Query& q =
        sentencia(u"UPDATE tblcat_productos SET %1 WHERE Id = :clave"_s.arg(sets.join(u", "_s)));
    for (const auto& [col, x] : v)
        q.bind(col.toLower(), x);
    q.bind(u"clave"_s, clave).exec();
    if (!semejantes.isEmpty())
        escribirSemejantes(sentencia(kSemejantes + kValoresSemejante), clave, semejantes);
    tx.release();
    if (fallo)
        std::rethrow_exception(fallo);
    return Resultado::Hecho;
}

void ReglasFila::escribirProducto(const Pendiente& p) {
    QStringList columnas, parametros;
    for (const auto& [col, x] : p.valores) {
        columnas << col;
        parametros << u':' + col.toLower();
    }
    vt::db::Query& q = sentencia(u"INSERT INTO tblcat_productos (%1) VALUES (%2)"_s.arg(
        columnas.join(u", "_s), parametros.join(u", "_s)));
    for (const auto& [col, x] : p.valores)
        q.bind(col.toLower(), x);
    q.exec();
    if (!p.semejantes.isEmpty())
        escribirSemejantes(sentencia(kSemejantes + kValoresSemejante), p.id(), p.semejantes);
}

void ReglasFila::guardarConsecutivos() {
    for (auto n = m_consecutivos.cbegin(); n != m_consecutivos.cend(); ++n)
        sentencia(u"UPDATE tblcat_familias SET Consecutivo = :siguiente WHERE Id = :familia"_s)
            .bind(u"siguiente"_s, n->siguiente)
            .bind(u"familia"_s, n.key())
            .exec();
    m_consecutivos.clear();
}

QList<std::pair<int, QString>> ReglasFila::escribir() {
    guardarConsecutivos();
    m_claves.clear();
    QList<std::pair<int, QString>> fallos;
    if (m_pendientes.isEmpty())
        return fallos;
    const auto pendientes = m_pendientes;
    m_pendientes.clear();
    m_idsPendientes.clear();
    try {
        // Products of the same columns, many to a statement, with positional
        // values (SQLite looks each named one up in a list it searches whole);
        // then their applications. On SQLite their search text is written after
        // them, all in one statement, instead of by the triggers of each row (its
        // full-text tables write what they gathered at the end of every statement).
        const bool diferir = vt::db::engineOf(m_db) == vt::db::Engine::SQLite;
        vt::db::Savepoint todo(m_db);
        auto muchos = [this](const QString& cabeza, qsizetype columnas, const QList<QVariantList>& filas) {
            const qsizetype porSentencia = std::max<qsizetype>(1, std::min<qsizetype>(100, 30000 / columnas));
            const QString una = u'(' + QStringList(columnas, u"?"_s).join(u", "_s) + u')';
            for (qsizetype desde = 0; desde < filas.size(); desde += porSentencia) {
                const qsizetype n = std::min(porSentencia, filas.size() - desde);
                const QString sql = cabeza + u" VALUES "_s + QStringList(n, una).join(u", "_s);
                QSqlQuery& q = sentencia(sql).raw();
                for (qsizetype i = desde; i < desde + n; ++i)
                    for (const QVariant& x : filas[i])
                        q.addBindValue(x);
                if (!q.exec())
                    throw vt::db::failure(m_db, q.lastError(), cabeza);
                q.finish();
            }
        };
        if (diferir) {
            QList<QVariantList> claves;
            for (const auto& p : pendientes)
                claves << QVariantList{p->id()};
            muchos(u"INSERT INTO tblsrch_diferidos (Producto)"_s, 1, claves);
        }
        QMap<QStringList, QList<QVariantList>> grupos;
        for (const auto& p : pendientes) {
            QStringList columnas;
            QVariantList valores;
            for (const auto& [c, x] : p->valores) {
                columnas << c;
                valores << x;
            }
            grupos[columnas] << valores;
        }
        for (auto g = grupos.cbegin(); g != grupos.cend(); ++g)
            muchos(u"INSERT INTO tblcat_productos (%1)"_s.arg(g.key().join(u", "_s)), g.key().size(), *g);
        QList<QVariantList> semejantes;
        for (const auto& p : pendientes)
            for (const Semejante& s : p->semejantes)
                semejantes << QVariantList{p->id(),
                                           s.parte,
                                           s.marca,
                                           s.modelo,
                                           s.motor ? QVariant(*s.motor)
                                                   : QVariant(QMetaType::fromType<qint64>()),
                                           s.anos.ano,
                                           s.anos.desplegado};
        muchos(kSemejantes, 7, semejantes);
        if (diferir) {
            sentencia(u"INSERT INTO tblsrch_texto (Producto, Semejante, Texto, Datos) SELECT Producto, "
                      u"Semejante, Texto, Datos FROM vw_srch_diferidos ORDER BY Orden, Semejante"_s)
                .exec();
            sentencia(u"DELETE FROM tblsrch_diferidos"_s).exec();
        }
        todo.release();
        return fallos;
    } catch (const vt::DbError&) {
        // One of them was refused: each again on its own, to tell which.
    }
    for (const auto& p : pendientes) {
        try {
            vt::db::Savepoint uno(m_db);
            escribirProducto(*p);
            uno.release();
        } catch (const vt::DbError& e) {
            qCWarning(lcInventory) << "import: row" << p->fila + 1 << "failed:" << e.text();
            fallos << std::pair{p->fila, e.text()};
        }
    }
    return fallos;
}

void revisarObligatorias(const Columnas& columnas) {
    if (!columnas.contains(u"TxtProducto"_s) || !columnas.contains(u"txtprecio"_s))
        throw vt::BusinessError(u"Por favor captura los nombres de las columnas obligatorias"_s);
}

QStringList preguntas(Modo modo) {
    switch (modo) {
    case Modo::Reemplazar:
        return {u"Has seleccionado la opción de borrar todo lo existente y cargar el catálogo completo, "
                u"estas seguro de querer hacerlo?"_s,
                u"Segunda Confirmación: Se borraran todos los productos actuales y se cargaran nuevos, "
                u"estas de acuerdo?"_s};
    case Modo::Agregar:
        return {u"Has seleccionado la opción de Actualizar unicamente productos nuevos, estas seguro de "
                u"querer hacerlo?"_s,
                u"Segunda Confirmación: Unicamente se cargaran productos nuevos, estas de acuerdo?"_s};
    case Modo::Actualizar:
        return {u"Has seleccionado la opción de Actualizar todo el catálogo, si los productos que cargues "
                u"ya existen en la base de datos, se sobreescribirán estas seguro de querer hacerlo?"_s,
                u"Segunda Confirmación: Se sobreescribirán los datos y se cargaran productos nuevos, estas "
                u"de acuerdo?"_s};
    }
    return {};
}

QString mensajeFallo(const QString& tipo, const QString& mensaje) {
    return tipo + u" error raised, with message : "_s + mensaje;
}

Importacion::Importacion(QSqlDatabase db, vt::xls::Sheet hoja, Columnas columnas, Modo modo)
    : m_db(std::move(db))
    , m_hoja(std::move(hoja))
    , m_columnas(std::move(columnas))
    , m_modo(modo) {}

bool Importacion::enCurso() {
    return g_enCurso;
}

void revisarHoja(const vt::xls::Sheet& hoja, const Columnas& columnas) {
    if (hoja.columns.isEmpty())
        throw vt::BusinessError(
            u"No hay ninguna hoja abierta: selecciona la hoja que deseas importar y sus columnas, gracias"_s);
    for (auto it = columnas.cbegin(); it != columnas.cend(); ++it)
        if (it.value() < 0 || it.value() >= hoja.columns.size())
            throw vt::BusinessError(u"La columna %1 no está en la hoja seleccionada: vuelve a "
                                    u"seleccionar las columnas, gracias"_s.arg(it.value() + 1));
    if (hoja.rows.isEmpty())
        throw vt::BusinessError(u"La hoja seleccionada no tiene renglones que importar"_s);
}

Importacion::Fin Importacion::ejecutar(const Avisos& avisos) {
    if (g_enCurso)
        throw vt::BusinessError(u"Ya hay una importación en proceso, espera a que termine, gracias"_s);
    revisarHoja(m_hoja, m_columnas);
    g_enCurso = true;
    struct Fin_ {
        ~Fin_() { g_enCurso = false; }
    } alTerminar;

    if (m_modo == Modo::Reemplazar)
        vaciar();
    ReglasFila reglas(m_db, m_columnas, m_modo);
    reglas.iniciar();

    // The rows go in batches, each one transaction of at most a few tenths of a
    // second (a commit per row would cost more than the row), their new products
    // written together at the end of the batch. On PostgreSQL each row that runs
    // a statement runs in a savepoint of the batch, opened before its first one,
    // since a refused statement spoils the transaction: a row refused there leaves
    // nothing behind, in the database or in what the run remembers. (On SQLite a
    // refused statement undoes only itself, and a savepoint would make the search
    // text's upkeep write at each row.)
    constexpr qint64 kLoteMs = 250;
    constexpr int kLoteFilas = 2000;
    // From this many rows imported the catalogue's statistics are refreshed.
    constexpr int kFilasParaEstadisticas = 1000;
    const bool puntos = vt::db::engineOf(m_db) == vt::db::Engine::PostgreSQL;
    reglas.agruparEscrituras();
    std::optional<vt::db::Transaction> lote;
    QElapsedTimer reloj;
    int enLote = 0;
    // A batch is written and committed before any box about it is shown: what
    // was saved stays whatever the clerk does with the box, and no lock is held
    // while it is open.
    auto cerrarLote = [&] {
        if (!lote)
            return;
        const auto fallos = reglas.escribir();
        lote->commit();
        lote.reset();
        for (const auto& [fila, mensaje] : fallos)
            avisos.fallo(mensajeFallo(kDatos, mensaje));
    };
    int hechas = 0;
    // A large load leaves PostgreSQL planning the catalogue's searches for the
    // tables it had before: their statistics are brought up to date at once.
    const auto alCerrar = [&] {
        cerrarLote();
        if (m_modo != Modo::Reemplazar && hechas < kFilasParaEstadisticas)
            return;
        try {
            vt::db::TextSearch(m_db).catalogueLoaded();
        } catch (const vt::DbError& e) { // the rows are stored: only the planning waits
            qCWarning(lcInventory) << "import: refreshing the statistics:" << e.text();
        }
    };
    for (int fila = 0; fila < m_hoja.rows.size(); ++fila) {
        if (avisos.cancelar()) {
            alCerrar();
            return Fin::Cancelado;
        }
        if (lote && (enLote >= kLoteFilas || reloj.hasExpired(kLoteMs)))
            cerrarLote();
        if (!lote) {
            lote.emplace(m_db);
            reloj.start();
            enLote = 0;
        }
        ++enLote;
        std::optional<ReglasFila::Punto> antes;
        std::optional<vt::db::Savepoint> renglon;
        if (puntos) {
            antes.emplace(reglas.punto());
            reglas.antesDeLaBase([&] { renglon.emplace(m_db); });
        }
        std::optional<ReglasFila::Resultado> hecho;
        QString mensaje;
        bool deshacer = false;
        try {
            hecho = reglas.importar(m_hoja, fila);
        } catch (const ErrorFila& e) {
            mensaje = mensajeFallo(e.tipo(), e.mensaje());
        } catch (const vt::DbError& e) {
            qCWarning(lcInventory) << "import: row" << fila + 1 << "failed:" << e.text();
            mensaje = mensajeFallo(kDatos, e.text());
            deshacer = true;
        } catch (const vt::BusinessError& e) {
            mensaje = mensajeFallo(kDatos, e.message());
        }
        reglas.antesDeLaBase(nullptr);
        if (renglon && !deshacer) {
            try {
                renglon->release();
            } catch (const vt::DbError& e) { // a part of the row failed inside it
                if (mensaje.isEmpty())
                    mensaje = mensajeFallo(kDatos, e.text());
                deshacer = true;
            }
        }
        renglon.reset(); // undoes the row's writes unless released
        if (deshacer && antes)
            reglas.volver(*antes);
        if (!mensaje.isEmpty()) {
            // The rows before this one are stored first; the next row opens a
            // new batch.
            cerrarLote();
            avisos.fallo(mensaje);
        } else if (hecho == ReglasFila::Resultado::Hecho)
            avisos.avance(fila, ++hechas);
    }
    alCerrar();
    terminar();
    return Fin::Terminado;
}

void Importacion::vaciar() {
    // Product "0" is the sale screen's free-text product: it stays.
    vt::db::Transaction tx(m_db);
    vt::db::Query(m_db, u"DELETE FROM tblcat_productos WHERE Id <> :libre"_s).bind(u"libre"_s, u"0"_s).exec();
    for (const QString& tabla :
         {u"tblcat_familias"_s, u"tblcat_proveedores"_s, u"tblcat_marcas"_s, u"tblcat_modelos"_s,
          u"tblcat_MarcasProductos"_s, u"tblcat_semejantes"_s, u"tblcat_motores"_s})
        vt::db::Query(m_db, u"DELETE FROM "_s + tabla).exec();
    tx.commit();
}

void Importacion::terminar() {
    // The last product key in key order, when it is a whole number, sets the
    // product counter past it.
    const QString ultimo = vt::db::Query(m_db, u"SELECT Id FROM tblcat_productos ORDER BY Id DESC LIMIT 1"_s)
                               .scalar()
                               .toString();
    bool entero = false;
    const qint64 n = ultimo.toLongLong(&entero);
    if (entero)
        vt::db::Query(m_db, u"UPDATE tblctrl_consecutivos SET IdProductos = :n"_s).bind(u"n"_s, n + 1).exec();
}

} // namespace inventory::importacion
