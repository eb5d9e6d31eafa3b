// The presolve's search on set partitioning models: every set partitioning equation covered by
// exactly one column, the other columns completed by bound and repair, the point improved by
// exchanging the cover of an equation for a cheaper column.
//
// A row of class 3 reads its entries as literals (a positive coefficient x_j, a negative one
// 1 - x_j), a row of class 15 the other way round; a column covers a row when its literal there
// is 1. The construction takes the columns of exactly one equation, fewest set partitioning
// entries first and then the cheapest change: a column that can cover its equation without
// leaving another equation with no column to cover it does, and the other open columns of its
// rows become non-covering there; a column that cannot is made non-covering itself.
#include <algorithm>
#include <cmath>

#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_solution_search.h"
#include "mippresolve/mip_solution_search_work.h"

namespace {

constexpr double kEqualGain = 1e-10;
constexpr int kSwapRounds = 11;

// Column states of the construction.
enum State {
  kEquationOther = -4,    // open with one equation, made non-covering by another column
  kDecided = -3,          // covers its equation, or was made non-covering itself
  kOtherCovers = -2,      // open in inequalities only, made non-covering by another column
  kDetermined = -1,       // fixed, or set by a row of one free column
  kInequalitiesOnly = 1,  // open in set packing inequalities only
  kOneEquation = 2,       // open with exactly one set partitioning equation
};

bool partition_row(const BbLpData *lp, int i) {
  const int c = lp->row_class[i];
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}

// The value of a column that makes its literal in row i (coefficient a) 1.
double covering_value(const BbLpData *lp, int i, double a) {
  const double sign = lp->row_class[i] == kRowSetPackingReversed ? -1.0 : 1.0;
  return a * sign > 0 ? 1.0 : 0.0;
}

bool counts_for_search(const BbLpData *lp, int i) {
  return !mippresl_row_deleted(lp, i) && lp->row_sense[i] != kSenseFree &&
         lp->row_class[i] != kRowSkipped;
}

// Every row that counts is a set partitioning or packing row or a row of one free column.
bool searchable_rows(const BbLpData *lp) {
  for (int i = 0; i < lp->row_count; ++i)
    if (counts_for_search(lp, i) && !partition_row(lp, i) && lp->row_class[i] != kRowSingleColumn)
      return false;
  return true;
}

struct Item {
  int col;
  int key;       // the column's set partitioning entries
  double value;  // the cost of making it cover, in minimisation form
};

bool size_order(const Item &a, const Item &b) {
  if (a.key != b.key) return a.key < b.key;
  if (std::fabs(a.value - b.value) > kEqualGain) return a.value < b.value;
  return a.col < b.col;
}

struct Construction {
  const MipPresolveContext *ctx;
  const MipPresolveTolerances &tol;
  MipSearchPoint *pt;
  std::vector<int> state, used, entries;
  std::vector<int> undo;  // j + 1: the column was 0 before, -(j + 1): it was 1

  Construction(const MipPresolveContext *c, const MipPresolveTolerances &t, MipSearchPoint *p)
      : ctx(c),
        tol(t),
        pt(p),
        state(static_cast<size_t>(c->lp->col_count), 0),
        used(static_cast<size_t>(c->lp->row_count), 0),
        entries(static_cast<size_t>(c->lp->row_count), 0) {
    const SparseMatrix *rw = c->lp->row_matrix;
    for (int i = 0; i < c->lp->row_count; ++i)
      for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
        entries[i] += rw->value[p] != 0.0 && c->col_status[rw->index[p]] >= 0;
  }

  bool equation(int i) const {
    return ctx->lp->row_sense[i] == kSenseEqual && partition_row(ctx->lp, i);
  }
  // Using one more entry of equation i would leave it with no column to cover it.
  bool left_without_cover(int i) const { return entries[i] - used[i] < 2; }
  // Column j has an entry in an equation other than `excluded` that using it would leave
  // without a cover.
  bool blocked(int j, int excluded) const {
    const SparseMatrix *cw = ctx->lp->col_matrix;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      const int i = cw->index[p];
      if (cw->value[p] != 0.0 && i != excluded && equation(i) && left_without_cover(i)) return true;
    }
    return false;
  }
  // Column j's entries are used (step 1) or given back (step -1).
  void count(int j, int step) {
    const SparseMatrix *cw = ctx->lp->col_matrix;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
      if (cw->value[p] != 0.0) used[cw->index[p]] += step;
  }
  void set_value(int j, double v) {
    undo.push_back(pt->x[j] == 0.0 ? j + 1 : -(j + 1));
    pt->x[j] = v;
  }
  void undo_row() {
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
      const int j = std::abs(*it) - 1;
      pt->x[j] = *it > 0 ? 0.0 : 1.0;
      if (state[j] == kOtherCovers) state[j] = kInequalitiesOnly;
      if (state[j] == kEquationOther) {
        state[j] = kOneEquation;
        count(j, -1);
      }
    }
    undo.clear();
  }
};

