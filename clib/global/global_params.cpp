// Default values of the global optimizer's parameters.
#include "global/global_params.h"

#include "core/param_defaults.h"

// Designated initializers must follow the declaration order of GopParamBlock, and a field left out
// here silently becomes zero. gop_timlim and gop_branch_limit are doubles because an integer and a
// double parameter id share each of them.
const GopParamBlock kGopParamDefaults = {
    .gop_opttol = 1e-6,
    .gop_boxtol = 1e-6,
    .gop_bndlim = 1e10,
    .gop_bndlim_mode = 2,
    .gop_timlim = -1.0,
    .gop_branch_limit = -1.0,
    .gop_printlevel = 1,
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
    .gop_rep_rat = 0.6,
    .gop_obj_upper_limit = 1e30,
    .gop_obj_lower_limit = -1e30,
    .gop_sequence_no = 0,
};

// Gives each caller its own copy, so edits never reach the shared defaults.
int gopbbman_new_param_block(GopParamBlock **block) {
  return param_block_make(kGopParamDefaults, block);
}
