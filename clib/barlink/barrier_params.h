// The parameters of the barrier route: the barrier solver's choice (33), the interior-point
// tolerances, limits and threads (150-169). Their block, its defaults and the rows that the
// parameter index (api/param_index.cpp) joins into the table of every id. A new parameter of
// the barrier is a field here, its default in barrier_params.cpp, its row below and its id in
// the index's public order.
//
// The barrier solution type (56), which the model's solution queries read, stays in the LP
// block (core/param_blocks.h).
#ifndef BARLINK_BARRIER_PARAMS_H
#define BARLINK_BARRIER_PARAMS_H

#include <cstdint>

#include "core/param_rows.h"

/* Settings of the barrier route. */
struct BarrierParamBlock {
  int32_t barrier_solver;       /* 33 */
  double ipm_tol_infeas;        /* 150 */
  double ipm_co_tol_infeas;     /* 162 */
  double ipm_tol_path;          /* 151 */
  double ipm_co_tol_pfeas;      /* 163 */
  double ipm_tol_pfeas;         /* 152 */
  double ipm_tol_rel_step;      /* 153 */
  double ipm_tol_psafe;         /* 154 */
  double ipm_tol_dfeas;         /* 155 */
  double ipm_co_tol_dfeas;      /* 164 */
  double ipm_tol_dsafe;         /* 156 */
  double ipm_tol_mu_red;        /* 157 */
  double ipm_co_tol_mu_red;     /* 165 */
  double ipm_basis_rel_tol_s;   /* 158 */
  double ipm_basis_tol_s;       /* 159 */
  double ipm_basis_tol_x;       /* 160 */
  double ipm_bi_lu_tol_rel_piv; /* 161 */
  int32_t ipm_num_threads;      /* 168 */
  int32_t ipm_max_iterations;   /* 166 */
  int32_t ipm_off_col_trh;      /* 167 */
  int32_t ipm_check_convexity;  /* 169 */
};

extern const BarrierParamBlock kBarrierParamDefaults;

// A new block holding the defaults; the interior-point tolerances (150-165), 166, 167 and 169 are
// left for the environment to fill from the barrier library (env_get_barrier_defaults). Returns
// 0, or 2001 with NULL stored. The caller owns the block and frees it with free().
int barrier_create_param_block(BarrierParamBlock **block);

namespace param_rows {

#define BAR(f) ZK_PARAM_FIELD(ParamHolder::kBarrier, BarrierParamBlock, f)

// clang-format off
inline constexpr ParamEntry kBarrierParamRows[] = {
    Int(33, "ZK_IPARAM_BARRIER_SOLVER", nullptr,
        BAR(barrier_solver), Between(4, 7), Range(4, 7)),
    Dbl(150, "ZK_DPARAM_IPM_TOL_INFEAS", nullptr,
        BAR(ipm_tol_infeas), Above(0), Range(0, 1e30)),
    Dbl(162, "ZK_DPARAM_IPM_CO_TOL_INFEAS", "Using barrier conic infeasibility tolerance",
        BAR(ipm_co_tol_infeas), Above(0), Range(0, 1e30)),
    Dbl(151, "ZK_DPARAM_IPM_TOL_PATH", nullptr,
        BAR(ipm_tol_path), Open(0, 0.5), Range(1e-32, 0.499999999999999)),
    Dbl(152, "ZK_DPARAM_IPM_TOL_PFEAS", nullptr,
        BAR(ipm_tol_pfeas), Above(0), Range(1e-32, 1e30)),
    Dbl(163, "ZK_DPARAM_IPM_CO_TOL_PFEAS", "Using barrier conic primal feasibility tolerance",
        BAR(ipm_co_tol_pfeas), Above(0), Range(1e-32, 1e30)),
    Dbl(153, "ZK_DPARAM_IPM_TOL_REL_STEP", nullptr,
        BAR(ipm_tol_rel_step), Open(0, 0.999999), Range(1e-32, 0.999999)),
    Dbl(154, "ZK_DPARAM_IPM_TOL_PSAFE", nullptr,
        BAR(ipm_tol_psafe), Above(0.01), Range(0.01, 1e30)),
    Dbl(155, "ZK_DPARAM_IPM_TOL_DFEAS", nullptr,
        BAR(ipm_tol_dfeas), Above(0), Range(1e-32, 1e30)),
    Dbl(164, "ZK_DPARAM_IPM_CO_TOL_DFEAS", "Using barrier conic dual feasibility tolerance",
        BAR(ipm_co_tol_dfeas), Above(0), Range(1e-32, 1e30)),
    Dbl(156, "ZK_DPARAM_IPM_TOL_DSAFE", nullptr,
        BAR(ipm_tol_dsafe), AtLeast(0.0001), Range(0.0001, 1e30)),
    Dbl(157, "ZK_DPARAM_IPM_TOL_MU_RED", nullptr,
        BAR(ipm_tol_mu_red), Above(0), Range(1e-32, 1e30)),
    Dbl(165, "ZK_DPARAM_IPM_CO_TOL_MU_RED",
        "Using barrier conic complementarity reduction tolerance",
        BAR(ipm_co_tol_mu_red), Above(0), Range(1e-32, 1e30)),
    Dbl(158, "ZK_DPARAM_IPM_BASIS_REL_TOL_S", nullptr,
        BAR(ipm_basis_rel_tol_s), Above(0), Range(1e-32, 1e30)),
    Dbl(159, "ZK_DPARAM_IPM_BASIS_TOL_S", nullptr,
        BAR(ipm_basis_tol_s), Above(0), Range(1e-32, 1e30)),
    Dbl(160, "ZK_DPARAM_IPM_BASIS_TOL_X", nullptr,
        BAR(ipm_basis_tol_x), Above(0), Range(1e-32, 1e30)),
    Dbl(161, "ZK_DPARAM_IPM_BI_LU_TOL_REL_PIV", nullptr,
        BAR(ipm_bi_lu_tol_rel_piv), Open(0, 0.999999), Range(1e-32, 0.999999)),
    Int(166, "ZK_IPARAM_IPM_MAX_ITERATIONS", nullptr,
        BAR(ipm_max_iterations), AtLeast(0), Range(0, kIntMax)),
    Int(167, "ZK_IPARAM_IPM_OFF_COL_TRH", nullptr,
        BAR(ipm_off_col_trh), AtLeast(0), Range(0, kIntMax)),
    Int(168, "ZK_IPARAM_IPM_NUM_THREADS", "Using number of barrier threads",
        BAR(ipm_num_threads), AtLeast(0), Range(0, kIntMax)),
};

/* Read and set, never in a parameter file. */
inline constexpr ParamEntry kBarrierUnlistedParamRows[] = {
    Int(169, "ZK_IPARAM_IPM_CHECK_CONVEXITY", nullptr,
        BAR(ipm_check_convexity), AtLeast(0), Range(0, kIntMax)).NotInFile(),
};
// clang-format on

#undef BAR

}  // namespace param_rows

#endif
