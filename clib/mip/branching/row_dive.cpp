// Row dive branching (see row_dive.h).
#include "mip/branching/row_dive.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/branching/branching_family.h"
#include "mip/branching/fixing_chain.h"
#include "mip/branching/fixing_set_eval.h"
#include "mip/branching/strong_child_eval.h"
#include "mip/branching/tentative_child.h"
#include "mip/context/bnb_context.h"
#include "mip/context/branch_data.h"
#include "mip/nodes/node_bases.h"
#include "mip/nodes/node_changes.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/relaxation/relax_solve.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kMadeChildren = 3;
constexpr int kRowClassPacking = 3;
constexpr int kRowClassPackReversed = 15;
constexpr double kInfeasibleReversal = 1e30;
constexpr double kFractional = 0.001;

int row_class_of(const MipBnbContext *ctx, int i) {
  const auto &c = ctx->lpdata.row_class;
  return i < static_cast<int>(c.size()) ? static_cast<unsigned char>(c[i]) : 0;
}

bool packing_row(const MipBnbContext *ctx, int i) {
  const int k = row_class_of(ctx, i);
  return k == kRowClassPacking || k == kRowClassPackReversed;
}

// The entry that moves column c of row i (coefficient a) in the row's dive direction: to 0 when
// the row's orientation times a is positive, else to 1.
int dive_entry(const MipBnbContext *ctx, int i, int c, double a) {
  const double f = row_class_of(ctx, i) == kRowClassPackReversed ? -1 : 1;
  return f * a > 0 ? c : ~c;
}

template <typename Visit>
void for_row(const MipBnbContext *ctx, int i, Visit visit) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  if (!rows || i >= rows->num_vectors) return;
  for (int k = rows->start[i]; k < rows->start[i + 1]; ++k)
    visit(lmatrix_plain_index(rows->index[k]), rows->value ? rows->value[k] : 1.0);
}

bool free_binary(const MipBnbContext *ctx, int c) {
  const int p = bnb_int_index(ctx, c);
  return p >= 0 && ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
}

int free_binaries(const MipBnbContext *ctx, int i) {
  int nb = 0;
  for_row(ctx, i, [&](int c, double) { nb += free_binary(ctx, c); });
  return nb;
}

// The node's reduced cost of column c (model sense), 0 when the decision kept none.
double node_reduced_cost(const MipBnbContext *ctx, int c) {
  const BnbBranchState &b = ctx->branch;
  return b.saved_redcost_valid && c < static_cast<int>(b.saved_redcost.size())
             ? b.saved_redcost[c]
             : 0.0;
}

double node_value(const MipBnbContext *ctx, int c) {
  const std::vector<double> &x = ctx->relax.snapshot.x;
  return c < static_cast<int>(x.size()) ? x[c] : 0.5;
}

bool listed(const int *list, int len, int c) {
  for (int k = 0; k < len; ++k)
    if (fixing_column(list[k]) == c) return true;
  return false;
}

// Sets the fixing of `entry` (or its reverse) in the bounds being tried.
void set_fixing(MipBnbContext *ctx, TentativeScratch *s, int entry, bool reverse) {
  const int p = bnb_int_index(ctx, fixing_column(entry));
  const bool to_one = (entry < 0) != reverse;
  if (to_one)
    s->cur_lower[p] = s->cur_upper[p] = 1;
  else
    s->cur_lower[p] = s->cur_upper[p] = 0;
}

void clear_fixing(MipBnbContext *ctx, TentativeScratch *s, int entry) {
  const int p = bnb_int_index(ctx, fixing_column(entry));
  s->cur_lower[p] = s->save_lower[p];
  s->cur_upper[p] = s->save_upper[p];
}

int row_test(MipBnbContext *ctx) {
  return bandb_check_row_activities(ctx, &ctx->lpdata, ctx->settings.feas_tol,
                                    ctx->settings.zero_tol, nullptr, ctx->node.col_lower.data(),
                                    ctx->node.col_upper.data());
}

// The state of one dive.
struct Dive {
  int row;
  double parent_obj, threshold;
  int nb;
  int *len;
  int *list;
  double *est;
  int status = 0;
  int verdict = 0;
  int before_limit = 0;
  double deadline = -1;
};

// The bounds being tried written into the model and solved: the verdict of the solve (the point
// is in s->x), or -1 when the row test fails first (*tested 0).
int solve_tried_bounds(MipBnbContext *ctx, Dive *d, TentativeScratch *s, double *obj, int *frac,
                       int *err, int *solved) {
  if (int rc = node_tentative_apply(ctx, s)) {
    *err = rc;
    return kChildStop;
  }
  if (row_test(ctx) < 0) {
    d->status = kRelaxInfeasible;
    return kChildPruned;
  }
  d->status = node_tentative_solve(ctx, d->deadline, 0, s);
  *solved = 1;
  return node_tentative_verdict(ctx, d->status, d->before_limit, obj, frac, err, s);
}

void append(Dive *d, int entry, double estimate) {
  d->list[*d->len] = entry;
  d->est[*d->len] = estimate;
  ++*d->len;
}

