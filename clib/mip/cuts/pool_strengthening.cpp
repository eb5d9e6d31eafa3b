// The strengthening pass over the cut pool, the application of its derived bounds and the
// fractional parts of a point. A 'G' cut a x >= b is worked as the 'L' cut -a x <= -b, so every
// rule below is written once, for 'L'.
#include "mip/cuts/pool_strengthening.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_contract.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/bound_candidates.h"
#include "mipdata/bb_records.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

// Bit of BbLpData::col_flags: a continuous column that takes integral values.
constexpr int kColIntegralValues = 0x8;
// Coefficients at or below this magnitude take no part in the entry steps.
constexpr double kTinyCoef = 1e-8;
// A derived bound on a column without a finite bound is used only below this magnitude.
constexpr double kLargestNewBound = 1e8;

// The bounds of column j as the activities read them: finite or not by the column's kind.
struct ColumnBounds {
  double lower, upper;
  bool lower_finite, upper_finite;
  bool integer;
};

ColumnBounds column_bounds(const MipBnbContext *ctx, int j) {
  const double l = ctx->model->lower[j], u = ctx->model->upper[j];
  const bool integer = bnb_int_index(ctx, j) >= 0;
  if (integer) return {l, u, l > kIntLowerInfinite, u < kIntUpperInfinite, true};
  return {l, u, l > -kActivityInfinity, u < kActivityInfinity, false};
}

// The smallest and largest value of a x_j over the column's bounds, each with its finiteness.
struct Contribution {
  double min = 0, max = 0;
  bool min_finite = true, max_finite = true;
};

Contribution contribution(double a, const ColumnBounds &b) {
  Contribution c;
  if (a > 0) {
    c.min = a * b.lower, c.min_finite = b.lower_finite;
    c.max = a * b.upper, c.max_finite = b.upper_finite;
  } else if (a < 0) {
    c.min = a * b.upper, c.min_finite = b.upper_finite;
    c.max = a * b.lower, c.max_finite = b.lower_finite;
  }
  return c;
}

// The activities of one cut read as sum a x <= b: t = b less the finite part of the maximum
// activity, u = b less the finite part of the minimum activity, and the entries whose side is
// unbounded. Fixed columns move into b.
struct Activity {
  double t = 0, u = 0;
  int max_infinite = 0, min_infinite = 0;
  bool max_finite() const { return max_infinite == 0; }
  bool min_finite() const { return min_infinite == 0; }
};

// The working form of one pool cut: its entries in the pool's storage and the sign that makes
// it an 'L' cut.
struct WorkCut {
  int index = 0;
  double sign = 1;  // -1 for a 'G' cut
  int length = 0;
  int *cols = nullptr;
  double *coefs = nullptr;  // the pool's own storage: strengthening writes here
  double rhs = 0;           // in the 'L' form
  double a(int k) const { return sign * coefs[k]; }
};

Activity activity(const MipBnbContext *ctx, const WorkCut &cut) {
  Activity act;
  act.t = act.u = cut.rhs;
  for (int k = 0; k < cut.length; ++k) {
    const double a = cut.a(k);
    if (a == 0) continue;
    const ColumnBounds b = column_bounds(ctx, cut.cols[k]);
    if (b.lower == b.upper) {
      act.t -= a * b.lower;
      act.u -= a * b.lower;
      continue;
    }
    const Contribution c = contribution(a, b);
    if (c.max_finite)
      act.t -= c.max;
    else
      ++act.max_infinite;
    if (c.min_finite)
      act.u -= c.min;
    else
      ++act.min_infinite;
  }
  return act;
}

// t and u without entry k (the column's own contributions put back).
struct EntrySums {
  double t, u;
  bool max_finite, min_finite;
};

EntrySums entry_sums(const Activity &act, double a, const ColumnBounds &b) {
  const Contribution c = contribution(a, b);
  EntrySums s{act.t, act.u, act.max_finite(), act.min_finite()};
  if (c.max_finite)
    s.t += c.max;
  else
    s.max_finite = act.max_infinite == 1;
  if (c.min_finite)
    s.u += c.min;
  else
    s.min_finite = act.min_infinite == 1;
  return s;
}

