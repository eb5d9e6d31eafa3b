// The elimination pass of the LP presolve ("eli"): columns are substituted out through equality
// rows one pivot at a time, as in sparse Gaussian elimination. A free or implied free column goes
// through any equation that holds it, any column through a two-column equation (its bounds then
// move to the other column), and a one-column equation fixes its column.
//
// During a call the column-wise copy holds every coefficient; the row-wise copy gives only the
// pattern a row had when the call began. Entries created by substitutions (fill-in) go into a
// side store sized once to the free room of the column-wise copy, so the merge at the end always
// fits and fill-in never moves a column. Growth is kept in check by two allowances, fill P and
// column length Q, that start small and grow by four, so cheap eliminations come first.
//
// A column longer than kLongColumn (one free column can meet every row) is never scanned by a
// substitution that meets it: a position index finds its entries in the rows of the short
// column being substituted, so each step costs the short column's length and the pass stays
// linear in the model's size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "presolve/lp_pass_support.h"
#include "presolve/lp_passes.h"
#include "presolve/presolve_matrix.h"

using namespace lp_pass;

namespace {

// A coefficient of the row cancelled to zero in a substitution; read and cleared by the next
// candidate ordering, which gives the columns of short such rows a fresh chance.
constexpr int kRowCancelled = 0x800;

// Column state bits of one call.
constexpr uint8_t kImpliedFree = 2;
constexpr uint8_t kTested = 4;
constexpr uint8_t kFillDeferred = 8;
constexpr uint8_t kRefused = 0x10;

constexpr double kPivotTol = 0.001;
// The largest multiplier |a_pk / a_pj| a substitution of column j through a row p of three or
// more entries may use: column j's entries times it go into every other column k of the row, so
// a larger one lets the coefficients grow far beyond the model's own. A two-entry row needs no
// such cap: substituting either of its columns leaves the same merged column up to a factor (the
// units of the column that stays), so the cap there would only choose those units.
constexpr double kMaxMultiplier = 10.0;

bool finite_lower(double v) {
  return v > -kSoftInf;
}
bool finite_upper(double v) {
  return v < kSoftInf;
}

struct Entry {
  int32_t index;
  double value;
};

// Entries created by substitutions, in per-column and per-row lists; never reused.
struct FillStore {
  struct Item {
    int32_t row, col;
    double value;
    int32_t next_col, next_row;
  };
  std::vector<Item> items;
  std::vector<int32_t> row_head, col_head;
  int capacity = 0;
};

// Where each entry of a long column lies: the position in the column-wise copy, or a fill item.
// A column once indexed stays so for the call; its entries move only through
// Elimination::drop_row and fill pushes, which keep the index.
class LongColumnIndex {
 public:
  struct Slot {
    enum Kind : uint8_t { kAbsent, kColwise, kFill } kind = kAbsent;
    int32_t at = -1;
  };
  bool holds(int col) const { return !indexed_.empty() && indexed_[col]; }
  void mark(int col_count, int col) {
    if (indexed_.empty()) indexed_.assign(col_count, 0);
    indexed_[col] = 1;
  }
  Slot find(int col, int row) const {
    const auto it = slots_.find(key(col, row));
    return it == slots_.end() ? Slot{} : it->second;
  }
  void set(int col, int row, Slot s) { slots_[key(col, row)] = s; }
  void erase(int col, int row) { slots_.erase(key(col, row)); }

 private:
  static uint64_t key(int col, int row) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(col)) << 32) | static_cast<uint32_t>(row);
  }
  std::vector<uint8_t> indexed_;
  std::unordered_map<uint64_t, Slot> slots_;
};

constexpr int kLongColumn = 64;

struct Elimination {
  LpPresolveContext *ctx;
  PresolveCounters *counters;
  bool restricted;
  int fill_limit;
  Tolerances tol;
  FillStore fill;
  std::vector<uint8_t> state;
  std::vector<int> deferred;
  std::vector<double> row_max;
  std::vector<int32_t> queue;
  std::vector<uint8_t> queued;
  std::vector<int> col_pos;  // row -> position in the column list + 1
  std::vector<int> visited;  // row -> stamp of the last column that visited it
  std::vector<int> end;      // column -> end of its live range in the column-wise copy
  LongColumnIndex long_cols;
  int stamp = 0;
  int eliminated = 0;
  int fill_allow = 10, length_allow = 2;
  bool infeasible = false;

