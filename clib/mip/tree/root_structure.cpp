// The root structure analysis (see root_structure.h).
#include "mip/tree/root_structure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "core/sparse_matrix.h"
#include "mip/analysis/bound_links.h"
#include "mip/analysis/column_rows.h"
#include "mip/analysis/objective_step.h"
#include "mip/analysis/root_classes.h"
#include "mip/analysis/root_locks.h"
#include "mip/analysis/root_priorities.h"
#include "mip/analysis/row_data.h"
#include "mip/analysis/row_structure_scan.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/knapsack_root_heuristic.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/tree/root_bookkeeping.h"
#include "mipdata/column_classes.h"
#include "model/log_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr double kLowestRounded = -2147483646;
constexpr double kHighestRounded = 2147483645;

int row_class(const MipBnbContext *ctx, int i) {
  return static_cast<unsigned char>(ctx->lpdata.row_class[i]);
}

int col_class(const MipBnbContext *ctx, int j) {
  return ctx->lpdata.col_class.empty() ? 0 : ctx->lpdata.col_class[j];
}

bool fixed(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j] == ctx->node.col_upper[j];
}

bool is_binary(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0 && ctx->node.col_lower[j] == 0 && ctx->node.col_upper[j] == 1;
}

double row_rhs(const MipBnbContext *ctx, int i) {
  return ctx->node.row_rhs.empty() ? ctx->lpdata.rhs[i] : ctx->node.row_rhs[i];
}

bool near_whole(double v, double tol) {
  return std::fabs(v - std::nearbyint(v)) <= tol;
}

// The inward whole value of a bound of an integral-valued column: a bound at most t off a whole
// value takes it, any other moves to the next whole value inside.
double rounded_lower(double v, double t) {
  return v - std::floor(v) <= t ? std::floor(v) : std::ceil(v);
}

double rounded_upper(double v, double t) {
  return std::ceil(v) - v <= t ? std::ceil(v) : std::floor(v);
}

// The bound the working model takes for a global bound of an integral-valued column: the global
// bound when rounding moved it, else the model's own bound rounded inward. The model may keep a
// looser bound than the global one, but not a fractional one: the cuts shift and complement the
// column by the model's bounds, and a fractional range would make the complemented column take
// fractional values while they round it as an integer.
double model_lower_bound(double global, bool rounded, double model, double t) {
  if (rounded) return global;
  return model > kLowestRounded ? rounded_lower(model, t) : model;
}

double model_upper_bound(double global, bool rounded, double model, double t) {
  if (rounded) return global;
  return model < kHighestRounded ? rounded_upper(model, t) : model;
}

int round_integral_column(MipBnbContext *ctx, int j) {
  const double t = std::min(0.01, std::max(ctx->settings.inttol, 1e-8));
  double &lower = ctx->node.col_lower[j];
  double &upper = ctx->node.col_upper[j];
  const bool round_lower = lower > kLowestRounded && lower != rounded_lower(lower, t);
  const bool round_upper = upper < kHighestRounded && upper != rounded_upper(upper, t);
  if (round_lower) lower = rounded_lower(lower, t);
  if (round_upper) upper = rounded_upper(upper, t);
  double model_lower = model_lower_bound(lower, round_lower, ctx->model->lower[j], t);
  double model_upper = model_upper_bound(upper, round_upper, ctx->model->upper[j], t);
  if (model_lower != ctx->model->lower[j] && bandb_modify_lower_bounds(ctx, 1, &j, &model_lower))
    return ZKERR_INTERNAL_ERROR;
  if (model_upper != ctx->model->upper[j] && bandb_modify_upper_bounds(ctx, 1, &j, &model_upper))
    return ZKERR_INTERNAL_ERROR;
  return 0;
}

