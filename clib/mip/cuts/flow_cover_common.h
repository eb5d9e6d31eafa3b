// What the two flow cover cuts ("FLOS" and "FLOW") share: the bounds and values of the slack
// entries of a row, the test of a binary column, and the lifting function of a flow cover
// inequality over its big capacities (the superadditive function that gives the flows and
// binaries outside the cover their coefficients).
#ifndef MIP_FLOW_COVER_COMMON_H
#define MIP_FLOW_COVER_COMMON_H

#include <vector>

#include "mip/cuts/one_binary_cuts.h"

struct MipBnbContext;
struct SeparationWorkspace;

// The bounds the flow covers read alike: a lower bound at or below kFlowNoLowerBound is none, a
// bound at or above kFlowHugeBound is too large to serve as a capacity, and kFlowUnboundedCap
// stands for an unbounded one.
constexpr double kFlowNoLowerBound = -1e28;
constexpr double kFlowHugeBound = 1e8;
constexpr double kFlowUnboundedCap = 1e30;

// The entries of a flow cover cut as they are written, merged by column through
// ws->col_scratch (position + 1) for the n structural columns.
struct FlowCutWriter {
  SeparationWorkspace *ws;
  int n;
  std::vector<int> *cols;
  std::vector<double> *coefs;

  void add(int j, double value);
  // Resets the scratch marks of the columns written.
  void clear_marks();
};

// Bit of BbLpData::col_flags: a cut on the column's variable bound was made in this separation
// call (the used mark of the one-binary and disaggregation cuts). A point beyond such a bound
// gives no flow cover.
constexpr int kColBoundCutMade = kColOneBinaryUsed;

// Whether column j is a binary under the workspace's bounds: integer with bounds exactly [0, 1].
bool flow_is_binary(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j);

// The upper bound of the slack of row r (model rows first, then pool cuts): 0 for an equation
// or a row flagged kRowTight, the row's slack cap for another model row, the pool's slack bound
// for a cut.
double flow_slack_upper(MipBnbContext *ctx, int r);

// Whether the slack of row r (model rows first, then pool cuts) is stored with the opposite
// sign: the slack of a >= model row, or of a pool cut of sense 'G'. `tight_keeps` leaves a
// model row flagged kRowTight out (its slack is 0 either way).
bool flow_slack_negated(MipBnbContext *ctx, int r, bool tight_keeps);

// The value of row r's slack at the point: |slacks[r]|, 0 without slacks.
double flow_slack_value(const double *slacks, int r);

// The lifting function of a flow cover inequality with right-hand side beta and excess lambda:
// `big` holds the capacities above lambda of the cover (and of the flows the inequality treats
// as such), descending, and rho the breakpoint adjustments; after flow_lifting_finish, big holds
// the prefix sums.
struct FlowLifting {
  std::vector<double> big;
  std::vector<double> rho;
  double beta = 0, lambda = 0, eps = 0;
  int count() const { return static_cast<int>(big.size()); }
};

// Appends to `picked` the positions of `caps` (of the candidates not yet `taken`) that the
// lifting treats as big: repeatedly the first candidate whose capacity exceeds the current one
// (at first lambda) by more than eps, until a scan finds none. Marks them taken; returns how
// many were picked.
int flow_pick_big_capacities(const std::vector<double> &caps, std::vector<char> *taken,
                             double lambda, double eps, std::vector<int> *picked);

// Results of flow_lifting_breakpoints.
constexpr int kFlowLiftingReady = 1;    // the lifting can run
constexpr int kFlowLiftingNone = 0;     // no big capacity: nothing is lifted
constexpr int kFlowLiftingFailed = -1;  // the breakpoints cannot be placed: no cut

// Sets the breakpoint adjustments for the smallest big capacity g, the smallest capacity h of
// the flows replaced by their binary and the sum sigma of the small capacities, then turns the
// big capacities into prefix sums. With h < g and lambda > sigma the adjustments move the
// breakpoints below g down; without a big capacity, or with no big capacity below g, that case
// fails.
int flow_lifting_breakpoints(FlowLifting *lift, double g, double h, double sigma);

// The lifting function f at capacity u (lift ready, at least one big capacity): f(u) for a flow
// of capacity u outside the cover is what switching it on takes from the inequality's room.
double divbandb_flow_lift_value(const FlowLifting &lift, double u);

#endif
