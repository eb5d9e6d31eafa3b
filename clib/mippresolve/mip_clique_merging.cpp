// The clique merging pass: pair-row stars, containment and overlap merging of packing rows.
#include "mippresolve/mip_clique_merging.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_gub_lists.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// Grown sets whose smallest and largest list counts of their columns lie further apart than
// this are grown only from short rows.
constexpr int kListSpread = 10;
constexpr int kShortRow = 5;
constexpr int kMostLists = 100;
// A merge raises the restart score of the star search by this much.
constexpr int kRestartScore = 10;

// Row marks while a set is grown.
constexpr int kListed = 1;
constexpr int kSettled = 2;
constexpr int kRejected = -1;

struct MergePass {
  MipPresolveContext *ctx = nullptr;
  PresolveStack *stack = nullptr;
  PresolveCounters *counters = nullptr;
  std::vector<char> dirty;       // per row: rewritten in this call, not read again
  std::vector<int> rewritten;    // rows to recompute after the rebuild
  std::vector<int> final_class;  // their classes once the copies agree again
  std::vector<int> col_mark;     // per column: literal sign times settled rows holding it
  std::vector<int> in_pivot;     // per column: 1-based position in the pivot row
  std::vector<int> row_mark;     // per row: kListed, kSettled, kRejected or 0
  std::vector<int> hits;         // per row: pivot columns it holds
  std::vector<int> cols, rows, settled;
  std::vector<GubLiteral> lits;
  int free_row_room = 0;  // free slots of the row-wise copy, which the rebuild fills
  int added = 0;          // entries the rewrites of this call added
  int level = 1;
  bool changed = false;
};

BbLpData &lp_of(const MergePass &s) {
  return *s.ctx->lp;
}

bool clique_literals(const MergePass &s, int i, std::vector<GubLiteral> *out) {
  if (s.dirty[i]) return false;
  return mipgub_row_literals(s.ctx, i, false, out);
}

int stored_entries(const BbLpData &lp, int i) {
  return lp.row_matrix->start[i + 1] - lp.row_matrix->start[i];
}

bool two_literal_row(const MergePass &s, int i, std::vector<GubLiteral> *out) {
  return stored_entries(lp_of(s), i) == 2 && clique_literals(s, i, out) && out->size() == 2;
}

bool is_equation(const MergePass &s, int i) {
  return mipgub_row_is_equation(&lp_of(s), i);
}

