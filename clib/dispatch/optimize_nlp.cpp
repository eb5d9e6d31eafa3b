// The nonlinear route of the optimization dispatch: the choice between the local solver and the
// multistart solver by ZK_IPARAM_NLP_SOLVER, ZK_IPARAM_NLP_CONOPT_VER and
// ZK_IPARAM_NLP_MAXLOCALSEARCH, the first as the request carries it.
#include "core/param_blocks.h"
#include "dispatch/local_nlp.h"
#include "dispatch/mswquest.h"
#include "dispatch/optimize_routes.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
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

int optimize_nlp(SolverModel *model, const SolveRequest &request) {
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
