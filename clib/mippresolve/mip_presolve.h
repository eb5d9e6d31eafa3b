// The MIP presolve driver: `mippre_presolve` reads the model, builds the presolve's working data
// (the MipPresolveContext over a BbLpData and BbIpData copy, the counters, the work arrays),
// runs the reductions, the closing cost steps and the build of the reduced model, and says what
// became of the model. Every reduction is a record on the caller's PresolveStack, which the MIP
// postsolve replays to carry points of the reduced model back.
//
// The passes read and grow a conflict graph of the binary columns' literals, started from the
// calling search's graph when there is one; what of it the search can use goes back to the
// caller over the columns of the model it searches.
//
// Before the rounds the presolve searches the model as loaded for a first integer point
// (mippresolve/mip_solution_search.h); a point that satisfies the caller's model and beats the cutoff
// becomes the presolve's cutoff and is handed to the solve. Services of later work are stand-ins
// that change nothing: the slack columns of rows, the cone and quadratic passes. The rounds of
// mippresolve/mip_pass_loop.h run the reductions built so far in their slots: the first call's
// clean-up of fixed columns and free rows, the row pass (mippresolve/mip_row_reductions.h), the column
// pass of empty and single-row columns, the two-entry set partitioning equations of the secondary
// loop, and the implied integers; until the bound passes fill the bound slot, it holds the row step
// after column changes (every row once, then the rows of the columns it removed, from its queue),
// whose short rows tighten the bounds of their columns. The other slots find nothing yet.
//
// The presolve registers itself with the integer solve through kMipPresolve
// (mippresolve/mip_presolve_seam.h) with the three mippre_seam_ routines below.
#ifndef MIP_MIP_PRESOLVE_H
#define MIP_MIP_PRESOLVE_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

struct MipPassCounts;

struct ConflictGraph;
struct SolverModel;
struct MipPresolveRequest;
enum class MipPresolveOutcome;

// What became of the model (the `status` of mippre_presolve).
constexpr int kMipPresolveNoModel = 0;  // solve the caller's model (bounds may be tighter)
constexpr int kMipPresolveReduced = 1;  // a reduced model was built
constexpr int kMipPresolveSolved = 3;   // every column went: the stack gives the solution
constexpr int kMipPresolveInfeasible = -1;
constexpr int kMipPresolveUnbounded = -2;
constexpr int kMipPresolveNotEvaluable = -3;  // a nonlinear objective could not be evaluated

// The level bit of the partition cost step, and the level without which the rounds stop after
// round 0.
constexpr int kMipLevelPartitionCosts = 0x80;
constexpr int kMipLevelSecondRound = 0x100;

// Extra room the presolve reserves beyond the model: extra_cols = min(m / 5, 200) plus the rows
// that are not equations, extra_rows = max(m / 10, 100).
struct MipPresolveRoom {
  int extra_cols = 0;
  int extra_rows = 0;
};
MipPresolveRoom mippre_presolve_room(int rows, int inequality_rows);

// The point the presolve's search found: a point of the caller's model, checked against its
// bounds, integrality and rows, better than the cutoff the presolve was given.
struct MipPresolvePoint {
  std::vector<double> x;  // empty: none
  double objective = 0;
};

struct MipPresolveArgs {
  int level = 0;           // pass mask; 0 builds the data and reduces nothing
  int print_level = 0;     // > 0 writes the presolve log through the model's log callback
  double time_limit = -1;  // seconds, negative: none
  int use_cutoff = 0;      // non-zero: `cutoff` bounds the objective of the solutions wanted
  double cutoff = 0;
  int build_model = 1;    // 1: the main solve, a time-out discards the presolve
  int discard_small = 1;  // 1: a reduction of less than a tenth of the model is not kept
  // Null, or where the search's point goes (cleared when there is none); the search runs only in
  // the main solve (build_model 1).
  MipPresolvePoint *found = nullptr;
  // Null, or the graph of the search that asks for this presolve, over the model's columns: its
  // edges between the columns that are binary here with a cost start the presolve's graph. Only
  // read.
  const ConflictGraph *parent_graph = nullptr;
  // Null, or where the graph for the search goes: over the reduced model's columns when one was
  // built, else over the model's; null when it would hold 10 edge slots or fewer, when the model
  // was solved or on an error. The caller owns it (bnbgraph_free).
  ConflictGraph **graph_out = nullptr;
  // Hears of every pass of the rounds that reduced; its cutoff fields are the presolve's own.
  MipPassWatch watch;
  // Null, or kStageCount rows the runs of the rounds' passes are added to.
  MipPassCounts *pass_counts = nullptr;
};

// Presolves `model` (left unchanged but for bounds tightened in place under kind 7 records when
// nothing is removed). With discard_small a presolve that took out less than a tenth of the rows,
// of the columns and of the nonzeros is discarded (status 0, empty stack). *model_out receives the
// reduced model (owned by the caller, who keeps `stack` while it lives), *status one of the values
// above. `stack` is empty on entry. Models with quadratic, cone or nonlinear data are left whole
// (status 0). Returns 0, 2001, 2017 (time limit, build_model 0), 2023 (interrupt), or the code of a
// failed query or load; with any of these errors `stack` is freed.
int mippre_presolve(SolverModel *model, SolverModel **model_out, PresolveStack *stack,
                    const MipPresolveArgs &args, int *status);

// The routines of kMipPresolve: the presolve with the working data behind *data, the mapping of
// points between the reduced and the caller's model, the point of the presolve's search, the
// hand-over of its graph, and the release, which also puts back the caller's bounds tightened in
// place.
int mippre_seam_presolve(SolverModel *model, const MipPresolveRequest &request,
                         MipPresolveOutcome *outcome, SolverModel **reduced, void **data);
int mippre_seam_postsolve(void *data, const double *x_reduced, double *x);
const double *mippre_seam_found_point(void *data, double *objective);
const MipPassCounts *mippre_seam_pass_counts(void *data);
int mippre_seam_forward(void *data, const double *x, double *x_reduced);
ConflictGraph *mippre_seam_take_graph(void *data);
int mippre_seam_release(void *data);

#endif
