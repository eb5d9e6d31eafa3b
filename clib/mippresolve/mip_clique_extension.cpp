// The clique row extension: its entry, the neighbour census with the opposite-literal test, the
// fixing procedure every stage uses, and the hand-off to the clique pair reductions.
#include "mippresolve/mip_clique_extension.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_cover_greedy.h"
#include "mippresolve/mip_clique_extension_state.h"
#include "mippresolve/mip_clique_pair_reductions.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

using Literals = std::vector<GubLiteral>;

bool neighbour_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed || c == kRowOddBinaryForcing ||
         c == kRowOddBinaryForcingReversed;
}

bool column_free(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0 && ctx->lower[j] < ctx->upper[j];
}

// Whether index slot `slot` is a neighbour of the row: a row or a two-literal clique of a live
// row other than the extension's row, of class 15, 3, 6 or 26.
bool index_neighbour(const CliqueExtensionState &st, int slot) {
  const BbLpData *lp = st.ctx->lp;
  const int t = st.entries[slot];
  if (t < 0 && -t > lp->row_count) return false;  // a dead marker
  const int r = t >= 0 ? t : ~t;
  return r != st.row && !mippresl_row_deleted(lp, r) && neighbour_class(lp->row_class[r]);
}

// The deferred code of setting column c's literal (+1 x_c, -1 1 - x_c) to 0: -(c + 1) for
// x_c = 0, c + 1 for x_c = 1.
int deferred_code(int c, int literal) {
  return literal > 0 ? -(c + 1) : c + 1;
}

// Lists a deferred fixing once per column; -1 when the column is listed the other way.
int list_deferred(CliqueExtensionState *st, int code) {
  for (int k = 0; k < *st->fixed_count; ++k) {
    if (st->fixed_list[k] == code) return kPassNoChange;
    if (st->fixed_list[k] == -code) return kPassInfeasible;
  }
  st->fixed_list[(*st->fixed_count)++] = code;
  return kPassNoChange;
}

// ---- Start -------------------------------------------------------------------------------

// The neighbours the census may touch through row i's live columns.
int neighbour_bound(const MipPresolveContext *ctx, const MipCliqueIndexView &index, int use_matrix,
                    int i) {
  const SparseMatrix *rw = ctx->lp->row_matrix, *cw = ctx->lp->col_matrix;
  int bound = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0) continue;
    bound +=
        use_matrix ? cw->start[j + 1] - cw->start[j] : index.col_start[j + 1] - index.col_start[j];
  }
  return bound;
}

void load_state(CliqueExtensionState *st, MipPresolveContext *ctx, PresolveStack *stack,
                PresolveCounters *counters, const MipCliqueExtensionArgs &args) {
  const BbLpData *lp = ctx->lp;
  st->ctx = ctx;
  st->stack = stack;
  st->counters = counters;
  st->row = args.row;
  st->sign = mipgub_row_orientation(lp, args.row);
  st->start = lp->row_matrix->start[args.row];
  st->len = lp->row_matrix->start[args.row + 1] - st->start;
  st->slot_count = args.index.slot_count;
  st->entries = args.index.entries;
  st->slot_of_row = args.index.slot_of_row;
  st->col_start = args.index.col_start;
  st->col_slots = args.index.col_slots;
  st->use_matrix = args.use_matrix;
  st->deferred = args.deferred;
  st->lit_mark = args.lit_mark;
  st->share_count = args.share_count;
  st->col_scratch = args.col_scratch;
  st->row_scratch = args.row_scratch;
  st->entry_info = args.work;
  st->touched = args.work + st->len;
  st->fixed_list = args.fixed_list;
  st->fixed_count = args.fixed_count;
  st->cover_rows = args.fixed_list + lp->col_count;
  st->cover_room = lp->row_count;
  st->merged_flag = args.merged_flag;
  st->rewrite_flag = args.rewrite_flag;
  st->selection_cap = lp->col_count + 1;
}

// Every live entry k of the row marks its column ~k; the entries' infos start at 0.
void mark_row(CliqueExtensionState *st) {
  const SparseMatrix *rw = st->ctx->lp->row_matrix;
  for (int k = 0; k < st->len; ++k) {
    st->entry_info[k] = 0;
    const int p = st->start + k;
    if (rw->value[p] == 0.0 || st->ctx->col_status[rw->index[p]] < 0) continue;
    st->lit_mark[rw->index[p]] = ~k;
    ++st->active_entries;
  }
}

// Carves the covered-entry list and the callees' work space behind the touched list.
void carve_work(CliqueExtensionState *st, const MipCliqueExtensionArgs &args) {
  int *rest = st->touched + st->touched_count;
  int room = args.work_room - static_cast<int>(rest - args.work);
  if (room > st->len) {
    st->covered_entries = rest;
    rest += st->len;
    room -= st->len;
  }
  st->work = rest;
  st->work_room = room;
}

