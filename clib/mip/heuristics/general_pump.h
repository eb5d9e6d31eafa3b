// The feasibility pump over every integer column, general ones included: the loop the objective
// pump hands its state to when the columns wider than one unit must be pumped. Each iteration
// solves one distance relaxation (a round in general mode, whose auxiliary columns measure the
// distance below a rounding inside a column's range), rounds its point again, measures the
// distance over all integer columns and then accepts the new rounding, flips the columns that
// stay far from it, perturbs it at random or restarts it when it cycles, or stops. The points a
// round finds go to the incumbent update; after each one the loop tightens its objective cut and
// goes on while its limits allow.
//
// On every exit the auxiliary columns are gone (the objective cut holds only the model's columns
// again) and the integer columns have the lower bounds of the branch-and-bound data. What stays
// is the loop's result: incumbents, the objective cut with its right-hand side (which only
// falls), the distance weights and flip counts, the pump's distance, and the distance objective
// of the last round (the caller loads the problem objective back).
#ifndef MIP_GENERAL_PUMP_H
#define MIP_GENERAL_PUMP_H

struct MipBnbContext;
struct PumpCutInfo;
struct PumpRowMarks;
struct PumpVisitStore;
struct RelaxationSnapshot;

// The caller's arrays the loop works in.
struct PumpLoopArrays {
  double *rounded = nullptr;        // per integer position: the current rounding (in and out)
  double *next_rounded = nullptr;   // per integer position: the next rounding
  const double *costs = nullptr;    // per column: the problem objective
  double *dist_costs = nullptr;     // per column: the distance objective of a round
  double *weights = nullptr;        // per column: the distance weights, reset and grown here
  PumpRowMarks *row_marks = nullptr;
  const int *col_list = nullptr;    // 0 .. columns - 1
  const int *col_mask = nullptr;    // per column or null: integer columns left out
  int *flip_counts = nullptr;       // per column: the stall step's flips
  int repair_count = 0;             // rows repaired in every round; with some, the first point
  const int *repair_rows = nullptr; // found ends the loop
};

// The state the loop starts from and its rules.
struct PumpLoopSettings {
  int log_period = 10;     // a progress row every log_period iterations (and at iteration 0)
  int start_iter = 0;
  int best_iter = 0;
  double min_dist = 0;
  double best_dist = 0;    // 0: none since the last point found
  double gamma = 0;        // the objective cut's relative step
  int extra_cut = -1;      // a pool cut switched off at the first point found, -1 none
  int iter_limit = -1;     // negative: none, but more than 10 points found end the loop
  int success_window = 0;  // iterations after a point found before a stall ends the loop
  int late_limit = 0;      // with an incumbent and no distance below 1, the loop's last iteration
  double alpha = 0;        // weight of the problem objective in the blend
  double alpha_decay = 1;  // applied to alpha at every iteration
  double alpha_min_change = 0.005;  // the drop of alpha that makes a revisited point new
  double weight_div = 1;   // the objective's scale in the blend
  int stop_mode = 0;       // 2: the root pump's hand-over, 1: the driver's own run
  int cut_mode = 0;        // nonzero: every unfixed integer column is movable (fine cut steps)
};

// The loop. `time_limit` (seconds from the call, -1 none) bounds the rounds; the MIP time limit
// is checked at every iteration. `store` is emptied first; `point` receives each relaxation
// point; `cut` is the objective cut (objective_cut -1: none yet; one is added when the
// objective has a step and after the first point found). Returns 0; *err is 0, 2001, 2017 (the
// MIP time limit), 2023 (an interrupt), or a round's error.
int bnbheu_pump_loop(MipBnbContext *ctx, int *err, double time_limit, PumpVisitStore *store,
                     RelaxationSnapshot *point, const PumpLoopArrays &arrays, PumpCutInfo *cut,
                     const PumpLoopSettings &settings);

#endif
