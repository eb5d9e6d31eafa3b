// Aggregated bound rows of the MIP presolve against the cliques of the clique pass. An
// aggregated bound row (class 6) bounds a sum of unit binaries by a multiple of one big binary
// y: written over the literals that use up its room (x_j for a positive coefficient of the
// row's orientation, 1 - x_j for a negative one) it reads  sum_units L_j + w L_y <= Z  with
// Z = w, so L_y = 1 leaves the units no room and every unit literal conflicts with L_y. A
// clique that holds y and other columns of the row then fixes a column, fixes the row's columns
// and deletes the row (equations), or takes the clique's units out of the row with w lowered by
// their number.
//
// The clique index (per call of the clique pass): slot s holds a packing row (class 3 or 15,
// entries[s] >= 0), ~k for a two-literal clique of aggregated bound row k (its big binary and
// its unit binary of the clique's turn; the cliques of one row are consecutive), or a dead
// marker below -nrows once the clique is used up. Column j's cliques are
// col_slots[col_start[j]] to col_slots[col_start[j + 1] - 1].
#ifndef PRESOLVE_MIP_CLIQUE_BOUND_ROWS_H
#define PRESOLVE_MIP_CLIQUE_BOUND_ROWS_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_gub_rows.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of this module's fixings on the stack's call-site trail.
constexpr int kAggregatedRowFixingTag = 4331;

struct CliqueIndex {
  int nrows = 0;
  std::vector<int> entries;
  // Per row: 1 + the slot of a packing row's clique, or of the first two-literal clique of an
  // aggregated bound row; 0 for other rows.
  std::vector<int> slot_of_row;
  std::vector<int> col_start;  // per column + 1
  std::vector<int> col_slots;

  bool live(int slot) const { return entries[slot] >= -nrows; }
  int row_of(int slot) const {
    const int e = entries[slot];
    return e >= 0 ? e : ~e;
  }
  // Marks the clique of `slot` used up.
  void kill(int slot) {
    if (live(slot)) entries[slot] = -(nrows + 2 + row_of(slot));
  }
  // Marks every two-literal clique of aggregated bound row k used up.
  void kill_pair_cliques(int k);
};

// The literals of the clique in `slot` as the model stands: a packing row read through the
// checked reader, a two-literal clique from its aggregated bound row read afresh (the row must
// still have that form and the unit of the clique's turn must still list the slot). False when
// the clique is dead or cannot be read so.
bool mipgub_clique_literals(const MipPresolveContext *ctx, const CliqueIndex &index, int slot,
                            std::vector<GubLiteral> *out);

// The per-column and per-slot scratch of the routine below, zero between calls, and the columns
// the last call fixed.
struct CliqueBoundRowWork {
  std::vector<int> mark;        // per column
  std::vector<int> slot_count;  // per slot
  std::vector<int> slot_list;
  std::vector<int> fixed;
  std::vector<int> queue;  // columns the deletion of a row removed
  std::vector<int> row_work;
};

void mipgub_clique_bound_work_setup(const MipPresolveContext *ctx, const CliqueIndex &index,
                                    CliqueBoundRowWork *work);

// Confronts aggregated bound row k with the cliques that hold its big binary and another of its
// columns, acting on the first clique that allows it. Returns 0 nothing done, 1 columns fixed
// (listed in work->fixed) or k deleted, 2 coefficients of k changed, kPassNoMemory, or
// kPassInfeasible when a fixing meets a column removed at the other value.
int mipgub_tighten_aggregated_row(MipPresolveContext *ctx, PresolveStack *stack,
                                  PresolveCounters *counters, CliqueIndex *index, int k,
                                  CliqueBoundRowWork *work);

#endif
