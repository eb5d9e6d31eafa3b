// Dominance rules for integer columns of one sparsity pattern (see the header).
#include "mippresolve/mip_integer_dominance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// Class 6 rows hold the pair as packing literals only where a coefficient is this large.
constexpr double kOddCoefficient = 1.5;

const MipPresolveTolerances kDefaults{};

const MipPresolveTolerances &tolerances(const MipPresolveTolerances *settings) {
  return settings ? *settings : kDefaults;
}

bool live(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0;
}

int row_class(const BbLpData *lp, int r) {
  return static_cast<unsigned char>(lp->row_class[r]);
}

bool packing_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}
bool covering_class(int c) {
  return c == kRowSetCovering || c == kRowSetCoveringReversed;
}
// The literals of classes 15 and 22 are the columns' complements.
int literal_sign(int c) {
  return c == kRowSetPackingReversed || c == kRowSetCoveringReversed ? -1 : 1;
}

double sign_of(double v) {
  return v > 0 ? 1.0 : -1.0;
}

// Whether an entry of coefficient a in row r speaks: nonzero, in a row not deleted.
bool counts(const BbLpData *lp, int r, double a) {
  return a != 0.0 && !mippresl_row_deleted(lp, r);
}

double coef_in_row(const BbLpData *lp, int j, int r) {
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->index[p] == r) return cw->value[p];
  return 0.0;
}

double objective(const MipPresolveContext *ctx, int j) {
  return ctx->costs[j] * ctx->lp->obj_sense;
}

double first_coef(const BbLpData *lp, int j) {
  return lp->col_matrix->value[lp->col_matrix->start[j]];
}

// Fixes j at the bound where its literal of orientation `orient` is 0.
int fix_literal_at_zero(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                        int j, double orient) {
  bool no_memory = false;
  mipdup_fix_integer_column(ctx, stack, counters, j, orient > 0, &no_memory);
  return no_memory ? kPassNoMemory : kPassChanged;
}

void keep_live(const MipPresolveContext *ctx, int *count, int *list) {
  int kept = 0;
  for (int k = 0; k < *count; ++k)
    if (live(ctx, list[k])) list[kept++] = list[k];
  *count = kept;
}

// ---- Set packing groups ------------------------------------------------------------------------

struct PackingRows {
  int packing = 0, covering = 0, equalities = 0;
  int b = -1;    // the reference row
  double c = 1;  // its literal sign
};

// The rows of the pattern's head; false when one is excluded or of another class.
bool read_pattern_rows(const BbLpData *lp, int head, PackingRows *rows) {
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[head]; p < cw->start[head + 1]; ++p) {
    const int r = cw->index[p];
    if (mippresl_row_excluded(lp, r)) return false;
    if (!counts(lp, r, cw->value[p])) continue;
    const int cls = row_class(lp, r);
    if (!packing_class(cls) && !covering_class(cls)) return false;
    ++(packing_class(cls) ? rows->packing : rows->covering);
    if (lp->row_sense[r] == kSenseEqual) ++rows->equalities;
    if (rows->b < 0 && packing_class(cls)) {
      rows->b = r;
      rows->c = literal_sign(cls);
    }
  }
  return true;
}

// The orientation of column h's literal in every row (its sign d in the reference row, which it
// sets when none is set yet), or 0 when h is not one literal of one orientation in all of them.
double uniform_orientation(const MipPresolveContext *ctx, int h, PackingRows *rows) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  double d = rows->b >= 0 ? rows->c * coef_in_row(lp, h, rows->b) : 0;
  for (int p = cw->start[h]; p < cw->start[h + 1]; ++p) {
    const int r = cw->index[p];
    if (mippresl_row_excluded(lp, r)) return 0;
    if (!counts(lp, r, cw->value[p])) continue;
    const int cls = row_class(lp, r);
    if (!packing_class(cls) && !covering_class(cls)) continue;
    const double a = cw->value[p] * literal_sign(cls);
    if (rows->b < 0) {
      rows->b = r;
      rows->c = literal_sign(cls);
      d = a;
    }
    if (a * d < 0) return 0;
  }
  return d == 0.0 ? 0 : sign_of(d);
}

