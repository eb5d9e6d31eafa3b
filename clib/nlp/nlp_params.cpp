// Default values of the nonlinear solvers' parameters.
#include "nlp/nlp_params.h"

#include "core/param_defaults.h"

// Holds the starting value of every field in the nonlinear parameter block, from which new blocks
// are made. Designated initialisers must keep the declaration order of the struct, and a field
// left out here would start at zero. The iteration limit is a double because ids 213 and 228 share
// that field.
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
    .gop_flttol = 1e-10,
    .gop_widtol = 1e-4,
    .gop_deltatol = 1e-7,
    .gop_opt_mode = 1,
    .internal_use = 0,
    .nlp_eval_errors_per_row = 5,
    .nlp_option_counter = 12,
    .nlp_option_count = 12,
    .nlp_attempts = 5.0,
    .nlp_elastic_penalty = 256.0,
    .nlp_infinite_bound = 1e20,
    .nlp_coef_zero_tol = 1e-10,
    .nlp_rel_obj_tol = 1e-8,
};

// The result code and the stored pointer both come straight from param_block_make.
int nlpparam_init_defaults(void *, NlpParamBlock **block) {
  return param_block_make(kNlpParamDefaults, block);
}
