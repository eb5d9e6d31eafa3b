// The clique row extension of the clique pass: one set packing row ("clique row", class 3 or
// 15, mippresolve/mip_clique_fixing.h) worked against the other clique rows that share a column
// with it, its neighbours. In this order:
// 1. the neighbour census counts the columns each neighbour shares with the row and fixes the
//    literals that conflict through a neighbour holding complemented literals of the row (a
//    neighbour holding two of them makes the row an exact choice between those two);
// 2. the clique pair reductions (mippresolve/mip_clique_pair_reductions.h) work on the census's
//    neighbour rows that can take part in one; the columns they remove join the fixed list, and
//    when they change the model the call ends;
// 3. otherwise the greedy covering covers the row's literals by neighbour rows, one row per
//    cover step;
// 4. the finales extend the row by the literals that lie in every cover row, or fix them when
//    the row is an equation, and delete the rows that became redundant;
// 5. last, the row, when it is an equation, may shorten the neighbour that covered most of it
//    (mippresolve/mip_clique_substitution.h).
//
// Neighbours are slots of the clique pass's clique index (index mode) or rows found through
// the column-wise copy (matrix mode). Every array the call uses is the pass's, zero on entry and
// zero again on return; the call allocates nothing of its own.
#ifndef PRESOLVE_MIP_CLIQUE_EXTENSION_H
#define PRESOLVE_MIP_CLIQUE_EXTENSION_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tags of the extension's fixings on the stack's call-site trail: the census, the covering's
// tie scan, the multi-row finale and the fixings after a containment; the opposite literals of
// a cover step; the equation finale over two cover rows.
constexpr int kCliqueExtensionFixTag = 411;
constexpr int kCliqueCoverOppositeTag = 412;
constexpr int kCliqueEqualityFinaleTag = 413;

// The clique index of the clique pass, as its arrays. entries[slot] is a row (0 or more), the
// complement ~r of a row r of class 6 for one of its two-literal cliques (valid while r is
// below the row count), or a dead marker below -row count. A contained cover row's slot and a
// shortened neighbour's slot turn dead, so `entries` is written.
struct MipCliqueIndexView {
  int slot_count = 0;
  int *entries = nullptr;
  const int *slot_of_row = nullptr;  // per row, 1 + its slot, 0 for none
  const int *col_start = nullptr;    // per column + 1: the column's run in col_slots
  const int *col_slots = nullptr;
};

struct MipCliqueExtensionArgs {
  int row = -1;
  MipCliqueIndexView index;
  int *lit_mark = nullptr;     // per column
  int *share_count = nullptr;  // per slot (index mode) or per row (matrix mode)
  int *col_scratch = nullptr;  // per column
  int *row_scratch = nullptr;  // per row
  int *work = nullptr;         // work_room ints, see mipgub_extension_work_needed
  int work_room = 0;
  int deferred = 0;  // the pass's second look: fixings are listed, not made
  int use_matrix = 0;
  // The fixed columns: plain column numbers, or in deferred mode -(j + 1) for column j at its
  // lower bound and +(j + 1) at its upper bound, one entry per column. The list has room for
  // every column; behind it, from position column count on, lies the cover-row list (a room of
  // row count ints).
  int *fixed_list = nullptr;
  int *fixed_count = nullptr;   // reset on entry unless deferred
  int *rewrite_flag = nullptr;  // set when the row matched a neighbour for the shortening
  int *merged_flag = nullptr;   // set when literals were added to the row
};

// The ints of work space the call needs for row i: its stored entries twice (their covering
// signs and the covered-entry list) plus one per neighbour the census may touch. A smaller
// work room makes the call return 0 at once.
int mipgub_extension_work_needed(const MipPresolveContext *ctx, const MipCliqueIndexView &index,
                                 int use_matrix, int i);

// Works clique row args.row against its neighbours. Returns 0 when the row is no clique row or
// nothing changed; 1 after fixings (listed ones in deferred mode), deleted rows, an extended row
// or any change of the pair reductions; 4 when a neighbour was shortened by the row; 3 when a
// fixing cannot be recorded; -1 when the model is infeasible; other codes of the pair
// reductions and of the row deletion above 2 unchanged.
int mipgub_extend_clique_by_neighbours(MipPresolveContext *ctx, PresolveStack *stack,
                                       PresolveCounters *counters,
                                       const MipCliqueExtensionArgs &args);

#endif