int delete_row(MergePass *s, int i) {
  s->changed = true;
  return mippresl_delete_row(i, s->ctx, s->counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

bool final_result(int r) {
  return r < 0 || r > 2;
}

// Lists the live packing rows of column j that `accept` takes and that are not listed yet,
// while the list has room.
template <typename Accept>
void list_rows_of(MergePass *s, int j, Accept accept) {
  const BbLpData &lp = lp_of(*s);
  const SparseMatrix *cw = lp.col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int h = cw->index[p];
    if (cw->value[p] == 0.0 || s->row_mark[h] != 0 || s->dirty[h]) continue;
    if (mippresl_row_deleted(&lp, h) || !mipgub_is_packing_class(lp.row_class[h])) continue;
    if (static_cast<int>(s->rows.size()) >= kMergeRowList || !accept(h)) continue;
    s->row_mark[h] = kListed;
    s->rows.push_back(h);
  }
}

void clear_marks(MergePass *s) {
  for (int j : s->cols) s->col_mark[j] = s->in_pivot[j] = 0;
  for (int h : s->rows) s->row_mark[h] = s->hits[h] = 0;
  s->cols.clear();
  s->rows.clear();
  s->settled.clear();
}

// A literal with its weight in a rewritten row.
struct WeightedLiteral {
  GubLiteral lit;
  int weight;
};

// Rewrites `row` as the sum of the weighted literals (ascending by column) at most (for an
// equation: equal to) `bound`, taking the slots of `donors`, which are then deleted, or free
// slots. True when written; false when an entry found no slot (nothing changed).
bool write_literals(MergePass *s, int row, const std::vector<WeightedLiteral> &lits, int bound,
                    const std::vector<int> &donors, int row_class) {
  std::vector<std::pair<int, double>> entries;
  double rhs = bound;
  for (const WeightedLiteral &w : lits) {
    entries.push_back({w.lit.col, static_cast<double>(w.lit.sign * w.weight)});
    if (w.lit.sign < 0) rhs -= w.weight;
  }
  const int sense = is_equation(*s, row) ? kSenseEqual : kSenseLess;
  if (!mipgub_write_row(s->ctx, s->counters, row, entries, donors, sense, rhs, kRowBinaryKnapsack))
    return false;
  s->dirty[row] = 1;
  s->rewritten.push_back(row);
  s->final_class.push_back(row_class);
  return true;
}

// The literals of U, ascending by column, each weighted by coef(column).
template <typename Coef>
std::vector<WeightedLiteral> union_literals(const MergePass &s, Coef coef) {
  std::vector<int> cols = s.cols;
  std::sort(cols.begin(), cols.end());
  std::vector<WeightedLiteral> out;
  for (int j : cols)
    if (s.col_mark[j] != 0) out.push_back({{j, s.col_mark[j] > 0 ? 1 : -1}, coef(j)});
  return out;
}

// Rewrites `row` over the marked columns of U, ascending, as the sum of their literals, each
// times coef(column), at most (for an equation: equal to) `bound`, taking the slots of
// `donors`, which are then deleted. 1 done, 0 no slot (nothing changed), or a final result of a
// deletion.
template <typename Coef>
int merge_into(MergePass *s, int row, const std::vector<int> &donors, Coef coef, int bound,
               int row_class) {
  if (!write_literals(s, row, union_literals(*s, coef), bound, donors, row_class)) return 0;
  for (int h : donors) {
    const int r = delete_row(s, h);
    if (final_result(r)) return r;
  }
  return 1;
}

// ---- Stars of pair rows ---------------------------------------------------------------------

// The listed row that joins the star best: two literals of which exactly one is in the star,
// with its sign there, and that one the centre once the centre is known; the shorter column of
// the shared literal wins a tie, then the first row. -1 when none joins.
int best_star_row(MergePass *s, bool equation, int centre, int *shared) {
  const SparseMatrix *cw = lp_of(*s).col_matrix;
  int best = -1, best_length = 0;
  for (int h : s->rows) {
    if (s->row_mark[h] != kListed) continue;
    if (!two_literal_row(*s, h, &s->lits) || is_equation(*s, h) != equation) {
      s->row_mark[h] = kRejected;
      continue;
    }
    int in_star = -1, met = 0;
    for (const GubLiteral &l : s->lits) {
      const int mark = s->col_mark[l.col];
      if (mark == 0) continue;
      ++met;
      if ((mark > 0) == (l.sign > 0)) in_star = l.col;
    }
    if (met != 1 || in_star < 0 || (centre >= 0 && in_star != centre)) {
      s->row_mark[h] = kRejected;
      continue;
    }
    const int length = cw->start[in_star + 1] - cw->start[in_star];
    if (best < 0 || length < best_length) {
      best = h;
      best_length = length;
      *shared = in_star;
    }
  }
  return best;
}

// Grows the star of pair row p and merges it when it has kStarRows rows or more: 1 merged, 0
// nothing, or a final result.
int merge_pair_star(MergePass *s, int p) {
  std::vector<GubLiteral> pair;
  if (!two_literal_row(*s, p, &pair)) return 0;
  const bool equation = is_equation(*s, p);
  for (const GubLiteral &l : pair) {
    s->col_mark[l.col] = l.sign;
    s->cols.push_back(l.col);
  }
  s->row_mark[p] = kSettled;
  s->rows.push_back(p);
  s->settled.push_back(p);
  auto same_kind = [&](int h) { return is_equation(*s, h) == equation; };
  for (const GubLiteral &l : pair) list_rows_of(s, l.col, same_kind);
  int centre = -1, shared = -1;
  for (int h; (h = best_star_row(s, equation, centre, &shared)) >= 0;) {
    two_literal_row(*s, h, &s->lits);
    s->row_mark[h] = kSettled;
    s->settled.push_back(h);
    centre = shared;
    for (const GubLiteral &l : s->lits) {
      if (l.col == shared) continue;
      s->col_mark[l.col] = l.sign;
      s->cols.push_back(l.col);
    }
  }
  const int size = static_cast<int>(s->settled.size());
  int r = 0;
  if (size >= kStarRows) {
    const std::vector<int> donors(s->settled.begin() + 1, s->settled.end());
    r = merge_into(
        s, p, donors, [&](int j) { return j == centre ? size : 1; }, size, kRowMixed);
  }
  clear_marks(s);
  return r;
}

// The columns with two or more two-literal packing rows, as (column, count), the largest count
// first and, among equal counts, the lower column first; `count` receives every column's count.
std::vector<std::pair<int, int>> star_candidates(MergePass *s, std::vector<int> *count) {
  const BbLpData &lp = lp_of(*s);
  std::fill(count->begin(), count->end(), 0);
  for (int i = 0; i < lp.row_count; ++i) {
    if (!two_literal_row(*s, i, &s->lits)) continue;
    for (const GubLiteral &l : s->lits) ++(*count)[l.col];
  }
  std::vector<std::pair<int, int>> out;
  for (int j = 0; j < lp.col_count; ++j)
    if ((*count)[j] >= 2) out.push_back({j, (*count)[j]});
  std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return out;
}

// The pair row of column j whose other column has the fewest pair rows (the first on ties), and
// the number of pair rows of j in *rows_of_j.
int leaf_row(MergePass *s, int j, const std::vector<int> &count, int *rows_of_j) {
  const BbLpData &lp = lp_of(*s);
  const SparseMatrix *cw = lp.col_matrix;
  int best = -1, best_count = 0;
  *rows_of_j = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int h = cw->index[p];
    if (cw->value[p] == 0.0 || !two_literal_row(*s, h, &s->lits)) continue;
    ++*rows_of_j;
    const int other = s->lits[0].col == j ? s->lits[1].col : s->lits[0].col;
    if (best < 0 || count[other] < best_count) {
      best = h;
      best_count = count[other];
    }
  }
  return best;
}