  BbLpData &lp() { return ctx->lp; }
  SparseMatrix *cw() { return ctx->lp.col_matrix; }
  bool dead(int r) const { return row_dead(ctx, r); }
  bool nonlinear(int j) const { return is_quadratic(ctx, j); }
  // Column j's live range in the column-wise copy ends at its first negative row index; the
  // ends are found once per call and kept by the entry drops.
  void find_live_ends() {
    const SparseMatrix *m = cw();
    const int n = lp().col_count;
    end.assign(n, 0);
    for (int j = 0; j < n; ++j) {
      int p = m->start[j];
      while (p < m->start[j + 1] && m->index[p] >= 0) ++p;
      end[j] = p;
    }
  }
  // Puts column j under the index: its live column-wise entries and its fill items (a fill item
  // at 0 still holds the column's place in its row).
  void index_column(int j) {
    const SparseMatrix *m = cw();
    long_cols.mark(lp().col_count, j);
    for (int p = m->start[j]; p < end[j]; ++p)
      long_cols.set(j, m->index[p], {LongColumnIndex::Slot::kColwise, p});
    for (int e = fill.col_head[j]; e >= 0; e = fill.items[e].next_col) {
      const int r = fill.items[e].row;
      if (r >= 0 && !dead(r)) long_cols.set(j, r, {LongColumnIndex::Slot::kFill, e});
    }
  }
  void index_long_columns() {
    const SparseMatrix *m = cw();
    for (int j = 0; j < lp().col_count; ++j)
      if (end[j] - m->start[j] > kLongColumn) index_column(j);
  }
  int live_end(int j) const { return end[j]; }
  template <typename F>
  void for_column_entries(int j, F f) {
    const SparseMatrix *m = cw();
    const int end = live_end(j);
    for (int p = m->start[j]; p < end; ++p)
      if (!dead(m->index[p]) && m->value[p] != 0.0) f(m->index[p], m->value[p]);
    for (int e = fill.col_head[j]; e >= 0; e = fill.items[e].next_col) {
      const FillStore::Item &it = fill.items[e];
      if (it.row >= 0 && !dead(it.row) && it.value != 0.0) f(it.row, it.value);
    }
  }
  // Column j's live entries into *out, which keeps its storage: the column phase visits every
  // short column, and a list allocated afresh for each cost more than the visits themselves.
  void fill_column_list(int j, std::vector<Entry> *out) {
    out->clear();
    for_column_entries(j, [&](int r, double v) { out->push_back({r, v}); });
  }
  std::vector<Entry> column_list(int j) {
    std::vector<Entry> out;
    fill_column_list(j, &out);
    return out;
  }
  void map_column(const std::vector<Entry> &list) {
    for (size_t q = 0; q < list.size(); ++q) col_pos[list[q].index] = static_cast<int>(q) + 1;
  }
  void unmap_column(const std::vector<Entry> &list) {
    for (const Entry &e : list) col_pos[e.index] = 0;
  }
  // Coefficient of column k in row r from the column-wise copy, or 0.
  double colwise_coef(int k, int r) {
    const SparseMatrix *m = cw();
    if (long_cols.holds(k)) {
      const LongColumnIndex::Slot s = long_cols.find(k, r);
      return s.kind == LongColumnIndex::Slot::kColwise ? m->value[s.at] : 0.0;
    }
    const int end = live_end(k);
    for (int p = m->start[k]; p < end; ++p)
      if (m->index[p] == r) return m->value[p];
    return 0.0;
  }
  // Coefficient of long column k in row r, from either store, or 0.
  double long_coef(int k, int r) {
    const LongColumnIndex::Slot s = long_cols.find(k, r);
    if (s.kind == LongColumnIndex::Slot::kColwise) return cw()->value[s.at];
    return s.kind == LongColumnIndex::Slot::kFill ? fill.items[s.at].value : 0.0;
  }
  // Takes long column k's entry in row r out of it: the last live entry fills a column-wise
  // slot; a fill item keeps its place in the lists with the value 0, which every reader skips.
  void drop_row(int k, int r) {
    const LongColumnIndex::Slot s = long_cols.find(k, r);
    if (s.kind == LongColumnIndex::Slot::kAbsent) return;
    long_cols.erase(k, r);
    if (s.kind == LongColumnIndex::Slot::kFill) {
      fill.items[s.at].value = 0.0;
      return;
    }
    SparseMatrix *m = cw();
    const int last = --end[k];
    if (last != s.at) {
      m->index[s.at] = m->index[last];
      m->value[s.at] = m->value[last];
      long_cols.set(k, m->index[s.at], {LongColumnIndex::Slot::kColwise, s.at});
    }
    m->index[last] = -1;
    m->value[last] = 0.0;
  }
  void push_fill(int k, int r, double w) {
    const int e = static_cast<int>(fill.items.size());
    fill.items.push_back({r, k, w, fill.col_head[k], fill.row_head[r]});
    fill.col_head[k] = e;
    fill.row_head[r] = e;
    if (long_cols.holds(k)) long_cols.set(k, r, {LongColumnIndex::Slot::kFill, e});
  }
  // The live entries (column, coefficient) of row r; refreshes its largest magnitude.
  std::vector<Entry> row_list(int r) {
    std::vector<Entry> out;
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
      const int k = rw->index[p];
      if (ctx->col_status[k] < 0) continue;
      const double v = colwise_coef(k, r);
      if (v != 0.0) out.push_back({k, v});
    }
    for (int e = fill.row_head[r]; e >= 0; e = fill.items[e].next_row) {
      const FillStore::Item &it = fill.items[e];
      if (ctx->col_status[it.col] >= 0 && it.value != 0.0) out.push_back({it.col, it.value});
    }
    double big = 0.0;
    for (const Entry &e : out) big = std::max(big, std::fabs(e.value));
    row_max[r] = big;
    return out;
  }
  void enqueue(int r) {
    if (queued[r]) return;
    queued[r] = 1;
    queue.push_back(r);
  }
  void raise_row_max(int r, double w) { row_max[r] = std::max(row_max[r], std::fabs(w)); }
};

// ---- Pivot choice ----------------------------------------------------------------------------

struct Pivot {
  int row = -1;
  bool implied = false;
  bool usable = false;
};

// The implied-free test of column j, whose live entries (row, coefficient) `for_entries` visits:
// a free column passes; otherwise each finite bound must be implied by one of its rows (within
// 1e-10), the implied bounds more than the feasibility tolerance apart and a finite range wider
// than a hundred tolerances.
template <typename ForEntries>
bool implied_free(const LpPresolveContext *ctx, double feastol, int j, ForEntries for_entries) {
  const BbLpData &lp = ctx->lp;
  const double l = ctx->lower[j], u = ctx->upper[j];
  if (u >= kSoftInf && l <= -kSoftInf) return true;
  double iu = u, il = l;
  bool upper_found = false, lower_found = false;
  for_entries([&](int r, double a) {
    if (row_dead(ctx, r) || row_excluded(ctx, r)) return;
    if ((lp.row_flags[r] & kRowStale) || std::fabs(a) <= 1e-4) return;
    const RowImplied im = row_implied(ctx, r, j, a);
    if (im.has_upper && ((iu + 1e-10 >= im.upper && !upper_found) || iu >= im.upper) && iu <= 1e8)
      iu = im.upper, upper_found = true;
    if (im.has_lower && ((im.lower >= il - 1e-10 && !lower_found) || im.lower >= il) && il >= -1e8)
      il = im.lower, lower_found = true;
  });
  return (l <= -kInf || (lower_found && il >= l - 1e-10)) &&
         (u >= kInf || (upper_found && iu <= u + 1e-10)) && iu > il + feastol &&
         (l <= -kSoftInf || u >= kSoftInf || u - l > 100 * feastol);
}