// ---- Census ------------------------------------------------------------------------------

void touch(CliqueExtensionState *st, int e) {
  if (st->share_count[e]++ == 0) st->touched[st->touched_count++] = e;
}

void census_index(CliqueExtensionState *st) {
  const MipPresolveContext *ctx = st->ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int k = 0; k < st->len; ++k) {
    const int j = rw->index[st->start + k];
    if (rw->value[st->start + k] == 0.0 || !column_free(ctx, j)) continue;
    for (int q = st->col_start[j]; q < st->col_start[j + 1]; ++q) {
      const int slot = st->col_slots[q];
      if (!index_neighbour(*st, slot)) continue;
      touch(st, slot);
      const int t = st->entries[slot];
      if (t >= 0 && mipgub_is_gub_class(ctx->lp->row_class[t]) && st->row_scratch[t] == 0)
        st->row_scratch[t] = slot + 1;
    }
  }
}

void census_matrix(CliqueExtensionState *st) {
  const MipPresolveContext *ctx = st->ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix, *cw = ctx->lp->col_matrix;
  for (int k = 0; k < st->len; ++k) {
    const int j = rw->index[st->start + k];
    if (rw->value[st->start + k] == 0.0 || !column_free(ctx, j)) continue;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      const int r = cw->index[p];
      if (r == st->row || cw->value[p] == 0.0 || !mipgub_is_gub_row(ctx->lp, r)) continue;
      touch(st, r);
      if (st->row_scratch[r] == 0) st->row_scratch[r] = r + 1;
    }
  }
}

void clear_row_scratch(CliqueExtensionState *st) {
  for (int e = 0; e < st->touched_count; ++e) {
    const int r = st->use_matrix ? st->touched[e] : st->entries[st->touched[e]];
    if (r >= 0 && st->row_scratch[r] > 0) st->row_scratch[r] = 0;
  }
}

// Ends the call: every mark the call set is cleared.
int finish(CliqueExtensionState *st, int result) {
  clear_row_scratch(st);
  mipgub_extension_clear_marks(st);
  return result;
}

// ---- Opposite-literal test ---------------------------------------------------------------

// Fixes to 0 every literal of `lits` except those of columns a and b; a column an earlier fixing
// removed has its value checked. 0 or a final result.
int fix_all_but(CliqueExtensionState *st, const Literals &lits, int a, int b) {
  for (const GubLiteral &l : lits) {
    if (l.col == a || l.col == b) continue;
    const int r = mipgub_extension_fix_literal(st, l.col, l.sign, 1, kCliqueExtensionFixTag, 1);
    if (r != kPassNoChange) return r;
  }
  return kPassNoChange;
}

// The value of the row's literal of column j once the column is removed; -1 while it is live.
int settled_value(const MipPresolveContext *ctx, const Literals &row_lits, int j) {
  if (ctx->col_status[j] >= 0) return -1;
  const int x = ctx->lower[j] > 0.5 ? 1 : 0;
  return mipgub_literal_sign(row_lits, j) > 0 ? x : 1 - x;
}

// The row's literals of columns j and c lie complemented in neighbour r2: one of them is 1 and
// every other literal of both rows is 0. The row becomes the equation of the two and r2, which
// then holds nothing but their complements, goes. The call's result.
int exact_choice(CliqueExtensionState *st, const Literals &row_lits, int r2,
                 const Literals &r2_lits, int j, int c) {
  int r = fix_all_but(st, r2_lits, j, c);
  if (r == kPassNoChange) r = fix_all_but(st, row_lits, j, c);
  if (r != kPassNoChange) return finish(st, r);
  MipPresolveContext *ctx = st->ctx;
  // The fixings may have settled both columns through the rows they forced.
  const int vj = settled_value(ctx, row_lits, j), vc = settled_value(ctx, row_lits, c);
  if (vj >= 0 && vc >= 0 && vj + vc != 1) return finish(st, kPassInfeasible);
  if (!mippresl_row_deleted(ctx->lp, st->row) && !mipgub_row_is_equation(ctx->lp, st->row))
    mipgub_make_equation(ctx, st->row);
  if (!mippresl_row_deleted(ctx->lp, r2))
    r = mippresl_delete_row(r2, ctx, st->counters, st->deferred ? 0 : 1, 0, nullptr, nullptr,
                            nullptr, 0);
  return finish(st, r == kPassNoChange ? kPassChanged : r);
}

