// The flow cover cut of an aggregated row: the row read as a single-node flow set in its >=
// form (positive terms are inflows, those switched by a binary literal through a variable upper
// bound are flows), a few columns complemented at their upper bounds to bring the shifted
// right-hand side lambda into the range of the flows, a cover of literals whose flows carry more
// than lambda at the point, and the row rewritten into
//   (remaining inflows) + (complemented outflows) + lambda (sum of the cover's literals) >= rhs,
// without the cover's flows and the other outflows. It holds because with every cover literal
// at 0 the cover's flows are 0 and the remaining inflows meet the demand alone, and with one at
// 1 its term alone meets lambda.
#ifndef MIP_FLOW_COVER_ROW_CUT_H
#define MIP_FLOW_COVER_ROW_CUT_H

struct MipBnbContext;
struct SeparationWorkspace;
struct AggregatedRow;

// At most this many terms take part in one complementing stage; more skip the stage.
constexpr int kFlowCoverRowMaxComplements = 10;

// The tolerances: t1 the least excess of a flow ratio and of lambda, t2 the violation the cut
// must reach (a tenth of it) and the slack of the ratio tests, t3 the distance kept from the
// bounds and from 1 for a literal's value.
struct FlowCoverRowTols {
  double t1 = 0, t2 = 0, t3 = 0;
};

// Rewrites `row` (entries j < n columns, n + i the raw slack of model row i; direction +1 reads
// <= rhs, -1 >= rhs) in place into the cut above and returns 1; returns 0 with the row and pos
// as they came: a pool-cut slack or a free row's slack, a term without the bounds the flow set
// needs, no flow, no flow ratio above t1, lambda outside (t1, largest ratio - t3), no cover, a
// cut violated by less than t2 / 10, or no room for the binaries. A flow is a column of
// positive coefficient (in the >= form), lower bound at least 0 and upper bound below 1e8 whose
// upper link names an integer literal of value below 1 - t3: a binary, or with scaled_vub a
// general integer of lower bound 0 through a scaled link (capacity vub_coef). vals (vals_size
// doubles) bounds the stages' scratch as its size says: the kept terms and outflows stages need
// that many entries, the groups two a group, the representatives three a flow. Uses
// ws->col_list as marks, zero on entry and on return.
int divbandb_flow_cover_row_cut(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                AggregatedRow *row, int *pos, const FlowCoverRowTols &tols,
                                double *vals, int vals_size, int scaled_vub);

#endif
