// The pass loop of the MIP presolve: the reductions run in rounds, in a fixed schedule, until a
// round changes nothing, 21 rounds in a row leave the row and column counts as they were (with
// level bit 0x400 one more than the model's rows and columns at the start of the call), a pass
// proves the model infeasible or unbounded, a push fails, or the progress callback or the time
// limit stops it. Each reduction sits in a slot of the pass table; an empty slot is a pass that
// finds nothing, so a reduction that is not built yet leaves the schedule as it is.
//
// The first call starts with the first-round clean-up ("sp0"), the rescaling ("sca") and one run
// of the row and column passes with slack elimination allowed, the bound pass, with a conflict
// graph the pair pass ("sgc", clique bit), and the row and column passes again. With a graph the
// late rounds open after the first round that reduced nothing; in them the pair pass runs after
// the coefficient stage. The pair pass heads the clique block: when it finds nothing (or there is
// no graph) the clique merging ("sg2", at most kCliqueMergingRuns successes) runs, and when that
// finds nothing the cover rows ("sg3"); the block opens the late rounds when one of them can run.
// A round first runs the secondary loop (the row and column passes until they stop finding
// anything, then the bound pass and, when that found nothing, the single-row knapsack; with the
// clique bit, once those are quiet, the two-entry set partitioning equations and the set packing
// pass "sgs"), on the first round of the first call the duplicate-column and duplicate-row
// passes, then the main stages in schedule order, each only while nothing in the round has
// reduced yet (after an elimination or probing success the next round runs the duplicate passes
// before the integer rows). A round that reduced nothing runs the duplicate passes (within their
// run limits)
// unless they ran in it already, then turns on the secondary loop's slack elimination once when
// the column pass met a candidate (in the main call), and otherwise the implied-integer pass,
// whose success starts one more round. Every pass that reduces writes one log line and makes one
// progress call (mippre_log_pass).
#ifndef PRESOLVE_MIP_PASS_LOOP_H
#define PRESOLVE_MIP_PASS_LOOP_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "zunka.h"

// Level bits of the pass groups, as the pass codes of the log.
constexpr int kMipLevelBasic = 0x2;
constexpr int kMipLevelProbing = 0x4;
constexpr int kMipLevelCoefficients = 0x8;
constexpr int kMipLevelElimination = 0x10;
constexpr int kMipLevelDuplicates = 0x20;
constexpr int kMipLevelCliques = 0x80;
constexpr int kMipLevelVariableBounds = 0x100;
// Lifts the run limits of the duplicate passes and raises the stall limit of the rounds to the
// model's row and column count.
constexpr int kMipLevelNoRepeatLimits = 0x400;

// Rounds in a row that leave the row and column counts unchanged before the loop gives up.
constexpr int kMipStallRounds = 20;
// Cycles of a round's secondary loop in a row that remove nothing, only move bounds, before the
// round goes on to its main stages; the level does not lift it.
constexpr int kMipBoundCycleLimit = 100;

// Results of mippre_log_pass and of the loop besides the pass results.
constexpr int kPassStopped = 4;    // the progress callback asked to stop
constexpr int kPassTimeLimit = 5;  // the time limit was reached

// Whether the presolve must stop: the progress callback of `model` (when due) and the time limit
// (seconds from t0, negative none). 0 to go on, kPassStopped or kPassTimeLimit; 0 without a
// model. The loop asks it every round; a pass that may run long over a large model asks it on
// its way (every column), with its counters' model, start and time limit, and returns the
// answer as its result.
int mippre_stop_check(SolverModel *model, PackedTimeStamp t0, double time_limit);

// The slots, in schedule order: first the secondary loop's, then the main stages of a round.
enum MipPassStage {
  kStageRows,              // "sp1": rows after changes
  kStageColumns,           // "sp1": empty and single-row columns
  kStageBounds,            // "spb": bound propagation or tightening
  kStageKnapsack,          // "spk": single-row knapsack fixing
  kStageCliques,           // "spg"
  kStageIntegerEquations,  // "spe"
  kStageIntegerRows,       // "sp4"
  kStageElimination,       // "eli"
  kStageProbing,           // "pro"
  kStageCoefficients,      // "coe"
  kStageTwoRowIntegers,    // "sp5"
  kStageVariableBounds,    // "sp3"
  kStageOneBinaryRows,     // "sob": rows of one binary, columns switched by binaries
  kStageDualFixing,        // "spd": dual fixing of binaries of one row
  kStageImpliedIntegers,   // "spi": runs only in a round that reduced nothing
  kStageFirstRound,        // "sp0": the first call's clean-up of fixed columns and free rows
  kStagePairEquations,     // "sgs": two-entry set partitioning equations (secondary loop)
  kStageSetPacking,        // "sgs": set packing rows (secondary loop)
  kStageDuplicateColumns,  // "dcp"
  kStageDuplicateRows,     // "drp"
  kStageScaling,           // "sca": the first call's rescaling of rows and columns
  kStagePairReductions,    // "sgc": pairs of the conflict graph (first call, then late rounds)
  kStageCliqueMerging,     // "sg2": clique merging, in the clique block after "sgc"
  kStageCoverRows,         // "sg3": cover rows, in the clique block after "sg2"
  kStageCount
};

