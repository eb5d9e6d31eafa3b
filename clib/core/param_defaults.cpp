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

#include "core/alloc.h"
#include "zunka.h"

#include <cstring>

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
    .mip_active = 0,
    .nlp_active = 0,
    .dual_route_active = 0,
    .cut_rows_flag = 0,
};

const NlpParamBlock kNlpParamDefaults = {
    .nlp_itrlmt = 20000.0,
    .nlp_solver = 7,
    .nlp_printlevel = 1,
    .nlp_solve_as_lp = 0,
    .nlp_prelevel = 126,
    .nlp_pstep_finitediff = 5e-7,
    .nlp_deriv_difftype = 0,
    .nlp_subsolver = 0,
    .nlp_use_zunka_crash = 1,
    .nlp_feastol = 1e-6,
    .nlp_redgtol = 1e-7,
    .nlp_stall_itrlmt = 100,
    .nlp_use_crash = 0,
    .nlp_use_steepedge = 0,
    .nlp_use_slp = 0,
    .nlp_use_selconeval = 0,
    .nlp_linearz = 0,
    .nlp_linearity = 0,
    .nlp_autoderiv = 0,
    .nlp_autohess = 0,
    .nlp_quadchk = 0,
    .nlp_startpoint = 1,
    .nlp_convexrelax = 0,
    .nlp_cr_alg_reform = 0,
    .nlp_maxlocalsearch = 5,
    .nlp_feaschk = 1,
    .nlp_local_ver = 3,
    .nlp_maxsup = -1,
    .nlp_eval_errors_per_row = 5,
    .nlp_option_counter = 12,
    .nlp_option_count = 12,
    .nlp_attempts = 5.0,
    .nlp_elastic_penalty = 256.0,
    .nlp_infinite_bound = 1e20,
    .nlp_coef_zero_tol = 1e-10,
    .nlp_rel_obj_tol = 1e-8,
};

const MipParamBlock kMipParamDefaults = {
    .mip_timlim = -1.0,
    .mip_prelevel = 1022,
    .mip_pre_elim_fill = 100,
    .mip_prelevel_tree = 686,
    .mip_nodeselrule = 4,
    .mip_inttol = 1e-6,
    .mip_relinttol = 8e-6,
    .mip_relopttol = 1e-6,
    .mip_absopttol = 0.0,
    .mip_obj_threshold = -1e30,
    .mip_minabsobjstep = 0.0,
    .mip_peropttol = 1e-5,
    .mip_pseudocost_weigt = 6.25,
    .mip_redcostfix_cutoff = 0.99,
    .mip_redcostfix_cutoff_tree = 0.9,
    .mip_bigm_for_inttol = 1e8,
    .mip_pseudocost_rule = 0,
    .mip_aopttimlim = 100.0,
    .mip_lsoltimlim = -1.0,
    .mip_maxcutpass_top = 100,
    .mip_maxcutpass_tree = 2,
    .mip_makecut_inactive_count = 20,
    .mip_addcutper = 0.75,
    .mip_addcutper_tree = 0.75,
    .mip_addcutobjtol = 1.5625e-5,
    .mip_topopt = 0,
    .mip_concurrent_topoptmode = 0,
    .mip_reopt = 0,
    .mip_concurrent_reoptmode = 0,
    .mip_cutlevel_top = 22526,
    .mip_cutlevel_tree = 20478,
    .mip_cutdepth = 5,
    .mip_cutfreq = 10,
    .mip_aggcutlim_top = -1,
    .mip_aggcutlim_tree = 3,
    .mip_cutoffobj = 0.0,
    .mip_usecutoffobj = 0,
    .mip_branchdir = 0,
    .mip_strongbranchlevel = 10,
    .mip_strongbranchdonum = 3,
    .mip_treereorderlevel = 10,
    .mip_localbranchnum = 0,
    .mip_heulevel = 3,
    .mip_heu_mode = 0,
    .mip_enum_heumode = 4,
    .mip_use_cuts_heu = -1,
    .mip_fp_mode = 1,
    .mip_fp_weigth = 1.0,
    .mip_fp_opt_method = 0,
    .mip_fp_timlim = 1800.0,
    .mip_fp_itrlim = 500,
    .mip_maxnum_mip_sol_storage = 0,
    .mip_branchrule = 0,
    .mip_printlevel = 2,
    .mip_preprintlevel = 0,
    .mip_solvertype = 0,
    .mip_heumintimlim = 0.0,
    .mip_maxnonimp_cutpass = 3,
    .mip_cuttimlim = -1.0,
    .mip_branch_prio = 0,
    .mip_branch_limit = -1,
    .mip_itrlim = -1.0,
    .mip_scaling_bound = 10000,
    .mip_keepinmem = 1,
    .nlp_convex = 1,
    .mip_lbigm = 1e5,
    .mip_delta = 1e-6,
    .mip_dual_solution = 0,
    .mip_switchfac_sim_ipm_iter = -1.0,
    .mip_switchfac_sim_ipm_time = -1.0,
    .mip_anodes_switch_df = 50000,
    .mip_use_int_zero_tol = 0,
};

const GopParamBlock kGopParamDefaults = {
    .gop_opttol = 1e-6,
    .gop_flttol = 1e-10,
    .gop_boxtol = 1e-6,
    .gop_widtol = 1e-4,
    .gop_deltatol = 1e-7,
    .gop_bndlim = 1e10,
    .gop_bndlim_mode = 2,
    .gop_timlim = -1.0,
    .gop_branch_limit = -1.0,
    .gop_printlevel = 1,
    .gop_opt_mode = 1,
    .gop_optchkmd = 2,
    .gop_branchmd = 5,
    .gop_maxwidmd = 0,
    .gop_prelevel = 1022,
    .gop_corelevel = 30,
    .gop_postlevel = 6,
    .gop_bbsrchmd = 1,
    .gop_decompptmd = 1,
    .gop_algreformmd = 18,
    .gop_relbrndmd = 0,
    .gop_lpsopt = 2,
    .gop_heu_mode = 0,
    .gop_subout_mode = 1,
    .gop_use_nlpsolve = 1,
    .gop_lsolbranlim = -1,
    .gop_quadmd = 0,
    .relax_active = 0,
};

const IisParamBlock kIisParamDefaults = {
    .iis_topopt = 0,
    .iis_reopt = 0,
    .iis_print_level = 2,
    .iis_use_sfilter = 1,
    .iis_use_efilter = 0,
    .iis_infeas_norm = 0,
    .iis_iter_limit = -1.0,
    .iis_time_limit = -1,
    .iis_analyze_level = 1,
    .ius_analyze_level = 2,
    .iis_method = 0,
    .iis_use_gop = 0,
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

namespace {

// A new block holding `defaults`; NULL is stored when it cannot be allocated.
template <typename Block>
int make_block(const Block &defaults, Block **block) {
  if (mem_calloc_record(block) != 0) return ZKERR_OUT_OF_MEMORY;
  std::memcpy(*block, &defaults, sizeof(Block));
  return 0;
}

}  // namespace

int simplex_create_param_block(void *, LpParamBlock **block) {
  return make_block(kLpParamDefaults, block);
}

int bnbsolve_param_defaults(MipParamBlock **block) {
  return make_block(kMipParamDefaults, block);
}

int nlpparam_init_defaults(void *, NlpParamBlock **block) {
  return make_block(kNlpParamDefaults, block);
}

int gopbbman_new_param_block(GopParamBlock **block) {
  return make_block(kGopParamDefaults, block);
}

int iisius_create_param_block(IisParamBlock **block) {
  return make_block(kIisParamDefaults, block);
}
