// The reduced-cost data of a solved relaxation (reduced_cost_state.h): the up and down costs of
// every column, the row dual weights, the clique list of binaries, the variable-bound rows that
// reduced-cost fixing at nodes prices binaries by, the relaxation's point and reduced costs, the
// general-integer list and the objective measures.
//
// A point x of the relaxation's box that satisfies the rows has, with the dual values y and
// reduced costs d of any dual solution, c x = y A x + d x >= y b + d x: its objective lies at
// least sum_j |d_j| dist_j(x) above the Lagrangian bound y b + sum_j d_j bound_j, where bound_j
// is the bound d_j points at and dist_j(x) the distance of x_j from it. The costs start from
// |d_j| and are strengthened where a row forces other columns off the bounds their reduced costs
// point at when j moves: the other members of set rows, the columns a switching binary bounds,
// the forced binary of an odd-binary row, a partner in a zero-sum equality. Each strengthening
// adds only the reduced costs of columns other than j, each column once.
//
// With independent blocks the same holds block by block where the relaxation separates them: a
// block's columns at a point of the box have an objective at least the block's share of that
// bound plus their own sum_j |d_j| dist_j(x) (reduced_cost_state.h).
//
// The context holds no conflict graph (the MIP presolve keeps its own), so the costs take no
// gains from one; the rows of the working model stand in for the cut manager's row lists.
#ifndef MIP_REDUCED_COST_DATA_H
#define MIP_REDUCED_COST_DATA_H

struct MipBnbContext;

// Records the data of the snapshot's relaxation (ctx->relax.snapshot, solved over the working
// model's bounds); a later call merges with the earlier recording. With `publish` set and no
// active block, the relaxation objective and point go to bandb_update_best_bound. Returns 0,
// 2001 when the arrays cannot be made, or the bound update's 2023.
int bandb_reduced_cost_data(MipBnbContext *ctx, int publish);

// The factor on reduced costs that binaries must together exceed the gap by: the setting, at
// most 0.99999 (0.99 for a nonlinear model), smaller as the incumbent's relative gap
// gap / (|cutoff| + 1) shrinks (gap absolute).
double bandb_reduced_cost_gap_factor(const MipBnbContext *ctx, double gap);

// Strengthens the costs up / down from reduced costs rc with dual value `dual_value` (model
// sense, see bandb_lagrangian_bound). Nothing for a nonlinear model.
void bandb_implied_reduced_costs(MipBnbContext *ctx, const double *rc, double dual_value, float *up,
                                 float *down);

// What fixing the binary of a variable-bound row costs through the row's other column: a row of
// binary `binary` and a continuous column y with lower bound 0, where b = 0 (b = 1) keeps y off
// the bound its reduced cost points at, lifts the Lagrangian value by at_zero (at_one). binary
// -1: the row is no such row (or a node changed its coefficients).
struct BinaryPairCosts {
  int binary = -1;
  double at_zero = 0;
  double at_one = 0;
};

// The costs of row i for reduced costs rc (model sense), over the working model's bounds narrowed
// to the integer bounds.
BinaryPairCosts bandb_pair_row_costs(const MipBnbContext *ctx, int i, const double *rc);

// dual_value + sum_j rc_j x (upper bound when the oriented rc_j < 0, else lower bound), over the
// working model's bounds narrowed to the integer bounds; -1e30 (model sense: minimising) when a
// bound the sum needs is infinite.
double bandb_lagrangian_bound(const MipBnbContext *ctx, const double *rc, double dual_value);

// The same value over an explicit box: integer columns at their integer bounds, continuous ones
// at `lower` / `upper`; *value in the minimising sense. False when a bound the value needs is
// infinite (an integer column whose reduced cost is within min(1e-7, feas_tol) of 0 adds nothing
// then). It reads no bound of the working model, so deferred integer bounds do not matter.
bool bandb_box_lagrangian_value(const MipBnbContext *ctx, const double *rc, double dual_value,
                                const double *lower, const double *upper, double *value);

// Carries the costs and row weights of an earlier recording, made at objective
// previous_root_objective (model sense), over to the one at the data's root_objective, and takes
// the larger of them and the new reduced costs rc (with row duals `duals`). mode 1 also renews
// the continuous columns' costs from rc; mode 2 (a second set of the same relaxation) leaves
// them. Nothing for a nonlinear model.
void bandb_merge_reduced_cost_data(MipBnbContext *ctx, const double *rc, const double *duals,
                                   float *up, float *down, float *weights,
                                   double previous_root_objective, int mode);

#endif
