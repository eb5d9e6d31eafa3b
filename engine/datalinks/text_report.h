// The text report writer: a list of model objects as a plain-text table, one line (or more, when
// the line width is exceeded) per table row, to the current output unit or a text file.
//
// RPTCELLS resolves every object of the list by name and gathers the table's cells, each a
// number or a text; TXTRPT writes them out under optional headings. The @TEXT output operations
// after a solve and the @TEXT and @POINTER statements of calc sections use them.
//
// The object list: *count objects (or -1 to -4 for one special value of the last solve: the
// engine status code, the iteration count, the elapsed seconds, the objective bound; no names are
// read then). Name k occupies the characters of `names` after position name_ends[k - 2] (0 for the
// first) up to and including position name_ends[k - 1], positions one-based; a NUL inside ends
// it. kinds[k - 1] is the object's output kind (ReportKind). A number object (kind 26) is named by
// the decimal one-based index of its value in `numbers`.
#ifndef ENGINE_DATALINKS_TEXT_REPORT_H
#define ENGINE_DATALINKS_TEXT_REPORT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Output kinds of the objects of a report: what each object gives every table row.
enum ReportKind : int32_t {
  kReportPrimal = 0,         // scalar variable: its value (number)
  kReportReducedCost = 1,    // its reduced cost
  kReportVarRangeUp = 2,     // its allowable increase
  kReportVarRangeDown = 3,   // its allowable decrease
  kReportAttribute = 4,      // 4 to 7: the same for each member of an attribute's set
  kReportSlack = 8,          // row object (named, or a row number): slack or surplus
  kReportRowDual = 9,        // its dual price
  kReportRowRangeUp = 10,    // allowable increase of its right-hand side
  kReportRowRangeDown = 11,  // allowable decrease
  kReportSet = 12,           // set: one text per index position, the member names
  kReportLiteral = 13,       // the name text itself, on every row
  kReportRowIndex = 14,      // row object: one text per index, the members that index the row
  kReportAttrLower = 15,     // attribute: lower bound (number)
  kReportAttrUpper = 16,     // upper bound
  kReportAttrType = 17,      // "I" integer, "C" otherwise
  kReportAttrClass = 18,     // "N" nonlinear, "L" linear, "F" fixed
  kReportVarLower = 19,      // 19 to 22: the same four for a scalar variable
  kReportVarUpper = 20,
  kReportVarType = 21,
  kReportVarClass = 22,
  kReportRowType = 23,      // row object: "=", "<", ">", "MAX" or "MIN"
  kReportRowClass = 24,     // "N" nonlinear, "L" linear, "F" not in the generated model
  kReportElementName = 25,  // variable or row object: the printable name of each element
  kReportNumber = 26,       // numbers[index - 1], on every row
};

// Statuses of RPTCELLS and TXTRPT, each with the message TXTRPT shows for it when asked to.
enum TextReportStatus : int32_t {
  kReportDone = 0,
  kReportNoFile = 1,       // TXTRPT only: the file did not open (48, its name in MSGTEXT)
  kReportUnknownName = 2,  // a name is not a model object of its kind (102, the name in CMDLINE)
  kReportNoMemory = 3,     // (0)
  kReportNoDuals = 4,      // a dual value asked for while dual computations are off (140)
  kReportSubstituted = 5,  // ranges asked for on rows substituted out of the model (141)
  kReportRowsRefused = 6,  // a row kind on a name that is not a row object, or a row object
                           // of more than 32 indices (142)
  kReportLengths = 7,      // two model objects of different row counts (143, the names of both
                           // in MSGTEXT2)
  kReportNoRanges = 8,     // ranges asked for without range analysis, or of variables of a
                           // model with integer variables (184)
};

// Cell kinds of the cell table.
inline constexpr int32_t kCellNumber = 1;
inline constexpr int32_t kCellText = 2;

// Gathers the cell table of the object list. The objects give every row their cells side by side,
// object 1's first; the table has as many rows as its model objects have elements (they must
// agree), one row when the list names none. Out (work-memory blocks that belong to the caller on
// every status; 0 when not made):
//  - *cells_per_object_blk: per object, its cells in each row (32-bit, one entry per object);
//  - *cell_kind_blk and *cell_ref_blk: per cell (row r, cell c at entry (r - 1) * *cells + c) its
//    kind (kCellNumber or kCellText) and reference: the index of a number in *value_blk, the
//    position of a text's first character in *text_blk;
//  - *value_blk: the numbers (doubles), tiny values zeroed; *text_blk: NUL-terminated texts;
//  - *width_blk: per cell position the longest text in it, 0 for a position of numbers;
//  - *rows and *cells: the table's size. With *rows 0 (objects without elements) only the cells
//    per object and the widths are made.
// *status: TextReportStatus (never kReportNoFile). The status-bar progress display is removed on
// leaving.
void RPTCELLS(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const char *names,
              const int32_t *name_ends, const int32_t *kinds, int32_t *cell_kind_blk,
              int32_t *cell_ref_blk, int32_t *cells_per_object_blk, int32_t *text_blk,
              int32_t *value_blk, int32_t *width_blk, int32_t *rows, int32_t *cells,
              const double *numbers, int32_t *status);

// Writes the report of the object list to the file (NUL-terminated; empty: the current output
// unit). An open output file of that name is written through its handle and stays open; any other
// file is opened for the report and closed after it, appended to when *mode is 'A' or 'a', else
// replaced.
//  - *heading_mode: negative no headings; 1 the object names; any other value heading k from
//    `headings`, an array of 32-character cells (trailing blanks are not shown).
//  - *progress bit 0: a progress display while the rows are written; *messages bit 0: failures
//    are shown with their messages.
//  - *heading_blk (a 32-bit block, 0 for none yet), *heading_count and *line_count, in and out:
//    every line written adds 1 to *line_count; a heading line also adds 1 to *heading_count and
//    is recorded as entry *heading_count of the block, which grows as needed.
// *status: TextReportStatus. A report that fails after its headings leaves them written.
void TXTRPT(WORKAREA *work, TPOTYPE *tpo, const char *file, const char *mode, const int32_t *count,
            const char *names, const int32_t *name_ends, const int32_t *kinds,
            const int32_t *heading_mode, const char *headings, const int32_t *progress,
            int32_t *heading_blk, int32_t *heading_count, int32_t *line_count,
            const int32_t *messages, const double *numbers, int32_t *status);

#endif
