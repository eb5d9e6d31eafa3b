// The callable library's side of the engine's host callbacks (see tpo_env.h): script input,
// progress reports with the caller's progress callback and its interrupt request, the error
// callback, the floating-point status, and the table that hands them to the engine. The pointer
// callbacks are in pointers.cpp.
#include <cfenv>
#include <cstdlib>
#include <mutex>

#include "callable/tpo_env.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/progress_fields.h"

namespace {

// Status codes of STATUPD: the model counter each one sets.
enum StatusCode : int32_t {
  kStatVars = 1,
  kStatCons = 2,
  kStatNonzeros = 3,
  kStatIntVars = 4,
  kStatNlNonzeros = 5,
  kStatNlCons = 6,
  kStatNlVars = 7,
};

bool endsLine(char c) {
  return c == '\r' || c == '\n';
}

// Calls the progress callback; its result (non-zero asks for an interrupt).
int32_t callProgress(TpoEnv *env) {
  clearFloatingPointFlags();
  return env->solverCallback(env, 0, env->solverUserData);
}

void storeCounter(TpoEnv *env, int64_t code, int32_t value) {
  switch (std::llabs(code)) {
    case kStatVars:
      env->numVars = value;
      break;
    case kStatCons:
      env->numCons = value;
      break;
    case kStatNonzeros:
      env->numNonzeros = value;
      break;
    case kStatIntVars:
      env->numIntVars = value;
      break;
    case kStatNlNonzeros:
      env->numNlNonzeros = value;
      break;
    case kStatNlCons:
      env->numNlCons = value;
      break;
    case kStatNlVars:
      env->numNlVars = value;
      break;
    default:
      break;
  }
}

// The start of a solve command: counters and the interrupt latch start afresh.
void resetCounters(TpoEnv *env) {
  env->numVars = env->numIntVars = env->numNlVars = 0;
  env->numCons = env->numNlCons = 0;
  env->numNonzeros = env->numNlNonzeros = 0;
  env->interruptFlag = 0;
}

// Calls the progress callback (when there is one) and writes its interrupt request into the
// progress record, which the engine's solver callbacks hand back to the solver library.
void reportProgress(TpoEnv *env, int32_t *progress_int) {
  const int32_t result = env->solverCallback ? callProgress(env) : 0;
  progress_int[kProgInterrupt] = result != 0 ? 1 : 0;
}

}  // namespace

void clearFloatingPointFlags() {
  if (std::fetestexcept(FE_ALL_EXCEPT) != 0) std::feclearexcept(FE_ALL_EXCEPT);
}

void installHostCallbacks() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    HOSTCALLBACKS table{};
    table.GETCALLINPUT = tarpd::GETCALLINPUT;
    table.STATUPD = tarpd::STATUPD;
    table.WATSUPGEN = tarpd::WATSUPGEN;
    table.NWATSUPC = tarpd::NWATSUPC;
    table.USERINTERRUPT = tarpd::USERINTERRUPT;
    table.SIGERROR = tarpd::SIGERROR;
    table.GETPTRVALS = tarpd::GETPTRVALS;
    table.PUTPTRVALS = tarpd::PUTPTRVALS;
    table.PUTPTRSET = tarpd::PUTPTRSET;
    table.GETPTRNAMES = tarpd::GETPTRNAMES;
    table.WINDOZ = tarpd::WINDOZ;
    table.SIGBOXF = tarpd::SIGBOXF;
    SETHOSTCALLBACKS(&table);
  });
}

namespace tarpd {

int32_t GETCALLINPUT(void **ctx, char *buffer, int32_t *length) {
  const int32_t capacity = *length;
  *length = 0;
  TpoEnv *env = envOf(ctx);
  if (env == nullptr || env->scriptCursor == nullptr) return 0;
  const char *&p = env->scriptCursor;
  while (endsLine(*p)) ++p;
  int32_t n = 0;
  while (*p != '\0' && !endsLine(*p) && n < capacity) buffer[n++] = *p++;
  // The rest of an overlong line is dropped, so that it never runs as a command of its own (the
  // engine warns about the overlong line).
  while (*p != '\0' && !endsLine(*p)) ++p;
  *length = n;
  return 0;
}

int32_t STATUPD(void **ctx, const int32_t *code, const int32_t *value) {
  TpoEnv *env = envOf(ctx);
  if (env == nullptr || env->solverCallback == nullptr) return 0;
  if (*code == 0 && *value == 0) {
    resetCounters(env);
    return 0;
  }
  storeCounter(env, *code, *value);
  const int32_t result = callProgress(env);
  if (env->interruptFlag != 1) env->interruptFlag = result != 0 ? 1 : 0;
  return 0;
}

int32_t WATSUPGEN(void **ctx, int32_t *progress_int, double *) {
  TpoEnv *env = envOf(ctx);
  if (env == nullptr) return 0;
  if (env->solverCallback != nullptr) {
    env->numNonzeros = progress_int[kProgNonzeros];
    env->numNlNonzeros = progress_int[kProgNlNonzeros];
    env->numNlCons = progress_int[kProgNlConstraints];
    env->numNlVars = progress_int[kProgNlVariables];
  }
  reportProgress(env, progress_int);
  return 0;
}

int32_t NWATSUPC(void **ctx, int32_t *progress_int, double *progress_dbl) {
  TpoEnv *env = envOf(ctx);
  if (env == nullptr) return 0;
  if (env->solverCallback != nullptr) {
    env->iterations = progress_int[kProgIterations];
    env->steps = progress_int[kProgSteps];
    env->infeasibility = progress_dbl[kProgInfeasibility];
    env->objective = progress_dbl[kProgObjective];
    env->bound = progress_dbl[kProgBound];
    env->bestObjective = progress_dbl[kProgBestObjective];
  }
  reportProgress(env, progress_int);
  return 0;
}

int32_t USERINTERRUPT(void **ctx, int32_t *flag) {
  const TpoEnv *env = envOf(ctx);
  *flag = env != nullptr ? env->interruptFlag : 0;
  return 0;
}

int32_t SIGERROR(void **ctx, const int32_t *code, const char *text) {
  TpoEnv *env = envOf(ctx);
  if (env == nullptr || env->errorCallback == nullptr) return 0;
  env->errorCallback(env, env->errorUserData, *code, text);
  clearFloatingPointFlags();
  return 0;
}

int32_t WINDOZ() {
  clearFloatingPointFlags();
  return 0;
}

int32_t SIGBOXF(const char *, int32_t) {
  return 0;
}

}  // namespace tarpd
