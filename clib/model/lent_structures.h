// The sets and semicontinuous variables that a relaxation copy of the global optimizer holds
// while it is loaded: the instruction-list loader of such a copy writes them as rows of its
// lists, and the copy gives them up once it is loaded. The copy gets arrays of its own rather
// than the source's: a load that fails clears the model it loads, and would free arrays that were
// only pointed at. So nothing of the source is ever freed or changed.
#ifndef MODEL_LENT_STRUCTURES_H
#define MODEL_LENT_STRUCTURES_H

#include <cstdint>

struct SolverModel;

// Gives `target`, which holds no sets and no semicontinuous variables, copies of those of
// `source`, with the per-column position of the semicontinuous variables sized for `columns`
// columns (at least the source's). Returns 0, or 2001 with the target unchanged.
int model_lend_sets_and_semicont(const SolverModel *source, SolverModel *target, int32_t columns);

// Frees the model's sets and semicontinuous variables and empties their counts.
void model_free_sets_and_semicont(SolverModel *model);

#endif