// The value a row of one free column gives column j (coefficient a in row i); false when the
// row leaves the column at its bound on the row's side.
bool single_column_value(const Construction &c, const MipSearchColumn &col, int i, double a,
                         double *v) {
  const BbLpData *lp = c.ctx->lp;
  const double t = c.pt->r[i] / a;
  if (lp->row_sense[i] != kSenseEqual) {
    const double bound = a * lp->row_sense[i] > 0 ? col.lo : col.up;
    if (std::fabs(t - bound) <= c.tol.zero_tol) return false;
  }
  *v = std::min(std::max(t, col.lo), col.up);
  return true;
}

// Reads the columns: fixed ones and those a row of one free column sets are determined, the
// others get the state of their pattern of set partitioning entries, their non-covering value and
// an item. False at a dead end (literals of both signs, more than one equation).
bool classify_columns(Construction *c, std::vector<Item> *items) {
  const MipPresolveContext *ctx = c->ctx;
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int j = 0; j < lp->col_count; ++j) {
    if (ctx->col_status[j] < 0) continue;
    const MipSearchColumn col = mippre_search_column(ctx, j);
    if (col.lo == col.up) {
      c->state[j] = kDetermined;
      c->pt->x[j] = col.lo;
      continue;
    }
    int rows = 0, covering_at_one = 0, equations = 0, size = 0;
    bool determined = false;
    for (int p = cw->start[j]; p < cw->start[j + 1] && !determined; ++p) {
      const int i = cw->index[p];
      const double a = cw->value[p];
      if (a == 0.0 || !counts_for_search(lp, i)) continue;
      if (lp->row_class[i] == kRowSingleColumn) {
        double v = 0;
        determined = single_column_value(*c, col, i, a, &v);
        if (determined) c->pt->x[j] = v;
        continue;
      }
      ++rows;
      covering_at_one += covering_value(lp, i, a) == 1.0;
      equations += lp->row_sense[i] == kSenseEqual;
      size += c->entries[i];
    }
    if (determined) {
      c->state[j] = kDetermined;
      continue;
    }
    if ((covering_at_one != 0 && covering_at_one != rows) || equations > 1) return false;
    c->state[j] = equations == 1 ? kOneEquation : kInequalitiesOnly;
    const bool covers_at_zero = rows > 0 && covering_at_one == 0;
    c->pt->x[j] = covers_at_zero || rows == 0 ? col.up : col.lo;
    const double cost = mippre_search_cost(ctx, j);
    items->push_back({j, size, c->pt->x[j] == 0.0 ? cost : -cost});
  }
  return true;
}

// Makes every other open column of row g non-covering there, for column q that covers its
// equation e. False when a column of one equation cannot be used without leaving another
// equation without a cover, or when a column that cannot change covers g already.
bool clear_row(Construction *c, int q, int e, int g) {
  const BbLpData *lp = c->ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[g]; p < rw->start[g + 1]; ++p) {
    const int j = rw->index[p];
    const double a = rw->value[p];
    if (j == q || a == 0.0 || c->ctx->col_status[j] < 0) continue;
    const double off = 1.0 - covering_value(lp, g, a);
    if (c->state[j] == kInequalitiesOnly) {
      c->set_value(j, off);
      c->state[j] = kOtherCovers;
    } else if (c->state[j] == kOneEquation) {
      if (g != e && c->blocked(j, e)) return false;
      c->set_value(j, off);
      c->state[j] = kEquationOther;
      c->count(j, 1);
    } else if (c->pt->x[j] != off) {
      return false;
    }
  }
  return true;
}

// The columns of one equation cover their equations in the order of the items; returns the
// number of equations covered.
int cover_equations(Construction *c, const std::vector<Item> &items) {
  const BbLpData *lp = c->ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  int covered = 0;
  for (const Item &item : items) {
    const int q = item.col;
    if (c->state[q] != kOneEquation) continue;
    int e = -1;
    double v = 1;
    for (int p = cw->start[q]; p < cw->start[q + 1] && e < 0; ++p)
      if (cw->value[p] != 0.0 && c->equation(cw->index[p])) {
        e = cw->index[p];
        v = covering_value(lp, e, cw->value[p]);
      }
    bool passed = true;
    for (int p = cw->start[q]; p < cw->start[q + 1] && passed; ++p) {
      const int g = cw->index[p];
      if (cw->value[p] == 0.0 || !counts_for_search(lp, g) || !partition_row(lp, g)) continue;
      c->undo.clear();
      passed = clear_row(c, q, e, g);
      if (!passed) c->undo_row();
    }
    c->state[q] = kDecided;
    if (passed) {
      c->pt->x[q] = v;
      ++covered;
    } else {
      c->pt->x[q] = 1.0 - v;
      c->count(q, 1);
    }
  }
  return covered;
}