enum class CutVerdict { kInfeasible, kRedundant, kWork, kLeave };

CutVerdict judge(const Activity &act, double g, double z) {
  if (act.min_finite() &&
      (act.u < -g || (act.max_finite() && act.u < act.t - (std::fabs(act.u) + 1) * g)))
    return CutVerdict::kInfeasible;
  if (act.max_finite() && (act.t > g || (act.min_finite() && std::fabs(act.u - act.t) < z)))
    return CutVerdict::kRedundant;
  return act.min_finite() ? CutVerdict::kWork : CutVerdict::kLeave;
}

struct PassState {
  int result = 0;
  bool zeroed = false;  // some coefficient became 0
  std::vector<int> redundant;
};

// A derived bound o on an integer (or integral-valued) column, rounded with the integrality
// tolerance e on both sides: a value within e of an integer is that integer.
double round_derived(double o, bool upper, double e) {
  return upper ? std::floor(o + e) : std::ceil(o - e);
}

bool takes_integral_values(const MipBnbContext *ctx, int j, const ColumnBounds &b) {
  return b.integer || (j < static_cast<int>(ctx->lpdata.col_flags.size()) &&
                       (ctx->lpdata.col_flags[j] & kColIntegralValues));
}

// Step 6.1 to 6.4 for entry k: the bound the cut implies on its column. Returns -1 when the
// node is infeasible, 1 when a bound was applied, else 0; *moved when a bound moved.
int derive_bound(MipBnbContext *ctx, const WorkCut &cut, int k, const Activity &act, bool *moved) {
  const int j = cut.cols[k];
  const double a = cut.a(k);
  const ColumnBounds b = column_bounds(ctx, j);
  const EntrySums s = entry_sums(act, a, b);
  if (!s.min_finite) return 0;
  const double g = ctx->cuts.bound_round_tol, r = std::max(1e-8, g);
  const double e = std::max(1e-5, ctx->settings.inttol);
  const bool upper = a > 0;
  double o = s.u / a;
  const bool integral = takes_integral_values(ctx, j, b);
  int code = j;
  if (upper) {
    if (!((!b.upper_finite && o < kLargestNewBound) || o < b.upper - (std::fabs(b.upper) + 1) * g))
      return 0;
    if (integral) o = round_derived(o, true, e);
    if (o < b.lower - (std::fabs(o) + 1) * r) return -1;
    if (!(o < b.upper)) return 0;
  } else {
    if (!((!b.lower_finite && o > -kLargestNewBound) || o > b.lower + (std::fabs(b.lower) + 1) * g))
      return 0;
    if (integral) o = round_derived(o, false, e);
    if (o > b.upper + (std::fabs(o) + 1) * r) return -1;
    if (!(o > b.lower)) return 0;
    code = ~j;
  }
  int changed = 0;
  if (divbandb_apply_cut_bounds(ctx, 1, &code, &o, ctx->work.work_i.data(), &changed) < 0)
    return -1;
  *moved = changed != 0;
  return 1;
}

// Step 6.6: whether a' replaces a, and the value it takes.
bool accept_coefficient(double a, double *candidate, double z) {
  const double big = std::fabs(*candidate);
  if (!((big < 1e8 || std::fabs(a) > 10 * big) &&
        std::fabs(big - std::fabs(a)) > (1 + big) * 0.001))
    return false;
  if (big < z) {
    *candidate = 0;
    return true;
  }
  return big >= 1000 * z;
}

// The lower rule of the coefficient table for 'L': a' with the rhs moving by (a' - a) l.
bool lower_rule(double a, double l, double h, const ColumnBounds &b, const EntrySums &s,
                double *candidate) {
  const double rr = s.t - a * l;
  if (!(rr > a)) return false;
  if (a < 0) {
    *candidate = std::min(rr, 0.0);
    return true;
  }
  if (!b.upper_finite || !(rr > a * (h - l))) return false;
  *candidate = std::max(a, rr / (h - l));
  return true;
}

