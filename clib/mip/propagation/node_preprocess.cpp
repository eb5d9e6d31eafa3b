// Node preprocessing: set-row probing and column probing (see node_preprocess.h).
#include "mip/propagation/node_preprocess.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/node_pool.h"
#include "mip/nodes/node_changes.h"
#include "mip/propagation/int_tightening_records.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/node_propagation_data.h"
#include "mip/propagation/probe_closure.h"
#include "mip/propagation/probe_containment.h"
#include "mip/propagation/probe_merge.h"
#include "mip/propagation/probe_objective_test.h"
#include "mip/propagation/probe_propagation.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata_activity.h"
#include "model/callback_dispatch.h"
#include "model/modify.h"
#include "zunka.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kModelRefused = 2015;
constexpr int kSetPartnersBit = 0x2;
constexpr int kProbingBit = 0x4;
constexpr int kImplicationsBit = 0x80;
constexpr int kNoLimitsBit = 0x400;
constexpr int kStallSpan = 100;
constexpr int kProgressSpan = 50;  // candidates between two progress calls
constexpr int kSubMipLimit = 200;
constexpr int kContainmentColumnLimit = 50;  // entries of the column the containment test walks
constexpr float kClearlyFractional = 0.01f;
constexpr double kFractionalSlack = 0.001;
constexpr int kDisaggCutsBit = 0x20;     // of the root cut level
constexpr int kLeastImplications = 100;  // room for the merged trials' implications
constexpr int kTrialTighteningRounds = 4;  // activity rounds over the continuous columns a trial
constexpr int kFewTightenings = 100;       // a round that moved fewer bounds may end them

int size_scratch(const MipBnbContext *ctx, NodeProbeScratch *s) {
  if (s->sized) return 0;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count, k = ctx->ipdata.int_col_count;
  const int items = std::max(n, m);
  for (std::vector<int> *v :
       {&s->saved_lower, &s->saved_upper, &s->lower_node_of, &s->upper_node_of})
    if (bandb_assign_zeroed(v, k)) return kOutOfMemory;
  for (std::vector<int> *v : {&s->candidates, &s->seeds, &s->trial_cols})
    if (bandb_assign_zeroed(v, items)) return kOutOfMemory;
  if (bandb_assign_zeroed(&s->scores, items) || bandb_assign_zeroed(&s->fractions, items) ||
      bandb_assign_zeroed(&s->trial_pairs, 2 * n) || bandb_assign_zeroed(&s->copy_lower, n) ||
      bandb_assign_zeroed(&s->copy_upper, n) || bandb_assign_zeroed(&s->probed_epoch, n) ||
      bandb_assign_zeroed(&s->row_count, m) || bandb_assign_zeroed(&s->row_epoch, m) ||
      bandb_assign_zeroed(&s->member_marks, n) || bandb_assign_zeroed(&s->equal_epoch, m) ||
      bandb_assign_zeroed(&s->closure_list, n) || bandb_assign_zeroed(&s->merged_cols, n) ||
      bandb_assign_zeroed(&s->listed_marks, n) ||
      bandb_assign_zeroed(&s->implications, std::max(kLeastImplications, n)) ||
      bandb_size_set_row_graph(ctx, &s->graph))
    return kOutOfMemory;
  s->sized = 1;
  return 0;
}

bool at_root(const MipBnbContext *ctx, int node) {
  return node < 0 || node == ctx->tree.root_node || ctx->tree.pool.nodes[node].parent == -1;
}

bool wanted(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  return (ctx->settings.prelevel_tree & kProbingBit) && !lp.has_nonlinear && lp.row_matrix &&
         lp.col_matrix && !lp.min_finite.empty() && ctx->ipdata.int_col_count > 0 &&
         static_cast<int>(lp.row_class.size()) >= lp.row_count &&
         static_cast<int>(lp.row_flags.size()) >= lp.row_count && ctx->blocks.block_count <= 1 &&
         static_cast<int>(ctx->relax.snapshot.x.size()) >= lp.col_count;
}

bool limits_lifted(const MipBnbContext *ctx) {
  return (ctx->settings.prelevel_tree & kNoLimitsBit) != 0;
}

// The most candidates (columns or set rows) one pass probes, out of `count` items.
int probe_budget(const MipBnbContext *ctx, int count) {
  int limit = std::max(50, std::min(1000, count / 10));
  if (ctx->settings.light_submip()) limit = std::min(limit, kSubMipLimit);
  return limit;
}

// One pass: the node it keeps its changes at, its scratch and what it found.
struct Pass {
  MipBnbContext *ctx;
  NodePropagationData *d;
  NodeProbeScratch *s;
  int node;
  ProbeObjectiveTest objective;
  bool closure;  // the implication graph was built and holds a clique side
  int fixings = 0;
  int rows_made_equal = 0;
  int rows_dropped = 0;
  int probed = 0;
  int implications = 0;  // records in the scratch's implication buffer
  int cuts = 0;          // implied-bound cuts added from them
  bool infeasible = false;
};

