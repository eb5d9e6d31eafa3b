// The names of a stochastic model: its stochastic parameters' and explicit scenarios' (kept in
// its stochastic data) and its stages' (kept in the model), with the lookups by name.
#ifndef MODEL_STOC_NAMES_H
#define MODEL_STOC_NAMES_H

#include <cstdint>
#include <string>
#include <vector>

#include "zunka.h"

struct StocData;

// Gives the model's stochastic data (made when missing) the names of its stochastic parameters:
// `count` texts, name k starting at offsets[k] in `names`, which holds `length` bytes. Returns 0
// or 2001 (the names kept before stay).
int spex_set_stoc_par_names(SolverModel *model, const char *names, int64_t length,
                            const int32_t *offsets, int32_t count);
// Frees the names (nothing without stochastic data).
void spex_free_stoc_par_names(SolverModel *model);
// Gives the record the names of its explicit scenarios, in scenario order.
void spex_set_scenario_names(StocData *data, std::vector<std::string> names);

// The work of the name getters and lookups without the exported boundary, with the handle
// check. Names are copied into at most ZK_STOC_NAME_SIZE bytes.
int stoc_par_name(SolverModel *model, int index, char *name);
int stoc_stage_name(SolverModel *model, int stage, char *name);
int stoc_scenario_name(SolverModel *model, int scenario, char *name);
int stoc_stage_index(SolverModel *model, const char *name, int *index);
int stoc_par_index(SolverModel *model, const char *name, int *index);
int stoc_scenario_index(SolverModel *model, const char *name, int *index);

#endif
