// The choice of the solver (see solver_choice.h).
#include "engine/solve/solver_choice.h"
#include "engine/generator/model_stats.h"

namespace {

// Picks a solver kind from the generated model's counts and the GLOBAL and MULTIS settings, then
// translates a kind into a subproblem method. Both steps only read the state record, so storing
// the result is left to the caller.
constexpr int32_t kSmallModelVariables = 5;

}  // namespace

bool isQuadraticClass(const TPOTYPE *tpo) {
  return tpo->MODSTAT[kStatClass] >= 4 && tpo->MODSTAT[kStatClass] <= 6;
}

int32_t chooseSolverKind(const TPOTYPE *tpo) {
  const bool integer = tpo->NGENINT > 0;
  const int32_t kind = integer ? kSolverInteger : kSolverContinuous;
  if (tpo->NGENNLVARS <= 0) return kind;
  if (tpo->GLOBAL >= 1) return kSolverGlobal;
  if (tpo->MULTIS > 1) return integer ? kSolverInteger : kSolverMultistart;
  // Five variables outside classes 4 to 6 give multistart; six keep the continuous solver.
  if (tpo->MULTIS == 0 && !integer && tpo->NGENVARS <= kSmallModelVariables &&
      !isQuadraticClass(tpo)) {
    return kSolverMultistart;
  }
  return kind;
}

int32_t stochasticSubproblemMethod(const TPOTYPE *tpo, int32_t kind) {
  switch (kind) {
    case kSolverGlobal:
      return 7;
    case kSolverMultistart:
      return 6;
    case kSolverContinuous:
      return tpo->NGENNLVARS > 0 ? 4 : tpo->SOLVEL;
    default:
      return 0;
  }
}