Pivot pick_pivot_row(Elimination &el, int j, const std::vector<Entry> &list, int max_terms,
                     long fill_bound) {
  LpPresolveContext *ctx = el.ctx;
  const BbLpData &lp = ctx->lp;
  Pivot pv;
  int cp = 0;
  double bp = 0, lo = -1, hi = 0;
  const long n = static_cast<long>(list.size());
  for (const Entry &e : list) {
    const int r = e.index;
    if (el.dead(r) || row_excluded(ctx, r)) continue;
    const double b = std::fabs(e.value);
    hi = std::max(hi, b);
    if (b > 1e-10 && (lo < 0 || lo > b)) lo = b;
    const long c = lp.term_count[r];
    const long fill = c * n - 2 * c - 2 * n + 2;
    const double rmax = el.row_max[r];
    if (c <= max_terms && lp.row_sense[r] == kSenseEqual && std::fabs(ctx->rhs[r]) < 1e8 &&
        fill <= fill_bound && lo > 1e-8 * b && 1e8 * b > hi &&
        (pv.row < 0 || c < cp || (c == cp && b > bp)) &&
        (b >= kPivotTol * rmax || c == 2 || (b >= kPivotTol * rmax / 100 && c <= 4))) {
      pv.row = r;
      cp = static_cast<int>(c);
      bp = b;
    }
  }
  pv.implied = implied_free(ctx, el.tol.feastol, j, [&](auto visit) {
    for (const Entry &e : list) visit(e.index, e.value);
  });
  el.state[j] |= kTested;
  if (pv.implied) el.state[j] |= kImpliedFree;
  pv.usable = pv.row >= 0 && (pv.implied || cp == 2) && lo > 1e-8 * bp && hi < 1e8 * bp;
  return pv;
}

// Per row, which of its sides (as row_implied reads them) hold no infinite term or one: bit
// 0 (1) for none (one) on the minimum side, bit 2 (3) for none (one) on the maximum side; 0 for a
// deleted row, whose entries the test below would skip.
std::vector<uint8_t> infinite_count_codes(const LpPresolveContext *ctx) {
  const BbLpData &lp = ctx->lp;
  std::vector<uint8_t> codes(lp.row_count, 0);
  auto code = [](int infinite) { return infinite == 0 ? 1 : infinite == 1 ? 2 : 0; };
  for (int r = 0; r < lp.row_count; ++r)
    if (!row_dead(ctx, r))
      codes[r] = static_cast<uint8_t>(code(lp.term_count[r] - lp.min_finite[r]) |
                                      code(lp.term_count[r] - lp.max_finite[r]) << 2);
  return codes;
}

// Whether column j is free or some row of it could imply each finite bound of j: a row implies a
// lower or an upper bound only when the terms of its other columns are finite on the side that
// bound reads, which its counts of finite terms tell (`codes`, as row_implied reads them): the
// lower bound reads the maximum side of a row where the coefficient is positive, and it needs
// no infinite term there besides the column's own (one when the column's upper bound is
// infinite). A column for which this fails cannot pass the implied-free test, whose row sums
// need not be read then. The column's live range ends at its first negative row index.
bool bounds_may_be_implied(const LpPresolveContext *ctx, const uint8_t *codes, int j) {
  const double l = ctx->lower[j], u = ctx->upper[j];
  if (u >= kSoftInf && l <= -kSoftInf) return true;
  const int lf = l > -kSoftInf ? 1 : 0, uf = u < kSoftInf ? 1 : 0;
  bool lower = l <= -kInf, upper = u >= kInf;
  const SparseMatrix *m = ctx->lp.col_matrix;
  for (int p = m->start[j]; p < m->start[j + 1] && m->index[p] >= 0; ++p) {
    const double a = m->value[p];
    if (a == 0.0) continue;
    const int c = codes[m->index[p]];
    lower = lower || ((c >> ((a > 0 ? 2 : 0) + 1 - uf)) & 1);
    upper = upper || ((c >> ((a > 0 ? 0 : 2) + 1 - lf)) & 1);
  }
  return lower && upper;
}

// Whether a call can eliminate nothing, read from the model as the call finds it (every row
// refreshed, no fill yet). A pivot is usable only for an implied free column or in an equation
// of two terms, and the short-row phase starts from the equations of one or two live entries:
// with neither, every test of the call fails, so the call changes nothing in the model. In
// restricted mode only one-entry columns are tested.
bool nothing_to_eliminate(const LpPresolveContext *ctx, bool restricted) {
  const BbLpData &lp = ctx->lp;
  const SparseMatrix *rw = lp.row_matrix;
  for (int r = 0; r < lp.row_count; ++r) {
    if (row_dead(ctx, r) || row_excluded(ctx, r) || lp.row_sense[r] != kSenseEqual) continue;
    if (lp.term_count[r] == 2) return false;
    // Live entries counted up to three: only one or two matter.
    int count = 0;
    for (int p = rw->start[r]; p < rw->start[r + 1] && count < 3; ++p)
      if (rw->value[p] != 0.0 && live_column(ctx, rw->index[p])) ++count;
    if (count == 1 || count == 2) return false;
  }
  const SparseMatrix *m = lp.col_matrix;
  const double feastol = tolerances(ctx).feastol;
  const std::vector<uint8_t> codes = infinite_count_codes(ctx);
  for (int j = 0; j < lp.col_count; ++j) {
    const int status = ctx->col_status[j];
    if (status < 1 || (restricted && status > 1) || ctx->lower[j] == ctx->upper[j] ||
        is_quadratic(ctx, j))
      continue;
    // The column's live range ends at its first negative row index, as in the call.
    auto entries = [&](auto visit) {
      for (int p = m->start[j]; p < m->start[j + 1] && m->index[p] >= 0; ++p)
        if (!row_dead(ctx, m->index[p]) && m->value[p] != 0.0) visit(m->index[p], m->value[p]);
    };
    if (bounds_may_be_implied(ctx, codes.data(), j) && implied_free(ctx, feastol, j, entries))
      return false;
  }
  return true;
}

// ---- Substitution test -------------------------------------------------------------------------

struct Check {
  bool accepted = false;
  long net = 0;   // change of the nonzero count
  int fresh = 0;  // entries that would go into the fill store
};

enum class Change { kCancel, kBad, kNormal };
Change classify(double w, double rmax, double d, int terms) {
  const double t = 1000 * d;
  if (std::fabs(w) < std::min(std::sqrt(d) * rmax, 1.0) * d) return Change::kCancel;
  if (std::fabs(w) < std::min(rmax, 1.0) * t ||
      (std::fabs(w) >= std::max(rmax, 10.0) * 100 && (terms > 3 || std::fabs(w) > 1e8)))
    return Change::kBad;
  return Change::kNormal;
}

