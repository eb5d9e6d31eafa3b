// Dual ratio-test estimates of a candidate's children (see dual_estimates.h).
//
// Row p of the tableau reads x_p = beta_p - sum_j alpha_j x_j over the nonbasic columns and row
// slacks (the slack of row i is b_i - a_i x, its column the unit vector e_i), with
// alpha_j = rho a_j for rho the row of the basis inverse at p. Moving x_p down by f (up by
// 1 - f) needs nonbasic variables to move in the direction their alpha gives; the dual simplex
// step along that row raises the objective by delta times the step, less the capacity of the
// bounded variables it flips on the way. The dual objective at any step up to the first variable
// that cannot flip is a lower bound on the child's relaxation, which is what the estimates are.
#include "mip/branching/dual_estimates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/branching/pseudo_costs.h"
#include "mip/context/bnb_context.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/simplex_basis.h"

namespace {

constexpr double kInfinity = 1e20;
constexpr int32_t kStatusFixed = -5;  // a fixed integer column or a nonbasic equation row
constexpr int32_t kStatusAtLower = -1;
constexpr int32_t kStatusAtUpper = -2;

// The work areas as typed views: per column the basis status, a mark, the touched list and the
// tableau row; per basis row the status, the row of the basis inverse and the dual; the order.
struct EstimateWork {
  int32_t *col_status, *row_status, *rho_index, *marks, *touched, *order;
  double *alpha, *rho, *duals;
};

int pool_cut_count(MipBnbContext *ctx) {
  int count = 0;
  if (ctx->model) cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

EstimateWork carve(MipBnbContext *ctx, int *ints, double *doubles) {
  const int nc = ctx->lpdata.col_count, rows = ctx->lpdata.row_count + pool_cut_count(ctx);
  EstimateWork w{};
  w.col_status = ints;
  w.row_status = w.col_status + nc;
  w.rho_index = w.row_status + rows;
  w.marks = w.rho_index + rows;
  w.touched = w.marks + nc;
  w.order = w.touched + nc;
  w.alpha = doubles;
  w.rho = w.alpha + nc;
  w.duals = w.rho + rows;
  return w;
}

char row_type(MipBnbContext *ctx, int i) {
  const int m = ctx->lpdata.row_count;
  if (i < m) return ctx->model->con_types ? ctx->model->con_types[i] : 'N';
  char sense = 'N';
  int8_t status = 0;
  cutpool_get_cut(ctx->model, i - m, &status, &sense, nullptr, nullptr, nullptr, nullptr, nullptr);
  return status != 0 ? sense : 'N';
}

// The basis statuses and duals of the working model's continuous solution over its columns and
// `rows` rows (the pool's cut rows follow the model's rows there, also once the cuts are taken
// off the model after the solve), with the fixed integer columns and the nonbasic equations
// marked fixed and a nonbasic 'G' row at its upper bound (its slack b - a x is at most 0). False
// when the solution holds no such basis.
bool read_basis(MipBnbContext *ctx, const EstimateWork &w, int rows) {
  const LpSolution *sol = ctx->model->lp_solution;
  const int n = ctx->lpdata.col_count;
  if (!sol || sol->basis_status == kSolStatusNone || !sol->col_basis || !sol->row_basis ||
      !sol->y || sol->row_capacity < rows || sol->col_capacity < n)
    return false;
  std::copy(sol->col_basis, sol->col_basis + n, w.col_status);
  std::copy(sol->row_basis, sol->row_basis + rows, w.row_status);
  std::copy(sol->y, sol->y + rows, w.duals);
  const BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < ip.int_col_count; ++k)
    if (ip.int_lower[k] == ip.int_upper[k] && w.col_status[ip.int_col_list[k]] < 0)
      w.col_status[ip.int_col_list[k]] = kStatusFixed;
  for (int i = 0; i < rows; ++i) {
    if (w.row_status[i] >= 0) continue;
    const char t = row_type(ctx, i);
    if (t == 'E') w.row_status[i] = kStatusFixed;
    if (t == 'G') w.row_status[i] = kStatusAtUpper;
  }
  return true;
}

// One row (model row i, or cut i - m) of the working model.
struct RowView {
  int length = 0;
  const int *cols = nullptr;  // model rows: stored indices (lmatrix_plain_index)
  const double *vals = nullptr;
  bool is_cut = false;  // cut rows store their columns plainly
};

RowView row_view(MipBnbContext *ctx, int i) {
  RowView v;
  const int m = ctx->lpdata.row_count;
  if (i < m) {
    const SparseMatrix *rm = ctx->lpdata.row_matrix;
    v.length = rm->start[i + 1] - rm->start[i];
    v.cols = rm->index + rm->start[i];
    v.vals = rm->value + rm->start[i];
    return v;
  }
  int *cols = nullptr;
  double *vals = nullptr;
  int8_t status = 0;
  cutpool_get_cut(ctx->model, i - m, &status, nullptr, nullptr, &v.length, &cols, &vals, nullptr);
  if (status == 0) v.length = 0;
  v.cols = cols;
  v.vals = vals;
  v.is_cut = true;
  return v;
}

// Whether the basis inverse's row reaches a model row whose coefficients a node change has
// altered: the row-wise copy holds the set-up's coefficients of such a row, not the working
// model's.
bool reaches_changed_row(const MipBnbContext *ctx, const EstimateWork &w, int rho_count) {
  const double zero_tol = ctx->settings.zero_tol;
  const int m = ctx->lpdata.row_count;
  const std::vector<int> &flags = ctx->lpdata.row_flags;
  for (int q = 0; q < rho_count; ++q) {
    const int i = w.rho_index[q];
    if (i < m && static_cast<size_t>(i) < flags.size() && (flags[i] & kRowCoefChanged) &&
        std::fabs(w.rho[q]) > zero_tol)
      return true;
  }
  return false;
}

// The column marks of a call: a column no tableau row holds yet, one whose alpha is being
// summed, and one that cannot move (a fixed integer, or equal bounds), which no row takes.
constexpr int32_t kMarkFree = 0;
constexpr int32_t kMarkTouched = 1;
constexpr int32_t kMarkImmovable = 2;

// Marks the columns that cannot move once per call: the row copies of the call leave them out.
void mark_immovable(MipBnbContext *ctx, const EstimateWork &w) {
  const double *lower = ctx->model->lower, *upper = ctx->model->upper;
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    w.marks[j] = w.col_status[j] == kStatusFixed || lower[j] == upper[j] ? kMarkImmovable
                                                                          : kMarkFree;
}

// The rows the tableau rows take, as they take them: plain column indices and values without
// the immovable columns, in stored order. The marks stay as they are over a call and the
// candidates' rows of the basis inverse mostly reach the same rows, so each row is filtered once
// per call, on its first use.
class RowCache {
 public:
  explicit RowCache(int rows) : start_(static_cast<size_t>(rows), -1), end_(start_) {}

