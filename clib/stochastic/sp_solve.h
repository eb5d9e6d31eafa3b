// The stochastic solve: the driver behind ZKsolveSP (sp_driver.cpp), the solve of a
// deterministic equivalent and the closing summary (deteq_solve.cpp), the benchmark model and
// the wait-and-see computation (benchmark.cpp, wait_and_see.cpp). Every sub-solve runs on a model
// of the stochastic code's own, with the owner's parameter blocks copied into it and its limits
// and print levels set there (or handed to the continuous solve as a request): the owner's
// parameters and the environment's are never written. The integer solves go through the
// exported layer's model edits, which the export hands down.
#ifndef STOCHASTIC_SP_SOLVE_H
#define STOCHASTIC_SP_SOLVE_H

#include <vector>

struct MipModelEdits;
struct SolveRequest;
struct SolverModel;
struct StocData;

// The driver: builds the event tree, logs the sizes, restores the core values, solves the
// benchmark model, runs the wait-and-see step when ZK_IPARAM_STOC_CALC_EVPI is set, then solves
// the stochastic program by ZK_IPARAM_STOC_METHOD (-1 becomes 0 and stays so; 0 the
// deterministic equivalent; 1 and 3 the decomposition methods, or the deterministic equivalent
// when the model has chance sets; 2 answers 2029). Stores times, status, error, EVPI and EVMU
// in the record and logs the closing summary unless it is an inner run. *status (may be null)
// gets the final status on every path with a record. 2309 without record; the codes of the
// steps.
int spex_solve_sp(StocData *sd, int *status, const MipModelEdits &edits);
// The decomposition router: 2309 without record; 2335 for a core the method cannot solve
// (nonlinear classes, an instruction-list core, a class outside 10, 11, 12, 15 and 17, or a
// method other than 1 and 3), and for block Benders decomposition (3) of a model with more than
// one scenario or with a stage coupled to another than stage 0. Block Benders decomposition
// warns when blocks hold integers and then reports no optimum (12). Method 1 takes the automatic
// aggregation scheme when ZK_IPARAM_STOC_AUTOAGGR is set, warns when integers lie outside the
// first stage group (a solved status then becomes 12) and runs the nested decomposition.
// *status (may be null) gets the status, 12 first.
int spex_solve_decomposition(StocData *sd, int method, int *status, const MipModelEdits &edits);
// The two-group aggregation scheme of the nested decomposition when none is set: {T-1, 1} for an
// integer linear core, {1, T-1} for another core that is no staircase (some stage's rows reach
// other columns than those of its own and the previous stage), none for a staircase. 2332 when
// the stage coupling table is missing or the first stage's rows miss its columns.
int spex_auto_aggregate(StocData *sd);
// The core's integer columns outside the first stage group (the first stage without a scheme).
int spex_integers_outside_master(const StocData *sd);

// Solves the record's deterministic equivalent of the kind ZK_IPARAM_STOC_DETEQ_TYPE chooses
// (-1: the chance-constrained one when chance sets exist, else the explicit one for quadratic
// and nonlinear classes and instruction-list cores, else the implicit one) by the route of its
// class, and stores objective, bounds, infeasibilities, iterations and status in the record.
// *status (may be null) gets the status. 2309; 2025 for a kind that does not fit the chance
// sets; 2029 for the global route and for a kind the builder cannot build yet; the builder's
// and the solvers' codes; 2023 when the progress callback stops it after the solve.
int spex_solve_deteq(StocData *sd, int *status, const MipModelEdits &edits);
// The continuous and the integer solve of a deterministic equivalent, with the time of the
// solve recorded. A chance-constrained equivalent whose method is a decomposition goes to that
// method as a two-stage model of its own (its indicators and probability rows the first stage),
// with the record's settings, and takes that solve's solution as its own. 2010 without record
// or model.
int spex_deteq_optimize(StocData *sd, SolverModel *deteq, const SolveRequest &request, int *status,
                        const MipModelEdits &edits);
int spex_deteq_solve_mip(StocData *sd, SolverModel *deteq, int *status, const MipModelEdits &edits);
// Logs the closing summary of the last solve (of the derived record when there is one). 0 or
// the first error of an information query.
int spex_print_sp_summary(StocData *sd);