// The bounds that column j's bounds give the other column of the two-column row p:
// O = (rhs - m x_j) / e.
struct Carried {
  double lower = -kInf, upper = kInf;
  bool has_lower = false, has_upper = false;
};
Carried carried_bounds(const LpPresolveContext *ctx, int j, double m, double e, int p) {
  Carried c;
  const double l = ctx->lower[j], u = ctx->upper[j], rhs = ctx->rhs[p];
  const bool same = m * e > 0;
  const bool lf = finite_lower(l), uf = finite_upper(u);
  if (same ? uf : lf) c.lower = (rhs - m * (same ? u : l)) / e, c.has_lower = true;
  if (same ? lf : uf) c.upper = (rhs - m * (same ? l : u)) / e, c.has_upper = true;
  return c;
}

Check check_substitution(Elimination &el, int j, double pivot, int p, const std::vector<Entry> &col,
                         const std::vector<Entry> &prow, bool implied) {
  LpPresolveContext *ctx = el.ctx;
  const BbLpData &lp = ctx->lp;
  const double d = el.tol.ztol;
  Check ck;
  ck.net = 1 - static_cast<long>(col.size()) - static_cast<long>(prow.size());
  if (prow.size() > 2)
    for (const Entry &g : prow)
      if (std::fabs(g.value) > kMaxMultiplier * std::fabs(pivot)) return ck;
  for (const Entry &g : prow) {
    if (g.index == j) continue;
    // A column with nonlinear terms keeps its coefficients.
    if (lp.has_nonlinear && el.nonlinear(g.index)) return ck;
    const double m = g.value / pivot;
    ++el.stamp;
    bool bad = false;
    auto meet = [&](int r, double v) {
      if (r == p || bad) return;
      el.visited[r] = el.stamp;
      const int pos = el.col_pos[r];
      if (pos == 0) return;
      const double w = v - m * col[pos - 1].value;
      const Change k = classify(w, el.row_max[r], d, lp.term_count[r] - std::abs(lp.row_sense[r]));
      if (k == Change::kBad) bad = true;
      if (k == Change::kCancel && v != 0) --ck.net;
      if (k == Change::kNormal && v == 0) ++ck.net;
    };
    if (el.long_cols.holds(g.index)) {
      for (const Entry &a : col) {
        const double v = a.index == p ? 0.0 : el.long_coef(g.index, a.index);
        if (v != 0.0) meet(a.index, v);
      }
    } else {
      el.for_column_entries(g.index, meet);
    }
    if (bad) return ck;
    for (const Entry &a : col) {
      if (a.index == p || el.visited[a.index] == el.stamp) continue;
      const double w = m * a.value;
      if (std::fabs(w) > d) ++ck.fresh;
      const Change k = classify(w, el.row_max[a.index], d,
                                lp.term_count[a.index] - std::abs(lp.row_sense[a.index]));
      if (k == Change::kBad) return ck;
      if (k == Change::kNormal) ++ck.net;
    }
  }
  const double l = ctx->lower[j], u = ctx->upper[j];
  if (prow.size() == 2 && !implied && (l > -kInf || u < kInf)) {
    const Entry &other = prow[0].index == j ? prow[1] : prow[0];
    const int o = other.index;
    if (el.nonlinear(o)) return ck;
    const Carried c = carried_bounds(ctx, j, pivot, other.value, p);
    const double lo = ctx->lower[o], uo = ctx->upper[o];
    if ((c.has_lower || lo > -kSoftInf) && (c.has_upper || uo < kSoftInf)) {
      const double ln = c.has_lower ? std::max(lo, c.lower) : lo;
      const double un = c.has_upper ? std::min(uo, c.upper) : uo;
      if (un < ln - d) return ck;
      if (un - ln > 1000 &&
          (std::max(lo, 10 * l) > ln || un > std::min(10 * u, uo) || un - ln > 1e6))
        return ck;
    } else if (lo <= -kSoftInf && c.has_lower) {
      if (c.lower < -1000) return ck;
    } else if (uo >= kSoftInf && c.has_upper) {
      if (c.upper > 1000) return ck;
    }
  }
  if (ctx->col_basis && (ctx->col_basis[j] < 0 || ctx->row_basis[p] >= 0)) return ck;
  ck.accepted = true;
  return ck;
}

// ---- Substitution ------------------------------------------------------------------------------

BbColumnBounds bounds_of(const LpPresolveContext *ctx, int g) {
  const double l = ctx->lower[g], u = ctx->upper[g];
  return {l, u, finite_lower(l), finite_upper(u)};
}

// Removes from column g's column-wise range the entries that `drop` selects: the last live entry
// fills the slot and the vacated slot ends the live part.
template <typename Drop>
void drop_entries(Elimination &el, int g, Drop drop) {
  SparseMatrix *m = el.cw();
  int end = el.live_end(g);
  for (int q = m->start[g]; q < end;) {
    if (!drop(m->index[q], m->value[q])) {
      ++q;
      continue;
    }
    --end;
    m->index[q] = m->index[end];
    m->value[q] = m->value[end];
    m->index[end] = -1;
    m->value[end] = 0.0;
  }
  el.end[g] = end;
}

// The new coefficient w of g in row r (old value v): cancelled terms leave the row's sums.
void change_entry(Elimination &el, int g, int r, double v, double w, double *slot, int *count,
                  bool *any_zero) {
  BbLpData &lp = el.lp();
  const BbColumnBounds b = bounds_of(el.ctx, g);
  if (v == 0.0) ++*count;
  if (std::fabs(w) < 10 * el.tol.ztol) {
    *slot = 0.0;
    lp.row_flags[r] |= kRowCancelled;
    --*count;
    mippresl_activity_change_coef(&lp, r, v, 0.0, b.lo, b.up, b.lo_finite, b.up_finite);
    if (any_zero) *any_zero = true;
  } else {
    *slot = w;
    el.raise_row_max(r, w);
    mippresl_activity_change_coef(&lp, r, v, w, b.lo, b.up, b.lo_finite, b.up_finite);
  }
  el.visited[r] = el.stamp;
}

