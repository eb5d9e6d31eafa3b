// Copies of a model: ZKcopyModel (the same model, rebuilt through the model layer's load
// routines in the source's environment) and ZKcopyPermutedModel (rows and columns in a new
// order); both are declared in zunka.h. These are the steps the two share.
#ifndef DISPATCH_MODEL_COPY_H
#define DISPATCH_MODEL_COPY_H

#include <cstdint>

struct SolverModel;

// Copies the source's five parameter blocks whole into the target's.
void model_copy_parameter_blocks(const SolverModel *source, SolverModel *target);
// Copies the callbacks a copy keeps: log, progress, evaluation, gradient, Hessian and user
// function routines with their data.
int model_copy_callbacks(const SolverModel *source, SolverModel *target);
// Copies the cone names and the stage names unchanged. Returns 0 or 2001.
int model_copy_cone_and_stage_names(const SolverModel *source, SolverModel *target);
// Copies the sets and semicontinuous variables of `source` into `target`, member column j
// becoming col_new[j] (unchanged when col_new is NULL). Left behind they would change the model:
// semicontinuous columns would become ordinary ones between 0 and their upper bounds. Returns 0
// or the first error of a query or load.
int model_copy_sets_and_semicontinuous(SolverModel *source, SolverModel *target,
                                       const int32_t *col_new);
// Unlinks a model the copy routines made from its environment and frees it; empties *model.
void model_copy_discard(SolverModel **model);
// The work of ZKcopyModel without the exported boundary, with its checks, for the library's own
// callers: the copy, or NULL with the code in *error (NULL as well for a NULL `error`).
SolverModel *model_copy_whole(SolverModel *source, int *error);
// The same copy of the source's first `rows` rows only (0 .. num_rows), for a model whose rows
// beyond them are not its own (rows lent from a cut pool, whose entries follow each column's
// own): the copy, or NULL with the code in *error.
SolverModel *model_copy_leading_rows(SolverModel *source, int rows, int *error);
// The work of ZKcopyPermutedModel without the exported boundary: a copy whose row i is the
// source's row row_perm[i] and whose column j is its column col_perm[j], or NULL with the code in
// *error.
SolverModel *model_copy_permuted(SolverModel *source, int stoc_flag, const int *row_perm,
                                 const int *col_perm, int *error, void *stoc_structure);

#endif