// Before the k-th candidate (set row or column): every kProgressSpan candidates the progress
// callback runs and the time limit is tested, so that a long pass stops with the solve. 2017
// when the time ran out, 2023 when the user stops, else 0. No trial is pending then.
int progress_check(MipBnbContext *ctx, int k) {
  if (k % kProgressSpan != 0) return 0;
  const double limit = ctx->settings.has_time_limit ? ctx->settings.timlim : -1;
  const int answer = callback_dispatch(ctx->model, ctx->stats.start_time, limit, kLocMip, 0);
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  return answer > 0 ? ZKERR_TIME_LIMIT : 0;
}

// The integer arrays (and the sums) back at the bounds that hold outside a trial; continuous
// bounds a trial moved in the copies go back to the node's.
void restore(Pass &P, int trial_result) {
  bandb_apply_int_bounds(P.ctx, P.s->saved_lower.data(), P.s->saved_upper.data(), nullptr, nullptr,
                         0);
  if (trial_result != 0)
    bandb_sync_continuous_bounds(P.ctx, P.s->copy_lower.data(), P.s->copy_upper.data());
}

// Propagates the bounds the trial set on the `count` seed columns: negative when the trial is
// infeasible, 1 when it moved other bounds, else 0. The caller restores.
int propagate_trial(Pass &P, int count) {
  MipBnbContext *ctx = P.ctx;
  BoundPropagationInput in;
  in.seed_cols = P.s->seeds.data();
  in.seed_count = count;
  in.lower = P.s->copy_lower.data();
  in.upper = P.s->copy_upper.data();
  in.rules = &P.d->rules;
  int changes = 0;
  const int r = bandb_propagate_bounds(ctx, in, &P.d->work, &changes);
  if (r < 0) return -1;
  const int check = bandb_check_row_activities(ctx, &ctx->lpdata, ctx->settings.feas_tol,
                                               ctx->settings.zero_tol, nullptr, in.lower, in.upper);
  return check < 0 ? -1 : r;
}

// The implications of the binaries the trial fixed (seeds from `first` on) through the pass's
// graph: the columns the walk fixes join the seeds. The new seed count, -1 when the trial admits
// no point.
int close_seeds(Pass &P, int first, int count) {
  if (!P.closure) return count;
  NodeProbeScratch &s = *P.s;
  const int last = count;
  for (int q = first; q < last; ++q) {
    int fixed = 0;
    bandb_collect_implications(P.ctx, s.graph, s.seeds[q], s.closure_list.data(), &fixed);
    if (fixed < 0) return -1;
    for (int t = 1; t <= fixed; ++t) s.seeds[count++] = s.closure_list[t];
  }
  return count;
}

// The trial of integer position p on [lo, up]: negative when it is infeasible, 1 when it moved
// other bounds, else 0. The columns the implication walk fixed are moved bounds as much as those
// of the rows: a binary whose set row the walk closes (its partners at 0) is a side that changed
// something even when the rows then find nothing the walk did not, and its continuous
// consequences are wanted all the same.
int trial(Pass &P, int p, int lo, int up) {
  bandb_set_int_bounds(P.ctx, p, lo, up);
  P.s->seeds[0] = P.ctx->ipdata.int_col_list[p];
  const int seeds = close_seeds(P, 0, 1);
  if (seeds < 0) return -1;
  const int r = propagate_trial(P, seeds);
  return r < 0 ? r : std::max(r, seeds > 1 ? 1 : 0);
}

// After the row propagation of a binary's trial: the single-row bounds its own rows now imply
// for the continuous columns, in the tentative bounds (the copies), so that the merge of the two
// trials and their implications see them. Negative when the trial is infeasible, else the count
// of bounds moved.
int continuous_consequences(Pass &P, int p) {
  ColumnPropagationInput in;
  in.rules = &P.d->rules;
  in.work = P.s->closure_list.data();
  in.tentative_lower = P.s->copy_lower.data();
  in.tentative_upper = P.s->copy_upper.data();
  return bandb_propagate_column(P.ctx->ipdata.int_col_list[p], P.ctx, in);
}

