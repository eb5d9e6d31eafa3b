// Default values of the parameter blocks, one constant record per block, written field by field
// in declaration order (the designated initialisers keep that order checked).
//
// Defaults of the LP block that none of the solver documents fixes are this library's choice:
// no iteration limit, the refactorization frequency left to the simplex (0), scaling on,
// automatic pricing and LU settings (-1), presolve level 126, tolerances 1e-7 and infinities
// 1e30 (bounds beyond 1e15 count as infinite in the simplex).
//
// How the simplex reads them (clib/simplex/simplex.md): scaling 0 off, 1 automatic (the
// default), 2 geometric, 3 equilibrium; primal pricing -1 automatic, 0 partial, 1 devex, 2
// steepest edge; dual pricing -1 automatic, 0 Dantzig, 1 steepest edge, 2 partial, 3 to 5
// automatic; a refactorization frequency of 0 leaves the choice to the simplex, which then
// chooses by the number of rows as Clp's own driver does (any other value is used as given;
// the automatic scaling and pricing likewise follow Clp's driver). The LU settings
// (4800-4907), the pivot tolerances (4067, 4068), the ratio-test and partial-pricing settings
// (4072-4080) and the dual phase (40) are kept for the callers that read them; the simplex
// factorizes with its own choices.
#include "core/param_defaults.h"

const LpParamBlock kLpParamDefaults = {
    .lp_prelevel = 126,
    .solver_pre_elim_fill = 1000,
    .lp_itrlmt = -1.0,
    .lp_oprfree = 0,
    .lp_palloc = 1,
    .splex_refacfrq = 0,
    .lp_scale = 1,
    .splex_ppricing = -1,
    .splex_dpricing = -1,
    .lp_ppartial = 0,
    .lp_dpswitch = 0,
    .lp_infinity = 1e30,
    .lp_bndinf = 1e15,
    .solver_feastol = 1e-7,
    .solver_opttol = 1e-7,
    .lp_min_feastol = 1e-9,
    .lp_min_opttol = 1e-9,
    .lp_max_feastol = 1e-3,
    .lp_max_opttol = 1e-3,
    .lp_piv_zerotol = 1e-11,
    .lp_piv_bigtol = 1e-5,
    .lp_aij_zerotol = 1e-16,
    .lp_ratrange = 1,
    .lp_bigm = 1e6,
    .lp_prtfg = 0,
    .solver_iusol = 0,
    .solver_restart = 0,
    .solver_usecutoffval = 0,
    .solver_cutoffval = 1e30,
    .lp_printlevel = 0,
    .callbackfreq = 0.5,
    .allow_cntrlbreak = 1,
    .solver_ipmsol = 0,
    .check_for_errors = 0,
    .barrier_solver = 4,
    .prob_to_solve = 0,
    .lp_dratio = 0,
    .mps_obj_writestyle = 0,
    .splex_dual_phase = 0,
    .solver_concurrent_optmode = 0,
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
    .lu_num_candits = -1,
    .lu_max_updates = -1,
    .lu_print_level = -1,
    .lu_update_type = -1,
    .lu_use_pivcol = -1,
    .lu_pivmod = -1,
    .lu_eps_diag = -1.0,
    .lu_eps_nonz = -1.0,
    .lu_eps_pivabs = -1.0,
    .lu_eps_pivrel = -1.0,
    .lu_ini_rcond = -1.0,
    .lu_spvtol_update = -1.0,
    .lu_spvtol_ftran = -1.0,
    .lu_spvtol_btran = -1.0,
    .splex_use_external = 0,
    .stoc_debug_mask = 0,
    .decomposition_type = 0,
    .sinfo_altfmt = 0,
    .nlp_convex = 1,
    .mip_active = 0,
    .nlp_active = 0,
    .dual_route_active = 0,
    .cut_rows_flag = 0,
    .relax_active = 0,
};

const EnvParamBlock kEnvParamDefaults = {
    .first_integer = 5,
    .second_integer = -1,
    .first_double = -1e30,
    .second_double = 1e-6,
    .switch_flag = 0,
    .third_integer = 100,
    .third_double = 1e-7,
};

int simplex_create_param_block(void *, LpParamBlock **block) {
  return param_block_make(kLpParamDefaults, block);
}
