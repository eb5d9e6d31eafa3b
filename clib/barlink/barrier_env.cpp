// The barrier library's side of an environment: its environment, its exit routine, its version
// and the interior-point defaults, read from the library by name.
//
// The defaults are asked through a small task; without the library (or when a value cannot be
// read) the fallback values apply. A few settings are always the library's own choice, whatever
// the barrier library's defaults are.
#include "barlink/barrier_env.h"

#include "barlink/barrier_params.h"
#include "ext/barrier/barrier.h"
#include "model/solver_env.h"

namespace {

struct BarrierDefault {
  double BarrierParamBlock::*field;
  const char *barrier_name;
  double fallback;
};

constexpr BarrierDefault kBarrierDefaults[] = {
    {&BarrierParamBlock::ipm_tol_infeas, "BRT_DPAR_INTPNT_TOL_INFEAS", 1e-8},
    {&BarrierParamBlock::ipm_co_tol_infeas, "BRT_DPAR_INTPNT_CO_TOL_INFEAS", 1e-8},
    {&BarrierParamBlock::ipm_tol_path, "BRT_DPAR_INTPNT_TOL_PATH", 1e-8},
    {&BarrierParamBlock::ipm_tol_pfeas, "BRT_DPAR_INTPNT_TOL_PFEAS", 1e-10},
    {&BarrierParamBlock::ipm_co_tol_pfeas, "BRT_DPAR_INTPNT_CO_TOL_PFEAS", 1e-8},
    {&BarrierParamBlock::ipm_tol_rel_step, "BRT_DPAR_INTPNT_TOL_REL_STEP", 0.995},
    {&BarrierParamBlock::ipm_tol_psafe, "BRT_DPAR_INTPNT_TOL_PSAFE", 1.0},
    {&BarrierParamBlock::ipm_tol_dfeas, "BRT_DPAR_INTPNT_TOL_DFEAS", 1e-10},
    {&BarrierParamBlock::ipm_co_tol_dfeas, "BRT_DPAR_INTPNT_CO_TOL_DFEAS", 1e-10},
    {&BarrierParamBlock::ipm_tol_dsafe, "BRT_DPAR_INTPNT_TOL_DSAFE", 1.0},
    {&BarrierParamBlock::ipm_tol_mu_red, "BRT_DPAR_INTPNT_TOL_MU_RED", 1e-8},
    {&BarrierParamBlock::ipm_co_tol_mu_red, "BRT_DPAR_INTPNT_CO_TOL_MU_RED", 1e-8},
    {&BarrierParamBlock::ipm_basis_rel_tol_s, "BRT_DPAR_BASIS_REL_TOL_S", 1e-12},
    {&BarrierParamBlock::ipm_bi_lu_tol_rel_piv, "BRT_DPAR_SIM_LU_TOL_REL_PIV", 0.9999},
};

constexpr double kBasisTolerance = 1e-7;
constexpr int kIpmMaxIterations = 1000;
constexpr int kIpmOffColThreshold = 40;
constexpr int kIpmCheckConvexity = 1;

// A task of the barrier library that a model holds is released through this routine.
void release_barrier_task(BrtTask **task) {
  BRT_deletetask(task);
}

}  // namespace

void barlink_make_env(SolverEnv *env) {
  BRTenv_t handle = nullptr;
  BRT_makeenv(&handle, nullptr, nullptr, nullptr, nullptr);
  if (handle) {
    BRT_initenv(handle);
    BRT_putexitfunc(handle, env_barrier_exit, env);
    BRT_linkfunctoenvstream(handle, BRT_STREAM_MSG, nullptr, nullptr);
    BRT_linkfunctoenvstream(handle, BRT_STREAM_ERR, nullptr, nullptr);
  }
  env->barrier_env = handle;
  env->release_barrier_task = release_barrier_task;
}

void barlink_delete_env(SolverEnv *env) {
  BRT_deleteenv(&env->barrier_env);
}

void env_barrier_exit(void *handle, const char *file, int line, const char *message) {
  auto *env = static_cast<SolverEnv *>(handle);
  if (!env) return;
  if (env->exit_cb) {
    env->exit_cb(env->exit_cb_data, file, line, message);
    return;
  }
  // The library never ends the process: the barrier layer fails the call it was in, and the
  // notice goes to the environment's log routine when one is installed.
  if (env->log_cb) {
    env->log_cb(env, "\nFatal error in BARRIER method ", env->log_cb_data);
    env->log_cb(env, "\nContact your system provider ", env->log_cb_data);
  }
}

void barlink_version(int *major, int *minor, int *build, int *revision) {
  BRT_getversion(major, minor, build, revision);
}

int env_get_barrier_defaults(SolverEnv *env, BarrierParamBlock *block) {
  BRTtask_t task = nullptr;
  if (env->barrier_env) BRT_maketask(env->barrier_env, 1, 1, &task);
  for (const BarrierDefault &d : kBarrierDefaults) {
    double value = d.fallback;
    if (task && BRT_getnadouparam(task, d.barrier_name, &value) != BRT_RES_OK) value = d.fallback;
    block->*d.field = value;
  }
  BRT_deletetask(&task);
  block->ipm_basis_tol_s = kBasisTolerance;
  block->ipm_basis_tol_x = kBasisTolerance;
  block->ipm_max_iterations = kIpmMaxIterations;
  block->ipm_off_col_trh = kIpmOffColThreshold;
  block->ipm_check_convexity = kIpmCheckConvexity;
  return 0;
}
