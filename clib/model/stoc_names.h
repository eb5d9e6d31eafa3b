// The names of a model's stochastic parameters, kept in its stochastic data.
#ifndef MODEL_STOC_NAMES_H
#define MODEL_STOC_NAMES_H

#include <cstdint>

#include "zunka.h"

// Gives the model's stochastic data (made when missing) the names of its stochastic parameters:
// `count` texts, name k starting at offsets[k] in `names`, which holds `length` bytes. Returns 0
// or 2001 (the names kept before stay).
int spex_set_stoc_par_names(SolverModel *model, const char *names, int64_t length,
                            const int32_t *offsets, int32_t count);
// Frees the names (nothing without stochastic data).
void spex_free_stoc_par_names(SolverModel *model);

// The work of ZKgetStocParName without the exported boundary, with the handle check.
int stoc_par_name(SolverModel *model, int index, char *name);

#endif
