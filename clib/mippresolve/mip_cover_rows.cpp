// The cover row pass: resolution, containment, absorption and near aggregation of cover rows.
#include "mippresolve/mip_cover_rows.h"

#include <algorithm>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

struct CoverPass {
  MipPresolveContext *ctx = nullptr;
  PresolveStack *stack = nullptr;
  PresolveCounters *counters = nullptr;
  std::vector<char> dirty;     // per row: rewritten in this call, not read again
  std::vector<int> rewritten;  // rows to recompute after the rebuild
  std::vector<int> col_mark;   // per column: literal sign in p or in the literals added to it
  std::vector<int> group;      // per column: rows of the current group that hold it
  std::vector<char> listed;    // per row
  std::vector<int> cols, rows;
  bool changed = false;
};

// The classes whose rows may read as cover rows: the cover classes and the packing classes (a
// two-literal packing inequality is a cover row of the complements).
bool cover_class(int row_class) {
  return mipgub_is_cover_class(row_class) || mipgub_is_packing_class(row_class);
}

bool final_result(int r) {
  return r < 0 || r > 2;
}

bool cover_literals(const CoverPass &s, int i, std::vector<GubLiteral> *out) {
  return !s.dirty[i] && mipgub_row_literals(s.ctx, i, true, out);
}

