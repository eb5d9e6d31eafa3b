// The root pass of the variable-bound code: the row scan with the rules by class, the rule for
// rows of several binaries, the release of unused coefficient arrays, the candidate groups and
// the store of the links that hold for the whole solve.
#include "mip/cuts/variable_bounds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/variable_bound_rules.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"

namespace {

constexpr double kHugeBound = 1e8;

// Row kinds of the candidate groups (kept in row_link_a).
constexpr int kKindNone = 0;
constexpr int kKindVariableBound = -1;
constexpr int kKindContinuous = 1;
constexpr int kKindMixed = 2;
constexpr int kKindSwitch = 3;

bool is_one_of(int cls, std::initializer_list<int> classes) {
  return std::find(classes.begin(), classes.end(), cls) != classes.end();
}

void reset_links(VbPass *p) {
  SeparationWorkspace *ws = p->ws;
  std::fill(ws->vlb_link, ws->vlb_link + p->n + p->m, 0);
  std::fill(ws->vub_link, ws->vub_link + p->n + p->m, 0);
  std::fill(ws->col_row_link, ws->col_row_link + p->n, 0);
  std::fill(ws->col_marks, ws->col_marks + p->n, 0);
  if (ws->vlb_coef) std::fill(ws->vlb_coef, ws->vlb_coef + p->n, 0.0);
  if (ws->vub_coef) std::fill(ws->vub_coef, ws->vub_coef + p->n, 0.0);
  for (int r = 0; r < p->m; ++r) {
    ws->row_link_a[r] = ws->row_link_b[r] = ws->row_link_c[r] = 0;
    ws->row_marks[r] &= ~kRowMarkExplicitBound;
  }
}

void set_dual_norm(MipBnbContext *ctx, SeparationWorkspace *ws) {
  const std::vector<double> &dual = ctx->relax.snapshot.dual;
  const int m = std::min(ctx->lpdata.row_count, static_cast<int>(dual.size()));
  double sum = 0;
  for (int r = 0; r < m; ++r) sum += dual[r] * dual[r];
  ws->dual_norm = std::max(1.0, std::sqrt(sum));
}

// Step 2: the row's kind before its rules run.
int first_kind(const VbPass &p, int r, int cls, int f, int b, bool *continuous_group) {
  if (f == 0) return kKindNone;
  const bool free_row = p.lp->row_sense[r] == kSenseFree;
  if (is_one_of(cls, {7, 12, 17, 19, 20, 27}))
    return f >= 2 && b >= 1 && !free_row ? kKindMixed : kKindNone;
  if (is_one_of(cls, {8, 9, 16, 21, 24, 33})) {
    *continuous_group = true;
    return kKindContinuous;
  }
  if (is_one_of(cls, {10, 18})) return kKindNone;
  return free_row ? kKindNone : kKindMixed;
}

// Step 3: the rules of the rows with one binary (or a general integer and a continuous column).
// Rows of class 33 give no link: no rule for them is derived and checked.
void single_binary_rules(VbPass *p, int r, int cls, int f, int b, int *kind) {
  if (f < 2 || !((is_one_of(cls, {7, 12, 19, 20, 27}) && b == 1) || cls == 17)) return;
  if (cls == kRowVariableBound) {
    *kind = kKindVariableBound;
    if (f == 2) vb_variable_bound_row(p, r);
  } else if (cls == kRowIntegerContinuous) {
    *kind = kKindContinuous;
    if (f == 2) vb_integer_continuous_row(p, r);
  } else {
    *kind = kKindSwitch;
    if (cls != kRowBinarySwitch) vb_switch_row(p, r);
  }
}

void refresh_stale_row(VbPass *p, int r) {
  BbLpData *lp = &p->ctx->lpdata;
  if (!(lp->row_flags[r] & kRowStale)) return;
  const BbIpData &ip = p->ctx->ipdata;
  bblpdata_recompute_row_model(p->ctx->model, lp, p->ws->lower, p->ws->upper, p->ctx->model->rhs,
                               ip.int_map.data(), ip.int_lower.data(), ip.int_upper.data(), r);
}

// Offers literal `code` (of binary y) to every free column of row r with lower bound 0, an upper
// bound below 1e8, no binary range and a coefficient of the sign `direction`. The row's
// activities count the global bounds, which the root tightening may raise above the
// relaxation's (a continuous column's): a column whose global lower bound is not 0 rests there,
// not at 0, when the literal uses the row's room, so it takes no link.
void offer_to_row(VbPass *p, int r, int y, int code, int direction) {
  const SparseMatrix &rows = *p->lp->row_matrix;
  const double value = vb_literal_value(*p, code);
  for (int e = rows.start[r]; e < rows.start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows.index[e]);
    if (j == y || !vb_is_free(*p, j) || !(p->ws->upper[j] < kHugeBound) || p->ws->lower[j] != 0 ||
        p->ctx->node.col_lower[j] != 0 || !(rows.value[e] * direction > 0))
      continue;
    if (vb_is_integer(*p, j) && p->ws->upper[j] == 1) continue;
    vb_offer_upper(p, j, code, value, kHugeBound, 0);
  }
}

