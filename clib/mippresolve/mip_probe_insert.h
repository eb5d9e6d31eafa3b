// New entries of the probing pass's strengthening steps: a column joins a row in both copies of
// the working matrix. Room is made first for every vector an insertion touches, so that either
// all of a batch goes in or nothing changes; the insertion keeps both copies sorted and drops the
// dead entries of the two vectors it touches.
#ifndef PRESOLVE_MIP_PROBE_INSERT_H
#define PRESOLVE_MIP_PROBE_INSERT_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// Free slots left at the end of the copy's storage.
int mipprobe_free_slots(const SparseMatrix *m);

// Makes `count` free slots in column k of the column-wise copy and one in each of the `count`
// rows listed. False when a copy lacks the room (the slots made so far stay free).
bool mipprobe_reserve_entries(MipPresolveContext *ctx, int k, const int *rows, int count);

// Writes coefficient a of column k into row r of both copies, in order, with the slots
// reserved. The caller keeps the counts and the row's sums.
void mipprobe_insert_entry(MipPresolveContext *ctx, int k, int r, double a);

// A literal of a 0/1 column: x_c, or its complement 1 - x_c.
struct ProbeLiteral {
  int column;
  bool positive;
};

// Adds the literals `add`, absent from it, to set packing row r, whose literals' coefficients
// are `sign` (-1 for a row of the complements): x_c with coefficient sign, 1 - x_c with -sign and
// the right-hand side lowered by sign. The row turns stale. False when the copies lack room
// (nothing changed).
bool mipprobe_add_literals(MipPresolveContext *ctx, PresolveCounters *counters, int r, double sign,
                           const std::vector<ProbeLiteral> &add);

#endif