// Phase 1: 1 when a star was merged, 0 when none, or a final result.
int merge_stars(MergePass *s) {
  std::vector<int> count(static_cast<size_t>(lp_of(*s).col_count), 0);
  int merged = 0;
  for (;;) {
    const std::vector<std::pair<int, int>> candidates = star_candidates(s, &count);
    int score = 0;
    bool restart = false;
    for (const auto &[j, recorded] : candidates) {
      if (s->ctx->col_status[j] < 0) continue;
      int rows_of_j = 0;
      const int row = leaf_row(s, j, count, &rows_of_j);
      if (rows_of_j == recorded && rows_of_j > 1 && row >= 0) {
        const int r = merge_pair_star(s, row);
        if (final_result(r)) return r;
        if (r > 0) {
          merged = 1;
          score += kRestartScore;
        }
      } else if (rows_of_j != recorded && rows_of_j == 2 &&
                 static_cast<int>(candidates.size()) < score) {
        restart = true;
        break;
      }
    }
    if (!restart) return merged;
  }
}

// ---- Containment and overlap merging ---------------------------------------------------------

// Whether the literal's column is removed at the value that turns the literal on.
bool removed_on(const MergePass &s, const GubLiteral &l) {
  if (s.ctx->col_status[l.col] >= 0) return false;
  return l.sign > 0 ? s.ctx->lower[l.col] > 0.5 : s.ctx->upper[l.col] < 0.5;
}

// Fixes to 0 each literal of `lits` whose column has no mark in `keep`. 1, kPassInfeasible when
// such a literal is on already (a fixing's propagation may have turned it on while the row that
// forbids it was still to be deleted), or kPassNoMemory.
int fix_unkept_literals(MergePass *s, const std::vector<GubLiteral> &lits,
                        const std::vector<int> &keep) {
  for (const GubLiteral &l : lits) {
    if (keep[l.col] != 0) continue;
    if (removed_on(*s, l)) return kPassInfeasible;
    if (s->ctx->col_status[l.col] < 0) continue;
    s->changed = true;
    if (!mipgub_fix_binary(s->ctx, s->stack, s->counters, l.col, l.sign > 0 ? 0 : 1, 1,
                           kCliqueContainmentTag))
      return kPassNoMemory;
  }
  return 1;
}

