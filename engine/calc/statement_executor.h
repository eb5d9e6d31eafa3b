// XECUTES, the statement executor: it runs a stretch of the compiled instruction list (ilist.h)
// that is more than a numeric expression. In CALC mode it runs the statements of a calculation
// section (assignments, model actions, settings, output, loops and conditions); in analysis mode
// the structural analyzer runs the model's rows and variable-domain declarations through it, one
// expression and pass at a time, and it evaluates them as far as the fixed variables allow.
//
// Its value stack carries a kind per entry (XK_..., engine/interpreter/instruction_interpreter.h),
// so that one run handles numbers, texts, references to variables, rows and attribute elements,
// values not known yet and values spoilt by an error whose report is postponed until the value
// is used. Each run allocates only for
// texts and deferred-error records and releases both when it ends, whatever its status.
//
// The caller reports a status of 1 or more with STATMSG. Statuses 2, 5, 24, 25, 26 and 28 are
// deferrable: they spoil a value and surface only where the value is used.
#ifndef ENGINE_CALC_STATEMENT_EXECUTOR_H
#define ENGINE_CALC_STATEMENT_EXECUTOR_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Statuses of XECUTES (STATMSG prints their messages). Numbers are fixed.
enum ExecStatus : int32_t {
  kExecOk = 0,
  kExecBadWarn = 1,
  kExecNoElement = 2,
  kExecSosLabelNotText = 3,
  kExecTextArithmetic = 4,
  kExecUndefinedArithmetic = 5,
  kExecBadDomainUse = 8,
  kExecSetNotAllocated = 9,
  kExecUserInterrupt = 10,
  kExecBoundTooLarge = 11,
  kExecConflictingBounds = 12,
  kExecTooManyFor = 13,
  kExecIllegalCode = 14,  // a code without an operation here (reported as an internal error)
  kExecTwoObjectives = 15,
  kExecBadIn = 16,
  kExecRangesUnavailable = 17,
  kExecNotAssignment = 18,
  kExecNoDuals = 20,
  kExecTooManyTexts = 21,
  kExecNoMemory = 22,
  kExecNotNumber = 23,
  kExecNoRanges = 24,
  kExecNotReference = 25,
  kExecBadFormat = 26,
  kExecNotText = 27,
  kExecBadMember = 28,
  kExecBadSet = 29,
  kExecStop = 30,
  kExecBadRelease = 31,
  kExecTimeLimit = 32,
  kExecIterationLimit = 33,
  kExecBadApiSet = 34,
  kExecSosLabelTooLong = 35,
  kExecSosTypeClash = 36,
  kExecSetAllocation = 51,
  kExecBadLink = 58,
  kExecDivertNested = 73,
  kExecDivertOpen = 74,
  kExecBadSolu = 79,
  // The stochastic declarations and scenario functions.
  kExecBadStageUse = 80,
  kExecBadStage = 81,
  kExecStageTwice = 82,
  kExecBadDistribution = 83,
  kExecNameTooLong = 84,
  kExecNameInUse = 85,
  kExecBadDistParameter = 86,
  kExecBadOutcomeUse = 87,
  kExecNoOutcomeTable = 88,
  kExecOutcomeCount = 89,
  kExecBadRandomsUse = 90,
  kExecRandomCount = 91,
  kExecNotRandom = 92,
  kExecRandomAssigned = 93,
  kExecBadInstanceUse = 94,
  kExecBadSampleSize = 95,
  kExecBadCorrelation = 96,
  kExecBadScenarioIndex = 97,
  kExecScenarioRange = 98,
  kExecNoScenarioSolution = 99,
  kExecTooComplex = 100,
  kExecBadAction = 101,
  kExecCorrelationTypes = 102,
  kExecBadDistTable = 103,
};

// Runs instruction positions *first..*last of the main list INSBLK (nothing when *first >
// *last). *calc: a logical, set in CALC mode. *pass: the analysis pass (1 in CALC mode).
// *definitions (in/out): the count of rows found, raised by each new row. *row_name (out): the
// name operand of the row last named. *mark_blk, *list_blk, *mark_count: an integer mark per
// variable and the list of the marked variables, for the variables the current row uses (the
// caller resets the marks afterwards; blocks are made and grown as needed). *unfinished (out):
// -1 when an analysis-mode run met something it cannot determine yet. *warn_pending (out): -1
// when an @WARN condition is not determined yet. *objective_row (out): the objective row found.
// *result: stack entry 1 at the end. *status: 0 or an ExecStatus (the caller sets 0 first).
void XECUTES(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last,
             const int32_t *calc, const int32_t *pass, int32_t *definitions, int32_t *row_name,
             int32_t *mark_blk, int32_t *list_blk, int32_t *mark_count, int32_t *unfinished,
             int32_t *warn_pending, int32_t *objective_row, double *result, int32_t *status);

// The working time limit of a CALC @SOLVE: TIMLIM, or the time allowance per solve TATSLV (when
// set) counted from the start of the run, when that ends first or TIMLIM is 0 (no limit).
int32_t calcSolveTimeLimit(const TPOTYPE *tpo);

// The engine message that reports an executor status: 172 (an internal error) for the statuses
// that have none of their own.
int32_t executorStatusMessage(int32_t status);
// The status that reports a data link's failure with engine message `message` (the statuses of
// the data links); the internal-error status kExecBadLink when none shows it.
int32_t dataLinkStatus(int32_t message);
// Prints the message of *status with ERRMSH (nothing for 0).
void STATMSG(WORKAREA *work, TPOTYPE *tpo, const int32_t *status);

// XBOUNDS statuses.
enum BoundsStatus : int32_t {
  kBoundsSet = 0,
  kBoundsTooLarge = 1,  // a new bound's magnitude exceeds the engine's infinity
  kBoundsEmpty = 2,     // the result would have lower above upper (nothing changed)
  kBoundsNoMemory = 3,  // the bound blocks could not be made (nothing changed)
};
// Applies the bounds (*lower, *upper) to variable *j: they replace the default bounds (0,
// infinity) and intersect any others; (0, -infinity) asks for a free variable. An unfixed
// variable's value is moved into the new bounds, and it becomes free (state 1) when both bounds
// are infinite. A free variable is stored as the pair (0, -infinity).
void XBOUNDS(WORKAREA *work, TPOTYPE *tpo, const int32_t *j, const double *lower,
             const double *upper, int32_t *status);

#endif
