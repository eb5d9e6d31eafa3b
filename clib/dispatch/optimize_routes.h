// The routes of the optimization dispatch: which one a model and a method take, how each is
// run, and the plug-in points of the subsystems that are not built yet (the
// local and multistart nonlinear solvers, the block decomposition). A subsystem that arrives
// replaces its stand-in behind the route's entry; the dispatch itself stays as it is.
#ifndef DISPATCH_OPTIMIZE_ROUTES_H
#define DISPATCH_OPTIMIZE_ROUTES_H

#include <cstdint>

#include "dispatch/solve_request.h"

struct SolverModel;
struct PresolveStack;

// Methods of ZKoptimize.
constexpr int kMethodFree = 0;
constexpr int kMethodPrimal = 1;
constexpr int kMethodDual = 2;
constexpr int kMethodBarrier = 3;
constexpr int kMethodNonlinear = 4;
// The continuous solution's method word (method used plus 1) after a multistart solve: the
// multistart solver's choice in ZK_IPARAM_NLP_SOLVER (9) plus 1.
constexpr int32_t kMethodWordMultistart = 10;

// The route a solve took; the continuous solution's `route` word keeps it for the callers and
// the tests that check the choice.
enum class OptimizeRoute : int32_t {
  kNone = 0,
  kBoundRule = 1,            // no rows or no columns
  kPrimalSimplex = 2,        // linear, method 1
  kDualSimplex = 3,          // linear, methods 0, 2 and 4
  kBarrier = 4,              // linear with method 3; conic models; quadratic ones unpresolved
  kPresolvedLp = 5,          // linear with ZK_IPARAM_LP_PRELEVEL above 0
  kNonlinear = 6,            // nonlinear models; quadratic models with method 4
  kExplicitDual = 7,         // linear with ZK_IPARAM_PROB_TO_SOLVE 2
  kDecomposition = 8,        // linear with ZK_IPARAM_DECOMPOSITION_TYPE 2 or 3
  kConcurrent = 9,           // linear with ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE above 0
  kPresolvedQuadratic = 10,  // quadratic with ZK_IPARAM_LP_PRELEVEL above 0, methods 0 to 3
};

// The route for `model` under `request` (its method 0 to 4, orientation, concurrent mode and
// presolve level).
OptimizeRoute optimize_choose_route(const SolverModel *model, const SolveRequest &request);
// 0 when the route can run on the model, else the error the solve is refused with before the
// stored solution is touched (a route whose solver is not built refuses this way).
int optimize_route_refusal(const SolverModel *model, OptimizeRoute route,
                           const SolveRequest &request);
// Runs the route under `request`, which the model's blocks carry while it runs; the model's
// LpSolution must exist with room for its sizes.
int optimize_run_route(SolverModel *model, OptimizeRoute route, const SolveRequest &request);
// Whether a numerical failure of the route is retried by the fall-back loop, and whether its
// result is measured on the model's linear data.
bool optimize_route_is_linear(OptimizeRoute route);
// The progress location of the closing reports after a solve by `route` whose solution carries
// `method_word` (the method used plus 1, or 0 and below when nothing was produced).
int optimize_route_location(OptimizeRoute route, int method, int32_t method_word);

// The simplex or barrier route of a linear model by the request's method alone (no presolve, no
// dual, no decomposition): the inner solve of the routes that wrap a plain solve.
int optimize_by_method(SolverModel *model, const SolveRequest &request);

// What the LP presolve made of a model.
enum class LpPresolveOutcome {
  kNothingRemoved,  // no reduced model, no stack: the model is solved as it stands
  kReduced,         // a reduced model and its stack
  kSettled,         // every column removed: the stack alone carries the solution
  kInfeasible,      // the presolve proved the model infeasible
  kUnbounded,       // the presolve found a column that improves without limit
};

// The LP presolve as the presolved route sees it. `presolve` reduces the model into a working
// model (*reduced) with its postsolve record (*stack) as *outcome says; `postsolve` maps the
// reduced model's solution (none when the presolve settled the model) back into the model's
// LpSolution, setting *basis_mapped when it carried a basis over; `release` frees the reduced
// model and the stack and empties both.
struct LpPresolver {
  int (*presolve)(SolverModel *model, SolverModel **reduced, PresolveStack **stack,
                  LpPresolveOutcome *outcome);
  int (*postsolve)(SolverModel *model, SolverModel *reduced, PresolveStack *stack, int solve_error,
                   int *basis_mapped);
  void (*release)(SolverModel **reduced, PresolveStack **stack);
};
// The presolve in use: the LP presolve of presolve/lp_presolve.h.
const LpPresolver &optimize_lp_presolver();
// Installs another presolve (tests); NULL puts the LP presolve back.
void optimize_set_lp_presolver(const LpPresolver *presolver);

// The counts of a reduced model's solve (iterations, refactorizations), its method word and its
// size become the original model's, whose solution the postsolve mapped back.
void optimize_carry_reduced_counts(SolverModel *model, const SolverModel *reduced);
// The presolved LP route: presolve, solve the reduced model by `method`, postsolve, and the
// reoptimization of the original when the postsolved solution is not good enough.
int optimize_lp_presolved(SolverModel *model, const SolveRequest &request);
// The nonlinear route by the request's solver choice, and its refusal (2006 for a solver choice it
// does not know, 2029 while the chosen nonlinear solver is not built).
int optimize_nlp(SolverModel *model, const SolveRequest &request);
int optimize_nlp_refusal(const SolverModel *model, const SolveRequest &request);
// The presolved quadratic route: the quadratic program is presolved as the nonlinear route
// presolves it, its reduced model solved by the barrier and the solution mapped back; a model the
// presolve cannot carry (cones) or leaves whole is solved by the barrier as it stands.
int optimize_quadratic_presolved(SolverModel *model, const SolveRequest &request);
// The concurrent route: primal simplex, dual simplex and barrier on copies of the model at
// once; the first to finish with an answer wins and stops the others.
int optimize_concurrent(SolverModel *model, const SolveRequest &request);

// For tests: the next `count` route runs report numerical trouble (status 11, 2019) without
// solving, so that the fall-back loop can be seen at work.
void optimize_inject_numerical_trouble(int count);

#endif
