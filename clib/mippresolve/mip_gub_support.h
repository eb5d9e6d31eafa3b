// Small shared pieces of the GUB list pass and its steps (mippresolve/mip_gub_list_pass.h): how a
// row of set packing ("GUB") type is recognised and read, how an entry is changed in both sparse
// copies with the counts following, how an inequality becomes an equation, and the row step that
// follows a list of fixed columns.
//
// A GUB row is a live row of class 3 or 15 (mippresolve/mip_clique_fixing.h); its sign is -1 for
// class 15 and +1 otherwise, and the entry of column j with coefficient a is the literal x_j when
// sign * a > 0 and 1 - x_j otherwise. Its live count is its term count without the slack.
#ifndef PRESOLVE_MIP_GUB_SUPPORT_H
#define PRESOLVE_MIP_GUB_SUPPORT_H

#include <cstdlib>

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The flag of a binary whose literals lie in GUB rows of both signs (BbLpData::col_flags),
// written by the dual fixing rounds (mippresolve/mip_gub_dual_fixing.h) and read by the GUB
// implication sub-step; the bit the column classification of the search gives such columns.
constexpr int kColGubBothLiterals = 0x10000;

inline bool mipgub_is_gub_class(int row_class) {
  return row_class == kRowSetPacking || row_class == kRowSetPackingReversed;
}

inline bool mipgub_is_gub_row(const BbLpData *lp, int i) {
  return !mippresl_row_deleted(lp, i) && mipgub_is_gub_class(lp->row_class[i]);
}

// The number of live terms of row i, its slack left out.
inline int mipgub_live_count(const BbLpData *lp, int i) {
  return lp->term_count[i] - std::abs(lp->row_sense[i]);
}

inline bool mipgub_column_live(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0;
}

// Sets the entry of column j in row i to `value` in both copies (nothing happens to a copy that
// holds no such entry); a value of 0 takes the entry out of the counts (the row's terms, the
// column's active rows, the nonzero counter). The row is flagged stale; the caller recomputes it.
void mipgub_set_entry(MipPresolveContext *ctx, PresolveCounters *counters, int i, int j,
                      double value);

// The coefficient of column j in row i as the row-wise copy holds it (0 when none).
double mipgub_row_coefficient(const MipPresolveContext *ctx, int i, int j);

// Turns inequality row i into an equation (its slack goes) and recomputes its activity data.
void mipgub_make_equation(MipPresolveContext *ctx, int i);

// The rows of every listed fixed column, from position `from` on, go through the row step after
// a change (mippresolve/mip_row_processing.h), which may fix more columns: they join the list, and
// their rows follow in turn. `work` (work_length ints, at least the column count) is its scratch.
// Returns 0 nothing changed, 1 changed, or a final result of the row step.
int mipgub_follow_fixings(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          MipFixedColumns *fixed, int from, int *work, int work_length);

#endif
