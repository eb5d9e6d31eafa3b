// The finales of the clique row extension and its tail. When the cover rows together hold every
// literal of the row, a literal y outside the row that every cover row holds alike conflicts with
// each literal of the row: the row plus y is a clique. An equation row then has y = 0; an
// inequality row takes y. Last, an equation row may shorten the neighbour that covered the most
// of it (mippresolve/mip_clique_substitution.h).
//
// Every row a finale relies on is read again as it stands (mippresolve/mip_gub_rows.h), and each
// literal of the row must lie alike in the cover row of the step that covered it, so that what
// the covering recorded can only hide a finale, never make one wrong.
#include <algorithm>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_extension_state.h"
#include "mippresolve/mip_clique_substitution.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_packing_append.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

using Literals = std::vector<GubLiteral>;

// The row and its cover rows as they stand, their literals ordered by column.
struct Covering {
  Literals row;
  std::vector<Literals> covers;
};

bool column_free(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0 && ctx->lower[j] < ctx->upper[j];
}

bool read_live(const MipPresolveContext *ctx, int i, Literals *out) {
  return !mippresl_row_deleted(ctx->lp, i) && mipgub_sorted_packing_literals(ctx, i, out);
}

// Every literal of the row left uncovered becomes a group of its own, marked by its number;
// its entry's info tells its kind (4 continuous, 3 general integer, 1 binary). The groups.
int mark_uncovered(CliqueExtensionState *st) {
  const MipPresolveContext *ctx = st->ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int groups = st->steps;
  for (int k = 0; k < st->len; ++k) {
    const int p = st->start + k, j = rw->index[p];
    if (st->lit_mark[j] >= 0 || rw->value[p] == 0.0 || ctx->col_status[j] < 0) continue;
    st->lit_mark[j] = ++groups;
    st->entry_info[k] = mippresl_integer_index(ctx, j) < 0 ? 4
                        : mippresl_unit_binary(ctx, j)     ? 1
                                                           : 3;
  }
  return groups;
}

// Whether a finale may run: no deferred mode, two cover steps or more over real rows, the row
// and its cover rows clique rows as they stand, and each literal of the row held alike by the
// cover row of its step.
bool finale_ready(const CliqueExtensionState &st, Covering *c) {
  const MipPresolveContext *ctx = st.ctx;
  if (st.deferred || !st.cover_rows || st.steps < 2) return false;
  if (!read_live(ctx, st.row, &c->row)) return false;
  c->covers.resize(static_cast<size_t>(st.steps));
  for (int t = 0; t < st.steps; ++t) {
    const int r = st.cover_rows[t];
    if (r < 0 || r == st.row || !read_live(ctx, r, &c->covers[t])) return false;
  }
  for (const GubLiteral &l : c->row) {
    const int t = st.lit_mark[l.col];
    if (t < 1 || t > st.steps || !mipgub_holds_literal(c->covers[t - 1], l)) return false;
  }
  return true;
}

// The literal (+1 x_j, -1 1 - x_j) of the entry at position p of row i.
int stored_literal(const BbLpData *lp, int i, int p) {
  return lp->row_matrix->value[p] * mipgub_row_orientation(lp, i) > 0 ? 1 : -1;
}

// Marks each free column of row r1 outside the row (lit_mark 0) with base + its position in r1.
void mark_candidates(CliqueExtensionState *st, int r1, int base) {
  const MipPresolveContext *ctx = st->ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[r1]; p < rw->start[r1 + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] != 0.0 && column_free(ctx, j) && st->lit_mark[j] == 0)
      st->lit_mark[j] = base + p - rw->start[r1];
  }
}

// Clears the candidate marks (above `above`) over row r1's entries.
void clear_candidates(CliqueExtensionState *st, int r1, int above) {
  const SparseMatrix *rw = st->ctx->lp->row_matrix;
  for (int p = rw->start[r1]; p < rw->start[r1 + 1]; ++p)
    if (st->lit_mark[rw->index[p]] > above) st->lit_mark[rw->index[p]] = 0;
}

// The number of the row's literals that carry mark t and that `lits` holds alike.
int covered_alike(const CliqueExtensionState &st, const Covering &c, const Literals &lits, int t) {
  int n = 0;
  for (const GubLiteral &l : lits) n += st.lit_mark[l.col] == t && mipgub_holds_literal(c.row, l);
  return n;
}

