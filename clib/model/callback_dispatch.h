// Progress dispatch: the one routine through which every long-running loop of the library
// reports where it is, runs the user's progress callback when it is due, honours the loop's
// time limit and notices a console break (Ctrl-C). The simplex calls it every iteration, so its
// common path is a few comparisons and one cheap clock read.
//
// Console breaks: SIGINT is caught only while a solve runs on a model whose
// ZK_IPARAM_ALLOW_CNTRLBREAK is 1 (a BreakScope on the solve's stack), and the program's own
// handler is put back when the last such solve ends. A break caught then stays pending in one
// process-wide flag until a dispatch on a model that allows breaks reports it.
#ifndef MODEL_CALLBACK_DISPATCH_H
#define MODEL_CALLBACK_DISPATCH_H

#include "zunka.h"

struct SolverModel;

// Location codes a loop passes to the dispatcher and on to the callbacks. The dispatcher itself
// gives meaning only to kLocSolveEnd, which it drops while a MIP search runs on the model.
enum ProgressLocation {
  kLocPrimalSimplex = 0,
  kLocDualSimplex = 1,
  kLocBarrier = 2,
  kLocBarrierOther = 3,
  kLocLocalNlp = 4,
  kLocMip = 5,
  kLocMultistartSolution = 6,
  kLocLoadStart = 7,
  kLocLoadProgress = 8,
  kLocLoadEnd = 9,
  kLocGlobal = 10,
  kLocSolveEnd = 11,
  kLocPresolve = 12,
  kLocMultistart = 13,
  kLocEvaluation = 14,
  kLocInfeasibilityAnalysis = 15,
  kLocStochastic = 16,
  kLocDeteqStart = 17,
  kLocDeteqStep = 18,
  kLocDeteqEnd = 19,
  kLocScenario = 20,
  kLocSampling = -999,
};

// Results of callback_dispatch besides 0 (go on): the time limit has run out, or (any negative
// value) the loop must stop because the user asked for it.
constexpr int kDispatchTimeLimit = 1;
constexpr int kDispatchConsoleBreak = -1;

// Reports progress of a loop working on `model` (for a working copy, the copy) at `location`;
// the user's callback gets the handle model/routine_handle.h gives the model's routines.
// `start` is the wall-clock stamp (tstamp_now) from which the loop's `time_limit` in seconds
// counts; a negative limit tests none. `force` non-zero runs the callbacks whatever
// ZK_DPARAM_CALLBACKFREQ says. Returns 0 to go on, kDispatchTimeLimit when the time limit has
// run out, or a negative value to stop: minus the magnitude of the user callback's non-zero
// result, or kDispatchConsoleBreak. A callback stop wins over the time limit, which wins over a
// console break. Allocates nothing; may be called from any thread, one per model.
int callback_dispatch(SolverModel *model, PackedTimeStamp start, double time_limit, int location,
                      int force);

// The SIGINT handler: raises the pending console-break flag.
void callback_on_break(int signal_number);
// Clears the pending console-break flag. Called when ZK_IPARAM_ALLOW_CNTRLBREAK is set to 1, so
// that a break from before that moment does not stop the next solve.
void callback_arm_break();
// Whether a console break is pending (for tests and diagnostics).
bool callback_break_pending();

// Catches SIGINT for as long as it lives when `model` allows console breaks (checked once, when
// the scope opens); nested and concurrent scopes share one installation, and the handler that
// was there before comes back when the last scope closes.
class BreakScope {
 public:
  explicit BreakScope(const SolverModel *model);
  ~BreakScope();
  BreakScope(const BreakScope &) = delete;
  BreakScope &operator=(const BreakScope &) = delete;

 private:
  bool installed_;
};

#endif
