// Small operations of the feasibility pump: the distance between a point and a rounded integer
// point, the objective value of a point under given costs, the counts of the set-row groups its
// rules read, and the node fixing pass run with the model's own objective while the model
// carries the pump's distance objective.
#ifndef MIP_PUMP_MEASURES_H
#define MIP_PUMP_MEASURES_H

struct BbLpData;
struct MipBnbContext;
struct PumpVisitStore;

// Sum of |point[j] - rounded[p]| over the integer positions p (column j) whose integer bounds
// differ and, unless `all` is nonzero, whose range is one unit; in position order. `point` holds
// one value per column, `rounded` one per integer position.
double bnbheu_integer_distance(const MipBnbContext *ctx, const double *point, const double *rounded,
                               int all);

// lpdata.obj_constant + sum costs[j] point[j] over the branch-and-bound columns (no sense factor).
double bnbheu_objective_of_point(const MipBnbContext *ctx, const double *costs,
                                 const double *point);

// The rows of the set-row groups the pumps' rules read: set-packing rows as equalities and as
// inequalities, set-covering rows, unit binary rows.
struct PumpRowGroups {
  int packing_equal = 0, packing = 0, covering = 0, unit = 0;
  int total() const { return packing_equal + packing + covering + unit; }
};

PumpRowGroups bnbheu_pump_row_groups(const MipBnbContext *ctx);

// Whether column j may move one way without breaking a row (rounding classes locked up or
// locked down).
bool bnbheu_col_movable(const BbLpData &lp, int j);

// Node fixing (bandb_node_fixing, tree mode) measured against the model's own objective `costs`
// (one per column) and lpdata.obj_constant, installed in place of the working model's objective
// for the pass and put back on every path. When columns were fixed the store's points are
// rebased on the new integer bounds (bnbheu_cycle_store_rebase). Returns the fixings, 0, or -1
// when the node is infeasible; *error receives the pass's error (2001, 2015) or 0.
int bnbheu_pump_fixing_pass(MipBnbContext *ctx, PumpVisitStore *store, const double *costs,
                            int *error);

#endif
