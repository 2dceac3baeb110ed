/*
 * Backs the lists of the invoicing screen and the printed-invoice mode. Each list query is
 * assembled from fixed SQL plus optional fragments: a date condition from condicionDesde and an
 * Id-range page from condicionesPagina and limitePagina. Each fragment's placeholders are bound by
 * bindDesde or bindPagina, which must receive the same optional date and PaginaPorId, so that
 * placeholders and binds agree. The period table feeds both the chooser's entries and the start
 * date each entry stands for. The printed invoice is checked first and then written in one
 * transaction: receivables raised, lines inserted into tblCtrl_Facturas, totals set on those
 * lines, and the notes marked with the invoice number.
 */
#include "invoicing/facturacion.h"

#include "invoicing/cadena_original.h"
#include "invoicing/config_factura.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/fechas.h"
#include "sales/num_letra.h"

#include <QLocale>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace vt::invoicing {

namespace {

// One entry of the period chooser: the text shown and how many days back it reaches.
struct Periodo {
    QString nombre;
    int dias; // 0: no date condition
};

const QList<Periodo>& tablaPeriodos() {
    static const QList<Periodo> t = {
        {u"Último Día"_s, 1},        {u"Último Mes"_s, 31},       {u"Últimos 2 Meses"_s, 62},
        {u"Últimos 4 Meses"_s, 124}, {u"Últimos 6 Meses"_s, 186}, {u"Últimos 12 Meses"_s, 365},
        {u"Últimos 2 años"_s, 730},  {u"Últimos 4 Años"_s, 1460}, {u"Todo"_s, 0},
    };
    return t;
}

// Binds :desde only when condicionDesde put it into the text for the same optional.
void bindDesde(Query& q, const std::optional<QDateTime>& desde) {
    if (desde)
        q.bind(u"desde"_s, *desde);
}

// With a date, column "Fecha" gives " AND Fecha >= :desde". Without one the text is empty and the
// query has no date condition.
QString condicionDesde(const QString& columna, const std::optional<QDateTime>& desde) {
    return desde ? u" AND "_s + columna + u" >= :desde"_s : QString();
}

// The conditions of a page of a list in Id order: past the last Id read
// (`siguiente`: "<" newest first, ">" oldest first) and within its period.
QString condicionesPagina(const PaginaPorId& p, const QString& id, const QString& siguiente,
                          const QString& inicio) {
    // With ultimo 500, inicio 100, id "v.Id", "<" and ">=", this builds " AND v.Id < :ultimo AND
    // v.Id >= :inicio". Either part is left out when its optional is empty.
    QString c;
    if (p.ultimo)
        c += u" AND "_s + id + u' ' + siguiente + u" :ultimo"_s;
    if (p.inicio)
        c += u" AND "_s + id + u' ' + inicio + u" :inicio"_s;
    return c;
}

// A page size of 0 or less adds no LIMIT, so every matching row is read.
QString limitePagina(const PaginaPorId& p) {
    return p.cuantas > 0 ? u" LIMIT :cuantas"_s : QString();
}

// Binds exactly the placeholders that condicionesPagina and limitePagina wrote for the same
// PaginaPorId.
void bindPagina(Query& q, const PaginaPorId& p) {
    if (p.ultimo)
        q.bind(u"ultimo"_s, *p.ultimo);
    if (p.inicio)
        q.bind(u"inicio"_s, *p.inicio);
    if (p.cuantas > 0)
        q.bind(u"cuantas"_s, p.cuantas);
}

// The lowest Id of the rows of `tabla` whose Fecha is on or after `desde`. Asked
// of the date index (Id + 0: not of the key, which would walk the key from its
// start to the first such row).
std::optional<qint64> primerIdDesde(const QSqlDatabase& db, const QString& tabla, const QDateTime& desde) {
    const QVariant v = Query(db, u"SELECT MIN(Id + 0) FROM "_s + tabla + u" WHERE Fecha >= :desde"_s)
                           .bind(u"desde"_s, desde)
                           .scalar();
    // MIN over no rows gives NULL, so a table with nothing on or after `desde` yields no Id.
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

// A moment as the invoiced markers keep it: to the minute.
QDateTime alMinuto(const QDateTime& t) {
    // Seconds and milliseconds are dropped, so 10:15:42.300 is stored as 10:15.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

} // namespace

// The names come out in table order, so position i here is the index that inicioPeriodo expects.
QStringList periodos() {
    QStringList l;
    for (const Periodo& p : tablaPeriodos())
        l.append(p.nombre);
    return l;
}

std::optional<QDateTime> inicioPeriodo(int indice, const QDateTime& ahora) {
    const auto& t = tablaPeriodos();
    // An index out of range falls back to the first entry, one day back.
    if (indice < 0 || indice >= t.size())
        indice = 0;
    if (t[indice].dias == 0)
        return std::nullopt;
    // Index 2 ("Últimos 2 Meses") gives `ahora` minus 62 days.
    return ahora.addDays(-t[indice].dias);
}

// Each choice starts with its code and a space, followed by the text shown.
QStringList usosCfdi() {
    return {
        u"G01 Adquisición de mercancias"_s,
        u"G02 Devoluciones, descuentos o bonificaciones"_s,
        u"G03 Gastos en general"_s,
        u"I01 Construcciones"_s,
        u"I02 Mobilario y equipo de oficina por inversiones"_s,
        u"I03 Equipo de transporte"_s,
        u"I04 Equipo de computo y accesorios"_s,
        u"I05 Dados, troqueles, moldes, matrices y herramental"_s,
        u"I06 Comunicaciones telefónicas"_s,
        u"I07 Comunicaciones satelitales"_s,
        u"I08 Otra maquinaria y equipo"_s,
        u"D01 Honorarios médicos, dentales y gastos hospitalarios."_s,
        u"D02 Gastos médicos por incapacidad o discapacidad"_s,
        u"D03 Gastos funerales."_s,
        u"D04 Donativos."_s,
        u"D05 Intereses reales efectivamente pagados por créditos hipotecarios (casa habitación)."_s,
        u"D06 Aportaciones voluntarias al SAR."_s,
        u"D07 Primas por seguros de gastos médicos."_s,
        u"D08 Gastos de transportación escolar obligatoria."_s,
        u"D09 Depósitos en cuentas para el ahorro, primas que tengan como base planes de pensiones."_s,
        u"D10 Pagos por servicios educativos (colegiaturas)"_s,
        u"P01 Por definir"_s,
    };
}

QList<NotaSinFactura> notasSinFactura(const QSqlDatabase& db, const std::optional<QDateTime>& desde,
                                      const PaginaPorId& pagina) {
    // A note of a document that may be stamped and is not recorded is held back.
    Query q(db,
            u"SELECT Id, Credito, Fecha, Total FROM tblctrl_saldosventas v WHERE Factura = 0 AND NOT EXISTS "
            u"(SELECT 1 FROM Tbl_app_CFDIsPendientesNotas p WHERE p.Nota = v.Id)"_s +
                condicionDesde(u"Fecha"_s, desde) + condicionesPagina(pagina, u"v.Id"_s, u"<"_s, u">="_s) +
                u" ORDER BY Id DESC"_s + limitePagina(pagina));
    // The binds follow the same `desde` and `pagina` that built the text above. Pages run newest
    // first: below `ultimo`, and not below `inicio`.
    bindDesde(q, desde);
    bindPagina(q, pagina);
    q.exec();
    QList<NotaSinFactura> l;
    while (q.next())
        l.append({q.value(0).toLongLong(), q.value(1).toLongLong() != 0, vt::db::fromDbValue(q.value(2)),
                  Money::fromUnits(q.value(3).toLongLong())});
    return l;
}

// Its result can serve as PaginaPorId::inicio for notasSinFactura, so that paging stops at the
// period's first note.
std::optional<qint64> primeraNotaDesde(const QSqlDatabase& db, const QDateTime& desde) {
    return primerIdDesde(db, u"tblctrl_saldosventas"_s, desde);
}

// For example "12 - Crédito - <date> - $150.00", the date and amount formatted by their helpers.
QString textoNota(const NotaSinFactura& nota) {
    return QString::number(nota.id) + u" - "_s + (nota.credito ? u"Crédito"_s : u"Contado"_s) + u" - "_s +
           vt::fechas::textoCelda(nota.fecha) + u" - "_s + nota.total.toCurrencyString();
}

QList<FacturaConNotas> facturasConNotas(const QSqlDatabase& db, const std::optional<QDateTime>& desde,
                                        const PaginaPorId& pagina) {
    // The date condition here applies to the invoicing date, not the date of the note.
    const QString base = u"SELECT Id, Factura FROM tblctrl_saldosventas WHERE Factura <> 0"_s +
                         condicionDesde(u"FechaFactura"_s, desde);
    QList<FacturaConNotas> l;
    qint64 ultimaNota = 0;
    // Rows arrive ordered by invoice and then by note. A row joins the last group while its
    // invoice number matches and opens a new group otherwise. ultimaNota keeps the Id of the last
    // note read, for the second query.
    const auto leer = [&](Query& q) {
        q.exec();
        int filas = 0;
        while (q.next()) {
            const qint64 factura = q.value(1).toLongLong();
            if (l.isEmpty() || l.last().factura != factura)
                l.append(FacturaConNotas{factura, {}});
            ultimaNota = q.value(0).toLongLong();
            l.last().notas.append(ultimaNota);
            ++filas;
        }
        q.finish();
        return filas;
    };
    PaginaPorId porFactura = pagina; // `ultimo` is an invoice number here; `inicio` is not used
    // The Factura column is paged only from above, so no lower bound is set; the empty `inicio`
    // operator text is then never used.
    porFactura.inicio.reset();
    // LIMIT counts notes, not invoices, so the last invoice of a page may be cut short.
    Query q(db, base + condicionesPagina(porFactura, u"Factura"_s, u"<"_s, {}) +
                    u" ORDER BY Factura DESC, Id"_s + limitePagina(porFactura));
    bindDesde(q, desde);
    bindPagina(q, porFactura);
    // Fewer rows than the page size means the list ended. A size of 0 or less means nothing was
    // limited. Either way nothing can be missing, and an empty result also returns here before
    // l.last() is used.
    if (leer(q) < pagina.cuantas || pagina.cuantas <= 0)
        return l;
    // A full page may end inside an invoice: the rest of its notes come with it.
    Query resto(db, base + u" AND Factura = :factura AND Id > :nota ORDER BY Id"_s);
    bindDesde(resto, desde);
    // Binds values taken from the first query, so it must run after that query's rows are read.
    resto.bind(u"factura"_s, l.last().factura).bind(u"nota"_s, ultimaNota);
    leer(resto);
    return l;
}

QString textoFactura(const FacturaConNotas& factura) {
    QStringList ids;
    for (qint64 n : factura.notas)
        ids.append(QString::number(n));
    return u"Factura: "_s + QString::number(factura.factura) + u" que contiene las notas: "_s +
           ids.join(u", "_s);
}

QList<PagoSinComplemento> pagosSinComplemento(const QSqlDatabase& db, const std::optional<QDateTime>& desde,
                                              const PaginaPorId& pagina) {
    // Factura is text here, so "not issued" is tested as '0' or NULL. Paging runs oldest first:
    // above `ultimo`, and not below `inicio`.
    Query q(db, u"SELECT s.Id, s.Fecha, s.Cantidad, s.Cliente, s.InfoExtra, c.Nombre "
                u"FROM TblCtrl_SaldosCredito s LEFT JOIN tblcat_Clientes c ON c.Id = s.Cliente "
                u"WHERE (s.Factura = '0' OR s.Factura IS NULL) AND NOT EXISTS "
                u"(SELECT 1 FROM Tbl_app_CFDIsPendientes p WHERE p.Pago = s.Id)"_s +
                    condicionDesde(u"s.Fecha"_s, desde) +
                    condicionesPagina(pagina, u"s.Id"_s, u">"_s, u">="_s) + u" ORDER BY s.Id"_s +
                    limitePagina(pagina));
    bindDesde(q, desde);
    bindPagina(q, pagina);
    q.exec();
    QList<PagoSinComplemento> l;
    // When the customer row is missing, the LEFT JOIN gives a NULL name, which becomes an empty
    // text.
    while (q.next())
        l.append({q.value(0).toLongLong(), vt::db::fromDbValue(q.value(1)),
                  Money::fromUnits(q.value(2).toLongLong()), q.value(3).toLongLong(), q.value(4).toString(),
                  q.value(5).toString()});
    return l;
}

std::optional<qint64> primerPagoDesde(const QSqlDatabase& db, const QDateTime& desde) {
    return primerIdDesde(db, u"TblCtrl_SaldosCredito"_s, desde);
}

QList<ComplementoEmitido> complementosEmitidos(const QSqlDatabase& db,
                                               const std::optional<QDateTime>& desde) {
    // Not paged. A complement counts as issued when Factura is neither NULL, empty nor '0'.
    Query q(db, u"SELECT s.Factura, s.FechaFactura, c.Nombre "
                u"FROM TblCtrl_SaldosCredito s LEFT JOIN tblcat_Clientes c ON c.Id = s.Cliente "
                u"WHERE s.Factura IS NOT NULL AND s.Factura <> '' AND s.Factura <> '0'"_s +
                    condicionDesde(u"s.FechaFactura"_s, desde) + u" ORDER BY s.FechaFactura DESC"_s);
    bindDesde(q, desde);
    q.exec();
    QList<ComplementoEmitido> l;
    while (q.next())
        l.append({q.text(u"Factura"_s), q.text(u"Nombre"_s), q.dateTime(u"FechaFactura"_s)});
    return l;
}

QString textoFechaCorta(const QDateTime& fecha) {
    // QLocale() is the default locale, so month names follow the workstation's language.
    return QLocale().toString(fecha, u"dd-MMM-yy HH:mm"_s);
}

std::optional<ClienteFactura> buscarCliente(const QSqlDatabase& db, qint64 id) {
    Query q(db, u"SELECT Id, Nombre, Direccion FROM tblcat_Clientes WHERE Id = :id"_s);
    q.bind(u"id"_s, id).exec();
    // No row with that Id gives an empty result rather than an error.
    if (!q.next())
        return std::nullopt;
    return ClienteFactura{q.integer(u"Id"_s), q.text(u"Nombre"_s), q.text(u"Direccion"_s)};
}

void aumentarCreditoNota(const QSqlDatabase& db, qint64 nota, double tasa) {
    // All receivables of the note are read and the query finished before any update, so no update
    // runs while this select over the same table is open.
    Query qr(db, u"SELECT Id, Cantidad, Saldo FROM tblctrl_credito WHERE Documento = :n"_s);
    qr.bind(u"n"_s, nota).exec();
    QList<std::tuple<qint64, Money, Money>> cuentas;
    while (qr.next())
        cuentas.append({qr.integer(u"Id"_s), qr.money(u"Cantidad"_s), qr.money(u"Saldo"_s)});
    qr.finish();
    for (const auto& [id, cantidad, saldo] : cuentas) {
        // What is owed stays in cents.
        const Money aumento = cantidad.percentOf(tasa, 2);
        const Money aumentoSaldo = saldo.percentOf(tasa, 2);
        Query(db, u"UPDATE tblctrl_credito SET Cantidad = :c, Saldo = :s, AumentoFactura = :a, "
                  u"AumentoSaldoFactura = :aums WHERE Id = :id"_s)
            .bind(u"c"_s, cantidad + aumento)
            .bind(u"s"_s, saldo + aumentoSaldo)
            .bind(u"a"_s, aumento)
            .bind(u"aums"_s, aumentoSaldo)
            .bind(u"id"_s, id)
            .exec();
    }
}

void emitirFacturaImpresa(const QSqlDatabase& db, const SolicitudFacturaImpresa& s, const QDateTime& ahora) {
    bool existe = false;
    // The duplicate check runs only when a number was typed; an empty number is refused below
    // anyway.
    if (!s.factura.trimmed().isEmpty()) {
        Query q(db, u"SELECT COUNT(*) FROM tblctrl_saldosventas WHERE Factura = :f"_s);
        existe = q.bind(u"f"_s, s.factura.trimmed().toLongLong()).scalar().toLongLong() > 0;
    }
    // 0 marks a note as not invoiced: it cannot number an invoice.
    if (s.cliente.trimmed().isEmpty() || s.factura.trimmed().toLongLong() <= 0 ||
        s.tasa.trimmed().isEmpty() || existe)
        throw BusinessError(existe ? u"Ya existe la factura, gracias."_s
                                   : u"Por favor selecciona un cliente, el número de factura a imprimir y el "
                                     u"IVA, gracias"_s);
    const double tasa = ivaDeTexto(s.tasa);
    const qint64 factura = s.factura.trimmed().toLongLong();
    const qint64 cliente = s.cliente.trimmed().toLongLong();

    // Size check over the checked notes, in list order.
    int lineas = 0;
    QStringList excedidas;
    for (qint64 nota : s.notas) {
        Query q(db, u"SELECT COUNT(*) FROM tblctrl_kardexventas WHERE Saldo = :n"_s);
        lineas += int(q.bind(u"n"_s, nota).scalar().toLongLong());
        if (lineas > kLineasFacturaImpresa)
            excedidas.append(QString::number(nota) + u", "_s);
    }
    if (!excedidas.isEmpty())
        throw BusinessError(u"Las siguientes notas exceden el tamaño de la factura: "_s +
                            excedidas.join(QString()) + u" favor de removerlas, gracias"_s);
    // Also reached when no note is checked at all.
    if (lineas == 0)
        throw BusinessError(u"Por favor selecciona las notas a incluir en la factura, gracias"_s);

    Query qc(db, u"SELECT NombreFiscal, RFC, DireccionComercial, Ciudad, Telefono1 FROM tblcat_Clientes "
                 u"WHERE Id = :c"_s);
    qc.bind(u"c"_s, cliente).exec();
    // An unknown customer leaves the fiscal fields empty instead of stopping the invoice.
    const bool hayCliente = qc.next();
    auto campo = [&](const QString& c) { return hayCliente ? qc.text(c) : QString(); };
    const QString razonSocial = campo(u"NombreFiscal"_s), rfc = campo(u"RFC"_s),
                  domicilio = campo(u"DireccionComercial"_s), ciudad = campo(u"Ciudad"_s),
                  telefono = campo(u"Telefono1"_s);
    qc.finish();

    // At 16 percent the divisor is 1.16, so a tax-included price of 116.00 is stored as 100.00.
    const double divisor = 1.0 + tasa / 100.0;
    // The number as the notes keep it, so that history, reprint and cancel find its rows.
    const QString folio = QString::number(factura);
    Money suma;
    // Every write from here on is committed together at the end.
    db::Transaction tx(db);
    for (qint64 nota : s.notas) {
        Query qn(db, u"SELECT Credito FROM tblctrl_saldosventas WHERE Id = :n"_s);
        // Cash notes still pass through aumentarCreditoNota, with rate 0.
        const bool credito = qn.bind(u"n"_s, nota).scalar().toLongLong() != 0;
        qn.finish();
        // With "No Aumentar IVA" the prices already hold the tax: the debt stays.
        aumentarCreditoNota(db, nota, credito && !s.noAumentarIva ? tasa : 0);

        Query ql(db, u"SELECT k.Cantidad, k.Precio, p.parte, p.marca, p.modelo, p.ano, p.Uni "
                     u"FROM tblctrl_kardexventas k LEFT JOIN view_productos p ON p.id = k.Producto "
                     u"WHERE k.Saldo = :n ORDER BY k.Id"_s);
        ql.bind(u"n"_s, nota).exec();
        // The lines are buffered so that the inserts run only after this select is finished.
        struct Fila {
            double cantidad;
            Money precio;
            QString descripcion, unidad;
        };
        QList<Fila> filas;
        while (ql.next())
            filas.append({ql.real(u"Cantidad"_s), ql.money(u"Precio"_s),
                          QStringList{ql.text(u"parte"_s), ql.text(u"marca"_s), ql.text(u"modelo"_s),
                                      ql.text(u"ano"_s)}
                              .join(u' '),
                          ql.text(u"Uni"_s)});
        ql.finish();
        for (const Fila& f : filas) {
            // The amount is price times quantity, before any tax is taken out.
            const Money importe = f.precio.times(f.cantidad);
            suma += importe;
            Query(db,
                  u"INSERT INTO tblCtrl_Facturas (Factura, RazonSocial, RFC, Domicilio, Ciudad, Telefono, "
                  u"Fecha, Catidad, Descripcion, PrecioUnitario, Importe, Unidad, Cuenta) VALUES (:f, :rs, "
                  u":rfc, :dom, :ciu, :tel, :fecha, :cant, :desc, :pu, :imp, :uni, :cta)"_s)
                .bind(u"f"_s, folio)
                .bind(u"rs"_s, razonSocial)
                .bind(u"rfc"_s, rfc)
                .bind(u"dom"_s, domicilio)
                .bind(u"ciu"_s, ciudad)
                .bind(u"tel"_s, telefono)
                .bind(u"fecha"_s, ahora.date().toString(u"dd/MM/yyyy"_s))
                .bind(u"cant"_s, textoCorto(f.cantidad, 4))
                .bind(u"desc"_s, f.descripcion)
                .bind(u"pu"_s, s.noAumentarIva ? f.precio.dividedBy(divisor) : f.precio)
                .bind(u"imp"_s, s.noAumentarIva ? importe.dividedBy(divisor) : importe)
                .bind(u"uni"_s, f.unidad)
                .bind(u"cta"_s, s.cuenta)
                .exec();
        }
    }

    // TipoIVA records how the tax was treated: 1 when it was inside the prices, 2 when it was
    // added on top.
    const int tipoIva = s.noAumentarIva ? 1 : 2;
    // Without a positive sum the invoice lines keep no totals.
    if (suma > Money()) {
        Money subtotal, iva, total;
        // Take a sum of 116.00 at 16 percent. With tax included: subtotal 100.00, IVA 16.00, total
        // 116.00. With tax added: subtotal 116.00, IVA 18.56, total 134.56.
        if (s.noAumentarIva) {
            subtotal = suma.dividedBy(divisor);
            iva = suma - subtotal;
            total = suma;
        } else {
            subtotal = suma;
            iva = suma.percentOf(tasa);
            total = suma + iva;
        }
        Query(db, u"UPDATE tblCtrl_Facturas SET Subtotal = :s, IVa = :i, Total = :t, TotalConLetra = :l "
                  u"WHERE Factura = :f"_s)
            .bind(u"s"_s, subtotal)
            .bind(u"i"_s, iva)
            .bind(u"t"_s, total)
            .bind(u"l"_s, sales::LetraImporte(total))
            .bind(u"f"_s, folio)
            .exec();
    }
    // Notes are marked with the numeric invoice number and the time to the minute; the number is
    // what later lookups by Factura match.
    for (qint64 nota : s.notas)
        Query(db, u"UPDATE tblctrl_saldosventas SET FechaFactura = :fecha, Factura = :f, Iva = :iva, "
                  u"TipoIVA = :tipo, Cliente = :c WHERE Id = :n"_s)
            .bind(u"fecha"_s, alMinuto(ahora))
            .bind(u"f"_s, factura)
            .bind(u"iva"_s, tasa)
            .bind(u"tipo"_s, tipoIva)
            .bind(u"c"_s, cliente)
            .bind(u"n"_s, nota)
            .exec();
    tx.commit();
}

} // namespace vt::invoicing
