#include "inventory/ajustes.h"

#include "core/mercancias.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/text_search.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/money.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace inventory::ajustes {
namespace {

std::optional<double> numero(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Each order ends with the key, so that pages read one after another neither
// repeat nor skip a row that ties with another.
QString orden(Orden o) {
    switch (o) {
    case Orden::Id:
        return u"p.Id"_s;
    case Orden::Parte:
        return u"p.Parte, ma.Marca, mo.Modelo, p.Id"_s;
    case Orden::Familia:
        return u"f.Familia, ma.Marca, mo.Modelo, p.Id"_s;
    case Orden::Marca:
        return u"ma.Marca, p.Id"_s;
    case Orden::Modelo:
        return u"mo.Modelo, p.Id"_s;
    case Orden::Ano:
        return u"p.Ano, p.Id"_s;
    }
    return u"p.Id"_s;
}

// The listing's columns but the make's name, from the product `p`, its family `f`
// and its model `mo`.
const QString kColumnas =
    u"p.Id, f.Familia AS NomFam, p.Parte, p.Ano, p.Existencia, p.Costo1, p.Precio1, p.CodigoParte, "
    u"p.CodigoDeBarras, p.CodigoOriginal, mo.Modelo AS NomModelo"_s;

// The whole listing by make on PostgreSQL, read make by make instead of sorting
// every product to show the first page: the keys of the makes the products name
// (a walk of the make index, one step each), in the order of their names (those
// without a name, or naming no make, last with the products without a make, as
// the engine sorts an empty name), each with its products; the engine then sorts
// only the products of the names it reaches. Same rows and order as sorting the
// joined listing by the make's name and the key.
const QString kPorMarca =
    u"WITH RECURSIVE claves(m) AS (SELECT min(Marca) FROM tblcat_productos UNION ALL SELECT (SELECT "
    u"min(Marca) FROM tblcat_productos WHERE Marca > c.m) FROM claves c WHERE c.m IS NOT NULL) "
    u"SELECT "_s +
    kColumnas +
    u", k.NomMarca FROM (SELECT c.m, ma.Marca AS NomMarca FROM claves c LEFT JOIN tblcat_marcas ma ON "
    u"ma.Id = c.m WHERE c.m IS NOT NULL UNION ALL SELECT NULL, NULL ORDER BY 2) k "
    u"CROSS JOIN LATERAL (SELECT Id, Familia, Parte, Modelo, Ano, Existencia, Costo1, Precio1, CodigoParte, "
    u"CodigoDeBarras, CodigoOriginal FROM tblcat_productos WHERE Marca = k.m UNION ALL SELECT Id, Familia, "
    u"Parte, Modelo, Ano, Existencia, Costo1, Precio1, CodigoParte, CodigoDeBarras, CodigoOriginal FROM "
    u"tblcat_productos WHERE k.m IS NULL AND Marca IS NULL) p "
    u"LEFT JOIN tblcat_familias f ON f.Id = p.Familia LEFT JOIN tblcat_modelos mo ON mo.Id = p.Modelo "
    u"ORDER BY k.NomMarca, p.Id LIMIT :cuantos OFFSET :desde"_s;

// Past this many rows the walk above has passed so many makes that one sort of
// the whole listing costs less (on 200,000 products of 20 makes the walk reads
// the first page in a seventh of the sort's time, the last in twice its time).
constexpr int kCaminarHasta = 20000;

// More candidates than this and a list of keys costs more than it saves: so many
// products hold the text that reading the listing in its order soon finds a page.
constexpr int kMaxCandidatos = 2000;

// The keys of the products whose own text may contain `texto` (more than hold it,
// never fewer), read from the text index; nothing when the index cannot tell or
// finds too many.
std::optional<QStringList> candidatos(const QSqlDatabase& db, const QString& texto) {
    const QString literal = vt::db::longestLiteral(texto);
    if (!vt::db::trigramUsable(literal))
        return std::nullopt;
    const vt::db::TextSearch ts(db);
    const QStringList terms = ts.wordTerms({literal});
    const QString sql = u"SELECT c.pid FROM ("_s + ts.productsWithText(u"t"_s, terms) + u") c LIMIT "_s +
                        QString::number(kMaxCandidatos + 1);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw vt::DbError(q.lastError().text(), sql);
    ts.bindProductsWithText(q, u"t"_s, literal, terms);
    if (!q.exec())
        throw vt::DbError(q.lastError().text(), sql);
    QStringList claves;
    while (q.next()) {
        if (claves.size() >= kMaxCandidatos)
            return std::nullopt;
        claves << q.value(0).toString();
    }
    return claves;
}

} // namespace

QList<FilaAjuste> listar(const QSqlDatabase& db, Filtro filtro, const QString& texto, Orden o) {
    return listar(db, filtro, texto, o, 0, -1);
}

QList<FilaAjuste> listar(const QSqlDatabase& db, Filtro filtro, const QString& texto, Orden o, int desde,
                         int cuantos) {
    const vt::db::Dialect d(db);
    QString donde;
    if (filtro == Filtro::Codigo && !texto.isEmpty())
        donde = u"("_s + d.likeCiEscaped(u"p.Id"_s, u"t"_s) + u" OR "_s +
                d.likeCiEscaped(u"p.CodigoParte"_s, u"t"_s) + u" OR "_s +
                d.likeCiEscaped(u"p.CodigoDeBarras"_s, u"t"_s) + u" OR "_s +
                d.likeCiEscaped(u"p.CodigoOriginal"_s, u"t"_s) + u")"_s;
    else if (filtro == Filtro::Nombre && !texto.isEmpty())
        donde = d.likeCiEscaped(u"p.Parte"_s, u"t"_s);
    // The text index narrows the products looked at to those that may hold the
    // text; the condition above still decides.
    std::optional<QStringList> claves;
    if (!donde.isEmpty())
        claves = candidatos(db, texto);
    if (claves && claves->isEmpty())
        return {};
    const bool sqlite = vt::db::engineOf(db) == vt::db::Engine::SQLite;
    const vt::db::TextSearch busqueda(db);
    if (claves)
        donde += u" AND "_s + busqueda.keyList(u"p.Id"_s, u"k"_s);
    const bool caminar = !sqlite && o == Orden::Marca && donde.isEmpty() && cuantos >= 0 &&
                         std::max(0, desde) + cuantos <= kCaminarHasta;
    vt::db::Query q(db, caminar
                            ? kPorMarca
                            : u"SELECT "_s + kColumnas +
                                  u", ma.Marca AS NomMarca FROM tblcat_productos p "
                                  u"LEFT JOIN tblcat_familias f ON f.Id = p.Familia "
                                  u"LEFT JOIN tblcat_marcas ma ON ma.Id = p.Marca "
                                  u"LEFT JOIN tblcat_modelos mo ON mo.Id = p.Modelo"_s +
                                  (donde.isEmpty() ? QString() : u" WHERE "_s + donde) + u" ORDER BY "_s +
                                  orden(o) + (cuantos >= 0 ? u" LIMIT :cuantos OFFSET :desde"_s : QString()));
    if (!donde.isEmpty())
        q.bind(u"t"_s, u'%' + vt::db::escapeLike(texto) + u'%');
    if (claves)
        q.bind(u"k"_s, busqueda.keyListValue(*claves));
    if (cuantos >= 0)
        q.bind(u"cuantos"_s, cuantos).bind(u"desde"_s, std::max(0, desde));
    q.exec();
    QList<FilaAjuste> filas;
    while (q.next()) {
        FilaAjuste f;
        f.id = q.text(u"Id"_s);
        f.familia = q.text(u"NomFam"_s);
        f.parte = q.text(u"Parte"_s);
        f.marca = q.text(u"NomMarca"_s);
        f.modelo = q.text(u"NomModelo"_s);
        f.ano = q.text(u"Ano"_s);
        f.existencia = q.real(u"Existencia"_s);
        f.costo = q.real(u"Costo1"_s);
        f.precio = q.real(u"Precio1"_s);
        f.codigoParte = q.text(u"CodigoParte"_s);
        f.codigoDeBarras = q.text(u"CodigoDeBarras"_s);
        f.codigoOriginal = q.text(u"CodigoOriginal"_s);
        filas << f;
    }
    return filas;
}

void guardar(const QSqlDatabase& db, const FilaAjuste& f) {
    vt::db::Transaction tx(db);
    vt::db::Query(db, u"UPDATE tblcat_productos SET Existencia = :existencia, Costo1 = :costo, Precio1 = "
                      u":precio, Parte = :parte, CodigoParte = :cp, CodigoDeBarras = :cb, CodigoOriginal = "
                      u":co WHERE Id = :id"_s)
        .bind(u"existencia"_s, f.existencia)
        .bind(u"costo"_s, f.costo)
        .bind(u"precio"_s, f.precio)
        .bind(u"parte"_s, f.parte)
        .bind(u"cp"_s, f.codigoParte)
        .bind(u"cb"_s, f.codigoDeBarras)
        .bind(u"co"_s, f.codigoOriginal)
        .bind(u"id"_s, f.id)
        .exec();
    tx.commit();
}

void guardarCampo(const QSqlDatabase& db, const QString& id, Campo campo, const QVariant& valor) {
    static const QHash<Campo, QString> columnas{
        {Campo::Parte, u"Parte"_s},
        {Campo::Existencia, u"Existencia"_s},
        {Campo::Costo, u"Costo1"_s},
        {Campo::Precio, u"Precio1"_s},
        {Campo::CodigoParte, u"CodigoParte"_s},
        {Campo::CodigoDeBarras, u"CodigoDeBarras"_s},
        {Campo::CodigoOriginal, u"CodigoOriginal"_s},
    };
    const bool numero = campo == Campo::Existencia || campo == Campo::Costo || campo == Campo::Precio;
    QVariant v = valor;
    if (numero)
        v = valor.isNull() || valor.toString().isEmpty() ? QVariant(0.0) : QVariant(valor.toDouble());
    else
        v = valor.toString();
    vt::db::Transaction tx(db);
    vt::db::Query(db,
                  u"UPDATE tblcat_productos SET "_s + columnas.value(campo) + u" = :valor WHERE Id = :id"_s)
        .bind(u"valor"_s, v)
        .bind(u"id"_s, id)
        .exec();
    tx.commit();
}

std::optional<Conteo> buscarConteo(const QSqlDatabase& db, const QString& codigo) {
    const vt::db::Dialect d(db);
    vt::db::Query q(db, u"SELECT id, parte, modelo, ano, existencia FROM view_productos WHERE "_s +
                            d.equalsCi(u"id"_s, u"c1"_s) + u" OR "_s +
                            d.equalsCi(u"codigodebarras"_s, u"c2"_s) + u" OR "_s +
                            d.equalsCi(u"codigoparte"_s, u"c3"_s) + u" OR "_s +
                            d.equalsCi(u"codigooriginal"_s, u"c4"_s) + u" ORDER BY id LIMIT 1"_s);
    for (const QString& p : {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s})
        q.bind(p, codigo);
    q.exec();
    if (!q.next())
        return std::nullopt;
    Conteo c;
    c.id = q.text(u"id"_s);
    c.etiqueta = q.text(u"parte"_s) + u' ' + q.text(u"modelo"_s) + u' ' + q.text(u"ano"_s);
    c.existencia = q.real(u"existencia"_s);
    return c;
}

void actualizarExistencia(const QSqlDatabase& db, const QString& id, const QString& fisico) {
    const auto n = numero(fisico);
    if (!n)
        throw vt::BusinessError(u"Por favor captura la existencia física con números, gracias"_s);
    {
        vt::db::Transaction tx(db);
        vt::db::Query(db, u"UPDATE tblcat_productos SET Existencia = :n WHERE Id = :id"_s)
            .bind(u"n"_s, *n)
            .bind(u"id"_s, id)
            .exec();
        tx.commit();
    }
    core::saveMercancias(db);
}

void ajustarPrecios(const QSqlDatabase& db, std::optional<qint64> familia, std::optional<Accion> accion,
                    const QString& porcentaje) {
    const auto p = numero(porcentaje);
    if (!familia || !accion || !p)
        throw vt::BusinessError(
            u"Por favor selecciona la familia, la acción y captura el porcentaje, gracias"_s);
    const double f = *p / 100.0;
    const double signo = *accion == Accion::Aumentar ? 1.0 : -1.0;

    vt::db::Transaction tx(db);
    // Where the engine multiplies currency exactly as the program does, the whole
    // family is changed by one statement.
    const vt::db::Dialect d(db);
    const QString op = *accion == Accion::Aumentar ? u" + "_s : u" - "_s;
    if (!d.moneyTimes(u"Precio3"_s, u"fm"_s).isEmpty()) {
        QStringList sets;
        for (const QString& c : {u"Precio1"_s, u"Precio2"_s})
            sets << c + u" = "_s + c + op + c + u" * CAST(:f AS DOUBLE PRECISION)"_s;
        for (const QString& c : {u"Precio3"_s, u"Precio4"_s, u"Precio5"_s})
            sets << c + u" = "_s + c + op + d.moneyTimes(c, u"fm"_s);
        vt::db::Query(db,
                      u"UPDATE tblcat_productos SET "_s + sets.join(u", "_s) + u" WHERE Familia = :familia"_s)
            .bind(u"f"_s, f)
            .bind(u"fm"_s, vt::db::decimalText(f))
            .bind(u"familia"_s, *familia)
            .exec();
        tx.commit();
        return;
    }
    // Otherwise each product's prices are reckoned here (the currency ones on
    // decimal digits) and written by one statement prepared once (SQLite runs in
    // the program: a statement costs no round trip).
    struct Precios {
        QString id;
        QVariant p1, p2, p3, p4, p5;
    };
    QList<Precios> filas;
    {
        vt::db::Query q(db, u"SELECT Id, Precio1, Precio2, Precio3, Precio4, Precio5 FROM tblcat_productos "
                            u"WHERE Familia = :f"_s);
        q.bind(u"f"_s, *familia).exec();
        while (q.next())
            filas << Precios{q.text(u"Id"_s), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
        q.finish();
    }
    auto real = [&](const QVariant& v) {
        return v.isNull() ? v : QVariant(v.toDouble() + signo * (v.toDouble() * f));
    };
    auto dinero = [&](const QVariant& v) {
        if (v.isNull())
            return v;
        const vt::Money m = vt::Money::fromUnits(v.toLongLong());
        return QVariant((*accion == Accion::Aumentar ? m + m.times(f) : m - m.times(f)).units());
    };
    vt::db::Query q(db, u"UPDATE tblcat_productos SET Precio1 = :p1, Precio2 = :p2, Precio3 = :p3, "
                        u"Precio4 = :p4, Precio5 = :p5 WHERE Id = :id"_s);
    for (const Precios& r : filas)
        q.bind(u"p1"_s, real(r.p1))
            .bind(u"p2"_s, real(r.p2))
            .bind(u"p3"_s, dinero(r.p3))
            .bind(u"p4"_s, dinero(r.p4))
            .bind(u"p5"_s, dinero(r.p5))
            .bind(u"id"_s, r.id)
            .exec();
    tx.commit();
}

} // namespace inventory::ajustes