// Column g's entries in the rows of column j's list `col` become v - m a (column g minus m times
// column j); the entry in pivot row p and those of dead rows leave the column.
void update_short_column(Elimination &el, int g, double m, int p, const std::vector<Entry> &col,
                         int *count) {
  drop_entries(el, g, [&](int r, double) { return r == p || el.dead(r); });
  SparseMatrix *cw = el.cw();
  const int end = el.live_end(g);
  bool any_zero = false;
  for (int q = cw->start[g]; q < end; ++q) {
    const int r = cw->index[q], pos = el.col_pos[r];
    if (pos == 0) continue;
    const double v = cw->value[q];
    change_entry(el, g, r, v, v - m * col[pos - 1].value, &cw->value[q], count, &any_zero);
  }
  if (any_zero)
    drop_entries(el, g, [&](int r, double v) { return v == 0.0 && r != p && !el.dead(r); });
  for (int e = el.fill.col_head[g], *link = &el.fill.col_head[g]; e >= 0; e = *link) {
    FillStore::Item &it = el.fill.items[e];
    if (it.row == p || it.row < 0 || el.dead(it.row)) {
      it.value = 0.0;
      *link = it.next_col;
      continue;
    }
    link = &it.next_col;
    const int pos = el.col_pos[it.row];
    if (pos == 0) continue;
    change_entry(el, g, it.row, it.value, it.value - m * col[pos - 1].value, &it.value, count,
                 nullptr);
  }
}

// The same for a long column, reached through its index from the rows of `col` only (entries
// of dead rows stay behind, unread).
void update_long_column(Elimination &el, int g, double m, int p, const std::vector<Entry> &col,
                        int *count) {
  el.drop_row(g, p);
  SparseMatrix *cw = el.cw();
  for (const Entry &a : col) {
    const int r = a.index;
    if (r == p) continue;
    const LongColumnIndex::Slot s = el.long_cols.find(g, r);
    if (s.kind == LongColumnIndex::Slot::kAbsent) continue;
    double *slot =
        s.kind == LongColumnIndex::Slot::kColwise ? &cw->value[s.at] : &el.fill.items[s.at].value;
    const double v = *slot;
    bool zero = false;
    change_entry(el, g, r, v, v - m * a.value, slot, count,
                 s.kind == LongColumnIndex::Slot::kColwise ? &zero : nullptr);
    if (zero) el.drop_row(g, r);
  }
}

void update_column(Elimination &el, int j, int g, double m, int p, const std::vector<Entry> &col) {
  LpPresolveContext *ctx = el.ctx;
  BbLpData &lp = ctx->lp;
  el.state[g] &= static_cast<uint8_t>(~(kImpliedFree | kTested | kFillDeferred | kRefused));
  ctx->costs[g] -= ctx->costs[j] * m;
  int count = ctx->col_status[g] - 1;
  ++el.stamp;
  if (el.long_cols.holds(g))
    update_long_column(el, g, m, p, col, &count);
  else
    update_short_column(el, g, m, p, col, &count);
  const BbColumnBounds b = bounds_of(ctx, g);
  for (const Entry &a : col) {
    if (a.index == p || el.visited[a.index] == el.stamp) continue;
    const double w = -m * a.value;
    if (std::fabs(w) <= 10 * el.tol.ztol) continue;
    mippresl_activity_remove_bounds(&lp, a.index, w, b.lo, b.up, b.lo_finite, b.up_finite);
    el.push_fill(g, a.index, w);
    el.raise_row_max(a.index, w);
    ++count;
  }
  ctx->col_status[g] = count;
  if (count > kLongColumn && !el.long_cols.holds(g)) el.index_column(g);
}

// New bounds of column o: every live entry (fill entries included, row `skip` left out) moves its
// row's sums from the old bounds to the new ones.
void move_bounds(Elimination &el, int o, double lower, double upper, int skip) {
  LpPresolveContext *ctx = el.ctx;
  BbLpData &lp = ctx->lp;
  const BbColumnBounds old = bounds_of(ctx, o);
  ctx->lower[o] = lower;
  ctx->upper[o] = upper;
  const BbColumnBounds now = bounds_of(ctx, o);
  el.for_column_entries(o, [&](int r, double v) {
    if (r == skip) return;
    mippresl_activity_add_bounds(&lp, r, v, old.lo, old.up, old.lo_finite, old.up_finite);
    mippresl_activity_remove_bounds(&lp, r, v, now.lo, now.up, now.lo_finite, now.up_finite);
  });
  lp.obj_flags |= kRowStale;
}

// Substitutes column j (coefficient `pivot` in row p) out of the model. Returns the other column
// of a two-column row when its bounds now meet within the zero tolerance, else -1.
int substitute_column(Elimination &el, int j, double pivot, int p, const std::vector<Entry> &col,
                      const std::vector<Entry> &prow, bool implied) {
  LpPresolveContext *ctx = el.ctx;
  BbLpData &lp = ctx->lp;
  const double c = ctx->rhs[p] / pivot;
  lp.obj_constant += ctx->costs[j] * c;
  lp.obj_flags |= kRowStale;
  for (const Entry &g : prow)
    if (g.index != j) update_column(el, j, g.index, g.value / pivot, p, col);
  const BbColumnBounds bj = bounds_of(ctx, j);
  for (const Entry &a : col) {
    const int r = a.index;
    if (r == p) continue;
    ctx->rhs[r] -= c * a.value;
    lp.min_residual[r] -= c * a.value;
    lp.max_residual[r] -= c * a.value;
    mippresl_activity_add_bounds(&lp, r, a.value, bj.lo, bj.up, bj.lo_finite, bj.up_finite);
    const int terms = lp.term_count[r];
    if ((terms == 1 || terms == 2) && lp.row_sense[r] == kSenseEqual && !row_excluded(ctx, r))
      el.enqueue(r);
  }
  ctx->col_status[j] = -1;
  if (prow.size() != 2 || implied) return -1;
  const Entry &other = prow[0].index == j ? prow[1] : prow[0];
  const int o = other.index;
  const Carried cb = carried_bounds(ctx, j, pivot, other.value, p);
  const bool use_l = cb.has_lower && cb.lower > ctx->lower[o];
  const bool use_u = cb.has_upper && cb.upper < ctx->upper[o];
  if (use_l || use_u)
    move_bounds(el, o, use_l ? cb.lower : ctx->lower[o], use_u ? cb.upper : ctx->upper[o], p);
  return std::fabs(ctx->lower[o] - ctx->upper[o]) < el.tol.ztol ? o : -1;
}

// ---- Records -----------------------------------------------------------------------------------

SparseVectorView view_of(const std::vector<Entry> &list, std::vector<int32_t> *index,
                         std::vector<double> *value, int skip_row) {
  index->clear();
  value->clear();
  for (const Entry &e : list)
    if (e.index != skip_row) index->push_back(e.index), value->push_back(e.value);
  return {static_cast<int32_t>(index->size()), index->data(), value->data()};
}