// Column j's rows (apart from skipped and free rows) hold within the feasibility tolerance.
bool column_rows_hold(const MipSearchPoint &pt, int j, double feas_tol) {
  const BbLpData *lp = pt.ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || !counts_for_search(lp, i)) continue;
    if (pt.blocks(i, 0.0, 0.0, feas_tol)) return false;
  }
  return true;
}

void flip(MipSearchPoint *pt, int j) {
  pt->move(j, 1.0 - pt->x[j]);
}

// One exchange on equation i: the cheapest column whose flip keeps its other rows takes the
// cover's place when that lowers the cost; the pair is kept only when the rows of both hold.
bool swap_cover(const MipPresolveContext *ctx, const MipPresolveTolerances &tol, int i,
                MipSearchPoint *pt) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  int cover = -1, best = -1;
  double best_change = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0 || ctx->lower[j] == ctx->upper[j]) continue;
    if (pt->x[j] == covering_value(lp, i, rw->value[p])) {
      cover = j;
      continue;
    }
    const double change = mippre_search_cost(ctx, j) * (1 - 2 * pt->x[j]);
    if (best >= 0 && !(change < best_change)) continue;
    flip(pt, j);
    const SparseMatrix *cw = lp->col_matrix;
    bool holds = true;
    for (int q = cw->start[j]; q < cw->start[j + 1] && holds; ++q) {
      const int k = cw->index[q];
      if (k != i && cw->value[q] != 0.0 && counts_for_search(lp, k))
        holds = !pt->blocks(k, 0.0, 0.0, tol.feas_tol);
    }
    flip(pt, j);
    if (holds) {
      best = j;
      best_change = change;
    }
  }
  if (cover < 0 || best < 0) return false;
  const double cover_change = mippre_search_cost(ctx, cover) * (1 - 2 * pt->x[cover]);
  if (!(cover_change + best_change < -tol.zero_tol)) return false;
  flip(pt, cover);
  flip(pt, best);
  if (column_rows_hold(*pt, cover, tol.feas_tol) && column_rows_hold(*pt, best, tol.feas_tol))
    return true;
  flip(pt, best);
  flip(pt, cover);
  return false;
}

void swap_covers(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                 const Construction &c, MipSearchPoint *pt) {
  for (int round = 0; round < kSwapRounds; ++round) {
    bool swapped = false;
    for (int i = 0; i < ctx->lp->row_count; ++i)
      if (counts_for_search(ctx->lp, i) && c.equation(i) && swap_cover(ctx, tol, i, pt))
        swapped = true;
    if (!swapped) return;
  }
}

}  // namespace

int mippre_partition_search(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                            MipSearchPoint *pt) {
  const BbLpData *lp = ctx->lp;
  if (!searchable_rows(lp)) return 0;
  Construction c(ctx, tol, pt);
  std::vector<Item> items;
  if (!classify_columns(&c, &items)) return 0;
  std::stable_partition(items.begin(), items.end(),
                        [&](const Item &it) { return c.state[it.col] == kOneEquation; });
  const auto first_other = std::find_if(
      items.begin(), items.end(), [&](const Item &it) { return c.state[it.col] != kOneEquation; });
  if (first_other - items.begin() < 2) return 0;
  std::vector<Item> equation_items(items.begin(), first_other);
  std::sort(equation_items.begin(), equation_items.end(), size_order);
  int equations = 0;
  for (int i = 0; i < lp->row_count; ++i) equations += counts_for_search(lp, i) && c.equation(i);
  if (cover_equations(&c, equation_items) != equations) return 0;
  // The residuals and the objective of the point built so far, then the remaining columns.
  std::vector<double> values = pt->x;
  *pt = MipSearchPoint(ctx);
  std::vector<int> rest;
  for (int j = 0; j < lp->col_count; ++j) {
    if (ctx->col_status[j] < 0) continue;
    if (c.state[j] == kInequalitiesOnly)
      rest.push_back(j);
    else
      pt->move(j, values[j]);
  }
  mippre_bound_and_repair(ctx, tol, rest, true, pt);
  swap_covers(ctx, tol, c, pt);
  return 1;
}
