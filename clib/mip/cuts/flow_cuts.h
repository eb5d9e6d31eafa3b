// Flow cuts on a row of a flow structure: a row, normalized by the implied-bound cuts, whose
// inflows (positive entries) or outflows (negative entries) hang on binaries (their keys: the
// binary of the entry's upper link, or the entry itself when it is a binary) of one flow path.
// A flow path is the set of literals of one set-packing row of the model
// (ctx->branch.col_pack_row: +(p + 1) for a binary in packing row p, -(p + 1) for its
// complement), so at most one key of a path is on; the cuts need exactly that.
//  - "FLOW": with one inflow's key on, the others are off, so an outflow carries at most what
//    that inflow brings beyond the right-hand side: x_h <= v y_h + t (1 - z_k) (a two-sided row);
//    with the sides exchanged, one outflow's key on bounds each inflow.
//  - "FLOP": with an outflow's key on the other outflows are off, so it carries at least the
//    row's deficit: |a_j| x_j >= |c| y_j; under kCutBitFlopInflows raised by the least flows of
//    the inflows whose keys are on together with it (an inflow's least flow is its lower link
//    x_k >= m_k z_k by its own key z_k).
#ifndef MIP_FLOW_CUTS_H
#define MIP_FLOW_CUTS_H

#include "mip/analysis/bound_links.h"
#include "mip/cuts/implied_bound_cuts.h"

// Cut-level bit that lets the implied-bound cuts hand rows of a flow structure to the flow cuts.
constexpr int kCutLevelFlowCuts = 0x4;
// Cut-level bit that extends the FLOP cuts by the least flows of the inflows.
constexpr int kCutBitFlopInflows = 0x200000;

// The flow cuts of the normalized row (every entry uncomplemented, shifted from lower bound 0
// where it is linked), two_sided when the row also holds as >= (an equation, or kRowTight). The
// cuts go to call.record or the pool as the implied-bound cuts' do; the column bounded by a cut
// gets the used mark (kColDisaggUsed); pool cuts count toward the round's flow counter; a refused
// add ends the call. Returns the number of cuts added to the pool; 0 without flow paths.
int cutgen_flow_cuts(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                     const NormalizedRow &row, bool two_sided);

#endif
