// The linear tightening over a box given as arrays, shared by the sweeps and the objective cutoff.
#include "global/consprop_linear.h"

#include <algorithm>

#include "global/consprop_interval.h"
#include "global/gop_box.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"

namespace {

constexpr double kInf = 1e30;

// Which sides of "expression, type" bound the expression: at most 0, at least 0.
bool bounds_above(char type) {
  return type == 'L' || type == 'E';
}
bool bounds_below(char type) {
  return type == 'G' || type == 'E';
}

}  // namespace

int consprop_row_interval(SolverModel *relax, const LinearBox &box, int program, int row,
                          double *lo, double *hi) {
  *lo = -kInf;
  *hi = kInf;
  return executenlp_run(relax, 3, program, row, 0, 0, 0, box.start, box.lower, box.upper, nullptr,
                        nullptr, lo, hi);
}

// For 2x + y - 10 of type 'L' with y in [4, 6], the rest is [-6, -4], so x is at most 6 / 2 = 3.
// The smallest rest is used because it leaves x the most room; a negative coefficient turns the
// upper bound into a lower one.
int consprop_tighten_linear(SolverModel *relax, const LinearBox &box, int program, int row,
                            char type, int j, double a, double shift, const LinearTightening &how) {
  const double start = box.start[j], lo = box.lower[j], hi = box.upper[j];
  // With j at 0 the row evaluates to its rest alone. This changes the caller's arrays, so they are
  // restored before the return code is looked at.
  box.start[j] = box.lower[j] = box.upper[j] = 0;
  double rl = 0, rh = 0;
  const int rc = consprop_row_interval(relax, box, program, row, &rl, &rh);
  box.start[j] = start;
  box.lower[j] = lo;
  box.upper[j] = hi;
  if (rc) return rc;
  rl -= shift;
  rh -= shift;
  double nl = lo, nu = hi;
  // An unbounded side of the rest says nothing.
  if (bounds_above(type) && rl > -kInf) {
    if (a > 0) nu = std::min(hi, consprop_round_up(-rl / a));
    if (a < 0) nl = std::max(lo, consprop_round_down(-rl / a));
  }
  if (bounds_below(type) && rh < kInf) {
    if (a > 0) nl = std::max(lo, consprop_round_down(-rh / a));
    if (a < 0) nu = std::min(hi, consprop_round_up(-rh / a));
  }
  if (nu < nl && gopbbman_reldiff(2, nu, nl, how.snap_tol) >= -how.snap_tol) nu = nl;
  if (how.round_integers && gopbbman_round_int_bounds(nl, nu, &nl, &nu, box.types[j]))
    return kIntervalEmpty;
  if (nu < nl) return kIntervalEmpty;
  // Stored only after all the tests, so an infeasible result leaves j's old bounds in the box.
  box.lower[j] = nl;
  box.upper[j] = nu;
  return 0;
}

// The flag is never cleared here, so it must start false. Minimizing with cutoff 5, [2, 9] returns
// true, [6, 9] returns true and sets the flag, and [1, 4] returns false.
bool consprop_cutoff_test(int sense, double lo, double hi, double cutoff, bool *infeasible) {
  if (sense == 1) {
    if (lo > cutoff) *infeasible = true;
    return hi > cutoff;
  }
  if (hi < cutoff) *infeasible = true;
  return lo < cutoff;
}
