// The reduction passes of the LP presolve and the routines they share: the row and column
// passes ("sp1"), the bound pass ("spb", two variants) and the dual pass ("sdb"). Every pass
// works on the driver's LpPresolveContext, pushes one record per reduction on ctx->stack and
// keeps the counters and the row activity sums current.
//
// Results: kPassNoChange, kPassChanged, kPassRepeat (changes of both kinds: run again),
// kPassNoMemory (a push failed; the reduction may be half applied, so the caller drops the
// stack), kPassInfeasible, kPassUnbounded. The column pass names the column that proves it:
// -1 - j when column j is infeasible, -1 - ncols - j when it is unbounded.
//
// "Infinite" is at or beyond +-1e30 for a bound the tests call stored, and +-1e28 elsewhere.
#ifndef PRESOLVE_LP_PASSES_H
#define PRESOLVE_LP_PASSES_H

#include <cstdint>
#include <vector>

#include "presolve/lp_presolve.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Removes column j at its lower bound (record kind 3). row_lower/row_upper: the rows that gave
// the bounds (-1 for none); with single_row (or when both are one row holding only j) the record
// says both bounds came from that row alone; row_x: a further row the postsolve reads. Returns 1,
// or 0 when the push failed.
int geneli_remove_column_at_value(LpPresolveContext *ctx, PresolveStack *stack, int j,
                                  PresolveCounters *counters, int row_lower, int row_upper,
                                  double old_lower, double old_upper, int single_row, int row_x);

// Record kind 5: column j eliminated through equation row p, with partner m (or -1) whose cost
// and bounds change with it. Returns 1, or 0 when the push failed.
int geneli_record_elimination(LpPresolveContext *ctx, PresolveStack *stack, int p, int j, int m);
// The same from lists: the live entries of row p, and those of column j and of m in rows other
// than p (m's list is read only when m >= 0).
int geneli_record_elimination_vectors(const LpPresolveContext *ctx, PresolveStack *stack, int p,
                                      int j, int m, const SparseVectorView &row,
                                      const SparseVectorView &column,
                                      const SparseVectorView &partner);

// Whether an elimination may copy a partner column of `length` live entries into its record: short
// ones always may, long ones while the stack's partner budget lasts, so that the records stay
// linear in the model's size.
bool geneli_partner_affordable(const PresolveStack *stack, int length);

// Eliminates one column of the two-column equation row p; 2 when it did, 0 when refused.
int geneli_doubleton_equation(LpPresolveContext *ctx, PresolveCounters *counters,
                              PresolveStack *stack, int p);

// The single-column reductions of column j after its rows changed.
int geneli_column_reductions(int j, LpPresolveContext *ctx, PresolveStack *stack,
                             PresolveCounters *counters);

// Settles rows[0..row_count-1] after columns were fixed: singleton equations fix their column
// (appended to fixed[*fixed_count]), doubleton equations with a singleton column eliminate it.
// A partner that keeps rows and is not marked in `listed` goes onto worklist[*work_count].
int geneli_process_touched_rows(LpPresolveContext *ctx, PresolveStack *stack,
                                PresolveCounters *counters, int row_count, const int32_t *rows,
                                int *fixed_count, int32_t *fixed, uint8_t *listed, int *work_count,
                                int32_t *worklist);

// Singleton columns candidates[0..count-1] of one row: parallel ones merge (record kind 8),
// dominated ones are fixed.
int geneli_singleton_column_group(LpPresolveContext *ctx, PresolveStack *stack,
                                  PresolveCounters *counters, int count, int32_t *candidates);

// Implied bounds of column j from its live rows and whether its own bounds bind. Returns 1 when
// an implied upper bound was found.
int geneli_column_bound_status(LpPresolveContext *ctx, int j, int *lower_binding,
                               int *upper_binding, double *implied_lower, double *implied_upper);

// Ordering of singleton columns by obj_sense * cost / coefficient (keys within 1e-10 equal),
// ties by column index: negative, zero or positive.
struct RatioKey {
  int32_t column;
  double ratio;
};
int geneli_compare_ratio(const RatioKey &a, const RatioKey &b);

// The row pass: visits every row. first_round and final restrict what it tries; with doubleton
// the two-column equations are eliminated and *doubleton_acted reports one.
int genpre_row_pass(LpPresolveContext *ctx, PresolveCounters *counters, int first_round, int final,
                    int doubleton, int *doubleton_acted);

// The column pass: crossing bounds, empty columns, column singletons, nearly fixed columns.
int genpre_column_pass(LpPresolveContext *ctx, PresolveCounters *counters, int first_round);

// The bound pass without a basis: fixes columns whose implied bounds meet.
int genpre_fix_forced_columns(LpPresolveContext *ctx, PresolveCounters *counters);

// The bound pass that keeps a basis: removes rows that force all their columns (record kind 12).
int genpre_forcing_rows(LpPresolveContext *ctx, PresolveCounters *counters);

// The dual pass: dual bounds from singleton columns, then columns with a fixed-sign reduced cost.
int geneli_dual_bounds_pass(LpPresolveContext *ctx, PresolveCounters *counters);

// The duplicate-column pass: parallel columns whose costs are in the same proportion merge
// (record kind 8), a dominated one is fixed at a bound, and classes left with one or two live
// columns get the single-column reductions. Returns 0, 1, 3, or a negative result (unbounded
// when a dominated column has no bound to be fixed at).
int geneli_duplicate_columns(LpPresolveContext *ctx, PresolveCounters *counters);

// The duplicate-row pass: equations parallel apart from their singleton columns are dropped,
// fix a singleton column, or one of a pair is rewritten as their difference (record kind 13).
// Leaves the row-wise copy compacted in column order and the column-wise copy rebuilt from it.
// Returns 0, 1, 3, or kPassInfeasible.
int geneli_duplicate_rows(LpPresolveContext *ctx, PresolveCounters *counters);

// The elimination pass: substitutes columns out through equality rows (record kind 5 with the
// row's removal, kind 2), fixes the column of a one-column equation (kinds 3 and 2). In
// restricted mode only one-entry columns are candidates and the allowances stay at their start.
// fill_limit caps the fill allowance. Returns 1 when a column was eliminated or fixed, 0 when
// none, 3 when a push failed (the model then holds a half-applied substitution: the caller drops
// it). *infeasible is set when a one-column equation forces its column outside its bounds.
int geneli_elimination_pass(LpPresolveContext *ctx, PresolveCounters *counters, int restricted,
                            int fill_limit, int *infeasible);
// The same, with the model screened first: when no equation has one or two live entries or two
// terms and no column the pass would test is implied free, every test of the pass would fail,
// and it returns at once with the results the whole pass gives.
int geneli_screened_elimination_pass(LpPresolveContext *ctx, PresolveCounters *counters,
                                     int restricted, int fill_limit, int *infeasible);

// The classes of parallel columns the duplicate-column pass treats: live linear columns with one
// non-empty pattern and proportional values, each class in the grouping's chain order. False
// when the grouping could not allocate its scratch.
bool geneli_parallel_column_classes(const LpPresolveContext *ctx,
                                    std::vector<std::vector<int>> *classes);
// The classes of equations parallel apart from their singleton entries (entries of linear
// columns with status 1): moves every row's singleton entries behind its others, in order, and
// stores their counts in *singletons; *reordered (when given) tells whether an entry moved.
// False when the grouping could not allocate its scratch.
bool geneli_parallel_row_classes(LpPresolveContext *ctx, std::vector<int> *singletons,
                                 std::vector<std::vector<int>> *classes, bool *reordered = nullptr);

#endif
