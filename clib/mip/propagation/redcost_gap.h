// The measures that reduced-cost fixing against the cutoff shares: the cutoff in the internal
// (minimising) sense, the margin added to the gap, which grows with the objective's norm per
// column, and the safety factor on the reduced costs, smaller for small relative gaps, where
// the cutoff is most likely to lie inside the reduced costs' error.
#ifndef MIP_REDCOST_GAP_H
#define MIP_REDCOST_GAP_H

struct MipBnbContext;

// The incumbent's objective and the cutoff setting, whichever is smaller, in the internal
// sense; 1e30 without either.
double bandb_redcost_cutoff(const MipBnbContext *ctx);

// The scale s of the margin: a gap e is widened to max(1, e) s + e.
double bandb_redcost_margin_scale(const MipBnbContext *ctx);

// The factor on the reduced costs for gap `gap` below cutoff `cutoff`: 0.85, 0.9, 0.95 or 0.99
// as the relative gap is below 1e-4, 1e-3, 1e-2 or not, less `lowering`, at most the
// reduced-cost fixing setting.
double bandb_redcost_gap_factor(const MipBnbContext *ctx, double gap, double cutoff,
                                double lowering);

// How many steps a column may move away from the bound its reduced cost r (> 0) points at
// before the objective passes threshold t, at factor f: trunc(q) + 1 for q = t / (f r), or
// trunc(q) when q lies clearly above it; never more than the range.
long long bandb_redcost_allowed_steps(double t, double f, double r, long long range);

// The safety factor of the fixings from a tree node's own duals at relative gap `rel`: small when
// the relaxation's dual infeasibility exceeds 1e-7, larger with an objective step, lowered by 0.2
// with nonlinear parts (from 0.3 up), at most the tree's reduced-cost fixing setting and 0.99999.
double bandb_tree_redcost_factor(const MipBnbContext *ctx, double rel);

// |w_i| for the root's dual weight w_i of row i when its sign fits the row's sense (>= rows a
// positive weight, <= rows a negative one), else 0.
double bandb_root_dual_weight_in_sense(const MipBnbContext *ctx, int i);

// The node pool is nearly full (fewer than 1000 free records in a pool grown past
// max(500000, 10 x columns)): fixings below the top node would take its last entries.
bool bandb_node_pool_nearly_full(const MipBnbContext *ctx);

#endif
