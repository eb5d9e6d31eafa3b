// The bytes of a model's parameter blocks and its time limit, so that a test can show that a
// solve gave the caller's settings back exactly as they were.
#ifndef TESTS_SUPPORT_PARAM_BLOCK_BYTES_H
#define TESTS_SUPPORT_PARAM_BLOCK_BYTES_H

#include <cstring>
#include <vector>

#include "barlink/barrier_params.h"
#include "core/param_blocks.h"
#include "global/global_params.h"
#include "iis/iis_params.h"
#include "mip/context/mip_params.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"

struct ParamBlockBytes {
  std::vector<unsigned char> bytes;

  bool operator==(const ParamBlockBytes &) const = default;
};

// Copied by hand: GCC 12 at -O3 takes a range insert from one block for a read past another
// (-Warray-bounds).
inline void append_bytes(std::vector<unsigned char> *out, const void *block, size_t size) {
  const size_t at = out->size();
  out->resize(at + size);
  std::memcpy(out->data() + at, block, size);
}

// Every block the model holds and its time limit, in one string of bytes.
inline ParamBlockBytes param_block_bytes(const SolverModel *model) {
  ParamBlockBytes b;
  append_bytes(&b.bytes, model->lp_params, sizeof(LpParamBlock));
  append_bytes(&b.bytes, model->simplex_params, sizeof(SimplexParamBlock));
  append_bytes(&b.bytes, model->barrier_params, sizeof(BarrierParamBlock));
  append_bytes(&b.bytes, model->mip_params, sizeof(MipParamBlock));
  append_bytes(&b.bytes, model->nlp_params, sizeof(NlpParamBlock));
  append_bytes(&b.bytes, model->gop_params, sizeof(GopParamBlock));
  append_bytes(&b.bytes, model->iis_params, sizeof(IisParamBlock));
  append_bytes(&b.bytes, model->time_limit, sizeof(double));
  return b;
}

// The blocks themselves, not copies put in their place, are where the model points.
struct ParamBlockPlaces {
  const void *lp, *simplex, *barrier, *mip, *nlp, *gop, *iis, *time_limit;
  bool operator==(const ParamBlockPlaces &) const = default;
};

inline ParamBlockPlaces param_block_places(const SolverModel *model) {
  return {model->lp_params,  model->simplex_params, model->barrier_params, model->mip_params,
          model->nlp_params, model->gop_params,     model->iis_params,     model->time_limit};
}

#endif