// What one listed row shows against the grown set.
struct Scan {
  int outside = 0;  // columns not in U
  int partial = 0;  // in U with its sign, held by fewer than u settled rows
  int full = 0;     // in U with its sign, held by u rows
  int pivot = 0;    // the pivot's literals it holds
  bool clash = false, pivot_clash = false;
};

Scan scan_row(const MergePass &s, const std::vector<GubLiteral> &lits, int u) {
  Scan c;
  for (const GubLiteral &l : lits) {
    const int mark = s.col_mark[l.col];
    if (mark == 0) {
      ++c.outside;
    } else if ((mark > 0) != (l.sign > 0)) {
      c.clash = true;
      c.pivot_clash = c.pivot_clash || s.in_pivot[l.col] != 0;
    } else {
      ++(std::abs(mark) < u ? c.partial : c.full);
      c.pivot += s.in_pivot[l.col] != 0;
    }
  }
  return c;
}

// The containment of pivot p and row h (holding q of the pivot's literals), when one holds all
// literals of the other: 1 when it acted, 0 when neither contains the other, or a final result.
int contain(MergePass *s, int p, const std::vector<GubLiteral> &pivot, int h,
            const std::vector<GubLiteral> &row, int q) {
  const int ps = static_cast<int>(pivot.size()), hs = static_cast<int>(row.size());
  const bool h_inside = q == hs, p_inside = q == ps;
  if (!h_inside && !p_inside) return 0;
  int victim = h;
  if (h_inside && is_equation(*s, h)) {
    // Exactly one of h's literals is 1: the pivot's other literals are 0, and it says no more.
    std::vector<int> keep(static_cast<size_t>(lp_of(*s).col_count), 0);
    for (const GubLiteral &l : row) keep[l.col] = 1;
    const int r = fix_unkept_literals(s, pivot, keep);
    if (r != 1) return r;
    victim = p;
  } else if (p_inside && !is_equation(*s, p)) {
    victim = p;
  } else if (p_inside) {
    const int r = fix_unkept_literals(s, row, s->in_pivot);
    if (r != 1) return r;
  }
  const int r = delete_row(s, victim);
  return final_result(r) ? r : 1;
}

// Whether candidate c replaces the best so far (b), under the set's largest count u and the
// least number of lists over the pivot's columns.
bool better_candidate(const Scan &c, const Scan &b, int u, int least_lists) {
  if (c.outside <= b.outside && ((c.partial > b.partial && (c.full <= b.full || u < least_lists)) ||
                                 (c.partial == b.partial && c.full <= b.full)))
    return true;
  return c.partial - c.outside > b.partial - b.outside && c.full <= b.full;
}

// Settles row h: the counts of its columns rise, new columns join U with their rows listed.
void settle(MergePass *s, int h) {
  std::vector<GubLiteral> lits;
  clique_literals(*s, h, &lits);
  s->row_mark[h] = kSettled;
  s->settled.push_back(h);
  for (const GubLiteral &l : lits) {
    int &mark = s->col_mark[l.col];
    if (mark != 0) {
      mark += mark > 0 ? 1 : -1;
      continue;
    }
    mark = l.sign;
    s->cols.push_back(l.col);
    list_rows_of(s, l.col, [](int) { return true; });
  }
}

// The least and largest nonzero count over U.
std::pair<int, int> count_range(const MergePass &s) {
  int v = 0, w = 0;
  for (int j : s.cols) {
    const int c = std::abs(s.col_mark[j]);
    if (c == 0) continue;
    v = v == 0 ? c : std::min(v, c);
    w = std::max(w, c);
  }
  return {v, w};
}

