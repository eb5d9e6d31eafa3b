// Reading set packing and set covering rows of the MIP presolve as literals, and the edits the
// clique merging and cover row passes make to them.
//
// A packing row (class 3, or 15 for its complements) says that at most one of its literals is
// 1, exactly one for an equation; a cover row (class 4, or 22 in the mirrored orientation) says
// that at least one is. The literal of an entry (column j, coefficient a) of a row of
// orientation o is x_j when o * a > 0 and 1 - x_j otherwise. The classes are those of the last
// classification, so a row is read again before it is used: only a row whose live entries are
// free unit binaries with coefficients +-1 and whose right-hand side still says "one" counts.
//
// The passes write rows in the column-wise copy only, and every entry they add takes the slot
// that a row deleted in the same step holds in that column, so such a write needs no room; a
// write without donors takes free slots reserved before it. At the end of a pass that changed
// something both copies are rebuilt (mipgub_rebuild_copies).
#ifndef PRESOLVE_MIP_GUB_ROWS_H
#define PRESOLVE_MIP_GUB_ROWS_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// A literal of a row: column `col`, sign +1 for x_col and -1 for 1 - x_col.
struct GubLiteral {
  int col;
  int sign;
};

bool mipgub_is_packing_class(int row_class);
bool mipgub_is_cover_class(int row_class);

// -1 for a row of class 15 or 22, +1 otherwise.
int mipgub_literal_orientation(const BbLpData *lp, int i);

// The literals of live row i (deleted and nonlinear rows have none), in stored order, over its
// entries with a nonzero coefficient and a column that is not removed. False when row i is not a
// packing row (`cover` false) or a cover row (`cover` true) as it stands: an entry whose column
// is fixed or not a unit binary, a coefficient other than +-1, a sense that does not fit the
// orientation (a cover row must be an inequality), or a right-hand side that does not say one.
// A two-literal packing inequality a + b <= 1 also reads as the cover row (1 - a) + (1 - b) >= 1.
bool mipgub_row_literals(const MipPresolveContext *ctx, int i, bool cover,
                         std::vector<GubLiteral> *out);

// The packing literals of row i (as above, `cover` false) ordered by column.
bool mipgub_sorted_packing_literals(const MipPresolveContext *ctx, int i,
                                    std::vector<GubLiteral> *out);

// The sign of column c's literal in `sorted` (ordered by column), 0 when c is not there.
int mipgub_literal_sign(const std::vector<GubLiteral> &sorted, int c);

// Whether `sorted` holds literal l.
inline bool mipgub_holds_literal(const std::vector<GubLiteral> &sorted, GubLiteral l) {
  return mipgub_literal_sign(sorted, l.col) == l.sign;
}

// The conflict-graph node of literal l: the column for x_col, the column plus n for 1 - x_col.
inline int mipgub_literal_node(const ConflictGraph *g, GubLiteral l) {
  return l.sign > 0 ? l.col : l.col + g->n;
}

// ---- Literal sets of the clique reductions (sorted by column, as read above) -----------------

// Whether every literal of a is in b.
bool mipgub_literals_inside(const std::vector<GubLiteral> &a, const std::vector<GubLiteral> &b);

// Sets literal l to `value` (its column to the matching bound) and removes the column with its
// record (`propagate` and `tag` as for mippresl_remove_fixed_column). 0 when the column was
// already removed at that value, -1 when its bounds (a propagation may have moved them) exclude
// the value, 1 fixed, 3 when the stack cannot grow.
int mipgub_fix_literal(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                       GubLiteral l, int value, int propagate, int tag);

// Sets to 0 every literal of `lits` whose column `skip` does not hold. 0 nothing fixed, 1 fixed,
// 3 when the stack cannot grow, -1 when a column was removed at the other value.
int mipgub_fix_literals_except(MipPresolveContext *ctx, PresolveStack *stack,
                               PresolveCounters *counters, const std::vector<GubLiteral> &lits,
                               const std::vector<GubLiteral> &skip, int propagate, int tag);

// Adds the literals to clique row i through the checked insertion (mippresolve/mip_clique_rows.h).
// True when they were added, false with nothing changed.
bool mipgub_add_literals(MipPresolveContext *ctx, PresolveCounters *counters, int i,
                         const std::vector<GubLiteral> &lits);

// The literals adjacent to literal l in the context's conflict graph (none without a graph).
std::vector<GubLiteral> mipgub_conflicting_literals(const MipPresolveContext *ctx, GubLiteral l);

// The live rows of column c other than not_a and not_b.
std::vector<int> mipgub_rows_of_column(const MipPresolveContext *ctx, int c, int not_a, int not_b);

// Whether row i is an equation.
inline bool mipgub_row_is_equation(const BbLpData *lp, int i) {
  return lp->row_sense[i] == kSenseEqual;
}

// Writes row `row` in the column-wise copy as sum over `entries` of value * x_col ("sense"
// `sense`, right-hand side `rhs`, class `row_class`): an entry whose column holds `row` takes
// its new value; any other takes the slot of a row of `donors` in its column or, when no donors
// are given, a free slot there (a zero, or an entry of a deleted row; mipgub_reserve_free_slots
// makes them; the caller keeps room in the row-wise copy for the rebuild), and that column gains
// an active row and the nonzero counter one; a live entry of `row` not listed becomes 0 (the
// column loses an active row, the counter one). The caller deletes the donors right after
// (mippresl_delete_row, which takes back what their moved entries added), so the counts come
// out right. The row is flagged stale; its row-wise copy is brought up by
// mipgub_rebuild_copies. Nothing changes and false is returned when an entry finds no slot.
bool mipgub_write_row(MipPresolveContext *ctx, PresolveCounters *counters, int row,
                      const std::vector<std::pair<int, double>> &entries,
                      const std::vector<int> &donors, int sense, double rhs, int row_class);

// Gives each listed column (distinct) of the column-wise copy a free slot when it has none (the
// copy's columns may move, entries of deleted rows and zeros may go); false, with only that
// rearranged, when one is left without.
bool mipgub_reserve_free_slots(MipPresolveContext *ctx, const std::vector<int> &cols);

// Rebuilds the row-wise copy from the column-wise one and then the column-wise copy from it, so
// that both hold their entries in order, and recomputes the activity data of the listed rows.
// 1, or 0 when a copy found no room.
int mipgub_rebuild_copies(MipPresolveContext *ctx, const std::vector<int> &rewritten);

#endif
