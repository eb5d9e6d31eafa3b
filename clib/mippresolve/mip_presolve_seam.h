// Where the MIP presolve meets the integer solve. ZKsolveMIP's presolve stage calls these slots
// and nothing else of the presolve; the presolve sets them in kMipPresolve (its initialisers are
// the registration) and keeps its working data (the stack of its reductions) behind the `data`
// its presolve routine hands back, which the solve gives to postsolve and then to release. The
// presolve runs before the branch-and-bound context exists, so its table is a constant of the
// solve, not a part of the context.
//
// The MIP presolve (mippresolve/mip_presolve.h) is registered.
#ifndef MIP_MIP_PRESOLVE_SEAM_H
#define MIP_MIP_PRESOLVE_SEAM_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_presolve.h"

struct ConflictGraph;
struct SolverModel;

// What the presolve is asked for, as a value: it never reads or changes the caller's parameters.
struct MipPresolveRequest {
  int level = 0;           // the presolve level, above 0
  double time_limit = -1;  // seconds the presolve may take, negative: no limit
  int use_cutoff = 0;      // non-zero: `cutoff` (the model's sense) bounds the solutions wanted
  double cutoff = 1e30;
  int print_level = 0;
  // The conflict graph of the search that asks for the presolve, over the model's columns, or
  // null; only read.
  const ConflictGraph *parent_graph = nullptr;
  // Hears of every pass that reduced (the debug solution's check); no function: none.
  MipPassWatch watch;
};

// What became of the model.
enum class MipPresolveOutcome {
  kNumericalTrouble = -3,
  kUnbounded = -2,
  kInfeasible = -1,
  kUnchanged = 0,
  kReduced = 1,       // *reduced holds the presolved model
  kCallersModel = 2,  // go on with the caller's model, whose bounds the presolve tightened
  kSolved = 3,        // solved in presolve: postsolve gives the solution
};

struct MipPresolveSeam {
  // Presolves `model` (only read); *outcome says what became of it, *reduced receives a
  // presolved model when there is one and *data the presolve's working data (null: none).
  // Returns 0 or an error code.
  int (*presolve)(SolverModel *model, const MipPresolveRequest &request,
                  MipPresolveOutcome *outcome, SolverModel **reduced, void **data) = nullptr;
  // Turns x_reduced, a point of the reduced model, into x, the same point of the caller's model
  // (both may be the same array). Returns 0 or an error code.
  int (*postsolve)(void *data, const double *x_reduced, double *x) = nullptr;
  // The other way: x, a point of the caller's model, as the point x_reduced of the reduced model.
  // Returns 0 or an error code (the point has no image: it is not to be used).
  int (*forward)(void *data, const double *x, double *x_reduced) = nullptr;
  // The point the presolve's search found before its rounds, in the caller's columns, checked
  // against the caller's model and better than the cutoff the request gave, with its objective
  // in *objective; null when it found none (the array lives as long as `data`).
  const double *(*found_point)(void *data, double *objective) = nullptr;
  // The rounds' passes, kStageCount rows in the order of MipPassStage (their runs, reductions
  // and seconds), for the solve's statistics; null without data.
  const MipPassCounts *(*pass_counts)(void *data) = nullptr;
  // The presolve's conflict graph over the columns of the model the search goes on with (the
  // reduced model, else the caller's), handed over: the caller owns it from then on. Null when
  // there is none or it was taken; release frees one not taken.
  ConflictGraph *(*take_graph)(void *data) = nullptr;
  // Puts back the caller's bounds that the presolve tightened in place and frees `data` and the
  // reduced model; called once on every path of the solve after a presolve. Returns 0 or the
  // error of a bound that could not be put back.
  int (*release)(void *data) = nullptr;
};

// The presolve the integer solve runs.
inline constexpr MipPresolveSeam kMipPresolve{
    mippre_seam_presolve,    mippre_seam_postsolve,  mippre_seam_forward, mippre_seam_found_point,
    mippre_seam_pass_counts, mippre_seam_take_graph, mippre_seam_release};

#endif
