// The rounding heuristic driver (see rounding_driver.h).
#include "mip/heuristics/rounding_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/class_rounding.h"
#include "mip/heuristics/covering_rounding.h"
#include "mip/heuristics/fractional_resolution.h"
#include "mip/heuristics/heuristic_clock.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/paired_rounding.h"
#include "mip/heuristics/partition_rounding.h"
#include "mip/heuristics/rounding_offer.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/heuristics/row_repair_maps.h"
#include "mip/heuristics/row_repair_toolkit.h"
#include "mip/heuristics/single_row_rounding.h"
#include "mip/heuristics/submip_support.h"
#include "mipdata/column_classes.h"
#include "mippresolve/point_checks.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

// The classes of later refinements that round by their cost as class 6 does.
constexpr int kColOneSidedByCostA = 21;
constexpr int kColOneSidedByCostB = 22;
constexpr double kQuadraticRowGate = 1e-5;
constexpr int kBlockFinished = 4;  // block_status of a block whose search is over

// What the classification of the candidates found.
struct CandidateCounts {
  int class12 = 0;
  int one_sided = 0;
  int paired = 0;
  int general = 0;  // the list G at the front of int_work
  int easy = 0;
};

// The working arrays of one call.
struct Work {
  double *w = nullptr, *s = nullptr;
  double *spare = nullptr;  // behind the slacks and the repair-column map
  int spare_len = 0;
  int *g = nullptr;  // int_work: the general list, then the records of the passes
  int int_size = 0;
  // The repair-column map's place, reserved in step 3 and set up from map_point when a pass first
  // asks for it (repair_map_of); its rows are picked as the passes read them. It depends on the
  // rounded point only, and a call whose candidates need no repair never pays for it.
  int *map_area = nullptr;
  const double *map_point = nullptr;
  RepairColumnMap map;
  bool map_begun = false;
  double z = 0;
};

int int_position(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j);
}

double int_lower(const MipBnbContext *ctx, int j) {
  const int p = int_position(ctx, j);
  return p < 0 ? ctx->node.col_lower[j] : ctx->ipdata.int_lower[p];
}

double int_upper(const MipBnbContext *ctx, int j) {
  const int p = int_position(ctx, j);
  return p < 0 ? ctx->node.col_upper[j] : ctx->ipdata.int_upper[p];
}

bool block_selected(const MipBnbContext *ctx) {
  return ctx->blocks.block_count != 0 && ctx->blocks.cur_block >= 0;
}

bool is_one_sided_by_cost(int cls) {
  return cls == kColLockedBoth || cls == kColOneSidedByCostA || cls == kColOneSidedByCostB;
}

bool is_paired(int cls) {
  return cls >= kColRefinedUp && cls <= kColRefinedDownLoose;
}

// A general candidate the row searches resolve cheaply: one whose partner row is an equality, with
// at most two entries, or free in one direction in all but at most one of its rows. (Bit
// 0x200000 of the column flags, which the description also counts, is the binary-row clique
// cuts' mark here.)
bool is_easy_general(const MipBnbContext *ctx, int j) {
  if (bnbround_col_flags(ctx, j) & kColPartnerEquality) return true;
  if (bnbround_column(ctx, j).count <= 2) return true;
  const RepairColumnCounts c = bnbround_column_counts(ctx, j);
  return c.rows == c.up_free + c.down_free && std::min(c.up_free, c.down_free) <= 1;
}

