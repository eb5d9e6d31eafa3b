// The pump's objective and exclusion cuts (see pump_cuts.h).
#include "mip/heuristics/pump_cuts.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/debug_solution.h"
#include "mip/heuristics/heuristic_family.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

// The strict bound is inclusive and the loose one exclusive, as the comparisons in
// Agreement::holds show.
constexpr double kAgreeTol = 1e-5;
constexpr double kLooseAgreeTol = 0.002;

// Whether 1000 g is a positive whole number: the objective's grid can round a target.
bool grid_rounds(double g) {
  // A grid of 0.5 gives k = 500 and passes; 1/3 gives 333.33 and fails, as does 0.0005, whose k is
  // below 1.
  const double k = 1000 * g;
  return k >= 1 && std::fabs(k - std::round(k)) <= 1e-9;
}

// t on the grid g: g floor(t / g), the quotient lowered by the integrality tolerance first for
// a negative t.
double onto_grid(double t, double g, double int_tol) {
  // With g = 1, t = 4 stays at 4, but t = -4 is first lowered to just under -4 and so lands on -5.
  double q = t / g;
  if (t < 0) q -= int_tol;
  return g * std::floor(q);
}

double objective_target(const MipBnbContext *ctx, double gamma, int force) {
  const double sigma = ctx->lpdata.obj_sign, K = ctx->lpdata.obj_constant;
  const double z = ctx->incumbent.incumbent_obj, b = ctx->bounds.best_bound;
  const double g = ctx->bounds.obj_grid;
  // The cut row holds only the column terms, so the constant, turned by sigma, comes off the
  // cutoff.
  double target = z - sigma * K;
  // Without a grid the step is relative: z = 100, b = 90, K = 0 and gamma = 0.1 give 99. The floor
  // of 1e-6 keeps a positive gamma stepping down even when the gap is zero.
  if (g == 0 || std::fabs(z) > 1e8) {
    if (force) return -sigma * K;
    return target - std::max(1e-6, std::fabs(z - b)) * gamma;
  }
  // When this test fails, the target stays at the cutoff without its constant, and gamma plays no
  // part.
  if (ctx->bounds.obj_step > 0 && grid_rounds(g)) {
    target = onto_grid(target, g, ctx->settings.inttol);
    const double inc = ctx->incumbent.incumbent_user_obj;
    // Both values must be finite by the 1e30 convention before their gap is used. With sigma = 1,
    // K = 0, inc = 10, b = 0 and gamma = 0.2, the step gives 8, which wins over a grid target of
    // 9.
    if (b > -1e30 && inc < 1e30)
      target =
          std::min(target, sigma * (inc - K) - std::max(1e-6, std::fabs(sigma * inc - b)) * gamma);
  }
  return target;
}

int pool_cut_count(SolverModel *model) {
  int count = 0;
  cutpool_get_status(model, &count, nullptr);
  return count;
}

// The orientation of a set-packing row: +1 for class 3, -1 for class 15, 0 for other rows.
int packing_sign(const BbLpData &lp, int r) {
  const auto cls = static_cast<unsigned char>(lp.row_class[r]);
  if (cls == kRowSetPacking) return 1;
  return cls == kRowSetPackingReversed ? -1 : 0;
}

// The second point is optional and counts only under the strict tolerance; a loose comparison
// looks at x alone.
struct Agreement {
  const double *x, *x2;
  bool loose;
  bool holds(double r, int j) const {
    if (loose) return std::fabs(r - x[j]) < kLooseAgreeTol;
    return std::fabs(r - x[j]) <= kAgreeTol && (!x2 || std::fabs(r - x2[j]) <= kAgreeTol);
  }
};

