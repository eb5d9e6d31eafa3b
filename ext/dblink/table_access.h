// Reading and writing columns of one table through a connection. Names given by the caller are
// never put into SQL as they come: each is matched against the data source's own catalog (the
// exact name first, then ignoring case, since model names are upper case and some data sources
// fold unquoted names to lower case) and the catalog's name is put in quoted; every value goes
// through a bound parameter.
//
// Rows are taken in the order of the table's primary key (an SQLite table without one: its
// rowid), so that columns read or written by separate calls pair up row by row; a table with
// no such order is refused.
//
// A write runs in one transaction. Into an empty table it inserts one row per row of values;
// otherwise it updates the existing rows in key order, the first row of values into the first
// row, and with `fill_out` sets the written columns of the rows after the last to NULL. A table
// with fewer rows than the values takes the first ones (the caller compares the counts). Any
// failure rolls the whole write back.
#ifndef EXT_DBLINK_TABLE_ACCESS_H
#define EXT_DBLINK_TABLE_ACCESS_H

#include <optional>
#include <string>
#include <vector>

#include "ext/dblink/odbc_connection.h"

namespace dblink {

// Reads `columns` of `table`, row by row: cells[i * columns.size() + j] is column j of row i.
// Numbers of floating-point columns come in their shortest exact form with all their digits,
// whatever form the data source gives them in. Returns false with the reason in `why`.
bool readColumns(OdbcConnection &connection, const std::string &table,
                 const std::vector<std::string> &columns,
                 std::vector<std::optional<std::string>> *cells, std::string *why);

// Writes `cells` (whole rows, row by row, as readColumns gives them) into `columns` of `table`;
// see the top of this file. *num_rows receives the rows written.
bool writeColumns(OdbcConnection &connection, const std::string &table,
                  const std::vector<std::string> &columns, const std::vector<Param> &cells,
                  bool fill_out, long *num_rows, std::string *why);

}  // namespace dblink

#endif