  // Adds r times row i to the tableau row.
  void add(MipBnbContext *ctx, const EstimateWork &w, int i, double r, int *touched) {
    if (start_[i] < 0) store(ctx, w, i);
    const int *cols = cols_.get();
    const double *vals = vals_.get();
    for (int p = start_[i]; p < end_[i]; ++p) {
      const int j = cols[p];
      if (w.marks[j] == kMarkFree) {
        w.marks[j] = kMarkTouched;
        w.alpha[j] = 0;
        w.touched[(*touched)++] = j;
      }
      w.alpha[j] += r * vals[p];
    }
  }

 private:
  // The copy goes at the end of the area, grown by doubling; entries are written before read,
  // so the area is never cleared.
  void store(MipBnbContext *ctx, const EstimateWork &w, int i) {
    const RowView row = row_view(ctx, i);
    if (used_ + row.length > capacity_) grow(used_ + row.length);
    int *cols = cols_.get() + used_;
    double *vals = vals_.get() + used_;
    int kept = 0;
    for (int p = 0; p < row.length; ++p) {
      const int j = row.is_cut ? row.cols[p] : lmatrix_plain_index(row.cols[p]);
      cols[kept] = j;
      vals[kept] = row.vals[p];
      kept += w.marks[j] != kMarkImmovable;
    }
    start_[i] = used_;
    used_ += kept;
    end_[i] = used_;
  }

