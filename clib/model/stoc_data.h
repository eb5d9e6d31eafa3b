// The stochastic extension of a model. Its layout belongs to stochastic programming; the model
// only holds it and releases it.
#ifndef MODEL_STOC_DATA_H
#define MODEL_STOC_DATA_H

struct SolverModel;
struct StocData;

// Replaces the model's stochastic data by a new record with the default settings. Returns 0 or
// 2001.
int spex_create_stoc_data(SolverModel *model);
// Frees the name tables of the model's stochastic data (the model's stage-name table among
// them) and clears them; nothing without stochastic data.
void ZKfreeStocHashMemory(SolverModel *model);
// Frees the model's stochastic data with everything hung on it and empties its fields.
void ZKfreeStocMemory(SolverModel *model);

#endif
