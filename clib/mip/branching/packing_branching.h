// The set-packing split (branching rule 2): after the split on a binary column x_j, the child in
// which x_j's literal in a set-packing row is 0 is split again on that row. The row's other free
// binaries are divided into two halves, and each grandchild holds one half's literals at 0 (the
// value that keeps the row slack). As every point of the row has at most one literal at 1, the
// two grandchildren together hold every point of the child; one of them may also make the row
// an equation (its literals then sum to exactly 1), so that the point with every literal at 0
// lies in the other one only.
#ifndef MIP_PACKING_BRANCHING_H
#define MIP_PACKING_BRANCHING_H

struct BranchingCall;
struct MipView;
struct MipBnbContext;

// The row chosen for the split of a binary column.
struct PackRowPick {
  int row = -1;
  int side = 0;       // 1 / -1: the first / second half's child also makes the row an equation
  int coef_side = 0;  // 1 when the column counts positively in the row (its literal is x_j)
};

// The set-packing row holding `column` with the most fractional candidates (cnt of them, at the
// relaxation point x), and the halves of its free binaries in ctx->branch.pack_split.side (by
// row position): candidates alternate from the most fractional on, the other free binaries fill
// the smaller half; with more free binaries than candidates every candidate goes to the first
// half. No row (pick.row -1) when the column is no free binary, has no set-packing mark (when
// the root analysis made the marks), no row holds two candidates, or the row has at most four
// other free binaries. Returns 0 or 2001.
int node_pick_pack_row(MipBnbContext *ctx, int column, int cnt, const int *cand_cols,
                       const double *x, PackRowPick *pick);

// Splits the child `node` on the picked row: two children, the first fixing the first half at 0
// (in literal terms), the second the second half, the row marker with the half of pick.side.
// `count` becomes their fractional count. Returns 0 or 2001.
int node_create_pack_split(MipBnbContext *ctx, int node, int count, int column,
                           const PackRowPick &pick);

// The family's member (branching_family.h): the pick of the row for the split of call.column
// (found: a row).
int packsplit_pick_run(const MipView &view, BranchingCall &call);

#endif
