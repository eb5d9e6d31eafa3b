// The containment test of set-row probing: a set row whose members, as far as the node leaves
// them free, all appear with the same side in another active set row is implied by that row
// there, and leaves the working model: below the root for the node's subtree (a row-drop fixing
// entry of the node, node_changes.h), at the root for the rest of the solve (the end of the solve
// gives it its type back); a set row found inside the probed row leaves it the same way.
//
// A row may leave only while every member the node fixed sits on its off side (a member fixed on
// leaves the row no room that the containing row need not have) and while it is no equation at
// the node; the containing row must be active, so a row that left never holds another one out.
// Containment is transitive and the subtree only fixes more members, so every row that left stays
// implied by an active row until the search leaves the subtree and the entry is undone.
#ifndef MIP_PROBE_CONTAINMENT_H
#define MIP_PROBE_CONTAINMENT_H

struct MipBnbContext;

// True for a set row (class 3 or 15) that is an active inequality of the working model.
bool bandb_is_active_set_row(const MipBnbContext *ctx, int row);

// Stamps `epoch` into equal_epoch (per row) for the rows that `node` and its ancestors made
// equations through their fixing entries.
void bandb_mark_node_equations(const MipBnbContext *ctx, int node, int *equal_epoch, int epoch);

// The marks of set row `row` in `marks` (per column, 0 outside the row): p + 1 for the free
// member at position p that is on at its upper bound, -(p + 1) for a complemented one. Returns
// the number of free members, -1 when a member is fixed on or is no integer column (marks are
// then left clear). *fewest receives the free member with the fewest entries, -1 for none.
int bandb_mark_set_row(const MipBnbContext *ctx, int row, int *marks, int *fewest);
void bandb_clear_set_row_marks(const MipBnbContext *ctx, int row, int *marks);

// The test for marked row `row` at node `node` (-1: the root) through the other set rows of
// `column`, its free member with the fewest entries. `member_count` is its number of free
// members, `probe_result` the outcome of its probe (negative: infeasible, then the row stays),
// and rows with equal_epoch[i] == epoch are equations at the node. Returns the number of rows that
// left the model; *error receives 2015 when the model refused a type change, else 0.
int bandb_drop_dominated_set_rows(MipBnbContext *ctx, int node, int row, int column,
                                  const int *marks, int member_count, int probe_result,
                                  const int *equal_epoch, int epoch, int *error);

#endif
