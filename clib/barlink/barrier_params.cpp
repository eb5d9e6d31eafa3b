// Default values of the barrier route's parameters: the barrier solver 4 and one thread; the
// environment fills the tolerances and limits from the barrier library.
#include "barlink/barrier_params.h"

#include "core/param_defaults.h"

const BarrierParamBlock kBarrierParamDefaults = {
    .barrier_solver = 4,
    .ipm_tol_infeas = 0,
    .ipm_co_tol_infeas = 0,
    .ipm_tol_path = 0,
    .ipm_co_tol_pfeas = 0,
    .ipm_tol_pfeas = 0,
    .ipm_tol_rel_step = 0,
    .ipm_tol_psafe = 0,
    .ipm_tol_dfeas = 0,
    .ipm_co_tol_dfeas = 0,
    .ipm_tol_dsafe = 0,
    .ipm_tol_mu_red = 0,
    .ipm_co_tol_mu_red = 0,
    .ipm_basis_rel_tol_s = 0,
    .ipm_basis_tol_s = 0,
    .ipm_basis_tol_x = 0,
    .ipm_bi_lu_tol_rel_piv = 0,
    .ipm_num_threads = 1,
    .ipm_max_iterations = 0,
    .ipm_off_col_trh = 0,
    .ipm_check_convexity = 0,
};

int barrier_create_param_block(BarrierParamBlock **block) {
  return param_block_make(kBarrierParamDefaults, block);
}
