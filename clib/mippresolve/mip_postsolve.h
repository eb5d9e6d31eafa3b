// The MIP postsolve: a point of the reduced model carried back to the caller's columns by
// replaying the MIP presolve's record stack from its newest record down to its oldest. The
// replay walks copies of the stack's tops, so one stack can be replayed for every incumbent.
//
// Records the replay reads (ints from the bottom of the record up | doubles), beside those of
// mippresolve/mip_records.h and mippresolve/mip_removal.h:
//   2  marker:                         2 | -
//   6  reduced column k is column c_k: c_0..c_(m-1), m, 6 | -    (c_k negative: none)
//   7  caller's bound changed in place: j (lower) or ~j (upper), 7 | old bound
//   8  j1, j2 merged into u = f x_j1 + x_j2:
//                                      j1, j2, u or ~u, 8 | low1, up1, low2, up2, f
//                                      (~u: integer columns, whose bounds use the int sentinels)
//   11 column scaled, x' = x / s:      j, 11 | s
//   14 columns and binary literals aggregated:
//                                      (column, literal) x m, m, 14 | (v, w) x m
//                                      (literal: one-based column, negative for the complement;
//                                      the pair nearest the top holds the aggregate)
// A column index at or above the stack's orig_ncols names an appended column, whose value lives
// in appended_values.
#ifndef PRESOLVE_MIP_POSTSOLVE_H
#define PRESOLVE_MIP_POSTSOLVE_H

#include <cstdint>

#include "presolve/presolve_stack.h"

struct SolverModel;

enum MipPostsolveKind : int32_t {
  kMipRecMarker = 2,
  kMipRecColumnMap = 6,
  kMipRecCallerBound = 7,
  kMipRecMerged = 8,
  kMipRecScale = 11,
  kMipRecAggregate = 14,
};

// The ints (*ni) and doubles (*nd) of the record whose kind stands at ints[top - 1]; false for a
// kind outside the vocabulary or a count that is negative.
bool mippre_record_size(const int32_t *ints, int top, int *ni, int *nd);

// Writes into `full` (orig_ncols values) the point of the caller's model that `reduced`
// (reduced_ncols values; null only for a stack without a column map) stands for. `full` and
// `reduced` may be the same array only for a stack without a column map, which clears `full`
// before placing the reduced values. With `model` the caller's bounds changed in place (kind 7)
// are put back; without it those records are skipped, so a stack is replayed without the model
// for every incumbent and with it once, at the end of the solve.
//
// Returns 0; ZKERR_INTERNAL_ERROR at a record that is not valid (a kind outside the MIP
// vocabulary, a record reaching below the bottom, a column outside the columns), where the
// replay stops with the values placed so far; or the error of a bound that could not be put
// back, after the rest of the replay ran.
int mippre_postsolve(const PresolveStack &stack, SolverModel *model, double *full,
                     const double *reduced);

#endif
