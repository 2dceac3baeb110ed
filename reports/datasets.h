#pragma once

#include "platform/report/dataset.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace vt::db {
class Query;
}

namespace reports {

// What a report screen hands its template: datasets by name.
using Datasets = QList<vt::report::DatasetPtr>;

// The dataset of an executed query under `name`: its rows copied, the currency
// columns named in `moneyColumns` read as vt::Money.
vt::report::DatasetPtr fromQuery(const QString& name, vt::db::Query& query,
                                 const QStringList& moneyColumns = {});

// DSDatosEmpresa: the one row of company data (View_App_Datos) that templates
// print in their header.
vt::report::DatasetPtr datosEmpresa(const QSqlDatabase& db);

// SQL summing a currency expression held in ten-thousandths (a column, or a
// column times a quantity): each row rounded to a whole ten-thousandth, half
// away from zero, and the sum read back as an integer (vt::Money); null when
// there is no row.
QString sumaDinero(const QString& expr);

// A period of whole days: from the first day at 00:00:00 to the last at 23:59:59.
struct Periodo {
    QDate del;
    QDate al;
};

// The dataset in `sets` named `name` (case-blind); nullptr when absent.
const vt::report::Dataset* buscar(const Datasets& sets, const QString& name);

} // namespace reports
