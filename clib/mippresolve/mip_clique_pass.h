// The clique pass of the MIP presolve: every packing row (class 3 or 15) and every two-literal
// clique an aggregated bound row (class 6) implies is indexed as a clique over binary literals
// (mippresolve/mip_clique_bound_rows.h), and against that index the pass reduces the other rows by
// their cliques (mippresolve/mip_row_clique_reduce.h, with its own switch), tightens the aggregated
// bound rows, and extends the packing rows through their neighbours
// (mippresolve/mip_clique_extension.h: equations first, the longest first, then inequalities from
// the shortest, in up to three rounds while a round changes something), reserving room once
// when the rows grow. A row the pass changes turns its own cliques dead, so the later rows never
// lean on a clique read before the change; the fixed columns are followed through their rows at
// once, after the single-row columns of a changed row that keeps one entry (or whose
// coefficients changed) had the singleton-column reduction. When a shortening asked for it and no packing row changed, the packing rows get a second
// look whose fixings are made once every row had its look.
#ifndef PRESOLVE_MIP_CLIQUE_PASS_H
#define PRESOLVE_MIP_CLIQUE_PASS_H

#include "core/timestamp.h"
#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_clique_bound_rows.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The level bit of the clique pass's own steps: off by default.
constexpr int kMipLevelCliquePass = 0x1000000;

struct MipCliquePassArgs {
  int row_reductions = 0;       // reduce the other rows by their cliques first
  int coef_switch = 0;          // the presolve's coefficient stage is on (for the row reductions)
  int second_look = 1;          // the row reductions' and the extension's second looks
  int doubleton_equations = 0;  // packing equations of two entries go to the doubleton reduction
  int row_size_limit = -1;      // rows of more terms are left alone; -1 no limit
  double time_limit = -1;
};

// Builds the index over the current rows, classes and bounds; deleted rows get class 10 first.
void mipgub_build_clique_index(MipPresolveContext *ctx, CliqueIndex *index);

// The pass. The row classes must be current. Returns kPassNoChange, kPassChanged,
// kPassInfeasible, kPassNoMemory, or kPassStopped when the progress callback asked to stop (the
// time limit ends it with the changes made so far).
int mipgub_clique_pass(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                       const MipCliquePassArgs &args);

#endif