// Neighbour r2 holds the complement of the row's literal of column j. A literal c of the row
// that r2 holds alike would force both literals of j to 0 and is fixed to 0; one that r2 holds
// complemented too makes the exact choice. Returns true with *result when the call ends.
bool test_neighbour(CliqueExtensionState *st, int j, int r2, int *result) {
  Literals row_lits, r2_lits;
  if (!mipgub_sorted_packing_literals(st->ctx, st->row, &row_lits) ||
      !mipgub_row_literals(st->ctx, r2, false, &r2_lits))
    return false;
  const int sign_j = mipgub_literal_sign(row_lits, j);
  bool opposite = false;
  for (const GubLiteral &l : r2_lits) opposite = opposite || (l.col == j && l.sign == -sign_j);
  if (sign_j == 0 || !opposite) return false;
  for (const GubLiteral &l : r2_lits) {
    if (l.col == j || st->ctx->col_status[l.col] < 0 || st->lit_mark[l.col] >= 0) continue;
    const int in_row = mipgub_literal_sign(row_lits, l.col);
    if (in_row == 0) continue;
    if (in_row == -l.sign) {
      *result = exact_choice(st, row_lits, r2, r2_lits, j, l.col);
      return true;
    }
    const int r = mipgub_extension_fix_literal(st, l.col, l.sign, 1, kCliqueExtensionFixTag, 1);
    if (r != kPassNoChange) {
      *result = finish(st, r);
      return true;
    }
  }
  return false;
}

// Each neighbour sharing two columns or more with the row that holds the complement of one of
// the row's literals is tested once. Returns true with *result when the call ends.
bool opposite_literal_test(CliqueExtensionState *st, int *result) {
  const MipPresolveContext *ctx = st->ctx;
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  for (int k = 0; k < st->len; ++k) {
    const int j = rw->index[st->start + k];
    const double a = rw->value[st->start + k];
    if (a == 0.0 || !column_free(ctx, j)) continue;
    if (!st->use_matrix && st->col_start[j + 1] == st->col_start[j]) continue;
    const double literal = a * st->sign;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      const int r2 = cw->index[p];
      if (r2 == st->row || cw->value[p] == 0.0 || !mipgub_is_gub_row(lp, r2) ||
          st->row_scratch[r2] <= 0 || st->share_count[st->row_scratch[r2] - 1] < 2)
        continue;
      if (cw->value[p] * mipgub_row_orientation(lp, r2) * literal > 0) continue;
      st->row_scratch[r2] = 0;
      if (test_neighbour(st, j, r2, result)) return true;
      if (!column_free(ctx, j)) break;
    }
  }
  return false;
}

// ---- Reduction step ----------------------------------------------------------------------

// The live columns of the row and of the candidate rows, each once: all the pair reductions
// may fix.
std::vector<int> reachable_columns(const CliqueExtensionState &st,
                                   const std::vector<int> &candidates) {
  const SparseMatrix *rw = st.ctx->lp->row_matrix;
  std::vector<int> cols;
  auto take = [&](int r) {
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
      if (rw->value[p] != 0.0 && st.ctx->col_status[rw->index[p]] >= 0)
        cols.push_back(rw->index[p]);
  };
  take(st.row);
  for (int r : candidates) take(r);
  std::sort(cols.begin(), cols.end());
  cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
  return cols;
}

// The columns the pair reductions removed join the fixed list, so that the pass follows their
// rows up as it does the extension's own fixings.
void list_removed(CliqueExtensionState *st, const std::vector<int> &cols) {
  for (int j : cols)
    if (st->ctx->col_status[j] < 0) st->fixed_list[(*st->fixed_count)++] = j;
}

// Whether neighbour row r can take part in a pair reduction with the row: every one of them
// needs a shared column, and all of one row but at most one literal inside the other. The
// columns of the row carry their lit_mark here, so the test reads r once and allocates nothing.
bool pair_candidate(const CliqueExtensionState &st, int r) {
  const SparseMatrix *rw = st.ctx->lp->row_matrix;
  int shared = 0, live = 0;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || st.ctx->col_status[j] < 0) continue;
    ++live;
    shared += st.lit_mark[j] < 0;
  }
  return shared > 0 && (shared + 1 >= live || shared + 1 >= st.active_entries);
}

// Whether a live column of the row has its literals in clique rows of both signs: the
// complementary pairs then read the rows of that column, and any candidate lets them run.
bool holds_both_literals(const CliqueExtensionState &st) {
  const SparseMatrix *rw = st.ctx->lp->row_matrix;
  for (int k = 0; k < st.len; ++k) {
    const int j = rw->index[st.start + k];
    if (rw->value[st.start + k] != 0.0 && st.ctx->col_status[j] >= 0 &&
        (st.ctx->lp->col_flags[j] & kColGubBothLiterals))
      return true;
  }
  return false;
}

