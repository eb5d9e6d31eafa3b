// SolveRequest: what one solve is asked to do, made once from the model's parameters where a
// user's call starts and handed down to every solve the library runs on its own behalf. A
// sub-solve (a node relaxation, a test of the infeasible-set search, a local search of the
// multistart solver) takes a copy of its caller's request and changes the fields it steers,
// so that the user's parameters are never written by the library and a sub-solve that fails
// half-way leaves nothing changed.
//
// The engines below the dispatch (simplex, barrier, nonlinear solvers) read their settings from
// the model's parameter blocks. SolveRequestScope gives them, for the time of one solve, blocks
// in which the request's fields stand, and gives the caller's blocks back when it ends. The
// request lives with the dispatch, the lowest layer that runs solves on request and sees the
// blocks of every engine whose fields it carries.
#ifndef DISPATCH_SOLVE_REQUEST_H
#define DISPATCH_SOLVE_REQUEST_H

#include <cstdint>

#include "barlink/barrier_params.h"
#include "core/mip_param_block.h"
#include "core/param_blocks.h"
#include "model/model_params.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"

struct SolverModel;

// Each field names the parameter it is made from. Iteration and time limits keep the stored
// form of their parameters: a negative value is no limit.
struct SolveRequest {
  int method = 0;                     // ZKoptimize's method, 0 to 4
  double time_limit = -1.0;           // seconds (ZK_DPARAM_SOLVER_TIMLMT)
  double lp_iteration_limit = -1.0;   // simplex iterations (ZK_DPARAM_LP_ITRLMT)
  int32_t ipm_iteration_limit = 0;    // ZK_IPARAM_IPM_MAX_ITERATIONS
  double nlp_iteration_limit = -1.0;  // ZK_DPARAM_NLP_ITRLMT
  int32_t use_cutoff = 0;             // ZK_IPARAM_SOLVER_USECUTOFFVAL
  double cutoff = 0.0;                // ZK_DPARAM_SOLVER_CUTOFFVAL
  double feas_tol = 0.0;              // ZK_DPARAM_SOLVER_FEASTOL
  double opt_tol = 0.0;               // ZK_DPARAM_SOLVER_OPTTOL
  double nlp_feas_tol = 0.0;          // ZK_DPARAM_NLP_FEASTOL
  int32_t restart = 0;                // warm start from the held basis (ZK_IPARAM_SOLVER_RESTART)
  int32_t prob_to_solve = 0;          // problem orientation (ZK_IPARAM_PROB_TO_SOLVE)
  int32_t concurrent_mode = 0;        // ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE
  int32_t lp_print_level = 0;         // ZK_IPARAM_LP_PRINTLEVEL
  int32_t nlp_print_level = 0;        // ZK_IPARAM_NLP_PRINTLEVEL
  int32_t lp_scale = 0;               // ZK_IPARAM_LP_SCALE
  double pivot_zero_tol = 0.0;        // ZK_DPARAM_LP_PIV_ZEROTOL
  int32_t primal_pricing = 0;         // ZK_IPARAM_SPLEX_PPRICING
  int32_t dual_pricing = 0;           // ZK_IPARAM_SPLEX_DPRICING
  int32_t lp_presolve = 0;            // ZK_IPARAM_LP_PRELEVEL
  int32_t nlp_presolve = 0;           // ZK_IPARAM_NLP_PRELEVEL
  int32_t nlp_solver = 0;             // ZK_IPARAM_NLP_SOLVER
  int32_t solve_as_lp = 0;     // the model solved as its linear part (ZK_IPARAM_NLP_SOLVE_AS_LP)
  int32_t ipm_solution = 0;    // ZK_IPARAM_SOLVER_IPMSOL
  int32_t ius_solution = 0;    // ZK_IPARAM_SOLVER_IUSOL
  int32_t nlp_feas_check = 0;  // ZK_IPARAM_NLP_FEASCHK
  int32_t ipm_check_convexity = 0;  // ZK_IPARAM_IPM_CHECK_CONVEXITY
  double callback_freq = 0.0;       // ZK_DPARAM_CALLBACKFREQ
  int32_t allow_break = 0;          // ZK_IPARAM_ALLOW_CNTRLBREAK
  // The linear sub-solves of the nonlinear solvers keep away from the barrier method (the LP
  // block's working marker barrier_off): a setting of this solve only, never of the other models
  // of the environment.
  int32_t barrier_off = 0;
  // The MIP search's settings (the MIP block): the search reads them here, and its own sub-solves
  // take them with the rest of the request.
  MipParamBlock mip{};

  bool operator==(const SolveRequest &) const = default;
};

// The request the model's parameters make for a solve by `method`.
SolveRequest solve_request_of(const SolverModel *model, int method);

// The blocks of `model` as `request` asks for them, for the time of one solve: the scope copies
// the model's blocks, writes the request's fields into the copies and points the model at them;
// the destructor points it back at the caller's blocks on every path. Working markers a solver
// raises on the copies go with them, also when the request asks for nothing the blocks do not
// already hold: a solve never writes the caller's blocks. The outermost scope of a model names
// the caller's blocks to the exported parameter functions (ModelParams::caller_params), so that
// a callback reads the caller's settings while the solve runs and a setting it makes stays.
class SolveRequestScope {
 public:
  SolveRequestScope(SolverModel *model, const SolveRequest &request);
  ~SolveRequestScope();
  SolveRequestScope(const SolveRequestScope &) = delete;
  SolveRequestScope &operator=(const SolveRequestScope &) = delete;

 private:
  SolverModel *model_;
  ModelParams caller_{};       // the model's blocks as the scope found them
  bool names_caller_ = false;  // the scope set the model's caller_params
  LpParamBlock lp_{};
  SimplexParamBlock simplex_{};
  BarrierParamBlock barrier_{};
  NlpParamBlock nlp_{};
  MipParamBlock mip_{};
  double time_limit_ = -1.0;
};

#endif