  void grow(int need) {
    const int capacity = std::max(need, 2 * capacity_);
    std::unique_ptr<int[]> cols(new int[static_cast<size_t>(capacity)]);
    std::unique_ptr<double[]> vals(new double[static_cast<size_t>(capacity)]);
    std::copy(cols_.get(), cols_.get() + used_, cols.get());
    std::copy(vals_.get(), vals_.get() + used_, vals.get());
    cols_ = std::move(cols);
    vals_ = std::move(vals);
    capacity_ = capacity;
  }

  std::vector<int> start_, end_;
  std::unique_ptr<int[]> cols_;
  std::unique_ptr<double[]> vals_;
  int used_ = 0, capacity_ = 0;
};

// The tableau row of the candidate from the row of the basis inverse (rho_count entries): alpha
// of every touched column that can move.
int form_tableau_row(MipBnbContext *ctx, const EstimateWork &w, int rho_count, RowCache *rows) {
  const double zero_tol = ctx->settings.zero_tol;
  int touched = 0;
  for (int q = 0; q < rho_count; ++q) {
    const double r = w.rho[q];
    if (!(std::fabs(r) > zero_tol)) continue;
    rows->add(ctx, w, w.rho_index[q], r, &touched);
  }
  return touched;
}

void clear_marks(const EstimateWork &w, int touched) {
  for (int t = 0; t < touched; ++t) w.marks[w.touched[t]] = kMarkFree;
}

// How far the ratio test of one direction got.
enum class Reach {
  kNothing,    // no variable can move the candidate that way: the child is infeasible
  kEstimated,  // the estimate is a step of the dual simplex method
  kExhausted,  // the first variable flips and nothing else moves: the child is infeasible
};

struct DirectionEstimate {
  double value = 0;
  Reach reach = Reach::kNothing;
};

// The ratio test of one direction: the two smallest ratios and the capacity of the first.
struct RatioTest {
  double delta;
  double r1 = kInfinity, r2 = kInfinity, c1 = 0;

  void offer(double ratio, double capacity) {
    if (ratio < r1) {
      r2 = r1;
      r1 = ratio;
      c1 = capacity;
    } else if (ratio < r2) {
      r2 = ratio;
    }
  }