// The clique pair reductions over the touched neighbours that are rows and can take part.
// Returns true with *result when the call ends.
bool reduction_step(CliqueExtensionState *st, int *result) {
  std::vector<int> candidates;
  const bool every_row = holds_both_literals(*st);
  for (int e = 0; e < st->touched_count; ++e) {
    const int r = st->use_matrix ? st->touched[e] : st->entries[st->touched[e]];
    if (r >= 0 && (every_row || pair_candidate(*st, r))) candidates.push_back(r);
  }
  clear_row_scratch(st);
  // On the second look the reductions fix nothing, and the list holds signed codes.
  const std::vector<int> reachable =
      st->deferred ? std::vector<int>() : reachable_columns(*st, candidates);
  MipCliquePairArgs args;
  args.pivot = st->row;
  args.count = static_cast<int>(candidates.size());
  args.candidates = candidates.data();
  args.restricted = st->deferred;
  MipCliquePairOutcome out;
  const int r = mipgub_clique_pair_reductions(st->ctx, st->stack, st->counters, args, &out);
  if (out.extended) *st->merged_flag = 1;
  list_removed(st, reachable);
  if (r == kPassNoChange) {
    if (out.structural_cap >= 0) st->selection_cap = out.structural_cap;
    // A refused insertion may have moved the rows' storage, never reordered a row.
    const SparseMatrix *rw = st->ctx->lp->row_matrix;
    st->start = rw->start[st->row];
    if (rw->start[st->row + 1] - st->start == st->len) return false;
    mipgub_extension_clear_marks(st);
    *result = st->fixed_flag;
    return true;
  }
  mipgub_extension_clear_marks(st);
  *result = r < 0 || r > 2 ? r : st->extra + 1;
  return true;
}

}  // namespace

int mipgub_extension_fix_literal(CliqueExtensionState *st, int c, double a, int row_sign, int tag,
                                 int walk) {
  MipPresolveContext *ctx = st->ctx;
  const GubLiteral literal{c, a * row_sign > 0 ? 1 : -1};
  st->lit_mark[c] = 0;
  const bool live = ctx->col_status[c] >= 0;
  if (st->deferred && live) {
    const double x = literal.sign > 0 ? 0.0 : 1.0;
    if (x < ctx->lower[c] || x > ctx->upper[c]) return kPassInfeasible;
    st->fixed_flag = 1;
    return list_deferred(st, deferred_code(c, literal.sign));
  }
  // A removed column only has its value checked.
  const int r = mipgub_fix_literal(ctx, st->stack, st->counters, literal, 0, walk, tag);
  if (r < 0 || r == kPassNoMemory) return r;
  if (live) {
    st->fixed_list[(*st->fixed_count)++] = c;
    st->fixed_flag = 1;
  }
  return kPassNoChange;
}

void mipgub_extension_clear_marks(CliqueExtensionState *st) {
  const SparseMatrix *rw = st->ctx->lp->row_matrix;
  for (int p = rw->start[st->row]; p < rw->start[st->row + 1]; ++p) st->lit_mark[rw->index[p]] = 0;
  for (int e = 0; e < st->touched_count; ++e) st->share_count[st->touched[e]] = 0;
}

int mipgub_extension_work_needed(const MipPresolveContext *ctx, const MipCliqueIndexView &index,
                                 int use_matrix, int i) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  return 2 * (rw->start[i + 1] - rw->start[i]) + neighbour_bound(ctx, index, use_matrix, i);
}

int mipgub_extend_clique_by_neighbours(MipPresolveContext *ctx, PresolveStack *stack,
                                       PresolveCounters *counters,
                                       const MipCliqueExtensionArgs &args) {
  *args.merged_flag = 0;
  if (!args.deferred) *args.fixed_count = 0;
  Literals lits;
  // The classes are those of the last classification: only a row that reads as a packing row
  // as it stands is worked on.
  if (!mipgub_is_gub_row(ctx->lp, args.row) || !mipgub_row_literals(ctx, args.row, false, &lits) ||
      lits.empty() ||
      args.work_room < mipgub_extension_work_needed(ctx, args.index, args.use_matrix, args.row))
    return kPassNoChange;
  CliqueExtensionState st;
  load_state(&st, ctx, stack, counters, args);
  mark_row(&st);
  if (st.use_matrix)
    census_matrix(&st);
  else
    census_index(&st);
  carve_work(&st, args);
  int result = kPassNoChange;
  if (opposite_literal_test(&st, &result) || reduction_step(&st, &result)) return result;
  result = mipgub_cover_clique_row(&st);
  return result == kCliqueCoverFinales ? mipgub_clique_extension_finales(&st) : result;
}
