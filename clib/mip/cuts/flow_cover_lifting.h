// The second half of the lifted flow cover cut "FLOW": the flows of a covered flow set sorted
// into the parts of a lifted flow cover inequality (the cover C+, the subtracted part C-, the
// negative flows replaced by their binary, L-, and those kept, L--), flows that one binary
// switches merged into one, the lifting of the flows and binaries outside the cover by the
// lifting function of flow_cover_common.h, and the inequality written over the row's columns,
// slacks and binaries.
#ifndef MIP_FLOW_COVER_LIFTING_H
#define MIP_FLOW_COVER_LIFTING_H

#include <vector>

#include "mip/cuts/flow_cover_common.h"
#include "mip/cuts/lifted_flow_cover.h"

struct MipBnbContext;
struct SeparationWorkspace;

// The lifting pair of a positive flow outside the cover with capacity u, binary value y and
// flow value v: the multiplier *m of its flow and the coefficient *d of its binary, (1, -(u -
// f(u))) where that term is violated at the point, else (0, 0).
void divbandb_flow_lift_pair(const FlowLifting &lift, double u, double y, double v, double *m,
                             double *d);

// The merges of the classification; each returns 1 when it merged two flows. Flows of one
// group are switched by one binary literal (same column, same complementing).
//  - minus: the subtracted part's flows of a group become one flow with their capacities summed
//    (the others get cls -1); returns 1 when any merged.
//  - lminus: the negative flows outside the subtracted part whose binary (uncomplemented) is
//    that of a flow replaced by its binary join that flow; *sigma loses the capacities of those
//    that were kept with their own term.
//  - plus: the cover's flows (type 1) of a group become one: capacities and flow values summed
//    into the first, whose binary coefficient becomes min(lambda - capacity, 0); *rhs follows
//    the binary coefficients.
int divbandb_flow_merge_minus(FlowSet *set);
int divbandb_flow_merge_lminus(FlowSet *set, double *sigma);
int divbandb_flow_merge_plus(FlowSet *set, double *sigma, double *rhs);

// The set-packing strengthening: the flows outside the subtracted part (minus) or the cover
// (plus) whose binary shares a set-packing group (col_gub, as in FlosPoint) with the part's
// largest flow, the representative, on another binary join the representative's flow: at most
// one binary of the group is 1, so together they stay within its capacity (checked per binary)
// and take its binary coefficient. A flow joins only where that does not lower the inequality's
// violation at the point. Returns the number of flows that joined.
int divbandb_flow_gub_minus(FlowSet *set, const int *col_gub);
int divbandb_flow_gub_plus(FlowSet *set, const int *col_gub);

// Classifies and lifts the covered flow set with cut tolerance eps, and writes the inequality
// (structural columns, slack entries n + r in the signed reading, binaries; merged by column
// through ws->col_scratch, zero on entry and left so) into cut_cols, cut_coefs and *cut_rhs. Every
// binary column of the cut gets vub_link 0 in the workspace. Returns the number of entries, 0
// when the lifting's breakpoints give no cut.
// With col_gub the set-packing strengthening runs after the lifting.
int divbandb_flow_lift_cover(MipBnbContext *ctx, SeparationWorkspace *ws, FlowSet *set, double eps,
                             const int *col_gub, std::vector<int> *cut_cols,
                             std::vector<double> *cut_coefs, double *cut_rhs);

#endif
