// The simplex's reading of the model's parameters (see simplex_settings.h).
#include "simplex/simplex_settings.h"

#include <algorithm>
#include <cmath>

#include "core/param_blocks.h"
#include "model/solver_model.h"
#include "simplex/simplex_params.h"

namespace {

// The engine works inside these bounds on its feasibility and optimality tolerances, whatever
// the parameters allow.
constexpr double kTolMin = 1e-11;
constexpr double kTolMax = 1e-4;

}  // namespace

SimplexSettings simplex_read_settings(const SolverModel *model) {
  const LpParamBlock *lp = model->lp_params;
  const SimplexParamBlock *simplex = model->simplex_params;
  SimplexSettings s{};
  s.feastol = std::clamp(lp->solver_feastol, kTolMin, kTolMax);
  s.opttol = std::clamp(lp->solver_opttol, kTolMin, kTolMax);
  s.iter_limit = simplex->lp_itrlmt < 0 ? kNoLimit : std::trunc(simplex->lp_itrlmt);
  s.time_limit = model->time_limit ? *model->time_limit : -1.0;
  s.use_cutoff = lp->solver_usecutoffval != 0;
  s.cutoff = lp->solver_cutoffval;
  s.restart = lp->solver_restart != 0;
  s.scaling = simplex->lp_scale;
  s.primal_pricing = simplex->splex_ppricing;
  s.dual_pricing = simplex->splex_dpricing;
  s.refactor_frequency = simplex->splex_refacfrq;
  s.print_level = lp->lp_printlevel;
  s.infinity = simplex->lp_infinity;
  s.bound_infinity = lp->lp_bndinf;
  s.matrix_zero_tol = lp->lp_aij_zerotol;
  s.search_relaxation = model->search_relaxation != 0;
  return s;
}
