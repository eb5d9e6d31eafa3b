// The undo log of the presolves: every reduction pushes one record holding what is needed to
// carry a solution of the reduced model back to the original. A record is a run of ints and a
// run of doubles; its last int is its kind, and the counts stored beside the kind let a reader
// walking down from the top find the record's start, so records carry no length header.
// Records are only pushed; replay reads them without changing the tops.
//
// Two vocabularies of kinds share the stack type; one stack holds records of one of them.
// LP kinds (ints, lowest first | doubles):
//   2  row i removed:            i, 2 | -
//   3  column j removed at x:    r_1..r_k, rowU, rowL, k or ~k, rowX, j, 3
//                                | a_1..a_k, oldLower, oldUpper, c_j, x
//   5  column j eliminated through equation row i [with j2]:
//                                p_1..p_a, q_1..q_(n-1), [s_1..s_(n2-1), n2], a, n, j, j2 or -1, i,
//                                5 | alpha_1..alpha_a, beta_1..beta_(n-1),
//                                  [gamma_1..gamma_(n2-1), c_j2, up_j2, low_j2], c_j, rhs_i, up_j,
//                                  low_j
//   6  column map:               orig(0)..orig(n'-1), n', 6 | -  (pushed below the row map)
//   8  j2 absorbed into j1:      j2, j1, 8 | c_j2, low_j2, up_j2, low_j1, up_j1, f
//   11 row map:                  orig(0)..orig(m'-1), m', 11 | -
//   12 forcing row i [and i2]:   cols of i (a), [cols of i2 (c), c], a, i2 or -1, i, 12
//                                | their coefficients in the same order
//   13 row B into row A by f:    v_1..v_m, m, A, B, column, 13 | f
//   14 slack j of row i:         sign, i, j, 14 | -
//   15 slack j back into row i:  sign, i, j, 15 | a_ij, bound
//   16 quadratic column j eliminated through row i (term with partner p, coefficient q):
//                                cols of i (b), other rows of j (n-1), b, n, j, p, i, 16
//                                | their coefficients, q, c_j, rhs_i, up_j, low_j
// ~k (= -k - 1) marks a column whose both bounds came from one row holding only this column.
// MIP kinds (mippresolve/mip_records.h):
//   3  j fixed at x:             j, 3 | x
//   4  j fixed at integer v:     v, j, 4 | -
//   5  j from an equation:       i_1..i_m, m, intflag, j, 5 | a_1..a_m, a_j, rhs, low_j, up_j
//   9  j shifted by delta:       j, 9 | delta
//   10 x_j = a + b x'_j:         j, 10 | a, b
#ifndef PRESOLVE_PRESOLVE_STACK_H
#define PRESOLVE_PRESOLVE_STACK_H

#include <cstdint>

struct SolverModel;
struct LpPresolveContext;
struct PresolveCounters;
struct BbLpData;
struct ChangeQueue;

enum PresolveRecordKind : int32_t {
  kRecRowRemoved = 2,
  kRecColumnAtValue = 3,
  kRecElimination = 5,
  kRecColumnMap = 6,
  kRecParallelColumn = 8,
  kRecRowMap = 11,
  kRecForcingRow = 12,
  kRecRowCombination = 13,
  kRecSlackAdded = 14,
  kRecSlackRemoved = 15,
  kRecQuadraticElimination = 16,
};

struct PresolveStack {
  int32_t *int_items;  // owned
  int32_t int_capacity;
  int32_t int_top;
  double *double_items;  // owned
  int32_t double_capacity;
  int32_t double_top;
  int32_t *row_nl_counts;  // per row, nonlinear entries still present; not owned
  int32_t *nl_rows;        // scratch list of one column's nonlinear rows; not owned
  SolverModel *model;
  int32_t orig_ncols;  // a column index at or above this names an appended column
  int32_t reduced_ncols;
  int32_t orig_nrows;
  double solved_objective;  // when the presolve settled the whole model
  double *appended_values;  // owned: values, then reduced costs, of the appended columns
  int32_t *appended_basis;  // owned
  int32_t appended_count;
  double *eval_work;    // owned: work of the reduced model's evaluation callbacks
  int32_t *back_maps;   // owned: row and column back-maps of the reduced model
  void *work_lists[2];  // not owned: index lists and point caches of the evaluation
  int32_t basis_mapped;
  int32_t presolve_status;  // -1 infeasible, -2 unbounded, 0 or more otherwise
  int32_t presolve_level;
  double obj_sense;  // 1 minimise, -1 maximise
  int32_t linear_only;
  int32_t nonlinear_route;
  int32_t *col_marks;  // not owned; MIP presolve: 0x40 = a record refers to the column
  // Entries of partner columns that eliminations may still copy into their records. Without a
  // cap, a column meeting every row makes the stack grow with the square of the model.
  int64_t partner_budget;
};

