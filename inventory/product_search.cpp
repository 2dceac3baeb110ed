#include "inventory/product_search.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/text_limits.h"
#include "platform/db/text_search.h"
#include "platform/errors.h"

#include <QSqlError>

#include <functional>

namespace inventory {
namespace {

using Binder = std::function<void(QSqlQuery&)>;

// A select being put together: conditions joined by "and", and the values they bind
// (names without the colon).
struct Select {
    QStringList where;
    QList<std::pair<QString, QVariant>> values;
    int next = 0;

    QString param() { return QStringLiteral("p%1").arg(next++); }
    void bind(const QString& name, const QVariant& value) {
        vt::db::checkStorable(value);
        values.append({name, value});
    }
    void bindTo(QSqlQuery& q) const {
        for (const auto& [name, value] : values)
            q.bindValue(u':' + name, value);
    }
};

// The sale screen's columns; %1 takes any further ones after the view's own.
const QString kSaleColumns = QStringLiteral(
    "v.*%1, COALESCE(v.bodega_linea, '') || '-' || COALESCE(v.bodega_anaquel, '') || '-' || "
    "COALESCE(v.bodega_nivel, '') AS Ubi, "
    "(SELECT mp.Marca FROM tblcat_MarcasProductos mp WHERE mp.Id = v.marcaproducto) AS MarcaProd");

// A select of product keys (column pid) that holds every product a condition can keep.
struct Part {
    QString sql;
    Binder bind;
};
struct Candidates {
    QList<Part> parts; // their union

    QString sql() const {
        QStringList s;
        for (const Part& p : parts)
            s << p.sql;
        return s.join(QStringLiteral(" UNION "));
    }
    void bind(QSqlQuery& q) const {
        for (const Part& p : parts)
            p.bind(q);
    }
};

// More products than this and narrowing by a list of keys no longer pays.
constexpr int kMaxCandidates = 20000;
// The dialog reads its rows in description order a page at a time: where a
// condition keeps more products than this, walking the catalogue in that order
// finds a page of them sooner than listing and sorting them all.
constexpr int kWalkFrom = 2000;

class Builder {
public:
    Builder(const QSqlDatabase& db, bool indexed)
        : m_db(db)
        , m_dialect(db)
        , m_text(db)
        , m_indexed(indexed) {}

    // column LIKE '%text%' (wild cards typed by the user stay wild cards).
    QString contains(Select& s, const QString& column, const QString& text) const {
        return like(s, column, u'%' + text + u'%');
    }
    QString like(Select& s, const QString& column, const QString& pattern) const {
        const QString p = s.param();
        s.bind(p, pattern);
        return m_dialect.likeCi(column, p);
    }
    QString codeEquals(Select& s, const QString& column, const QString& text) const {
        const QString p = s.param();
        s.bind(p, text);
        return m_text.codeEquals(column, p);
    }

    // The products whose own text holds the longest plain run of `pattern`.
    std::optional<Candidates> ownText(const QString& pattern) const {
        const QString literal = vt::db::longestLiteral(pattern);
        if (!m_indexed || !vt::db::trigramUsable(literal))
            return std::nullopt;
        const vt::db::TextSearch text = m_text;
        const QString p = QStringLiteral("t%1").arg(m_nextSet++);
        const QStringList terms = text.wordTerms({literal});
        return Candidates{{Part{text.productsWithText(p, terms), [text, p, literal, terms](QSqlQuery& q) {
                                    text.bindProductsWithText(q, p, literal, terms);
                                }}}};
    }

    // The products having a row whose datos holds every one of `words` (the names of
    // the make, model, engine, family and part brand included), from one index
    // search; words the index cannot answer are left to the exact condition.
    std::optional<Candidates> allWords(const QStringList& words) const {
        if (!m_indexed)
            return std::nullopt;
        QStringList literals;
        for (const QString& w : words) {
            const QString literal = vt::db::longestLiteral(w);
            if (m_text.wordUsable(literal) && !literals.contains(literal))
                literals << literal;
        }
        if (literals.isEmpty())
            return std::nullopt;
        const vt::db::TextSearch text = m_text;
        const QString stem = QStringLiteral("t%1").arg(m_nextSet++);
        const QStringList terms = text.wordTerms(literals);
        return Candidates{{Part{text.productsWithWords(stem, literals.size(), terms),
                                [text, stem, literals, terms](QSqlQuery& q) {
                                    text.bindProductsWithWords(q, stem, literals, terms);
                                }}}};
    }

