#pragma once

#include "platform/report/expression.h"
#include "platform/report/prepared.h"
#include "platform/report/template.h"

namespace vt::report {

// Lays a template out over the datasets and variables: pages of objects with
// their final texts. A template without bands gives no page.
PreparedReport prepareReport(const Template& t, const Sources& sources);

// How many pages the template lays out over the sources if no band grows: the
// pages and groups are walked with each band at its own height, no text is made
// or measured. A quick lower bound of prepareReport()'s count, for saying how
// long a report is before laying it out.
int countPages(const Template& t, const Sources& sources);

// A font of the report: hinting off, so that text measures the same at every resolution.
QFont reportFont(const QString& family, double pointSize, bool bold, bool italic);

} // namespace vt::report
