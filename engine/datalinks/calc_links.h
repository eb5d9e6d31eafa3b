// The data statements of calculation sections: at the point where the statement runs, values
// move between model objects and caller memory (@POINTER), text files (@TEXT), workbooks (@OLE)
// and database tables (@ODBC). The statement executor (engine/calc) calls one routine per link
// and direction and reports the status each returns with that link's messages.
//
// Output (objects to the link): the n link arguments (for @OLE, @ODBC and @TEXT the work-memory
// blocks of their NUL-ended texts, for @POINTER the pointer numbers), the m object pairs (object,
// output kind; an object of -1 to -4 stands for @STATUS(), @ITERS(), @TIME(), @OBJBND()), and the
// values of the index variables of the enclosing loops (a kind-26 object's number is its
// position there). With m = 0 the statement writes the output list (OUTITEMBLK ...) that its
// output function filled, and pairs[0] is the number of items of one output row.
//
// Input (link to targets): entries 1 to n of indices and tags are the targets (the variable of a
// scalar with tag XK_VAR, an attribute with tag XK_ATTREF), entries n + 1 to n + m the link
// arguments (text blocks with tag XK_TEXT; for @POINTER the numbers, tag XK_NUM); *mode is the
// storage mode (2, values set at run time).
//
// Input routines store values as a calculation does (the variables take the value and are marked
// as set by data); a failing statement leaves the values stored before the failure in place.
// Every block a routine takes is released on every path.
#ifndef ENGINE_DATALINKS_CALC_LINKS_H
#define ENGINE_DATALINKS_CALC_LINKS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// @POINTER output: the values of the objects (or one special value) to the pointers, one pointer
// for all (row by row: every object's first value, then every object's second, ...) or one per
// object; a single set's member names to a text pointer. Statuses: 1 argument list not valid,
// 2 a set or text literal among several objects, 3 out of work memory, 4 a pointer number not
// valid or refused by the host (MSGINT(1) the number), 5 internal failure, 6 dual values not
// available, 7 range on a substituted row, 8 objects of different lengths, 9 ranges not
// available.
void CPTRPUT(WORKAREA *work, TPOTYPE *tpo, const double *pointers, const int32_t *pairs,
             const int32_t *n, const int32_t *m, const int32_t *index_values, int32_t *status);

// @POINTER input: the n targets' values from one pointer per target or one pointer for all (the
// caller's memory row by row). Statuses: 1 argument list or pointer refused, 2 out of work
// memory, 3 targets of different lengths, 4 pointer number not a whole number (MSGINT(1)).
void CPTRGET(WORKAREA *work, TPOTYPE *tpo, const double *numbers, const int32_t *indices,
             const int32_t *tags, const int32_t *n, const int32_t *m, int32_t *status);

// @TEXT output of the output list (m = 0), of objects, or of a table (the first pair
// kLinkTableMark). Statuses: 1 file not opened (MSGTEXT), 2 an unknown name, 3 out of work
// memory, 4 dual values not available, 5 range on a substituted row, 6 internal failure, 7
// objects of different lengths, 8 ranges not available, 9 a table of more dimensions than
// kTableMaxDims (MSGINT(1)), 10 not one table column fits the line width.
void CTXTPUT(WORKAREA *work, TPOTYPE *tpo, const int32_t *arguments, const int32_t *pairs,
             const int32_t *n, const int32_t *m, const int32_t *index_values, int32_t *status);

// Writes the output list to the file `name` (NUL-ended; empty: the output unit), appended when
// *mode is 'A' or 'a', else replacing it. Texts as they stand, numbers in the report format
// (FMTNUM, leading blanks dropped); every newline character ends a line, and a line wider than
// the engine's text width goes out in pieces. Statuses: 1 file not opened (MSGTEXT), 3 out of
// work memory.
void CWRTLIST(WORKAREA *work, TPOTYPE *tpo, const char *name, const char *mode, int32_t *status);

// @TEXT input: the values of the targets from a data file, row by row across the targets.
// Statuses: 1 out of work memory, 2 file not opened, 3 read error, 5 targets of different parent
// sets, 8 values while none was expected, 9 invalid input, 10 wrong number of values (MSGINT(2)
// the number expected), 12 too many values (MSGINT(2) the number needed).
void CTXTGET(WORKAREA *work, TPOTYPE *tpo, const int32_t *indices, const int32_t *tags,
             const int32_t *n, const int32_t *m, const int32_t *mode, int32_t *status);

// @OLE output: objects into workbook ranges (through EXPORTX) or the output list dealt to the
// ranges in turn. Statuses as the export's, and 11 ranges that do not take the items evenly.
void COLEPUT(WORKAREA *work, TPOTYPE *tpo, const int32_t *arguments, const int32_t *pairs,
             const int32_t *n, const int32_t *m, const int32_t *index_values, int32_t *status);

// @OLE input: attributes and scalars from workbook ranges, one range per target or one range
// for all. Statuses as the table of the executor's messages (data_statements.cpp).
void COLEGET(WORKAREA *work, TPOTYPE *tpo, const int32_t *indices, const int32_t *tags,
             const int32_t *n, const int32_t *m, const int32_t *mode, int32_t *status);

// @ODBC output: objects into the columns of a table (through ODBCEXP).
void CODBCPUT(WORKAREA *work, TPOTYPE *tpo, const int32_t *arguments, const int32_t *pairs,
              const int32_t *n, const int32_t *m, const int32_t *index_values, int32_t *status);

// @ODBC input: attributes of one set, or scalars, from the columns of a table, row by row.
// Statuses: 1 out of work memory, 2 argument list not valid, 3 the data source failed
// (MSGTEXT2), 4 wrong number of values (MSGINT(2) found, MSGINT(3) expected), 5 targets of
// different parent sets, 8 values while none was expected.
void CODBCGET(WORKAREA *work, TPOTYPE *tpo, const int32_t *indices, const int32_t *tags,
              const int32_t *n, const int32_t *m, const int32_t *mode, int32_t *status);

#endif
