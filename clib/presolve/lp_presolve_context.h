// The working state every pass of the LP presolve receives, and its running counts.
#ifndef PRESOLVE_LP_PRESOLVE_CONTEXT_H
#define PRESOLVE_LP_PRESOLVE_CONTEXT_H

#include <cstdint>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata.h"
#include "zunka.h"

// Row flags of the working copy that belong to the LP presolve (the shared bits are in
// mipdata/bb_records.h; a deleted row carries kRowIgnored, a quadratic or nonlinear row, which
// the presolve never uses for bounds, kRowNonlinear).
constexpr int kRowTouched = 0x200;  // a column of the row was touched, for a caller's later pass
// Row class of a deleted row.
constexpr char kRowClassDeleted = 10;

struct SolverModel;
struct LpParamBlock;
struct PresolveStack;
struct QuadTermList;

// Rows or columns whose data changed since a pass last looked at them: a pass drains the queue
// instead of rescanning the whole matrix. Each index is queued at most once (its mark is set
// while it waits).
struct ChangeQueue {
  int32_t *items;  // ring of `capacity` entries
  uint8_t *queued;
  int32_t capacity;
  int32_t head;
  int32_t count;
};

// Queues index k unless it is waiting already.
inline void change_queue_push(ChangeQueue *q, int32_t k) {
  if (!q->items || q->queued[k]) return;
  q->queued[k] = 1;
  int32_t tail = q->head + q->count;
  if (tail >= q->capacity) tail -= q->capacity;
  q->items[tail] = k;
  ++q->count;
}
// The next queued index, or -1 when none waits.
inline int32_t change_queue_pop(ChangeQueue *q) {
  if (q->count == 0) return -1;
  const int32_t k = q->items[q->head];
  q->queued[k] = 0;
  if (++q->head == q->capacity) q->head = 0;
  --q->count;
  return k;
}

struct PresolveCounters {
  int32_t rows;
  int32_t cols;
  int32_t int_cols;
  int32_t bin_cols;  // always 0 in the LP presolve
  int32_t nnz;
  SolverModel *model;
  PackedTimeStamp start;  // start of the solve
  // Seconds from `start` the MIP presolve may take (negative: none), for the passes that ask
  // whether to stop on their way (mippre_stop_check).
  double time_limit = -1;
};

struct LpPresolveContext {
  double *lower;  // per column; a removed column keeps its value here
  double *upper;
  double *rhs;  // per row
  double *costs;
  int32_t *col_status;  // live nonzeros of the column; -1 once removed
  BbLpData lp;
  const char *col_types;  // absent: every column continuous
  int32_t *col_basis;     // present in basis mode 0 only
  int32_t *row_basis;
  int32_t *row_slack;  // one-based slack column of the row, 0 for none
  int32_t *slack_row;  // one-based row of a slack column
  ChangeQueue changed_rows;
  ChangeQueue changed_cols;
  PresolveStack *stack;
  QuadTermList *new_quadratic_terms;  // objective terms the quadratic substitution made
  const LpParamBlock *params;
  int32_t basis_flag;
  int32_t level;
};

#endif
