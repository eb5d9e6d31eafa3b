// Literal-set branching (see literal_set_branching.h).
#include "mip/branching/literal_set_branching.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "mip/branching/branch_children.h"
#include "mip/branching/branching_family.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/branch_data.h"
#include "mip/cuts/add_cut.h"
#include "mipdata/bb_records.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kCutSenseG = -1;  // a 'G' row for the add-cut routines
constexpr int kCutStored = 1;
constexpr int kFracCountMax = 32767;

// Whether the literals of column c may enter a set: an integer column free at the node whose int
// bounds hold its bounds. Beyond the int range they are infinite stand-ins, which the set's row
// and its fixed child would read as the column's bounds: a column in [-3e10, -1e10] was held at
// -2147483648 and the child holding the optimum got a bound past it.
bool int_free(const MipBnbContext *ctx, int c) {
  const int k = bnb_int_index(ctx, c);
  if (k < 0) return false;
  const int lower = ctx->ipdata.int_lower[k], upper = ctx->ipdata.int_upper[k];
  return lower != upper && lower > kIntLowerInfinite && upper < kIntUpperInfinite;
}

// What the set is measured against: the incumbent (or the cutoff, or the dive limit) and the
// scale of the objective gap.
struct Reference {
  bool have_ref = false;
  const double *y = nullptr;  // the incumbent's values, when there is one
  double gap = 0, scale = 0;
};

Reference reference_of(const MipBnbContext *ctx, double x, double z) {
  const double s = ctx->lpdata.obj_sign;
  const MipSolution *mip = ctx->model ? ctx->model->mip_solution : nullptr;
  Reference r;
  if (ctx->outcome.mip_status == 3 && mip && mip->x) r.y = mip->x;
  const double ref = r.y ? ctx->incumbent.incumbent_obj : ctx->branch.dive_obj_limit;
  if (ctx->incumbent.usecutoffobj && ref > ctx->incumbent.cutoffobj * s) {
    r.have_ref = true;
    r.gap = r.scale = std::fabs(ctx->incumbent.cutoffobj * s - z);
    return r;
  }
  r.gap = std::fabs(ref - z);
  r.scale = std::fabs(x);
  r.have_ref = r.y != nullptr;
  if (r.have_ref) r.scale = r.gap;
  return r;
}

// The degradations of the plain split on the column (internal sense): the children strong
// branching solved, else the pseudo-costs.
void split_degradations(MipBnbContext *ctx, const LiteralSetCall &call, double z, float *vmin,
                        float *vmax) {
  const int k = bnb_int_index(ctx, call.column);
  const SbOutcome *o = call.outcome;
  const double down = o && o->down_done ? std::fabs(o->down_obj - z) : pscost_down(ctx, k);
  const double up = o && o->up_done ? std::fabs(o->up_obj - z) : pscost_up(ctx, k);
  *vmax = static_cast<float>(std::max(down, up));
  *vmin = static_cast<float>(std::min(down, up));
}

// The entries {score, reference}: list positions away from the root, columns at the root.
// Returns nall, the integer columns that count for the set's size.
int collect_entries(MipBnbContext *ctx, const LiteralSetCall &call, float vmax,
                    std::vector<std::pair<float, int>> *entries) {
  const float t0 = std::max(std::fabs(vmax), 1e-5f);
  entries->clear();
  int nall = 0;
  if (!call.root) {
    const RcCandidateList &list = *call.list;
    nall = list.small_count;
    for (size_t p = 0; p < list.columns.size(); ++p) {
      const int c = list.columns[p];
      if (!int_free(ctx, c)) continue;
      ++nall;
      if (c != call.column && std::fabs(list.values[p]) >= t0)
        entries->emplace_back(std::fabs(list.values[p]), static_cast<int>(p));
    }
    return nall;
  }
  const BnbReducedCostData &rc = ctx->rcdata;
  for (int k = 0; k < ctx->ipdata.int_col_count; ++k) {
    const int c = ctx->ipdata.int_col_list[k];
    if (!int_free(ctx, c)) continue;
    ++nall;
    if (c == call.column || !rc.rc_data_valid || c >= static_cast<int>(rc.rc_up_cost.size()))
      continue;
    const float v = std::max(rc.rc_up_cost[c], -rc.rc_down_cost[c]);
    if (v >= t0) entries->emplace_back(v, c);
  }
  return nall;
}

