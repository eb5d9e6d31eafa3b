// ModelSolutions: the status words of a model and the result records it owns (solutions and
// analysis records), made and freed by solution_records.h.
#ifndef MODEL_MODEL_SOLUTIONS_H
#define MODEL_MODEL_SOLUTIONS_H

#include <cstdint>

#include "model/solution_records.h"

// Model status word: no data loaded, and data loaded or changed since.
constexpr int32_t kModelStatusNoData = 13;
constexpr int32_t kModelStatusLoaded = 14;

struct ModelSolutions {
  int32_t last_solve_error;
  int32_t status;
  LpSolution *lp_solution;
  MipSolution *mip_solution;
  GopSolution *gop_solution;
  BlockStructure *block_structure;
  int32_t block_index;
  IisResult *iis_result;
  IusResult *ius_result;
  JavaHandles *java_handles;
};

#endif