// Column k is the literal of orientation n (its sign in the reference row) in every row.
bool same_orientation(const BbLpData *lp, int k, int b, double n) {
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[k]; p < cw->start[k + 1]; ++p) {
    const int r = cw->index[p];
    if (r == b || !counts(lp, r, cw->value[p])) continue;
    if (cw->value[p] * literal_sign(row_class(lp, r)) * n < 0) return false;
  }
  return true;
}

// The later columns of the list against the qualifying column at `from` (literal orientation
// d): of each pair of literals alike in every row the costlier one goes to 0.
int fix_against(MipPresolveContext *ctx, PresolveStack *stack, const MipPresolveTolerances &tol,
                PresolveCounters *counters, int from, int count, const int *list,
                const PackingRows &rows, double d, bool *changed) {
  const BbLpData *lp = ctx->lp;
  int ref = list[from];
  double ref_n = d, ref_cost = objective(ctx, ref) * d;
  const bool covering_only = rows.covering > 0 && rows.packing == 0 && rows.equalities == 0;
  for (int q = from + 1; q < count && live(ctx, ref); ++q) {
    const int k = list[q];
    if (!live(ctx, k) || !mippresl_unit_binary(ctx, k)) continue;
    const double nk = coef_in_row(lp, k, rows.b) * rows.c;
    if (nk == 0.0 || !same_orientation(lp, k, rows.b, sign_of(nk))) continue;
    const double k_cost = objective(ctx, k) * sign_of(nk);
    int z = k;
    double z_n = sign_of(nk), z_cost = k_cost;
    if (k_cost < ref_cost) {
      z = ref;
      z_n = ref_n;
      z_cost = ref_cost;
      ref = k;
      ref_n = sign_of(nk);
      ref_cost = k_cost;
    }
    // Over inequality covering rows alone both literals may be 1, which a negative cost wants.
    if (covering_only && z_cost < 0) continue;
    if (fix_literal_at_zero(ctx, stack, counters, z, z_n) == kPassNoMemory) return kPassNoMemory;
    if (std::fabs(z_cost - ref_cost) < tol.zero_tol) mippresl_drop_graph_node(ctx, ref);
    *changed = true;
  }
  return kPassNoChange;
}

// ---- Costlier members over covering rows -------------------------------------------------------

// +1 when member j's covering literals and its other rows all point up, -1 when all point down
// (the member is listed complemented), 0 otherwise. A nonlinear row's locks are the caller's
// routine's, not its coefficients': a member in one is 0.
int member_orientation(const BbLpData *lp, int j) {
  const SparseMatrix *cw = lp->col_matrix;
  bool cover_up = false, cover_down = false, other_up = false, other_down = false;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    if (!counts(lp, r, cw->value[p])) continue;
    if (mippresl_row_excluded(lp, r)) return 0;
    const int cls = row_class(lp, r);
    if (covering_class(cls))
      (cw->value[p] * literal_sign(cls) > 0 ? cover_up : cover_down) = true;
    else
      (cw->value[p] * lp->row_sense[r] > 0 ? other_up : other_down) = true;
    if ((cover_up && cover_down) || (other_up && other_down)) return 0;
  }
  if (cover_up && !other_down) return 1;
  if (cover_down && !other_up) return -1;
  return 0;
}

// The head's covering rows; 0 when it has none or an equality.
int covering_rows(const BbLpData *lp, int head) {
  const SparseMatrix *cw = lp->col_matrix;
  int covering = 0;
  for (int p = cw->start[head]; p < cw->start[head + 1]; ++p) {
    const int r = cw->index[p];
    if (!counts(lp, r, cw->value[p]) || mippresl_row_excluded(lp, r)) continue;
    if (lp->row_sense[r] == kSenseEqual) return 0;
    if (covering_class(row_class(lp, r))) ++covering;
  }
  return covering;
}

struct ListedMember {
  int column;
  int orient;
};

// ---- The pair rule -----------------------------------------------------------------------------

// How the entries of g and t compare, row by row and in cost: for g where g uses more of a row
// or costs more, for t the other way.
struct PairComparison {
  bool usable = false;  // every row walked, no equality, no disagreement
  int for_g = 0, for_t = 0, rows = 0;
  bool all_equal() const { return for_g == 0 && for_t == 0; }
};

// One comparison: a above b counts for g, below for t, within tol equal.
void compare(double a, double b, double tol, PairComparison *cmp) {
  if (std::fabs(a - b) < tol) return;
  ++(a > b ? cmp->for_g : cmp->for_t);
}

