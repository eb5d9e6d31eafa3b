// The iterations of the reduced-cost fix-and-solve heuristic (see rc_fix_and_solve.h).
#include "mip/heuristics/rc_fix_and_solve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/analysis/special_row_lists.h"
#include "mip/context/bnb_context.h"
#include "mip/context/gap_test.h"
#include "mip/context/mip_params.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/restart_test.h"
#include "mip/context/work_clock.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/heuristics/exclusion_cuts.h"
#include "mip/heuristics/fixing_bookkeeping.h"
#include "mip/heuristics/fixing_budget.h"
#include "mip/heuristics/heuristic_basis.h"
#include "mip/heuristics/heuristic_budget.h"
#include "mip/heuristics/one_flip_fixing.h"
#include "mip/heuristics/submip_restricted.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/heuristics/submip_support.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr double kNoTimeLimitLeft = 36000;

int column_of(int code) {
  return code < 0 ? ~code : code;
}

// The integer bound a code fixes its column at.
int fixing_bound(const MipBnbContext *ctx, int code) {
  const int p = bnb_int_index(ctx, column_of(code));
  return code < 0 ? ctx->ipdata.int_upper[p] : ctx->ipdata.int_lower[p];
}

bool agrees(const MipBnbContext *ctx, int code, const double *point) {
  return std::fabs(fixing_bound(ctx, code) - point[column_of(code)]) <= ctx->settings.feas_tol;
}

void set_int_bounds(MipBnbContext *ctx, int p, int lo, int up) {
  BbIpData &ip = ctx->ipdata;
  const int j = ip.int_col_list[p];
  if (ip.int_lower[p] != lo) bblpdata_int_lower_changed(&ctx->lpdata, j, ip.int_lower[p], lo);
  if (ip.int_upper[p] != up) bblpdata_int_upper_changed(&ctx->lpdata, j, ip.int_upper[p], up);
  ip.int_lower[p] = lo;
  ip.int_upper[p] = up;
}

// The relaxation basis, kept so that the re-solve after a sub-MIP starts from it; its room
// covers the model's rows and every cut row the call may add.
struct BasisStore {
  std::vector<int> col_status, row_status;
  KeptBasis kept;

  BasisStore(MipBnbContext *ctx, int cut_room)
      : col_status(ctx->lpdata.col_count),
        row_status(static_cast<size_t>(ctx->model->num_rows) + pool_cut_count(ctx) +
                   std::max(cut_room, 0) + 1) {}
  void save(MipBnbContext *ctx) {
    kept = bnbheu_keep_basis(ctx, col_status.data(), row_status.data(),
                             static_cast<int>(row_status.size()));
  }
  void load(MipBnbContext *ctx) { bnbheu_put_basis_back(ctx, &kept); }
  // Whether pool cut k's row is basic (slack) in the basis taken last.
  bool cut_row_basic(const MipBnbContext *ctx, int k) const {
    const int row = ctx->model->num_rows + k;
    return k >= 0 && row < kept.rows && row_status[row] >= 0;
  }
  static int pool_cut_count(MipBnbContext *ctx) {
    int n = 0;
    cutpool_get_status(ctx->model, &n, nullptr);
    return n;
  }
};

// What stays the same over one call.
struct CallFrame {
  int n = 0;  // integer columns
  int m = 2;  // 4 when the candidates are fewer than half the integer columns
  int a = 0;  // cutoff_is_reference
  double granularity = 0, bb = 0;
  int time_factor = 1, call_number = 0;
  int rows = 0, grouped_rows = 0;
  bool barrier_root = false;
};

// The sub-MIP's time limit T from the budget B and the time left (rules X, Y and Z).
double submip_time_limit(const CallFrame &c, double budget, double left, double gap, double t) {
  double T = c.barrier_root && budget < 20 ? 2 * budget : budget;
  const double P = c.time_factor;
  const auto rule_z = [&] {
    if (T < 200) T *= P;
  };
  const auto rule_y = [&] {
    if (left > 3 * T && c.a == 1) T *= 3;
    rule_z();
  };
  const auto rule_x = [&] {
    if (c.rows <= 100) return rule_y();
    T *= 4;
    rule_z();
  };
  const bool tight = c.rows < 2 * c.grouped_rows && gap < 4 * t;
  if (T >= 20 && tight) {
    if (T < 60 && left > 3 * T && c.a == 1)
      gap < 10 * t ? rule_x() : rule_y();
    else
      rule_z();
  } else if (T >= 20) {
    T < 60 ? rule_y() : rule_z();
  } else {
    left > 3 * T &&c.a == 1 && gap < 10 * t ? rule_x() : rule_y();
  }
  return std::min(T, 10 * budget);
}

