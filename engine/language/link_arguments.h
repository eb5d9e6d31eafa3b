// The argument parsers of the link calls @OLE('workbook', 'range', ...) and
// @ODBC('data source', 'table', 'column', ...): they check the number of text literals against
// the objects of the call and fill in what the user left out (the workbook from the active
// workbook, the data source from the model title, the table from a set name, ranges and columns
// from object names), and split one spreadsheet range into one sub-range per object. Each
// replaces the caller's text-literal list (literal_list.h) by the completed one: on success the
// old blocks are released and the new ones, with their capacities, are the caller's; on failure
// the caller's list is left as it was.
//
// Object lists are the four arrays of literal_list.h (entry k at index k - 1). Names that end up
// in a database statement are quoted there by the database link; nothing here builds SQL.
//
// With the trace level at 2 (SSARGS, SSSETARGS) or 4 (the database parsers) or more, the
// completed list is printed on leaving; at 4 or more SSARGS also prints the list on entry.
#ifndef ENGINE_LANGUAGE_LINK_ARGUMENTS_H
#define ENGINE_LANGUAGE_LINK_ARGUMENTS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Statuses of SSARGS (and, where they apply, SSSETARGS), with the compiler's messages.
enum SheetArgsStatus : int32_t {
  kSheetArgsDone = 0,
  kSheetArgsNoMemory = 1,     // 51
  kSheetArgsBadList = 2,      // wrong number of literals (33)
  kSheetArgsNoWorkbook = 4,   // no workbook named and none active (226)
  kSheetArgsIndexName = 5,    // an index variable would need a default range name (11)
  kSheetArgsLinkFailure = 6,  // the link did not start, no sub-range (30)
  kSheetArgsNoFile = 7,       // the workbook did not open (48, name in MSGTEXT)
  kSheetArgsNoRange = 8,      // the range was not found (53, name in MSGTEXT2)
  kSheetArgsColumns = 9,      // the range's columns differ from the objects' (227)
};

// Statuses of the database parsers.
enum DbArgsStatus : int32_t {
  kDbArgsDone = 0,
  kDbArgsBadList = 1,    // wrong number of literals, no title or table set (45)
  kDbArgsNoMemory = 2,   // (51)
  kDbArgsLengths = 3,    // defaulted columns of other lengths (143)
  kDbArgsIndexName = 4,  // an index variable would need a default column name (11)
};

// Completes an @OLE list for r object entries. *import is non-zero for links that read into the
// model. *d receives the number of objects once the columns of a derived set are joined again.
// On success the list holds the workbook and one range per object (or per column entry).
void SSARGS(WORKAREA *work, TPOTYPE *tpo, const int32_t *import, const int32_t *r, int32_t *end_blk,
            int32_t *text_blk, int32_t *num_literals, int32_t *end_capacity, int32_t *text_capacity,
            const int32_t *objects, const int32_t *kinds, const int32_t *sets, const int32_t *modes,
            int32_t *d, int32_t *status);

// Completes an @OLE list that imports the members of set *set (the newest set): the workbook
// and one range, or one range per parent set, named after the set when left out.
void SSSETARGS(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, int32_t *end_blk,
               int32_t *text_blk, int32_t *num_literals, int32_t *end_capacity,
               int32_t *text_capacity, int32_t *status);

// Completes an @ODBC list that exports the *r objects (a set counts one column per parent set):
// data source (the model title when missing; an empty one stays empty), table (the first set or
// attribute's set when left out) and the columns (the objects' names when left out).
// *num_columns_out receives the literal count, and the three addresses the data source, the
// table and the first column inside the new text block (null on failure; good until the next
// work-memory allocation).
void ODBCARG3(WORKAREA *work, TPOTYPE *tpo, const int32_t *r, int32_t *end_blk, int32_t *text_blk,
              int32_t *num_literals, int32_t *end_capacity, int32_t *text_capacity,
              const int32_t *objects, const int32_t *kinds, char **dsn, char **table,
              char **columns, int32_t *num_out, int32_t *status);

// Completes an @ODBC list that imports objects. *mode 1: the columns of set *set (one per parent
// set); 2: the set objects of the list; 0: the other objects. In modes 0 and 2 the object
// arrays are compacted to the kept entries and *count and *kept receive their number. The table
// defaults to the name of set *set, a column to the parent set's name (modes 1, 2) or the
// object's name (mode 0).
void ODBCARGS(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *mode, int32_t *count,
              int32_t *kept, int32_t *end_blk, int32_t *text_blk, int32_t *num_literals,
              int32_t *end_capacity, int32_t *text_capacity, int32_t *objects, int32_t *kinds,
              char **dsn, char **table, char **columns, int32_t *status);

// ODBCARGS in mode 1 for the set being defined (the newest set).
void ODBCSETARGS(WORKAREA *work, TPOTYPE *tpo, int32_t *end_blk, int32_t *text_blk,
                 int32_t *num_literals, int32_t *end_capacity, int32_t *text_capacity, char **dsn,
                 char **table, char **columns, int32_t *status);

// Starts the spreadsheet link and puts the active workbook's name (room for 512 characters)
// into name. True when both succeed.
bool ACTWBK(TPOTYPE *tpo, char *name);

#endif