  DirectionEstimate estimate() const {
    if (r1 >= kInfinity) return {};
    if (c1 >= delta) return {r1 * delta, Reach::kEstimated};
    if (r2 < kInfinity) return {r1 * c1 + r2 * (delta - c1), Reach::kEstimated};
    return {r1 * delta, Reach::kExhausted};
  }
};

// Offers a nonbasic variable with status `status`, tableau entry a, internal reduced cost d and
// bound range `range` to both directions: it moves the candidate down when it can move in the
// direction of a's sign, up when it can move against it. A direction's ratio is max(0, sigma d)
// / |a| for its sign sigma; sigma d is d or -d exactly, so one division |d| / |a| serves the
// direction where sigma d is positive and the other's ratio is 0.
inline void offer_variable(int status, double a, double d, double range, RatioTest *down,
                           RatioTest *up) {
  const bool can_rise = status != kStatusAtUpper, can_fall = status != kStatusAtLower;
  const bool flips = (status == kStatusAtLower || status == kStatusAtUpper) && range < kInfinity;
  const double mag = std::fabs(a);
  const bool down_rises = a > 0;  // the down direction's sigma is +1
  const bool down_moves = down_rises ? can_rise : can_fall;
  const bool up_moves = down_rises ? can_fall : can_rise;
  if (!down_moves && !up_moves) return;
  const double ratio = std::fabs(d) / mag;
  // sigma d > 0 for the down direction: d > 0 when it rises, d < 0 when it falls.
  const bool down_positive = down_rises ? d > 0 : d < 0;
  const bool up_positive = down_rises ? d < 0 : d > 0;
  const double capacity = range * mag;
  if (down_moves) down->offer(down_positive ? ratio : 0.0, flips ? capacity : down->delta);
  if (up_moves) up->offer(up_positive ? ratio : 0.0, flips ? capacity : up->delta);
}

// Runs the ratio tests of the candidate's tableau row: the touched columns and the slacks of
// the rows the basis inverse's row reaches.
void ratio_tests(MipBnbContext *ctx, const EstimateWork &w, int touched, int rho_count,
                 const double *rc, RatioTest *down, RatioTest *up) {
  const double zero_tol = ctx->settings.zero_tol, s = ctx->lpdata.obj_sign;
  const double *lower = ctx->model->lower, *upper = ctx->model->upper;
  for (int t = 0; t < touched; ++t) {
    const int j = w.touched[t];
    const int status = w.col_status[j];
    const double a = w.alpha[j];
    if (status >= 0 || !(std::fabs(a) > zero_tol)) continue;
    const bool bounded = lower[j] > -kInfinity && upper[j] < kInfinity;
    offer_variable(status, a, s * rc[j], bounded ? upper[j] - lower[j] : kInfinity, down, up);
  }
  for (int q = 0; q < rho_count; ++q) {
    const int i = w.rho_index[q];
    const int status = w.row_status[i];
    const double a = w.rho[q];
    if (status >= 0 || status == kStatusFixed || !(std::fabs(a) > zero_tol)) continue;
    offer_variable(status, a, -s * w.duals[i], kInfinity, down, up);
  }
}

// The root's reduced costs bound a child from below for the whole tree: moving column j up by
// `steps` costs at least steps x rc_up_cost[j] above the recorded root objective.
void raise_by_root_costs(MipBnbContext *ctx, int j, int floor, double z_internal,
                         DirectionEstimate *down, DirectionEstimate *up) {
  const BnbReducedCostData &rc = ctx->rcdata;
  if (!rc.rc_data_valid || static_cast<size_t>(j) >= rc.rc_up_cost.size() ||
      static_cast<size_t>(j) >= rc.rc_down_cost.size())
    return;
  const double tol = 10 * ctx->settings.feas_tol;
  const double root = ctx->lpdata.obj_sign * rc.root_objective;
  const double r_up = rc.rc_up_cost[j], r_dn = rc.rc_down_cost[j];
  if (std::fabs(r_up) > tol && up->reach != Reach::kNothing) {
    const double bound = root + r_up * std::max(1.0, floor + 1 - ctx->node.col_lower[j]);
    if (bound > z_internal) up->value = std::max(up->value, bound - z_internal);
  }
  if (std::fabs(r_dn) > tol && down->reach != Reach::kNothing) {
    const double bound = root - r_dn * std::max(1.0, ctx->node.col_upper[j] - floor);
    if (bound > z_internal) down->value = std::max(down->value, bound - z_internal);
  }
}

// Seeds an unobserved direction's pseudo-cost from its estimate per unit distance.
void seed_direction(MipBnbContext *ctx, int k, float *pscost, unsigned char observed_bit,
                    double estimate, double distance, float cap) {
  uint8_t &flags = ctx->ipdata.int_stat_flags[k];
  if (flags & observed_bit) return;
  const float value = std::min(cap, static_cast<float>(estimate / std::max(1e-5, distance)));
  if (!(flags & kIntSeededByEstimate))
    pscost[k] = value;
  else if (estimate > 0)
    pscost[k] = std::max(pscost[k], value);
}

void clear_unobserved(MipBnbContext *ctx, int k, float *pscost_down, float *pscost_up) {
  uint8_t &flags = ctx->ipdata.int_stat_flags[k];
  if (!(flags & kIntUpObserved)) pscost_up[k] = 0;
  if (!(flags & kIntDownObserved)) pscost_down[k] = 0;
}

// Where the examination of a candidate leaves the search.
enum class Verdict { kSkipped, kDropped, kTakeNow, kScored };

struct CandidateOutcome {
  Verdict verdict = Verdict::kSkipped;
  double lo = 0, hi = 0, score = 0;
};

// The state of one call.
struct EstimateCall {
  MipBnbContext *ctx;
  EstimateWork w;
  const double *rc;
  float *pscost_down, *pscost_up;
  float thr_small;
  RowCache *rows;
  int basis_size = 0;     // the factorized basis's rows, read once: the calls change no basis
  double gap = 0;         // G: the node's distance to the incumbent (internal sense)
  double z_internal = 0;  // the node's objective, minimising sense
  int row_limit = 0;      // L: the longest row of the basis inverse beyond the first candidates
  int examined = 0;       // candidates whose tableau row was formed
  long entries = 0;       // E: the tableau entries formed so far
  bool has_reference = false;
};

CandidateOutcome decide(const EstimateCall &call, double lo, double hi, double score) {
  const double g = call.gap;
  CandidateOutcome out{Verdict::kScored, lo, hi, score};
  const bool take_small = lo > call.thr_small && lo > 0;
  if (call.has_reference) {
    if (hi > g && lo > 0) {
      out.verdict = Verdict::kTakeNow;
    } else if (hi <= g && lo > 0.5 * g) {
      if (lo > call.thr_small) out.verdict = Verdict::kTakeNow;
    } else {
      out.verdict = take_small ? Verdict::kTakeNow : Verdict::kDropped;
    }
  } else {
    out.verdict = take_small ? Verdict::kTakeNow : Verdict::kDropped;
  }
  return out;
}

CandidateOutcome examine(EstimateCall *call, int column, double frac, int floor, int e) {
  MipBnbContext *ctx = call->ctx;
  const EstimateWork &w = call->w;
  const int position = w.col_status[column];
  if (position < 0) return {};
  int in_count = 1, rho_count = 0;
  const int in_index = position;
  const double in_value = 1.0;
  if (simplex_sparse_btran_in_basis(ctx->model, call->basis_size, &in_count, &in_index, &in_value,
                                    &rho_count, w.rho_index, w.rho) != 0)
    return {};
  if ((rho_count >= call->row_limit && e > 10) || reaches_changed_row(ctx, w, rho_count)) return {};
  const int touched = form_tableau_row(ctx, w, rho_count, call->rows);
  ++call->examined;
  call->entries += touched + rho_count;
  if (call->examined > 2 && touched > 499 && (e > 9 || touched > 999)) {
    clear_marks(w, touched);
    return {};
  }
  const double f = frac > 0 ? frac : 1 - std::fabs(frac);
  RatioTest down_test{f}, up_test{1 - f};
  ratio_tests(ctx, w, touched, rho_count, call->rc, &down_test, &up_test);
  clear_marks(w, touched);
  DirectionEstimate down = down_test.estimate(), up = up_test.estimate();
  const bool up_gone = up.reach == Reach::kExhausted, down_gone = down.reach == Reach::kExhausted;
  if ((up_gone && (down_gone || down.reach == Reach::kNothing)) ||
      (down_gone && up.reach == Reach::kNothing))
    return {Verdict::kTakeNow, 0, call->gap, 0};
  raise_by_root_costs(ctx, column, floor, call->z_internal, &down, &up);
  const int k = bnb_int_index(ctx, column);
  const bool seeding = call->pscost_down && call->pscost_up && k >= 0 &&
                       static_cast<size_t>(k) < ctx->ipdata.int_stat_flags.size();
  if (seeding) {
    const float cap = bnb_pscost_cap(ctx);
    seed_direction(ctx, k, call->pscost_up, kIntUpObserved, up.value, 1 - f, cap);
    seed_direction(ctx, k, call->pscost_down, kIntDownObserved, down.value, f, cap);
    ctx->ipdata.int_stat_flags[k] |= kIntSeededByEstimate;
  }
  if (!(up.value > 0) && !(down.value > 0)) {
    if (seeding) clear_unobserved(ctx, k, call->pscost_down, call->pscost_up);
    return {Verdict::kDropped};
  }
  const double lo = std::min(down.value, up.value), hi = std::max(down.value, up.value);
  const double a = bnb_pscost_weight_max(ctx), b = bnb_pscost_weight_min(ctx);
  const double g = call->gap;
  const double score =
      (g != 0 ? a * hi / g : a * hi) + b * lo + 0.48 * std::min(f, 1 - f) * std::max(a, b);
  return decide(*call, lo, hi, score);
}

// The examination list: the first ten of group 1's ranking, then group 2 in its ranking. While
// no node is open it holds up to 1000 entries in all, group 1's included; otherwise group 1's
// ten and up to 100 of group 2.
int examination_list(MipBnbContext *ctx, int n, int u, const int *columns, const double *fracs,
                     const int *floors, int mode, int32_t *order, int *t1) {
  const double z = ctx->relax.snapshot.obj;
  const int plain = mode < 3 ? 1 : 0;
  if (n > 0) node_rank_candidates(ctx, n, columns, fracs, floors, z, plain, 0, order);
  *t1 = std::min(n, 10);
  if (u > 0) {
    node_rank_candidates(ctx, u, columns + n, fracs + n, floors + n, z, plain, 0, order + n);
    for (int q = 0; q < u; ++q) order[*t1 + q] = order[n + q] + n;
  }
  const int length = ctx->tree.open_count < 1 ? std::min(u, 1000) : *t1 + std::min(u, 100);
  return std::min(length, ctx->lpdata.row_count);
}

}  // namespace

