// The nonlinear route of the optimization dispatch: the choice between the local solver and the
// multistart solver by ZK_IPARAM_NLP_SOLVER, ZK_IPARAM_NLP_CONOPT_VER and
// ZK_IPARAM_NLP_MAXLOCALSEARCH, the first as the request carries it; a quadratic model goes
// through the LP presolve first when ZK_IPARAM_LP_PRELEVEL is above 0 (so does a quadratic
// program that the barrier solves), a nonlinear one when ZK_IPARAM_NLP_PRELEVEL is.
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/local_nlp.h"
#include "dispatch/mswquest.h"
#include "dispatch/optimize.h"
#include "dispatch/optimize_routes.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "presolve/lp_nonlinear_solution.h"
#include "presolve/lp_postsolve.h"
#include "presolve/lp_presolve.h"
#include "presolve/lp_reduced_eval.h"
#include "presolve/presolve_stack.h"
#include "zunka.h"

namespace {

// ZK_IPARAM_NLP_SOLVER choices the route serves.
constexpr int32_t kSolverLocal = 4;
constexpr int32_t kSolverLocalDefault = 7;
constexpr int32_t kSolverMultistart = 9;
constexpr int32_t kLocalSolverVersion = 3;

enum class NlpChoice { kNone, kLocal, kMultistart };

NlpChoice choose_solver(const SolverModel *model, const SolveRequest &request) {
  const NlpParamBlock *nlp = model->nlp_params;
  const int32_t solver = request.nlp_solver;
  const int32_t searches = nlp->nlp_maxlocalsearch;
  if (solver == kSolverMultistart && searches > 1) return NlpChoice::kMultistart;
  const bool local_choice = solver == kSolverLocal || solver == kSolverLocalDefault ||
                            (solver == kSolverMultistart && searches == 1);
  if (local_choice && nlp->nlp_local_ver == kLocalSolverVersion) return NlpChoice::kLocal;
  return NlpChoice::kNone;
}

}  // namespace

int optimize_nlp_refusal(const SolverModel *model, const SolveRequest &request) {
  switch (choose_solver(model, request)) {
    case NlpChoice::kLocal:
    case NlpChoice::kMultistart:
      return 0;
    case NlpChoice::kNone:
      break;
  }
  return ZKERR_UNKNOWN_SOLVER;
}

namespace {

int solve_whole(SolverModel *model, const SolveRequest &request) {
  switch (choose_solver(model, request)) {
    case NlpChoice::kLocal: {
      int status = 0, done = 0, bad_row = 0;
      const int rc = local_nlp_solve(model, 0, 0, &status, &done, &bad_row);
      if (model->lp_solution) model->lp_solution->method = kMethodNonlinear + 1;
      return rc;
    }
    case NlpChoice::kMultistart: {
      const int rc = mswquest_solve(model, request);
      model->lp_solution->method = kMethodWordMultistart;
      return rc;
    }
    case NlpChoice::kNone:
      break;
  }
  return ZKERR_UNKNOWN_SOLVER;
}

// The presolve level: ZK_IPARAM_LP_PRELEVEL for a quadratic model, ZK_IPARAM_NLP_PRELEVEL for a
// nonlinear one.
int presolve_level(const SolverModel *model, const SolveRequest &request) {
  return model->qc_nz > 0 ? request.lp_presolve : request.nlp_presolve;
}

// The presolve carries quadratic terms, and nonlinear rows and objectives that the model's
// evaluation routine computes (the caller's, or the instruction lists' own): the reduced model
// evaluates them through the original's routine. A model with cones is solved as it stands, as
// the reduced model would not hold its cones.
bool presolvable(const SolverModel *model, const SolveRequest &request) {
  if (presolve_level(model, request) <= 0 || model->num_cones != 0) return false;
  if (model->qc_nz > 0) return true;
  return genpre_has_nonlinear_part(model) && genpre_can_evaluate(model);
}

void log_text(SolverModel *model, const char *text) {
  if (model->log_cb && model->nlp_params->nlp_printlevel > 0)
    model->log_cb(model, text, model->log_cb_data);
}

// The solver a presolved route runs on the reduced model and, when the presolve does not pay,
// on the original.
using WholeSolve = int (*)(SolverModel *model, const SolveRequest &request);

// The reduced model solves as a working model of the route: no presolve of its own. It keeps the
// log routine the presolve gave it, the caller's, so the solver's notices reach the caller.
int solve_reduced(SolverModel *model, SolverModel *reduced, const SolveRequest &request,
                  WholeSolve whole) {
  reduced->parent_model = model;
  SolveRequest unpresolved = request;
  unpresolved.lp_presolve = 0;
  unpresolved.nlp_presolve = 0;
  return whole(reduced, unpresolved);
}

// Presolve, solve of the reduced model, postsolve; the original is solved instead when the
// presolve removes nothing, finds the model infeasible or unbounded (so that the solver's
// statuses come with its measures), or the postsolve fails, and again after the postsolve when
// ZK_IPARAM_SOLVER_IUSOL asks for a solution of the original.
int solve_presolved(SolverModel *model, const SolveRequest &request, WholeSolve whole) {
  struct Held {
    SolverModel *reduced = nullptr;
    PresolveStack stack{};
    ~Held() {
      if (reduced) model_delete(&reduced);
      mippresl_free_stack(&stack);
    }
  } held;
  const LpParamBlock *p = model->lp_params;
  int status = kPresolveNoModel;
  const double time_limit = model->time_limit ? *model->time_limit : -1.0;
  ZK_CALL(genpre_presolve(model, &held.reduced, &held.stack, presolve_level(model, request),
                          p->solver_pre_elim_fill, model->nlp_params->nlp_printlevel, time_limit,
                          &status, 1, 0, 0));
  if (status != kPresolveReduced && status != kPresolveSolved) return whole(model, request);
  int rc = held.reduced ? solve_reduced(model, held.reduced, request, whole) : 0;
  if (rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR) return rc;
  const int post = genpre_postsolve(held.reduced, model, &held.stack, rc);
  if (post == ZKERR_OUT_OF_MEMORY) return post;
  if (post != 0) return whole(model, request);
  if (held.reduced) optimize_carry_reduced_counts(model, held.reduced);
  if (request.ius_solution != 0) {
    log_text(model, "\nPost solve optimization:");
    return whole(model, request);
  }
  return rc;
}

}  // namespace

int optimize_nlp(SolverModel *model, const SolveRequest &request) {
  // The multistart solver leaves its best optimum in the model it runs on, as the model's start
  // point and in its information items, so it runs on the model itself; its local searches go
  // without the presolve in any case.
  const bool multistart = choose_solver(model, request) == NlpChoice::kMultistart;
  return !multistart && presolvable(model, request) ? solve_presolved(model, request, solve_whole)
                                                    : solve_whole(model, request);
}

int optimize_quadratic_presolved(SolverModel *model, const SolveRequest &request) {
  return presolvable(model, request) ? solve_presolved(model, request, optimize_barrier)
                                     : optimize_barrier(model, request);
}