// Once a trial moved bounds: the activity rounds over the continuous columns in the trial's
// copies, so that a column reached through other continuous columns (x = 0 forcing the terms of
// an equation that sums to x, a column bounded by a row without the binary) carries the trial's
// bounds into the merge; a round that moved few bounds ends them. When more than one round ran
// the integer bounds are propagated once more over every integer column. Negative when the trial
// is infeasible, else whether a bound moved.
int tighten_trial_continuous(Pass &P) {
  MipBnbContext *ctx = P.ctx;
  const BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.col_count;
  const BbObjectiveLimits no_objective{0, -1e30, 1e30};
  int rounds = 0;
  bool moved = false;
  while (rounds < kTrialTighteningRounds) {
    int count = 0;
    const int r = bblpdata_tighten_bounds(
        &ctx->lpdata, P.s->copy_lower.data(), P.s->copy_upper.data(), ctx->node.row_rhs.data(),
        no_objective, ip.int_map.data(), ip.int_lower.data(), ip.int_upper.data(),
        ctx->settings.feas_tol, ctx->settings.zero_tol, nullptr, nullptr, 0, &count);
    ++rounds;
    if (r < 0) return -1;
    if (r == 0) break;
    moved = true;
    if (count < kFewTightenings && count <= n / 10) break;
  }
  if (moved && rounds >= 2) {
    BoundPropagationInput in;
    in.lower = P.s->copy_lower.data();
    in.upper = P.s->copy_upper.data();
    in.rules = &P.d->rules;
    int changes = 0;
    if (bandb_propagate_bounds(ctx, in, &P.d->work, &changes) < 0) return -1;
  }
  return moved ? 1 : 0;
}

// The trial of binary position p at v; a feasible trial whose box cannot beat the cutoff counts
// as an infeasible one, and at the root a feasible one teaches the recorded cost of its side.
int binary_trial(Pass &P, int p, int v) {
  int r = trial(P, p, v, v);
  if (r >= 0) {
    const int moved = continuous_consequences(P, p);
    if (moved < 0) return -1;
    if (moved > 0) r = 1;
  }
  if (r > 0) {
    const int tightened = tighten_trial_continuous(P);
    if (tightened < 0) return -1;
  }
  if (r < 0 || (!P.objective.usable && !P.objective.learns_costs)) return r;
  const double increase =
      bandb_probe_side_increase(P.ctx, P.s->saved_lower.data(), P.s->saved_upper.data());
  if (bandb_probe_side_dominated(P.objective, increase)) return -1;
  bandb_probe_learn_side_cost(P.ctx, P.objective, P.ctx->ipdata.int_col_list[p], v, increase);
  return r;
}

int trial_and_restore(Pass &P, int p, int lo, int up) {
  const int r = trial(P, p, lo, up);
  restore(P, r);
  return r;
}

// Keeps a bound of position p that a trial proved (the integer arrays at the saved bounds): at
// the root for the whole solve, below it as a change record of the node.
int keep_bound(Pass &P, int p, bool is_lower, int value) {
  MipBnbContext *ctx = P.ctx;
  NodeProbeScratch &s = *P.s;
  const int old = is_lower ? s.saved_lower[p] : s.saved_upper[p];
  IntBoundRequest req;
  req.found = 1;
  req.old_finite = is_lower ? old > kIntLowerInfinite : old < kIntUpperInfinite;
  req.old_value = req.reference = old;
  req.old_int = old;
  req.new_int = value;
  IntRecordTarget t;
  t.node = P.node;
  t.lower_node_of = s.lower_node_of.data();
  t.upper_node_of = s.upper_node_of.data();
  t.lower = ctx->node.col_lower.data();
  t.upper = ctx->node.col_upper.data();
  if (!at_root(ctx, P.node)) t.branch_frac = ctx->tree.pool.nodes[P.node].branch_frac;
  int result = 0;
  const IntBoundRequest none;
  const int j = ctx->ipdata.int_col_list[p];
  const int rc = bandb_record_int_tightening(ctx, p, j, is_lower ? req : none,
                                             is_lower ? none : req, t, &result);
  if (rc) return rc;
  BbIpData &ip = ctx->ipdata;
  s.copy_lower[j] = ctx->node.col_lower[j];
  s.copy_upper[j] = ctx->node.col_upper[j];
  // A record that could not be made (no memory for a node) leaves the bound as it was, which
  // only loses the tightening.
  s.saved_lower[p] = ip.int_lower[p];
  s.saved_upper[p] = ip.int_upper[p];
  if (result > 0) ++P.fixings;
  if (ip.int_lower[p] > ip.int_upper[p]) P.infeasible = true;
  return 0;
}

// The saved bounds (and the copies of the integer columns' bounds) taken again from the integer
// arrays after fixings made outside a trial.
void resync_saved(Pass &P) {
  const MipBnbContext *ctx = P.ctx;
  const BbIpData &ip = ctx->ipdata;
  NodeProbeScratch &s = *P.s;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    s.saved_lower[p] = ip.int_lower[p];
    s.saved_upper[p] = ip.int_upper[p];
    s.copy_lower[j] = ctx->node.col_lower[j];
    s.copy_upper[j] = ctx->node.col_upper[j];
  }
}