// Marks (in mark, per integer position) the agreeing columns at the active value of each pump
// set row with 1 and, where a row has exactly one of them, the row's inactive columns with -1.
void mark_implied_columns(const MipBnbContext *ctx, const double *rounded, const Agreement &agree,
                          int *mark) {
  const BnbBranchState &br = ctx->branch;
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const SparseMatrix *rm = lp.row_matrix;
  const int rows = br.special_rows_pack_count + br.special_rows_pack_count2;
  // This return leaves the marks unset, so the caller must test the same two conditions before it
  // reads them.
  if (rows <= 0 || !rm) return;
  for (int p = 0; p < ip.int_col_count; ++p) mark[p] = 0;
  for (int t = 0; t < rows; ++t) {
    const size_t pos = static_cast<size_t>(br.special_rows_pack_first) + t;
    if (pos >= br.special_rows.size()) break;
    const int r = br.special_rows[pos];
    const int s = packing_sign(lp, r);
    if (s == 0) continue;
    int active = 0;
    auto at_value = [&](int q, int p, bool on) {
      // In x1 + x2 <= 1 a column is active at its upper bound; an entry with coefficient -1 is
      // active at its lower bound. Multiplying by s makes the reversed form -x1 - x2 >= -1 read
      // the same way.
      const double sa = s * rm->value[q];
      const double on_value = sa > 0 ? ip.int_upper[p] : ip.int_lower[p];
      const double off_value = sa > 0 ? ip.int_lower[p] : ip.int_upper[p];
      return rounded[p] == (on ? on_value : off_value);
    };
    for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
      const int j = lmatrix_plain_index(rm->index[q]);
      const int p = bnb_int_index(ctx, j);
      if (p < 0 || ip.int_lower[p] == ip.int_upper[p] || rm->value[q] == 0) continue;
      if (!agree.holds(rounded[p], j) || !at_value(q, p, true)) continue;
      // This overwrites a -1 left by an earlier row, while the second pass skips nonzero marks, so
      // a column found active in one row is not dropped by a later one.
      mark[p] = 1;
      ++active;
    }
    // With one active column, the others cannot turn on until it leaves its value, so its term
    // alone covers them. With none or several, no column of the row is dropped.
    if (active != 1) continue;
    for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
      const int p = bnb_int_index(ctx, lmatrix_plain_index(rm->index[q]));
      if (p < 0 || ip.int_lower[p] == ip.int_upper[p] || mark[p] != 0) continue;
      if (at_value(q, p, false)) mark[p] = -1;
    }
  }
}

}  // namespace

PumpCutRow bnbheu_read_objective_cut(SolverModel *model, const PumpCutInfo &cut) {
  PumpCutRow row;
  cutpool_get_cut(model, cut.objective_cut, nullptr, &row.sense, &row.type, &row.length, &row.cols,
                  &row.coefs, &row.rhs);
  return row;
}

int bnbheu_add_objective_cut(MipBnbContext *ctx, PumpCutInfo *cut, double *rhs_out,
                             const double *costs, int *cols, double *coefs, double gamma,
                             int force) {
  // Reset before the first return, so that every path that adds nothing leaves -1.
  cut->objective_cut = -1;
  const double z = ctx->incumbent.incumbent_obj;
  if ((ctx->bounds.obj_grid == 0 || std::fabs(z) > 1e8) && gamma == 0 && !force) return 0;
  // Without a cutoff a step below it has no meaning: only the forced cut is added then.
  if (z >= 1e30 && !force) return 0;
  const double target = objective_target(ctx, gamma, force);
  const double sigma = ctx->lpdata.obj_sign;
  int nnz = 0;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    if (costs[j] == 0) continue;
    cols[nnz] = j;
    coefs[nnz++] = sigma * costs[j];
  }
  // With all costs zero there is no row to build.
  if (nnz == 0) return 0;
  int stored = 0;
  // The pump's target, no cut: it asks for points below it.
  const MipDebugTentativeRows own(ctx);
  if (heuristic_add_cut(ctx, heuristic_cut(1, target, nnz, cols, coefs, "OBJ", 1,
                                           ctx->settings.zero_tol, &stored)) != 1)
    return 0;
  const int grow = bandb_grow_work_arrays(ctx);
  *rhs_out = target;
  // The new cut is taken to be the last in the pool, so the count must be read before anything
  // else is added. A growth error is still returned with the index set, since the cut is already
  // stored.
  cut->objective_cut = pool_cut_count(ctx->model) - 1;
  return grow;
}

