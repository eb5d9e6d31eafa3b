// The binary-linked flow cut of an aggregated row: the row read as a single-node flow balance,
// whose positive terms with a variable upper bound x_j <= u_j lit on a binary literal are flows
// that vanish with their literal. When the flows of some literals carry more than the row's room
// d times the literal's value at the point, the row becomes
//   (flows of the chosen literals) + (negative terms) - d (sum of the chosen literals)
//     <= (negative terms at their lower bounds),
// valid because those flows are 0 when every chosen literal is, and otherwise carry at most d
// plus what the negative terms free up.
#ifndef MIP_BINARY_FLOW_CUT_H
#define MIP_BINARY_FLOW_CUT_H

struct MipBnbContext;
struct SeparationWorkspace;
struct AggregatedRow;

// A literal value above this does not make its column a flow.
constexpr double kBinaryFlowMaxLiteral = 0.9999;

// Rewrites `row` (entries j < n columns, n + i the raw slack of model row i; direction +1 reads
// <= rhs, -1 >= rhs) in place into the cut above. A flow is a column of positive signed
// coefficient, lower bound at most 0 and upper bound below 1e8 whose upper link (unscaled) names
// a binary literal of value at most kBinaryFlowMaxLiteral. Flows of one literal are summed
// (at most vals_size literals in vals); a literal is chosen when its flows carry more than d
// times its value. The rewrite happens when the chosen literals' d-weighted values fall short of
// their flows by more than min_score / 10. The other positive terms go (coefficient 0, their
// position in pos complemented), the chosen binaries enter with coefficient -d (plus d and d on
// the right-hand side for a complemented literal), appended when absent (pos records them).
// Uses ws->col_list as marks, zero on entry and on return. Returns 1 when the row was
// rewritten, 0 with the row, pos and the marks as they came: a pool-cut slack, a free row's
// slack, a negative term without a lower bound, a positive one whose lower bound is -1e8 or
// below, no flow, d not above tol, the violation test failed or no room for the binaries.
int divbandb_binary_flow_cut(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                             AggregatedRow *row, int *pos, double tol, double min_score,
                             double *vals, int vals_size);

#endif