// Kind 3 for a column fixed by the pass, its entries from its lists.
bool record_fixed(Elimination &el, int k, int row, double old_l, double old_u) {
  std::vector<int32_t> index;
  std::vector<double> value;
  const SparseVectorView v = view_of(el.column_list(k), &index, &value, -1);
  return geneli_remove_column_from_vector(el.ctx, el.ctx->stack, k, v, el.counters, row, row, old_l,
                                          old_u, 0, -1) != 0;
}

// Pushes kind 5, substitutes, removes the pivot row (kind 2) and removes a partner whose bounds
// met (kind 3). Returns 1, or the failure code of the push: 2 after an earlier elimination of the
// phase, 3 otherwise (both end the pass with the out-of-memory result).
int eliminate(Elimination &el, int j, double pivot, int p, const std::vector<Entry> &col,
              const std::vector<Entry> &prow, bool implied) {
  LpPresolveContext *ctx = el.ctx;
  int o = -1;
  std::vector<Entry> other;
  if (prow.size() == 2 && !implied) {
    o = prow[0].index == j ? prow[1].index : prow[0].index;
    other = el.column_list(o);
  }
  std::vector<int32_t> ri, ci, oi;
  std::vector<double> rv, cv, ov;
  if (!geneli_record_elimination_vectors(ctx, ctx->stack, p, j, o, view_of(prow, &ri, &rv, -1),
                                         view_of(col, &ci, &cv, p), view_of(other, &oi, &ov, p)))
    return kPassNoMemory;
  const int fixed = substitute_column(el, j, pivot, p, col, prow, implied);
  if (!geneli_record_row_removal(p, ctx, ctx->stack, el.counters, 0)) return kPassNoMemory;
  ++el.eliminated;
  --el.counters->cols;
  if (fixed >= 0 && !record_fixed(el, fixed, -1, ctx->lower[fixed], ctx->upper[fixed]))
    return kPassNoMemory;
  return kPassChanged;
}

// What one substitution attempt did.
enum class Attempt { kNone, kDone, kStoreFull, kNoMemory };

// Tests and, when accepted, carries out the substitution of column j through pivot row p.
Attempt try_substitution(Elimination &el, int j, int p, const std::vector<Entry> &col,
                         const std::vector<Entry> &prow, bool implied) {
  double pivot = 0.0;
  for (const Entry &e : prow)
    if (e.index == j) pivot = e.value;
  if (pivot == 0.0) return Attempt::kNone;
  const bool long_partner =
      prow.size() == 2 && !implied &&
      !geneli_partner_affordable(
          el.ctx->stack, el.ctx->col_status[prow[0].index == j ? prow[1].index : prow[0].index]);
  const Check ck = long_partner ? Check{} : check_substitution(el, j, pivot, p, col, prow, implied);
  if (!ck.accepted) {
    el.state[j] |= kRefused;
    return Attempt::kNone;
  }
  if (ck.net > el.fill_allow) {
    el.state[j] |= kFillDeferred;
    el.deferred[j] = static_cast<int>(std::min<long>(ck.net, 1 << 30));
    return Attempt::kNone;
  }
  if (ck.fresh >= el.fill.capacity - static_cast<int>(el.fill.items.size()))
    return Attempt::kStoreFull;
  return eliminate(el, j, pivot, p, col, prow, implied) == kPassChanged ? Attempt::kDone
                                                                        : Attempt::kNoMemory;
}

// ---- Row phase ---------------------------------------------------------------------------------

// Removes the queue entry at `at` (the last one takes its place).
void dequeue_at(Elimination &el, size_t at) {
  el.queued[el.queue[at]] = 0;
  el.queue[at] = el.queue.back();
  el.queue.pop_back();
}

// A one-column equation fixes its column (kinds 3 and 2). Returns false on a failed push.
bool fix_by_row(Elimination &el, int r, const Entry &e) {
  LpPresolveContext *ctx = el.ctx;
  const int j = e.index;
  const double old_l = ctx->lower[j], old_u = ctx->upper[j];
  double v = ctx->rhs[r] / e.value;
  if (old_l - el.tol.feastol > v || v > old_u + el.tol.feastol) {
    el.infeasible = true;
    return true;
  }
  v = std::min(std::max(v, old_l), old_u);
  move_bounds(el, j, v, v, -1);
  return record_fixed(el, j, r, old_l, old_u) &&
         geneli_record_row_removal(r, ctx, ctx->stack, el.counters, 0);
}

// Works through the queue of equations with one or two live entries. Returns 0 or 1 (something
// done), 2 when the fill store is full after something was done, 3 when it is full first or a
// push failed (the caller tells these apart by `no_memory`).
int eliminate_short_rows(Elimination &el, bool *no_memory) {
  const long fill_bound = 4L * el.fill_allow * (1 + std::min(el.length_allow / 16, 2));
  bool done = false;
  for (size_t at = 0; at < el.queue.size();) {
    const int r = el.queue[at];
    std::vector<Entry> rlist;
    if (!el.dead(r)) rlist = el.row_list(r);
    if (el.dead(r) || rlist.empty() || rlist.size() > 2) {
      dequeue_at(el, at);
      continue;
    }
    if (rlist.size() == 1) {
      if (!fix_by_row(el, r, rlist[0])) return *no_memory = true, kPassNoMemory;
      if (el.infeasible) return done ? 1 : 0;
      done = true;
      dequeue_at(el, at);
      continue;
    }
    bool substituted = false, stays = false;
    for (int q = 0; q < 2 && !substituted; ++q) {
      if (q == 1) rlist = el.row_list(r);
      if (rlist.size() != 2) break;
      const int j = rlist[q].index;
      if (el.nonlinear(j)) continue;
      const std::vector<Entry> col = el.column_list(j);
      el.map_column(col);
      const Pivot pv = pick_pivot_row(el, j, col, 2, fill_bound);
      Attempt a = Attempt::kNone;
      if (pv.usable) {
        const std::vector<Entry> prow = pv.row == r ? rlist : el.row_list(pv.row);
        if (!(el.restricted && prow.size() > 2))
          a = try_substitution(el, j, pv.row, col, prow, pv.implied);
      }
      el.unmap_column(col);
      if (a == Attempt::kNoMemory) return *no_memory = true, kPassNoMemory;
      if (a == Attempt::kStoreFull) return done ? kPassRepeat : kPassNoMemory;
      if (a == Attempt::kDone) {
        done = substituted = true;
        stays = pv.row != r;
      }
    }
    if (substituted && !stays) {
      dequeue_at(el, at);
    } else if (!substituted) {
      ++at;
    }
  }
  return done ? 1 : 0;
}

