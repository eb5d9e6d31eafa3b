// DELETEZUNKA (see solver_env.h).
#include "engine/solve/solver_env.h"

#include "engine/core/solver_calls.h"

void DELETEZUNKA(TPOTYPE *tpo) {
  if (tpo->SOLVENV != nullptr) ZKdeleteEnvZ(&tpo->SOLVENV);
  tpo->SOLVENV = nullptr;
  // The environment owned the model, which went with it.
  tpo->SOLVMODEL = nullptr;
}
