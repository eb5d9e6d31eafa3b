// The stochastic information query that ZKgetInfo hands every code it does not serve itself.
// It answers the items whose data the model holds (the number of stochastic parameters).
#ifndef MODEL_STOC_INFO_H
#define MODEL_STOC_INFO_H

struct SolverModel;

// Answers the stochastic item `item` (for the stochastic index `index`, -1 for none) into
// `result`. Returns 0 or an error code; 2009 for an item it does not answer.
int ZKgetStocInfo(SolverModel *model, int item, int index, void *result);

#endif
