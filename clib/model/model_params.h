// ModelParams: the model's private parameter copies, never empty while the model is live, and
// the model-level settings that the parameter access reads beside them.
#ifndef MODEL_MODEL_PARAMS_H
#define MODEL_MODEL_PARAMS_H

#include <cstdint>

#include "core/param_blocks.h"

// Declared beside their solvers (simplex/simplex_params.h, barlink/barrier_params.h,
// nlp/nlp_params.h, global/global_params.h, iis/iis_params.h) or, for the MIP block that the solve
// request carries, in core/mip_param_block.h; only those and the index name their fields.
struct SimplexParamBlock;
struct BarrierParamBlock;
struct NlpParamBlock;
struct MipParamBlock;
struct GopParamBlock;
struct IisParamBlock;

struct ModelParams {
  double *time_limit;  // seconds, -1 for none
  LpParamBlock *lp_params;
  SimplexParamBlock *simplex_params;
  BarrierParamBlock *barrier_params;
  MipParamBlock *mip_params;
  NlpParamBlock *nlp_params;
  GopParamBlock *gop_params;
  IisParamBlock *iis_params;
  int32_t sol_report_style;
  int32_t instruct_loadtype;
  // While a solve runs on copies of the blocks (dispatch/solve_request.h): the caller's own
  // blocks, which the exported parameter functions read and write, so that a caller's program
  // (a callback among them) sees its settings and keeps what it sets; null otherwise.
  const ModelParams *caller_params;
};

#endif