// The scan's rows become the special-row list; its proven integral continuous columns are
// flagged and get whole bounds.
int scan_rows(MipBnbContext *ctx) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  BnbClassRowList list;
  std::vector<int> marks, row_counts;
  std::vector<double> residual;
  try {
    marks.assign(static_cast<size_t>(n) + m, 0);
    row_counts.assign(m, 0);
    residual.assign(m, 0.0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  const int found = divbandb_scan_row_structure(ctx, &list, marks.data(), row_counts.data(),
                                                residual.data(), ctx->settings.zero_tol);
  ctx->branch.special_rows.assign(list.rows.begin(), list.rows.begin() + list.listed());
  ctx->branch.special_rows_pack_first = list.full_integer_rows;
  if (found == 0) return 0;
  for (int j = 0; j < n; ++j) {
    if (bnb_int_index(ctx, j) >= 0 || marks[j] != kMarkImpliedIntegral) continue;
    ctx->lpdata.col_flags[j] |= kColIntegralValued;
    if (const int rc = round_integral_column(ctx, j)) return rc;
  }
  return 0;
}

// The network test of one row: 1 a switching row (marked), 0 an ordinary row that passes, -1 a
// row that rules the network out.
int network_row(MipBnbContext *ctx, int i, std::vector<int> *switched) {
  const int sense = ctx->lpdata.row_sense[i];
  const double z = ctx->settings.zero_tol;
  int y = -1, x = -1;
  double a_y = 0, a_x = 0, rest = 0;
  if (row_class(ctx, i) == kRowVariableBound && std::abs(sense) == 1 &&
      bandb_link_row_columns(ctx, i, &y, &x, &a_y, &a_x, &rest)) {
    const double sy = sense * a_y, sx = sense * a_x, sr = sense * rest;
    const bool off = (sy < 0 && std::fabs(sr) < z) || (sy > 0 && std::fabs(sr - sy) < z);
    if (sx > 0 && ctx->node.col_lower[x] == 0 && off) {
      const double d = std::fabs(a_y / a_x);
      if (d < ctx->node.col_upper[x] && !near_whole(d, z)) return -1;
      ++(*switched)[y];
      return 1;
    }
  }
  if (sense == kSenseFree) return 0;
  const double b = sense == kSenseGreater ? -row_rhs(ctx, i) : row_rhs(ctx, i);
  return b >= -z && near_whole(b, z) ? 0 : -1;
}

bool network_column(const MipBnbContext *ctx, int j, const std::vector<char> &marked,
                    const std::vector<int> &switched) {
  if (ctx->node.col_lower[j] != 0) return false;
  const double upper = ctx->node.col_upper[j];
  int entries = 0, outside = 0;
  bool unit = true;
  for_column_rows(ctx->lpdata, j, [&](int i, double a) {
    ++entries;
    if (marked[i]) return;
    ++outside;
    unit = unit && std::fabs(a) == 1;
  });
  if (bnb_int_index(ctx, j) >= 0 && upper == 1) return switched[j] == entries;
  return outside == 2 && unit &&
         (upper >= kInfinity || (upper <= 1e8 && upper == std::floor(upper)));
}

// Class-9 rows that their one continuous column of class 3 or 4 can always satisfy: the binaries'
// largest push, one per set-packing row, fits in the room the column's bound leaves.
void mark_satisfiable_mixed_rows(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rows = lp.row_matrix;
  const std::vector<int> &pack = ctx->branch.col_pack_row;
  std::vector<double> largest(lp.row_count, 0.0);
  for (int i = 0; i < lp.row_count; ++i) {
    const int s = lp.row_sense[i];
    if ((lp.row_flags[i] & kRowAlwaysSatisfiable) || row_class(ctx, i) != kRowMixed ||
        std::abs(s) != 1)
      continue;
    int x = -1;
    double a_x = 0, sum = 0;
    bool ok = true;
    std::vector<int> used;
    for (int e = rows->start[i]; e < rows->start[i + 1] && ok; ++e) {
      const int j = lmatrix_plain_index(rows->index[e]);
      const double a = rows->value[e];
      if (bnb_int_index(ctx, j) < 0) {
        ok = x < 0 && (col_class(ctx, j) == kColLockedUp || col_class(ctx, j) == kColLockedDown);
        x = j;
        a_x = a;
      } else if (!is_binary(ctx, j)) {
        ok = false;
      } else if (s * a > 0) {
        const int g = pack[j];
        if (g <= 0) {
          sum += s * a;
        } else if (s * a > largest[g - 1]) {
          if (largest[g - 1] == 0) used.push_back(g - 1);
          sum += s * a - largest[g - 1];
          largest[g - 1] = s * a;
        }
      }
    }
    for (const int g : used) largest[g] = 0;
    if (!ok || x < 0) continue;
    const double b =
        col_class(ctx, x) == kColLockedDown ? ctx->node.col_upper[x] : ctx->node.col_lower[x];
    if (std::fabs(b) < kInfinity && sum <= s * row_rhs(ctx, i) - s * a_x * b)
      lp.row_flags[i] |= kRowAlwaysSatisfiable;
  }
}

bool partition_row(const MipBnbContext *ctx, int i) {
  const int c = row_class(ctx, i);
  return (c == kRowSetPacking || c == kRowSetPackingReversed) &&
         ctx->lpdata.row_sense[i] == kSenseEqual;
}

// The mixed-row verdict of one 0-1 column: 1 or 0 for the model, -1 to go on.
int mixed_column(const MipBnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *cols = lp.col_matrix;
  int gp = 0, gn = 0, ip = 0, in = 0;
  const int last = cols->start[j + 1] - 1;
  for (int e = cols->start[j]; e <= last; ++e) {
    const int i = lmatrix_plain_index(cols->index[e]);
    const int sense = i < lp.row_count ? lp.row_sense[i] : kSenseFree;
    if (sense == kSenseFree || (lp.row_flags[i] & kRowAlwaysSatisfiable)) continue;
    const double a = cols->value[e];
    bool other_equality = false;
    if (partition_row(ctx, i)) {
      const double s = row_class(ctx, i) == kRowSetPackingReversed ? -1 : 1;
      ++(s * a > 0 ? gp : gn);
    } else if (sense == kSenseEqual) {
      other_equality = true;
    } else {
      ++(sense * a > 0 ? ip : in);
    }
    if (gp > 0 && gn > 0) return 0;
    if (e < last && (other_equality || (ip > 0 && in > 0))) return 0;
  }
  if (gp > 0) return in > 0 || gn > 0 ? 1 : -1;
  return gn == 0 || ip > 0 ? 1 : -1;
}

// The report's counters, in its order, with the row classes each counts.
struct ClassCounter {
  const char *text;
  int classes[6];
  int info;  // position among the MIP solution's counters, -1 none
};

const ClassCounter kClassCounters[] = {
    {"\n GUB constraints           :%u", {kRowSetPacking, kRowSetPackingReversed}, 0},
    {"\n GLB constraints           :%u", {kRowSetCovering, kRowSetCoveringReversed}, 1},
    {"\n PLANTLOC constraints      :%u", {kRowOddBinaryForcing, kRowOddBinaryForcingReversed}, 2},
    {"\n IKNAP constraints         :%u", {kRowUnitBinary}, 5},
    {"\n KNAP constraints          :%u", {kRowBinaryKnapsack, kRowOddBinary}, 6},
    {"\n DISAGG constraints        :%u",
     {kRowBinarySwitch, kRowBinarySwitchTight, kRowBinarySwitchWeak},
     3},
    {"\n SB  constraints           :%u", {kRowVariableBound}, kMipRowClassVariableBound},
    {"\n GKNAP constraints         :%u", {kRowInteger}, -1},
    {"\n GINVAR constraints        :%u", {kRowUnitInteger}, -1},
    {"\n MIXED  constraints        :%u",
     {kRowOneBinaryMixed, kRowMixed, kRowIntegerContinuous, kRowOneBinaryTight,
      kRowIntegerManyContinuous},
     -1},
    {"\n CONT constraints          :%u", {kRowContinuous, kRowContinuousUniform}, 8},
    {"\n NLP constraints           :%u\n", {kRowNonlinearTerms}, 7},
};
constexpr int kCounterCount = sizeof(kClassCounters) / sizeof(kClassCounters[0]);

int counter_of(int c) {
  for (int k = 0; k < kCounterCount; ++k)
    for (const int member : kClassCounters[k].classes)
      if (member != 0 && member == c) return k;
  return -1;
}

void log_text(const MipBnbContext *ctx, const char *format, unsigned value) {
  char line[128];
  std::snprintf(line, sizeof line, format, value);
  model_forward_log_line(ctx->model, line);
}

// Counts the rows by class into the MIP solutions of the working and the caller's model. A
// sub-MIP leaves the counters.
void count_row_classes(MipBnbContext *ctx, unsigned *counts) {
  for (int i = 0; i < ctx->lpdata.row_count; ++i)
    if (const int k = counter_of(row_class(ctx, i)); k >= 0) ++counts[k];
  MipSolution *mip = ctx->model->mip_solution;
  if (ctx->settings.is_submip || !mip) return;
  MipSolution *caller = ctx->orig_model ? ctx->orig_model->mip_solution : nullptr;
  for (int k = 0; k < kCounterCount; ++k) {
    if (kClassCounters[k].info < 0) continue;
    mip->row_class_counts[kClassCounters[k].info] = static_cast<int32_t>(counts[k]);
    if (caller) caller->row_class_counts[kClassCounters[k].info] = static_cast<int32_t>(counts[k]);
  }
}

// The statistics report, at print level 3 and above with a log callback, never in a sub-MIP:
// the rows by class, then the on/off and big-M columns when there are any.
void print_structure_stats(const MipBnbContext *ctx, const unsigned *counts) {
  if (ctx->settings.is_submip || !ctx->model->mip_solution || ctx->settings.print_level <= 2 ||
      !ctx->model->log_cb)
    return;
  model_forward_log_line(ctx->model, "\nConstraints stat:");
  log_text(ctx, "\n Num constraints           :%u\n --------------------------:---",
           static_cast<unsigned>(ctx->lpdata.row_count));
  for (int k = 0; k < kCounterCount; ++k) log_text(ctx, kClassCounters[k].text, counts[k]);
  const BnbRootAnalysis &ra = ctx->root_analysis;
  if (ra.onoff_count == 0 && ra.bigm_count == 0) return;
  model_forward_log_line(ctx->model, "\nVariables stat:");
  if (ra.onoff_count > 0)
    log_text(ctx, "\n Semicont vars             :%u\n", static_cast<unsigned>(ra.onoff_count));
  if (ra.bigm_count > 0)
    log_text(ctx, "\n bigM vars             :%u\n", static_cast<unsigned>(ra.bigm_count));
}

// The steps over the rows and columns of a model with integer columns, before the flow rows.
int analyze_columns(MipBnbContext *ctx) {
  const bool search = ctx->settings.search_structure != 0;
  if (search && bandb_refresh_row_data(ctx)) return ZKERR_INTERNAL_ERROR;
  unsigned counts[kCounterCount] = {};
  count_row_classes(ctx, counts);
  ZK_CALL(scan_rows(ctx));
  ZK_CALL(bandb_classify_root_columns(ctx));
  ZK_CALL(bandb_build_bound_links(ctx));
  bandb_retype_flow_columns(ctx);
  ZK_CALL(bandb_find_onoff_columns(ctx));
  bandb_mark_root_big_m(ctx);
  print_structure_stats(ctx, counts);
  // The set-packing slots and marks serve the branching whether or not the search reads the
  // other structures.
  ZK_CALL(bandb_build_gub_structures(ctx));
  if (!search) return 0;
  return bandb_make_tight_rows_equalities(ctx);
}

}  // namespace

