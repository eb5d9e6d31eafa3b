/*
 * param_queries.cpp: the exports that answer from the parameter index before they look at a
 * handle: the range and description queries, and the typed environment operations.
 *
 * The range and description queries need no environment: the handle is only tested for
 * presence. The set operations apply their own rules, so a reported range is a guide for
 * callers, not the check itself. The typed environment operations refuse an id of the other
 * kind whatever the handle is, so they ask the index here, where it stands without one.
 */
#include <cstring>

#include "api/param_index.h"
#include "core/error_path.h"
#include "core/handle_magic.h"
#include "model/param_access.h"
#include "zunka.h"

extern "C" ZK_API int ZKgetIntParameterRange(void *handle, int id, int *lo, int *hi) {
  return zk_boundary([&]() -> int {
    if (lo != nullptr) *lo = 0;
    if (hi != nullptr) *hi = 0;
    if (!param_is_int_id(id)) return 0;
    if (!handle_is_valid(handle)) return ZKERR_NULL_POINTER;
    const ParamRange &range = param_find(id)->range;
    if (!range.present) return ZKERR_INTERNAL_ERROR;
    if (lo != nullptr) *lo = static_cast<int>(range.lo);
    if (hi != nullptr) *hi = static_cast<int>(range.hi);
    return 0;
  });
}

extern "C" ZK_API int ZKgetDouParameterRange(void *handle, int id, double *lo, double *hi) {
  return zk_boundary([&]() -> int {
    if (!param_is_double_id(id)) return 0;
    if (!handle_is_valid(handle)) return ZKERR_NULL_POINTER;
    const ParamRange &range = param_find(id)->range;
    if (!range.present) return ZKERR_INTERNAL_ERROR;
    if (lo != nullptr) *lo = range.lo;
    if (hi != nullptr) *hi = range.hi;
    return 0;
  });
}

extern "C" ZK_API int ZKgetParamDescription(void *handle, int id, char *text) {
  return zk_boundary([&]() -> int {
    if (!handle_is_valid(handle) || text == nullptr) return ZKERR_NULL_POINTER;
    const char *found = nullptr;
    for (const ParamDescriptor *d = ParamTable.data(); d->id != 0; ++d) {
      if (d->id == id) {
        found = d->description;
        break;
      }
    }
    std::strcpy(text, found != nullptr && found[0] != '\0' ? found : "NULL");
    return 0;
  });
}

extern "C" ZK_API int ZKsetEnvIntParameter(SolverEnv *env, int id, int value) {
  return zk_boundary([&]() -> int {
    if (!param_is_int_id(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
    return env_set_int_param(env, id, value);
  });
}

extern "C" ZK_API int ZKsetEnvDouParameter(SolverEnv *env, int id, double value) {
  return zk_boundary([&]() -> int {
    if (!param_is_double_id(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
    return env_set_double_param(env, id, value);
  });
}

extern "C" ZK_API int ZKgetEnvIntParameter(SolverEnv *env, int id, int *value) {
  return zk_boundary([&]() -> int {
    if (!param_is_int_id(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
    return env_get_int_param(env, id, value);
  });
}

extern "C" ZK_API int ZKgetEnvDouParameter(SolverEnv *env, int id, double *value) {
  return zk_boundary([&]() -> int {
    if (!param_is_double_id(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
    return env_get_double_param(env, id, value);
  });
}