// Step 4: counts the classified candidates and lists the general ones at the front of int_work.
CandidateCounts classify_candidates(const MipBnbContext *ctx, int num_candidates, int num_tail,
                                    const int *candidates, int *g, int g_room) {
  CandidateCounts c;
  for (int q = 0; q < num_candidates; ++q) {
    const int j = candidates[q];
    if (!bnbround_in_selected_block(ctx, j)) continue;
    const int cls = bnbround_class_of(ctx, j);
    if (q >= num_candidates - num_tail) {
      c.class12 += cls == kColDominatedDown;
      continue;
    }
    if (cls == kColLockedUp || cls == kColLockedDown) continue;
    if (cls == kColDominatedDown) {
      ++c.class12;
    } else if (cls == kColVbDownLock || cls == kColVbUpLock) {
      ++c.one_sided;
    } else if (is_paired(cls)) {
      ++c.paired;
    } else {
      if (c.general < g_room) g[c.general] = j;
      ++c.general;
      c.easy += is_easy_general(ctx, j);
      c.one_sided += is_one_sided_by_cost(cls);
    }
  }
  return c;
}

// Step 3: the repair-column map of the repair rows at `point`, in the double work area behind
// the slacks when room is left there after it; the spare area then starts behind the map.
void map_repair_columns(const MipBnbContext *ctx, const double *point, Work *wk) {
  const std::vector<int> &rows = ctx->heuristics.repair_rows;
  const int m = ctx->lpdata.row_count, doubles = bnbround_repair_map_doubles(m);
  if (rows.empty() || wk->spare_len <= doubles) return;
  wk->map_area = new (wk->spare) int[static_cast<size_t>(m)];
  wk->map_point = point;
  wk->spare += doubles;
  wk->spare_len -= doubles;
}

// The repair-column map (null without one), set up on the first call.
const RepairColumnMap *repair_map_of(const MipBnbContext *ctx, Work *wk) {
  if (!wk->map_area) return nullptr;
  if (!wk->map_begun) {
    const std::vector<int> &rows = ctx->heuristics.repair_rows;
    bnbround_begin_repair_map(ctx, rows.data(), static_cast<int>(rows.size()), wk->map_point,
                              wk->map_area, &wk->map);
    wk->map_begun = true;
  }
  return &wk->map;
}

// A one-row model's map, picked at once and read as it is from then on: the single-row path
// takes the work area behind w, the map's included, as its scratch, so the map is set up again
// (the same pick at the same point) when that path gives up and the passes go on.
void pick_single_row_map(const MipBnbContext *ctx, Work *wk) {
  wk->map_begun = false;
  if (!repair_map_of(ctx, wk)) return;
  bnbround_repair_map_entry(&wk->map, 0);
  wk->map.point = nullptr;
}

bool single_row_path_allowed(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.row_flags[0] & kRowNonlinear) return false;
  return !(lp.has_nonlinear && lp.quad_terms == 0);
}

// Step 6: w from the point, fixed columns on their bound. Returns whether a value changed.
bool settle_fixed_columns(const MipBnbContext *ctx, const double *point, double *w) {
  const int n = ctx->lpdata.col_count;
  std::memcpy(w, point, sizeof(double) * n);
  const char *types = ctx->model->var_types;
  bool changed = false;
  for (int j = 0; j < n; ++j) {
    if (!types || types[j] == 'C') continue;
    double v = w[j];
    if (ctx->node.col_lower[j] == ctx->node.col_upper[j])
      v = ctx->node.col_lower[j];
    else if (int_position(ctx, j) >= 0 && int_lower(ctx, j) == int_upper(ctx, j))
      v = int_lower(ctx, j);
    if (v != w[j]) {
      w[j] = v;
      changed = true;
    }
  }
  return changed;
}

bool row_slacks(MipBnbContext *ctx, const double *w, double *s) {
  int failures = 0;
  nlpeval_row_slacks(ctx->model, w, s, &failures, 0, 0);
  return failures == 0;
}

