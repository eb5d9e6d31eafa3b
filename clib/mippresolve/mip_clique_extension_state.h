// The state one call of the clique row extension (mippresolve/mip_clique_extension.h) shares
// between its stages: the census and the tail, the greedy covering
// (mippresolve/mip_clique_cover_greedy.h) and the finales. Private to those modules.
//
// Marks, all zero outside the call:
// - lit_mark[j] for a column j of the row: ~k (k its position in the row) while its literal is
//   uncovered, the number t of the cover step that covered it once covered; the finales give
//   the columns of the first cover row further values (presolve/mip_clique_finales.cpp).
// - share_count[e] for a touched neighbour e: the row's uncovered literals it holds (after the
//   census: every column it shares with the row, whatever the signs).
// - row_scratch[r]: 1 + the neighbour of row r, set by the census for the opposite-literal test
//   and cleared before the reduction step.
// - entry_info[k]: 0 after the start, the covering sign of entry k (+-1, +-2 when an equation
//   lying in the row covered it), or the kind of an uncovered literal in the finales.
// - col_scratch: the covering's candidate literals; zero again when the covering hands over.
#ifndef PRESOLVE_MIP_CLIQUE_EXTENSION_STATE_H
#define PRESOLVE_MIP_CLIQUE_EXTENSION_STATE_H

#include <vector>

#include "mippresolve/mip_clique_extension.h"

// The result of mipgub_cover_clique_row when the finales take over.
constexpr int kCliqueCoverFinales = 100;

// A cover step: the literals it covered, its cover row (as listed), its number and its slot.
struct CliqueCoverStep {
  int count = 0;
  int row = -1;
  int step = 0;
  int slot = -1;
};

// What the stages of one clique row extension share. The census fills the first block, the
// covering the second; all marks are zero on entry of the extension and on its return.
struct CliqueExtensionState {
  MipPresolveContext *ctx = nullptr;
  PresolveStack *stack = nullptr;
  PresolveCounters *counters = nullptr;
  int row = -1;   // the GUB row
  int sign = 1;   // its sign factor
  int len = 0;    // its stored length in the row-wise copy; entry k is start[row] + k
  int start = 0;  // start[row] when the call began (the covering and finales move no storage)
  int slot_count = 0;
  int *entries = nullptr;  // the CliqueIndex (index mode); a deleted cover row's slot turns dead
  const int *slot_of_row = nullptr;
  const int *col_start = nullptr;
  const int *col_slots = nullptr;
  int use_matrix = 0;
  int deferred = 0;        // the clique pass's second look: fixings are only listed
  int *touched = nullptr;  // the touched neighbours (slots, or rows in matrix mode)
  int touched_count = 0;
  int *lit_mark = nullptr;         // per column: ~k for uncovered entry k of the row, else its step
  int *share_count = nullptr;      // per slot (per row in matrix mode)
  int *col_scratch = nullptr;      // per column: +-k, a candidate's sign and its cover rows so far
  int *row_scratch = nullptr;      // per row
  int *entry_info = nullptr;       // per entry of the row: its covering sign (2 for an equality's)
  int *covered_entries = nullptr;  // len ints for the restarts, or null (no restarts)
  int *cover_rows = nullptr;       // the cover-row list, or null
  int cover_room = 0;              // its room (at least touched_count + 1 ints)
  int *fixed_list = nullptr;       // the columns fixed (codes +-(j + 1) when deferred)
  int *fixed_count = nullptr;
  int *merged_flag = nullptr;
  int *rewrite_flag = nullptr;
  int *work = nullptr;  // what is left of the work space, for the callees
  int work_room = 0;
  int selection_cap = 0;  // no neighbour sharing this many literals or more is selected
  int fixed_flag = 0;
  int extra = 0;           // 3 once the tail shortened a neighbour
  int active_entries = 0;  // entries of the row with a live column and a nonzero coefficient
  // Written by the covering, read by the finales and the tail.
  int steps = 0;            // cover steps made; cover_rows[t - 1] is the row of step t
  int alternatives = 0;     // further second rows listed from cover_rows[1] on
  int equality_covers = 0;  // cover equations lying wholly in the row
  int partner = -1;
  CliqueCoverStep best;         // the step that covered the most literals
  std::vector<int> candidates;  // the partner's columns outside the row
};

// Fixes the literal of column c (coefficient a in a row of sign factor row_sign) to 0, as every
// stage of the extension does: the column is removed with its record (`walk` and `tag` as for
// mippresl_remove_fixed_column), its lit_mark cleared and c listed. In deferred mode the fixing
// is only listed, as -(c + 1) for x_c = 0 or c + 1 for x_c = 1, once per column. Sets the fixed
// flag. 0, 3 when the stack cannot grow, -1 when the column's bounds (or an earlier listing)
// exclude the value.
int mipgub_extension_fix_literal(CliqueExtensionState *st, int c, double a, int row_sign, int tag,
                                 int walk);

// Clears lit_mark over the row's stored entries and share_count over the touched list.
void mipgub_extension_clear_marks(CliqueExtensionState *st);

// The finales and then the tail, once the covering made one cover step or more; the result of
// the extension.
int mipgub_clique_extension_finales(CliqueExtensionState *st);

#endif