// ---- Column phase ------------------------------------------------------------------------------

int markowitz_key(Elimination &el, int j) {
  const BbLpData &lp = el.lp();
  int h = lp.col_count;
  el.for_column_entries(j, [&](int r, double) {
    if (!row_excluded(el.ctx, r)) h = std::min(h, lp.term_count[r]);
  });
  const long status = el.ctx->col_status[j];
  const long key = h < 4 ? h : (status - 1) * (h - 1);
  return static_cast<int>(std::max(1L, std::min<long>(key, lp.row_count)));
}

int deferred_key(Elimination &el, int j) {
  const int status = el.ctx->col_status[j], d = el.deferred[j];
  if (d > el.fill_allow) return status < 4 ? status : markowitz_key(el, j);
  return std::min(std::max(d + 1, status), el.lp().row_count);
}

// The key of column j in the column phase's order, or -1 when it is no candidate now; *waits is
// set when an allowance that may still grow is what keeps it out.
int candidate_key(Elimination &el, int j, bool *waits) {
  LpPresolveContext *ctx = el.ctx;
  const int status = ctx->col_status[j];
  const uint8_t st = el.state[j];
  if (status < 1 || ctx->lower[j] == ctx->upper[j] || el.nonlinear(j)) return -1;
  const bool tested_bound = (st & kTested) && !(st & kImpliedFree);
  if (status > el.length_allow) {
    if (!tested_bound) *waits = true;
    return -1;
  }
  if (st & kTested) {
    if (tested_bound) return -1;
    if (status < 4) return (st & kFillDeferred) ? deferred_key(el, j) : status;
    if (st & kFillDeferred) {
      if (el.fill_allow >= el.deferred[j]) return deferred_key(el, j);
      *waits = true;
      return -1;
    }
    if (st & kRefused) return -1;
    return markowitz_key(el, j);
  }
  if (st & kFillDeferred) return deferred_key(el, j);
  return status < 4 ? status : markowitz_key(el, j);
}

// The candidates of the column phase by ascending key (a counting sort; ties by column).
// *waiting tells whether a column is kept out only by the allowances.
std::vector<int32_t> order_candidates(Elimination &el, bool *waiting) {
  LpPresolveContext *ctx = el.ctx;
  BbLpData &lp = ctx->lp;
  for (int r = 0; r < lp.row_count; ++r) {
    if (!(lp.row_flags[r] & kRowCancelled)) continue;
    lp.row_flags[r] &= ~kRowCancelled;
    if (lp.term_count[r] > 10 || el.dead(r)) continue;
    for (const Entry &e : el.row_list(r))
      if (el.deferred[e.index] <= 10)
        el.state[e.index] &= static_cast<uint8_t>(~(kTested | kFillDeferred | kRefused));
  }
  const int n = lp.col_count, m = std::max(lp.row_count, 1);
  std::vector<int> keys(n), count(m + 2, 0);
  *waiting = false;
  for (int j = 0; j < n; ++j) {
    keys[j] = candidate_key(el, j, waiting);
    if (keys[j] >= 1) ++count[std::min(keys[j], m)];
  }
  for (int k = 1; k <= m + 1; ++k) count[k] += count[k - 1];
  std::vector<int32_t> list(count[m]);
  for (int j = n - 1; j >= 0; --j)
    if (keys[j] >= 1) list[--count[std::min(keys[j], m)]] = j;
  return list;
}

// Tries the candidates in order. Returns 0 or 1 (a column eliminated), 2 when the fill store is
// full after an elimination, 3 when it is full first; *no_memory on a failed push.
int eliminate_columns(Elimination &el, const std::vector<int32_t> &candidates, bool *no_memory) {
  const long fill_bound = 2L * el.fill_allow * (1 + std::min(el.length_allow / 16, 2));
  bool done = false;
  std::vector<Entry> col;
  for (const int j : candidates) {
    const int status = el.ctx->col_status[j];
    if (status <= 0) continue;
    if (status > el.length_allow) break;
    if (el.nonlinear(j)) continue;
    el.fill_column_list(j, &col);
    el.map_column(col);
    const Pivot pv = pick_pivot_row(el, j, col, el.lp().col_count, fill_bound);
    Attempt a = Attempt::kNone;
    if (pv.usable) a = try_substitution(el, j, pv.row, col, el.row_list(pv.row), pv.implied);
    el.unmap_column(col);
    if (a == Attempt::kNoMemory) return *no_memory = true, kPassNoMemory;
    if (a == Attempt::kStoreFull) return done ? kPassRepeat : kPassNoMemory;
    if (a == Attempt::kDone) done = true;
  }
  return done ? 1 : 0;
}

// ---- Schedule and merge ------------------------------------------------------------------------

// The allowances grow after an unproductive or weakly productive column phase.
void grow(Elimination &el, int limit_p) {
  if (el.fill_allow < limit_p && el.length_allow > 8)
    el.fill_allow = std::min({4 * el.fill_allow, 100, el.fill_limit});
  else
    el.length_allow *= 4;
}

