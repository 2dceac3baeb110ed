/*
 * Builds and holds the sale screen's ticket lines. fromRecord and productoVenta read a product
 * row. precioUnitario chooses a unit price from a special price, a customer's pricing scheme or a
 * price level. agregar prices a line, then takes its stock and writes its journal row in one
 * transaction; quitar reverses both the same way. Journalling only happens after setDiario;
 * without it every line's renglonDiario stays 0.
 */
#include "sales/ticket.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "sales/customers.h"
#include "sales/ticket_abierto.h"

#include <QLocale>
#include <QVariant>

using vt::Money;
using vt::db::Query;

namespace sales {

namespace {

// A column missing from the row gives an invalid QVariant, so the text comes back empty.
QString texto(const QSqlRecord& row, const char* column) {
    return row.value(QLatin1StringView(column)).toString();
}

// An amount typed in a box: the workstation's separators, or a plain '.'.
std::optional<Money> leerImporte(const QString& text) {
    // The workstation locale is tried first; the plain form is only the fallback when that parse
    // fails.
    if (auto m = Money::parse(text, QLocale()))
        return m;
    return Money::parse(text);
}

// A customer's discount above 100 % would sell at a negative price.
void revisarDescuento(double porcentaje) {
    // Exactly 100 is allowed and gives a price of zero, since (100 - 100) / 100 = 0.
    if (porcentaje > 100)
        throw vt::BusinessError(QStringLiteral(
            "El descuento del cliente no puede ser mayor al 100%, corrígelo en su ficha, gracias"));
}

const QString sinPermisoAbajoPrecio1 =
    QStringLiteral("No tienes permitido vender a un precio menor del precio 1, lo siento!");

} // namespace

ProductoVenta ProductoVenta::fromRecord(const QSqlRecord& row) {
    ProductoVenta p;
    p.id = texto(row, "id");
    p.parte = texto(row, "parte");
    p.marca = texto(row, "marca");
    p.modelo = texto(row, "modelo");
    p.ano = texto(row, "ano");
    p.codigoParte = texto(row, "codigoparte");
    p.codigoDeBarras = texto(row, "CodigoDeBarras");
    // Prices 1 and 2 are doubles in pesos; 3 to 5 are currency (ten-thousandths).
    p.precio[0] = Money::fromDouble(row.value(QStringLiteral("precio1")).toDouble());
    p.precio[1] = Money::fromDouble(row.value(QStringLiteral("precio2")).toDouble());
    p.precio[2] = Money::fromUnits(row.value(QStringLiteral("precio3")).toLongLong());
    p.precio[3] = Money::fromUnits(row.value(QStringLiteral("precio4")).toLongLong());
    p.precio[4] = Money::fromUnits(row.value(QStringLiteral("precio5")).toLongLong());
    // Cost stays a double here; agregar turns it into Money and converts it to pesos for dollar
    // products.
    p.costo1 = row.value(QStringLiteral("costo1")).toDouble();
    p.existencia = row.value(QStringLiteral("existencia")).toDouble();
    p.moneda = texto(row, "moneda");
    p.familia = row.value(QStringLiteral("familia")).toLongLong();
    // Any nonzero IVA value marks the product exempt, so its lines carry a tax rate of 0.
    p.exento = row.value(QStringLiteral("IVA")).toLongLong() != 0;
    return p;
}

// Only the first matching row is read; SELECT * supplies the columns fromRecord looks for.
std::optional<ProductoVenta> productoVenta(const QSqlDatabase& db, const QString& id) {
    Query q(db, QStringLiteral("SELECT * FROM view_partes3 WHERE id = :id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return std::nullopt;
    return ProductoVenta::fromRecord(q.raw().record());
}

Ticket::Ticket(const QSqlDatabase& db)
    : m_db(db) {}

void Ticket::setDiario(std::shared_ptr<DiarioTickets> diario) {
    m_diario = std::move(diario);
    // Each journal set gives the ticket a fresh number from it; a null journal turns journalling
    // off and resets the number to 0.
    m_numero = m_diario ? m_diario->nuevoTicket() : 0;
}

qint64 Ticket::anotar(const LineaTicket& l) {
    // Returning 0 leaves the line without a journal row; DiarioTickets::borrar skips row 0 later.
    if (!m_diario)
        return 0;
    try {
        return m_diario->anotar(m_db, m_numero, l.producto, l.cantidad);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "open-ticket journal: line of" << l.producto << "not recorded:" << e.text();
        // Errors that are not General are rethrown unchanged; a General one is rethrown as
        // Refused, with a message for the user and the failing statement.
        if (e.kind() != vt::DbError::Kind::General)
            throw;
        throw vt::DbError(QStringLiteral("No se agregó la partida de ") + l.producto +
                              QStringLiteral(": no se pudo anotar la existencia que aparta en el registro de "
                                             "tickets abiertos. Inténtalo de nuevo, gracias."),
                          e.statement(), vt::DbError::Kind::Refused);
    }
}

// Neither stock nor journal rows are touched here; the journal rows go through cerrarDiario inside
// the sale's transaction, before this is called.
void Ticket::vaciarTrasVenta() {
    m_lineas.clear();
}

void Ticket::cerrarDiario() const {
    if (m_diario)
        m_diario->borrarTicket(m_db, m_numero);
}

// The locale's separator is tried first, then the plain '.' form; text neither accepts raises
// BusinessError.
double Ticket::leerCantidad(const QString& text) {
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok)
        v = text.toDouble(&ok);
    if (!ok)
        throw vt::BusinessError(u'\'' + text + QStringLiteral("' no es un valor numérico válido"));
    return v;
}

Money Ticket::precioUnitario(const ProductoVenta& p, const PrecioSolicitado& pedido, const Ajustes& ajustes,
                             int* nivelUsado) const {
    // Keeps the index inside the five prices: a requested level of 0 becomes 1, and 7 becomes 5.
    int nivel = std::clamp(pedido.nivel, 1, 5);
    Money u;
    if (!pedido.precioEspecial.isEmpty()) {
        const std::optional<Money> s = leerImporte(pedido.precioEspecial);
        if (!s)
            throw vt::BusinessError(u'\'' + pedido.precioEspecial +
                                    QStringLiteral("' no es un valor numérico válido"));
        // The box holds a price with tax when prices are before tax.
        u = ajustes.impuestosDesdeVentas ? s->dividedBy(1 + ajustes.iva / 100.0) : *s;
        if (p.precio[0] > u && !pedido.venderAbajoPrecio1)
            throw vt::BusinessError(sinPermisoAbajoPrecio1);
    } else if (pedido.clienteDescuento == 0) {
        u = p.precio[nivel - 1];
    } else {
        const PricingScheme e = pricingSchemeOf(m_db, pedido.clienteDescuento);
        // A customer with a fixed level overrides the requested level; that level then selects the
        // base price.
        if (e.kind == PricingScheme::Kind::PriceLevel)
            nivel = e.priceLevel;
        const Money b = p.precio[nivel - 1];
        switch (e.kind) {
        case PricingScheme::Kind::General:
            u = b;
            // A main percentage below 1 applies no discount at all, even when descuento1..3 are
            // set. The discounts compound: 100 at 10% gives 90, and a further 5% gives 85.5.
            if (e.porcentaje >= 1) {
                revisarDescuento(e.porcentaje);
                u = b.times((100.0 - e.porcentaje) / 100.0);
                for (double d : {e.descuento1, e.descuento2, e.descuento3})
                    if (d > 0) {
                        revisarDescuento(d);
                        u = u.times((100.0 - d) / 100.0);
                    }
            }
            break;
        case PricingScheme::Kind::CostPlus:
            // Ignores the price levels: a cost of 80 at 25% gives 100.
            u = Money::fromDouble(p.costo1).times(1.0 + e.porcentaje / 100.0);
            break;
        case PricingScheme::Kind::PerFamily: {
            // A family with no discount set counts as 0%, which leaves the base price.
            const double d = familyDiscountOf(m_db, pedido.clienteDescuento, p.familia).value_or(0);
            revisarDescuento(d);
            u = b.times((100.0 - d) / 100.0);
            break;
        }
        case PricingScheme::Kind::PriceLevel:
        case PricingScheme::Kind::None:
            u = b;
            break;
        }
    }
    if (p.enDolares()) {
        // A dollar price at a rate of 0 would sell the part for nothing.
        if (ajustes.tipoCambio <= 0)
            throw vt::BusinessError(QStringLiteral(
                "Captura primero el tipo de cambio para vender productos en dólares, gracias"));
        // Every path is converted, the special price included: 10 at a rate of 17 becomes 170
        // pesos.
        u = u.times(ajustes.tipoCambio);
    }
    // Reports the level after any customer override; with a special price it is the clamped
    // requested level.
    if (nivelUsado)
        *nivelUsado = nivel;
    return u;
}

const LineaTicket& Ticket::agregar(const ProductoVenta& p, const QString& cantidad,
                                   const PrecioSolicitado& pedido, const Ajustes& ajustes) {
    LineaTicket l;
    l.precio = precioUnitario(p, pedido, ajustes, &l.nivel);
    l.cantidadTexto = cantidad;
    l.cantidad = leerCantidad(cantidad);
    l.producto = p.id;
    l.nombre = p.parte;
    l.marca = p.marca;
    l.modelo = p.modelo;
    l.ano = p.ano;
    l.conImpuestos = ajustes.impuestosDesdeVentas;
    // The rate is 0 when catalogue prices already include tax or the product is exempt.
    l.tasaIva = ajustes.impuestosDesdeVentas && !p.exento ? ajustes.iva : 0;
    // Must follow precio, cantidad and tasaIva, because it reads all three.
    l.calcularImportes();
    l.costo = Money::fromDouble(p.costo1);
    // A line's price and cost are in one currency: a dollar cost goes to pesos at
    // the rate its price was converted at, so what reads the line needs no rate.
    if (p.enDolares())
        l.costo = l.costo.times(ajustes.tipoCambio);
    l.existencia = p.existencia;
    l.codigoParte = p.codigoParte;
    l.codigoDeBarras = p.codigoDeBarras;
    // The stock and the journal row that records it: both or neither.
    vt::db::Transaction tx(m_db);
    // Stock is taken before the journal row is written. A throw from either leaves the transaction
    // uncommitted and the line unappended.
    tomarExistencia(p.id, l.cantidad);
    // Observer hooks mark these moments so a crash test can stop the process between them.
    avisarPaso(PasoDiario::ExistenciaTomada);
    l.renglonDiario = anotar(l);
    tx.commit();
    avisarPaso(PasoDiario::RenglonAnotado);
    m_lineas.append(l);
    // A reference into m_lineas: later appends or removals can invalidate it.
    return m_lineas.constLast();
}

void Ticket::agregarLineas(const QList<LineaTicket>& lineas) {
    // The lines are copied so each copy can receive its journal row id. Quantities are used as
    // stored: they are neither re-read nor re-priced.
    QList<LineaTicket> nuevas = lineas;
    vt::db::Transaction tx(m_db);
    for (LineaTicket& l : nuevas) {
        tomarExistencia(l.producto, l.cantidad);
        l.renglonDiario = anotar(l);
    }
    tx.commit();
    // Lines are appended only after the commit, so a throw leaves the ticket as it was.
    m_lineas.append(nuevas);
}

void Ticket::quitar(int linea) {
    // An out-of-range index is ignored without error.
    if (linea < 0 || linea >= m_lineas.size())
        return;
    vt::db::Transaction tx(m_db);
    devolverExistencia(m_lineas.at(linea).producto, m_lineas.at(linea).cantidad);
    if (m_diario)
        m_diario->borrar(m_db, m_lineas.at(linea).renglonDiario);
    tx.commit();
    // Removed only after the commit: if giving back the stock throws, the line stays on the
    // ticket.
    m_lineas.removeAt(linea);
}

void Ticket::quitarTodos() {
    // A throw from quitar stops the loop, leaving that line and the rest on the ticket.
    while (!m_lineas.isEmpty())
        quitar(0);
}

void Ticket::setNombre(int linea, const QString& nombre) {
    if (linea >= 0 && linea < m_lineas.size())
        m_lineas[linea].nombre = nombre;
}

Money Ticket::subtotal() const {
    Money s;
    for (const LineaTicket& l : m_lineas)
        if (l.conImpuestos)
            s += l.importe;
    return s;
}

Money Ticket::iva() const {
    Money s;
    for (const LineaTicket& l : m_lineas)
        s += l.iva;
    return s;
}

Money Ticket::total() const {
    Money s;
    for (const LineaTicket& l : m_lineas)
        s += l.totalConIva();
    return s;
}

void Ticket::tomarExistencia(const QString& producto, double cantidad) {
    // A single relative update, so concurrent sales do not overwrite each other. Stock may go
    // below zero; the line's faltaExistencia only flags it, and an unknown id updates no row.
    Query(m_db,
          QStringLiteral("UPDATE tblcat_productos SET Existencia = Existencia - :cantidad WHERE Id = :id"))
        .bind(QStringLiteral("cantidad"), cantidad)
        .bind(QStringLiteral("id"), producto)
        .exec();
}

void Ticket::devolverExistencia(const QString& producto, double cantidad) {
    // The same relative update as tomarExistencia, with the sign reversed.
    Query(m_db,
          QStringLiteral("UPDATE tblcat_productos SET Existencia = Existencia + :cantidad WHERE Id = :id"))
        .bind(QStringLiteral("cantidad"), cantidad)
        .bind(QStringLiteral("id"), producto)
        .exec();
}

} // namespace sales