int bandb_detect_network_structure(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.has_nonlinear || !lp.row_matrix || !lp.col_matrix) return 0;
  std::vector<char> marked(lp.row_count, 0);
  std::vector<int> switched(lp.col_count, 0);
  for (int i = 0; i < lp.row_count; ++i) {
    const int verdict = network_row(ctx, i, &switched);
    if (verdict < 0) return 0;
    marked[i] = static_cast<char>(verdict);
  }
  for (int j = 0; j < lp.col_count; ++j)
    if (!network_column(ctx, j, marked, switched)) return 0;
  return 1;
}

int bandb_mark_mixed_rows(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix || !lp.col_matrix) return 0;
  if (!ctx->branch.col_pack_row.empty()) mark_satisfiable_mixed_rows(ctx);
  bool partitions = false;
  for (int i = 0; i < lp.row_count && !partitions; ++i)
    partitions = !(lp.row_flags[i] & kRowAlwaysSatisfiable) && partition_row(ctx, i);
  if (!partitions) return 0;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    const int c = col_class(ctx, j);
    if (fixed(ctx, j) || c == kColLockedUp || c == kColLockedDown || c == kColRefinedUp ||
        c == kColRefinedDown)
      continue;
    if ((lp.col_flags[j] & kColNonlinear) || ctx->node.col_upper[j] - ctx->node.col_lower[j] != 1)
      return 0;
    const int verdict = mixed_column(ctx, j);
    if (verdict >= 0) return verdict;
  }
  return 1;
}