// Equation row, two cover rows r1 and r2 (or r2's alternatives): r1 and r2 together hold every
// literal of the row, so each literal outside it that both hold alike is 0. 0 or a final result.
int equality_finale(CliqueExtensionState *st, const Covering &c) {
  const MipPresolveContext *ctx = st->ctx;
  const BbLpData *lp = ctx->lp;
  const int r1 = st->cover_rows[0], first = lp->row_matrix->start[r1];
  mark_candidates(st, r1, 3);
  const int count1 = covered_alike(*st, c, c.covers[0], 1);
  const int remaining = static_cast<int>(c.row.size());
  int result = kPassNoChange;
  const int seconds = std::max(st->alternatives, 1);
  for (int i = 0; i < seconds && result == kPassNoChange; ++i) {
    const int r2 = st->cover_rows[1 + i];
    Literals lits;
    if (r2 < 0 || r2 == r1 || r2 == st->row || !read_live(ctx, r2, &lits)) continue;
    Literals agree;
    for (const GubLiteral &l : lits) {
      const int m = st->lit_mark[l.col];
      if (m <= 2) continue;
      if (stored_literal(lp, r1, first + m - 3) == l.sign)
        agree.push_back(l);
      else
        st->lit_mark[l.col] = 0;
    }
    if (count1 + covered_alike(*st, c, lits, 2) != remaining) continue;
    for (const GubLiteral &l : agree) {
      result = mipgub_extension_fix_literal(st, l.col, l.sign, 1, kCliqueEqualityFinaleTag, 1);
      if (result != kPassNoChange) break;
    }
  }
  clear_candidates(st, r1, 2);
  return result;
}

// More than two cover rows and an equation row: each literal outside the row that every cover
// row holds alike is 0. 0 or a final result.
int multi_row_equality_finale(CliqueExtensionState *st, const Covering &c) {
  for (const GubLiteral &y : c.covers[0]) {
    if (mipgub_literal_sign(c.row, y.col) != 0) continue;
    bool everywhere = true;
    for (int t = 1; t < st->steps && everywhere; ++t)
      everywhere = mipgub_holds_literal(c.covers[t], y);
    if (!everywhere || !column_free(st->ctx, y.col)) continue;
    const int r = mipgub_extension_fix_literal(st, y.col, y.sign, 1, kCliqueExtensionFixTag, 1);
    if (r != kPassNoChange) return r;
  }
  return kPassNoChange;
}

// The rows of `rows` that the grown row now holds go; an equation among them makes the row's
// other literals 0 and the row goes instead. 0 or a final result.
int drop_contained_rows(CliqueExtensionState *st, const std::vector<int> &rows) {
  MipPresolveContext *ctx = st->ctx;
  for (int r : rows) {
    Literals row_lits, lits;
    if (mippresl_row_deleted(ctx->lp, st->row)) break;
    if (r == st->row || !read_live(ctx, st->row, &row_lits) || !read_live(ctx, r, &lits) ||
        lits.empty() || !mipgub_literals_inside(lits, row_lits))
      continue;
    const bool equation = mipgub_row_is_equation(ctx->lp, r);
    if (equation) {
      for (const GubLiteral &l : row_lits) {
        if (mipgub_literal_sign(lits, l.col) != 0) continue;
        const int code =
            mipgub_extension_fix_literal(st, l.col, l.sign, 1, kCliqueExtensionFixTag, 1);
        if (code != kPassNoChange) return code;
      }
    }
    const int code = mippresl_delete_row(equation ? st->row : r, ctx, st->counters, 1, 0, nullptr,
                                         nullptr, nullptr, 0);
    if (code < 0 || code > 2) return code;
  }
  return kPassNoChange;
}

// Appends to the row the literals of cover row q marked above q's stored length plus
// `threshold`, then drops the rows the grown row holds. Returns true with *result when the
// literals were appended (the call then ends).
bool append_and_drop(CliqueExtensionState *st, int q, int threshold, const std::vector<int> &rows,
                     int *result) {
  const SparseMatrix *rw = st->ctx->lp->row_matrix;
  if (st->work_room < rw->start[q + 1] - rw->start[q] ||
      !mipgub_append_row_literals(st->ctx, st->row, q, st->lit_mark, st->work, st->counters,
                                  &st->fixed_flag, threshold, st->col_scratch))
    return false;
  *st->merged_flag = 1;
  const int code = drop_contained_rows(st, rows);
  *result = code != kPassNoChange ? code : st->fixed_flag;
  return true;
}

// Inequality row, two cover rows r1 and r2 (or r2's alternatives): each literal of r1 outside
// the row that a second row holding the rest of the row's literals holds alike conflicts with
// every literal of the row and joins it; the rows the grown row holds go. Returns true with
// *result when the row grew.
bool two_row_extension(CliqueExtensionState *st, const Covering &c, int *result) {
  const MipPresolveContext *ctx = st->ctx;
  const BbLpData *lp = ctx->lp;
  const int r1 = st->cover_rows[0], first = lp->row_matrix->start[r1];
  const int len1 = lp->row_matrix->start[r1 + 1] - first;
  mark_candidates(st, r1, 3);
  const int count1 = covered_alike(*st, c, c.covers[0], 1);
  std::vector<int> checked = {r1};
  int confirmed = 0;
  for (int i = 0; i < std::max(st->alternatives, 1); ++i) {
    const int r2 = st->cover_rows[1 + i];
    Literals lits;
    if (r2 < 0 || r2 == r1 || r2 == st->row || !read_live(ctx, r2, &lits)) continue;
    // A second row that misses a literal of the row proves nothing about r1's literals.
    if (count1 + covered_alike(*st, c, lits, 2) != static_cast<int>(c.row.size())) continue;
    checked.push_back(r2);
    for (const GubLiteral &l : lits) {
      const int m = st->lit_mark[l.col];
      if (m < 3 || m > len1 + 2 || stored_literal(lp, r1, first + m - 3) != l.sign) continue;
      st->lit_mark[l.col] += len1;
      ++confirmed;
    }
  }
  if (confirmed > 0 && append_and_drop(st, r1, 2, checked, result)) return true;
  clear_candidates(st, r1, 2);
  return false;
}

