#pragma once

#include "platform/money.h"
#include "platform/money_cents.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace sales {

class DiarioTickets;

// The key of the free-text product: its description is typed at the counter.
inline const QString productoLibre = QStringLiteral("0");

// What a ticket line is priced from: one row of the product views (view_partes2,
// view_partes3), read when the line is added.
struct ProductoVenta {
    QString id;
    QString parte;
    QString marca;
    QString modelo;
    QString ano;
    QString codigoParte;
    QString codigoDeBarras;
    std::array<vt::Money, 5> precio; // levels 1..5, prices before tax
    double costo1 = 0;               // unit cost with tax
    double existencia = 0;
    QString moneda;
    qint64 familia = 0;
    bool exento = false; // IVA flag of the product: no tax is added

    bool enDolares() const { return moneda == u"Dólares"; }
    // A row of the product views (column names as they come, any case).
    static ProductoVenta fromRecord(const QSqlRecord& row);
};

// The view_partes3 row of a product; empty when there is none.
std::optional<ProductoVenta> productoVenta(const QSqlDatabase& db, const QString& id);

// What decides the price of a new line, as the sale screen holds it.
struct PrecioSolicitado {
    int nivel = 1;                   // the price-level box, 1..5
    qint64 clienteDescuento = 0;     // the customer whose pricing scheme applies; 0 none
    QString precioEspecial;          // the special-price box as typed; empty: none
    bool venderAbajoPrecio1 = false; // the user may sell below price 1
};

// Tax and currency in force when a line is added.
struct Ajustes {
    bool impuestosDesdeVentas = false; // catalogue prices are before tax; lines add ConfIva
    double iva = 0;                    // percent
    double tipoCambio = 0;             // pesos per dollar
};

// One line of the ticket.
struct LineaTicket {
    QString producto; // the product's Id
    QString cantidadTexto;
    double cantidad = 0;
    QString nombre; // the description (typed for the free-text product)
    QString marca;
    QString modelo;
    QString ano;
    int nivel = 1;
    vt::Money precio;          // unit price in pesos before tax (what every later step reads)
    vt::Money importe;         // precio × cantidad, in cents
    bool conImpuestos = false; // added while prices were taken before tax
    double tasaIva = 0;        // percent of tax this line carries (0 without tax or exempt)
    vt::Money iva;             // tax of the line: importe × tasaIva / 100, in cents
    vt::Money costo;           // unit cost of the product
    double existencia = 0;     // the product's stock before the line took its quantity
    // False for a line reopened from a saved quotation: no stock was read for it.
    bool existenciaConocida = true;
    QString codigoParte;
    QString codigoDeBarras;
    qint64 renglonDiario = 0; // its row in the open-ticket journal; 0 none

    // Works out importe and iva from precio, cantidad and tasaIva: the line in cents.
    void calcularImportes() {
        const vt::LineInCents c = vt::lineInCents(precio, cantidad, tasaIva);
        importe = c.amount;
        iva = c.tax;
    }
    // What the customer pays for the line: its amount and its tax, in cents.
    vt::Money totalConIva() const { return importe + iva; }
    // The unit price as sold: with its tax.
    vt::Money precioConIva() const { return precio + precio.percentOf(tasaIva); }
    // Painted red: the quantity is more than the stock there was.
    bool faltaExistencia() const { return existenciaConocida && existencia - cantidad < 0; }
};

// The ticket of the sale screen: the lines being sold with their running amounts.
// Adding a line takes its quantity off the product's stock at once; removing it
// gives the quantity back. Each stock change is one statement that adds to or
// subtracts from the stored value, so workstations selling at once never
// overwrite each other.
class Ticket {
public:
    explicit Ticket(const QSqlDatabase& db);

    // Keeps every quantity this ticket takes in the run's open-ticket journal until
    // it is sold or given back, so that a crash does not leave it taken. Each
    // journal row is written and removed in the transaction that changes the
    // stock: a line whose row cannot be written is not added.
    void setDiario(std::shared_ptr<DiarioTickets> diario);

    // The unit price of a product (pesos, before tax) under a request, without
    // touching stock. `nivel` receives the level used (a customer with a fixed
    // level imposes it). Throws vt::BusinessError when the special price is not a
    // number or is below price 1 without the right to sell so, and when a dollar
    // price meets no exchange rate.
    vt::Money precioUnitario(const ProductoVenta& p, const PrecioSolicitado& pedido, const Ajustes& ajustes,
                             int* nivel = nullptr) const;

    // Prices the product and adds it as a line, taking `cantidad` (as typed) off
    // its stock. Throws vt::BusinessError on a quantity that is not a number, or as
    // precioUnitario(), and vt::DbError when the stock or its journal row cannot
    // be written; nothing changes then. Returns the new line.
    const LineaTicket& agregar(const ProductoVenta& p, const QString& cantidad,
                               const PrecioSolicitado& pedido, const Ajustes& ajustes);
    // Appends lines already priced (a saved quotation), taking each quantity off
    // its product's stock, all in one transaction: either every line is added
    // with its stock taken or nothing changes.
    void agregarLineas(const QList<LineaTicket>& lineas);
    // Removes a line, giving its quantity back to stock (and removing its journal
    // row in the same transaction).
    void quitar(int linea);
    // Removes every line in order, giving each quantity back; a line whose stock
    // could not be given back stays on the ticket (and the error is thrown).
    void quitarTodos();
    // The lines were sold: they are forgotten and their stock stays taken.
    void vaciarTrasVenta();
    // Removes this ticket's journal rows; called inside the transaction that saves
    // the sale (or transfer) of its lines, so that the rows go exactly when the
    // sale is committed. Throws vt::DbError.
    void cerrarDiario() const;
    // The description of a line (the free-text product's is typed at the counter).
    void setNombre(int linea, const QString& nombre);

    const QList<LineaTicket>& lineas() const { return m_lineas; }
    int size() const { return int(m_lineas.size()); }
    bool isEmpty() const { return m_lineas.isEmpty(); }

    // Sum of the amounts before tax of the lines added with tax (0 otherwise).
    vt::Money subtotal() const;
    // Sum of the lines' tax.
    vt::Money iva() const;
    // What the customer pays: every line's amount plus its tax, in cents.
    vt::Money total() const;

    // A quantity as the quantity box holds it (the workstation's decimal separator
    // or '.'); throws vt::BusinessError when it is not a number.
    static double leerCantidad(const QString& text);

private:
    void tomarExistencia(const QString& producto, double cantidad);
    void devolverExistencia(const QString& producto, double cantidad);
    qint64 anotar(const LineaTicket& l);

    QSqlDatabase m_db;
    QList<LineaTicket> m_lineas;
    std::shared_ptr<DiarioTickets> m_diario;
    qint64 m_numero = 0; // this ticket in the journal
};

} // namespace sales
