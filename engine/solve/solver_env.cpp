// DELETEZUNKA (see solver_env.h).
#include "engine/solve/solver_env.h"

#include "zunka.h"

void DELETEZUNKA(TPOTYPE *tpo) {
  auto *env = static_cast<SolverEnv *>(tpo->SOLVENV);
  if (env != nullptr) ZKdeleteEnv(&env);
  tpo->SOLVENV = nullptr;
  // The environment owned the model, which went with it.
  tpo->SOLVMODEL = nullptr;
}
