// The edits of the MIP presolve that take a column or a row out of the working model: dropping
// a column at a value, removing a column at its bound or a fixed integer column with its
// record (optionally following the fixing through the conflict graph and through the set
// packing rows it forces), deleting a row, and recording that one binary column equals another
// or its complement.
//
// Conventions shared by the MIP reductions of this layer. Result codes: 0 nothing changed, 1
// something changed, 2 a column or row was eliminated, 3 out of memory, -1 the model is
// infeasible, -2 it is unbounded; a negative result or one above 2 is final. Column queue: a
// caller-owned list with a caller-owned count; with the once flag a column is appended only while
// its col_class is positive and appending negates it, so that it enters once; without it every
// column is appended; nothing is queued without a list. The counters are lowered by exactly what
// is taken out; every column removal pushes the record that gives the column its value back.
#ifndef PRESOLVE_MIP_REMOVAL_H
#define PRESOLVE_MIP_REMOVAL_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The MIP record of a binary column tied to a kept one: k, c (or ~c for its complement), 13.
constexpr int32_t kMipRecBinaryLink = 13;

// Takes column j out at x without a record: its graph edges, the objective row and constant
// (the objective row is marked for recomputation when the cost is nonzero), its status and its
// rows' right-hand sides and term counts follow; only the nonzero counter is lowered.
void mippresl_drop_column_at_value(MipPresolveContext *ctx, PresolveStack *stack, int j, double x,
                                   PresolveCounters *counters);

// A continuous column whose bounds met removed at its lower bound (kind 3). 1, or 0 when the
// stack cannot grow.
int mippresl_remove_column_at_value(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                    PresolveCounters *counters);

// A fixed integer column removed at its lower bound (kind 4, or kind 3 beyond the integer
// range); a removed column returns 1 at once. With `propagate` set and a cost above 1e-10 in
// magnitude, a column fixed at 0 or 1 first fixes up to 100 of the binary columns its literal
// conflicts with, which are then removed in turn; with propagate positive a set packing row
// (class 3 or 15) left with no slack by the fixing fixes its other columns, which are removed in
// turn. `tag` names the call site (the recursive calls pass 10 tag and 501). 1, or 0 when the
// stack cannot grow (columns already fixed stay fixed).
int mippresl_remove_fixed_column(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                 PresolveCounters *counters, int propagate, int tag);

// Deletes row i: it becomes class 10 and ignored, its live columns lose an active row (and are
// reclassified by their remaining rows), the row and nonzero counters drop. With `process` each
// column left with one active row goes through the singleton-column reduction (the work list of
// work_length entries is its scratch), and removed columns are queued. 0, or the first final
// result of that reduction.
int mippresl_delete_row(int i, MipPresolveContext *ctx, PresolveCounters *counters, int process,
                        int work_length, int *work, int *count, int *queue, int once);

// Records that the removed binary column c (given as c, or as ~c when it is the complement of
// k) equals the kept column k: c's graph edges go and both columns are marked recorded. 1, or 0
// when the stack cannot grow.
int mippresl_record_binary_link(MipPresolveContext *ctx, PresolveStack *stack, int c, int k);

// Appends column k to the caller's queue under the queue convention above.
void mippresl_queue_column(MipPresolveContext *ctx, int *queue, int *count, int k, int once);

#endif
