// Default values of the simplex's parameters. None of them is fixed by a solver's documents;
// they are this library's choice: no iteration limit, the refactorization frequency left to the
// simplex (0), scaling on, automatic pricing and LU settings (-1) and an infinity of 1e30.
//
// How the simplex reads them (simplex.md): scaling 0 off, 1 automatic (the default), 2
// geometric, 3 equilibrium; primal pricing -1 automatic, 0 partial, 1 devex, 2 steepest edge;
// dual pricing -1 automatic, 0 Dantzig, 1 steepest edge, 2 partial, 3 to 5 automatic; a
// refactorization frequency of 0 leaves the choice to the simplex, which then chooses by the
// number of rows as Clp's own driver does (any other value is used as given; the automatic
// scaling and pricing likewise follow Clp's driver). The LU settings (4800-4907), the pivot
// tolerances (4067, 4068), the ratio-test and partial-pricing settings (4072-4080) and the dual
// phase (40) are kept for the callers that read them; the simplex factorizes with its own
// choices.
#include "simplex/simplex_params.h"

#include "core/param_defaults.h"

const SimplexParamBlock kSimplexParamDefaults = {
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
    .lp_min_feastol = 1e-9,
    .lp_min_opttol = 1e-9,
    .lp_max_feastol = 1e-3,
    .lp_max_opttol = 1e-3,
    .lp_piv_zerotol = 1e-11,
    .lp_piv_bigtol = 1e-5,
    .lp_ratrange = 1,
    .lp_prtfg = 0,
    .lp_dratio = 0,
    .splex_dual_phase = 0,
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
};

int simplex_create_param_block(SimplexParamBlock **block) {
  return param_block_make(kSimplexParamDefaults, block);
}