// The walk over the sorted entries: how many of them pay (0 none), with the score of the last.
int accepted_count(MipBnbContext *ctx, const std::vector<std::pair<float, int>> &e, int nall,
                   const Reference &r, float vmin, float vmax, bool root, float *last) {
  const int count = static_cast<int>(e.size());
  const double scale = r.scale, grid = ctx->bounds.obj_grid;
  double lo = 2.0 * vmax;
  if (r.have_ref) {
    const double v =
        std::min<double>(vmax, std::max(std::min<double>(vmax, scale / 10), 2.0 * vmin));
    lo = std::min(std::max<double>(vmin, scale / 50), 2 * v);
  }
  const double top = e[0].first;
  int i = 0;
  for (; i < count; ++i) {
    const double q = e[i].first;
    if (q < 2 * lo) break;
    const int pen = 10 * i;
    // The size rule: a set already large against the columns stops at a small score.
    const bool size_stop = nall < pen && (count < 2 * i || q < scale * 1e-4);
    bool accept;
    if (r.have_ref) {
      if (2.9 * q < scale) break;
      if (grid <= 0 && q >= std::fabs(scale) * 1e-4 && q >= r.gap * 0.01)
        accept = true;
      else if (grid > 0 && q >= scale * 0.01)
        accept = true;
      else
        accept = !size_stop;
    } else if (grid <= 0) {
      accept = (q >= std::fabs(scale) * 1e-4 && (2 * q >= top || q >= scale * 0.001)) || !size_stop;
    } else {
      const bool rule = q < 10 * grid || (nall < 2 * i && (q < 100 * grid || 10 * q < top)) ||
                        (q < scale * 1e-4 && count < pen);
      accept = !rule || !size_stop;
    }
    if (!accept) break;
  }
  int k = i;
  if (k == 0) return 0;
  const bool costly = scale * 0.01 <= vmin;
  if ((!root || costly) && k < std::max(std::min(nall / 10, 100), count / 10)) return 0;
  if (costly && k < count / 4) return 0;
  *last = e[k - 1].first;
  // A set of nearly all columns with cheap literals keeps only its clearly costlier head.
  if ((!r.have_ref || 10 * *last < scale) && nall <= 2 * k && 10 * *last < scale && count > 10) {
    const int h = std::max(1, std::min(count, nall / 2)), old = k;
    k = h;
    while (k < std::min(count - 1, old) && e[h - 1].first >= 2 * e[k].first) ++k;
    *last = e[k - 1].first;
  }
  return k;
}

// Drops the literals the incumbent already moved when they are few: the set then holds the
// incumbent's neighbourhood in the fixed child.
void drop_moved_literals(const MipBnbContext *ctx, const double *y, std::vector<int> *literals) {
  if (!y) return;
  const auto moved = [&](int lit) {
    const int c = lit >= 0 ? lit : ~lit;
    const int k = bnb_int_index(ctx, c);
    return lit >= 0 ? y[c] > ctx->ipdata.int_lower[k] + 0.5 : y[c] < ctx->ipdata.int_upper[k] - 0.5;
  };
  const int n = static_cast<int>(std::count_if(literals->begin(), literals->end(), moved));
  if (n > 0 && 10 * n < static_cast<int>(literals->size()))
    literals->erase(std::remove_if(literals->begin(), literals->end(), moved), literals->end());
}

}  // namespace

