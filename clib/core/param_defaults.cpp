// Default values of the parameter blocks kept in core, one constant record per block, written
// field by field in declaration order (the designated initialisers keep that order checked).
//
// Defaults of the LP block that no solver's documents fix are this library's choice: presolve
// level 126, tolerances 1e-7 and bounds beyond 1e15 counted as infinite.
#include "core/param_defaults.h"

const LpParamBlock kLpParamDefaults = {
    .lp_prelevel = 126,
    .solver_pre_elim_fill = 1000,
    .lp_bndinf = 1e15,
    .solver_feastol = 1e-7,
    .solver_opttol = 1e-7,
    .lp_aij_zerotol = 1e-16,
    .lp_bigm = 1e6,
    .solver_iusol = 0,
    .solver_restart = 0,
    .solver_usecutoffval = 0,
    .solver_cutoffval = 1e30,
    .lp_printlevel = 0,
    .callbackfreq = 0.5,
    .allow_cntrlbreak = 1,
    .solver_ipmsol = 0,
    .check_for_errors = 0,
    .prob_to_solve = 0,
    .mps_obj_writestyle = 0,
    .solver_concurrent_optmode = 0,
    .splex_use_external = 0,
    .stoc_debug_mask = 0,
    .decomposition_type = 0,
    .sinfo_altfmt = 0,
    .nlp_convex = 1,
    .barrier_off = 0,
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

int lp_create_param_block(LpParamBlock **block) {
  return param_block_make(kLpParamDefaults, block);
}
