// The changes a tree node makes to the working model relative to its parent (BnbChangeRecord,
// node_pool.h) and its list of binary fixings: apply and undo per kind, the deferred integer
// bounds and their flush, and the node-level routines path switching is built from.
//
// Every change reaches the working model through the library's modification functions (or the
// cut-row hooks of the context), and the branch-and-bound copies stay in step: the integer
// bounds of the BbIpData and the activity sums of the BbLpData follow every integer bound
// change at once. With `defer`, an integer bound reaches the model only at the next
// node_flush_int_bounds (one batched call per side); with `save`, the record learns the bound in
// force so that undo and re-apply reproduce it.
//
// Results: 0 or 2015 (a modification of the model failed; the branch-and-bound data already hold
// the change). Infeasibility is no error: kinds 1 and 2 report it through *infeasible (a
// continuous or reduced-cost-fixed column whose global bound excludes the new bound by more than
// 0.1); a crossing of integer bounds shows as int_upper < int_lower.
#ifndef MIP_NODE_CHANGES_H
#define MIP_NODE_CHANGES_H

#include <cstdint>

#include "mip/context/node_pool.h"

struct MipBnbContext;

// The integer index of a column whose integer bounds the change records move, -1 for a
// continuous column or one fixed by reduced costs (they keep their bounds).
int node_tracked_int(const MipBnbContext *ctx, int c);

// The model bounds of integer column c for its int bound v: an int bound that counts as infinite
// (beyond the int range) leaves the global bound, and the node bounds of the changes the int
// bounds cannot hold (a value beyond the int range, kept per column) stand as well.
double node_model_lower(const MipBnbContext *ctx, int c, int v);
double node_model_upper(const MipBnbContext *ctx, int c, int v);
// The node bounds of column c alone (infinite while no change has set them).
double node_bound_lower(const MipBnbContext *ctx, int c);
double node_bound_upper(const MipBnbContext *ctx, int c);

// Kind 1 and 2: integer upper / lower bound of column `index`. A value beyond the int range
// becomes the column's node bound (undo puts back the one the record learned at apply).
int node_tighten_int_upper(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save,
                           int *infeasible);
int node_tighten_int_lower(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save,
                           int *infeasible);
int node_restore_int_upper(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save);
// A negative index ~c puts binary column c's lower bound back from 1 to 0 at once.
int node_restore_int_lower(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save);
// At the root, where an integer bound that kinds 1 and 2 move holds for the whole solve: the
// global bounds of integer column c (position p) take its integer bounds where those are finite
// and tighter, so that what reads the global bounds sees the column as the working model holds it.
void node_int_bounds_to_global(MipBnbContext *ctx, int c, int p);
// Kind 3: right-hand side of model row `index`, only where it tightens the set-up row.
int node_set_rhs(BnbChangeRecord *rec, MipBnbContext *ctx);
int node_restore_rhs(BnbChangeRecord *rec, MipBnbContext *ctx);
// Kind 5: the binaries of row `aux` other than column `index` fixed to their non-branching side.
int node_fix_row_others(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save);
int node_unfix_row_others(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save);
// Kind 7: the type of a model row (sign code in `value`: -2 N, 1 L, -1 G, else E), or the
// activation of a cut row.
int node_set_row_type(BnbChangeRecord *rec, MipBnbContext *ctx);
int node_restore_row_type(BnbChangeRecord *rec, MipBnbContext *ctx);
// Kinds 8 and 9: real upper / lower bound of a column, within the global bounds.
int node_set_upper(BnbChangeRecord *rec, MipBnbContext *ctx);
int node_restore_upper(BnbChangeRecord *rec, MipBnbContext *ctx);
int node_set_lower(BnbChangeRecord *rec, MipBnbContext *ctx);
int node_restore_lower(BnbChangeRecord *rec, MipBnbContext *ctx);
// Kinds 10 to 12: a cut row activated as L, G or E with right-hand side `value`.
int node_set_cut_row(BnbChangeRecord *rec, MipBnbContext *ctx);
int node_release_cut_row(BnbChangeRecord *rec, MipBnbContext *ctx);
// Kinds 15 and 16: raise / lower the coefficient of column `index` in row `aux` (~row when the
// record marked the row kRowCoefChanged). A missing entry counts as 0.
int node_raise_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save);
int node_lower_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save);
int node_restore_raised_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save);
int node_restore_lowered_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save);
// Plain writes of a kind 15/16 record: `value`, or back `old` (a marked row: the set-up value).
int node_set_coef(const BnbChangeRecord *rec, MipBnbContext *ctx);
int node_reset_coef(const BnbChangeRecord *rec, MipBnbContext *ctx);

