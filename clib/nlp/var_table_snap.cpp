// Start values kept inside the variable table's bounds (see var_table_snap.h).
#include "nlp/var_table_snap.h"

#include <cmath>
#include <cstdlib>

#include "model/nlp_code.h"
#include "model/solver_model.h"

namespace {

// Creates the start array when it is absent, then passes each start value through one rule that
// snaps, moves or keeps it according to its bounds.
constexpr double kPointSnap = 1e-10;
constexpr double kInfinity = 1e30;

// Where a start value outside [lo, hi] goes.
double inside_value(double lo, double hi, double passed) {
  if (lo > -kInfinity && hi < kInfinity) return 0.5 * (lo + hi);
  return passed;
}

double snapped_start(double x, double lo, double hi) {
  // Snapping comes before the range tests: with bounds 0 and 10, -5e-11 becomes 0 rather than the
  // midpoint 5.
  if (std::fabs(x - lo) <= kPointSnap) return lo;
  if (std::fabs(x - hi) <= kPointSnap) return hi;
  if (x < lo) return inside_value(lo, hi, lo);
  if (x > hi) return inside_value(lo, hi, hi);
  // A NaN fails every comparison above and is caught here.
  if (x != x) return inside_value(lo, hi, lo > -kInfinity ? lo : (hi < kInfinity ? hi : 0));
  return x;
}

}  // namespace

int gopbbman_snap_relax_point(SolverModel *model) {
  NlpVarTable &vars = model->nlp_code->vars;
  if (!vars.start && vars.capacity > 0) {
    vars.start = static_cast<double *>(std::calloc(vars.capacity, sizeof(double)));
    if (!vars.start) return ZKERR_OUT_OF_MEMORY;
    // A column with only a lower bound 3 gets 0 here, and the loop below lifts it to 3.
    for (int j = 0; j < vars.count; ++j)
      vars.start[j] = inside_value(vars.lower[j], vars.upper[j], 0);
  }
  for (int j = 0; j < vars.count; ++j)
    vars.start[j] = snapped_start(vars.start[j], vars.lower[j], vars.upper[j]);
  return 0;
}
