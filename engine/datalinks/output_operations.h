// The output operations after a solve: RUNOUTPUT runs, in model order, every output statement
// that the compiler recorded from the model's DATA sections (the operation list of
// engine/state/language_state.h), so that each solve sends its results to text files or the screen,
// to workbook ranges and to database tables.
//
// A list-form operation (an output function such as @WRITE) is evaluated by the instruction
// interpreter into the output items of engine/state/interpreter_state.h and written here; a
// name-form operation hands the named model objects to the text report writer or the workbook or
// database export. The first failure
// ends the run: what was written stays, the later operations are not started, and the failure's
// message is followed by message 134. Files the operations opened are closed at the end; the
// workbook link and the database connection stay open until the outermost model request ends.
#ifndef ENGINE_DATALINKS_OUTPUT_OPERATIONS_H
#define ENGINE_DATALINKS_OUTPUT_OPERATIONS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Statuses of the run, each shown by the message in brackets (then message 134).
enum OutputStatus : int32_t {
  kOutputDone = 0,
  kOutputNoMemory = 1,           // (0)
  kOutputFileTableFull = 2,      // (47, the file name in MSGTEXT)
  kOutputArithmetic = 3,         // the list's evaluation: (211)
  kOutputNoElement = 4,          // (70)
  kOutputNotText = 5,            // (216)
  kOutputTooComplex = 6,         // (85, shown by the interpreter)
  kOutputBadName = 7,            // (212)
  kOutputWrongKind = 8,          // (217)
  kOutputNoRow = 9,              // (219)
  kOutputNoDuals = 10,           // (140)
  kOutputNoRanges = 11,          // (184)
  kOutputTextMix = 12,           // (220)
  kOutputTooManyTexts = 13,      // (221)
  kOutputNotReference = 14,      // (222)
  kOutputLinkFailure = 15,       // the workbook link failed (30)
  kOutputNoFile = 16,            // a file or workbook did not open (48, its name in MSGTEXT)
  kOutputNoRange = 17,           // (53, the range in MSGTEXT2)
  kOutputDynamicRange = 18,      // a range anchored at one cell left the sheet (223)
  kOutputRangeTooSmall = 19,     // (224: cells of the range in MSGINT(1), its items in MSGINT(2))
  kOutputDbFailure = 20,         // no database link, connection refused, a list that does not fill
                                 // whole rows, or a failed write (38, the reason in MSGTEXT2)
  kOutputBadFormat = 21,         // (236, the operation in MSGINT(1))
  kOutputRangeMissing = 23,      // the workbook has no such range (13)
  kOutputWorkbookNotReady = 24,  // (133)
  kOutputDiscontinuous = 25,     // (27)
  kOutputRangeCount = 26,        // the items do not fall evenly to the ranges (167)
  kOutputTextReport = 27,        // the text report writer failed (136, its status in MSGINT(1))
  kOutputBadPointer = 28,        // the pointer number is not a whole number up to 2147483640 (144)
  kOutputPointerValues = 29,     // the values could not be gathered (145, the reason in MSGINT(1))
  kOutputPointerRefused = 30,    // the host refused the pointer (107, the pointer in MSGINT(1))
  kOutputTableDims = 31,         // @TABLE of more than 16 dimensions (238, 16 in MSGINT(1))
  kOutputTableWide = 32,         // not one @TABLE column fits the line width (239)
  kOutputExportFailed = 33,      // the workbook or database export reported its own failure
  kOutputReported = 100,         // a failure already reported
};

// Runs every recorded output operation and returns the status.
int32_t runOutputOperations(WORKAREA *work, TPOTYPE *tpo);

// The same, in the form the model-action dispatcher calls after a solve: the failures are
// reported by their messages.
void RUNOUTPUT(WORKAREA *work, TPOTYPE *tpo);

#endif
