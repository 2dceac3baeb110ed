/*
 * Reads and writes customer data: the pricing scheme stored on a customer row, the customer's
 * per-family discount rows, customer searches for a chooser, and a customer's sales history with
 * the lines of each note. Each function runs its own Query on the given database and opens no
 * transaction. pricingSchemeOf reads the stored columns and hands them to pricingSchemeFromStored,
 * which also converts values that were already read. Family discounts are created by
 * addMissingFamilyRows, edited one row at a time by setFamilyDiscount and read back by
 * familyDiscountOf and familyDiscountRows. historyNotes pages by descending note Id, while
 * historyTotal sums the same date range without paging.
 */
#include "sales/customers.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"

using vt::db::Query;

namespace sales {

// Null numeric columns become 0. A null TipoDescuento leaves kind and tipoDescuento at their
// defaults. The named types are checked first. A value from -1 to -5 then selects a price level
// equal to its negation, so -3 gives priceLevel 3. Any other value sets tipoDescuento but leaves
// kind at its default.
PricingScheme pricingSchemeFromStored(const QVariant& tipoDescuento, const QVariant& porcentaje,
                                      const QVariant& d1, const QVariant& d2, const QVariant& d3) {
    PricingScheme s;
    s.porcentaje = porcentaje.isNull() ? 0 : porcentaje.toInt();
    s.descuento1 = d1.isNull() ? 0 : d1.toDouble();
    s.descuento2 = d2.isNull() ? 0 : d2.toDouble();
    s.descuento3 = d3.isNull() ? 0 : d3.toDouble();
    if (tipoDescuento.isNull())
        return s;
    const int t = tipoDescuento.toInt();
    s.tipoDescuento = t;
    if (t == tipo::General)
        s.kind = PricingScheme::Kind::General;
    else if (t == tipo::CostPlus)
        s.kind = PricingScheme::Kind::CostPlus;
    else if (t == tipo::PerFamily)
        s.kind = PricingScheme::Kind::PerFamily;
    else if (t <= -1 && t >= -5) {
        s.kind = PricingScheme::Kind::PriceLevel;
        s.priceLevel = -t;
    }
    return s;
}

PricingScheme pricingSchemeOf(const QSqlDatabase& db, qint64 cliente) {
    Query q(db, QStringLiteral("SELECT TipoDescuento, Porcentaje, Descuento1, Descuento2, Descuento3 "
                               "FROM tblcat_clientes WHERE Id = :cliente"));
    q.bind(QStringLiteral("cliente"), cliente).exec();
    // A customer Id with no row gives a default-constructed scheme rather than an error.
    if (!q.next())
        return {};
    return pricingSchemeFromStored(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4));
}

// Returns nullopt when the customer has no row for that family. A row whose Porcentaje is null
// returns 0, so "no row" and "no discount" stay distinct. If duplicate rows exist, the one with
// the lowest Id wins.
std::optional<int> familyDiscountOf(const QSqlDatabase& db, qint64 cliente, qint64 familia) {
    Query q(db, QStringLiteral("SELECT Porcentaje FROM tblctrl_descuentos "
                               "WHERE Cliente = :cliente AND Familia = :familia ORDER BY Id"));
    q.bind(QStringLiteral("cliente"), cliente).bind(QStringLiteral("familia"), familia).exec();
    if (!q.next())
        return std::nullopt;
    return q.value(0).isNull() ? 0 : q.value(0).toInt();
}

QList<FamilyDiscountRow> familyDiscountRows(const QSqlDatabase& db, qint64 cliente) {
    // The LEFT JOIN keeps rows whose family no longer exists; those rows get an empty name. The
    // rows are sorted by family Id, then by row Id.
    Query q(db, QStringLiteral("SELECT A.Id, A.Familia, B.Familia AS NombreFamilia, A.Porcentaje "
                               "FROM tblctrl_descuentos A LEFT JOIN tblcat_familias B ON A.Familia = B.Id "
                               "WHERE A.Cliente = :cliente ORDER BY B.Id, A.Id"));
    q.bind(QStringLiteral("cliente"), cliente).exec();
    QList<FamilyDiscountRow> rows;
    while (q.next()) {
        FamilyDiscountRow r;
        r.id = q.value(0).toLongLong();
        r.familia = q.value(1).toLongLong();
        r.nombreFamilia = q.value(2).toString();
        // A null percentage leaves r.porcentaje at its default instead of turning it into 0.
        if (!q.value(3).isNull())
            r.porcentaje = q.value(3).toInt();
        rows << r;
    }
    return rows;
}