int delete_row(CoverPass *s, int i) {
  s->changed = true;
  return mippresl_delete_row(i, s->ctx, s->counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

// How a listed row o stands to p.
struct Relation {
  int row = -1;
  int outside = 0;  // o's literals whose column is not p's
  int same = 0;     // p's literals o holds
  int clashes = 0;  // p's columns o holds with the other sign
  int clash_col = -1;
  int size = 0;  // o's literals
};

Relation relate(const CoverPass &s, int o, const std::vector<GubLiteral> &lits) {
  Relation r;
  r.row = o;
  r.size = static_cast<int>(lits.size());
  for (const GubLiteral &l : lits) {
    const int mark = s.col_mark[l.col];
    if (mark == 0) {
      ++r.outside;
    } else if ((mark > 0) == (l.sign > 0)) {
      ++r.same;
    } else {
      ++r.clashes;
      r.clash_col = l.col;
    }
  }
  return r;
}

// Writes row `row` as sum of coef * literal >= bound over `lits`, taking the slots of `donors`;
// false when a slot is missing (nothing changed).
bool write_cover(CoverPass *s, int row, const std::vector<std::pair<GubLiteral, int>> &terms,
                 int bound, const std::vector<int> &donors, int row_class) {
  std::vector<std::pair<int, double>> entries;
  double rhs = bound;
  for (const auto &[l, a] : terms) {
    entries.push_back({l.col, static_cast<double>(l.sign * a)});
    if (l.sign < 0) rhs -= a;
  }
  std::sort(entries.begin(), entries.end());
  if (!mipgub_write_row(s->ctx, s->counters, row, entries, donors, kSenseGreater, rhs, row_class))
    return false;
  s->dirty[row] = 1;
  s->rewritten.push_back(row);
  s->changed = true;
  return true;
}

// p and o hold the same columns and differ in the sign of one: 1 done, or a final result.
int resolve(CoverPass *s, int p, const std::vector<GubLiteral> &pivot, const Relation &o) {
  if (o.same >= 2) {
    std::vector<GubLiteral> lits;
    cover_literals(*s, o.row, &lits);
    std::vector<std::pair<GubLiteral, int>> terms;
    for (const GubLiteral &l : lits)
      if (l.col != o.clash_col) terms.push_back({l, 1});
    if (!write_cover(s, o.row, terms, 1, {}, kRowSetCovering)) return 0;
    const int r = delete_row(s, p);
    return final_result(r) ? r : 1;
  }
  // a + d >= 1 and a + (1 - d) >= 1: a's literal is 1.
  const GubLiteral a = pivot[0].col == o.clash_col ? pivot[1] : pivot[0];
  s->changed = true;
  if (!mipgub_fix_binary(s->ctx, s->stack, s->counters, a.col, a.sign > 0 ? 1 : 0, 1,
                         kCoverResolutionTag))
    return kPassNoMemory;
  for (int i : {p, o.row}) {
    if (mippresl_row_deleted(s->ctx->lp, i)) continue;
    const int r = delete_row(s, i);
    if (final_result(r)) return r;
  }
  return 1;
}

// The near row that joins an absorption best: it holds all of R (the columns every group row
// holds, count g) and b >= 1 literals new to the group, the most such (the first on ties); -1
// when none does. *fresh_out receives its new literals.
int near_partner(const CoverPass &s, const std::vector<int> &near_rows, int g, int common,
                 std::vector<GubLiteral> *fresh_out) {
  int best = -1;
  std::vector<GubLiteral> lits, fresh;
  for (int q : near_rows) {
    if (mippresl_row_deleted(s.ctx->lp, q) || !cover_literals(s, q, &lits)) continue;
    int shared = 0;
    bool fits = true;
    fresh.clear();
    for (const GubLiteral &l : lits) {
      if (s.group[l.col] == g) {
        ++shared;
      } else if (s.group[l.col] == 0 && s.col_mark[l.col] == 0) {
        fresh.push_back(l);
      } else {
        fits = false;
      }
    }
    if (!fits || shared != common || fresh.empty()) continue;
    if (best < 0 || fresh.size() > fresh_out->size()) {
      best = q;
      *fresh_out = fresh;
    }
  }
  return best;
}

// The rows R + l_k >= 1 of the same-size group go into p, with the near row R + B >= 1 that
// holds the most literals b new to the group when there is one: u R + v (d + l_1 + ...) + B >= u
// with u = g b + 1 and v = b (u = g and v = 1 without it). 2 done, 0 none absorbed, or a final
// result.
int absorb(CoverPass *s, int p, const std::vector<GubLiteral> &pivot,
           const std::vector<int> &group_rows, const std::vector<int> &near_rows) {
  for (const GubLiteral &l : pivot) s->group[l.col] = 1;
  int g = 1;
  std::vector<GubLiteral> lits, added;
  std::vector<int> absorbed;
  for (int o : group_rows) {
    if (mippresl_row_deleted(s->ctx->lp, o) || !cover_literals(*s, o, &lits)) continue;
    int fresh = 0, earlier = 0;
    bool passed = false;
    for (const GubLiteral &l : lits) {
      const int count = s->group[l.col], mark = s->col_mark[l.col];
      if (count == g) continue;
      if (count != 0) {
        passed = true;
      } else if (mark == 0) {
        ++fresh;
      } else if ((mark > 0) == (l.sign > 0)) {
        ++earlier;
      } else {
        passed = true;
      }
    }
    if (passed) continue;
    if (earlier > 0) {
      // The same row as one absorbed already.
      if (fresh == 0) {
        const int r = delete_row(s, o);
        if (final_result(r)) return r;
      }
      continue;
    }
    for (const GubLiteral &l : lits) {
      if (s->group[l.col] == g) {
        ++s->group[l.col];
      } else {
        s->col_mark[l.col] = l.sign;
        s->cols.push_back(l.col);
        added.push_back(l);
      }
    }
    absorbed.push_back(o);
    ++g;
  }
  if (g == 1) return 0;
  std::vector<GubLiteral> fresh;
  const int q = near_partner(*s, near_rows, g, static_cast<int>(pivot.size()) - 1, &fresh);
  const int b = static_cast<int>(fresh.size());
  const int u = q >= 0 ? g * b + 1 : g, v = q >= 0 ? b : 1;
  std::vector<std::pair<GubLiteral, int>> terms;
  for (const GubLiteral &l : pivot) terms.push_back({l, s->group[l.col] == g ? u : v});
  for (const GubLiteral &l : added) terms.push_back({l, v});
  for (const GubLiteral &l : fresh) terms.push_back({l, 1});
  if (q >= 0) absorbed.push_back(q);
  if (!write_cover(s, p, terms, u, absorbed, kRowBinaryKnapsack)) return 0;
  for (int o : absorbed) {
    const int r = delete_row(s, o);
    if (final_result(r)) return r;
  }
  return 2;
}

// R + l >= 1 and R + N >= 1 (t = |N| >= 2 literals) become (t + 1) R + N + t l >= t + 1 in the
// second row: 2 done, 0 nothing, or a final result.
int aggregate_near(CoverPass *s, int p, const std::vector<GubLiteral> &pivot,
                   const Relation &near) {
  std::vector<GubLiteral> other;
  if (!cover_literals(*s, near.row, &other)) return 0;
  const bool p_goes = static_cast<int>(pivot.size()) == near.same + 1;
  const int gone = p_goes ? p : near.row, kept = p_goes ? near.row : p;
  const std::vector<GubLiteral> &small = p_goes ? pivot : other;
  const std::vector<GubLiteral> &large = p_goes ? other : pivot;
  std::vector<int> in_small(static_cast<size_t>(s->ctx->lp->col_count), 0);
  for (const GubLiteral &l : small) in_small[l.col] = 1;
  std::vector<int> in_large(in_small.size(), 0);
  for (const GubLiteral &l : large) in_large[l.col] = 1;
  const int t = static_cast<int>(large.size()) - near.same;
  std::vector<std::pair<GubLiteral, int>> terms;
  for (const GubLiteral &l : large) terms.push_back({l, in_small[l.col] ? t + 1 : 1});
  for (const GubLiteral &l : small)
    if (!in_large[l.col]) terms.push_back({l, t});
  if (!write_cover(s, kept, terms, t + 1, {gone}, kRowBinaryKnapsack)) return 0;
  const int r = delete_row(s, gone);
  return final_result(r) ? r : 2;
}

// The reductions of cover row p: 0 nothing, 1 rows deleted or fixed, 2 a row rewritten, or a
// final result.
int reduce_row(CoverPass *s, int p, bool second_sweep) {
  std::vector<GubLiteral> pivot, lits;
  if (!cover_literals(*s, p, &pivot) || pivot.size() < 2) return 0;
  const BbLpData *lp = s->ctx->lp;
  const int ps = static_cast<int>(pivot.size());
  for (const GubLiteral &l : pivot) {
    s->col_mark[l.col] = l.sign;
    s->cols.push_back(l.col);
  }
  s->listed[p] = 1;
  s->rows.push_back(p);
  const SparseMatrix *cw = lp->col_matrix;
  for (const GubLiteral &l : pivot) {
    for (int q = cw->start[l.col]; q < cw->start[l.col + 1]; ++q) {
      const int o = cw->index[q];
      if (cw->value[q] == 0.0 || s->listed[o] || mippresl_row_deleted(lp, o)) continue;
      if (!cover_class(lp->row_class[o])) continue;
      s->listed[o] = 1;
      s->rows.push_back(o);
    }
  }
  std::vector<int> same_size, near_rows;
  Relation near;
  int near_key = -1;
  int result = 0;
  for (size_t k = 1; k < s->rows.size() && result == 0; ++k) {
    const int o = s->rows[k];
    if (!cover_literals(*s, o, &lits)) continue;
    const Relation rel = relate(*s, o, lits);
    const int w = rel.same;
    if (rel.clashes == 1 && w >= 1 && ps == w + 1 && rel.size == w + 1) {
      result = resolve(s, p, pivot, rel);
    } else if (rel.clashes > 0) {
      continue;
    } else if (w == ps || w == rel.size) {
      result = delete_row(s, w == ps ? o : p);
      if (!final_result(result)) result = 1;
    } else if (ps == w + 1 && rel.size == w + 1) {
      same_size.push_back(o);
    } else if ((ps == w + 1) != (rel.size == w + 1)) {
      near_rows.push_back(o);
      const int key = std::max(ps, rel.size) - 1;
      if (key > near_key) {
        near_key = key;
        near = rel;
      }
    }
  }
  if (result == 0 && !same_size.empty()) result = absorb(s, p, pivot, same_size, near_rows);
  if (result == 0 && second_sweep && near_key >= 0) result = aggregate_near(s, p, pivot, near);
  for (int j : s->cols) s->col_mark[j] = s->group[j] = 0;
  for (int o : s->rows) s->listed[o] = 0;
  s->cols.clear();
  s->rows.clear();
  return result;
}

// The largest number of cover rows holding one of row i's live columns.
int most_covers(const CoverPass &s, int i, const std::vector<int> &covers) {
  const SparseMatrix *rw = s.ctx->lp->row_matrix;
  int most = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0.0 && s.ctx->col_status[rw->index[p]] >= 0)
      most = std::max(most, covers[rw->index[p]]);
  return most;
}

// The number of cover rows holding each column, from entries of magnitude 1 in integer
// columns with bounds exactly 0 and 1.
std::vector<int> cover_counts(const CoverPass &s, const std::vector<int> &covers_list) {
  const MipPresolveContext *ctx = s.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  std::vector<int> count(static_cast<size_t>(ctx->lp->col_count), 0);
  for (int i : covers_list) {
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
      const int j = rw->index[p];
      if (rw->value[p] == 1.0 || rw->value[p] == -1.0)
        count[j] += mippresl_unit_binary(ctx, j) && ctx->lower[j] == 0.0 && ctx->upper[j] == 1.0;
    }
  }
  return count;
}

