// The model the MIP presolve leaves behind. When nothing was taken out, the caller's model is
// kept and only the bounds the presolve tightened are written into it, each under a record that
// puts it back; otherwise the surviving rows and columns are loaded as a model of their own in
// the caller's environment, with the caller's settings and callbacks, and the column map goes on
// the stack for the postsolve.
#ifndef PRESOLVE_MIP_REDUCED_MODEL_H
#define PRESOLVE_MIP_REDUCED_MODEL_H

#include "presolve/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

struct SolverModel;

// Outcomes of the builder.
constexpr int kMipReducedNothingRemoved = 0;  // no model; the caller's bounds tightened in place
constexpr int kMipReducedBuilt = 1;           // *reduced holds the reduced model
constexpr int kMipReducedAllRemoved = 2;      // no model: the records give every column

// The integrality tolerance by which a presolved bound of an integer column is rounded inward.
constexpr double kMipReducedIntTol = 1e-6;

// Builds the reduced model of `model` from the context after the passes (only linear data is
// carried). `force` asks for a model even when no row or column went (a column was shifted or
// transformed). With nothing removed each tightened bound of the caller's model is recorded
// (kind 7) before it is changed, so that a failed push leaves the model as it was and the
// postsolve given the model puts back every bound changed. Otherwise integer columns left in
// [V, V + 1] with V not 0 are shifted to [0, 1] (kind 9), and the column map (kind 6) is pushed;
// ctx->col_status then holds each kept column's new number. Free rows stay free ('N').
// *outcome receives one of the outcomes above. Returns 0, 2001, or the error of a failed load or
// bound change; *reduced is null unless the outcome is kMipReducedBuilt.
int mippre_build_reduced_model(SolverModel **reduced, SolverModel *model, PresolveStack *stack,
                               MipPresolveContext *ctx, int force, int *outcome);

#endif