// Sets up a zeroed record with n zero-filled ints and doubles (none for n <= 0). Returns 1, or
// 0 with the record zeroed when memory runs out.
int mippresl_create_stack(PresolveStack *stack, int n);
// Resizes the int (double) side to exactly n entries when n exceeds its top, also downward.
// Returns 1, or 0 with the side unchanged when memory runs out.
int mippresl_stack_reserve_ints(PresolveStack *stack, int n);
int mippresl_stack_reserve_doubles(PresolveStack *stack, int n);
// Advances the side by k entries and returns the first new slot, or null (side unchanged) when
// memory runs out. A full side grows to k + (3 * capacity + 2) / 2 entries.
int32_t *mippresl_stack_push_ints(PresolveStack *stack, int k);
double *mippresl_stack_push_doubles(PresolveStack *stack, int k);
// Pushes a record of ki ints and kd doubles: both sides are made large enough before either
// advances, so a failure (false) leaves the stack as it was.
bool presolve_push_record(PresolveStack *stack, int ki, int kd, int32_t **ints, double **doubles);
// Frees every array the stack owns and zeroes the record.
void mippresl_free_stack(PresolveStack *stack);

// The ints and doubles of the LP record whose kind is the int just below `top`. False for a kind
// outside the LP vocabulary or a record that would reach below the bottom.
bool presolve_lp_record_size(const int32_t *ints, int top, int *ni, int *nd);

// What a removal of a column at a value changes. objective_tol: the objective row loses the
// column's term only when |c| exceeds it (negative: always). The queues may be null.
struct ColumnDrop {
  BbLpData *lp;
  double *rhs;
  int32_t *col_status;
  const PresolveStack *stack;  // its nonlinear row counts, when it has them
  PresolveCounters *counters;  // may be null
  ChangeQueue *changed_rows;
  ChangeQueue *changed_cols;
  double objective_tol;
};
// Takes column j with cost c out of the model at value x, the record being pushed already: the
// objective row and constant, the nonlinear row counts of a nonlinear column, its status (-1),
// and for each listed entry (rows[k], coefs[k]) of a live row other than skip_row the row's
// right-hand side and term counts, and the nonzero counter.
void presolve_drop_column(const ColumnDrop &drop, int j, double x, double c, int count,
                          const int32_t *rows, const double *coefs, int skip_row);

// A sparse vector handed to the pushers: `count` entries of (index, value).
struct SparseVectorView {
  int32_t count;
  const int32_t *index;
  const double *value;
};

// LP record pushers. Each returns 1, or 0 when a push failed (the stack is then unchanged).
// Row i leaves the model (kind 2): its class becomes deleted; with `adjust` every live column
// of the row loses one active entry and the nonzero count drops per entry; the rows count
// drops when counters are given.
int geneli_record_row_removal(int row, LpPresolveContext *ctx, PresolveStack *stack,
                              PresolveCounters *counters, int adjust);
// Column j leaves the model at its lower bound (kind 3), listing its live entries from the
// column-wise copy except the pivot row, which is listed last with `pivot_coef`, is left out of
// the right-hand-side update and is flagged stale.
int geneli_remove_column_with_row(LpPresolveContext *ctx, PresolveStack *stack, int column,
                                  PresolveCounters *counters, int row_lower, int row_upper,
                                  double old_lower, double old_upper, int flag, int row_x,
                                  int pivot_row, double pivot_coef);
// The same with the column's entries taken from `vector`.
int geneli_remove_column_from_vector(LpPresolveContext *ctx, PresolveStack *stack, int column,
                                     const SparseVectorView &vector, PresolveCounters *counters,
                                     int row_lower, int row_upper, double old_lower,
                                     double old_upper, int flag, int row_x);
// Row B combined into row A with factor f (kind 13), after `count` copied ints.
int geneli_record_row_combination(PresolveStack *stack, int row_a, int row_b, int column,
                                  double factor, int count, const int32_t *ints);
// A forcing row (kind 12) listing the live entries of the row (and of row2 when >= 0).
int geneli_record_forcing_row(const LpPresolveContext *ctx, PresolveStack *stack, int row,
                              int row2);
// A forcing row given by its entries (kind 12): those with a nonzero coefficient and a live
// column are listed.
int geneli_record_forcing_pair(const LpPresolveContext *ctx, PresolveStack *stack, int row,
                               int count, const int32_t *columns, const double *coefs);

// Column j of a quadratic objective eliminated through equation row i (kind 16): the row's live
// entries (j among them), then j's entries in its other live rows, then the coefficient of the
// quadratic term pairing j with `partner`, j's cost, the row's rhs and j's bounds.
int geneli_record_quadratic_elimination(const LpPresolveContext *ctx, PresolveStack *stack, int row,
                                        int column, int partner, double partner_coef);

#endif
