#include "platform/db/lista_paginada.h"

#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace vt::db {

namespace {

// The rows after the key values of the last row read, every key descending:
// k1 <= v1 AND (k1 < v1 OR (k2 <= v2 AND (k2 < v2 OR …))) and the last key strictly
// below, so that an index on the keys is read as a range.
QString despues(const QList<ListaPaginada::Clave>& claves, qsizetype i = 0) {
    const QString k = claves[i].expresion;
    const QString p = u":vt_k"_s + QString::number(i);
    if (i == claves.size() - 1)
        return k + u" < "_s + p + u"b"_s;
    return k + u" <= "_s + p + u"a AND ("_s + k + u" < "_s + p + u"b OR ("_s + despues(claves, i + 1) +
           u"))"_s;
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
    const bool porDesplazamiento = m_lista.claves.isEmpty();
    QStringList condiciones;
    if (!m_lista.donde.isEmpty())
        condiciones << u"("_s + m_lista.donde + u")"_s;
    if (ultima && !porDesplazamiento)
        condiciones << despues(m_lista.claves);
    QString sql = m_lista.select;
    if (porDesplazamiento) {
        // A statement with its own order: the rows after those already read.
        sql += u" LIMIT :vt_limite OFFSET :vt_desde"_s;
    } else {
        if (!condiciones.isEmpty())
            sql += u" WHERE "_s + condiciones.join(u" AND "_s);
        QStringList orden;
        for (const ListaPaginada::Clave& c : m_lista.claves)
            orden << c.expresion + u" DESC"_s;
        sql += u" ORDER BY "_s + orden.join(u", "_s) + u" LIMIT :vt_limite"_s;
    }

    Query q(m_db, sql);
    for (const auto& [nombre, valor] : m_lista.valores)
        q.bind(nombre, valor);
    if (porDesplazamiento)
        q.bind(u"vt_desde"_s, ultima ? int(m_filas.size()) : 0);
    else if (ultima)
        for (qsizetype i = 0; i < m_lista.claves.size(); ++i) {
            const QVariant v = comoParametro(ultima->value(m_indiceClaves.value(i, -1)));
            const QString p = u"vt_k"_s + QString::number(i);
            if (i < m_lista.claves.size() - 1)
                q.bind(p + u"a"_s, v);
            q.bind(p + u"b"_s, v);
        }
    q.bind(u"vt_limite"_s, m_pagina);
    q.exec();
    Pagina p;
    const QSqlRecord rec = q.raw().record();
    for (int i = 0; i < rec.count(); ++i)
        p.columnas << rec.fieldName(i);
    while (q.next()) {
        QVariantList fila;
        fila.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            fila << q.value(i);
        p.filas << std::move(fila);
    }
    q.finish();
    return p;
}

void ModeloPaginado::cargar(const QSqlDatabase& db, ListaPaginada lista, int pagina) {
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
    const bool misma =
        !m_columnas.isEmpty() && m_db.connectionName() == db.connectionName() && m_lista == lista;
    QSqlDatabase antesDb = m_db;
    ListaPaginada antes = std::move(m_lista);
    const int antesPagina = m_pagina;
    m_db = db;
    m_lista = std::move(lista);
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
    beginResetModel();
    m_columnas = primera.columnas;
    m_indiceClaves.clear();
    for (const ListaPaginada::Clave& c : std::as_const(m_lista.claves))
        m_indiceClaves << columna(c.columna);
    m_filas = std::move(primera.filas);
    m_fin = m_filas.size() < m_pagina || m_indiceClaves.contains(-1);
    m_releida = misma;
    columnasLeidas();
    endResetModel();
}

void ModeloPaginado::cargarTodo(QSqlQuery& consulta) {
    QStringList columnas;
    const QSqlRecord rec = consulta.record();
    for (int i = 0; i < rec.count(); ++i)
        columnas << rec.fieldName(i);
    QList<QVariantList> filas;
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
    m_lista = {};
    m_columnas = std::move(columnas);
    m_indiceClaves.clear();
    m_filas = std::move(filas);
    m_fin = true;
    m_releida = false;
    columnasLeidas();
    endResetModel();
}

void ModeloPaginado::limpiar() {
    beginResetModel();
    m_filas.clear();
    m_fin = true;
    m_releida = false;
    endResetModel();
}

void ModeloPaginado::agregar(Pagina pagina) {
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
    while (fila >= m_filas.size() && !m_fin)
        agregar(leerPagina(&m_filas.constLast()));
}

bool ModeloPaginado::canFetchMore(const QModelIndex& parent) const {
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
    return m_filas[fila].value(c);
}

int ModeloPaginado::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_filas.size());
}

int ModeloPaginado::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columnas.size());
}

QVariant ModeloPaginado::data(const QModelIndex& index, int role) const {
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