// After binary position p was fixed for good: the binaries its implications fix through the
// pass's graph are fixed as well, kept where p's fixing is kept.
int follow_implications(Pass &P, int p) {
  MipBnbContext *ctx = P.ctx;
  NodeProbeScratch &s = *P.s;
  if (!P.closure || P.infeasible || s.saved_lower[p] != s.saved_upper[p]) return 0;
  int fixed = 0;
  bandb_collect_implications(ctx, s.graph, ctx->ipdata.int_col_list[p], s.closure_list.data(),
                             &fixed);
  if (fixed < 0) {
    restore(P, 0);
    P.infeasible = true;
    return 0;
  }
  // Each fixing goes back to the saved bounds in the integer arrays and is kept from there.
  for (int t = 1; t <= fixed && !P.infeasible; ++t) {
    const int q = bnb_int_index(ctx, s.closure_list[t]);
    const int value = ctx->ipdata.int_lower[q];
    bandb_set_int_bounds(ctx, q, s.saved_lower[q], s.saved_upper[q]);
    if (int rc = keep_bound(P, q, value == 1, value)) {
      restore(P, 0);
      return rc;
    }
  }
  restore(P, 0);
  return 0;
}

// After binary position p was fixed for good: with bit 0x2 the other binaries of its set rows
// that the fixing binds are fixed as well, kept where p's fixing is kept.
int fix_set_partners(Pass &P, int p) {
  MipBnbContext *ctx = P.ctx;
  if (!(ctx->settings.prelevel_tree & kSetPartnersBit) || P.infeasible ||
      P.s->saved_lower[p] != P.s->saved_upper[p])
    return 0;
  int error = 0;
  const int r = bandb_fix_gub_partners(ctx->ipdata.int_col_list[p], ctx, P.s->seeds.data(), nullptr,
                                       nullptr, &error);
  if (r != 0) resync_saved(P);
  if (r < 0)
    P.infeasible = true;
  else
    P.fixings += r;
  return error;
}

// Binary position p fixed for good at `value`, and what follows from it.
int keep_fixing(Pass &P, int p, int value) {
  if (int rc = keep_bound(P, p, value == 1, value)) return rc;
  if (int rc = follow_implications(P, p)) return rc;
  return fix_set_partners(P, p);
}

// After the merge of binary p's two trials: the binaries among the `listed` columns the trial at
// 1 moved (merged_cols) that the merge fixed have their consequences followed.
int follow_merged_fixings(Pass &P, int p, int listed) {
  const MipBnbContext *ctx = P.ctx;
  NodeProbeScratch &s = *P.s;
  for (int t = 0; t < listed && !P.infeasible; ++t) {
    const int q = bnb_int_index(ctx, s.merged_cols[t]);
    if (q < 0 || q == p || q >= ctx->ipdata.bin_count || s.saved_lower[q] != s.saved_upper[q])
      continue;
    if (int rc = follow_implications(P, q)) return rc;
    if (int rc = fix_set_partners(P, q)) return rc;
  }
  return 0;
}

// A binary: the trial at 1 (unless the point has it at 1), the trial at 0 (unless at 0); an
// infeasible side, or one that cannot beat the cutoff, fixes the column at the other value, two
// feasible sides keep the bounds valid on both.
int probe_binary(Pass &P, int p, double x) {
  MipBnbContext *ctx = P.ctx;
  NodeProbeScratch &s = *P.s;
  int merged = 0;
  ProbeTrialList list{0, s.trial_cols.data(), s.trial_pairs.data()};
  ProbeMergeCall call;
  call.list = &list;
  call.tentative_lower = s.copy_lower.data();
  call.tentative_upper = s.copy_upper.data();
  call.snapshot_lower = s.saved_lower.data();
  call.snapshot_upper = s.saved_upper.data();
  call.lower_node_of = s.lower_node_of.data();
  call.upper_node_of = s.upper_node_of.data();
  call.changes = &merged;
  call.probed = ctx->ipdata.int_col_list[p];
  call.x = ctx->relax.snapshot.x.data();
  call.implications = s.implications.data();
  call.implication_count = &P.implications;
  call.implication_capacity = static_cast<int>(s.implications.size());
  const bool try_up = x<1, try_down = x> 0;
  int up = 0;
  if (try_up) {
    up = binary_trial(P, p, 1);
    int rc = 0;
    if (up >= 0) {
      call.record_mode = 1;
      rc = bandb_merge_probing_bounds(ctx, call);
    }
    restore(P, up);
    if (rc) return rc;
    if (up < 0)
      if (int rc2 = keep_fixing(P, p, 0)) return rc2;
  }
  if (!try_down || P.infeasible || s.saved_lower[p] == s.saved_upper[p]) return 0;
  const int down = binary_trial(P, p, 0);
  int rc = 0, listed = 0;
  if (down >= 0 && try_up && up >= 0) {
    // The merge keeps only part of the list; the columns the trial at 1 moved are kept aside
    // for the implications of those the merge fixes.
    listed = list.count;
    std::copy(list.cols, list.cols + listed, s.merged_cols.begin());
    call.record_mode = 0;
    rc = bandb_merge_probing_bounds(ctx, call);
    P.fixings += merged;
  }
  restore(P, down);
  if (rc) return rc;
  if (down < 0) return keep_fixing(P, p, 1);
  return merged > 0 ? follow_merged_fixings(P, p, listed) : 0;
}

