// The conversion behind ZKloadData2Inst, for the library's own callers.
#ifndef NLP_DATA_TO_INSTRUCT_H
#define NLP_DATA_TO_INSTRUCT_H

struct SolverModel;

// Writes the model's linear and quadratic data as instruction lists, as ZKloadData2Inst does,
// with its checks and codes (without the NULL-handle check).
int nlp_load_data_to_instruct(SolverModel *model);

#endif  // NLP_DATA_TO_INSTRUCT_H