// Walks back from the last fixed candidate and returns the fixed count of the next iteration
// (the candidates it releases are those behind it). *t becomes the score of the last released
// candidate.
int released_count(const MipBnbContext *ctx, const CallFrame &c, const int *list, int k, int f,
                   double eps, double beta, int count, float *t) {
  const double t0 = *t;
  const int tail = c.m == 2 ? 10 : 5;
  int q = f - 1;
  while (q >= 0 && (k < 10 * q || q < 20) && f < 4 * (q + 1)) {
    const float v = bnbheu_candidate_score(ctx, list[q]);
    const bool strong = v > 6 * t0 / c.m;
    const int near = std::min(std::max(9 * f / 10, f - 20), f - 5);
    bool release = q >= f - tail && f > 20;
    if (!release && c.granularity <= 0) {
      if (v > c.bb * eps && strong) break;
      if (f <= 200 && c.m > 2 && q < std::min(std::max(9 * f / 10, f - 20), 5)) break;
      release = true;
    } else if (!release) {
      if (v > c.granularity * beta && strong) break;
      if (f <= 1000) {
        release = f > 100 || (q >= near && q >= f - 20) || c.m <= 2;
      } else {
        release = !((6 * q < 5 * f && count < 2 && c.call_number == 0) || 2 * q <= f);
      }
      if (!release) break;
    }
    *t = v;
    --q;
  }
  return q + 1;
}

// Drops the codes whose column is fixed now; the fixed count f shrinks by those before it.
void compact_candidates(const MipBnbContext *ctx, int *list, int *k, int *f) {
  int kept = 0, new_f = *f;
  for (int i = 0; i < *k; ++i) {
    const int p = bnb_int_index(ctx, column_of(list[i]));
    if (p < 0 || ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p]) {
      if (i < *f) --new_f;
      continue;
    }
    list[kept++] = list[i];
  }
  *k = kept;
  *f = new_f;
}

// The first position from f on at which factor x score falls below t (the end when none does).
int widened_count(const MipBnbContext *ctx, const int *list, int k, int f, float t, float factor) {
  int p = f;
  while (p < k && factor * bnbheu_candidate_score(ctx, list[p]) >= t) ++p;
  return p;
}

bool improved_cutoff(double c0, double c1) {
  return c1 < c0 - (std::fabs(c0) + 1) * 1e-5;
}

// The saved integer bounds become the present ones.
void save_int_bounds(const MipBnbContext *ctx, int *saved_lb, int *saved_ub) {
  const BbIpData &ip = ctx->ipdata;
  std::copy(ip.int_lower.begin(), ip.int_lower.begin() + ip.int_col_count, saved_lb);
  std::copy(ip.int_upper.begin(), ip.int_upper.begin() + ip.int_col_count, saved_ub);
}

// What one call's one-flip fixings share: the cut room and counters of the re-solves, and
// whether a fixing already took hold (then no other runs).
struct OneFlipCall {
  int cut_room = 0;
  int *cut_count = nullptr, *fix_count = nullptr, *error = nullptr, *done = nullptr;
  int *ran = nullptr;
  bool fixed = false;
};

// The one-flip fixing after exclusion cut `cut_index` (-1: a bound change) of `members` members,
// with the iteration's time limit T: its fixings go into the saved bounds too; fixings the
// relaxation point violates re-solve the relaxation. The basis kept before the fixing comes
// back first.
void one_flip_after_cut(MipBnbContext *ctx, OneFlipCall *call, BasisStore *basis, int cut_index,
                        int members, int *saved_lb, int *saved_ub, double T, int one_sided,
                        int heu_level) {
  int outcome = kOneFlipNothing;
  *call->error = bnbheu_one_flip_fixing(ctx, &outcome, cut_index, members, saved_lb, saved_ub, T,
                                        one_sided, heu_level, call->ran);
  basis->load(ctx);
  if (*call->error) return;
  if (outcome == kOneFlipSettled) {
    *call->done = 1;
    return;
  }
  if (outcome == kOneFlipNothing) return;
  call->fixed = true;
  if (outcome == kOneFlipFixedOffPoint) {
    int unused = -1;
    bnbheu_add_exclusion_cut(ctx, call->cut_room, call->cut_count, 0, nullptr, nullptr, 0,
                             call->error, call->done, 1, 1, call->fix_count, &unused, 0, 1);
    basis->save(ctx);
  }
  save_int_bounds(ctx, saved_lb, saved_ub);
}