    // "id in the keys of the products in every one of `sets`"; "0 = 1" when none;
    // empty when there are no sets or too many products to list. The keys are
    // fetched first and bound as one value (see TextSearch::keyList), so the
    // condition reaches each branch of the view and its key index.
    QString narrow(Select& s, const QList<Candidates>& sets, int cap = kMaxCandidates) const {
        if (sets.isEmpty())
            return {};
        QStringList selects;
        QList<Binder> binds;
        for (qsizetype i = 0; i < sets.size(); ++i) {
            selects << QStringLiteral("SELECT c%1.pid FROM (%2) c%1").arg(i).arg(sets[i].sql());
            binds << [c = sets[i]](QSqlQuery& q) { c.bind(q); };
        }
        const QString sql =
            selects.join(QStringLiteral(" INTERSECT ")) + QStringLiteral(" LIMIT %1").arg(cap + 1);
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw vt::DbError(q.lastError().text(), sql);
        for (const Binder& b : binds)
            b(q);
        if (!q.exec())
            throw vt::DbError(q.lastError().text(), sql);
        QStringList keys;
        while (q.next()) {
            if (keys.size() >= cap)
                return {};
            keys << q.value(0).toString();
        }
        if (keys.isEmpty())
            return QStringLiteral("0 = 1");
        const QString p = s.param();
        s.bind(p, m_text.keyListValue(keys));
        return m_text.keyList(QStringLiteral("id"), p);
    }

    // How many rows the parts of a candidate set give, counted up to `cap`.
    int size(const Candidates& c, int cap) const {
        int total = 0;
        for (const Part& p : c.parts) {
            QSqlQuery q(m_db);
            const QString sql =
                QStringLiteral("SELECT count(*) FROM (%1 LIMIT %2) n").arg(p.sql).arg(cap - total);
            if (!q.prepare(sql))
                throw vt::DbError(q.lastError().text(), sql);
            p.bind(q);
            if (!q.exec() || !q.next())
                throw vt::DbError(q.lastError().text(), sql);
            total += q.value(0).toInt();
            if (total >= cap)
                break;
        }
        return total;
    }

    // Of several candidate sets, the smallest and those small enough to intersect
    // cheaply: listing a common word's products costs more than it saves.
    QList<Candidates> smallest(const QList<Candidates>& sets) const {
        if (sets.size() < 2)
            return sets;
        constexpr int kSmall = 2000;
        QList<std::pair<int, qsizetype>> sizes;
        for (qsizetype i = 0; i < sets.size(); ++i)
            sizes << std::pair{size(sets[i], kSmall + 1), i};
        std::sort(sizes.begin(), sizes.end());
        QList<Candidates> out{sets[sizes.first().second]};
        for (qsizetype i = 1; i < sizes.size() && sizes[i].first <= kSmall; ++i)
            out << sets[sizes[i].second];
        return out;
    }

    // Whether "code contains" on the part and original codes is answered from each
    // code's own trigram index (PostgreSQL): no list of candidates is needed, and the
    // rows whose other text holds the code's common trigrams are never read.
    bool codesIndexed() const { return m_indexed && !m_text.isSqlite(); }

    // The part brand's name containing `text`: the brands are few, so their keys
    // are found once and each row's key looked up among them, where the name
    // would be read again for every row the search passes over.
    QString partBrand(Select& s, const QString& text) const {
        if (!m_indexed)
            return contains(s, QStringLiteral("NomMarcaProd"), text);
        return QStringLiteral("marcaproducto IN (SELECT mp.Id FROM tblcat_MarcasProductos mp WHERE %1)")
            .arg(contains(s, QStringLiteral("mp.Marca"), text));
    }
    bool sqlite() const { return m_text.isSqlite(); }

