// The restart test of the root: whether the reduced model the root left is worth solving again as
// a sub-MIP instead of searching the tree.
#ifndef MIP_RESTART_TEST_H
#define MIP_RESTART_TEST_H

struct MipBnbContext;

// The integer columns whose global integer bounds are equal.
int bandb_fixed_integer_count(const MipBnbContext *ctx);

// 1 when the reduced model is worth solving again as a sub-MIP instead of searching the tree:
// a gap is left (1e-5, 0.001 in a sub-MIP), heuristics at level 2 or more, and the root fixed
// enough integer columns (more than half of them, or on a large model a fifth, a sixth with
// restart_relax_flag; on a model of fewer than 100 rows and 5000 columns a quarter) while the
// cut pool holds fewer than a tenth of the row count, with more than 5 columns left open. Never
// while restart_disabled or resolve_request is set, nor in a sub-MIP of mode 1, nor in a sub-MIP
// nested deeper than kSubMipNestingLimit. A yes raises the outcome's restart_probe.
int bandb_restart_wanted(MipBnbContext *ctx);

// How deep this solve sits among nested sub-MIPs: 0 for the user's own solve.
int bandb_submip_depth(const MipBnbContext *ctx);

// Whether this solve is nested too deep to start a sub-MIP of its own (a restart or a
// heuristic's): one may start only while the nesting allows one more.
bool bandb_nested_too_deep(const MipBnbContext *ctx);

// The gap the restart is judged by: 1e30 without an incumbent or a known cutoff solution.
double bandb_restart_gap(MipBnbContext *ctx);

// The part of the restart decision the root passes share: a gap is left and the root fixed
// enough integer columns for a sub-MIP on the reduced model to pay.
bool bandb_restart_pays(MipBnbContext *ctx);

#endif