// The upper rule: a' with the rhs moving by (a' - a) h. `t_all` is t with the entry.
bool upper_rule(double a, double l, double h, const ColumnBounds &b, const EntrySums &s,
                double t_all, double *candidate) {
  const double rr = a * h - s.t;
  if (!(a > rr)) return false;
  if (a > 0) {
    *candidate = std::max(rr, 0.0);
    return true;
  }
  if (!b.lower_finite || !(a * (h - l) > a * h - t_all)) return false;
  *candidate = std::min(a, rr / (h - l));
  return true;
}

// Writes a' (in the 'L' form) for entry k and moves the rhs by (a' - a) * at. 0 or an error.
int apply_coefficient(MipBnbContext *ctx, WorkCut *cut, int k, double candidate, double at,
                      PassState *st) {
  const double a = cut->a(k);
  cut->coefs[k] = cut->sign * candidate;
  const double shift = (candidate - a) * at;
  if (shift != 0) {
    cut->rhs += shift;
    const double stored = cut->sign * cut->rhs;
    ZK_CALL(cutpool_set_rhs(ctx->model, 1, &cut->index, &stored));
  }
  if (candidate == 0) st->zeroed = true;
  return 0;
}

// Step 6.5: the two coefficient rules on integer entry k. *act is the cut's activity and stays
// so. Returns 1 when a coefficient changed.
int strengthen_entry(MipBnbContext *ctx, WorkCut *cut, int k, Activity *act, PassState *st) {
  const int j = cut->cols[k];
  const ColumnBounds b = column_bounds(ctx, j);
  if (!b.integer || !(b.lower < b.upper)) return 0;
  const double z = ctx->settings.zero_tol, l = b.lower, h = b.upper;
  int changed = 0;
  for (int rule = 0; rule < 2; ++rule) {
    if (!act->max_finite()) return changed;
    const double a = cut->a(k);
    const EntrySums s = entry_sums(*act, a, b);
    double candidate = a;
    const bool applies = rule == 0 ? lower_rule(a, l, h, b, s, &candidate)
                                   : upper_rule(a, l, h, b, s, act->t, &candidate);
    if (!applies || !accept_coefficient(a, &candidate, z)) continue;
    if (apply_coefficient(ctx, cut, k, candidate, rule == 0 ? l : h, st)) return -1;
    *act = activity(ctx, *cut);
    changed = 1;
  }
  return changed;
}

// Steps 3 to 7 for one cut. Returns -1 when the node is infeasible, -2 on an error of the pool.
int work_cut(MipBnbContext *ctx, WorkCut *cut, int tighten_bounds, PassState *st) {
  const double g = ctx->cuts.bound_round_tol, z = ctx->settings.zero_tol;
  Activity act = activity(ctx, *cut);
  const CutVerdict verdict = judge(act, g, z);
  if (verdict == CutVerdict::kInfeasible) return -1;
  if (verdict == CutVerdict::kRedundant) {
    st->redundant.push_back(cut->index);
    return 0;
  }
  // Bounds and coefficients drawn from a node's bounds would hold only in its subtree.
  if (verdict != CutVerdict::kWork || ctx->cuts.cut_node_depth != 0) return 0;
  // The activity is measured again only after a change of a bound or a coefficient, so that a
  // pass over a long cut costs its length per change, not per entry. A bound is derived from
  // the activity as it stood after the previous entry's bound, before that entry's coefficients
  // were strengthened.
  Activity now = act;
  bool coefs_changed = false;
  for (int k = 0; k < cut->length; ++k) {
    const ColumnBounds b = column_bounds(ctx, cut->cols[k]);
    if (b.lower == b.upper || std::fabs(cut->a(k)) <= kTinyCoef) continue;
    if (tighten_bounds) {
      bool moved = false;
      const int applied = derive_bound(ctx, *cut, k, act, &moved);
      if (applied < 0) return -1;
      if (moved) st->result = 1;
      if (applied > 0) now = activity(ctx, *cut);
      act = now;
    }
    const int rc = strengthen_entry(ctx, cut, k, &now, st);
    if (rc < 0) return -2;
    if (rc > 0) coefs_changed = true;
  }
  if (coefs_changed) {
    cutpool_recompute_max_coef(ctx->model, cut->index);
    st->result = 1;
  }
  return 0;
}