// A row of several binaries: a binary y whose coefficient uses the whole room between the
// row's bound and its least (largest) activity leaves every other column at its least (largest)
// contribution when y is 1, which is x <= u (1 - y) for the columns with lower bound 0 on that
// side; a binary whose contribution the bound already counts gives x <= u y.
void multi_binary_rule(VbPass *p, int r) {
  refresh_stale_row(p, r);
  const BbLpData &lp = *p->lp;
  const SparseMatrix &rows = *lp.row_matrix;
  const int begin = rows.start[r], end = rows.start[r + 1], sense = lp.row_sense[r];
  if (begin == end) return;
  const bool min_side =
      lp.min_finite[r] == lp.term_count[r] && (sense == kSenseLess || sense == kSenseEqual);
  const bool max_side =
      lp.max_finite[r] == lp.term_count[r] && (sense == kSenseGreater || sense == kSenseEqual);
  if (!min_side && !max_side) return;
  const double room_min = lp.min_residual[r], room_max = lp.max_residual[r], tol = p->zero_tol;
  bool recorded = false;
  for (int e = begin; e < end; ++e) {
    const int y = lmatrix_plain_index(rows.index[e]);
    const double a = rows.value[e];
    if (!vb_is_free_binary(*p, y)) continue;
    int code = 0, direction = 1;
    if (min_side && a > 0 && std::fabs(a - room_min) < tol)
      code = p->n + y + 1;
    else if (min_side && a < 0 && std::fabs(room_min) < tol)
      code = y + 1;
    else if (!recorded && max_side && a < 0 && std::fabs(room_max - a) < tol)
      code = p->n + y + 1, direction = -1;
    else if (!recorded && max_side && a > 0 && std::fabs(room_max) < tol)
      code = y + 1, direction = -1;
    if (code == 0) continue;
    recorded = true;
    p->ws->row_link_c[r] = code > p->n ? ~y : y + 1;
    offer_to_row(p, r, y, code, direction);
  }
}

bool takes_multi_binary_rule(const VbPass &p, int r, int cls, int b) {
  return b >= 2 && (is_one_of(cls, {8, 9, 21}) || (cls == 20 && p.lp->row_sense[r] == 0));
}

void release_unused_coefficients(VbPass *p) {
  SeparationWorkspace *ws = p->ws;
  if (p->explicit_lower == 0 && ws->vlb_coef) {
    ws->vlb_coef = nullptr;
    std::vector<double>().swap(ws->vlb_coef_block);
  }
  if (p->explicit_upper == 0 && ws->vub_coef) {
    ws->vub_coef = nullptr;
    std::vector<double>().swap(ws->vub_coef_block);
  }
}

// Step 10: the first upper-bound link found at the root for each column, for the whole solve.
void store_root_links(VbPass *p) {
  BnbVariableBoundStore &store = p->ctx->cuts.var_bounds;
  SeparationWorkspace *ws = p->ws;
  if (store.vub_link_store.size() < static_cast<size_t>(p->n)) return;
  const bool coef_store = store.vub_coef_store.size() >= static_cast<size_t>(p->n);
  for (int j = 0; j < p->n; ++j) {
    if (ws->vub_link[j] <= 0 || store.vub_link_store[j] != 0) continue;
    const bool scaled = ws->col_marks[j] & kColMarkScaledBound;
    if (scaled && (!coef_store || !ws->vub_coef)) continue;
    // The store's readers take the column's bound as the capacity of a binary link.
    if (!scaled && sepwork_vub_coef(*ws, j) > 0) continue;
    store.vub_link_store[j] = ws->vub_link[j];
    if (scaled) store.vub_coef_store[j] = ws->vub_coef[j];
  }
}

}  // namespace

void cutgen_find_variable_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                 int node_flag) {
  if (!ctx->lpdata.row_matrix) return;
  VbPass p = vb_make_pass(ctx, ws, x, ws->row_rhs, VbMode::kRoot);
  set_dual_norm(ctx, ws);
  reset_links(&p);
  bool continuous_group = false;
  for (int r = 0; r < p.m; ++r) {
    const int cls = static_cast<unsigned char>(ctx->lpdata.row_class[r]);
    int f = 0, b = 0;
    vb_count_free(p, r, &f, &b);
    int kind = first_kind(p, r, cls, f, b, &continuous_group);
    single_binary_rules(&p, r, cls, f, b, &kind);
    ws->row_link_a[r] = kind;
    if (node_flag == 0 && f >= 2 && takes_multi_binary_rule(p, r, cls, b)) multi_binary_rule(&p, r);
  }
  vb_two_entry_rows(&p);
  vb_merge_implied_lower_bounds(&p);
  release_unused_coefficients(&p);
  cutgen_clear_binary_links(ctx, ws);
  while (cutgen_propagate_variable_bounds(ctx, ws, x, ws->row_scratch.data()) > 0) {
  }
  cutgen_column_scores(ctx, ws, x);
  std::fill(ws->vlb_link + p.n, ws->vlb_link + p.n + p.m, 0);
  std::fill(ws->vub_link + p.n, ws->vub_link + p.n + p.m, 0);
  std::fill(ws->col_scratch, ws->col_scratch + p.n, 0);
  vb_build_candidate_groups(&p, ws->row_link_a, continuous_group);
  vb_clear_lower_bounded(&p);
  const int level = node_flag == 0 ? ctx->settings.cut_level_top : ctx->settings.cut_level_tree;
  if ((level & kCutBitReselectBounds) &&
      cutgen_reselect_variable_bounds(ctx, ws, x, ws->col_scratch) != 0)
    vb_resort_candidate_groups(&p);
  std::fill(ws->col_scratch, ws->col_scratch + p.n, 0);
  if (node_flag == 0 && ctx->cuts.cut_node_depth == 0) store_root_links(&p);
}