// Runs the phases until a stop. Returns 1 when something was eliminated, 0 when not, 3 on a
// failed push.
int run_schedule(Elimination &el) {
  const int n_rows = el.lp().row_count;
  const int s_cap = std::min(n_rows / 4, 32), limit_p = std::min(el.fill_limit, 100);
  int result = 0, raises = 0;
  size_t seen = static_cast<size_t>(-1);
  bool stop = false;
  bool no_memory = false;
  auto jump = [&] {
    if (el.fill_allow == el.fill_limit)
      el.length_allow = std::max(el.length_allow, n_rows / 4);
    else
      el.fill_allow = el.fill_limit;
    if (20L * el.eliminated > el.eliminated + el.counters->rows && el.fill_allow > 100) stop = true;
    ++raises;
    return !stop && raises < 10;
  };
  for (;;) {
    if (el.queue.size() != seen) {
      seen = el.queue.size();
      const int rc = eliminate_short_rows(el, &no_memory);
      if (no_memory) return kPassNoMemory;
      if (el.infeasible) break;
      if (rc == 1 || rc == kPassRepeat) result = 1;
      if (rc >= kPassRepeat) break;
      continue;
    }
    if (el.restricted) el.length_allow = 1;
    const int before = el.eliminated;
    bool waiting = false;
    const std::vector<int32_t> candidates = order_candidates(el, &waiting);
    bool nothing = candidates.empty();
    // With no candidate and none waiting for larger allowances, nothing changes before the
    // schedule ends: the further rounds would only grow the allowances.
    if (nothing && (raises > 0 || el.restricted || !waiting)) break;
    if (!nothing) {
      const int rc = eliminate_columns(el, candidates, &no_memory);
      if (no_memory) return kPassNoMemory;
      if (rc == kPassRepeat) {
        result = 1;
        break;
      }
      if (rc == kPassNoMemory) break;
      if (el.restricted) {
        if (rc == 0) break;
        result = 1;
        continue;
      }
      if (rc == 1) {
        result = 1;
        if (el.length_allow > s_cap) {
          if (!jump()) break;
          continue;
        }
        if (el.length_allow == 1)
          el.length_allow *= 4;
        else if (el.eliminated - before <= 50)
          grow(el, limit_p);
        if (stop) break;
        continue;
      }
      nothing = true;
    }
    if (el.length_allow > 16 && el.fill_allow == el.fill_limit) stop = true;
    if (el.length_allow > s_cap) {
      if (!jump()) break;
      continue;
    }
    grow(el, limit_p);
    if (stop) break;
  }
  return result;
}

// Packs the live column-wise entries and the fill store into the column-wise copy and rebuilds
// both copies, which orders every column by row index again.
bool merge_fill(Elimination &el) {
  LpPresolveContext *ctx = el.ctx;
  SparseMatrix *cw = el.cw();
  const int n = el.lp().col_count;
  std::vector<Entry> packed;
  std::vector<int> starts(n + 1, 0);
  for (int j = 0; j < n; ++j) {
    starts[j] = static_cast<int>(packed.size());
    if (ctx->col_status[j] < 0) continue;
    el.for_column_entries(j, [&](int r, double v) { packed.push_back({r, v}); });
  }
  starts[n] = static_cast<int>(packed.size());
  if (starts[n] > cw->nz_capacity) return false;
  for (int j = 0; j <= n; ++j) cw->start[j] = starts[j];
  for (size_t q = 0; q < packed.size(); ++q) {
    cw->index[q] = packed[q].index;
    cw->value[q] = packed[q].value;
  }
  return presolve_rebuild_rowwise(&el.lp()) && presolve_rebuild_colwise(&el.lp());
}

int elimination_pass(LpPresolveContext *ctx, PresolveCounters *counters, int restricted,
                     int fill_limit, int *infeasible) {
  BbLpData &lp = ctx->lp;
  *infeasible = 0;
  for (int r = 0; r < lp.row_count; ++r) refresh_row(ctx, r);
  const SparseMatrix *cw = lp.col_matrix;
  const int free_room = cw->nz_capacity - cw->start[lp.col_count];
  if (free_room <= 0) return kPassNoChange;
  const int n = lp.col_count, m = lp.row_count;
  Elimination el{
      ctx, counters, restricted != 0, fill_limit, tolerances(ctx), {}, {}, {}, {}, {}, {}, {}, {},
      {},  {}};
  el.fill.capacity = free_room;
  el.fill.items.reserve(static_cast<size_t>(free_room));
  el.fill.row_head.assign(m, -1);
  el.fill.col_head.assign(n, -1);
  el.state.assign(n, 0);
  el.deferred.assign(n, 0);
  el.row_max.assign(m, 0.0);
  el.queued.assign(m, 0);
  el.col_pos.assign(m, 0);
  el.visited.assign(m, 0);
  el.find_live_ends();
  el.index_long_columns();
  for (int r = 0; r < m; ++r) {
    if (el.dead(r) || row_excluded(ctx, r)) continue;
    int count = 0;
    for_row(ctx, r, [&](int, double v) {
      ++count;
      el.raise_row_max(r, v);
    });
    if ((count == 1 || count == 2) && lp.row_sense[r] == kSenseEqual) el.enqueue(r);
  }
  const int result = run_schedule(el);
  if (result == kPassNoMemory) return kPassNoMemory;
  *infeasible = el.infeasible ? 1 : 0;
  if (result != 1) return kPassNoChange;
  if (!merge_fill(el)) return kPassNoMemory;
  counters->nnz = lp.col_matrix->start[n];
  const bool many = !el.restricted && el.eliminated > std::min(counters->cols / 10, 100) + 1;
  for (int r = 0; r < m; ++r) {
    if (el.dead(r) || row_excluded(ctx, r)) continue;
    if (many || std::fabs(lp.max_residual[r]) > 1e8 || std::fabs(lp.min_residual[r]) > 1e8)
      recompute_row(ctx, r);
  }
  return kPassChanged;
}

}  // namespace

int geneli_elimination_pass(LpPresolveContext *ctx, PresolveCounters *counters, int restricted,
                            int fill_limit, int *infeasible) {
  *infeasible = 0;
  return guarded(
      [&] { return elimination_pass(ctx, counters, restricted, fill_limit, infeasible); });
}

int geneli_screened_elimination_pass(LpPresolveContext *ctx, PresolveCounters *counters,
                                     int restricted, int fill_limit, int *infeasible) {
  *infeasible = 0;
  BbLpData &lp = ctx->lp;
  for (int r = 0; r < lp.row_count; ++r) refresh_row(ctx, r);
  const SparseMatrix *cw = lp.col_matrix;
  const int nothing =
      cw->nz_capacity > cw->start[lp.col_count]
          ? guarded([&] { return nothing_to_eliminate(ctx, restricted != 0) ? 1 : 0; })
          : 0;
  if (nothing == kPassNoMemory) return kPassNoMemory;
  if (nothing == 1) {
    // The call's first candidate ordering clears the marks of cancelled coefficients.
    for (int r = 0; r < lp.row_count; ++r) lp.row_flags[r] &= ~kRowCancelled;
    return kPassNoChange;
  }
  return geneli_elimination_pass(ctx, counters, restricted, fill_limit, infeasible);
}
