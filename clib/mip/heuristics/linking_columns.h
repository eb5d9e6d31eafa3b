// The search for binary columns with unusually many entries whose removal splits the model into
// independent blocks: the linking columns, and whether the blocks left over are easy enough for
// an enumeration of the linking columns with a sub-solve per leaf.
#ifndef MIP_LINKING_COLUMNS_H
#define MIP_LINKING_COLUMNS_H

#include <vector>

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// Finds the linking columns under the global bounds: binaries heavier than the average (their
// entries, plus the length less one of each of their switch rows) whose removal, with the rows
// they switch left out, splits the model into more than one block. On success `columns`
// receives them, ctx->relax.link_bin_count their number and ctx->relax.link_bin_split 1 when the
// blocks left are easy or few of them only small. Returns the count; a nonlinear model, a model
// that does not split, or memory running out leaves everything as it was. The global bounds
// come back unchanged.
int knapsolve_detect_linking_columns(MipBnbContext *ctx, std::vector<int> *columns);

// The scan as a member of the heuristic family (heuristic_family.h): the columns go to
// relax.link_columns, their count to result.
int knapsolve_linking_columns_run(const MipView &view, HeuristicCall &call);

#endif