// After a side of general integer p proved infeasible: the bound pushed on in doubling steps
// while the trials of the slice next to it stay infeasible.
int push_bound(Pass &P, int p, bool is_lower) {
  NodeProbeScratch &s = *P.s;
  for (long long step = 1; !P.infeasible;) {
    const long long lo = s.saved_lower[p], up = s.saved_upper[p];
    if (up - step < lo) return 0;
    const int r =
        is_lower ? trial_and_restore(P, p, static_cast<int>(lo), static_cast<int>(lo + step - 1))
                 : trial_and_restore(P, p, static_cast<int>(up - step + 1), static_cast<int>(up));
    if (r >= 0) return 0;
    const long long moved = is_lower ? lo + step : up - step;
    if (int rc = keep_bound(P, p, is_lower, static_cast<int>(moved))) return rc;
    const long long room = is_lower ? up - moved : moved - lo;
    if (2 * step < room) step *= 2;
  }
  return 0;
}

// A general integer: the trial above its value and the trial below it; an infeasible side
// tightens the column and starts the doubling search from there.
int probe_general(Pass &P, int p, double x) {
  const NodeProbeScratch &s = *P.s;
  if (!(std::fabs(x) < 1e9)) return 0;
  const long long lo = s.saved_lower[p], up = s.saved_upper[p];
  const long long c =
      std::min(up, std::max(lo, static_cast<long long>(std::trunc(x + P.ctx->settings.inttol))));
  bool up_failed = false, down_failed = false;
  if (c + 1 <= up && trial_and_restore(P, p, static_cast<int>(c + 1), static_cast<int>(up)) < 0) {
    up_failed = true;
    if (int rc = keep_bound(P, p, false, static_cast<int>(c))) return rc;
  }
  if (!P.infeasible && c >= s.saved_lower[p] && c <= s.saved_upper[p] &&
      trial_and_restore(P, p, s.saved_lower[p], static_cast<int>(c)) < 0) {
    down_failed = true;
    if (int rc = keep_bound(P, p, true, static_cast<int>(c + 1))) return rc;
  }
  if (up_failed && !down_failed)
    if (int rc = push_bound(P, p, false)) return rc;
  if (down_failed && !up_failed)
    if (int rc = push_bound(P, p, true)) return rc;
  return 0;
}

// ---- set rows

// The row made an equality: at the root for the whole solve (flagged kRowTight, which the end
// of the solve turns back), below it as a fixing entry of the node.
int make_equality(Pass &P, int row) {
  MipBnbContext *ctx = P.ctx;
  if (at_root(ctx, P.node)) {
    ctx->lpdata.row_flags[row] |= kRowTight;
    const char type = 'E';
    return modify_constraint_types(ctx->model, 1, &row, &type) ? kModelRefused : 0;
  }
  P.s->equal_epoch[row] = P.s->epoch;
  return node_push_fixing_entry(ctx, P.node, ctx->lpdata.col_count + row);
}

// Every free member of row i on its off side (as seeds); the count of seeds.
int members_off(Pass &P, int i) {
  MipBnbContext *ctx = P.ctx;
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rows = lp.row_matrix;
  const BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = rows->index[e];
    if (j < 0) continue;
    const int p = bnb_int_index(ctx, j);
    if (p < 0 || ip.int_lower[p] == ip.int_upper[p]) continue;
    const bool positive = rows->value[e] * lp.row_sense[i] > 0;
    if (positive)
      bandb_set_int_bounds(ctx, p, ip.int_lower[p], ip.int_lower[p]);
    else
      bandb_set_int_bounds(ctx, p, ip.int_upper[p], ip.int_upper[p]);
    P.s->seeds[count++] = j;
  }
  return count;
}

