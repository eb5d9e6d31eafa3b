// The stochastic information query that ZKgetInfo hands every code it does not serve itself:
// the stage structure, the event tree's nodes and scenarios, the sizes of the deterministic
// equivalents and the results of the last stochastic solve.
#ifndef MODEL_STOC_INFO_H
#define MODEL_STOC_INFO_H

#include "zunka.h"

struct SolverModel;
struct StocData;

// Answers item `item` of the record (for the stage, node or other index `index`, -1 for none)
// into `result`: an int, a double or a text by the item. The items that need the event tree
// set it up first when the stage blocks are built and the stochastic core has hung its set-up
// on the tree; its error is returned. Returns 0; 2009 for a null record, an item it does not
// answer, a result before a solve (EVOBJ writes objective sense * 1e30 first) or data not made
// yet; 2012 for a stage outside 0 .. T-1 in the per-stage node and size items; 2024 for a stage
// from T on in the per-stage position counts; 2015 for a node beyond the tree.
int spex_get_info(StocData *sd, int item, int index, void *result);

// The model's answer for item `item`: its derived record's when it has one, else its own (made
// when missing). 2010 for a null model or result; codes as spex_get_info.
int stoc_model_info(SolverModel *model, int item, int index, void *result);

#endif
