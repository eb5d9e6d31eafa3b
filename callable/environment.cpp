// The callable library's environments: creating and deleting one, running a script through its
// engine, the log file, the callbacks and the progress values the callbacks read.
//
// No C++ exception leaves these operations: a failed allocation becomes result 1 (or a null
// environment), anything else thrown inside the engine's run counts as an engine that did not
// run.
#include <cstdlib>
#include <cstring>
#include <new>

#include "callable/tpo_env.h"
#include "engine/commands/engine_entry.h"
#include "engine/core/engine_init.h"
#include "engine/core/output_diversion.h"
#include "engine/solve/solution_report.h"
#include "engine/solve/solver_env.h"

namespace {

// A double progress value of this size or more has not been reported yet.
constexpr double kNotReported = 1e30;

// The database log-in texts and the hide password are not left behind in freed memory.
void wipeLogin(TPOTYPE *tpo) {
  explicit_bzero(tpo->DBUSERID, sizeof tpo->DBUSERID);
  explicit_bzero(tpo->DBPASSWD, sizeof tpo->DBPASSWD);
  explicit_bzero(tpo->HIDEPW, sizeof tpo->HIDEPW);
}

int32_t readIntInfo(const TpoEnv *env, int code) {
  switch (code) {
    case TPO_INFO_NUM_VARS:
      return env->numVars;
    case TPO_INFO_NUM_INT_VARS:
      return env->numIntVars;
    case TPO_INFO_NUM_NL_VARS:
      return env->numNlVars;
    case TPO_INFO_NUM_CONS:
      return env->numCons;
    case TPO_INFO_NUM_NL_CONS:
      return env->numNlCons;
    case TPO_INFO_NUM_NONZEROS:
      return env->numNonzeros;
    case TPO_INFO_NUM_NL_NONZEROS:
      return env->numNlNonzeros;
    case TPO_INFO_ITERATIONS:
      return env->iterations;
    default:
      return env->steps;
  }
}

double readDoubleInfo(const TpoEnv *env, int code) {
  switch (code) {
    case TPO_INFO_INFEASIBILITY:
      return env->infeasibility;
    case TPO_INFO_OBJECTIVE:
      return env->objective;
    case TPO_INFO_BOUND:
      return env->bound;
    default:
      return env->bestObjective;
  }
}

// Runs the engine once on the script held by the environment; true when it ran.
bool runEngine(TpoEnv *env) {
  void *context = env;
  try {
    return TARPO(env->engineState, &context) == 1;
  } catch (...) {
    return false;
  }
}

}  // namespace

TpoEnv *ZKcreateEnvTpo(void) {
  try {
    installHostCallbacks();
  } catch (...) {
    return nullptr;
  }
  auto *env = new (std::nothrow) TpoEnv;
  if (env == nullptr) return nullptr;
  env->engineState = static_cast<TPOTYPE *>(std::calloc(1, static_cast<size_t>(SIZEOFTPOTYPE())));
  if (env->engineState == nullptr) {
    delete env;
    return nullptr;
  }
  INIT(env->engineState);
  // Without a solver environment the engine still runs its commands; model actions then report
  // the library's failure.
  CREATEZUNKA(env->engineState);
  clearFloatingPointFlags();
  return env;
}

int ZKdeleteEnvTpo(TpoEnv *env) {
  if (env == nullptr) return TPO_ERR_NULL_ARGUMENT;
  if (env->running) return TPO_ERR_BUSY;
  ZKcloseLogFileTpo(env);
  DELETEZUNKA(env->engineState);
  wipeLogin(env->engineState);
  std::free(env->engineState);
  delete env;
  clearFloatingPointFlags();
  return TPO_OK;
}

int ZKexecuteScriptTpo(TpoEnv *env, const char *script) {
  if (env == nullptr || script == nullptr) return TPO_ERR_NULL_ARGUMENT;
  if (env->running) return TPO_ERR_BUSY;
  try {
    env->scriptText = script;
  } catch (const std::bad_alloc &) {
    return TPO_ERR_NO_MEMORY;
  }
  env->scriptCursor = env->scriptText.c_str();
  env->running = true;
  const bool ran = runEngine(env);
  env->running = false;
  env->scriptCursor = nullptr;
  env->scriptText.clear();
  env->scriptText.shrink_to_fit();
  clearFloatingPointFlags();
  return ran ? TPO_OK : TPO_ERR_NO_MEMORY;
}

int ZKopenLogFileTpo(TpoEnv *env, const char *path) {
  if (env == nullptr || path == nullptr) return TPO_ERR_NULL_ARGUMENT;
  ZKcloseLogFileTpo(env);
  const auto length = static_cast<int32_t>(strnlen(path, 4096));
  int32_t status = 0;
  DVRTOUT(env->engineState, path, &length, &status);
  clearFloatingPointFlags();
  if (status != 0) return TPO_ERR_LOG_FILE;
  env->logOpen = 1;
  return TPO_OK;
}

int ZKcloseLogFileTpo(TpoEnv *env) {
  if (env == nullptr) return TPO_ERR_NULL_ARGUMENT;
  if (env->logOpen == 1) {
    RVRTOUT(env->engineState);
    env->logOpen = 0;
  }
  clearFloatingPointFlags();
  return TPO_OK;
}

int ZKsetCallbackSolverTpo(TpoEnv *env, solverCallbackFn callback, void *user_data) {
  if (env == nullptr) return TPO_ERR_NULL_ARGUMENT;
  env->solverCallback = callback;
  env->solverUserData = user_data;
  clearFloatingPointFlags();
  return TPO_OK;
}

int ZKsetCallbackErrorTpo(TpoEnv *env, errorCallbackFn callback, void *user_data) {
  if (env == nullptr) return TPO_ERR_NULL_ARGUMENT;
  env->errorCallback = callback;
  env->errorUserData = user_data;
  clearFloatingPointFlags();
  return TPO_OK;
}

int ZKgetCallbackInfoTpo(TpoEnv *env, int code, void *value) {
  if (env == nullptr || value == nullptr) return TPO_ERR_NULL_ARGUMENT;
  if (code < TPO_INFO_NUM_VARS || code > TPO_INFO_BEST_OBJECTIVE) return TPO_ERR_UNKNOWN_CODE;
  int result = TPO_OK;
  if (code <= TPO_INFO_STEPS) {
    *static_cast<int *>(value) = readIntInfo(env, code);
  } else {
    const double v = readDoubleInfo(env, code);
    if (v >= kNotReported) {
      result = TPO_ERR_NO_VALUE;
    } else {
      *static_cast<double *>(value) = v;
    }
  }
  clearFloatingPointFlags();
  return result;
}

int ZKgetCallbackVarPrimalTpo(TpoEnv *env, const char *name, double *values) {
  if (env == nullptr || name == nullptr || values == nullptr) return TPO_ERR_NULL_ARGUMENT;
  const int32_t up_to_blank = 0;
  switch (GETVARPRIMAL(env->engineState, name, &up_to_blank, values)) {
    case 0:
      return TPO_OK;
    case kPrimalUnknownName:
      return TPO_ERR_UNKNOWN_NAME;
    case kPrimalNoValues:
    default:
      return TPO_ERR_NO_VALUE;
  }
}