// Steps 8 and 13: the general candidates through the row searches. False when the point is to be
// discarded; the list then may still hold columns.
bool resolve_general(MipBnbContext *ctx, Work *wk, int *count) {
  const int m = ctx->lpdata.row_count;
  if (wk->int_size < m + *count) return false;
  int changed = 0;
  if (bnbround_fix_remaining_fractionals(ctx, wk->w, wk->s, &wk->z, wk->g, count, wk->int_size,
                                         repair_map_of(ctx, wk), &changed) < 0)
    return false;
  if (!changed) return true;
  if (ctx->lpdata.obj_nonlinear_terms != 0) {
    int failures = 0;
    wk->z = nlpeval_objective(ctx->model, wk->w, &failures);
    if (failures) return false;
  }
  if (ctx->lpdata.nonlinear_rows != 0) {
    if (!row_slacks(ctx, wk->w, wk->s)) return false;
    if (mippre_max_row_violation(wk->s, ctx->lpdata) > kQuadraticRowGate) return false;
  }
  return true;
}

// Step 9: the safe-direction candidates to their safe integer.
void round_safe_direction(MipBnbContext *ctx, int count, const int *candidates, Work *wk) {
  for (int q = 0; q < count; ++q) {
    const int j = candidates[q];
    if (!bnbround_in_selected_block(ctx, j)) continue;
    const int cls = bnbround_class_of(ctx, j);
    if (cls == kColLockedDown)
      bnbround_shift_column(j, std::min(int_upper(ctx, j), std::ceil(wk->w[j])), ctx, wk->w, wk->s,
                            &wk->z);
    else if (cls == kColLockedUp)
      bnbround_shift_column(j, std::max(int_lower(ctx, j), std::floor(wk->w[j])), ctx, wk->w, wk->s,
                            &wk->z);
  }
}

float safe_direction_score(const MipBnbContext *ctx, int j, int cls, double v) {
  const double f = std::max(0.0, v - std::trunc(v));
  const std::vector<int> &level = ctx->lpdata.obj_level;
  const double weight = (j < static_cast<int>(level.size()) ? level[j] : 0) + 1.0;
  return static_cast<float>((cls == kColLockedUp ? f : 1 - f) * weight);
}

// Step 14: the score pairs of the safe-direction candidates. Returns their number.
int score_safe_direction(const MipBnbContext *ctx, int count, const int *candidates,
                         const double *w, PricedColumn *pairs, int capacity) {
  int k = 0;
  for (int q = 0; q < count && k < capacity; ++q) {
    const int j = candidates[q];
    if (!bnbround_in_selected_block(ctx, j)) continue;
    const int cls = bnbround_class_of(ctx, j);
    if (cls == kColLockedUp || cls == kColLockedDown)
      pairs[k++] = PricedColumn{j, safe_direction_score(ctx, j, cls, w[j])};
  }
  return k;
}

// The worsening test of the tail pass: whether slack s becoming t of row i makes the row worse.
bool worsens(const MipBnbContext *ctx, int i, double s, double t) {
  const BbLpData &lp = ctx->lpdata;
  const double tol = ctx->settings.feas_tol;
  const int flags = lp.row_flags[i];
  if (flags & kRowActsLess) return t < -tol && (s > 0 || t < s);
  if (flags & kRowActsGreater) return t > tol && (s < 0 || t > s);
  const int sign = lp.row_sense[i];
  if (sign == kSenseFree) return false;
  if (sign == kSenseEqual) return std::fabs(t) > tol && std::fabs(t) > std::fabs(s);
  return sign * t < -tol && (sign * s > 0 || std::fabs(t) > std::fabs(s));
}

bool move_worsens_a_row(const MipBnbContext *ctx, int j, double target, const Work &wk) {
  const RoundColumn col = bnbround_column(ctx, j);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    const double before = wk.s[i];
    if (worsens(ctx, i, before, before + col.values[e] * (wk.w[j] - target))) return true;
  }
  return false;
}

double nearest_tail_value(const MipBnbContext *ctx, int j, double v) {
  const double lo = int_lower(ctx, j), hi = int_upper(ctx, j), tol = ctx->settings.zero_tol;
  if (v < lo + tol) return lo;
  if (v > hi - tol) return hi;
  const double f = std::floor(v);
  return v - f > 0.5 ? std::min(f + 1, hi) : std::max(f, lo);
}

