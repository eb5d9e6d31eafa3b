// One round of the feasibility pump on the working model: the relaxation gets a distance
// objective that measures how far a point lies from the current rounded integer point, is
// solved, and its point is read back, optionally repaired, and then offered to the incumbent
// update when it is integral or handed to the rounding heuristic when it is not. The pump drivers
// also use the round to solve with an objective already loaded and exploit its point.
//
// General-integer mode keeps one auxiliary continuous column per general integer column whose
// rounded value lies strictly inside its range: the integer column's lower bound rises to the
// rounded value r, and the auxiliary column a (negated coefficients of j in every row, bounds
// [0, r - l]) carries the distance below it, so that j - a is the column's effective value over
// its whole range and |j - a - r| = (j - r) + a. The pump's objective cut is widened to hold the
// auxiliary columns. The columns are added through the exported layer's column additions, which
// the owner of the auxiliary record hands down.
//
// The round leaves the distance objective loaded (the caller puts the problem objective back
// with bnbheu_set_objective at the end of its run) and the auxiliary columns in place (their
// lower-bound changes on the integer columns undone once the point is read); the relaxation's
// method, tolerances and the model's column count are given back on every path.
#ifndef MIP_PUMP_ROUND_H
#define MIP_PUMP_ROUND_H

#include <vector>

struct MipBnbContext;
struct MipModelEdits;
struct PumpCutInfo;
struct RelaxationSnapshot;

// Location code of the points the pumps offer to the incumbent update.
constexpr int kFoundByPump = 12;

// The auxiliary column of one general integer column: its model column, the rounded value it
// was last set for, and the objective coefficient it receives in the next relaxation.
struct PumpAuxEntry {
  int column = -1;
  int rounded_value = 0;
  double cost = 0;
};

// States of an integer position's auxiliary column.
constexpr int kAuxNone = 0;
constexpr int kAuxActive = 1;   // the integer column's lower bound is raised to its rounding
constexpr int kAuxParked = -1;  // the column exists with cost 0 and upper bound 0

// The auxiliary columns of one general-integer pump run (owned by its loop). The k-th column
// created is model column lpdata.col_count + k; none is removed during the run.
struct PumpAuxColumns {
  int count = 0;
  std::vector<int> state;                // per integer position
  std::vector<PumpAuxEntry> entries;     // per integer position
  const MipModelEdits *edits = nullptr;  // the column additions; null: none can be created
};

// Sizes the record for the context's integer positions, empty.
void bnbheu_pump_aux_init(const MipBnbContext *ctx, PumpAuxColumns *aux);

// Outcomes of a round (*result).
constexpr int kPumpRoundIntegral = 2;  // the relaxation point was integral and was offered
constexpr int kPumpRoundImproved = 1;  // the rounding heuristic lowered the cutoff
constexpr int kPumpRoundNothing = 0;   // nothing found (also: repair failed, point refused)
constexpr int kPumpRoundInfeasible = -1;
constexpr int kPumpRoundUnbounded = -2;
constexpr int kPumpRoundTimeLimit = -3;
constexpr int kPumpRoundFailed = -4;

// One pump round. `point` (sized for the model) receives the relaxation point; `aux` is null
// outside general mode; `cut` is null when the caller keeps no objective cut. `rounded` holds one
// value per integer position, `costs` the problem objective per column; `dist_costs` receives the
// distance objective when build_objective is set, else it is the objective loaded as it is (with
// constant 0). `weights` (per column, may be null), `weight_div`, `alpha` and `norm` blend the
// distance with the problem objective (bnbheu_pump_distance_costs). `time_limit`: the
// relaxation's deadline in seconds from the solve's start, negative none. The work arrays take
// the repair and the rounding heuristic; `col_list` holds 0 .. columns - 1. `repair_rows`
// (repair_count of them) are repaired before the integrality test. `col_mask` (per column, may be
// null) keeps columns out of the auxiliary step. *warn is 1 when the relaxation ended doubtful
// with dual infeasibility above 0.001. Returns 0, or 2001, 2016, 2023, the incumbent update's
// error, or an error of the objective cut's widening.
int bnbheu_pump_round(MipBnbContext *ctx, RelaxationSnapshot *point, PumpAuxColumns *aux,
                      PumpCutInfo *cut, const double *rounded, const double *costs,
                      double *dist_costs, const double *weights, double weight_div, double alpha,
                      double norm, int general_mode, int build_objective, double time_limit,
                      int int_work_size, int dbl_work_size, int *int_work, double *dbl_work,
                      const int *col_list, int *result, int repair_count, const int *repair_rows,
                      const int *col_mask, int *warn);

// Creates, parks or moves the auxiliary columns for `rounded` (see the header's first comment).
// `scratch_costs` and `scratch_rows` hold the longest column. Returns 1, or 0 when a column could
// not be added (the columns made so far stay).
int bnbheu_pump_general_columns(MipBnbContext *ctx, PumpAuxColumns *aux, const double *rounded,
                                double *scratch_costs, int *scratch_rows, const int *col_mask);

// The distance objective of `rounded` into dist_costs (every column) and its constant into
// *constant_out: a unit column costs its distance from its rounded bound, a general column (in
// general mode) likewise at a bound and through its auxiliary column's cost inside; weighted by
// `weights` and blended with the problem objective `costs` by alpha.
void bnbheu_pump_distance_costs(const MipBnbContext *ctx, double *dist_costs, const double *costs,
                                const double *weights, const double *rounded, double alpha,
                                double weight_div, double norm, int general_mode,
                                double *constant_out, PumpAuxColumns *aux);

// Loads `costs` (every branch-and-bound column, listed in col_list) and `constant` as the
// working model's objective. Returns 0 or the model change's error.
int bnbheu_set_objective(MipBnbContext *ctx, const double *costs, const int *col_list,
                         double constant);

#endif