    // Whether more than `cap` products have `id` in `column` (through its index).
    bool many(QLatin1StringView column, qint64 id, int cap) const {
        if (!m_indexed)
            return false;
        const QString sql =
            QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM tblcat_productos WHERE %1 = :v LIMIT %2) n")
                .arg(column)
                .arg(cap + 1);
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw vt::DbError(q.lastError().text(), sql);
        q.bindValue(QStringLiteral(":v"), id);
        if (!q.exec() || !q.next())
            throw vt::DbError(q.lastError().text(), sql);
        return q.value(0).toInt() > cap;
    }

    // Narrowing for "id LIKE pattern": the code index on its plain prefix, else the
    // trigram index on its longest plain run.
    QString idPattern(Select& s, const QString& pattern) const {
        if (!m_indexed)
            return {};
        const QString prefix = vt::db::literalPrefix(pattern);
        const QString stem = s.param();
        const QString range = m_text.codePrefix(QStringLiteral("id"), stem, prefix);
        if (!range.isEmpty()) {
            s.values.append(m_text.prefixValues(stem, prefix));
            return range;
        }
        if (auto c = ownText(pattern))
            return narrow(s, {*c});
        return {};
    }

private:
    QSqlDatabase m_db;
    vt::db::Dialect m_dialect;
    vt::db::TextSearch m_text;
    bool m_indexed;
    mutable int m_nextSet = 0;
};

void addIf(QStringList& where, const QString& cond) {
    if (!cond.isEmpty())
        where << cond;
}

// On PostgreSQL the joins of the catalogue views are planned in the order they are
// written while a search runs: looking through every order of the six joins of each
// branch of view_partes2 costs several times what running the search costs, and the
// written order (the product or application first, then the names by their keys) is
// the one wanted. The names are looked up by their keys rather than by hashing whole
// name tables (engines, models), which the planner prefers when it guesses the rows
// of a text condition too many: a search finds tens of rows far more often than
// thousands. The session's settings are put back when the search has run (its rows
// are all read by then).
class WrittenJoinOrder {
public:
    explicit WrittenJoinOrder(const QSqlDatabase& db)
        : m_db(db)
        , m_set(vt::db::engineOf(db) == vt::db::Engine::PostgreSQL) {
        // (Both in one round trip: a statement without parameters may hold several.)
        if (m_set)
            vt::db::execRaw(m_db, QStringLiteral("SET join_collapse_limit = 1; SET enable_hashjoin = off"));
    }
    ~WrittenJoinOrder() {
        if (m_set)
            QSqlQuery(m_db).exec(QStringLiteral("RESET join_collapse_limit; RESET enable_hashjoin"));
    }
    WrittenJoinOrder(const WrittenJoinOrder&) = delete;
    WrittenJoinOrder& operator=(const WrittenJoinOrder&) = delete;

private:
    QSqlDatabase m_db;
    bool m_set;
};

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const Select& s) {
    const WrittenJoinOrder order(db);
    QSqlQuery q(db);
    q.setForwardOnly(false);
    if (!q.prepare(sql))
        throw vt::DbError(q.lastError().text(), sql);
    s.bindTo(q);
    if (!q.exec())
        throw vt::DbError(q.lastError().text(), sql);
    return q;
}

QString whereClause(const QStringList& where) {
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

} // namespace

bool ProductFilter::isEmpty() const {
    return !marca && !modelo && !familia && ano.isEmpty() && parte.isEmpty() && codigoInterno.isEmpty() &&
           codigoParte.isEmpty() && marcaProducto.isEmpty() && bodega.isEmpty() && pasillo.isEmpty() &&
           nivel.isEmpty();
}

ProductSearch::ProductSearch(const QSqlDatabase& db, Mode mode)
    : m_db(db)
    , m_mode(mode) {}