// Step d: the row's binaries the round left fractional that sat at a bound in the node's point.
int append_moved(MipBnbContext *ctx, Dive *d, const TentativeScratch &s) {
  const double sign = ctx->lpdata.obj_sign;
  int added = 0;
  for_row(ctx, d->row, [&](int c, double a) {
    if (!free_binary(ctx, c) || listed(d->list, *d->len, c)) return;
    const double v = s.x[c];
    const double nv = node_value(ctx, c);
    if (v <= kFractional || v >= 1 - kFractional || (nv != 0 && nv != 1)) return;
    append(d, dive_entry(ctx, d->row, c, a),
           d->parent_obj + sign * std::fabs(node_reduced_cost(ctx, c)));
    ++added;
  });
  return added;
}

// Step e: one binary chosen by its distance from its dive value: appended at once when its
// reduced cost already exceeds the threshold, else after a trial against the dive direction.
// Returns the entries appended; *stop when the dive ends.
int append_by_trial(MipBnbContext *ctx, Dive *d, TentativeScratch *s, int *err, int *solved,
                    bool *stop) {
  const double sign = ctx->lpdata.obj_sign;
  int far = -1, near = -1;
  double far_dist = -1, near_dist = 2, far_a = 0, near_a = 0;
  for_row(ctx, d->row, [&](int c, double a) {
    if (!free_binary(ctx, c) || listed(d->list, *d->len, c)) return;
    const double v = s->x[c];
    if (v <= kFractional || v >= 1 - kFractional) return;
    const int entry = dive_entry(ctx, d->row, c, a);
    const double dist = entry < 0 ? 1 - v : v;
    if (2 * std::fabs(node_reduced_cost(ctx, c)) > d->threshold) {
      if (dist > far_dist) far_dist = dist, far = c, far_a = a;
    } else if (dist < near_dist) {
      near_dist = dist, near = c, near_a = a;
    }
  });
  if (far >= 0) {
    append(d, dive_entry(ctx, d->row, far, far_a),
           d->parent_obj + sign * std::fabs(node_reduced_cost(ctx, far)));
    return 1;
  }
  *stop = true;
  if (near < 0) return 0;
  const int entry = dive_entry(ctx, d->row, near, near_a);
  set_fixing(ctx, s, entry, true);
  double z = d->parent_obj;
  int frac = 0;
  const double before = ctx->incumbent.incumbent_obj;
  const int v = solve_tried_bounds(ctx, d, s, &z, &frac, err, solved);
  clear_fixing(ctx, s, entry);
  const bool found = ctx->incumbent.incumbent_obj < before;
  if (v == kChildPruned || found) {
    append(d, entry, kInfeasibleReversal * sign);
    return 1;
  }
  if (v != kChildFractional && v != kChildBound && v != kChildIntegral) return 0;
  const bool solution = d->status == kRelaxOptimal || d->status == kRelaxBasicOptimal;
  const double e = solution ? z : d->parent_obj;
  if (5 * sign * (e - d->parent_obj) <= d->threshold) return 0;
  append(d, entry, e);
  *stop = 2 * *d->len >= d->nb;
  return 1;
}

int dive_rounds(MipBnbContext *ctx, Dive *d, double *child_obj, int *frac_count, int *solved,
                int *err, TentativeScratch *s) {
  int applied = 0;
  while (!*err) {
    for (; applied < *d->len; ++applied) set_fixing(ctx, s, d->list[applied], false);
    double z = *child_obj;
    int frac = 0;
    const double before = ctx->incumbent.incumbent_obj;
    d->verdict = solve_tried_bounds(ctx, d, s, &z, &frac, err, solved);
    const bool solution = d->status == kRelaxOptimal || d->status == kRelaxBasicOptimal;
    if (solution) {
      *child_obj = z;
      *frac_count = frac;
    }
    const bool usable = solution || d->status == kRelaxUnreliable;
    if (!usable || d->verdict == kChildIntegral || ctx->incumbent.incumbent_obj < before) break;
    bool stop = false;
    const int added = append_moved(ctx, d, *s);
    if (added == 0 && append_by_trial(ctx, d, s, err, solved, &stop) == 0) break;
    if (stop || 2 * *d->len >= d->nb) break;
  }
  return 0;
}

}  // namespace

int node_row_dive(MipBnbContext *ctx, int row, double parent_obj, double threshold, int *len,
                  int *list, double *est, double *child_obj, int *frac_count, int *solved,
                  int *err, TentativeScratch *s) {
  *child_obj = parent_obj;
  *frac_count = *solved = 0;
  const int n = ctx->ipdata.int_col_count;
  if (static_cast<int>(s->save_lower.size()) < n) return kChildStop;
  if (int rc = node_flush_int_bounds(ctx)) {
    *err = rc;
    return kChildStop;
  }
  std::copy_n(ctx->ipdata.int_lower.begin(), n, s->save_lower.begin());
  std::copy_n(ctx->ipdata.int_upper.begin(), n, s->save_upper.begin());
  s->cur_lower = s->save_lower;
  s->cur_upper = s->save_upper;
  Dive d{row, parent_obj, threshold, free_binaries(ctx, row), len, list, est};
  d.deadline = node_child_deadline(ctx, 0);
  const double limit = ctx->settings.timlim;
  d.before_limit = d.deadline >= 0 && (limit < 0 || d.deadline < limit);
  if (*len >= 1 && 2 * *len < d.nb) dive_rounds(ctx, &d, child_obj, frac_count, solved, err, s);
  if (int rc = node_tentative_restore(ctx, s)) *err = rc;
  return d.verdict;
}

