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

#endif
