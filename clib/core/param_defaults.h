// The default values of the general parameter blocks, and the initialisers that make an
// environment's blocks from them. Each initialiser allocates one block with every field at its
// default and stores it through its last argument; it returns 0, or 2001 with NULL stored when the
// block cannot be allocated. The caller owns the block and frees it with free().
#ifndef CORE_PARAM_DEFAULTS_H
#define CORE_PARAM_DEFAULTS_H

#include <cstring>

#include "core/alloc.h"
#include "core/param_blocks.h"
#include "zunka.h"

// A new block holding `defaults`, for the initialisers here and beside the solvers.
template <typename Block>
int param_block_make(const Block &defaults, Block **block) {
  if (mem_calloc_record(block) != 0) return ZKERR_OUT_OF_MEMORY;
  std::memcpy(*block, &defaults, sizeof(Block));
  return 0;
}

extern const LpParamBlock kLpParamDefaults;
extern const EnvParamBlock kEnvParamDefaults;

// The LP block.
int lp_create_param_block(LpParamBlock **block);

#endif