bool takes_part(SolverModel *model, int i, char sense, uint8_t type) {
  uint8_t flags = 0;
  cutpool_get_flags(model, 1, &i, &flags);
  if (flags & (kCutFlagExcluded | kCutFlagPinned | kCutFlagClique)) return false;
  return type != kCutTypeObjective && (sense == 'L' || sense == 'G');
}

// Step 8: the zero coefficients leave the pool's rows, fixed columns fold into the rhs.
void drop_zero_entries(MipBnbContext *ctx, int count) {
  std::vector<int> status(ctx->lpdata.col_count);
  if (query_basis(ctx->model, status.data(), nullptr) != 0) return;
  const int keep = std::abs(ctx->cuts.remembered_cuts[kRememberedObjectiveCut]) - 1;
  cutpool_remove_fixed_columns(ctx->model, count, ctx->model->lower, ctx->model->upper,
                               status.data(), keep);
}

}  // namespace

int divbandb_strengthen_pool_cuts(MipBnbContext *ctx, int remove_redundant, int tighten_bounds,
                                  int *out, int *removed_count) {
  *out = 0;
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  // The pass writes coefficients in place: only into a pool that is not lent to the rows.
  if (count == 0 || ctx->model->cuts_appended) return 0;
  PassState st;
  for (int i = 0; i < count; ++i) {
    WorkCut cut;
    char sense = 0;
    uint8_t type = 0;
    cut.index = i;
    cutpool_get_cut(ctx->model, i, nullptr, &sense, &type, &cut.length, &cut.cols, &cut.coefs,
                    &cut.rhs);
    if (!takes_part(ctx->model, i, sense, type)) continue;
    cut.sign = sense == 'G' ? -1.0 : 1.0;
    cut.rhs *= cut.sign;
    const int rc = work_cut(ctx, &cut, tighten_bounds, &st);
    if (rc == -1) return -1;
    if (rc == -2) return 0;
  }
  if (remove_redundant && !st.redundant.empty()) {
    if (cutpool_delete_cuts(ctx->model, static_cast<int>(st.redundant.size()),
                            st.redundant.data()) == 0 &&
        removed_count)
      *removed_count += static_cast<int>(st.redundant.size());
    cutpool_get_status(ctx->model, &count, nullptr);
  }
  if (st.zeroed) drop_zero_entries(ctx, count);
  return st.result;
}

int divbandb_apply_cut_bounds(MipBnbContext *ctx, int, const int *which, const double *value,
                              int *scratch, int *changed) {
  *changed = 0;
  const int j = which[0] < 0 ? ~which[0] : which[0];
  const double lower = ctx->model->lower[j], upper = ctx->model->upper[j];
  CutCandidate rec;
  rec.bound_count = 1;
  rec.bound_cols[0] = which[0];
  rec.bound_values[0] = value[0];
  const int fixings_before = ctx->cuts.fixings;
  const int rc = divbandb_apply_bound_candidates(ctx, &rec, nullptr, scratch);
  if (rc == -1) return -1;
  *changed = ctx->model->lower[j] != lower || ctx->model->upper[j] != upper;
  const int fixed = ctx->cuts.fixings - fixings_before;
  return fixed > 0 ? fixed : 1;
}

void divbandb_fractionalities(const MipBnbContext *ctx, const double *point, float *out,
                              const int *status) {
  const BbIpData &ip = ctx->ipdata;
  for (int i = 0; i < ip.int_col_count; ++i) {
    const int c = ip.int_col_list[i];
    double whole = 0;
    out[i] = status[c] < 0 ? 0.0f : static_cast<float>(std::modf(point[c], &whole));
  }
}
