// The working data of one elimination pass (mippresolve/mip_elimination.h) and the routines its
// files share: the store of new entries, the gather buffers, the candidate tests and drivers
// (mip_elimination_drivers.cpp), the pivot acceptance (mip_pivot_acceptance.cpp) and the
// substitution step (mip_elimination_step.cpp).
//
// While the pass runs, every coefficient is read from the column-wise copy: a row is reached
// through the row-wise pattern and the position map (per row-wise entry, the ordinal of the same
// entry within its column's slice), plus the row's list in the fill store. The row-wise values
// are not read, and the row-wise copy is rebuilt from the column-wise one at the end. The map and
// the fill values live in typed buffers of their own, sized once per call.
//
// Invariant the merge relies on: for every live column, its active-row count (col_status) equals
// its live entries in the column-wise copy plus its live entries in the fill store.
#ifndef PRESOLVE_MIP_ELIMINATION_WORK_H
#define PRESOLVE_MIP_ELIMINATION_WORK_H

#include <cstdint>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_elimination.h"
#include "mippresolve/mip_reduction_support.h"

// Candidate flags of a column.
constexpr uint8_t kCandEligible = 0x2;     // implied free or given a pivot row by its last test
constexpr uint8_t kCandTested = 0x4;       // tested since its rows last changed
constexpr uint8_t kCandFillBlocked = 0x8;  // its last attempt exceeded the fill limit
constexpr uint8_t kCandRejected = 0x10;    // refused by the acceptance test
constexpr uint8_t kCandAllFlags = kCandEligible | kCandTested | kCandFillBlocked | kCandRejected;

// Per-row marks of the pass.
constexpr uint8_t kRowInDoubletonList = 0x1;
constexpr uint8_t kRowCancelled = 0x2;  // a coefficient of the row cancelled

// The column class of a column locked by an equation (the MIP layer's column classification):
// the dual fixings that read classes leave such a column alone.
constexpr short kColClassLockedByEquation = 7;

// Results of the drivers.
constexpr int kDriverNothing = 0;
constexpr int kDriverChanged = 1;
constexpr int kDriverFullAfterChanges = 2;
constexpr int kDriverFull = 3;
constexpr int kDriverNoMemoryAfterChanges = -2;
constexpr int kDriverNoMemory = -3;

// Results of the column test.
constexpr int kTestNothing = 0;
constexpr int kTestPivot = 1;
constexpr int kTestFixed = 2;
constexpr int kTestInfeasible = -1;
constexpr int kTestNoMemory = -3;

// Entries a substitution creates in rows that did not hold the column, kept apart from the
// matrices until the pass ends; at most `capacity` of them, the free room of the column-wise
// copy, so that the merged matrix always fits.
struct FillStore {
  int capacity = 0;
  int used = 0;
  std::vector<int> row, col, next_in_row, next_in_col;  // per entry; -1 ends a list
  std::vector<double> value;                            // per entry; 0 for a removed entry
  std::vector<int> row_head, col_head;                  // first entry per row / column
  std::vector<int> position;       // per row-wise entry: ordinal in its column's slice, or -1
  std::vector<uint8_t> cand;       // per column: candidate flags
  std::vector<int> saved_fill;     // per column: net fill of its last fill-blocked attempt
  std::vector<uint8_t> row_mark;   // per row: 1 or 2, the protection of variable-bound rows
  std::vector<uint8_t> row_state;  // per row: kRowInDoubletonList, kRowCancelled

  int room() const { return capacity - used; }
};

// A column's entries (rows and coefficients) with a map of its rows to their positions.
struct ColumnBuffer {
  std::vector<int> rows;
  std::vector<double> values;
  std::vector<int> where;  // per row of the model: position in rows, or -1
  int size() const { return static_cast<int>(rows.size()); }
};

// A row's entries (columns and coefficients).
struct RowBuffer {
  std::vector<int> cols;
  std::vector<double> values;
  int size() const { return static_cast<int>(cols.size()); }
  int find(int k) const {
    for (int e = 0; e < size(); ++e)
      if (cols[e] == k) return e;
    return -1;
  }
};

// What the acceptance test tells the driver.
struct PivotVerdict {
  bool accepted = false;
  int fill = 0;         // net growth of the nonzeros
  int new_entries = 0;  // entries the fill store would take
  int other_row = -1;   // the column's other row when it lies in exactly two
};

// The state of one call.
struct EliminationWork {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  const MipEliminationArgs &args;
  double ztol, ftol, itol;
  int m, n;
  FillStore fill;
  std::vector<double> rowmax;
  std::vector<int> doubletons;      // rows in the doubleton list
  std::vector<int> col_mark;        // per column, zero between uses
  std::vector<uint8_t> visited;     // per row, zero between uses
  std::vector<int> bounds_met;      // columns whose bounds met in a substitution
  std::vector<int> singleton_rows;  // rows left with one entry by a substitution
  ColumnBuffer column;              // A
  RowBuffer pivot_row, other_row;   // B and C
  RowBuffer pair_row;               // the row driver's two-entry equation
  RowBuffer scratch_row;            // a row turned into a bound
  int substitutions = 0;            // N
  int infeasible = 0;
  bool push_failed = false;  // a follow-up's record push failed in this call

  EliminationWork(MipPresolveContext *c, PresolveStack *s, PresolveCounters *k,
                  const MipEliminationArgs &a);
};

// ---- Reading the model -----------------------------------------------------------------------