// Inequality row, more than two cover rows: each literal of the first cover row outside the
// row that every cover row holds alike joins the row; the cover rows the grown row holds go.
// Returns true with *result when the row grew.
bool multi_row_extension(CliqueExtensionState *st, const Covering &c, int *result) {
  const BbLpData *lp = st->ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  const int r0 = st->cover_rows[0], first = rw->start[r0], len0 = rw->start[r0 + 1] - first;
  int count = 0;
  for (int p = first; p < first + len0; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || !column_free(st->ctx, j) || st->lit_mark[j] != 0) continue;
    const GubLiteral y{j, stored_literal(lp, r0, p)};
    bool everywhere = true;
    for (int t = 0; t < st->steps && everywhere; ++t)
      everywhere = mipgub_holds_literal(c.covers[t], y);
    if (!everywhere) continue;
    st->lit_mark[j] = p - first + st->steps + 1 + len0;
    ++count;
  }
  const std::vector<int> covers(st->cover_rows, st->cover_rows + st->steps);
  if (count > 0 && append_and_drop(st, r0, st->steps, covers, result)) return true;
  clear_candidates(st, r0, st->steps);
  return false;
}

// Runs the finale the covering allows. 0 when the tail is to follow, else a final result
// (*ended tells an extension's result 0 from the tail's turn).
int run_finale(CliqueExtensionState *st, const Covering &c, bool *ended) {
  int result = kPassNoChange;
  if (mipgub_row_is_equation(st->ctx->lp, st->row))
    return st->steps == 2 ? equality_finale(st, c) : multi_row_equality_finale(st, c);
  *ended = st->steps == 2 ? two_row_extension(st, c, &result) : multi_row_extension(st, c, &result);
  return result;
}

// ---- Tail --------------------------------------------------------------------------------

// An equation row shortens the neighbour that covered the most of its literals, unless
// something was fixed, an equation lying in the row covered it or one cover row held it all.
int tail(CliqueExtensionState *st, int groups) {
  for (int e = 0; e < st->touched_count; ++e) st->share_count[st->touched[e]] = 0;
  const MipPresolveContext *ctx = st->ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const bool shorten = mipgub_is_gub_row(ctx->lp, st->row) && st->equality_covers == 0 &&
                       groups != 1 && st->fixed_flag == 0 && st->best.row >= 0 &&
                       (st->use_matrix || st->best.slot >= 0) && st->work_room >= st->len;
  if (!shorten) {
    mipgub_extension_clear_marks(st);
    return st->fixed_flag + st->extra;
  }
  // Copies: writing the literal into the neighbour may move the row-wise storage.
  const std::vector<int> cols(rw->index + st->start, rw->index + st->start + st->len);
  const std::vector<double> coefs(rw->value + st->start, rw->value + st->start + st->len);
  MipEqualityClique in;
  in.e_row = st->row;
  in.r_row = st->best.row;
  in.shared = st->best.count;
  in.live = st->active_entries;
  in.count = st->len;
  in.cols = cols.data();
  in.coefs = coefs.data();
  in.signs = st->entry_info;
  in.marks = st->lit_mark;
  in.mark = st->best.step;
  in.candidate_rows = st->entries;
  in.candidate = st->best.slot;
  in.direct = st->use_matrix;
  in.work = st->work;
  // Both copies are rewritten on the second look too: the pass goes on reading the column-wise
  // copy before it compacts.
  in.row_only = 0;
  MipEqualityCliqueOutcome out;
  mipgub_substitute_equality_clique(st->ctx, st->counters, in, &out);
  if (out.matched) *st->rewrite_flag = 1;
  if (out.rewritten) {
    st->fixed_flag = 1;
    st->extra = out.code;
  }
  return st->fixed_flag + st->extra;
}

}  // namespace

int mipgub_clique_extension_finales(CliqueExtensionState *st) {
  const int groups = mark_uncovered(st);
  Covering c;
  if (groups == st->steps && finale_ready(*st, &c)) {
    bool ended = false;
    const int r = run_finale(st, c, &ended);
    if (ended || r != kPassNoChange) {
      mipgub_extension_clear_marks(st);
      return r;
    }
  }
  return tail(st, groups);
}
