// Spreadsheet export: EXPORTX writes the model objects of an @OLE output link into ranges of a
// workbook through the spreadsheet link (ext/sheetlink/sheetlink.h): the values of scalar
// variables, attributes and row attributes (or their dual values and ranges) as numbers, the
// member names of sets as texts. The output operations after a solve and the @OLE output
// statements of calc sections call it with the argument lists that SSARGS completed.
#ifndef ENGINE_DATALINKS_SHEET_EXPORT_H
#define ENGINE_DATALINKS_SHEET_EXPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/tpotype.h"

// Statuses of EXPORTX, each with the message that shows it when messages are asked for.
enum SheetExportStatus : int32_t {
  kSheetExportDone = 0,
  kSheetExportNoFile = 1,          // the workbook did not open (48, file name in MSGTEXT)
  kSheetExportUnknownName = 2,     // no such scalar, attribute or row attribute (102)
  kSheetExportNoMemory = 3,        // (0)
  kSheetExportNoLink = 6,          // the link did not start, workbook not ready (133)
  kSheetExportNoDuals = 8,         // (140)
  kSheetExportSubstituted = 9,     // ranges of a substituted row attribute (141)
  kSheetExportTooManyIdx = 10,     // a row attribute of more than 32 indices (142)
  kSheetExportRangeCount = 11,     // wrong number of ranges (167, given and needed in MSGINT)
  kSheetExportNoRanges = 15,       // (184)
  kSheetExportLinkFailure = 16,    // any other failure of the link (30)
  kSheetExportTooSmall = 17,       // a range with fewer cells than values (224)
  kSheetExportNoRange = 18,        // the range is not in the workbook (13)
  kSheetExportDiscontinuous = 19,  // the range has several areas (27)
  kSheetExportLinkMemory = 20,     // the link ran out of memory (175)
};

// Writes the objects into the ranges of the workbook `file` (at most 800 characters, ended by a
// NUL or trailing blanks).
//  - *count: the number of objects, or -1 to -4 for one special value (the engine status code,
//    the iteration count, the elapsed seconds, the objective bound), written into the first
//    range;
//  - names: the object names one after another, name k ending at position name_ends[k - 1]
//    (one-based); ranges and range_ends the same for the *num_ranges range names; both are
//    upper-cased before use;
//  - kinds: the link kind code of each object (link_support.h);
//  - *show_messages non-zero: each failure is shown at once with its message;
//  - index_values: the values of the enclosing loops' index variables (kind 26, whose name is
//    the variable's number).
// A set takes one range, or one range per parent set when the number of ranges equals the
// number of columns (a set counting one column per parent set). With TERSEO 0 a successful
// export prints its summary report. The workbook stays open in the link.
TPO_EXPORT void EXPORTX(WORKAREA *work, TPOTYPE *tpo, const char *file, const int32_t *count,
                        const char *names, const int32_t *num_ranges, const char *ranges,
                        const int32_t *name_ends, const int32_t *range_ends, const int32_t *kinds,
                        const int32_t *show_messages, const int32_t *index_values, int32_t *status);

// The export summary report of a workbook write: the workbook, the ranges named, how many were
// found, how many had another size than the values given, and the values written.
void OLESUMRY(TPOTYPE *tpo, const std::string &file, const std::vector<std::string> &ranges,
              int32_t found, int32_t mismatches, int64_t transferred);

// Name k (one-based) of a list of names stored one after another with their end positions:
// upper-cased, at most `capacity` - 1 characters, then a NUL; *length gets its characters.
void GETNTHNAM(const int32_t *k, const char *names, const int32_t *ends, char *name,
               const int32_t *capacity, int32_t *length);

#endif
