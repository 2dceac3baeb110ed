#pragma once

namespace vt::db {

// While one lives on this thread, every read made through vt::db::Query (a
// SELECT or WITH statement prepared in that time) gives its columns and no row:
// it runs as SELECT * FROM (…) WHERE 1 = 0, which both engines answer without
// reading the tables. What a report designer asks of a screen's datasets.
// Writes run as usual.
class ColumnsOnly {
public:
    ColumnsOnly();
    ~ColumnsOnly();
    ColumnsOnly(const ColumnsOnly&) = delete;
    ColumnsOnly& operator=(const ColumnsOnly&) = delete;
    static bool active();
};

} // namespace vt::db