const QStringList& ProductSearch::searchColumns() {
    static const QStringList columns{QStringLiteral("id"),
                                     QStringLiteral("codigoparte"),
                                     QStringLiteral("parte"),
                                     QStringLiteral("marca"),
                                     QStringLiteral("modelo"),
                                     QStringLiteral("ano"),
                                     QStringLiteral("precio1"),
                                     QStringLiteral("existencia"),
                                     QStringLiteral("CodigoDeBarras"),
                                     QStringLiteral("codigooriginal"),
                                     QStringLiteral("marcaid"),
                                     QStringLiteral("modeloid"),
                                     QStringLiteral("anodesplegado"),
                                     QStringLiteral("familia"),
                                     QStringLiteral("famnom"),
                                     QStringLiteral("costo1"),
                                     QStringLiteral("bodega_linea"),
                                     QStringLiteral("bodega_anaquel"),
                                     QStringLiteral("bodega_nivel"),
                                     QStringLiteral("moneda"),
                                     QStringLiteral("medidas"),
                                     QStringLiteral("marcaproducto"),
                                     QStringLiteral("NomMarcaProd"),
                                     QStringLiteral("clave"),
                                     QStringLiteral("aplicacion")};
    return columns;
}

std::optional<ProductSearch::Statement> ProductSearch::searchStatement(const ProductFilter& f,
                                                                       bool paged) const {
    if (f.isEmpty())
        return std::nullopt;
    const Builder b(m_db, m_mode == Mode::Indexed);
    Select s;
    QString order = QStringLiteral(" ORDER BY parte, clave, aplicacion");
    QList<Candidates> sets;
    auto narrowBy = [&](std::optional<Candidates> c) {
        if (c)
            sets << *c;
    };
    if (!f.codigoParte.isEmpty()) {
        s.where << b.contains(s, QStringLiteral("codigoparte"), f.codigoParte);
        if (!b.codesIndexed())
            narrowBy(b.ownText(f.codigoParte));
        order = QStringLiteral(" ORDER BY clave, aplicacion");
    } else if (!f.codigoInterno.isEmpty()) {
        s.where << b.like(s, QStringLiteral("id"), f.codigoInterno);
        addIf(s.where, b.idPattern(s, f.codigoInterno));
        order = QStringLiteral(" ORDER BY clave, aplicacion");
    } else {
        // A key that many products share (a make, a family) is better walked in
        // description order than looked up and sorted: when the key holds many
        // products, an expression over it keeps the engine off the key's index.
        auto equals = [&](const char* column, const char* table, qint64 id, bool walk) {
            const QString p = s.param();
            s.bind(p, id);
            QString c = QLatin1StringView(column);
            if (walk && b.many(QLatin1StringView(table), id, kWalkFrom))
                c = b.sqlite() ? QString(u'+' + c) : QString(c + QStringLiteral(" + 0"));
            s.where << QStringLiteral("%1 = :%2").arg(c, p);
        };
        // A model belongs to one make: PostgreSQL would otherwise read the make's
        // index (a tenth of the catalogue) to intersect it with the model's few rows.
        if (f.marca)
            equals(f.modelo && !b.sqlite() ? "marcaid + 0" : "marcaid", "Marca", *f.marca, !f.modelo);
        if (f.modelo)
            equals("modeloid", "Modelo", *f.modelo, false);
        if (!f.ano.isEmpty())
            s.where << b.contains(s, QStringLiteral("anodesplegado"), f.ano);
        if (!f.parte.isEmpty()) {
            s.where << b.contains(s, QStringLiteral("parte"), f.parte);
            if (!f.modelo) // a model's rows are few: its index is enough
                narrowBy(b.ownText(f.parte));
        }
        if (f.familia)
            equals("familia", "Familia", *f.familia, false); // its own index walks it in order
        if (!f.marcaProducto.isEmpty())
            s.where << b.partBrand(s, f.marcaProducto);
        const std::pair<const char*, const QString*> places[] = {
            {"Bodega_Anaquel", &f.bodega}, {"Bodega_Linea", &f.pasillo}, {"Bodega_Nivel", &f.nivel}};
        for (const auto& [column, text] : places) {
            if (text->isEmpty())
                continue;
            s.where << b.contains(s, QLatin1StringView(column), *text);
            if (!f.modelo)
                narrowBy(b.ownText(*text));
        }
    }
    // Listing the candidates pays only while they are few: past that the walk in
    // the list's order reaches a page of rows sooner.
    addIf(s.where, b.narrow(s, b.smallest(sets), kWalkFrom));
    const QString columns = searchColumns().join(QStringLiteral(", "));
    const QString where = whereClause(s.where);
    // Each view is read in the list's order on its own, up to the rows a page
    // needs, so that each engine walks its index (or sorts a few rows) for it
    // alone; the rows of the three are then put in order.
    const QString limit =
        paged ? QStringLiteral(" LIMIT CAST(:vt_limite AS BIGINT) + CAST(:vt_desde AS BIGINT)") : QString();
    // A family's products are walked in order through the family's own index; the
    // applications with a description of their own are then better found through
    // their products and sorted than walked by description, which would pass over
    // every other family's: an expression over parte keeps that index out (same order).
    // PostgreSQL would hash every application to join them with the family's
    // products: the family's keys are handed to the applications' product index.
    const bool byFamily = f.familia && f.codigoParte.isEmpty() && f.codigoInterno.isEmpty();
    QString familyKeys;
    if (byFamily && paged && m_mode == Mode::Indexed && !b.sqlite()) {
        const QString p = s.param();
        s.bind(p, *f.familia);
        familyKeys = QStringLiteral(" AND clave = ANY(ARRAY(SELECT pf.Id FROM tblcat_productos pf "
                                    "WHERE pf.Familia = :%1))")
                         .arg(p);
    }
    QStringList arms;
    int n = 0;
    for (const char* view :
         {"view_busca_productos", "view_busca_semejantes", "view_busca_semejantes_parte"}) {
        const bool applications = byFamily && n == 1 && paged;
        const QString armOrder =
            applications ? QStringLiteral(" ORDER BY parte || '', clave, aplicacion") : order;
        arms << QStringLiteral("SELECT * FROM (SELECT %1 FROM %2%3%4%5%6) v%7")
                    .arg(columns, QLatin1StringView(view), where, applications ? familyKeys : QString(),
                         armOrder, limit)
                    .arg(n++);
    }
    Statement out;
    out.sql = QStringLiteral("SELECT * FROM (%1) u%2").arg(arms.join(QStringLiteral(" UNION ALL ")), order);
    for (const auto& [name, value] : s.values)
        out.values.insert(name, value);
    return out;
}

