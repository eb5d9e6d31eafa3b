// The text reports of the graphical program's model browser: its context commands "List",
// "List with Attributes", "List Table", "Table", "List Primal", "List Slack" and "List All" on a
// set, an attribute, a row name, a scalar variable or the folders that hold them. Each export
// writes its report as ordinary output lines, which the host captures into a window, and hands
// back the line numbers (one-based, counted from the report's first line) of the report's title
// lines, so that the host can find and mark them.
//
// Line-number arrays: the host passes the array and, in *count, its capacity; the export writes
// at most that many entries and returns in *count the number written. Object texts are
// NUL-terminated.
#ifndef ENGINE_SOLVE_BROWSER_REPORTS_H
#define ENGINE_SOLVE_BROWSER_REPORTS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The request kinds of SETLISTREPORT, one per browser command.
enum BrowserListKind : int32_t {
  kListSet = 1,                 // "List" on a set: its members
  kListSetAttributes = 2,       // "List with Attributes" on a set: members and attribute values
  kListAttributePrimal = 3,     // "List Primal" on an attribute
  kListAttributeAll = 4,        // "List All" on an attribute: values, bounds, type and class
  kListRowSlack = 5,            // "List Slack" on a row name (or the number of an unnamed row)
  kListRowAll = 6,              // "List All" on a row name: slack, dual price, type and class
  kListScalarPrimal = 7,        // "List Primal" on a scalar variable
  kListScalarAll = 8,           // "List All" on a scalar variable
  kListAllSets = 10,            // "List" on the sets folder
  kListAllSetsAttributes = 11,  // "List with Attributes" on the sets folder
  kListAllRowsSlack = 14,       // "List Slack" on the rows folder
  kListAllRowsAll = 15,         // "List All" on the rows folder
  kListAllScalarsPrimal = 16,   // "List Primal" on the scalar section
  kListAllScalarsAll = 17,      // "List All" on the scalar section
};

// The set named by the leading identifier of text (upper-cased, letters, digits and underscores,
// at most 64): its number, or 0 when it names no set. name (room for 65) receives the identifier
// and a NUL, *length its length.
TPO_EXPORT int32_t FINDSET(WORKAREA *work, TPOTYPE *tpo, const char *text, char *name,
                           int32_t *length);

// The value as a Fortran G16.8 field with its blanks removed, left-aligned in the 16 characters
// of text (blank-padded, not NUL-terminated); *length the number of characters of the value.
TPO_EXPORT void FMTG16(char *text, const double *value, int32_t *length);

#endif