PairComparison compare_pair(const MipPresolveContext *ctx, int g, int t, double tol) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  PairComparison cmp;
  const int offset = cw->start[t] - cw->start[g];
  if (cw->start[t + 1] - cw->start[t] != cw->start[g + 1] - cw->start[g]) return cmp;
  for (int p = cw->start[g]; p < cw->start[g + 1]; ++p) {
    const int r = cw->index[p];
    if (cw->index[p + offset] != r || mippresl_row_excluded(lp, r)) return cmp;
    if (mippresl_row_deleted(lp, r)) continue;
    const int s = lp->row_sense[r];
    if (s != kSenseLess && s != kSenseGreater) return cmp;
    compare(s * cw->value[p], s * cw->value[p + offset], tol, &cmp);
    ++cmp.rows;
    if (cmp.for_g > 0 && cmp.for_t > 0) return cmp;
  }
  compare(objective(ctx, g), objective(ctx, t), tol, &cmp);
  cmp.usable = cmp.for_g == 0 || cmp.for_t == 0;
  return cmp;
}

// Whether row r has no point with x_g = vg and x_t = vt, whatever its other columns do.
bool pair_excluded(MipPresolveContext *ctx, int r, int g, int vg, int t, int vt, double feas_tol) {
  BbLpData *lp = ctx->lp;
  mippresl_refresh_row(ctx, r);
  const double ag = coef_in_row(lp, g, r), at = coef_in_row(lp, t, r);
  const BbColumnBounds bg = mippresl_column_bounds(ctx, g), bt = mippresl_column_bounds(ctx, t);
  const double b = ctx->rhs[r], margin = feas_tol * (1 + std::fabs(b));
  const double fixed = ag * vg + at * vt;
  const int s = lp->row_sense[r];
  if (s != kSenseGreater && lp->min_finite[r] == lp->term_count[r]) {
    const double rest = b - lp->min_residual[r] - std::min(ag * bg.lo, ag * bg.up) -
                        std::min(at * bt.lo, at * bt.up);
    if (rest + fixed > b + margin) return true;
  }
  if (s != kSenseLess && lp->max_finite[r] == lp->term_count[r]) {
    const double rest = b - lp->max_residual[r] - std::max(ag * bg.lo, ag * bg.up) -
                        std::max(at * bt.lo, at * bt.up);
    if (rest + fixed < b - margin) return true;
  }
  return false;
}

// A row that holds the pair as packing literals: classes 3 and 15, and with `odd` class 6
// where a coefficient of the pair exceeds 1.5.
bool packing_row_for_pair(const BbLpData *lp, int r, double ag, double at, bool odd) {
  const int cls = row_class(lp, r);
  if (packing_class(cls)) return true;
  return odd && cls == kRowOddBinaryForcing &&
         std::max(std::fabs(ag), std::fabs(at)) > kOddCoefficient;
}

// The dominated binary `worse` goes to 0 where a packing row keeps it and its partner `better`
// from both being 1, or the partner goes to 1 where one keeps both from 0; the first such row
// decides. The row's own sums confirm what its class says.
int binary_dominance(MipPresolveContext *ctx, PresolveStack *stack,
                     const MipPresolveTolerances &tol, PresolveCounters *counters, int worse,
                     int better, bool odd, int *changed) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  const int offset = cw->start[better] - cw->start[worse];
  for (int p = cw->start[worse]; p < cw->start[worse + 1]; ++p) {
    const int r = cw->index[p];
    if (!counts(lp, r, cw->value[p]) ||
        !packing_row_for_pair(lp, r, cw->value[p], cw->value[p + offset], odd))
      continue;
    int fix = -1;
    bool at_lower = true;
    if (pair_excluded(ctx, r, worse, 1, better, 1, tol.feas_tol)) {
      fix = worse;
    } else if (pair_excluded(ctx, r, worse, 0, better, 0, tol.feas_tol)) {
      fix = better;
      at_lower = false;
    }
    if (fix < 0) continue;
    bool no_memory = false;
    mipdup_fix_integer_column(ctx, stack, counters, fix, at_lower, &no_memory);
    if (no_memory) return kPassNoMemory;
    *changed = 1;
    return kPassChanged;
  }
  return kPassNoChange;
}