// Raises the last exclusion cut's right-hand side while sub-MIPs over the cut as an equation
// find nothing better, then solves the relaxation again with it. True when it was raised.
bool strengthened(MipBnbContext *ctx, BasisStore *basis, int cut_index, double T, int heu_level,
                  int cut_room, int *cut_count, int *fix_count, int *error, int *done) {
  int steps = 0;
  *error = bnbheu_strengthen_exclusion_cut(ctx, cut_index, T, heu_level, &steps);
  basis->load(ctx);
  if (*error || steps == 0) return false;
  int unused = -1;
  bnbheu_add_exclusion_cut(ctx, cut_room, cut_count, 0, nullptr, nullptr, 0, error, done, 1, 1,
                           fix_count, &unused, 0, 1);
  return true;
}

bool cut_inactive(MipBnbContext *ctx, int k) {
  int8_t status = 1;
  cutpool_get_cut(ctx->model, k, &status, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return status == 0;
}

void deactivate_cut(MipBnbContext *ctx, int k) {
  cutpool_deactivate_cuts(ctx->model, 1, &k);
}

// Deletes the recorded exclusion cuts that went inactive (and, with a basis, whose row is basic)
// and that the relaxation point leaves loose, so that cuts the search no longer needs do not
// stay in the pool and fill the rows the later separators read. The relaxation is solved again
// and *last_cut follows the renumbering (-1 when it was deleted itself).
void remove_loose_recorded_cuts(MipBnbContext *ctx, BasisStore *basis,
                                const std::vector<int> &recorded, int *cut_count, int *last_cut) {
  const std::vector<double> &x = ctx->relax.snapshot.x;
  if (static_cast<int>(x.size()) < ctx->lpdata.col_count) return;
  basis->save(ctx);
  const bool with_basis = basis->kept.saved;
  std::vector<int> candidates;
  for (int k : recorded)
    if (cut_inactive(ctx, k) && (!with_basis || basis->cut_row_basic(ctx, k)))
      candidates.push_back(k);
  if (candidates.empty()) return;
  std::vector<int> removed_list(candidates.size());
  int removed = 0, remaining = 0, lp_status = 0;
  const int n = divbandb_remove_loose_cuts(ctx, removed_list.data(), &removed, &remaining, x.data(),
                                           ctx->settings.feas_tol, candidates.data(),
                                           static_cast<int>(candidates.size()), &lp_status);
  if (n == 0) return;
  *cut_count = std::max(0, *cut_count - n);
  if (*last_cut >= 0) {
    int below = 0;
    for (int q = 0; q < n && *last_cut >= 0; ++q) {
      if (removed_list[q] == *last_cut) *last_cut = -1;
      below += removed_list[q] < *last_cut;
    }
    if (*last_cut >= 0) *last_cut -= below;
  }
  if (lp_status == kRelaxOptimal || lp_status == kRelaxBasicOptimal)
    bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
}

}  // namespace

float bnbheu_candidate_score(const MipBnbContext *ctx, int code) {
  const BnbReducedCostData &rc = ctx->rcdata;
  return code < 0 ? -rc.rc_down_cost[~code] : rc.rc_up_cost[code];
}