// Step 15: the tail candidates, last first, to their nearest integer. False ends the driver.
bool round_tail(MipBnbContext *ctx, int num_candidates, int num_tail, const int *candidates,
                Work *wk, PricedColumn *pairs, int *pair_count, int capacity) {
  const double tol = ctx->settings.zero_tol;
  for (int q = num_candidates - 1; q >= num_candidates - num_tail; --q) {
    const int j = candidates[q];
    if (!bnbround_in_selected_block(ctx, j)) continue;
    const double v = wk->w[j];
    if (std::fabs(v - int_lower(ctx, j)) <= tol || std::fabs(v - int_upper(ctx, j)) <= tol)
      continue;
    const double r = nearest_tail_value(ctx, j, v);
    if (!move_worsens_a_row(ctx, j, r, *wk)) {
      bnbround_shift_column(j, r, ctx, wk->w, wk->s, &wk->z);
      continue;
    }
    const int cls = bnbround_class_of(ctx, j);
    if (cls != kColLockedUp && cls != kColLockedDown) return false;
    if (*pair_count < capacity)
      pairs[(*pair_count)++] = PricedColumn{j, safe_direction_score(ctx, j, cls, v)};
    round_safe_direction(ctx, 1, &j, wk);
  }
  return true;
}

bool move_breaks_a_row(const MipBnbContext *ctx, int j, double target, const Work &wk) {
  const BbLpData &lp = ctx->lpdata;
  const double tol = ctx->settings.feas_tol;
  const RoundColumn col = bnbround_column(ctx, j);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    if (lp.row_sense[i] == kSenseFree) continue;
    const double after = wk.s[i] + col.values[e] * (wk.w[j] - target);
    if (bnbround_move_sense(lp, i) * after < -tol) return true;
  }
  return false;
}

// Step 16: each scored column one unit toward its better objective side where no row breaks.
void shift_toward_objective(MipBnbContext *ctx, PricedColumn *pairs, int count, Work *wk) {
  std::sort(pairs, pairs + count,
            [](const PricedColumn &a, const PricedColumn &b) { return a.price > b.price; });
  const double sign = ctx->lpdata.obj_sign;
  for (int k = 0; k < count; ++k) {
    const int j = pairs[k].col;
    const double sc = sign * bnbround_cost(ctx, j), v = wk->w[j];
    double target = v;
    if (sc > 0)
      target = std::max(int_lower(ctx, j), std::trunc(v - 1));
    else if (sc < 0)
      target = std::min(int_upper(ctx, j), std::trunc(v + 1));
    if (std::fabs(v - target) > 1e-6 && !move_breaks_a_row(ctx, j, target, *wk))
      bnbround_shift_column(j, target, ctx, wk->w, wk->s, &wk->z);
  }
}

bool has_incumbent(const MipBnbContext *ctx) {
  return ctx->outcome.mip_status != 0;
}

// Step 19: whether z beats the incumbent and keeps within the user cutoff.
bool passes_objective_gates(const MipBnbContext *ctx, double z) {
  const double sign = ctx->lpdata.obj_sign;
  if (has_incumbent(ctx) && !(sign * ctx->incumbent.incumbent_user_obj > sign * z)) return false;
  return !ctx->incumbent.usecutoffobj || !(sign * ctx->incumbent.cutoffobj < sign * z);
}

// Steps 21 to 23.
int finish_and_offer(MipBnbContext *ctx, Work *wk, int *improved) {
  bnbround_shift_short_columns(ctx, wk->w, &wk->z, wk->s);
  if (!(mippre_max_row_violation(wk->s, ctx->lpdata) < bnbround_acceptance_tolerance(ctx)))
    return 0;
  return bnbround_offer_point(ctx, wk->w, wk->s, improved);
}

