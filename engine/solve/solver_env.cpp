// CREATEZUNKA and DELETEZUNKA (see solver_env.h).
#include "engine/solve/solver_env.h"

#include "engine/core/solver_calls.h"
#include "engine/solve/kbest_run.h"

int32_t CREATEZUNKA(TPOTYPE *tpo) {
  DELETEZUNKA(tpo);
  int32_t error = 0;
  tpo->SOLVENV = ZKcreateEnvProdCodeZ(&error, nullptr, nullptr, nullptr);
  if (error != 0) tpo->SOLVENV = nullptr;
  return tpo->SOLVENV != nullptr ? 1 : 0;
}

int32_t DELETEZUNKA(TPOTYPE *tpo) {
  releaseKBestSolutions(tpo);
  // The environment owns the model, which goes with it.
  tpo->SOLVMODEL = nullptr;
  if (tpo->SOLVENV == nullptr) return 0;
  const bool deleted = ZKdeleteEnvZ(&tpo->SOLVENV) == 0;
  tpo->SOLVENV = nullptr;
  return deleted ? 1 : 0;
}
