// Equation solving in the global branch and bound (see gop_equations.h).
#include "global/gop_equations.h"

#include <algorithm>
#include <cmath>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {
constexpr int kIntervalMode = 3;
constexpr int kObjectiveProgram = 0;
}  // namespace

int gopbbman_objective_interval(SolverModel *model, double *lo, double *hi) {
  *lo = -1e30;
  *hi = 1e30;
  if (!model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  const NlpVarTable &vars = model->nlp_code->vars;
  double value = 0;
  return executenlp_run(model, kIntervalMode, kObjectiveProgram, 0, 0, 0, 0, vars.start, vars.lower,
                        vars.upper, &value, nullptr, lo, hi);
}

int gopbbman_objective_is_zero(double lo, double hi, double flttol, double boxtol) {
  if (std::isnan(lo) || std::isnan(hi)) return 0;
  const double spread = std::fabs(gopbbman_reldiff(2, hi, lo, flttol));
  return spread <= flttol && std::max(std::fabs(lo), std::fabs(hi)) <= boxtol;
}

int gopbbman_objective_is_constant_zero(SolverModel *model, double flttol, double boxtol) {
  double lo = 0, hi = 0;
  if (gopbbman_objective_interval(model, &lo, &hi) != 0) return 0;
  return gopbbman_objective_is_zero(lo, hi, flttol, boxtol);
}
