// The two adders through which the flow path separators store their best cut: one for a cut
// over structural columns, one for a cut that may still hold row or pool-cut slacks, which it
// rewrites over structural columns first. Both run the add-cut routine without the solve's
// statistics flag (the cut counts toward no counted_cuts, and the pool's counted flag stays
// clear) and count a stored cut in the phase's CutStatistics by its tag.
#ifndef MIP_DIRECT_CUT_ADDERS_H
#define MIP_DIRECT_CUT_ADDERS_H

struct MipBnbContext;
struct CutStatistics;
struct AggregatedRowCall;

// Offers sum coefs[k] x_cols[k] (sense 0 'E', < 0 'G', > 0 'L') rhs to divbandb_add_cut with
// the limit max_cuts on *cut_count, the drop tolerance zero_tol and the residual right-hand
// sides row_residual (null: no one-variable rule). Returns what the add-cut routine returns:
// 1 stored (and counted by its tag in stats), 2 nothing to store (no coefficient above zero_tol,
// or a one-variable cut at the root that became a bound change), -1 refused.
int divbandb_add_column_cut(MipBnbContext *ctx, int max_cuts, int sense, double rhs, int nnz,
                            const int *cols, const double *coefs, int *cut_count, const char *tag,
                            CutStatistics *stats, double *row_residual);

// Stores the cut that call.cut holds (its entries may name row slacks n + i and pool-cut slacks
// n + m + k): rewritten over structural columns in the call's scratch, which needs
// max(n, entries) + n ints and doubles, then offered as divbandb_add_column_cut does with the
// limit call.room, the counter call.round_cuts and the workspace's residual right-hand sides.
// Returns 1 when the cut was stored, 0 for every other outcome: too little scratch (nothing
// rewritten), a slack the rewrite cannot replace, no coefficient left, a bound change, a
// refusal.
int divbandb_add_cut_with_slacks(const AggregatedRowCall &call);

#endif
