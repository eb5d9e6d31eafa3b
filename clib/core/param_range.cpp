/*
 * param_range.cpp: the range queries of the parameters.
 *
 * They answer from the reported ranges of the parameter rows, which need no environment: the
 * handle is only tested for presence. The set operations apply their own rules, so a reported
 * range is a guide for callers, not the check itself.
 */
#include "core/error_path.h"
#include "core/handle_magic.h"
#include "core/param_table.h"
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
