// The row and flow cover cut driver: the one call the separation dispatcher and the row cut
// separator make for each row. On the row read as <= it runs the row cut methods and, under
// cut-level bit 0x4, the lifted flow cover "FLOW", the knapsack flow cover "FLOS" and "FLOW" on
// the row with its tight variable lower bounds substituted; an equation, or an inequality tight
// at the point (its slack appended, so that it is an equation), gets a second pass read as >=.
// Every method records its best cut in the caller's CutCandidate; in insertion mode the driver
// strengthens that cut, adds it to the pool and counts it by its tag.
#ifndef MIP_FLOW_COVER_CUTS_H
#define MIP_FLOW_COVER_CUTS_H

#include "mip/context/cut_contract.h"

struct MipBnbContext;
struct SeparationWorkspace;
struct RowCutBuffers;
struct CutStatistics;

// Cut-level bit of the flow covers.
constexpr int kCutBitFlowCovers = 0x4;

// A row longer than this many entries less one is not copied for the substitution of its tight
// variable lower bounds (the copy has room for this many).
constexpr int kFlowCoverCopyRoom = 50;

// The row and the caller's arrays of one call.
struct FlowCoverRow {
  int row = -1;  // the model row, or -1 for a row that is no model row (an aggregated row)
  double rhs = 0;
  int direction = 1;  // +1: read as <= in the first pass (every caller passes +1)
  int nnz = 0;
  // The entries, with one spare entry behind them (the slack column of the second pass); both
  // hold their input again on return, the spare entry excepted.
  int *cols = nullptr;
  double *coefs = nullptr;
};

// Runs the passes on the row at the point x (by column).
//  - max_cuts, cut_count: the caller's limit and counter of cuts added in its pass.
//  - lower: ws->lower as a writable array (the row cut methods complement columns in it and
//    restore it); buffers: the row cut methods' buffers.
//  - min_score: the least score of a cut; also the methods' violation threshold.
//  - stats: the per-tag counters of stored cuts; cut_level: the round's CutLevelBits.
//  - use_slack: nonzero lets an inequality tight at the point get its slack column.
//  - cand: the best cut so far; insert 1 strengthens and adds it (clearing it first), 0 leaves
//    it to the caller.
// Row slacks come from the working model's relaxation solution (none: no tight inequality).
// Returns 1 when the driver added a cut to the pool, else 0. In insertion mode the row's
// ws->row_used entry becomes 1 whenever a candidate went to the add.
int divbandb_flow_cover_cuts(MipBnbContext *ctx, const FlowCoverRow &row, int max_cuts,
                             int *cut_count, double *x, SeparationWorkspace *ws, double *lower,
                             RowCutBuffers *buffers, double min_score, CutStatistics *stats,
                             int cut_level, int use_slack, CutCandidate *cand, int insert);

// Takes the slack column `slack_col` of a row out of the candidate cut: with v its coefficient
// (the candidate divided by |v| first when |v| > 100), the row's equation
// row_coefs . x + sign * slack = row_rhs (sign -1 for a >= model row) replaces it. Entries not
// above zero_tol are dropped and the candidate's counts are taken again. Nothing when the
// candidate holds no such entry.
void divbandb_flow_cover_drop_slack(MipBnbContext *ctx, SeparationWorkspace *ws, CutCandidate *cand,
                                    int slack_col, double sign, int nnz, const int *row_cols,
                                    const double *row_coefs, double row_rhs, const double *x);

#endif