int node_pick_literal_set(MipBnbContext *ctx, const LiteralSetCall &call,
                          std::vector<int> *literals, double *bound) {
  literals->clear();
  const double s = ctx->lpdata.obj_sign, z = s * call.objective;
  *bound = z;
  if (bnb_int_index(ctx, call.column) < 0 || (!call.root && !call.list)) return 0;
  const Reference r = reference_of(ctx, call.objective, z);
  float vmin = 0, vmax = 0;
  split_degradations(ctx, call, z, &vmin, &vmax);
  if (!call.root) {
    const float largest = call.list->largest;
    if (largest < vmax || r.scale * 0.01 <= vmin || (!r.have_ref && 10 * largest < r.scale))
      return 0;
  }
  std::vector<std::pair<float, int>> &e = ctx->branch.literal_entries;
  int nall = 0;
  try {
    nall = collect_entries(ctx, call, vmax, &e);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  if (e.size() < 2) return 0;
  std::stable_sort(e.begin(), e.end(),
                   [](const auto &a, const auto &b) { return a.first > b.first; });
  if (e[0].first <= vmax) return 0;
  float last = 0;
  const int k = accepted_count(ctx, e, nall, r, vmin, vmax, call.root, &last);
  if (k == 0) return 0;
  try {
    literals->reserve(k);
    for (int i = 0; i < k; ++i) {
      if (!call.root) {
        const int p = e[i].second;
        const int c = call.list->columns[p];
        literals->push_back(call.list->values[p] >= 0 ? c : ~c);
      } else {
        const int c = e[i].second;
        const bool at_lower =
            std::fabs(ctx->rcdata.rc_down_cost[c]) <= std::fabs(ctx->rcdata.rc_up_cost[c]);
        literals->push_back(at_lower ? c : ~c);
      }
    }
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  if (!call.root) *bound = z + last;
  drop_moved_literals(ctx, r.y, literals);
  return 0;
}

int node_create_literal_set_children(MipBnbContext *ctx, const LiteralSetCall &call,
                                     const std::vector<int> &literals, double bound,
                                     LiteralSetChildren *out) {
  *out = LiteralSetChildren{};
  const int n = static_cast<int>(literals.size());
  if (n == 0) return 0;
  std::vector<int> &cols = ctx->branch.literal_cols;
  std::vector<double> &coefs = ctx->branch.literal_coefs;
  try {
    cols.resize(n);
    coefs.resize(n);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  // sum x_c (at lower) - sum x_c (at upper) >= 1 + their lower bounds - their upper bounds.
  double rhs = 1;
  for (int t = 0; t < n; ++t) {
    const bool at_lower = literals[t] >= 0;
    const int c = at_lower ? literals[t] : ~literals[t];
    const int k = bnb_int_index(ctx, c);
    cols[t] = c;
    coefs[t] = at_lower ? 1 : -1;
    rhs += at_lower ? ctx->ipdata.int_lower[k] : -ctx->ipdata.int_upper[k];
  }
  const int p = call.node;
  int fixed = -1, row = -1;
  if ((!call.single && node_new_child(ctx, p, &fixed)) || node_new_child(ctx, p, &row))
    return kOutOfMemory;
  const int16_t count = static_cast<int16_t>(std::clamp(call.frac_count, 0, kFracCountMax));
  for (const int c : {fixed, row}) {
    if (c < 0) continue;
    BnbNode &nc = ctx->tree.pool.nodes[c];
    nc.frac_count = count;
    nc.change = BnbChangeRecord{0, 0, -1, 0, kChangeNone};
  }
  // The row holds in the row child's subtree only. Should the pool refuse it, the row child keeps
  // the node's whole box (the two children then overlap but still hold every point) and no bound.
  const bool held = divbandb_add_subtree_cut(ctx, row, kCutSenseG, rhs, n, cols.data(),
                                             coefs.data(), "BRANCH") == kCutStored;
  if (call.single) {
    ++ctx->branch.branch_row_nodes;
    node_consume_child(ctx, row);
    *out = LiteralSetChildren{1, 1, -1, row};
    return 0;
  }
  if (held && !call.root) {
    BnbNode &rn = ctx->tree.pool.nodes[row];
    rn.bound = std::max(rn.bound, bound);
  }
  if (node_hold_row_at_minimum(ctx, p, fixed, n, cols.data(), coefs.data())) return kOutOfMemory;
  ++ctx->branch.branch_row_nodes;
  out->made = 1;
  out->fixed = fixed;
  out->row = row;
  out->cont = 1;
  const int k = bnb_int_index(ctx, call.column);
  for (const int lit : literals) {
    if ((lit >= 0 ? lit : ~lit) != call.column) continue;
    // The set holds the column: both children are open, estimated from its pseudo-costs.
    out->cont = 0;
    const double f = std::fabs(call.frac);
    const double down = f * pscost_down(ctx, k), up = std::fabs(1 - f) * pscost_up(ctx, k);
    ctx->tree.pool.nodes[fixed].estimate = static_cast<float>(lit >= 0 ? down : up);
    ctx->tree.pool.nodes[row].estimate = static_cast<float>(lit >= 0 ? up : down);
  }
  if (int rc = node_place_child(ctx, row, true)) return rc;
  if (out->cont) {
    node_consume_child(ctx, fixed);
    return 0;
  }
  if (int rc = node_place_child(ctx, fixed, node_children_to_heap(ctx, p))) return rc;
  return bandb_grow_work_arrays(ctx);
}

int litset_pick_run(const MipView &view, BranchingCall &call) {
  const int rc = node_pick_literal_set(view.records, *call.literal_set, call.literals, &call.bound);
  if (rc == 0 && !call.literals->empty()) call.found = 1;
  return rc;
}
