// ModelNames: the names a SolverModel holds (title parts of the file sections, rows, columns,
// cones and stages), their hash tables, and the file a model was read from.
#ifndef MODEL_MODEL_NAMES_H
#define MODEL_MODEL_NAMES_H

#include <cstdint>

#include "core/hashtabl.h"

// Room of the file name and folder of the file a model was read from.
constexpr int kSourcePathSize = 255;

struct ModelNames {
  char *obj_name;
  char *rhs_name;
  char *range_name;
  char *bound_name;
  int32_t conname_capacity;
  int32_t varname_capacity;
  int32_t *conname_offsets;
  char **conname_ptrs;
  char *conname_text;
  int32_t *varname_offsets;
  char **varname_ptrs;
  char *varname_text;
  int32_t *conename_offsets;
  char **conename_ptrs;
  char *conename_text;
  NameHashTable var_hash;
  int32_t var_hash_built;
  NameHashTable con_hash;
  int32_t con_hash_built;
  NameHashTable cone_hash;
  int32_t cone_hash_built;
  int32_t num_stage_names;
  char **stagename_ptrs;
  char *stagename_text;
  int32_t *stagename_offsets;
  int32_t stagename_read_count;
  NameHashTable stage_hash;
  char source_file[kSourcePathSize];
  char source_folder[kSourcePathSize];
};

#endif
