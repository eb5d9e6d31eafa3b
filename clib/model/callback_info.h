// The queries a progress or integer-solution callback makes about the solve that called it,
// declared in zunka.h (ZKgetCallbackInfo, ZKgetMIPCallbackInfo, ZKgetQuickbackInfo,
// ZKgetProgressInfo), and the internals they share.
//
// A callback query answers from the same sources as ZKgetInfo, but adds the work of the solver
// running at that moment to the totals of the solver that called it: a simplex running inside
// branch and bound adds its iterations to the integer solve's, branch and bound inside the
// global optimizer adds its to the global one's, and so on. The callback's location code tells
// which solver is reporting.
#ifndef MODEL_CALLBACK_INFO_H
#define MODEL_CALLBACK_INFO_H

struct SolverModel;

// Information codes without a public name that the callback queries read.
constexpr int kInfoRunningSimplexIters = 21001;  // the running simplex: iterations
constexpr int kInfoRunningPobj = 21003;          // and primal and dual objective and
constexpr int kInfoRunningDobj = 21004;          // infeasibility
constexpr int kInfoRunningPinfeas = 21005;
constexpr int kInfoRunningDinfeas = 21006;
constexpr int kInfoLocalSimIters = 22001;  // totals of the local searches of the global
constexpr int kInfoLocalBarIters = 22002;  // and multistart solvers
constexpr int kInfoLocalNlpIters = 22003;
constexpr int kInfoLocalModelStatus = 22005;
constexpr int kInfoMipSimIters = 1362;  // iterations of the integer solve as doubles
constexpr int kInfoMipBarIters = 1363;
constexpr int kInfoMipNlpIters = 1364;
constexpr int kInfoModelClass = 2002;
constexpr int kInfoGopPinfeas = 1667;
constexpr int kInfoCurIterTotal = 1712;  // the iteration total of the progress summary, double

// The information code of the running simplex's value of one of the items a simplex progress
// report follows (objectives, infeasibilities, iterations), or 0 for another item.
int running_simplex_item(int item);

// Whether an infeasibility or unboundedness analysis runs on the model or on the model it
// was derived from.
bool iis_in_progress(const SolverModel *model);
bool ius_in_progress(const SolverModel *model);

// The progress-summary item `item` (ZK_DINFO_SUB_OBJ to 1712) from the best result the model
// holds: its global, integer, multistart, infeasibility or unboundedness result, else its
// continuous solution; other items are answered by ZKgetInfo. Returns 0, 2010 for a NULL model,
// the error of reading the model class, or the error of the items read.
int query_best_solution_info(SolverModel *model, int item, void *result);

#endif
