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

// "List Table" on a set, or "Table" on the sets folder (object text beginning with "SETS:"):
// each set as a table of its members over its dimensions, under a title line (the set's name for
// the folder, the object text for one set, followed by a colon). An object that is no set:
// message 142 and *count 0; more than 16 dimensions: message 238; a table too wide for the line
// width: message 239; the report ends there.
TPO_EXPORT void SETTABLEREPORT(WORKAREA *work, TPOTYPE *tpo, const char *object, int32_t *count,
                               int32_t *lines);

// "List Table" on an attribute: its values as a table over its set's dimensions, under the title
// line "NAME:". *flag holds the array's capacity on entry and is 1 when the title's line number
// was stored, else 0 (also for a name that is no attribute, message 142, and for an attribute of
// more than 16 dimensions, message 238).
TPO_EXPORT void ATTRTABLEREPORT(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t *flag,
                                int32_t *lines);

// The list reports of *kind (BrowserListKind) on the object text: one table per set or row name
// for the set and row kinds (each followed by a blank line), one table for an attribute or a
// scalar variable, and for kinds 16 and 17 every scalar variable in aligned columns. A negative
// *title_flag stores no line number for kinds 16 and 17. An object that does not resolve gives no
// table and *count 0. Returns 0 when the tabular writer failed (its message shown), else -1.
TPO_EXPORT int32_t SETLISTREPORT(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind,
                                 const int32_t *title_flag, int32_t *lines, int32_t *count,
                                 const char *object);

// The set named by the leading identifier of text (upper-cased, letters, digits and underscores,
// at most 64): its number, or 0 when it names no set. name (room for 65) receives the identifier
// and a NUL, *length its length.
TPO_EXPORT int32_t FINDSET(WORKAREA *work, TPOTYPE *tpo, const char *text, char *name,
                           int32_t *length);

// The value as a Fortran G16.8 field with its blanks removed, left-aligned in the 16 characters
// of text (blank-padded, not NUL-terminated); *length the number of characters of the value.
TPO_EXPORT void FMTG16(char *text, const double *value, int32_t *length);

#endif
