// The one-call script runners QXCSCRIPT and QXVBSCRIPT: each creates a fresh environment,
// registers the caller's memory as pointers, optionally opens a log file, runs the script and
// deletes the environment again on every path on which it was created.
#include "callable/script_runners.h"

namespace {

// Statuses of the runners.
constexpr int kRunOk = 0;
constexpr int kRunBadArgument = 1;
constexpr int kRunFailed = 2;
constexpr int kRunLogFailed = 3;

// Runs the script on the environment; the status to report.
int runScript(TpoEnv *env, const char *script, const char *log_path) {
  if (ZKexecuteScriptTpo(env, script) != TPO_OK) return kRunFailed;
  if (log_path != nullptr) ZKcloseLogFileTpo(env);
  return kRunOk;
}

// QXCSCRIPT's steps 3 to 7 on its fresh environment.
int runWithAddressList(TpoEnv *env, void *const *arguments, int count) {
  ZKclearPointersTpo(env);
  const auto *log_path = count >= 2 ? static_cast<const char *>(arguments[1]) : nullptr;
  if (log_path != nullptr && ZKopenLogFileTpo(env, log_path) != TPO_OK) return kRunLogFailed;
  const auto *addresses = count == 4 ? static_cast<void *const *>(arguments[3]) : nullptr;
  for (int k = 0; addresses != nullptr && addresses[k] != nullptr; ++k) {
    int number = 0;
    if (ZKsetPointerTpo(env, addresses[k], &number) != TPO_OK) return kRunFailed;
  }
  return runScript(env, static_cast<const char *>(arguments[0]), log_path);
}

// QXVBSCRIPT's steps 3 to 6 on its fresh environment.
int runWithPositions(TpoEnv *env, const char *script, const char *log_path,
                     const int *pointer_count, double *values, const int *positions) {
  ZKclearPointersTpo(env);
  if (log_path != nullptr && ZKopenLogFileTpo(env, log_path) != TPO_OK) return kRunFailed;
  const int count = pointer_count != nullptr ? *pointer_count : 0;
  const int registered = registerPositions(env, count, values, positions);
  if (registered != kRunOk) return registered;
  return runScript(env, script, log_path);
}

}  // namespace

int registerPositions(TpoEnv *env, int count, double *values, const int *positions) {
  if (positions == nullptr || positions[0] == 0) return kRunOk;
  if (values == nullptr) return kRunBadArgument;
  for (int k = 0; k < count; ++k) {
    // Positions are element numbers from 1; anything else lies outside the array.
    if (positions[k] < 1) return kRunBadArgument;
    int number = 0;
    if (ZKsetPointerTpo(env, values + (positions[k] - 1), &number) != TPO_OK) return kRunFailed;
  }
  return kRunOk;
}

void QXCSCRIPT(void *const *arguments, const int *count, int *status) {
  if (status == nullptr) return;
  if (arguments == nullptr || count == nullptr || *count < 1 || *count > 4 ||
      arguments[0] == nullptr) {
    *status = kRunBadArgument;
    return;
  }
  TpoEnv *env = ZKcreateEnvTpo();
  if (env == nullptr) {
    *status = kRunFailed;
    return;
  }
  *status = runWithAddressList(env, arguments, *count);
  ZKdeleteEnvTpo(env);
}

void QXVBSCRIPT(const char *script, const char *log_path, const int *pointer_count, double *values,
                const int *positions, int *status) {
  if (status == nullptr) return;
  if (script == nullptr) {
    *status = kRunBadArgument;
    return;
  }
  TpoEnv *env = ZKcreateEnvTpo();
  if (env == nullptr) {
    *status = kRunFailed;
    return;
  }
  *status = runWithPositions(env, script, log_path, pointer_count, values, positions);
  ZKdeleteEnvTpo(env);
}
