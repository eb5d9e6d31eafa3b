// The quadratic substitution of the MIP presolve: a continuous column that stands in one
// equation only, which implies its bounds, and whose one objective term q x_j x_k is shared with
// a column k of that equation leaves through the equation; the term is rewritten in the
// equation's other columns when the square it gives k is convex in the objective's sense.
#ifndef PRESOLVE_MIP_QUADRATIC_SUBSTITUTION_H
#define PRESOLVE_MIP_QUADRATIC_SUBSTITUTION_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/lp_quadratic_terms.h"

struct SolverModel;

// The objective terms the substitution writes, between columns of the working copy (first <=
// second, the model's convention: a diagonal entry q stands for q x^2 / 2), ordered by first
// column and summed by pair, and the columns it took out of the quadratic objective.
using PresolveQuadTerms = QuadTermList;

// Runs the substitution on the working copy of `model` (the model the context was built from,
// whose objective terms it reads). Each substitution records the column through its row (the
// row goes), moves its cost onto the row's columns and the constant, and appends its new terms
// to `terms`; the columns those terms hold get the nonlinear column flag. Returns 1 when a column
// was substituted, 0 when none was, kPassNoMemory when a record or the term list could not grow.
int mippre_quadratic_substitution(MipPresolveContext *ctx, SolverModel *model,
                                  PresolveCounters *counters, PresolveQuadTerms *terms);

#endif