// The set rows worth a probe, best first: those whose slack at the relaxation point is
// fractional, and in the node's first pass those the point leaves slack by a whole unit.
int collect_set_rows(Pass &P, bool first) {
  const MipBnbContext *ctx = P.ctx;
  const BbLpData &lp = ctx->lpdata;
  NodeProbeScratch &s = *P.s;
  const std::vector<double> &slack = ctx->relax.snapshot.slack;
  if (static_cast<int>(slack.size()) < lp.row_count) return 0;
  int count = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    if (!bandb_is_active_set_row(ctx, i) || s.row_epoch[i] == s.epoch) continue;
    const double v = std::fabs(slack[i]);
    const double f = std::fabs(v - std::round(v));
    if (f <= kFractionalSlack && !(first && v > 0.5)) continue;
    s.scores[i] = f > kFractionalSlack ? static_cast<float>(f) : 0.0f;
    s.candidates[count++] = i;
  }
  std::sort(s.candidates.begin(), s.candidates.begin() + count, [&s](int a, int b) {
    return s.scores[a] > s.scores[b] || (s.scores[a] == s.scores[b] && a < b);
  });
  return count;
}

// The set rows that row i (outside a trial, at the node's bounds) contains, or the one that
// contains it, leave the model: below the root for the node's subtree, at the root for the rest
// of the solve. `probe_result` is the outcome of i's probe (0 for a row not probed).
int drop_contained_rows(Pass &P, int i, int probe_result) {
  if (!bandb_is_active_set_row(P.ctx, i)) return 0;
  NodeProbeScratch &s = *P.s;
  int column = -1;
  const int members = bandb_mark_set_row(P.ctx, i, s.member_marks.data(), &column);
  if (members < 0) return 0;
  const SparseMatrix *cols = P.ctx->lpdata.col_matrix;
  int error = 0;
  if (column >= 0 && cols->start[column + 1] - cols->start[column] <= kContainmentColumnLimit)
    P.rows_dropped += bandb_drop_dominated_set_rows(
        P.ctx, at_root(P.ctx, P.node) ? -1 : P.node, i, column, s.member_marks.data(), members,
        probe_result, s.equal_epoch.data(), s.epoch, &error);
  bandb_clear_set_row_marks(P.ctx, i, s.member_marks.data());
  return error;
}

int probe_set_rows(Pass &P, bool first) {
  NodeProbeScratch &s = *P.s;
  const int count = collect_set_rows(P, first);
  const int budget = std::min(probe_budget(P.ctx, P.ctx->lpdata.row_count), count);
  if (!at_root(P.ctx, P.node))
    bandb_mark_node_equations(P.ctx, P.node, s.equal_epoch.data(), s.epoch);
  int checkpoint = 0, at_checkpoint = 0, k = 0;
  for (; k < budget && !P.infeasible; ++k) {
    if (!limits_lifted(P.ctx) && k - checkpoint > kStallSpan) {
      if (P.rows_made_equal + P.rows_dropped == at_checkpoint) break;
      checkpoint = k, at_checkpoint = P.rows_made_equal + P.rows_dropped;
    }
    if (const int rc = progress_check(P.ctx, k)) return rc;
    const int i = s.candidates[k];
    s.row_epoch[i] = s.epoch;
    ++P.probed;
    const int seeds = close_seeds(P, 0, members_off(P, i));
    const int r = seeds < 0 ? -1 : seeds > 0 ? propagate_trial(P, seeds) : 0;
    restore(P, r);
    if (r >= 0) {
      if (const int rc = drop_contained_rows(P, i, r)) return rc;
      continue;
    }
    if (int rc = make_equality(P, i)) return rc;
    ++P.rows_made_equal;
  }
  // The rows left unprobed get the containment test alone.
  for (; k < count && !P.infeasible; ++k) {
    if (const int rc = progress_check(P.ctx, k)) return rc;
    if (const int rc = drop_contained_rows(P, s.candidates[k], 0)) return rc;
  }
  return 0;
}

// ---- columns

// The distance of x to the nearest integer (0 beyond 1e8).
float fractionality(double x) {
  if (std::fabs(x) > 1e8) return 0;
  return static_cast<float>(std::fabs(x - std::round(x)));
}

// The candidate's score: the rows it shares with other fractional columns, set rows counting by
// how many, others only when tight at the point; long columns count less.
float score_column(const Pass &P, int j) {
  const MipBnbContext *ctx = P.ctx;
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *cols = lp.col_matrix;
  const std::vector<double> &slack = ctx->relax.snapshot.slack;
  const bool slacks = static_cast<int>(slack.size()) >= lp.row_count;
  const double tol = ctx->settings.feas_tol;
  float score = 0;
  for (int e = cols->start[j]; e < cols->start[j + 1]; ++e) {
    const int i = cols->index[e];
    if (i < 0 || i >= lp.row_count) continue;
    const int k = P.s->row_count[i];
    if (k <= 1) continue;
    const int cls = static_cast<unsigned char>(lp.row_class[i]);
    const bool tight = !slacks || std::fabs(slack[i]) <= tol;
    if (cls == kRowSetPacking || cls == kRowSetPackingReversed)
      score += static_cast<float>(k);
    else if (cls == kRowOddBinaryForcing && std::fabs(cols->value[e]) > 1.5)
      score += static_cast<float>(k);
    else if (tight)
      score += 1;
  }
  const int length = cols->start[j + 1] - cols->start[j];
  if (length > 100) return score / 10;
  if (length > 50) return score * 0.25f;
  if (length > 20) return score * 0.5f;
  return score;
}

