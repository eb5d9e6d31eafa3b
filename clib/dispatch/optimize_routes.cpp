// The route table of the optimization dispatch: the choice of a route by model class, method
// and parameters, and one entry per route with how it is refused, run and reported. A subsystem
// built later replaces the routine behind its entry.
#include "dispatch/optimize_routes.h"

#include "core/param_blocks.h"
#include "dispatch/optimize.h"
#include "model/callback_dispatch.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "simplex/simplex_run.h"
#include "zunka.h"

namespace {

// ZK_IPARAM_PROB_TO_SOLVE 2: the model's explicit dual is solved.
constexpr int32_t kSolveTheDual = 2;
// ZK_IPARAM_DECOMPOSITION_TYPE values that ask for a solve block by block: total decomposition
// and blocks joined by linking columns (1 is the plain solve, 4 to 6 name block structures).
constexpr int32_t kDecomposeTotal = 2;
constexpr int32_t kDecomposeLinked = 3;

// Method words of the continuous solution (method used plus 1).
constexpr int32_t kWordPrimal = 2;
constexpr int32_t kWordDual = 3;
constexpr int32_t kWordBarrier = 4;
constexpr int32_t kWordNonlinear = 5;

enum class ModelClass { kLinear, kQuadratic, kConic, kNonlinear };

ModelClass classify(const SolverModel *model, const SolveRequest &request) {
  if (model_is_linear(model) || request.solve_as_lp != 0) return ModelClass::kLinear;
  if (model->nlp_nz != 0 || model->nlp_obj_nz != 0 || model_has_nonlinear_code(model))
    return ModelClass::kNonlinear;
  if (model->num_cones != 0) return ModelClass::kConic;
  return ModelClass::kQuadratic;
}

int run_bound_rule(SolverModel *model, const SolveRequest &) {
  return optimize_bound_rule(model);
}
int run_primal(SolverModel *model, const SolveRequest &) {
  return simplex_solve(model, SimplexMethod::kPrimal);
}
int run_dual(SolverModel *model, const SolveRequest &) {
  return simplex_solve(model, SimplexMethod::kDual);
}
int run_barrier(SolverModel *model, const SolveRequest &request) {
  return optimize_barrier(model, request);
}

// Stand-in of the block decomposition, which is not built yet: the model is solved whole by the
// method asked for, which gives the answer the decomposition would reach.
int decomposition_solve_whole(SolverModel *model, const SolveRequest &request) {
  return optimize_by_method(model, request);
}

int barrier_refusal(const SolverModel *model, const SolveRequest &) {
  return optimize_barrier_refusal(model);
}

struct RouteEntry {
  OptimizeRoute route;
  bool linear;  // measured on linear data, falls back
  int (*refusal)(const SolverModel *model, const SolveRequest &request);  // NULL: never refused
  int (*run)(SolverModel *model, const SolveRequest &request);
};

constexpr RouteEntry kRoutes[] = {
    {OptimizeRoute::kBoundRule, true, nullptr, run_bound_rule},
    {OptimizeRoute::kPrimalSimplex, true, nullptr, run_primal},
    {OptimizeRoute::kDualSimplex, true, nullptr, run_dual},
    {OptimizeRoute::kBarrier, true, barrier_refusal, run_barrier},
    {OptimizeRoute::kPresolvedQuadratic, true, barrier_refusal, optimize_quadratic_presolved},
    {OptimizeRoute::kPresolvedLp, true, nullptr, optimize_lp_presolved},
    {OptimizeRoute::kNonlinear, false, optimize_nlp_refusal, optimize_nlp},
    {OptimizeRoute::kExplicitDual, true, nullptr, optimize_via_dual},
    {OptimizeRoute::kDecomposition, true, nullptr, decomposition_solve_whole},
    {OptimizeRoute::kConcurrent, false, nullptr, optimize_concurrent},
};

const RouteEntry *find_entry(OptimizeRoute route) {
  for (const RouteEntry &entry : kRoutes)
    if (entry.route == route) return &entry;
  return nullptr;
}

OptimizeRoute route_by_method(int method) {
  if (method == kMethodPrimal) return OptimizeRoute::kPrimalSimplex;
  if (method == kMethodBarrier) return OptimizeRoute::kBarrier;
  return OptimizeRoute::kDualSimplex;
}

OptimizeRoute linear_route(const SolverModel *model, const SolveRequest &request) {
  if (request.prob_to_solve == kSolveTheDual && model_is_linear(model))
    return OptimizeRoute::kExplicitDual;
  if (request.concurrent_mode > 0) return OptimizeRoute::kConcurrent;
  const int32_t decomposition = model->lp_params->decomposition_type;
  if (decomposition == kDecomposeTotal || decomposition == kDecomposeLinked)
    return OptimizeRoute::kDecomposition;
  if (request.lp_presolve > 0) return OptimizeRoute::kPresolvedLp;
  return route_by_method(request.method);
}

}  // namespace

OptimizeRoute optimize_choose_route(const SolverModel *model, const SolveRequest &request) {
  const int method = request.method;
  const ModelClass model_class = classify(model, request);
  const bool empty = model->num_rows == 0 || model->num_cols == 0;
  switch (model_class) {
    case ModelClass::kLinear:
      return empty ? OptimizeRoute::kBoundRule : linear_route(model, request);
    case ModelClass::kNonlinear:
      return OptimizeRoute::kNonlinear;
    case ModelClass::kQuadratic:
      if (method == kMethodNonlinear) return OptimizeRoute::kNonlinear;
      return request.lp_presolve > 0 ? OptimizeRoute::kPresolvedQuadratic : OptimizeRoute::kBarrier;
    case ModelClass::kConic:
      return OptimizeRoute::kBarrier;
  }
  return OptimizeRoute::kNone;
}

int optimize_route_refusal(const SolverModel *model, OptimizeRoute route,
                           const SolveRequest &request) {
  const RouteEntry *entry = find_entry(route);
  if (!entry) return ZKERR_INTERNAL_ERROR;
  return entry->refusal ? entry->refusal(model, request) : 0;
}

int optimize_run_route(SolverModel *model, OptimizeRoute route, const SolveRequest &request) {
  const RouteEntry *entry = find_entry(route);
  return entry ? entry->run(model, request) : ZKERR_INTERNAL_ERROR;
}

bool optimize_route_is_linear(OptimizeRoute route) {
  const RouteEntry *entry = find_entry(route);
  return entry && entry->linear;
}

int optimize_route_location(OptimizeRoute route, int method, int32_t method_word) {
  switch (method_word) {
    case kWordPrimal:
      return kLocPrimalSimplex;
    case kWordDual:
      return kLocDualSimplex;
    case kWordBarrier:
      return kLocBarrier;
    case kWordNonlinear:
      return kLocLocalNlp;
    case kMethodWordMultistart:
      return kLocMultistart;
    default:
      break;
  }
  if (route == OptimizeRoute::kNonlinear) return kLocLocalNlp;
  if (route == OptimizeRoute::kBoundRule || method == kMethodPrimal) return kLocPrimalSimplex;
  return method == kMethodBarrier ? kLocBarrier : kLocDualSimplex;
}

int optimize_by_method(SolverModel *model, const SolveRequest &request) {
  return optimize_run_route(model, route_by_method(request.method), request);
}
