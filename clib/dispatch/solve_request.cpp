// The request of a solve read from the model's blocks, and written into solve-scoped copies of
// them for the engines that read the blocks.
#include "dispatch/solve_request.h"

#include "model/solver_model.h"

namespace {

// The blocks a request is read from and written into.
struct RequestBlocks {
  LpParamBlock *lp;
  SimplexParamBlock *simplex;
  BarrierParamBlock *barrier;
  NlpParamBlock *nlp;
  MipParamBlock *mip;
  // A lone number rather than a block; write_request replaces it whole, as it does the MIP block,
  // so neither target needs a value beforehand.
  double *time_limit;
};

// The mirror of solve_request_of: a field added to the request must be added to both, or a scope
// would drop it. Block fields the request does not carry stay as they are, so the LP, simplex,
// barrier and nonlinear targets must already hold the model's values. `method` is not written,
// since no block holds it.
void write_request(const SolveRequest &r, const RequestBlocks &b) {
  LpParamBlock *lp = b.lp;
  SimplexParamBlock *simplex = b.simplex;
  BarrierParamBlock *barrier = b.barrier;
  NlpParamBlock *nlp = b.nlp;
  *b.time_limit = r.time_limit;
  simplex->lp_itrlmt = r.lp_iteration_limit;
  barrier->ipm_max_iterations = r.ipm_iteration_limit;
  nlp->nlp_itrlmt = r.nlp_iteration_limit;
  lp->solver_usecutoffval = r.use_cutoff;
  lp->solver_cutoffval = r.cutoff;
  lp->solver_feastol = r.feas_tol;
  lp->solver_opttol = r.opt_tol;
  nlp->nlp_feastol = r.nlp_feas_tol;
  lp->solver_restart = r.restart;
  lp->prob_to_solve = r.prob_to_solve;
  lp->solver_concurrent_optmode = r.concurrent_mode;
  lp->lp_printlevel = r.lp_print_level;
  nlp->nlp_printlevel = r.nlp_print_level;
  simplex->lp_scale = r.lp_scale;
  simplex->lp_piv_zerotol = r.pivot_zero_tol;
  simplex->splex_ppricing = r.primal_pricing;
  simplex->splex_dpricing = r.dual_pricing;
  lp->lp_prelevel = r.lp_presolve;
  nlp->nlp_prelevel = r.nlp_presolve;
  nlp->nlp_solver = r.nlp_solver;
  nlp->nlp_solve_as_lp = r.solve_as_lp;
  lp->solver_ipmsol = r.ipm_solution;
  lp->solver_iusol = r.ius_solution;
  nlp->nlp_feaschk = r.nlp_feas_check;
  barrier->ipm_check_convexity = r.ipm_check_convexity;
  lp->callbackfreq = r.callback_freq;
  lp->allow_cntrlbreak = r.allow_break;
  lp->barrier_off = r.barrier_off;
  *b.mip = r.mip;
}

}  // namespace

// Reads through the model's present pointers, so a call made while a scope is alive yields that
// scope's settings, not those of the user's blocks.
SolveRequest solve_request_of(const SolverModel *model, int method) {
  const LpParamBlock *lp = model->lp_params;
  const SimplexParamBlock *simplex = model->simplex_params;
  const BarrierParamBlock *barrier = model->barrier_params;
  const NlpParamBlock *nlp = model->nlp_params;
  SolveRequest r;
  r.method = method;
  r.time_limit = *model->time_limit;
  r.lp_iteration_limit = simplex->lp_itrlmt;
  r.ipm_iteration_limit = barrier->ipm_max_iterations;
  r.nlp_iteration_limit = nlp->nlp_itrlmt;
  r.use_cutoff = lp->solver_usecutoffval;
  r.cutoff = lp->solver_cutoffval;
  r.feas_tol = lp->solver_feastol;
  r.opt_tol = lp->solver_opttol;
  r.nlp_feas_tol = nlp->nlp_feastol;
  r.restart = lp->solver_restart;
  r.prob_to_solve = lp->prob_to_solve;
  r.concurrent_mode = lp->solver_concurrent_optmode;
  r.lp_print_level = lp->lp_printlevel;
  r.nlp_print_level = nlp->nlp_printlevel;
  r.lp_scale = simplex->lp_scale;
  r.pivot_zero_tol = simplex->lp_piv_zerotol;
  r.primal_pricing = simplex->splex_ppricing;
  r.dual_pricing = simplex->splex_dpricing;
  r.lp_presolve = lp->lp_prelevel;
  r.nlp_presolve = nlp->nlp_prelevel;
  r.nlp_solver = nlp->nlp_solver;
  r.solve_as_lp = nlp->nlp_solve_as_lp;
  r.ipm_solution = lp->solver_ipmsol;
  r.ius_solution = lp->solver_iusol;
  r.nlp_feas_check = nlp->nlp_feaschk;
  r.ipm_check_convexity = barrier->ipm_check_convexity;
  r.callback_freq = lp->callbackfreq;
  r.allow_break = lp->allow_cntrlbreak;
  r.barrier_off = lp->barrier_off;
  r.mip = *model->mip_params;
  return r;
}

SolveRequestScope::SolveRequestScope(SolverModel *model, const SolveRequest &request)
    : model_(model), caller_(*model) {
  // These four blocks are copied first because they also hold settings outside the request. mip_
  // and time_limit_ need no copy, since write_request fills them completely.
  lp_ = *model->lp_params;
  simplex_ = *model->simplex_params;
  barrier_ = *model->barrier_params;
  nlp_ = *model->nlp_params;
  write_request(request, {&lp_, &simplex_, &barrier_, &nlp_, &mip_, &time_limit_});
  // From here the model points into this object, so the scope must outlive every use of these
  // blocks. caller_ took the old pointers in the initializer list, before they are replaced.
  model->lp_params = &lp_;
  model->simplex_params = &simplex_;
  model->barrier_params = &barrier_;
  model->nlp_params = &nlp_;
  model->mip_params = &mip_;
  model->time_limit = &time_limit_;
  // A nested scope finds the pointer already set and leaves it, so it keeps naming the outermost
  // caller's blocks.
  if (!model->caller_params) {
    caller_.caller_params = nullptr;
    model->caller_params = &caller_;
    names_caller_ = true;
  }
}

// Puts pointers back and copies no values. With an outer time limit of 60 and a sub-solve's of 5,
// the inner scope returns the model to the outer scope's 60. Scopes on one model must therefore
// end in reverse order of their making.
SolveRequestScope::~SolveRequestScope() {
  model_->lp_params = caller_.lp_params;
  model_->simplex_params = caller_.simplex_params;
  model_->barrier_params = caller_.barrier_params;
  model_->nlp_params = caller_.nlp_params;
  model_->mip_params = caller_.mip_params;
  model_->time_limit = caller_.time_limit;
  // Only the scope that set the pointer clears it; a nested one doing so would take the caller's
  // blocks from the outer solve still running.
  if (names_caller_) model_->caller_params = nullptr;
}
