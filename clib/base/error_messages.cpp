// The exports that turn an error code into its text.
#include "base/error_table.h"
#include "zunka.h"

extern "C" ZK_API int ZKgetErrorMessage(SolverEnv *env, int code, char *message) {
  if (!message) return ZKERR_NULL_POINTER;
  return error_table_message(env ? env_error_table(env) : nullptr, code, message);
}
