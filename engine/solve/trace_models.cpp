// The debug copies of the loaded model (see trace_models.h).
#include "engine/solve/trace_models.h"

#include <string>

#include "engine/core/cfile.h"
#include "engine/core/solver_calls.h"

// The library's answers are dropped, so one refused format stops neither the next one nor the
// solve.
void writeTraceModels(TPOTYPE *tpo) {
  if (tpo->TRACELVL < 1) return;
  const int32_t fixed_format = 1;
  ZKwriteMPSFileZ(&tpo->SOLVMODEL, rootFolderFile("tarpo.mps").c_str(), &fixed_format);
  ZKwriteZUNKAFileZ(&tpo->SOLVMODEL, rootFolderFile("tarpo.ztx").c_str());
  ZKwriteMPIFileZ(&tpo->SOLVMODEL, rootFolderFile("tarpo.mpi").c_str());
}
