// Bound propagation over a model's rows on throw-away records; the model is only read.
#include "mipdata/implied_bounds.h"

#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Rounds of both tightening passes after the first, while the integer pass changes bounds.
constexpr int kMaxExtraRounds = 10;

// Both records, released however the propagation ends.
struct BoundsRecords {
  BbLpData lp;
  BbIpData ip;
  // The integer record was created from the LP record, so the two go in reverse order of creation.
  ~BoundsRecords() {
    bbipdata_free(&ip);
    bblpdata_free(&lp);
  }
};

// An empty map becomes null because users of the map test the pointer, and data() of an empty
// vector need not be null.
const int *or_null(const std::vector<int> &v) {
  return v.empty() ? nullptr : v.data();
}

}  // namespace

int presolve_implied_bounds(SolverModel *model, const ImpliedBoundsTols &tols, double *lower,
                            double *upper) {
  BoundsRecords r;
  ZK_CALL(bblpdata_create(model, 1, 1, &r.lp, 0, 0, 0, tols.zero_tol, 0, 0));
  int not_integral = 0;
  ZK_CALL(bbipdata_create(model, &r.lp, 0, 0, 0, tols.int_tol, 1e-9, &r.ip, 0, &not_integral));
  const int n = r.lp.col_count, m = r.lp.row_count;
  std::vector<double> work(2 * static_cast<size_t>(n) + m);
  const int *int_map = or_null(r.ip.int_map);
  int *int_lower = r.ip.int_lower.empty() ? nullptr : r.ip.int_lower.data();
  int *int_upper = r.ip.int_upper.empty() ? nullptr : r.ip.int_upper.data();
  if (!bblpdata_reset_rows_model(&r.lp, model, work.data(), 0, int_map, int_lower, int_upper))
    return ZKERR_INTERNAL_ERROR;
  // References into the record, not copies: both passes tighten these arrays in place, so each
  // round starts from the bounds the last one left.
  std::vector<double> &lo = r.lp.lower, &up = r.lp.upper;
  const BbObjectiveLimits no_objective{0, -1e30, 1e30};
  // Round 0 is the first pass, so the body runs at most 1 + 10 = 11 times.
  for (int round = 0; round <= kMaxExtraRounds; ++round) {
    int count = 0, fixed = 0;
    // A negative result ends only the loop: the bounds reached so far are still copied out and the
    // return value is 0.
    if (bblpdata_tighten_bounds(&r.lp, lo.data(), up.data(), r.lp.rhs.data(), no_objective, int_map,
                                int_lower, int_upper, tols.feas_tol, tols.zero_tol, nullptr,
                                nullptr, 0, &count) < 0)
      break;
    // Without integer columns nothing can feed a second round, so one ordinary pass is all.
    if (r.ip.int_col_count == 0) break;
    if (bblpdata_tighten_int_bounds(&r.lp, BbIntTarget{model, 1, 0}, r.ip.int_col_count,
                                    tols.int_tol, no_objective, r.ip.int_col_list.data(), int_map,
                                    int_lower, int_upper, r.lp.rhs.data(), lo.data(), up.data(),
                                    work.data(), nullptr, nullptr, &fixed) != 1)
      break;
  }
  // Reached only after the loop, so an earlier error return leaves the caller's arrays untouched.
  if (upper) std::copy(up.begin(), up.begin() + n, upper);
  if (lower) std::copy(lo.begin(), lo.begin() + n, lower);
  return 0;
}
