// Tasks of the interior-point layer and their double parameters, read by name.
#include <cstring>

#include "ext/barrier/barrier_internal.h"

namespace barrier {
namespace {

struct DouParam {
  const char *name;
  double value;
};

// The layer's defaults: tolerances of the interior-point method, of its conic variant, of the
// basis identification after it and of the LU factorization of the simplex it hands over to.
constexpr DouParam kDouParams[kNumDouParams] = {
    {"BRT_DPAR_INTPNT_TOL_INFEAS", 1e-8},   {"BRT_DPAR_INTPNT_CO_TOL_INFEAS", 1e-8},
    {"BRT_DPAR_INTPNT_TOL_PATH", 1e-8},     {"BRT_DPAR_INTPNT_TOL_PFEAS", 1e-8},
    {"BRT_DPAR_INTPNT_CO_TOL_PFEAS", 1e-8}, {"BRT_DPAR_INTPNT_TOL_REL_STEP", 0.9999},
    {"BRT_DPAR_INTPNT_TOL_PSAFE", 1.0},     {"BRT_DPAR_INTPNT_TOL_DFEAS", 1e-8},
    {"BRT_DPAR_INTPNT_CO_TOL_DFEAS", 1e-8}, {"BRT_DPAR_INTPNT_TOL_DSAFE", 1.0},
    {"BRT_DPAR_INTPNT_TOL_MU_RED", 1e-16},  {"BRT_DPAR_INTPNT_CO_TOL_MU_RED", 1e-8},
    {"BRT_DPAR_BASIS_REL_TOL_S", 1e-12},    {"BRT_DPAR_BASIS_TOL_S", 1e-6},
    {"BRT_DPAR_BASIS_TOL_X", 1e-6},         {"BRT_DPAR_SIM_LU_TOL_REL_PIV", 0.01},
};

}  // namespace

int dou_param_index(const char *name) {
  for (int i = 0; i < kNumDouParams; ++i)
    if (std::strcmp(kDouParams[i].name, name) == 0) return i;
  return -1;
}

double dou_param_default(int index) {
  return kDouParams[index].value;
}

}  // namespace barrier

BRTrescodee BRT_maketask(BRTenv_t env, int maxnumcon, int maxnumvar, BRTtask_t *task) {
  if (!task) return BRT_RES_ERR_NULL_POINTER;
  *task = nullptr;
  if (!env) return BRT_RES_ERR_NULL_ENV;
  if (!env->initialised) return BRT_RES_ERR_ENV_NOT_INIT;
  if (maxnumcon < 0 || maxnumvar < 0) return BRT_RES_ERR_INDEX;
  auto *made = static_cast<BrtTask *>(barrier::allocate(env->alloc, sizeof(BrtTask)));
  if (!made) return BRT_RES_ERR_SPACE;
  made->alloc = env->alloc;
  made->max_num_con = maxnumcon;
  made->max_num_var = maxnumvar;
  for (int i = 0; i < barrier::kNumDouParams; ++i)
    made->dou_params[i] = barrier::dou_param_default(i);
  *task = made;
  return BRT_RES_OK;
}

BRTrescodee BRT_deletetask(BRTtask_t *task) {
  if (!task || !*task) return BRT_RES_OK;
  barrier::Allocator alloc = (*task)->alloc;
  barrier::release(alloc, *task);
  *task = nullptr;
  return BRT_RES_OK;
}

BRTrescodee BRT_getnadouparam(BRTtask_t task, const char *paramname, double *parvalue) {
  if (!task) return BRT_RES_ERR_NULL_TASK;
  if (!paramname || !parvalue) return BRT_RES_ERR_NULL_POINTER;
  int index = barrier::dou_param_index(paramname);
  if (index < 0) return BRT_RES_ERR_PARAM_NAME;
  *parvalue = task->dou_params[index];
  return BRT_RES_OK;
}