int node_dual_ratio_int_room(MipBnbContext *ctx, int candidates) {
  const int rows = ctx->lpdata.row_count + pool_cut_count(ctx);
  return 3 * ctx->lpdata.col_count + 2 * rows + candidates;
}

int node_dual_ratio_double_room(MipBnbContext *ctx) {
  const int rows = ctx->lpdata.row_count + pool_cut_count(ctx);
  return ctx->lpdata.col_count + 2 * rows;
}

int node_dual_ratio_estimates(MipBnbContext *ctx, int n, int u, const int *columns,
                              const double *fracs, const int *floors, float *pscost_down,
                              float *pscost_up, const double *reduced_costs, int *int_work,
                              double *double_work, float thr_small, int int_capacity,
                              int double_capacity, int mode, float *est_min, float *est_max) {
  *est_min = *est_max = 0;
  if (n + u <= 0 || int_capacity < node_dual_ratio_int_room(ctx, n + u) ||
      double_capacity < node_dual_ratio_double_room(ctx) || !ctx->lpdata.row_matrix ||
      ctx->model->num_rows != ctx->lpdata.row_count)
    return -1;
  const int rows = simplex_basis_size(ctx->model);
  if (rows <= 0 || rows > ctx->lpdata.row_count + pool_cut_count(ctx)) return -1;
  const double *rc = reduced_costs ? reduced_costs : ctx->relax.snapshot.dj.data();
  if (!rc) return -1;
  RowCache row_cache(rows);
  EstimateCall call{
      ctx, carve(ctx, int_work, double_work), rc, pscost_down, pscost_up, thr_small, &row_cache};
  if (!read_basis(ctx, call.w, rows)) return -1;
  call.basis_size = rows;
  mark_immovable(ctx, call.w);
  const double s = ctx->lpdata.obj_sign;
  call.z_internal = s * ctx->relax.snapshot.obj;
  call.gap = std::fabs(call.z_internal - ctx->incumbent.incumbent_obj);
  call.row_limit = std::min(500, std::max(20, ctx->lpdata.row_count / 10));
  call.has_reference = ctx->outcome.mip_status == 3 || ctx->incumbent.usecutoffobj != 0;
  int t1 = 0;
  const int length = examination_list(ctx, n, u, columns, fracs, floors, mode, call.w.order, &t1);
  int best = -1;
  CandidateOutcome best_outcome;
  for (int q = 0; q < length; ++q) {
    const int p = call.w.order[q];
    const int e = q - t1;
    const double f = fracs[p] > 0 ? fracs[p] : 1 - std::fabs(fracs[p]);
    if ((std::min(f, 1 - f) < 0.01 && e > 50) || (call.entries > 10000 && e > 10)) break;
    const CandidateOutcome out = examine(&call, columns[p], fracs[p], floors[p], e);
    if (out.verdict == Verdict::kTakeNow) {
      best = p;
      best_outcome = out;
      break;
    }
    if (out.verdict == Verdict::kScored && (best < 0 || out.score > best_outcome.score)) {
      best = p;
      best_outcome = out;
    }
  }
  if (best >= 0) {
    *est_min = static_cast<float>(best_outcome.lo);
    *est_max = static_cast<float>(best_outcome.hi);
  }
  return best;
}