int bnbheu_choose_fixed_count(const float *s, int k, int n, int cutoff_is_reference, double gap,
                              double bb, double granularity, float *last) {
  const int m = 2 * k < n ? 4 : 2;
  const double G = granularity;
  const float w = k > 0 ? s[0] : 0;
  float r = 0;
  bool tail = false;
  int f = 0;
  for (int i = 0; i < k; ++i) {
    const float v = s[i];
    if (i > 0 && std::fabs(v - r) < 1e-5f) {
      if (!tail) r = v;
    } else if (i > 0 && tail) {
      if (2 * v <= r) break;
    } else {
      bool weak;
      if (G <= 0 && !cutoff_is_reference)
        weak = v < bb * 1e-4 || (m * v < w && v < bb * 1e-3);
      else if (G <= 0)
        weak = v < bb * 1e-4 || m * v < gap;
      else if (!cutoff_is_reference)
        weak = v < 10 * G || (n < 2 * i && (v < 200 * G / m || 5 * m * v < w)) || v < bb * 1e-4;
      else
        weak = m * v < gap;
      if (!weak || n >= 10 * i) {
        r = v;
      } else {
        tail = true;
        if (!(G <= 0 ? r < m * v : r < 2 * v)) break;
      }
    }
    f = i + 1;
  }
  *last = f > 0 ? s[f - 1] : 0;
  return f;
}

void bnbheu_fix_candidates(MipBnbContext *ctx, int count, const int *list) {
  for (int i = 0; i < count; ++i) {
    const int p = bnb_int_index(ctx, column_of(list[i]));
    if (p < 0) continue;
    const int v = fixing_bound(ctx, list[i]);
    set_int_bounds(ctx, p, v, v);
  }
}

int bnbheu_count_disagreeing_candidates(const MipBnbContext *ctx, int count, const int *list,
                                        const double *point) {
  int n = 0;
  for (int i = 0; i < count; ++i) n += !agrees(ctx, list[i], point);
  return n;
}

void bnbheu_keep_agreeing_candidates(const MipBnbContext *ctx, int *count, int *list,
                                     const double *point) {
  int kept = 0;
  for (int i = 0; i < *count; ++i)
    if (agrees(ctx, list[i], point)) std::swap(list[kept++], list[i]);
  *count = kept;
}

int bnbheu_count_one_sided_columns(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  const std::vector<short> &classes = ctx->lpdata.col_class;
  if (classes.empty()) return 0;
  int n = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (ip.int_lower[p] == ip.int_upper[p]) continue;
    const short c = classes[ip.int_col_list[p]];
    n += c == kColLockedUp || c == kColLockedDown || c == kColRefinedUp || c == kColRefinedDown;
  }
  return n;
}