// Step 5: the single equality row of a one-row model. True when it rounded the point.
bool round_single_row(MipBnbContext *ctx, const double *point, int num_candidates, double *dbl_work,
                      int dbl_work_size, Work *wk) {
  if (!single_row_path_allowed(ctx)) return false;
  const int n = ctx->lpdata.col_count;
  std::memcpy(wk->w, point, sizeof(double) * n);
  const int len = dbl_work_size - n;
  PricedColumn *scratch = new (dbl_work + n) PricedColumn[static_cast<size_t>(len)];
  if (!bnbround_round_single_equality_row(ctx, point, wk->w, num_candidates, scratch, len))
    return false;
  return row_slacks(ctx, wk->w, wk->s);
}

// The passes of steps 9 to 18 on the classified candidates. False when the point is discarded.
bool run_class_passes(MipBnbContext *ctx, const double *point, int num_candidates, int num_tail,
                      int tail_count2, const int *candidates, const CandidateCounts &counts,
                      Work *wk) {
  const int classified = num_candidates - num_tail;
  const double tol = ctx->settings.feas_tol;
  round_safe_direction(ctx, classified, candidates, wk);
  const int record_room = wk->int_size / 2;
  if (counts.class12 > 0) {
    PricedColumn *records = new (wk->g) PricedColumn[static_cast<size_t>(record_room)];
    if (!bnbround_round_class12_columns(ctx, num_candidates, candidates, records, record_room,
                                        wk->w, wk->s, &wk->z))
      return false;
  }
  int general = 0;
  int *list = wk->int_size >= num_candidates ? wk->g : nullptr;
  if (counts.one_sided > 0 &&
      !bnbround_round_one_sided_columns(ctx, num_candidates, num_tail, candidates, wk->w, wk->s,
                                        &wk->z, tol, &general, list))
    return false;
  if (counts.paired > 0) {
    PricedColumn *spare = new (wk->spare) PricedColumn[static_cast<size_t>(wk->spare_len)];
    if (!bnbround_round_paired_columns(ctx, num_candidates, num_tail, candidates, wk->w, wk->s,
                                       &wk->z, tol, spare, wk->spare_len, repair_map_of(ctx, wk),
                                       &general, list))
      return false;
  }
  if (general > 0 && (!resolve_general(ctx, wk, &general) || general > 0)) return false;
  PricedColumn *pairs = new (wk->g) PricedColumn[static_cast<size_t>(record_room)];
  int pair_count = score_safe_direction(ctx, classified, candidates, wk->w, pairs, record_room);
  if (num_tail + tail_count2 != 0 &&
      !round_tail(ctx, num_candidates, num_tail, candidates, wk, pairs, &pair_count, record_room))
    return false;
  shift_toward_objective(ctx, pairs, pair_count, wk);
  bnbround_push_one_sided_columns(ctx, wk->w, wk->s, &wk->z, point);
  const double sign = ctx->lpdata.obj_sign;
  if (counts.paired > 0 &&
      (!has_incumbent(ctx) || sign * ctx->incumbent.incumbent_user_obj > 0.9 * sign * wk->z))
    bnbround_improve_binaries(ctx, wk->w, wk->s, &wk->z, tol);
  return true;
}

}  // namespace

