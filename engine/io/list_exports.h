// The exports through which the graphical program shows a compiled or solved model besides the
// text reports: the length, values and printable names of the elements of one attribute or of
// the rows of one row family (for a graph), and BUILDLISTTABLE, which builds a whole table of
// text and number cells with column headers (for a grid window). None of them changes the
// model or tests whether a solve has taken place: they show what generation and the last solve
// stored.
//
// Calling convention: every argument by address; a name is followed by its length as a value,
// which is not used: a name ends at its first blank or NUL and has at most 64 characters. With
// flags bit 0 set, only elements whose value has a magnitude of at least the report zero
// tolerance (CUTOFF) are taken; the names and values routines of one pair select the same
// elements for the same flags, so the n-th name belongs to the n-th value.
//
// A names routine writes into the host's buffer (*buffer, capacity *length) count consecutive
// NUL-terminated texts, no further than the capacity; *length returns the length the whole
// list needs, so a second call with that capacity succeeds.
#ifndef ENGINE_IO_LIST_EXPORTS_H
#define ENGINE_IO_LIST_EXPORTS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The number of elements of the attribute named (its set's members) and *attribute its number;
// 0 and 0 when the name is not an attribute.
TPO_EXPORT int32_t GETATTRLENGTH(WORKAREA *work, TPOTYPE *tpo, const char *name,
                                 int32_t name_length, int32_t *attribute);
// The values of the attribute's elements in member order into values (room for as many as
// GETATTRLENGTH reported); *count of them. A number that is not an attribute gives 0 values.
TPO_EXPORT void GETATTRVALUES(WORKAREA *work, TPOTYPE *tpo, const int32_t *attribute,
                              const int32_t *flags, int32_t *count, double *values);
// The printable names of the same elements. *status 1 when the buffer was too small.
TPO_EXPORT void GETATTRNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *attribute, char **buffer,
                             int32_t *length, const int32_t *flags, int32_t *count,
                             int32_t *status);

// The number of rows of the row family named and *family its number; 0 and 0 when the name is
// not a row family or its rows cannot be gathered.
TPO_EXPORT int32_t GETROWLENGTH(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t name_length,
                                int32_t *family);
// The slacks of the family's rows in row order into values; *count of them. *status 0, or the
// ROWLIST status 1, 2 or 3 with no values.
TPO_EXPORT void GETROWVALUES(WORKAREA *work, TPOTYPE *tpo, const int32_t *family,
                             const int32_t *flags, int32_t *count, double *values, int32_t *status);
// The printable names of the same rows. *status 1 when the rows cannot be gathered (nothing
// written, *length 0), 2 when the buffer was too small.
TPO_EXPORT void GETROWNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *family, char **buffer,
                            int32_t *length, const int32_t *flags, int32_t *count, int32_t *status);

// Table kinds of BUILDLISTTABLE: what the name denotes, the rows and the column set.
enum ListTableKind : int32_t {
  kTableSet = 1,                // a set: its members; index columns
  kTableSetAttributes = 2,      // the same, then one column per attribute of the set
  kTableAttributePrimal = 3,    // an attribute: its elements; VARIABLE, PRIMAL
  kTableAttributeAll = 4,       // VARIABLE, PRIMAL, DUAL, LOWER, UPPER, TYPE, CLASS
  kTableRowFamilySlack = 5,     // a row family: its rows; ROW, SLACK
  kTableRowFamilyAll = 6,       // ROW, SLACK, DUAL, TYPE, CLASS
  kTableScalarPrimal = 7,       // an individually named variable: one row; VARIABLE, PRIMAL
  kTableScalarAll = 8,          // the same with the seven columns
  kTableAllRowsSlack = 14,      // every row of every row family, families in number order
  kTableAllRowsAll = 15,        // the same with the five columns
  kTableAllScalarsPrimal = 16,  // every individually named variable, in order
  kTableAllScalarsAll = 17,     // the same with the seven columns
};

// Builds the list table of the kind for the name in six blocks, whose numbers come back in
// cell_kinds (per cell 0 text, 1 number), cell_refs (text cell: start of its text in texts;
// number cell: its position in numbers), texts (NUL-terminated cell texts), numbers (doubles),
// header_texts (NUL-terminated column headers) and header_starts (per column the start of its
// header); cells lie row by row, cell (r, c) being number (r - 1) * columns + c. The block
// numbers are 0 on entry. Returns -1 on success: the blocks then belong to the caller, who
// releases them with RLSBLK. Returns 0 on failure after a message (24 no such set, 102 no such
// object, 142 rows that cannot be listed, 0 out of work memory), with no block left behind.
// Any other kind builds nothing: only *text_length and *number_count change (to 0).
TPO_EXPORT int32_t BUILDLISTTABLE(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind,
                                  const char *name, int32_t name_length, int32_t *cell_kinds,
                                  int32_t *cell_refs, int32_t *texts, int32_t *numbers,
                                  int32_t *header_texts, int32_t *header_starts, int32_t *rows,
                                  int32_t *columns, int32_t *text_length, int32_t *number_count);

#endif
