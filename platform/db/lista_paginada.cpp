/*
 * Keeps the rows of a list in a table model and reads them from the database a page at a time. A
 * keyed list continues each page from the key values of the last row read; a statement with its
 * own ORDER BY pages by LIMIT and OFFSET instead. leer builds and runs both forms. cargar reads
 * the first page, fetchMore and leerHasta append later pages through agregar, and leerFinal counts
 * the list and reads its last page. That leaves empty rows between m_leidas and m_desde, which
 * leerAntes fills going backwards; m_fin stops any further reading.
 */
#include "platform/db/lista_paginada.h"

#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

using namespace Qt::StringLiterals;

namespace vt::db {

namespace {

// The rows after the key values of the last row read, every key descending:
// k1 <= v1 AND (k1 < v1 OR (k2 <= v2 AND (k2 < v2 OR …))) and the last key strictly
// below, so that an index on the keys is read as a range.
QString despues(const QList<ListaPaginada::Clave>& claves, qsizetype i = 0) {
    const QString k = claves[i].expresion;
    const QString p = u":vt_k"_s + QString::number(i);
    // The last key is compared strictly, so the row the values came from is never read again.
    if (i == claves.size() - 1)
        return k + u" < "_s + p + u"b"_s;
    // Each key but the last appears twice, under the suffixes a and b, and both are bound to the
    // same value. With keys fecha and id this gives "fecha <= :vt_k0a AND (fecha < :vt_k0b OR (id
    // < :vt_k1b))".
    return k + u" <= "_s + p + u"a AND ("_s + k + u" < "_s + p + u"b OR ("_s + despues(claves, i + 1) +
           u"))"_s;
}

// The rows before the key values of the first row read (see despues), every key
// ascending: read from the end of the list towards its start.
QString antes(const QList<ListaPaginada::Clave>& claves, qsizetype i = 0) {
    const QString k = claves[i].expresion;
    const QString p = u":vt_k"_s + QString::number(i);
    if (i == claves.size() - 1)
        return k + u" > "_s + p + u"b"_s;
    return k + u" >= "_s + p + u"a AND ("_s + k + u" > "_s + p + u"b OR ("_s + antes(claves, i + 1) + u"))"_s;
}

// A key's value bound as it was read: a moment in the stored form of both engines.
QVariant comoParametro(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return toDbText(v.toDateTime());
    return v;
}

} // namespace

ModeloPaginado::ModeloPaginado(QObject* parent)
    : QAbstractTableModel(parent) {}

ModeloPaginado::Pagina ModeloPaginado::leerPagina(const QVariantList* ultima) const {
    // In offset mode, the number of rows already held is the OFFSET: after 200 rows the next page
    // starts at row 200. The first page starts at 0.
    return leer(ultima, nullptr, ultima ? int(m_filas.size()) : 0, m_pagina, false);
}

ModeloPaginado::Pagina ModeloPaginado::leer(const QVariantList* ultima, const QVariantList* primera,
                                            int desde, int cuantos, bool alReves) const {
    const bool porDesplazamiento = m_lista.claves.isEmpty();
    const QVariantList* fila = primera ? primera : ultima;
    QStringList condiciones;
    if (!m_lista.donde.isEmpty())
        condiciones << u"("_s + m_lista.donde + u")"_s;
    // Only a keyed list with a boundary row gets a key condition. A boundary row from the end
    // (primera) takes antes; otherwise despues is used.
    if (fila && !porDesplazamiento)
        condiciones << (primera ? antes(m_lista.claves) : despues(m_lista.claves));
    QString sql = m_lista.select;
    // The WHERE built above is not used in this mode: the statement given to cargar carries its
    // own filter and order.
    if (porDesplazamiento) {
        // A statement with its own order: the rows from a given one on.
        sql += u" LIMIT :vt_limite OFFSET :vt_desde"_s;
    } else {
        if (!condiciones.isEmpty())
            sql += u" WHERE "_s + condiciones.join(u" AND "_s);
        QStringList orden;
        for (const ListaPaginada::Clave& c : m_lista.claves)
            orden << c.expresion + (alReves ? u" ASC"_s : u" DESC"_s);
        sql += u" ORDER BY "_s + orden.join(u", "_s) + u" LIMIT :vt_limite"_s;
    }

    Query q(m_db, sql);
    for (const auto& [nombre, valor] : m_lista.valores)
        q.bind(nombre, valor);
    if (porDesplazamiento)
        q.bind(u"vt_desde"_s, desde);
    else if (fila)
        for (qsizetype i = 0; i < m_lista.claves.size(); ++i) {
            // m_indiceClaves gives the result column of each key. A key with no column yields an
            // invalid value, but reiniciar then ends the list, so no later page binds it.
            const QVariant v = comoParametro(fila->value(m_indiceClaves.value(i, -1)));
            const QString p = u"vt_k"_s + QString::number(i);
            // The last key has only its b placeholder (see despues and antes).
            if (i < m_lista.claves.size() - 1)
                q.bind(p + u"a"_s, v);
            q.bind(p + u"b"_s, v);
        }
    q.bind(u"vt_limite"_s, cuantos);
    q.exec();
    Pagina p;
    const QSqlRecord rec = q.raw().record();
    for (int i = 0; i < rec.count(); ++i)
        p.columnas << rec.fieldName(i);
    while (q.next()) {
        QVariantList valores;
        valores.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            valores << q.value(i);
        p.filas << std::move(valores);
    }
    q.finish();
    // Rows read with ascending keys are reversed so they come back newest first, like the rest of
    // the list.
    if (alReves && !porDesplazamiento)
        std::reverse(p.filas.begin(), p.filas.end());
    return p;
}

void ModeloPaginado::cargar(const QSqlDatabase& db, ListaPaginada lista, int pagina) {
    // A ListaPaginada without keys would fall into the offset form over a select that has no ORDER
    // BY.
    if (lista.claves.isEmpty())
        throw DbError(u"a paged list needs the keys of its order"_s, lista.select);
    cargarLista(db, std::move(lista), pagina);
}

void ModeloPaginado::cargar(const QSqlDatabase& db, const QString& sql, const QVariantMap& parametros,
                            int pagina) {
    ListaPaginada lista;
    lista.select = sql;
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        lista.valores.append({it.key(), it.value()});
    cargarLista(db, std::move(lista), pagina);
}

void ModeloPaginado::cargarLista(const QSqlDatabase& db, ListaPaginada lista, int pagina) {
    // misma means something was loaded before, on the same connection, with an equal list; it
    // becomes releida.
    const bool misma =
        !m_columnas.isEmpty() && m_db.connectionName() == db.connectionName() && m_lista == lista;
    // The previous state is kept so that a failed first read restores it. No reset has happened
    // yet, so the rows shown stay as they were.
    QSqlDatabase antesDb = m_db;
    ListaPaginada antes = std::move(m_lista);
    const int antesPagina = m_pagina;
    m_db = db;
    m_lista = std::move(lista);
    // A page size of zero or less becomes 1.
    m_pagina = std::max(1, pagina);
    Pagina primera;
    try {
        primera = leerPagina(nullptr);
    } catch (...) {
        m_db = antesDb;
        m_lista = std::move(antes);
        m_pagina = antesPagina;
        throw;
    }
    m_releida = misma;
    // A short first page ends the list: with pages of 200, a first page of 150 rows means there is
    // nothing more.
    const bool fin = primera.filas.size() < m_pagina;
    reiniciar(std::move(primera), 0, false, fin);
}

void ModeloPaginado::reiniciar(Pagina pagina, int desde, bool antes, bool fin) {
    beginResetModel();
    m_columnas = pagina.columnas;
    m_indiceClaves.clear();
    for (const ListaPaginada::Clave& c : std::as_const(m_lista.claves))
        m_indiceClaves << columna(c.columna);
    m_filas = std::move(pagina.filas);
    m_desde = desde;
    m_antes = antes;
    m_leidas = 0;
    // A key column that is missing from the result leaves the list at its first page, because
    // later pages could not bind its value.
    m_fin = fin || m_indiceClaves.contains(-1);
    columnasLeidas();
    endResetModel();
}

void ModeloPaginado::leerFinal() {
    // A list already read to its end, or one with no rows, is left as it is.
    if (m_fin || m_filas.isEmpty())
        return;
    // The list's rows counted, then its last page read; the rows between those
    // read from the start and the last page stay unread until they are shown.
    const bool porDesplazamiento = m_lista.claves.isEmpty();
    QString sql;
    if (porDesplazamiento) {
        // The statement may use :vt_limite and :vt_desde itself, so the count binds them as "every
        // row from the first".
        sql = m_lista.select + u" LIMIT :vt_limite OFFSET :vt_desde"_s;
    } else {
        sql = m_lista.select;
        if (!m_lista.donde.isEmpty())
            sql += u" WHERE ("_s + m_lista.donde + u")"_s;
    }
    Query cuenta(m_db, u"SELECT count(*) FROM ("_s + sql + u") vt_c"_s);
    for (const auto& [nombre, valor] : m_lista.valores)
        cuenta.bind(nombre, valor);
    if (porDesplazamiento)
        cuenta.bind(u"vt_limite"_s, std::numeric_limits<int>::max()).bind(u"vt_desde"_s, 0);
    const int total = int(cuenta.scalar().toLongLong());
    const int leidas = int(m_filas.size());
    if (total <= leidas) {
        m_fin = true;
        return;
    }
    // Example: pages of 200, 200 rows read, 1000 in total: desde is 800 and the last 200 rows are
    // read. With a total of 300, desde is 200, the 100 remaining rows are read and no gap is left.
    const int desde = std::max(leidas, total - m_pagina);
    Pagina p = porDesplazamiento ? leer(nullptr, nullptr, desde, total - desde, false)
                                 : leer(nullptr, nullptr, 0, total - desde, true);
    const int n = int(p.filas.size());
    beginInsertRows({}, leidas, total - 1);
    // The model grows to the full count. resize fills the gap with empty rows, which show no
    // values until leerAntes reads them. If fewer rows came than asked, the gap ends where they
    // start.
    m_filas.resize(total - n);
    m_filas.append(std::move(p.filas));
    m_desde = total - n;
    // m_antes is only set when rows are really left unread between the two parts.
    m_antes = m_desde > leidas;
    m_leidas = leidas;
    m_fin = true;
    m_releida = false;
    endInsertRows();
}

int ModeloPaginado::leerAntes() {
    if (!m_antes)
        return 0;
    // The read never takes more than the gap. Example: 200 rows read from the start and the end
    // part starting at 800: 200 rows, read from 600 to 800.
    const int cuantos = std::min(m_pagina, m_desde - m_leidas);
    Pagina p = m_lista.claves.isEmpty() ? leer(nullptr, nullptr, m_desde - cuantos, cuantos, false)
                                        : leer(nullptr, &m_filas[m_desde], 0, cuantos, true);
    const int n = int(std::min<qsizetype>(p.filas.size(), cuantos));
    if (n < cuantos)
        m_antes = false; // the list changed since it was counted: nothing more before
    if (n == 0)
        return 0;
    const int primera = m_desde - n;
    for (int i = 0; i < n; ++i)
        m_filas[primera + i] = std::move(p.filas[p.filas.size() - n + i]);
    m_desde = primera;
    if (m_desde <= m_leidas)
        m_antes = false;
    // The rows already exist in the model, so their values changing is reported as a change, not
    // as inserted rows.
    Q_EMIT dataChanged(index(primera, 0), index(primera + n - 1, std::max(0, columnCount() - 1)));
    return n;
}

void ModeloPaginado::leerDesde(int fila) {
    // Reads keep going only while `fila` lies inside the gap, and stop when a read brings nothing,
    // so the loop cannot spin.
    while (m_antes && fila >= m_leidas && fila < m_desde)
        if (leerAntes() == 0)
            break;
}

void ModeloPaginado::cargarTodo(QSqlQuery& consulta) {
    QStringList columnas;
    const QSqlRecord rec = consulta.record();
    for (int i = 0; i < rec.count(); ++i)
        columnas << rec.fieldName(i);
    QList<QVariantList> filas;
    // A query that is not active, or is not a SELECT, still gives its columns but no rows.
    if (consulta.isActive() && consulta.isSelect())
        while (consulta.next()) {
            QVariantList fila;
            fila.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                fila << consulta.value(i);
            filas << std::move(fila);
        }
    consulta.finish();
    beginResetModel();
    // Clearing the list and setting m_fin means no page is ever fetched for these rows.
    m_lista = {};
    m_columnas = std::move(columnas);
    m_indiceClaves.clear();
    m_filas = std::move(filas);
    m_fin = true;
    m_releida = false;
    m_antes = false;
    m_desde = 0;
    m_leidas = 0;
    columnasLeidas();
    endResetModel();
}

void ModeloPaginado::limpiar() {
    beginResetModel();
    m_filas.clear();
    m_fin = true;
    m_releida = false;
    m_antes = false;
    m_desde = 0;
    m_leidas = 0;
    endResetModel();
}

void ModeloPaginado::agregar(Pagina pagina) {
    // A short page ends the list. An empty one then returns without telling the views of any
    // insert.
    if (pagina.filas.size() < m_pagina)
        m_fin = true;
    if (pagina.filas.isEmpty())
        return;
    const int desde = int(m_filas.size());
    beginInsertRows({}, desde, desde + int(pagina.filas.size()) - 1);
    m_filas.append(std::move(pagina.filas));
    endInsertRows();
}

void ModeloPaginado::leerHasta(int fila) {
    // Pages are appended after the last row until `fila` exists or the list ends. A row that falls
    // in the gap left by leerFinal is then read by leerDesde.
    while (fila >= m_filas.size() && !m_fin)
        agregar(leerPagina(&m_filas.constLast()));
    leerDesde(fila);
}

bool ModeloPaginado::canFetchMore(const QModelIndex& parent) const {
    // An empty list has no last row to continue from, so it never fetches more.
    return !parent.isValid() && !m_fin && !m_filas.isEmpty();
}

void ModeloPaginado::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    try {
        agregar(leerPagina(&m_filas.constLast()));
    } catch (const DbError& e) {
        qCWarning(lcDb) << "reading the next rows of a list:" << e.text();
        m_fin = true;
    }
}

QString ModeloPaginado::nombreColumna(int c) const {
    return m_columnas.value(c);
}

int ModeloPaginado::columna(const QString& nombre) const {
    for (qsizetype i = 0; i < m_columnas.size(); ++i)
        if (m_columnas[i].compare(nombre, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant ModeloPaginado::valor(int fila, int c) const {
    if (fila < 0 || fila >= m_filas.size() || c < 0)
        return {};
    // A row in the gap is an empty list, so each of its values comes back invalid.
    return m_filas[fila].value(c);
}

int ModeloPaginado::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_filas.size());
}

int ModeloPaginado::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columnas.size());
}

QVariant ModeloPaginado::data(const QModelIndex& index, int role) const {
    // Only display and edit roles carry values; every other role gets an invalid QVariant.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return valor(index.row(), index.column());
}

QVariant ModeloPaginado::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columnas.size())
        return m_columnas[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vt::db