// Adds `delta` to the row counts of the rows of the listed columns with two or more entries.
void count_rows(Pass &P, int listed, int delta) {
  const SparseMatrix *cols = P.ctx->lpdata.col_matrix;
  for (int q = 0; q < listed; ++q) {
    const int j = P.s->candidates[q];
    if (cols->start[j + 1] - cols->start[j] < 2) continue;
    for (int e = cols->start[j]; e < cols->start[j + 1]; ++e) {
      const int i = cols->index[e];
      if (i >= 0 && i < P.ctx->lpdata.row_count) P.s->row_count[i] += delta;
    }
  }
}

// Drops from the `count` candidates in seeds the binaries whose two literals each exclude
// another listed candidate: the probes of those find what this one would. The count left.
int drop_covered_binaries(Pass &P, int count) {
  if (!P.closure) return count;
  const MipBnbContext *ctx = P.ctx;
  NodeProbeScratch &s = *P.s;
  int kept = 0;
  for (int q = 0; q < count; ++q) {
    const int j = s.seeds[q];
    const int p = bnb_int_index(ctx, j);
    const bool binary = s.saved_lower[p] == 0 && s.saved_upper[p] == 1;
    if (binary && bandb_literal_meets_marked(ctx, s.graph, j, 1, s.listed_marks.data()) &&
        bandb_literal_meets_marked(ctx, s.graph, j, 0, s.listed_marks.data()))
      continue;
    s.seeds[kept++] = j;
  }
  return kept;
}

// The fractional columns worth a probe in candidates, best first; their count.
int collect_columns(Pass &P) {
  MipBnbContext *ctx = P.ctx;
  NodeProbeScratch &s = *P.s;
  const double *x = ctx->relax.snapshot.x.data();
  int weak = 0, fixed_fractional = 0;
  const int listed =
      bbipdata_collect_fractional(&ctx->ipdata, x, s.candidates.data(), &weak, &fixed_fractional,
                                  ctx->settings.inttol, ctx->settings.rel_int_tol);
  const int limit = probe_budget(ctx, ctx->lpdata.col_count);
  const int considered = listed - weak < limit ? listed : listed - weak;
  count_rows(P, listed, 1);
  int count = 0;
  for (int q = 0; q < considered; ++q) {
    const int j = s.candidates[q];
    const int p = bnb_int_index(ctx, j);
    if (p < 0 || s.saved_lower[p] == s.saved_upper[p]) continue;
    s.listed_marks[j] = 1;
    if (s.probed_epoch[j] == s.epoch) continue;
    s.scores[j] = score_column(P, j);
    s.fractions[j] = fractionality(x[j]);
    s.seeds[count++] = j;
  }
  count_rows(P, listed, -1);
  count = drop_covered_binaries(P, count);
  for (int q = 0; q < considered; ++q) s.listed_marks[s.candidates[q]] = 0;
  std::copy(s.seeds.begin(), s.seeds.begin() + count, s.candidates.begin());
  // Clearly fractional columns first, then by score, then by fractionality: one strict order,
  // so that the sort never meets a contradiction.
  std::sort(s.candidates.begin(), s.candidates.begin() + count, [&s](int a, int b) {
    const bool fa = s.fractions[a] > kClearlyFractional, fb = s.fractions[b] > kClearlyFractional;
    if (fa != fb) return fa;
    if (s.scores[a] != s.scores[b]) return s.scores[a] > s.scores[b];
    if (s.fractions[a] != s.fractions[b]) return s.fractions[a] > s.fractions[b];
    return a < b;
  });
  return std::min(count, limit);
}

int probe_columns(Pass &P) {
  MipBnbContext *ctx = P.ctx;
  NodeProbeScratch &s = *P.s;
  const int count = collect_columns(P);
  const double *x = ctx->relax.snapshot.x.data();
  int checkpoint = 0, at_checkpoint = P.fixings;
  for (int k = 0; k < count && !P.infeasible; ++k) {
    if (!limits_lifted(ctx) && k - checkpoint > kStallSpan) {
      if (P.fixings == at_checkpoint) break;
      checkpoint = k, at_checkpoint = P.fixings;
    }
    if (const int rc = progress_check(ctx, k)) return rc;
    const int j = s.candidates[k];
    s.probed_epoch[j] = s.epoch;
    const int p = bnb_int_index(ctx, j);
    const int lo = s.saved_lower[p], up = s.saved_upper[p];
    if (lo == up) continue;
    ++P.probed;
    const int rc = lo == 0 && up == 1 ? probe_binary(P, p, x[j]) : probe_general(P, p, x[j]);
    if (rc) return rc;
  }
  return 0;
}