// Runs of the duplicate passes before a success must earn more: a success raises the limit
// while it is below 4, and after that only when it removed more than the columns (rows) below;
// an elimination or clique success grants one more run to a pass that reached its limit.
constexpr int kDuplicateRunLimit = 3;
constexpr int kDuplicateColumnsForMore = 10;
constexpr int kDuplicateRowsForMore = 50;

// A pass: returns 0 nothing found, 1 reduced, 2 reduced and wants its stage again at once, or a
// final result (kPassNoMemory, kPassInfeasible, kPassUnbounded, kPassStopped, kPassTimeLimit).
using MipPass = int (*)(void *data);
// A pass of the clique block that takes the block's level: 0 while the model is the one the
// block last found nothing in, 1 for the block's first call after a change in a presolve, 2 for
// the later ones.
using MipLevelPass = int (*)(void *data, int level);

struct MipPassSlot {
  const char *tag;                      // the log tag
  int code;                             // the level bit of its group, logged with it
  MipPass run;                          // null: the pass finds nothing
  MipLevelPass run_at_level = nullptr;  // used instead of run when set
};

// The clique merging pass stops running in a presolve after this many successes.
constexpr int kCliqueMergingRuns = 5;

// The row divisor pass, with its integral-only flag and rescale option as the loop's point asks:
// results as a pass's (a change it made is no reduction that starts a round by itself).
using MipRowDivisorPass = int (*)(void *data, int integral_only, int rescale);

struct MipPassTable {
  MipPassSlot slots[kStageCount];
  void *data;  // handed to every pass
  // Null: no rows are divided. Runs integral rows only without rescaling after the first call's
  // steps and after the secondary loop's row, column, bound or knapsack passes reduced; with
  // rescaling set to 0 after a round whose main stages reduced; over every row, rescaling with
  // the coefficient bit (8 or 0), once the main stages up to "coe" are quiet and the coefficient
  // or elimination bit is set, where a change counts as a reduction of the round; integral rows
  // only, rescaling with the coefficient bit, after the implied-integer pass of a quiet round.
  MipRowDivisorPass divide_rows = nullptr;
  // Null: nothing is shifted. At the end of a round that reduced, with the basic level bit: the
  // integer columns of range one away from 0 become binaries; only a failed record is final.
  MipPass shift_unit_ranges = nullptr;
};

// Every slot empty, with the tags and codes of the schedule.
MipPassTable mippre_pass_table();

// The column pass's slack elimination: `allow` is what the loop lets the column slot do,
// `candidate` what the column slot met (an equation that could take a singleton as its slack).
struct MipSlackSwitch {
  int allow = 0;
  int candidate = 0;
};

// A pass's counters over the calls of the loop that were handed them: its runs, the runs that
// reduced, the rows and columns those runs removed and the wall seconds of its runs.
struct MipPassCounts {
  long long runs = 0;
  long long reduced = 0;
  long long removed = 0;
  double seconds = 0;
};

// The short name of the slot `stage` for the statistics: its log tag and what it does.
const char *mippre_stage_name(MipPassStage stage);

struct MipPassLoopArgs {
  MipPresolveContext *ctx = nullptr;
  PresolveCounters *counters = nullptr;  // counters->model receives the log and progress calls
  int level = 0;
  int print = 0;  // non-zero: write the log lines
  double time_limit = -1;
  PackedTimeStamp t0{};
  int first_call = 0;               // the presolve's first call: the first-round steps run
  int main_call = 1;                // the main solve's presolve (not a sub-MIP's)
  MipSlackSwitch *slack = nullptr;  // null: the column slot never eliminates slacks
  MipPassCounts *counts = nullptr;  // null, or kStageCount rows the passes' runs are added to
  // Null, or set to 1 when a pass changed rows in place (rescaled, divided, merged or with
  // tightened coefficients): such changes live only in a rebuilt model, whatever was removed.
  int *rows_changed = nullptr;
};

// What a call did, besides its result.
struct MipPassLoopStats {
  int rounds = 0;
  int logged = 0;  // passes that reduced and were logged
};

// Writes the line of the pass `tag` with the row, column, nonzero, integer and binary counts
// through the log callback of counters.model, when it has one.
void mippre_write_pass_line(const PresolveCounters &counters, const char *tag);

// Marks the live integer columns whose bounds became 0 and 1 as binary, writes the line of the
// pass `tag` (with the row, column, nonzero, integer and binary counts) when `print` is set and
// makes a progress call. Returns 0 (go on), kPassStopped or kPassTimeLimit.
int mippre_log_pass(MipPresolveContext *ctx, PresolveCounters *counters, const char *tag,
                    double time_limit, PackedTimeStamp t0, int print);

// Runs the rounds. Returns 0 nothing changed, 1 something changed, or the final result that
// ended the loop. `stats` may be null.
int mippre_pass_loop(const MipPassLoopArgs &args, const MipPassTable &table,
                     MipPassLoopStats *stats);

#endif
