// The slack entries of a flow row and the lifting function of the flow cover cuts.
#include "mip/cuts/flow_cover_common.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "model/cut_pool.h"

// Entries numbered col_count and above stand for slacks, so the first test turns them away before
// their index reaches the bounds.
bool flow_is_binary(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j) {
  return j < ctx->lpdata.col_count && bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 &&
         ws->upper[j] == 1;
}

double flow_slack_upper(MipBnbContext *ctx, int r) {
  const BbLpData &lp = ctx->lpdata;
  if (r >= lp.row_count) return cutpool_get_slack_bound(ctx->model, r - lp.row_count);
  if (lp.row_sense[r] == kSenseEqual || (lp.row_flags[r] & kRowTight)) return 0;
  const std::vector<double> &cap = ctx->structure.row_slack_cap;
  // The cap table may be shorter than the row list; a row past its end counts as having an
  // unbounded slack.
  return r < static_cast<int>(cap.size()) ? cap[r] : kStoredInfinity;
}

bool flow_slack_negated(MipBnbContext *ctx, int r, bool tight_keeps) {
  const BbLpData &lp = ctx->lpdata;
  if (r < lp.row_count)
    return lp.row_sense[r] == kSenseGreater && !(tight_keeps && (lp.row_flags[r] & kRowTight));
  const int cut = r - lp.row_count;
  char sense = 'L';
  cutpool_get_senses(ctx->model, 1, &cut, &sense);
  return sense == 'G';
}

double flow_slack_value(const double *slacks, int r) {
  return slacks ? std::fabs(slacks[r]) : 0.0;
}

// Each scan raises `level` to the capacity just chosen, so it ends on the largest one left, up to
// eps, and the first of equals wins. With lambda 3 and capacities 5, 8, 8 the picks are positions
// 1, 2, 0.
int flow_pick_big_capacities(const std::vector<double> &caps, std::vector<char> *taken,
                             double lambda, double eps, std::vector<int> *picked) {
  int count = 0;
  for (;;) {
    int best = -1;
    double level = lambda;
    for (size_t i = 0; i < caps.size(); ++i) {
      if ((*taken)[i] || !(caps[i] > level + eps)) continue;
      best = static_cast<int>(i);
      level = caps[i];
    }
    if (best < 0) return count;
    (*taken)[best] = 1;
    picked->push_back(best);
    ++count;
  }
}

int flow_lifting_breakpoints(FlowLifting *lift, double g, double h, double sigma) {
  const int k = lift->count();
  std::vector<double> &m = lift->big;
  lift->rho.assign(k, 0.0);
  if (h < g && lift->lambda > sigma) {
    if (k == 0) return kFlowLiftingFailed;
    int p = 0;
    while (p < k && !(m[p] < g)) ++p;
    if (p == k) return kFlowLiftingFailed;
    if (p < k - 1) {
      // With big = {10, 6, 4}, g = 8, lambda = 3 and sigma = 1, p is 1 and delta 2: rho[0] =
      // min(2, 3, 8 - 6) = 2, rho[1] = min(2, 3, 6 - 4 + 2) = 2, and the last entry stays 0.
      const double delta = lift->lambda - sigma;
      if (p > 0) lift->rho[p - 1] = std::min({delta, lift->lambda, g - m[p]});
      for (int q = p; q <= k - 2; ++q) {
        const double before = q > 0 ? lift->rho[q - 1] : 0.0;
        lift->rho[q] = std::min({delta, lift->lambda, m[q] - m[q + 1] + before});
      }
    }
  } else if (k == 0) {
    return kFlowLiftingNone;
  }
  // This must come last, since the steps above compare and subtract single capacities.
  for (int q = 1; q < k; ++q) m[q] += m[q - 1];
  return kFlowLiftingReady;
}

// Flat pieces at multiples of lambda alternate with pieces of slope 1. For capacities 10, 6, 4
// (prefix sums 10, 16, 20), lambda 3, beta 30 and rho 0: f(5) = 0, f(8) = 8 - 10 + 3 = 1, f(12) =
// 3, f(18) = 18 - 20 + 9 = 7. A positive rho[q] ends piece q earlier.
double divbandb_flow_lift_value(const FlowLifting &lift, double u) {
  const int k = lift.count();
  const double total = lift.big[k - 1], lambda = lift.lambda;
  if (u > lift.beta) return lift.beta + k * lambda - total;
  if (total - lambda < u) return u - total + k * lambda;
  int q = 0;
  while (q < k && !(u < lift.big[q] + lift.eps - lift.rho[q])) ++q;
  q = std::min(q, k - 1);
  if (u > lift.big[q] - lambda) return u - lift.big[q] + (q + 1) * lambda;
  return q * lambda;
}

// Relies on zero scratch marks for columns not yet written; slack entries have no mark and are
// appended unmerged.
void FlowCutWriter::add(int j, double value) {
  if (j < n && ws->col_scratch[j] > 0) {
    (*coefs)[ws->col_scratch[j] - 1] += value;
    return;
  }
  cols->push_back(j);
  coefs->push_back(value);
  if (j < n) ws->col_scratch[j] = static_cast<int>(cols->size());
}

void FlowCutWriter::clear_marks() {
  for (int j : *cols)
    if (j < n) ws->col_scratch[j] = 0;
}