// The pass's scratch made ready: the saved integer bounds and the copies of the bounds the sums
// were built with, and the epoch of the node.
NodeProbeScratch *start_pass(MipBnbContext *ctx, int node, int *error) {
  NodePropagationData *d = bandb_node_propagation_data(ctx, error);
  if (!d) return nullptr;
  NodeProbeScratch &s = d->probe;
  if ((*error = size_scratch(ctx, &s)) != 0) return nullptr;
  // The root's passes (the root passes and the root node of the tree) share one epoch; below
  // the root a node index may come back for another node, so each visit has its own.
  const long long visit = at_root(ctx, node) ? -1 : ctx->stats.branch_count;
  const int key = at_root(ctx, node) ? -1 : node;
  if (key != s.epoch_node || visit != s.epoch_branch) {
    ++s.epoch;
    s.epoch_node = key;
    s.epoch_branch = visit;
  }
  bandb_copy_int_bounds(ctx->ipdata, s.saved_lower.data(), s.saved_upper.data());
  std::copy(ctx->node.col_lower.begin(), ctx->node.col_lower.end(), s.copy_lower.begin());
  std::copy(ctx->node.col_upper.begin(), ctx->node.col_upper.end(), s.copy_upper.begin());
  if (ctx->settings.prelevel_tree & kImplicationsBit)
    bandb_build_set_row_graph(ctx, s.copy_lower.data(), s.copy_upper.data(), &s.graph);
  else
    s.graph.clique_sides = 0;
  return &s;
}

// The implied-bound cuts of the implications the merges found that the point violates, with
// bit 0x20 of the root cut level: below the root the add-cut routine keeps them in the node's
// subtree. The work arrays grow with the pool.
int add_implication_cuts(Pass &P) {
  MipBnbContext *ctx = P.ctx;
  if (P.implications == 0 || P.infeasible || !(ctx->settings.cut_level_top & kDisaggCutsBit))
    return 0;
  P.cuts = bandb_add_disagg_cuts(ctx, P.implications, P.s->implications.data(),
                                 ctx->relax.snapshot.x.data());
  return P.cuts > 0 ? bandb_grow_work_arrays(ctx) : 0;
}

void end_pass(Pass &P) {
  NodeProbeScratch &s = *P.s;
  std::fill(s.lower_node_of.begin(), s.lower_node_of.end(), 0);
  std::fill(s.upper_node_of.begin(), s.upper_node_of.end(), 0);
#ifndef NDEBUG
  for (const int k : s.row_count) assert(k == 0);
#endif
}

}  // namespace

int bandb_node_preprocess(MipBnbContext *ctx, int pass, int first_pass,
                          NodePreprocessOutcome *out) {
  *out = NodePreprocessOutcome{};
  if (!wanted(ctx)) return 0;
  const int node = ctx->tree.cur_node;
  int error = 0;
  NodeProbeScratch *s = start_pass(ctx, node, &error);
  if (!s) return error;
  // The root cut rounds preprocess the root again once the cutoff moved away from this one.
  if (at_root(ctx, node)) ctx->incumbent.preprocess_start_cutoff = ctx->incumbent.incumbent_obj;
  Pass P{ctx,
         bandb_node_propagation_data(ctx, &error),
         s,
         node,
         bandb_probe_objective_test(ctx, at_root(ctx, node)),
         s->graph.clique_sides > 0};
  error = probe_set_rows(P, first_pass != 0 || pass == 0);
  if (error == 0 && !P.infeasible) error = probe_columns(P);
  if (error == 0) error = add_implication_cuts(P);
  end_pass(P);
  // The root's outer cut rounds weigh the cut code's fixings against these.
  if (!P.infeasible) ctx->cuts.tightenings += P.fixings;
  out->processed = P.probed;
  out->changes = P.infeasible ? -1 : P.fixings + P.rows_made_equal + P.rows_dropped + P.cuts;
  return error;
}

int bandb_root_probing(MipBnbContext *ctx, int *error) {
  NodePreprocessOutcome out;
  *error = bandb_node_preprocess(ctx, 1, 0, &out);
  return *error ? 0 : out.changes;
}

int bandb_node_preprocess_run(const MipView &view, PropagatorCall &call) {
  const int rc = bandb_node_preprocess(view.records, call.pass, call.first_pass, &call.outcome);
  if (rc == 0) propagator_counted(call, call.outcome.changes);
  return rc;
}

int bandb_root_probing_run(const MipView &view, PropagatorCall &call) {
  return propagator_counted(call, bandb_root_probing(view.records, &call.error));
}