// Unsettles every settled row that holds a column held once, until no such column is left or
// every column is held once.
void prune(MergePass *s) {
  std::vector<GubLiteral> lits;
  for (auto [v, w] = count_range(*s); v == 1 && v != w; std::tie(v, w) = count_range(*s)) {
    std::vector<int> kept, dropped;
    for (int h : s->settled) {
      clique_literals(*s, h, &lits);
      bool single = false;
      for (const GubLiteral &l : lits) single = single || std::abs(s->col_mark[l.col]) == 1;
      (single ? dropped : kept).push_back(h);
    }
    for (int h : dropped) {
      s->row_mark[h] = kListed;
      clique_literals(*s, h, &lits);
      for (const GubLiteral &l : lits) {
        int &mark = s->col_mark[l.col];
        mark -= mark > 0 ? 1 : -1;
      }
    }
    s->settled = kept;
  }
}

// Grows the set around pivot p: 1 when a containment acted, 0 when the settling ended, or a
// final result. A listed row is read once, when it is first scanned, and checked for containment
// then; rows of more than kMergeRowEntries literals take no further part.
int grow_set(MergePass *s, int p, const std::vector<GubLiteral> &pivot, int least_lists) {
  std::vector<std::vector<GubLiteral>> read(kMergeRowList + 1);
  std::vector<char> seen(kMergeRowList + 1, 0);
  for (int u = 1;;) {
    int best = -1;
    Scan best_scan;
    for (size_t k = 0; k < s->rows.size(); ++k) {
      const int h = s->rows[k];
      if (s->row_mark[h] != kListed) continue;
      std::vector<GubLiteral> &lits = read[k];
      const bool first = !seen[k];
      seen[k] = 1;
      if (first && !clique_literals(*s, h, &lits)) {
        s->row_mark[h] = kRejected;
        continue;
      }
      const Scan c = scan_row(*s, lits, u);
      if (first && !c.pivot_clash) {
        const int r = contain(s, p, pivot, h, lits, c.pivot);
        if (r != 0) return r;
      }
      if (c.clash || static_cast<int>(lits.size()) > kMergeRowEntries) {
        s->row_mark[h] = kRejected;
        continue;
      }
      if (best < 0 || better_candidate(c, best_scan, u, least_lists)) {
        best = h;
        best_scan = c;
      }
    }
    if (best < 0) return 0;
    settle(s, best);
    const auto [v, w] = count_range(*s);
    u = w;
    if (v == w) return 0;
  }
}

// A settled pair row other than `pair` that holds a's column, or -1.
int partner_pair_row(MergePass *s, int pair, GubLiteral a) {
  std::vector<GubLiteral> lits;
  for (int o : s->settled)
    if (o != pair && two_literal_row(*s, o, &lits) &&
        (lits[0].col == a.col || lits[1].col == a.col))
      return o;
  return -1;
}

// o + s for pair rows o and s that share a literal, ascending by column: 2 a + b + c.
std::vector<WeightedLiteral> pair_sum(const std::vector<GubLiteral> &o,
                                      const std::vector<GubLiteral> &s) {
  std::vector<WeightedLiteral> sum;
  for (const GubLiteral &l : o) sum.push_back({l, 1});
  for (const GubLiteral &l : s) {
    auto same = std::find_if(sum.begin(), sum.end(),
                             [&](const WeightedLiteral &w) { return w.lit.col == l.col; });
    if (same != sum.end())
      ++same->weight;
    else
      sum.push_back({l, 1});
  }
  std::sort(sum.begin(), sum.end(), [](const WeightedLiteral &x, const WeightedLiteral &y) {
    return x.lit.col < y.lit.col;
  });
  return sum;
}

