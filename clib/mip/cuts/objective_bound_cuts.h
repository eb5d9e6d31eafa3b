// Cuts from the objective's lattice. When the objective's coefficients on integer columns take
// exactly two magnitudes H and I and every such column is bounded on its improving side, the
// objective is L0 + H X + I Y over the column bounds, with X and Y the integer distances of the
// columns of each magnitude from their best bound. A point that beats the incumbent (or the
// cutoff) has H X + I Y within the budget C'; one facet of the integer hull of those (X, Y), or a
// bound on X or Y that the best bound forces, is stored as a cut (tag "OBJCUT2") and rewritten
// in place on later calls.
//
// These cuts are optimality-based (they cut off points no better than the incumbent) and are
// drawn from the bounds they are separated with: they are made at the root only, whose bounds and
// best bound hold in the whole tree.
#ifndef MIP_OBJECTIVE_BOUND_CUTS_H
#define MIP_OBJECTIVE_BOUND_CUTS_H

#include <vector>

struct MipBnbContext;
struct MipView;
struct SeparatorCall;

// One facet P X + Q Y <= c of the lattice hull, in the (X, Y) plane.
struct LatticeFacet {
  int p, q;
  double c;
};

// The lattice points (X, Y) >= 0 with X H + Y I <= budget (within tol), the point (x_inc, y_inc)
// left out (-1: none): the facets of the upper edge of their hull, walked along the axis of the
// larger magnitude from the point on the other axis, gcd-reduced. Empty when no point fits.
std::vector<LatticeFacet> divbandb_lattice_facets(double h, double i, double budget, double tol,
                                                  int x_inc, int y_inc);

// The lattice generator (cut_level bit 0x800, `limit` the caller's remaining cut room, `count`
// its counter). resolve 1: after a stored cut the relaxation is solved again (status in
// *lp_status; *node_done 1 when its point is integral and went to the incumbent update). Returns
// 0, 2017 or 2023 from the re-solve, or an error of the pool, the work arrays or the incumbent
// update.
int divbandb_objective_bound_cuts(MipBnbContext *ctx, int resolve, int limit, int *count,
                                  int *lp_status, int *node_done, int cut_level);

// The objective's magnitudes as the lattice generator needs them (BnbObjectiveCuts: integral,
// bounded, coef_a, coef_b), looked at once per solve over the bounds of the first call.
void divbandb_analyse_objective(MipBnbContext *ctx);

// The lattice generator as a member of the separator family (separator_family.h): a re-solve
// after a stored cut (status in *call.lp_status), the limit call.room, the cuts stored in
// call.count, cut level call.cut_level. Returns what divbandb_objective_bound_cuts returns.
int divbandb_objective_bound_run(const MipView &view, SeparatorCall &call);

#endif
