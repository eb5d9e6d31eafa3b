// The cheap cut work of a tree node that does not get the tree cut pass (node_cut_passes.h):
// pool cuts the node's point violates come back into the relaxation, then the cuts of the node's
// structure rows (node_structure_cuts.h), and only while nothing was found the clique cuts, the
// pair cuts of the objective (wh_cuts.h) and the objective cuts. The pool's passes never fold
// the node's fixed columns into a cut below the root: a cut rewritten with a node's bound would
// no longer hold beside it.
//
// The cuts are derived from the node's bounds, so below the root the add-cut routine keeps each
// one in the node's subtree (cut_contract.h). The separators' scratch and the structure-row list
// live in the cut seam's data for the whole solve, built at the first call.
#ifndef MIP_QUICK_NODE_CUTS_H
#define MIP_QUICK_NODE_CUTS_H

struct MipBnbContext;
struct MipView;
struct SeparatorCall;

// Lists the inactive pool cuts violated at `point` by more than `tol` (at most `capacity` of
// them into `list`, of any length), within the working model's bounds, and activates them;
// while the tree searches one block, the cuts made in another block's search stay out.
// Those bounds may be a tentative child's, so the cuts are never rewritten with them (a fixed
// column counts at its bound). Returns 1 when it activated any, else 0; *error 0 or the pool's
// error.
int divbandb_activate_violated_cuts(MipBnbContext *ctx, const double *point, int *error, int *list,
                                    int capacity, double tol);

// The activation of the cut seam (cut_separation_seam.h) as a member of the separator family
// (separator_family.h): the pool cuts the working model's last relaxation solution violates by
// more than call.tol, listed into call.work (room for 2n entries, n the columns); how many it
// activated in call.activated. Returns 0.
int divbandb_violated_pool_cuts_run(const MipView &view, SeparatorCall &call);

// The disaggregation pairs of the node: every record "trigger at 1 puts target at value or
// above" of ctx->branch.implied_lower_list that no model row holds (both its rows -1: the
// records the root's flow rows prove), with a binary trigger a and a target b bounded below by
// 0, gives t x_a - x_b <= 0 (t the value) when the snapshot's point violates it by more than
// 0.0055625. Cuts are offered in the list's order until one is not stored or call.room is
// reached; *call.round_cuts grows by the cuts stored, which are returned.
int divbandb_node_disagg_pairs_run(const MipView &view, SeparatorCall &call);

// The quick cuts' separators as members of the separator family (separator_family.h), at the
// current node on the snapshot's point with the quick cuts' scratch (built by their first
// call): at most call.room cuts in all, *call.round_cuts growing by the cuts stored. The
// structure-row cuts (cut level call.cut_level) and the clique cuts return what their routines
// return, the pair cuts the rows they used.
int divbandb_node_structure_run(const MipView &view, SeparatorCall &call);
int divbandb_node_clique_run(const MipView &view, SeparatorCall &call);
int divbandb_node_pairs_run(const MipView &view, SeparatorCall &call);

// The quick cuts at the current node, with ctx->cuts.cut_node_depth the node's depth: violated
// pool cuts of at most 100 entries (not those of another block's search), then, while the
// relaxation has room for more rows, the structure cuts (cut-level bits 0x10 and 0x20), when they
// stored none the disaggregation pairs (at every cut level), and while nothing changed the clique
// cuts (bit 0x2) and the pair cuts (bit 0x8), then the objective cuts when no cut was added so far.
// *cuts_added grows by the cuts stored (it is not reset); at most cut_limit are added. When
// anything changed the work arrays grow, and the caller solves the relaxation again (the objective
// cuts may have solved it already, *lp_status their status). Returns 1 when anything was added or
// activated, else 0; *error 0 or the error of the pool, the objective cuts or the growth of the
// work arrays.
int divbandb_node_quick_cuts(MipBnbContext *ctx, int *cuts_added, int cut_limit, int cut_level,
                             int *error, int *lp_status);

#endif