int bnbround_round_relaxation(MipBnbContext *ctx, const double *point, const double *point_slacks,
                              double point_objective, int num_candidates, int num_tail,
                              int tail_count2, const int *candidates, int *improved, int *int_work,
                              double *dbl_work, int int_work_size, int dbl_work_size,
                              int max_hard) {
  *improved = 0;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count;
  if (static_cast<long long>(dbl_work_size) < static_cast<long long>(n) + m ||
      int_work_size < 2LL * ctx->ipdata.int_col_count)
    return 0;
  if (ctx->model->num_rows != m || ctx->model->num_cols != n || !lp.row_matrix) return 0;
  bnbround_begin_repairs(ctx);
  Work wk;
  wk.w = dbl_work;
  wk.s = dbl_work + n;
  wk.g = int_work;
  wk.int_size = int_work_size;
  wk.z = point_objective;
  wk.spare = dbl_work + n + m;
  wk.spare_len = dbl_work_size - n - m;
  if (bnbround_covering_structure(ctx)) {
    const int status = bnbround_round_covering_model(
        ctx, point, point_slacks, point_objective, num_candidates, num_tail, tail_count2,
        candidates, improved, int_work, dbl_work, int_work_size, dbl_work_size,
        bnbround_acceptance_tolerance(ctx));
    if (*improved || status) return status;
  }
  map_repair_columns(ctx, point, &wk);
  if (m == 1) pick_single_row_map(ctx, &wk);
  bnbround_map_cone_rows(ctx, point);
  const CandidateCounts counts =
      classify_candidates(ctx, num_candidates, num_tail, candidates, int_work, int_work_size);
  if (counts.general > int_work_size) return 0;
  if (m == 1 && (num_tail > num_candidates || counts.general > 0)) {
    if (round_single_row(ctx, point, num_candidates, dbl_work, dbl_work_size, &wk))
      return finish_and_offer(ctx, &wk, improved);
    // Its scratch ran over the map's area: the passes that go on read the row's pick again.
    pick_single_row_map(ctx, &wk);
  }
  // Too many hard general candidates for the row searches: the partition candidate pass.
  if (num_tail > num_candidates || counts.general - counts.easy > max_hard) {
    int status = 0;
    *improved = bnbround_candidate_list_pass(ctx, point, int_work_size, dbl_work_size, int_work,
                                             dbl_work, &status);
    return status;
  }
  const bool changed = settle_fixed_columns(ctx, point, wk.w);
  if (!point_slacks || changed) {
    if (!row_slacks(ctx, wk.w, wk.s)) return 0;
  } else {
    std::memcpy(wk.s, point_slacks, sizeof(double) * m);
  }
  bnbround_read_rows_on_slacks(ctx, wk.w, wk.s);
  int general = counts.general;
  if (general > 0) {
    if (!resolve_general(ctx, &wk, &general)) return 0;
    if (general > 0) {
      int status = 0;
      *improved = bnbround_candidate_list_pass(ctx, wk.w, int_work_size, dbl_work_size - n,
                                               int_work, wk.s, &status);
      return status;
    }
  }
  if (!run_class_passes(ctx, point, num_candidates, num_tail, tail_count2, candidates, counts, &wk))
    return 0;
  if (!bnbround_restore_slack_columns(ctx, wk.w, wk.s)) return 0;
  if (!block_selected(ctx) && !passes_objective_gates(ctx, wk.z)) return 0;
  bnbround_round_nearly_integral(ctx, wk.w, wk.s);
  return finish_and_offer(ctx, &wk, improved);
}

int bnbround_round_by_block(MipBnbContext *ctx, const double *point, const double *point_slacks,
                            double point_objective, int num_candidates, int num_tail,
                            int tail_count2, const int *candidates, int *improved, int *int_work,
                            double *dbl_work, int int_work_size, int dbl_work_size, int max_hard) {
  BnbBlockState &b = ctx->blocks;
  if (b.block_count <= 1 || b.cur_block >= 0)
    return bnbround_round_relaxation(ctx, point, point_slacks, point_objective, num_candidates,
                                     num_tail, tail_count2, candidates, improved, int_work,
                                     dbl_work, int_work_size, dbl_work_size, max_hard);
  *improved = 0;
  const double cutoff = ctx->incumbent.incumbent_obj;
  int status = 0;
  for (int k = 0; k < b.block_count && status == 0; ++k) {
    if (k < static_cast<int>(b.block_status.size()) && b.block_status[k] == kBlockFinished)
      continue;
    b.cur_block = k;
    int block_improved = 0;
    status = bnbround_round_relaxation(ctx, point, point_slacks, point_objective, num_candidates,
                                       num_tail, tail_count2, candidates, &block_improved, int_work,
                                       dbl_work, int_work_size, dbl_work_size, max_hard);
  }
  b.cur_block = -1;
  if (ctx->incumbent.incumbent_obj < cutoff) *improved = 1;
  return status;
}

