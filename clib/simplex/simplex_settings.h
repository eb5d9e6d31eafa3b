// What a simplex run takes from the model's parameters. A run reads them once, when it starts,
// and works with that copy to its end; the parameter sets only store values in the model's
// blocks, so a change reaches the next run and never a running one or a kept work record. The
// tolerances are held inside the range the simplex works in here and nowhere else.
#ifndef SIMPLEX_SIMPLEX_SETTINGS_H
#define SIMPLEX_SIMPLEX_SETTINGS_H

#include <cstdint>

struct SolverModel;

struct SimplexSettings {
  double feastol;     // ZK_DPARAM_SOLVER_FEASTOL, held inside 1e-11 .. 1e-4
  double opttol;      // ZK_DPARAM_SOLVER_OPTTOL, likewise
  double iter_limit;  // ZK_DPARAM_LP_ITRLMT truncated; kNoLimit when negative (none)
  double time_limit;  // seconds of the solve (ZK_DPARAM_SOLVER_TIMLMT); -1 none
  bool use_cutoff;    // ZK_IPARAM_SOLVER_USECUTOFFVAL
  double cutoff;      // ZK_DPARAM_SOLVER_CUTOFFVAL, in the model's objective
  bool restart;       // ZK_IPARAM_SOLVER_RESTART: a cold start from a new work record
  int32_t scaling;    // ZK_IPARAM_LP_SCALE
  int32_t primal_pricing;
  int32_t dual_pricing;
  int32_t refactor_frequency;
  int32_t print_level;     // ZK_IPARAM_LP_PRINTLEVEL
  double infinity;         // 4071: a new work record holds infinite bounds as +- this
  double bound_infinity;   // 4070: model bounds at or beyond it are infinite
  double matrix_zero_tol;  // 4066: matrix entries at or below it are left out of a new record
  bool search_relaxation;  // the model's mark: a branch-and-bound search solves a relaxation
};

// The settings the next run on `model` uses.
SimplexSettings simplex_read_settings(const SolverModel *model);

#endif