int bandb_analyze_root_structure(MipBnbContext *ctx) {
  const bool ints = ctx->ipdata.int_col_count > 0;
  const bool search = ctx->settings.search_structure != 0;
  ZK_CALL(bandb_count_locks(ctx));
  if (ints) ZK_CALL(analyze_columns(ctx));
  if (search) bandb_mark_flow_rows(ctx);
  if (ints) {
    if (bandb_detect_network_structure(ctx)) ctx->branch.use_partner_filter = 1;
    if (search) bandb_mark_integer_slack_rows(ctx);
  }
  bandb_objective_analysis(ctx);
  int rc = 0;
  if (ints) {
    bandb_renumber_objective_levels(ctx);
    if (search) ZK_CALL(bandb_root_priorities(ctx));
    if (ctx->bounds.obj_grid > 0) {
      int unused = 0;
      rc = bandb_knapsack_root_heuristic(ctx, &unused);
    }
  }
  bandb_tighten_integer_tolerance(ctx);
  bandb_singleton_column_links(ctx);
  if (ints) {
    ctx->branch.mixed_rows_ok = bandb_mark_mixed_rows(ctx);
    if (search)
      bandb_update_row_slack_bounds(ctx, ctx->node.col_lower.data(), ctx->node.col_upper.data(), 1);
  }
  bandb_collect_lock_rows(ctx);
  bandb_detect_model_kind(ctx);
  return rc;
}
