// The solution store's column rule and the incumbent store (see solution_store.h).
#include "engine/solve/solution_store.h"

#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"

int32_t solverColumnOf(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  const int32_t c = variablePosition(work, tpo, j) - tpo->GENOFFSET;
  return c >= 1 && c <= tpo->NGENCOLS ? c : 0;
}

void STOREINCUMBENT(WORKAREA *work, TPOTYPE *tpo, const double *primal) {
  if (primal == nullptr || tpo->VARPRIMAL == 0) return;
  for (int32_t j = 1; j <= tpo->NVARS; ++j) {
    if (const int32_t c = solverColumnOf(work, tpo, j); c > 0) {
      putBlkDbl(work, tpo, tpo->VARPRIMAL, j, primal[c - 1]);
    }
  }
}