bool bnbheu_pump_cut_target(const MipBnbContext *ctx, const PumpCutRule &rule, double *target) {
  const double z = ctx->incumbent.incumbent_obj, b = ctx->bounds.best_bound;
  const double K = ctx->lpdata.obj_constant, s = ctx->lpdata.obj_sign;
  const double grid = ctx->bounds.obj_grid;
  const double t0 = z - s * K;
  const double gap = std::fabs(z - b);
  const double rel_step = std::max(1e-6, gap) * rule.gamma;
  if (grid == 0 || std::fabs(z) > 1e8) {
    if (rule.gamma == 0) return false;
    const bool wide = z > 100 && b < -100;
    // With z = 80, b = 40, K = 0, gamma = 0.1, count 3 and no fine steps, half the gap gives 60
    // and the relative step 76, so 60 is taken. If b lies above z, halving would raise the target,
    // and the minimum falls back on the relative step.
    if (rule.count < 3 || (rule.fine && !(rule.wide_gap_first && wide)))
      *target = t0 - rel_step;
    else if (wide)
      *target = -s * K;
    else
      *target = std::min(t0 - (z - b) / 2, t0 - rel_step);
    return true;
  }
  double t = t0;
  // For a gap of 606 on grid 1 and count 6, the fine step is 606 / 30.3 = 20 and the large one
  // 303. From count 10 on, the fine divisor stays at 50.5.
  if ((rule.count > 2 || rule.early_large_step) && gap > 100 * grid)
    t -= rule.fine ? gap / (std::min(rule.count / 2, 5) * 10.1) : gap / 2;
  const double g1000 = 1000 * grid;
  if (ctx->bounds.obj_step > 0 && g1000 > 0 && g1000 == std::floor(g1000)) {
    const double g = g1000 / 1000, q = t / g;
    const double lowered = t < 0 ? q - ctx->settings.inttol : q;
    const double whole = std::trunc(lowered);
    // Truncation goes toward zero, so a result above q moves down one step: with g = 1, -3.5
    // becomes -4, while -4 stays, unlike in onto_grid.
    t = whole <= q ? g * whole : g * (whole - 1);
    const double inc = ctx->incumbent.incumbent_user_obj;
    if (b > -1e30 && inc < 1e30)
      t = std::min(t, (inc - K) * s - std::max(1e-6, std::fabs(s * inc - b)) * rule.gamma);
  }
  *target = t;
  return true;
}

void bnbheu_pump_exclusion_terms(const MipBnbContext *ctx, const double *rounded, const double *x,
                                 const double *x2, int skip, double *rhs_out, int *count_out,
                                 double *coefs, int *cols, int loose) {
  *count_out = 0;
  *rhs_out = 1;
  if (skip) return;
  const BbIpData &ip = ctx->ipdata;
  const Agreement agree{x, x2, loose != 0};
  const bool marked =
      ctx->branch.special_rows_pack_count + ctx->branch.special_rows_pack_count2 > 0 &&
      ctx->lpdata.row_matrix;
  if (marked) mark_implied_columns(ctx, rounded, agree, cols);
  int count = 0;
  double rhs = 1;
  for (int p = 0; p < ip.int_col_count; ++p) {
    // The marks share `cols`: mark p is read before term `count` <= p is written over it.
    if (marked && cols[p] == -1) continue;
    const long long lo = ip.int_lower[p];
    // The 64-bit sum cannot wrap when a bound is the largest int. Fixed and wider columns get no
    // term.
    if (static_cast<long long>(ip.int_upper[p]) != lo + 1) continue;
    const int j = ip.int_col_list[p];
    if (!agree.holds(rounded[p], j)) continue;
    // Each term measures the distance from the rounded bound, with its constant moved to the
    // right. For 0/1 columns rounded to 0 and 1 the row is x1 - x2 >= 0: the rounding itself gives
    // -1 and is cut off, and flipping either column satisfies it.
    if (rounded[p] == lo) {
      cols[count] = j;
      coefs[count++] = 1;
      rhs += lo;
    } else if (rounded[p] == lo + 1) {
      cols[count] = j;
      coefs[count++] = -1;
      rhs -= lo + 1;
    }
  }
  *count_out = count;
  *rhs_out = rhs;
}

