// The merge of a binary's two probing trials (see probe_merge.h).
#include "mip/propagation/probe_merge.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/node_pool.h"
#include "mip/propagation/int_tightening_records.h"
#include "mipdata/bblpdata_activity.h"
#include "model/modify.h"
#include "model/solver_model.h"

namespace {

constexpr int kModelRefused = 2015;
constexpr double kModelBoundLimit = 1e8;  // beyond it a continuous bound stays out of the model

double lower_as_double(int b) {
  return b <= kIntLowerInfinite ? -kStoredInfinity : b;
}

double upper_as_double(int b) {
  return b >= kIntUpperInfinite ? kStoredInfinity : b;
}

bool at_root_state(const MipBnbContext *ctx) {
  const int node = ctx->tree.cur_node;
  return node < 0 || node == ctx->tree.root_node || ctx->tree.pool.nodes[node].parent == -1;
}

void append(ProbeTrialList *list, int j, double lo, double up) {
  list->cols[list->count] = j;
  list->pairs[2 * list->count] = lo, list->pairs[2 * list->count + 1] = up;
  ++list->count;
}

void set_int_bounds(MipBnbContext *ctx, int q, int j, int lo, int up) {
  BbIpData &ip = ctx->ipdata;
  bblpdata_int_lower_changed(&ctx->lpdata, j, ip.int_lower[q], lo);
  bblpdata_int_upper_changed(&ctx->lpdata, j, ip.int_upper[q], up);
  ip.int_lower[q] = lo, ip.int_upper[q] = up;
}

// The bounds a trial left on one column and the relaxation's value of its binary literal.
struct TrialBounds {
  double lower, upper, y;
  int side;
};

// The implication of one trial on column e (node bounds L, U) that the point violates, appended
// when the trial fixed e.
void add_implication(const MipBnbContext *ctx, const ProbeMergeCall &c, int e, double L, double U,
                     const TrialBounds &t) {
  if (*c.implication_count >= c.implication_capacity) return;
  const double b = std::max(ctx->settings.feas_tol, 1e-5);
  const double xe = c.x[e];
  const bool fixed = std::fabs(t.lower - t.upper) < ctx->settings.zero_tol;
  ProbeImplication r{c.probed, e, t.side, kProbeRaisesLower, t.lower};
  if (t.lower > L + b && xe < L + (t.lower - L) * t.y - c.threshold) {
    if (!fixed) return;
  } else if (t.upper < U - b && xe > c.threshold + U - (U - t.upper) * t.y) {
    if (!fixed) return;
    r.kind = kProbeLowersUpper, r.value = t.upper;
  } else {
    return;
  }
  c.implications[(*c.implication_count)++] = r;
}

void add_implications(const MipBnbContext *ctx, const ProbeMergeCall &c, int e, double L, double U,
                      const TrialBounds &at0, const TrialBounds &at1) {
  if (L <= -kActivityInfinity || U >= kActivityInfinity) return;
  add_implication(ctx, c, e, L, U, at0);
  add_implication(ctx, c, e, L, U, at1);
}

// Integer column e (position q): the merged bounds recorded at the node from the snapshot's,
// then the implications. *lowered_binary tells whether a 0-1 column's upper bound fell.
int merge_integer(MipBnbContext *ctx, const ProbeMergeCall &c, int q, int e, double l1, double u1,
                  bool *lowered_binary) {
  *lowered_binary = false;
  const int lo = c.snapshot_lower[q], up = c.snapshot_upper[q];
  if (lo == up) return 0;
  const BbIpData &ip = ctx->ipdata;
  const int l0 = ip.int_lower[q], u0 = ip.int_upper[q];
  const int f = std::min(static_cast<int>(l1), l0), g = std::max(static_cast<int>(u1), u0);
  // The records read the column's bounds at the node, not those the trial left.
  set_int_bounds(ctx, q, e, lo, up);
  IntBoundRequest lower, upper;
  if (f > lo) lower = {1, lo > kIntLowerInfinite, double(lo), double(f), lo, f};
  if (g < up) upper = {1, up < kIntUpperInfinite, double(up), double(g), up, g};
  if (lower.found || upper.found) {
    IntRecordTarget t;
    t.node = ctx->tree.cur_node;
    t.lower_node_of = c.lower_node_of, t.upper_node_of = c.upper_node_of;
    t.lower = ctx->node.col_lower.data(), t.upper = ctx->node.col_upper.data();
    int result = 0;
    if (bandb_record_int_tightening(ctx, q, e, lower, upper, t, &result)) return kModelRefused;
    *lowered_binary = lo == 0 && up == 1 && ip.int_upper[q] < up;
    *c.changes += (ip.int_lower[q] > lo) + (ip.int_upper[q] < up);
    c.snapshot_lower[q] = ip.int_lower[q], c.snapshot_upper[q] = ip.int_upper[q];
  }
  if (lo == 0 && up == 1) return 0;
  const double y1 = c.x[c.probed];
  add_implications(ctx, c, e, lower_as_double(c.snapshot_lower[q]),
                   upper_as_double(c.snapshot_upper[q]),
                   {lower_as_double(l0), upper_as_double(u0), 1 - y1, 0}, {l1, u1, y1, 1});
  return 0;
}

int set_model_bound(MipBnbContext *ctx, int e, bool is_lower, double v) {
  const bool fixed = ctx->node.col_lower[e] == ctx->node.col_upper[e];
  const bool nonlinear = e < static_cast<int>(ctx->lpdata.col_flags.size()) &&
                         (ctx->lpdata.col_flags[e] & kColNonlinear);
  if (!fixed && (std::fabs(v) >= kModelBoundLimit || nonlinear)) return 0;
  const int rc = is_lower ? modify_lower_bounds(ctx->model, 1, &e, &v)
                          : modify_upper_bounds(ctx->model, 1, &e, &v);
  return rc ? kModelRefused : 0;
}

// A semicontinuous column of the working model keeps its ordinary bounds (0 and its upper
// bound): the model refuses any other bound on it.
bool semicontinuous(const MipBnbContext *ctx, int e) {
  const SolverModel *m = ctx->model;
  return m->num_semicont > 0 && m->semicont_index && m->semicont_index[e] > 0;
}

// Continuous column e: at the root the merged bounds of the two trials (the trial at 0's are the
// tentative bounds) become global bounds, except on a semicontinuous column; then the
// implications, unless the point lies below the raised lower bound.
int merge_continuous(MipBnbContext *ctx, const ProbeMergeCall &c, int e, double l1, double u1) {
  const double b = std::max(ctx->settings.feas_tol, 1e-5);
  const double l0 = c.tentative_lower[e], u0 = c.tentative_upper[e];
  double &gl = ctx->node.col_lower[e], &gu = ctx->node.col_upper[e];
  bool counted_lower = false;
  if (at_root_state(ctx) && !semicontinuous(ctx, e) && (l0 > gl || u0 < gu)) {
    const double f = std::min(l1, l0), g = std::max(u1, u0);
    if (f > gl + b) {
      gl = f;
      if (c.x[e] < f - b) ++*c.changes, counted_lower = true;
      if (int rc = set_model_bound(ctx, e, true, f)) return rc;
    }
    if (gu - b > g) {
      if (!counted_lower && c.x[e] > g + b) ++*c.changes;
      gu = g;
      if (int rc = set_model_bound(ctx, e, false, g)) return rc;
      ++*c.changes;
    }
  }
  if (counted_lower) return 0;
  const double y1 = c.x[c.probed];
  add_implications(ctx, c, e, ctx->model->lower[e], ctx->model->upper[e], {l0, u0, 1 - y1, 0},
                   {l1, u1, y1, 1});
  return 0;
}

int merge_listed(MipBnbContext *ctx, const ProbeMergeCall &c) {
  ProbeTrialList *list = c.list;
  int kept = 0, rc = 0;
  for (int k = 0; k < list->count && !rc; ++k) {
    const int e = list->cols[k];
    const double l1 = list->pairs[2 * k], u1 = list->pairs[2 * k + 1];
    const int q = bnb_int_index(ctx, e);
    bool lowered_binary = false;
    if (q >= 0)
      rc = merge_integer(ctx, c, q, e, l1, u1, &lowered_binary);
    else if (c.tentative_lower)
      rc = merge_continuous(ctx, c, e, l1, u1);
    if (lowered_binary) list->cols[kept++] = e;
  }
  list->count = kept;
  return rc;
}

// Every continuous column whose tentative bounds are tighter than the global ones: listed in
// record mode, then handed back to the global bounds with the row sums told.
void hand_back_continuous(MipBnbContext *ctx, const ProbeMergeCall &c) {
  if (!c.tentative_lower) return;
  double *tl = c.tentative_lower, *tu = c.tentative_upper;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    if (bnb_int_index(ctx, j) >= 0) continue;
    const double gl = ctx->node.col_lower[j], gu = ctx->node.col_upper[j];
    if (!(tl[j] > gl) && !(tu[j] < gu)) continue;
    if (c.record_mode && c.list->pairs) append(c.list, j, tl[j], tu[j]);
    if (tl[j] != gl) bblpdata_lower_bound_changed(&ctx->lpdata, j, tl[j], gl), tl[j] = gl;
    if (tu[j] != gu) bblpdata_upper_bound_changed(&ctx->lpdata, j, tu[j], gu), tu[j] = gu;
  }
}

void list_trial_integers(MipBnbContext *ctx, const ProbeMergeCall &c) {
  const BbIpData &ip = ctx->ipdata;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int j = ip.int_col_list[q];
    if (j == c.probed) continue;
    if (ip.int_lower[q] > c.snapshot_lower[q] || ip.int_upper[q] < c.snapshot_upper[q])
      append(c.list, j, lower_as_double(ip.int_lower[q]), upper_as_double(ip.int_upper[q]));
  }
}

}  // namespace

int bandb_merge_probing_bounds(MipBnbContext *ctx, const ProbeMergeCall &call) {
  int rc = 0;
  if (call.record_mode) {
    if (call.list->pairs) list_trial_integers(ctx, call);
  } else if (call.list->pairs && call.list->count > 0) {
    rc = merge_listed(ctx, call);
  }
  hand_back_continuous(ctx, call);
  return rc;
}
