/*
 * Shared helpers of the finance screens. They sign and parse typed amounts, give the row colours
 * of the movement lists, take balance snapshots of bank accounts and liabilities, and build and
 * run a filtered list. filtrar turns the filter panel's values into a WHERE clause with named
 * parameters over a given select. datosLista then runs such a Consulta and hands its open result
 * to a report dataset. The amount filter reads both of its bounds through leerCantidad, so a bad
 * bound stops the whole list from being built.
 */
#include "purchasing/finanzas.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"

#include "platform/db/dialect.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace purchasing {

// The stored sign ignores the sign that was typed: Retiro with 50 or -50 gives -50, and any other
// tipo gives 50.
vt::Money cantidadFirmada(int tipo, vt::Money cantidad) {
    const vt::Money positiva = cantidad < vt::Money() ? -cantidad : cantidad;
    return tipo == Retiro ? -positiva : positiva;
}

// The pattern is checked before parsing, so letters, a sign or a second separator ("1.2.3") are
// refused, while "12," or ",5" pass and reach Money::parse.
vt::Money leerCantidad(const QString& texto) {
    const QString t = texto.trimmed();
    static const QRegularExpression numero(u"^[0-9]*([.,][0-9]*)?$"_s);
    if (!t.isEmpty() && t != u"."_s && t != u","_s && numero.match(t).hasMatch()) {
        QString normal = t;
        // The workstation's decimal point becomes '.', and so does a ',', so "3,50" and "3.50"
        // parse alike under either locale.
        normal.replace(QLocale().decimalPoint(), u"."_s);
        normal.replace(u',', u'.');
        if (const auto m = vt::Money::parse(normal))
            return *m;
    }
    // Reached both when the pattern fails and when Money::parse returns nothing; the message
    // quotes the trimmed text.
    throw vt::BusinessError(u"\"%1\" no es un número"_s.arg(t));
}

QColor colorEgreso() {
    return QColor(0xFF, 0x77, 0x7A);
}

QColor colorIngreso() {
    return QColor(0x9B, 0xC6, 0x1A);
}

// The clock is read once and bound as a parameter, so every row appended by one call carries the
// same fecha.
void snapshotBancos(const QSqlDatabase& db) {
    vt::db::Query(db, u"INSERT INTO tbl_hist_bancos (cuenta, saldo, fecha) "
                      "SELECT Id, Saldo, :fecha FROM tbl_app_cuentasbancos"_s)
        .bind(u"fecha"_s, vt::clock::now())
        .exec()
        .finish();
}

void snapshotPasivos(const QSqlDatabase& db) {
    vt::db::Query(db, u"INSERT INTO tbl_hist_pasivos (pasivo, saldo, fecha) "
                      "SELECT Id, Saldo, :fecha FROM tbl_app_pasivos"_s)
        .bind(u"fecha"_s, vt::clock::now())
        .exec()
        .finish();
}

// Every parameter of the Consulta is bound by name before the run; the dataset receives the raw,
// already executed query.
vt::report::DatasetPtr datosLista(const QSqlDatabase& db, const QString& nombre, const Consulta& lista,
                                  const QStringList& dinero) {
    vt::db::Query q(db, lista.sql);
    for (auto it = lista.params.cbegin(); it != lista.params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return std::make_shared<vt::report::SqlDataset>(nombre, q.raw(), dinero);
}

Consulta filtrar(const QSqlDatabase& db, const QString& select, const Filtro& f, const ColumnasFiltro& c) {
    const vt::db::Dialect dialect(db);
    Consulta q;
    QStringList where;
    // Each text filter becomes a case-insensitive LIKE on the typed text passed through escapeLike
    // and wrapped in % on both sides, so "luz" matches "Pago de luz".
    const auto contiene = [&](const QString& columna, const QString& param, const QString& texto) {
        where << dialect.likeCiEscaped(columna, param);
        q.params.insert(param, QString(u'%' + vt::db::escapeLike(texto) + u'%'));
    };
    // An id that is not a number still adds the condition, bound to -1, rather than dropping the
    // id filter.
    if (!c.id.isEmpty() && !f.id.trimmed().isEmpty()) {
        bool ok = false;
        const qint64 id = f.id.trimmed().toLongLong(&ok);
        where << c.id + u" = :id"_s;
        q.params.insert(u"id"_s, ok ? id : qint64(-1));
    }
    if (!c.titulo.isEmpty() && !f.titulo.isEmpty())
        contiene(c.titulo, u"titulo"_s, f.titulo);
    if (!c.fecha.isEmpty() && !f.todasFechas) {
        where << c.fecha + u" BETWEEN :fecha1 AND :fecha2"_s;
        q.params.insert(u"fecha1"_s, vt::db::rangeStart(f.del));
        q.params.insert(u"fecha2"_s, vt::db::rangeEnd(f.al));
    }
    if (!c.grupo.isEmpty() && f.grupo) {
        where << c.grupo + u" = :grupo"_s;
        q.params.insert(u"grupo"_s, *f.grupo);
    }
    // Both ends are needed. ABS compares magnitudes, so an expense of -80 and an income of 80 both
    // fall in 50 to 100, and the bounds are bound as Money units to match the stored form.
    if (!c.cantidad.isEmpty() && !f.de.trimmed().isEmpty() && !f.a.trimmed().isEmpty()) {
        where << u"ABS(%1) BETWEEN :de AND :a"_s.arg(c.cantidad);
        q.params.insert(u"de"_s, leerCantidad(f.de).units());
        q.params.insert(u"a"_s, leerCantidad(f.a).units());
    }
    if (!c.texto.isEmpty() && !f.texto.isEmpty())
        contiene(c.texto, u"texto"_s, f.texto);
    // A tipo of 0, or any value other than Retiro or Deposito, leaves the kind unfiltered.
    if (!c.tipo.isEmpty() && (f.tipo == Retiro || f.tipo == Deposito)) {
        where << c.tipo + u" = :tipo"_s;
        q.params.insert(u"tipo"_s, f.tipo);
    }
    // Conditions are joined with AND in the order they were added; with none, `select` runs
    // unchanged.
    q.sql = where.isEmpty() ? select : select + u" WHERE "_s + where.join(u" AND "_s);
    return q;
}

} // namespace purchasing