int addMissingFamilyRows(const QSqlDatabase& db, qint64 cliente) {
    // One statement: the customer's Id comes from its own row, so a customer that
    // does not exist gets nothing.
    Query q(db, QStringLiteral("INSERT INTO tblctrl_descuentos (Cliente, Familia) "
                               "SELECT C.Id, F.Id FROM tblcat_clientes C, tblcat_familias F "
                               "WHERE C.Id = :cliente AND NOT EXISTS (SELECT 1 FROM tblctrl_descuentos D "
                               "WHERE D.Cliente = C.Id AND D.Familia = F.Id) "
                               "ORDER BY F.Id"));
    q.bind(QStringLiteral("cliente"), cliente).exec();
    // This is the number of rows inserted. It is 0 when every family already has a row or when the
    // customer is missing, so a second call right after the first inserts nothing. The new rows
    // set only Cliente and Familia.
    return q.rowsAffected();
}

// nullopt stores NULL, which familyDiscountOf reads back as 0 and familyDiscountRows leaves unset.
// An unknown rowId updates nothing.
void setFamilyDiscount(const QSqlDatabase& db, qint64 rowId, std::optional<int> porcentaje) {
    Query q(db, QStringLiteral("UPDATE tblctrl_descuentos SET Porcentaje = :porcentaje WHERE Id = :id"));
    if (porcentaje)
        q.bind(QStringLiteral("porcentaje"), *porcentaje);
    else
        q.bindNull(QStringLiteral("porcentaje"));
    q.bind(QStringLiteral("id"), rowId).exec();
}

namespace {

// customerFrom reads these columns by position, so the two must change together.
const QString customerColumns =
    QStringLiteral("SELECT Id, Nombre, Direccion, Telefono1, RFC, Credito, Bloqueado FROM tblcat_clientes");

ChosenCustomer customerFrom(const Query& q) {
    ChosenCustomer c;
    c.id = q.value(0).toLongLong();
    c.nombre = q.value(1).toString();
    c.direccion = q.value(2).toString();
    c.telefono1 = q.value(3).toString();
    c.rfc = q.value(4).toString();
    // Credito and Bloqueado are flags: any nonzero stored value counts as true.
    c.credito = q.value(5).toLongLong() != 0;
    c.bloqueado = q.value(6).toLongLong() != 0;
    return c;
}

} // namespace

QList<ChosenCustomer> findCustomers(const QSqlDatabase& db, CustomerFilter filter, const QString& text,
                                    int desde, std::optional<int> cuantos) {
    const vt::db::Dialect d(db);
    QString where;
    QVariant value;
    switch (filter) {
    case CustomerFilter::All:
        break;
    case CustomerFilter::ById: {
        bool ok = false;
        // Surrounding spaces are trimmed, so " 42 " finds Id 42. Text that is not a whole number
        // returns an empty list without querying.
        const qint64 id = text.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        where = QStringLiteral(" WHERE Id = :valor");
        value = id;
        break;
    }
    case CustomerFilter::ByName:
        where = QStringLiteral(" WHERE ") + d.likeCi(QStringLiteral("Nombre"), QStringLiteral("valor"));
        // The text is wrapped in % so it matches anywhere in the column, with the dialect making
        // the comparison case-insensitive. Any % or _ typed by the user also acts as a wildcard.
        value = QString(u'%' + text + u'%');
        break;
    case CustomerFilter::ByRfc:
        where = QStringLiteral(" WHERE ") + d.likeCi(QStringLiteral("RFC"), QStringLiteral("valor"));
        value = QString(u'%' + text + u'%');
        break;
    }
    // Names in the program's order, then the key, so that a page stops at its last row.
    Query q(db, customerColumns + where + QStringLiteral(" ORDER BY ") +
                    vt::db::nameOrder(QStringLiteral("Nombre")) + QStringLiteral(", Id") +
                    (cuantos ? QStringLiteral(" LIMIT :cuantos OFFSET :desde") : QString()));
    // Only the All filter leaves value invalid, and its statement has no :valor placeholder.
    if (value.isValid())
        q.bind(QStringLiteral("valor"), value);
    // Paging applies only when cuantos is given. Negative values are clamped to 0: cuantos 20 with
    // desde -5 returns the first 20 rows, and cuantos 0 returns none.
    if (cuantos)
        q.bind(QStringLiteral("cuantos"), std::max(0, *cuantos))
            .bind(QStringLiteral("desde"), std::max(0, desde));
    q.exec();
    QList<ChosenCustomer> out;
    while (q.next())
        out << customerFrom(q);
    q.finish();
    return out;
}