// Summed, the settled inequalities (every literal of U in w of their m rows, w not dividing m)
// say that at most N = floor(m / w) literals of U are 1. A settled pair row s = {a, b} takes that
// row, and a settled pair row o = {a, c} keeps what s said as o + s, 2 a + b + c <= 2, which for
// binaries holds exactly when both pairs do. 1 rewritten, 0 nothing (no such pair of rows, or no
// room: nothing changed).
int aggregate_settled(MergePass *s, int n_bound) {
  std::vector<GubLiteral> pair_lits, other_lits;
  int pair = -1, other = -1;
  for (auto it = s->settled.rbegin(); it != s->settled.rend() && other < 0; ++it) {
    if (!two_literal_row(*s, *it, &pair_lits)) continue;
    for (size_t k = 0; k < pair_lits.size() && other < 0; ++k) {
      other = partner_pair_row(s, *it, pair_lits[k]);
      pair = *it;
    }
  }
  if (other < 0) return 0;
  two_literal_row(*s, other, &other_lits);
  const std::vector<WeightedLiteral> sum = pair_sum(other_lits, pair_lits);
  const std::vector<WeightedLiteral> all = union_literals(*s, [](int) { return 1; });
  // The new entries: U's columns outside s in s, and s's other literal in o.
  auto holds = [](const std::vector<GubLiteral> &lits, int j) {
    return std::any_of(lits.begin(), lits.end(), [&](const GubLiteral &l) { return l.col == j; });
  };
  std::vector<int> fresh;
  for (const WeightedLiteral &w : all)
    if (!holds(pair_lits, w.lit.col)) fresh.push_back(w.lit.col);
  for (const WeightedLiteral &w : sum)
    if (!holds(other_lits, w.lit.col)) fresh.push_back(w.lit.col);
  const int count = static_cast<int>(fresh.size());
  if (s->free_row_room - s->added < count || !mipgub_reserve_free_slots(s->ctx, fresh)) return 0;
  // Each column has a slot for the one row that gains it (s holds o's new column), so neither
  // write can fail now.
  write_literals(s, other, sum, 2, {}, kRowMixed);
  write_literals(s, pair, all, n_bound, {}, kRowMixed);
  s->added += count;
  s->changed = true;
  return 1;
}

// Merges the settled rows into their first when the union of their literals is a clique, or, at
// level 2, writes the aggregated bound on U: 1 changed, 0 nothing, or a final result.
int merge_settled(MergePass *s) {
  prune(s);
  const auto [v, w] = count_range(*s);
  const int m = static_cast<int>(s->settled.size());
  int equations = 0;
  for (int h : s->settled) equations += is_equation(*s, h);
  if (v != w || w < 2 || m < 2 || (equations > 0 && equations != m)) return 0;
  // Summed, m equations say that w times the sum over U is m, which no binary point meets.
  if (equations == m && m % w != 0) return kPassInfeasible;
  if (m / w >= 2) return m % w != 0 && s->level >= 2 ? aggregate_settled(s, m / w) : 0;
  const std::vector<int> donors(s->settled.begin() + 1, s->settled.end());
  if (w < m)
    return merge_into(
        s, s->settled[0], donors, [](int) { return 1; }, 1, kRowSetPacking);
  // Every settled row holds the same literals.
  for (int h : donors) {
    const int r = delete_row(s, h);
    if (final_result(r)) return r;
  }
  return 1;
}

// The overlap merge of pivot p (least_lists: the least number of GUB lists holding one of its
// columns): 1 something changed, 0 nothing, or a final result.
int merge_overlapping(MergePass *s, int p, int least_lists) {
  std::vector<GubLiteral> pivot;
  if (!clique_literals(*s, p, &pivot) || pivot.size() < 2) return 0;
  for (size_t k = 0; k < pivot.size(); ++k) {
    const int j = pivot[k].col;
    s->col_mark[j] = pivot[k].sign;
    s->in_pivot[j] = static_cast<int>(k) + 1;
    s->cols.push_back(j);
  }
  s->row_mark[p] = kSettled;
  s->rows.push_back(p);
  s->settled.push_back(p);
  for (const GubLiteral &l : pivot) list_rows_of(s, l.col, [](int) { return true; });
  bool overlap = false;
  const SparseMatrix *rw = lp_of(*s).row_matrix;
  for (int h : s->rows) {
    if (h == p) continue;
    for (int q = rw->start[h]; q < rw->start[h + 1]; ++q)
      if (rw->value[q] != 0.0 && s->in_pivot[rw->index[q]] != 0) ++s->hits[h];
    overlap = overlap || s->hits[h] >= 2;
  }
  int r = overlap ? grow_set(s, p, pivot, least_lists) : 0;
  if (overlap && r == 0) r = merge_settled(s);
  clear_marks(s);
  return r;
}