int node_row_dive_branch(MipBnbContext *ctx, const RowDiveCall &call, int *err) {
  *err = 0;
  const double sign = ctx->lpdata.obj_sign;
  const int k = bnb_int_index(ctx, call.column);
  if (k < 0 || ctx->branch.pack_cand_slots.empty() || ctx->lpdata.col_matrix == nullptr) return 0;
  const double h = sign * call.parent_obj;
  const double u = std::fabs(h - ctx->incumbent.incumbent_obj);
  const float v = static_cast<float>(std::min(0.99 * u, 0.01 * (std::fabs(call.parent_obj) + 1)));
  const float w = static_cast<float>(std::min(u, std::fabs(call.parent_obj) + 1));
  const SbOutcome *o = call.outcome;
  const bool known = o && (o->down_column == call.column || o->up_column == call.column);
  const float c_down = known && o->down_done ? static_cast<float>(std::fabs(o->down_obj - h))
                                             : pscost_down(ctx, k) * static_cast<float>(call.x);
  const float c_up = known && o->up_done ? static_cast<float>(std::fabs(o->up_obj - h))
                                         : pscost_up(ctx, k) * static_cast<float>(1 - call.x);
  const float hi = std::max(c_down, c_up), lo = std::min(c_down, c_up);
  const bool bounded = ctx->outcome.mip_status == 3 || ctx->incumbent.usecutoffobj;
  if ((hi > v / 100 || (bounded && lo >= w)) && !call.forced && lo >= 1e-6 &&
      !ctx->bounds.obj_lattice)
    return 0;
  // The row: the last set-packing row of the column whose slot holds more than two candidates.
  int row = -1;
  double coef = 0;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  for (int t = cols->start[call.column]; t < cols->start[call.column + 1]; ++t) {
    const int i = lmatrix_plain_index(cols->index[t]);
    if (i >= ctx->lpdata.row_count || !packing_row(ctx, i)) continue;
    const int slot = i < static_cast<int>(ctx->branch.row_pack_slot.size())
                         ? ctx->branch.row_pack_slot[i] - 1
                         : -1;
    if (slot < 0 || slot >= static_cast<int>(ctx->branch.pack_stats.size()) ||
        ctx->branch.pack_stats[slot].count <= 2)
      continue;
    row = i;
    coef = cols->value ? cols->value[t] : 1.0;
  }
  if (row < 0) return 0;
  int entries = 0;
  for_row(ctx, row, [&](int, double) { ++entries; });
  TentativeScratch s;
  std::vector<int> list, list2;
  std::vector<double> est;
  try {
    list.assign(static_cast<size_t>(entries) + 2, 0);
    list2.assign(static_cast<size_t>(entries) + 2, 0);
    est.assign(list.size(), 0);
  } catch (const std::bad_alloc &) {
    *err = kOutOfMemory;
    return 0;
  }
  if (node_tentative_size_scratch(ctx, &s)) {
    *err = kOutOfMemory;
    return 0;
  }
  int len = 1, frac = 0, solved = 0;
  list[0] = dive_entry(ctx, row, call.column, coef);
  est[0] = call.parent_obj;
  double last_obj = call.parent_obj;
  node_row_dive(ctx, row, call.parent_obj, std::max(c_down, c_up), &len, list.data(), est.data(),
                &last_obj, &frac, &solved, err, &s);
  if (solved && !ctx->structure.nonlinear) bandb_load_node_basis(ctx, call.node, 0, nullptr);
  if (len <= 1 || *err) return 0;
  est[0] = known && o->up_done ? sign * o->up_obj : call.parent_obj;
  if (len == 2) {
    *err = node_create_fixing_chain(ctx, call.node, frac, len, list.data(), last_obj, est.data(),
                                    call.parent_obj);
    return *err ? 0 : kMadeChildren;
  }
  int n2 = 0;
  for_row(ctx, row, [&](int c, double a) {
    if (listed(list.data(), len, c)) return;
    const int p = bnb_int_index(ctx, c);
    if (p < 0 || ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p]) return;
    list2[n2++] = dive_entry(ctx, row, c, a);
  });
  list2[n2++] = ctx->lpdata.col_count + row;
  *err = node_create_row_split(ctx, call.node, frac, len, n2, list.data(), list2.data(),
                               call.parent_obj, row);
  return *err ? 0 : kMadeChildren;
}

int rowdive_branch_run(const MipView &view, BranchingCall &call) {
  const int made = node_row_dive_branch(view.records, *call.row_dive, &call.err);
  if (made == 3) call.found = call.used = 1;
  return made;
}
