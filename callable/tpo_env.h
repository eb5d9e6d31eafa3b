// The callable library's environment record TpoEnv (opaque to callers, see include/tarpd.h) and
// the library's side of the engine's host callbacks.
//
// One environment owns one engine state record. While ZKexecuteScriptTpo runs, the engine keeps
// the environment's address in the record's host context slot HOSTCTX and hands the slot's
// address to every host callback that takes a context, so each callback finds its environment
// through envOf.
#ifndef CALLABLE_TPO_ENV_H
#define CALLABLE_TPO_ENV_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/tpotype.h"
#include "tarpd.h"

// A pointer registered by the caller: the address and the number of bytes that may be copied in
// or out of it (kUnknownSize when the caller gave none).
struct CallerPointer {
  void *address;
  int64_t bytes;
};
inline constexpr int64_t kUnknownSize = -1;

struct TpoEnv {
  TPOTYPE *engineState = nullptr;      // owned
  int32_t logOpen = 0;                 // 1 while this environment diverts the output to a log file
  std::string scriptText;              // the script being run (empty outside ZKexecuteScriptTpo)
  const char *scriptCursor = nullptr;  // next unread character of scriptText; null outside a run
  bool running = false;                // ZKexecuteScriptTpo is running on this environment
  solverCallbackFn solverCallback = nullptr;
  void *solverUserData = nullptr;
  errorCallbackFn errorCallback = nullptr;
  void *errorUserData = nullptr;
  std::vector<CallerPointer> pointers;  // pointer number k at position k - 1
  int32_t interruptFlag = 0;  // latched: 1 after the progress callback asked for an interrupt
  int32_t numVars = 0;
  int32_t numIntVars = 0;
  int32_t numNlVars = 0;
  int32_t numCons = 0;
  int32_t numNlCons = 0;
  int32_t numNonzeros = 0;
  int32_t numNlNonzeros = 0;
  int32_t iterations = 0;
  int32_t steps = 0;
  double infeasibility = 0.0;
  double objective = 0.0;
  double bound = 1e40;
  double bestObjective = 1e40;
};

// The environment whose host context slot is at ctx; null when no script is running.
inline TpoEnv *envOf(void **ctx) {
  return ctx != nullptr ? static_cast<TpoEnv *>(*ctx) : nullptr;
}

// Clears the floating-point exception flags when any is set, so that flags raised on one side
// of the library do not reach the other.
void clearFloatingPointFlags();

// Installs the library's host callbacks in the engine (once per process; later calls do
// nothing).
void installHostCallbacks();

// The library's answers to the engine's host callbacks (installed by installHostCallbacks).
// Arguments as in engine/core/host_callbacks.h; ctx is the address of HOSTCTX.
namespace tarpd {

// The next line of the script: *length is the capacity on entry and the characters delivered on
// return (0 at the end of the script). CR and LF end lines and never reach the engine; empty
// lines are skipped; a line longer than the capacity is cut and its rest dropped.
int32_t GETCALLINPUT(void **ctx, char *buffer, int32_t *length);
// Stores a model counter by status code and calls the progress callback; code 0 with value 0
// (a solve command starts) zeroes the counters and the interrupt latch instead.
int32_t STATUPD(void **ctx, const int32_t *code, const int32_t *value);
// Generator progress: copies the nonlinear and nonzero counts, calls the progress callback and
// writes its interrupt request into the progress record.
int32_t WATSUPGEN(void **ctx, int32_t *progress_int, double *progress_dbl);
// Solver progress: copies iterations, steps, infeasibility, objective, bound and best objective,
// calls the progress callback and writes its interrupt request into the progress record.
int32_t NWATSUPC(void **ctx, int32_t *progress_int, double *progress_dbl);
// The latched interrupt request.
int32_t USERINTERRUPT(void **ctx, int32_t *flag);
// Hands an engine message to the error callback.
int32_t SIGERROR(void **ctx, const int32_t *code, const char *text);
// Clears the floating-point status (may be called from solver threads; touches no environment).
int32_t WINDOZ();
// Nothing: the callable library shows no boxes.
int32_t SIGBOXF(const char *text, int32_t length);

// The pointer callbacks. Each returns 0, or 1 for a pointer number outside 1 to the number of
// pointers registered or a copy beyond the pointer's registered size; with no pointer
// registered at all they copy nothing and return 0.
int32_t GETPTRVALS(void **ctx, const int32_t *pointer, const int32_t *count, double *values);
int32_t PUTPTRVALS(void **ctx, const int32_t *pointer, const int32_t *count, const double *values);
// Copies *byte_count characters of text into the pointer's memory (no terminator added).
int32_t PUTPTRSET(void **ctx, const int32_t *pointer, const int32_t *byte_count, const char *text);
// Splits the text at the pointer (up to its NUL) into names, one per line, blanks dropped: up to
// *max_names names of exactly *name_width characters (cut or blank padded) go into buffer back
// to back; *names_stored receives how many were stored, *names_found how many the text holds.
int32_t GETPTRNAMES(void **ctx, const int32_t *pointer, const int32_t *max_names,
                    const int32_t *name_width, char *buffer, int32_t *names_stored,
                    int32_t *names_found);

}  // namespace tarpd

#endif
