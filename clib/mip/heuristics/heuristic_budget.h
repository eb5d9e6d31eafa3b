// The time budget of the sub-MIP that a fixing heuristic ends with: one rule for every such
// heuristic. The budget grows with the time the root relaxation and the presolve took, with the
// size and shape of the model and with the solve's heuristic level, is capped by the time left
// before the MIP time limit, and may raise the heuristic level of the coming sub-MIP. It also
// proposes a minimum heuristic time for the sub-MIP. Its times are read on the work clock
// (work_clock.h), so that a budget does not depend on the machine's load.
#ifndef MIP_HEURISTIC_BUDGET_H
#define MIP_HEURISTIC_BUDGET_H

struct MipBnbContext;
struct MipParamBlock;

// What the rule reads of the solve. A heuristic sub-MIP is a sub-MIP of bound mode 0 or 1.
struct HeuristicBudgetInput {
  double root_time = 0;      // seconds of the root relaxation
  double presolve_time = 0;  // seconds of the presolve
  int rows = 0, cols = 0, num_int = 0, num_bin = 0;
  int cuts = 0;             // cuts in the pool
  int heu_level = 0;        // the solve's own heuristic level
  int model_heu_level = 0;  // the heuristic level the coming sub-MIP starts from
  int extra_row_count = 0;  // rows and cuts below which a model counts as small
  int max_root_cuts = 0;
  int has_time_limit = 0;
  double time_limit = 0;  // seconds, with has_time_limit
  double elapsed = 0;     // seconds since the solve started
  int quad_terms = 0;
  int is_nonlinear = 0;
  int in_fixing_driver = 0;
  int heuristic_submip = 0;
  int full_set_rows = 0;  // rows of the structure scan that hold every integer column
  int unsolved_blocks = 0, unsolved_continuous_blocks = 0;
  int row_group1 = 0, row_group2 = 0;  // special-row groups (special_row_lists.h)
  int submip_level = 0;                // nesting level of the solve, 0 at top level
  double model_min_time = 0;           // the model's minimum heuristic time
};

struct HeuristicBudget {
  double budget = 0;     // seconds
  double time_left = 0;  // seconds before the MIP time limit, 36000 without one
  double min_time = 0;   // the model's minimum heuristic time, or the proposal
  int heu_level = -1;    // the raised heuristic level of the coming sub-MIP, -1 unchanged
};

// The budget in hundredths of a second that the root and presolve times and the model's shape
// give, before the time left and the fixings are weighed.
double bnbheu_budget_hundredths(const HeuristicBudgetInput &in);

// The rule's input as the solve of `ctx` stands now: the root's and the presolve's times, the
// time elapsed and the limit (the time limit, or a sub-MIP's work limit when that leaves less) on
// the work clock.
HeuristicBudgetInput bnbheu_budget_input(MipBnbContext *ctx);

// A fixing heuristic's sub-MIP budget while the fixing driver runs from the tree: at least a
// minute, within half the time left.
double bnbheu_in_driver_budget(double budget, double time_left);

// A sub-MIP whose heuristic level a fixing heuristic raised, outside a sub-MIP: ten seconds more
// in *budget, within half the time left. Returns the minimum heuristic time the sub-MIP takes:
// the model's, or, when that is 0 on a linear model, min(2 budget, 1800, time_left / 2).
double bnbheu_raised_budget(double time_left, double model_min_time, bool nonlinear,
                            double *budget);

// The budget for a heuristic that fixes (or is about to fix) num_fixed integer columns;
// candidate_count is compared with half the integer columns (0 when the caller has no such
// count).
HeuristicBudget bnbheu_budget_of(const HeuristicBudgetInput &in, int num_fixed,
                                 int candidate_count);

// The budget for the solve of `ctx`: budget, the time left (twice, as the callers take it) and
// the minimum heuristic time. `submip` is the parameter block the coming sub-MIP starts from (a
// copy of the search's own, made by the caller): its heuristic level is the one the budget
// starts from, and a raised level is set in it.
void bnbheu_submip_time_budget(MipBnbContext *ctx, MipParamBlock *submip, double *budget,
                               double *time_left, double *time_left2, double *min_time,
                               int num_fixed, int candidate_count);

#endif
