/*
 * Inserts the catalog rows the sale tests build on and reads back values that sales change: a
 * product's stock, a table's row count, the note counter and the exchange rate. Products and
 * customers are described by structs whose defaults give a typical row, so a test sets only the
 * fields it varies and passes the struct to its add function. addCliente and addVendedor return
 * the Id the database generated.
 */
#pragma once

// Rows the sale tests build on: products, customers and sellers.

#include "platform/db/query.h"
#include "platform/money.h"
#include "sales/sellers.h"

#include <QSqlDatabase>
#include <QString>

#include <array>

namespace salefixture {

struct Producto {
    QString id;
    QString parte = QStringLiteral("Balata delantera");
    // Price levels 1 to 5, bound to Precio1 through Precio5 in that order.
    std::array<double, 5> precio{100, 90, 80, 70, 60};
    double costo1 = 70;
    double existencia = 10;
    QString moneda = QStringLiteral("Pesos");
    qint64 familia = 0;
    // Stored in the IVA column as it is.
    bool exento = false;
    // When empty, the product's id is stored as its CodigoParte.
    QString codigoParte;
};

inline void addProducto(const QSqlDatabase& db, const Producto& p) {
    vt::db::Query(
        db, QStringLiteral("INSERT INTO tblcat_productos (Id, Parte, Familia, Precio1, Precio2, Precio3, "
                           "Precio4, Precio5, Costo1, Existencia, Moneda, IVA, CodigoParte) VALUES (:id, "
                           ":parte, :familia, :p1, :p2, :p3, :p4, :p5, :costo, :existencia, :moneda, "
                           ":iva, :codigo)"))
        .bind(QStringLiteral("id"), p.id)
        .bind(QStringLiteral("parte"), p.parte)
        .bind(QStringLiteral("familia"), p.familia)
        .bind(QStringLiteral("p1"), p.precio[0])
        .bind(QStringLiteral("p2"), p.precio[1])
        .bind(QStringLiteral("p3"), vt::Money::fromDouble(p.precio[2]))
        .bind(QStringLiteral("p4"), vt::Money::fromDouble(p.precio[3]))
        .bind(QStringLiteral("p5"), vt::Money::fromDouble(p.precio[4]))
        .bind(QStringLiteral("costo"), p.costo1)
        .bind(QStringLiteral("existencia"), p.existencia)
        .bind(QStringLiteral("moneda"), p.moneda)
        .bind(QStringLiteral("iva"), p.exento)
        .bind(QStringLiteral("codigo"), p.codigoParte.isEmpty() ? p.id : p.codigoParte)
        .exec();
}

// By default, a customer is allowed credit, is not blocked, has a limit of 1000 and 15 days of
// credit, and has no discounts.
struct Cliente {
    QString nombre = QStringLiteral("Taller Gómez");
    QVariant tipoDescuento; // null: no scheme
    int porcentaje = 0;
    double d1 = 0, d2 = 0, d3 = 0;
    bool credito = true;
    bool bloqueado = false;
    double limite = 1000;
    int diasCredito = 15;
};

// Address, phone and RFC are the same for every customer, the limit is stored as Money, and the
// new Id comes back from RETURNING.
inline qint64 addCliente(const QSqlDatabase& db, const Cliente& c) {
    vt::db::Query q(
        db, QStringLiteral("INSERT INTO tblcat_clientes (Nombre, Direccion, Telefono1, RFC, TipoDescuento, "
                           "Porcentaje, Descuento1, Descuento2, Descuento3, Credito, Bloqueado, "
                           "LimiteCredito, DiasCredito) VALUES (:n, :dir, :tel, :rfc, :tipo, :p, :d1, "
                           ":d2, :d3, :credito, :bloq, :limite, :dias) RETURNING Id"));
    q.bind(QStringLiteral("n"), c.nombre)
        .bind(QStringLiteral("dir"), QStringLiteral("Av. Juárez 12"))
        .bind(QStringLiteral("tel"), QStringLiteral("555-0101"))
        .bind(QStringLiteral("rfc"), QStringLiteral("GOTM800101XY1"))
        .bind(QStringLiteral("p"), c.porcentaje)
        .bind(QStringLiteral("d1"), c.d1)
        .bind(QStringLiteral("d2"), c.d2)
        .bind(QStringLiteral("d3"), c.d3)
        .bind(QStringLiteral("credito"), c.credito)
        .bind(QStringLiteral("bloq"), c.bloqueado)
        .bind(QStringLiteral("limite"), vt::Money::fromDouble(c.limite))
        .bind(QStringLiteral("dias"), c.diasCredito);
    // A null tipoDescuento stores SQL NULL; any other value is stored as its toInt().
    if (c.tipoDescuento.isNull())
        q.bindNull(QStringLiteral("tipo"));
    else
        q.bind(QStringLiteral("tipo"), c.tipoDescuento.toInt());
    return q.insertReturningId();
}

// The key goes through sales::sellerKeyForStorage before it lands in CampoExtra1, so the stored
// form is whatever that function makes of it, including for the default empty key.
inline qint64 addVendedor(const QSqlDatabase& db, const QString& nombre, double sobrecomision,
                          const QString& clave = {}) {
    vt::db::Query q(db, QStringLiteral("INSERT INTO tbl_app_vendedores (Nombre, Sobrecomision, CampoExtra1) "
                                       "VALUES (:n, :s, :k) RETURNING Id"));
    q.bind(QStringLiteral("n"), nombre).bind(QStringLiteral("s"), sobrecomision);
    q.bind(QStringLiteral("k"), sales::sellerKeyForStorage(clave));
    return q.insertReturningId();
}

// Reads product id's current stock as a double.
inline double existencia(const QSqlDatabase& db, const QString& id) {
    return vt::db::Query(db, QStringLiteral("SELECT Existencia FROM tblcat_productos WHERE Id = :id"))
        .bind(QStringLiteral("id"), id)
        .scalar()
        .toDouble();
}

// Counts every row of table, whose name is pasted into the SQL.
inline qint64 contar(const QSqlDatabase& db, const QString& table) {
    // Table names come from the tests themselves.
    return vt::db::Query(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).scalar().toLongLong();
}

// Sets IdNotaVenta on every row of tblctrl_consecutivos, since the statement has no WHERE.
inline void setContador(const QSqlDatabase& db, qint64 value) {
    vt::db::Query(db, QStringLiteral("UPDATE tblctrl_consecutivos SET IdNotaVenta = :v"))
        .bind(QStringLiteral("v"), value)
        .exec();
}

// The load test reads this before selling and expects the new notes to be numbered from this value
// plus 1 onward, one note for each number handed out.
inline qint64 contador(const QSqlDatabase& db) {
    return vt::db::Query(db, QStringLiteral("SELECT IdNotaVenta FROM tblctrl_consecutivos"))
        .scalar()
        .toLongLong();
}

// Sets TipoCambio on every row of tblctrl_tipodecambio.
inline void setTipoDeCambio(const QSqlDatabase& db, double rate) {
    vt::db::Query(db, QStringLiteral("UPDATE tblctrl_tipodecambio SET TipoCambio = :r"))
        .bind(QStringLiteral("r"), rate)
        .exec();
}

} // namespace salefixture
