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

#endif
