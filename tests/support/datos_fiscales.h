#pragma once

#include "platform/db/query.h"

#include <QSqlDatabase>
#include <QString>

namespace vt::test {

// The issuer's fiscal data of the tax authority's test certificate
// (tests/data/sat/csd), written where the company data keep them, so that a
// test database can issue documents. Left empty, every document is refused
// before it is sealed.
inline void escribirDatosFiscales(const QSqlDatabase& db) {
    const std::pair<int, QString> valores[] = {
        {9, QStringLiteral("42501")},
        {15, QStringLiteral("ESCUELA KEMPER URGATE")},
        {16, QStringLiteral("EKU9003173C9")},
        {144, QStringLiteral("42501")},
        {146, QStringLiteral("601 General de Ley Personas Morales")},
    };
    for (const auto& [id, valor] : valores)
        vt::db::Query(db, QStringLiteral("UPDATE tbl_app_configuracion SET Valor = :v WHERE Id = :id"))
            .bind(QStringLiteral("v"), valor)
            .bind(QStringLiteral("id"), id)
            .exec();
}

} // namespace vt::test