int binary_pair(MipPresolveContext *ctx, PresolveStack *stack, const MipPresolveTolerances &tol,
                PresolveCounters *counters, int g, int t, int *changed) {
  const PairComparison cmp = compare_pair(ctx, g, t, tol.zero_tol);
  if (!cmp.usable) return kPassNoChange;
  // Alike columns: the one of the smaller index goes.
  if (cmp.for_t == 0 && (cmp.for_g > 0 || g < t))
    return binary_dominance(ctx, stack, tol, counters, g, t, true, changed);
  if (cmp.for_g == 0 && !(cmp.all_equal() && t >= g))
    return binary_dominance(ctx, stack, tol, counters, t, g, false, changed);
  return kPassNoChange;
}

struct IntRange {
  int lower, upper;
  double range() const { return static_cast<double>(upper) - lower; }
};

bool finite_range(const MipPresolveContext *ctx, int j, IntRange *out) {
  const int k = mippresl_integer_index(ctx, j);
  if (k < 0) return false;
  *out = {ctx->ip->int_lower[k], ctx->ip->int_upper[k]};
  return out->lower > kIntLowerInfinite && out->upper < kIntUpperInfinite;
}

double whole_units(double v, double int_tol) {
  return std::floor(std::max(0.0, v) + int_tol);
}

// The cut column j keeps v units above its lower bound. 0 (a bound cut), 1 (fixed and removed)
// or 3.
int cut_column(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int j,
               const IntRange &range, double v, int *changed) {
  const int k = mippresl_integer_index(ctx, j);
  mippresl_declare_dual_move(ctx, j);
  mippresl_set_int_upper(ctx, j, k, range.lower + static_cast<int>(v));
  *changed = 1;
  if (v > 0) return kPassNoChange;
  return mippresl_remove_fixed_column(ctx, stack, j, counters, 0, 0) ? kPassChanged : kPassNoMemory;
}

// The units the cut column keeps in row r once the better column took its fill of the room the
// row leaves (bf and bc their coefficients), or -1 when the row holds both whole ranges.
double kept_units(const BbLpData *lp, int r, double bf, double bc, const IntRange &first,
                  const IntRange &cut, const MipPresolveTolerances &tol) {
  const int s = lp->row_sense[r];
  const double a = bf * first.range() + bc * cut.range();
  const double it = tol.rounding_slack;
  if (s == kSenseLess && lp->min_finite[r] == lp->term_count[r] && bf > 0 && bc > 0) {
    // The room with both columns at their lower bounds and the others at their least.
    const double room = lp->min_residual[r];
    if (a <= room + (std::fabs(room) + 10) * tol.feas_tol) return -1;
    const double o = whole_units(room / bf, it);
    return std::min(cut.range(), whole_units((room - std::min(o, first.range()) * bf) / bc, it));
  }
  if (s == kSenseGreater && lp->max_finite[r] == lp->term_count[r] && bf < 0 && bc < 0) {
    const double room = lp->max_residual[r];
    if (a >= room - (std::fabs(room) + 10) * tol.feas_tol) return -1;
    const double p = whole_units(room / bf, it);
    double o = whole_units((room - bf * std::min(p, first.range())) / bc, it);
    if (room > bc * o) o += 1;
    return std::min(cut.range(), o);
  }
  return -1;
}

int general_pair(MipPresolveContext *ctx, PresolveStack *stack, const MipPresolveTolerances &tol,
                 PresolveCounters *counters, int g, int t, int *changed) {
  IntRange rg, rt;
  if (!finite_range(ctx, g, &rg) || !finite_range(ctx, t, &rt)) return kPassNoChange;
  const PairComparison cmp = compare_pair(ctx, g, t, tol.zero_tol);
  if (!cmp.usable || cmp.rows == 0) return kPassNoChange;
  // 1: t is the better column; 2: g is; 3: they are alike.
  const int pair_case = cmp.all_equal() ? 3 : (cmp.for_t == 0 ? 1 : 2);
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  const int offset = cw->start[t] - cw->start[g];
  for (int p = cw->start[g]; p < cw->start[g + 1]; ++p) {
    const int r = cw->index[p];
    if (!counts(lp, r, cw->value[p])) continue;
    mippresl_refresh_row(ctx, r);
    const double b = cw->value[p], c = cw->value[p + offset];
    const bool g_first = lp->row_sense[r] == kSenseLess ? pair_case == 2 : pair_case != 1;
    const double v =
        g_first ? kept_units(lp, r, b, c, rg, rt, tol) : kept_units(lp, r, c, b, rt, rg, tol);
    const IntRange &cut = g_first ? rt : rg;
    if (v < 0 || v >= cut.range()) continue;
    return cut_column(ctx, stack, counters, g_first ? t : g, cut, v, changed);
  }
  return kPassNoChange;
}

}  // namespace