// The benchmark model of `kind` (-1 root scenario, -2 average, -3 median, -4 the blocks' values,
// -5 none): built once, solved, its objective and primal values kept. 2309; 2015 without owner;
// 2030 when it was built already; 2023; the codes of the build and the solve.
int spex_solve_benchmark(StocData *sd, int kind, const MipModelEdits &edits);
// One solve of a sub-model (the benchmark model, a scenario model) within what is left of
// ZK_IPARAM_STOC_ITER_LIM and ZK_DPARAM_STOC_TIME_LIM: a continuous model by the optimization
// dispatch on a request, an integer one by the integer solve with its limits on the model; a
// status 6 is solved once more with ZK_IPARAM_SOLVER_IUSOL 1. `which` -2 .. -4 marks a solve
// of the benchmark. *status, *objective, *primal_infeas and x (n values; each may be null) get
// the results; *iterations (may be null) the iterations spent. A solve that solves nothing
// answers: 2016 when the iteration budget is used up, 2017 when the time is, 2009 otherwise.
int spex_solve_sub_model(StocData *sd, SolverModel *model, int which, int *status, int *iterations,
                         double *objective, double *primal_infeas, double *x,
                         const MipModelEdits &edits);
// A new working model of the owner's environment for a sub-solve of the stochastic solve: the
// owner's settings and callbacks, linked to `sd` so that progress queries answer for the whole
// solve, with the print levels `lp_print` (also the nonlinear one) and `mip_print` and the MIP
// presolve's print level 0. *model gets the model also on failure (the caller deletes it).
// 2015 when no model can be made; the code of a failed callback copy.
int spex_new_work_model(StocData *sd, int lp_print, int mip_print, SolverModel **model);
// A new model of the owner's environment with the owner's settings and callbacks, quiet, holding
// scenario `kind` (a scenario or kScenario*): the benchmark and the wait-and-see computation solve
// it. *model gets the model also on failure (the caller deletes it); *probability may be null.
// 2015 when no model can be made; the codes of the build.
int spex_new_sub_model(StocData *sd, int kind, SolverModel **model, double *probability);
// With no model yet, makes it holding scenario `which`; with a model and `which` < 0, 2030; with
// a model and a scenario, the model is made anew for it. 2309 without record.
int spex_load_scenario_model(StocData *sd, SolverModel **model, int which, double *probability);
// The wait-and-see computation: every scenario solved with full knowledge of its outcomes, the
// probability-weighted sum of the optima into the record, and, when the benchmark gave primal
// values, the expected objective of its first-stage decisions (each scenario solved with them
// fixed). Leaves status 3, 4 or 12 in the record when a scenario ends it. 2309; 2015; 2023; the
// codes of the scenario loads.
int spex_wait_and_see(StocData *sd, const MipModelEdits &edits);

// The sample size of every stage for a tree too large for an exact solve: with
// ZK_IPARAM_STOC_NSAMPLE_SPAR S, S to the power of the stage's stochastic parameters (0 for a
// stage without any); with ZK_IPARAM_STOC_NSAMPLE_STAGE G, G for every stage; from stage 1, or 0
// when the model has chance sets. 2377 when both are set; the information query's codes.
int spex_sample_sizes(StocData *sd, std::vector<int> *sizes);
// The sampled-tree recovery of a solve or a deterministic equivalent that found the tree too
// large (tree_error 2330 or 2360): 2377 for conflicting settings; the tree's own verdict without
// sizes; otherwise the sampled tree is drawn with the sizes (spex_load_sample_sizes), which hangs
// the derived record on the model, and its code is returned.
int spex_sample_too_large_tree(StocData *sd, int tree_error);
// The stochastic settings (600-642) of `from` into `to`.
void spex_copy_stoc_settings(const StocData *from, StocData *to);
// The debug file set of the model's stochastic data (debug mask bit 8), in the current folder:
// the sampled tree's record as "fooslave.core", ".time" and ".stoc" when there is one, then the
// model's own as "foomaster.*"; SMPI for an instruction-list core, else SMPS in fixed format.
// A set that cannot be written only costs the files (smps_write.cpp).
void spex_write_debug_file_set(SolverModel *model);

#endif