namespace {

// Whether the terms keep the signs the columns have in cut `merge_cut`; col_mark holds the signs
// meanwhile and is clear again on return.
bool signs_agree(MipBnbContext *ctx, int merge_cut, const int *cols, const double *coefs,
                 int count) {
  // The array is shared and only ever grown here; the test below reads 0 as "no sign yet", so it
  // must be all zero on entry.
  std::vector<int> &sign = ctx->work.col_mark;
  if (sign.size() < static_cast<size_t>(ctx->model->num_cols)) sign.resize(ctx->model->num_cols, 0);
  int length = 0;
  int *cut_cols = nullptr;
  double *cut_coefs = nullptr;
  cutpool_get_cut(ctx->model, merge_cut, nullptr, nullptr, nullptr, &length, &cut_cols, &cut_coefs,
                  nullptr);
  for (int k = 0; k < length; ++k)
    if (cut_cols[k] >= 0 && cut_cols[k] < static_cast<int>(sign.size()))
      sign[cut_cols[k]] = cut_coefs[k] >= 0 ? 1 : -1;
  bool agree = true;
  // A column absent from the earlier cut takes the sign of its first term and cannot cause a
  // disagreement there.
  for (int k = 0; k < count && agree; ++k) {
    const int s = coefs[k] >= 0 ? 1 : -1;
    if (sign[cols[k]] == 0)
      sign[cols[k]] = s;
    else
      agree = sign[cols[k]] == s;
  }
  // Both lists are cleared, even after an early stop, because the new terms may have marked
  // columns outside the earlier cut.
  for (int k = 0; k < length; ++k)
    if (cut_cols[k] >= 0 && cut_cols[k] < static_cast<int>(sign.size())) sign[cut_cols[k]] = 0;
  for (int k = 0; k < count; ++k) sign[cols[k]] = 0;
  return agree;
}

}  // namespace

int bnbheu_pump_exclusion_cut(MipBnbContext *ctx, const double *rounded, const double *x,
                              double ratio, int merge_cut, int *added_out, int *grow_out,
                              int *index_out, int skip, int level) {
  *index_out = -1;
  *added_out = 0;
  *grow_out = 0;
  const int need = ctx->ipdata.int_col_count;
  BnbWorkArrays &w = ctx->work;
  if (static_cast<int>(w.work_i.size()) < need || static_cast<int>(w.work_d.size()) < need)
    return 0;
  int *cols = w.work_i.data();
  double *coefs = w.work_d.data();
  double rhs = 1;
  int count = 0;
  bnbheu_pump_exclusion_terms(ctx, rounded, x, nullptr, skip, &rhs, &count, coefs, cols,
                              ratio > 0.5 && level > 70);
  // An empty row would read 0 >= 1, which no point satisfies.
  if (count == 0) return 0;
  if (merge_cut >= 0 && !signs_agree(ctx, merge_cut, cols, coefs, count)) return 0;
  int stored = 0;
  // It keeps the pump from its rounded point, which may be a solution: no cut.
  const MipDebugTentativeRows own(ctx);
  if (heuristic_add_cut(ctx, heuristic_cut(-1, rhs, count, cols, coefs, "HEU", 1,
                                           ctx->settings.zero_tol, &stored)) != 1)
    return 0;
  *grow_out = bandb_grow_work_arrays(ctx);
  *index_out = pool_cut_count(ctx->model) - 1;
  // The result is 1 even if growing the arrays failed, because the cut is in the pool by then; the
  // caller has to look at *grow_out as well.
  return 1;
}