int mipdup_fix_integer_column(MipPresolveContext *ctx, PresolveStack *stack,
                              PresolveCounters *counters, int j, bool at_lower, bool *no_memory) {
  const int k = mippresl_integer_index(ctx, j);
  if (k < 0 || !live(ctx, j)) return 0;
  const int lo = ctx->ip->int_lower[k], up = ctx->ip->int_upper[k];
  if (at_lower ? lo <= kIntLowerInfinite : up >= kIntUpperInfinite) return 0;
  mippresl_declare_dual_move(ctx, j);
  if (at_lower)
    mippresl_set_int_upper(ctx, j, k, lo);
  else
    mippresl_set_int_lower(ctx, j, k, up);
  if (mippresl_remove_fixed_column(ctx, stack, j, counters, 0, 0)) return 1;
  *no_memory = true;
  return 0;
}

int mipdup_setpack_dominated_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                     const MipPresolveTolerances *settings,
                                     PresolveCounters *counters, int *count, int *list) {
  if (*count < 2) return kPassNoChange;
  PackingRows rows;
  if (!read_pattern_rows(ctx->lp, list[0], &rows)) return kPassNoChange;
  bool changed = false;
  for (int q = 0; q < *count && !changed; ++q) {
    const int h = list[q];
    if (!live(ctx, h) || !mippresl_unit_binary(ctx, h)) continue;
    const double d = uniform_orientation(ctx, h, &rows);
    if (d == 0.0 || ctx->col_status[h] != rows.packing + rows.covering) continue;
    const int r =
        fix_against(ctx, stack, tolerances(settings), counters, q, *count, list, rows, d, &changed);
    if (r != kPassNoChange) return r;
  }
  if (!changed) return kPassNoChange;
  keep_live(ctx, count, list);
  return kPassChanged;
}

int mipdup_fix_costlier_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                int *count, int *list) {
  const BbLpData *lp = ctx->lp;
  if (*count < 2 || covering_rows(lp, list[0]) == 0) return kPassNoChange;
  const double tol = tolerances(settings).zero_tol, head_coef = std::fabs(first_coef(lp, list[0]));
  std::vector<ListedMember> listed;
  for (int k = 0; k < *count; ++k) {
    const int j = list[k];
    // Only a binary whose column is the head's or its negative can trade places with the head.
    if (!live(ctx, j) || !mippresl_unit_binary(ctx, j) ||
        std::fabs(std::fabs(first_coef(lp, j)) - head_coef) > tol)
      continue;
    const int orient = member_orientation(lp, j);
    if (orient != 0) listed.push_back({j, orient});
  }
  if (listed.size() < 2) return kPassNoChange;
  auto literal_cost = [&](const ListedMember &m) { return objective(ctx, m.column) * m.orient; };
  size_t cheapest = 0;
  for (size_t k = 1; k < listed.size(); ++k)
    if (literal_cost(listed[k]) < literal_cost(listed[cheapest])) cheapest = k;
  bool changed = false;
  for (size_t k = 0; k < listed.size(); ++k) {
    if (k == cheapest || literal_cost(listed[k]) < 0 || !live(ctx, listed[k].column)) continue;
    if (fix_literal_at_zero(ctx, stack, counters, listed[k].column, listed[k].orient) ==
        kPassNoMemory)
      return kPassNoMemory;
    changed = true;
  }
  if (!changed) return kPassNoChange;
  keep_live(ctx, count, list);
  return kPassChanged;
}

int mipdup_dominate_integer_pair(int g, int t, MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int *changed) {
  if (!live(ctx, g) || !live(ctx, t)) return kPassNoChange;
  const MipPresolveTolerances &tol = tolerances(settings);
  if (mippresl_unit_binary(ctx, g) && mippresl_unit_binary(ctx, t))
    return binary_pair(ctx, stack, tol, counters, g, t, changed);
  return general_pair(ctx, stack, tol, counters, g, t, changed);
}