// One sweep over the listed cover rows; a row that changed is not taken again. 1 changed, 0
// nothing, or a final result.
int sweep(CoverPass *s, std::vector<int> *list, const std::vector<int> &covers, bool second_sweep) {
  const BbLpData *lp = s->ctx->lp;
  int changed = 0;
  for (int &i : *list) {
    if (i < 0 || mippresl_row_deleted(lp, i) || s->dirty[i]) continue;
    if (lp->term_count[i] > kCoverRowEntries || !cover_class(lp->row_class[i])) continue;
    if (most_covers(*s, i, covers) <= 1) continue;
    const int r = reduce_row(s, i, second_sweep);
    if (final_result(r)) return r;
    if (r > 0) {
      i = -1;
      changed = 1;
    }
  }
  return changed;
}

int finish(CoverPass *s, int result) {
  if (s->changed && !mipgub_rebuild_copies(s->ctx, s->rewritten)) return kPassNoMemory;
  return result;
}

}  // namespace

int mipgub_cover_row_pass(MipPresolveContext *ctx, PresolveStack *stack,
                          PresolveCounters *counters) {
  BbLpData &lp = *ctx->lp;
  if (lp.row_count == 0 || !ctx->ip || ctx->ip->int_col_count == 0) return kPassNoChange;
  std::vector<int> list;
  std::vector<GubLiteral> lits;
  for (int i = 0; i < lp.row_count; ++i) {
    if (mippresl_row_deleted(&lp, i)) lp.row_class[i] = kRowSkipped;
    if (cover_class(lp.row_class[i]) && mipgub_row_literals(ctx, i, true, &lits)) list.push_back(i);
  }
  if (list.empty()) return kPassNoChange;
  CoverPass s;
  s.ctx = ctx;
  s.stack = stack;
  s.counters = counters;
  const size_t n = static_cast<size_t>(lp.col_count), m = static_cast<size_t>(lp.row_count);
  s.dirty.assign(m, 0);
  s.listed.assign(m, 0);
  s.col_mark.assign(n, 0);
  s.group.assign(n, 0);
  const std::vector<int> covers = cover_counts(s, list);
  int r = sweep(&s, &list, covers, false);
  if (r == 0) r = sweep(&s, &list, covers, true);
  if (final_result(r)) return finish(&s, r);
  return finish(&s, s.changed ? kPassRepeat : kPassNoChange);
}