// Whether phase 2 hands a row to the overlap merge, from the least (c) and largest (d) number
// of GUB lists holding one of its columns and the entries it stores.
bool worth_merging(int c, int d, int stored) {
  const bool lists = (c < d - kListSpread && stored < kShortRow && c > 1 && d <= kMostLists) ||
                     (c >= d - kListSpread && c > 1);
  return lists && stored > 2 && !(c == 2 && d == 2);
}

// Phase 2, over the packing rows' lists in number order: 1 changed, 0 nothing, or a final
// result.
int merge_overlaps(MergePass *s) {
  const BbLpData &lp = lp_of(*s);
  std::vector<int> start(static_cast<size_t>(lp.col_count) + 1);
  int total = 0;
  const int lists = mipgub_count_list_incidence(&lp, s->ctx->ip, &total, nullptr, start.data(),
                                                s->ctx->lower, s->ctx->upper);
  std::vector<int> list_row(static_cast<size_t>(lists));
  mipgub_count_list_incidence(&lp, s->ctx->ip, &total, list_row.data(), start.data(), s->ctx->lower,
                              s->ctx->upper);
  const SparseMatrix *rw = lp.row_matrix;
  int changed = 0;
  for (int g = 0; g < lists; ++g) {
    const int r = list_row[g];
    if (r < 0 || mippresl_row_deleted(&lp, r) || s->dirty[r]) continue;
    if (!mipgub_is_packing_class(lp.row_class[r]) || lp.term_count[r] > kMergeRowEntries) continue;
    int c = -1, d = 0;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
      const int j = rw->index[p];
      if (rw->value[p] == 0.0 || s->ctx->col_status[j] < 0) continue;
      const int held = start[j + 1] - start[j];
      c = c < 0 ? held : std::min(c, held);
      d = std::max(d, held);
    }
    if (!worth_merging(c, d, stored_entries(lp, r))) continue;
    const int result = merge_overlapping(s, r, c);
    if (final_result(result)) return result;
    changed = changed || result > 0;
  }
  return changed;
}

// Rebuilds the copies after a change and gives the rewritten rows their classes.
int finish(MergePass *s, int result) {
  if (!s->changed) return result;
  if (!mipgub_rebuild_copies(s->ctx, s->rewritten)) return kPassNoMemory;
  BbLpData *lp = s->ctx->lp;
  for (size_t k = 0; k < s->rewritten.size(); ++k)
    if (!mippresl_row_deleted(lp, s->rewritten[k]))
      lp->row_class[s->rewritten[k]] = static_cast<char>(s->final_class[k]);
  return result;
}

}  // namespace

int mipgub_clique_merging_pass(MipPresolveContext *ctx, PresolveStack *stack,
                               PresolveCounters *counters, int stars, int level, int force) {
  BbLpData &lp = *ctx->lp;
  if (lp.row_count == 0 || !ctx->ip || ctx->ip->int_col_count == 0) return kPassNoChange;
  int cliques = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    if (mippresl_row_deleted(&lp, i)) lp.row_class[i] = kRowSkipped;
    cliques += mipgub_is_packing_class(lp.row_class[i]);
  }
  if (cliques == 0) return kPassNoChange;
  MergePass s;
  s.ctx = ctx;
  s.stack = stack;
  s.counters = counters;
  const size_t n = static_cast<size_t>(lp.col_count), m = static_cast<size_t>(lp.row_count);
  s.dirty.assign(m, 0);
  s.row_mark.assign(m, 0);
  s.hits.assign(m, 0);
  s.col_mark.assign(n, 0);
  s.in_pivot.assign(n, 0);
  s.level = level;
  s.free_row_room = lp.row_matrix->nz_capacity - lp.row_matrix->start[lp.row_count];
  if (stars || force) {
    const int r = merge_stars(&s);
    if (final_result(r)) return finish(&s, r);
    if (r > 0) return finish(&s, kPassRepeat);
  }
  if (force || level < 1) return finish(&s, kPassNoChange);
  const int r = merge_overlaps(&s);
  if (final_result(r)) return finish(&s, r);
  return finish(&s, s.changed ? kPassRepeat : kPassNoChange);
}
