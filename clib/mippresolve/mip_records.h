// The record pushers that the MIP presolve shares with the elimination steps of its passes, in
// the MIP vocabulary of the record stack (presolve/presolve_stack.h). Each one that takes a
// column out or replaces it also removes the column's edges from the conflict graph and marks
// the columns its record names (0x40 in the stack's col_marks, when the stack has them), so that
// later reductions know which columns the postsolve reads.
//
// A failed push leaves the stack as it was; the context may then hold a half-made reduction, so
// the caller ends the presolve (out of memory) and frees the stack.
#ifndef PRESOLVE_MIP_RECORDS_H
#define PRESOLVE_MIP_RECORDS_H

#include <cstdint>

#include "mipdata/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

// The MIP record kinds these push.
enum MipRecordKind : int32_t {
  kMipRecFixed = 3,
  kMipRecFixedInteger = 4,
  kMipRecSubstitution = 5,
  kMipRecShift = 9,
  kMipRecTransform = 10,
};

// The col_marks bit of a column that a record names.
constexpr int32_t kColRecorded = 0x40;

// Column j shifted by delta (kind 9); sets the context's changed flag. Returns 1, or 0 when the
// push failed.
int mippresl_record_shift(MipPresolveContext *ctx, PresolveStack *stack, int j, double delta);

// Takes column j out at value x without a record: its graph edges go, then the objective row,
// constant, status and the rows of the entries of `column` (right-hand sides, term counts) and
// the nonzero counter of `counters` (may be null) follow.
void mippresl_elim_drop_column_at_value(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                        double x, PresolveCounters *counters,
                                        const SparseVectorView &column);

// Column j removed at its lower bound (kind 3 with the value). Returns 1, or 0 when the push
// failed (nothing changed then).
int mippresl_elim_remove_column_at_value(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                         PresolveCounters *counters,
                                         const SparseVectorView &column);

// A fixed integer column removed at its lower bound: kind 4 with the integer bound, or kind 3
// when the value lies beyond the range of the integer bounds (or the column has none); the
// integer and binary counters drop with it. A removed column is left alone. Returns 1, or 0 when
// the push failed (nothing changed then).
int mippresl_elim_remove_fixed_column(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                      PresolveCounters *counters, const SparseVectorView &column);

// Column j written from the equation sum a_k x_k + a_j x_j = rhs whose other entries `equation`
// holds (kind 5, integer flag 0); j's bounds are lower and upper. Returns 1, or 0 when the push
// failed.
int mippresl_record_substitution(MipPresolveContext *ctx, PresolveStack *stack, double lower,
                                 double upper, double rhs, const SparseVectorView &equation, int j,
                                 double a_j);

// Column j written from row i of the row-wise copy, a_ij its coefficient there (kind 5 with the
// caller's integer flag): the row's other live entries are listed; with `costs` each listed
// column's cost becomes c_k - a_ik c_j / a_ij; with `adjust` each listed column loses one active
// row and the nonzero counter one entry. Returns 1, or 0 when the push failed (nothing changed
// then).
int mippresl_record_column_from_row(MipPresolveContext *ctx, PresolveStack *stack, double *costs,
                                    int adjust, int i, int j, double a_ij,
                                    PresolveCounters *counters, int int_flag);

// Replaces column j by x_j = a + b x'_j (kind 10; b != 0): the rows' right-hand sides and the
// column's coefficients in both copies (each row turns stale and of class 9), its bounds, its
// integer bounds, its cost and the objective constant. Returns 0, or 3 when the push failed
// (nothing changed then).
int mippresl_transform_column(MipPresolveContext *ctx, PresolveStack *stack, int j, double a,
                              double b);

#endif
