// The model the MIP presolve leaves behind. When nothing was taken out, the caller's model is
// kept and only the bounds the presolve tightened are written into it, each under a record that
// puts it back; otherwise the surviving rows and columns are loaded as a model of their own in
// the caller's environment, with the caller's settings and callbacks, and the column map goes on
// the stack for the postsolve.
#ifndef PRESOLVE_MIP_REDUCED_MODEL_H
#define PRESOLVE_MIP_REDUCED_MODEL_H

#include <cstdint>

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_quadratic_substitution.h"
#include "presolve/presolve_stack.h"

struct SolverModel;

// Outcomes of the builder.
constexpr int kMipReducedNothingRemoved = 0;  // no model; the caller's bounds tightened in place
constexpr int kMipReducedBuilt = 1;           // *reduced holds the reduced model
constexpr int kMipReducedAllRemoved = 2;      // no model: the records give every column
// No model: a quadratic objective term or a kept cone holds a column the passes took out
// without fixing it (or, for a cone, at a value it cannot leave out); the model stays whole.
constexpr int kMipReducedNonlinearLost = 3;
// No model: every column went and a row left empty fails at 0.
constexpr int kMipReducedInfeasible = 4;

// The presolve level bit that lets a model whose only nonlinear data are quadratic objective
// terms and cones through the MIP presolve (off by default).
constexpr int kMipLevelQuadraticCones = 0x8000000;

// The presolve level bit that lets a model with nonlinear rows or a nonlinear objective, evaluated
// by a routine of the caller's (ZKsetFDECallback, ZKsetFuncalc), through the MIP presolve (off by
// default). Its reduced model evaluates the caller's functions at the expanded point
// (mippresolve/mip_reduced_eval.h); when the passes left those functions changed, the model stays
// whole.
constexpr int kMipLevelNonlinear = 0x40000000;

// The integrality tolerance by which a presolved bound of an integer column is rounded inward.
constexpr double kMipReducedIntTol = 1e-6;

// Builds the reduced model of `model` from the context after the passes: its linear data, its
// quadratic objective terms (those of columns fixed by the passes folded into the costs and the
// constant) and the cones `cone_keep` marks 0 (one mark per cone, null for a model without
// cones), members renumbered; the objective terms of the columns the quadratic substitution
// took out are replaced by the terms it wrote (`new_terms`, or null). `force` asks for a model
// even when no row or column went (a column was shifted or transformed). With nothing removed each
// tightened bound of the caller's model is recorded (kind 7) before it is changed, so that a failed
// push leaves the model as it was and the postsolve given the model puts back every bound changed.
// Otherwise integer columns left in [V, V + 1] with V not 0 are shifted to [0, 1] (kind 9), and the
// column map (kind 6) is pushed; ctx->col_status then holds each kept column's new number. Free
// rows stay free ('N'). With every column removed the stack's solved objective is set. A model
// with nonlinear rows or a nonlinear objective gets the caller's entries in its nonlinear rows,
// the evaluation routines of mippresolve/mip_reduced_eval.h and the caller's start point mapped
// forward (when it maps); when the passes changed the caller's functions
// (mippresolve/mip_nonlinear_rows.h), took out every column or every nonlinear column of the
// objective, the outcome is kMipReducedNonlinearLost. *outcome receives one of the outcomes
// above. Returns 0, 2001, or the error of a failed load or bound change; *reduced is null unless
// the outcome is kMipReducedBuilt.
int mippre_build_reduced_model(SolverModel **reduced, SolverModel *model, PresolveStack *stack,
                               MipPresolveContext *ctx, const int32_t *cone_keep,
                               const PresolveQuadTerms *new_terms, int force, int *outcome);

// Cuts the presolve's graph down to what the search can use: every column that went, whose
// presolved bounds are not exactly 0 and 1, that is not integer or whose cost is below
// `zero_tol` in magnitude loses every edge of both its nodes; the storage is then compacted.
// Nothing without a graph.
void mippre_prune_graph(MipPresolveContext *ctx, double zero_tol);

// Cuts the presolve's graph down for a search on the caller's model, whose columns keep their
// numbers: a column that a record rewrote or took out (marked kColRecorded in `col_marks`: a
// shift, a transformation, a substitution, a merge) means something else there, so it loses
// every edge of both its nodes. Nothing without a graph.
void mippre_prune_graph_for_caller(MipPresolveContext *ctx, const int32_t *col_marks);

// In *out a new graph over `cols` columns with the edges of `graph` between the columns `map`
// keeps (map[j] the new number of column j, -1 gone, one entry per column of `graph`; null: the
// columns below `cols` keep their numbers), or null when `graph` is null or holds 10 edge slots
// or fewer. Returns 0 or 2001 (then *out is null).
int mippre_copy_graph(const ConflictGraph *graph, int cols, const int *map, ConflictGraph **out);

#endif