std::optional<QSqlQuery> ProductSearch::search(const ProductFilter& f) const {
    const std::optional<Statement> st = searchStatement(f, false);
    if (!st)
        return std::nullopt;
    QSqlQuery q(m_db);
    q.setForwardOnly(false);
    if (!q.prepare(st->sql))
        throw vt::DbError(q.lastError().text(), st->sql);
    for (auto it = st->values.cbegin(); it != st->values.cend(); ++it)
        q.bindValue(u':' + it.key(), it.value());
    if (!q.exec())
        throw vt::DbError(q.lastError().text(), st->sql);
    return q;
}

namespace {

// The sale screen's conditions over the rows of view_partes2 or view_partes3 (as v),
// with what they bind.
struct SaleSearch {
    Select s;
    // The view's rows joined with their datos lowered once (see wordsOf).
    bool lowerDatos = false;
};

QString codeCondition(const Builder& b, Select& s, const QString& text, bool exact) {
    if (exact)
        return QStringList{b.codeEquals(s, QStringLiteral("v.CodigoDeBarras"), text),
                           b.codeEquals(s, QStringLiteral("v.codigoparte"), text),
                           b.codeEquals(s, QStringLiteral("v.codigooriginal"), text),
                           b.codeEquals(s, QStringLiteral("v.id"), text)}
            .join(QStringLiteral(" OR "));
    const QString barcode = b.codeEquals(s, QStringLiteral("v.CodigoDeBarras"), text);
    QString codes = b.contains(s, QStringLiteral("v.codigoparte"), text) + QStringLiteral(" OR ") +
                    b.contains(s, QStringLiteral("v.codigooriginal"), text);
    QString id = b.like(s, QStringLiteral("v.id"), text);
    const std::optional<Candidates> codeSet = b.codesIndexed() ? std::nullopt : b.ownText(text);
    const QString codesIndex = codeSet ? b.narrow(s, {*codeSet}) : QString();
    const QString idIndex = b.idPattern(s, text);
    // Each branch narrowed by an index, or none at all (a scan answers anyway).
    if (b.codesIndexed()) {
        if (!idIndex.isEmpty())
            id = idIndex + QStringLiteral(" AND ") + id;
    } else if (!codesIndex.isEmpty() && !idIndex.isEmpty()) {
        codes = codesIndex + QStringLiteral(" AND (") + codes + u')';
        id = idIndex + QStringLiteral(" AND ") + id;
    }
    return barcode + QStringLiteral(" OR (") + codes + QStringLiteral(") OR (") + id + u')';
}

// The words' own conditions on the row's datos.
void wordConditions(const Builder& b, SaleSearch& w, const QStringList& words) {
    Select& s = w.s;
    // In a database whose characters take several bytes, PostgreSQL's ilike lowers
    // the whole text again for each word: the row's text is lowered once, and each
    // word compared with like, which is what ilike does.
    w.lowerDatos = !b.sqlite();
    for (const QString& word : words) {
        if (!w.lowerDatos) {
            s.where << b.contains(s, QStringLiteral("v.datos"), word);
            continue;
        }
        const QString p = s.param();
        s.bind(p, QString(u'%' + word + u'%'));
        s.where << QStringLiteral("m.t LIKE lower(:%1) ESCAPE ''").arg(p);
    }
}

SaleSearch wordsSearch(const Builder& b, const QStringList& words) {
    SaleSearch w;
    wordConditions(b, w, words);
    if (auto c = b.allWords(words))
        addIf(w.s.where, b.narrow(w.s, {*c}));
    return w;
}

SaleSearch vehicleSearch(const Builder& b, const VehicleFilter& f) {
    SaleSearch v;
    Select& s = v.s;
    auto equals = [&](const char* column, qint64 id) {
        const QString p = s.param();
        s.bind(p, id);
        s.where << QStringLiteral("v.%1 = :%2").arg(QLatin1StringView(column), p);
    };
    if (f.modelo)
        equals("modeloid", *f.modelo);
    if (f.motor)
        equals("motorid", *f.motor);
    const QString year = ProductSearch::yearOfBox(f.ano);
    if (!year.isEmpty())
        s.where << b.contains(s, QStringLiteral("v.anodesplegado"), year);
    if (f.familia)
        equals("familia", *f.familia);
    if (!f.descripcion.isEmpty()) {
        s.where << u'(' + b.contains(s, QStringLiteral("v.parte"), f.descripcion) + QStringLiteral(" OR ") +
                       b.contains(s, QStringLiteral("v.medidas"), f.descripcion) + u')';
        if (!f.modelo && !f.motor) // a model's rows are few: its index is enough
            if (auto c = b.ownText(f.descripcion))
                addIf(s.where, b.narrow(s, {*c}));
    }
    return v;
}

QString fromView(const char* view, bool lowerDatos) {
    QString from = QLatin1StringView(view) + QStringLiteral(" v");
    if (lowerDatos)
        from += QStringLiteral(" CROSS JOIN LATERAL (SELECT lower(v.datos) AS t OFFSET 0) m");
    return from;
}

ProductSearch::Statement statementOf(const QString& sql, const Select& s) {
    ProductSearch::Statement out;
    out.sql = sql;
    for (const auto& [name, value] : s.values)
        out.values.insert(name, value);
    return out;
}

// The rows of view_partes2 read a page at a time, in `order` (which ends in clave,
// aplicacion and so gives every row one place): each of its parts, the products'
// own rows and the two kinds of further application, is read on its own in that
// order up to the rows a page needs, so that each engine walks an index of the
// part's own table (or sorts a few rows) for it alone.
// Whole (not paged), the same parts are read at once: each part's own statement
// takes the keys of a narrowed search to its key index, which a condition on
// view_partes2 as a whole does not reach on SQLite.
ProductSearch::Statement pagedRows(const SaleSearch& w, const QString& order, bool paged = true) {
    const QString where = whereClause(w.s.where);
    const QString limit =
        QStringLiteral(" ORDER BY ") + order +
        (paged ? QStringLiteral(" LIMIT CAST(:vt_limite AS BIGINT) + CAST(:vt_desde AS BIGINT)") : QString());
    QStringList arms;
    arms << QStringLiteral("SELECT * FROM (SELECT %1 FROM %2%3%4) a")
                .arg(kSaleColumns.arg(QStringLiteral(", v.id AS clave, CAST(0 AS BIGINT) AS aplicacion")),
                     fromView("view_partes3", w.lowerDatos), where, limit);
    int n = 0;
    for (const char* view : {"view_partes_semejantes", "view_partes_semejantes_parte"})
        arms << QStringLiteral("SELECT * FROM (SELECT %1 FROM %2%3%4) s%5")
                    .arg(kSaleColumns.arg(QString()), fromView(view, w.lowerDatos), where, limit)
                    .arg(n++);
    return statementOf(QStringLiteral("SELECT * FROM (%1) u ORDER BY %2")
                           .arg(arms.join(QStringLiteral(" UNION ALL ")), order),
                       w.s);
}

} // namespace

