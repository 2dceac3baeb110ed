/*
 * Holds the shared helpers of the report builders: copying an executed query into a named dataset,
 * reading the company header row, writing a rounded money sum, and finding a dataset by name.
 */
#include "reports/datasets.h"

#include "platform/db/query.h"

using namespace Qt::StringLiterals;

namespace reports {

vt::report::DatasetPtr fromQuery(const QString& name, vt::db::Query& query, const QStringList& moneyColumns) {
    // The SqlDataset takes the query's rows before finish() releases the query.
    auto set = std::make_shared<vt::report::SqlDataset>(name, query.raw(), moneyColumns);
    query.finish();
    return set;
}

vt::report::DatasetPtr datosEmpresa(const QSqlDatabase& db) {
    vt::db::Query q(db, u"SELECT * FROM View_App_Datos"_s);
    q.exec();
    return fromQuery(u"DSDatosEmpresa"_s, q);
}

QString sumaDinero(const QString& expr) {
    return u"CAST(SUM(ROUND(CAST("_s + expr + u" AS NUMERIC))) AS BIGINT)"_s;
}

const vt::report::Dataset* buscar(const Datasets& sets, const QString& name) {
    for (const auto& s : sets)
        if (s && s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

} // namespace reports
