// Coefficient reduction on pairs of forcing rows of binaries. Read over literals (x, or 1 - x
// for an entry whose coefficient has the sign opposite to the inequality's), a forcing row is
//   n l_z + l_1 + ... + l_n <= n   (n >= 2):
// its large literal l_z at 1 forces the unit literals to 0. Two forcing rows A and B of a
// column that share at least two literals (each with the same reading in both rows) tighten one
// another:
// - when B's large literal is a unit literal of A and A's large literal is not shared, B forbids
//   that all of A's unit literals are 1, so A becomes (n - 1) l_z + ... <= n - 1 (and likewise
//   with the rows' parts exchanged);
// - when both rows have the same large literal, the unit literals B shares with A are forced by
//   A already and leave B, whose large weight and right-hand side drop by their number.
// Inequalities only: an equation would change its set of points. The changed row becomes of
// class 2 and is used up for the rest of the pass.
#ifndef PRESOLVE_MIP_FORCING_ROW_PAIRS_H
#define PRESOLVE_MIP_FORCING_ROW_PAIRS_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// Scratch kept by the caller for one pass.
struct MipForcingPairWork {
  std::vector<int8_t> row_shape;  // per row: 0 not read yet, 1 a forcing row, -1 not one
  std::vector<int32_t> marks;     // per column: the literal sign (+-1) in the current row A, +-2
                                  // for its large literal
  std::vector<int32_t> rows;      // the forcing rows of the current column
  int dropped = 0;                // entries set to 0 in this pass (the matrices need compacting)
};

// Sizes the scratch for the working copy of `ctx`.
void mippre_forcing_pairs_begin(const MipPresolveContext *ctx, MipForcingPairWork *work);

// The pairs of the forcing rows of column P that neither a step of the pass has used up (the
// `row_done` flags, which a changed row joins). Returns 1 when a row changed, else 0.
int mippre_forcing_row_pairs(MipPresolveContext *ctx, PresolveCounters *counters, int P,
                             std::vector<uint8_t> *row_done, MipForcingPairWork *work);

#endif