QSqlQuery ProductSearch::byCode(const QString& text, bool exact) const {
    const Builder b(m_db, m_mode == Mode::Indexed);
    Select s;
    const QString cond = codeCondition(b, s, text, exact);
    return run(
        m_db, QStringLiteral("SELECT %1 FROM view_partes3 v WHERE %2").arg(kSaleColumns.arg(QString()), cond),
        s);
}

ProductSearch::Statement ProductSearch::byCodeStatement(const QString& text, bool exact) const {
    const Builder b(m_db, m_mode == Mode::Indexed);
    Select s;
    const QString cond = codeCondition(b, s, text, exact);
    return statementOf(QStringLiteral("SELECT %1 FROM view_partes3 v WHERE %2 ORDER BY v.id")
                           .arg(kSaleColumns.arg(QString()), cond),
                       s);
}

std::optional<QSqlQuery> ProductSearch::byWords(const QString& text) const {
    const QStringList words = freeWords(text);
    if (words.isEmpty())
        return std::nullopt;
    const SaleSearch w = wordsSearch(Builder(m_db, m_mode == Mode::Indexed), words);
    return run(m_db, pagedRows(w, QStringLiteral("clave, aplicacion"), false).sql, w.s);
}

std::optional<ProductSearch::Statement> ProductSearch::byWordsStatement(const QString& text) const {
    const QStringList words = freeWords(text);
    if (words.isEmpty())
        return std::nullopt;
    return pagedRows(wordsSearch(Builder(m_db, m_mode == Mode::Indexed), words),
                     QStringLiteral("clave, aplicacion"));
}

QSqlQuery ProductSearch::byVehicle(const VehicleFilter& f) const {
    const SaleSearch v = vehicleSearch(Builder(m_db, m_mode == Mode::Indexed), f);
    return run(m_db, pagedRows(v, QStringLiteral("parte, clave, aplicacion"), false).sql, v.s);
}

ProductSearch::Statement ProductSearch::byVehicleStatement(const VehicleFilter& f) const {
    return pagedRows(vehicleSearch(Builder(m_db, m_mode == Mode::Indexed), f),
                     QStringLiteral("parte, clave, aplicacion"));
}

QStringList ProductSearch::freeWords(const QString& text) {
    QString t = text;
    t.replace(u'\'', u'-');
    t = t.trimmed();
    if (t.isEmpty())
        return {};
    return t.split(u' ').mid(0, 9);
}

QString ProductSearch::yearOfBox(const QString& text) {
    if (text.size() == 4)
        return text;
    if (text.size() != 2)
        return {};
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw vt::BusinessError(QStringLiteral("'%1' no es un valor entero válido").arg(text));
    return QString::number(n <= 30 ? 2000 + n : 1900 + n);
}

} // namespace inventory
