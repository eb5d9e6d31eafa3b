// Progress reports of the instruction-list loaders and the row-wise builder: the start of a load
// (location 7), rows analysed (8) and the end of a load (9), and the progress fields of the model
// that a callback reads at these locations.
#ifndef NLP_LOADER_PROGRESS_H
#define NLP_LOADER_PROGRESS_H

struct SolverModel;

#include "model/callback_dispatch.h"

constexpr int kLocationLoadStart = kLocLoadStart;
constexpr int kLocationLoadRows = kLocLoadProgress;
constexpr int kLocationLoadEnd = kLocLoadEnd;

// Reports `location` to the model's progress callback, always when `force` is set, otherwise
// when the callback frequency says it is due; nothing for a model of sub-model depth above 0.
// Returns 0 to go on, or 2023 when the callback asks to stop.
int loadnlp_report_progress(SolverModel *model, int location, int force);

// Sets the progress fields: rows done out of `rows_total`, nonzeros and nonlinear nonzeros so far.
void loadnlp_set_progress(SolverModel *model, long long rows_done, long long rows_total,
                          long long nonzeros, long long nonlinear_nonzeros);

#endif