inline BbLpData &lp_of(const EliminationWork &w) {
  return *w.ctx->lp;
}
inline bool row_live(const EliminationWork &w, int i) {
  return !mippresl_row_deleted(w.ctx->lp, i);
}
inline bool column_integer(const EliminationWork &w, int j) {
  return mippresl_integer_index(w.ctx, j) >= 0;
}
// An integer column or a column marked implied integer.
inline bool column_integral(const EliminationWork &w, int j) {
  return column_integer(w, j) || (w.ctx->implied_int && w.ctx->implied_int[j] != 0);
}
inline bool column_implied_only(const EliminationWork &w, int j) {
  return !column_integer(w, j) && column_integral(w, j);
}
inline int row_entries(const EliminationWork &w, int i) {
  return lp_of(w).term_count[i];
}
inline int row_sense(const EliminationWork &w, int i) {
  return lp_of(w).row_sense[i];
}
inline int row_class(const EliminationWork &w, int i) {
  return static_cast<unsigned char>(lp_of(w).row_class[i]);
}
inline bool row_stale(const EliminationWork &w, int i) {
  return (lp_of(w).row_flags[i] & kRowStale) != 0;
}
inline int sense_magnitude(int sense) {
  return sense == kSenseEqual ? 0 : 1;
}

// Fills A with column j's live entries: its slice up to the first free slot, skipping deleted
// rows and zeros, then its fill entries.
void mipeli_gather_column(EliminationWork *w, int j);
// Clears A's row map.
void mipeli_release_column(EliminationWork *w);
// Fills `out` with row i's live entries and stores their largest magnitude as its rowmax.
void mipeli_gather_row(EliminationWork *w, int i, RowBuffer *out);

// Takes the entry at slot p of column k's slice out: the last live slot moves into it.
void mipeli_remove_slot(EliminationWork *w, int k, int p);
// Appends a fill entry (row i, column k, value v) at the heads of both lists.
void mipeli_add_fill(EliminationWork *w, int i, int k, double v);

// Moves column j's contributions in every live row (except `skip`) from bounds `from` to `to`.
void mipeli_move_contributions(EliminationWork *w, int j, const BbColumnBounds &from,
                               const BbColumnBounds &to, int skip);

// Clears a column's candidate flags: its rows changed.
inline void mipeli_reset_candidate(EliminationWork *w, int k) {
  w->fill.cand[k] &= static_cast<uint8_t>(~kCandAllFlags);
}

// The preparation (compaction, stale rows, room, work store, position map, row marks, rowmax,
// doubleton list): false when the pass has nothing to do. The finish: the no-retry marks, the
// merge of the fill store and both copies rebuilt, the rows' sums recomputed after changes;
// returns `result`, or kEliminateNoMemory when a copy has no room.
bool mipeli_prepare(EliminationWork *w);
int mipeli_finish(EliminationWork *w, int result);

// ---- The parts of the pass ------------------------------------------------------------------

// The column test: 1 with *pivot (and *length, *implied_free) set, 2 column fixed, 0 nothing,
// -1 infeasible (flag set), -3 out of memory. Works on A (gathered for j).
int mipeli_test_column(EliminationWork *w, int j, int max_length, int fill_threshold,
                       int *implied_free, int *pivot, int *length);

// Whether inequality r, taken tight, bounds column j (A gathered): 2 both bounds, 1 the bound
// on the side the row blocks, 0 neither; *coef receives j's coefficient there.
int mipeli_dual_row_test(EliminationWork *w, int j, int r, double *coef);

// For an integer column whose recorded row pair (p, q) are set rows, p an equation: p when q
// holds every other column of p with the same literal sign and not j, which bounds j through p;
// else -1.
int mipeli_paired_row_test(EliminationWork *w, int j);

// Turns row i with one live entry into a bound: 1 done, 0 not exactly one live entry, 3 out of
// memory, -1 - i infeasible.
int mipeli_singleton_row_bound(EliminationWork *w, int i);

// Removes a column whose bounds met (continuous at its value, integer as fixed). false when the
// push failed.
bool mipeli_remove_met_column(EliminationWork *w, int j);

// Whether writing integral column j through pivot row r (coefficient d, B gathered) keeps it
// integral; `row_form` is the row driver's stricter form.
bool mipeli_pivot_keeps_integrality(const EliminationWork &w, int j, int r, double d,
                                    bool row_form);

// The acceptance test of pivot (r, j) with A gathered for j and B for r.
PivotVerdict mipeli_accept_pivot(EliminationWork *w, int r, int j, double d, bool paired);

// The substitution of j through r (A gathered for j, B for r, C for r2 when r2 >= 0): -1
// infeasible, 3 out of memory, otherwise 0 or 1.
int mipeli_substitute_column(EliminationWork *w, int r, int j, double d, int r2);

// The row marks of the preparation and the candidate list of the column driver under the row
// limits S (all columns) and U (continuous ones) and the fill limit V.
void mipeli_mark_rows(EliminationWork *w);
std::vector<int> mipeli_order_candidates(EliminationWork *w, int limit_rows, int limit_continuous,
                                         int limit_fill);

// The next fill limit of the schedule: four times the last, at most 100 and the ceiling.
int mipeli_next_fill_limit(int limit, int ceiling);

// Inequality r becomes the equation it is at some optimum: its slack goes with its finite side;
// its columns take the class of columns locked by an equation (their locks changed).
void mipeli_make_equation(EliminationWork *w, int r);

// Whether an accepted pivot of net fill `fill` may go ahead under the limit: an integer column
// of range at least 2 is allowed a third more once the limit has passed 50.
bool mipeli_fill_allowed(const EliminationWork &w, int j, int fill, int limit);

// The two drivers; results kDriver*; the infeasibility flag is w->infeasible.
int mipeli_column_driver(EliminationWork *w, const std::vector<int> &candidates, int limit_fill,
                         int limit_rows, int limit_continuous);
int mipeli_row_driver(EliminationWork *w, int limit_fill);

#endif