int bnbround_classify_columns(MipBnbContext *ctx) {
  bnbround_forget_repairs(ctx);
  BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count;
  if (lp.col_flags.empty() || lp.row_class.empty()) return 0;
  BbColClassInput in;
  in.model = ctx->model;
  in.row_classes = lp.row_class.data();
  in.int_map = ctx->ipdata.int_map.empty() ? nullptr : ctx->ipdata.int_map.data();
  in.lower = ctx->node.col_lower.data();
  in.upper = ctx->node.col_upper.data();
  std::vector<short> &classes = ctx->heuristics.round_class;
  std::vector<int> partner;
  try {
    classes.assign(static_cast<size_t>(n) + 1, 0);
    partner.assign(2 * static_cast<size_t>(n), -1);
  } catch (const std::bad_alloc &) {
    classes.clear();
    return 0;
  }
  bblpdata_classify_columns(&lp, classes.data(), partner.data(), in);
  bblpdata_refine_column_classes(&lp, classes.data(), in);
  try {
    bnbround_list_repair_rows(ctx, &ctx->heuristics.repair_rows);
  } catch (const std::bad_alloc &) {
    ctx->heuristics.repair_rows.clear();
  }
  return 0;
}

bool bnbround_repair_wanted(const MipBnbContext *ctx) {
  // The rounding keeps the linear rows only, and the incumbent check does not measure cones: on
  // a model with cones it would offer points that break them.
  return ctx->settings.relaxation_rounding && ctx->model->num_cones == 0;
}

bool bnbround_wanted(const MipBnbContext *ctx) {
  return bnbround_repair_wanted(ctx) && ctx->settings.heu_level > 0;
}

int bnbround_round_point(MipBnbContext *ctx, const double *point, double point_objective,
                         int num_candidates, int num_tail, int tail_count2, const int *candidates,
                         int max_hard, int *found) {
  *found = 0;
  BnbWorkArrays &work = ctx->work;
  const HeuristicClock clock(ctx);
  const int int_size = std::min(work.work_i_len, static_cast<int>(work.work_i.size()));
  const int dbl_size = std::min(work.work_d_len, static_cast<int>(work.work_d.size()));
  return bnbround_round_by_block(ctx, point, nullptr, point_objective, num_candidates, num_tail,
                                 tail_count2, candidates, found, work.work_i.data(),
                                 work.work_d.data(), int_size, dbl_size, max_hard);
}

int bnbround_round_snapshot(MipBnbContext *ctx, int num_candidates, int num_tail, int tail_count2,
                            int max_hard, int *found) {
  *found = 0;
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (static_cast<int>(snap.x.size()) < ctx->lpdata.col_count ||
      static_cast<int>(ctx->ipdata.int_fractional_list.size()) < num_candidates)
    return 0;
  return bnbround_round_point(ctx, snap.x.data(), snap.obj, num_candidates, num_tail, tail_count2,
                              ctx->ipdata.int_fractional_list.data(), max_hard, found);
}

int bnbround_rounding_run(const MipView &view, HeuristicCall &call) {
  return bnbround_round_snapshot(view.records, call.num_candidates, call.num_tail,
                                 call.tail_count2, call.max_hard, &call.result);
}

int bnbround_point_rounding_run(const MipView &view, HeuristicCall &call) {
  return bnbround_round_point(view.records, view.x, view.x_objective, call.num_candidates, 0, 0,
                              call.candidates, call.max_hard, &call.result);
}
