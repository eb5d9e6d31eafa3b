// The interior-point defaults of an environment, read from the barrier library by name.
//
// The library is asked through a small task; without the library (or when a value cannot be
// read) the fallback values apply. A few settings are always the library's own choice, whatever
// the barrier library's defaults are.
#include "core/param_blocks.h"
#include "ext/barrier/barrier.h"
#include "model/solver_env.h"

namespace {

struct BarrierDefault {
  double LpParamBlock::*field;
  const char *barrier_name;
  double fallback;
};

constexpr BarrierDefault kBarrierDefaults[] = {
    {&LpParamBlock::ipm_tol_infeas, "BRT_DPAR_INTPNT_TOL_INFEAS", 1e-8},
    {&LpParamBlock::ipm_co_tol_infeas, "BRT_DPAR_INTPNT_CO_TOL_INFEAS", 1e-8},
    {&LpParamBlock::ipm_tol_path, "BRT_DPAR_INTPNT_TOL_PATH", 1e-8},
    {&LpParamBlock::ipm_tol_pfeas, "BRT_DPAR_INTPNT_TOL_PFEAS", 1e-10},
    {&LpParamBlock::ipm_co_tol_pfeas, "BRT_DPAR_INTPNT_CO_TOL_PFEAS", 1e-8},
    {&LpParamBlock::ipm_tol_rel_step, "BRT_DPAR_INTPNT_TOL_REL_STEP", 0.995},
    {&LpParamBlock::ipm_tol_psafe, "BRT_DPAR_INTPNT_TOL_PSAFE", 1.0},
    {&LpParamBlock::ipm_tol_dfeas, "BRT_DPAR_INTPNT_TOL_DFEAS", 1e-10},
    {&LpParamBlock::ipm_co_tol_dfeas, "BRT_DPAR_INTPNT_CO_TOL_DFEAS", 1e-10},
    {&LpParamBlock::ipm_tol_dsafe, "BRT_DPAR_INTPNT_TOL_DSAFE", 1.0},
    {&LpParamBlock::ipm_tol_mu_red, "BRT_DPAR_INTPNT_TOL_MU_RED", 1e-8},
    {&LpParamBlock::ipm_co_tol_mu_red, "BRT_DPAR_INTPNT_CO_TOL_MU_RED", 1e-8},
    {&LpParamBlock::ipm_basis_rel_tol_s, "BRT_DPAR_BASIS_REL_TOL_S", 1e-12},
    {&LpParamBlock::ipm_bi_lu_tol_rel_piv, "BRT_DPAR_SIM_LU_TOL_REL_PIV", 0.9999},
};

constexpr double kBasisTolerance = 1e-7;
constexpr int kIpmMaxIterations = 1000;
constexpr int kIpmOffColThreshold = 40;
constexpr int kIpmCheckConvexity = 1;

}  // namespace

int env_get_barrier_defaults(SolverEnv *env, LpParamBlock *block) {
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
