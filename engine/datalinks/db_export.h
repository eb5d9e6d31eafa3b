// Database export: ODBCEXP writes the model objects of an @ODBC output link into the columns of
// one database table through the database link (ext/dblink/dblink.h): the values of scalar
// variables, attributes and row attributes (or their dual values and ranges) as numbers, the
// member names of sets as texts, one row per set member. The output operations after a solve and
// the @ODBC output statements of calc sections call it with the argument list that ODBCARG3
// completed.
//
// All columns go to the table in one write of the link, which runs in one transaction: the
// table is never left with some columns written and others not. The connection is the engine's
// one connection (db_connection.h), opened here when it is not open yet and left open.
#ifndef ENGINE_DATALINKS_DB_EXPORT_H
#define ENGINE_DATALINKS_DB_EXPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/tpotype.h"

// Statuses of ODBCEXP, each with the message that shows it when messages are asked for.
enum DbExportStatus : int32_t {
  kDbExportDone = 0,
  kDbExportUnknownName = 1,  // no such scalar, attribute or row attribute (126, name in MSGTEXT2)
  kDbExportNoMemory = 3,     // (0)
  kDbExportDbError = 4,      // the connection or the write failed (38, reason in MSGTEXT2)
  kDbExportNoDuals = 5,      // (140)
  kDbExportSubstituted = 6,  // ranges of a substituted row attribute (141)
  kDbExportTooManyIdx = 7,   // a row attribute of more than 32 indices (142)
  kDbExportLengths = 8,      // objects of different lengths (143, their names in MSGTEXT2)
  kDbExportNoRanges = 9,     // (184)
  kDbExportTableTooSmall = 10,  // fewer rows in the table than members (105, rows in MSGINT)
};

// Writes the n objects into the table.
//  - *n: the number of objects, or -1 to -4 for one special value (the engine status code, the
//    iteration count, the elapsed seconds, the objective bound) written into the first column;
//  - dsn (*dsn_length characters) and table (*table_length characters): data source and table;
//  - names: the object names, each ended by a NUL, in link order; columns: the column names the
//    same way, one per object and one per parent set for a set, in the objects' order;
//  - *kind_blk: the work-memory block of the objects' link kind codes (link_support.h), 0 when
//    all are 0;
//  - *show_messages non-zero: each failure is shown at once with its message;
//  - index_values: the values of the enclosing loops' index variables (kind 26, whose name is
//    the variable's number).
// Row j of the table receives member j of the objects. With TERSEO 0 the summary report is
// printed when at least one row was to be written.
void ODBCEXP(WORKAREA *work, TPOTYPE *tpo, const int32_t *n, const char *dsn,
             const int32_t *dsn_length, const char *table, const int32_t *table_length,
             const char *names, const char *columns, const int32_t *kind_blk,
             const int32_t *show_messages, const int32_t *index_values, int32_t *status);

// The export summary report of a table write: data source, table, the columns, the rows the
// model gave for each column and the rows written.
void ODBCSUMRY(TPOTYPE *tpo, const std::string &dsn, const std::string &table,
               const std::vector<std::string> &columns, size_t rows_needed,
               int64_t rows_per_column);

#endif