int bnbheu_reduced_cost_fix_and_solve(MipBnbContext *ctx, int *cut_count, int cut_room, int k,
                                      int *list, int *saved_lb, int *saved_ub, int *cut_index,
                                      int *error, int *done, const double *reference_point,
                                      int *cut_indices, double *cut_coefficients, int resolve,
                                      int cutoff_is_reference, double beta, double abs_gap,
                                      double eps, double bb, double granularity, int call_number,
                                      int time_factor, int iteration_limit, int *one_flip_ran) {
  BbIpData &ip = ctx->ipdata;
  CallFrame c;
  c.n = ip.int_col_count;
  c.m = 2 * k < c.n ? 4 : 2;
  c.a = cutoff_is_reference;
  c.granularity = granularity;
  c.bb = bb;
  c.time_factor = time_factor;
  c.call_number = call_number;
  c.rows = ctx->lpdata.row_count;
  c.barrier_root = ctx->relax.root_simplex_iterations < 0;
  SpecialRowLists groups;
  if (static_cast<int>(ctx->node.row_rhs.size()) >= c.rows &&
      bnbheu_build_special_row_lists(ctx->lpdata, ctx->node.row_rhs.data(), &groups) == 0)
    c.grouped_rows = groups.num_group1 + groups.num_group2;
  bnbheu_free_special_row_lists(&groups);

  const int one_sided = bnbheu_count_one_sided_columns(ctx);
  std::copy(ip.int_lower.begin(), ip.int_lower.begin() + c.n, saved_lb);
  std::copy(ip.int_upper.begin(), ip.int_upper.begin() + c.n, saved_ub);
  BasisStore basis(ctx, cut_room);
  basis.save(ctx);

  std::vector<float> scores(k);
  for (int i = 0; i < k; ++i) scores[i] = bnbheu_candidate_score(ctx, list[i]);
  float t = 0;
  int f = bnbheu_choose_fixed_count(scores.data(), k, c.n, c.a, abs_gap, bb, granularity, &t);
  if (f > 0 && c.m == 2) {
    const int p = widened_count(ctx, list, k, f, t, 2);
    if (3 * f < c.n && 6 * f < 5 * p) {
      f = p;
      t = scores[p - 1];
    }
  }
  if (f == 0) return 0;

  const int kept_level = ctx->params.mip_heulevel;
  // The block the iteration's sub-MIPs start from: the search's own with the heuristic level the
  // budget rule gives the iteration.
  MipParamBlock submip = ctx->params;
  std::vector<double> saved_point(ctx->lpdata.col_count);
  SubMipShape fixings;
  int count = 0, quick = 0, fix_count = 0, last_cut = *cut_index, limit = iteration_limit;
  // The exclusion cuts of this call (the one passed in first), for the clean-up at the end.
  std::vector<int> recorded;
  if (last_cut >= 0) recorded.push_back(last_cut);
  const bool no_basis = ctx->lpdata.has_nonlinear;
  int kept_cuts = 0;
  bool applied = false, limit_reached = false, may_strengthen = true;
  double gap = abs_gap, last_T = 0;
  OneFlipCall one_flip;
  one_flip.cut_room = cut_room;
  one_flip.cut_count = cut_count;
  one_flip.fix_count = &fix_count;
  one_flip.error = error;
  one_flip.done = done;
  one_flip.ran = one_flip_ran;
  for (;;) {
    double budget = 0, left = 0, left2 = 0, min_time = 0;
    submip.mip_heulevel = kept_level;
    bnbheu_submip_time_budget(ctx, &submip, &budget, &left, &left2, &min_time, f, one_sided);
    if (!bnbwork_limited(ctx)) left = kNoTimeLimitLeft;
    if (left <= 0) break;
    double T = submip_time_limit(c, budget, left, gap, t);
    last_T = T;
    if (c.a == 1) submip.mip_heulevel = 1;

    const bool with_point =
        ctx->outcome.mip_status == 3 &&
        static_cast<int>(ctx->incumbent.incumbent_x.size()) >= ctx->lpdata.col_count;
    if (with_point && !applied) {
      const double *x = ctx->incumbent.incumbent_x.data();
      const int d = bnbheu_count_disagreeing_candidates(ctx, f, list, x);
      if (d > 0 && 50 * d < f) bnbheu_keep_agreeing_candidates(ctx, &f, list, x);
    }
    if (!applied) {
      bnbheu_fix_candidates(ctx, f, list);
      applied = true;
    }
    // The fixings are the bounds of the sub-MIP's own problem; the model keeps its own.
    if (!bnbheu_shape_with_fixings(ctx, saved_lb, saved_ub, ip.int_lower.data(),
                                   ip.int_upper.data(), &fixings)) {
      *error = ZKERR_OUT_OF_MEMORY;
      break;
    }

    const double c0 = ctx->incumbent.incumbent_obj;
    const WorkMark started(ctx);
    int exhausted = 0, optimal = 0, stopped_early = 0, no_solution = 0, found = 0, presolved = 0;
    {
      MipParamBlock effort = submip;
      bnbheu_lower_submip_effort(&effort);
      bnbheu_solve_restricted_submip(ctx, saved_point.data(), T, left, left, f, error, &exhausted,
                                     &optimal, &stopped_early, &no_solution, &found, &presolved,
                                     saved_lb, saved_ub, reference_point, 1, nullptr, nullptr,
                                     &effort, &fixings);
    }
    ++ctx->stats.rc_search_submips;
    const double elapsed = started.seconds();
    if (quick == 0 && call_number == 0 && count == 0 && !exhausted && !no_solution &&
        elapsed < 0.9 * T)
      quick = 1;
    if (bandb_user_tolerance_met(ctx)) *done = 2;
    const bool improved = improved_cutoff(c0, ctx->incumbent.incumbent_obj);
    if (*error) break;
    // A point the sub-MIP found and the incumbent check refused leaves its region unsettled.
    if (exhausted == 1 && found && !improved) exhausted = 0;

    bool go_on = false;
    if (exhausted && !*done) {
      if (T > 5) T = std::max(5.0, T - elapsed);
      eps *= 10;
      beta *= 10;
      if (ctx->incumbent.incumbent_obj < 1e30)
        gap = std::fabs(ctx->incumbent.incumbent_obj - ctx->bounds.best_bound);
      int next = released_count(ctx, c, list, k, f, eps, beta, count, &t);
      // The cut of the searched region, over the fixings while they are in place.
      int nnz = 0;
      double rhs = 1;
      bnbheu_build_fixing_exclusion_cut(ctx, &rhs, ip.int_lower.data(), ip.int_upper.data(),
                                        saved_lb, saved_ub, &nnz, cut_coefficients, cut_indices);
      bnbheu_restore_unfixed_bounds(ctx, saved_lb, saved_ub);
      applied = false;
      if (*cut_count < cut_room && !*error && !*done) {
        // Without a basis to tell a slack cut from a binding one, only the newest cut stays.
        if (last_cut >= 0 && no_basis && (kept_cuts > 0 || !resolve || !basis.kept.saved)) {
          deactivate_cut(ctx, last_cut);
          last_cut = -1;
        }
        basis.load(ctx);
        int new_cut = -1;
        const int added =
            nnz > 0 ? bnbheu_add_exclusion_cut(ctx, cut_room, cut_count, nnz, cut_indices,
                                               cut_coefficients, rhs, error, done, resolve, 1,
                                               &fix_count, &new_cut, improved ? 1 : 0, 0)
                    : kExclusionNothing;
        if (added != kExclusionNothing) {
          if (new_cut >= 0) {
            last_cut = new_cut;
            recorded.push_back(new_cut);
            ++ctx->stats.rc_search_cuts;
          }
          if (resolve) basis.save(ctx);
          if (!*done) {
            save_int_bounds(ctx, saved_lb, saved_ub);
            if (resolve && ctx->rcdata.rc_clique_count > 0 && !one_flip.fixed)
              one_flip_after_cut(ctx, &one_flip, &basis, new_cut, nnz, saved_lb, saved_ub, T,
                                 one_sided, submip.mip_heulevel);
          }
          if (!*done && !*error) compact_candidates(ctx, list, &k, &next);
          // A cut the re-solved relaxation leaves slack does not hold the bound up: it leaves
          // the rows until a later solve finds it binding again.
          if (last_cut >= 0 && resolve && !no_basis) basis.save(ctx);
          if (last_cut >= 0 && resolve && !no_basis && basis.cut_row_basic(ctx, last_cut)) {
            deactivate_cut(ctx, last_cut);
            last_cut = -1;
          } else if (last_cut >= 0) {
            ++kept_cuts;
          }
        } else {
          may_strengthen = false;
        }
      }
      if (*error || *done) break;
      if (next == f || next <= 0) {
        may_strengthen = false;
        break;
      }
      f = next;
      go_on = true;
    } else if (!exhausted && quick == 1) {
      quick = -1;
      const int p = widened_count(ctx, list, k, f, t, 16);
      if (6 * f < 5 * p) {
        t = bnbheu_candidate_score(ctx, list[p - 1]);
        f = p;
        bnbheu_restore_unfixed_bounds(ctx, saved_lb, saved_ub);
        applied = false;
        go_on = true;
        --count;
      }
    }
    if (*done) break;
    if (call_number == 0 && limit <= 4 && bandb_restart_wanted(ctx))
      ++limit;
    else if (call_number <= 1 && f <= 199 && c.m > 2 && limit <= 7)
      ++limit;
    else if (f <= 20)
      ++limit;
    ++count;
    if (!go_on) break;
    if (limit < count) {
      limit_reached = true;
      break;
    }
  }
  if (applied) bnbheu_restore_unfixed_bounds(ctx, saved_lb, saved_ub);
  basis.load(ctx);
  if (may_strengthen && !limit_reached && !*error && !*done && last_cut >= 0 &&
      strengthened(ctx, &basis, last_cut, last_T, submip.mip_heulevel, cut_room, cut_count,
                   &fix_count, error, done)) {
    recorded.erase(std::remove(recorded.begin(), recorded.end(), last_cut), recorded.end());
    last_cut = -1;
  }
  if (recorded.size() > 1 || (recorded.size() == 1 && last_cut < 0))
    remove_loose_recorded_cuts(ctx, &basis, recorded, cut_count, &last_cut);
  *cut_index = last_cut;
  const bool cut_kept = last_cut >= 0;
  return (fix_count > 0 ? 1 : 0) + (cut_kept ? 1 : 0) + (cut_kept && limit_reached ? 1 : 0);
}