// One record by kind; *infeasible (may be null) adds the kind 1/2 infeasibility.
int node_apply_change(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save,
                      int *infeasible);
int node_undo_change(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save);

// A whole node: apply = fixing list (with_fixings), then the own change unless the node is a
// root; undo = own change, then the fixing list. *infeasible receives the infeasibilities.
int node_apply(int node, MipBnbContext *ctx, int defer, int save, int with_fixings,
               int *infeasible);
int node_undo(int node, MipBnbContext *ctx, int defer, int save, int with_fixings);
// The fixing list alone. With `save`, entries that changed nothing leave the list.
int node_apply_fixings_checked(int node, MipBnbContext *ctx, int defer, int save, int *infeasible);
// One entry; *redundant is 1 when `save` is set and the entry changed nothing.
int node_apply_bin_entry(int entry, MipBnbContext *ctx, int defer, int save, int *infeasible,
                         int *redundant);
int node_undo_fixings(int node, MipBnbContext *ctx, int defer, int save);
// Undoes only what the node does to `column`: its own kind 1/2 change and its fixing entries.
int node_undo_column_changes(int node, MipBnbContext *ctx, int defer, int save, int with_fixings,
                             int column);

// A fixing entry that takes set row `row` out of the working model (type N) while the node's
// subtree is searched, for a row another active set row contains there. Applied, the row carries
// kRowDroppedAtNode; undone, it gets its type back. The branch-and-bound copies keep the row.
constexpr int kRowDroppedAtNode = 0x800000;
int node_row_drop_code(const MipBnbContext *ctx, int row);
// At the root: takes set row `row` out of the working model for the rest of the solve (type N,
// kRowDroppedAtNode, no entry); the end of the solve gives it its type back
// (bandb_rows_from_equality). Returns 0 or 2015.
int node_drop_row_for_solve(MipBnbContext *ctx, int row);
// A fixing entry that keeps pool cut k, derived from a node's bounds, in the relaxation of that
// node's subtree only: applied, the cut is activated; undone, deactivated. Its code ~(n + k) lies
// below every column code (~c for c < n), so no reading of a fixing list takes it for a column or
// a row. The renumbering of the pool's deletions rewrites the codes; the entry of a deleted cut
// becomes kLocalCutGone and does nothing.
constexpr int kLocalCutGone = INT32_MIN;
bool node_is_local_cut_code(const MipBnbContext *ctx, int code);
int node_local_cut_code(const MipBnbContext *ctx, int cut);
// The pool cut of a local-cut code; -1 for any other code and for kLocalCutGone.
int node_local_cut_of(const MipBnbContext *ctx, int code);
// Puts the entry of pool cut `cut` on the list of `node` without applying it (the new cut is
// active already). Returns 0, or 2001 when no entry could be had (nothing changed).
int node_bind_local_cut(MipBnbContext *ctx, int node, int cut);
// Puts fixing entry `code` on the list of `node` and applies it when the node is the current one.
// Without room for an entry nothing changes (the change is only lost). Returns 0 or 2015.
int node_push_fixing_entry(MipBnbContext *ctx, int node, int code);

// Sends the pending integer bounds, each raised (lowered) to the global bound and only when it
// differs from the model's, in one call per side, through the context's 8-byte work buffer
// (grown to the pending count). Returns 0, 2001 (the buffer cannot grow: nothing is sent and the
// bounds stay pending) or 2015.
int node_flush_int_bounds(MipBnbContext *ctx);

// A new auxiliary node making the opposite integer change of node `index` on the same column
// (kind 1 value v gives kind 2 value v + 1, otherwise kind 1 value v - 1). Returns 0 or 2001.
int node_new_opposite(int index, MipBnbContext *ctx, int *out, int depth);

#endif