std::optional<ChosenCustomer> customerById(const QSqlDatabase& db, qint64 id) {
    Query q(db, customerColumns + QStringLiteral(" WHERE Id = :id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return std::nullopt;
    return customerFrom(q);
}

QString HistoryNote::tipoVenta() const {
    return credito ? QStringLiteral("Crédito") : QStringLiteral("Contado");
}

QDateTime historyZeroDate() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// BETWEEN includes both ends of the range. To read the next page, pass the Id of the last note
// already read as antesDe. For example, a page holding notes 50 down to 41 is followed by antesDe
// 41, which starts at note 40.
QList<HistoryNote> historyNotes(const QSqlDatabase& db, qint64 cliente, const QDateTime& from,
                                const QDateTime& to, std::optional<qint64> antesDe,
                                std::optional<int> cuantos) {
    // A page continues below the last note read, on the customer's index.
    Query q(db, QStringLiteral("SELECT A.Id, A.Credito, A.Fecha, A.Total, A.Factura, A.Efectivo, A.Tarjeta, "
                               "A.Cheque FROM tblctrl_saldosventas A WHERE A.Cliente = :cliente "
                               "AND A.Fecha BETWEEN :fecha1 AND :fecha2") +
                    (antesDe ? QStringLiteral(" AND A.Id < :antes") : QString()) +
                    QStringLiteral(" ORDER BY A.Id DESC") +
                    (cuantos ? QStringLiteral(" LIMIT :cuantos") : QString()));
    q.bind(QStringLiteral("cliente"), cliente)
        .bind(QStringLiteral("fecha1"), from)
        .bind(QStringLiteral("fecha2"), to);
    if (antesDe)
        q.bind(QStringLiteral("antes"), *antesDe);
    if (cuantos)
        q.bind(QStringLiteral("cuantos"), std::max(0, *cuantos));
    q.exec();
    QList<HistoryNote> out;
    while (q.next()) {
        HistoryNote n;
        n.id = q.value(0).toLongLong();
        n.credito = q.value(1).toLongLong() != 0;
        n.fecha = vt::db::fromDbValue(q.value(2));
        // Amounts are stored as integer units and converted with Money::fromUnits.
        n.total = vt::Money::fromUnits(q.value(3).toLongLong());
        n.factura = q.value(4).toLongLong();
        n.efectivo = vt::Money::fromUnits(q.value(5).toLongLong());
        n.tarjeta = vt::Money::fromUnits(q.value(6).toLongLong());
        n.cheque = vt::Money::fromUnits(q.value(7).toLongLong());
        out << n;
    }
    return out;
}

// A range with no notes makes SUM return NULL, which toLongLong turns into a total of 0.
vt::Money historyTotal(const QSqlDatabase& db, qint64 cliente, const QDateTime& from, const QDateTime& to) {
    return vt::Money::fromUnits(
        Query(db, QStringLiteral("SELECT SUM(Total) FROM tblctrl_saldosventas A WHERE A.Cliente = :cliente "
                                 "AND A.Fecha BETWEEN :fecha1 AND :fecha2"))
            .bind(QStringLiteral("cliente"), cliente)
            .bind(QStringLiteral("fecha1"), from)
            .bind(QStringLiteral("fecha2"), to)
            .scalar()
            .toLongLong());
}

// Returns the lines of sales note `nota`, which the kardex links through its Saldo column, in Id
// order. Precio is stored in units, like the note amounts.
QList<HistoryLine> historyLines(const QSqlDatabase& db, qint64 nota) {
    Query q(db,
            QStringLiteral("SELECT Cantidad, Nombre, Precio FROM tblctrl_kardexventas WHERE Saldo = :saldo "
                           "ORDER BY Id"));
    q.bind(QStringLiteral("saldo"), nota).exec();
    QList<HistoryLine> out;
    while (q.next())
        out << HistoryLine{q.value(0).toDouble(), q.value(1).toString(),
                           vt::Money::fromUnits(q.value(2).toLongLong())};
    return out;
}

} // namespace sales
