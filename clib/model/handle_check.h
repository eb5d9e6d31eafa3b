// The one check every export makes of the handle it is given: NULL, a deleted record and a
// record of another kind (or not ours at all) are refused alike, so that the export answers an
// error code instead of reading foreign memory as a model or an environment.
#ifndef MODEL_HANDLE_CHECK_H
#define MODEL_HANDLE_CHECK_H

#include <cstddef>
#include <type_traits>

#include "core/handle_magic.h"
#include "model/solver_env.h"
#include "model/solver_model.h"

// The magic word is the record's first bytes, so that handle_has_magic reads the same word
// through an untyped handle. Checked where the layout makes offsets meaningful.
template <class Record>
constexpr bool magic_comes_first() {
  if constexpr (std::is_standard_layout_v<Record>)
    return offsetof(Record, magic) == 0;
  else
    return true;
}
static_assert(magic_comes_first<SolverEnv>(), "the magic word starts the environment record");
// The model record is made of sub-records: its magic word starts the first of them.
static_assert(magic_comes_first<ModelIdentity>(), "the magic word starts the model record");

inline bool env_is_valid(const SolverEnv *env) {
  return env != nullptr && env->magic == kEnvMagic;
}

inline bool model_is_valid(const SolverModel *model) {
  return model != nullptr && model->magic == kModelMagic;
}

#endif
